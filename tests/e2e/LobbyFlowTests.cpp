// The lobby's wallet and account flows against the reference backend,
// through the control channel, each from a fresh backend and a signed-in
// account: the safe locker, the coin shop with its payment page, a
// withdrawal to a UPI account, the rank list, the settings store and the
// way into the game.

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "e2e/BackendProcess.h"
#include "e2e/ControlledClient.h"
#include "e2e/JourneyKit.h"
#include "e2e/LoopbackHttp.h"
#include "e2e/ScratchFolder.h"

namespace E2e {
namespace {

const std::string kEmail = "ravi.flow@example.test";
const std::string kPassword = "Mango-Guava-42";
const std::string kName = "Ravi";

const boost::json::value* Member(const boost::json::value* value, const char* key)
{
    const auto* object = value ? value->if_object() : nullptr;
    return object ? object->if_contains(key) : nullptr;
}

std::optional<std::string> TextOf(const boost::json::value* value)
{
    if (value && value->is_string())
        return std::string(value->get_string());
    return std::nullopt;
}

// Member `field` of the last message the backend mailed to `email`; empty when none.
std::string LastMailField(const std::string& outboxFile, const std::string& email, const char* field)
{
    std::ifstream outbox(outboxFile);
    std::string line, found;
    while (std::getline(outbox, line)) {
        boost::system::error_code ec;
        auto message = boost::json::parse(line, ec);
        if (ec || TextOf(Member(&message, "to")) != email)
            continue;
        if (auto text = TextOf(Member(&message, field)))
            found = *text;
    }
    return found;
}

// What the account server's own sign-in says the account holds.
struct AccountFigures {
    int64_t balance = -1;
    std::string safe;
};

std::optional<AccountFigures> Figures(const BackendEndpoints& backend)
{
    auto answer = PostForm(backend.account + "/auth/login", "email=" + kEmail + "&password=" + kPassword);
    if (!answer)
        return std::nullopt;
    auto json = answer->Json();
    const auto* user = Member(&json, "user");
    const auto* balance = Member(user, "balance");
    auto safe = TextOf(Member(Member(user, "profile"), "safe_balance"));
    if (!balance || !balance->is_int64() || !safe)
        return std::nullopt;
    return AccountFigures{balance->get_int64(), *safe};
}

// The value of the hidden input `name` of a page's form.
std::string HiddenValue(const std::string& page, const std::string& name)
{
    const std::string marker = "name=\"" + name + "\" value=\"";
    const size_t at = page.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t start = at + marker.size();
    const size_t end = page.find('"', start);
    return end == std::string::npos ? "" : page.substr(start, end - start);
}

// The first argument of a {"host":{"call":NAME,"args":[...]}} line.
std::optional<std::string> HostArgument(const std::string& line)
{
    boost::system::error_code ec;
    auto value = boost::json::parse(line, ec);
    const auto* args = ec ? nullptr : Member(Member(&value, "host"), "args");
    if (!args || !args->is_array() || args->get_array().empty())
        return std::nullopt;
    return TextOf(&args->get_array().front());
}

std::optional<double> Alpha(const ClientState& state, const std::string& name)
{
    const auto* object = state.Object(name);
    const auto* color = object ? object->if_contains("color") : nullptr;
    if (!color || !color->is_array() || color->get_array().size() != 4 || !color->get_array()[3].is_number())
        return std::nullopt;
    return color->get_array()[3].to_number<double>();
}

// A fresh backend with one verified account (made through the account
// server itself), and a client in the lobby signed in to it.
class LobbyFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        BackendSettings settings;
        settings.dataDir = folder.Path("backend");
        backend = std::make_unique<BackendProcess>(settings);
        ASSERT_TRUE(backend->Ready());
        const auto& at = backend->Endpoints();
        auto signUp = PostForm(at.account + "/auth/signUp", "username=" + kName + "&email=" + kEmail +
                                                                "&password=" + kPassword + "&phone=9123456780");
        ASSERT_TRUE(signUp && signUp->status == 200);
        const std::string otp = LastMailField(folder.Path("backend/outbox.jsonl"), kEmail, "otp");
        ASSERT_FALSE(otp.empty());
        auto verified = PostForm(at.account + "/auth/verifyemail", "email=" + kEmail + "&otp=" + otp);
        ASSERT_TRUE(verified && verified->status == 200);
        auto figures = Figures(at);
        ASSERT_TRUE(figures);
        startCoins = figures->balance;
        auto answer = PostForm(at.account + "/auth/login", "email=" + kEmail + "&password=" + kPassword);
        ASSERT_TRUE(answer);
        const auto signedIn = answer->Json();
        const auto* id = Member(Member(&signedIn, "user"), "user_id");
        ASSERT_TRUE(id && id->is_int64());
        accountUserId = std::to_string(id->get_int64());
        const auto token = TextOf(Member(Member(&signedIn, "user"), "token"));
        ASSERT_TRUE(token);
        accountToken = *token;
        StartClient();
        SignIn();
    }

