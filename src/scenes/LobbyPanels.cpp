/*
 * Builds the lobby's hidden wallet and account panels under one root object and wires them to
 * their scripts. Each builder follows the same path: it makes a veiled card with its labels,
 * inputs and pictures, then adds the script component on a separate holder object and hands it
 * those pointers, and last adds the buttons, whose callbacks need the finished component. Sibling
 * order carries meaning, since later siblings draw over earlier ones and take their presses, so
 * sub-panels are moved to the end once the card's own controls exist. Object names, sprite names
 * and list positions are shared between builders and scripts, so they must change together.
 */
#include "scenes/LobbyPanels.h"

// The lobby's wallet and account panels: profile, coin shop and recharge,
// diamond offers, the older diamond panel, safe locker, withdrawal, rank and
// refer-and-earn. Every panel starts hidden; the scripts sit on holder
// objects of their own that stay active, so their instances and routines
// live while a panel is closed.
//
// Sections: panel parts · profile · shop · diamonds · safe · withdrawal · rank ·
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
#include "scenes/LobbyWidgets.h"
#include "scenes/SceneKit.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::UI::Button;
using Engine::UI::Image;
using Engine::UI::InputField;
using Engine::UI::Text;
using namespace LobbyScripts;

// ---- Panel parts ----------------------------------------------------------------------

constexpr Engine::Vector2 CardSize{900, 1500};
constexpr Engine::Vector2 ButtonSize{360, 120};
constexpr Engine::Vector2 RoundSize{120, 120};
constexpr Engine::Vector2 InputSize{800, 120};

// A press calls `action` while `owner` lives.
Engine::Callback<> Call(const Engine::Component* owner, std::function<void()> action)
{
    // The owner is dereferenced here, at wiring time, so it must not be null. Only its lifetime is
    // watched: other pointers captured by the action must live at least as long as the owner.
    return Engine::Callback<>(owner->Lifetime(), std::move(action));
}

// The position is computed from CardSize, not from the card passed in, so this fits only cards and
// sub-panels of the default size. Panels with another card size place their close button by hand.
Button* CloseButton(GameObject* card, std::string name, Engine::Callback<> onClick)
{
    // With a card of 900 by 1500 the centre lands at (380, 680). The button is 120 wide, so it
    // stops 10 short of the card's top and right edges.
    return AddButton(std::move(name), card, {CardSize.x / 2 - 70, CardSize.y / 2 - 70}, RoundSize, "icon_close",
                     std::move(onClick));
}

// A full-screen overlay (hidden) with a card in its middle; returns the card.
GameObject* Overlay(std::string name, GameObject* root, Engine::Vector2 screenCentre, GameObject** panel,
                    Engine::Vector2 cardSize = CardSize)
{
    // The card's name is built first because the next line moves the string away; reading it
    // afterwards would give an unspecified value.
    const std::string cardName = name + "/card";
    // The veil and the card come back as two objects. The caller gets the veiled panel through the
    // pointer argument, to show and hide the whole, and the card as the return value, to put
    // controls on.
    const VeiledCard parts = AddVeiledCard(std::move(name), root, screenCentre, cardName, cardSize);
    *panel = Hidden(parts.panel);
    return parts.card;
}

// A sub-panel inside a card (hidden), covering it; it takes the presses
// meant for the card's controls beneath it.
GameObject* SubPanel(std::string name, GameObject* card, Engine::Vector2 size = CardSize)
{
    GameObject* panel = Picture(std::move(name), card, {0, 0}, size, "panel")->gameObject();
    // The callback is empty on purpose: the click target exists to stop a press, not to act on it.
    AddClick(panel, {});
    return Hidden(panel);
}

// A bare object of zero size at the root's origin. It is not put under the panel, because hiding
// the panel would then take the script's object with it.
GameObject* Holder(std::string name, GameObject* root) { return Place(std::move(name), root, {0, 0}, {0, 0}); }

// ---- Profile --------------------------------------------------------------------

void BuildAvatarChooser(ProfileScript& profile, GameObject* chooser)
{
    Label("AvtarPanel/title", chooser, {0, 640}, {800, 80}, "Choose your avatar", 52, kBrown);
    // Eight avatars in two rows of four. The index is used three ways, as the object name, the
    // sprite name and the argument to SelectAvtar, so it must stay in step with the ProfileSprite
    // list filled in BuildProfile.
    for (int i = 0; i < 8; ++i) {
        const auto rowIndex = i / 4;
        // Columns are 200 apart and rows 240. For avatar 5 the row is 1 and the column 1, which
        // gives (-100, 120).
        const Engine::Vector2 at{static_cast<float>(-300 + (i % 4) * 200), static_cast<float>(360 - rowIndex * 240)};
        // The index is captured by value because each button must keep its own number after the
        // loop has moved on. The profile is held by reference, which is sound only because the
        // callback is tied to that component's lifetime.
        AddButton("SelectAvtar/" + std::to_string(i), chooser, at, {180, 180}, "avatar_" + std::to_string(i),
                  Call(&profile, [&profile, i] { profile.SelectAvtar(i); }));
    }
    CloseButton(chooser, "CloseAvtarUI", Engine::Bind(&profile, &ProfileScript::CloseAvtarUI));
}

// The support contact sits on the profile page.
void BuildSupportButtons(GameObject* root, GameObject* card)
{
    // The component gets a holder under the root, while its two buttons go on the profile card, so
    // the buttons hide with the card but the component's object does not.
    auto* share = Holder("ShareToSocialMedia", root)->AddComponent<ShareToSocialMedia>();
    Label("ShareToSocialMedia.caption", card, {0, -450}, {800, 80}, "Contact support", 40, kBrown);
    AddButton("ShareToSocialMedia.Share", card, {-120, -570}, RoundSize, "icon_chat",
              Engine::Bind(share, &ShareToSocialMedia::Share));
    AddButton("ShareToSocialMedia.ShareT", card, {120, -570}, RoundSize, "icon_phone",
              Engine::Bind(share, &ShareToSocialMedia::ShareT));
}

