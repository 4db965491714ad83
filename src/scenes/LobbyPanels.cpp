#include "scenes/LobbyPanels.h"

// The lobby's wallet and account panels: profile, coin shop and recharge,
// diamond offers, the older diamond panel, safe locker, withdrawal, rank and
// refer-and-earn. Every panel starts hidden; the scripts sit on holder
// objects of their own that stay active, so their instances and routines
// live while a panel is closed.
//
// Sections: kit · profile · shop · diamonds · safe · withdrawal · rank ·
// refer · BuildLobbyPanels. The buttons that open the panels belong to
// the home screen.

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "device/ReferAndEarnScript.h"
#include "device/ShareToSocialMedia.h"
#include "device/Takeandsharescreenshot.h"
#include "engine/core/GameObject.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"
#include "lobby/BuyDiamond.h"
#include "lobby/DiamondOffer.h"
#include "lobby/DiamondScript.h"
#include "lobby/ProfileScript.h"
#include "lobby/RankScript.h"
#include "lobby/RechargeScript.h"
#include "lobby/SafeScript.h"
#include "lobby/ShopScript.h"
#include "lobby/UploadFile.h"
#include "lobby/WithDrawScript.h"
#include "lobby/WithdrawPanelScript.h"
#include "scenes/SceneKit.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::UI::Button;
using Engine::UI::Image;
using Engine::UI::InputField;
using Engine::UI::Text;
using namespace LobbyScripts;

// ---- Kit ----------------------------------------------------------------------

constexpr Engine::Color Brown{0.357f, 0.204f, 0.082f, 1.0f};
constexpr Engine::Vector2 CardSize{900, 1500};
constexpr Engine::Vector2 ButtonSize{360, 120};
constexpr Engine::Vector2 RoundSize{120, 120};

// A press calls `action` while `owner` lives.
Engine::Callback<> Call(const Engine::Component* owner, std::function<void()> action)
{
    return Engine::Callback<>(owner->Lifetime(), std::move(action));
}

Button* AddButton(GameObject* parent, std::string name, Engine::Vector2 centre, std::string sprite, std::string label,
                  Engine::Callback<> onClick, Engine::Vector2 size = ButtonSize, int fontSize = 40)
{
    GameObject* object = Place(std::move(name), parent, centre, size);
    // Dark brown on the light yellow button, white on the others.
    const Engine::Color colour = sprite == "button_yellow" ? Brown : Engine::Color::White();
    AddImage(object, std::move(sprite));
    if (!label.empty())
        AddText(Place(object->name() + "/label", object, {0, 8}, {size.x - 20, size.y - 30}), std::move(label),
                fontSize, colour);
    auto* button = object->AddComponent<Button>();
    button->onClick.Add(std::move(onClick));
    return button;
}

Button* CloseButton(GameObject* card, std::string name, Engine::Callback<> onClick)
{
    return AddButton(card, std::move(name), {CardSize.x / 2 - 70, CardSize.y / 2 - 70}, "icon_close", "",
                     std::move(onClick), RoundSize);
}

Text* Label(GameObject* parent, std::string name, Engine::Vector2 centre, std::string text, int fontSize = 44,
            Engine::Vector2 size = {800, 80})
{
    return AddText(Place(std::move(name), parent, centre, size), std::move(text), fontSize, Brown);
}

InputField* Input(GameObject* parent, std::string name, Engine::Vector2 centre, std::string placeholder,
                  Engine::UI::ContentType type = Engine::UI::ContentType::Standard)
{
    GameObject* object = Place(std::move(name), parent, centre, {800, 120});
    AddImage(object, "input_field");
    auto* field = object->AddComponent<InputField>();
    field->placeholder = std::move(placeholder);
    field->contentType = type;
    return field;
}

// A full-screen overlay (hidden) with a card in its middle; returns the card.
GameObject* Overlay(std::string name, GameObject* root, Engine::Vector2 screenCentre, GameObject** panel,
                    Engine::Vector2 cardSize = CardSize)
{
    *panel = Place(std::move(name), root, screenCentre, {1080, 1920});
    AddImage(*panel, "wait_overlay");
    // The veil takes every press its card's controls do not: nothing under
    // an open panel is pressed through it.
    (*panel)->AddComponent<Button>();
    GameObject* card = Place((*panel)->name() + "/card", *panel, {0, 0}, cardSize);
    AddImage(card, "panel");
    (*panel)->SetActive(false);
    return card;
}

