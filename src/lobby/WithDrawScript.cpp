#include "lobby/WithDrawScript.h"

#include "device/PanelUi.h"
#include "lobby/WithdrawPanelScript.h"

namespace LobbyScripts {

void WithDrawScript::Awake() { Instance.Set(this); }

void WithDrawScript::OnDestroy() { Instance.ClearIf(this); }

void WithDrawScript::ShowWithDrawUI()
{
    PanelUi::Show(WithDrawPanel, true);
    // The payout accounts saved at the server, not those of an earlier
    // visit (or an earlier player).
    if (auto* panel = WithdrawPanelScript::Instance.Get())
        panel->ShowSavedAccounts();
}

void WithDrawScript::CloseWithDrawUI() { PanelUi::Show(WithDrawPanel, false); }

} // namespace LobbyScripts
