#pragma once
// Every preference key the client uses, with its stored type. Keys are
// case-sensitive: "GameId" (the launch extra) and "gameId" (the balance
// answer) are two keys.

#include <array>
#include <string_view>

namespace PrefKeys {

// ---- Launch and game identity (all strings) ---------------------------------
inline constexpr std::string_view userId = "userId";
inline constexpr std::string_view GameId = "GameId";
inline constexpr std::string_view socketurl = "socketurl";
// Text as the balance service sent it (launch); a float after a balance
// refresh on the game screen. The launch writes the text again first.
inline constexpr std::string_view currentBalance = "currentBalance";
inline constexpr std::string_view gameId = "gameId";
inline constexpr std::string_view GameIdSaved = "GameIdSaved";
inline constexpr std::string_view storeId = "storeId";
inline constexpr std::string_view name = "name";

// ---- Round recovery on the game screen --------------------------------------
inline constexpr std::string_view RoundNumber = "RoundNumber";         // int
inline constexpr std::string_view isBetPlaced = "isBetPlaced";         // int flag
inline constexpr std::string_view isBetSentServer = "isBetSentServer"; // int flag
inline constexpr std::string_view isReconnect = "isReconnect";         // int flag
inline constexpr std::string_view CarrotBets = "CarrotBets";           // int, and the seven below
inline constexpr std::string_view PapayaBets = "PapayaBets";
inline constexpr std::string_view CabbageBets = "CabbageBets";
inline constexpr std::string_view TomatoBets = "TomatoBets";
inline constexpr std::string_view RollBets = "RollBets";
inline constexpr std::string_view HotDogBets = "HotDogBets";
inline constexpr std::string_view PizzaBets = "PizzaBets";
inline constexpr std::string_view ChickenBets = "ChickenBets";
inline constexpr std::string_view TotalBetServer = "TotalBetServer"; // int
inline constexpr std::string_view nowcoins = "nowcoins";             // float
// The chip the player last selected, in coins, so a reload keeps it.
inline constexpr std::string_view SelectedChip = "SelectedChip"; // int

// The eight per-item bet keys in the order of the bet items (carrot 0 ...
// chicken 7).
inline constexpr std::array<std::string_view, 8> ItemBets = {
    CarrotBets, PapayaBets, CabbageBets, TomatoBets, RollBets, HotDogBets, PizzaBets, ChickenBets,
};

// ---- Lobby (strings, except "balance") ------------------------------------------
inline constexpr std::string_view email = "email";
inline constexpr std::string_view username = "username";
inline constexpr std::string_view balance = "balance"; // float
inline constexpr std::string_view MobileNum = "MobileNum";
inline constexpr std::string_view GuestData = "GuestData";
inline constexpr std::string_view _upiActualName = "_upiActualName";
inline constexpr std::string_view _upiAddress = "_upiAddress";
inline constexpr std::string_view _upiConfirmAddress = "_upiConfirmAddress";
inline constexpr std::string_view _bankActualName = "_bankActualName";
inline constexpr std::string_view _bankIFSCCode = "_bankIFSCCode";
inline constexpr std::string_view _bankAccountNumber = "_bankAccountNumber";
// The signed-in player's identity (JSON, no secret), so that a player who
// did not log out starts at home on the next run. Deleted by both log-outs.
inline constexpr std::string_view SignedInUser = "SignedInUser";
// The signed-in player's credentials (secrets, see IsSecret): the session
// token of the web services and the account server, and the game socket's
// credential with its expiry (decimal seconds since the Unix epoch).
inline constexpr std::string_view SessionToken = "SessionToken";
inline constexpr std::string_view SocketToken = "SocketToken";
inline constexpr std::string_view SocketTokenExpires = "SocketTokenExpires";

// Settings keys start with this; a log-out from the sign-in panel keeps them.
inline constexpr std::string_view SettingsPrefix = "Murvelox_";

// ---- Settings (text, written and read only through UtilityModel) ------------------
inline constexpr std::string_view Murvelox_Music = "Murvelox_Music";
inline constexpr std::string_view Murvelox_Sound = "Murvelox_Sound";
inline constexpr std::string_view Murvelox_Vibration = "Murvelox_Vibration";
inline constexpr std::string_view Murvelox_Graphics = "Murvelox_Graphics";
inline constexpr std::string_view Murvelox_GameControl = "Murvelox_GameControl";

// Keys whose values are secrets: never logged, never shown (the state dump
// masks them).
inline constexpr std::array<std::string_view, 2> Secrets = {SessionToken, SocketToken};
constexpr bool IsSecret(std::string_view key)
{
    for (auto secret : Secrets) {
        if (key == secret)
            return true;
    }
    return false;
}

} // namespace PrefKeys
