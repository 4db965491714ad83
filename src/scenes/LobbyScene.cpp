#include "scenes/LobbyScene.h"

#include <functional>
#include <string>
#include <vector>

#include "backend/DrawTable.h"
#include "device/HudScript.h"
#include "device/MainManager.h"
#include "device/ReferAndEarnScript.h"
#include "device/SettingScript.h"
#include "device/SoundManager.h"
#include "device/UtilitySound.h"
#include "engine/core/AudioSource.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "engine/core/ui/Toggle.h"
#include "game/LobbyServerRequest.h"
#include "game/SocketConnectionManager.h"
#include "lobby/AgentScript.h"
#include "lobby/DiamondOffer.h"
#include "lobby/DiamondScript.h"
#include "lobby/ForgetPasswordScript.h"
#include "lobby/HomeScript.h"
#include "lobby/LoginScript.h"
#include "lobby/MailScript.h"
#include "lobby/NoticeScript.h"
#include "lobby/PlayingScript.h"
#include "lobby/ProfileScript.h"
#include "lobby/RankScript.h"
#include "lobby/RegisterScript.h"
#include "lobby/RulesScript.h"
#include "lobby/SafeScript.h"
#include "lobby/SessionXMLScript.h"
#include "lobby/ShopScript.h"
#include "lobby/SupportScript.h"
#include "lobby/WithDrawScript.h"
#include "lobby/net/WebRequestHandler.h"
#include "scenes/LobbyPanels.h"
#include "scenes/SceneKit.h"
#include "state/HostSettings.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::Vector2;
using namespace LobbyScripts;
using DravenuPlugin::SettingScript;
using DravenuPlugin::UtilitySound;

constexpr Engine::Color kBrown{0.357f, 0.204f, 0.082f, 1.0f};

// ---- Widgets ---------------------------------------------------------------------

constexpr Engine::Color kRed{0.75f, 0.1f, 0.1f, 1.0f};
constexpr Engine::Color kGreen{0.1f, 0.45f, 0.15f, 1.0f};

// Labels stay legible on their button: dark brown on the light yellow one,
// white on the others.
Engine::Color LabelColourOn(const std::string& sprite)
{
    return sprite == "button_yellow" ? kBrown : Engine::Color::White();
}

// A raised button with a label that calls `onClick`.
Engine::UI::Button* AddButton(GameObject* parent, std::string name, Vector2 centre, std::string label,
                              std::function<void()> onClick, std::string sprite = "button_green",
                              Vector2 size = {360, 120}, int fontSize = 40)
{
    auto* object = Place(std::move(name), parent, centre, size);
    const Engine::Color colour = LabelColourOn(sprite);
    if (!sprite.empty())
        AddImage(object, std::move(sprite));
    if (!label.empty())
        AddText(object, std::move(label), fontSize, colour);
    auto* button = object->AddComponent<Engine::UI::Button>();
    button->onClick += std::move(onClick);
    return button;
}

// A button drawn as plain underlined-looking text (a secondary action).
Engine::UI::Button* AddLinkButton(GameObject* parent, std::string name, Vector2 centre, Vector2 size, std::string label,
                                  std::function<void()> onClick, int fontSize = 34)
{
    auto* object = Place(std::move(name), parent, centre, size);
    AddText(object, std::move(label), fontSize, Engine::Color{0.13f, 0.33f, 0.75f, 1.0f});
    auto* button = object->AddComponent<Engine::UI::Button>();
    button->onClick += std::move(onClick);
    return button;
}

Engine::UI::InputField* AddInput(GameObject* parent, std::string name, Vector2 centre, std::string placeholder,
                                 Engine::UI::ContentType type = Engine::UI::ContentType::Standard, int limit = 0,
                                 Vector2 size = {800, 110})
{
    auto* object = Place(std::move(name), parent, centre, size);
    AddImage(object, "input_field");
    auto* field = object->AddComponent<Engine::UI::InputField>();
    field->placeholder = std::move(placeholder);
    field->contentType = type;
    field->characterLimit = limit;
    return field;
}

Engine::UI::Text* AddLabel(GameObject* parent, std::string name, Vector2 centre, std::string text, int fontSize = 44,
                           Engine::Color color = kBrown, Vector2 size = {800, 90})
{
    return AddText(Place(std::move(name), parent, centre, size), std::move(text), fontSize, color);
}

// A full-screen panel that takes every press not meant for its own
// controls, so nothing underneath is pressed through it; with a framed card
// in the middle.
GameObject* AddModalPanel(GameObject* parent, std::string name, Vector2 cardSize = {900, 1200})
{
    auto* panel = Place(name, parent, {0, 0}, {1080, 1920});
    AddImage(panel, "wait_overlay", Engine::Color::White());
    panel->AddComponent<Engine::UI::Button>();
    AddImage(Place(name + "Card", panel, {0, 0}, cardSize), "panel");
    return panel;
}

// Calls `show` on the live instance of a screen, if the scene has one.
template <class Screen>
std::function<void()> OnInstance(void (Screen::*show)())
{
    return [show] {
        if (Screen* screen = Screen::Instance.Get())
            (screen->*show)();
    };
}

