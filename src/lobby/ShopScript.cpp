/*
 * Lets the player pick a chip amount and opens the payment page for it. Chips holds the chosen
 * amount as text: ShowShopUI resets it, SelectChip changes it, and both AddChips and CloseShopUI
 * send it. AddChips hands over to a web page and gets no result, while CloseShopUI posts to the
 * shop service, whose answer updates the stored balance and brings up the home screen.
 */
#include "lobby/ShopScript.h"

#include "device/AndroidToastMsg.h"
#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "lobby/HomeScript.h"
#include "lobby/PlayerSession.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/ShopRecords.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

namespace {

constexpr const char* DefaultChips = "10";

std::string ChipsLabel(const std::string& chips) { return "Chips : " + chips; }

} // namespace

void ShopScript::Awake()
{
    Instance.Set(this);
    ShopURL = ServiceUrls::ShopURL();
}

void ShopScript::OnDestroy() { Instance.ClearIf(this); }

void ShopScript::ShowShopUI()
{
    CardSelectionBtn(0);
    PanelUi::SetText(TotalChips, std::to_string(UserDetail::Balance));
    PanelUi::Show(ShopPanel, true);
    // Each opening starts again from this amount, whatever was chosen before; the label is set
    // from the same value so the two agree.
    Chips = DefaultChips;
    PanelUi::SetText(ChipTxt, ChipsLabel(Chips));
}

void ShopScript::CardSelectionBtn(int ind)
{
    // Hiding all of them first leaves at most one marked; an index outside the list leaves none.
    for (auto* card : CardSelectionImage)
        PanelUi::Show(card, false);
    if (ind >= 0 && static_cast<size_t>(ind) < CardSelectionImage.size())
        PanelUi::Show(CardSelectionImage[static_cast<size_t>(ind)], true);
}

void ShopScript::SelectChip(std::string Value)
{
    Chips = std::move(Value);
    PanelUi::SetText(ChipTxt, ChipsLabel(Chips));
}

void ShopScript::EBipcbtn()
{
    // Both sprites are set on each press, here and in EBrbbtn, so the two options never look
    // chosen together.
    PanelUi::SetSprite(EBipc, active);
    PanelUi::SetSprite(EBrb, deactive);
}

void ShopScript::EBrbbtn()
{
    PanelUi::SetSprite(EBipc, deactive);
    PanelUi::SetSprite(EBrb, active);
}

int ShopScript::OrderIdRandomNumber(int min, int max)
{
    // An empty range has to be caught here: with min and max both 5 the distribution would get the
    // bounds 5 and 4, which is undefined behaviour.
    if (max <= min)
        return min;
    // The distribution includes its upper bound; the range asked for does not.
    std::uniform_int_distribution<int> draw(min, max - 1);
    return draw(_random);
}

// The upper bound is exclusive, so the number runs from 10000 to 99998 and always adds five
// digits: an ID of "A7" could give "A742317".
std::string ShopScript::NewOrderId() { return UserDetail::ID + std::to_string(OrderIdRandomNumber(10000, 99999)); }

void ShopScript::AddChips()
{
    const std::string url = ServiceUrls::AddMoneyPage(std::to_string(UserDetail::UserId), Chips, NewOrderId());
    // The page and its own controls take over; the shop learns nothing of
    // the outcome.
    Engine::HostBridge::Current()->OpenWebView(url);
}

void ShopScript::CloseShopUI()
{
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client != nullptr) {
        ShopForm form{std::to_string(UserDetail::UserId), Chips};
        client->Post(ShopURL, Engine::Json::Write(form), Engine::Bind(this, &ShopScript::OnShopRequestProcessed));
    } else {
        Engine::Log::Line("ShopScript: no WebRequestHandler in the scene");
    }
    // The panel closes without waiting for the answer, and also when no request could be sent.
    PanelUi::Show(ShopPanel, false);
}

void ShopScript::OnShopRequestProcessed(std::string json, bool /*success*/)
{
    std::string error;
    auto answer = Engine::Json::Read<ShopRes>(json, Engine::Json::ReadMode::General, &error);
    // An unreadable answer ends here, with no message to the player and no switch to the home
    // screen.
    if (!answer) {
        Engine::Log::Line("Shop answer not read: " + error);
        return;
    }
    if (answer->response.status) {
        // The home screen shows the stored balance: without this it would
        // go back to the figure of the sign-in.
        PlayerSession::SetBalances(answer->response.data.total_chip_balance);
    }
    AndroidToastMsg::ShowAndroidToastMessage(answer->response.message);
    // Reached for a refusal too: the label then repeats the unchanged balance, and the home screen
    // is still shown.
    PanelUi::SetText(TotalChips, std::to_string(UserDetail::Balance));
    if (auto* home = HomeScript::Instance.Get())
        home->ShowHomeUI();
}

} // namespace LobbyScripts
