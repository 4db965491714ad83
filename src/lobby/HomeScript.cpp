#include "lobby/HomeScript.h"

#include <chrono>
#include <utility>

#include "device/AndroidToastMsg.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/LoginScript.h"
#include "lobby/PlayerSession.h"
#include "lobby/net/Constants.h"
#include "lobby/net/LoginRecords.h"
#include "lobby/net/SessionCredential.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/GameOrigin.h"
#include "state/HostSettings.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

using Engine::PlayerPrefs;

namespace {

// A socket credential with less left than this is renewed before Play.
constexpr int64_t kSocketTokenMargin = 30 * 60;

} // namespace

void HomeScript::Awake() { Instance.Set(this); }

void HomeScript::OnDestroy() { Instance.ClearIf(this); }

void HomeScript::Start()
{
    Engine::HostBridge::Current()->SetOrientation(Engine::ScreenOrientation::Portrait);
    ShowStoredUser();
    StartCoroutine(LobbyAnimation());
}

void HomeScript::Update()
{
    if (Engine::Input::GetKeyDown(Engine::Key::Back) && Engine::HostBridge::Current()->BehavesAsAndroid())
        Back();
}

const HomeScript::BackCloser* HomeScript::TopmostOpenPanel() const
{
    // Hierarchy order is drawing order: the last open one is on top.
    const BackCloser* topmost = nullptr;
    for (const Engine::GameObject* object : Engine::AllObjects()) {
        if (!object->activeInHierarchy())
            continue;
        for (const BackCloser& closer : BackClosers)
            if (closer.panel == object)
                topmost = &closer;
    }
    return topmost;
}

void HomeScript::Back()
{
    // NOTE: a quit cannot be taken back, so a panel closes first and the
    // bare home screen asks; a second back on the question closes it.
    const BackCloser* open = TopmostOpenPanel();
    const bool asks =
        open != nullptr && (open->close == nullptr || (open->asksWhenSignedOut && !PlayerSession::IsSignedIn()));
    if (open != nullptr && !asks) {
        if (open->close->IsInteractable())
            open->close->Press();
        else
            open->panel->SetActive(false);
        return;
    }
    if (QuitPanel == nullptr) {
        Engine::Application::Quit();
        return;
    }
    ShowQuitUI();
}

void HomeScript::ShowQuitUI()
{
    if (QuitPanel != nullptr) {
        QuitPanel->SetActive(true);
        QuitPanel->SetAsLastSibling();
    }
}

void HomeScript::QuitGame() { Engine::Application::Quit(); }

void HomeScript::CloseQuitUI()
{
    if (QuitPanel != nullptr)
        QuitPanel->SetActive(false);
}

void HomeScript::ShowStoredUser()
{
    if (NameTxt != nullptr)
        NameTxt->text = PlayerPrefs::GetString(PrefKeys::username);
    if (Balance != nullptr)
        Balance->text = Engine::FormatGeneral(PlayerPrefs::GetFloat(PrefKeys::balance));
    if (Avatar != nullptr && !AvatarSprites.empty()) {
        const int index = UserDetail::ProfileId;
        const bool known = index >= 0 && static_cast<size_t>(index) < AvatarSprites.size();
        Avatar->sprite = AvatarSprites[known ? static_cast<size_t>(index) : 0];
    }
}

void HomeScript::ShowHomeUI()
{
    ShowStoredUser();
    if (HomePanel != nullptr)
        HomePanel->SetActive(true);
}

std::map<std::string, std::string> HomeScript::GameLaunchExtras()
{
    auto host = Engine::HostBridge::Current();
    auto extra = [&](std::string_view name) {
        auto text = host->GetExtraString(name);
        return text.Ok() ? text.Value() : std::string();
    };
    const HostSettings& hosts = HostSettings::Current();
    std::string url = extra("url");
    if (url.empty())
        url = hosts.BalanceBase();
    std::string socketUrl = extra("socketUrl");
    if (socketUrl.empty())
        socketUrl = hosts.GameSocketUrl();
    const auto player = PlayerSession::Current();
    // The intent's socket URL may carry the host's credential for its own
    // player: the game plays as this one, on this player's credential.
    return {{"userId", player ? player->userId : std::string()},
            {"url", url},
            {"GameId", "4"},
            {"socketUrl", SessionCredential::SocketUrl(socketUrl)}};
}

