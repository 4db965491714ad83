/*
 * Exercises the lobby's HTTP client against a loopback server whose answers each test sets in
 * advance. A call is started, frames are run until the request has arrived and the transfer is
 * over, and only then are the results read. Post and Get report through a callback, which Recorder
 * captures, while the form calls report through the static FormAnswers actions that the tests
 * subscribe to. The server's request list grows throughout a test, so loops over several cases
 * work with running totals or differences.
 */
#include "lobby/net/WebRequestHandler.h"

#include <optional>
#include <vector>

#include "WebRequestHandlerTestRig.h"
#include "engine/image/Image.h"
#include "engine/image/Textures.h"
#include "engine/json/Json.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/LobbyRecords.h"
#include "state/PrefKeys.h"

namespace {

using Com::Kolvar::WebUtils::FormAnswers;
using Com::Kolvar::WebUtils::WebRequestHandler;
using LobbyTest::Broken;
using LobbyTest::Json;
using LobbyTest::Received;
using LobbyTest::Reply;

// What the callback last delivered, with a call counter so that a callback fired twice does not go
// unnoticed.
struct Answered {
    int calls = 0;
    std::string text;
    bool success = false;
};

class WebRequestHandlerTest : public LobbyTest::LobbyRig {
protected:
    // The returned callback writes into this fixture, so transfers have to finish before the test
    // ends. Later answers overwrite the text and the flag, and the counter goes on until a test
    // resets it.
    Com::Kolvar::WebUtils::OnRequestProcessed Recorder()
    {
        return [this](std::string text, bool success) {
            ++answered.calls;
            answered.text = std::move(text);
            answered.success = success;
        };
    }
    Answered answered;
};

TEST_F(WebRequestHandlerTest, PostRetriesOnlyConnectionFailuresAndAtMostTwice)
{
    struct Case {
        int failuresBeforeAnswer;
        size_t requestsSent;
        bool success;
    };
    // Two broken answers cost two retries and the third request succeeds; with three broken
    // answers the third request is the last one and the call fails.
    for (const Case c : {Case{0, 1, true}, Case{2, 3, true}, Case{3, 3, false}}) {
        SCOPED_TRACE(c.failuresBeforeAnswer);
        answered = {};
        // Handed to the server's handler by reference, so no request of this round may still be
        // running when the round ends. It is atomic because the handler need not run on the test's
        // thread.
        std::atomic<int> seen{0};
        // For 2 failures, the counts 0 and 1 are below 2 and get a broken answer, and count 2 gets
        // the JSON.
        Answer([&](const Received&) { return seen++ < c.failuresBeforeAnswer ? Broken() : Json(R"({"ok":1})"); });
        size_t before = server.Requests().size();
        client->Post(server.Url("/dralo_game/WebServices/myRank"), R"({"user_id":"7"})", Recorder());
        ASSERT_TRUE(RunUntil([&] { return answered.calls > 0; }));
        // A retry sent after the callback would show up in the count below only once nothing is in
        // flight.
        ASSERT_TRUE(SettleTransfers());
        EXPECT_EQ(server.Requests().size() - before, c.requestsSent);
        // Retries stay hidden from the caller: one Post gives one callback, however many requests
        // it took.
        EXPECT_EQ(answered.calls, 1);
        EXPECT_EQ(answered.success, c.success);
        if (c.success) {
            EXPECT_EQ(answered.text, R"({"ok":1})");
        }
    }
}

TEST_F(WebRequestHandlerTest, WithoutNetworkPostAndGetSendNothingAndFailOnceWithAToast)
{
    host->SetReachable(false);
    std::vector<bool> outcomes;
    auto record = [&outcomes](std::string text, bool success) {
        EXPECT_EQ(text, "check internet connection");
        outcomes.push_back(success);
    };
    client->Post(server.Url("/a"), "{}", record);
    client->Get(server.Url("/b"), record);
    // Not inside the call: the caller finishes first, as with any transfer.
    EXPECT_TRUE(outcomes.empty());
    // Nothing will reach the server, so there is no request to wait for; a fixed number of frames
    // lets the postponed callbacks run.
    runtime.RunFrames(30);
    host->RunPending();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_EQ(log.Count("check internet connection"), 2u);
    ASSERT_EQ(host->Toasts().size(), 2u);
    EXPECT_NE(host->Toasts()[0].find("No internet connection"), std::string::npos);
}

TEST_F(WebRequestHandlerTest, APostThatCannotReachTheServerTellsThePlayerOnce)
{
    Answer([](const Received&) { return Broken(); });
    client->Post(server.Url("/dralo_game/WebServices/safeLocker"), "{}", Recorder());
    ASSERT_TRUE(RunUntil([&] { return answered.calls > 0; }));
    ASSERT_TRUE(SettleTransfers());
    // Toasts are shown by the host's pending work, so the list is complete only after this.
    host->RunPending();
    EXPECT_EQ(answered.calls, 1);
    EXPECT_FALSE(answered.success);
    // One toast for the whole call, not one for each attempt that broke.
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"The server cannot be reached. Please try again."});
}