// A sub-panel inside a card (hidden), covering it; it takes the presses
// meant for the card's controls beneath it.
GameObject* SubPanel(std::string name, GameObject* card, Engine::Vector2 size = CardSize)
{
    GameObject* panel = Place(std::move(name), card, {0, 0}, size);
    AddImage(panel, "panel");
    panel->AddComponent<Button>();
    panel->SetActive(false);
    return panel;
}

GameObject* Holder(std::string name, GameObject* root) { return Place(std::move(name), root, {0, 0}, {0, 0}); }

// ---- Profile --------------------------------------------------------------------

void BuildAvatarChooser(ProfileScript& profile, GameObject* chooser)
{
    Label(chooser, "AvtarPanel/title", {0, 640}, "Choose your avatar", 52);
    for (int i = 0; i < 8; ++i) {
        const auto rowIndex = i / 4;
        const Engine::Vector2 at{static_cast<float>(-300 + (i % 4) * 200), static_cast<float>(360 - rowIndex * 240)};
        AddButton(chooser, "SelectAvtar/" + std::to_string(i), at, "avatar_" + std::to_string(i), "",
                  Call(&profile, [&profile, i] { profile.SelectAvtar(i); }), {180, 180});
    }
    CloseButton(chooser, "CloseAvtarUI", Engine::Bind(&profile, &ProfileScript::CloseAvtarUI));
}

// The support contact sits on the profile page.
void BuildSupportButtons(GameObject* root, GameObject* card)
{
    auto* share = Holder("ShareToSocialMedia", root)->AddComponent<ShareToSocialMedia>();
    Label(card, "ShareToSocialMedia.caption", {0, -450}, "Contact support", 40);
    AddButton(card, "ShareToSocialMedia.Share", {-120, -570}, "icon_chat", "",
              Engine::Bind(share, &ShareToSocialMedia::Share), RoundSize);
    AddButton(card, "ShareToSocialMedia.ShareT", {120, -570}, "icon_phone", "",
              Engine::Bind(share, &ShareToSocialMedia::ShareT), RoundSize);
}

void BuildProfile(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("ProfilePanel", root, centre, &panel);
    auto* avatar = AddImage(Place("Profile", card, {-220, 520}, {260, 260}), "avatar_0");
    // Until a photo is uploaded its slot shows what the button under it does.
    auto* photo = AddImage(Place("profileImage", card, {200, 520}, {220, 220}), "icon_camera");
    const char* captions[] = {"Name", "ID", "Phone", "Coins"};
    for (int i = 0; i < 4; ++i)
        Label(card, std::string("ProfilePanel/caption/") + captions[i], {-260, 230 - 90 * static_cast<float>(i)},
              captions[i], 40, {280, 80});
    auto* name = Label(card, "ProfileScript.NameTxt", {120, 230}, "", 44, {520, 80});
    auto* id = Label(card, "IDTxt", {120, 140}, "", 44, {520, 80});
    auto* phone = Label(card, "PhoneTxt", {120, 50}, "", 44, {520, 80});
    auto* capital = Label(card, "CapitalTxt", {120, -40}, "", 44, {520, 80});
    GameObject* bond = Place("BondObj", card, {0, -170}, {800, 140});
    GameObject* avatars = SubPanel("AvtarPanel", card);
    GameObject* rename = SubPanel("ChangeNamePanel", card);
    auto* nameInput = Input(rename, "nameChange", {0, 60}, "New name");

    auto* profile = Holder("ProfileScript", root)->AddComponent<ProfileScript>([&](ProfileScript& p) {
        p.ProfilePanel = panel;
        p.AvtarPanel = avatars;
        p.ChangeNamePanel = rename;
        p.PhoneTxt = phone;
        p.CapitalTxt = capital;
        p.IDTxt = id;
        p.NameTxt = name;
        p.BondObj = bond;
        for (int i = 0; i < 8; ++i)
            p.ProfileSprite.push_back("avatar_" + std::to_string(i));
        p.Profile = avatar;
        p.nameChange = nameInput;
    });
    auto* upload = Holder("UploadFile", root)->AddComponent<UploadFile>([&](UploadFile& u) { u.profileImage = photo; });

    AddButton(bond, "BondBtn", {0, 0}, "button_yellow", "Bind mobile", Engine::Bind(profile, &ProfileScript::BondBtn));
    AddButton(card, "AvtarBtn", {-220, 340}, "button_blue", "Avatar", Engine::Bind(profile, &ProfileScript::AvtarBtn),
              {280, 90}, 34);
    AddButton(card, "UpdateImage", {200, 340}, "button_blue", "Photo", Engine::Bind(upload, &UploadFile::UpdateImage),
              {280, 90}, 34);
    AddButton(card, "NameChangeBtn", {0, -310}, "button_blue", "Change name",
              Engine::Bind(profile, &ProfileScript::NameChangeBtn));
    CloseButton(card, "CloseProfileUI", Engine::Bind(profile, &ProfileScript::CloseProfileUI));
    CloseButton(rename, "NameChangecloseUI", Engine::Bind(profile, &ProfileScript::NameChangecloseUI));
    Label(rename, "ChangeNamePanel/title", {0, 200}, "Change your name", 48);
    AddButton(rename, "SubmitName", {0, -120}, "button_green", "Save",
              Engine::Bind(profile, &ProfileScript::SubmitName));
    BuildSupportButtons(root, card);
    BuildAvatarChooser(*profile, avatars);
    // The sub-panels draw over the card's own controls and take their presses.
    avatars->SetAsLastSibling();
    rename->SetAsLastSibling();
}

