// One player from sign-in to the table and back, through the control
// channel against `zorel backend`: a new account signs up with the mailed
// code, signs in, moves coins into the safe, plays a round on its own
// balance and comes back to the lobby with the balance the game ended
// with; a second account on the same device sees nothing of the first; a
// guest of a fresh install reaches home and plays; a restart comes back
// where the player left; refusals are shown; and the backend's coins add
// up after every step.

#include <functional>
#include <memory>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "e2e/BackendProcess.h"
#include "e2e/ControlledClient.h"
#include "e2e/JourneyKit.h"
#include "e2e/ScratchFolder.h"

namespace E2e {
namespace {

constexpr int64_t kStartingCoins = 10000;

const Account kAsha{"Asha", "asha.journey@example.test", "Carrot-Papaya-77", "9876543210"};
const Account kRavi{"Ravi", "ravi.journey@example.test", "Mango-Guava-42", "9123456780"};

std::string Coins(int64_t coins) { return std::to_string(coins); }

// A fresh backend with short rounds, its store's starting ledger, and a
// client in the lobby on its own data folder.
class Journey : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        BackendSettings settings;
        settings.dataDir = folder.Path("backend");
        settings.seed = 7;
        // Short rounds: the client counts down the length the server gives,
        // and a journey waits at the table for a round with time for its
        // chip (Ready) rather than needing one long round.
        settings.bettingSeconds = 6;
        settings.drawSeconds = 1;
        settings.pauseSeconds = 1;
        backend = std::make_unique<BackendProcess>(settings);
        ASSERT_TRUE(backend->Ready());
        auto ledger = ReadLedger(Database());
        ASSERT_TRUE(ledger);
        startLedger = *ledger;
        StartClient();
    }

    void TearDown() override
    {
        if (client)
            Close();
        // Every new player brought its starting coins; nothing else made
        // or lost any.
        auto ledger = ReadLedger(Database());
        ASSERT_TRUE(ledger);
        EXPECT_EQ(ledger->coins - kStartingCoins * (ledger->players - startLedger.players), startLedger.coins);
    }

    void StartClient()
    {
        client = std::make_unique<ControlledClient>(
            ControlledClient::SceneArgs(At(), folder.Path("client"), "p1", "MainScene"));
        ASSERT_TRUE(client->WaitForLine(R"("name":"MainScene")", 30)) << client->Tail();
    }

    void Close()
    {
        client->Quit();
        EXPECT_EQ(client->Wait(20), 0);
        const auto errors = client->Errors();
        EXPECT_TRUE(errors.empty()) << errors.front();
        client.reset();
    }

    std::optional<ClientState> Until(const std::function<bool(const ClientState&)>& condition, double seconds = 15)
    {
        return client->WaitForState(condition, seconds);
    }

    // The web-services id the client keeps for the signed-in player.
    std::string SignedInId()
    {
        auto state = client->State();
        boost::system::error_code ec;
        auto stored =
            state ? boost::json::parse(state->PrefString("SignedInUser").value_or(""), ec) : boost::json::value();
        auto id = WholeOf(Member(&stored, "user_id"));
        return id ? std::to_string(*id) : std::string();
    }

    // On the table, betting open with at least 4 s left, the balance shown.
    static bool Ready(const ClientState& s, int64_t coins)
    {
        const std::string left = s.Text("countdownTxt").value_or("");
        const bool time =
            !left.empty() && left.find_first_not_of("0123456789") == std::string::npos && std::stoi(left) >= 4;
        return s.SceneIndex() == 1 && s.Touch("carrot") == true && s.Text("balanceTxt") == Coins(coins) && time;
    }

    // Plays one 100 chip on carrot in the next round that has time for it;
    // answers the balance service's figure after the result.
    std::optional<int64_t> PlayOneChip(const std::string& userId, int64_t coins)
    {
        auto ready = Until([&](const ClientState& s) { return Ready(s, coins); }, 60);
        if (!ready)
            return std::nullopt;
        // The client sends every round's record, zeros included: the replies
        // of rounds that went by before this one are not this chip's.
        client->SkipSeen();
        client->Press("BetValueSelect/100");
        client->Press("carrot");
        if (!Until([&](const ClientState& s) { return s.Text("balanceTxt") == Coins(coins - 100); }, 10))
            return std::nullopt;
        // The server took the chip and charged this player for it.
        auto reply = client->WaitForLine("OnBetsPlaced: ", 40);
        auto payload = reply ? LogPayload(*reply, "OnBetsPlaced: ") : std::nullopt;
        const auto* data = payload ? Member(&*payload, "data") : nullptr;
        if (WholeOf(Member(data, "status")) != 200 ||
            WholeOf(Member(Member(data, "result"), "currentBalance")) != coins - 100)
            return std::nullopt;
        // The result pays what the server says, to this player.
        auto result = client->WaitForLine("OnWinNo: ", 20);
        auto round = result ? LogPayload(*result, "OnWinNo: ") : std::nullopt;
        const auto* ids = round ? Member(&*round, "userIds") : nullptr;
        std::optional<int64_t> win;
        for (const auto& entry : ids && ids->is_array() ? ids->get_array() : boost::json::array{})
            if (TextOf(Member(&entry, "userId")) == userId && WholeOf(Member(&entry, "bat")) == 100)
                win = WholeOf(Member(&entry, "win"));
        auto settled = backend->Balance(userId);
        if (!win || settled != coins - 100 + *win)
            return std::nullopt;
        if (!Until([&](const ClientState& s) { return s.Text("balanceTxt") == Coins(*settled); }, 20))
            return std::nullopt;
        return settled;
    }

