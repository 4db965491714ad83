#pragma once
// A host whose answers are set by its owner: the shared half of the
// recording host (tests) and the headless host (front ends). Every acting
// call is reported as a HostCall; deferred work (the UI-thread hop, gallery
// and share answers) goes through Defer, which the two hosts implement.
// Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/host/HostBridge.h"
#include "engine/host/HostCall.h"

namespace Engine {

class ScriptedHost : public HostBridge {
public:
    // The launch intent's extras bundle: name -> text.
    using Extras = std::map<std::string, std::string>;

    // ---- Answers --------------------------------------------------------
    void SetBehavesAsAndroid(bool value) { android = value; }
    void SetHasActivity(bool value) { activity = value; }
    // nullopt = the launch intent has no extras bundle.
    void SetExtras(std::optional<Extras> value) { extras = std::move(value); }
    void SetReachable(bool value) { reachable = value; }
    // The answer of the next PickImage only (nullopt = cancel); later picks
    // are cancelled until it is set again.
    void SetNextPick(std::optional<std::string> path) { nextPick = std::move(path); }
    void SetShareAnswer(ShareResult result, std::string targetApp);
    void SetVersionCode(int32_t value);
    void SetDeviceUniqueId(std::string value) { deviceId = std::move(value); }
    // Whether the host application offers CoinSellerClass.
    void SetCoinSellerClass(bool available) { coinSeller = available; }
    // Packages that have a launch intent.
    void SetLaunchIntents(std::set<std::string, std::less<>> packages) { launchIntents = std::move(packages); }

    // ---- Failures of calls that throw on the phone (empty message = none) --
    void FailGetExtras(std::string message) { extrasFailure = std::move(message); }
    void FailGetExtraString(std::string name, std::string message);
    void FailVersionCode(std::string message) { versionFailure = std::move(message); }

    // True once Finish() was called: the front end closes the application.
    bool IsFinishRequested() const { return finishRequested; }

    // ---- HostBridge -----------------------------------------------------
    bool BehavesAsAndroid() const override { return android; }
    bool HasActivity() const override { return activity; }
    Result<bool> GetExtras() override;
    Result<std::string> GetExtraString(std::string_view name) override;
    void Finish() override;
    bool StartGameActivity(Extras value) override;
    void RunOnUiThread(std::function<void()> action) override;
    void ShowToast(std::string_view text, ToastDuration duration) override;
    void StartChooser(const SendIntent& intent, std::string_view title) override;
    bool HasLaunchIntent(std::string_view package) override;
    bool StartLaunchIntent(std::string_view package) override;
    Result<int32_t> VersionCode() override;
    bool CoinSellerWhatsApp(std::string_view mobile) override;
    bool CoinSellerCall(std::string_view mobile) override;
    void OpenURL(std::string_view url) override;
    void SetClipboard(std::string_view text) override;
    void OpenWebView(std::string_view url) override;
    void CloseWebView() override;
    void PickImage(std::string_view title, std::string_view mimeType, PickAnswer answer) override;
    void ShareSheet(const ShareContent& content, ShareAnswer answer) override;
    bool IsReachable() const override { return reachable; }
    std::string DeviceUniqueId() const override { return deviceId; }
    void SetOrientation(ScreenOrientation orientation) override;
    void SetSleepTimeout(SleepTimeout timeout) override;

protected:
    ScriptedHost() = default;

    // An acting call happened.
    virtual void Report(HostCall call) = 0;
    // A call that only asks something (extras, launch intents, version).
    virtual void Query(HostCall call) { (void)call; }
    // A toast was shown (reported as well).
    virtual void OnToast(std::string_view text) { (void)text; }
    // Runs `action` later on the main thread, never inside this call.
    virtual void Defer(std::function<void()> action) = 0;

private:
    void DeferGuarded(std::string_view what, std::function<void()> action);

    bool android = true;
    bool activity = true;
    bool reachable = true;
    bool coinSeller = true;
    bool finishRequested = false;
    std::optional<Extras> extras;
    std::optional<std::string> nextPick;
    ShareResult shareResult = ShareResult::Unknown;
    std::string shareTarget;
    int32_t versionCode = 1;
    std::string deviceId;
    std::set<std::string, std::less<>> launchIntents;
    std::string extrasFailure;
    std::map<std::string, std::string, std::less<>> extraStringFailures;
    std::string versionFailure;
};

} // namespace Engine