// ---- Shop -----------------------------------------------------------------------

void BuildRecharge(GameObject* root, GameObject* card)
{
    Label(card, "RechargeScript.title", {0, -245}, "Recharge", 36, {800, 44});
    auto* amount = Input(card, "AmountText", {0, -430}, "Amount", Engine::UI::ContentType::IntegerNumber);
    auto* payment = Label(card, "_amountText_payment", {-280, -505}, "", 32, {240, 50});
    auto* screenshot = Label(card, "_amountText_screenshot", {0, -505}, "", 32, {240, 50});
    auto* popup = Label(card, "_amountText_Popup", {280, -505}, "", 32, {240, 50});
    std::array<GameObject*, 3> checks{};
    for (size_t i = 0; i < checks.size(); ++i)
        checks[i] =
            Place("CheckList/" + std::to_string(i), card, {-300 + 300 * static_cast<float>(i), -585}, {200, 80});
    std::vector<Image*> checkImages;
    for (size_t i = 0; i < checks.size(); ++i)
        checkImages.push_back(
            AddImage(Place("_checkImage/" + std::to_string(i), checks[i], {-60, 0}, {44, 44}), "light_dot"));
    const std::array<const char*, 3> options{"UPI", "Card", "Bank"};
    for (size_t i = 0; i < checks.size(); ++i)
        Label(checks[i], "CheckList/" + std::to_string(i) + "/label", {30, 0}, options[i], 36, {120, 60});

    auto* recharge = Holder("RechargeScript", root)->AddComponent<RechargeScript>([&](RechargeScript& r) {
        r.AmountText = amount;
        r._amountText_payment = payment;
        r._amountText_screenshot = screenshot;
        r._amountText_Popup = popup;
        r._checkImage = checkImages;
    });
    for (size_t i = 0; i < checks.size(); ++i) {
        AddImage(checks[i], "tab_off");
        checks[i]->AddComponent<Button>()->onClick.Add(
            Call(recharge, [recharge, i] { recharge->CheckList(static_cast<int>(i)); }));
    }
    const std::array<const char*, 3> amounts{"100", "500", "1000"};
    for (size_t i = 0; i < amounts.size(); ++i) {
        std::string value = amounts[i];
        AddButton(card, "AmountBtn/" + value, {-300 + 300 * static_cast<float>(i), -320}, "button_green", value,
                  Call(recharge, [recharge, value] { recharge->AmountBtn(value); }), {240, 90});
    }
    AddButton(card, "copyText/pay.zorel@upi", {0, -670}, "icon_copy", "",
              Call(recharge, [recharge] { recharge->copyText("pay.zorel@upi"); }), {80, 80});
}

// The packs of the shop's top row, in coins.
constexpr std::array<const char*, 3> kPacks{"500", "1000", "5000"};

// A coin costs one rupee on the payment page.
std::string PriceOf(const std::string& coins) { return "\u20B9" + coins; }

