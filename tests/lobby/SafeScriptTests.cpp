/*
 * Tests moving chips between the playing balance and the safe, from the typed amount through the
 * request to the balances and labels that the answer updates. The balances are static members of
 * UserDetail, so tests set the ones they depend on before acting. Opening the panel, depositing
 * and taking all use the same service path, and only the action and amount in the body tell them
 * apart.
 */
#include "lobby/SafeScript.h"

#include "LobbyPanelsFixture.h"

namespace {

using LobbyScripts::SafeScript;

constexpr const char* SafePath = "/dralo_game/WebServices/safeLocker";

// Builds the nested answer with both balances as JSON numbers. They are present even when status
// is false, so a refusal can be told from an answer without data.
std::string SafeAnswer(bool status, int chips, int safe)
{
    return std::string(R"({"response":{"status":)") + (status ? "true" : "false") +
           R"(,"message":"ok","data":{"chip_balance":)" + std::to_string(chips) + R"(,"safe_balance":)" +
           std::to_string(safe) + "}}}";
}

TEST(SafeScriptAmount, OnlyWholeNumbersFromZeroUpToTheAvailableAmountAreSent)
{
    struct Case {
        const char* typed;
        bool sent;
    };
    // The limit of 500 is itself allowed and blanks around a number are accepted. The whole text
    // must be the number, so "300abc" fails, and twenty nines are too large even for a 64-bit
    // integer.
    const Case cases[] = {{"500", true},     {"0", true},   {" 42 ", true},
                          {"501", false},    {"-5", false}, {"abc", false},
                          {"300abc", false}, {"", false},   {"99999999999999999999", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SafeScript::SendableAmount(c.typed, 500).has_value(), c.sent) << c.typed;
}

class SafeScriptTest : public LobbyPanelsFixture {
protected:
    SafeScript& safe() { return TestSupport::Need(SafeScript::Instance.Get(), "SafeScript.Instance"); }
};

TEST_F(SafeScriptTest, OpeningAsksForTheBalancesAndShowsTheServersAnswer)
{
    // The local balances differ from the answered 900 and 300, so the label shows which source it
    // was filled from: 100 at once, 900 after the answer.
    UserDetail::UserId = 7;
    UserDetail::Balance = 100;
    UserDetail::Safechip = 20;
    Reply(SafePath, 200, SafeAnswer(true, 900, 300));
    safe().ShowSafeUI();
    EXPECT_TRUE(Active("SafeScript.SafePanel"));
    EXPECT_EQ(TextOf("Currentchip"), "100");
    ASSERT_TRUE(RunUntilRequests(SafePath, 1));

    // The refresh is a deposit of zero, which brings back both balances.
    EXPECT_EQ(RequestsTo(SafePath)[0].body, R"({"user_id":"7","action":"DEPOSITE","amount":"0"})");
    EXPECT_EQ(UserDetail::Balance, 900);
    EXPECT_EQ(UserDetail::Safechip, 300);
    EXPECT_EQ(TextOf("Currentchip"), "900");
    EXPECT_EQ(TextOf("Safechip"), "300");
}

TEST_F(SafeScriptTest, MovesAreCheckedAgainstTheBalanceOfTheirDirection)
{
    UserDetail::Balance = 500;
    UserDetail::Safechip = 50;
    // Refused answers leave the balances at 500 and 50, so each row is checked against the same
    // limits.
    Reply(SafePath, 200, SafeAnswer(false, 0, 0));
    struct Case {
        bool take;
        const char* typed;
        const char* sentAction; // nullptr = nothing sent
    };
    const Case cases[] = {{false, "500", "DEPOSITE"}, {false, "501", nullptr}, {true, "51", nullptr},
                          {true, "50", "TAKE"},       {true, "-10", nullptr},  {false, "12.5", nullptr}};
    size_t expected = 0;
    for (const auto& c : cases) {
        c.take ? safe().TakeBtn() : safe().DepositeBtn();
        Type("depositechip", c.typed);
        safe().YesBtn();
        if (c.sentAction != nullptr) {
            ++expected;
            ASSERT_TRUE(RunUntilRequests(SafePath, expected)) << c.typed;
            EXPECT_EQ(RequestsTo(SafePath).back().body, std::string(R"({"user_id":"0","action":")") + c.sentAction +
                                                            R"(","amount":")" + c.typed + R"("})");
        } else {
            // Gives a request sent by mistake time to arrive; without the wait the unchanged count
            // would prove nothing.
            ASSERT_TRUE(Settle());
            EXPECT_EQ(RequestsTo(SafePath).size(), expected) << c.typed;
            EXPECT_EQ(Need<Engine::UI::InputField>("depositechip").text(), c.typed) << "a refusal keeps the text";
        }
    }
}

// The answer to a move clears the amount it sent; an amount typed while the
// opening refresh was on its way is the player's next move and stays.
TEST_F(SafeScriptTest, AnAnswerClearsTheAmountItSentButNotOneTypedSince)
{
    UserDetail::Balance = 500;
    Reply(SafePath, 200, SafeAnswer(true, 500, 0));
    safe().ShowSafeUI();
    // Typed after the refresh was started but before its answer is handled, so the answer belongs
    // to amount 0 and must not wipe 250.
    Type("depositechip", "250");
    ASSERT_TRUE(RunUntilRequests(SafePath, 1));
    EXPECT_EQ(Need<Engine::UI::InputField>("depositechip").text(), "250");

    safe().YesBtn();
    ASSERT_TRUE(RunUntilRequests(SafePath, 2));
    EXPECT_EQ(RequestsTo(SafePath).back().body, R"({"user_id":"0","action":"DEPOSITE","amount":"250"})");
    EXPECT_EQ(Need<Engine::UI::InputField>("depositechip").text(), "");
}

TEST_F(SafeScriptTest, RefusedOrUnreadableAnswersChangeNothing)
{
    UserDetail::Balance = 10;
    UserDetail::Safechip = 5;
    // A refusal that carries balances, a page that is not JSON, and a success without data: none
    // may touch the stored 10 and 5.
    for (const char* answer : {R"({"response":{"status":false,"data":{"chip_balance":1,"safe_balance":2}}})",
                               "<html>500</html>", R"({"response":{"status":true}})"}) {
        safe().OnRaferRequestProcessed(answer, true);
        EXPECT_EQ(UserDetail::Balance, 10) << answer;
        EXPECT_EQ(UserDetail::Safechip, 5) << answer;
    }
}

} // namespace
