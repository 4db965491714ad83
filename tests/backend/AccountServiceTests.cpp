/*
 * Drives a running backend over HTTP and checks the account server's sign-up, sign-in, password
 * reset, payout, withdrawal and picture routes. Most tests begin with Register(), which leaves a
 * signed-in account's token in `session` for the posts that follow. Results are read from the
 * answers, the mails the backend recorded and the stored balances. Two numbers must be kept apart:
 * the HTTP status and the `status` inside the JSON body. A wrong password, for one, is HTTP 200
 * with 401 in the body.
 */
#include "backend/AccountService.h"

#include <gtest/gtest.h>

#include "backend/Pictures.h"
#include "backend/support/RunningBackend.h"

namespace BackendTest {
namespace {

// All lower case and without spaces, the form in which the server is expected to keep an address
// however it was typed.
constexpr const char* kEmail = "asha@mail.example";
constexpr const char* kPassword = "river-stone-42";

// A value of another type becomes empty text, so it fails the comparison in the test instead of
// throwing.
std::string Str(const boost::json::value& value)
{
    return value.is_string() ? std::string(value.as_string()) : std::string();
}

// GoogleTest builds a new fixture for each test, so every test has its own backend object and
// starts with an empty session. Counts of mails and of wrong passwords therefore begin afresh.
class AccountServiceTest : public ::testing::Test {
protected:
    // Posts with the session of the last Register(), if any.
    boost::json::value Post(const std::string& path, const std::string& form, long httpStatus = 200)
    {
        // Before Register() the session is empty. A differing HTTP status is recorded as a failure
        // but does not stop the test, and the body is still parsed.
        const auto result = PostForm(backend.Account(path), form, session);
        EXPECT_EQ(result.status, httpStatus) << path << " " << result.body;
        return JsonOf(result);
    }
    // Reads the status in the body, while `httpStatus` is checked against the transport. An answer
    // that is not an object gives -1, which matches no status expected here.
    int Status(const std::string& path, const std::string& form, long httpStatus = 200)
    {
        const auto answer = Post(path, form, httpStatus);
        return answer.is_object() ? static_cast<int>(answer.at("status").as_int64()) : -1;
    }
    // Signs up and verifies kEmail; answers the new account's user id.
    std::string Register()
    {
        // The three steps depend on each other: the code exists only after the sign-up, and the
        // sign-in comes once the address is verified. The user name, phone number and password are
        // the ones later tests compare with.
        EXPECT_EQ(
            Status("/auth/signUp",
                   Form({{"username", "Asha"}, {"email", kEmail}, {"password", kPassword}, {"phone", "9876543210"}})),
            200);
        EXPECT_EQ(Status("/auth/verifyemail", Form({{"email", kEmail}, {"otp", backend.LastOtp(kEmail)}})), 200);
        const auto signedIn = Post("/auth/login", Form({{"email", kEmail}, {"password", kPassword}}));
        // From here on Post() sends this token. A refused sign-in that carries no user makes `at`
        // throw, which ends the test at once.
        session = Str(signedIn.at("user").at("token"));
        EXPECT_FALSE(session.empty());
        return AccountUserId();
    }
    // Accounts play under their decimal id, which the web sign-in tells.
    std::string AccountUserId()
    {
        // Signs in on the web services by phone number, not on the account server by e-mail, so it
        // works only for an account with this phone number and kPassword. The id arrives as a JSON
        // number and is turned into the decimal text that BalanceOf() takes.
        const auto answer = JsonOf(
            PostJson(backend.Web("/dralo_game/WebServices/loginPassword"),
                     R"({"mobile_number":"9876543210","password":")" + std::string(kPassword) + R"(","language":"en"})",
                     backend.Ca()));
        return std::to_string(answer.at("response").at("data").at("user_id").as_int64());
    }

