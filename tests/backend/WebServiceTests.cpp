/*
 * Calls the web services over HTTPS on a running backend and checks status codes, JSON answers and
 * the balances left behind. The usual path starts with Guest, which signs in a device and keeps
 * its session token in the sessions map. Call then looks up the token by the user_id in the
 * request body, posts the JSON, checks the HTTP status and returns the inner response object.
 * Guest therefore has to run before a call on that player's behalf. Tests that need the raw
 * answer, another method or another content type use PostJson, Get or HttpCall directly.
 */
#include "backend/WebService.h"

#include <map>
#include <string>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "backend/support/RunningBackend.h"

namespace BackendTest {
namespace {

// The lower-case hex digits that follow `marker` in `text`; empty when
// there are none.
std::string HexAfter(const std::string& text, const std::string& marker)
{
    const auto at = text.find(marker);
    if (at == std::string::npos)
        return {};
    const auto start = at + marker.size();
    // Comes back as npos when the digits run to the end of the text; the length below then counts
    // up to text.size().
    const auto end = text.find_first_not_of("0123456789abcdef", start);
    return text.substr(start, (end == std::string::npos ? text.size() : end) - start);
}

// Gives an empty string for a value that isn't text, so a wrong type fails the caller's comparison
// instead of throwing.
std::string Str(const boost::json::value& value)
{
    return value.is_string() ? std::string(value.as_string()) : std::string();
}

class WebServiceTest : public ::testing::Test {
protected:
    // The envelope's inner record of a JSON call, sent with `token`, or
    // else with the session of the player the body names (as the client does).
    boost::json::object Call(const std::string& service, const std::string& json, long httpStatus = 200,
                             std::optional<std::string> token = std::nullopt)
    {
        // A token passed in is used as it is, even an empty one. Tests pass one when the body
        // names somebody other than the session's owner, or is too broken to name anybody.
        if (!token) {
            boost::system::error_code ec;
            // The error code overload keeps a body that isn't JSON from throwing here; such a body
            // is still sent, with an empty token.
            const auto body = boost::json::parse(json, ec);
            const auto* named = !ec && body.is_object() ? body.as_object().if_contains("user_id") : nullptr;
            // An id that hasn't signed in gets an empty token, since operator[] adds a blank
            // entry. The same empty token goes out when the body has no user_id, as in a guest
            // login, or has it as a number.
            token = named && named->is_string() ? sessions[std::string(named->as_string())] : std::string();
        }
        const auto result = PostJson(backend.Web(service), json, backend.Ca(), *token);
        EXPECT_EQ(result.status, httpStatus) << service << " " << result.body;
        const auto answer = JsonOf(result);
        // Without an envelope the caller gets an empty object, and its next at() throws and fails
        // the test.
        if (!answer.is_object() || !answer.as_object().contains("response"))
            return {};
        return answer.at("response").as_object();
    }
    // A guest player's numeric id.
    std::string Guest(const std::string& device = "device-1")
    {
        const auto guest =
            Call("/dralo_game/WebServices/Guestlogin", R"({"device_id":")" + device + R"(","language":"en"})");
        // The answer holds the id as a number, while requests must send it as text, so it is kept
        // as text from here on.
        const std::string id = std::to_string(guest.at("data").at("user_id").as_int64());
        // Signing in again on the same device replaces the stored token, so later calls use the
        // newest session.
        sessions[id] = Str(guest.at("data").at("token"));
        return id;
    }
    // Reads the wallet through a deposit of 0, which moves nothing but still reports both
    // balances. The user must have signed in through Guest first. DEPOSITE is the spelling the
    // service expects.
    int64_t Chips(const std::string& user)
    {
        const auto safe = Call("/dralo_game/WebServices/safeLocker",
                               R"({"user_id":")" + user + R"(","action":"DEPOSITE","amount":"0"})");
        return safe.at("data").at("chip_balance").as_int64();
    }

