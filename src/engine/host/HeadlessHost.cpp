/*
 * Passes host calls and toast texts to optional listeners, and deferred actions to a poster.
 * Report and OnToast call their listener at once, through a guard that logs what it throws;
 * without a listener they do nothing. Defer hands its action to the poster chosen at construction.
 * The constructor also sets the device id from a hash of the machine id.
 */
#include "engine/host/HeadlessHost.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

namespace {

void PostToRuntime(std::function<void()> action)
{
    // Looked up at each post, so a host may be built before a runtime exists.
    auto* runtime = Runtime::Current();
    if (runtime == nullptr) {
        Log::Line("HeadlessHost: no frame loop is running; a deferred host action was dropped");
        return;
    }
    runtime->Post(std::move(action));
}

template <typename Call>
void CallListenerGuarded(std::string_view what, Call&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        Log::Line("HeadlessHost: " + std::string(what) + " listener failed: " + error.what());
    } catch (...) {
        Log::Line("HeadlessHost: " + std::string(what) + " listener failed");
    }
}

} // namespace

HeadlessHost::HeadlessHost(Poster deferTo) : poster(deferTo ? std::move(deferTo) : Poster(PostToRuntime))
{
    SetDeviceUniqueId(MachineDeviceId());
}

void HeadlessHost::Report(HostCall call)
{
    if (!callListener)
        return;
    CallListenerGuarded("call", [&] { callListener(call); });
}

void HeadlessHost::OnToast(std::string_view text)
{
    if (!toastListener)
        return;
    CallListenerGuarded("toast", [&] { toastListener(text); });
}

void HeadlessHost::Defer(std::function<void()> action) { poster(std::move(action)); }

// The machine id is not to be handed out (other ids are derived from it),
// so only a salted hash of it leaves this function.
std::string HeadlessHost::MachineDeviceId()
{
    std::string machineId;
    std::ifstream("/etc/machine-id") >> machineId;
    // Covers a missing as well as an empty file; machines in that case share this id.
    if (machineId.empty())
        return "headless-device";
    uint64_t hash = 14695981039346656037ull; // FNV-1a, salted so the id is ours alone
    for (char c : "host-device-id:" + machineId) {
        // The cast keeps a negative char from being sign-extended into the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace Engine