    void TearDown() override
    {
        if (!client)
            return;
        client->Quit();
        EXPECT_EQ(client->Wait(20), 0);
        const auto errors = client->Errors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    void StartClient()
    {
        client = std::make_unique<ControlledClient>(
            ControlledClient::SceneArgs(backend->Endpoints(), folder.Path("client"), "p1", "MainScene"));
        ASSERT_TRUE(client->WaitForLine(R"("name":"MainScene")", 30)) << client->Tail();
    }

    void SignIn()
    {
        client->Type("LoginScript.EmailId", kEmail);
        client->Type("LoginScript.Password", kPassword);
        client->Press("LoginBtn_New");
        const std::string coins = std::to_string(startCoins);
        // The account server's answer names the account's own player on
        // the web services; the client keeps it for the wallet screens.
        auto home = Until([&](const ClientState& s) {
            return !s.Active("LoginPanel") && s.Active("HomePanel") && s.Text("Balance") == coins &&
                   s.PrefString("email") == kEmail && s.PrefString("SignedInUser");
        });
        ASSERT_TRUE(home) << client->Tail();
        EXPECT_FALSE(home->PrefString("GuestData")) << "an account is not the device's guest";
        boost::system::error_code ec;
        auto kept = boost::json::parse(*home->PrefString("SignedInUser"), ec);
        const auto* id = Member(&kept, "user_id");
        ASSERT_TRUE(id && id->is_int64());
        webUserId = std::to_string(id->get_int64());
        ASSERT_EQ(webUserId, accountUserId) << "the account's own player";
    }

    // The coins and locker figures the web service holds for the signed-in player.
    std::optional<std::pair<int64_t, int64_t>> WebFigures() const
    {
        const std::string ask = R"({"user_id":")" + webUserId + R"(","action":"DEPOSITE","amount":"0"})";
        auto body =
            Https(At().web + "/dralo_game/WebServices/safeLocker", At().ca, &ask, "application/json", accountToken);
        if (!body)
            return std::nullopt;
        boost::system::error_code ec;
        auto json = boost::json::parse(*body, ec);
        const auto* data = Member(Member(&json, "response"), "data");
        const auto* chips = Member(data, "chip_balance");
        const auto* safe = Member(data, "safe_balance");
        if (!chips || !safe || !chips->is_number() || !safe->is_number())
            return std::nullopt;
        return std::pair{chips->to_number<int64_t>(), safe->to_number<int64_t>()};
    }

    std::optional<ClientState> Until(const std::function<bool(const ClientState&)>& condition, double seconds = 15)
    {
        return client->WaitForState(condition, seconds);
    }

    const BackendEndpoints& At() const { return backend->Endpoints(); }

    ScratchFolder folder;
    std::unique_ptr<BackendProcess> backend;
    std::unique_ptr<ControlledClient> client;
    int64_t startCoins = 0;
    std::string accountUserId;
    // The account's session, from the account server's own sign-in.
    std::string accountToken;
    std::string webUserId;
};

TEST_F(LobbyFlow, SafeLockerMovesCoinsBothWaysAndRefusesANegativeAmount)
{
    auto moved = [&](int64_t locked) {
        const std::string coins = std::to_string(startCoins - locked);
        const std::string safe = std::to_string(locked);
        return [coins, safe](const ClientState& s) {
            return s.Active("SafeScript.SafePanel") && s.Text("Currentchip") == coins && s.Text("Safechip") == safe &&
                   s.Text("Balance") == coins;
        };
    };
    client->Press("ShowSafeUI");
    ASSERT_TRUE(Until(moved(0))) << client->Tail();

    client->Type("depositechip", "1500");
    client->Press("YesBtn");
    ASSERT_TRUE(Until(moved(1500))) << client->Tail();
    EXPECT_EQ(WebFigures(), std::pair(startCoins - 1500, int64_t{1500}));
    // The account server holds the same wallet: one player, not two.
    auto account = Figures(At());
    ASSERT_TRUE(account);
    EXPECT_EQ(account->balance, startCoins - 1500);
    EXPECT_EQ(account->safe, "1500");

    // The tab clears the amount, so the amount is typed once it shows.
    client->Press("TakeBtn");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("TakeoutBG"); })) << client->Tail();
    client->Type("depositechip", "500");
    client->Press("YesBtn");
    ASSERT_TRUE(Until(moved(1000))) << client->Tail();
    EXPECT_EQ(WebFigures(), std::pair(startCoins - 1000, int64_t{1000}));

    // A take of -300 is not sent: it would turn into a deposit. The press is
    // refused on the spot, with the reason; the server and a reopened locker
    // show the figures of before.
    client->SkipSeen();
    client->Type("depositechip", "-300");
    client->Press("YesBtn");
    ASSERT_TRUE(client->WaitForLine(R"({"toast":"Enter a whole number of coins"})", 15)) << client->Tail();
    EXPECT_EQ(WebFigures(), std::pair(startCoins - 1000, int64_t{1000}));
    client->Press("CloseSafeUI");
    client->Press("ShowSafeUI");
    ASSERT_TRUE(Until(moved(1000))) << client->Tail();
}

