#pragma once
// The sound settings as the lobby's sound components read them. A stored
// value that is not a boolean (a damaged store, or one written by something
// else) reads as the setting's default and is logged once, so the sound
// service, the settings panel and the toggles keep working; the next toggle
// stores a good value again. Main thread only.

namespace DravenuPlugin {

class SoundSettings {
public:
    // Music muted (UtilityModel::GetMusic), or its default.
    static bool Music();
    // Sound effects on (UtilityModel::GetSound), or its default.
    static bool Sound();
    // Vibration on (UtilityModel::GetVibration), or its default.
    static bool Vibration();
};

} // namespace DravenuPlugin
