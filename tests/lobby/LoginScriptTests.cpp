/*
 * Exercises sign-in by e-mail, by remembered mobile number and as a guest, along with sign-out and
 * the return of a stored player. An accepted server answer passes through LoginScript into
 * UserDetail and PlayerPrefs, and the login panel gives way to home with its labels filled. E-mail
 * sign-in talks to the rig's own server, while guest and profile requests go to the TLS server
 * that WebServer starts, so it must be running before such a request is made. UserDetail and
 * PlayerPrefs are shared state, which is why several tests first plant an earlier identity and
 * check that it is gone.
 */
#include "lobby/LoginScript.h"

#include <memory>

#include "WebRequestHandlerTestRig.h"
#include "engine/core/ui/Text.h"
#include "engine/http/Http.h"
#include "lobby/HomeScript.h"
#include "state/PrefKeys.h"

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
        auto field = [](const char* name) {
            return Engine::GameObject::Create(name)->AddComponent<Engine::UI::InputField>();
        };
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
        // Lets the scripts start while no player is stored, which leaves the login panel up. Tests
        // of a stored player therefore replace this LoginScript after writing the preferences.
        runtime.RunFrames(1);
    }

    // A player of an earlier sign-in, whom the next one must replace.
    void KnownIdentity() { UserDetail::UserId = 99; }

    // A TLS loopback server standing in for the web services, answering
    // every request with `body`.
    std::unique_ptr<HttpTest::TestServer> WebServer(std::string body)
    {
        // Order matters here: the folder must exist before the certificate files are written to
        // it, their authority must be registered before a client connects, and the port is known
        // only once the server exists. The certificate names the same loopback address that
        // webHost uses, as TLS host checking requires. The caller must keep the returned pointer
        // for as long as answers are needed, because the server ends with it.
        std::filesystem::create_directories(dataFolder);
        certificates = HttpTest::TestCertificates::Make(dataFolder.string(), "IP:127.0.0.1");
        EXPECT_TRUE(Engine::Http::SetExtraCaFile(certificates.caFile));
        auto web = std::make_unique<HttpTest::TestServer>([body](const LobbyTest::Received&) { return Json(body); },
                                                          &certificates);
        HostSettings::Current().webHost = "127.0.0.1:" + std::to_string(web->Port());
        return web;
    }

    void TearDown() override
    {
        // The extra authority is set for the process, not for this fixture, so it is withdrawn
        // before the next test.
        Engine::Http::SetExtraCaFile("");
        LobbyRig::TearDown();
    }

    // A member because the server is handed its address; a test's local server is destroyed before
    // the fixture, so the certificates outlive it.
    HttpTest::TestCertificates certificates;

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
    // Both fields are blank, so no request may go out; the ten frames give one time to appear.
    runtime.RunFrames(10);
    EXPECT_TRUE(server.Requests().empty());

    Answer(Json(R"({"status":401,"message":"wrong password"})"));
    email->SetText("ann@zorel.test");
    login->LoginBtn_New();
    ASSERT_TRUE(RunUntilRequests(1));
    EXPECT_EQ(server.Requests()[0].target, "/auth/login");
    // The e-mail alone is enough to send: the blank password goes out as an empty form value and
    // the server decides.
    EXPECT_EQ(server.Requests()[0].body, "email=ann%40zorel.test&password=");
    EXPECT_EQ(email->text(), "");
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(error->gameObject()->activeSelf());
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::email));
    runtime.RunFrames(2);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"wrong password"});
}

