#pragma once
// Everything the client reaches through the bridge to its Android host, as
// one interface: the hosting activity and its launch intent, finish(), the
// UI thread and toasts, send intents and the package manager, the host
// application's CoinSellerClass, URLs, clipboard, web view, gallery picker,
// share sheet, reachability, device id, orientation and sleep.
//
// Implementations: DefaultHost (does nothing, not Android; the current host
// until a front end installs one), RecordingHost (tests), HeadlessHost (the
// headless and desktop front ends).
//
// Every method is called on the main thread, except ShowToast, which belongs
// on the host's UI thread (inside a RunOnUiThread action). Answers that
// arrive later (a gallery pick, a share result) are delivered on the main
// thread, never inside the call that asked for them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Result.h"

namespace Engine {

// Toast.makeText's duration argument.
enum class ToastDuration : int32_t { Short = 0, Long = 1 };

enum class ScreenOrientation : uint8_t { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

enum class SleepTimeout : int32_t { NeverSleep = -1, SystemSetting = -2 };

enum class ShareResult : uint8_t { Unknown, Shared, NotShared };

std::string_view ToString(ScreenOrientation orientation);
std::string_view ToString(SleepTimeout timeout);
std::string_view ToString(ShareResult result);

// An android.content.Intent built for a send: action, type, the subject and
// text extras, and the package it is restricted to (empty = any).
struct SendIntent {
    std::string action = "android.intent.action.SEND";
    std::string type = "text/plain";
    std::string subject;
    std::string text;
    std::string package;
};

// What the share sheet is given: an attached file and the three texts.
struct ShareContent {
    std::string filePath;
    std::string subject;
    std::string text;
    std::string url;
};

// The gallery's answer: the picked file's path, or nothing when cancelled.
using PickAnswer = std::function<void(std::optional<std::string> path)>;
// The share sheet's answer: the outcome and the chosen target app ("" if none).
using ShareAnswer = std::function<void(ShareResult result, std::string targetApp)>;

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // The process-wide host; never null (DefaultHost until SetCurrent).
    // Copy it into a deferred action instead of calling Current() again.
    static std::shared_ptr<HostBridge> Current();
    // Installs `host` (nullptr = DefaultHost) and returns the previous one.
    // Thread-safe with Current().
    static std::shared_ptr<HostBridge> SetCurrent(std::shared_ptr<HostBridge> host);

    // ---- Platform -------------------------------------------------------
    // True where back key, toasts and intents are to work as on the phone.
    virtual bool BehavesAsAndroid() const = 0;
    // True while a hosting activity exists.
    virtual bool HasActivity() const = 0;

    // ---- Launch intent --------------------------------------------------
    // getIntent().getExtras(): Success(true) with a bundle, Success(false)
    // without one, Failure(message) when the call failed.
    virtual Result<bool> GetExtras() = 0;
    // getString(name) on the extras bundle: the text ("" when the extra is
    // absent or there is no bundle), or Failure(message).
    virtual Result<std::string> GetExtraString(std::string_view name) = 0;
    // finish() on the activity: the host closes the application after the
    // current frame.
    virtual void Finish() = 0;
    // The lobby starts the game activity the way the host application does:
    // from now on the launch intent's extras bundle is `extras` (name ->
    // text), for every later GetExtras and GetExtraString. False where the
    // host cannot start it (nothing changes).
    virtual bool StartGameActivity(std::map<std::string, std::string> extras)
    {
        (void)extras;
        return false;
    }

    // ---- UI thread and toasts -------------------------------------------
    // Runs `action` on the host's UI thread, later, never inside this call.
    virtual void RunOnUiThread(std::function<void()> action) = 0;
    // Toast.makeText(activity, text, duration).show(). Host UI thread only.
    virtual void ShowToast(std::string_view text, ToastDuration duration) = 0;

    // ---- Intents and package manager ------------------------------------
    // startActivity(Intent.createChooser(intent, title)).
    virtual void StartChooser(const SendIntent& intent, std::string_view title) = 0;
    // getPackageManager().getLaunchIntentForPackage(package) != null.
    virtual bool HasLaunchIntent(std::string_view package) = 0;
    // Starts the package's launch intent; false (nothing opens) without one.
    virtual bool StartLaunchIntent(std::string_view package) = 0;
    // The running application's version code, or Failure(message).
    virtual Result<int32_t> VersionCode() = 0;

    // ---- The host application's CoinSellerClass -------------------------
    // Creates the class around the current activity and calls its "whatsApp"
    // (open a chat) or "Call" (dial) with `mobile`, unchanged. False when the
    // host has no such class: nothing is called.
    virtual bool CoinSellerWhatsApp(std::string_view mobile) = 0;
    virtual bool CoinSellerCall(std::string_view mobile) = 0;

    // ---- System services ------------------------------------------------
    // Opens `url` with the system (browser, click-to-chat links).
    virtual void OpenURL(std::string_view url) = 0;
    virtual void SetClipboard(std::string_view text) = 0;
    // A full-screen in-app web view showing `url`; CloseWebView removes it.
    virtual void OpenWebView(std::string_view url) = 0;
    virtual void CloseWebView() = 0;
    // Opens the gallery picker; `answer` gets the path or nothing (cancel),
    // exactly once, on the main thread.
    virtual void PickImage(std::string_view title, std::string_view mimeType, PickAnswer answer) = 0;
    // Opens the share sheet; `answer` gets the outcome once, on the main thread.
    virtual void ShareSheet(const ShareContent& content, ShareAnswer answer) = 0;

    // ---- Device ---------------------------------------------------------
    // Whether the network is reachable at all (the yes/no the client needs).
    virtual bool IsReachable() const = 0;
    virtual std::string DeviceUniqueId() const = 0;
    virtual void SetOrientation(ScreenOrientation orientation) = 0;
    virtual void SetSleepTimeout(SleepTimeout timeout) = 0;
};

} // namespace Engine
