#pragma once
// Who opened the game screen in this run: the host application (the launch
// extras the process was started with) or the lobby's Play button. The game
// screen's exit goes back to whoever opened it: the lobby when it did,
// otherwise the application closes. Kept in memory for the run of the
// process, like UserDetail. Main thread only.

class GameOrigin {
public:
    // True from the lobby's Play until the game returns to the lobby.
    static bool OpenedFromLobby() { return fromLobby; }
    static void SetOpenedFromLobby(bool value) { fromLobby = value; }

private:
    static inline bool fromLobby = false;
};
