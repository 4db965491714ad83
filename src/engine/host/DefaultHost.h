#pragma once
// The host before a front end installs one: no activity, not Android, no
// launch extras, reachable. Acting calls do nothing; deferred work and
// answers are dropped (no gallery, no share sheet, no UI thread).

#include "engine/host/HostBridge.h"

namespace Engine {

class DefaultHost final : public HostBridge {
public:
    bool BehavesAsAndroid() const override { return false; }
    bool HasActivity() const override { return false; }
    Result<bool> GetExtras() override { return Result<bool>::Success(false); }
    Result<std::string> GetExtraString(std::string_view) override { return Result<std::string>::Success({}); }
    void Finish() override {}
    void RunOnUiThread(std::function<void()>) override {}
    void ShowToast(std::string_view, ToastDuration) override {}
    void StartChooser(const SendIntent&, std::string_view) override {}
    bool HasLaunchIntent(std::string_view) override { return false; }
    bool StartLaunchIntent(std::string_view) override { return false; }
    Result<int32_t> VersionCode() override { return Result<int32_t>::Failure("no host application"); }
    bool CoinSellerWhatsApp(std::string_view) override { return false; }
    bool CoinSellerCall(std::string_view) override { return false; }
    void OpenURL(std::string_view) override {}
    void SetClipboard(std::string_view) override {}
    void OpenWebView(std::string_view) override {}
    void CloseWebView() override {}
    void PickImage(std::string_view, std::string_view, PickAnswer) override {}
    void ShareSheet(const ShareContent&, ShareAnswer) override {}
    bool IsReachable() const override { return true; }
    std::string DeviceUniqueId() const override { return {}; }
    void SetOrientation(ScreenOrientation) override {}
    void SetSleepTimeout(SleepTimeout) override {}
};

} // namespace Engine
