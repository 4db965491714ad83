#pragma once
// The lobby's signed-in player as one identity: the web-services id every
// wallet screen sends as `user_id`, the game's user id the Play button
// launches with, the name, avatar, referral code, mobile number and picture,
// and the balances the servers last reported. An accepted sign-in (account
// or guest) fills UserDetail and the lobby keys from the server's answer and
// keeps the identity (never a password) under "SignedInUser", so a player
// who did not log out comes back at home on the next run. Both log-outs
// forget all of it. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include <boost/describe/class.hpp>

#include "lobby/net/SessionCredential.h"

namespace LobbyScripts {

// The identity as stored under "SignedInUser" (JSON, keys as named here).
struct SignedInUser {
    // The web-services id (UserDetail.UserId); 0 = none.
    int user_id = 0;
    // The id as shown (UserDetail.ID).
    std::string id;
    // The game's user id, for the launch extra "userId".
    std::string userId;
    std::string name;
    int profile_id = 0;
    std::string refer_id;
    std::string mobile_number;
    // The player's picture address; "" when none.
    std::string profile_pic;
    bool guest = false;
    BOOST_DESCRIBE_CLASS(SignedInUser, (),
                         (user_id, id, userId, name, profile_id, refer_id, mobile_number, profile_pic, guest), (), ())
};

class PlayerSession {
public:
    // Takes `player` as the signed-in player: UserDetail's identity and
    // balances, "username" and "balance", the stored identity and, from a
    // sign-in answer, the player's credentials (which replace any earlier
    // player's; none keeps those kept, for a refresh of the same player).
    // An identity without a web-services id is refused (false, nothing kept).
    static bool SignIn(const SignedInUser& player, int32_t balance, int32_t safe,
                       const std::optional<SessionCredential::Tokens>& tokens = std::nullopt);
    // Fills UserDetail from the stored identity and the stored "balance";
    // false when there is none. An unreadable one is forgotten.
    static bool Restore();
    // True while UserDetail names a web-services player.
    static bool IsSignedIn();
    // The current identity; none when nobody is signed in.
    static std::optional<SignedInUser> Current();

    // The servers' figures after a money move: UserDetail, "balance" and
    // the home screen's balance text. A safe of -1 leaves the safe as it is.
    static void SetBalances(int64_t balance, int64_t safe = -1);
    // A new name or picture the server accepted, kept for the next run too.
    static void SetName(const std::string& name);
    static void SetAvatar(int profileId);
    static void SetPicture(const std::string& url);

    // Forgets the player: UserDetail and every preference except the
    // settings (the sign-in panel's log-out).
    static void SignOut();
    // Forgets the player and every preference, settings included (the home
    // screen's log-out).
    static void SignOutEverything();

private:
    static void Keep(const SignedInUser& player);
};

} // namespace LobbyScripts