void HomeScript::ZorelBtn(std::string /*stringScene*/)
{
    // NOTE: the game plays for the player of the launch extras; without
    // them it would play for whoever the process was started for, on a
    // balance that is not this player's.
    if (!PlayerSession::IsSignedIn()) {
        AndroidToastMsg::ShowAndroidToastMessage("Sign in or play as a guest first");
        if (auto* login = LoginScript::Instance.Get(); login != nullptr && login->LoginPanel != nullptr)
            login->LoginPanel->SetActive(true);
        return;
    }
    // A socket credential that would lapse during the visit is renewed
    // first (the profile answer carries a fresh one); without one at all
    // (a server that hands out none) the game goes as it is.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (!SessionCredential::SocketToken().empty() && !SessionCredential::SocketTokenUsable(now, kSocketTokenMargin)) {
        if (launchAfterRefresh)
            return;
        if (Com::Kolvar::WebUtils::WebRequestHandler::instance.Get() == nullptr ||
            !Engine::HostBridge::Current()->IsReachable()) {
            AndroidToastMsg::ShowAndroidToastMessage("No connection: the game cannot be opened now");
            return;
        }
        launchAfterRefresh = true;
        RefreshFromServer();
        return;
    }
    LaunchGame();
}

void HomeScript::LaunchGame()
{
    if (!Engine::HostBridge::Current()->StartGameActivity(GameLaunchExtras())) {
        Engine::Log::Line("HomeScript: the host cannot start the game");
        return;
    }
    GameOrigin::SetOpenedFromLobby(true);
    Engine::SceneManager::LoadScene(0);
}

void HomeScript::Logout()
{
    PlayerSession::SignOutEverything();
    if (auto* login = LoginScript::Instance.Get())
        login->LogOut();
    if (NameTxt != nullptr)
        NameTxt->text.clear();
    if (GuestName != nullptr)
        GuestName->text.clear();
    ShowStoredUser();
    if (HomePanel != nullptr)
        HomePanel->SetActive(false);
}

void HomeScript::RefreshFromServer()
{
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client == nullptr || !PlayerSession::IsSignedIn())
        return;
    const int userId = UserDetail::UserId;
    ProfileForm form{std::to_string(userId)};
    client->Post(Constants::ProfileURL(), Engine::Json::Write(form),
                 Engine::Callback<std::string, bool>(Lifetime(), [this, userId](std::string json, bool) {
                     OnProfileProcessed(userId, std::move(json));
                 }));
}

void HomeScript::OnProfileProcessed(int userId, std::string json)
{
    const bool launch = std::exchange(launchAfterRefresh, false);
    auto current = PlayerSession::Current();
    if (!current || current->user_id != userId)
        return;
    std::string error;
    auto answer = Engine::Json::Read<LoginFormRoot>(json, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Engine::Log::Line("HomeScript: the profile answer does not read: " + error);
        if (launch)
            AndroidToastMsg::ShowAndroidToastMessage("The server did not answer: the game cannot be opened now");
        return;
    }
    if (!answer->response.status) {
        // The stored player is gone (the server's data was reset): a new
        // sign-in, not a wallet that acts on nobody.
        AndroidToastMsg::ShowAndroidToastMessage("Please sign in again: " + answer->response.message);
        if (auto* login = LoginScript::Instance.Get())
            login->LogOut();
        else
            PlayerSession::SignOut();
        ShowStoredUser();
        return;
    }
    const LoginFormData& data = answer->response.data;
    SignedInUser player = *current;
    if (!data.name.empty())
        player.name = data.name;
    if (!data.userId.empty())
        player.userId = data.userId;
    player.profile_id = data.profile_id;
    player.refer_id = data.refer_id;
    player.mobile_number = data.mobile_number;
    player.profile_pic = data.profile_pic;
    PlayerSession::SignIn(player, data.chip_balance, data.safe_balance);
    SessionCredential::KeepSocket(data.socket_token, data.socket_token_expires);
    ShowStoredUser();
    if (launch)
        LaunchGame();
}

Engine::Routine HomeScript::LobbyAnimation()
{
    for (;;) {
        // An empty sequence still yields each pass, so it can never spin.
        if (Lobbyframe.empty()) {
            co_await Engine::NextFrame{};
            continue;
        }
        for (size_t i = 0; i < Lobbyframe.size(); ++i) {
            if (LobbyAnimpnel != nullptr)
                LobbyAnimpnel->sprite = Lobbyframe[i];
            co_await Engine::WaitForEndOfFrame{};
        }
    }
}

} // namespace LobbyScripts
