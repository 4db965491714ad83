#pragma once
// The table's motion, for the eye only: a chip flies from the rack to the
// spot it was placed on, and the winning spot (or the spots of a winning
// group) lights while the round's result is shown, and the result panel
// waits until the needle has reached the drawn item. It also puts a note in
// the history strip while the strip has no result to show. It reads what
// the betting table and the result handler already hold (the live totals,
// the result panel, the win number) and changes none of it: the bet logic
// and the result sequence do not know it is there.
//
// Idle frames allocate nothing; each flight is a routine of this component
// and its chip object ends with it. Main thread only.

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/core/ui/Forward.h"
#include "net/socket/GameEnums.h"

namespace Zorel::UI {

class TableMotion : public Engine::Component {
public:
    // ---- Set by the scene.
    // The eight spots in Spots order, and one hidden highlight on each.
    std::vector<Engine::GameObject*> spots;
    std::vector<Engine::GameObject*> WinningTile;
    // The five chip buttons in value order (10 ... 10000): where flights start.
    std::vector<Engine::GameObject*> chipButtons;
    // Flying chips are made under this object (drawn above the table).
    Engine::GameObject* flightLayer = nullptr;
    // Shown while no slot of the history strip shows a result.
    Engine::GameObject* historyEmptyText = nullptr;
    // The result panel's group: the panel comes in once the needle has
    // reached the drawn item, so that the wheel's answer is seen first.
    Engine::UI::CanvasGroup* resultPanelFade = nullptr;

    // Takes the totals as they are, so that nothing flies for them.
    void Start() override;
    // Starts a flight for each item whose total grew, follows the result
    // panel for the highlight and the strip for its note.
    void Update() override;

    // Routine: `chip` moves from `from` to `to` (world points) in
    // flightSeconds, easing out, and is destroyed on arrival.
    Engine::Routine Fly(Engine::GameObject* chip, Engine::Vector3 from, Engine::Vector3 to);
    // The spots a win number lights: its own, or the four of its group.
    static std::array<bool, Zorel::Utility::kBetSpotCount> LitSpots(int winNo);

    static constexpr double flightSeconds = 0.35;
    // The result panel is clear for this long, then fades in.
    static constexpr double resultHoldSeconds = 1.6;
    static constexpr double resultFadeSeconds = 0.3;

private:
    void FollowTotals();
    void FollowResult();
    void FollowHistory();
    void Launch(size_t spot);

    std::array<int, Zorel::Utility::kBetSpotCount> lastTotals{};
    bool resultShown = false;
    double resultShownAt = -1;
    int flights = 0;
};

} // namespace Zorel::UI
