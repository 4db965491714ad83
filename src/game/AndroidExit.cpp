#include "game/AndroidExit.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "net/socket/SocketIOComponent.h"
#include "state/GameOrigin.h"

namespace Zorel::UI {

void AndroidExit::Awake() { instance.Set(this); }

void AndroidExit::OnDestroy() { instance.ClearIf(this); }

void AndroidExit::Update()
{
    if (backKeyOpens && Engine::Input::GetKeyDown(Engine::Key::Back))
        onExitpopup();
}

void AndroidExit::onExitpopup()
{
    if (exitPopup != nullptr)
        exitPopup->SetActive(true);
    isExit = true;
}

void AndroidExit::onExityes()
{
    if (!GameOrigin::OpenedFromLobby()) {
        Engine::Application::Quit();
        return;
    }
    // Back to the lobby that opened the game, as its activity would come
    // back on the phone. The socket goes with the table: it would keep the
    // player registered and its stale handlers would reload the launch
    // screen over the lobby; the next Play builds a fresh one.
    GameOrigin::SetOpenedFromLobby(false);
    if (auto* socket = SocketIO::SocketIOComponent::instance.Get()) {
        socket->Close();
        Engine::Destroy(socket->gameObject());
    }
    Engine::SceneManager::LoadScene("MainScene");
}

void AndroidExit::onNoExit()
{
    if (exitPopup != nullptr)
        exitPopup->SetActive(false);
    isExit = false;
}

} // namespace Zorel::UI
