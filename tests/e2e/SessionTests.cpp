// Nobody acts on another player's wallet through the web services or the
// account server: against `zorel backend`, every call that acts on a player
// is refused without the player's session, or with one player's session and
// another player's id or e-mail in the body, and nothing moves; with the
// right session the same call goes through.

#include <memory>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "e2e/BackendProcess.h"
#include "e2e/JourneyKit.h"
#include "e2e/LoopbackHttp.h"
#include "e2e/ScratchFolder.h"

namespace E2e {
namespace {

// Two accounts, so that one player's valid session can be tried on the other's wallet. The phone
// number doubles as the login name of the web services' password sign-in.
const Account kAsha{"Asha", "asha.session@example.test", "Carrot-Papaya-77", "9876543210"};
const Account kRavi{"Ravi", "ravi.session@example.test", "Mango-Guava-42", "9123456780"};

// The id is kept as text because it is pasted into JSON bodies. Both fields are empty when the
// sign-in failed.
struct SignedIn {
    std::string id;
    std::string token;
};

// Each test gets its own folder, backend and pair of freshly created, signed-in accounts, so
// wallet figures can be checked as absolute numbers and no test depends on another's moves.
class Sessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // ready backend and two sessions.
        ASSERT_TRUE(folder.Ok());
        BackendSettings settings;
        settings.dataDir = folder.Path("backend");
        backend = std::make_unique<BackendProcess>(settings);
        ASSERT_TRUE(backend->Ready());
        const std::string outbox = folder.Path("backend/outbox.jsonl");
        ASSERT_TRUE(CreateAccount(At(), outbox, kAsha));
        ASSERT_TRUE(CreateAccount(At(), outbox, kRavi));
        asha = SignIn(kAsha);
        ravi = SignIn(kRavi);
        // SignIn reports failure only through an empty token. Passed on, it would turn "another
        // player's session" into "no session", and the forging below needs a last character to
        // change.
        ASSERT_FALSE(asha.token.empty());
        ASSERT_FALSE(ravi.token.empty());
    }

    SignedIn SignIn(const Account& account)
    {
        auto user = SignedInUser(At(), account);
        if (!user)
            return {};
        // The server's number becomes text here; an answer without an id gives "0", and one
        // without a token gives an empty string.
        return {std::to_string(WholeOf(Member(&*user, "user_id")).value_or(0)),
                TextOf(Member(&*user, "token")).value_or("")};
    }

    // A web-services call: its HTTP status and the envelope's inner record.
    std::pair<long, boost::json::value> Web(const std::string& path, const std::string& json, const std::string& token)
    {
        const auto answer = HttpsCall(At().web + path, At().ca, &json, "application/json", token);
        // With an error code the parser does not throw: a body that is not JSON gives a null
        // record, and the caller still gets the HTTP status to compare.
        boost::system::error_code ec;
        auto parsed = boost::json::parse(answer.body, ec);
        const auto* response = ec ? nullptr : Member(&parsed, "response");
        return {answer.status, response ? *response : boost::json::value()};
    }

    // An account-server call: the status its answer carries (0 when none).
    int64_t Account(const std::string& path, const std::string& form, const std::string& token)
    {
        auto answer = PostForm(At().account + path, form, 10, token);
        if (!answer)
            return 0;
        const auto json = answer->Json();
        // Read from the JSON body, not from the HTTP status as in Web. The 0 for a missing answer
        // or field matches none of the expected codes.
        return WholeOf(Member(&json, "status")).value_or(0);
    }

    // Both players' wallets and the whole store's coins, to show that nothing moved.
    struct Snapshot {
        // The wallets catch coins shifted between the two players, which leaves the total alone;
        // the total catches coins that appear or vanish in an account the wallets do not cover.
        std::optional<WalletFigures> asha, ravi;
        std::optional<int64_t> coins;
        bool operator==(const Snapshot&) const = default;
    };
    // The wallets are asked of the running servers, while the total is read from the backend's
    // database file, so the comparison does not rest on the servers' answers alone.
    Snapshot Take()
    {
        auto ledger = ReadLedger(folder.Path("backend/zorel.db"));
        return {AccountFigures(At(), kAsha), AccountFigures(At(), kRavi),
                ledger ? std::optional<int64_t>(ledger->coins) : std::nullopt};
    }

