/*
 * Drives the diamond request against the fixture's loopback servers and checks which user id its
 * body carries and that each answer is logged. The failure path is reached by calling the answer
 * handler directly, so that test sends no request.
 */
#include "lobby/DiamondScript.h"

#include <algorithm>

#include "LobbyPanelsFixture.h"
#include "engine/base/Log.h"
#include "state/PrefKeys.h"

namespace {

using LobbyScripts::DiamondScript;

constexpr const char* AddDiamondPath = "/dralo_game/WebServices/AddDiamond";

class DiamondScriptTest : public LobbyPanelsFixture {};

TEST_F(DiamondScriptTest, TheRequestNamesTheStoredMobileNumberOrElseTheDevice)
{
    Reply(AddDiamondPath, 200, R"({"response":{"status":true}})");
    host->SetDeviceUniqueId("device-77");
    Engine::LogCapture log;
    DiamondScript::Instance->AddDiamonds();
    ASSERT_TRUE(RunUntilRequests(AddDiamondPath, 1));
    // The number is stored only after the first request has arrived, so the same instance must
    // look the preference up on each call. An id kept from the first call would put device-77 in
    // the second body too.
    Engine::PlayerPrefs::SetString(PrefKeys::MobileNum, "9000000001");
    DiamondScript::Instance->AddDiamonds();
    ASSERT_TRUE(RunUntilRequests(AddDiamondPath, 2));

    const auto requests = RequestsTo(AddDiamondPath);
    EXPECT_EQ(requests[0].body, R"({"user_id":"device-77","diamond_id":"8","free_fire_id":"123456789"})");
    EXPECT_EQ(requests[1].body, R"({"user_id":"9000000001","diamond_id":"8","free_fire_id":"123456789"})");
    const auto lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), R"({"response":{"status":true}})"), 2) << "each answer is logged";
}

TEST_F(DiamondScriptTest, AFailedTransferIsReportedAsSomethingWentWrong)
{
    Engine::LogCapture log;
    DiamondScript::Instance->OnAddDiamondProcessed("connection refused", false);
    EXPECT_TRUE(log.Contains("Something went wrong"));
}

} // namespace
