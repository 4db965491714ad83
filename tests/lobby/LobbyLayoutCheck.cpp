/*
 * Finds layout faults by measuring the live objects rather than rendering them. Faults first
 * estimates for each active label how many lines its text wraps into and compares that with its
 * box. It then finds the topmost modal panel, simulates a press at the centre of every pressable
 * object outside it, and compares the remaining pressables pair by pair for overlap. Both the
 * press test and the modal search rely on Engine::AllObjects listing objects in drawing order.
 */
#include "LobbyLayoutCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/ui/Selectable.h"
#include "engine/core/ui/Text.h"

namespace LayoutCheckLobby {

namespace {

using Engine::GameObject;

// An upright rectangle in world coordinates, with x0 <= x1 and y0 <= y1 once WorldBox has filled
// it.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box WorldBox(const GameObject& object)
{
    const auto corners = object.transform().GetWorldCorners();
    // Starting from a real corner instead of zero keeps the origin out of the box. Taking minimum
    // and maximum over all corners makes their order irrelevant, and a rotated object gets the
    // upright box around it.
    Box box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& c : corners) {
        box.x0 = std::min(box.x0, c.x);
        box.y0 = std::min(box.y0, c.y);
        box.x1 = std::max(box.x1, c.x);
        box.y1 = std::max(box.y1, c.y);
    }
    return box;
}

bool Overlap(const Box& a, const Box& b)
{
    // A shared edge or a pixel of rounding is no overlap.
    constexpr float Slack = 1.0f;
    // With a ending at x = 100, a neighbour starting at 99.5 passes, as 100.5 is not below 100,
    // while one starting at 98 overlaps, as 99 is. Both axes must overlap.
    return a.x0 + Slack < b.x1 && b.x0 + Slack < a.x1 && a.y0 + Slack < b.y1 && b.y0 + Slack < a.y1;
}

bool Pressable(const GameObject& object)
{
    if (!object.activeInHierarchy() || object.IsMarkedForDestroy())
        return false;
    auto* control = object.GetComponent<Engine::UI::Selectable>();
    return control != nullptr && control->IsInteractable();
}

// An object counts as inside itself, so callers comparing with a panel also accept the panel.
bool Inside(const GameObject* object, const GameObject* ancestor)
{
    for (const GameObject* at = object; at != nullptr; at = at->parent())
        if (at == ancestor)
            return true;
    return false;
}

// DejaVu Sans Bold advances in em, by character class.
float Advance(char32_t c, bool bold)
{
    float em = 0.62f;
    if (c == ' ')
        em = 0.35f;
    else if (c >= 'A' && c <= 'Z')
        em = 0.74f;
    else if (c >= '0' && c <= '9')
        em = 0.70f;
    else if (c == 'i' || c == 'l' || c == 'j' || c == 't' || c == 'f' || c == 'r' || c == '.' || c == ',' || c == ':' ||
             c == '\'' || c == '!' || c == '(' || c == ')')
        em = 0.40f;
    else if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
        em = 0.95f;
    return bold ? em : em * 0.9f;
}

// Prepares text for measuring only: each character beyond ASCII becomes one middle dot, which
// Advance gives its default width. The lead byte tells how many bytes to skip, so a two-byte
// letter counts as one glyph, not two.
std::u32string Decode(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(length == 1 ? c : U'\u00B7');
        i += length;
    }
    return out;
}

// Lines the text takes when wrapped at spaces into `width`; a word wider
// than a line counts as a fault of its own (reported by `tooWide`).
int Lines(const std::u32string& text, float size, bool bold, float width, bool* tooWide)
{
    int lines = 1;
    float line = 0.0f;
    float word = 0.0f;
    // Puts the finished word on the current line or opens a new one. A space belongs to the word
    // before it and counts towards the width. In bold at size 10, "AB " takes 18.3 and "CD" 14.8,
    // so a width of 30 needs two lines. A word at the start of a line never opens another, however
    // wide it is.
    auto place = [&] {
        if (word > width)
            *tooWide = true;
        if (line > 0.0f && line + word > width) {
            ++lines;
            line = word;
        } else {
            line += word;
        }
        word = 0.0f;
    };
    for (char32_t c : text) {
        if (c == '\n') {
            place();
            ++lines;
            line = 0.0f;
            continue;
        }
        word += Advance(c, bold) * size;
        if (c == ' ')
            place();
    }
    // The last word has no space after it to trigger its placement.
    place();
    return lines;
}