TEST_F(WebRequestHandlerTest, HttpErrorIsAnAnswerForPostButAFailureForGet)
{
    const std::string html = "<html><body>Internal Server Error</body></html>";
    Answer(Reply{500, html, {{"Content-Type", "text/html"}}, {}, false});
    client->Post(server.Url("/p"), "{}", Recorder());
    ASSERT_TRUE(RunUntil([&] { return answered.calls == 1; }));
    // For Post the flag says that an answer came, not that it was a good one: status 500 still
    // gives true, and the caller gets the HTML page as text.
    EXPECT_TRUE(answered.success);
    EXPECT_EQ(answered.text, html);

    client->Get(server.Url("/g"), Recorder());
    ASSERT_TRUE(RunUntil([&] { return answered.calls == 2; }));
    // Get looks at the HTTP status as well, so the same 500 answer comes back as false.
    EXPECT_FALSE(answered.success);
    EXPECT_TRUE(log.Contains("web request error in Get method with responce code : 500"));
}

// One row per form call: what goes on the wire, in the catalogue's order.
TEST_F(WebRequestHandlerTest, FormCallsSendTheirFieldsInOrder)
{
    struct Case {
        std::function<void()> call;
        std::string method, target, body;
    };
    auto url = [&](const char* path) { return server.Url(path); };
    // Values are percent-encoded, with a space as %20 rather than a plus sign. The order on the
    // wire is not that of the arguments: RegisterAPI takes the e-mail last but sends it second,
    // and POSTBankAPI sends it first. The account number travels as text and keeps its leading
    // zeros.
    const std::vector<Case> cases = {
        {[&] { client->RegisterAPI(url("/auth/signUp"), "Ann B", "s3cret&x", "98765", "a@b.c"); }, "POST",
         "/auth/signUp", "username=Ann%20B&email=a%40b.c&password=s3cret%26x&phone=98765"},
        {[&] { client->VerifyOTp(url("/auth/verifyemail"), "a@b.c", "123456"); }, "POST", "/auth/verifyemail",
         "email=a%40b.c&otp=123456"},
        {[&] { client->LoginAPI(url("/auth/login"), "a@b.c", "pw"); }, "POST", "/auth/login",
         "email=a%40b.c&password=pw"},
        {[&] { client->GetOTPAPI(url("/auth/forgotPassword"), "a@b.c"); }, "POST", "/auth/forgotPassword",
         "email=a%40b.c"},
        {[&] { client->ResetPasswordAPI(url("/auth/verifyForgetOTP"), "a@b.c", "42", "new"); }, "POST",
         "/auth/verifyForgetOTP", "email=a%40b.c&otp=42&new_password=new"},
        {[&] { client->POSTUPIAPI(url("/user/UPI"), "Ann", "ann@upi", "a@b.c"); }, "POST", "/user/UPI",
         "actual_name=Ann&upi_address=ann%40upi&emailId=a%40b.c"},
        {[&] { client->POSTBankAPI(url("/user/Bank"), "Ann", "IFSC1", "0042", "a@b.c"); }, "POST", "/user/Bank",
         "emailId=a%40b.c&actual_name=Ann&ifsc_code=IFSC1&account_number=0042"},
        {[&] { client->WithDrawAPI(url("/user/withdrawRequest"), "a@b.c", "300"); }, "POST", "/user/withdrawRequest",
         "email=a%40b.c&amount=300"},
        {[&] { client->FetchBankAPI(url("/user/getfetchBank"), "a@b.c"); }, "POST", "/user/getfetchBank",
         "emailId=a%40b.c"},
        {[&] { client->CoinSellerList(url("/api/v1/coin-seller-list"), Recorder()); }, "PUT",
         "/api/v1/coin-seller-list", "page=1"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].call();
        ASSERT_TRUE(RunUntilRequests(i + 1));
        // Case i must have sent exactly one request for index i to be its own; an extra one would
        // shift the cases after it.
        Received sent = server.Requests()[i];
        EXPECT_EQ(sent.method, cases[i].method) << cases[i].target;
        EXPECT_EQ(sent.target, cases[i].target);
        EXPECT_EQ(sent.body, cases[i].body);
        EXPECT_EQ(sent.Header("content-type"), "application/x-www-form-urlencoded") << cases[i].target;
    }
}