void BuildShop(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("ShopPanel", root, centre, &panel);
    Label(card, "ShopPanel/title", {0, 660}, "Coin shop", 56);
    AddImage(Place("TotalChips/icon", card, {-90, 580}, {64, 64}), "icon_coin");
    auto* total = Label(card, "TotalChips", {40, 580}, "", 44, {300, 80});
    auto* chips = Label(card, "ChipTxt", {0, 490}, "");
    std::vector<GameObject*> highlights;
    std::vector<GameObject*> cards;
    // The packs: a press picks the pack's coins, as the amount buttons do.
    for (int i = 0; i < 3; ++i) {
        const std::string pack = std::to_string(i);
        cards.push_back(Place("CardSelectionBtn/" + pack, card, {-280 + 280 * static_cast<float>(i), 100}, {250, 200}));
        AddImage(cards.back(), "offer_bg");
        highlights.push_back(Place("CardSelectionImage/" + pack, cards.back(), {0, 0}, {270, 220}));
        AddImage(highlights.back(), "highlight_ring");
        const float scale = 0.7f + 0.15f * static_cast<float>(i);
        AddImage(Place("CardSelectionBtn/" + pack + "/pack", cards.back(), {0, 4}, {100 * scale, 100 * scale}),
                 "coin_pack");
        AddText(Place("CardSelectionBtn/" + pack + "/amount", cards.back(), {0, 72}, {220, 40}),
                std::string(kPacks[static_cast<size_t>(i)]) + " coins", 30, Engine::Color::White());
        AddText(Place("CardSelectionBtn/" + pack + "/price", cards.back(), {0, -74}, {230, 44}),
                PriceOf(kPacks[static_cast<size_t>(i)]), 34, Engine::Color::White());
    }
    GameObject* ipc = Place("EBipcbtn", card, {-200, -55}, {320, 100});
    GameObject* rb = Place("EBrbbtn", card, {200, -55}, {320, 100});
    auto* ipcMark = AddImage(Place("EBipc", ipc, {-90, 0}, {120, 60}), "toggle_on");
    auto* rbMark = AddImage(Place("EBrb", rb, {-90, 0}, {120, 60}), "toggle_off");
    Label(ipc, "EBipcbtn/label", {60, 0}, "Card", 40, {160, 70});
    Label(rb, "EBrbbtn/label", {60, 0}, "Wallet", 40, {160, 70});

    auto* shop = Holder("ShopScript", root)->AddComponent<ShopScript>([&](ShopScript& s) {
        s.ShopPanel = panel;
        s.ChipTxt = chips;
        s.TotalChips = total;
        s.CardSelectionImage = highlights;
        s.EBipc = ipcMark;
        s.EBrb = rbMark;
        s.active = "toggle_on";
        s.deactive = "toggle_off";
    });
    for (int i = 0; i < 3; ++i)
        cards[static_cast<size_t>(i)]->AddComponent<Button>()->onClick.Add(Call(shop, [shop, i] {
            shop->CardSelectionBtn(i);
            shop->SelectChip(kPacks[static_cast<size_t>(i)]);
        }));
    ipc->AddComponent<Button>()->onClick.Add(Engine::Bind(shop, &ShopScript::EBipcbtn));
    rb->AddComponent<Button>()->onClick.Add(Engine::Bind(shop, &ShopScript::EBrbbtn));
    const std::array<const char*, 6> values{"10", "50", "100", "500", "1000", "5000"};
    for (size_t i = 0; i < values.size(); ++i) {
        std::string value = values[i];
        const auto rowIndex = i / 3;
        const Engine::Vector2 at{-280 + 280 * static_cast<float>(i % 3), 390 - 110 * static_cast<float>(rowIndex)};
        AddButton(card, "SelectChip/" + value, at, "button_yellow", value + " for " + PriceOf(value),
                  Call(shop, [shop, value] { shop->SelectChip(value); }), {240, 90}, 24);
    }
    AddButton(card, "AddChips", {0, -165}, "button_green", "Pay", Engine::Bind(shop, &ShopScript::AddChips),
              {360, 110});
    CloseButton(card, "CloseShopUI", Engine::Bind(shop, &ShopScript::CloseShopUI));
    BuildRecharge(root, card);
}

// ---- Diamonds -----------------------------------------------------------------------

// The offer row template: a button with its picture, price and count.
GameObject* BuildOfferTemplate(GameObject* content)
{
    GameObject* row = Place("BuyDiamondPrefab", content, {-290, 280}, {260, 320});
    AddImage(row, "offer_bg");
    auto* picture = AddImage(Place("DiamondImage", row, {0, 30}, {160, 160}), "diamond_1");
    // Light on the card's dark price slot.
    auto* price = AddText(Place("buy_amt", row, {0, -115}, {240, 60}), "", 40, Engine::Color::White());
    auto* count = AddText(Place("qty", row, {0, 125}, {240, 50}), "", 36, Engine::Color::White());
    auto* button = row->AddComponent<Button>();
    row->AddComponent<BuyDiamond>([&](BuyDiamond& b) {
        b.BuyButton = button;
        b.buy_amt = price;
        b.qty = count;
        b.DiamondImage = picture;
    });
    row->SetActive(false);
    return row;
}

