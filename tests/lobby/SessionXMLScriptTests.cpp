/*
 * Tests the file that remembers accounts on the device, together with the sign-in screen that
 * checks against it. Adding an account writes an entry made of the name, a comma and a password
 * verifier; a lobby start reads the entries into the lists of LoginScript, and signing in compares
 * with those. StartLobby can be called repeatedly within a test: the components are rebuilt while
 * the file stays, which plays the part of a restart.
 */
#include "lobby/SessionXMLScript.h"

#include <fstream>
#include <sstream>

#include "WebRequestHandlerTestRig.h"
#include "lobby/LoginScript.h"
#include "lobby/PasswordVerifier.h"

namespace {

using LobbyScripts::LoginScript;
using LobbyScripts::PasswordVerifier;

std::string ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are, so comparisons of the file before and after are
    // byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& text)
{
    // The folder may not exist yet when a test writes its file before the first start.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The sign-in screen and the session file component of one lobby start.
class SessionXMLScriptTest : public LobbyTest::LobbyRig {
protected:
    void StartLobby()
    {
        // All objects hang below the scene, so destroying it removes the whole previous lobby. The
        // frame that follows lets the removal finish before new components are made.
        if (scene != nullptr)
            Engine::Destroy(scene);
        runtime.RunFrames(1);
        scene = Engine::GameObject::Create("Lobby");
        auto field = [&](const char* name) {
            return Engine::GameObject::Create(name, scene)->AddComponent<Engine::UI::InputField>();
        };
        // Two separate pairs of fields: the first pair feeds the adding of an account, the second
        // the sign-in.
        account = field("_emailId");
        password = field("_pwd");
        mobile = field("Mobile");
        typed = field("LoginScript.Password");
        login = Engine::GameObject::Create("LoginScript", scene)->AddComponent<LoginScript>([&](LoginScript& s) {
            s.Mobile = mobile;
            s.Password = typed;
        });
        file = Engine::GameObject::Create("SessionXMLScript", scene)
                   ->AddComponent<SessionXMLScript>([&](SessionXMLScript& s) {
                       // The packaged attribute is a marker: finding it in the written file shows
                       // that the file grew out of this content and not from a blank document.
                       s.xmlAsset = R"(<SessionData packaged="yes"></SessionData>)";
                       s._emailId = account;
                       s._pwd = password;
                   });
        runtime.RunFrames(1);
    }

    bool Add(const std::string& who, const std::string& secret)
    {
        account->SetText(who);
        password->SetText(secret);
        return file->CreateXMLFile_data();
    }

    // The flag must be set afresh by each attempt. The restart test expects a failure directly
    // after a success, which a leftover 1 would turn into a pass.
    bool SignIn(const std::string& who, const std::string& secret)
    {
        mobile->SetText(who);
        typed->SetText(secret);
        login->LoginBtn();
        return login->_flag == 1;
    }

    Engine::GameObject* scene = nullptr;
    Engine::UI::InputField* account = nullptr;
    Engine::UI::InputField* password = nullptr;
    Engine::UI::InputField* mobile = nullptr;
    Engine::UI::InputField* typed = nullptr;
    LoginScript* login = nullptr;
    SessionXMLScript* file = nullptr;
};

TEST_F(SessionXMLScriptTest, FirstStartHasNoAccountsAndWritesNothing)
{
    StartLobby();
    EXPECT_TRUE(login->_emailId.empty());
    EXPECT_TRUE(login->_completedata.empty());
    EXPECT_FALSE(std::filesystem::exists(SessionXMLScript::FilePath()));
    // With no accounts stored, an empty name and password must not count as a match.
    EXPECT_FALSE(SignIn("", ""));
}

TEST_F(SessionXMLScriptTest, FirstAddStartsFromThePackagedContentAndKeepsNoPassword)
{
    StartLobby();
    ASSERT_TRUE(Add("9876543210", "open-sesame"));
    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(SessionXMLScript::FilePath().c_str()));
    pugi::xml_node root = written.document_element();
    EXPECT_STREQ(root.attribute("packaged").value(), "yes");
    ASSERT_EQ(std::distance(root.children().begin(), root.children().end()), 1);
    std::string entry = root.first_child().text().get();
    EXPECT_STREQ(root.first_child().name(), "SessionInfo");
    EXPECT_TRUE(entry.starts_with("9876543210,$argon2id$")) << entry;
    EXPECT_EQ(entry.find("open-sesame"), std::string::npos);
    // The usual Argon2 text form separates its parameters with commas. Exactly one comma in the
    // entry means the stored verifier has none, so the comma after the name is a clear dividing
    // point.
    EXPECT_EQ(std::count(entry.begin(), entry.end(), ','), 1);
}

TEST_F(SessionXMLScriptTest, TwoAccountsSurviveARestartInOrderAndSignIn)
{
    StartLobby();
    ASSERT_TRUE(Add("1111", "first-pw"));
    ASSERT_TRUE(Add("2222", "second-pw"));
    StartLobby();
    EXPECT_EQ(login->_emailId, (std::vector<std::string>{"1111", "2222"}));
    EXPECT_EQ(login->_completedata.size(), 2u);
    EXPECT_TRUE(SignIn("2222", "second-pw"));
    // The password of the other account is refused, so name and verifier must stay paired after
    // loading.
    EXPECT_FALSE(SignIn("2222", "first-pw"));
    EXPECT_TRUE(SignIn("1111", "first-pw"));
}

TEST_F(SessionXMLScriptTest, RefusedAccountsChangeNeitherTheFileNorTheLists)
{
    StartLobby();
    ASSERT_TRUE(Add("1111", "pw"));
    const std::string before = ReadAll(SessionXMLScript::FilePath());
    // The first name is already stored. The second contains the separator and would be read back
    // as account "11" with the rest taken for its verifier.
    for (const char* refused : {"1111", "11,11"}) {
        EXPECT_FALSE(Add(refused, "other")) << refused;
        EXPECT_EQ(ReadAll(SessionXMLScript::FilePath()), before) << refused;
        EXPECT_EQ(login->_emailId.size(), 1u) << refused;
    }
}

TEST_F(SessionXMLScriptTest, DamagedFilesGiveNoAccountsAndAreNotOverwritten)
{
    struct Case {
        const char* text;
        std::vector<std::string> loaded;
    };
    // The first text lacks the closing root tag, so it is rejected whole, including its complete
    // entry. The second is well-formed, so only the entry without a comma is skipped and account 2
    // still loads.
    const Case cases[] = {
        {"<SessionData><SessionInfo>1,x</SessionInfo>", {}},
        {"<SessionData><SessionInfo>no comma</SessionInfo><SessionInfo>2,y</SessionInfo></SessionData>", {"2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteAll(SessionXMLScript::FilePath(), c.text);
        StartLobby();
        EXPECT_EQ(login->_emailId, c.loaded);
    }
    WriteAll(SessionXMLScript::FilePath(), cases[0].text);
    StartLobby();
    // Adding to an unreadable file has to fail, because writing a new one would destroy what might
    // still be recovered by hand.
    EXPECT_FALSE(Add("3333", "pw"));
    EXPECT_EQ(ReadAll(SessionXMLScript::FilePath()), cases[0].text);
}

TEST_F(SessionXMLScriptTest, OlderClearTextEntryIsAcceptedOnceAndRewrittenAsAVerifier)
{
    WriteAll(SessionXMLScript::FilePath(), "<SessionData><SessionInfo>5555,plain-pw</SessionInfo></SessionData>");
    StartLobby();
    // A wrong password comes first, to show that a clear-text entry is really compared and not
    // simply taken over.
    EXPECT_FALSE(SignIn("5555", "wrong"));
    EXPECT_TRUE(SignIn("5555", "plain-pw"));
    const std::string after = ReadAll(SessionXMLScript::FilePath());
    EXPECT_EQ(after.find("plain-pw"), std::string::npos);
    // Starting again reads the lists from the file, so the checks below see what the sign-in wrote
    // and not what was left in memory.
    StartLobby();
    ASSERT_EQ(login->_pwd.size(), 1u);
    EXPECT_TRUE(PasswordVerifier::IsVerifier(login->_pwd[0]));
    EXPECT_TRUE(SignIn("5555", "plain-pw"));
}

} // namespace
