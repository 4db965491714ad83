#include "lobby/WithdrawPanelScript.h"

#include "LobbyPanelsFixture.h"

#include "lobby/WithDrawScript.h"
#include "state/PrefKeys.h"

namespace {

using LobbyScripts::WithdrawPanelScript;

constexpr const char* UpiPath = "/user/UPI";
constexpr const char* BankPath = "/user/Bank";
constexpr const char* WithdrawPath = "/user/withdrawRequest";

class WithdrawPanelScriptTest : public LobbyPanelsFixture {
protected:
    void SetUp() override
    {
        LobbyPanelsFixture::SetUp();
        Engine::PlayerPrefs::SetString(PrefKeys::email, "guest@zorel.invalid");
        LobbyScripts::WithDrawScript::Instance->ShowWithDrawUI();
    }
    WithdrawPanelScript& withdraw() { return TestSupport::Need(WithdrawPanelScript::Instance.Get(), "WithdrawPanelScript.Instance"); }
    std::string Input(const char* name) { return Need<Engine::UI::InputField>(name).text(); }
};

TEST_F(WithdrawPanelScriptTest, OnlyWholeAmountsOfAtLeast300AreRequested)
{
    Reply(WithdrawPath, 200, R"({"status":200,"message":"ok"})");
    struct Case {
        const char* typed;
        bool sent;
    };
    const Case cases[] = {{"299", false}, {"abc", false}, {"", false}, {"300abc", false}, {"300", true}};
    for (const auto& c : cases) {
        Type("_withdrawalAmt", c.typed);
        Press("withdrawalBtn");
        ASSERT_TRUE(Settle());
        EXPECT_EQ(RequestsTo(WithdrawPath).size(), c.sent ? 1u : 0u) << c.typed;
    }
    EXPECT_EQ(RequestsTo(WithdrawPath)[0].body, "email=guest%40zorel.invalid&amount=300");
    EXPECT_TRUE(Active("SuccessWithdrawal_Panel"));
}

TEST_F(WithdrawPanelScriptTest, AUpiAccountIsStoredOnAnyReadableAnswer)
{
    Reply(UpiPath, 200, R"({"status":401,"message":"refused"})");
    Press("NewUPI_OriginalPos");
    ASSERT_TRUE(Active("UPIPanel"));
    Type("_upiActualName", "Asha");
    Press("UPIbtn");
    ASSERT_TRUE(RunUntilRequests(UpiPath, 1));

    EXPECT_EQ(RequestsTo(UpiPath)[0].body, "actual_name=Asha&upi_address=&emailId=guest%40zorel.invalid");
    EXPECT_EQ(Engine::PlayerPrefs::GetString(PrefKeys::_upiActualName), "Asha");
    EXPECT_EQ(TextOf("_userName"), "Asha");
    EXPECT_EQ(TextOf("UserNameUPI_withdraw"), "Asha");
    EXPECT_FALSE(Active("UPIPanel"));
    EXPECT_TRUE(Active("PaymentMethodPanel"));
    EXPECT_EQ(Input("_upiActualName"), "");
}

TEST_F(WithdrawPanelScriptTest, UpiSendsTheConfirmAddressAndNothingWhenAllIsEmpty)
{
    Reply(UpiPath, 200, R"({"status":200,"message":"ok"})");
    withdraw().UPIbtn();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(RequestsTo(UpiPath).empty());
    Type("_upiAddress", "first@upi");
    Type("_upiConfirmAddress", "second@upi");
    withdraw().UPIbtn();
    ASSERT_TRUE(RunUntilRequests(UpiPath, 1));
    EXPECT_EQ(RequestsTo(UpiPath)[0].body, "actual_name=&upi_address=second%40upi&emailId=guest%40zorel.invalid");
    EXPECT_EQ(TextOf("_userId"), "second@upi");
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
