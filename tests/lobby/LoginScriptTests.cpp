#include "lobby/LoginScript.h"

#include "WebRequestHandlerTestRig.h"

#include "lobby/HomeScript.h"
#include "state/PrefKeys.h"

#include "engine/core/ui/Text.h"
#include "engine/http/Http.h"

namespace {

using Engine::PlayerPrefs;
using LobbyScripts::HomeScript;
using LobbyScripts::LoginScript;
using LobbyTest::Json;

class LoginScriptTest : public LobbyTest::LobbyRig {
protected:
    void SetUp() override
    {
        LobbyRig::SetUp();
        auto field = [](const char* name) { return Engine::GameObject::Create(name)->AddComponent<Engine::UI::InputField>(); };
        auto text = [](const char* name) { return Engine::GameObject::Create(name)->AddComponent<Engine::UI::Text>(); };
        loginPanel = Engine::GameObject::Create("LoginPanel");
        homePanel = Engine::GameObject::Create("HomePanel");
        homePanel->SetActive(false);
        auto* name = text("HomeScript.NameTxt");
        auto* balance = text("Balance");
        guestName = text("GuestName");
        home = Engine::GameObject::Create("HomeScript")->AddComponent<HomeScript>([&](HomeScript& s) {
            s.HomePanel = homePanel;
            s.NameTxt = name;
            s.Balance = balance;
            s.GuestName = guestName;
        });
        email = field("LoginScript.EmailId");
        mobile = field("Mobile");
        password = field("LoginScript.Password");
        error = text("_errorMsg");
        error->gameObject()->SetActive(false);
        login = Engine::GameObject::Create("LoginScript")->AddComponent<LoginScript>([&](LoginScript& s) {
            s.LoginPanel = loginPanel;
            s.EmailId = email;
            s.Mobile = mobile;
            s.Password = password;
            s._errorMsg = error;
        });
        runtime.RunFrames(1);
    }

    // The web-services identity is known, so showing the home screen sends
    // nothing by itself.
    void KnownIdentity() { UserDetail::UserId = 99; }

    Engine::GameObject* loginPanel = nullptr;
    Engine::GameObject* homePanel = nullptr;
    Engine::UI::Text* guestName = nullptr;
    Engine::UI::Text* error = nullptr;
    Engine::UI::InputField* email = nullptr;
    Engine::UI::InputField* mobile = nullptr;
    Engine::UI::InputField* password = nullptr;
    HomeScript* home = nullptr;
    LoginScript* login = nullptr;
};

TEST_F(LoginScriptTest, EmailSignInNeedsOneFieldAndARefusalClearsBoth)
{
    KnownIdentity();
    login->LoginBtn_New();
    runtime.RunFrames(10);
    EXPECT_TRUE(server.Requests().empty());

    Answer(Json(R"({"status":401,"message":"wrong password"})"));
    email->SetText("ann@zorel.test");
    login->LoginBtn_New();
    ASSERT_TRUE(RunUntilRequests(1));
    EXPECT_EQ(server.Requests()[0].target, "/auth/login");
    EXPECT_EQ(server.Requests()[0].body, "email=ann%40zorel.test&password=");
    EXPECT_EQ(email->text(), "");
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(error->gameObject()->activeSelf());
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::email));
}

TEST_F(LoginScriptTest, AcceptedEmailSignInStoresTheAccountAndShowsHome)
{
    KnownIdentity();
    Answer(Json(R"({"status":200,"message":"ok","user":{"login":true,"balance":1234.5,"username":"Ann"}})"));
    email->SetText("ann@zorel.test");
    password->SetText("pw");
    error->gameObject()->SetActive(true);
    login->LoginBtn_New();
    ASSERT_TRUE(RunUntilRequests(1));
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::email), "ann@zorel.test");
    EXPECT_EQ(PlayerPrefs::GetFloat(PrefKeys::balance), 1234.5f);
    EXPECT_FALSE(loginPanel->activeSelf());
    EXPECT_FALSE(error->gameObject()->activeSelf());
    EXPECT_TRUE(homePanel->activeSelf());
    EXPECT_EQ(guestName->text, "Ann");
    EXPECT_EQ(home->NameTxt->text, "Ann");
    EXPECT_EQ(home->Balance->text, "1234.5");
    EXPECT_EQ(UserDetail::UserId, 99) << "the account sign-in leaves UserDetail alone";
}

