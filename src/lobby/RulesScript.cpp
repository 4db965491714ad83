/*
 * Shows and hides the rules panel; the scroll position is reset before the panel appears, so no
 * earlier reading position is seen.
 */
#include "lobby/RulesScript.h"

namespace LobbyScripts {

void RulesScript::Awake() { Instance.Set(this); }

void RulesScript::OnDestroy() { Instance.ClearIf(this); }

void RulesScript::ShowRulesUI()
{
    if (scrollbar != nullptr)
        scrollbar->verticalNormalizedPosition = 1.0f;
    if (RulesPanel != nullptr)
        RulesPanel->SetActive(true);
}

void RulesScript::CloseRulesUI()
{
    if (RulesPanel != nullptr)
        RulesPanel->SetActive(false);
}

} // namespace LobbyScripts
