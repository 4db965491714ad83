/*
 * Builds the whole lobby in code: service objects first, then the screens as children of one 1080
 * by 1920 canvas. Each screen follows one pattern: its widgets are created and kept in local
 * pointers, the panel is hidden where it should start closed, and a script component receives
 * those pointers in an initializer. Presses travel the other way, from a control through a
 * callback that finds the script's instance and calls one of its methods. Object names tie the
 * parts together, because the back-key table is matched to panels and close buttons by name once
 * everything exists. BuildLobbyScene fixes the order of the steps, which decides both what is
 * drawn on top and what can be looked up.
 */
#include "scenes/LobbyScene.h"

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
#include "scenes/LobbyWidgets.h"
#include "scenes/SceneKit.h"
#include "state/HostSettings.h"

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::Vector2;
using namespace LobbyScripts;
using DravenuPlugin::SettingScript;
using DravenuPlugin::UtilitySound;

// ---- Widgets ---------------------------------------------------------------------

constexpr Engine::Color kRed{0.75f, 0.1f, 0.1f, 1.0f};
// Marks good news: the payout figures in the rules and the information line of the sign-in panel.
// Errors use kRed.
constexpr Engine::Color kGreen{0.1f, 0.45f, 0.15f, 1.0f};
// A secondary action drawn as plain text in the colour of a link.
constexpr Engine::Color kLinkBlue{0.13f, 0.33f, 0.75f, 1.0f};
// Shared by the main buttons of the registration, code and reset forms. Buttons that sit beside
// another control or stand out more give their own size instead.
constexpr Vector2 kButtonSize{360, 120};
// At 110 high, inputs stacked 130 apart, as in the registration form, keep a gap of 20 between
// them. A taller input needs wider steps in each form that uses it.
constexpr Vector2 kInputSize{800, 110};
// Close buttons of this size are placed by hand near the top right corner of their card, so
// resizing a card means moving its close button too.
constexpr Vector2 kCloseSize{100, 100};

// A full-screen panel that takes every press not meant for its own
// controls, so nothing underneath is pressed through it; with a framed card
// "<name>Card" in the middle.
GameObject* ModalPanel(std::string name, GameObject* parent, Vector2 cardSize = {900, 1200})
{
    // Built as a separate string before the call below, which moves from name. Function arguments
    // have no fixed evaluation order, so composing it inside the call could read a string that was
    // already emptied.
    const std::string cardName = name + "Card";
    // Returns the full-screen panel and not the card. Controls placed on the result therefore
    // measure from the middle of the screen, which is also the middle of the card since the card
    // sits at {0, 0}. Hiding the returned object hides veil, card and controls together.
    return AddVeiledCard(std::move(name), parent, {0, 0}, cardName, cardSize).panel;
}

// Field limits, applied while typing: what the servers take and what the
// screens have room for.
constexpr int kNameLimit = 16;
// Shared by the e-mail fields of sign-in, registration and reset, so an address that can be typed
// in one form can be typed in the others too.
constexpr int kEmailLimit = 254;
// Applies to each field that takes a mobile number: registration, device sign-in and the form that
// keeps an account.
constexpr int kPhoneLimit = 15;
// A cap on length and nothing more. The minimum of 6 mentioned in the registration placeholder is
// not set through this limit.
constexpr int kPasswordLimit = 128;
// Matches the "6-digit code" placeholder of both code fields; if the code length changes, the two
// placeholder texts have to change with it.
constexpr int kCodeLimit = 6;
constexpr int kReferralLimit = 32;

// ---- Services ----------------------------------------------------------------------

