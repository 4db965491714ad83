#pragma once
// The sound actions the lobby's panels share, each through the current
// UtilitySound when the scene has one. Without one the setting still
// changes (it is stored either way) and the missing channel is logged, so
// a panel never stops working for want of a sound service. Main thread.

namespace DravenuPlugin {

class SoundControls {
public:
    static void ButtonClick();
    static void ToggleSound();
    static void ToggleMusic();
};

} // namespace DravenuPlugin
