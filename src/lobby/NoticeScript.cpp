/*
 * Shows and hides one panel on request; a panel the scene left unset makes both calls do nothing.
 */
#include "lobby/NoticeScript.h"

namespace LobbyScripts {

void NoticeScript::Awake() { Instance.Set(this); }

void NoticeScript::OnDestroy() { Instance.ClearIf(this); }

void NoticeScript::ShowNoticeUI()
{
    if (NoticePanel != nullptr)
        NoticePanel->SetActive(true);
}

void NoticeScript::CloseNoticeUI()
{
    if (NoticePanel != nullptr)
        NoticePanel->SetActive(false);
}

} // namespace LobbyScripts
