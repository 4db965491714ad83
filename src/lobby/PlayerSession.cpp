/*
 * Keeps one player's identity in step across the UserDetail globals, a small static record for the
 * fields UserDetail lacks, and the preferences that outlive the run. Signing in and restoring fill
 * the first two through the same helper. Later changes to the identity update memory first, then
 * store the whole identity again. Signing out clears memory, credentials and preferences together.
 */
#include "lobby/PlayerSession.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/HomeScript.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

using Engine::PlayerPrefs;

namespace {

// The identity fields UserDetail has no place for, and whose they are:
// UserDetail may be changed by others (tests, the older sign-ins).
struct Extras {
    int32_t owner = 0;
    std::string userId;
    std::string profilePic;
    bool guest = false;
};

Extras& CurrentExtras()
{
    static Extras extras;
    return extras;
}

// Balances can arrive as 64-bit figures but are held in 32 bits: -5 becomes 0, and 3,000,000,000
// becomes 2,147,483,647 instead of wrapping to a negative number.
int32_t Clamp(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

void Fill(const SignedInUser& player)
{
    UserDetail::UserId = player.user_id;
    UserDetail::ID = player.id;
    UserDetail::Name = player.name;
    UserDetail::ProfileId = player.profile_id;
    UserDetail::refer_id = player.refer_id;
    UserDetail::MobileNo = player.mobile_number;
    CurrentExtras() = Extras{player.user_id, player.userId, player.profile_pic, player.guest};
}

// Reads the balance back from the preferences, so a caller must store the new figure first.
void ShowHomeBalance()
{
    if (auto* home = HomeScript::Instance.Get(); home != nullptr && home->Balance != nullptr)
        home->Balance->text = Engine::FormatGeneral(PlayerPrefs::GetFloat(PrefKeys::balance));
}

} // namespace

bool PlayerSession::SignIn(const SignedInUser& player, int32_t balance, int32_t safe,
                           const std::optional<SessionCredential::Tokens>& tokens)
{
    // Checked before anything is written, so a refused answer leaves the current player,
    // credentials and preferences as they were.
    if (player.user_id <= 0) {
        Engine::Log::Line("PlayerSession: the sign-in answer names no web-services player");
        return false;
    }
    Fill(player);
    UserDetail::Balance = std::max(balance, 0);
    UserDetail::Safechip = std::max(safe, 0);
    PlayerPrefs::SetString(PrefKeys::username, player.name);
    // A float holds every whole number only up to 16,777,216, so a larger balance may be rounded.
    // 2,147,483,647 is stored as 2,147,483,648, which Clamp in Restore brings back into range.
    PlayerPrefs::SetFloat(PrefKeys::balance, static_cast<float>(UserDetail::Balance));
    if (tokens)
        SessionCredential::Keep(*tokens);
    Keep(player);
    PlayerPrefs::Save();
    return true;
}

bool PlayerSession::Restore()
{
    const std::string stored = PlayerPrefs::GetString(PrefKeys::SignedInUser);
    if (stored.empty())
        return false;
    std::string error;
    auto player = Engine::Json::Read<SignedInUser>(stored, Engine::Json::ReadMode::Plain, &error);
    if (!player || player->user_id <= 0) {
        Engine::Log::Line("PlayerSession: the stored player does not read; signing in again: " + error);
        // Dropped so that the next run does not fail on the same text again.
        PlayerPrefs::DeleteKey(PrefKeys::SignedInUser);
        return false;
    }
    Fill(*player);
    // Until the server answers, the figures of the last run.
    UserDetail::Balance = Clamp(static_cast<int64_t>(PlayerPrefs::GetFloat(PrefKeys::balance)));
    return true;
}

bool PlayerSession::IsSignedIn() { return UserDetail::UserId > 0; }

std::optional<SignedInUser> PlayerSession::Current()
{
    if (!IsSignedIn())
        return std::nullopt;
    Extras& extras = CurrentExtras();
    // Extras filled for player 12 must not be attached to player 15: once UserDetail names another
    // id, they are emptied and owned by that id.
    if (extras.owner != UserDetail::UserId)
        extras = Extras{UserDetail::UserId, {}, {}, false};
    // The game knows accounts and guests by their decimal id unless the
    // server named another user id.
    const std::string userId = extras.userId.empty() ? std::to_string(UserDetail::UserId) : extras.userId;
    return SignedInUser{UserDetail::UserId,   UserDetail::ID,        userId,
                        UserDetail::Name,     UserDetail::ProfileId, UserDetail::refer_id,
                        UserDetail::MobileNo, extras.profilePic,     extras.guest};
}

void PlayerSession::SetBalances(int64_t balance, int64_t safe)
{
    UserDetail::Balance = Clamp(balance);
    // Any negative safe, not just -1, leaves the amount alone, while 0 does set it to zero.
    if (safe >= 0)
        UserDetail::Safechip = Clamp(safe);
    // Kept where the home screen reads it, so its next refresh agrees.
    PlayerPrefs::SetFloat(PrefKeys::balance, static_cast<float>(UserDetail::Balance));
    ShowHomeBalance();
}

void PlayerSession::SetName(const std::string& name)
{
    UserDetail::Name = name;
    PlayerPrefs::SetString(PrefKeys::username, name);
    // Current builds the identity from UserDetail, so the name has to be set there before this
    // call. With nobody signed in, no identity is stored.
    if (auto player = Current())
        Keep(*player);
    if (auto* home = HomeScript::Instance.Get(); home != nullptr && home->NameTxt != nullptr)
        home->NameTxt->text = name;
}

void PlayerSession::SetAvatar(int profileId)
{
    UserDetail::ProfileId = profileId;
    if (auto player = Current())
        Keep(*player);
}

void PlayerSession::SetPicture(const std::string& url)
{
    // Current runs first because it may reset the extras for a new owner, which would wipe a
    // picture set earlier. It returns a copy, so the address goes into both the extras and that
    // copy.
    auto player = Current();
    if (!player)
        return;
    CurrentExtras().profilePic = url;
    player->profile_pic = url;
    Keep(*player);
}

void PlayerSession::SignOut()
{
    UserDetail::Clear();
    CurrentExtras() = {};
    SessionCredential::Forget();
    // Every key but the settings: the next player starts clean, on this
    // device's sound choices.
    for (const auto& entry : PlayerPrefs::Snapshot()) {
        if (!entry.key.starts_with(PrefKeys::SettingsPrefix))
            PlayerPrefs::DeleteKey(entry.key);
    }
    PlayerPrefs::Save();
}

void PlayerSession::SignOutEverything()
{
    UserDetail::Clear();
    CurrentExtras() = {};
    SessionCredential::Forget();
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
}

void PlayerSession::Keep(const SignedInUser& player)
{
    // Replaces the whole stored text, so `player` has to be complete: a field left empty here is
    // empty after the next Restore.
    PlayerPrefs::SetString(PrefKeys::SignedInUser, Engine::Json::Write(player));
}

} // namespace LobbyScripts
