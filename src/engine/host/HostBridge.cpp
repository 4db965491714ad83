/*
 * Holds the process-wide host behind a mutex and names the host enums as text. Current and
 * SetCurrent share one slot that starts with a DefaultHost and is never left null.
 */
#include "engine/host/HostBridge.h"

#include <mutex>
#include <utility>

#include "engine/host/DefaultHost.h"

namespace Engine {

namespace {

struct CurrentHost {
    std::mutex mutex;
    std::shared_ptr<HostBridge> host = std::make_shared<DefaultHost>();
};

CurrentHost& TheCurrentHost()
{
    // Built on first use, which C++ makes thread-safe, so it does not depend on the start-up order
    // of other statics.
    static CurrentHost current;
    return current;
}

} // namespace

std::shared_ptr<HostBridge> HostBridge::Current()
{
    auto& current = TheCurrentHost();
    std::lock_guard lock(current.mutex);
    // The returned copy shares ownership, so a host replaced meanwhile lives on while its caller
    // uses it.
    return current.host;
}

std::shared_ptr<HostBridge> HostBridge::SetCurrent(std::shared_ptr<HostBridge> host)
{
    if (!host)
        host = std::make_shared<DefaultHost>();
    auto& current = TheCurrentHost();
    std::lock_guard lock(current.mutex);
    // The old host moves out to the caller, so its destructor does not run under this lock.
    return std::exchange(current.host, std::move(host));
}

std::string_view ToString(ScreenOrientation orientation)
{
    switch (orientation) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Portrait";
}

std::string_view ToString(SleepTimeout timeout)
{
    switch (timeout) {
    case SleepTimeout::NeverSleep: return "NeverSleep";
    case SleepTimeout::SystemSetting: return "SystemSetting";
    }
    return "SystemSetting";
}

std::string_view ToString(ShareResult result)
{
    switch (result) {
    case ShareResult::Unknown: return "Unknown";
    case ShareResult::Shared: return "Shared";
    case ShareResult::NotShared: return "NotShared";
    }
    return "Unknown";
}

} // namespace Engine
