#pragma once
// A call that acts on the host (opens, shows, closes, copies something), as
// the recording and headless hosts report it: the host method's name and its
// arguments as text. The control channel prints it as
// {"host":{"call":NAME,"args":[...]}}.

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct HostCall {
    std::string name;
    std::vector<std::string> args;

    bool operator==(const HostCall&) const = default;
};

// The reported names, one per acting method of HostBridge.
namespace HostCallName {
inline constexpr std::string_view Finish = "finish";
// Its arguments are the new intent's "userId" and "GameId" only: the
// addresses may carry credentials.
inline constexpr std::string_view StartGameActivity = "startGameActivity";
inline constexpr std::string_view Toast = "toast";
inline constexpr std::string_view StartChooser = "startChooser";
inline constexpr std::string_view StartActivity = "startActivity";
inline constexpr std::string_view WhatsApp = "whatsApp";
inline constexpr std::string_view Call = "Call";
inline constexpr std::string_view OpenURL = "openURL";
inline constexpr std::string_view SetClipboard = "setClipboard";
inline constexpr std::string_view OpenWebView = "openWebView";
inline constexpr std::string_view CloseWebView = "closeWebView";
inline constexpr std::string_view PickImage = "pickImage";
inline constexpr std::string_view ShareSheet = "shareSheet";
inline constexpr std::string_view SetOrientation = "setOrientation";
inline constexpr std::string_view SetSleepTimeout = "setSleepTimeout";
} // namespace HostCallName

} // namespace Engine