void BuildDiamondOffer(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("DiamondOffer.SafePanel", root, centre, &panel);
    // The balance sits above the packs and the server's refusal below
    // them, so neither is hidden by a row.
    Label(card, "DiamondOffer.title", {0, 660}, "Diamond offers", 56);
    AddImage(Place("BalanceCapital/icon", card, {-90, 585}, {56, 56}), "icon_coin");
    auto* balance = Label(card, "BalanceCapital", {40, 585}, "", 44, {300, 70});
    auto* message = Label(card, "OfferMessage", {0, -385}, "", 38);
    GameObject* content = Place("Content", card, {0, 60}, {860, 900});
    GameObject* prefab = BuildOfferTemplate(content);
    auto* gems = Label(card, "AddGems", {0, -470}, "");
    GameObject* confirm = Place("AddGemsButton", card, {0, -580}, ButtonSize);
    AddImage(confirm, "button_green");
    AddText(Place("AddGemsButton/label", confirm, {0, 8}, {340, 90}), "Buy", 40);
    auto* confirmButton = confirm->AddComponent<Button>();

    auto* offer = Holder("DiamondOffer", root)->AddComponent<DiamondOffer>([&](DiamondOffer& d) {
        d.SafePanel = panel;
        d.BuyDiamondPrefab = prefab;
        d.Content = content;
        d.BalanceCapital = balance;
        d.AddGems = gems;
        d.OfferMessage = message;
        d.AddGemsButton = confirmButton;
        for (int i = 1; i <= 6; ++i)
            d.DiamondImages.push_back("diamond_" + std::to_string(i));
        d.rowColumns = 3;
        d.rowSpacing = {30, 30};
    });
    AddButton(card, "DiamondOffer.AddDiamonds", {-CardSize.x / 2 + 70, CardSize.y / 2 - 70}, "icon_refresh", "",
              Engine::Bind(offer, &DiamondOffer::AddDiamonds), RoundSize);
    CloseButton(card, "DiamondOffer.CloseDiamondUI", Engine::Bind(offer, &DiamondOffer::CloseDiamondUI));
}

void BuildDiamondScript(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("DiamondScript.SafePanel", root, centre, &panel, {900, 700});
    Label(card, "DiamondScript.title", {0, 200}, "Diamonds", 56);
    AddImage(Place("DiamondScript.picture", card, {0, 60}, {180, 180}), "diamond_3");
    Label(card, "DiamondScript.text", {0, -75}, "Diamonds open special offers.", 32, {760, 60});
    auto* diamonds =
        Holder("DiamondScript", root)->AddComponent<DiamondScript>([&](DiamondScript& d) { d.SafePanel = panel; });
    AddButton(card, "DiamondScript.AddDiamonds", {0, -200}, "button_green", "Get diamonds",
              Engine::Bind(diamonds, &DiamondScript::AddDiamonds));
    AddButton(card, "DiamondScript.CloseDiamondUI", {380, 280}, "icon_close", "",
              Engine::Bind(diamonds, &DiamondScript::CloseDiamondUI), RoundSize);
}

// ---- Safe -------------------------------------------------------------------------------

void BuildSafe(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("SafeScript.SafePanel", root, centre, &panel, {900, 1200});
    Label(card, "SafeScript.title", {0, 510}, "Safe locker", 56);
    Label(card, "Currentchip/caption", {-220, 400}, "Balance", 36, {360, 60});
    Label(card, "Safechip/caption", {220, 400}, "Safe", 36, {360, 60});
    auto* current = Label(card, "Currentchip", {-220, 320}, "", 48, {360, 80});
    auto* safe = Label(card, "Safechip", {220, 320}, "", 48, {360, 80});
    // The arrow shows where the coins go: from the balance into the safe
    // at 0 degrees (deposit), back out at 180 (take).
    GameObject* arrow = Place("Arrow", card, {0, 320}, {100, 100});
    GameObject* arrowPicture = Place("Arrow/picture", arrow, {0, 0}, {100, 100});
    AddImage(arrowPicture, "icon_back");
    arrowPicture->transform().localEulerAngles.z = 180.0f;
    GameObject* depositBg = Place("DepositBG", card, {-200, 150}, {330, 130});
    AddImage(depositBg, "tab_on");
    GameObject* takeBg = Place("TakeoutBG", card, {200, 150}, {330, 130});
    AddImage(takeBg, "tab_on");
    takeBg->SetActive(false);
    auto* amount = Input(card, "depositechip", {0, 0}, "Amount", Engine::UI::ContentType::IntegerNumber);

    auto* locker = Holder("SafeScript", root)->AddComponent<SafeScript>([&](SafeScript& s) {
        s.SafePanel = panel;
        s.Arrow = arrow;
        s.DepositBG = depositBg;
        s.TakeoutBG = takeBg;
        s.Currentchip = current;
        s.Safechip = safe;
        s.depositechip = amount;
    });
    AddButton(card, "DepositeBtn", {-200, 150}, "tab_off", "Deposit", Engine::Bind(locker, &SafeScript::DepositeBtn),
              {280, 90});
    AddButton(card, "TakeBtn", {200, 150}, "tab_off", "Take", Engine::Bind(locker, &SafeScript::TakeBtn), {280, 90});
    AddButton(card, "ResetBtn", {-200, -180}, "button_red", "Reset", Engine::Bind(locker, &SafeScript::ResetBtn));
    AddButton(card, "YesBtn", {200, -180}, "button_green", "Confirm", Engine::Bind(locker, &SafeScript::YesBtn));
    AddButton(card, "CloseSafeUI", {380, 530}, "icon_close", "", Engine::Bind(locker, &SafeScript::CloseSafeUI),
              RoundSize);
}

