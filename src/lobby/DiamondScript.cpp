/*
 * Shows and hides the older panel and, on AddDiamonds, posts one request whose answer goes only to
 * the log, changing neither panel nor balance.
 */
#include "lobby/DiamondScript.h"

#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/net/Constants.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/PrefKeys.h"

namespace LobbyScripts {

void DiamondScript::Awake() { Instance.Set(this); }

void DiamondScript::OnDestroy() { Instance.ClearIf(this); }

void DiamondScript::ShowDiamondUI() { PanelUi::Show(SafePanel, true); }

void DiamondScript::CloseDiamondUI() { PanelUi::Show(SafePanel, false); }

std::string DiamondScript::RequestUserId()
{
    std::string mobile = Engine::PlayerPrefs::GetString(PrefKeys::MobileNum);
    // An empty stored number counts as none, so the request then carries the device's id.
    if (!mobile.empty())
        return mobile;
    return Engine::HostBridge::Current()->DeviceUniqueId();
}

void DiamondScript::AddDiamonds()
{
    // Looked up at each press; without a client nothing is sent, and OnAddDiamondProcessed is not
    // called.
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client == nullptr) {
        Engine::Log::Line("DiamondScript: no WebRequestHandler in the scene");
        return;
    }
    AddDiamond form;
    form.user_id = RequestUserId();
    client->Post(Constants::AddDiamondURL(), Engine::Json::Write(form),
                 Engine::Bind(this, &DiamondScript::OnAddDiamondProcessed));
}

void DiamondScript::OnAddDiamondProcessed(std::string json, bool success)
{
    // On failure the received text is dropped and only the fixed line is logged.
    Engine::Log::Line(success ? json : std::string("Something went wrong"));
}

} // namespace LobbyScripts
