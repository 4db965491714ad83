#pragma once
// The host of the headless front end, and for now of the desktop one. It
// behaves as Android with an activity, so back key, toasts and intents work;
// what a phone would do is handed to listeners instead: every acting call
// to the call listener (the control channel prints {"host":{...}}) and every
// toast's text to the toast listener ({"toast":T}). Answers come from the
// front end: the launch extras from the command line (SetExtras, nullopt =
// an intent without extras), reachability from the "network" command
// (SetReachable), the next gallery pick from the "pick" command
// (SetNextPick).
//
// The host's UI thread is the engine's main thread at the next frame: the
// UI-thread hop and the gallery and share answers go through the poster,
// by default the current runtime's Post queue. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/host/ScriptedHost.h"

namespace Engine {

class HeadlessHost : public ScriptedHost {
public:
    using CallListener = std::function<void(const HostCall& call)>;
    using ToastListener = std::function<void(std::string_view text)>;
    // Runs an action later on the main thread.
    using Poster = std::function<void(std::function<void()> action)>;

    // Android, an activity, no extras bundle, reachable, version code 1,
    // CoinSellerClass present, no launch intents, a device id derived from
    // this machine's id. An empty `poster` posts to Runtime::Current().
    explicit HeadlessHost(Poster poster = {});

    // Listeners are called on the main thread; an exception they throw is
    // logged and goes no further.
    void SetCallListener(CallListener listener) { callListener = std::move(listener); }
    void SetToastListener(ToastListener listener) { toastListener = std::move(listener); }

    // A stable id for this machine that does not reveal its machine id.
    static std::string MachineDeviceId();

protected:
    void Report(HostCall call) override;
    void OnToast(std::string_view text) override;
    void Defer(std::function<void()> action) override;

private:
    Poster poster;
    CallListener callListener;
    ToastListener toastListener;
};

} // namespace Engine