    // A member of the fixture, so each test gets its own backend and starts with no sessions.
    RunningBackend backend;
    // Each signed-in player's session, by web-services id.
    std::map<std::string, std::string> sessions;
};

TEST_F(WebServiceTest, TheCertificateIsVerifiedAgainstTheReportedCa)
{
    const std::string user = Guest();
    const std::string rank = R"({"user_id":")" + user + "\"}";
    EXPECT_EQ(PostJson(backend.Web("/dralo_game/WebServices/myRank"), rank, backend.Ca(), sessions[user]).status, 200);
    // The same request with the CA left out. It must fail during the connection, before an HTTP
    // status exists, which shows as status 0 with an error text.
    const auto untrusted = PostJson(backend.Web("/dralo_game/WebServices/myRank"), rank, "", sessions[user]);
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_FALSE(untrusted.error.empty());
}

TEST_F(WebServiceTest, AGuestKeepsItsPlayerPerDevice)
{
    // Goes through Call instead of Guest because the whole answer is examined, not just the id.
    const auto first = Call("/dralo_game/WebServices/Guestlogin", R"({"device_id":"device-1","language":"en"})");
    EXPECT_EQ(first.at("status"), true);
    const auto& data = first.at("data");
    EXPECT_EQ(data.at("chip_balance"), 10000);
    // The id comes twice, as text in id and as a number in user_id, and the two must agree.
    EXPECT_EQ(Str(data.at("id")), std::to_string(data.at("user_id").as_int64()));
    EXPECT_FALSE(Str(data.at("refer_id")).empty());
    EXPECT_EQ(Guest("device-1"), std::to_string(data.at("user_id").as_int64()));
    // A second device gets a player of its own, while device-1 keeps returning the first one.
    EXPECT_NE(Guest("device-2"), Guest("device-1"));
    // The guest plays under its id as the game's user id.
    EXPECT_EQ(backend.BalanceOf(Guest("device-1")), 10000);
}

TEST_F(WebServiceTest, RanksListTheRichestPlayersWithTextBalances)
{
    const std::string user = Guest();
    const auto rank = Call("/dralo_game/WebServices/myRank", R"({"user_id":")" + user + "\"}");
    EXPECT_EQ(rank.at("status"), true);
    // Refers into rank, which therefore has to stay a named variable for as long as rows is read.
    const auto& rows = rank.at("data").as_array();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("rank"), 1);
    // Text here, whereas the safe locker and the guest login answer with a number under the same
    // name.
    EXPECT_EQ(rows[0].at("chip_balance"), "10000");
    EXPECT_EQ(rows[1].at("rank"), 2);
}

TEST_F(WebServiceTest, TheSafeLockerMovesOnlyCoveredAmounts)
{
    const std::string user = Guest();
    // The rows run in order on one player, each starting from the balances the previous one left.
    // After 10000 has moved into the safe, depositing 1 more fails for lack of chips and taking
    // 10001 fails for lack of savings; taking 2500 leaves 2500 and 7500.
    const struct {
        const char* action;
        const char* amount;
        bool ok;
        int64_t chips, safe;
    } rows[] = {
        {"DEPOSITE", "0", true, 10000, 0},  {"DEPOSITE", "10000", true, 0, 10000}, {"DEPOSITE", "1", false, 0, 10000},
        {"TAKE", "10001", false, 0, 10000}, {"TAKE", "2500", true, 2500, 7500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.action) + " " + row.amount);
        const auto safe =
            Call("/dralo_game/WebServices/safeLocker",
                 R"({"user_id":")" + user + R"(","action":")" + row.action + R"(","amount":")" + row.amount + "\"}");
        // A move that isn't covered is still an HTTP 200: status false tells of the refusal, and
        // the unchanged balances come with it.
        EXPECT_EQ(safe.at("status"), row.ok);
        EXPECT_EQ(safe.at("data").at("chip_balance"), row.chips);
        EXPECT_EQ(safe.at("data").at("safe_balance"), row.safe);
    }
    // Only the wallet counts as the game balance; the 7500 in the safe stay out of it.
    EXPECT_EQ(backend.BalanceOf(user), 2500);
    // The session belongs to another player than the body names, so the answer is 403. The token
    // is passed explicitly because sessions has none for "0".
    const auto unknown = Call("/dralo_game/WebServices/safeLocker", R"({"user_id":"0","action":"TAKE","amount":"1"})",
                              403, sessions[user]);
    EXPECT_EQ(unknown.at("status"), false);
    EXPECT_EQ(backend.BalanceOf(user), 2500);
}

