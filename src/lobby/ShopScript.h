#pragma once
// The coin shop: the player picks a coin amount and a payment card, pays on
// the payment web page (in an in-app web view), and closing the shop asks
// the web services (AddChips) to credit the chosen amount. Main thread only.

#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class ShopScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<ShopScript> Instance{"ShopScript"};

    // ---- Set by the scene.
    Engine::GameObject* ShopPanel = nullptr;
    Engine::UI::Text* ChipTxt = nullptr;
    Engine::UI::Text* TotalChips = nullptr;
    std::vector<Engine::GameObject*> CardSelectionImage;
    Engine::UI::Image* EBipc = nullptr;
    Engine::UI::Image* EBrb = nullptr;
    std::string active;
    std::string deactive;

    // The chosen coin amount, as the amount button's text; "10" whenever the
    // shop opens.
    std::string Chips = "10";

    void Awake() override;
    void OnDestroy() override;

    // Selects card 0, shows the balance and opens the shop at "10" coins.
    void ShowShopUI();
    // Shows the highlight of card `ind` only (none for an index outside the
    // list).
    void CardSelectionBtn(int ind);
    // The pressed amount button's text becomes the chosen amount.
    void SelectChip(std::string Value);
    // The pressed payment method shows `active`, the other `deactive`.
    void EBipcbtn();
    void EBrbbtn();
    // Opens the payment page for the chosen amount with a new order id.
    void AddChips();
    // Asks the server to credit the chosen amount, then hides the shop.
    void CloseShopUI();
    // A pseudo-random int from `min` (included) to `max` (excluded); `min`
    // when the range is empty.
    int OrderIdRandomNumber(int min, int max);
    // The AddChips answer: a true status takes the server's balance; any
    // answer that reads shows the balance and the home screen.
    void OnShopRequestProcessed(std::string json, bool success);

    // UserDetail.ID followed by five digits from 10000 to 99998.
    std::string NewOrderId();
    const std::string& shopUrl() const { return ShopURL; }

private:
    std::string ShopURL;
    std::mt19937 _random{std::random_device{}()};
};

} // namespace LobbyScripts