    // Every credential field or parameter the client logged is masked.
    void ExpectNoCredentialLogged() const
    {
        for (const auto& line : client->Lines()) {
            EXPECT_EQ(line.find("Bearer"), std::string::npos) << line;
            for (const char* key : {R"(\"token\":\")", R"(\"socket_token\":\")", "token="}) {
                for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1))
                    EXPECT_EQ(line.compare(at + std::string_view(key).size(), 3, "***"), 0) << line;
            }
        }
    }

    std::string Database() const { return folder.Path("backend/zorel.db"); }
    std::string Outbox() const { return folder.Path("backend/outbox.jsonl"); }
    const BackendEndpoints& At() const { return backend->Endpoints(); }

    ScratchFolder folder;
    std::unique_ptr<BackendProcess> backend;
    std::unique_ptr<ControlledClient> client;
    Ledger startLedger;
};

TEST_F(Journey, ANewPlayerSignsUpPlaysOnTheirOwnBalanceAndComesBackToTheLobby)
{
    // Sign-up: the code step says where the code went and closes on a
    // verified e-mail, back at the sign-in panel with the address filled.
    client->Press("ShowRegisterUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("RegisterPanel"); })) << client->Tail();
    client->Type("UserName", kAsha.name);
    client->Type("RegisterScript.EmailId", kAsha.email);
    client->Type("MobileNo", kAsha.phone);
    client->Type("RegisterScript.Password", kAsha.password);
    client->Type("RegisterScript.ReEnterPassword", kAsha.password);
    client->Press("RegisterBtn_New");
    auto codeStep = Until([](const ClientState& s) { return s.Active("Otp_Verify") && !s.Active("RegisterPanel"); });
    ASSERT_TRUE(codeStep) << client->Tail();
    EXPECT_NE(codeStep->Text("OtpMessage").value_or("").find(kAsha.email), std::string::npos);
    const std::string otp = LastMailField(Outbox(), kAsha.email, "otp");
    ASSERT_FALSE(otp.empty());
    client->Type("RegisterScript.OTP", otp);
    client->Press("VerifyOTP");
    auto verified = Until(
        [](const ClientState& s) { return !s.Active("Otp_Verify") && s.Active("LoginPanel") && s.Active("_infoMsg"); });
    ASSERT_TRUE(verified) << client->Tail();
    EXPECT_EQ(verified->Text("LoginScript.EmailId"), kAsha.email);

    // Sign-in: home shows the account's name and the server's balance.
    client->Type("LoginScript.Password", kAsha.password);
    client->Press("LoginBtn_New");
    auto home = Until([&](const ClientState& s) {
        return !s.Active("LoginPanel") && s.Active("HomePanel") && s.Text("HomeScript.NameTxt") == kAsha.name;
    });
    ASSERT_TRUE(home) << client->Tail();
    EXPECT_EQ(home->Text("Balance"), Coins(kStartingCoins));
    const std::string userId = SignedInId();
    ASSERT_FALSE(userId.empty());
    auto user = SignedInUser(At(), kAsha);
    ASSERT_TRUE(user);
    EXPECT_EQ(std::to_string(WholeOf(Member(&*user, "user_id")).value_or(0)), userId);
    // The client keeps the session and the socket credential, never in the clear.
    EXPECT_EQ(home->PrefString("SessionToken"), "***");
    EXPECT_EQ(home->PrefString("SocketToken"), "***");

    // The profile is the account's.
    client->Press("ShowProfileUI");
    auto profile = Until([](const ClientState& s) { return s.Active("ProfilePanel"); });
    ASSERT_TRUE(profile) << client->Tail();
    EXPECT_EQ(profile->Text("ProfileScript.NameTxt"), kAsha.name);
    EXPECT_EQ(profile->Text("PhoneTxt"), kAsha.phone);
    EXPECT_EQ(profile->Text("IDTxt"), userId);
    client->Press("CloseProfileUI");

    // The safe: both servers report the same wallet for the account.
    client->Press("ShowSafeUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Text("Currentchip") == "10000"; })) << client->Tail();
    client->Type("depositechip", "1500");
    client->Press("YesBtn");
    ASSERT_TRUE(Until([](const ClientState& s) {
        return s.Text("Safechip") == "1500" && s.Text("Currentchip") == "8500" && s.Text("Balance") == "8500";
    })) << client->Tail();
    EXPECT_EQ(AccountFigures(At(), kAsha), (WalletFigures{8500, 1500}));
    EXPECT_EQ(WebFigures(At(), userId, TextOf(Member(&*user, "token")).value_or("")), (WalletFigures{8500, 1500}));
    EXPECT_EQ(backend->Balance(userId), 8500);
    client->Press("CloseSafeUI");

    // Play: the game shows the account's balance and charges the account.
    client->Press("ZorelBtn/Zorel");
    ASSERT_TRUE(client->WaitForLine(R"({"scene":{"index":1,"name":"Zorel"}})", 30)) << client->Tail();
    auto settled = PlayOneChip(userId, 8500);
    ASSERT_TRUE(settled) << client->Tail();

    // Leaving the game returns to the lobby home with the same figure.
    client->Press("ExitLobby");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("onExityes"); })) << client->Tail();
    client->Press("onExityes");
    ASSERT_TRUE(client->WaitForLine(R"({"scene":{"index":3,"name":"MainScene"}})", 20)) << client->Tail();
    auto back = Until([&](const ClientState& s) {
        return s.Active("HomePanel") && !s.Active("LoginPanel") && s.Text("Balance") == Coins(*settled) &&
               s.Text("HomeScript.NameTxt") == kAsha.name;
    });
    ASSERT_TRUE(back) << client->Tail();
    EXPECT_EQ(AccountFigures(At(), kAsha), (WalletFigures{*settled, 1500}));
    // The credentials went with every call and into the game, and into no log line.
    ExpectNoCredentialLogged();
}

