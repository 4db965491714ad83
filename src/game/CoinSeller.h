#pragma once
// One row of the coin seller list: a seller's name, number and picture,
// with a message and a call button that hand the number to the host
// application. While a bet of the round is unsent the host is not
// contacted: the exit confirmation opens instead.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/ui/Forward.h"

namespace Zorel::UI {

class CoinSeller : public Engine::Cloneable<CoinSeller> {
public:
    // Set by the row template.
    Engine::UI::RichText* Name = nullptr;
    Engine::UI::RichText* MobileNo = nullptr;
    Engine::UI::Button* redirectMessage = nullptr;
    Engine::UI::Button* redirectcall = nullptr;
    Engine::UI::Image* Profile = nullptr;
    // The number handed to the host.
    std::string mobile;

    // Binds the two buttons to this row (each copy binds its own).
    void Awake() override;

    // Shows the seller and keeps the number.
    void setDetails(std::string name, std::string mobileno);
    // Names longer than this are cut on the row.
    static constexpr size_t nameLength = 16;
    // Starts loading the seller's picture.
    void LoadProfileImage(std::string url);
    // Routine: downloads the picture; on failure logs and keeps the template's.
    Engine::Routine loadProfileImageCour(std::string imageurl);
    // The message button: asks the host to open a chat with the seller.
    void MessageCoinSeller();
    // The call button: asks the host to call the seller.
    void callCoinSeller();

    void RemapReferences(const Engine::CloneMap& map) override;

private:
    enum class Contact { Message, Call };
    void ContactSeller(Contact how) const;
};

} // namespace Zorel::UI
