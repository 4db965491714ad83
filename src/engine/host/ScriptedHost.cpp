/*
 * Answers bridge calls from fields set beforehand and passes a text record of them to Report or
 * Query, where a derived host takes over. Picker, share and UI-thread callbacks are not run in
 * place: DeferGuarded wraps them and hands them to the derived host's Defer. A scripted failure is
 * a non-empty message, tested before the normal answer is built. Some calls also change later
 * answers: starting a game activity replaces the extras, and a pick uses up the path set for it.
 */
#include "engine/host/ScriptedHost.h"

#include <exception>
#include <utility>

#include "engine/base/Log.h"

namespace Engine {

void ScriptedHost::SetShareAnswer(ShareResult result, std::string targetApp)
{
    shareResult = result;
    shareTarget = std::move(targetApp);
}

void ScriptedHost::SetVersionCode(int32_t value)
{
    // A new code also drops an earlier FailVersionCode message, because VersionCode() tests the
    // message first and would go on failing.
    versionCode = value;
    versionFailure.clear();
}

void ScriptedHost::FailGetExtraString(std::string name, std::string message)
{
    // An empty message has to remove the entry: GetExtraString fails for a name it finds here,
    // whatever the text.
    if (message.empty()) {
        extraStringFailures.erase(name);
        return;
    }
    extraStringFailures.insert_or_assign(std::move(name), std::move(message));
}

Result<bool> ScriptedHost::GetExtras()
{
    Query({"getExtras", {}});
    if (!extrasFailure.empty())
        return Result<bool>::Failure(extrasFailure);
    // An empty bundle still answers true; only a missing one answers false.
    return Result<bool>::Success(extras.has_value());
}

Result<std::string> ScriptedHost::GetExtraString(std::string_view name)
{
    Query({"getString", {std::string(name)}});
    if (auto failure = extraStringFailures.find(name); failure != extraStringFailures.end())
        return Result<std::string>::Failure(failure->second);
    if (!extras)
        return Result<std::string>::Success({});
    // Extras compares with plain std::less, so the lookup needs a std::string, while the failure
    // map above takes the view directly. A missing name gives empty text, just as a missing bundle
    // does.
    auto it = extras->find(std::string(name));
    return Result<std::string>::Success(it != extras->end() ? it->second : std::string());
}

void ScriptedHost::Finish()
{
    finishRequested = true;
    Report({std::string(HostCallName::Finish), {}});
}

bool ScriptedHost::StartGameActivity(Extras value)
{
    auto text = [&](const char* name) {
        auto it = value.find(name);
        return it != value.end() ? it->second : std::string();
    };
    // Must come before the move below, since text() reads from value. After the move,
    // GetExtraString answers from the new intent.
    Report({std::string(HostCallName::StartGameActivity), {text("userId"), text("GameId")}});
    extras = std::move(value);
    return true;
}

void ScriptedHost::RunOnUiThread(std::function<void()> action) { DeferGuarded("runOnUiThread", std::move(action)); }

void ScriptedHost::ShowToast(std::string_view text, ToastDuration duration)
{
    Report({std::string(HostCallName::Toast), {std::string(text), std::to_string(static_cast<int32_t>(duration))}});
    OnToast(text);
}

void ScriptedHost::StartChooser(const SendIntent& intent, std::string_view title)
{
    Report({std::string(HostCallName::StartChooser),
            {intent.action, intent.type, intent.subject, intent.text, intent.package, std::string(title)}});
}

bool ScriptedHost::HasLaunchIntent(std::string_view package)
{
    Query({"getLaunchIntentForPackage", {std::string(package)}});
    return launchIntents.find(package) != launchIntents.end();
}

bool ScriptedHost::StartLaunchIntent(std::string_view package)
{
    // Asks through HasLaunchIntent, so a query is logged even when the package is unknown and no
    // start is reported.
    if (!HasLaunchIntent(package))
        return false;
    Report({std::string(HostCallName::StartActivity), {std::string(package)}});
    return true;
}

Result<int32_t> ScriptedHost::VersionCode()
{
    Query({"getVersionCode", {}});
    if (!versionFailure.empty())
        return Result<int32_t>::Failure(versionFailure);
    return Result<int32_t>::Success(versionCode);
}

bool ScriptedHost::CoinSellerWhatsApp(std::string_view mobile)
{
    if (!coinSeller)
        return false;
    Report({std::string(HostCallName::WhatsApp), {std::string(mobile)}});
    return true;
}

bool ScriptedHost::CoinSellerCall(std::string_view mobile)
{
    if (!coinSeller)
        return false;
    Report({std::string(HostCallName::Call), {std::string(mobile)}});
    return true;
}

void ScriptedHost::OpenURL(std::string_view url) { Report({std::string(HostCallName::OpenURL), {std::string(url)}}); }

void ScriptedHost::SetClipboard(std::string_view text)
{
    Report({std::string(HostCallName::SetClipboard), {std::string(text)}});
}

void ScriptedHost::OpenWebView(std::string_view url)
{
    Report({std::string(HostCallName::OpenWebView), {std::string(url)}});
}

void ScriptedHost::CloseWebView() { Report({std::string(HostCallName::CloseWebView), {}}); }

void ScriptedHost::PickImage(std::string_view title, std::string_view mimeType, PickAnswer answer)
{
    Report({std::string(HostCallName::PickImage), {std::string(title), std::string(mimeType)}});
    // Taken even when there is no callback, so each pick uses up the answer: after
    // SetNextPick("a.png") the first pick gets that path and the second gets nullopt.
    auto path = std::exchange(nextPick, std::nullopt);
    if (!answer)
        return;
    DeferGuarded("pickImage", [answer = std::move(answer), path = std::move(path)] { answer(path); });
}

void ScriptedHost::ShareSheet(const ShareContent& content, ShareAnswer answer)
{
    Report({std::string(HostCallName::ShareSheet), {content.filePath, content.subject, content.text, content.url}});
    if (!answer)
        return;
    // The answer is copied now, so a later SetShareAnswer does not alter one already queued.
    // Unlike the pick, it stays set for further calls.
    DeferGuarded("shareSheet",
                 [answer = std::move(answer), result = shareResult, target = shareTarget] { answer(result, target); });
}

void ScriptedHost::SetOrientation(ScreenOrientation orientation)
{
    Report({std::string(HostCallName::SetOrientation), {std::string(ToString(orientation))}});
}

void ScriptedHost::SetSleepTimeout(SleepTimeout timeout)
{
    Report({std::string(HostCallName::SetSleepTimeout), {std::string(ToString(timeout))}});
}

// A deferred action runs from the frame loop or the UI thread: an exception
// it throws ends that action only, with a log line.
void ScriptedHost::DeferGuarded(std::string_view what, std::function<void()> action)
{
    // An empty function would throw when called later, so it is not queued at all.
    if (!action)
        return;
    // The name is copied into a string because the lambda outlives the view it came from.
    Defer([what = std::string(what), action = std::move(action)] {
        try {
            action();
        } catch (const std::exception& error) {
            Log::Line("Host " + what + " callback failed: " + error.what());
        } catch (...) {
            Log::Line("Host " + what + " callback failed");
        }
    });
}

} // namespace Engine
