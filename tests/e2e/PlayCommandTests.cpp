// `zorel play`: the backend inside the same process, the client wired to
// it, and a clean exit on request.

#include <gtest/gtest.h>

#include "e2e/ControlledClient.h"
#include "e2e/ScratchFolder.h"

namespace E2e {
namespace {

TEST(PlayCommand, ReachesTheRunningRoundAndQuitsWithStatusZero)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    ControlledClient play({"play", "--headless", "--control", "--data-dir", folder.Path("data")});
    ASSERT_TRUE(play.Started());
    ASSERT_TRUE(play.WaitForLine(R"({"scene":{"index":1,"name":"Zorel"}})", 30)) << play.Tail();
    // Joined: the embedded backend answered the registration with the round,
    // which the join check stored.
    auto state = play.WaitForState(
        [](const ClientState& s) { return s.SceneIndex() == 1 && s.PrefInt("RoundNumber").value_or(0) >= 1; }, 30);
    ASSERT_TRUE(state) << play.Tail();
    EXPECT_EQ(state->PrefString("userId"), "demo");
    // Launched as a host application launches it: the socket URL carries the player's credential.
    const auto socketUrl = state->PrefString("socketurl");
    ASSERT_TRUE(socketUrl);
    EXPECT_NE(socketUrl->find("&token="), std::string::npos) << *socketUrl;
    // The server answers a refused registration only: there was none.
    for (const auto& line : play.Lines())
        EXPECT_EQ(line.find("OnRegisterPlayer "), std::string::npos) << line;
    EXPECT_EQ(state->Text("balanceTxt"), "10000");

    play.Quit();
    EXPECT_EQ(play.Wait(20), 0) << play.Tail();
    EXPECT_TRUE(play.Errors().empty()) << play.Errors().front();
}

} // namespace
} // namespace E2e