TEST_F(LobbyFlow, ShopCreditsAPaidOrderOnceWhenClosed)
{
    auto open = [&] {
        client->Press("ShowShopUI");
        return Until([](const ClientState& s) { return s.Active("ShopPanel"); });
    };
    // The shop's answer comes with the server's message as a toast; the home
    // screen then shows what the answer says.
    auto close = [&](const std::string& coins, const std::string& message) {
        client->SkipSeen();
        client->Press("CloseShopUI");
        return client->WaitForLine(R"({"toast":")" + message + R"("})", 15) && Until([&](const ClientState& s) {
                   return !s.Active("ShopPanel") && s.Text("Balance") == coins && s.Text("TotalChips") == coins;
               });
    };
    const std::string before = std::to_string(startCoins);
    const std::string after = std::to_string(startCoins + 500);

    ASSERT_TRUE(open()) << client->Tail();
    client->Press("SelectChip/500");
    client->Press("AddChips");
    auto opened = client->WaitForLine(R"({"host":{"call":"openWebView")", 10);
    ASSERT_TRUE(opened) << client->Tail();
    auto url = HostArgument(*opened);
    ASSERT_TRUE(url);
    ASSERT_EQ(url->rfind(At().web + "/dralo_game/Home/addMoney?", 0), 0u) << *url;
    // Closing without paying credits nothing.
    ASSERT_TRUE(close(before, "No paid order to credit")) << client->Tail();
    EXPECT_EQ(backend->Balance(webUserId), startCoins);

    auto page = Https(*url, At().ca);
    ASSERT_TRUE(page);
    const std::string form = "order_id=" + HiddenValue(*page, "order_id") + "&token=" + HiddenValue(*page, "token");
    ASSERT_TRUE(Https(At().web + "/dralo_game/Home/pay", At().ca, &form));

    // The first close after paying credits the order; the next finds none.
    for (const char* message : {"500 coins credited", "No paid order to credit"}) {
        ASSERT_TRUE(open()) << client->Tail();
        ASSERT_TRUE(close(after, message)) << message << "\n" << client->Tail();
        EXPECT_EQ(backend->Balance(webUserId), startCoins + 500) << message;
    }
}

TEST_F(LobbyFlow, WithdrawalToASavedUpiAccountIsHeldByTheBackend)
{
    client->Press("ShowWithDrawUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("WithDrawPanel"); })) << client->Tail();
    client->Press("NewUPI_OriginalPos");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("UPIPanel"); })) << client->Tail();
    client->Type("_upiActualName", "Ravi Kumar");
    client->Type("_upiAddress", "ravi.kumar@okbank");
    client->Type("_upiConfirmAddress", "ravi.kumar@okbank");
    client->Press("UPIbtn");
    ASSERT_TRUE(Until([](const ClientState& s) {
        return !s.Active("UPIPanel") && s.Active("PaymentMethodPanel") &&
               s.Text("UserIdUPI_withdraw") == "ravi.kumar@okbank";
    })) << client->Tail();

    // Below the smallest withdrawal nothing is asked, and the player is told
    // why when the press is handled.
    client->SkipSeen();
    client->Type("_withdrawalAmt", "299");
    client->Press("withdrawalBtn");
    ASSERT_TRUE(client->WaitForLine(R"({"toast":"The smallest withdrawal is 300 coins"})", 15)) << client->Tail();
    auto untouched = Figures(At());
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->balance, startCoins);

    client->Type("_withdrawalAmt", "300");
    client->Press("withdrawalBtn");
    // Home follows the balance after the hold.
    const std::string left = std::to_string(startCoins - 300);
    ASSERT_TRUE(Until([&](const ClientState& s) {
        return s.Active("SuccessWithdrawal_Panel") && s.Text("Balance") == left;
    })) << client->Tail();
    auto held = Figures(At());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->balance, startCoins - 300);
    EXPECT_EQ(backend->Balance(webUserId), startCoins - 300);

    // Reopened, the screen lists the account the server keeps.
    client->Press("CloseSuccessWithdrawal");
    client->Press("CloseWithDrawUI");
    client->Press("ShowWithDrawUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Text("UserIdUPI_withdraw") == "ra***@okbank"; }))
        << client->Tail();
    const std::string mail = LastMailField(folder.Path("backend/outbox.jsonl"), kEmail, "text");
    EXPECT_NE(mail.find("300"), std::string::npos) << mail;
    EXPECT_NE(mail.find("/user/confirmWithdrawal"), std::string::npos) << mail;
}

