/*
 * Stores two tokens, a socket URL and a user name in the in-memory preferences, dumps the state of
 * a new runtime and checks which values come out masked.
 */
#include "frontend/headless/StateDump.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/PrefKeys.h"

namespace {

using Engine::PlayerPrefs;

// The dump shows that a credential is there, never what it is.
TEST(StateDump, ShowsThePlayersCredentialsMasked)
{
    PlayerPrefs::UseMemory();
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    PlayerPrefs::SetString(PrefKeys::SessionToken, "NDI.1800000000.secret-session");
    PlayerPrefs::SetString(PrefKeys::SocketToken, "NDI.1800000000.secret-socket");
    PlayerPrefs::SetString(PrefKeys::socketurl,
                           "ws://h:3000/socket.io/?EIO=3&token=cDE.1.secret-url&transport=websocket");
    PlayerPrefs::SetString(PrefKeys::username, "Asha");
    const auto prefs = Frontend::DumpState(runtime).at("prefs").as_object();
    // Returns a string of its own, so that the comparisons don't depend on the JSON's storage.
    auto value = [&](std::string_view key) { return std::string(prefs.at(key).at("value").as_string()); };
    EXPECT_EQ(value(PrefKeys::SessionToken), "***");
    EXPECT_EQ(value(PrefKeys::SocketToken), "***");
    // Only the token's value is replaced. The host, the path and the parameters on both sides of
    // it stay readable.
    EXPECT_EQ(value(PrefKeys::socketurl), "ws://h:3000/socket.io/?EIO=3&token=***&transport=websocket");
    EXPECT_EQ(value(PrefKeys::username), "Asha");
    PlayerPrefs::UseMemory();
}

} // namespace
