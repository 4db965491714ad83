#pragma once
// The player's settings: music, sound effects, vibration, graphics quality
// and control scheme, each kept as text under its own key. Writes delete the
// key first, so a toggle never leaves a value of another type behind, and
// always store a text that reads back. Main thread only.

#include <string_view>

#include "state/GameControlMode.h"
#include "state/GraphicsMode.h"
#include "state/PrefKeys.h"

class UtilityModel {
public:
    // Defaults when a setting was never written.
    static constexpr bool Is_Music = false;    // music not muted
    static constexpr bool Is_Sound = false;    // sound effects off
    static constexpr bool Is_Vibration = true; // vibration on
    static constexpr GraphicsMode GameGraphics = GraphicsMode::Medium;
    static constexpr GameControlMode GameControl = GameControlMode::Touch;

    static constexpr std::string_view Key_Music = PrefKeys::Murvelox_Music;
    static constexpr std::string_view Key_Sound = PrefKeys::Murvelox_Sound;
    static constexpr std::string_view Key_Vibration = PrefKeys::Murvelox_Vibration;
    static constexpr std::string_view Key_Graphics = PrefKeys::Murvelox_Graphics;
    static constexpr std::string_view Key_GameControl = PrefKeys::Murvelox_GameControl;

    // Store "true" or "false".
    static void SetMusic(bool _set);
    static void SetSound(bool _set);
    static void SetVibration(bool _set);
    // The stored setting, or its default. Throw DravenuPlugin::ParseError
    // when the key holds a text that is not a boolean.
    static bool GetMusic();
    static bool GetSound();
    static bool GetVibration();

    // Store the value's name ("Medium", "Touch").
    static void SetGameGraphics(GraphicsMode _set);
    static void SetGameControl(GameControlMode _set);
    // The stored setting, or its default. Throw DravenuPlugin::ParseError
    // when the key holds a text that names no value.
    static GraphicsMode GetGameGraphics();
    static GameControlMode GetGameControl();
};
