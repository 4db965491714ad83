// The lobby against the reference backend, through the control channel:
// sign-up with the one-time password the backend mails (to its outbox
// file), sign-in with a wrong and then the right password, and the home
// screen showing what the account server holds.

#include <fstream>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "e2e/BackendProcess.h"
#include "e2e/ControlledClient.h"
#include "e2e/LoopbackHttp.h"
#include "e2e/ScratchFolder.h"

namespace E2e {
namespace {

// The code of the last message the backend mailed to `email`; empty when none.
std::string LastOtpFor(const std::string& outboxFile, const std::string& email)
{
    std::ifstream outbox(outboxFile);
    std::string line, otp;
    while (std::getline(outbox, line)) {
        boost::system::error_code ec;
        auto message = boost::json::parse(line, ec);
        const auto* object = ec ? nullptr : message.if_object();
        if (!object || object->if_contains("to") == nullptr || object->at("to") != email.c_str())
            continue;
        const auto* code = object->if_contains("otp");
        if (code && code->is_string())
            otp = std::string(code->get_string());
    }
    return otp;
}

// The account's coins as the account server's own sign-in answers them.
std::string AccountBalance(const BackendEndpoints& backend, const std::string& email, const std::string& password)
{
    auto answer = PostForm(backend.account + "/auth/login", "email=" + email + "&password=" + password);
    if (!answer)
        return "";
    auto json = answer->Json();
    const auto* top = json.if_object();
    const auto* user = top ? top->if_contains("user") : nullptr;
    const auto* balance = user && user->is_object() ? user->get_object().if_contains("balance") : nullptr;
    return balance && balance->is_int64() ? std::to_string(balance->get_int64()) : "";
}

TEST(Lobby, SignUpWithTheMailedCodeThenSignInShowsTheAccountOnHome)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendSettings settings;
    settings.dataDir = folder.Path("backend");
    BackendProcess backend(settings);
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::SceneArgs(backend.Endpoints(), folder.Path("client"), "p1", "MainScene"));
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":3,"name":"MainScene"}})", 30)) << client.Tail();

    const std::string email = "asha.e2e@example.test";
    const std::string password = "Carrot-Papaya-77";
    client.Press("ShowRegisterUI");
    ASSERT_TRUE(client.WaitForState([](const ClientState& s) { return s.Active("RegisterPanel"); }, 10))
        << client.Tail();
    client.Type("UserName", "Asha");
    client.Type("RegisterScript.EmailId", email);
    client.Type("MobileNo", "9876543210");
    client.Type("RegisterScript.Password", password);
    client.Type("RegisterScript.ReEnterPassword", password);
    client.Press("RegisterBtn_New");
    ASSERT_TRUE(client.WaitForState(
        [](const ClientState& s) { return s.Active("Otp_Verify") && !s.Active("RegisterPanel"); }, 15))
        << client.Tail();

    // The answer came after the backend wrote the mail, so the code is there.
    const std::string otp = LastOtpFor(folder.Path("backend/outbox.jsonl"), email);
    ASSERT_FALSE(otp.empty());
    client.Type("RegisterScript.OTP", otp);
    client.Press("VerifyOTP");
    // Verified: the code step closes on the sign-in panel with its notice.
    ASSERT_TRUE(client.WaitForState(
        [](const ClientState& s) { return !s.Active("Otp_Verify") && s.Active("LoginPanel") && s.Active("_infoMsg"); },
        15))
        << client.Tail();

    // A wrong password: the error line shows, the typed e-mail is cleared
    // (the field shows its placeholder) and the sign-in panel stays.
    client.Type("LoginScript.EmailId", email);
    client.Type("LoginScript.Password", "not-the-password");
    client.Press("LoginBtn_New");
    auto refused = client.WaitForState(
        [&](const ClientState& s) {
            return s.Active("_errorMsg") && s.Text("LoginScript.EmailId") != email && s.Active("LoginPanel");
        },
        15);
    ASSERT_TRUE(refused) << client.Tail();
    EXPECT_FALSE(refused->PrefString("email"));

    // The right one: the sign-in panel goes and home shows the account.
    const std::string coins = AccountBalance(backend.Endpoints(), email, password);
    ASSERT_FALSE(coins.empty());
    client.Type("LoginScript.EmailId", email);
    client.Type("LoginScript.Password", password);
    client.Press("LoginBtn_New");
    auto home = client.WaitForState(
        [&](const ClientState& s) {
            return !s.Active("LoginPanel") && s.Active("HomePanel") && s.Text("Balance") == coins;
        },
        15);
    ASSERT_TRUE(home) << client.Tail();
    EXPECT_EQ(home->Text("HomeScript.NameTxt"), "Asha");
    EXPECT_EQ(home->PrefString("email"), email);

    client.Quit();
    EXPECT_EQ(client.Wait(20), 0);
    EXPECT_TRUE(client.Errors().empty()) << client.Errors().front();
    // No secret ever reaches a log line.
    for (const auto& line : client.Lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find("not-the-password"), std::string::npos) << line;
        EXPECT_EQ(line.find(otp), std::string::npos) << line;
    }
}

} // namespace
} // namespace E2e