// Order matters in here: the sub-panels must exist before the component is given them, the
// component before the buttons that call it, and all the card's controls before the sub-panels are
// moved to the front.
void BuildProfile(GameObject* root, Engine::Vector2 centre)
{
    // Filled in by Overlay on the next line; it is the object the script later receives as
    // ProfilePanel.
    GameObject* panel = nullptr;
    GameObject* card = Overlay("ProfilePanel", root, centre, &panel);
    auto* avatar = Picture("Profile", card, {-220, 520}, {260, 260}, "avatar_0");
    // Until a photo is uploaded its slot shows what the button under it does.
    auto* photo = Picture("profileImage", card, {200, 520}, {220, 220}, "icon_camera");
    const char* captions[] = {"Name", "ID", "Phone", "Coins"};
    // The captions stand at heights 230, 140, 50 and -40, the same as the four value labels below,
    // so a change of the 90 step must be made in both places.
    for (int i = 0; i < 4; ++i)
        Label(std::string("ProfilePanel/caption/") + captions[i], card, {-260, 230 - 90 * static_cast<float>(i)},
              {280, 80}, captions[i], 40, kBrown);
    auto* name = Label("ProfileScript.NameTxt", card, {120, 230}, {520, 80}, "", 44, kBrown);
    auto* id = Label("IDTxt", card, {120, 140}, {520, 80}, "", 44, kBrown);
    auto* phone = Label("PhoneTxt", card, {120, 50}, {520, 80}, "", 44, kBrown);
    auto* capital = Label("CapitalTxt", card, {120, -40}, {520, 80}, "", 44, kBrown);
    // The bind button is placed inside this object, so switching BondObj off hides the button
    // along with it.
    GameObject* bond = Place("BondObj", card, {0, -170}, {800, 140});
    // Made this early because the component needs the pointers. Everything added to the card after
    // this point would draw over the sub-panels if they were not moved at the end.
    GameObject* avatars = SubPanel("AvtarPanel", card);
    GameObject* rename = SubPanel("ChangeNamePanel", card);
    auto* nameInput = AddInput("nameChange", rename, {0, 60}, InputSize, "New name");

    // The lambda refers to this function's locals, so it is good only while the function runs. The
    // component itself keeps the plain pointers assigned here.
    auto* profile = Holder("ProfileScript", root)->AddComponent<ProfileScript>([&](ProfileScript& p) {
        p.ProfilePanel = panel;
        p.AvtarPanel = avatars;
        p.ChangeNamePanel = rename;
        p.PhoneTxt = phone;
        p.CapitalTxt = capital;
        p.IDTxt = id;
        p.NameTxt = name;
        p.BondObj = bond;
        // Pushed in order so that entry i is the sprite shown on chooser button i; entry 5 is
        // avatar_5, the picture on the button that calls SelectAvtar(5).
        for (int i = 0; i < 8; ++i)
            p.ProfileSprite.push_back("avatar_" + std::to_string(i));
        p.Profile = avatar;
        p.nameChange = nameInput;
    });
    // Photo upload is a component of its own and knows only the photo picture. It shares the card
    // with the profile script but no pointer.
    auto* upload = Holder("UploadFile", root)->AddComponent<UploadFile>([&](UploadFile& u) { u.profileImage = photo; });

    CaptionButton("BondBtn", bond, {0, 0}, ButtonSize, "button_yellow", "Bind mobile", 40,
                  Engine::Bind(profile, &ProfileScript::BondBtn));
    CaptionButton("AvtarBtn", card, {-220, 340}, {280, 90}, "button_blue", "Avatar", 34,
                  Engine::Bind(profile, &ProfileScript::AvtarBtn));
    CaptionButton("UpdateImage", card, {200, 340}, {280, 90}, "button_blue", "Photo", 34,
                  Engine::Bind(upload, &UploadFile::UpdateImage));
    CaptionButton("NameChangeBtn", card, {0, -310}, ButtonSize, "button_blue", "Change name", 40,
                  Engine::Bind(profile, &ProfileScript::NameChangeBtn));
    CloseButton(card, "CloseProfileUI", Engine::Bind(profile, &ProfileScript::CloseProfileUI));
    // The rename panel has the card's size and centre, so its close button lies exactly over the
    // card's own. Which of the two gets the press depends on the sibling order set at the end.
    CloseButton(rename, "NameChangecloseUI", Engine::Bind(profile, &ProfileScript::NameChangecloseUI));
    Label("ChangeNamePanel/title", rename, {0, 200}, {800, 80}, "Change your name", 48, kBrown);
    CaptionButton("SubmitName", rename, {0, -120}, ButtonSize, "button_green", "Save", 40,
                  Engine::Bind(profile, &ProfileScript::SubmitName));
    // These two calls come before the reordering below, because the support buttons are added to
    // the card and would otherwise end up above the sub-panels.
    BuildSupportButtons(root, card);
    BuildAvatarChooser(*profile, avatars);
    // The sub-panels draw over the card's own controls and take their presses.
    avatars->SetAsLastSibling();
    // Moved last of all, so the rename panel would lie above the avatar chooser if both were
    // active.
    rename->SetAsLastSibling();
}

// ---- Shop -----------------------------------------------------------------------