    RunningBackend backend;
    // The signed-in account's session.
    std::string session;
};

// Walks through the sign-up by hand instead of calling Register(), to look at each answer and at
// the mail in between.
TEST_F(AccountServiceTest, SignUpMailsAOneTimePasswordThatVerifiesTheAccount)
{
    // The address has capitals and outer spaces on purpose. The mail must still go to kEmail, and
    // the later steps find the account under that plain form.
    const auto signUp = Post("/auth/signUp", Form({{"username", "Asha"},
                                                   {"email", " Asha@Mail.Example "},
                                                   {"password", kPassword},
                                                   {"phone", "9876543210"}}));
    EXPECT_EQ(signUp.at("status"), 200);
    // `register` stays false until the code is confirmed, then turns true below.
    EXPECT_EQ(signUp.at("register"), false);
    const auto mails = backend.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].at("to"), kEmail);
    // The code is recorded apart from the text, so the test can check that the text really
    // contains it.
    const std::string otp = Str(mails[0].at("otp"));
    EXPECT_EQ(otp.size(), 6u);
    EXPECT_NE(Str(mails[0].at("text")).find(otp), std::string::npos);
    EXPECT_FALSE(Str(mails[0].at("subject")).empty());

    // The choice makes sure the code is wrong: should the real one be 000000, 111111 is sent.
    EXPECT_EQ(Status("/auth/verifyemail", Form({{"email", kEmail}, {"otp", otp == "000000" ? "111111" : "000000"}})),
              401);
    // The failed try just before must not have used up the real code.
    const auto verified = Post("/auth/verifyemail", Form({{"email", kEmail}, {"otp", otp}}));
    EXPECT_EQ(verified.at("status"), 200);
    EXPECT_EQ(verified.at("register"), true);
    // Used up.
    EXPECT_EQ(Status("/auth/verifyemail", Form({{"email", kEmail}, {"otp", otp}})), 401);
    // A new account starts with 10000 coins, the figure the other balance checks build on.
    EXPECT_EQ(backend.BalanceOf(AccountUserId()), 10000);
}

TEST_F(AccountServiceTest, SignUpRefusesWhatItCannotTake)
{
    Register();
    // The first six rows are complete forms with one bad value each, so the refusal can be put
    // down to that value; the taken address comes with a free phone number and the other way
    // round. They are refused in the body under HTTP 200. The last row lacks a field, which makes
    // the request itself malformed: 400 in both places.
    const struct {
        const char* what;
        std::string form;
        int status;
        long httpStatus;
    } rows[] = {
        {"a taken e-mail address",
         Form({{"username", "B"}, {"email", kEmail}, {"password", kPassword}, {"phone", "9876500000"}}), 401, 200},
        {"a taken phone number",
         Form({{"username", "B"}, {"email", "b@mail.example"}, {"password", kPassword}, {"phone", "9876543210"}}), 401,
         200},
        {"a bad e-mail address",
         Form({{"username", "B"}, {"email", "b@"}, {"password", kPassword}, {"phone", "9876500000"}}), 401, 200},
        {"a short password",
         Form({{"username", "B"}, {"email", "b@mail.example"}, {"password", "12345"}, {"phone", "9876500000"}}), 401,
         200},
        {"letters in the phone",
         Form({{"username", "B"}, {"email", "b@mail.example"}, {"password", kPassword}, {"phone", "98a7"}}), 401, 200},
        {"an empty user name",
         Form({{"username", ""}, {"email", "b@mail.example"}, {"password", kPassword}, {"phone", "9876500000"}}), 401,
         200},
        {"no phone field", Form({{"username", "B"}, {"email", "b@mail.example"}, {"password", kPassword}}), 400, 400},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto answer = Post("/auth/signUp", row.form, row.httpStatus);
        EXPECT_EQ(answer.at("status"), row.status);
        EXPECT_FALSE(answer.at("message").as_string().empty());
    }
    // The single mail is the one from Register(), so no refused sign-up sent a code.
    EXPECT_EQ(backend.Mails().size(), 1u);
}

