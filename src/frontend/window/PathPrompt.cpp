/*
 * Asks for a file path in a one-line prompt and reports the answer through a callback. Open stores
 * the callback, Type and Backspace edit the text, and both Submit and Cancel end in Close, which
 * hands over the result once. Collect draws the current state and adds nothing while the prompt is
 * closed.
 */
#include "frontend/window/PathPrompt.h"

#include <utility>

#include "frontend/window/SceneCollector.h"
#include "frontend/window/TextLayout.h"

namespace Frontend {

namespace {

// A path longer than this is not a path anyone types.
constexpr size_t MaxPathBytes = 4096;

DrawItem Picture(const Engine::Rect& rect, std::string sprite, Engine::Color color, const Letterbox& box)
{
    DrawItem item;
    item.quad = SceneCollector::PlaceOnScreen(rect, box);
    item.sprite = std::move(sprite);
    item.color = color;
    item.clip = box.content();
    return item;
}

DrawItem Label(const Engine::Rect& rect, std::string text, float size, Engine::Color color,
               Engine::UI::TextAnchor anchor, const Letterbox& box)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Label;
    item.quad = SceneCollector::PlaceOnScreen(rect, box);
    item.text = std::move(text);
    // Drawable pixels, like the quad: size 48 at scale 0.5 becomes 24.
    item.fontSize = size * box.scale();
    item.markupScale = box.scale();
    item.bold = true;
    item.color = color;
    item.anchor = anchor;
    item.clip = box.content();
    return item;
}

} // namespace

void PathPrompt::Open(std::string promptTitle, Engine::PickAnswer promptAnswer)
{
    // The earlier request gets its empty answer before its callback is replaced, so no caller is
    // left waiting.
    if (open)
        Cancel();
    open = true;
    title = promptTitle.empty() ? "Choose a picture" : std::move(promptTitle);
    typed.clear();
    answer = std::move(promptAnswer);
}

void PathPrompt::Type(std::string_view utf8)
{
    if (!open)
        return;
    // The unsigned comparison matters: bytes of multi-byte characters are 0x80 and above, and
    // would be negative, so rejected, where char is signed. The limit counts bytes, not
    // characters.
    for (char c : utf8) {
        // One line: line breaks and other control characters are not typed.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && typed.size() < MaxPathBytes)
            typed.push_back(c);
    }
}

void PathPrompt::Backspace()
{
    if (open)
        typed = DropLastCodePoint(typed);
}

void PathPrompt::Submit()
{
    if (!open)
        return;
    // Submitting nothing gives the same answer as cancelling.
    Close(typed.empty() ? std::nullopt : std::optional<std::string>(typed));
}

void PathPrompt::Cancel()
{
    if (open)
        Close(std::nullopt);
}

void PathPrompt::Close(std::optional<std::string> path)
{
    open = false;
    typed.clear();
    // The prompt is fully reset and the callback moved out before it runs, so the callback may
    // call Open again without its new state being wiped.
    auto done = std::exchange(answer, nullptr);
    if (done)
        done(std::move(path));
}

void PathPrompt::Collect(const Letterbox& box, bool caretOn, DrawList& items) const
{
    if (!open)
        return;
    const Engine::Color ink{0.36f, 0.2f, 0.08f, 1.0f};
    // Items are added back to front: first a dim layer over the reference screen, then the panel
    // and its contents. Rectangles are in reference pixels with y up, so the title at 1080 stands
    // above the field at 860.
    items.push_back(Picture({0, 0, 1080, 1920}, "", Engine::Color::Black().WithAlpha(0.6f), box));
    items.push_back(Picture({40, 700, 1000, 520}, "panel_small", Engine::Color::White(), box));
    items.push_back(Label({100, 1080, 880, 90}, title, 48, ink, Engine::UI::TextAnchor::MiddleCenter, box));
    items.push_back(Label({100, 1000, 880, 70}, "Type the picture's file path", 34, ink,
                          Engine::UI::TextAnchor::MiddleCenter, box));
    items.push_back(Picture({100, 860, 880, 120}, "input_field", Engine::Color::White(), box));
    DrawItem field =
        Label({130, 860, 820, 120}, typed.empty() ? " " : typed, 34, ink, Engine::UI::TextAnchor::MiddleLeft, box);
    field.bold = false;
    field.caret = caretOn;
    items.push_back(field);
    items.push_back(Label({100, 760, 880, 70}, "Enter: open    Esc: cancel", 32, ink.WithAlpha(0.7f),
                          Engine::UI::TextAnchor::MiddleCenter, box));
}

} // namespace Frontend
