/*
 * Setters turn each value into text and hand it to PlayerPrefs, and typed reads fetch that text
 * and parse it through TextConversion, so what a setter writes must stay readable by the matching
 * Parse. No state is held here; it all lives in PlayerPrefs. The two byte conversions do not touch
 * the store and share one UTF-8 repair pass.
 */
#include "state/DBPlayerPrefs.h"

#include <string>

#include "engine/base/Values.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/ParseError.h"
#include "state/TextConversion.h"

namespace DravenuPlugin {

namespace {

using Engine::PlayerPrefs;

template <typename T>
T ReadAs(std::string_view key)
{
    // Empty text returns T{} before Parse is reached, so a missing key gives 0 or false instead of
    // throwing. Text made only of spaces is not empty and does go to Parse.
    auto text = PlayerPrefs::GetString(key);
    if (text.empty())
        return T{};
    auto value = TextConversion<T>::Parse(text);
    if (!value)
        throw ParseError(std::string(key), std::move(text), TextConversion<T>::Name);
    return *value;
}

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0
// when it is malformed; `bad` is then how many bytes make up the malformed
// part (the maximal prefix that could have started a sequence).
size_t SequenceLength(std::span<const uint8_t> bytes, size_t& bad)
{
    // The first byte is read unchecked, so `bytes` must not be empty; the loop in Sanitised
    // guarantees that.
    uint8_t lead = bytes[0];
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only begin overlong forms, so they fall to the last branch together with
    // stray continuation bytes 80 to BF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    // Only the second byte has a narrowed range. E2 82 41 fails at i = 2, so bad is 2 and 41 is
    // read afresh as a letter; a sequence cut off by the end of the input fails the same way.
    for (size_t i = 1; i < length; ++i) {
        bool inRange = i < bytes.size() && bytes[i] >= (i == 1 ? low : 0x80) && bytes[i] <= (i == 1 ? high : 0xBF);
        if (!inRange) {
            bad = i;
            return 0;
        }
    }
    return length;
}

// Each pass moves on by `length` or `bad`, both at least 1, so the loop ends. A replacement takes
// three bytes, so the result can grow past the reserved size.
std::string Sanitised(std::span<const uint8_t> bytes)
{
    static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        size_t bad = 0;
        auto rest = bytes.subspan(at);
        size_t length = SequenceLength(rest, bad);
        if (length == 0) {
            text += Replacement;
            at += bad;
            continue;
        }
        text.append(reinterpret_cast<const char*>(rest.data()), length);
        at += length;
    }
    return text;
}

} // namespace

void DBPlayerPrefs::SetString(std::string_view key, std::string_view value) { PlayerPrefs::SetString(key, value); }
void DBPlayerPrefs::SetInt(std::string_view key, int32_t value) { PlayerPrefs::SetString(key, std::to_string(value)); }
void DBPlayerPrefs::SetFloat(std::string_view key, float value)
{
    PlayerPrefs::SetString(key, Engine::FormatGeneral(value));
}
void DBPlayerPrefs::SetBool(std::string_view key, bool value) { PlayerPrefs::SetString(key, value ? "True" : "False"); }

std::string DBPlayerPrefs::GetString(std::string_view key) { return PlayerPrefs::GetString(key); }
int32_t DBPlayerPrefs::GetInt(std::string_view key) { return ReadAs<int32_t>(key); }
float DBPlayerPrefs::GetFloat(std::string_view key) { return ReadAs<float>(key); }
bool DBPlayerPrefs::GetBool(std::string_view key) { return ReadAs<bool>(key); }

bool DBPlayerPrefs::HasKey(std::string_view key) { return PlayerPrefs::HasKey(key); }
void DBPlayerPrefs::DeleteKey(std::string_view key) { PlayerPrefs::DeleteKey(key); }
void DBPlayerPrefs::DeleteAll() { PlayerPrefs::DeleteAll(); }
void DBPlayerPrefs::Save() { PlayerPrefs::Save(); }

std::string DBPlayerPrefs::UTF8ByteArrayToString(std::span<const uint8_t> characters) { return Sanitised(characters); }

// Well-formed text comes back byte for byte; only malformed parts change.
std::vector<uint8_t> DBPlayerPrefs::StringToUTF8ByteArray(std::string_view pXmlString)
{
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(pXmlString.data()), pXmlString.size());
    auto text = Sanitised(bytes);
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace DravenuPlugin
