#include "launch/SplashScreenScript.h"

#include "device/AndroidToastMsg.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/Text.h"
#include "engine/host/HostBridge.h"
#include "engine/http/MainClient.h"
#include "engine/json/Json.h"
#include "engine/net/SocketIOPacket.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/BalanceFigure.h"
#include "state/BalanceRequest.h"
#include "state/PrefKeys.h"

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
            Show("Waiting for the player's id from the host application...");
            said = true;
        }
        co_await Engine::NextFrame{};
    }
    if (!GameServerUsable())
        co_return;
    StartCoroutine(GetDataApi(url + "/auth/login", PlayerPrefs::GetString(PrefKeys::userId)));
}

bool SplashScreenScript::GameServerUsable() const
{
    const std::string socket = PlayerPrefs::GetString(PrefKeys::socketurl);
    if (Engine::Sio::SpeaksRevision3(socket))
        return true;
    // The socket would open, fail and reopen for ever, each open restarting
    // the client from here: the loop stops before it begins, and says why.
    const std::string asked = Engine::Sio::RequestedRevision(socket).value_or("");
    Engine::Log::Line("Launch: socketUrl asks for Engine.IO revision \"" + asked +
                      "\"; the game server must accept Engine.IO revision 3 (EIO=3): the game is not opened");
    Show("This game server cannot be used: it must accept Engine.IO revision 3 (EIO=3), and the game's address asks "
         "for " +
         (asked.empty() ? std::string("another revision") : "revision " + asked) + ".");
    return false;
}

Engine::Routine SplashScreenScript::GetDataApi(std::string URL, std::string userid)
{
    for (int attempt = 1;; ++attempt) {
        Show(attempt == 1 ? "Loading..."
                          : "Connecting to the balance service (attempt " + std::to_string(attempt) + ")...");
        auto transfer = Engine::Http::Start(BalanceRequest(URL, userid));
        co_await Engine::WaitFor(transfer);

        const auto& response = transfer->GetResponse();
        // NOTE: an HTTP error status with a readable answer is still an
        // answer: the service may refuse a player with 400 in both the
        // status line and the body, and the player must see why.
        if (!response.Succeeded()) {
            Engine::Log::Line("Launch: balance request to " + URL + " failed (attempt " + std::to_string(attempt) +
                              "): " + response.error + " (code " + std::to_string(response.code) + ")");
            co_await WaitToRetry(response.outcome == Engine::Http::Outcome::ConnectionError
                                     ? "The balance service cannot be reached."
                                     : "The balance service sent a broken answer.",
                                 attempt + 1);
            continue;
        }
        std::string error;
        auto answer = Engine::Json::Read<BalanceREsponse>(response.body, Engine::Json::ReadMode::Plain, &error);
        if (!answer) {
            Engine::Log::Line("Exception: " + error);
            co_await WaitToRetry("The balance service sent an answer that cannot be read.", attempt + 1);
            continue;
        }
        // The record keeps a number's text as it was sent ("1234.50"), not
        // as the parser would print it back ("1234.5").
        if (auto spelled = Engine::Json::NumberText(response.body, {"result", "currentBalance"}))
            answer->result.currentBalance = std::move(*spelled);
        OnAnswer(*answer, response.body);
        co_return;
    }
}

void SplashScreenScript::OnAnswer(const BalanceREsponse& answer, const std::string& body)
{
    if (answer.status == 200) {
        StoreAnswer(answer, body);
        Engine::SceneManager::LoadScene(PlayerPrefs::GetString(PrefKeys::GameId) == "4" ? 1 : 2);
    } else if (answer.status == 400) {
        StartCoroutine(Refused(answer.message));
    } else {
        Engine::HostBridge::Current()->Finish();
    }
}

void SplashScreenScript::StoreAnswer(const BalanceREsponse& answer, const std::string& body)
{
    Engine::Log::Line("Data Recieved successfully.... " + body);
    // A figure the game could not show as sent (negative, not finite, not
    // held exactly) is not stored: the last good one stays for the game.
    if (BalanceFigure::Checked(answer.result.currentBalance, "launch"))
        PlayerPrefs::SetString(PrefKeys::currentBalance, answer.result.currentBalance);
    PlayerPrefs::SetString(PrefKeys::gameId, answer.result.gameId);
    PlayerPrefs::SetString(PrefKeys::GameIdSaved, PlayerPrefs::GetString(PrefKeys::GameId));
    PlayerPrefs::SetString(PrefKeys::storeId, answer.result.storeId);
    PlayerPrefs::SetString(PrefKeys::name, answer.result.name);
}

Engine::Routine SplashScreenScript::Refused(std::string message)
{
    AndroidToastMsg::ShowAndroidToastMessage(message);
    // The toast carries the server's reason; the screen says what follows.
    Show("The balance service refused this player. The game closes.");
    // The application closes with the activity: the player reads both first.
    co_await Engine::WaitForSecondsRealtime(kRefusalSeconds);
    Engine::HostBridge::Current()->Finish();
}

Engine::Routine SplashScreenScript::WaitToRetry(std::string reason, int nextAttempt)
{
    for (int left = kRetrySeconds; left > 0; --left) {
        Show(reason + "\nTrying again in " + std::to_string(left) + " s (attempt " + std::to_string(nextAttempt) +
             ").");
        co_await Engine::WaitForSecondsRealtime(1.0);
    }
}

void SplashScreenScript::Show(const std::string& text) const
{
    if (loadingTxt != nullptr)
        loadingTxt->text = text;
}

} // namespace SocketIO