    // Valid only once SetUp has created the backend.
    const BackendEndpoints& At() const { return backend->Endpoints(); }

    // Declared before the backend, because members are destroyed in reverse order: the backend
    // object goes first, then the folder that holds its data.
    ScratchFolder folder;
    std::unique_ptr<BackendProcess> backend;
    SignedIn asha, ravi;
};

TEST_F(Sessions, WebServicesMoveNothingWithoutThePlayersOwnSession)
{
    // Ravi's wallet, named by id: every call that would change it.
    const std::string id = ravi.id;
    // Each body names Ravi and stays the same for every caller; only the token differs. The first
    // entry is used again at the end with the right session, so its place in the list matters.
    const struct {
        const char* what;
        const char* path;
        std::string body;
    } calls[] = {
        {"a safe deposit", "/dralo_game/WebServices/safeLocker",
         R"({"user_id":")" + id + R"(","action":"DEPOSITE","amount":"4000"})"},
        {"a diamond purchase", "/dralo_game_new/WebServices/BuyDiamond",
         R"({"user_id":")" + id + R"(","diamond_id":"4","purchase_id":"x1"})"},
        {"a coin credit", "/dralo_game/WebServices/AddChips", R"({"user_id":")" + id + R"(","chip_amount":"500"})"},
        {"a name change", "/dralo_game/WebServices/updateProfile",
         R"({"user_id":")" + id + R"(","name":"Mallory","language":"en","profile_id":1})"},
        {"the profile", "/dralo_game/WebServices/profile", R"({"user_id":")" + id + R"("})"},
    };
    std::string forged = ravi.token;
    // The last character is swapped for one that surely differs, at the same length: a final "A"
    // becomes "B", anything else becomes "A".
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    const Snapshot before = Take();
    // Two empty optionals compare equal, so without this check two failed reads would pass for an
    // unmoved wallet.
    ASSERT_TRUE(before.ravi && before.coins);
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        // 401 means that the token proves no session at all, 403 that it is a real session of
        // somebody else. Keeping them apart shows that the server recognised Asha and still
        // refused.
        for (const auto& [who, token, httpStatus] :
             {std::tuple{"no session", std::string(), 401L}, std::tuple{"a forged session", forged, 401L},
              std::tuple{"another player's session", asha.token, 403L}}) {
            SCOPED_TRACE(who);
            const auto [status, response] = Web(call.path, call.body, token);
            EXPECT_EQ(status, httpStatus);
            const auto* ok = Member(&response, "status");
            // The field must be there and be false: an empty or unreadable answer does not count
            // as a refusal.
            EXPECT_TRUE(ok && ok->is_bool() && !ok->get_bool());
            EXPECT_FALSE(TextOf(Member(&response, "message")).value_or("").empty());
            // Nothing of Ravi's is told either.
            EXPECT_EQ(Member(Member(&response, "data"), "chip_balance"), nullptr);
        }
    }
    EXPECT_EQ(Take(), before);
    // The snapshot holds no names, so the refused name change is checked separately, with Ravi's
    // own token since the profile is refused to others.
    auto profile = Web("/dralo_game/WebServices/profile", R"({"user_id":")" + id + R"("})", ravi.token);
    EXPECT_EQ(TextOf(Member(Member(&profile.second, "data"), "name")), kRavi.name);

    // Ravi's own session moves Ravi's coins.
    const auto [status, deposit] = Web(calls[0].path, calls[0].body, ravi.token);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(WholeOf(Member(Member(&deposit, "data"), "safe_balance")), 4000);
    // 10000 at the start less the 4000 deposited leaves 6000, with 4000 in the safe. The same body
    // was refused above, so the token alone made the difference.
    EXPECT_EQ(AccountFigures(At(), kRavi), (WalletFigures{6000, 4000}));
    EXPECT_EQ(Take().asha, before.asha);
}