// The tries are counted with care: their number and order decide when the account starts to wait.
TEST_F(AccountServiceTest, SignInChecksThePasswordAndSlowsDownGuessing)
{
    Register();
    const auto signedIn = Post("/auth/login", Form({{"email", kEmail}, {"password", kPassword}}));
    EXPECT_EQ(signedIn.at("status"), 200);
    EXPECT_EQ(signedIn.at("user").at("login"), true);
    EXPECT_EQ(signedIn.at("user").at("balance"), 10000);
    EXPECT_EQ(signedIn.at("user").at("username"), "Asha");
    EXPECT_EQ(signedIn.at("user").at("profile").at("email"), kEmail);

    // The empty password is the first of the five wrong tries. The unknown address on the next
    // line is another account name and is not one of them.
    EXPECT_EQ(Status("/auth/login", Form({{"email", kEmail}, {"password", ""}})), 401);
    EXPECT_EQ(Status("/auth/login", Form({{"email", "nobody@mail.example"}, {"password", kPassword}})), 401);
    // Four more make 1 + 4 = 5. The waiting answer is 401 too, so only the right password, which
    // worked at the start of the test, can show the difference.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Status("/auth/login", Form({{"email", kEmail}, {"password", "wrong"}})), 401);
    // Five wrong passwords: now even the right one waits.
    EXPECT_EQ(Status("/auth/login", Form({{"email", kEmail}, {"password", kPassword}})), 401);
}

// Waiting has to depend on where the guesses come from, not on the account alone. Two loopback
// addresses play the guesser and the owner.
TEST_F(AccountServiceTest, GuessingFromAnotherAddressNeverLocksTheOwnerOut)
{
    Register();
    // Builds the call by hand because Post() has no way to choose the address it is made from. No
    // session is sent.
    auto from = [&](const char* address, const char* password) {
        HttpCall call{"POST",
                      backend.Account("/auth/login"),
                      "application/x-www-form-urlencoded",
                      Form({{"email", kEmail}, {"password", password}}),
                      {},
                      std::nullopt};
        return JsonOf(call.Run(address));
    };
    // Eight is well past the five wrong tries after which the previous test is made to wait.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(from("127.0.0.2", "guess").at("status"), 401);
    // The guesser now waits, even with the right password, and is told how long.
    const auto held = from("127.0.0.2", kPassword);
    EXPECT_EQ(held.at("status"), 401);
    // A wrong password and a wait both give 401, so the message is what proves that the guesser is
    // being held.
    EXPECT_NE(std::string_view(held.at("message").as_string()).find("try again in"), std::string_view::npos) << held;
    // The owner, from their own address, signs in at once.
    EXPECT_EQ(from("127.0.0.1", kPassword).at("status"), 200);
    // The same for the web services' sign-in by phone number.
    HttpCall web{"POST",
                 backend.Web("/dralo_game/WebServices/loginPassword"),
                 "application/json",
                 R"({"mobile_number":"9876543210","password":"guess","language":"en"})",
                 backend.Ca(),
                 std::nullopt};
    // These six answers are not checked; the seventh call must already carry the waiting message.
    for (int i = 0; i < 6; ++i)
        web.Run("127.0.0.2");
    EXPECT_NE(web.Run("127.0.0.2").body.find("try again in"), std::string::npos);
    // AccountUserId() signs in on the web services with the right password and without the
    // guesser's address. A refusal would carry no user id and make it throw.
    EXPECT_FALSE(AccountUserId().empty());
}