// Coins spent on diamonds leave the wallet once per purchase id, and only
// when they are there.
TEST_F(WebServiceTest, DiamondPacksAreBoughtOncePerPurchase)
{
    const std::string user = Guest();
    // Buys as the player named by who, with that player's own session.
    auto buy = [&](const std::string& who, const std::string& pack, const std::string& purchase) {
        return Call("/dralo_game_new/WebServices/BuyDiamond", R"({"user_id":")" + who + R"(","diamond_id":")" + pack +
                                                                  R"(","purchase_id":")" + purchase + R"("})");
    };
    const auto bought = buy(user, "2", "p1");
    EXPECT_EQ(bought.at("status"), true);
    // Pack 2 costs 499 coins and brings 55 diamonds.
    EXPECT_EQ(bought.at("data").at("chip_balance"), 10000 - 499);
    EXPECT_EQ(bought.at("data").at("diamond_balance"), 55);
    // The same purchase sent again buys nothing more.
    const auto again = buy(user, "2", "p1");
    // The repeat is answered as a success with the same balances, so a client that missed the
    // first answer can send it again without paying twice.
    EXPECT_EQ(again.at("status"), true);
    EXPECT_EQ(again.at("data").at("chip_balance"), 10000 - 499);
    EXPECT_EQ(again.at("data").at("diamond_balance"), 55);
    EXPECT_EQ(backend.BalanceOf(user), 10000 - 499);

    const std::string other = Guest("device-2");
    // The purchase id p1 already belongs to the first player. The second one is refused and, as
    // checked below, not charged.
    EXPECT_EQ(buy(other, "1", "p1").at("status"), false) << "another player's purchase id";
    EXPECT_EQ(buy(user, "9", "p2").at("status"), false) << "no such pack";
    // Pack 4 costs 4999. The first purchase takes 9501 down to 4502, which no longer covers the
    // second, so only i == 0 succeeds. The ids differ, so the refusal comes from the balance and
    // not from a repeated purchase.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(buy(user, "4", "big-" + std::to_string(i)).at("status"), i == 0);
    EXPECT_EQ(backend.BalanceOf(user), 10000 - 499 - 4999);
    EXPECT_EQ(backend.BalanceOf(other), 10000);
    // A purchase id with a space is a malformed request and gets HTTP 400, unlike the refusals
    // above, which are 200 with status false.
    const auto bad =
        PostJson(backend.Web("/dralo_game_new/WebServices/BuyDiamond"),
                 R"({"user_id":")" + user + R"(","diamond_id":"1","purchase_id":"a b"})", backend.Ca(), sessions[user]);
    EXPECT_EQ(bad.status, 400);
}

TEST_F(WebServiceTest, TheProfileAnswersWhatASignInWould)
{
    const std::string user = Guest();
    const auto profile = Call("/dralo_game/WebServices/profile", R"({"user_id":")" + user + "\"}");
    EXPECT_EQ(profile.at("status"), true);
    const auto& data = profile.at("data");
    // user_id is a number and userId is text, and both hold the same id.
    EXPECT_EQ(std::to_string(data.at("user_id").as_int64()), user);
    EXPECT_EQ(Str(data.at("userId")), user);
    EXPECT_EQ(data.at("chip_balance"), 10000);
    EXPECT_EQ(data.at("safe_balance"), 0);
    EXPECT_EQ(Str(data.at("name")).rfind("Guest", 0), 0u);
    // The session is valid but belongs to another id than the one asked for, hence 403.
    EXPECT_EQ(Call("/dralo_game/WebServices/profile", R"({"user_id":"999999"})", 403, sessions[user]).at("status"),
              false);
}