// Field limits, applied while typing: what the servers take and what the
// screens have room for.
constexpr int kNameLimit = 16;
constexpr int kEmailLimit = 254;
constexpr int kPhoneLimit = 15;
constexpr int kPasswordLimit = 128;
constexpr int kCodeLimit = 6;
constexpr int kReferralLimit = 32;

// ---- Services ----------------------------------------------------------------------

void BuildServices()
{
    GameObject::Create("WebRequestHandler")->AddComponent<Com::Kolvar::WebUtils::WebRequestHandler>();
    auto* soundObject = GameObject::Create("UtilitySound");
    auto* music = Place("AudioSource", soundObject, {0, 0}, {1, 1})->AddComponent<Engine::AudioSource>();
    auto* effects = Place("OtherAudioSource", soundObject, {0, 0}, {1, 1})->AddComponent<Engine::AudioSource>();
    soundObject->AddComponent<UtilitySound>([&](UtilitySound& sound) {
        sound.ismusic = true;
        sound.AudioSource = music;
        sound.OtherAudioSource = effects;
        sound.Background->clip = Engine::AudioClip::Create("lobby_music", 32.0);
        sound.ButtonSound->clip = Engine::AudioClip::Create("button_click", 0.2);
        sound.addbet->clip = Engine::AudioClip::Create("add_bet", 0.4);
        sound.addchip->clip = Engine::AudioClip::Create("add_chip", 0.3);
        sound.VSsound->clip = Engine::AudioClip::Create("vs", 1.2);
        sound.TigerRoar->clip = Engine::AudioClip::Create("roar_low", 1.5);
        sound.DragonRoar->clip = Engine::AudioClip::Create("roar_high", 1.5);
        sound.Cardflip->clip = Engine::AudioClip::Create("card_flip", 0.3);
    });
}

// The lobby's watch on the game socket, and the separate keep-alive socket
// when the build names an address for it (--keepalive-url).
void BuildConnectionWatch()
{
    GameObject::Create("LobbyServerRequest")->AddComponent<LobbyServerRequest>();
    const std::string& keepalive = HostSettings::Current().keepaliveUrl;
    if (!keepalive.empty())
        GameObject::Create("SocketConnectionManager")
            ->AddComponent<SocketConnectionManager>([&](SocketConnectionManager& manager) { manager.url = keepalive; });
}

void BuildSoundManager()
{
    // The resource stays inactive: only the copy MainManager makes runs.
    auto* resource = GameObject::Create("SoundManagerResource");
    resource->SetActive(false);
    auto* clipChannel = resource->AddComponent<Engine::AudioSource>();
    auto* background = resource->AddComponent<Engine::AudioSource>();
    auto* countdown = resource->AddComponent<Engine::AudioSource>();
    resource->AddComponent<SoundManager>([&](SoundManager& manager) {
        manager._audioClips = {Engine::AudioClip::Create("button_click", 0.2), Engine::AudioClip::Create("coin", 0.5)};
        manager.backgroundMusic = Engine::AudioClip::Create("lobby_music", 32.0);
        manager.countdonwnMusic = Engine::AudioClip::Create("countdown", 5.0);
        manager._audioSource = clipChannel;
        manager.backgroundAudio = background;
        manager.countdownAudio = countdown;
    });
    GameObject::Create("MainManager")->AddComponent<DravenuPlugin::MainManager>([&](DravenuPlugin::MainManager& main) {
        main.SoundManagerResource = resource;
    });
}

// ---- Home ----------------------------------------------------------------------------

// One destination of the home grid: a tile with its icon and a label under it.
void AddTile(GameObject* panel, const char* name, Vector2 at, const char* icon, const char* label,
             std::function<void()> open)
{
    auto* tile = Place(name, panel, at, {180, 200});
    AddImage(Place(std::string(name) + "/tile", tile, {0, 20}, {160, 160}), "tile_bg");
    AddImage(Place(std::string(name) + "/icon", tile, {0, 24}, {104, 104}), icon);
    AddText(Place(std::string(name) + "/label", tile, {0, -84}, {196, 44}), label, 30, Engine::Color::White());
    tile->AddComponent<Engine::UI::Button>()->onClick += std::move(open);
}

