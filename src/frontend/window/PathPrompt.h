#pragma once
// The window's own file prompt, for the gallery picker when no file dialog
// is installed: a panel over the scene that asks for a picture's path; the
// keyboard types into it, Enter answers with the path, Escape cancels.
// While open it takes all keyboard and pointer input. Main thread.

#include <string>
#include <string_view>

#include "engine/host/HostBridge.h"
#include "frontend/window/DrawItem.h"
#include "frontend/window/Letterbox.h"

namespace Frontend {

class PathPrompt {
public:
    // Opens the prompt; an open one is cancelled first.
    void Open(std::string title, Engine::PickAnswer answer);
    bool IsOpen() const { return open; }
    // What has been typed so far.
    const std::string& text() const { return typed; }

    void Type(std::string_view utf8);
    void Backspace();
    // Answers with the typed path (nothing when empty) and closes.
    void Submit();
    // Answers nothing and closes.
    void Cancel();

    // Appends the prompt's items; nothing when closed.
    void Collect(const Letterbox& box, bool caretOn, DrawList& items) const;

private:
    void Close(std::optional<std::string> path);

    bool open = false;
    std::string title;
    std::string typed;
    Engine::PickAnswer answer;
};

} // namespace Frontend
