#pragma once
// Toasts as the phone shows them: a short message on a dark pill near the
// bottom of the screen, over everything, fading in and out, one after the
// other in the order they were asked for. Time is the caller's (the
// session's clock), so tests step it. Main thread.

#include <deque>
#include <optional>
#include <string>

#include "frontend/window/DrawItem.h"
#include "frontend/window/Letterbox.h"

namespace Frontend {

class TextMeasure;

class ToastOverlay {
public:
    // How long a short toast stays, and its fades, in seconds.
    static constexpr double ShowSeconds = 2.0;
    static constexpr double FadeSeconds = 0.15;
    // Toasts waiting beyond this many are dropped, oldest first, so a burst
    // of messages does not keep the screen busy for minutes.
    static constexpr size_t MaxWaiting = 6;

    // Queues `text`; it shows once the toasts before it have gone.
    void Show(std::string text, double now);
    // The toast on screen at `now`, if any (advances the queue).
    std::optional<std::string> Current(double now);
    // Appends the toast's items at `now`; nothing when none is showing.
    void Collect(double now, const Letterbox& box, TextMeasure& measure, DrawList& items);

private:
    struct Toast {
        std::string text;
        double shownAt = -1.0; // not yet on screen
    };
    void Advance(double now);

    std::deque<Toast> toasts;
};

} // namespace Frontend