TEST_F(LobbyFlow, RankPanelListsThePlayers)
{
    client->Press("ShowRankUI");
    auto shown = Until([](const ClientState& s) {
        return s.Active("RankPanel") && s.Active("Basement/0") && !s.Text("Basement/0/username").value_or("").empty();
    });
    ASSERT_TRUE(shown) << client->Tail();
    EXPECT_FALSE(shown->Text("Basement/0/coins/chip_balance").value_or("").empty());
    EXPECT_FALSE(shown->Active("PlayerPrefab"));
}

TEST_F(LobbyFlow, SoundSettingOutlivesARestartAndLogOutClearsTheStore)
{
    client->Press("ShowSettingUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("SettingPanel"); })) << client->Tail();
    client->Press("SFXButtons/true");
    auto toggled = Until([](const ClientState& s) { return s.PrefString("Murvelox_Sound") == "true"; });
    ASSERT_TRUE(toggled) << client->Tail();
    EXPECT_EQ(Alpha(*toggled, "SoundON"), 1.0);
    client->Press("CloseSettingUI");
    client->Quit();
    ASSERT_EQ(client->Wait(20), 0);

    StartClient();
    auto again = client->State();
    ASSERT_TRUE(again) << client->Tail();
    EXPECT_EQ(again->PrefString("Murvelox_Sound"), "true");
    EXPECT_EQ(again->PrefString("email"), kEmail);
    // A player who did not log out comes back at home.
    ASSERT_TRUE(Until([](const ClientState& s) { return s.Active("HomePanel") && !s.Active("LoginPanel"); }))
        << client->Tail();
    client->Press("ShowSettingUI");
    auto shown = Until([](const ClientState& s) { return s.Active("SettingPanel"); });
    ASSERT_TRUE(shown) << client->Tail();
    EXPECT_EQ(Alpha(*shown, "SoundON"), 1.0);
    EXPECT_EQ(Alpha(*shown, "SoundOFF"), 0.0);
    client->Press("CloseSettingUI");
    ASSERT_TRUE(Until([](const ClientState& s) { return !s.Active("SettingPanel"); })) << client->Tail();

    client->Press("Logout");
    auto out = Until([](const ClientState& s) { return s.Active("LoginPanel") && !s.Active("HomePanel"); });
    ASSERT_TRUE(out) << client->Tail();
    EXPECT_FALSE(out->PrefString("email"));
    EXPECT_FALSE(out->PrefString("Murvelox_Sound"));
}

TEST_F(LobbyFlow, PlayButtonOpensTheGameForTheSignedInAccount)
{
    client->Press("ZorelBtn/Zorel");
    // As the host application would: a launch for the account, then the
    // launch screen, then the table.
    ASSERT_TRUE(client->WaitForLine(R"({"host":{"call":"startGameActivity","args":[")" + webUserId + R"(","4"]}})", 10))
        << client->Tail();
    ASSERT_TRUE(client->WaitForLine(R"({"scene":{"index":0,"name":"Launch"}})", 10)) << client->Tail();
    auto loaded = client->WaitForLine(R"({"scene":{"index":1,"name":"Zorel"}})", 30);
    ASSERT_TRUE(loaded) << client->Tail();
    auto state = Until([&](const ClientState& s) { return s.Text("balanceTxt") == std::to_string(startCoins); }, 20);
    ASSERT_TRUE(state) << client->Tail();
    EXPECT_EQ(state->PrefString("userId"), webUserId);
    EXPECT_EQ(state->PrefString("currentBalance"), std::to_string(startCoins));
}

} // namespace
} // namespace E2e