// The refused tries come before the good one, so the good one also proves that neither of them
// spent the code.
TEST_F(AccountServiceTest, APasswordResetNeedsTheMailedCode)
{
    Register();
    // The same answer whether or not the address has an account.
    EXPECT_EQ(Post("/auth/forgotPassword", Form({{"email", "nobody@mail.example"}})).at("message"),
              Post("/auth/forgotPassword", Form({{"email", kEmail}})).at("message"));
    // The answer gives nothing away, yet no code was made for the unknown address: LastOtp() is
    // empty.
    EXPECT_EQ(backend.LastOtp("nobody@mail.example"), "");
    // Register() already caused a sign-up code for this address; the newest one, from the reset
    // request, is wanted.
    const std::string otp = backend.LastOtp(kEmail);
    const std::string fresh = "new-password-7";
    // A weak new password is refused before the code is used.
    EXPECT_EQ(Status("/auth/verifyForgetOTP", Form({{"email", kEmail}, {"otp", otp}, {"new_password", "123"}})), 401);
    // The new password is good here and only the code is wrong, so this 401 comes from the code.
    EXPECT_EQ(Status("/auth/verifyForgetOTP", Form({{"email", kEmail}, {"otp", "12"}, {"new_password", fresh}})), 401);
    EXPECT_EQ(Status("/auth/verifyForgetOTP", Form({{"email", kEmail}, {"otp", otp}, {"new_password", fresh}})), 200);
    // The reset replaces the password: the old one stops working at once and the new one signs in.
    EXPECT_EQ(Status("/auth/login", Form({{"email", kEmail}, {"password", kPassword}})), 401);
    EXPECT_EQ(Status("/auth/login", Form({{"email", kEmail}, {"password", fresh}})), 200);
}

TEST_F(AccountServiceTest, PayoutAccountsAreCheckedAndFetchedMasked)
{
    Register();
    // The statuses are those in the body; Status() expects HTTP 200 for each row. 400 means a
    // badly formed value, 403 a well-formed request for an e-mail address other than the
    // session's. The good bank row sends its IFSC code in small letters, and the check after the
    // loop wants it back in capitals.
    const struct {
        const char* what;
        const char* path;
        std::string form;
        int status;
    } rows[] = {
        {"a bad UPI address", "/user/UPI",
         Form({{"actual_name", "Asha"}, {"upi_address", "asha"}, {"emailId", kEmail}}), 400},
        {"UPI for another address", "/user/UPI",
         Form({{"actual_name", "Asha"}, {"upi_address", "asha@okbank"}, {"emailId", "x@mail.example"}}), 403},
        {"a good UPI address", "/user/UPI",
         Form({{"actual_name", "Asha"}, {"upi_address", "asha@okbank"}, {"emailId", kEmail}}), 200},
        {"a bad IFSC code", "/user/Bank",
         Form({{"emailId", kEmail}, {"actual_name", "Asha"}, {"ifsc_code", "ABC"}, {"account_number", "12345678"}}),
         400},
        {"letters in the account number", "/user/Bank",
         Form({{"emailId", kEmail},
               {"actual_name", "Asha"},
               {"ifsc_code", "SBIN0001234"},
               {"account_number", "12ab5678"}}),
         400},
        {"a good bank account", "/user/Bank",
         Form({{"emailId", kEmail},
               {"actual_name", "Asha"},
               {"ifsc_code", "sbin0001234"},
               {"account_number", "123456789012"}}),
         200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Status(row.path, row.form), row.status);
    }
    // The raw body is searched instead of single fields, so the full account number would be found
    // wherever it appeared.
    const std::string fetched =
        PostForm(backend.Account("/user/getfetchBank"), Form({{"emailId", kEmail}}), session).body;
    // The first two letters stay and the rest before the @ is masked: asha@okbank becomes
    // as***@okbank.
    EXPECT_NE(fetched.find("as***@okbank"), std::string::npos) << fetched;
    // The last four digits stay: twelve digits give eight X and 9012.
    EXPECT_NE(fetched.find("XXXXXXXX9012"), std::string::npos) << fetched;
    EXPECT_NE(fetched.find("SBIN0001234"), std::string::npos) << fetched;
    EXPECT_EQ(fetched.find("123456789012"), std::string::npos);
}