// ---- Withdrawal -------------------------------------------------------------------------

struct WithdrawParts {
    GameObject* withdrawPanel = nullptr;
    GameObject* card = nullptr;
    GameObject* methods = nullptr;
    GameObject* upi = nullptr;
    GameObject* bank = nullptr;
    GameObject* detail = nullptr;
    GameObject* success = nullptr;
};

// A button that opens `target` over the payment-method panel, or closes it.
void SwitchButton(GameObject* parent, std::string name, Engine::Vector2 at, std::string label, GameObject* target,
                  GameObject* methods, bool open, const Engine::Component* owner)
{
    AddButton(parent, std::move(name), at, open ? "button_blue" : "icon_close", open ? std::move(label) : "",
              Call(owner,
                   [target, methods, open] {
                       target->SetActive(open);
                       methods->SetActive(!open);
                   }),
              open ? ButtonSize : RoundSize);
}

void SetWithdrawFields(WithdrawPanelScript& w, const WithdrawParts& parts)
{
    auto text = [](GameObject* parent, const char* name, Engine::Vector2 at) {
        return Label(parent, name, at, "", 36, {700, 60});
    };
    auto input = [](GameObject* parent, const char* name, float y, const char* hint) {
        return Input(parent, name, {0, y}, hint);
    };
    w._upiActualName = input(parts.upi, "_upiActualName", 300, "Name on the account");
    w._upiAddress = input(parts.upi, "_upiAddress", 150, "UPI address");
    w._upiConfirmAddress = input(parts.upi, "_upiConfirmAddress", 0, "Confirm UPI address");
    w._bankActualName = input(parts.bank, "_bankActualName", 300, "Name on the account");
    w._bankIFSCCode = input(parts.bank, "_bankIFSCCode", 150, "IFSC code");
    w._bankAccountNumber = input(parts.bank, "_bankAccountNumber", 0, "Account number");
    w._withdrawalAmt = Input(parts.methods, "_withdrawalAmt", {0, -420}, "Coins (300 or more)",
                             Engine::UI::ContentType::IntegerNumber);
    w._userName = text(parts.methods, "_userName", {0, 520});
    w._userId = text(parts.methods, "_userId", {0, 460});
    w.UserNameUPI_withdraw = text(parts.methods, "UserNameUPI_withdraw", {0, -180});
    w.UserIdUPI_withdraw = text(parts.methods, "UserIdUPI_withdraw", {0, -230});
    w._userName_bankAcc = text(parts.detail, "_userName_bankAcc", {0, 60});
    w.IFSCcode = text(parts.detail, "IFSCcode", {0, 0});
    w.AccNumber = text(parts.detail, "AccNumber", {0, -60});
    w.Usernamebank_withdraw = text(parts.methods, "Usernamebank_withdraw", {0, -280});
    w.IFSCcode_withdraw = text(parts.methods, "IFSCcode_withdraw", {0, -330});
    w.AccNumber_withdraw = text(parts.methods, "AccNumber_withdraw", {0, -380});
    w.SuccessWithdrawal_Panel = parts.success;
    w.PaymentMethodPanel = parts.methods;
    w.UPIPanel = parts.upi;
    w.BankAccountPanel = parts.bank;
    w.BankAccountDetail = parts.detail;
}

