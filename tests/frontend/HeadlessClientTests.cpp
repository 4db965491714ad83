// The program as the host application and the test tools start it: the
// command line, the headless front end and its control channel.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/ChildProcess.h"
#include "support/TestServer.h"

namespace {

using TestSupport::ChildProcess;

// A fresh folder for one test, removed with everything in it when the object goes out of scope.
// Tests declare it before the client, so the client object is destroyed first and the folder after
// it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorel-client-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in the buffer, so pattern has to be a
        // modifiable string. On failure path stays empty.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        // Taking an error code keeps remove_all from reporting a failed removal by an exception,
        // which would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Parses one line the client printed. Text that isn't JSON and JSON that isn't an object both give
// an empty object, so a caller that then uses at() gets an exception, and one that uses contains()
// gets false.
boost::json::object ParseLine(const std::string& line)
{
    boost::system::error_code ec;
    auto value = boost::json::parse(line, ec);
    return !ec && value.is_object() ? value.as_object() : boost::json::object{};
}

// The command line for a full launch with player u1. base is the address of the test's own HTTP
// server, so the account request ends there and the test can inspect it.
std::vector<std::string> ClientArgs(const std::string& dataDir, const std::string& base, const std::string& gameId)
{
    return {ZOREL_BINARY,  "client",
            "--headless",  "--control",
            "--data-dir",  dataDir,
            "--userId",    "u1",
            "--url",       base,
            "--GameId",    gameId,
            "--socketUrl", "ws://127.0.0.1:9/socket.io/?EIO=3&transport=websocket"};
}

// Runs the real program once per row and checks exit status and output: 0 with the help text, 2
// with a message starting "zorel: ". The last row passes no arguments, which also counts as a
// usage error.
TEST(CommandLine, HelpAndBadFlags)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "client"},
        {{"client", "--help"}, 0, "--socketUrl"},
        {{"backend", "--help"}, 0, "--betting-seconds"},
        {{"client", "--no-such-flag"}, 2, "zorel: "},
        {{"client", "--fps", "fast"}, 2, "zorel: "},
        {{"client", "--account-host", "bad host:x"}, 2, "zorel: "},
        {{}, 2, "zorel: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{ZOREL_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess child(argv, {}, true);
        ASSERT_TRUE(child.Started());
        std::string output;
        // Reads until ReadLine has nothing more to give, and only then asks for the exit status,
        // so the whole output is there for the checks and for their failure messages.
        while (auto line = child.ReadLine(10))
            output += *line + "\n";
        EXPECT_EQ(child.Wait(10), c.status) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        // Each line read was given one newline above, so counting newlines counts lines: a usage
        // error must be exactly one line.
        if (c.status == 2) {
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        }
    }
}

// Follows a launch from the first scene to the second, then uses the control channel to check what
// the server's reply left in the preferences, how bad commands are answered and that quit ends the
// process with 0.
TEST(HeadlessClient, LaunchesAgainstALiveServerAndAnswersState)
{
    // The same reply is given to each request, whatever its path or body; the request itself is
    // checked below.
    HttpTest::TestServer server([](const HttpTest::Received&) {
        return HttpTest::Reply{200,
                               R"({"status":200,"message":"","result":{"currentBalance":"900","isCoinSeller":false,)"
                               R"("name":"Asha","gameId":"g1","storeId":"s1"}})",
                               {},
                               "",
                               false};
    });
    TempDir data;
    ChildProcess client(ClientArgs(data.path, server.Url(""), "4"));
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":0,"name":"Launch"}})", 20));
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":1,"name":"Zorel"}})", 20));
    // By the time the second scene is reported, the client must have made exactly one request.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "userId=u1");

    client.WriteLine(R"({"do":"state"})");
    // The awaited text is only the start of the line; the returned line is the complete JSON,
    // which is then parsed.
    auto stateLine = client.WaitForLine(R"({"state":)", 20);
    ASSERT_TRUE(stateLine);
    // auto makes state an object of its own. A reference would point into the temporary that
    // ParseLine returned, which is gone after this statement.
    auto state = ParseLine(*stateLine).at("state").as_object();
    EXPECT_EQ(state.at("scene").at("index").as_int64(), 1);
    const auto& prefs = state.at("prefs").as_object();
    // GameId and gameId are two different keys: the first holds 4 from the command line, the
    // second g1 from the server's reply. GameIdSaved must match the command line's value. The
    // balance is stored as the string "900", as are the other values.
    for (auto [key, value] : std::vector<std::pair<std::string, std::string>>{{"userId", "u1"},
                                                                              {"GameId", "4"},
                                                                              {"currentBalance", "900"},
                                                                              {"gameId", "g1"},
                                                                              {"GameIdSaved", "4"},
                                                                              {"storeId", "s1"},
                                                                              {"name", "Asha"}}) {
        ASSERT_TRUE(prefs.contains(key)) << key;
        EXPECT_EQ(prefs.at(key).at("type").as_string(), "string") << key;
        EXPECT_EQ(prefs.at(key).at("value").as_string(), value) << key;
    }
    EXPECT_FALSE(state.at("objects").as_array().empty());

    // The last line is well formed and fails only because no object has that name; the others
    // already fail as commands. Each must bring an error line, and the client must live on to take
    // the next.
    for (const char* bad :
         {"not json", R"({"do":"fly"})", R"({"do":"press"})", R"({"do":"press","name":"noSuchThing"})"}) {
        client.WriteLine(bad);
        EXPECT_TRUE(client.WaitForLine(R"({"error":)", 20)) << bad;
    }
    client.WriteLine(R"({"do":"quit"})");
    EXPECT_EQ(client.Wait(20), 0);
}

