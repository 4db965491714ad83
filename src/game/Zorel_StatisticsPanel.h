#pragma once
// The statistics panel: a bar per win number over the last 10, 50 or 100
// rounds this client has seen, with its count and share, how many rounds
// ago it last came up, and the current streaks. It reads
// Zorel_RoundRecorder; the bars are scaled so the most frequent one is
// full. Main thread only.

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Forward.h"

namespace Zorel::Gameplay {

class Zorel_StatisticsPanel : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_StatisticsPanel> Instance{"Zorel_StatisticsPanel"};
    // The windows offered, in tab order.
    static constexpr std::array<int, 3> kWindows = {10, 50, 100};

    // ---- Set by the scene.
    Engine::GameObject* StatisticsPanel = nullptr;
    Engine::UI::Text* statisticsBasis = nullptr;
    Engine::UI::Text* statisticsStreaks = nullptr;
    // Per win number 0..9: the bar (a filled image), its count and share,
    // and the rounds since it last came up.
    std::vector<Engine::UI::Image*> statBars;
    std::vector<Engine::UI::Text*> statCounts;
    std::vector<Engine::UI::Text*> statSince;
    // The tab pictures, in kWindows order.
    std::vector<Engine::UI::Image*> windowTabs;

    void Awake() override;
    void OnDestroy() override;
    // Follows the recorder while the panel is open.
    void Start() override;

    // ---- Buttons.
    void OpenStatistics();
    void CloseStatistics();
    // Counts over the last `rounds` rounds: 10, 50 or 100; others change nothing.
    void ShowWindow(int rounds);

    int Window() const { return window; }

private:
    void OnRecorded();
    void Render();

    int window = 50;
};

} // namespace Zorel::Gameplay