void BuildServices()
{
    // These objects are created without a parent, so they stand outside the canvas and no panel
    // being hidden affects them.
    GameObject::Create("WebRequestHandler")->AddComponent<Com::Kolvar::WebUtils::WebRequestHandler>();
    auto* soundObject = GameObject::Create("UtilitySound");
    // Music and effects get separate sources, so that a click or a card flip does not have to
    // replace the clip of the music. The 1 by 1 size is a formality, as neither object shows a
    // picture.
    auto* music = Place("AudioSource", soundObject, {0, 0}, {1, 1})->AddComponent<Engine::AudioSource>();
    auto* effects = Place("OtherAudioSource", soundObject, {0, 0}, {1, 1})->AddComponent<Engine::AudioSource>();
    // The initializer captures the two source pointers by reference, so it relies on being run
    // before this function returns. The same holds for the other component initializers here that
    // capture locals.
    soundObject->AddComponent<UtilitySound>([&](UtilitySound& sound) {
        sound.ismusic = true;
        sound.AudioSource = music;
        sound.OtherAudioSource = effects;
        // The clip is written through Background, which is not assigned here. The component must
        // therefore already own this source, and those in the lines below, when the initializer
        // runs.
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
    // The watch on the game socket is created in every case; just the keep-alive object below
    // depends on a setting.
    GameObject::Create("LobbyServerRequest")->AddComponent<LobbyServerRequest>();
    const std::string& keepalive = HostSettings::Current().keepaliveUrl;
    // With an empty address no SocketConnectionManager object exists at all, so code that looks
    // for one has to cope with finding none.
    if (!keepalive.empty())
        GameObject::Create("SocketConnectionManager")
            ->AddComponent<SocketConnectionManager>([&](SocketConnectionManager& manager) { manager.url = keepalive; });
}

// Prepares the sound manager as a template: an inactive object with its sources and clips, which
// is then handed to MainManager to copy.
void BuildSoundManager()
{
    // The resource stays inactive: only the copy MainManager makes runs.
    auto* resource = GameObject::Create("SoundManagerResource");
    // Switched off before any component is added, so that none of them is ever attached to an
    // active object and starts on the template itself.
    resource->SetActive(false);
    // One source each for short clips, background music and countdown. Three sources on the same
    // object let the three kinds of sound overlap, and the initializer below tells them apart by
    // field.
    auto* clipChannel = resource->AddComponent<Engine::AudioSource>();
    auto* background = resource->AddComponent<Engine::AudioSource>();
    auto* countdown = resource->AddComponent<Engine::AudioSource>();
    resource->AddComponent<SoundManager>([&](SoundManager& manager) {
        // The position in this list matters to any code that picks a clip by index: 0 is the
        // button click and 1 is the coin. Add new clips at the end.
        manager._audioClips = {Engine::AudioClip::Create("button_click", 0.2), Engine::AudioClip::Create("coin", 0.5)};
        manager.backgroundMusic = Engine::AudioClip::Create("lobby_music", 32.0);
        manager.countdonwnMusic = Engine::AudioClip::Create("countdown", 5.0);
        manager._audioSource = clipChannel;
        manager.backgroundAudio = background;
        manager.countdownAudio = countdown;
    });
    // Created after the template is complete, so MainManager receives an object whose clips and
    // sources are already filled in.
    GameObject::Create("MainManager")->AddComponent<DravenuPlugin::MainManager>([&](DravenuPlugin::MainManager& main) {
        main.SoundManagerResource = resource;
    });
}

// ---- Home ----------------------------------------------------------------------------

// One destination of the home grid: a tile with its icon and a label under it.
void AddTile(GameObject* panel, const char* name, Vector2 at, const char* icon, const char* label,
             Engine::Callback<> open)
{
    // The tile object itself takes the press, so its 180 by 200 area covers icon and label alike.
    // The three children extend the tile's name with a suffix, which keeps their names distinct
    // across the grid.
    auto* tile = Place(name, panel, at, {180, 200});
    Picture(std::string(name) + "/tile", tile, {0, 20}, {160, 160}, "tile_bg");
    Picture(std::string(name) + "/icon", tile, {0, 24}, {104, 104}, icon);
    Label(std::string(name) + "/label", tile, {0, -84}, {196, 44}, label, 30, Engine::Color::White());
    // The callback is this function's own copy and is not used again, so it can be moved into the
    // click handler.
    AddClick(tile, std::move(open));
}

// The destinations, five to a row under the Play button; the wallet
// panels' openers come first.
void BuildHomeGrid(GameObject* panel)
{
    // One row of data per tile, so a destination is added in a single line. OnInstance receives a
    // method and no object: scripts such as RulesScript and SettingScript are created after this
    // grid, and their instance has to be found when the tile is pressed.
    struct Destination {
        const char* name;
        const char* icon;
        const char* label;
        Engine::Callback<> open;
    };
    // Order here is order on the screen, left to right and then down. Tile names that would
    // otherwise clash, such as the three ShowDiamondUI openers, carry the class name in front.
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
    // Counts tiles across all rows; row and column are both derived from it, so it must advance
    // once for each destination.
    int index = 0;
    for (const auto& destination : destinations) {
        const int row = index / 5;
        // Columns are 210 apart and rows 240. Index 7, for example, gives row 1 and column 2, so x
        // = -420 + 420 = 0 and y = -290 - 240 = -530. The fifteen entries fill three rows, the
        // last at y = -770. A sixteenth would open a row at -1010, below the panel's lower edge at
        // -960, so more tiles need a tighter layout.
        const Vector2 at{-420.0f + 210.0f * static_cast<float>(index % 5), -290.0f - 240.0f * static_cast<float>(row)};
        AddTile(panel, destination.name, at, destination.icon, destination.label, destination.open);
        ++index;
    }
}

// The player's card at the top: avatar, name, balance with its coin, and
// the log-out.
void BuildHomeTopBar(GameObject* panel, HomeScript& home)
{
    // The backdrop is created first so that the avatar, the texts and the log-out button are drawn
    // over it. The widgets that change at run time are stored straight into the HomeScript fields,
    // while the others need no pointer.
    Picture("HomeTopBar", panel, {0, 850}, {1040, 170}, "panel_small");
    home.Avatar = Picture("HomeAvatar", panel, {-430, 850}, {130, 130}, "avatar_0");
    home.NameTxt =
        Label("HomeScript.NameTxt", panel, {-160, 880}, {390, 60}, "", 40, kBrown, Engine::UI::TextAnchor::MiddleLeft);
    // The sign-in writes the name here too; the line above shows it.
    home.GuestName = Label("GuestName", panel, {-160, 880}, {390, 60}, "", 40, kBrown.WithAlpha(0.0f));
    Label("HomeBalanceCaption", panel, {-160, 822}, {390, 44}, "Your coins", 28, kBrown.WithAlpha(0.75f),
          Engine::UI::TextAnchor::MiddleLeft);
    // Coin and amount are children of this background and are positioned from its centre, so
    // moving the background moves the whole balance display.
    auto* balanceBg = Picture("BalanceBg", panel, {230, 850}, {380, 100}, "balance_bg")->gameObject();
    Picture("BalanceCoin", balanceBg, {-146, 0}, {76, 76}, "icon_coin");
    home.Balance = Label("Balance", balanceBg, {30, 0}, {260, 80}, "0", 44);
    AddButton("Logout", panel, {470, 850}, {96, 96}, "icon_exit", OnInstance(&HomeScript::Logout));
}

// Creates the home panel, its script and the HUD strip. HomeScript sits on its own object beside
// the panel and not inside it, so the script stays active when the panel is hidden.
GameObject* BuildHome(GameObject* root)
{
    auto* panel = Picture("HomePanel", root, {0, 0}, {1080, 1920}, "home_bg")->gameObject();
    // The initializer also creates widgets: logo and top bar come into being while the script is
    // being set up. They therefore precede the Play button and the grid in drawing order.
    GameObject::Create("HomeScript", root)->AddComponent<HomeScript>([&](HomeScript& home) {
        home.HomePanel = panel;
        home.LobbyAnimpnel = Picture("LobbyAnimpnel", panel, {0, 420}, {460, 460}, "logo");
        home.Lobbyframe = {"logo"};
        // Fills the list with avatar_0 to avatar_7 in order, so an avatar's index in AvatarSprites
        // equals the number in its sprite name.
        for (int i = 0; i < 8; ++i)
            home.AvatarSprites.push_back("avatar_" + std::to_string(i));
        BuildHomeTopBar(panel, home);
    });
    // Uses a lambda because ZorelBtn takes an argument, while OnInstance is used for methods
    // without one. The instance is looked up at each press, and a press does nothing if there is
    // none.
    TextButton("ZorelBtn/Zorel", panel, {0, 60}, {640, 190}, "button_yellow", "Play", 72, [] {
        if (auto* home = HomeScript::Instance.Get())
            home->ZorelBtn("Zorel");
    });
    BuildHomeGrid(panel);
    // A strip 60 high centred at 930, which covers the canvas from 900 to its top edge at 960.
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
    // Both lights are created before the quick menu under the same holder, so the menu's veil is
    // drawn over them.
    auto* left = Picture("LeftBellImag", holder, {-520, 935}, {40, 40}, "chase_light");
    auto* right = Picture("RightBellImag", holder, {520, 935}, {40, 40}, "chase_light");
    auto* panel = ModalPanel("LobbyPanel", holder, {640, 700});
    // The quick menu places its controls on the card and not on the panel. The lookup depends on
    // ModalPanel naming the card after the panel with "Card" appended, so renaming the panel means
    // changing this string too.
    auto* card = panel->FindChild("LobbyPanelCard");
    Label("LobbyPanel/title", card, {0, 260}, {520, 80}, "Quick menu", 52, kBrown);
    Label("LobbyPanel/soundLabel", card, {-130, 140}, {260, 70}, "Sound", 40, kBrown);
    // The button's own image doubles as the state display: PlayingScript gets it below together
    // with the on and off sprites. The off sprite here is just the starting picture.
    auto* sound = AddButton("SoundImg", card, {170, 140}, {160, 80}, "toggle_off", [] {
        if (auto* playing = PlayingScript::Instance.Get())
            playing->SFXButtons(true);
    });
    Label("LobbyPanel/musicLabel", card, {-130, 20}, {260, 70}, "Music", 40, kBrown);
    // Works like the sound switch, with a note in place of a slider and its own pair of sprites.
    auto* music = AddButton("MusicImg", card, {170, 20}, {100, 100}, "icon_music_off", [] {
        if (auto* playing = PlayingScript::Instance.Get())
            playing->MusicButtons(true);
    });
    TextButton("ShopBtn", card, {0, -120}, {360, 110}, "button_yellow", "Shop", 40,
               OnInstance(&PlayingScript::ShopBtn));
    TextButton("RulesBtn", card, {0, -250}, {360, 110}, "button_blue", "Rules", 40,
               OnInstance(&PlayingScript::RulesBtn));
    // Calls the same LobbyBtn that the Menu tile of the home grid uses to open this panel, so that
    // one method has to serve for both opening and closing.
    AddButton("LobbyPanel/close", card, {250, 280}, {90, 90}, "icon_close", OnInstance(&PlayingScript::LobbyBtn));
    // Hides the panel and not its holder. Hiding the holder would take the bell lights and the
    // script with it.
    panel->SetActive(false);
    // Added last, when the widgets it points to exist. Each pair of sprites belongs to one image:
    // swapping the ON and OFF names would show the opposite state.
    holder->AddComponent<PlayingScript>([&](PlayingScript& playing) {
        playing.LobbyPanel = panel;
        playing.SoundImg = sound->GetComponent<Engine::UI::Image>();
        playing.MusicImg = music->GetComponent<Engine::UI::Image>();
        playing.SoundON = "toggle_on";
        playing.SoundOFF = "toggle_off";
        playing.MusicON = "icon_music_on";
        playing.MusicOFF = "icon_music_off";
        // Two frames shared by both bells; alternating between them makes the lights blink.
        playing.BellAnimation = {"chase_light", "light_dot"};
        playing.LeftBellImag = left;
        playing.RightBellImag = right;
    });
}

// Fills a 160 by 80 switch button exactly, centred in it. On and off pictures made this way cover
// each other, so switching state means showing one and hiding the other, and nothing has to move.
Engine::UI::Image* AddSwitchPicture(GameObject* parent, std::string name, std::string sprite)
{
    return Picture(std::move(name), parent, {0, 0}, {160, 80}, std::move(sprite));
}

// Builds the settings panel and hands SettingScript a pair of pictures per setting. This differs
// from the quick menu, where one image changes its sprite.
void BuildSettings(GameObject* root)
{
    auto* panel = ModalPanel("SettingPanel", root, {800, 900});
    Label("SettingTitle", panel, {0, 340}, {800, 90}, "Settings", 56, kBrown);
    Label("SoundLabel", panel, {-140, 190}, {420, 80}, "Sound effects", 40, kBrown);
    // The button carries the press and its two children carry the look. SettingScript receives the
    // children, not the button, so it can change the picture without touching the click.
    auto* sfx = AddButton("SFXButtons/true", panel, {240, 190}, {160, 80}, "", [] {
        if (auto* setting = SettingScript::Instance.Get())
            setting->SFXButtons(true);
    });
    auto* soundOn = AddSwitchPicture(sfx->gameObject(), "SoundON", "toggle_on");
    auto* soundOff = AddSwitchPicture(sfx->gameObject(), "SoundOFF", "toggle_off");
    Label("MusicLabel", panel, {-140, 60}, {420, 80}, "Music", 40, kBrown);
    // The note is a second control for the music; it makes the same call as the toggle to its
    // right.
    auto* musicButton = AddButton("MusicButtons/true", panel, {80, 60}, {100, 100}, "", [] {
        if (auto* setting = SettingScript::Instance.Get())
            setting->MusicButtons(true);
    });
    // SettingScript shows MusicON while the music is muted and MusicOFF
    // while it plays: the pictures follow that, so the note agrees with
    // the switch beside it.
    auto* musicOn = Picture("MusicON", musicButton->gameObject(), {0, 0}, {100, 100}, "icon_music_off");
    auto* musicOff = Picture("MusicOFF", musicButton->gameObject(), {0, 0}, {100, 100}, "icon_music_on");
    // The music's switch, beside its note; both turn the music on or off.
    auto* toggleObject = Picture("MusicToggle", panel, {240, 60}, {160, 80}, "toggle_on")->gameObject();
    auto* toggle = toggleObject->AddComponent<Engine::UI::Toggle>();
    // The new value is ignored and the handler passes the same fixed true as the note's button.
    // The state of the music is thus decided in SettingScript and not by the toggle.
    toggle->onValueChanged += [](bool) {
        if (auto* setting = SettingScript::Instance.Get())
            setting->MusicButtons(true);
    };
    Label("SettingAccountCaption", panel, {0, -110}, {720, 60}, "Leave this account to sign in with another", 28,
          kBrown);
    // The label says "Log out" while the method is called LoginBtn. The class name in front keeps
    // this object apart from the sign-in panel's button for LoginScript::LoginBtn.
    TextButton("SettingScript.LoginBtn", panel, {0, -220}, {400, 120}, "button_red", "Log out", 40,
               OnInstance(&SettingScript::LoginBtn));
    // The card is 800 by 900, so its corner lies at {400, 450}; the button's centre is 70 inside
    // both edges, at {330, 380}.
    AddButton("CloseSettingUI", panel, {330, 380}, kCloseSize, "icon_close",
              OnInstance(&SettingScript::CloseSettingUI));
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
    // The panel name is passed as a copy because it is needed again below as the prefix of each
    // child's name. The other strings are used once and are moved. Screen is deduced from the
    // close method, so that argument alone selects the script class.
    auto* panel = ModalPanel(panelName, root, {900, 1100});
    Label(panelName + "Title", panel, {0, 440}, {800, 90}, std::move(title), 56, kBrown);
    Picture(panelName + "Picture", panel, {0, 250}, {200, 200}, std::move(icon));
    Label(panelName + "Text", panel, {0, 90}, {800, 80}, std::move(headline), 44, kBrown);
    // Lines start at -30 and step down by 120, so four of them sit at -30, -150, -270 and -390,
    // and the last ends at -445. The card's lower edge is at -550: a fifth line, centred at -510
    // and 110 high, would reach -565 and stick out.
    float y = -30.0f;
    int index = 0;
    for (auto& line : lines) {
        Label(panelName + "Line/" + std::to_string(index++), panel, {0, y}, {780, 110}, std::move(line), 32,
              kBrown.WithAlpha(0.85f));
        y -= 120.0f;
    }
    // With a card of 900 by 1100 the corner is at {450, 550}, and the button again sits 70 inside
    // it.
    AddButton(std::move(closeName), panel, {380, 480}, kCloseSize, "icon_close", OnInstance(close));
    panel->SetActive(false);
    return panel;
}

// Item names as a player reads them, by win number.
constexpr const char* kItemSprites[] = {"carrot", "papaya", "cabbage", "tomato", "roll", "hotdog", "pizza", "chicken"};
// Runs parallel to kItemSprites and to the backend's multipliers: entry i in each describes the
// same item. Reordering one list alone would put a wrong name or picture beside a payout, and each
// list needs at least Backend::kItemCount entries.
constexpr const char* kItemNames[] = {"Carrot", "Papaya", "Cabbage", "Tomato", "Roll", "Hot dog", "Pizza", "Chicken"};

// One row of the payout table: the picture, the name, what a coin returns.
void AddPayoutRow(GameObject* content, const std::string& name, Vector2 at, const char* sprite, const char* label,
                  int multiplier)
{
    // Picture, name and figure are placed from the row's centre, so callers just choose where the
    // row goes. A multiplier of 5 would read "x5".
    auto* row = Place(name, content, at, {400, 90});
    Picture(name + "/picture", row, {-160, 0}, {80, 80}, sprite);
    Label(name + "/name", row, {-10, 0}, {200, 70}, label, 34, kBrown, Engine::UI::TextAnchor::MiddleLeft);
    Label(name + "/pays", row, {150, 0}, {100, 70}, "x" + std::to_string(multiplier), 40, kGreen);
}

// How a round works and the payout table: the figures are the reference
// backend's own, so the panel always says what the server pays.
void BuildRulesContent(GameObject* content)
{
    // Lays out the page from top to bottom at fixed heights: the steps, the payout table in two
    // columns, the two group rows and a closing note.
    Label("RulesHowTitle", content, {0, 650}, {820, 70}, "How a round works", 44, kBrown);
    const char* steps[] = {
        "1. While the countdown runs, pick a chip and tap the items you back.",
        "2. At time-up betting closes and the wheel spins.",
        "3. The needle stops on one item, or on a whole group: every vegetable or every non-veg dish.",
        "4. Bets on the winner pay the times shown, stake included; the other bets are lost.",
    };
    // The four steps sit at 545, 435, 325 and 215. A fifth would land at 105, on top of the payout
    // title at 90, so adding one means moving the table down.
    float y = 545.0f;
    int index = 0;
    for (const char* step : steps) {
        Label("RulesStep/" + std::to_string(index++), content, {0, y}, {820, 100}, step, 30, kBrown,
              Engine::UI::TextAnchor::MiddleLeft)
            ->bold = false;
        y -= 110.0f;
    }
    Label("RulesPayoutTitle", content, {0, 90}, {820, 70}, "Payouts: coins back for each coin", 40, kBrown);
    for (int item = 0; item < Backend::kItemCount; ++item) {
        // Items 0 to 3 go in the left column and 4 to 7 in the right, 100 apart. Item 5 gets x =
        // 210 and, as 5 % 4 is 1, y = -110. Since the remainder wraps, a ninth item would fall on
        // a row that is already taken.
        const Vector2 at{item < 4 ? -210.0f : 210.0f, -10.0f - 100.0f * static_cast<float>(item % 4)};
        AddPayoutRow(content, "RulesPayout/" + std::to_string(item), at, kItemSprites[item], kItemNames[item],
                     Backend::DrawTable::kMultipliers[static_cast<size_t>(item)]);
    }
    // The group rows continue the numbering of the eight items with 8 and 9. They stand at -430, a
    // little apart from the last item row at -310, and both read the one group multiplier.
    AddPayoutRow(content, "RulesPayout/8", {-210, -430}, "veg", "Veg group", Backend::DrawTable::kGroupMultiplier);
    AddPayoutRow(content, "RulesPayout/9", {210, -430}, "nonveg", "Non-veg", Backend::DrawTable::kGroupMultiplier);
    auto* note = Label("RulesGroupNote", content, {0, -540}, {820, 90},
                       "A group result pays every bet on the items of that group.", 30, kBrown);
    note->bold = false;
}

// The rules need more room than the other small panels and a scroll area, so they have a builder
// of their own in place of BuildSmallPanel.
void BuildRules(GameObject* root)
{
    auto* rules = ModalPanel("RulesPanel", root, {960, 1640});
    Label("RulesPanelTitle", rules, {0, 740}, {800, 90}, "Rules", 56, kBrown);
    auto* scrollObject = Place("scrollbar", rules, {0, -40}, {880, 1420});
    auto* scroll = scrollObject->AddComponent<Engine::UI::ScrollRect>();
    // The content is exactly as tall as the view. The entries run from 685 down to -585, within
    // its range of 710 to -710; longer rules would need a taller content object here.
    auto* content = Place("RulesContent", scrollObject, {0, 0}, {880, 1420});
    BuildRulesContent(content);
    // Set after the content is filled. The scroll area learns which child to move through this
    // pointer alone, not from the parent relation.
    scroll->content = content;
    AddButton("CloseRulesUI", rules, {410, 750}, kCloseSize, "icon_close", OnInstance(&RulesScript::CloseRulesUI));
    rules->SetActive(false);
    GameObject::Create("RulesScript", root)->AddComponent<RulesScript>([&](RulesScript& s) {
        s.RulesPanel = rules;
        s.scrollbar = scroll;
    });
}

// Repeats one pairing per screen: build the hidden panel, then create the script on an object of
// its own under the root and give it the panel. The script stays active that way while its panel
// is closed.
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
    // These four lines use all the room BuildSmallPanel has. The 300 coins are plain text and do
    // not follow a change of the withdrawal minimum made elsewhere.
    auto* support = BuildSmallPanel(root, "SupportPanel", "icon_support", "Help", "How can we help?",
                                    {"Coins: buy them in the Shop, or keep some safe in the Safe.",
                                     "Winnings: ask for a withdrawal under Withdraw (300 coins or more).",
                                     "Forgot your password? Use \"Forgot password?\" when you sign in.",
                                     "Still stuck? Chat with us or call from your Profile page."},
                                    "CloseSupportUI", &SupportScript::CloseSupportUI);
    GameObject::Create("SupportScript", root)->AddComponent<SupportScript>([&](SupportScript& s) {
        s.SupportPanel = support;
    });
    // The class name is part of the panel's name because several scripts have a SafePanel. The
    // back-key table finds panels by name, so each of them needs a distinct one.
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
    // The quit question has no script of its own: both buttons call HomeScript, which also
    // receives the panel in WireBackKey. That is why this builder returns the panel and the caller
    // has to pass it on.
    auto* panel = ModalPanel("QuitPanel", root, {760, 520});
    Label("QuitTitle", panel, {0, 140}, {660, 80}, "Leave Zorel?", 52, kBrown);
    Label("QuitText", panel, {0, 50}, {660, 70}, "Your coins stay in your account.", 34, kBrown);
    TextButton("CloseQuitUI", panel, {-170, -120}, {280, 110}, "button_green", "Stay", 40,
               OnInstance(&HomeScript::CloseQuitUI));
    TextButton("QuitGame", panel, {170, -120}, {280, 110}, "button_red", "Leave", 40,
               OnInstance(&HomeScript::QuitGame));
    panel->SetActive(false);
    return panel;
}

// ---- Sign-in, registration and password reset ------------------------------------------------

void BuildRegister(GameObject* root)
{
    using Engine::UI::ContentType;
    // Builds the two steps of a registration, the form and the code entry, as separate modal
    // panels driven by one RegisterScript.
    auto* panel = ModalPanel("RegisterPanel", root, {900, 1500});
    Label("RegisterTitle", panel, {0, 640}, {800, 90}, "Create an account", 52, kBrown);
    // The placeholder repeats the value of kNameLimit in words, so the two have to be changed
    // together.
    auto* user =
        AddInput("UserName", panel, {0, 500}, kInputSize, "Name (up to 16 letters)", ContentType::Standard, kNameLimit);
    // Sign-in and reset have fields for the same purpose, so the class name in front tells the
    // three objects apart.
    auto* email = AddInput("RegisterScript.EmailId", panel, {0, 370}, kInputSize, "E-mail", ContentType::EmailAddress,
                           kEmailLimit);
    auto* mobile = AddInput("MobileNo", panel, {0, 240}, kInputSize, "Mobile number (digits)", ContentType::PhoneNumber,
                            kPhoneLimit);
    auto* password = AddInput("RegisterScript.Password", panel, {0, 110}, kInputSize, "Password (6 or more)",
                              ContentType::Password, kPasswordLimit);
    auto* again = AddInput("RegisterScript.ReEnterPassword", panel, {0, -20}, kInputSize, "Password again",
                           ContentType::Password, kPasswordLimit);
    auto* referral = AddInput("Referral_UserId", panel, {0, -150}, kInputSize, "Referral id (optional)",
                              ContentType::Standard, kReferralLimit);
    auto* message = Label("ShowMessageText", panel, {0, -270}, {800, 90}, "", 34, kRed);
    // A holder around the sign-up button. The script receives this group and not the button, so
    // showing or hiding it affects whatever is placed inside.
    auto* registerGroup = Place("Register_btn", panel, {0, -420}, {400, 130});
    TextButton("RegisterBtn_New", registerGroup, {0, 0}, kButtonSize, "button_green", "Sign up", 40,
               OnInstance(&RegisterScript::RegisterBtn_New));
    Label("RegisterHint", panel, {0, -570}, {800, 70}, "We send a one-time code to your e-mail to confirm it.", 30,
          kBrown);
    AddButton("CloseRegisterUI", panel, {380, 680}, kCloseSize, "icon_close",
              OnInstance(&RegisterScript::CloseRegisterUI));
    panel->SetActive(false);
    // The one-time password is a step of its own: the sign-up hides the
    // form and shows this in its place, over everything, until the code is
    // verified or the step is closed.
    auto* verify = ModalPanel("Otp_Verify", root, {900, 940});
    Label("OtpTitle", verify, {0, 370}, {800, 90}, "Enter your code", 52, kBrown);
    // Room for where the code went, a long mail folder included.
    auto* otpMessage = Label("OtpMessage", verify, {0, 190}, {800, 240}, "", 28, kBrown);
    // Turned off for this text because it is a longer message in small type.
    otpMessage->bold = false;
    auto* otp =
        AddInput("RegisterScript.OTP", verify, {0, -20}, kInputSize, "6-digit code", ContentType::Pin, kCodeLimit);
    TextButton("VerifyOTP", verify, {0, -200}, kButtonSize, "button_green", "Verify", 40,
               OnInstance(&RegisterScript::VerifyOTP));
    AddButton("CloseOtpUI", verify, {380, 400}, kCloseSize, "icon_close", OnInstance(&RegisterScript::CloseOtpUI));
    verify->SetActive(false);
    // One script receives the widgets of both panels, which is why it is created after the second
    // one. Both password fields are handed over separately so that the script can compare them.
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
    // Unlike registration, both steps share one panel: the user asks for a code at the top, then
    // enters it with the new password and confirms with OK. The e-mail field stays visible
    // throughout.
    auto* panel = ModalPanel("ForgetPasswordPanel", root, {900, 1100});
    Label("ForgetPasswordTitle", panel, {0, 440}, {800, 90}, "Reset password", 52, kBrown);
    auto* email = AddInput("ForgetPasswordScript.EmailId", panel, {0, 300}, kInputSize, "E-mail",
                           ContentType::EmailAddress, kEmailLimit);
    // Sits directly under the e-mail field it depends on and above the code field, so the layout
    // follows the order in which the steps have to be done.
    TextButton("SendOTPBtn", panel, {0, 170}, kButtonSize, "button_blue", "Send code", 40,
               OnInstance(&ForgetPasswordScript::SendOTPBtn));
    auto* otp =
        AddInput("ForgetPasswordScript.OTP", panel, {0, 30}, kInputSize, "6-digit code", ContentType::Pin, kCodeLimit);
    auto* password = AddInput("ForgetPasswordScript.Password", panel, {0, -100}, kInputSize, "New password",
                              ContentType::Password, kPasswordLimit);
    auto* again = AddInput("ForgetPasswordScript.ReEnterPassword", panel, {0, -230}, kInputSize, "New password again",
                           ContentType::Password, kPasswordLimit);
    TextButton("OkBtn", panel, {0, -380}, kButtonSize, "button_green", "OK", 40,
               OnInstance(&ForgetPasswordScript::OkBtn));
    AddButton("CloseForgetPasswordUI", panel, {380, 480}, kCloseSize, "icon_close",
              OnInstance(&ForgetPasswordScript::CloseForgetPasswordUI));
    panel->SetActive(false);
    // The script object hangs from the root beside the panel, so closing the form does not
    // deactivate it.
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
    // Separates the sign-in by e-mail above from the device accounts below. This builder adds to
    // the existing sign-in panel, creates no panel of its own, and returns the mobile field
    // through the pointer argument, which must not be null.
    Picture("DeviceAccountsRule", panel, {0, -250}, {760, 6}, "", kBrown.WithAlpha(0.25f));
    Label("DeviceAccountsTitle", panel, {0, -300}, {800, 60}, "Accounts kept on this device", 36, kBrown);
    *mobile =
        AddInput("Mobile", panel, {-150, -400}, {500, 100}, "Mobile number", ContentType::PhoneNumber, kPhoneLimit);
    // Takes the number from the field beside it, while the password comes from the main form, as
    // the hint below tells the user. LoginScript can use both because BuildLogin gives it both
    // fields.
    TextButton("LoginScript.LoginBtn", panel, {260, -400}, {280, 100}, "button_blue", "Sign in", 36,
               OnInstance(&LoginScript::LoginBtn));
    Label("DeviceAccountsHint", panel, {0, -480}, {800, 50}, "Uses the password above.", 28, kBrown.WithAlpha(0.8f));
    Label("RememberTitle", panel, {0, -560}, {800, 56}, "Keep an account on this device", 32, kBrown);
    // These two fields belong to SessionXMLScript and are separate from the sign-in fields above;
    // text typed here does not reach LoginScript.
    auto* account =
        AddInput("_emailId", panel, {-200, -660}, {390, 100}, "Mobile number", ContentType::PhoneNumber, kPhoneLimit);
    auto* password =
        AddInput("_pwd", panel, {200, -660}, {390, 100}, "Password", ContentType::Password, kPasswordLimit);
    // This holder is a child of the sign-in panel and not of the root, so it is shown and hidden
    // together with the fields it reads.
    auto* holder = GameObject::Create("SessionXMLScript", panel);
    // The script is searched for at the moment of the press, so the button may be created before
    // the component is added below. If none is found, the press has no effect.
    TextButton("CreateXMLFile_data", panel, {0, -790}, {300, 100}, "button_blue", "Keep it", 36, [] {
        if (auto* file = Engine::FindObjectOfType<SessionXMLScript>())
            file->CreateXMLFile_data();
    });
    holder->AddComponent<SessionXMLScript>([&](SessionXMLScript& file) {
        // Starts the script with a well-formed document whose root element, SessionData, holds no
        // accounts yet.
        file.xmlAsset = "<?xml version=\"1.0\"?>\n<SessionData>\n</SessionData>\n";
        file._emailId = account;
        file._pwd = password;
    });
}

void BuildLogin(GameObject* root)
{
    using Engine::UI::ContentType;
    // The one modal panel here that is left active when its builder returns; the others are hidden
    // before their scripts are attached. At 1840 high it nearly fills the screen, because the
    // device accounts share the card with the main form.
    auto* panel = ModalPanel("LoginPanel", root, {900, 1840});
    Picture("LoginLogo", panel, {0, 780}, {200, 200}, "logo");
    Label("LoginTitle", panel, {0, 635}, {600, 80}, "Sign in", 56, kBrown);
    auto* email =
        AddInput("LoginScript.EmailId", panel, {0, 520}, kInputSize, "E-mail", ContentType::EmailAddress, kEmailLimit);
    auto* password = AddInput("LoginScript.Password", panel, {0, 395}, kInputSize, "Password", ContentType::Password,
                              kPasswordLimit);
    // A plain label turned into a control by attaching the click to its object, so the area that
    // reacts is the label's 360 by 56 box.
    AddClick(Label("ForgetPasswordBtn", panel, {220, 310}, {360, 56}, "Forgot password?", 32, kLinkBlue)->gameObject(),
             OnInstance(&LoginScript::ForgetPasswordBtn));
    // Error and information text share the same spot at y = 245, so both start hidden and at most
    // one should be shown at a time. The error has its wording ready, while the information text
    // starts blank and must be filled before it is shown.
    auto* error = Label("_errorMsg", panel, {0, 245}, {800, 60}, "Sign-in failed. Check your details.", 32, kRed);
    error->gameObject()->SetActive(false);
    // Room for two lines: the server's wording may be long.
    auto* info = Label("_infoMsg", panel, {0, 245}, {800, 80}, "", 30, kGreen);
    info->gameObject()->SetActive(false);
    TextButton("LoginBtn_New", panel, {0, 130}, {600, 130}, "button_green", "Sign in", 48,
               OnInstance(&LoginScript::LoginBtn_New));
    Label("LoginOr", panel, {0, 30}, {600, 50}, "New here?", 32, kBrown.WithAlpha(0.8f));
    // Belongs to RegisterScript, which is created later by BuildRegister. That works because the
    // instance is needed at the press and not while the button is being built.
    TextButton("ShowRegisterUI", panel, {-205, -70}, {390, 110}, "button_blue", "Create account", 32,
               OnInstance(&RegisterScript::ShowRegisterUI));
    TextButton("PlayGuestBtn", panel, {205, -70}, {390, 110}, "button_yellow", "Play as guest", 32,
               OnInstance(&LoginScript::PlayGuestBtn));
    AddButton("LoginScreenBtn", panel, {380, 860}, kCloseSize, "icon_close", OnInstance(&LoginScript::LoginScreenBtn));
    Engine::UI::InputField* mobile = nullptr;
    // Must run before the script is added: it fills in mobile, which the initializer below copies.
    // In the other order LoginScript would be left with a null field.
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
    // HomeScript keeps the list, so without an instance there is nothing to fill and the quit
    // panel is not registered either. BuildHome has to come first.
    auto* home = HomeScript::Instance.Get();
    if (home == nullptr)
        return;
    // Pairs the object names of a panel and of the control that closes it. Names are used because
    // many of these objects are created in other builders that do not return them.
    struct Entry {
        const char* panel;
        const char* close;
    };
    // Order carries meaning: AvtarPanel follows ProfilePanel, the registration and reset panels
    // follow LoginPanel, and the quit question is last. A new panel that opens over another
    // belongs after it, so that the one on top can be told from the one beneath.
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
        // Returns the first object with a matching name, so a duplicate name could pair a panel
        // with the wrong control. Each lookup walks the whole scene, which is acceptable as it
        // happens once, while the lobby is built.
        for (GameObject* object : Engine::AllObjects())
            if (object->name() == name)
                return object;
        return nullptr;
    };
    for (const Entry& entry : entries) {
        GameObject* panel = find(entry.panel);
        GameObject* close = find(entry.close);
        // A pair with either name missing is skipped without a message. After renaming a panel or
        // a close button, update the table, or the panel silently drops out of the back key's
        // list.
        if (panel == nullptr || close == nullptr)
            continue;
        // Compared as a string_view because entry.panel is a char pointer, and == on two pointers
        // would compare addresses and not text. The flag sets the sign-in panel apart from the
        // ordinary panels in the list.
        const bool signIn = std::string_view(entry.panel) == "LoginPanel";
        // Stores the close control itself and not a callback, so the back key can go through the
        // same control as a tap. Selectable is requested as the general type, whatever kind of
        // control closes the panel.
        home->BackClosers.push_back({panel, close->GetComponent<Engine::UI::Selectable>(), signIn});
    }
    // The quit panel is also in the list above, which covers closing it; this pointer lets
    // HomeScript open it.
    home->QuitPanel = quit;
}

} // namespace