// Types into an input field over the control channel and compares the dumps before and after. The
// hint must stay in "placeholder" and must not turn up in "text".
TEST(HeadlessClient, TheStateDumpTellsAFieldsContentFromItsPlaceholder)
{
    TempDir data;
    ChildProcess client({ZOREL_BINARY, "client", "--headless", "--control", "--no-extras", "--scene", "MainScene",
                         "--data-dir", data.path});
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":3)", 20));
    // Requests a new dump and returns its objects. If no line comes, or it has no state, the array
    // is empty: the loops below then do nothing, and the checks on name and seen fail.
    auto dump = [&client]() -> boost::json::array {
        client.WriteLine(R"({"do":"state"})");
        auto line = client.WaitForLine(R"({"state":)", 20);
        if (!line)
            return {};
        auto state = ParseLine(*line);
        return state.contains("state") ? state.at("state").at("objects").as_array() : boost::json::array{};
    };
    // An active, empty field with a hint: "text" is empty, the hint apart.
    std::string name, hint;
    for (const auto& value : dump()) {
        const auto& object = value.as_object();
        // contains comes first because at() throws on a missing key, and not every object has to
        // carry a placeholder.
        if (object.contains("placeholder") && object.at("active").as_bool()) {
            // Copied into strings that outlive the loop, since the array they come from is
            // destroyed when the loop ends.
            name = std::string(object.at("name").as_string());
            hint = std::string(object.at("placeholder").as_string());
            EXPECT_EQ(object.at("text").as_string(), "") << name;
            break;
        }
    }
    ASSERT_FALSE(name.empty()) << "no input field with a placeholder on the lobby's first screen";
    EXPECT_FALSE(hint.empty());

    // Built by the JSON library rather than by joining text, so a name with quotes or backslashes
    // is escaped properly.
    client.WriteLine(boost::json::serialize(boost::json::object{{"do", "type"}, {"name", name}, {"text", "ab1"}}));
    bool seen = false;
    for (const auto& value : dump()) {
        const auto& object = value.as_object();
        if (object.at("name").as_string() != name)
            continue;
        seen = true;
        const std::string text(object.at("text").as_string());
        // The field found may be one whose content the dump masks, so both the typed text and the
        // mask pass. An empty text or the hint would fail.
        EXPECT_TRUE(text == "ab1" || text == "***") << text;
        EXPECT_EQ(object.at("placeholder").as_string(), hint);
    }
    // Without this the test would pass if the second dump no longer held the field, since the loop
    // would then check nothing.
    EXPECT_TRUE(seen);
    client.WriteLine(R"({"do":"quit"})");
    EXPECT_EQ(client.Wait(20), 0);
}

