/*
 * Fills one seller row and routes its two buttons to the host application. Awake binds the
 * buttons, setDetails keeps the number that they later send, and the picture arrives separately
 * through a routine that waits for its download. Both buttons end in ContactSeller, which checks
 * the table for a placed bet before it reaches the host.
 */
#include "game/CoinSeller.h"

#include "engine/base/Log.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/RichText.h"
#include "engine/host/HostBridge.h"
#include "game/AndroidExit.h"
#include "game/DisplayName.h"
#include "game/PictureSlot.h"
#include "game/Zorel_UiHandler.h"

namespace Zorel::UI {

void CoinSeller::Awake()
{
    if (redirectMessage != nullptr)
        redirectMessage->onClick.AddListener(Engine::Bind(this, &CoinSeller::MessageCoinSeller));
    if (redirectcall != nullptr)
        redirectcall->onClick.AddListener(Engine::Bind(this, &CoinSeller::callCoinSeller));
}

void CoinSeller::setDetails(std::string name, std::string mobileno)
{
    // A long name is cut so that it keeps to its line above the number.
    if (Name != nullptr)
        Name->text = DisplayName(name, nameLength);
    if (MobileNo != nullptr)
        MobileNo->text = mobileno;
    Engine::Log::Line("Coin selller script " + mobileno + "  Length " + std::to_string(mobileno.size()));
    mobile = std::move(mobileno);
    // Logs the member, because the parameter has just been moved from.
    Engine::Log::Line(mobile);
}

void CoinSeller::LoadProfileImage(std::string url) { StartCoroutine(loadProfileImageCour(std::move(url))); }

// The URL is taken by value so that the routine owns it while it is suspended.
Engine::Routine CoinSeller::loadProfileImageCour(std::string imageurl)
{
    auto transfer = Zorel::PictureSlot::Fetch(std::move(imageurl));
    co_await Engine::WaitFor(transfer);
    std::string error;
    if (!Zorel::PictureSlot::Show(transfer->GetResponse(), Profile, &error))
        Engine::Log::Line("Error : " + error);
}

void CoinSeller::MessageCoinSeller() { ContactSeller(Contact::Message); }

void CoinSeller::callCoinSeller() { ContactSeller(Contact::Call); }

void CoinSeller::ContactSeller(Contact how) const
{
    auto* table = Zorel_UiHandler::Instance.GetOrLog();
    if (table == nullptr)
        return;
    // A placed bet turns either button into the exit question, and the host call is skipped for
    // this press.
    if (table->isBetPlaced) {
        AndroidExit::instance->onExitpopup();
        return;
    }
    auto host = Engine::HostBridge::Current();
    const bool called = how == Contact::Message ? host->CoinSellerWhatsApp(mobile) : host->CoinSellerCall(mobile);
    if (!called)
        Engine::Log::Line("Plugin Error Null");
}

void CoinSeller::RemapReferences(const Engine::CloneMap& map)
{
    // Swaps the template's objects for the copy's own, so that a copied row does not write to the
    // template's labels.
    Name = map(Name);
    MobileNo = map(MobileNo);
    redirectMessage = map(redirectMessage);
    redirectcall = map(redirectcall);
    Profile = map(Profile);
}

} // namespace Zorel::UI
