/*
 * Keeps a queue whose front is the toast on screen and turns that toast into two draw items, a
 * pill and its label. Each public call first runs Advance, which retires an expired front and
 * starts the next one's clock, so callers need only pass a time that does not go backwards.
 */
#include "frontend/window/ToastOverlay.h"

#include <algorithm>

#include "frontend/window/SceneCollector.h"
#include "frontend/window/TextLayout.h"

namespace Frontend {

namespace {

// The pill's place and size on the reference screen, in reference pixels.
constexpr float ToastBottom = 240.0f;
constexpr float MinWidth = 320.0f;
constexpr float MaxWidth = 1000.0f;
constexpr float MinHeight = 110.0f;
constexpr float PaddingX = 56.0f;
constexpr float PaddingY = 28.0f;
constexpr float FontSize = 40.0f;

} // namespace

void ToastOverlay::Show(std::string text, double now)
{
    Advance(now);
    toasts.push_back({std::move(text)});
    // The front is on screen and is spared; the one behind it, the longest waiting, goes. An
    // eighth toast therefore drops the second.
    while (toasts.size() > MaxWaiting + 1)
        toasts.erase(toasts.begin() + 1);
}

void ToastOverlay::Advance(double now)
{
    while (!toasts.empty()) {
        Toast& front = toasts.front();
        // The clock starts when a toast is first found at the front, not when it was queued. After
        // a long gap without calls, the next toast still gets its full time.
        if (front.shownAt < 0.0)
            front.shownAt = now;
        if (now - front.shownAt < ShowSeconds)
            return;
        toasts.pop_front();
    }
}

std::optional<std::string> ToastOverlay::Current(double now)
{
    Advance(now);
    if (toasts.empty())
        return std::nullopt;
    return toasts.front().text;
}

void ToastOverlay::Collect(double now, const Letterbox& box, TextMeasure& measure, DrawList& items)
{
    Advance(now);
    if (toasts.empty())
        return;
    const Toast& toast = toasts.front();
    const double age = now - toast.shownAt;
    // The nearer end of the toast's life sets the opacity: at age 0.03 or 1.97 it is 0.03 / 0.15 =
    // 0.2, and in between it is capped at 1.
    const auto opacity = static_cast<float>(std::clamp(std::min(age, ShowSeconds - age) / FadeSeconds, 0.0, 1.0));
    const float scale = box.scale();

    TextStyle style{Engine::Color::White(), FontSize * scale, true};
    auto runs = ParseMarkup(toast.text.empty() ? " " : toast.text, style, false);
    // Measured in real pixels with the scaled font, then divided by the scale below. Only the
    // block's size is used, so the box height can be 0.
    TextBlock block =
        LayOut(runs, (MaxWidth - 2 * PaddingX) * scale, 0.0f, Engine::UI::TextAnchor::MiddleCenter, measure);
    // In reference pixels, text 500 wide gives a pill of 612, and text 100 wide is raised to 320.
    const float width = std::clamp(block.width / scale + 2 * PaddingX, MinWidth, MaxWidth);
    const float height = std::max(MinHeight, block.height / scale + 2 * PaddingY);
    const Engine::Rect pill{540.0f - width * 0.5f, ToastBottom, width, height};

    DrawItem background;
    background.quad = SceneCollector::PlaceOnScreen(pill, box);
    background.sprite = "toast_bg";
    background.color = Engine::Color::White().WithAlpha(0.92f * opacity);
    background.clip = box.content();
    items.push_back(background);

    DrawItem label;
    label.kind = DrawItem::Kind::Label;
    label.quad = SceneCollector::PlaceOnScreen({pill.x + PaddingX, pill.y, width - 2 * PaddingX, height}, box);
    label.color = Engine::Color::White().WithAlpha(opacity);
    label.clip = box.content();
    label.text = toast.text;
    label.bold = true;
    label.fontSize = FontSize * scale;
    label.markupScale = scale;
    items.push_back(label);
}

} // namespace Frontend
