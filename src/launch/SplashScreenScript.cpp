#include "launch/SplashScreenScript.h"

#include "device/AndroidToastMsg.h"
#include "state/BalanceRequest.h"
#include "state/PrefKeys.h"

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HostBridge.h"
#include "engine/http/MainClient.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"

namespace SocketIO {

using Engine::PlayerPrefs;

void SplashScreenScript::Awake() { getIntentData(); }

void SplashScreenScript::Start() { StartCoroutine(Wait()); }

void SplashScreenScript::getIntentData()
{
    auto host = Engine::HostBridge::Current();
    // Without a hosting activity there is no launch intent to read.
    if (!host->HasActivity())
        return;
    CreatePushClass();
}

bool SplashScreenScript::GetExtras()
{
    auto bundle = Engine::HostBridge::Current()->GetExtras();
    if (!bundle.Ok()) {
        Engine::Log::Line(bundle.Error());
        return false;
    }
    return bundle.Value();
}

std::string SplashScreenScript::GetProperty(std::string_view name)
{
    auto text = Engine::HostBridge::Current()->GetExtraString(name);
    if (!text.Ok()) {
        Engine::Log::Line(text.Error());
        return {};
    }
    return text.Value();
}

bool SplashScreenScript::CreatePushClass()
{
    if (!GetExtras())
        return false;
    // Read in this order; each failed read was logged and reads as "".
    auto userId = GetProperty("userId");
    url = GetProperty("url");
    gameId = GetProperty("GameId");
    socketUrl = GetProperty("socketUrl");

    PlayerPrefs::SetString(PrefKeys::socketurl, socketUrl);
    PlayerPrefs::SetString(PrefKeys::userId, userId);
    PlayerPrefs::SetString(PrefKeys::GameId, gameId);
    return true;
}

Engine::Routine SplashScreenScript::Wait()
{
    bool said = false;
    while (PlayerPrefs::GetString(PrefKeys::userId).empty()) {
        // The screen waits without limit for a user id; one line says why it
        // is standing still.
        if (!said) {
            Engine::Log::Line("Launch: no user id stored yet; waiting for one");
            said = true;
        }
        co_await Engine::NextFrame{};
    }
    StartCoroutine(GetDataApi(url + "/auth/login", PlayerPrefs::GetString(PrefKeys::userId)));
}

Engine::Routine SplashScreenScript::GetDataApi(std::string URL, std::string userid)
{
    auto transfer = Engine::Http::Start(BalanceRequest(std::move(URL), std::move(userid)));
    co_await Engine::WaitFor(transfer);

    const auto& response = transfer->GetResponse();
    // A failed transfer leaves the launch screen up; nothing is retried.
    // NOTE: an HTTP error status with a readable answer is still an answer:
    // the service may refuse a player with 400 in both the status line and
    // the body, and the player must see why.
    if (!response.Succeeded()) {
        Engine::Log::Line("Launch: balance request failed: " + response.error);
        co_return;
    }

    std::string error;
    auto answer = Engine::Json::Read<BalanceREsponse>(response.body, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Engine::Log::Line("Exception: " + error);
        co_return;
    }

    auto host = Engine::HostBridge::Current();
    if (answer->status == 200) {
        Engine::Log::Line("Data Recieved successfully.... " + response.body);
        PlayerPrefs::SetString(PrefKeys::currentBalance, answer->result.currentBalance);
        PlayerPrefs::SetString(PrefKeys::gameId, answer->result.gameId);
        PlayerPrefs::SetString(PrefKeys::GameIdSaved, PlayerPrefs::GetString(PrefKeys::GameId));
        PlayerPrefs::SetString(PrefKeys::storeId, answer->result.storeId);
        PlayerPrefs::SetString(PrefKeys::name, answer->result.name);
        Engine::SceneManager::LoadScene(PlayerPrefs::GetString(PrefKeys::GameId) == "4" ? 1 : 2);
    } else if (answer->status == 400) {
        AndroidToastMsg::ShowAndroidToastMessage(answer->message);
        host->Finish();
    } else {
        host->Finish();
    }
}

} // namespace SocketIO