void BuildRecharge(GameObject* root, GameObject* card)
{
    Label("RechargeScript.title", card, {0, -245}, {800, 44}, "Recharge", 36, kBrown);
    // The integer content type applies to typing; the amount buttons below reach the script as
    // text through AmountBtn instead.
    auto* amount = AddInput("AmountText", card, {0, -430}, InputSize, "Amount", Engine::UI::ContentType::IntegerNumber);
    auto* payment = Label("_amountText_payment", card, {-280, -505}, {240, 50}, "", 32, kBrown);
    auto* screenshot = Label("_amountText_screenshot", card, {0, -505}, {240, 50}, "", 32, kBrown);
    auto* popup = Label("_amountText_Popup", card, {280, -505}, {240, 50}, "", 32, kBrown);
    // The option boxes are made empty first. Their background and click handler follow once the
    // recharge component exists, since the handler calls it.
    std::array<GameObject*, 3> checks{};
    for (size_t i = 0; i < checks.size(); ++i)
        checks[i] =
            Place("CheckList/" + std::to_string(i), card, {-300 + 300 * static_cast<float>(i), -585}, {200, 80});
    // The position in this list is the option's number: 0 is UPI, 1 is Card and 2 is Bank.
    // CheckList is called with the same number, so the pictures must be pushed in the order of the
    // boxes.
    std::vector<Image*> checkImages;
    for (size_t i = 0; i < checks.size(); ++i)
        checkImages.push_back(Picture("_checkImage/" + std::to_string(i), checks[i], {-60, 0}, {44, 44}, "light_dot"));
    const std::array<const char*, 3> options{"UPI", "Card", "Bank"};
    for (size_t i = 0; i < checks.size(); ++i)
        Label("CheckList/" + std::to_string(i) + "/label", checks[i], {30, 0}, {120, 60}, options[i], 36, kBrown);

    // The three labels and the input are separate objects for separate fields of the script; the
    // component gets them all before any button can call it.
    auto* recharge = Holder("RechargeScript", root)->AddComponent<RechargeScript>([&](RechargeScript& r) {
        r.AmountText = amount;
        r._amountText_payment = payment;
        r._amountText_screenshot = screenshot;
        r._amountText_Popup = popup;
        r._checkImage = checkImages;
    });
    for (size_t i = 0; i < checks.size(); ++i) {
        AddImage(checks[i], "tab_off");
        // The index is copied into the handler, so box 2 keeps calling CheckList(2) after the loop
        // ends. The cast turns the unsigned loop counter into the int passed on.
        AddClick(checks[i], Call(recharge, [recharge, i] { recharge->CheckList(static_cast<int>(i)); }));
    }
    const std::array<const char*, 3> amounts{"100", "500", "1000"};
    for (size_t i = 0; i < amounts.size(); ++i) {
        // A string of its own for each round: it serves as name, caption and argument, and the
        // handler keeps a copy, so the text outlives this loop.
        std::string value = amounts[i];
        CaptionButton("AmountBtn/" + value, card, {-300 + 300 * static_cast<float>(i), -320}, {240, 90}, "button_green",
                      value, 40, Call(recharge, [recharge, value] { recharge->AmountBtn(value); }));
    }
    // The payment address stands both in the object's name and in the copied text, so a change has
    // to be made in both.
    AddButton("copyText/pay.zorel@upi", card, {0, -670}, {80, 80}, "icon_copy",
              Call(recharge, [recharge] { recharge->copyText("pay.zorel@upi"); }));
}

// The packs of the shop's top row, in coins.
constexpr std::array<const char*, 3> kPacks{"500", "1000", "5000"};

// A coin costs one rupee on the payment page.
std::string PriceOf(const std::string& coins) { return "\u20B9" + coins; }

