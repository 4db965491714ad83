/*
 * Holds typed preference access to its text format: whatever type is written, the engine store
 * must end up with a string under the key, and a typed read parses that string again. The cases
 * run from writing and reading back, through keys that hold no text, to text that must be refused
 * with a ParseError, and then cover deletion and UTF-8 conversion. FreshPrefs empties the shared
 * in-memory store around each test, so a key such as "k" can be reused.
 */
#include "state/DBPlayerPrefs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PrefsFixture.h"
#include "state/ParseError.h"

namespace {

using DravenuPlugin::DBPlayerPrefs;
using DravenuPlugin::ParseError;
using Engine::PlayerPrefs;

using DBPlayerPrefsTest = FreshPrefs;

struct WriteCase {
    const char* name;
    std::function<void()> write;
    std::string storedText;
};

TEST_F(DBPlayerPrefsTest, EveryTypeIsStoredAsTextInTheStringSlot)
{
    const std::vector<WriteCase> cases = {
        {"int", [] { DBPlayerPrefs::SetInt("k", -300); }, "-300"},
        {"float general", [] { DBPlayerPrefs::SetFloat("k", 1234.5f); }, "1234.5"},
        {"float tenth", [] { DBPlayerPrefs::SetFloat("k", 0.1f); }, "0.1"},
        {"float whole", [] { DBPlayerPrefs::SetFloat("k", 70.0f); }, "70"},
        {"bool true", [] { DBPlayerPrefs::SetBool("k", true); }, "True"},
        {"bool false", [] { DBPlayerPrefs::SetBool("k", false); }, "False"},
        {"string", [] { DBPlayerPrefs::SetString("k", "abc"); }, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        // The default marks a write that landed in a number slot: with no string under the key,
        // the read would return it instead of the expected text.
        EXPECT_EQ(PlayerPrefs::GetString("k", "<not text>"), c.storedText);
    }
}

TEST_F(DBPlayerPrefsTest, TypedReadsGiveBackWhatWasWritten)
{
    DBPlayerPrefs::SetInt("i", -7);
    DBPlayerPrefs::SetFloat("f", 0.1f);
    DBPlayerPrefs::SetBool("b", true);
    EXPECT_EQ(DBPlayerPrefs::GetInt("i"), -7);
    // Exact equality is meant: 0.1f is stored as "0.1", and parsing that text must land on the
    // very same float.
    EXPECT_EQ(DBPlayerPrefs::GetFloat("f"), 0.1f);
    EXPECT_TRUE(DBPlayerPrefs::GetBool("b"));
}

TEST_F(DBPlayerPrefsTest, EmptyAbsentOrNonTextKeysReadAsZero)
{
    DBPlayerPrefs::SetString("empty", "");
    // Written through the engine store itself, so the key exists but holds a number and no text.
    // The typed read must then give 0, not 5.
    PlayerPrefs::SetInt("int slot", 5);
    for (const char* key : {"empty", "absent", "int slot"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(DBPlayerPrefs::GetString(key), "");
        EXPECT_EQ(DBPlayerPrefs::GetInt(key), 0);
        EXPECT_EQ(DBPlayerPrefs::GetFloat(key), 0.0f);
        EXPECT_FALSE(DBPlayerPrefs::GetBool(key));
    }
}

struct BadTextCase {
    const char* text;
    std::function<void()> read;
};

TEST_F(DBPlayerPrefsTest, TextThatDoesNotParseRaisesParseErrorNamingKeyAndText)
{
    // Text is refused as a whole, so 300abc does not read as 300. 99999999999 has only digits but
    // exceeds the 32-bit maximum 2147483647, a comma is no decimal point, and a bool takes neither
    // yes nor 1.
    const std::vector<BadTextCase> cases = {
        {"300abc", [] { DBPlayerPrefs::GetInt("k"); }}, {"99999999999", [] { DBPlayerPrefs::GetInt("k"); }},
        {"1.5", [] { DBPlayerPrefs::GetInt("k"); }},    {"1,5", [] { DBPlayerPrefs::GetFloat("k"); }},
        {"abc", [] { DBPlayerPrefs::GetFloat("k"); }},  {"yes", [] { DBPlayerPrefs::GetBool("k"); }},
        {"1", [] { DBPlayerPrefs::GetBool("k"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DBPlayerPrefs::SetString("k", c.text);
        try {
            c.read();
            ADD_FAILURE() << "no ParseError";
        } catch (const ParseError& error) {
            EXPECT_EQ(error.Key(), "k");
            EXPECT_EQ(error.Text(), c.text);
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos);
        }
    }
}

TEST_F(DBPlayerPrefsTest, TextWithSpacesSignsAndAnyCaseStillReads)
{
    DBPlayerPrefs::SetString("i", " +42 ");
    DBPlayerPrefs::SetString("f", "-2.5e1");
    DBPlayerPrefs::SetString("b", "TRUE");
    EXPECT_EQ(DBPlayerPrefs::GetInt("i"), 42);
    EXPECT_EQ(DBPlayerPrefs::GetFloat("f"), -25.0f);
    EXPECT_TRUE(DBPlayerPrefs::GetBool("b"));
}

TEST_F(DBPlayerPrefsTest, HasKeyDeleteKeyAndDeleteAllForwardToTheStore)
{
    DBPlayerPrefs::SetString("a", "1");
    DBPlayerPrefs::SetString("b", "2");
    DBPlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(DBPlayerPrefs::HasKey("a"));
    EXPECT_TRUE(DBPlayerPrefs::HasKey("b"));
    DBPlayerPrefs::DeleteAll();
    EXPECT_FALSE(DBPlayerPrefs::HasKey("b"));
}

struct Utf8Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string text;
};

TEST_F(DBPlayerPrefsTest, Utf8DecodingReplacesEachMalformedPartWithOneReplacementCharacter)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // One replacement stands for the longest start of a sequence that could still have become
    // valid. E2 82 begins a three-byte character, so both bytes share one; C0 can never lead and
    // AF cannot stand alone, so they give two. After ED a second byte above 9F, and after F4 one
    // above 8F, is not allowed, so there the bytes are replaced one by one.
    const std::vector<Utf8Case> cases = {
        {"ascii", {'a', 'b'}, "ab"},
        {"empty", {}, ""},
        {"two to four bytes",
         {0xC3, 0xBC, 0xE2, 0x82, 0xB9, 0xF0, 0x9F, 0x8E, 0xB2},
         "\xC3\xBC\xE2\x82\xB9\xF0\x9F\x8E\xB2"},
        {"invalid lead", {'a', 0xFF, 'b'}, "a" + fffd + "b"},
        {"truncated at end", {'a', 0xE2, 0x82}, "a" + fffd},
        {"truncated before ascii", {0xE2, 'x'}, fffd + "x"},
        {"overlong", {0xC0, 0xAF}, fffd + fffd},
        {"surrogate", {0xED, 0xA0, 0x80}, fffd + fffd + fffd},
        {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, fffd + fffd + fffd + fffd},
        {"lone continuation", {0x80}, fffd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DBPlayerPrefs::UTF8ByteArrayToString(c.bytes), c.text);
        std::string raw(c.bytes.begin(), c.bytes.end());
        // Encoding must repair the same raw bytes in the same way, so both directions are held to
        // one expected text.
        EXPECT_EQ(DBPlayerPrefs::StringToUTF8ByteArray(raw), std::vector<uint8_t>(c.text.begin(), c.text.end()));
    }
}

} // namespace
