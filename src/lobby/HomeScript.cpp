#include "lobby/HomeScript.h"

#include "lobby/LoginScript.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

#include "engine/base/Values.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HostBridge.h"
#include "engine/prefs/PlayerPrefs.h"

namespace LobbyScripts {

using Engine::PlayerPrefs;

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
        Engine::Application::Quit();
}

void HomeScript::ShowStoredUser()
{
    if (NameTxt != nullptr)
        NameTxt->text = PlayerPrefs::GetString(PrefKeys::username);
    if (Balance != nullptr)
        Balance->text = Engine::FormatGeneral(PlayerPrefs::GetFloat(PrefKeys::balance));
}

void HomeScript::ShowHomeUI()
{
    ShowStoredUser();
    if (HomePanel != nullptr)
        HomePanel->SetActive(true);
    if (UserDetail::UserId == 0) {
        if (auto* login = LoginScript::Instance.Get())
            login->RequestGuestIdentity();
    }
}

void HomeScript::ZorelBtn(std::string /*stringScene*/) { Engine::SceneManager::LoadScene("Zorel"); }

void HomeScript::Logout()
{
    PlayerPrefs::DeleteAll();
    if (auto* login = LoginScript::Instance.Get(); login != nullptr && login->LoginPanel != nullptr)
        login->LoginPanel->SetActive(true);
    if (HomePanel != nullptr)
        HomePanel->SetActive(false);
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
