/*
 * Registers itself as the shared instance and shows or hides one panel, doing nothing when none is
 * set.
 */
#include "lobby/MailScript.h"

namespace LobbyScripts {

void MailScript::Awake() { Instance.Set(this); }

void MailScript::OnDestroy() { Instance.ClearIf(this); }

void MailScript::ShowMailUI()
{
    if (MailPanel != nullptr)
        MailPanel->SetActive(true);
}

void MailScript::CloseMailUI()
{
    if (MailPanel != nullptr)
        MailPanel->SetActive(false);
}

} // namespace LobbyScripts