// The destinations, five to a row under the Play button; the wallet
// panels' openers come first.
void BuildHomeGrid(GameObject* panel)
{
    struct Destination {
        const char* name;
        const char* icon;
        const char* label;
        std::function<void()> open;
    };
    const Destination destinations[] = {
        {"ShowProfileUI", "icon_profile", "Profile", OnInstance(&ProfileScript::ShowProfileUI)},
        {"ShowShopUI", "icon_shop", "Shop", OnInstance(&ShopScript::ShowShopUI)},
        {"ShowSafeUI", "icon_safe", "Safe", OnInstance(&SafeScript::ShowSafeUI)},
        {"ShowWithDrawUI", "icon_withdraw", "Withdraw", OnInstance(&WithDrawScript::ShowWithDrawUI)},
        {"ShowRankUI", "icon_rank", "Rank", OnInstance(&RankScript::ShowRankUI)},
        {"ShowReferAndEarnUI", "icon_share", "Refer", OnInstance(&ReferAndEarnScript::ShowReferAndEarnUI)},
        {"DiamondOffer.ShowDiamondUI", "icon_gift", "Offers", OnInstance(&DiamondOffer::ShowDiamondUI)},
        {"DiamondScript.ShowDiamondUI", "icon_diamond", "Diamonds", OnInstance(&DiamondScript::ShowDiamondUI)},
        {"AgentScript.ShowDiamondUI", "icon_agent", "Agent", OnInstance(&AgentScript::ShowDiamondUI)},
        {"ShowMailUI", "icon_mail", "Mail", OnInstance(&MailScript::ShowMailUI)},
        {"ShowNoticeUI", "icon_news", "News", OnInstance(&NoticeScript::ShowNoticeUI)},
        {"ShowSupportUI", "icon_support", "Help", OnInstance(&SupportScript::ShowSupportUI)},
        {"ShowRulesUI", "icon_rules", "Rules", OnInstance(&RulesScript::ShowRulesUI)},
        {"ShowSettingUI", "icon_settings", "Settings", OnInstance(&SettingScript::ShowSettingUI)},
        {"LobbyBtn", "icon_menu", "Menu", OnInstance(&PlayingScript::LobbyBtn)},
    };
    int index = 0;
    for (const auto& destination : destinations) {
        const Vector2 at{-420.0f + 210.0f * static_cast<float>(index % 5),
                         -290.0f - 240.0f * static_cast<float>(index / 5)};
        AddTile(panel, destination.name, at, destination.icon, destination.label, destination.open);
        ++index;
    }
}

// The player's card at the top: avatar, name, balance with its coin, and
// the log-out.
void BuildHomeTopBar(GameObject* panel, HomeScript& home)
{
    AddImage(Place("HomeTopBar", panel, {0, 850}, {1040, 170}), "panel_small");
    home.Avatar = AddImage(Place("HomeAvatar", panel, {-430, 850}, {130, 130}), "avatar_0");
    auto* name = AddText(Place("HomeScript.NameTxt", panel, {-160, 880}, {390, 60}), "", 40, kBrown);
    name->alignment = Engine::UI::TextAnchor::MiddleLeft;
    home.NameTxt = name;
    // The sign-in writes the name here too; the line above shows it.
    home.GuestName = AddText(Place("GuestName", panel, {-160, 880}, {390, 60}), "", 40, kBrown.WithAlpha(0.0f));
    auto* caption =
        AddText(Place("HomeBalanceCaption", panel, {-160, 822}, {390, 44}), "Your coins", 28, kBrown.WithAlpha(0.75f));
    caption->alignment = Engine::UI::TextAnchor::MiddleLeft;
    auto* balanceBg = Place("BalanceBg", panel, {230, 850}, {380, 100});
    AddImage(balanceBg, "balance_bg");
    AddImage(Place("BalanceCoin", balanceBg, {-146, 0}, {76, 76}), "icon_coin");
    home.Balance = AddText(Place("Balance", balanceBg, {30, 0}, {260, 80}), "0", 44);
    AddButton(panel, "Logout", {470, 850}, "", OnInstance(&HomeScript::Logout), "icon_exit", {96, 96});
}

GameObject* BuildHome(GameObject* root)
{
    auto* panel = Place("HomePanel", root, {0, 0}, {1080, 1920});
    AddImage(panel, "home_bg");
    HomeScript* script = nullptr;
    GameObject::Create("HomeScript", root)->AddComponent<HomeScript>([&](HomeScript& home) {
        script = &home;
        home.HomePanel = panel;
        home.LobbyAnimpnel = AddImage(Place("LobbyAnimpnel", panel, {0, 420}, {460, 460}), "logo");
        home.Lobbyframe = {"logo"};
        for (int i = 0; i < 8; ++i)
            home.AvatarSprites.push_back("avatar_" + std::to_string(i));
        BuildHomeTopBar(panel, home);
    });
    auto* play = AddButton(
        panel, "ZorelBtn/Zorel", {0, 60}, "Play",
        [] {
            if (auto* home = HomeScript::Instance.Get())
                home->ZorelBtn("Zorel");
        },
        "button_yellow", {640, 190}, 72);
    (void)play;
    (void)script;
    BuildHomeGrid(panel);
    auto* hud = Place("HudPanel", panel, {0, 930}, {1080, 60});
    GameObject::Create("HudScript", root)
        ->AddComponent<DravenuPlugin::HudScript>(
            [&](DravenuPlugin::HudScript& hudScript) { hudScript.HudPanel = hud; });
    return panel;
}

// ---- Overlay, settings and small panels ---------------------------------------------------