TEST_F(Journey, ASecondAccountOnTheSameDeviceSeesNothingOfTheFirst)
{
    ASSERT_TRUE(CreateAccount(At(), Outbox(), kAsha));
    ASSERT_TRUE(CreateAccount(At(), Outbox(), kRavi));
    auto asha = SignedInUser(At(), kAsha);
    ASSERT_TRUE(asha);
    const std::string ashaCode = TextOf(Member(&*asha, "refer_id")).value_or("?");

    ASSERT_TRUE(SignInThroughTheLobby(*client, kAsha)) << client->Tail();
    client->Press("ShowSafeUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Text("Currentchip") == "10000"; })) << client->Tail();
    client->Type("depositechip", "700");
    client->Press("YesBtn");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Text("Safechip") == "700"; })) << client->Tail();
    client->Press("CloseSafeUI");
    client->Press("Logout");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("LoginPanel") && !s.Active("HomePanel"); }))
        << client->Tail();

    ASSERT_TRUE(SignInThroughTheLobby(*client, kRavi)) << client->Tail();
    // Each panel in turn: an open one takes every press meant for home.
    client->Press("ShowProfileUI");
    auto profile = Until([](const ClientState& s) { return s.Active("ProfilePanel"); });
    ASSERT_TRUE(profile) << client->Tail();
    EXPECT_EQ(profile->Text("ProfileScript.NameTxt"), kRavi.name);
    EXPECT_EQ(profile->Text("PhoneTxt"), kRavi.phone);
    client->Press("CloseProfileUI");
    client->Press("ShowReferAndEarnUI");
    auto refer = Until([](const ClientState& s) { return s.Active("ReferAndEarnPanel"); });
    ASSERT_TRUE(refer) << client->Tail();
    auto ravi = SignedInUser(At(), kRavi);
    ASSERT_TRUE(ravi);
    EXPECT_NE(refer->Text("ReferCode").value_or("").find(TextOf(Member(&*ravi, "refer_id")).value_or("?")),
              std::string::npos);
    client->Press("CloseReferAndEarnUI");
    client->Press("ShowSafeUI");
    auto seen = Until([](const ClientState& s) {
        return s.Active("SafeScript.SafePanel") && s.Text("Safechip") == "0" && s.Text("Currentchip") == "10000";
    });
    ASSERT_TRUE(seen) << client->Tail();
    EXPECT_EQ(seen->Text("Balance"), Coins(kStartingCoins));
    // Nothing of the first account anywhere on screen or in the store.
    auto dump = client->State();
    ASSERT_TRUE(dump);
    for (const auto* line : {&kAsha.name, &kAsha.email, &kAsha.phone, &ashaCode}) {
        for (const char* name : {"HomeScript.NameTxt", "GuestName", "ProfileScript.NameTxt", "PhoneTxt", "ReferCode",
                                 "IDTxt", "_userName", "UserIdUPI_withdraw"})
            EXPECT_EQ(dump->Text(name).value_or("").find(*line), std::string::npos) << name << " shows " << *line;
        for (const char* key : {"email", "username", "SignedInUser", "GuestData", "MobileNum"})
            EXPECT_EQ(dump->PrefString(key).value_or("").find(*line), std::string::npos) << key << " holds " << *line;
    }
    EXPECT_EQ(AccountFigures(At(), kAsha), (WalletFigures{kStartingCoins - 700, 700}));
}

