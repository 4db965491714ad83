/*
 * Fills the widgets of one list row from a round of the panel. OnUpdateItem checks the index
 * against the panel's current rows and passes the round to Show, which writes the texts, the
 * result picture and the bet slots. Widget pointers are tested before use, so a template may leave
 * some unset, and Show switches slots both on and off, so a row can be bound again to another
 * round.
 */
#include "game/MyRoundsRow.h"

#include <cmath>
#include <string>

#include "engine/base/Values.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "game/ItemNames.h"
#include "game/Zorel_MyRoundsPanel.h"

namespace Zorel::Gameplay {

namespace {

constexpr Engine::Color kWon{0.08f, 0.52f, 0.2f, 1.0f};
constexpr Engine::Color kLost{0.75f, 0.15f, 0.12f, 1.0f};

void SetText(Engine::UI::Text* label, const std::string& text)
{
    if (label != nullptr)
        label->text = text;
}

} // namespace

std::string MyRoundsRow::ShortAmount(double coins)
{
    if (!std::isfinite(coins))
        return "?";
    const double magnitude = std::fabs(coins);
    if (magnitude < 1000)
        return Engine::FormatGeneral(std::round(coins));
    const bool millions = magnitude >= 1e6;
    // One decimal at most, cut rather than rounded up, so 1999 never reads as 2K.
    const double scaled = std::trunc(coins / (millions ? 1e5 : 1e2)) / 10.0;
    return Engine::FormatGeneral(scaled) + (millions ? "M" : "K");
}

void MyRoundsRow::OnUpdateItem(int index)
{
    auto* panel = Zorel_MyRoundsPanel::Instance.Get();
    if (panel == nullptr || index < 0 || static_cast<size_t>(index) >= panel->Rows().size())
        return;
    Show(panel->Rows()[static_cast<size_t>(index)]);
}

void MyRoundsRow::Show(const MyRound& round)
{
    SetText(roundText, "#" + std::to_string(round.round));
    // Guards the index into kItemSprites; a round with the default -1 gets an empty sprite and a
    // hidden picture.
    const bool drawn = round.winNo >= 0 && round.winNo < 10;
    if (resultImage != nullptr) {
        resultImage->sprite = drawn ? std::string(kItemSprites[static_cast<size_t>(round.winNo)]) : std::string();
        resultImage->gameObject()->SetActive(drawn);
    }
    SetText(resultText, std::string(ItemDisplayName(round.winNo)));
    if (winText != nullptr) {
        const bool won = round.win > 0;
        winText->text = won ? "won " + Engine::FormatGeneral(round.win)
                            : "lost " + Engine::FormatGeneral(static_cast<double>(round.totalBet));
        winText->color = won ? kWon : kLost;
    }
    SetText(balanceText, round.balanceKnown ? Engine::FormatGeneral(round.balanceAfter) : std::string("-"));

    // The items bet on, in item order, packed from the left.
    size_t slot = 0;
    // `slot` advances just for items with a bet, so bets of 0, 50, 0, 1500 put item 1 in slot 0
    // and item 3 in slot 1. Items left over when the slots run out are skipped.
    for (size_t item = 0; item < round.bets.size() && item < 8; ++item) {
        if (round.bets[item] <= 0 || slot >= betImages.size() || slot >= betTexts.size())
            continue;
        if (betImages[slot] != nullptr)
            betImages[slot]->sprite = std::string(kItemSprites[item]);
        SetText(betTexts[slot], ShortAmount(static_cast<double>(round.bets[item])));
        ++slot;
    }
    // Slots from `slot` on are hidden, or they would keep the pictures and amounts of the round
    // shown before. The first text stays on for an empty layout, since it carries the total set
    // below.
    for (size_t i = 0; i < betImages.size() && i < betTexts.size(); ++i) {
        if (betImages[i] != nullptr)
            betImages[i]->gameObject()->SetActive(i < slot);
        if (betTexts[i] != nullptr)
            betTexts[i]->gameObject()->SetActive(i < slot || (i == 0 && round.bets.empty()));
    }
    // A round bet from another device: the total is known, not the layout.
    if (round.bets.empty() && !betTexts.empty())
        SetText(betTexts[0], "bet " + Engine::FormatGeneral(static_cast<double>(round.totalBet)));
}

void MyRoundsRow::RemapReferences(const Engine::CloneMap& map)
{
    roundText = map(roundText);
    resultImage = map(resultImage);
    resultText = map(resultText);
    winText = map(winText);
    balanceText = map(balanceText);
    // The loop variables are references to the pointers, so the mapped values land in the vectors
    // themselves. A new widget pointer in this class needs its own line here.
    for (auto*& image : betImages)
        image = map(image);
    for (auto*& text : betTexts)
        text = map(text);
}

} // namespace Zorel::Gameplay
