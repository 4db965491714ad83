/*
 * Drives the withdrawal panel against scripted server replies. A test sets the reply for a path,
 * types into named fields, presses a button or calls its handler directly, and then compares
 * request bodies, toasts, stored preferences and active panels. The fixture stores the player's
 * email and opens the withdrawal UI beforehand, and each request body checked here carries that
 * email. Opening the UI also asks the server for the kept accounts, so request counts on that path
 * start at one, not zero.
 */
#include "lobby/WithdrawPanelScript.h"

#include "LobbyPanelsFixture.h"
#include "lobby/WithDrawScript.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

namespace {

using LobbyScripts::WithdrawPanelScript;

constexpr const char* UpiPath = "/user/UPI";
constexpr const char* BankPath = "/user/Bank";
constexpr const char* WithdrawPath = "/user/withdrawRequest";
constexpr const char* FetchPath = "/user/getfetchBank";

class WithdrawPanelScriptTest : public LobbyPanelsFixture {
protected:
    void SetUp() override
    {
        LobbyPanelsFixture::SetUp();
        Engine::PlayerPrefs::SetString(PrefKeys::email, "guest@zorel.invalid");
        // The email has to be stored before this call, since opening the UI sends a request that
        // is built from it.
        LobbyScripts::WithDrawScript::Instance->ShowWithDrawUI();
    }
    WithdrawPanelScript& withdraw()
    {
        return TestSupport::Need(WithdrawPanelScript::Instance.Get(), "WithdrawPanelScript.Instance");
    }
    std::string Input(const char* name) { return Need<Engine::UI::InputField>(name).text(); }
};

TEST_F(WithdrawPanelScriptTest, OnlyWholeAmountsOfAtLeast300AreRequested)
{
    // The reply carries no balance, which must not keep the success panel from showing.
    Reply(WithdrawPath, 200, R"({"status":200,"message":"ok"})");
    struct Case {
        const char* typed;
        bool sent;
    };
    // 299 is one below the minimum, 300abc starts with a valid amount but is refused as a whole,
    // and 300 sits on the limit. The accepted case has to stay last: requests add up over the
    // loop, so a refused case after it would find one request where it expects none.
    const Case cases[] = {{"299", false}, {"abc", false}, {"", false}, {"300abc", false}, {"300", true}};
    for (const auto& c : cases) {
        Type("_withdrawalAmt", c.typed);
        Press("withdrawalBtn");
        // Without this wait a count of 0 could simply mean that the request had not gone out yet.
        ASSERT_TRUE(Settle());
        EXPECT_EQ(RequestsTo(WithdrawPath).size(), c.sent ? 1u : 0u) << c.typed;
    }
    EXPECT_EQ(RequestsTo(WithdrawPath)[0].body, "email=guest%40zorel.invalid&amount=300");
    EXPECT_TRUE(Active("SuccessWithdrawal_Panel"));
}

// A refused address is said and not kept: shown as saved, every withdrawal
// to it would be refused.
TEST_F(WithdrawPanelScriptTest, AUpiAccountIsStoredOnlyWhenTheServerTakesIt)
{
    // The refusal travels with HTTP status 200; the status inside the body is what decides. Going
    // by the HTTP code alone would store the refused address.
    Reply(UpiPath, 200, R"({"status":400,"message":"Enter a valid UPI address"})");
    Press("NewUPI_OriginalPos");
    ASSERT_TRUE(Active("UPIPanel"));
    Type("_upiActualName", "Asha");
    Press("UPIbtn");
    ASSERT_TRUE(RunUntilRequests(UpiPath, 1));
    // A name alone is enough for a request: both address fields are empty, so they agree and an
    // empty address is sent for the server to judge.
    EXPECT_EQ(RequestsTo(UpiPath)[0].body, "actual_name=Asha&upi_address=&emailId=guest%40zorel.invalid");
    host->RunPending();
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"Enter a valid UPI address"});
    // The typed name stays in its field after a refusal, and the second press below depends on
    // that, since nothing is typed again.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(PrefKeys::_upiActualName));
    EXPECT_TRUE(Active("UPIPanel"));
    EXPECT_EQ(Input("_upiActualName"), "Asha");

    Reply(UpiPath, 200, R"({"status":200,"message":"UPI address saved"})");
    Press("UPIbtn");
    ASSERT_TRUE(RunUntilRequests(UpiPath, 2));
    EXPECT_EQ(Engine::PlayerPrefs::GetString(PrefKeys::_upiActualName), "Asha");
    EXPECT_EQ(TextOf("_userName"), "Asha");
    EXPECT_EQ(TextOf("UserNameUPI_withdraw"), "Asha");
    EXPECT_FALSE(Active("UPIPanel"));
    EXPECT_TRUE(Active("PaymentMethodPanel"));
    EXPECT_EQ(Input("_upiActualName"), "");
}

TEST_F(WithdrawPanelScriptTest, UpiSendsTheConfirmAddressOnlyWhenBothAgree)
{
    Reply(UpiPath, 200, R"({"status":200,"message":"ok"})");
    // With the name and both addresses empty nothing is sent.
    withdraw().UPIbtn();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RequestsTo(UpiPath).empty());
    Type("_upiAddress", "first@upi");
    Type("_upiConfirmAddress", "second@upi");
    withdraw().UPIbtn();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RequestsTo(UpiPath).empty());
    host->RunPending();
    // Exactly one toast is expected, so a message for the earlier press with empty fields would
    // fail here.
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"The UPI addresses do not match"});
    // Changing the first field is enough, because the confirm field still holds second@upi and the
    // two now match.
    Type("_upiAddress", "second@upi");
    withdraw().UPIbtn();
    ASSERT_TRUE(RunUntilRequests(UpiPath, 1));
    EXPECT_EQ(RequestsTo(UpiPath)[0].body, "actual_name=&upi_address=second%40upi&emailId=guest%40zorel.invalid");
    EXPECT_EQ(TextOf("_userId"), "second@upi");
}

