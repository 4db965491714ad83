#pragma once
// Event names of the game socket. Compile-time constants, so no
// static-initialisation order applies to them; the fields keep the order of
// the event table.

namespace Zorel::Utility {

struct Events {
    static constexpr const char* OnChipMove = "OnChipMove";
    static constexpr const char* OnTest = "test";
    static constexpr const char* OnPlayerExit = "OnPlayerExit";
    static constexpr const char* OnJoinRoom = "OnJoinRoom";
    static constexpr const char* OnTimeUp = "OnTimeUp";
    static constexpr const char* OnWait = "OnWait";
    static constexpr const char* OnTimerStart = "OnTimerStart";
    static constexpr const char* OnDrawCompleted = "OnDrawCompleted";
    static constexpr const char* OnGameStart = "OnGameStart";
    static constexpr const char* OnAddNewPlayer = "OnAddNewPlayer";
    static constexpr const char* OnCurrentTimer = "OnCurrentTimer";
    static constexpr const char* RegisterPlayer = "RegisterPlayer";
    static constexpr const char* OnBetsPlaced = "OnBetsPlaced";
    static constexpr const char* OnWinNo = "OnWinNo";
    static constexpr const char* OnWinNoJungle = "OnWinNoJungle";
    static constexpr const char* OnBotsData = "OnBotsData";
    static constexpr const char* OnPlayerWin = "OnPlayerWin";
    static constexpr const char* onleaveRoom = "onleaveRoom";
    static constexpr const char* OnHistoryRecord = "OnHistoryRecord";
    static constexpr const char* userDailyWin = "userDailyWin";
    static constexpr const char* userWinAmount = "userWinAmount";
    static constexpr const char* topWinner = "topWinner";
    static constexpr const char* topWinnerJungle = "topWinnerJungle";
    static constexpr const char* winnerList = "winnerList";
};

} // namespace Zorel::Utility

namespace LobbyScripts::Utility {

// The lobby's own table; no socket call uses it.
struct Events {
    static constexpr const char* OnUploadImage = "OnUploadImage";
};

} // namespace LobbyScripts::Utility