// What each answer tells the screens; a failed transfer tells them nothing.
TEST_F(WebRequestHandlerTest, FormAnswersFollowEachServicesSuccessTest)
{
    std::vector<std::string> heard;
    // The actions have different signatures, so the listener takes whatever arguments come and
    // notes just the name. The name is copied because the parameter is gone by the time an action
    // fires, while heard is held by reference and lives as long as the test body. The rig clears
    // the actions in TearDown, which keeps these listeners from firing in a later test with a dead
    // reference.
    auto listen = [&](auto& action, std::string name) {
        action += [&heard, name](auto&&...) { heard.push_back(name); };
    };
    listen(FormAnswers::SignUpAccepted, "signUpAccepted");
    listen(FormAnswers::SignUpRefused, "signUpRefused");
    listen(FormAnswers::LoginAccepted, "loginAccepted");
    listen(FormAnswers::LoginRefused, "loginRefused");
    listen(FormAnswers::PasswordReset, "passwordReset");
    listen(FormAnswers::UpiAccountAnswered, "upi");
    listen(FormAnswers::BankAccountSaved, "bank");
    listen(FormAnswers::WithdrawAccepted, "withdraw");
    listen(FormAnswers::EmailVerified, "verified");
    listen(FormAnswers::EmailRefused, "verifyRefused");
    listen(FormAnswers::ResetCodeSent, "resetCode");
    listen(FormAnswers::PayoutAccountsFetched, "accounts");

    auto u = server.Url("/x");
    struct Case {
        const char* name;
        std::function<void()> call;
        Reply reply;
        std::vector<std::string> heard;
    };
    // The status inside the JSON selects the action, provided the HTTP transfer itself succeeded:
    // a 401 in the body of an HTTP 200 answer gives signUpRefused, but the same number sent as
    // HTTP 401 gives nothing. An empty list means that no listener may hear anything, which also
    // holds for unreadable answers and for statuses without an action, such as 500 for sign-up.
    const std::vector<Case> cases = {
        {"sign-up 200",
         [&] { client->RegisterAPI(u, "n", "p", "1", "e"); },
         Json(R"({"status":200,"register":true,"message":"sent"})"),
         {"signUpAccepted"}},
        {"sign-up 401",
         [&] { client->RegisterAPI(u, "n", "p", "1", "e"); },
         Json(R"({"status":401,"message":"taken"})"),
         {"signUpRefused"}},
        {"sign-up 500", [&] { client->RegisterAPI(u, "n", "p", "1", "e"); }, Json(R"({"status":500})"), {}},
        {"sign-up HTTP 401", [&] { client->RegisterAPI(u, "n", "p", "1", "e"); }, Json(R"({"status":401})", 401), {}},
        {"sign-in 200",
         [&] { client->LoginAPI(u, "e", "p"); },
         Json(R"({"status":200,"user":{"balance":5,"username":"Ann"}})"),
         {"loginAccepted"}},
        {"sign-in 401",
         [&] { client->LoginAPI(u, "e", "p"); },
         Json(R"({"status":401,"message":"no"})"),
         {"loginRefused"}},
        {"sign-in not JSON", [&] { client->LoginAPI(u, "e", "p"); }, Json("<html>"), {}},
        {"verify 200", [&] { client->VerifyOTp(u, "e", "1"); }, Json(R"({"status":200,"message":"ok"})"), {"verified"}},
        {"verify 401",
         [&] { client->VerifyOTp(u, "e", "1"); },
         Json(R"({"status":401,"message":"wrong"})"),
         {"verifyRefused"}},
        {"reset code 200",
         [&] { client->GetOTPAPI(u, "e"); },
         Json(R"({"status":200,"message":"sent"})"),
         {"resetCode"}},
        {"reset 200",
         [&] { client->ResetPasswordAPI(u, "e", "1", "n"); },
         Json(R"({"status":200})"),
         {"passwordReset"}},
        {"reset 400", [&] { client->ResetPasswordAPI(u, "e", "1", "n"); }, Json(R"({"status":400})"), {}},
        {"UPI 200", [&] { client->POSTUPIAPI(u, "a", "b", "e"); }, Json(R"({"status":200})"), {"upi"}},
        {"UPI 500 in the answer", [&] { client->POSTUPIAPI(u, "a", "b", "e"); }, Json(R"({"status":500})"), {}},
        {"UPI unreadable", [&] { client->POSTUPIAPI(u, "a", "b", "e"); }, Json("oops"), {}},
        {"accounts 200", [&] { client->FetchBankAPI(u, "e"); }, Json(R"({"status":200,"data":{}})"), {"accounts"}},
        {"accounts 404", [&] { client->FetchBankAPI(u, "e"); }, Json(R"({"status":404})"), {}},
        {"bank 200", [&] { client->POSTBankAPI(u, "a", "b", "c", "e"); }, Json(R"({"status":200})"), {"bank"}},
        {"bank 500 in the answer", [&] { client->POSTBankAPI(u, "a", "b", "c", "e"); }, Json(R"({"status":500})"), {}},
        {"withdraw 200", [&] { client->WithDrawAPI(u, "e", "300"); }, Json(R"({"status":200})"), {"withdraw"}},
        {"withdraw 400", [&] { client->WithDrawAPI(u, "e", "300"); }, Json(R"({"status":400})"), {}},
        {"withdraw broken", [&] { client->WithDrawAPI(u, "e", "300"); }, Broken(), {}},
    };
    // Total of requests over all cases, since the server's list is not emptied between them. A
    // case whose transfer breaks belongs at the end, because additional requests would count
    // towards the next case's total and end its wait early.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the call, or names from the case before would be compared again.
        heard.clear();
        Answer(c.reply);
        c.call();
        ASSERT_TRUE(RunUntilRequests(++sent));
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(WebRequestHandlerTest, AcceptedSignInStoresTheAccountBeforeTellingTheScreens)
{
    std::optional<WebRequestHandler::user> heard;
    // A value the answer does not contain, so a handler that did not run cannot pass for a stored
    // balance.
    float balanceWhenHeard = -1.0f;
    FormAnswers::LoginAccepted += [&](WebRequestHandler::user user) {
        heard = user;
        // Read inside the handler, because a check after the call could not tell whether the
        // account was stored before or after the screens were told.
        balanceWhenHeard = Engine::PlayerPrefs::GetFloat(PrefKeys::balance);
    };
    Answer(Json(R"({"status":200,"message":"ok","user":{"login":true,"balance":1234.5,"username":"Ann","id":7,)"
                R"("user_id":7,"userId":"7","name":"Ann","chip_balance":1234,"safe_balance":50,"profile_id":2,)"
                R"("refer_id":"ABCD1234","mobile_number":"9876543210","profile_pic":"https://h/pictures/avatar/2.png",)"
                R"("token":"later"}})"));
    client->LoginAPI(server.Url("/auth/login"), "ann@zorel.test", "pw");
    ASSERT_TRUE(RunUntilRequests(1));
    // Stops the test here if nobody was told, as the lines below dereference the optional.
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->username, "Ann");
    EXPECT_EQ(heard->user_id, 7);
    EXPECT_EQ(heard->userId, "7");
    EXPECT_EQ(heard->safe_balance, 50);
    EXPECT_EQ(heard->refer_id, "ABCD1234");
    EXPECT_EQ(heard->mobile_number, "9876543210");
    EXPECT_EQ(heard->profile_pic, "https://h/pictures/avatar/2.png");
    // The fraction shows that the stored value comes from balance and not from chip_balance, which
    // is 1234. 1234.5 has an exact float form, so plain equality works.
    EXPECT_EQ(balanceWhenHeard, 1234.5f);
    // The answer holds no e-mail; the stored one is the address passed to LoginAPI.
    EXPECT_EQ(Engine::PlayerPrefs::GetString(PrefKeys::email), "ann@zorel.test");
    EXPECT_EQ(Engine::PlayerPrefs::GetString(PrefKeys::username), "Ann");
}