TEST_F(LoginScriptTest, AcceptedEmailSignInStoresTheAccountAndShowsHome)
{
    KnownIdentity();
    // The same player's id comes as the number 12 and as the text "12"; the checks below expect
    // the number in UserId and the text in ID.
    Answer(Json(R"({"status":200,"message":"ok","user":{"login":true,"balance":1234,"username":"Ann","id":12,)"
                R"("user_id":12,"userId":"12","name":"Ann","chip_balance":1234,"safe_balance":300,"profile_id":4,)"
                R"("refer_id":"ANN12345","mobile_number":"9876543210","profile_pic":""}})"));
    email->SetText("ann@zorel.test");
    password->SetText("pw");
    error->gameObject()->SetActive(true);
    login->LoginBtn_New();
    ASSERT_TRUE(RunUntilRequests(1));
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::email), "ann@zorel.test");
    EXPECT_EQ(PlayerPrefs::GetFloat(PrefKeys::balance), 1234.0f);
    EXPECT_FALSE(loginPanel->activeSelf());
    EXPECT_FALSE(error->gameObject()->activeSelf());
    EXPECT_TRUE(homePanel->activeSelf());
    EXPECT_EQ(guestName->text, "Ann");
    EXPECT_EQ(home->NameTxt->text, "Ann");
    EXPECT_EQ(home->Balance->text, "1234");
    // The wallet screens act on the account's own player, not an earlier one.
    EXPECT_EQ(UserDetail::UserId, 12);
    EXPECT_EQ(UserDetail::ID, "12");
    EXPECT_EQ(UserDetail::Name, "Ann");
    EXPECT_EQ(UserDetail::MobileNo, "9876543210");
    EXPECT_EQ(UserDetail::refer_id, "ANN12345");
    EXPECT_EQ(UserDetail::ProfileId, 4);
    EXPECT_EQ(UserDetail::Balance, 1234);
    EXPECT_EQ(UserDetail::Safechip, 300);
    // Kept for the next run, without the password.
    const std::string kept = PlayerPrefs::GetString(PrefKeys::SignedInUser);
    EXPECT_NE(kept.find(R"("user_id":12)"), std::string::npos) << kept;
    // This is a plain search for the typed password anywhere in the record, so it works only while
    // the answer above holds no "pw" in its own values.
    EXPECT_EQ(kept.find("pw"), std::string::npos) << kept;
}

TEST_F(LoginScriptTest, SignInAnswerWithoutAPlayerLeavesNoEarlierIdentity)
{
    KnownIdentity();
    UserDetail::Name = "Earlier";
    // Accepted, but without a user_id. Home still opens, while UserId goes from 99 to 0 and
    // nothing is stored to bring the player back on the next run.
    Answer(Json(R"({"status":200,"message":"ok","user":{"login":true,"balance":5,"username":"Ann"}})"));
    email->SetText("ann@zorel.test");
    login->LoginBtn_New();
    ASSERT_TRUE(RunUntilRequests(1));
    EXPECT_TRUE(homePanel->activeSelf());
    EXPECT_EQ(UserDetail::UserId, 0);
    EXPECT_EQ(UserDetail::Name, "");
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::SignedInUser));
}

