/*
 * Takes the player from an open offer to a bought pack through a chain of posts, where each answer
 * decides whether the next step runs. CheckTimeForOffer asks about the offer,
 * OnOfferCheckProcessed requests the pack list, and OnOfferListProcessed builds the BuyDiamond
 * rows. A row press returns through ChooseOffer, which stores chosenDiamondId and binds the
 * confirm button to OnAddGemsClick. Awake has to run before the first request, because it fills
 * the addresses. A chosenDiamondId of 0 means that no pack waits to be confirmed.
 */
#include "lobby/DiamondOffer.h"

#include <algorithm>
#include <random>

#include "device/AndroidToastMsg.h"
#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "lobby/BuyDiamond.h"
#include "lobby/PlayerSession.h"
#include "lobby/net/DiamondRecords.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

namespace {

// Looks the client up anew for each request and logs its absence, so callers need only test for
// null and return.
Com::Kolvar::WebUtils::WebRequestHandler* Client()
{
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client == nullptr)
        Engine::Log::Line("DiamondOffer: no WebRequestHandler in the scene");
    return client;
}

// A new purchase's id: 32 hexadecimal digits from the system's random source.
std::string NewPurchaseId()
{
    // The source yields 32-bit values, a range that 16 divides evenly, so the remainder favours no
    // digit.
    static std::random_device source;
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += digits[source() % 16];
    return id;
}

} // namespace

void DiamondOffer::Awake()
{
    Instance.Set(this);
    DiamondAddUrl = ServiceUrls::DiamondAddUrl();
    DiamondOfferUrl = ServiceUrls::DiamondOfferUrl();
    BuyDiamondUrl = ServiceUrls::BuyDiamondUrl();
}

void DiamondOffer::Start()
{
    PanelUi::Show(OfferMessage, false);
    PanelUi::SetText(BalanceCapital, std::to_string(UserDetail::Balance));
    PanelUi::SetInteractable(AddGemsButton, false);
}

void DiamondOffer::OnDestroy() { Instance.ClearIf(this); }

void DiamondOffer::ShowDiamondUI()
{
    PanelUi::Show(SafePanel, true);
    CheckTimeForOffer();
}

void DiamondOffer::AddDiamonds() { CheckTimeForOffer(); }

void DiamondOffer::CloseDiamondUI() { PanelUi::Show(SafePanel, false); }

void DiamondOffer::CheckTimeForOffer()
{
    PanelUi::SetText(BalanceCapital, std::to_string(UserDetail::Balance));
    auto* client = Client();
    if (client == nullptr)
        return;
    OfferFormData form;
    form.user_id = std::to_string(UserDetail::UserId);
    client->Post(DiamondAddUrl, Engine::Json::Write(form), Engine::Bind(this, &DiamondOffer::OnOfferCheckProcessed));
}

// Goes by whether the text reads, not by the transfer flag, so a reply marked as failed can still
// show its message.
void DiamondOffer::OnOfferCheckProcessed(std::string json, bool /*success*/)
{
    // The offer answer's `data` has no fields: whatever the server puts
    // there (or leaves out) must not hide its message.
    std::string error;
    auto answer = Engine::Json::Read<OfferDaimondResponse>(json, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Engine::Log::Line("Offer answer not read: " + error);
        return;
    }
    const OfferResponse& offer = answer->response;
    if (!offer.status) {
        PanelUi::SetText(OfferMessage, offer.message);
        PanelUi::Show(OfferMessage, true);
        Engine::Log::Line("Offer Not Valid " + offer.message);
        return;
    }
    PanelUi::Show(OfferMessage, false);
    Engine::Log::Line("Offer Valid " + offer.message);
    auto* client = Client();
    if (client == nullptr)
        return;
    DiamondFormData form{std::to_string(UserDetail::UserId)};
    client->Post(DiamondOfferUrl, Engine::Json::Write(form), Engine::Bind(this, &DiamondOffer::OnOfferListProcessed));
}

void DiamondOffer::OnOfferListProcessed(std::string json, bool /*success*/)
{
    std::string error;
    auto answer = Engine::Json::Read<OnDiamondOfferResponse>(json, Engine::Json::ReadMode::General, &error);
    if (!answer) {
        Engine::Log::Line("Offer list not read: " + error);
        return;
    }
    Engine::Log::Line(std::string("responseData.response.status ") + PanelUi::BoolText(answer->response.status));
    // Leaving here, before ClearRows, keeps the rows of an earlier answer on screen.
    if (!answer->response.status || BuyDiamondPrefab == nullptr || Content == nullptr)
        return;
    // Each answer is the whole list: rows of an earlier check would repeat.
    ClearRows();
    const auto& packs = answer->response.data;
    for (size_t i = 0; i < packs.size(); ++i) {
        Engine::GameObject* row = Engine::Instantiate(BuyDiamondPrefab, Content);
        const std::string rowName = "Content/" + std::to_string(i);
        row->SetName(rowName);
        for (size_t c = 0; c < row->childCount(); ++c) {
            Engine::GameObject* child = row->GetChild(c);
            // The row's name becomes a prefix, so a child "qty" of row 2 is named "Content/2/qty"
            // and differs from its twins in other rows.
            child->SetName(rowName + "/" + child->name());
        }
        PlaceRow(*row, i);
        row->SetActive(true);
        if (auto* pack = row->GetComponent<BuyDiamond>()) {
            pack->diamondId = packs[i].diamond_id;
            pack->SetBuyDetails(packs[i].buy_amt, packs[i].qty, PictureFor(i));
        }
        // The server's image value is only logged; the picture shown is chosen by row position in
        // PictureFor.
        Engine::Log::Line(packs[i].image);
    }
}