void BuildPlaying(GameObject* root)
{
    // The holder stays active, so the bells ring whether or not the quick
    // menu is open; they light the home screen's top bar, under every panel.
    auto* holder = GameObject::Create("PlayingScript", root);
    auto* left = AddImage(Place("LeftBellImag", holder, {-520, 935}, {40, 40}), "chase_light");
    auto* right = AddImage(Place("RightBellImag", holder, {520, 935}, {40, 40}), "chase_light");
    auto* panel = AddModalPanel(holder, "LobbyPanel", {640, 700});
    auto* card = panel->FindChild("LobbyPanelCard");
    AddLabel(card, "LobbyPanel/title", {0, 260}, "Quick menu", 52, kBrown, {520, 80});
    AddLabel(card, "LobbyPanel/soundLabel", {-130, 140}, "Sound", 40, kBrown, {260, 70});
    auto* sound = AddButton(card, "SoundImg", {170, 140}, "",
                            [] {
                                if (auto* playing = PlayingScript::Instance.Get())
                                    playing->SFXButtons(true);
                            },
                            "toggle_off", {160, 80});
    AddLabel(card, "LobbyPanel/musicLabel", {-130, 20}, "Music", 40, kBrown, {260, 70});
    auto* music = AddButton(card, "MusicImg", {170, 20}, "",
                            [] {
                                if (auto* playing = PlayingScript::Instance.Get())
                                    playing->MusicButtons(true);
                            },
                            "icon_music_off", {100, 100});
    AddButton(card, "ShopBtn", {0, -120}, "Shop", OnInstance(&PlayingScript::ShopBtn), "button_yellow", {360, 110});
    AddButton(card, "RulesBtn", {0, -250}, "Rules", OnInstance(&PlayingScript::RulesBtn), "button_blue", {360, 110});
    AddButton(card, "LobbyPanel/close", {250, 280}, "", OnInstance(&PlayingScript::LobbyBtn), "icon_close", {90, 90});
    panel->SetActive(false);
    holder->AddComponent<PlayingScript>([&](PlayingScript& playing) {
        playing.LobbyPanel = panel;
        playing.SoundImg = sound->GetComponent<Engine::UI::Image>();
        playing.MusicImg = music->GetComponent<Engine::UI::Image>();
        playing.SoundON = "toggle_on";
        playing.SoundOFF = "toggle_off";
        playing.MusicON = "icon_music_on";
        playing.MusicOFF = "icon_music_off";
        playing.BellAnimation = {"chase_light", "light_dot"};
        playing.LeftBellImag = left;
        playing.RightBellImag = right;
    });
}

Engine::UI::Image* AddSwitchPicture(GameObject* parent, std::string name, std::string sprite)
{
    return AddImage(Place(std::move(name), parent, {0, 0}, {160, 80}), std::move(sprite));
}

void BuildSettings(GameObject* root)
{
    auto* panel = AddModalPanel(root, "SettingPanel", {800, 900});
    AddLabel(panel, "SettingTitle", {0, 340}, "Settings", 56);
    AddLabel(panel, "SoundLabel", {-140, 190}, "Sound effects", 40, kBrown, {420, 80});
    auto* sfx = AddButton(panel, "SFXButtons/true", {240, 190}, "",
                          [] {
                              if (auto* setting = SettingScript::Instance.Get())
                                  setting->SFXButtons(true);
                          },
                          "", {160, 80});
    auto* soundOn = AddSwitchPicture(sfx->gameObject(), "SoundON", "toggle_on");
    auto* soundOff = AddSwitchPicture(sfx->gameObject(), "SoundOFF", "toggle_off");
    AddLabel(panel, "MusicLabel", {-140, 60}, "Music", 40, kBrown, {420, 80});
    auto* musicButton = AddButton(panel, "MusicButtons/true", {80, 60}, "",
                                  [] {
                                      if (auto* setting = SettingScript::Instance.Get())
                                          setting->MusicButtons(true);
                                  },
                                  "", {100, 100});
    // SettingScript shows MusicON while the music is muted and MusicOFF
    // while it plays: the pictures follow that, so the note agrees with
    // the switch beside it.
    auto* musicOn = AddImage(Place("MusicON", musicButton->gameObject(), {0, 0}, {100, 100}), "icon_music_off");
    auto* musicOff = AddImage(Place("MusicOFF", musicButton->gameObject(), {0, 0}, {100, 100}), "icon_music_on");
    // The music's switch, beside its note; both turn the music on or off.
    auto* toggleObject = Place("MusicToggle", panel, {240, 60}, {160, 80});
    AddImage(toggleObject, "toggle_on");
    auto* toggle = toggleObject->AddComponent<Engine::UI::Toggle>();
    toggle->onValueChanged += [](bool) {
        if (auto* setting = SettingScript::Instance.Get())
            setting->MusicButtons(true);
    };
    AddLabel(panel, "SettingAccountCaption", {0, -110}, "Leave this account to sign in with another", 28, kBrown,
             {720, 60});
    AddButton(panel, "SettingScript.LoginBtn", {0, -220}, "Log out", OnInstance(&SettingScript::LoginBtn), "button_red",
              {400, 120});
    AddButton(panel, "CloseSettingUI", {330, 380}, "", OnInstance(&SettingScript::CloseSettingUI), "icon_close",
              {100, 100});
    panel->SetActive(false);
    GameObject::Create("SettingScript", root)->AddComponent<SettingScript>([&](SettingScript& setting) {
        setting.SettingPanel = panel;
        setting.SoundON = soundOn;
        setting.SoundOFF = soundOff;
        setting.MusicON = musicOn;
        setting.MusicOFF = musicOff;
        setting.MusicToggle = toggle;
    });
}