TEST_F(WebServiceTest, CoinsAreCreditedOnlyAfterThePayButton)
{
    const std::string user = Guest();
    const std::string credit = R"({"user_id":")" + user + R"(","chip_amount":"500"})";
    // Closing the shop without paying credits nothing.
    auto closed = Call("/dralo_game/WebServices/AddChips", credit);
    EXPECT_EQ(closed.at("status"), false);
    EXPECT_EQ(closed.at("data").at("total_chip_balance"), 10000);

    // Opening the page creates the order and puts its token into the form. The later steps need
    // both this order id and this token.
    const auto page =
        Get(backend.Web("/dralo_game/Home/addMoney?user_id=" + user + "&amount=500&order_id=" + user + "12345"),
            backend.Ca());
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_NE(page.contentType.find("text/html"), std::string::npos);
    const std::string token = HexAfter(page.body, "name=\"token\" value=\"");
    ASSERT_FALSE(token.empty()) << page.body;
    // The order exists now but hasn't been paid, so there is still nothing to credit.
    EXPECT_EQ(Call("/dralo_game/WebServices/AddChips", credit).at("status"), false);

    // Changes only the last digit, and always to a different hex digit, so the token keeps its
    // length and form but no longer matches.
    std::string wrong = token;
    wrong.back() = wrong.back() == 'a' ? 'b' : 'a';
    HttpCall pay{"POST",
                 backend.Web("/dralo_game/Home/pay"),
                 "application/x-www-form-urlencoded",
                 Form({{"order_id", user + "12345"}, {"token", wrong}}),
                 backend.Ca(),
                 std::nullopt};
    EXPECT_EQ(pay.Run().status, 400);
    // The same call with the right token. The failed attempt before it must not have spoiled the
    // order.
    pay.body = Form({{"order_id", user + "12345"}, {"token", token}});
    const auto paid = pay.Run();
    EXPECT_EQ(paid.status, 200);
    EXPECT_NE(paid.body.find("Payment received"), std::string::npos);
    // Pressing the button twice is answered with 200 again, but the order is credited once, as the
    // 10500 below shows.
    EXPECT_EQ(pay.Run().status, 200);

    // The order's amount counts, not the shop's.
    auto credited = Call("/dralo_game/WebServices/AddChips", R"({"user_id":")" + user + R"(","chip_amount":"90000"})");
    EXPECT_EQ(credited.at("status"), true);
    EXPECT_EQ(credited.at("data").at("total_chip_balance"), 10500);
    EXPECT_EQ(Call("/dralo_game/WebServices/AddChips", credit).at("status"), false);
    EXPECT_EQ(backend.BalanceOf(user), 10500);
}

TEST_F(WebServiceTest, ThePaymentPageRefusesBadLinks)
{
    const std::string user = Guest();
    // The rows share one backend, and the last depends on the one before it: A1 is opened for 10,
    // so asking for 20 under the same id is a conflict, 409. The order id %3Cb%3E decodes to <b>.
    const struct {
        const char* what;
        std::string query;
        long status;
    } rows[] = {
        {"an unknown player", "user_id=999999&amount=10&order_id=12345", 404},
        {"no amount", "user_id=" + user + "&order_id=12345", 400},
        {"an amount that is not a number", "user_id=" + user + "&amount=10x&order_id=12345", 400},
        {"a zero amount", "user_id=" + user + "&amount=0&order_id=12345", 400},
        {"markup in the order id", "user_id=" + user + "&amount=10&order_id=%3Cb%3E", 400},
        {"a fresh order", "user_id=" + user + "&amount=10&order_id=A1", 200},
        {"its id for another amount", "user_id=" + user + "&amount=20&order_id=A1", 409},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto page = Get(backend.Web("/dralo_game/Home/addMoney?" + row.query), backend.Ca());
        EXPECT_EQ(page.status, row.status);
        // Checked on each page, refused or not, so that an order id can't come back as markup.
        EXPECT_EQ(page.body.find("<b>"), std::string::npos);
    }
}