TEST(HeadlessClient, TheDataFolderAndItsFilesAreTheUsersAlone)
{
    TempDir data;
    // Neither "fresh" nor "zorel" exists yet, so the client has to create both levels itself.
    const auto folder = std::filesystem::path(data.path) / "fresh" / "zorel";
    ChildProcess client({ZOREL_BINARY, "client", "--headless", "--control", "--no-extras", "--scene", "MainScene",
                         "--data-dir", folder.string()});
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":3)", 20));
    client.WriteLine(R"({"do":"quit"})");
    EXPECT_EQ(client.Wait(20), 0);

    using std::filesystem::perms;
    // An exact match: the folder's mode must be 0700, with no bit more or less.
    EXPECT_EQ(std::filesystem::status(folder).permissions(), perms::owner_all);
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto mode = entry.status().permissions();
        if (entry.is_directory()) {
            // The mask keeps only the bits of group and others. A mode of 0755 would leave 0055
            // and fail; 0700 leaves none.
            EXPECT_EQ(mode & (perms::group_all | perms::others_all), perms::none) << entry.path();
        } else {
            ++files;
            EXPECT_EQ(mode & (perms::group_all | perms::others_all), perms::none) << entry.path();
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.sqlite3"));
    // Makes sure the walk met at least one file, so that the permission checks in the loop can't
    // pass by having had nothing to look at.
    EXPECT_GE(files, 1u);
}

// Runs the client twice on one folder and loosens the modes in between. The second run has to
// tighten what already exists, not just create new files with the right mode.
TEST(HeadlessClient, AStoreLeftReadableByAnEarlierVersionIsMadePrivate)
{
    TempDir data;
    const auto store = std::filesystem::path(data.path) / "prefs.sqlite3";
    {
        // The inner block ends the first process before the modes are changed. This run also
        // creates the store; permissions() below throws if the file isn't there.
        ChildProcess first({ZOREL_BINARY, "client", "--headless", "--control", "--no-extras", "--data-dir", data.path});
        ASSERT_TRUE(first.WaitForLine(R"({"scene":{"index":0)", 20));
        first.CloseInput();
        EXPECT_EQ(first.Wait(20), 0);
    }
    using std::filesystem::perms;
    // Replaces the whole mode: the file becomes 0644 here and the folder 0755 in the next
    // statement.
    std::filesystem::permissions(store,
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    std::filesystem::permissions(data.path, perms::owner_all | perms::group_read | perms::group_exec |
                                                perms::others_read | perms::others_exec);
    ChildProcess again({ZOREL_BINARY, "client", "--headless", "--control", "--no-extras", "--data-dir", data.path});
    ASSERT_TRUE(again.WaitForLine(R"({"scene":{"index":0)", 20));
    again.CloseInput();
    EXPECT_EQ(again.Wait(20), 0);
    // Back to exactly 0600 for the file and 0700 for the folder.
    EXPECT_EQ(std::filesystem::status(store).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(data.path).permissions(), perms::owner_all);
}

// The refusal is in the body, not in the HTTP status: the reply is a 200 whose JSON says 400. The
// client must show the server's message, report a finish call to the host and exit by itself.
TEST(HeadlessClient, RefusedPlayerToastsAndTheProcessEnds)
{
    HttpTest::TestServer server([](const HttpTest::Received&) {
        return HttpTest::Reply{200, R"({"status":400,"message":"Account closed"})", {}, "", false};
    });
    TempDir data;
    ChildProcess client(ClientArgs(data.path, server.Url(""), "5"));
    ASSERT_TRUE(client.WaitForLine(R"({"toast":"Account closed"})", 20));
    // The toast is left on screen a while before the activity finishes.
    EXPECT_TRUE(client.WaitForLine(R"({"host":{"call":"finish")", 20));
    // No quit was sent and the input is still open, so the exit comes from the refusal alone, and
    // it counts as a normal end with status 0.
    EXPECT_EQ(client.Wait(20), 0);
}

TEST(HeadlessClient, EndOfControlInputClosesTheApplication)
{
    TempDir data;
    ChildProcess client({ZOREL_BINARY, "client", "--headless", "--control", "--no-extras", "--data-dir", data.path});
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":0)", 20));
    // Closing the pipe takes the place of a quit command. A client whose controlling program has
    // gone away must not keep running.
    client.CloseInput();
    EXPECT_EQ(client.Wait(20), 0);
}

} // namespace
