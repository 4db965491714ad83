#pragma once
// Where the player sees the draw checks: a badge on the result panel
// ("verified" or, plainly, "NOT verified"), a mark on each history slot of a
// checked round, and a panel with the commitment, the revealed seed, the
// draw worked out step by step and how to repeat it by hand. Rounds that
// were not checked (no commitment seen) carry no badge and no mark.
//
// It reads Zorel_RoundRecorder and changes nothing the round play uses.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Forward.h"
#include "game/DrawVerifier.h"

namespace Zorel::Gameplay {

class Zorel_DrawCheckPanel : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_DrawCheckPanel> Instance{"Zorel_DrawCheckPanel"};
    // How many recent rounds the panel offers to pick from.
    static constexpr size_t kPickableChecks = 6;

    // ---- Set by the scene.
    Engine::GameObject* DrawCheckPanel = nullptr;
    Engine::UI::Text* drawCheckSummary = nullptr;
    Engine::UI::Text* drawCheckRound = nullptr;
    Engine::UI::Text* drawCheckVerdict = nullptr;
    Engine::UI::Text* drawCheckCommitment = nullptr;
    Engine::UI::Text* drawCheckSeed = nullptr;
    Engine::UI::Text* drawCheckDraw = nullptr;
    Engine::UI::Text* drawCheckReason = nullptr;
    // The part with the details, hidden while there is no check to show.
    Engine::GameObject* drawCheckDetails = nullptr;
    // The round picker: buttons ShowCheck/0 (newest) ... and their labels.
    std::vector<Engine::GameObject*> checkButtons;
    std::vector<Engine::UI::Text*> checkButtonTexts;
    // The badge on the result panel and its text.
    Engine::GameObject* drawCheckBadge = nullptr;
    Engine::UI::Text* drawCheckBadgeText = nullptr;
    // One mark per history slot, slot 0 (newest) first.
    std::vector<Engine::UI::Image*> drawMarks;

    void Awake() override;
    void OnDestroy() override;
    // Listens to the recorder; hides the badge and the marks.
    void Start() override;

    // ---- Buttons.
    // Shows the panel with the newest check.
    void OpenDrawCheck();
    void CloseDrawCheck();
    // Shows check `index` of the picker (0 = newest); out of range: nothing.
    void ShowCheck(int index);

    // The round the history strip's slot 0 shows, as far as known (0: none).
    int64_t StripNewestRound() const { return stripNewestRound; }

private:
    void OnResult(int64_t round);
    void OnJoined();
    void OnRecorded();
    Engine::Routine MarkStripAfter(double seconds, int64_t newestRound);
    void ShowBadge(int64_t round);
    void ShowMarks();
    void Render();
    std::vector<DrawCheck> RecentChecks() const;

    int64_t stripNewestRound = 0;
    size_t selected = 0;
};

} // namespace Zorel::Gameplay