TEST_F(WebServiceTest, DiamondsProfileAndSignInAnswerInTheEnvelope)
{
    const std::string user = Guest();
    // Here the body names the player by device id. The sessions map is keyed by the numeric id, so
    // the token has to be passed along.
    EXPECT_EQ(Call("/dralo_game/WebServices/AddDiamond",
                   R"({"user_id":"device-1","diamond_id":"8","free_fire_id":"123456789"})", 200, sessions[user])
                  .at("status"),
              true);
    EXPECT_EQ(Call("/dralo_game_new/WebServices/AddDiamond",
                   R"({"user_id":")" + user + R"(","diamond_id":"8","free_fire_id":"123456789"})")
                  .at("status"),
              true);
    // No player of this session has the id "0", so the request is refused with 403.
    EXPECT_EQ(Call("/dralo_game_new/WebServices/AddDiamond",
                   R"({"user_id":"0","diamond_id":"8","free_fire_id":"123456789"})", 403, sessions[user])
                  .at("status"),
              false);
    const auto offers = Call("/dralo_game_new/WebServices/DiamondOfferDatails", R"({"user_id":")" + user + "\"}");
    ASSERT_EQ(offers.at("data").as_array().size(), 4u);
    for (const auto& offer : offers.at("data").as_array()) {
        EXPECT_TRUE(offer.at("buy_amt").is_string());
        // The image is a complete address and is fetched just as it came, without backend.Web; a
        // broken one would fail here.
        EXPECT_EQ(Get(Str(offer.at("image")), backend.Ca()).status, 200);
    }

    const auto profile = Call("/dralo_game/WebServices/updateProfile",
                              R"({"user_id":")" + user + R"(","name":"Neo","language":"en","profile_id":3})");
    EXPECT_EQ(profile.at("status"), true);
    EXPECT_EQ(profile.at("data").at("name"), "Neo");
    EXPECT_EQ(profile.at("data").at("profile_id"), 3);
    // This call and the next check only the HTTP status, which Call compares itself, so their
    // results are dropped.
    Call("/dralo_game/WebServices/updateProfile",
         R"({"user_id":")" + user + R"(","name":"","language":"en","profile_id":99})", 400);
    Call("/dralo_game/WebServices/updateProfile",
         R"({"user_id":")" + user + R"(","name":"","language":"en","profile_id":"3"})", 400);

    // The body has no user_id, so this goes out without a session. A failed sign-in is an HTTP 200
    // with status false.
    const auto signIn = Call("/dralo_game/WebServices/loginPassword",
                             R"({"mobile_number":"9000000000","password":"x","language":"en"})");
    EXPECT_EQ(signIn.at("status"), false);
}

TEST_F(WebServiceTest, TheCoinSellerDirectoryListsSellersWithPictures)
{
    // A PUT with a form body and no session token. The answer has a layout of its own, with a
    // numeric status and the rows under result.data, so Call can't unwrap it.
    HttpCall list{"PUT",
                  backend.Web("/api/v1/coin-seller-list"),
                  "application/x-www-form-urlencoded",
                  "page=1",
                  backend.Ca(),
                  std::nullopt};
    const auto answer = JsonOf(list.Run());
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer.at("status"), 200);
    const auto& sellers = answer.at("result").at("data").as_array();
    ASSERT_EQ(sellers.size(), 3u);
    for (const auto& seller : sellers) {
        const auto& user = seller.at("userId");
        EXPECT_FALSE(Str(user.at("name")).empty());
        // The number must start with its country code; rfind from position 0 tests the prefix.
        EXPECT_EQ(Str(user.at("mobile")).rfind("+91", 0), 0u);
        const auto picture = Get(Str(user.at("profile_pic")), backend.Ca());
        EXPECT_EQ(picture.status, 200);
        // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset
        // of 1.
        EXPECT_EQ(picture.body.substr(1, 3), "PNG");
        EXPECT_EQ(seller.at("isActive"), true);
    }
    // The call object is reused with one part changed at a time. A page past the end is empty but
    // valid, and page 0 is refused, so pages count from 1.
    list.body = "page=2";
    EXPECT_TRUE(JsonOf(list.Run()).at("result").at("data").as_array().empty());
    list.body = "page=0";
    EXPECT_EQ(list.Run().status, 400);
    list.method = "POST";
    // The body still says page=0, so getting 405 and not 400 means the method is checked before
    // the page number.
    EXPECT_EQ(list.Run().status, 405);
}

