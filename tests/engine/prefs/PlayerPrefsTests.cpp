/*
 * Tests the typed key-value store PlayerPrefs, both in memory and on its SQLite file. The store is
 * static and shared by the whole process, so the fixture switches it to memory before each test
 * and closes it afterwards. Persistence is shown by closing and reopening the file, and once by
 * killing a child process right after its writes. Other tests make the file unreadable, locked or
 * temporarily unwritable, and check that values stay available in memory and that the problem is
 * logged.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace {

using Engine::PlayerPrefs;
using Engine::PrefEntry;
using Engine::PrefType;
namespace fs = std::filesystem;

// Gives each test its own temporary folder and a store that starts out in memory; a test that
// wants the file calls Open itself.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / PlayerPrefs::FileName;
        // Tests that compare a whole snapshot without clearing first rely on the store being empty
        // after this call.
        PlayerPrefs::UseMemory();
    }
    void TearDown() override
    {
        // The database is closed before its folder is removed, so no open connection is left on a
        // deleted file.
        PlayerPrefs::Close();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path dir;
    fs::path file;
};

// A second connection to the same file, as another process would hold it.
class OtherConnection {
public:
    // The result of opening is not kept; a failure shows in the first Exec, whose result the tests
    // assert.
    explicit OtherConnection(const fs::path& path) { sqlite3_open(path.c_str(), &db); }
    ~OtherConnection() { sqlite3_close(db); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    // Runs several statements separated by semicolons, stops at the first that fails and returns
    // its SQLite code.
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db = nullptr;
};

// One write to key "k", or none, and what reading that key as each of the three types must give
// afterwards.
struct SlotCase {
    const char* name;
    std::function<void()> write;
    int32_t expectedInt;
    float expectedFloat;
    std::string expectedString;
};

// The defaults asked for are 7, 2.5 and "dflt": a read that answers them
// found the key absent or holding another type.
TEST_F(PlayerPrefsTest, ReadOfAnotherTypeAnswersTheDefaultLikeAnAbsentKey)
{
    // A key holds one value of one type. After SetInt 5 and then SetString "x", the int read gives
    // the default 7 and not the old 5. Nothing is converted, so the string "12" is not readable as
    // a number, and keys are case-sensitive.
    const std::vector<SlotCase> cases = {
        {"absent", [] {}, 7, 2.5f, "dflt"},
        {"int", [] { PlayerPrefs::SetInt("k", -42); }, -42, 2.5f, "dflt"},
        {"float", [] { PlayerPrefs::SetFloat("k", 0.1f); }, 7, 0.1f, "dflt"},
        {"string", [] { PlayerPrefs::SetString("k", "12"); }, 7, 2.5f, "12"},
        {"empty string", [] { PlayerPrefs::SetString("k", ""); }, 7, 2.5f, ""},
        {"int then string",
         [] {
             PlayerPrefs::SetInt("k", 5);
             PlayerPrefs::SetString("k", "x");
         },
         7, 2.5f, "x"},
        {"string then float",
         [] {
             PlayerPrefs::SetString("k", "x");
             PlayerPrefs::SetFloat("k", 3.0f);
         },
         7, 3.0f, "dflt"},
        {"other key", [] { PlayerPrefs::SetInt("K", 1); }, 7, 2.5f, "dflt"},
    };
    // Each case runs in both modes, because the in-memory store and the file must behave alike.
    for (bool persistent : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (persistent ? " (file)" : " (memory)"));
            if (persistent)
                ASSERT_TRUE(PlayerPrefs::Open(file));
            else
                PlayerPrefs::UseMemory();
            // The file still holds the value written by the previous case, so it is cleared before
            // the next write.
            PlayerPrefs::DeleteAll();
            c.write();
            EXPECT_EQ(PlayerPrefs::GetInt("k", 7), c.expectedInt);
            EXPECT_EQ(PlayerPrefs::GetFloat("k", 2.5f), c.expectedFloat);
            EXPECT_EQ(PlayerPrefs::GetString("k", "dflt"), c.expectedString);
        }
    }
}

TEST_F(PlayerPrefsTest, DefaultsWithoutArgumentAreZeroAndEmpty)
{
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
}

TEST_F(PlayerPrefsTest, DeleteKeyRemovesOneKeyAndDeleteAllEveryKeyAlsoOnDisk)
{
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetFloat("b", 2.0f);
    PlayerPrefs::SetString("c", "3");
    PlayerPrefs::DeleteKey("b");
    // Deleting an absent key does nothing and must not disturb the others.
    PlayerPrefs::DeleteKey("never there");
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));

    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    // Reading after a reopen shows that the deletion reached the file: "a" and "c" remain.
    EXPECT_EQ(PlayerPrefs::Snapshot().size(), 2u);
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));

    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(PlayerPrefs::Snapshot().empty());
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_TRUE(PlayerPrefs::Snapshot().empty());
}

TEST_F(PlayerPrefsTest, ReopenKeepsEveryValueWithItsType)
{
    // Used as both key and value. It survives unchanged only if the text is not pasted into the
    // SQL statement.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    // The length is given because a string built from the literal alone would stop at the NUL and
    // become "a".
    const std::string withNul("a\0b", 3);
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("min", std::numeric_limits<int32_t>::min());
    PlayerPrefs::SetInt("max", std::numeric_limits<int32_t>::max());
    PlayerPrefs::SetFloat("tenth", 0.1f);
    // SQLite stores a NaN bound as a double as NULL, so this value needs care to come back as a
    // float.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetString(hostile, hostile);
    PlayerPrefs::SetString("utf8", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xB9");
    PlayerPrefs::SetString(withNul, withNul);
    PlayerPrefs::Save();
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PlayerPrefs::GetFloat("tenth"), 0.1f);
    // NaN is not equal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // The default "d" differs from the stored value, so an empty string that was lost would be
    // noticed.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "d"), "");
    EXPECT_EQ(PlayerPrefs::GetString(hostile), hostile);
    EXPECT_EQ(PlayerPrefs::GetString("utf8"), "Gr\xC3\xBC\xC3\x9F \xE2\x82\xB9");
    EXPECT_EQ(PlayerPrefs::GetString(withNul), withNul);
    // The type is kept in the file too: a float read as an int after reopening still gives the
    // default.
    EXPECT_EQ(PlayerPrefs::GetInt("tenth", -1), -1);
}

TEST_F(PlayerPrefsTest, OpenCreatesMissingDataFolders)
{
    // Neither "share" nor "zorel" exists yet, so Open has to create both levels before SQLite can
    // create the file.
    auto nested = dir / "share" / "zorel" / PlayerPrefs::FileName;
    ASSERT_TRUE(PlayerPrefs::Open(nested));
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(nested));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

TEST_F(PlayerPrefsTest, SnapshotListsEveryKeyWithTypeSortedByKey)
{
    // Written in the order b, c, a, so the expected a, b, c cannot come from insertion order.
    PlayerPrefs::SetString("b", "two");
    PlayerPrefs::SetFloat("c", 1.5f);
    PlayerPrefs::SetInt("a", 1);
    std::vector<PrefEntry> expected = {{"a", int32_t{1}}, {"b", std::string("two")}, {"c", 1.5f}};
    auto snapshot = PlayerPrefs::Snapshot();
    EXPECT_EQ(snapshot, expected);
    ASSERT_EQ(snapshot.size(), 3u);
    EXPECT_EQ(Engine::PrefTypeName(snapshot[0].Type()), "int");
    EXPECT_EQ(Engine::PrefTypeName(snapshot[1].Type()), "string");
    EXPECT_EQ(Engine::PrefTypeName(snapshot[2].Type()), "float");
}

// An obstacle to opening: make sets it up inside the given folder and returns the path to pass to
// Open.
struct UnreadableCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
};

TEST_F(PlayerPrefsTest, UnreadableFileFallsBackToMemoryWithOneLogLineAndIsLeftAlone)
{
    // Bytes that do not begin with the SQLite file header, so the file is not accepted as a
    // database.
    const std::string garbage(4096, '\x5A');
    const std::vector<UnreadableCase> cases = {
        {"corrupt file",
         [&](const fs::path& d) {
             std::ofstream(d / "corrupt.sqlite3", std::ios::binary) << garbage;
             return d / "corrupt.sqlite3";
         }},
        {"a directory",
         [](const fs::path& d) {
             fs::create_directory(d / "folder");
             return d / "folder";
         }},
        {"inside a file",
         [](const fs::path& d) {
             // The parent of the returned path is an ordinary file, so the missing folder cannot
             // be created either.
             std::ofstream(d / "plain") << "x";
             return d / "plain" / "prefs.sqlite3";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = c.make(dir);
        Engine::LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Open(path));
        EXPECT_FALSE(PlayerPrefs::IsPersistent());
        EXPECT_EQ(log.Count("PlayerPrefs: cannot open " + path.string() + ": "), 1u);
        EXPECT_TRUE(log.Contains("; keeping preferences in memory for this run"));
        PlayerPrefs::SetInt("still", 3);
        PlayerPrefs::Save();
        EXPECT_EQ(PlayerPrefs::GetInt("still"), 3);
        // Still a single line after a write and a Save, so the fallback is reported once and later
        // calls stay quiet.
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    std::ifstream corrupt(dir / "corrupt.sqlite3", std::ios::binary);
    // Asks for one byte more than was written. An unchanged file yields 4096 of the 4097 bytes,
    // while anything appended would make the comparison below fail.
    std::string content(garbage.size() + 1, '\0');
    corrupt.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<size_t>(corrupt.gcount()));
    EXPECT_EQ(content, garbage);
}

TEST_F(PlayerPrefsTest, FileLockedByAnotherConnectionFallsBackToMemory)
{
    OtherConnection other(file);
    // The table is created and committed first. The exclusive transaction then stays open and
    // holds the lock until this connection is closed at the end of the test.
    ASSERT_EQ(other.Exec("CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES(1)"), SQLITE_OK);
    Engine::LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(file));
    EXPECT_TRUE(log.Contains("PlayerPrefs: cannot open " + file.string()));
    PlayerPrefs::SetString("k", "v");
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
}

TEST_F(PlayerPrefsTest, FailedWriteIsLoggedKeptInMemoryAndWrittenAgainAtSave)
{
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("before", 1);
    {
        OtherConnection other(file);
        // Takes the write lock while PlayerPrefs already has the file open, so its next writes
        // fail. The DELETE stays uncommitted and is undone by the ROLLBACK below.
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE; DELETE FROM prefs"), SQLITE_OK);
        Engine::LogCapture log;
        PlayerPrefs::SetInt("during", 2);
        PlayerPrefs::DeleteKey("before");
        EXPECT_TRUE(log.Contains("PlayerPrefs: cannot write \"during\" to " + file.string()));
        EXPECT_EQ(PlayerPrefs::GetInt("during"), 2);
        // The failed deletion already counts in memory, although the row is still in the file.
        EXPECT_FALSE(PlayerPrefs::HasKey("before"));
        other.Exec("ROLLBACK");
    }
    // With the lock gone, Save has to repeat both failed changes, the new value and the deletion.
    // Without the second, "before" would return on reopening.
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("during"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("before"));
}

// Waits up to `timeoutMs` for one byte on `fd`; 0 when none came.
char WaitForByte(int fd, int timeoutMs)
{
    pollfd poller{fd, POLLIN, 0};
    char byte = 0;
    // poll gives 0 on timeout and -1 on error, and read gives 0 when the writing end was closed
    // without sending. Each of these ends as "no byte".
    if (poll(&poller, 1, timeoutMs) != 1 || read(fd, &byte, 1) != 1)
        return 0;
    return byte;
}

TEST_F(PlayerPrefsTest, WriteSurvivesProcessKilledRightAfterIt)
{
    // ready[0] is the reading end, kept by the parent, and ready[1] the writing end, kept by the
    // child.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        bool opened = PlayerPrefs::Open(file);
        // Neither Save nor Close follows, so each Set call has to bring its value to the file by
        // itself.
        PlayerPrefs::SetInt("RoundNumber", 1234);
        PlayerPrefs::SetString("CarrotBets", "50");
        char byte = opened ? 'y' : 'n';
        // Sent after both writes, so the parent does not kill the child before they have returned.
        [[maybe_unused]] auto written = write(ready[1], &byte, 1);
        // Wait to be killed; the bound only guards against a lost parent.
        for (int i = 0; i < 300; ++i)
            pause();
        // _exit leaves without running exit handlers or returning into the test runner, which
        // would otherwise go on in the child as well.
        _exit(3);
    }
    // With its own copy of the writing end closed, the parent sees the end of the pipe at once if
    // the child dies early, instead of waiting the full 10 seconds.
    close(ready[1]);
    char answer = WaitForByte(ready[0], 10000);
    close(ready[0]);
    // SIGKILL cannot be caught, so the child gets no chance to flush or close anything.
    kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before its answer is checked, so a failed answer does not leave a zombie
    // process behind.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(answer, 'y');
    // Confirms that the child was ended by the signal and did not leave through an ordinary exit.
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("RoundNumber"), 1234);
    EXPECT_EQ(PlayerPrefs::GetString("CarrotBets"), "50");
}

} // namespace
