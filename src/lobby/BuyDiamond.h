#pragma once
// One row of the diamond-offer list: a pack's price and diamond count with
// its picture. Pressing the row chooses the pack on DiamondOffer.
// Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class BuyDiamond : public Engine::Cloneable<BuyDiamond> {
public:
    // ---- Set in the row template. BuyButton sits on the row object itself.
    Engine::UI::Button* BuyButton = nullptr;
    Engine::UI::Text* buy_amt = nullptr;
    Engine::UI::Text* qty = nullptr;
    Engine::UI::Image* DiamondImage = nullptr;

    // Every row disables the offer panel's confirm button when it first
    // becomes active.
    void Start() override;
    void RemapReferences(const Engine::CloneMap& map) override;

    // Fills the row and binds its press to OnBuyButtonClick(price). A price
    // that is not a whole number above 0 cannot be chosen: the row's button
    // is made non-interactable.
    void SetBuyDetails(std::string buy_amt_text, int qty_count, std::string url);
    // Chooses this row's pack on the offer panel.
    void OnBuyButtonClick(int val);
    // After one frame, downloads the picture at `url` into DiamondImage; a
    // failure logs the error text and the answer text.
    void DownloadOfferUI(std::string url);

    // "Basic " + Base64 of the ISO-8859-1 bytes of "username:password";
    // characters beyond ISO-8859-1 become '?'.
    static std::string authenticate(std::string username, std::string password);

    // The row price read from buy_amt; -1 when it did not read.
    int price() const { return rowPrice; }

    // The pack this row sells (the offer list's diamond_id); 0 = unknown,
    // and an unknown pack cannot be bought.
    int diamondId = 0;

private:
    Engine::Routine DownloadPicture(std::string url);

    int rowPrice = -1;
};

} // namespace LobbyScripts