TEST_F(WithdrawPanelScriptTest, ReopeningShowsTheAccountsTheServerKeeps)
{
    // The reply has to be in place before the UI opens again, because opening sends the request.
    // SetUp made request 1, so this is request 2, found at index 1. The masked account values are
    // shown just as the server sent them.
    Reply(
        FetchPath, 200,
        R"({"status":200,"message":"Payout accounts","data":{"UPI":{"id":1,"actual_name":"Asha","upi_address":"as***@okbank"},)"
        R"("Bank":{"ifsc_code":"SBIN0001234","account_number":"XXXXXXXX9012","actual_name":"Asha K"}}})");
    LobbyScripts::WithDrawScript::Instance->CloseWithDrawUI();
    LobbyScripts::WithDrawScript::Instance->ShowWithDrawUI();
    ASSERT_TRUE(RunUntilRequests(FetchPath, 2));
    EXPECT_EQ(RequestsTo(FetchPath)[1].body, "emailId=guest%40zorel.invalid");
    EXPECT_EQ(TextOf("_userName"), "Asha");
    EXPECT_EQ(TextOf("UserIdUPI_withdraw"), "as***@okbank");
    EXPECT_EQ(TextOf("AccNumber"), "XXXXXXXX9012");
    EXPECT_EQ(TextOf("Usernamebank_withdraw"), "Asha K");
    EXPECT_TRUE(Active("BankAccountDetail"));
    EXPECT_TRUE(Active("NewBankAcc_NewPos"));

    // Another player without accounts sees none of them.
    Reply(FetchPath, 200, R"({"status":200,"message":"Payout accounts","data":{}})");
    // Shown again without a close in between, the UI still fetches, which makes this request 3.
    LobbyScripts::WithDrawScript::Instance->ShowWithDrawUI();
    ASSERT_TRUE(RunUntilRequests(FetchPath, 3));
    // The labels hold the previous reply's values at this point, so an empty data object has to
    // clear them rather than be passed over.
    EXPECT_EQ(TextOf("_userName"), "");
    EXPECT_EQ(TextOf("AccNumber"), "");
    EXPECT_FALSE(Active("BankAccountDetail"));
    EXPECT_TRUE(Active("NewBankAcc_OriginalPos"));
}

TEST_F(WithdrawPanelScriptTest, AcceptedWithdrawalShowsTheServersBalanceAndARefusalItsMessage)
{
    UserDetail::UserId = 5;
    UserDetail::Balance = 1000;
    Reply(WithdrawPath, 200, R"({"status":400,"message":"Add a UPI address or a bank account first"})");
    Type("_withdrawalAmt", "300");
    Press("withdrawalBtn");
    ASSERT_TRUE(RunUntilRequests(WithdrawPath, 1));
    host->RunPending();
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"Add a UPI address or a bank account first"});
    EXPECT_FALSE(Active("SuccessWithdrawal_Panel"));
    EXPECT_EQ(UserDetail::Balance, 1000);

    Reply(WithdrawPath, 200, R"({"status":200,"message":"requested","balance":700})");
    // Nothing is typed again, so this also shows that the amount survives a refusal.
    Press("withdrawalBtn");
    ASSERT_TRUE(RunUntilRequests(WithdrawPath, 2));
    EXPECT_TRUE(Active("SuccessWithdrawal_Panel"));
    // The new balance of 700 has to reach both the live value and the stored preference.
    EXPECT_EQ(UserDetail::Balance, 700);
    EXPECT_EQ(Engine::PlayerPrefs::GetFloat(PrefKeys::balance), 700.0f);
}

TEST_F(WithdrawPanelScriptTest, ABankAccountIsStoredOnlyOnStatus200)
{
    Reply(BankPath, 200, R"({"status":400,"message":"bad ifsc"})");
    Type("_bankActualName", "Ravi");
    Type("_bankIFSCCode", "ABCD0123456");
    Type("_bankAccountNumber", "000111");
    withdraw().BankBtn();
    ASSERT_TRUE(RunUntilRequests(BankPath, 1));
    EXPECT_EQ(RequestsTo(BankPath)[0].body,
              "emailId=guest%40zorel.invalid&actual_name=Ravi&ifsc_code=ABCD0123456&account_number=000111");
    // As with UPI, a refusal stores nothing and leaves the fields filled, so the next call can
    // send the same account again.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(PrefKeys::_bankActualName));
    EXPECT_EQ(Input("_bankActualName"), "Ravi");

    Reply(BankPath, 200, R"({"status":200,"message":"saved"})");
    withdraw().BankBtn();
    ASSERT_TRUE(RunUntilRequests(BankPath, 2));
    EXPECT_EQ(Engine::PlayerPrefs::GetString(PrefKeys::_bankAccountNumber), "000111");
    EXPECT_EQ(TextOf("AccNumber"), "000111");
    EXPECT_EQ(TextOf("IFSCcode_withdraw"), "ABCD0123456");
    EXPECT_TRUE(Active("BankAccountDetail"));
    EXPECT_TRUE(Active("NewUPI_NewPos"));
    EXPECT_FALSE(Active("NewBankAcc_OriginalPos"));
    EXPECT_EQ(Input("_bankAccountNumber"), "");
}

} // namespace