// One of the small panels that only open and close: a picture, a title,
// a headline and a few lines of text, and a close button.
template <class Screen>
GameObject* BuildSmallPanel(GameObject* root, std::string panelName, std::string icon, std::string title,
                            std::string headline, std::vector<std::string> lines, std::string closeName,
                            void (Screen::*close)())
{
    auto* panel = AddModalPanel(root, panelName, {900, 1100});
    AddLabel(panel, panelName + "Title", {0, 440}, std::move(title), 56);
    AddImage(Place(panelName + "Picture", panel, {0, 250}, {200, 200}), std::move(icon));
    AddLabel(panel, panelName + "Text", {0, 90}, std::move(headline), 44, kBrown, {800, 80});
    float y = -30.0f;
    int index = 0;
    for (auto& line : lines) {
        AddLabel(panel, panelName + "Line/" + std::to_string(index++), {0, y}, std::move(line), 32,
                 kBrown.WithAlpha(0.85f), {780, 110});
        y -= 120.0f;
    }
    AddButton(panel, std::move(closeName), {380, 480}, "", OnInstance(close), "icon_close", {100, 100});
    panel->SetActive(false);
    return panel;
}

// Item names as a player reads them, by win number.
constexpr const char* kItemSprites[] = {"carrot", "papaya", "cabbage", "tomato", "roll", "hotdog", "pizza", "chicken"};
constexpr const char* kItemNames[] = {"Carrot", "Papaya", "Cabbage", "Tomato", "Roll", "Hot dog", "Pizza", "Chicken"};

// One row of the payout table: the picture, the name, what a coin returns.
void AddPayoutRow(GameObject* content, const std::string& name, Vector2 at, const char* sprite, const char* label,
                  int multiplier)
{
    auto* row = Place(name, content, at, {400, 90});
    AddImage(Place(name + "/picture", row, {-160, 0}, {80, 80}), sprite);
    auto* text = AddText(Place(name + "/name", row, {-10, 0}, {200, 70}), label, 34, kBrown);
    text->alignment = Engine::UI::TextAnchor::MiddleLeft;
    AddText(Place(name + "/pays", row, {150, 0}, {100, 70}), "x" + std::to_string(multiplier), 40, kGreen);
}

// How a round works and the payout table: the figures are the reference
// backend's own, so the panel always says what the server pays.
void BuildRulesContent(GameObject* content)
{
    AddLabel(content, "RulesHowTitle", {0, 650}, "How a round works", 44, kBrown, {820, 70});
    const char* steps[] = {
        "1. While the countdown runs, pick a chip and tap the items you back.",
        "2. At time-up betting closes and the wheel spins.",
        "3. The needle stops on one item, or on a whole group: every vegetable or every non-veg dish.",
        "4. Bets on the winner pay the times shown, stake included; the other bets are lost.",
    };
    float y = 545.0f;
    int index = 0;
    for (const char* step : steps) {
        auto* text = AddLabel(content, "RulesStep/" + std::to_string(index++), {0, y}, step, 30, kBrown, {820, 100});
        text->alignment = Engine::UI::TextAnchor::MiddleLeft;
        text->bold = false;
        y -= 110.0f;
    }
    AddLabel(content, "RulesPayoutTitle", {0, 90}, "Payouts: coins back for each coin", 40, kBrown, {820, 70});
    for (int item = 0; item < Backend::kItemCount; ++item) {
        const Vector2 at{item < 4 ? -210.0f : 210.0f, -10.0f - 100.0f * static_cast<float>(item % 4)};
        AddPayoutRow(content, "RulesPayout/" + std::to_string(item), at, kItemSprites[item], kItemNames[item],
                     Backend::DrawTable::kMultipliers[static_cast<size_t>(item)]);
    }
    AddPayoutRow(content, "RulesPayout/8", {-210, -430}, "veg", "Veg group", Backend::DrawTable::kGroupMultiplier);
    AddPayoutRow(content, "RulesPayout/9", {210, -430}, "nonveg", "Non-veg", Backend::DrawTable::kGroupMultiplier);
    auto* note = AddLabel(content, "RulesGroupNote", {0, -540},
                          "A group result pays every bet on the items of that group.", 30, kBrown, {820, 90});
    note->bold = false;
}

void BuildRules(GameObject* root)
{
    auto* rules = AddModalPanel(root, "RulesPanel", {960, 1640});
    AddLabel(rules, "RulesPanelTitle", {0, 740}, "Rules", 56);
    auto* scrollObject = Place("scrollbar", rules, {0, -40}, {880, 1420});
    auto* scroll = scrollObject->AddComponent<Engine::UI::ScrollRect>();
    auto* content = Place("RulesContent", scrollObject, {0, 0}, {880, 1420});
    BuildRulesContent(content);
    scroll->content = content;
    AddButton(rules, "CloseRulesUI", {410, 750}, "", OnInstance(&RulesScript::CloseRulesUI), "icon_close", {100, 100});
    rules->SetActive(false);
    GameObject::Create("RulesScript", root)->AddComponent<RulesScript>([&](RulesScript& s) {
        s.RulesPanel = rules;
        s.scrollbar = scroll;
    });
}

