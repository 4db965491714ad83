#include "device/AndroidToastMsg.h"

#include <memory>
#include <string>

#include "engine/host/HostBridge.h"

namespace {

void ShowShortToast(std::string_view message)
{
    auto host = Engine::HostBridge::Current();
    if (!host->BehavesAsAndroid() || !host->HasActivity())
        return;
    // The host and the text are captured now: the UI thread runs later, when
    // the caller's text may be gone and another host may be current. A host
    // that has gone away by then shows nothing (the activity is gone).
    std::weak_ptr<Engine::HostBridge> activity = host;
    host->RunOnUiThread([activity, text = std::string(message)] {
        if (auto target = activity.lock())
            target->ShowToast(text, Engine::ToastDuration::Short);
    });
}

} // namespace

void AndroidToastMsg::ShowAndroidToastMessage(std::string_view message) { ShowShortToast(message); }

void AndroidToastMsg::ShowAndroidDefaltMessage() { ShowShortToast("something went wrong"); }
