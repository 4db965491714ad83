#pragma once
// The diamond-offer panel: checks with the web services that an offer is
// open (AddDiamond under the newer tree), lists the diamond packs
// (DiamondOfferDatails) as BuyDiamond rows, and buys the pack last chosen
// with lobby coins (BuyDiamond): the server takes the coins and gives the
// diamonds, and its answer sets the balances shown. Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Vector.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class DiamondOffer : public Engine::Component {
public:
    static inline Engine::InstanceSlot<DiamondOffer> Instance{"DiamondOffer"};

    // ---- Set by the scene.
    Engine::GameObject* SafePanel = nullptr;
    // The row template (kept inactive; rows are active copies).
    Engine::GameObject* BuyDiamondPrefab = nullptr;
    Engine::GameObject* Content = nullptr;
    Engine::UI::Text* BalanceCapital = nullptr;
    Engine::UI::Text* AddGems = nullptr;
    Engine::UI::Text* OfferMessage = nullptr;
    Engine::UI::Button* AddGemsButton = nullptr;
    // The row pictures by row position (sprite names).
    std::vector<std::string> DiamondImages;
    // How rows are laid out from the template's place: columns, and the
    // gap between rows and columns.
    int rowColumns = 2;
    Engine::Vector2 rowSpacing{40.0f, 40.0f};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows the panel and runs the offer check.
    void ShowDiamondUI();
    // Runs the offer check again.
    void AddDiamonds();
    // Hides the panel.
    void CloseDiamondUI();
    // Buys the chosen pack of price `val` when the price is below the
    // balance: sends the purchase, disables confirming and empties the
    // choice. The balances change when the server's answer comes.
    void OnAddGemsClick(int val);
    // Makes pack `diamondId` of price `val` the one to confirm when the
    // balance covers it (strictly below), else shows "Insufficient Balance"
    // and disables confirming. An unknown pack (0) is never offered.
    void ChooseOffer(int val, int diamondId);
    // Whether a pack waits to be confirmed.
    bool PackChosen() const { return chosenDiamondId > 0; }
    // The purchase answer: the server's balances, or its refusal shown.
    void OnPurchaseProcessed(std::string json, bool success);

    // The offer answer: a refusal shows its message; an open offer asks for
    // the pack list.
    void OnOfferCheckProcessed(std::string json, bool success);
    // The pack list answer: one row per pack, replacing the rows shown.
    void OnOfferListProcessed(std::string json, bool success);

    // The picture for row `index`: the configured one at that position, the
    // last configured one past the end, "" when none is configured.
    std::string PictureFor(size_t index) const;
    const std::string& diamondAddUrl() const { return DiamondAddUrl; }
    const std::string& diamondOfferUrl() const { return DiamondOfferUrl; }

private:
    void CheckTimeForOffer();
    void ClearRows();
    void PlaceRow(Engine::GameObject& row, size_t index) const;

    std::string DiamondAddUrl;
    std::string DiamondOfferUrl;
    std::string BuyDiamondUrl;
    int chosenDiamondId = 0;
};

} // namespace LobbyScripts