void BuildSmallPanels(GameObject* root)
{
    auto* mail = BuildSmallPanel(root, "MailPanel", "icon_mail", "Mail", "No mail yet",
                                 {"Messages about your account and your withdrawals arrive here."}, "CloseMailUI",
                                 &MailScript::CloseMailUI);
    GameObject::Create("MailScript", root)->AddComponent<MailScript>([&](MailScript& s) { s.MailPanel = mail; });
    auto* notice = BuildSmallPanel(root, "NoticePanel", "icon_news", "News", "No news today",
                                   {"Events and new offers are announced here. Come back soon."}, "CloseNoticeUI",
                                   &NoticeScript::CloseNoticeUI);
    GameObject::Create("NoticeScript", root)->AddComponent<NoticeScript>([&](NoticeScript& s) {
        s.NoticePanel = notice;
    });
    auto* support = BuildSmallPanel(root, "SupportPanel", "icon_support", "Help", "How can we help?",
                                    {"Coins: buy them in the Shop, or keep some safe in the Safe.",
                                     "Winnings: ask for a withdrawal under Withdraw (300 coins or more).",
                                     "Forgot your password? Use \"Forgot password?\" when you sign in.",
                                     "Still stuck? Chat with us or call from your Profile page."},
                                    "CloseSupportUI", &SupportScript::CloseSupportUI);
    GameObject::Create("SupportScript", root)->AddComponent<SupportScript>([&](SupportScript& s) {
        s.SupportPanel = support;
    });
    auto* agent = BuildSmallPanel(root, "AgentScript.SafePanel", "icon_agent", "Agent", "Buy coins from an agent",
                                  {"An agent can top up your coins in person.",
                                   "Contact support from your Profile page to be put in touch with one."},
                                  "CloseAgentUI", &AgentScript::CloseAgentUI);
    GameObject::Create("AgentScript", root)->AddComponent<AgentScript>([&](AgentScript& s) { s.SafePanel = agent; });
    BuildRules(root);
}

// Asks before the lobby quits (the back key on the bare home screen).
GameObject* BuildQuit(GameObject* root)
{
    auto* panel = AddModalPanel(root, "QuitPanel", {760, 520});
    AddLabel(panel, "QuitTitle", {0, 140}, "Leave Zorel?", 52, kBrown, {660, 80});
    AddLabel(panel, "QuitText", {0, 50}, "Your coins stay in your account.", 34, kBrown, {660, 70});
    AddButton(panel, "CloseQuitUI", {-170, -120}, "Stay", OnInstance(&HomeScript::CloseQuitUI), "button_green",
              {280, 110});
    AddButton(panel, "QuitGame", {170, -120}, "Leave", OnInstance(&HomeScript::QuitGame), "button_red", {280, 110});
    panel->SetActive(false);
    return panel;
}

// ---- Sign-in, registration and password reset ------------------------------------------------

void BuildRegister(GameObject* root)
{
    using Engine::UI::ContentType;
    auto* panel = AddModalPanel(root, "RegisterPanel", {900, 1500});
    AddLabel(panel, "RegisterTitle", {0, 640}, "Create an account", 52);
    auto* user = AddInput(panel, "UserName", {0, 500}, "Name (up to 16 letters)", ContentType::Standard, kNameLimit);
    auto* email = AddInput(panel, "RegisterScript.EmailId", {0, 370}, "E-mail", ContentType::EmailAddress, kEmailLimit);
    auto* mobile =
        AddInput(panel, "MobileNo", {0, 240}, "Mobile number (digits)", ContentType::PhoneNumber, kPhoneLimit);
    auto* password = AddInput(panel, "RegisterScript.Password", {0, 110}, "Password (6 or more)", ContentType::Password,
                              kPasswordLimit);
    auto* again = AddInput(panel, "RegisterScript.ReEnterPassword", {0, -20}, "Password again", ContentType::Password,
                           kPasswordLimit);
    auto* referral =
        AddInput(panel, "Referral_UserId", {0, -150}, "Referral id (optional)", ContentType::Standard, kReferralLimit);
    auto* message = AddLabel(panel, "ShowMessageText", {0, -270}, "", 34, kRed);
    auto* registerGroup = Place("Register_btn", panel, {0, -420}, {400, 130});
    AddButton(registerGroup, "RegisterBtn_New", {0, 0}, "Sign up", OnInstance(&RegisterScript::RegisterBtn_New));
    AddLabel(panel, "RegisterHint", {0, -570}, "We send a one-time code to your e-mail to confirm it.", 30, kBrown,
             {800, 70});
    AddButton(panel, "CloseRegisterUI", {380, 680}, "", OnInstance(&RegisterScript::CloseRegisterUI), "icon_close",
              {100, 100});
    panel->SetActive(false);
    // The one-time password is a step of its own: the sign-up hides the
    // form and shows this in its place, over everything, until the code is
    // verified or the step is closed.
    auto* verify = AddModalPanel(root, "Otp_Verify", {900, 940});
    AddLabel(verify, "OtpTitle", {0, 370}, "Enter your code", 52);
    // Room for where the code went, a long mail folder included.
    auto* otpMessage = AddText(Place("OtpMessage", verify, {0, 190}, {800, 240}), "", 28, kBrown);
    otpMessage->bold = false;
    auto* otp = AddInput(verify, "RegisterScript.OTP", {0, -20}, "6-digit code", ContentType::Pin, kCodeLimit);
    AddButton(verify, "VerifyOTP", {0, -200}, "Verify", OnInstance(&RegisterScript::VerifyOTP));
    AddButton(verify, "CloseOtpUI", {380, 400}, "", OnInstance(&RegisterScript::CloseOtpUI), "icon_close", {100, 100});
    verify->SetActive(false);
    GameObject::Create("RegisterScript", root)->AddComponent<RegisterScript>([&](RegisterScript& s) {
        s.RegisterPanel = panel;
        s.Register_btn = registerGroup;
        s.Otp_Verify = verify;
        s.UserName = user;
        s.Password = password;
        s.ReEnterPassword = again;
        s.MobileNo = mobile;
        s.EmailId = email;
        s.Referral_UserId = referral;
        s.OTP = otp;
        s.ShowMessageText = message;
        s.OtpMessage = otpMessage;
    });
}