// The card is shared by two scripts: the upper part belongs to ShopScript and the lower part, from
// height -245 down, to RechargeScript. Moving a row in one part has to respect the other.
void BuildShop(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("ShopPanel", root, centre, &panel);
    Label("ShopPanel/title", card, {0, 660}, {800, 80}, "Coin shop", 56, kBrown);
    Picture("TotalChips/icon", card, {-90, 580}, {64, 64}, "icon_coin");
    auto* total = Label("TotalChips", card, {40, 580}, {300, 80}, "", 44, kBrown);
    auto* chips = Label("ChipTxt", card, {0, 490}, {800, 80}, "", 44, kBrown);
    std::vector<GameObject*> highlights;
    std::vector<GameObject*> cards;
    // The packs: a press picks the pack's coins, as the amount buttons do.
    for (int i = 0; i < 3; ++i) {
        // Used in the names of every object that belongs to the pack. The same index orders the
        // card list, the highlight list and kPacks, so all three must stay the same length and
        // order.
        const std::string pack = std::to_string(i);
        cards.push_back(
            Picture("CardSelectionBtn/" + pack, card, {-280 + 280 * static_cast<float>(i), 100}, {250, 200}, "offer_bg")
                ->gameObject());
        // The ring is a child of its pack and 20 larger each way, so it shows 10 beyond every edge
        // of the 250 by 200 card.
        highlights.push_back(
            Picture("CardSelectionImage/" + pack, cards.back(), {0, 0}, {270, 220}, "highlight_ring")->gameObject());
        // Larger packs get larger pictures: the factors 0.7, 0.85 and 1.0 give sides of 70, 85 and
        // 100.
        const float scale = 0.7f + 0.15f * static_cast<float>(i);
        Picture("CardSelectionBtn/" + pack + "/pack", cards.back(), {0, 4}, {100 * scale, 100 * scale}, "coin_pack");
        Label("CardSelectionBtn/" + pack + "/amount", cards.back(), {0, 72}, {220, 40},
              std::string(kPacks[static_cast<size_t>(i)]) + " coins", 30, Engine::Color::White());
        Label("CardSelectionBtn/" + pack + "/price", cards.back(), {0, -74}, {230, 44},
              PriceOf(kPacks[static_cast<size_t>(i)]), 34, Engine::Color::White());
    }
    // These two are the press areas. Each holds a toggle mark and a label as children, and gets
    // its click only after the shop component is there to be called.
    GameObject* ipc = Place("EBipcbtn", card, {-200, -55}, {320, 100});
    GameObject* rb = Place("EBrbbtn", card, {200, -55}, {320, 100});
    // The first mark starts on and the second off, so the first way to pay shows as chosen when
    // the shop is built.
    auto* ipcMark = Picture("EBipc", ipc, {-90, 0}, {120, 60}, "toggle_on");
    auto* rbMark = Picture("EBrb", rb, {-90, 0}, {120, 60}, "toggle_off");
    Label("EBipcbtn/label", ipc, {60, 0}, {160, 70}, "Card", 40, kBrown);
    Label("EBrbbtn/label", rb, {60, 0}, {160, 70}, "Wallet", 40, kBrown);

    auto* shop = Holder("ShopScript", root)->AddComponent<ShopScript>([&](ShopScript& s) {
        s.ShopPanel = panel;
        s.ChipTxt = chips;
        s.TotalChips = total;
        s.CardSelectionImage = highlights;
        s.EBipc = ipcMark;
        s.EBrb = rbMark;
        // The same two sprite names as the starting marks above; if one is renamed, both places
        // must follow or the marks change their look at the first switch.
        s.active = "toggle_on";
        s.deactive = "toggle_off";
    });
    for (int i = 0; i < 3; ++i)
        AddClick(cards[static_cast<size_t>(i)], Call(shop, [shop, i] {
                     // Two calls per press: the first passes the pack's position, the second its
                     // coin amount. Pack 1 gives CardSelectionBtn(1) and then SelectChip("1000").
                     shop->CardSelectionBtn(i);
                     shop->SelectChip(kPacks[static_cast<size_t>(i)]);
                 }));
    AddClick(ipc, Engine::Bind(shop, &ShopScript::EBipcbtn));
    AddClick(rb, Engine::Bind(shop, &ShopScript::EBrbbtn));
    const std::array<const char*, 6> values{"10", "50", "100", "500", "1000", "5000"};
    for (size_t i = 0; i < values.size(); ++i) {
        std::string value = values[i];
        // Whole division gives rows of three at heights 390 and 280. Value 4, "1000", falls in row
        // 1 and column 1, so its centre is (0, 280).
        const auto rowIndex = i / 3;
        const Engine::Vector2 at{-280 + 280 * static_cast<float>(i % 3), 390 - 110 * static_cast<float>(rowIndex)};
        // The name, the caption and the argument all come from the one value, so "50" reads as 50
        // coins for 50 rupees and picks "50".
        CaptionButton("SelectChip/" + value, card, at, {240, 90}, "button_yellow", value + " for " + PriceOf(value), 24,
                      Call(shop, [shop, value] { shop->SelectChip(value); }));
    }
    CaptionButton("AddChips", card, {0, -165}, {360, 110}, "button_green", "Pay", 40,
                  Engine::Bind(shop, &ShopScript::AddChips));
    CloseButton(card, "CloseShopUI", Engine::Bind(shop, &ShopScript::CloseShopUI));
    // Built last onto the same card; it adds its own component on its own holder and needs nothing
    // from the shop script.
    BuildRecharge(root, card);
}

// ---- Diamonds -----------------------------------------------------------------------

// The offer row template: a button with its picture, price and count.
GameObject* BuildOfferTemplate(GameObject* content)
{
    // Placed under the offer list itself, at the left of the first line, so it already has the
    // parent and the size that offer rows use.
    GameObject* row = Picture("BuyDiamondPrefab", content, {-290, 280}, {260, 320}, "offer_bg")->gameObject();
    auto* picture = Picture("DiamondImage", row, {0, 30}, {160, 160}, "diamond_1");
    // Light on the card's dark price slot.
    auto* price = Label("buy_amt", row, {0, -115}, {240, 60}, "", 40, Engine::Color::White());
    auto* count = Label("qty", row, {0, 125}, {240, 50}, "", 36, Engine::Color::White());
    // The click starts empty and its button is handed to the row's BuyDiamond, through which a
    // purchase action can be bound later.
    auto* button = AddClick(row, {});
    // Unlike the panel scripts this component sits on the row itself, because its references
    // belong to one row and not to the panel.
    row->AddComponent<BuyDiamond>([&](BuyDiamond& b) {
        b.BuyButton = button;
        b.buy_amt = price;
        b.qty = count;
        b.DiamondImage = picture;
    });
    // The template is not an offer, so it stays inactive and shows nothing even while the panel is
    // open.
    row->SetActive(false);
    return row;
}