TEST_F(LoginScriptTest, OfflineSignInWithoutRememberedAccountsAlwaysFails)
{
    login->_emailId = {"1111"};
    login->_pwd = {"pw"};
    mobile->SetText("1111");
    password->SetText("pw");
    login->LoginBtn();
    // The typed pair is in the remembered lists, so _flag becomes 1. That makes the 0 expected
    // after the lists are cleared a real change and not just a starting value.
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

TEST_F(LoginScriptTest, GuestButtonSignsTheDevicesGuestInAndShowsHome)
{
    auto web = WebServer(R"({"response":{"status":true,"message":"ok","data":{"id":"77","user_id":77,"userId":"77",)"
                         R"("name":"Guest77","chip_balance":500,"safe_balance":0,"profile_id":3,"refer_id":"R77"}}})");
    host->SetDeviceUniqueId("device-42");
    // The guest answer has no mobile_number, so this value must be blanked rather than carried
    // over to the guest.
    UserDetail::MobileNo = "earlier";
    // Home shows nothing by itself: only the guest button asks.
    home->ShowHomeUI();
    runtime.RunFrames(5);
    EXPECT_TRUE(web->Requests().empty());
    // Hidden again after ShowHomeUI, so that the later check passes only if the sign-in itself
    // opens home.
    homePanel->SetActive(false);

    login->PlayGuestBtn();
    login->PlayGuestBtn();
    ASSERT_TRUE(RunUntil([&] { return UserDetail::UserId == 77; }));
    // UserId changes as soon as the first answer is handled; waiting for the transfers to settle
    // gives a wrongly sent second request time to be counted.
    ASSERT_TRUE(SettleTransfers());
    ASSERT_EQ(web->Requests().size(), 1u) << "a second press while the first is on its way sends nothing";
    EXPECT_EQ(web->Requests()[0].target, "/dralo_game/WebServices/Guestlogin");
    EXPECT_EQ(web->Requests()[0].body, R"({"device_id":"device-42","language":"en"})");
    EXPECT_EQ(UserDetail::ID, "77");
    EXPECT_EQ(UserDetail::Name, "Guest77");
    EXPECT_EQ(UserDetail::Balance, 500);
    EXPECT_EQ(UserDetail::ProfileId, 3);
    EXPECT_EQ(UserDetail::refer_id, "R77");
    EXPECT_EQ(UserDetail::MobileNo, "");
    EXPECT_FALSE(loginPanel->activeSelf());
    EXPECT_TRUE(homePanel->activeSelf());
    EXPECT_EQ(home->NameTxt->text, "Guest77");
    EXPECT_EQ(home->Balance->text, "500");
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::email), "guest@zorel.test");
    EXPECT_NE(PlayerPrefs::GetString(PrefKeys::GuestData).find("Guest77"), std::string::npos);
}

TEST_F(LoginScriptTest, RefusedOrUnreachableGuestSignInIsShownAndKeepsThePanel)
{
    auto web = WebServer(R"({"response":{"status":false,"message":"Guests are closed today","data":{}}})");
    login->PlayGuestBtn();
    ASSERT_TRUE(RunUntil([&] { return !Toasts().empty(); }));
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Guests are closed today"});
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_EQ(UserDetail::UserId, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::email));

    // Clears the earlier toast so that the next comparison sees one message. The false passed next
    // stands for a failed transfer: its raw text is replaced by a fixed message for the player.
    host->ClearCalls();
    login->OnGuestRequestProcessed("Couldn't connect to server", false);
    runtime.RunFrames(2);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"The server cannot be reached; try again"});
    EXPECT_TRUE(loginPanel->activeSelf());
}

TEST_F(LoginScriptTest, SignOutForgetsThePlayerButKeepsTheSettings)
{
    KnownIdentity();
    UserDetail::Name = "Ann";
    PlayerPrefs::SetString(PrefKeys::email, "ann@zorel.test");
    PlayerPrefs::SetString(PrefKeys::username, "Ann");
    PlayerPrefs::SetString(PrefKeys::SignedInUser, R"({"user_id":99})");
    PlayerPrefs::SetString(PrefKeys::GuestData, "{}");
    PlayerPrefs::SetInt(PrefKeys::CarrotBets, 50);
    // Unlike the keys set above, this one must outlive the sign-out, so LogOut has to delete keys
    // selectively and cannot clear the whole store.
    PlayerPrefs::SetString(PrefKeys::Murvelox_Sound, "true");
    email->SetText("ann@zorel.test");
    password->SetText("pw");
    loginPanel->SetActive(false);
    login->LogOut();
    EXPECT_EQ(UserDetail::UserId, 0);
    EXPECT_EQ(UserDetail::Name, "");
    for (auto key :
         {PrefKeys::email, PrefKeys::username, PrefKeys::SignedInUser, PrefKeys::GuestData, PrefKeys::CarrotBets})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::Murvelox_Sound), "true");
    EXPECT_EQ(email->text(), "");
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(loginPanel->activeSelf());
}

