#pragma once
// One row of the my-rounds list: the round, its result, the win or loss,
// the balance after it, and the bets per item (only the items bet on, as
// small pictures with their amounts). Bound by the list view to an index of
// Zorel_MyRoundsPanel's rows.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ui/Forward.h"
#include "engine/core/ui/ListView.h"
#include "game/MyRounds.h"

namespace Zorel::Gameplay {

class MyRoundsRow : public Engine::Cloneable<MyRoundsRow>, public Engine::UI::ListViewRow {
public:
    // ---- Set by the row template.
    Engine::UI::Text* roundText = nullptr;
    Engine::UI::Image* resultImage = nullptr;
    Engine::UI::Text* resultText = nullptr;
    Engine::UI::Text* winText = nullptr;
    Engine::UI::Text* balanceText = nullptr;
    // The bet slots, filled from the left with the items that carry a bet.
    std::vector<Engine::UI::Image*> betImages;
    std::vector<Engine::UI::Text*> betTexts;

    // Shows row `index` of the panel (newest first); past the end, nothing.
    void OnUpdateItem(int index) override;
    void Show(const MyRound& round);

    void RemapReferences(const Engine::CloneMap& map) override;

    // 1000 as "1K", 1500 as "1.5K", 250 as "250": room for eight in a row.
    static std::string ShortAmount(double coins);
};

} // namespace Zorel::Gameplay