void BuildForgetPassword(GameObject* root)
{
    using Engine::UI::ContentType;
    auto* panel = AddModalPanel(root, "ForgetPasswordPanel", {900, 1100});
    AddLabel(panel, "ForgetPasswordTitle", {0, 440}, "Reset password", 52);
    auto* email =
        AddInput(panel, "ForgetPasswordScript.EmailId", {0, 300}, "E-mail", ContentType::EmailAddress, kEmailLimit);
    AddButton(panel, "SendOTPBtn", {0, 170}, "Send code", OnInstance(&ForgetPasswordScript::SendOTPBtn), "button_blue");
    auto* otp = AddInput(panel, "ForgetPasswordScript.OTP", {0, 30}, "6-digit code", ContentType::Pin, kCodeLimit);
    auto* password = AddInput(panel, "ForgetPasswordScript.Password", {0, -100}, "New password", ContentType::Password,
                              kPasswordLimit);
    auto* again = AddInput(panel, "ForgetPasswordScript.ReEnterPassword", {0, -230}, "New password again",
                           ContentType::Password, kPasswordLimit);
    AddButton(panel, "OkBtn", {0, -380}, "OK", OnInstance(&ForgetPasswordScript::OkBtn));
    AddButton(panel, "CloseForgetPasswordUI", {380, 480}, "", OnInstance(&ForgetPasswordScript::CloseForgetPasswordUI),
              "icon_close", {100, 100});
    panel->SetActive(false);
    GameObject::Create("ForgetPasswordScript", root)->AddComponent<ForgetPasswordScript>([&](ForgetPasswordScript& s) {
        s.ForgetPasswordPanel = panel;
        s.EmailId = email;
        s.Password = password;
        s.ReEnterPassword = again;
        s.OTP = otp;
    });
}

// The accounts kept on this device, under the main sign-in: a sign-in by
// mobile number and the password above, and the form that keeps one.
void BuildDeviceAccounts(GameObject* panel, Engine::UI::InputField** mobile)
{
    using Engine::UI::ContentType;
    AddImage(Place("DeviceAccountsRule", panel, {0, -250}, {760, 6}), "", kBrown.WithAlpha(0.25f));
    AddLabel(panel, "DeviceAccountsTitle", {0, -300}, "Accounts kept on this device", 36, kBrown, {800, 60});
    *mobile =
        AddInput(panel, "Mobile", {-150, -400}, "Mobile number", ContentType::PhoneNumber, kPhoneLimit, {500, 100});
    AddButton(panel, "LoginScript.LoginBtn", {260, -400}, "Sign in", OnInstance(&LoginScript::LoginBtn), "button_blue",
              {280, 100}, 36);
    AddLabel(panel, "DeviceAccountsHint", {0, -480}, "Uses the password above.", 28, kBrown.WithAlpha(0.8f), {800, 50});
    AddLabel(panel, "RememberTitle", {0, -560}, "Keep an account on this device", 32, kBrown, {800, 56});
    auto* account =
        AddInput(panel, "_emailId", {-200, -660}, "Mobile number", ContentType::PhoneNumber, kPhoneLimit, {390, 100});
    auto* password =
        AddInput(panel, "_pwd", {200, -660}, "Password", ContentType::Password, kPasswordLimit, {390, 100});
    auto* holder = GameObject::Create("SessionXMLScript", panel);
    AddButton(
        panel, "CreateXMLFile_data", {0, -790}, "Keep it",
        [] {
            if (auto* file = Engine::FindObjectOfType<SessionXMLScript>())
                file->CreateXMLFile_data();
        },
        "button_blue", {300, 100}, 36);
    holder->AddComponent<SessionXMLScript>([&](SessionXMLScript& file) {
        file.xmlAsset = "<?xml version=\"1.0\"?>\n<SessionData>\n</SessionData>\n";
        file._emailId = account;
        file._pwd = password;
    });
}

