#include "game/AndroidExit.h"

#include "engine/core/Application.h"
#include "engine/core/Input.h"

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

void AndroidExit::onExityes() { Engine::Application::Quit(); }

void AndroidExit::onNoExit()
{
    if (exitPopup != nullptr)
        exitPopup->SetActive(false);
    isExit = false;
}

} // namespace Zorel::UI
