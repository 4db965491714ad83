/*
 * Shows and hides the help overlay; both calls do nothing when the scene has set no panel.
 */
#include "game/Zorel_HelpPanel.h"

namespace Zorel::Gameplay {

void Zorel_HelpPanel::Awake() { Instance.Set(this); }

void Zorel_HelpPanel::OnDestroy() { Instance.ClearIf(this); }

void Zorel_HelpPanel::OpenHelp()
{
    if (HelpPanel != nullptr)
        HelpPanel->SetActive(true);
}

void Zorel_HelpPanel::CloseHelp()
{
    if (HelpPanel != nullptr)
        HelpPanel->SetActive(false);
}

} // namespace Zorel::Gameplay
