#include "lobby/WithDrawScript.h"

#include "device/PanelUi.h"

namespace LobbyScripts {

void WithDrawScript::Awake() { Instance.Set(this); }

void WithDrawScript::OnDestroy() { Instance.ClearIf(this); }

void WithDrawScript::ShowWithDrawUI() { PanelUi::Show(WithDrawPanel, true); }

void WithDrawScript::CloseWithDrawUI() { PanelUi::Show(WithDrawPanel, false); }

} // namespace LobbyScripts