TEST_F(Journey, AGuestOfAFreshInstallReachesHomeWithAWalletAndPlays)
{
    client->Press("PlayGuestBtn");
    auto home = Until([](const ClientState& s) {
        return !s.Active("LoginPanel") && s.Active("HomePanel") && s.Text("Balance") == "10000" &&
               s.Text("HomeScript.NameTxt").value_or("").rfind("Guest", 0) == 0;
    });
    ASSERT_TRUE(home) << client->Tail();
    const std::string userId = SignedInId();
    ASSERT_FALSE(userId.empty());
    EXPECT_EQ(backend->Balance(userId), kStartingCoins);

    client->Press("ZorelBtn/Zorel");
    ASSERT_TRUE(client->WaitForLine(R"({"scene":{"index":1,"name":"Zorel"}})", 30)) << client->Tail();
    auto settled = PlayOneChip(userId, kStartingCoins);
    ASSERT_TRUE(settled) << client->Tail();
    ExpectNoCredentialLogged();
}

TEST_F(Journey, ARestartComesBackWhereThePlayerLeft)
{
    ASSERT_TRUE(CreateAccount(At(), Outbox(), kAsha));
    ASSERT_TRUE(SignInThroughTheLobby(*client, kAsha)) << client->Tail();
    Close();

    // Signed in and never logged out: home, with the server's balance.
    StartClient();
    auto home = Until([&](const ClientState& s) {
        return s.Active("HomePanel") && !s.Active("LoginPanel") && s.Text("HomeScript.NameTxt") == kAsha.name &&
               s.Text("Balance") == Coins(kStartingCoins);
    });
    ASSERT_TRUE(home) << client->Tail();
    client->Press("ShowProfileUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Text("PhoneTxt") == kAsha.phone; })) << client->Tail();
    client->Press("CloseProfileUI");
    client->Press("Logout");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("LoginPanel"); })) << client->Tail();
    Close();

    // Logged out: the sign-in panel.
    StartClient();
    auto signIn = client->State();
    ASSERT_TRUE(signIn) << client->Tail();
    EXPECT_TRUE(signIn->Active("LoginPanel"));
    EXPECT_FALSE(signIn->PrefString("SignedInUser"));
}

TEST_F(Journey, RefusalsAreShownAndDiamondsAreBoughtAtTheServer)
{
    ASSERT_TRUE(CreateAccount(At(), Outbox(), kAsha));
    ASSERT_TRUE(SignInThroughTheLobby(*client, kAsha)) << client->Tail();
    const std::string userId = SignedInId();

    // A withdrawal without a payout account: the server's reason shows.
    client->Press("ShowWithDrawUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("WithDrawPanel"); })) << client->Tail();
    client->Type("_withdrawalAmt", "300");
    client->Press("withdrawalBtn");
    ASSERT_TRUE(client->WaitForLine(R"({"toast":"Add a UPI address or a bank account first"})", 15)) << client->Tail();
    EXPECT_EQ(backend->Balance(userId), kStartingCoins);
    client->Press("CloseWithDrawUI");

    // A diamond pack: the server takes the coins once and the screens
    // show its figures.
    client->Press("DiamondOffer.ShowDiamondUI");
    ASSERT_TRUE(Until([](const ClientState& s) {
        return s.Active("Content/0") && s.Text("Content/0/buy_amt") == "99";
    })) << client->Tail();
    client->Press("Content/0");
    // The pack is chosen before the purchase is confirmed.
    ASSERT_TRUE(Until([](const ClientState& s) {
        const auto* confirm = s.Object("AddGemsButton");
        const auto* on = confirm ? confirm->if_contains("interactable") : nullptr;
        return s.Text("AddGems") == "99" && on && on->is_bool() && on->get_bool();
    })) << client->Tail();
    client->Press("AddGemsButton");
    auto bought =
        Until([](const ClientState& s) { return s.Text("BalanceCapital") == "9901" && s.Text("Balance") == "9901"; });
    ASSERT_TRUE(bought) << client->Tail();
    EXPECT_EQ(backend->Balance(userId), kStartingCoins - 99);
    EXPECT_EQ(AccountFigures(At(), kAsha), (WalletFigures{kStartingCoins - 99, 0}));
}

} // namespace
} // namespace E2e