// The account server's refusals of payout, withdrawal and reset calls
// reach the player as toasts of the server's message.
TEST_F(WebRequestHandlerTest, RefusedAccountCallsShowTheServersMessage)
{
    auto u = server.Url("/x");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"UPI", [&] { client->POSTUPIAPI(u, "a", "b", "e"); }, "Enter a valid UPI address"},
        {"bank", [&] { client->POSTBankAPI(u, "a", "b", "c", "e"); }, "Enter a valid IFSC code"},
        {"withdrawal", [&] { client->WithDrawAPI(u, "e", "300"); }, "Add a UPI address or a bank account first"},
        {"reset", [&] { client->ResetPasswordAPI(u, "e", "1", "n"); }, "The one-time password is wrong"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the host's record so that the comparison below sees this case's toast alone.
        host->ClearCalls();
        Answer(Json(std::string(R"({"status":400,"message":")") + c.message + R"("})"));
        c.call();
        ASSERT_TRUE(RunUntilRequests(++sent));
        // Leaves a little room for a toast raised in a frame after the transfer has ended;
        // Toasts() then runs the host's pending work.
        runtime.RunFrames(2);
        EXPECT_EQ(Toasts(), std::vector<std::string>{std::string(c.message)});
    }
}

TEST_F(WebRequestHandlerTest, AcceptedWithdrawalCarriesTheBalanceAfterTheHold)
{
    std::vector<int64_t> heard;
    FormAnswers::WithdrawAccepted += [&](int64_t balance) { heard.push_back(balance); };
    Answer(Json(R"({"status":200,"message":"ok","balance":9700})"));
    client->WithDrawAPI(server.Url("/user/withdrawRequest"), "e", "300");
    ASSERT_TRUE(RunUntilRequests(1));
    // This answer leaves out the balance, and the listener gets -1 in its place, so a screen must
    // not show that number as money.
    Answer(Json(R"({"status":200,"message":"ok"})"));
    client->WithDrawAPI(server.Url("/user/withdrawRequest"), "e", "300");
    ASSERT_TRUE(RunUntilRequests(2));
    EXPECT_EQ(heard, (std::vector<int64_t>{9700, -1}));
}