// The coins leave the balance with the request itself; confirming it must not take them a second
// time.
TEST_F(AccountServiceTest, AWithdrawalTakesCoinsOnceTheOwnerConfirmsIt)
{
    const std::string user = Register();
    EXPECT_EQ(Status("/user/withdrawRequest", Form({{"email", kEmail}, {"amount", "300"}})), 400); // no payout account
    // With a payout account stored, the request for 300 that was just refused can succeed further
    // down. An ASSERT is used because nothing after it makes sense without the account.
    ASSERT_EQ(Status("/user/UPI", Form({{"actual_name", "Asha"}, {"upi_address", "asha@okbank"}, {"emailId", kEmail}})),
              200);
    // The first two amounts are readable but out of range, one below the smallest accepted amount
    // of 300 and one above the balance of 10000, and are refused in the body under HTTP 200. The
    // other three are not plain numbers, so HTTP reports 400 as well. The sign in -300 counts as
    // unreadable, not as too small.
    const struct {
        const char* amount;
        int status;
        long httpStatus;
    } rows[] = {
        {"299", 400, 200}, {"10001", 400, 200}, {"300abc", 400, 400}, {"", 400, 400}, {"-300", 400, 400},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.amount);
        EXPECT_EQ(Status("/user/withdrawRequest", Form({{"email", kEmail}, {"amount", row.amount}}), row.httpStatus),
                  row.status);
    }
    EXPECT_EQ(backend.BalanceOf(user), 10000);

    EXPECT_EQ(Status("/user/withdrawRequest", Form({{"email", kEmail}, {"amount", "300"}})), 200);
    // 10000 - 300 = 9700, before anyone has confirmed.
    EXPECT_EQ(backend.BalanceOf(user), 9700);
    const auto mail = backend.Mails().back();
    EXPECT_EQ(mail.at("to"), kEmail);
    const std::string text = Str(mail.at("text"));
    // The link is found in the text by its fixed beginning, so the wording around it may change.
    const size_t at = text.find(backend.Account("/user/confirmWithdrawal?"));
    ASSERT_NE(at, std::string::npos) << text;
    // The link ends at a full stop followed by a space; the dots inside the address have no space
    // after them and do not cut it short.
    const std::string link = text.substr(at, text.find(". ", at) - at);
    // Opening the link only has to show a page with a form. The confirmation is the POST further
    // down.
    const auto page = Get(link);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<form method=\"post\""), std::string::npos);

    const std::string code = Str(mail.at("otp"));
    // Cuts out what lies between "id=" and the first &; the 3 is the length of "id=". A link
    // ending in ?id=42&... gives 42.
    const std::string id = link.substr(link.find("id=") + 3, link.find('&') - link.find("id=") - 3);
    std::string wrong = code;
    // Changes just the last character, to one it surely is not, so the wrong code keeps the right
    // length.
    wrong.back() = wrong.back() == 'a' ? 'b' : 'a';
    // The wrong code goes first, to show that a failed try leaves the withdrawal open for the
    // right one. Neither call passes the session, so the id and the mailed code are enough.
    EXPECT_EQ(PostForm(backend.Account("/user/confirmWithdrawal"), Form({{"id", id}, {"code", wrong}})).status, 400);
    const auto confirmed = PostForm(backend.Account("/user/confirmWithdrawal"), Form({{"id", id}, {"code", code}}));
    EXPECT_EQ(confirmed.status, 200);
    EXPECT_NE(confirmed.body.find("Withdrawal confirmed"), std::string::npos);
    // Still 9700: the 300 coins were taken once.
    EXPECT_EQ(backend.BalanceOf(user), 9700);
}

