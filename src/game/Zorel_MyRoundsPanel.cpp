/*
 * Lists the rounds this device has recorded for the current player. Opening the panel and, while
 * it is open, each new record lead to Render, which fetches the rows again and updates the empty
 * notice, the count line and the list from them.
 */
#include "game/Zorel_MyRoundsPanel.h"

#include <string>

#include "engine/core/ui/ListView.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_RoundRecorder.h"
#include "state/PrefKeys.h"

namespace Zorel::Gameplay {

void Zorel_MyRoundsPanel::Awake() { Instance.Set(this); }

void Zorel_MyRoundsPanel::OnDestroy() { Instance.ClearIf(this); }

void Zorel_MyRoundsPanel::Start()
{
    // If no recorder is registered at this point, nothing is subscribed and the list is refreshed
    // only on opening.
    if (auto* recorder = Zorel_RoundRecorder::Instance.Get())
        recorder->onRecorded += Engine::Bind(this, &Zorel_MyRoundsPanel::OnRecorded);
}

void Zorel_MyRoundsPanel::OpenMyRounds()
{
    // Position 1 is the top of the scroll area, so the newest rounds are in view on each opening.
    if (myRoundsScroll != nullptr)
        myRoundsScroll->verticalNormalizedPosition = 1.0f;
    if (MyRoundsPanel != nullptr)
        MyRoundsPanel->SetActive(true);
    Render();
}

void Zorel_MyRoundsPanel::CloseMyRounds()
{
    if (MyRoundsPanel != nullptr)
        MyRoundsPanel->SetActive(false);
}

void Zorel_MyRoundsPanel::OnRecorded()
{
    // While closed, new records are skipped; OpenMyRounds renders afresh.
    if (MyRoundsPanel != nullptr && MyRoundsPanel->activeSelf())
        Render();
}

void Zorel_MyRoundsPanel::Render()
{
    auto* recorder = Zorel_RoundRecorder::Instance.Get();
    // Read by user id on each redraw, so a change of player shows that player's rounds. Without a
    // recorder the rows are empty and the notice appears.
    rows = recorder != nullptr ? recorder->Rounds().Of(Engine::PlayerPrefs::GetString(PrefKeys::userId))
                               : std::vector<MyRound>{};
    if (myRoundsEmpty != nullptr)
        myRoundsEmpty->SetActive(rows.empty());
    if (myRoundsCount != nullptr) {
        myRoundsCount->text = rows.empty() ? std::string()
                                           : std::to_string(rows.size()) + (rows.size() == 1 ? " round" : " rounds") +
                                                 " on this device, newest first (up to " +
                                                 std::to_string(MyRounds::kKeptPerPlayer) + " kept)";
    }
    if (myRoundsList != nullptr) {
        // The item count follows the new rows before the refresh, so the list does not redraw with
        // the old length.
        myRoundsList->SetItemCount(static_cast<int>(rows.size()));
        myRoundsList->Refresh();
    }
}

} // namespace Zorel::Gameplay