void DiamondOffer::ClearRows()
{
    // Counting upwards relies on Destroy leaving the child in its slot during the loop; if it were
    // removed at once, the next child would move into slot i and be skipped.
    for (size_t i = 0; i < Content->childCount(); ++i) {
        Engine::GameObject* child = Content->GetChild(i);
        // The template may itself sit under Content and is needed for the next rows, and children
        // without a BuyDiamond are not rows, so both stay.
        if (child == BuyDiamondPrefab || child->GetComponent<BuyDiamond>() == nullptr)
            continue;
        // Hidden at once: the new rows take the same names in this frame.
        child->SetActive(false);
        Engine::Destroy(child);
    }
}

void DiamondOffer::PlaceRow(Engine::GameObject& row, size_t index) const
{
    // Rows fill a grid from the template's place, left to right, then down.
    const size_t columns = rowColumns > 0 ? static_cast<size_t>(rowColumns) : 1;
    const Engine::RectTransform& from = BuyDiamondPrefab->transform();
    const auto column = static_cast<float>(index % columns);
    const size_t lineIndex = index / columns;
    const auto line = static_cast<float>(lineIndex);
    row.transform().localPosition = {from.localPosition.x + column * (from.size.x + rowSpacing.x),
                                     from.localPosition.y - line * (from.size.y + rowSpacing.y), from.localPosition.z};
}

std::string DiamondOffer::PictureFor(size_t index) const
{
    // The empty case must leave first, as size() - 1 would wrap around to a huge index. With 3
    // pictures, index 5 is held to 2.
    if (DiamondImages.empty())
        return {};
    return DiamondImages[std::min(index, DiamondImages.size() - 1)];
}

void DiamondOffer::ChooseOffer(int val, int diamondId)
{
    // Cleared before the checks, so a refused choice also drops the pack chosen earlier and
    // PackChosen() turns false.
    chosenDiamondId = 0;
    if (diamondId <= 0) {
        PanelUi::SetText(AddGems, "");
        PanelUi::SetInteractable(AddGemsButton, false);
        return;
    }
    // The price must stay below the balance: with 500 coins a pack of 499 can be chosen and one of
    // 500 cannot. OnAddGemsClick applies the same limit, so change both together.
    if (val > 0 && val < UserDetail::Balance) {
        chosenDiamondId = diamondId;
        PanelUi::SetText(AddGems, std::to_string(val));
        PanelUi::SetInteractable(AddGemsButton, true);
        if (AddGemsButton != nullptr) {
            // Assign, not add: the confirm button acts on the last pack chosen.
            AddGemsButton->onClick.Assign(Engine::Callback<>(Lifetime(), [this, val] { OnAddGemsClick(val); }));
        }
        return;
    }
    PanelUi::SetText(AddGems, "Insufficient Balance");
    PanelUi::SetInteractable(AddGemsButton, false);
}

// Tests price and choice again, because the balance may have changed between choosing and
// confirming.
void DiamondOffer::OnAddGemsClick(int val)
{
    // NOTE: the coins are spent at the server, which also gives the
    // diamonds; lowering the shown balance here alone would make coins
    // vanish on screen and come back at the next refresh.
    if (val <= 0 || val >= UserDetail::Balance || chosenDiamondId <= 0)
        return;
    auto* client = Client();
    if (client == nullptr)
        return;
    // Only the pack's id is sent, not its price; val serves just the local check above. Each
    // confirmed choice gets a new purchase id.
    BuyDiamondForm form{std::to_string(UserDetail::UserId), std::to_string(chosenDiamondId), NewPurchaseId()};
    client->Post(BuyDiamondUrl, Engine::Json::Write(form), Engine::Bind(this, &DiamondOffer::OnPurchaseProcessed));
    // Emptied once the form is built, so a second press of the confirm button stops at the check
    // above and one choice sends one purchase.
    chosenDiamondId = 0;
    PanelUi::SetInteractable(AddGemsButton, false);
    PanelUi::SetText(AddGems, "");
}

void DiamondOffer::OnPurchaseProcessed(std::string json, bool /*success*/)
{
    std::string error;
    auto answer = Engine::Json::Read<BuyDiamondRoot>(json, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Engine::Log::Line("Diamond purchase answer not read: " + error);
        // The choice was emptied on sending, so another try starts with pressing a row again.
        AndroidToastMsg::ShowAndroidToastMessage("The purchase did not go through; try again");
        return;
    }
    const BuyDiamondResponse& purchase = answer->response;
    if (!purchase.status) {
        PanelUi::SetText(OfferMessage, purchase.message);
        PanelUi::Show(OfferMessage, true);
        AndroidToastMsg::ShowAndroidToastMessage(purchase.message);
        return;
    }
    // The server's balances are stored before the label is written, since the label takes its
    // number from UserDetail::Balance.
    PlayerSession::SetBalances(purchase.data.chip_balance);
    PanelUi::SetText(BalanceCapital, std::to_string(UserDetail::Balance));
    PanelUi::Show(OfferMessage, false);
    PanelUi::SetText(AddGems, purchase.message);
}

} // namespace LobbyScripts
