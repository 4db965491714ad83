/*
 * Opens and closes the agent panel by switching SafePanel active, while the Instance slot makes
 * this component reachable.
 */
#include "lobby/AgentScript.h"

namespace LobbyScripts {

void AgentScript::Awake() { Instance.Set(this); }

void AgentScript::OnDestroy() { Instance.ClearIf(this); }

void AgentScript::ShowDiamondUI()
{
    if (SafePanel != nullptr)
        SafePanel->SetActive(true);
}

void AgentScript::CloseAgentUI()
{
    if (SafePanel != nullptr)
        SafePanel->SetActive(false);
}

} // namespace LobbyScripts
