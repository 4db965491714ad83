/*
 * Registers the component as the shared instance and shows or hides its panel, doing nothing when
 * the scene set none.
 */
#include "lobby/SupportScript.h"

namespace LobbyScripts {

void SupportScript::Awake() { Instance.Set(this); }

void SupportScript::OnDestroy() { Instance.ClearIf(this); }

void SupportScript::ShowSupportUI()
{
    if (SupportPanel != nullptr)
        SupportPanel->SetActive(true);
}

void SupportScript::CloseSupportUI()
{
    if (SupportPanel != nullptr)
        SupportPanel->SetActive(false);
}

} // namespace LobbyScripts
