#pragma once
// The table's word on the betting phase, so that a player always knows
// whether a chip counts: "Place your bets!" when the table opens, "Betting
// closed" when it closes, and an answer to every tap on a spot while the
// table is closed. The phase is read from the spots' touch areas (the table
// is open while any of them is on), so nothing of the round's bookkeeping
// changes. When the next round opens it also takes the last result's panels
// off the table, so that they never cover the new countdown.
//
// The component sits on the table object beside its touch handler and
// hears the same presses. Every wait is a time stamp checked in Update: an
// idle frame allocates nothing. Main thread only.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Vector.h"
#include "engine/core/ui/Forward.h"

namespace Zorel::UI {

class RoundBanner : public Engine::Component {
public:
    static inline Engine::InstanceSlot<RoundBanner> Instance{"RoundBanner"};

    // ---- Set by the scene.
    // The banner (hidden) and its text.
    Engine::GameObject* roundBanner = nullptr;
    Engine::UI::Text* roundBannerText = nullptr;
    // The "wait for the next round" notice: while it shows, a tap pulses it
    // instead of raising a second message beside it.
    Engine::GameObject* waitNotice = nullptr;
    // Hidden when a round opens (the result panel, the win pop-up).
    std::vector<Engine::GameObject*> resultPanels;

    void Awake() override;
    void OnDestroy() override;
    // Takes the phase as it is, without announcing it.
    void Start() override;
    // Announces a change of phase; hides the banner when its time is up and
    // runs the notice's pulse.
    void Update() override;
    // A press on the table: a tap on a spot that is switched off is told why
    // it did not count.
    void OnPointerDown() override;

    // Shows `message` on the banner for `seconds` of game time.
    void Show(std::string_view message, double seconds);
    // True while any spot of the table takes chips.
    static bool TableOpen();

    static constexpr std::string_view openText = "Place your bets!";
    static constexpr std::string_view closedText = "Betting closed";
    static constexpr std::string_view tapClosedText = "Betting is closed\nWait for the next round";
    static constexpr double openSeconds = 1.6;
    static constexpr double closedSeconds = 2.0;
    static constexpr double tapSeconds = 1.6;
    static constexpr double pulseSeconds = 0.5;

private:
    bool OnClosedSpot(Engine::Vector2 world) const;
    void Pulse(double now);

    bool wasOpen = false;
    double hideAt = -1;
    double pulseStartedAt = -1;
};

} // namespace Zorel::UI