// The panel has one shared confirm button for all offers. The title and balance are at the top of
// the card, the rows in the middle, and the message, chosen gems and confirm button below.
void BuildDiamondOffer(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("DiamondOffer.SafePanel", root, centre, &panel);
    // The balance sits above the packs and the server's refusal below
    // them, so neither is hidden by a row.
    Label("DiamondOffer.title", card, {0, 660}, {800, 80}, "Diamond offers", 56, kBrown);
    Picture("BalanceCapital/icon", card, {-90, 585}, {56, 56}, "icon_coin");
    auto* balance = Label("BalanceCapital", card, {40, 585}, {300, 70}, "", 44, kBrown);
    auto* message = Label("OfferMessage", card, {0, -385}, {800, 80}, "", 38, kBrown);
    // The template lives inside this object, so code that counts or clears its children meets the
    // inactive template as well.
    GameObject* content = Place("Content", card, {0, 60}, {860, 900});
    GameObject* prefab = BuildOfferTemplate(content);
    auto* gems = Label("AddGems", card, {0, -470}, {800, 80}, "", 44, kBrown);
    // Each offer row binds the confirmation when the player picks it.
    auto* confirmButton = CaptionButton("AddGemsButton", card, {0, -580}, ButtonSize, "button_green", "Buy", 40, {});

    auto* offer = Holder("DiamondOffer", root)->AddComponent<DiamondOffer>([&](DiamondOffer& d) {
        d.SafePanel = panel;
        d.BuyDiamondPrefab = prefab;
        d.Content = content;
        d.BalanceCapital = balance;
        d.AddGems = gems;
        d.OfferMessage = message;
        d.AddGemsButton = confirmButton;
        // Sprite names count from 1 but the list from 0, so entry 0 is diamond_1 and entry 5 is
        // diamond_6.
        for (int i = 1; i <= 6; ++i)
            d.DiamondImages.push_back("diamond_" + std::to_string(i));
        // Three rows of width 260 with two gaps of 30 take 840 of the content's 860. One step is
        // 290, which is also how far left of centre the template stands.
        d.rowColumns = 3;
        d.rowSpacing = {30, 30};
    });
    // The mirror place of the close button, at (-380, 680) in the top left corner, so the two
    // cannot overlap.
    AddButton("DiamondOffer.AddDiamonds", card, {-CardSize.x / 2 + 70, CardSize.y / 2 - 70}, RoundSize, "icon_refresh",
              Engine::Bind(offer, &DiamondOffer::AddDiamonds));
    CloseButton(card, "DiamondOffer.CloseDiamondUI", Engine::Bind(offer, &DiamondOffer::CloseDiamondUI));
}

void BuildDiamondScript(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    // This card is only 700 high, so every height below must stay within 350 of the centre.
    GameObject* card = Overlay("DiamondScript.SafePanel", root, centre, &panel, {900, 700});
    Label("DiamondScript.title", card, {0, 200}, {800, 80}, "Diamonds", 56, kBrown);
    Picture("DiamondScript.picture", card, {0, 60}, {180, 180}, "diamond_3");
    Label("DiamondScript.text", card, {0, -75}, {760, 60}, "Diamonds open special offers.", 32, kBrown);
    auto* diamonds =
        Holder("DiamondScript", root)->AddComponent<DiamondScript>([&](DiamondScript& d) { d.SafePanel = panel; });
    CaptionButton("DiamondScript.AddDiamonds", card, {0, -200}, ButtonSize, "button_green", "Get diamonds", 40,
                  Engine::Bind(diamonds, &DiamondScript::AddDiamonds));
    // Placed by hand because CloseButton would put it at height 680, far above this card. Half of
    // 700 less the usual 70 gives 280.
    AddButton("DiamondScript.CloseDiamondUI", card, {380, 280}, RoundSize, "icon_close",
              Engine::Bind(diamonds, &DiamondScript::CloseDiamondUI));
}

// ---- Safe -------------------------------------------------------------------------------

void BuildSafe(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("SafeScript.SafePanel", root, centre, &panel, {900, 1200});
    Label("SafeScript.title", card, {0, 510}, {800, 80}, "Safe locker", 56, kBrown);
    Label("Currentchip/caption", card, {-220, 400}, {360, 60}, "Balance", 36, kBrown);
    Label("Safechip/caption", card, {220, 400}, {360, 60}, "Safe", 36, kBrown);
    auto* current = Label("Currentchip", card, {-220, 320}, {360, 80}, "", 48, kBrown);
    auto* safe = Label("Safechip", card, {220, 320}, {360, 80}, "", 48, kBrown);
    // The arrow shows where the coins go: from the balance into the safe
    // at 0 degrees (deposit), back out at 180 (take).
    GameObject* arrow = Place("Arrow", card, {0, 320}, {100, 100});
    GameObject* arrowPicture = Picture("Arrow/picture", arrow, {0, 0}, {100, 100}, "icon_back")->gameObject();
    // The turn is put on the child picture so that the parent arrow can count its own angle from
    // zero. With the parent at 180 the two add up to a full turn, and the icon appears as it was
    // drawn.
    arrowPicture->transform().localEulerAngles.z = 180.0f;
    GameObject* depositBg = Picture("DepositBG", card, {-200, 150}, {330, 130}, "tab_on")->gameObject();
    // Only the deposit background is visible at first, which agrees with the arrow's starting
    // angle; the three must change together.
    GameObject* takeBg = Hidden(Picture("TakeoutBG", card, {200, 150}, {330, 130}, "tab_on")->gameObject());
    // The script gets this single amount field, which serves both directions, deposit and take.
    auto* amount = AddInput("depositechip", card, {0, 0}, InputSize, "Amount", Engine::UI::ContentType::IntegerNumber);

    auto* locker = Holder("SafeScript", root)->AddComponent<SafeScript>([&](SafeScript& s) {
        s.SafePanel = panel;
        s.Arrow = arrow;
        s.DepositBG = depositBg;
        s.TakeoutBG = takeBg;
        s.Currentchip = current;
        s.Safechip = safe;
        s.depositechip = amount;
    });
    // Added after the backgrounds, so the button draws over its own. The background is 330 by 130
    // against 280 by 90, which leaves a rim of 25 at the sides and 20 above and below.
    CaptionButton("DepositeBtn", card, {-200, 150}, {280, 90}, "tab_off", "Deposit", 40,
                  Engine::Bind(locker, &SafeScript::DepositeBtn));
    CaptionButton("TakeBtn", card, {200, 150}, {280, 90}, "tab_off", "Take", 40,
                  Engine::Bind(locker, &SafeScript::TakeBtn));
    CaptionButton("ResetBtn", card, {-200, -180}, ButtonSize, "button_red", "Reset", 40,
                  Engine::Bind(locker, &SafeScript::ResetBtn));
    CaptionButton("YesBtn", card, {200, -180}, ButtonSize, "button_green", "Confirm", 40,
                  Engine::Bind(locker, &SafeScript::YesBtn));
    // The card is 1200 high, so the usual inset of 70 puts the button at 530.
    AddButton("CloseSafeUI", card, {380, 530}, RoundSize, "icon_close", Engine::Bind(locker, &SafeScript::CloseSafeUI));
}