// Uploads here carry neither a session nor a player's id, and the good one is still stored and
// served.
TEST_F(AccountServiceTest, UploadsMustBeBoundedPngPictures)
{
    const std::string png = Backend::Pictures::Avatar(2);
    // Field name, bytes and type are parameters so that each refused row can alter one of them and
    // keep the rest.
    auto upload = [&](const std::string& field, const std::string& bytes, const std::string& type) {
        HttpCall call{"POST", backend.Account("/uploadImage"), {}, {}, {}, std::nullopt};
        call.multipart = HttpCall::Multipart{"username", "Quenlo", "image.png", field, type, bytes};
        return call.Run();
    };
    const auto good = upload("avatar", png, "image/png");
    ASSERT_EQ(good.status, 200) << good.body;
    const auto answer = JsonOf(good);
    EXPECT_EQ(answer.at("status"), 200);
    const std::string url = Str(answer.at("data").at("url"));
    // The picture comes back byte for byte, so it is stored without being encoded again.
    EXPECT_EQ(Get(url, backend.Ca()).body, png);

    // Every row is sent as image/png, so the refusal has to come from the bytes or the field name.
    // The oversized row adds the full limit in zero bytes to a valid picture, which puts it over
    // whatever the picture's own size. Half a file keeps a correct PNG beginning but lacks its
    // end.
    const struct {
        const char* what;
        std::string field, bytes;
    } rows[] = {
        {"not a picture", "avatar", "hello"},
        {"a damaged PNG", "avatar", png.substr(0, png.size() / 2)},
        {"a PNG past the size limit", "avatar", png + std::string(Backend::Pictures::kMaxUploadBytes, '\0')},
        {"no avatar field", "picture", png},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto refused = upload(row.field, row.bytes, "image/png");
        // Unlike most refusals of the other routes, these show in the HTTP status itself.
        EXPECT_EQ(refused.status, 400) << refused.error;
    }
}

// The account server's sign-in names the player the web services and the
// game know, so every screen acts on that one row.
TEST_F(AccountServiceTest, SignInNamesTheAccountsOwnPlayerOnEveryServer)
{
    const std::string user = Register();
    // Moves 1500 coins to the locker through the web services, so the balances below can be right
    // only if the account server reads the same player: 10000 - 1500 = 8500 in play and 1500 kept.
    ASSERT_EQ(
        JsonOf(PostJson(backend.Web("/dralo_game/WebServices/safeLocker"),
                        R"({"user_id":")" + user + R"(","action":"DEPOSITE","amount":"1500"})", backend.Ca(), session))
            .at("response")
            .at("status"),
        true);
    const auto signedIn = Post("/auth/login", Form({{"email", kEmail}, {"password", kPassword}}));
    const auto& player = signedIn.at("user");
    // The same id is sent three times, as a number under `user_id` and `id` and as text under
    // `userId`.
    EXPECT_EQ(std::to_string(player.at("user_id").as_int64()), user);
    EXPECT_EQ(std::to_string(player.at("id").as_int64()), user);
    EXPECT_EQ(Str(player.at("userId")), user);
    EXPECT_EQ(Str(player.at("name")), "Asha");
    EXPECT_EQ(Str(player.at("mobile_number")), "9876543210");
    EXPECT_EQ(Str(player.at("refer_id")).size(), 8u);
    EXPECT_EQ(player.at("chip_balance"), 8500);
    EXPECT_EQ(player.at("safe_balance"), 1500);
    // The keys the client has always read agree with them.
    EXPECT_EQ(player.at("balance"), 8500);
    // Inside `profile` the locker's balance is text, while the outer `safe_balance` is a number.
    EXPECT_EQ(Str(player.at("profile").at("safe_balance")), "1500");
    // BalanceOf() counts only the coins outside the locker.
    EXPECT_EQ(backend.BalanceOf(user), 8500);
    EXPECT_NE(Str(player.at("profile_pic")).find("/pictures/avatar/"), std::string::npos);
}