void BuildLogin(GameObject* root)
{
    using Engine::UI::ContentType;
    auto* panel = AddModalPanel(root, "LoginPanel", {900, 1840});
    AddImage(Place("LoginLogo", panel, {0, 780}, {200, 200}), "logo");
    AddLabel(panel, "LoginTitle", {0, 635}, "Sign in", 56, kBrown, {600, 80});
    auto* email = AddInput(panel, "LoginScript.EmailId", {0, 520}, "E-mail", ContentType::EmailAddress, kEmailLimit);
    auto* password =
        AddInput(panel, "LoginScript.Password", {0, 395}, "Password", ContentType::Password, kPasswordLimit);
    AddLinkButton(panel, "ForgetPasswordBtn", {220, 310}, {360, 56}, "Forgot password?",
                  OnInstance(&LoginScript::ForgetPasswordBtn), 32);
    auto* error = AddLabel(panel, "_errorMsg", {0, 245}, "Sign-in failed. Check your details.", 32, kRed, {800, 60});
    error->gameObject()->SetActive(false);
    // Room for two lines: the server's wording may be long.
    auto* info = AddText(Place("_infoMsg", panel, {0, 245}, {800, 80}), "", 30, kGreen);
    info->gameObject()->SetActive(false);
    AddButton(panel, "LoginBtn_New", {0, 130}, "Sign in", OnInstance(&LoginScript::LoginBtn_New), "button_green",
              {600, 130}, 48);
    AddLabel(panel, "LoginOr", {0, 30}, "New here?", 32, kBrown.WithAlpha(0.8f), {600, 50});
    AddButton(panel, "ShowRegisterUI", {-205, -70}, "Create account", OnInstance(&RegisterScript::ShowRegisterUI),
              "button_blue", {390, 110}, 32);
    AddButton(panel, "PlayGuestBtn", {205, -70}, "Play as guest", OnInstance(&LoginScript::PlayGuestBtn),
              "button_yellow", {390, 110}, 32);
    AddButton(panel, "LoginScreenBtn", {380, 860}, "", OnInstance(&LoginScript::LoginScreenBtn), "icon_close",
              {100, 100});
    Engine::UI::InputField* mobile = nullptr;
    BuildDeviceAccounts(panel, &mobile);
    GameObject::Create("LoginScript", root)->AddComponent<LoginScript>([&](LoginScript& s) {
        s.LoginPanel = panel;
        s.EmailId = email;
        s.Mobile = mobile;
        s.Password = password;
        s._errorMsg = error;
        s._infoMsg = info;
    });
}

// What the back key closes, each panel with its own close control; a
// sub-panel is listed after the panel it opens in.
void WireBackKey(GameObject* quit)
{
    auto* home = HomeScript::Instance.Get();
    if (home == nullptr)
        return;
    struct Entry {
        const char* panel;
        const char* close;
    };
    const Entry entries[] = {
        {"LobbyPanel", "LobbyPanel/close"},
        {"ProfilePanel", "CloseProfileUI"},
        {"AvtarPanel", "CloseAvtarUI"},
        {"ChangeNamePanel", "NameChangecloseUI"},
        {"ShopPanel", "CloseShopUI"},
        {"DiamondOffer.SafePanel", "DiamondOffer.CloseDiamondUI"},
        {"DiamondScript.SafePanel", "DiamondScript.CloseDiamondUI"},
        {"SafeScript.SafePanel", "CloseSafeUI"},
        {"WithDrawPanel", "CloseWithDrawUI"},
        {"UPIPanel", "CloseUPIPanel"},
        {"BankAccountPanel", "CloseBankAccountPanel"},
        {"SuccessWithdrawal_Panel", "CloseSuccessWithdrawal"},
        {"RankPanel", "CloseRankUI"},
        {"ReferAndEarnPanel", "CloseReferAndEarnUI"},
        {"MailPanel", "CloseMailUI"},
        {"NoticePanel", "CloseNoticeUI"},
        {"SupportPanel", "CloseSupportUI"},
        {"AgentScript.SafePanel", "CloseAgentUI"},
        {"RulesPanel", "CloseRulesUI"},
        {"SettingPanel", "CloseSettingUI"},
        {"LoginPanel", "LoginScreenBtn"},
        {"RegisterPanel", "CloseRegisterUI"},
        {"Otp_Verify", "CloseOtpUI"},
        {"ForgetPasswordPanel", "CloseForgetPasswordUI"},
        {"QuitPanel", "CloseQuitUI"},
    };
    // Objects inside hidden panels are not found by name: look them up
    // among every object of the scene.
    auto find = [](const char* name) -> GameObject* {
        for (GameObject* object : Engine::AllObjects())
            if (object->name() == name)
                return object;
        return nullptr;
    };
    for (const Entry& entry : entries) {
        GameObject* panel = find(entry.panel);
        GameObject* close = find(entry.close);
        if (panel == nullptr || close == nullptr)
            continue;
        const bool signIn = std::string_view(entry.panel) == "LoginPanel";
        home->BackClosers.push_back({panel, close->GetComponent<Engine::UI::Selectable>(), signIn});
    }
    home->QuitPanel = quit;
}

} // namespace

void BuildLobbyScene()
{
    // Drawing order is creation order: the home screen at the bottom with
    // its top-bar lights and quick menu, the wallet and small panels over
    // it, the sign-in panel over those, the registration and reset panels
    // it opens on top of it, and the quit question over everything.
    auto* root = Place("MainCanvas", nullptr, {540, 960}, {1080, 1920});
    BuildServices();
    BuildConnectionWatch();
    BuildSoundManager();
    BuildHome(root);
    BuildPlaying(root);
    BuildLobbyPanels(root);
    BuildSmallPanels(root);
    BuildSettings(root);
    BuildLogin(root);
    BuildRegister(root);
    BuildForgetPassword(root);
    WireBackKey(BuildQuit(root));
}

} // namespace Scenes