void BuildWithdrawButtons(WithdrawPanelScript* w, const WithdrawParts& parts)
{
    GameObject* m = parts.methods;
    SwitchButton(m, "NewUPI_OriginalPos", {-200, 330}, "Add UPI", parts.upi, m, true, w);
    SwitchButton(m, "NewBankAcc_OriginalPos", {200, 330}, "Add bank", parts.bank, m, true, w);
    SwitchButton(m, "NewUPI_NewPos", {-200, 60}, "Add UPI", parts.upi, m, true, w);
    SwitchButton(m, "NewBankAcc_NewPos", {200, 60}, "Add bank", parts.bank, m, true, w);
    w->NewUPI_OriginalPos = m->FindChild("NewUPI_OriginalPos");
    w->NewBankAcc_OriginalPos = m->FindChild("NewBankAcc_OriginalPos");
    w->NewUPI_NewPos = m->FindChild("NewUPI_NewPos");
    w->NewBankAcc_NewPos = m->FindChild("NewBankAcc_NewPos");
    w->NewUPI_NewPos->SetActive(false);
    w->NewBankAcc_NewPos->SetActive(false);
    // The empty state: it goes with the first buttons, which hide once a
    // payout method is saved.
    auto* hint =
        Label(w->NewUPI_OriginalPos, "PaymentMethodPanel/empty", {200, -140}, "No payout method yet", 40, {760, 70});
    (void)hint;
    Label(w->NewUPI_OriginalPos, "PaymentMethodPanel/emptyText", {200, -230},
          "Add a UPI address or a bank account to receive your coins.", 30, {760, 90});
    AddButton(m, "withdrawalBtn", {0, -560}, "button_green", "Withdraw",
              Engine::Bind(w, &WithdrawPanelScript::withdrawalBtn));
    AddButton(m, "FetchUPIBank", {-380, 660}, "icon_refresh", "", Engine::Bind(w, &WithdrawPanelScript::FetchUPIBank),
              RoundSize);
    AddButton(parts.upi, "UPIbtn", {200, -200}, "button_green", "Save", Engine::Bind(w, &WithdrawPanelScript::UPIbtn));
    AddButton(parts.upi, "UPICancelbtn", {-200, -200}, "button_red", "Clear",
              Engine::Bind(w, &WithdrawPanelScript::UPICancelbtn));
    AddButton(parts.bank, "BankBtn", {200, -200}, "button_green", "Save",
              Engine::Bind(w, &WithdrawPanelScript::BankBtn));
    AddButton(parts.bank, "BankCancelbtn", {-200, -200}, "button_red", "Clear",
              Engine::Bind(w, &WithdrawPanelScript::BankCancelbtn));
    SwitchButton(parts.upi, "CloseUPIPanel", {380, 680}, "", parts.upi, m, false, w);
    SwitchButton(parts.bank, "CloseBankAccountPanel", {380, 680}, "", parts.bank, m, false, w);
    AddButton(parts.success, "CloseSuccessWithdrawal", {0, -120}, "button_green", "OK",
              Call(w, [success = parts.success] { success->SetActive(false); }));
}

void BuildWithdraw(GameObject* root, Engine::Vector2 centre)
{
    WithdrawParts parts;
    parts.card = Overlay("WithDrawPanel", root, centre, &parts.withdrawPanel);
    parts.methods = Place("PaymentMethodPanel", parts.card, {0, 0}, CardSize);
    Label(parts.methods, "PaymentMethodPanel/title", {0, 640}, "Withdraw", 56);
    parts.detail = Place("BankAccountDetail", parts.methods, {0, 200}, {800, 200});
    parts.detail->SetActive(false);
    parts.upi = SubPanel("UPIPanel", parts.card);
    parts.bank = SubPanel("BankAccountPanel", parts.card);
    parts.success = SubPanel("SuccessWithdrawal_Panel", parts.card, {800, 400});
    Label(parts.success, "SuccessWithdrawal_Panel/text", {0, 80}, "Withdrawal requested", 48);

    auto* opener = Holder("WithDrawScript", root)->AddComponent<WithDrawScript>([&](WithDrawScript& w) {
        w.WithDrawPanel = parts.withdrawPanel;
    });
    auto* withdraw =
        Holder("WithdrawPanelScript", root)->AddComponent<WithdrawPanelScript>([&](WithdrawPanelScript& w) {
            SetWithdrawFields(w, parts);
        });
    BuildWithdrawButtons(withdraw, parts);
    CloseButton(parts.card, "CloseWithDrawUI", Engine::Bind(opener, &WithDrawScript::CloseWithDrawUI));
    // The sub-panels draw over the card's own controls and take their presses.
    for (GameObject* sub : {parts.upi, parts.bank, parts.success})
        sub->SetAsLastSibling();
}

// ---- Rank -------------------------------------------------------------------------------------