// ---- Withdrawal -------------------------------------------------------------------------

struct WithdrawParts {
    // The whole overlay with its veil; it goes to WithDrawScript, while the pages inside the card
    // go to WithdrawPanelScript. All pointers here only refer to objects in the scene and own
    // nothing.
    GameObject* withdrawPanel = nullptr;
    GameObject* card = nullptr;
    // The first page, and the only one of the card's pages that starts visible. The UPI and bank
    // panels take turns with it.
    GameObject* methods = nullptr;
    GameObject* upi = nullptr;
    GameObject* bank = nullptr;
    // A child of the method page, so it disappears with that page whatever its own state is.
    GameObject* detail = nullptr;
    GameObject* success = nullptr;
};

// A button that opens `target` over the payment-method panel, or closes it.
void SwitchButton(GameObject* parent, std::string name, Engine::Vector2 at, std::string label, GameObject* target,
                  GameObject* methods, bool open, const Engine::Component* owner)
{
    // After a press exactly one of the two objects is switched on. "Add UPI" with open set shows
    // the UPI panel and hides the methods; its close button, with open false, does the reverse.
    // Both are plain pointers, so they must live as long as the owner.
    Engine::Callback<> onClick = Call(owner, [target, methods, open] {
        target->SetActive(open);
        methods->SetActive(!open);
    });
    // The label is used only by the opening form. The closing form shows an icon, which is why its
    // callers pass an empty label.
    if (open)
        CaptionButton(std::move(name), parent, at, ButtonSize, "button_blue", std::move(label), 40, std::move(onClick));
    else
        AddButton(std::move(name), parent, at, RoundSize, "icon_close", std::move(onClick));
}

// Runs while the component is being set up, so all pages in the parts must exist by then. The four
// add-buttons are not set here: they need the finished component as their owner and follow in
// BuildWithdrawButtons.
void SetWithdrawFields(WithdrawPanelScript& w, const WithdrawParts& parts)
{
    auto text = [](GameObject* parent, const char* name, Engine::Vector2 at) {
        return Label(name, parent, at, {700, 60}, "", 36, kBrown);
    };
    // Only the height varies, since the inputs are centred. The UPI and bank forms use the same
    // three heights, 300, 150 and 0, which leaves -200 free for their buttons.
    auto input = [](GameObject* parent, const char* name, float y, const char* hint) {
        return AddInput(name, parent, {0, y}, InputSize, hint);
    };
    w._upiActualName = input(parts.upi, "_upiActualName", 300, "Name on the account");
    w._upiAddress = input(parts.upi, "_upiAddress", 150, "UPI address");
    w._upiConfirmAddress = input(parts.upi, "_upiConfirmAddress", 0, "Confirm UPI address");
    w._bankActualName = input(parts.bank, "_bankActualName", 300, "Name on the account");
    w._bankIFSCCode = input(parts.bank, "_bankIFSCCode", 150, "IFSC code");
    w._bankAccountNumber = input(parts.bank, "_bankAccountNumber", 0, "Account number");
    // The minimum of 300 is only a hint text here, so if the limit changes this wording has to
    // change too.
    w._withdrawalAmt = AddInput("_withdrawalAmt", parts.methods, {0, -420}, InputSize, "Coins (300 or more)",
                                Engine::UI::ContentType::IntegerNumber);
    w._userName = text(parts.methods, "_userName", {0, 520});
    w._userId = text(parts.methods, "_userId", {0, 460});
    // The UPI and bank labels for the withdrawal form a single column in steps of 50, from -180
    // down to -380, although they are assigned in two groups.
    w.UserNameUPI_withdraw = text(parts.methods, "UserNameUPI_withdraw", {0, -180});
    w.UserIdUPI_withdraw = text(parts.methods, "UserIdUPI_withdraw", {0, -230});
    // These three are children of the detail box, which is centred at height 200 on the page, so
    // they appear at 260, 200 and 140.
    w._userName_bankAcc = text(parts.detail, "_userName_bankAcc", {0, 60});
    w.IFSCcode = text(parts.detail, "IFSCcode", {0, 0});
    w.AccNumber = text(parts.detail, "AccNumber", {0, -60});
    w.Usernamebank_withdraw = text(parts.methods, "Usernamebank_withdraw", {0, -280});
    w.IFSCcode_withdraw = text(parts.methods, "IFSCcode_withdraw", {0, -330});
    w.AccNumber_withdraw = text(parts.methods, "AccNumber_withdraw", {0, -380});
    // The script gets the same page objects that the switch buttons turn on and off. Both sides
    // therefore change one shared state, and neither may assume it was the last to do so.
    w.SuccessWithdrawal_Panel = parts.success;
    w.PaymentMethodPanel = parts.methods;
    w.UPIPanel = parts.upi;
    w.BankAccountPanel = parts.bank;
    w.BankAccountDetail = parts.detail;
}