TEST_F(WebRequestHandlerTest, NoLogLineCarriesAPasswordOrOneTimePassword)
{
    Answer(Json(R"({"status":200,"message":"ok"})"));
    // Covers the JSON route through Post; the four calls after it cover the form-encoded one. The
    // values all differ, so a failure names the call that leaked.
    LobbyScripts::LoginForm form{"98765", "Pw-Json-1", "en"};
    client->Post(server.Url("/dralo_game/WebServices/loginPassword"), Engine::Json::Write(form), Recorder());
    client->LoginAPI(server.Url("/auth/login"), "a@b.c", "Pw-Form-2");
    client->RegisterAPI(server.Url("/auth/signUp"), "n", "Pw-Reg-3", "1", "a@b.c");
    client->VerifyOTp(server.Url("/auth/verifyemail"), "a@b.c", "Otp-4");
    client->ResetPasswordAPI(server.Url("/auth/verifyForgetOTP"), "a@b.c", "Otp-5", "Pw-New-6");
    ASSERT_TRUE(RunUntilRequests(5));
    // Proves that requests are logged at all; with an empty log the checks below would pass
    // without meaning anything.
    ASSERT_TRUE(log.Contains("json request: "));
    for (const char* secret : {"Pw-Json-1", "Pw-Form-2", "Pw-Reg-3", "Otp-4", "Otp-5", "Pw-New-6"})
        EXPECT_FALSE(log.Contains(secret)) << secret;
    // The request itself still carries the password.
    bool sentPassword = false;
    for (const auto& request : server.Requests())
        sentPassword = sentPassword || request.body.find("Pw-Json-1") != std::string::npos;
    EXPECT_TRUE(sentPassword);
}

