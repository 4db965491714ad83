/*
 * Handles a payment screen: copies a chosen amount into its input field and labels, marks one
 * option of a list, and puts text on the clipboard.
 */
#include "lobby/RechargeScript.h"

#include "device/PanelUi.h"
#include "engine/host/HostBridge.h"

namespace LobbyScripts {

void RechargeScript::Awake() { Instance.Set(this); }

void RechargeScript::OnDestroy() { Instance.ClearIf(this); }

void RechargeScript::AmountBtn(std::string _amount)
{
    PanelUi::SetInput(AmountText, std::move(_amount));
    // Read back from the field because `_amount` has been moved from; the labels thus repeat what
    // the field holds.
    const std::string shown = PanelUi::TextOf(AmountText);
    PanelUi::SetText(_amountText_payment, shown);
    PanelUi::SetText(_amountText_screenshot, shown);
    PanelUi::SetText(_amountText_Popup, shown);
}

void RechargeScript::CheckList(int _val)
{
    for (size_t i = 0; i < _checkImage.size(); ++i) {
        if (_checkImage[i] == nullptr)
            continue;
        // A negative value such as -1 clears every mark; the sign test guards the cast, which
        // would turn -1 into a huge index.
        const bool chosen = _val >= 0 && static_cast<size_t>(_val) == i;
        _checkImage[i]->color = chosen ? Engine::Color::Black() : Engine::Color::White();
    }
}

void RechargeScript::copyText(std::string _text) { Engine::HostBridge::Current()->SetClipboard(_text); }

} // namespace LobbyScripts