// With a user id in the form and a session on the call, an upload also changes the player's stored
// picture.
TEST_F(AccountServiceTest, AnUploadNamingAPlayerBecomesTheirPicture)
{
    const std::string user = Register();
    const std::string png = Backend::Pictures::Avatar(5);
    // The owner is a parameter so that the same upload can be tried for a foreign id; the session
    // stays the same.
    auto upload = [&](const std::string& owner) {
        HttpCall call{"POST", backend.Account("/uploadImage"), {}, {}, {}, std::nullopt};
        call.multipart =
            HttpCall::Multipart{"username", "Quenlo", "image.png", "avatar", "image/png", png, "user_id", owner};
        call.token = session;
        return JsonOf(call.Run());
    };
    const auto stored = upload(user);
    ASSERT_EQ(stored.at("status"), 200);
    const std::string url = Str(stored.at("data").at("url"));
    const auto signedIn = Post("/auth/login", Form({{"email", kEmail}, {"password", kPassword}}));
    // A fresh sign-in is used because it reads the stored picture, not the upload's own answer.
    EXPECT_EQ(Str(signedIn.at("user").at("profile_pic")), url);
    EXPECT_EQ(Get(url, backend.Ca()).body, png);
    // A name change keeps it; a new avatar replaces it.
    const auto rename =
        JsonOf(PostJson(backend.Web("/dralo_game/WebServices/updateProfile"),
                        R"({"user_id":")" + user + R"(","name":"Asha K","language":"en","profile_id":)" +
                            std::to_string(signedIn.at("user").at("profile_id").as_int64()) + "}",
                        backend.Ca(), session));
    // The request sent back the `profile_id` from the sign-in, so the avatar choice did not change
    // and the uploaded picture stays.
    EXPECT_EQ(Str(rename.at("response").at("data").at("profile_pic")), url);
    EXPECT_EQ(Str(rename.at("response").at("data").at("name")), "Asha K");

    // Only to the session's own player.
    EXPECT_EQ(upload("999999").at("status"), 403);
}

// The answer to the request itself has to carry the reduced balance, before any confirmation.
TEST_F(AccountServiceTest, AnAcceptedWithdrawalTellsTheBalanceAfterTheHold)
{
    Register();
    // Without a payout account the request would be refused and there would be no new balance to
    // check.
    ASSERT_EQ(Status("/user/UPI", Form({{"actual_name", "Asha"}, {"upi_address", "asha@okbank"}, {"emailId", kEmail}})),
              200);
    const auto held = Post("/user/withdrawRequest", Form({{"email", kEmail}, {"amount", "300"}}));
    EXPECT_EQ(held.at("status"), 200);
    EXPECT_EQ(held.at("balance"), 9700);
}

// Each call is written out in full because Post() can send only well-formed form posts. No session
// is given, and just the HTTP status is compared.
TEST_F(AccountServiceTest, RequestsThatAreNotFormsOrLackFieldsChangeNothing)
{
    // The JSON row has a known path but the wrong content type, and the missing field is the
    // password. The bytes ff and fe never occur in valid UTF-8. A known path with the wrong method
    // gives 405, an unknown path 404.
    const struct {
        const char* what;
        HttpCall call;
        long httpStatus;
    } rows[] = {
        {"JSON",
         {"POST", backend.Account("/auth/signUp"), "application/json", R"({"email":"a@b.example"})", {}, {}},
         400},
        {"a missing field",
         {"POST", backend.Account("/auth/login"), "application/x-www-form-urlencoded", "email=a%40b.example", {}, {}},
         400},
        {"an oversized form",
         {"POST",
          backend.Account("/auth/login"),
          "application/x-www-form-urlencoded",
          "email=" + std::string(20000, 'a'),
          {},
          {}},
         400},
        {"invalid UTF-8",
         {"POST", backend.Account("/auth/forgotPassword"), "application/x-www-form-urlencoded", "email=%ff%fe", {}, {}},
         400},
        {"a GET", {"GET", backend.Account("/auth/login"), {}, {}, {}, {}}, 405},
        {"an unknown path",
         {"POST", backend.Account("/auth/nothing"), "application/x-www-form-urlencoded", "a=b", {}, {}},
         404},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call.Run().status, row.httpStatus);
    }
    // Sign-up and forgotten password are among the routes called, and both send mail when they
    // succeed; an empty list shows that neither got that far.
    EXPECT_TRUE(backend.Mails().empty());
}

} // namespace
} // namespace BackendTest
