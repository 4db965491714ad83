#pragma once
// The host for tests: behaves as Android with an activity, no extras bundle,
// reachable, device id "recording-device", version code 1, CoinSellerClass
// present, no launch intents. Every acting call is recorded in order; the
// UI-thread hop and the gallery and share answers wait in a queue until the
// test calls RunPending(), so a test decides when "later" is.
// Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/ScriptedHost.h"

namespace Engine {

class RecordingHost final : public ScriptedHost {
public:
    RecordingHost();

    // Acting calls (finish, toast, openURL, ...) in call order.
    const std::vector<HostCall>& Calls() const { return calls; }
    // Asking calls (getExtras, getString, getLaunchIntentForPackage,
    // getVersionCode) in call order.
    const std::vector<HostCall>& Queries() const { return queries; }
    // The texts of the toasts shown so far, in order.
    std::vector<std::string> Toasts() const;
    // How many acting calls had this name.
    size_t Count(std::string_view name) const;
    void ClearCalls();

    // Runs the deferred work queued before this call, in order; work queued
    // meanwhile waits for the next RunPending. Returns how many ran.
    size_t RunPending();
    size_t PendingCount() const { return pending.size(); }

protected:
    void Report(HostCall call) override { calls.push_back(std::move(call)); }
    void Query(HostCall call) override { queries.push_back(std::move(call)); }
    void Defer(std::function<void()> action) override { pending.push_back(std::move(action)); }

private:
    std::vector<HostCall> calls;
    std::vector<HostCall> queries;
    std::deque<std::function<void()>> pending;
};

} // namespace Engine
