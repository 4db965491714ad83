#pragma once
// The safe locker: moves coins between the playable balance and the safe
// balance kept by the web services (safeLocker), and shows both. The
// direction is what `Arrow` shows: 0 degrees deposits, anything else takes.
// Main thread only.

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class SafeScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<SafeScript> Instance{"SafeScript"};

    // ---- Set by the scene.
    Engine::GameObject* SafePanel = nullptr;
    Engine::GameObject* Arrow = nullptr;
    Engine::GameObject* DepositBG = nullptr;
    Engine::GameObject* TakeoutBG = nullptr;
    Engine::UI::Text* Currentchip = nullptr;
    Engine::UI::Text* Safechip = nullptr;
    Engine::UI::InputField* depositechip = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Empties the amount, shows the balances held, opens the panel and asks
    // the server for the current balances (a deposit of "0").
    void ShowSafeUI();
    // Hides the locker.
    void CloseSafeUI();
    // Empties the amount and turns the arrow to deposit (0 degrees).
    void DepositeBtn();
    // Empties the amount and turns the arrow to take (180 degrees).
    void TakeBtn();
    // Empties the amount.
    void ResetBtn();
    // Sends the typed amount in the arrow's direction when it is a whole
    // number from 0 up to the balance it comes from; anything else does
    // nothing and keeps the text.
    void YesBtn();
    // The safeLocker answer: a true status copies both balances into
    // UserDetail and shows them, here and on the home screen.
    void OnRaferRequestProcessed(std::string json, bool success);

    // "TAKE" when the arrow is turned away from 0 degrees, else "DEPOSITE".
    std::string Direction() const;
    // The amount the move may take at most, by direction.
    int32_t Available() const;
    // The typed amount when it may be sent: a whole number, not negative and
    // not above `available`.
    static std::optional<int64_t> SendableAmount(const std::string& typed, int64_t available);
    const std::string& safeUrl() const { return SafeURL; }

private:
    void SendMove(std::string action, std::string amount);

    std::string SafeURL;
    // The amount field's text when the last move went out: an answer
    // clears the field only while it still holds that, so what the player
    // typed after (say, while the opening refresh was on its way) stays.
    std::string typedAtSend;
};

} // namespace LobbyScripts
