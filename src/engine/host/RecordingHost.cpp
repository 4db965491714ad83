/*
 * Keeps acting calls, asking calls and deferred actions in separate containers that a test reads,
 * clears or runs by hand; clearing the two logs leaves the deferred work queued.
 */
#include "engine/host/RecordingHost.h"

#include <algorithm>
#include <utility>

namespace Engine {

RecordingHost::RecordingHost() { SetDeviceUniqueId("recording-device"); }

std::vector<std::string> RecordingHost::Toasts() const
{
    std::vector<std::string> texts;
    for (const auto& call : calls) {
        if (call.name == HostCallName::Toast && !call.args.empty())
            texts.push_back(call.args.front());
    }
    return texts;
}

size_t RecordingHost::Count(std::string_view name) const
{
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [name](const HostCall& call) { return call.name == name; }));
}

void RecordingHost::ClearCalls()
{
    calls.clear();
    queries.clear();
}

size_t RecordingHost::RunPending()
{
    // The queue is emptied before anything runs, so an action that defers again appends to a fresh
    // queue and does not disturb this loop.
    auto batch = std::exchange(pending, {});
    for (auto& action : batch)
        action();
    return batch.size();
}

} // namespace Engine