TEST_F(Sessions, PayoutsMoveNothingWithoutTheAccountsOwnSession)
{
    // Ravi has a payout account, so a withdrawal in his name would hold coins.
    const std::string upi = "actual_name=Ravi&upi_address=ravi%40okbank&emailId=" + kRavi.email;
    // Done before the snapshot and with the right session, so that a missing payout account cannot
    // be the reason for the refusals below.
    ASSERT_EQ(Account("/user/UPI", upi, ravi.token), 200);
    const Snapshot before = Take();
    const std::string withdrawal = "email=" + kRavi.email + "&amount=5000";
    const std::string mallory = "actual_name=Mallory&upi_address=mallory%40okbank&emailId=" + kRavi.email;
    // A token of another kind counts as no session and gets 401; only a session that belongs to
    // another account gets 403.
    for (const auto& [who, token, status] : {std::tuple{"no session", std::string(), 401},
                                             std::tuple{"a socket credential", std::string("cDE.9999999999.AAAA"), 401},
                                             std::tuple{"another account's session", asha.token, 403}}) {
        SCOPED_TRACE(who);
        // The three calls would take coins, redirect later payouts and reveal the payout account;
        // each must be refused by itself.
        EXPECT_EQ(Account("/user/withdrawRequest", withdrawal, token), status);
        EXPECT_EQ(Account("/user/UPI", mallory, token), status);
        EXPECT_EQ(Account("/user/getfetchBank", "emailId=" + kRavi.email, token), status);
    }
    EXPECT_EQ(Take(), before);
    // Only Ravi's own payout account is kept.
    auto fetched = PostForm(At().account + "/user/getfetchBank", "emailId=" + kRavi.email, 10, ravi.token);
    ASSERT_TRUE(fetched);
    // The address comes back masked, but its first letters still tell the two apart: Mallory's
    // would begin with "ma".
    EXPECT_NE(fetched->body.find("ra***@okbank"), std::string::npos) << fetched->body;
    // The owner's own withdrawal goes through.
    EXPECT_EQ(Account("/user/withdrawRequest", withdrawal, ravi.token), 200);
    // The balance drops as soon as the withdrawal is requested: 10000 - 5000 = 5000.
    EXPECT_EQ(AccountFigures(At(), kRavi)->balance, 5000);
}

TEST_F(Sessions, EverySignInHandsOutASessionTheWebServicesTake)
{
    // The web services' own password sign-in and the guest sign-in.
    const std::string password =
        R"({"mobile_number":")" + kAsha.phone + R"(","password":")" + kAsha.password + R"(","language":"en"})";
    // Signing in takes no token, as there is no session yet.
    const auto [signInStatus, signIn] = Web("/dralo_game/WebServices/loginPassword", password, {});
    EXPECT_EQ(signInStatus, 200);
    const auto [guestStatus, guest] =
        Web("/dralo_game/WebServices/Guestlogin", R"({"device_id":"d-1","language":"en"})", {});
    EXPECT_EQ(guestStatus, 200);
    // Both answers must have the same shape, so one loop checks them.
    for (const auto* answer : {&signIn, &guest}) {
        const auto* data = Member(answer, "data");
        const auto id = WholeOf(Member(data, "user_id"));
        const auto token = TextOf(Member(data, "token"));
        ASSERT_TRUE(id && token);
        EXPECT_TRUE(TextOf(Member(data, "socket_token")));
        // A deposit of 0 needs a valid session but moves nothing, so it tests the token alone and
        // the balance stays at the starting 10000, for the guest as well.
        const auto [status, safe] =
            Web("/dralo_game/WebServices/safeLocker",
                R"({"user_id":")" + std::to_string(*id) + R"(","action":"DEPOSITE","amount":"0"})", *token);
        EXPECT_EQ(status, 200);
        EXPECT_EQ(WholeOf(Member(Member(&safe, "data"), "chip_balance")), 10000);
    }
}

} // namespace
} // namespace E2e