TEST_F(WebRequestHandlerTest, PictureDownloadDeliversATextureOrOnlyLogs)
{
    // 2 x 1 pixels with 4 bytes each make the 8 bytes.
    Engine::Image picture{2, 1, std::vector<uint8_t>(8, 200)};
    auto png = Engine::EncodePng(picture);
    struct Case {
        Reply reply;
        bool delivered;
    };
    // The failing rows differ in kind: an HTTP error, and a 200 answer whose body cannot be
    // decoded as a picture.
    const Case cases[] = {
        {Reply{200, std::string(png.begin(), png.end()), {{"Content-Type", "image/png"}}, {}, false}, true},
        {Reply{404, "missing", {}, {}, false}, false},
        {Reply{200, "not a picture", {}, {}, false}, false},
    };
    for (const auto& c : cases) {
        // Both optionals are filled by reference from the callbacks, so the transfers have to
        // settle before this round ends.
        std::optional<std::string> sprite;
        std::optional<Engine::TextureId> texture;
        log.Clear();
        Answer(c.reply);
        // Two downloads are started in each round, one for the sprite and one for the texture, on
        // top of the requests already recorded.
        size_t wanted = server.Requests().size() + 2;
        client->DownloadSprite(server.Url("/pic.png"), [&](std::string name) { sprite = name; });
        client->DownloadTexture(server.Url("/pic.png"), [&](Engine::TextureId id) { texture = id; });
        ASSERT_TRUE(RunUntil([&] { return server.Requests().size() >= wanted; }));
        ASSERT_TRUE(SettleTransfers());
        // Asserted rather than expected, because the delivered branch dereferences both optionals.
        ASSERT_EQ(sprite.has_value(), c.delivered);
        ASSERT_EQ(texture.has_value(), c.delivered);
        if (c.delivered) {
            const auto* shown = Engine::Textures::Main().FindSprite(*sprite);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->image.width, 2);
            EXPECT_NE(Engine::Textures::Main().Find(*texture), nullptr);
        } else {
            // One line for each of the two downloads; their callbacks are not called, so the log
            // is the sole trace of the failure.
            EXPECT_EQ(log.Count("failed to download image"), 2u);
        }
    }
}

TEST_F(WebRequestHandlerTest, VersionCodeFallsBackToTwoWhenThePlatformFails)
{
    host->SetVersionCode(41);
    EXPECT_EQ(WebRequestHandler::GetVersionCode(), 41);
    // Failing after a successful read shows that the earlier 41 is not kept: the platform is asked
    // again, its error is logged and 2 is returned.
    host->FailVersionCode("NameNotFoundException");
    EXPECT_EQ(WebRequestHandler::GetVersionCode(), 2);
    EXPECT_TRUE(log.Contains("NameNotFoundException"));
}

} // namespace