// The rank row template; by position: 0 picture, 1 crown, 2 name, 3 coin holder.
GameObject* BuildRankTemplate(GameObject* basement)
{
    GameObject* row = Place("PlayerPrefab", basement, {0, 560}, {840, 130});
    AddImage(row, "rank_bg_other");
    AddImage(Place("avatar", row, {-250, 0}, {80, 80}), "icon_profile");
    // Over the background's own medallion.
    AddImage(Place("crown", row, {-340, 0}, {100, 80}), "crown_gold");
    auto* name = AddText(Place("username", row, {0, 0}, {380, 80}), "", 40, Brown);
    name->alignment = Engine::UI::TextAnchor::MiddleLeft;
    GameObject* coins = Place("coins", row, {280, 0}, {260, 80});
    // The coin text is the holder's first child.
    AddText(Place("chip_balance", coins, {30, 0}, {200, 70}), "", 40, Brown);
    AddImage(Place("coins/icon", coins, {-100, 0}, {60, 60}), "icon_coin");
    row->SetActive(false);
    return row;
}

void BuildRank(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("RankPanel", root, centre, &panel, {900, 1700});
    Label(card, "RankPanel/title", {0, 760}, "Rank", 56);
    GameObject* basement = Place("Basement", card, {0, -40}, {860, 1500});
    GameObject* prefab = BuildRankTemplate(basement);
    auto* rank = Holder("RankScript", root)->AddComponent<RankScript>([&](RankScript& r) {
        r.RankPanel = panel;
        r.PlayerPrefab = prefab;
        r.Basement = basement;
        r.BG = "rank_bg_other";
        r.BG1 = "rank_bg_1";
        r.BG2 = "rank_bg_2";
        r.BG3 = "rank_bg_3";
        r.Crown1 = "crown_gold";
        r.Crown2 = "crown_silver";
        r.Crown3 = "crown_bronze";
    });
    AddButton(card, "CloseRankUI", {380, 780}, "icon_close", "", Engine::Bind(rank, &RankScript::CloseRankUI),
              RoundSize);
}

// ---- Refer ----------------------------------------------------------------------------

void BuildRefer(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("ReferAndEarnPanel", root, centre, &panel, {900, 1100});
    Label(card, "ReferAndEarnPanel/title", {0, 440}, "Refer and earn", 56);
    Label(card, "ReferAndEarnPanel/text", {0, 330}, "Invite friends to play", 40);
    auto* code = Label(card, "ReferCode", {0, 260}, "", 40);
    auto* refer = Holder("ReferAndEarnScript", root)->AddComponent<ReferAndEarnScript>([&](ReferAndEarnScript& r) {
        r.ReferAndEarnPanel = panel;
        r.ReferCode = code;
    });
    auto* shot = Holder("Takeandsharescreenshot", root)->AddComponent<Takeandsharescreenshot>();
    AddButton(card, "ShareWhatsAppBtn", {0, 160}, "button_green", "WhatsApp",
              Engine::Bind(refer, &ReferAndEarnScript::ShareWhatsAppBtn));
    AddButton(card, "SharefacebookBtn", {0, 20}, "button_blue", "Facebook",
              Engine::Bind(refer, &ReferAndEarnScript::SharefacebookBtn));
    AddButton(card, "CopyTextBtn", {0, -120}, "button_yellow", "Copy",
              Engine::Bind(refer, &ReferAndEarnScript::CopyTextBtn));
    AddButton(card, "Takeandsharescreenshot.Share", {0, -270}, "icon_camera", "",
              Engine::Bind(shot, &Takeandsharescreenshot::Share), RoundSize);
    Label(card, "Takeandsharescreenshot.caption", {0, -370}, "Share a screenshot", 36);
    AddButton(card, "CloseReferAndEarnUI", {380, 480}, "icon_close", "",
              Engine::Bind(refer, &ReferAndEarnScript::CloseReferAndEarnUI), RoundSize);
}

} // namespace

void BuildLobbyPanels(Engine::GameObject* root)
{
    if (root == nullptr)
        return;
    // Panels cover the whole screen, whatever the root's own placement.
    const Engine::Vector3 centre = root->transform().InverseTransformPoint({540, 960, 0});
    const Engine::Vector2 at{centre.x, centre.y};
    BuildProfile(root, at);
    BuildShop(root, at);
    BuildDiamondOffer(root, at);
    BuildDiamondScript(root, at);
    BuildSafe(root, at);
    BuildWithdraw(root, at);
    BuildRank(root, at);
    BuildRefer(root, at);
}

} // namespace Scenes
