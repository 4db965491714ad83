#pragma once
// The recharge screen: shows the chosen amount in its three places, marks
// the chosen payment option and copies texts to the clipboard. It sends
// nothing. Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class RechargeScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<RechargeScript> Instance{"RechargeScript"};

    // ---- Set by the scene.
    Engine::UI::InputField* AmountText = nullptr;
    Engine::UI::Text* _amountText_payment = nullptr;
    Engine::UI::Text* _amountText_screenshot = nullptr;
    Engine::UI::Text* _amountText_Popup = nullptr;
    std::vector<Engine::UI::Image*> _checkImage;

    void Awake() override;
    void OnDestroy() override;

    // Puts `_amount` into AmountText, then its text into the three labels.
    void AmountBtn(std::string _amount);
    // Tints check image `_val` black and every other one white (all white
    // for an index outside the list).
    void CheckList(int _val);
    // Puts `_text` on the system clipboard.
    void copyText(std::string _text);
};

} // namespace LobbyScripts
