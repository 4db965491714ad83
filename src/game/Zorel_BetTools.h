#pragma once
// Rebet, double, undo and clear: the table's chips placed or taken back by
// one press. Rebet and double book their chips one by one through the path
// of a chip press (the wheel-ring controller's CreateChip, then the bet
// manager and the betting table), so the stored keys, the restore after a
// restart and the resend are those of chips; the whole layout's cost is
// checked first and a layout that does not fit is refused whole, with the
// low-balance message. Undo and clear take back chips the table booked
// since the countdown start and has not sent (the server never refunds).
//
// Every tool works only while betting is open (the table's spots are on);
// its button is not interactable otherwise. Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Forward.h"

namespace Zorel::Gameplay {

class Zorel_BetTools : public Engine::Component {
public:
    // Coins per item, Spots order 0..7.
    using Layout = std::array<int64_t, 8>;

    static inline Engine::InstanceSlot<Zorel_BetTools> Instance{"Zorel_BetTools"};

    // ---- Set by the scene.
    Engine::UI::Button* rebetButton = nullptr;
    Engine::UI::Button* doubleButton = nullptr;
    Engine::UI::Button* undoButton = nullptr;
    Engine::UI::Button* clearButton = nullptr;

    void Awake() override;
    void OnDestroy() override;
    // Makes each button interactable exactly when its tool can act.
    void Update() override;

    // ---- Buttons.
    // Places the layout of the last round the server accepted. Only on a
    // table without chips this round, so a second press cannot double it.
    void Rebet();
    // Places every bet of this round once more.
    void DoubleBets();
    // Takes back the newest chip booked and not sent.
    void UndoBet();
    // Takes back every chip booked and not sent.
    void ClearBets();

    bool CanRebet() const;
    bool CanDouble() const;
    bool CanTakeBack() const;

    // The table's spots are on: the betting period, before the send.
    static bool BettingOpen();
    // What the table will send this round per item (the stored keys: live
    // chips plus restored ones).
    static Layout RoundBets();
    // The chips that make up `coins`, largest first; none when a multiple
    // of the smallest chip cannot make it.
    static std::optional<std::vector<int>> ChipsOf(int64_t coins);

private:
    // Books `layout` on top of the table through the chip press path, or
    // refuses it whole (with the reason logged). True when booked.
    bool Book(const Layout& layout, const std::string& what);
    void Follow(Engine::UI::Button* button, bool can) const;
};

} // namespace Zorel::Gameplay