TEST_F(LoginScriptTest, OfflineSignInWithoutRememberedAccountsAlwaysFails)
{
    login->_emailId = {"1111"};
    login->_pwd = {"pw"};
    mobile->SetText("1111");
    password->SetText("pw");
    login->LoginBtn();
    ASSERT_EQ(login->_flag, 1);
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::MobileNum), "1111");

    login->_emailId.clear();
    login->_pwd.clear();
    mobile->SetText("1111");
    password->SetText("pw");
    loginPanel->SetActive(true);
    login->LoginBtn();
    EXPECT_EQ(login->_flag, 0);
    EXPECT_TRUE(error->gameObject()->activeSelf());
    EXPECT_EQ(mobile->text(), "");
    EXPECT_EQ(password->text(), "");
}

TEST_F(LoginScriptTest, GuestPlayStoresOnlyTheGuestAddressAndSendsNothing)
{
    UserDetail::Name = "kept";
    login->PlayGuestBtn();
    runtime.RunFrames(10);
    EXPECT_FALSE(loginPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::email), "guest@zorel.test");
    EXPECT_EQ(PlayerPrefs::Snapshot().size(), 1u);
    EXPECT_EQ(UserDetail::Name, "kept");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(LoginScriptTest, SignOutForgetsOnlyTheAccount)
{
    PlayerPrefs::SetString(PrefKeys::email, "ann@zorel.test");
    PlayerPrefs::SetString(PrefKeys::username, "Ann");
    email->SetText("ann@zorel.test");
    password->SetText("pw");
    loginPanel->SetActive(false);
    login->LogOut();
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::email));
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::username), "Ann");
    EXPECT_EQ(email->text(), "");
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(loginPanel->activeSelf());
}

// The web-services identity: asked for once with the device id when the
// home screen shows without one; its answer fills UserDetail.
TEST_F(LoginScriptTest, HomeWithoutAnIdentityAsksForTheGuestIdentityOnce)
{
    std::filesystem::create_directories(dataFolder);
    auto certificates = HttpTest::TestCertificates::Make(dataFolder.string(), "IP:127.0.0.1");
    ASSERT_TRUE(Engine::Http::SetExtraCaFile(certificates.caFile));
    HttpTest::TestServer web(
        [](const LobbyTest::Received&) {
            return Json(R"({"response":{"status":true,"message":"ok","data":{"id":"77","user_id":77,)"
                        R"("name":"Guest77","chip_balance":500,"profile_id":3,"refer_id":"R77"}}})");
        },
        &certificates);
    HostSettings::Current().webHost = "127.0.0.1:" + std::to_string(web.Port());
    host->SetDeviceUniqueId("device-42");

    home->ShowHomeUI();
    home->ShowHomeUI();
    ASSERT_TRUE(RunUntil([&] { return UserDetail::UserId == 77; }));
    ASSERT_TRUE(SettleTransfers());
    home->ShowHomeUI();
    runtime.RunFrames(5);
    Engine::Http::SetExtraCaFile("");

    ASSERT_EQ(web.Requests().size(), 1u);
    EXPECT_EQ(web.Requests()[0].target, "/dralo_game/WebServices/Guestlogin");
    EXPECT_EQ(web.Requests()[0].body, R"({"device_id":"device-42","language":"en"})");
    EXPECT_EQ(UserDetail::ID, "77");
    EXPECT_EQ(UserDetail::Name, "Guest77");
    EXPECT_EQ(UserDetail::Balance, 500);
    EXPECT_EQ(UserDetail::ProfileId, 3);
    EXPECT_EQ(UserDetail::refer_id, "R77");
    EXPECT_FALSE(loginPanel->activeSelf());
    EXPECT_TRUE(homePanel->activeSelf());
    EXPECT_NE(PlayerPrefs::GetString(PrefKeys::GuestData).find("Guest77"), std::string::npos);
}

TEST_F(LoginScriptTest, WebServicesSignInAnswersChangeNothingUnlessAccepted)
{
    UserDetail::UserId = 5;
    for (const char* answer : {"<html>500</html>", R"({"response":{"status":false,"data":{"user_id":9}}})", "{}"}) {
        login->OnLoginRequestProcessed(answer, true);
        login->OnGuestRequestProcessed(answer, true);
        EXPECT_EQ(UserDetail::UserId, 5) << answer;
        EXPECT_TRUE(loginPanel->activeSelf()) << answer;
    }
    mobile->SetText("98765");
    login->OnLoginRequestProcessed(
        R"({"response":{"status":true,"data":{"id":12,"user_id":12,"name":"Ann","chip_balance":70,"mobile_number":"98765"}}})",
        true);
    EXPECT_EQ(UserDetail::UserId, 12);
    EXPECT_EQ(UserDetail::ID, "12");
    EXPECT_EQ(UserDetail::MobileNo, "98765");
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::MobileNum), "98765");
}

} // namespace