// Puts the canvas centre at {540, 960}, half of its size. Positions in the builders count from
// there, so x runs from -540 to 540 and y from -960 to 960.
void BuildLobbyScene()
{
    // Drawing order is creation order: the home screen at the bottom with
    // its top-bar lights and quick menu, the wallet and small panels over
    // it, the sign-in panel over those, the registration and reset panels
    // it opens on top of it, and the quit question over everything.
    auto* root = Place("MainCanvas", nullptr, {540, 960}, {1080, 1920});
    // Services, connection watch and sound come before any screen and take no root, since they
    // have nothing to draw.
    BuildServices();
    BuildConnectionWatch();
    BuildSoundManager();
    // Needed early for two reasons: it forms the bottom layer, and it creates the HomeScript that
    // WireBackKey looks up at the end.
    BuildHome(root);
    BuildPlaying(root);
    BuildLobbyPanels(root);
    BuildSmallPanels(root);
    BuildSettings(root);
    BuildLogin(root);
    BuildRegister(root);
    BuildForgetPassword(root);
    // Has to stay last, because the name lookup finds just what already exists: a panel built
    // after it would be missing from the back key's list. BuildQuit is evaluated first as the
    // argument, so the quit panel is both the topmost layer and present for the lookup.
    WireBackKey(BuildQuit(root));
}

} // namespace Scenes