void BuildWithdrawButtons(WithdrawPanelScript* w, const WithdrawParts& parts)
{
    GameObject* m = parts.methods;
    // Two pairs of the same add-buttons, one at height 330 and one at 60. The bank detail box is
    // centred at 200, between them. Both pairs do the same thing; only the place differs.
    SwitchButton(m, "NewUPI_OriginalPos", {-200, 330}, "Add UPI", parts.upi, m, true, w);
    SwitchButton(m, "NewBankAcc_OriginalPos", {200, 330}, "Add bank", parts.bank, m, true, w);
    SwitchButton(m, "NewUPI_NewPos", {-200, 60}, "Add UPI", parts.upi, m, true, w);
    SwitchButton(m, "NewBankAcc_NewPos", {200, 60}, "Add bank", parts.bank, m, true, w);
    // SwitchButton returns nothing, so the buttons are looked up by name after they are made. The
    // names here must match the four calls above, since the results are used at once without a
    // null check.
    w->NewUPI_OriginalPos = m->FindChild("NewUPI_OriginalPos");
    w->NewBankAcc_OriginalPos = m->FindChild("NewBankAcc_OriginalPos");
    w->NewUPI_NewPos = m->FindChild("NewUPI_NewPos");
    w->NewBankAcc_NewPos = m->FindChild("NewBankAcc_NewPos");
    // The lower pair starts hidden, so at first only the upper pair and the empty-state text
    // attached to it can be seen.
    w->NewUPI_NewPos->SetActive(false);
    w->NewBankAcc_NewPos->SetActive(false);
    // The empty state: it goes with the first buttons, which hide once a
    // payout method is saved.
    Label("PaymentMethodPanel/empty", w->NewUPI_OriginalPos, {200, -140}, {760, 70}, "No payout method yet", 40,
          kBrown);
    // Offsets count from the button at (-200, 330), not from the page: 200 to the right brings the
    // text to the page's middle, and 230 down puts it at height 100.
    Label("PaymentMethodPanel/emptyText", w->NewUPI_OriginalPos, {200, -230}, {760, 90},
          "Add a UPI address or a bank account to receive your coins.", 30, kBrown);
    CaptionButton("withdrawalBtn", m, {0, -560}, ButtonSize, "button_green", "Withdraw", 40,
                  Engine::Bind(w, &WithdrawPanelScript::withdrawalBtn));
    AddButton("FetchUPIBank", m, {-380, 660}, RoundSize, "icon_refresh",
              Engine::Bind(w, &WithdrawPanelScript::FetchUPIBank));
    CaptionButton("UPIbtn", parts.upi, {200, -200}, ButtonSize, "button_green", "Save", 40,
                  Engine::Bind(w, &WithdrawPanelScript::UPIbtn));
    CaptionButton("UPICancelbtn", parts.upi, {-200, -200}, ButtonSize, "button_red", "Clear", 40,
                  Engine::Bind(w, &WithdrawPanelScript::UPICancelbtn));
    CaptionButton("BankBtn", parts.bank, {200, -200}, ButtonSize, "button_green", "Save", 40,
                  Engine::Bind(w, &WithdrawPanelScript::BankBtn));
    CaptionButton("BankCancelbtn", parts.bank, {-200, -200}, ButtonSize, "button_red", "Clear", 40,
                  Engine::Bind(w, &WithdrawPanelScript::BankCancelbtn));
    // The same corner that CloseButton would compute for a card of this size. A switch is used
    // instead because closing must also bring the method page back.
    SwitchButton(parts.upi, "CloseUPIPanel", {380, 680}, "", parts.upi, m, false, w);
    SwitchButton(parts.bank, "CloseBankAccountPanel", {380, 680}, "", parts.bank, m, false, w);
    // Only the success panel is hidden; the method page is left as it is, because opening this
    // panel does not go through a switch button. The script serves just as the owner that ends the
    // callback's life.
    CaptionButton("CloseSuccessWithdrawal", parts.success, {0, -120}, ButtonSize, "button_green", "OK", 40,
                  Call(w, [success = parts.success] { success->SetActive(false); }));
}

void BuildWithdraw(GameObject* root, Engine::Vector2 centre)
{
    WithdrawParts parts;
    parts.card = Overlay("WithDrawPanel", root, centre, &parts.withdrawPanel);
    // Without a picture of its own and with the card's size and centre, so positions on this page
    // equal positions on the card.
    parts.methods = Place("PaymentMethodPanel", parts.card, {0, 0}, CardSize);
    Label("PaymentMethodPanel/title", parts.methods, {0, 640}, {800, 80}, "Withdraw", 56, kBrown);
    parts.detail = Place("BankAccountDetail", parts.methods, {0, 200}, {800, 200});
    // Hidden at first, together with the lower add-buttons, as there is no saved account to show
    // when the panel is built.
    parts.detail->SetActive(false);
    parts.upi = SubPanel("UPIPanel", parts.card);
    parts.bank = SubPanel("BankAccountPanel", parts.card);
    // Smaller than the other sub-panels, so it covers only the middle 800 by 400 of the card and
    // stops presses just there.
    parts.success = SubPanel("SuccessWithdrawal_Panel", parts.card, {800, 400});
    Label("SuccessWithdrawal_Panel/text", parts.success, {0, 80}, {800, 80}, "Withdrawal requested", 48, kBrown);

    // Two components share the overlay: this one gets the whole panel and handles its closing, the
    // next one gets the pages, inputs and texts inside.
    auto* opener = Holder("WithDrawScript", root)->AddComponent<WithDrawScript>([&](WithDrawScript& w) {
        w.WithDrawPanel = parts.withdrawPanel;
    });
    auto* withdraw =
        Holder("WithdrawPanelScript", root)->AddComponent<WithdrawPanelScript>([&](WithdrawPanelScript& w) {
            SetWithdrawFields(w, parts);
        });
    BuildWithdrawButtons(withdraw, parts);
    // This button comes after the sub-panels and sits where their own close buttons are, so
    // without the reordering below it would cover them and close the whole panel instead of one
    // page.
    CloseButton(parts.card, "CloseWithDrawUI", Engine::Bind(opener, &WithDrawScript::CloseWithDrawUI));
    // The sub-panels draw over the card's own controls and take their presses.
    for (GameObject* sub : {parts.upi, parts.bank, parts.success})
        sub->SetAsLastSibling();
}