TEST_F(WebServiceTest, PicturesAreServedOnlyFromTheirFolders)
{
    // Shows that the route works, so the 404 answers below come from the paths themselves.
    EXPECT_EQ(Get(backend.Web("/pictures/avatar/0.png"), backend.Ca()).status, 200);
    // A picture that doesn't exist, two ways of climbing out of the folder (plain and
    // percent-encoded), a folder not meant for pictures, another file type, and a folder without a
    // file name. They get the same 404, so the answer doesn't tell which of them exist.
    for (const char* path : {"/pictures/avatar/9.png", "/pictures/../zorel.db", "/pictures/avatar/..%2F..%2Fzorel.db",
                             "/pictures/tls/ca.png", "/pictures/avatar/0.txt", "/pictures/avatar"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Get(backend.Web(path), backend.Ca()).status, 404);
    }
}

TEST_F(WebServiceTest, BadRequestsAreRefusedWithoutChangingAnything)
{
    const std::string user = Guest();
    // The id as a number is made by leaving out the quotes around user. The deep nesting is
    // well-formed JSON, 100 arrays inside each other.
    const struct {
        const char* what;
        const char* service;
        std::string body;
    } rows[] = {
        {"text that is not JSON", "/dralo_game/WebServices/safeLocker", "user_id=1"},
        {"a JSON array", "/dralo_game/WebServices/safeLocker", "[1,2]"},
        {"a missing field", "/dralo_game/WebServices/safeLocker", R"({"user_id":")" + user + R"(","action":"TAKE"})"},
        {"an id as a number", "/dralo_game/WebServices/safeLocker",
         R"({"user_id":)" + user + R"(,"action":"TAKE","amount":"1"})"},
        {"a negative amount", "/dralo_game/WebServices/safeLocker",
         R"({"user_id":")" + user + R"(","action":"DEPOSITE","amount":"-5"})"},
        {"an unknown action", "/dralo_game/WebServices/safeLocker",
         R"({"user_id":")" + user + R"(","action":"STEAL","amount":"5"})"},
        {"an id with a quote", "/dralo_game/WebServices/AddChips", R"({"user_id":"1' OR '1'='1","chip_amount":"10"})"},
        {"a deep nesting", "/dralo_game/WebServices/myRank", std::string(100, '[') + std::string(100, ']')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The session is valid and passed explicitly, so the 400 is due to the body and not to a
        // missing sign-in.
        const auto refused = Call(row.service, row.body, 400, sessions[user]);
        EXPECT_EQ(refused.at("status"), false);
        // Even a body that couldn't be parsed is answered in the usual envelope, with a message
        // for the client.
        EXPECT_FALSE(Str(refused.at("message")).empty());
    }
    // An id of 20000 digits makes the body oversized, although its JSON is well formed.
    const auto oversized = PostJson(backend.Web("/dralo_game/WebServices/myRank"),
                                    R"({"user_id":")" + std::string(20000, '1') + "\"}", backend.Ca(), sessions[user]);
    EXPECT_EQ(oversized.status, 400);
    // The guest still has its starting 10000, so none of the refused requests, the deposit of -5
    // included, moved a coin.
    EXPECT_EQ(Chips(user), 10000);
}

} // namespace
} // namespace BackendTest
