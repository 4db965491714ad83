#pragma once
// The host of the window front end: the headless host (every call is still
// reported, so the control channel sees it) plus what a Linux desktop does
// for real: links and the payment page open in the system's browser
// (xdg-open), the clipboard is the desktop's, a shared file opens in its
// viewer, toasts go to the window's overlay, and the gallery picker asks for
// a file with a file dialog (zenity or kdialog) or, without one, with the
// window's own path prompt. With the control channel on, picks are answered
// by its "pick" command instead, so scripted runs stay scripted.
// Main thread; Poll() once per frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/HeadlessHost.h"
#include "frontend/window/ExternalProgram.h"

namespace Frontend {

class DesktopHost final : public Engine::HeadlessHost {
public:
    // Shows a toast's text on screen.
    using ToastShower = std::function<void(std::string_view text)>;
    // Asks the player for a file path on screen; calls back once with the
    // path or nothing (cancelled).
    using PathAsker = std::function<void(std::string title, Engine::PickAnswer answer)>;
    // Starts a program from an argument vector (tests replace it); false
    // when it could not start.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    struct Options {
        bool scriptedPicks = false;
        ToastShower showToast;
        PathAsker askPath;
        // Null = start xdg-open for real.
        Launcher openWith;
        // File dialogs tried in order; empty = none (the path prompt).
        std::vector<std::string> dialogs{"zenity", "kdialog"};
    };

    explicit DesktopHost(Options options);
    ~DesktopHost() override;

    // Takes a finished file dialog's answer and reaps finished openers.
    void Poll();
    // True while a pick waits for its answer.
    bool Picking() const { return pickPending; }

    // True for the links the desktop opens: http and https, printable, of
    // a sane length.
    static bool IsOpenableLink(std::string_view url);

    // ---- HostBridge.
    void OpenURL(std::string_view url) override;
    void OpenWebView(std::string_view url) override;
    void SetClipboard(std::string_view text) override;
    void PickImage(std::string_view title, std::string_view mimeType, Engine::PickAnswer answer) override;
    void ShareSheet(const Engine::ShareContent& content, Engine::ShareAnswer answer) override;

protected:
    void OnToast(std::string_view text) override;

private:
    void Open(std::string_view target, bool isFile);
    bool StartDialog(const std::string& title);
    void Answer(std::optional<std::string> path);

    Options options;
    std::vector<std::unique_ptr<ExternalProgram>> openers;
    std::unique_ptr<ExternalProgram> dialog;
    Engine::PickAnswer pickAnswer;
    bool pickPending = false;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

} // namespace Frontend