// ---- Rank -------------------------------------------------------------------------------------

// The rank row template; by position: 0 picture, 1 crown, 2 name, 3 coin holder.
GameObject* BuildRankTemplate(GameObject* basement)
{
    GameObject* row = Picture("PlayerPrefab", basement, {0, 560}, {840, 130}, "rank_bg_other")->gameObject();
    Picture("avatar", row, {-250, 0}, {80, 80}, "icon_profile");
    // Over the background's own medallion.
    Picture("crown", row, {-340, 0}, {100, 80}, "crown_gold");
    // Children are found by position, so this must stay the third one added; a new child placed
    // before it would shift the name and the coin holder.
    Label("username", row, {0, 0}, {380, 80}, "", 40, kBrown, Engine::UI::TextAnchor::MiddleLeft);
    // The coins form a group of their own, so the row keeps four direct children and the icon does
    // not count among them.
    GameObject* coins = Place("coins", row, {280, 0}, {260, 80});
    // The coin text is the holder's first child.
    Label("chip_balance", coins, {30, 0}, {200, 70}, "", 40, kBrown);
    Picture("coins/icon", coins, {-100, 0}, {60, 60}, "icon_coin");
    // Inactive so that the template never shows up as an extra line in the ranking.
    row->SetActive(false);
    return row;
}

void BuildRank(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("RankPanel", root, centre, &panel, {900, 1700});
    Label("RankPanel/title", card, {0, 760}, {800, 80}, "Rank", 56, kBrown);
    GameObject* basement = Place("Basement", card, {0, -40}, {860, 1500});
    // The template is made under the list object, so it remains one of the list's children next to
    // whatever rows are added there.
    GameObject* prefab = BuildRankTemplate(basement);
    auto* rank = Holder("RankScript", root)->AddComponent<RankScript>([&](RankScript& r) {
        r.RankPanel = panel;
        r.PlayerPrefab = prefab;
        r.Basement = basement;
        // The same sprite the template starts with. The three numbered backgrounds go with the
        // three crowns, so a change in one set needs its partner in the other.
        r.BG = "rank_bg_other";
        r.BG1 = "rank_bg_1";
        r.BG2 = "rank_bg_2";
        r.BG3 = "rank_bg_3";
        r.Crown1 = "crown_gold";
        r.Crown2 = "crown_silver";
        r.Crown3 = "crown_bronze";
    });
    // The card is 1700 high, so half of that less the usual inset of 70 gives 780.
    AddButton("CloseRankUI", card, {380, 780}, RoundSize, "icon_close", Engine::Bind(rank, &RankScript::CloseRankUI));
}

// ---- Refer ----------------------------------------------------------------------------

void BuildRefer(GameObject* root, Engine::Vector2 centre)
{
    GameObject* panel = nullptr;
    GameObject* card = Overlay("ReferAndEarnPanel", root, centre, &panel, {900, 1100});
    Label("ReferAndEarnPanel/title", card, {0, 440}, {800, 80}, "Refer and earn", 56, kBrown);
    Label("ReferAndEarnPanel/text", card, {0, 330}, {800, 80}, "Invite friends to play", 40, kBrown);
    // Starts empty; the script receives the label as ReferCode and supplies the text.
    auto* code = Label("ReferCode", card, {0, 260}, {800, 80}, "", 40, kBrown);
    auto* refer = Holder("ReferAndEarnScript", root)->AddComponent<ReferAndEarnScript>([&](ReferAndEarnScript& r) {
        r.ReferAndEarnPanel = panel;
        r.ReferCode = code;
    });
    // A component apart from the refer script, with no fields set, so its button on this card
    // needs nothing but the component itself.
    auto* shot = Holder("Takeandsharescreenshot", root)->AddComponent<Takeandsharescreenshot>();
    CaptionButton("ShareWhatsAppBtn", card, {0, 160}, ButtonSize, "button_green", "WhatsApp", 40,
                  Engine::Bind(refer, &ReferAndEarnScript::ShareWhatsAppBtn));
    CaptionButton("SharefacebookBtn", card, {0, 20}, ButtonSize, "button_blue", "Facebook", 40,
                  Engine::Bind(refer, &ReferAndEarnScript::SharefacebookBtn));
    CaptionButton("CopyTextBtn", card, {0, -120}, ButtonSize, "button_yellow", "Copy", 40,
                  Engine::Bind(refer, &ReferAndEarnScript::CopyTextBtn));
    AddButton("Takeandsharescreenshot.Share", card, {0, -270}, RoundSize, "icon_camera",
              Engine::Bind(shot, &Takeandsharescreenshot::Share));
    Label("Takeandsharescreenshot.caption", card, {0, -370}, {800, 80}, "Share a screenshot", 36, kBrown);
    // Half of this card's 1100 less the inset of 70 gives 480.
    AddButton("CloseReferAndEarnUI", card, {380, 480}, RoundSize, "icon_close",
              Engine::Bind(refer, &ReferAndEarnScript::CloseReferAndEarnUI));
}

} // namespace

// Meant to run once per root: nothing here looks for panels that already exist, so a second call
// would add a second set of panels and scripts.
void BuildLobbyPanels(Engine::GameObject* root)
{
    // A null root leaves the scene untouched, and the check must come first because the next step
    // reads the root's transform.
    if (root == nullptr)
        return;
    // Panels cover the whole screen, whatever the root's own placement.
    const Engine::Vector3 centre = root->transform().InverseTransformPoint({540, 960, 0});
    // For an unscaled, unturned root standing at (540, 960) this is (0, 0), and for one at the
    // origin it is (540, 960), so the panels land on the same spot of the screen either way.
    const Engine::Vector2 at{centre.x, centre.y};
    // The order of these calls is the drawing order of the panels: if two are open at once, the
    // one built later lies on top.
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