void CheckLabel(const GameObject& object, const Engine::UI::Text& label, std::vector<std::string>& faults)
{
    // Empty and fully transparent labels show nothing, and the tags of rich text would be measured
    // as if they were glyphs.
    if (label.text.empty() || label.color.a <= 0.0f || label.richText)
        return;
    const Box box = WorldBox(object);
    const float width = box.x1 - box.x0;
    const float height = box.y1 - box.y0;
    bool tooWide = false;
    const auto size = static_cast<float>(label.fontSize);
    const int lines = Lines(Decode(label.text), size, label.bold, width, &tooWide);
    // A line is taken as 1.17 times the font size, and the box gets 2 px of leeway. Two lines at
    // size 30 need 70.2 px, so a box 69 px high passes and one of 68 px is a fault.
    const float lineHeight = size * 1.17f;
    if (tooWide || static_cast<float>(lines) * lineHeight > height + 2.0f)
        faults.push_back("label " + object.name() + " \"" + label.text + "\": " + std::to_string(lines) +
                         " line(s) of " + std::to_string(static_cast<int>(lineHeight)) + " px in " +
                         std::to_string(static_cast<int>(width)) + " x " + std::to_string(static_cast<int>(height)) +
                         (tooWide ? ", a word wider than the box" : ""));
}

// The object a press at `world` operates, as the engine's press path finds it.
const GameObject* PressedAt(const std::vector<GameObject*>& objects, float x, float y)
{
    // Walks backwards because the object drawn last lies on top and gets the press first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (Pressable(**it) && (*it)->transform().ContainsWorldPoint({x, y}))
            return *it;
    return nullptr;
}

} // namespace

GameObject* TopmostModal()
{
    const std::vector<GameObject*> objects = Engine::AllObjects();
    GameObject* modal = nullptr;
    for (GameObject* object : objects) {
        if (!Pressable(*object))
            continue;
        for (GameObject* other : objects)
            if (other != object && Pressable(*other) && Inside(other, object)) {
                // A later match replaces an earlier one, so of a panel and a sub-panel listed
                // after it, the sub-panel wins.
                modal = object;
                break;
            }
    }
    return modal;
}

std::vector<std::string> Faults()
{
    std::vector<std::string> faults;
    const std::vector<GameObject*> objects = Engine::AllObjects();
    for (GameObject* object : objects) {
        if (!object->activeInHierarchy())
            continue;
        if (auto* label = object->GetComponent<Engine::UI::Text>())
            CheckLabel(*object, *label, faults);
    }
    const GameObject* modal = TopmostModal();
    std::vector<const GameObject*> reachable;
    for (GameObject* object : objects) {
        if (!Pressable(*object))
            continue;
        const Box box = WorldBox(*object);
        // Only the centre is probed, so a control that is covered there counts as covered even if
        // an edge sticks out.
        const GameObject* hit = PressedAt(objects, (box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f);
        if (modal != nullptr && !Inside(object, modal)) {
            // The veils of the panels the modal one opened in take presses
            // and do nothing: only a control outside them is a fault.
            if (hit != nullptr && !Inside(hit, modal) && !Inside(modal, hit))
                faults.push_back("pressable " + object->name() + " is reached outside the topmost panel " +
                                 modal->name() + " (a press hits " + hit->name() + ")");
            continue;
        }
        // Without a modal panel every pressable object gets here; with one, only the panel and
        // what it holds. Objects behind it are left out of the overlap test, since a panel
        // naturally lies over them.
        reachable.push_back(object);
    }
    for (size_t i = 0; i < reachable.size(); ++i)
        for (size_t j = i + 1; j < reachable.size(); ++j) {
            const GameObject* a = reachable[i];
            const GameObject* b = reachable[j];
            // A button always overlaps the panel that holds it, so pairs of ancestor and
            // descendant are skipped.
            if (Inside(a, b) || Inside(b, a))
                continue;
            if (Overlap(WorldBox(*a), WorldBox(*b)))
                faults.push_back("pressables " + a->name() + " and " + b->name() + " overlap");
        }
    return faults;
}

} // namespace LayoutCheckLobby