// A player who did not log out comes back at home on the next run, with
// the balances asked of the server again.
TEST_F(LoginScriptTest, StoredPlayerStartsAtHomeAndRefreshesTheBalances)
{
    auto web = WebServer(R"({"response":{"status":true,"message":"Profile","data":{"id":12,"user_id":12,"userId":"12",)"
                         R"("name":"Ann K","chip_balance":4321,"safe_balance":25,"profile_id":5,"refer_id":"ANN12345",)"
                         R"("mobile_number":"9876543210","profile_pic":"https://h/pictures/upload/ab.png"}}})");
    // The stored name and profile differ from the server's, Ann and 2 against Ann K and 5, so the
    // checks can tell which source filled the screen.
    PlayerPrefs::SetString(PrefKeys::SignedInUser,
                           R"({"user_id":12,"id":"12","userId":"12","name":"Ann","profile_id":2,)"
                           R"("refer_id":"ANN12345","mobile_number":"9876543210"})");
    PlayerPrefs::SetString(PrefKeys::username, "Ann");
    PlayerPrefs::SetFloat(PrefKeys::balance, 1000.0f);
    // The LoginScript from SetUp has already started without a stored player. It is removed, with
    // a frame for that to take effect, so that only the new one reads the preferences.
    Engine::Destroy(login->gameObject());
    runtime.RunFrames(1);
    loginPanel->SetActive(true);
    login = Engine::GameObject::Create("LoginScript")->AddComponent<LoginScript>([&](LoginScript& s) {
        s.LoginPanel = loginPanel;
        s.EmailId = email;
        s.Password = password;
        s._errorMsg = error;
    });
    runtime.RunFrames(1);
    EXPECT_FALSE(loginPanel->activeSelf());
    EXPECT_TRUE(homePanel->activeSelf());
    EXPECT_EQ(UserDetail::UserId, 12);
    EXPECT_EQ(UserDetail::MobileNo, "9876543210");
    EXPECT_EQ(home->NameTxt->text, "Ann");
    // The server's figures and details replace those of the last run.
    ASSERT_TRUE(RunUntil([&] { return home->Balance->text == "4321"; }));
    ASSERT_EQ(web->Requests().size(), 1u);
    EXPECT_EQ(web->Requests()[0].target, "/dralo_game/WebServices/profile");
    EXPECT_EQ(web->Requests()[0].body, R"({"user_id":"12"})");
    EXPECT_EQ(UserDetail::Balance, 4321);
    EXPECT_EQ(UserDetail::Safechip, 25);
    EXPECT_EQ(UserDetail::ProfileId, 5);
    EXPECT_EQ(home->NameTxt->text, "Ann K");
    EXPECT_NE(PlayerPrefs::GetString(PrefKeys::SignedInUser).find("/pictures/upload/ab.png"), std::string::npos);
}

TEST_F(LoginScriptTest, AStoredPlayerTheServerNoLongerKnowsSignsInAgain)
{
    auto web = WebServer(R"({"response":{"status":false,"message":"Unknown player","data":{}}})");
    PlayerPrefs::SetString(PrefKeys::SignedInUser, R"({"user_id":12,"id":"12","name":"Ann"})");
    Engine::Destroy(login->gameObject());
    runtime.RunFrames(1);
    login = Engine::GameObject::Create("LoginScript")->AddComponent<LoginScript>([&](LoginScript& s) {
        s.LoginPanel = loginPanel;
        s.EmailId = email;
        s.Password = password;
        s._errorMsg = error;
    });
    runtime.RunFrames(1);
    // The stored player is accepted at first, and only the server's refusal undoes that: the login
    // panel closes, then opens again, and the stored record is deleted so that the next start does
    // not repeat this.
    EXPECT_FALSE(loginPanel->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return loginPanel->activeSelf(); }));
    EXPECT_EQ(UserDetail::UserId, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::SignedInUser));
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Please sign in again: Unknown player"});
}

TEST_F(LoginScriptTest, WebServicesSignInAnswersChangeNothingUnlessAccepted)
{
    UserDetail::UserId = 5;
    // The flag true says that the transfer worked, so the content alone must cause the rejection:
    // text that is not JSON, a false status even with user_id 9 present, and an object without a
    // response. UserId stays 5 each time.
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
