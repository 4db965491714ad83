#pragma once
// One row of a leaderboard list: rank, name, amount and picture of the data
// row the list view binds it to.

#include "engine/core/Component.h"
#include "engine/core/ui/Forward.h"
#include "engine/core/ui/ListView.h"

class RankitemSetup : public Engine::Cloneable<RankitemSetup>, public Engine::UI::ListViewRow {
public:
    // The row's picture and labels; set by the row template.
    Engine::UI::Image* dp = nullptr;
    Engine::UI::Text* winAmount = nullptr;
    Engine::UI::Text* Username = nullptr;
    // Names longer than this are cut, so that a row keeps to one line.
    static constexpr size_t nameLength = 16;
    Engine::UI::Text* UserRank = nullptr;

    // Shows data row `index` (0-based) of the board the panel shows; an
    // index past that board leaves the row as it was.
    void onUpdateItem(int index);
    // The list view's binding call.
    void OnUpdateItem(int index) override { onUpdateItem(index); }

    void RemapReferences(const Engine::CloneMap& map) override;

private:
    template <class Row>
    void Show(const Row& row, int index);
};
