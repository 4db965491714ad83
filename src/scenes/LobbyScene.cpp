#include "scenes/LobbyScene.h"

#include "scenes/LobbyPanels.h"
#include "scenes/SceneKit.h"

#include "device/HudScript.h"
#include "device/MainManager.h"
#include "device/ReferAndEarnScript.h"
#include "device/SettingScript.h"
#include "device/SoundManager.h"
#include "device/UtilitySound.h"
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
#include "state/HostSettings.h"

#include "engine/core/AudioSource.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "engine/core/ui/Toggle.h"

#include <functional>
#include <string>

namespace Scenes {

namespace {

using Engine::GameObject;
using Engine::Vector2;
using namespace LobbyScripts;
using DravenuPlugin::SettingScript;
using DravenuPlugin::UtilitySound;

constexpr Engine::Color kBrown{0.357f, 0.204f, 0.082f, 1.0f};

// ---- Widgets ---------------------------------------------------------------------

// A raised button with a label that calls `onClick`.
Engine::UI::Button* AddButton(GameObject* parent, std::string name, Vector2 centre, std::string label,
                              std::function<void()> onClick, std::string sprite = "button_green",
                              Vector2 size = {360, 120})
{
    auto* object = Place(std::move(name), parent, centre, size);
    AddImage(object, std::move(sprite));
    if (!label.empty())
        AddText(object, std::move(label), 40);
    auto* button = object->AddComponent<Engine::UI::Button>();
    button->onClick += std::move(onClick);
    return button;
}

Engine::UI::InputField* AddInput(GameObject* parent, std::string name, Vector2 centre, std::string placeholder,
                                 Engine::UI::ContentType type = Engine::UI::ContentType::Standard)
{
    auto* object = Place(std::move(name), parent, centre, {800, 110});
    AddImage(object, "input_field");
    auto* field = object->AddComponent<Engine::UI::InputField>();
    field->placeholder = std::move(placeholder);
    field->contentType = type;
    return field;
}

Engine::UI::Text* AddLabel(GameObject* parent, std::string name, Vector2 centre, std::string text, int fontSize = 44,
                           Engine::Color color = kBrown)
{
    return AddText(Place(std::move(name), parent, centre, {900, 90}), std::move(text), fontSize, color);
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
        GameObject::Create("SocketConnectionManager")->AddComponent<SocketConnectionManager>(
            [&](SocketConnectionManager& manager) { manager.url = keepalive; });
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
    GameObject::Create("MainManager")->AddComponent<DravenuPlugin::MainManager>(
        [&](DravenuPlugin::MainManager& main) { main.SoundManagerResource = resource; });
}

// ---- Home ----------------------------------------------------------------------------

void BuildHomeButtons(GameObject* panel)
{
    AddButton(panel, "ZorelBtn/Zorel", {0, -80}, "Play", [] {
        if (auto* home = HomeScript::Instance.Get())
            home->ZorelBtn("Zorel");
    }, "button_yellow", {520, 160});
    AddButton(panel, "Logout", {360, 840}, "", OnInstance(&HomeScript::Logout), "icon_exit", {120, 120});
    AddButton(panel, "ShowSettingUI", {200, 840}, "", OnInstance(&SettingScript::ShowSettingUI), "icon_settings",
              {120, 120});
    AddButton(panel, "LobbyBtn", {-440, 840}, "", OnInstance(&PlayingScript::LobbyBtn), "icon_back", {120, 120});
    AddButton(panel, "ShowMailUI", {-360, -820}, "Mail", OnInstance(&MailScript::ShowMailUI), "button_blue",
              {200, 100});
    AddButton(panel, "ShowNoticeUI", {-120, -820}, "News", OnInstance(&NoticeScript::ShowNoticeUI), "button_blue",
              {200, 100});
    AddButton(panel, "ShowSupportUI", {120, -820}, "Help", OnInstance(&SupportScript::ShowSupportUI),
              "button_blue", {200, 100});
    AddButton(panel, "ShowRulesUI", {360, -820}, "Rules", OnInstance(&RulesScript::ShowRulesUI), "button_blue",
              {200, 100});
    AddButton(panel, "AgentScript.ShowDiamondUI", {-360, -680}, "Agent", OnInstance(&AgentScript::ShowDiamondUI),
              "button_red", {200, 100});
}

// The openers of the wallet panels, for those the panels' builder did not
// place itself.
void BuildWalletOpeners(GameObject* root, GameObject* panel)
{
    struct Opener {
        const char* name;
        const char* label;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"ShowProfileUI", "Profile", OnInstance(&ProfileScript::ShowProfileUI)},
        {"ShowShopUI", "Shop", OnInstance(&ShopScript::ShowShopUI)},
        {"ShowSafeUI", "Safe", OnInstance(&SafeScript::ShowSafeUI)},
        {"ShowWithDrawUI", "Withdraw", OnInstance(&WithDrawScript::ShowWithDrawUI)},
        {"ShowRankUI", "Rank", OnInstance(&RankScript::ShowRankUI)},
        {"ShowReferAndEarnUI", "Refer", OnInstance(&ReferAndEarnScript::ShowReferAndEarnUI)},
        {"DiamondOffer.ShowDiamondUI", "Offers", OnInstance(&DiamondOffer::ShowDiamondUI)},
        {"DiamondScript.ShowDiamondUI", "Gems", OnInstance(&DiamondScript::ShowDiamondUI)},
    };
    float x = -360.0f;
    float y = -340.0f;
    for (const auto& opener : openers) {
        if (root->FindChild(opener.name) == nullptr && GameObject::Find(opener.name) == nullptr)
            AddButton(panel, opener.name, {x, y}, opener.label, opener.open, "button_green", {230, 110});
        x += 240.0f;
        if (x > 360.0f) {
            x = -360.0f;
            y -= 130.0f;
        }
    }
}

GameObject* BuildHome(GameObject* root)
{
    auto* panel = Place("HomePanel", root, {0, 0}, {1080, 1920});
    AddImage(panel, "home_bg");
    auto* balanceBg = Place("BalanceBg", panel, {-180, 700}, {440, 100});
    AddImage(balanceBg, "balance_bg");
    auto* name = AddLabel(panel, "HomeScript.NameTxt", {-200, 820}, "", 44, Engine::Color::White());
    auto* balance = AddText(Place("Balance", balanceBg, {40, 0}, {320, 90}), "0", 44);
    auto* guest = AddLabel(panel, "GuestName", {-200, 600}, "", 36, Engine::Color::White());
    auto* anim = AddImage(Place("LobbyAnimpnel", panel, {0, 260}, {520, 520}), "logo");
    BuildHomeButtons(panel);
    GameObject::Create("HomeScript", root)->AddComponent<HomeScript>([&](HomeScript& home) {
        home.HomePanel = panel;
        home.NameTxt = name;
        home.Balance = balance;
        home.GuestName = guest;
        home.LobbyAnimpnel = anim;
        home.Lobbyframe = {"logo"};
    });
    auto* hud = Place("HudPanel", panel, {0, 930}, {1080, 60});
    GameObject::Create("HudScript", root)->AddComponent<DravenuPlugin::HudScript>(
        [&](DravenuPlugin::HudScript& script) { script.HudPanel = hud; });
    return panel;
}

// ---- Overlay, settings and small panels ---------------------------------------------------

void BuildPlaying(GameObject* root)
{
    // The holder stays active, so the bells ring whether or not the overlay
    // is open.
    auto* holder = GameObject::Create("PlayingScript", root);
    auto* left = AddImage(Place("LeftBellImag", holder, {-300, 840}, {80, 80}), "chase_light");
    auto* right = AddImage(Place("RightBellImag", holder, {40, 840}, {80, 80}), "chase_light");
    auto* panel = Place("LobbyPanel", holder, {-300, 480}, {460, 520});
    AddImage(panel, "panel_small");
    panel->AddComponent<Engine::UI::Button>();
    auto* sound = AddButton(panel, "SoundImg", {-100, 170}, "", [] {
        if (auto* playing = PlayingScript::Instance.Get())
            playing->SFXButtons(true);
    }, "toggle_off", {160, 80});
    auto* music = AddButton(panel, "MusicImg", {100, 170}, "", [] {
        if (auto* playing = PlayingScript::Instance.Get())
            playing->MusicButtons(true);
    }, "icon_music_off", {100, 100});
    AddButton(panel, "ShopBtn", {0, 20}, "Shop", OnInstance(&PlayingScript::ShopBtn), "button_yellow", {300, 110});
    AddButton(panel, "RulesBtn", {0, -130}, "Rules", OnInstance(&PlayingScript::RulesBtn), "button_blue", {300, 110});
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
    AddLabel(panel, "SoundLabel", {-180, 160}, "Sound", 44);
    auto* sfx = AddButton(panel, "SFXButtons/true", {180, 160}, "", [] {
        if (auto* setting = SettingScript::Instance.Get())
            setting->SFXButtons(true);
    }, "", {160, 80});
    auto* soundOn = AddSwitchPicture(sfx->gameObject(), "SoundON", "toggle_on");
    auto* soundOff = AddSwitchPicture(sfx->gameObject(), "SoundOFF", "toggle_off");
    AddLabel(panel, "MusicLabel", {-180, 20}, "Music", 44);
    auto* musicButton = AddButton(panel, "MusicButtons/true", {180, 20}, "", [] {
        if (auto* setting = SettingScript::Instance.Get())
            setting->MusicButtons(true);
    }, "", {160, 80});
    auto* musicOn = AddSwitchPicture(musicButton->gameObject(), "MusicON", "icon_music_on");
    auto* musicOff = AddSwitchPicture(musicButton->gameObject(), "MusicOFF", "icon_music_off");
    auto* toggleObject = Place("MusicToggle", panel, {180, -100}, {160, 80});
    AddImage(toggleObject, "toggle_on");
    auto* toggle = toggleObject->AddComponent<Engine::UI::Toggle>();
    toggle->onValueChanged += [](bool) {
        if (auto* setting = SettingScript::Instance.Get())
            setting->MusicButtons(true);
    };
    AddButton(panel, "SettingScript.LoginBtn", {0, -250}, "Sign in", OnInstance(&SettingScript::LoginBtn));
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

// One of the small panels that only open and close: a title, a line of
// text from the layout and a close button.
template <class Screen>
GameObject* BuildSmallPanel(GameObject* root, std::string panelName, std::string title, std::string body,
                            std::string closeName, void (Screen::*close)())
{
    auto* panel = AddModalPanel(root, panelName, {900, 1000});
    AddLabel(panel, panelName + "Title", {0, 400}, std::move(title), 56);
    AddLabel(panel, panelName + "Text", {0, 100}, std::move(body), 36);
    AddButton(panel, std::move(closeName), {380, 440}, "", OnInstance(close), "icon_close", {100, 100});
    panel->SetActive(false);
    return panel;
}

void BuildSmallPanels(GameObject* root)
{
    auto* mail = BuildSmallPanel(root, "MailPanel", "Mail", "No new mail.", "CloseMailUI", &MailScript::CloseMailUI);
    GameObject::Create("MailScript", root)->AddComponent<MailScript>([&](MailScript& s) { s.MailPanel = mail; });
    auto* notice = BuildSmallPanel(root, "NoticePanel", "Notices", "No notices today.", "CloseNoticeUI",
                                   &NoticeScript::CloseNoticeUI);
    GameObject::Create("NoticeScript", root)->AddComponent<NoticeScript>([&](NoticeScript& s) { s.NoticePanel = notice; });
    auto* support = BuildSmallPanel(root, "SupportPanel", "Support", "Write to us from the profile page.",
                                    "CloseSupportUI", &SupportScript::CloseSupportUI);
    GameObject::Create("SupportScript", root)->AddComponent<SupportScript>([&](SupportScript& s) { s.SupportPanel = support; });
    auto* agent = BuildSmallPanel(root, "AgentScript.SafePanel", "Agent", "Ask an agent for coins.", "CloseAgentUI",
                                  &AgentScript::CloseAgentUI);
    GameObject::Create("AgentScript", root)->AddComponent<AgentScript>([&](AgentScript& s) { s.SafePanel = agent; });
    auto* rules = BuildSmallPanel(root, "RulesPanel", "Rules", "", "CloseRulesUI", &RulesScript::CloseRulesUI);
    auto* scrollObject = Place("scrollbar", rules, {0, -40}, {800, 700});
    auto* scroll = scrollObject->AddComponent<Engine::UI::ScrollRect>();
    auto* content = Place("RulesContent", scrollObject, {0, 0}, {800, 1400});
    AddText(content, "Place chips on the items while betting is open. The wheel picks one item; "
                     "a bet on it pays what the server says.", 36, kBrown, false);
    scroll->content = content;
    GameObject::Create("RulesScript", root)->AddComponent<RulesScript>([&](RulesScript& s) {
        s.RulesPanel = rules;
        s.scrollbar = scroll;
    });
}

// ---- Sign-in, registration and password reset ------------------------------------------------

void BuildRegister(GameObject* root)
{
    using Engine::UI::ContentType;
    auto* panel = AddModalPanel(root, "RegisterPanel", {900, 1500});
    AddLabel(panel, "RegisterTitle", {0, 640}, "Create an account", 52);
    auto* user = AddInput(panel, "UserName", {0, 500}, "Name");
    auto* email = AddInput(panel, "RegisterScript.EmailId", {0, 370}, "E-mail", ContentType::EmailAddress);
    auto* mobile = AddInput(panel, "MobileNo", {0, 240}, "Mobile number");
    auto* password = AddInput(panel, "RegisterScript.Password", {0, 110}, "Password", ContentType::Password);
    auto* again = AddInput(panel, "RegisterScript.ReEnterPassword", {0, -20}, "Password again", ContentType::Password);
    auto* referral = AddInput(panel, "Referral_UserId", {0, -150}, "Referral id (optional)");
    auto* message = AddLabel(panel, "ShowMessageText", {0, -270}, "", 36, Engine::Color{0.8f, 0.1f, 0.1f, 1.0f});
    auto* registerGroup = Place("Register_btn", panel, {0, -420}, {400, 130});
    AddButton(registerGroup, "RegisterBtn_New", {0, 0}, "Sign up", OnInstance(&RegisterScript::RegisterBtn_New));
    AddButton(panel, "CloseRegisterUI", {380, 680}, "", OnInstance(&RegisterScript::CloseRegisterUI), "icon_close",
              {100, 100});
    panel->SetActive(false);
    // The one-time password is a step of its own: the sign-up hides the
    // form and shows this in its place, over everything, until the code is
    // verified or the step is closed.
    auto* verify = AddModalPanel(root, "Otp_Verify", {900, 760});
    AddLabel(verify, "OtpTitle", {0, 280}, "Enter your code", 52);
    auto* otpMessage = AddText(Place("OtpMessage", verify, {0, 160}, {800, 140}), "", 34, kBrown);
    auto* otp = AddInput(verify, "RegisterScript.OTP", {0, 10}, "One-time password", ContentType::Pin);
    AddButton(verify, "VerifyOTP", {0, -170}, "Verify", OnInstance(&RegisterScript::VerifyOTP));
    AddButton(verify, "CloseOtpUI", {380, 310}, "", OnInstance(&RegisterScript::CloseOtpUI), "icon_close", {100, 100});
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
    auto* email = AddInput(panel, "ForgetPasswordScript.EmailId", {0, 300}, "E-mail", ContentType::EmailAddress);
    AddButton(panel, "SendOTPBtn", {0, 170}, "Send code", OnInstance(&ForgetPasswordScript::SendOTPBtn), "button_blue");
    auto* otp = AddInput(panel, "ForgetPasswordScript.OTP", {0, 30}, "One-time password", ContentType::Pin);
    auto* password = AddInput(panel, "ForgetPasswordScript.Password", {0, -100}, "New password", ContentType::Password);
    auto* again = AddInput(panel, "ForgetPasswordScript.ReEnterPassword", {0, -230}, "New password again",
                           ContentType::Password);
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

void BuildSessionForm(GameObject* panel)
{
    // Remembers an account on this device for the sign-in by mobile number.
    AddLabel(panel, "RememberTitle", {0, -470}, "Remember an account on this device", 32);
    auto* account = AddInput(panel, "_emailId", {0, -570}, "Mobile number");
    auto* password = AddInput(panel, "_pwd", {0, -690}, "Password", Engine::UI::ContentType::Password);
    auto* holder = GameObject::Create("SessionXMLScript", panel);
    AddButton(panel, "CreateXMLFile_data", {0, -810}, "Remember", [] {
        if (auto* file = Engine::FindObjectOfType<SessionXMLScript>())
            file->CreateXMLFile_data();
    }, "button_blue", {360, 100});
    holder->AddComponent<SessionXMLScript>([&](SessionXMLScript& file) {
        file.xmlAsset = "<?xml version=\"1.0\"?>\n<SessionData>\n</SessionData>\n";
        file._emailId = account;
        file._pwd = password;
    });
}

void BuildLogin(GameObject* root)
{
    using Engine::UI::ContentType;
    auto* panel = AddModalPanel(root, "LoginPanel", {900, 1820});
    AddImage(Place("LoginLogo", panel, {0, 740}, {260, 260}), "logo");
    auto* email = AddInput(panel, "LoginScript.EmailId", {0, 560}, "E-mail", ContentType::EmailAddress);
    auto* mobile = AddInput(panel, "Mobile", {0, 440}, "Mobile number (this device)");
    auto* password = AddInput(panel, "LoginScript.Password", {0, 320}, "Password", ContentType::Password);
    auto* error = AddLabel(panel, "_errorMsg", {0, 220}, "Sign-in failed. Check your details.", 34,
                           Engine::Color{0.8f, 0.1f, 0.1f, 1.0f});
    error->gameObject()->SetActive(false);
    // Room for two lines: the server's wording may be long.
    auto* info = AddText(Place("_infoMsg", panel, {0, 215}, {780, 110}), "", 32, Engine::Color{0.1f, 0.5f, 0.15f, 1.0f});
    info->gameObject()->SetActive(false);
    AddButton(panel, "LoginBtn_New", {-200, 100}, "Sign in", OnInstance(&LoginScript::LoginBtn_New));
    AddButton(panel, "LoginScript.LoginBtn", {200, 100}, "On device", OnInstance(&LoginScript::LoginBtn), "button_blue");
    AddButton(panel, "PlayGuestBtn", {-200, -40}, "Guest", OnInstance(&LoginScript::PlayGuestBtn), "button_yellow");
    AddButton(panel, "ShowRegisterUI", {200, -40}, "Sign up", OnInstance(&RegisterScript::ShowRegisterUI), "button_blue");
    AddButton(panel, "ForgetPasswordBtn", {0, -180}, "Forgot password?", OnInstance(&LoginScript::ForgetPasswordBtn),
              "button_red", {520, 100});
    AddButton(panel, "LoginScreenBtn", {380, 860}, "", OnInstance(&LoginScript::LoginScreenBtn), "icon_close",
              {100, 100});
    BuildSessionForm(panel);
    GameObject::Create("LoginScript", root)->AddComponent<LoginScript>([&](LoginScript& s) {
        s.LoginPanel = panel;
        s.EmailId = email;
        s.Mobile = mobile;
        s.Password = password;
        s._errorMsg = error;
        s._infoMsg = info;
    });
}

} // namespace

void BuildLobbyScene()
{
    // Drawing order is creation order: the home screen at the bottom, the
    // wallet and small panels over it, the sign-in panel over those, and the
    // registration and reset panels it opens on top of it.
    auto* root = Place("MainCanvas", nullptr, {540, 960}, {1080, 1920});
    BuildServices();
    BuildConnectionWatch();
    BuildSoundManager();
    auto* home = BuildHome(root);
    BuildLobbyPanels(root);
    BuildWalletOpeners(root, home);
    BuildSmallPanels(root);
    BuildPlaying(root);
    BuildSettings(root);
    BuildLogin(root);
    BuildRegister(root);
    BuildForgetPassword(root);
}

} // namespace Scenes
