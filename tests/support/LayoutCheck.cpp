/*
 * Measures the running scene as the player sees it and reports layout faults by rule. CheckLayout
 * numbers the objects in engine order, which stands for drawing order, and projects texts and
 * pressable areas to screen rectangles cut by their scroll areas. It then finds the topmost modal
 * panel; the overlap and overlay rules look only at what lies inside that panel, while the
 * press-through rule looks outside it. Text sizes come from a table-based estimate that leans
 * towards too wide, and faults are gathered in one Report, which drops exempt names.
 */
#include "support/LayoutCheck.h"

// Sections: text metrics · geometry · labels · pressables and modal panels ·
// the rules · overlays · the check.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/BoxCollider2D.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Selectable.h"
#include "engine/core/ui/Text.h"

namespace TestSupport {

namespace {

using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;

// ---- Text metrics -----------------------------------------------------------------

// DejaVu Sans Bold advance widths of U+0020 to U+007E, in font units.
constexpr std::array<uint16_t, 95> kAsciiAdvances = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716,
};

struct OtherAdvance {
    char32_t codePoint;
    uint16_t advance;
};

// The few other characters the game's texts use.
constexpr std::array<OtherAdvance, 11> kOtherAdvances = {{
    {0x00A0, 713},  // no-break space
    {0x00B7, 778},  // middle dot
    {0x00D7, 1716}, // multiplication sign
    {0x2013, 1024}, // en dash
    {0x2014, 2048}, // em dash
    {0x2019, 778},  // right single quotation mark
    {0x2022, 1309}, // bullet
    {0x2026, 2048}, // ellipsis
    {0x20AC, 1425}, // euro sign
    {0x20B9, 1425}, // rupee sign
    {0x2713, 1716}, // check mark
}};

// Anything else is taken as wide as the widest Latin letter ('W').
constexpr uint16_t kWidestAdvance = 2259;
// Table units turn into pixels by fontSize / 2048: 'A' with 1585 units at 20 px is about 15.5 px,
// and about 16 with the rounding allowance.
constexpr float kUnitsPerEm = 2048.0f;
// Height of one line in the same units, about 1.16 times the font size.
constexpr float kLineUnits = 2384.0f;
// A hinted advance is rounded to whole pixels: up to half a pixel more.
constexpr float kRoundingPerGlyph = 0.5f;

// The table starts at the space, so 'A' (0x41) is entry 33. A character found in neither table
// gets the widest advance, which can make a text seem too wide but not too narrow against the
// other entries.
uint16_t AdvanceUnits(char32_t c)
{
    if (c >= 0x20 && c <= 0x7E)
        return kAsciiAdvances[c - 0x20];
    for (const OtherAdvance& other : kOtherAdvances) {
        if (other.codePoint == c)
            return other.advance;
    }
    return kWidestAdvance;
}

// Turns UTF-8 into code points without validating it, which is enough for measuring. The result
// owns its characters, so views cut from it by Split are valid only while it lives.
std::u32string Decode(std::string_view text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length; a byte that fits no pattern counts as one
        // character.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text is taken byte by byte, which keeps the reads
        // below in range.
        if (i + length > text.size())
            length = 1;
        // The mask keeps the payload bits of the lead. For E2 82 B9 the length is 3 and the mask
        // 0x0F, giving 2; the two following bytes add six bits each: 0x82, then 0x20B9.
        char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        out.push_back(c);
        i += length;
    }
    return out;
}

// The rounding allowance is added per character, so the error grows with the length on the wide
// side. An empty line is 0 wide.
float WidthOf(std::u32string_view line, float fontSize)
{
    float width = 0.0f;
    for (char32_t c : line)
        width += static_cast<float>(AdvanceUnits(c)) * fontSize / kUnitsPerEm + kRoundingPerGlyph;
    return width;
}

std::vector<std::u32string_view> Split(std::u32string_view text, char32_t separator)
{
    std::vector<std::u32string_view> parts;
    size_t start = 0;
    // Runs one step past the last character so that the final part is stored too. Empty parts are
    // kept: "a", two separators and "b" give three parts, and an empty text gives one.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The largest <size=N> of rich text, or 0.
float LargestSizeTag(std::string_view markup)
{
    float largest = 0.0f;
    for (size_t at = markup.find("<size="); at != std::string_view::npos; at = markup.find("<size=", at + 1)) {
        float size = 0.0f;
        // Skips the six characters of the tag's start and copies a short piece, because sscanf
        // needs a terminated string. Reading stops at the closing bracket, and a tag without a
        // number is passed over.
        if (std::sscanf(std::string(markup.substr(at + 6, 12)).c_str(), "%f", &size) == 1)
            largest = std::max(largest, size);
    }
    return largest;
}

// ---- Geometry -------------------------------------------------------------------------

std::optional<Rect> Intersect(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch do not intersect, so a returned one has a positive width and
    // height. Spans 0 to 100 and 80 to 150 share 80 to 100, a width of 20.
    if (x1 <= x0 || y1 <= y0)
        return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rect ScreenRectOf(const std::array<Engine::Vector3, 4>& corners, const Engine::Camera& camera)
{
    // Starting from infinities lets the first corner set all four limits. Taking minimum and
    // maximum gives an upright box around the corners even when the object is turned or mirrored.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& corner : corners) {
        const Vector2 p = camera.WorldToScreenPoint(corner).xy();
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect ScreenRect(const GameObject& object, const Engine::Camera& camera)
{
    return ScreenRectOf(object.transform().GetWorldCorners(), camera);
}

Rect ScreenRect(const Engine::BoxCollider2D& area, const Engine::Camera& camera)
{
    const Engine::Bounds box = area.bounds();
    const Engine::Vector3 lo = box.min();
    const Engine::Vector3 hi = box.max();
    // The collider's bounds are flattened to z = 0 before projection, so only its extent in the
    // plane counts.
    return ScreenRectOf({Engine::Vector3{lo.x, lo.y, 0.0f}, Engine::Vector3{lo.x, hi.y, 0.0f},
                         Engine::Vector3{hi.x, hi.y, 0.0f}, Engine::Vector3{hi.x, lo.y, 0.0f}},
                        camera);
}

// An object counts as inside itself, which the callers use to treat a panel and its content as
// one. A null object is inside nothing but a null ancestor is never matched either.
bool Inside(const GameObject* object, const GameObject* ancestor)
{
    for (const GameObject* at = object; at != nullptr; at = at->parent()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

std::string Pixels(const Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.width, r.height);
    return text;
}

// What the rules share during one check. The camera is held by reference and must outlive it; a
// higher order means drawn later, thus on top, and lookups with at() need the object to be in the
// list.
struct World {
    const Engine::Camera& camera;
    Rect screen;
    std::unordered_map<const GameObject*, size_t> order;
};

// The part of the screen an object shows in: the screen cut down by every
// scroll area above it; none when nothing of it can show.
std::optional<Rect> ClipOf(const World& world, const GameObject& object)
{
    std::optional<Rect> clip = world.screen;
    // Begins at the parent, so a scroll area's own rectangle is not cut by itself. Once nothing is
    // left, the climb ends.
    for (const GameObject* at = object.parent(); at != nullptr && clip; at = at->parent()) {
        const auto* scroll = at->GetComponent<Engine::UI::ScrollRect>();
        if (scroll != nullptr && scroll->enabled())
            clip = Intersect(*clip, ScreenRect(*at, world.camera));
    }
    return clip;
}

// Looks at state and group opacity only; whether the object lies on the screen is for ClipOf to
// tell.
bool Shown(const GameObject& object)
{
    return object.activeInHierarchy() && !object.IsMarkedForDestroy() &&
           Engine::UI::CanvasGroup::EffectiveAlpha(object) > 0.01f;
}

// Content that can scroll may rest at the edge of the screen, so CheckLabel spares it the margin
// rule.
bool UnderScrollArea(const GameObject& object)
{
    for (const GameObject* at = object.parent(); at != nullptr; at = at->parent()) {
        const auto* scroll = at->GetComponent<Engine::UI::ScrollRect>();
        if (scroll != nullptr && scroll->enabled())
            return true;
    }
    return false;
}

// ---- Labels ------------------------------------------------------------------------------

struct Label {
    const GameObject* object = nullptr;
    // The object's whole rectangle on screen, before any clipping; the size and edge rules measure
    // against it.
    Rect box;
    Rect block; // where the text's lines sit in the box (may pass it)
    Rect clip;
    TextEstimate estimate;
    // In screen pixels, with the object's scale already applied.
    float fontSize = 0.0f;
    bool scrolled = false;
};

// Share of the spare width to the left of the text. With a box of 200 px and a text of 120, the
// spare 80 puts centred text 40 px in.
float HorizontalShare(Engine::UI::TextAnchor anchor)
{
    using Engine::UI::TextAnchor;
    switch (anchor) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft: return 0.0f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.5f;
    }
}

// Share of the spare height above the block (0 = the block at the top).
float TopShare(Engine::UI::TextAnchor anchor)
{
    using Engine::UI::TextAnchor;
    switch (anchor) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight: return 0.0f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.5f;
    }
}

std::optional<Label> ReadLabel(const World& world, const GameObject& object)
{
    // An object that is itself an input field is not treated as a label.
    if (!Shown(object) || object.GetComponent<Engine::UI::InputField>() != nullptr)
        return std::nullopt;
    const auto* text = object.GetComponent<Engine::UI::Text>();
    if (text == nullptr || !text->enabled())
        return std::nullopt;
    // Tags are not drawn, so they must not add to the measured width.
    const std::string shown = text->richText ? Engine::UI::RichText::StripTags(text->text) : text->text;
    // Text of blanks and line breaks shows nothing, and neither does text whose own opacity times
    // that of its groups is about zero.
    if (shown.find_first_not_of(" \n") == std::string::npos ||
        text->color.a * Engine::UI::CanvasGroup::EffectiveAlpha(object) <= 0.01f)
        return std::nullopt;
    const std::optional<Rect> clip = ClipOf(world, object);
    Label label;
    label.object = &object;
    label.box = ScreenRect(object, world.camera);
    // A label scrolled or placed wholly out of sight is dropped here, so no rule sees it.
    if (!clip || !Intersect(*clip, label.box))
        return std::nullopt;
    label.clip = *clip;
    label.scrolled = UnderScrollArea(object);
    const float localHeight = object.transform().size.y;
    // Screen pixels per local unit: a height of 40 shown as 80 px gives 2, so a font of 20 is
    // measured at 40 px. Without a height there is nothing to divide by, and 1 is used.
    const float unit = localHeight > 0.0f ? label.box.height / localHeight : 1.0f;
    float size = static_cast<float>(text->fontSize);
    // The whole text is measured at its largest size, which overstates mixed sizes rather than
    // missing an overflow.
    if (text->richText)
        size = std::max(size, LargestSizeTag(text->text));
    label.fontSize = size * unit;
    label.estimate = EstimateText(shown, label.box.width, label.fontSize);
    // The width is held to the box because the estimate wraps there; the height is not, so a text
    // that is too tall sticks out of its box and can meet its neighbours.
    const float blockWidth = std::min(label.estimate.width, label.box.width);
    label.block.width = blockWidth;
    label.block.height = label.estimate.height;
    label.block.x = label.box.x + (label.box.width - blockWidth) * HorizontalShare(text->alignment);
    // Screen y grows upwards. In a box 60 high, a centred block of 24 leaves 36 spare, so its top
    // is 42 and its bottom 18 above the box's lower edge. A negative spare spreads the excess by
    // the same share.
    const float top =
        label.box.y + label.box.height - (label.box.height - label.estimate.height) * TopShare(text->alignment);
    label.block.y = top - label.estimate.height;
    return label;
}

// ---- Pressables and modal panels ---------------------------------------------------------------

struct Pressable {
    const GameObject* object = nullptr;
    Rect rect;
    bool veil = false; // covers the whole screen
};

bool Covers(const Rect& rect, const Rect& screen)
{
    // Half a pixel of slack on each side absorbs rounding in the projection.
    return rect.x <= screen.x + 0.5f && rect.y <= screen.y + 0.5f &&
           rect.x + rect.width >= screen.x + screen.width - 0.5f &&
           rect.y + rect.height >= screen.y + screen.height - 0.5f;
}

const Engine::UI::Selectable* ControlOf(const GameObject& object)
{
    // Goes through the components one by one because a control may be of a class derived from
    // Selectable. One that is not interactable, or is being destroyed, does not count.
    for (size_t i = 0; i < object.componentCount(); ++i) {
        auto* control = dynamic_cast<const Engine::UI::Selectable*>(object.GetComponentAt(i));
        if (control != nullptr && control->IsInteractable() && !control->IsBeingDestroyed())
            return control;
    }
    return nullptr;
}

// Says nothing about opacity, so a control faded to nothing can still catch a press in ControlAt;
// ReadPressables asks for Shown as well.
bool TakesPresses(const GameObject& object)
{
    return object.activeInHierarchy() && !object.IsMarkedForDestroy() && Engine::UI::CanvasGroup::TakesPresses(object);
}

std::vector<Pressable> ReadPressables(const World& world, const std::vector<GameObject*>& objects)
{
    std::vector<Pressable> found;
    for (const GameObject* object : objects) {
        if (!TakesPresses(*object) || !Shown(*object))
            continue;
        const std::optional<Rect> clip = ClipOf(world, *object);
        if (!clip)
            continue;
        // Stores the visible part, but decides on the veil by the full rectangle, so clipping does
        // not change what counts as covering the screen.
        auto add = [&](const Rect& rect) {
            if (auto visible = Intersect(*clip, rect))
                found.push_back({object, *visible, Covers(rect, world.screen)});
        };
        if (ControlOf(*object) != nullptr)
            add(ScreenRect(*object, world.camera));
        // Colliders are added besides the control, so one object can appear several times; the
        // overlap rule skips pairs of the same object for that reason.
        for (size_t i = 0; i < object->componentCount(); ++i) {
            auto* area = dynamic_cast<const Engine::BoxCollider2D*>(object->GetComponentAt(i));
            if (area != nullptr && area->enabled())
                add(ScreenRect(*area, world.camera));
        }
    }
    return found;
}

// The control the engine's press path would click at a screen point.
const GameObject* ControlAt(const World& world, const std::vector<GameObject*>& objects, Vector2 screenPoint)
{
    const Vector2 point = world.camera.ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0.0f}).xy();
    // Walks backwards so that the object drawn last, the one on top, is found first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const GameObject& object = **it;
        if (TakesPresses(object) && object.transform().ContainsWorldPoint(point) && ControlOf(object) != nullptr)
            return &object;
    }
    return nullptr;
}

// A control that takes the presses meant for what lies below it: a veil over
// the whole screen, or a sub-panel that holds pressable controls of its own
// and lies over controls drawn before it (a button that merely carries one,
// such as a card with its close button, covers nothing).
bool IsModal(const World& world, const Pressable& p, const std::vector<Pressable>& pressables)
{
    if (p.veil)
        return true;
    // An area that is only a collider can be modal as a veil but not as a sub-panel.
    if (ControlOf(*p.object) == nullptr)
        return false;
    // Entries of the panel itself do not count as content, so a control with a collider is not its
    // own child.
    const auto holds = [&](const Pressable& q) { return q.object != p.object && Inside(q.object, p.object); };
    const auto covers = [&](const Pressable& q) {
        const std::optional<Rect> common = Intersect(p.rect, q.rect);
        // Contact of a pixel or less is ignored, relatives are left out, and the other object must
        // be drawn earlier, thus lie beneath.
        return common && common->width > 1.0f && common->height > 1.0f && !Inside(q.object, p.object) &&
               !Inside(p.object, q.object) && world.order.at(q.object) < world.order.at(p.object);
    };
    return std::any_of(pressables.begin(), pressables.end(), holds) &&
           std::any_of(pressables.begin(), pressables.end(), covers);
}

// ---- The rules -------------------------------------------------------------------------

struct Report {
    // Held by reference, so the options must live as long as the report.
    const LayoutOptions& options;
    std::vector<LayoutFault> faults;

    // Matches by name, so one entry exempts all objects that share it.
    bool Exempt(const GameObject* object) const
    {
        return object != nullptr &&
               std::find(options.exempt.begin(), options.exempt.end(), object->name()) != options.exempt.end();
    }
    // One exempt side is enough to drop the fault. The first object's name is read for the text,
    // so it may not be null; the second may, and then stays empty.
    void Add(std::string rule, const GameObject* object, const GameObject* other, std::string detail)
    {
        if (Exempt(object) || Exempt(other))
            return;
        faults.push_back(
            {std::move(rule), object->name(), other != nullptr ? other->name() : std::string(), std::move(detail)});
    }
};

void CheckLabel(const World& world, const Label& label, Report& report)
{
    const TextEstimate& e = label.estimate;
    char detail[200];
    // A label gets at most one overflow fault: a word that is too wide already explains extra
    // lines, so the height is examined only without one.
    if (e.wordTooWide) {
        std::snprintf(detail, sizeof detail, "a word is wider than its rect %s at %.0f px", Pixels(label.box).c_str(),
                      label.fontSize);
        report.Add("text-overflow", label.object, nullptr, detail);
    } else if (e.height > label.box.height + 0.5f) {
        std::snprintf(detail, sizeof detail, "%d line(s) need %.0f px, its rect %s is %.0f px high", e.lines, e.height,
                      Pixels(label.box).c_str(), label.box.height);
        report.Add("text-overflow", label.object, nullptr, detail);
    }
    if (label.scrolled)
        return;
    const float m = report.options.edgeMargin;
    const Rect& s = world.screen;
    const Rect& b = label.box;
    // Judges the label's rectangle, not its text. With a margin of 8 on a screen 1000 wide, the
    // rectangle must stay between 8 and 992, and likewise in height.
    if (b.x < s.x + m || b.y < s.y + m || b.x + b.width > s.x + s.width - m || b.y + b.height > s.y + s.height - m)
        report.Add("text-edge", label.object, nullptr,
                   "its rect " + Pixels(b) + " reaches within " + std::to_string(static_cast<int>(m)) +
                       " px of the screen's edge");
}

// The shared area must exceed the tolerance in both directions: with a tolerance of 2, a strip 50
// wide and 1.5 high passes. The output is written only when the result is true.
bool Overlap(const Rect& a, const Rect& b, float tolerance, Rect* common)
{
    const auto both = Intersect(a, b);
    if (!both || both->width <= tolerance || both->height <= tolerance)
        return false;
    *common = *both;
    return true;
}

// An opaque picture: what is drawn before it under its rect is out of sight.
struct Cover {
    // Place in the drawing order, compared with those of two texts to tell whether the picture
    // lies between them.
    size_t order = 0;
    Rect rect;
};

std::vector<Cover> ReadCovers(const World& world, const std::vector<GameObject*>& objects)
{
    std::vector<Cover> covers;
    for (const GameObject* object : objects) {
        const auto* image = object->GetComponent<Engine::UI::Image>();
        // Needs a sprite and at least 0.9 of combined opacity; a fainter picture would let the
        // text beneath show through.
        if (image == nullptr || !image->enabled() || image->sprite.empty() || !Shown(*object) ||
            image->color.a * Engine::UI::CanvasGroup::EffectiveAlpha(*object) < 0.9f)
            continue;
        if (const auto clip = ClipOf(world, *object)) {
            if (const auto rect = Intersect(*clip, ScreenRect(*object, world.camera)))
                covers.push_back({world.order.at(object), *rect});
        }
    }
    return covers;
}

// Shared edges count as contained.
bool Contains(const Rect& outer, const Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

void CheckTextOverlaps(const World& world, const std::vector<Label>& labels, const std::vector<Cover>& covers,
                       Report& report)
{
    // Labels arrive in drawing order, so the first of a pair is the one beneath. The blocks are
    // compared, not the boxes, so empty room around a text may overlap freely.
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto a = Intersect(labels[i].block, labels[i].clip);
        const size_t first = world.order.at(labels[i].object);
        // When the first text is clipped away there is nothing to compare, and the loop does not
        // start.
        for (size_t j = i + 1; a && j < labels.size(); ++j) {
            const auto b = Intersect(labels[j].block, labels[j].clip);
            Rect common;
            if (!b || !Overlap(*a, *b, report.options.overlapTolerance, &common))
                continue;
            // The later text stands on a picture that hides the earlier one.
            const size_t second = world.order.at(labels[j].object);
            const bool hidden = std::any_of(covers.begin(), covers.end(), [&](const Cover& c) {
                // With texts at 5 and 9, a picture at 8 hides the first. Order 9 also fits, since
                // the later text's own object may carry the picture. A single picture must contain
                // the whole shared area; several partial ones are not added up.
                return c.order > first && c.order <= second && Contains(c.rect, common);
            });
            if (!hidden)
                report.Add("text-overlap", labels[i].object, labels[j].object, "texts meet at " + Pixels(common));
        }
    }
}

void CheckPressOverlaps(const std::vector<Pressable>& pressables, Report& report)
{
    for (size_t i = 0; i < pressables.size(); ++i) {
        const Pressable& a = pressables[i];
        for (size_t j = i + 1; j < pressables.size(); ++j) {
            const Pressable& b = pressables[j];
            Rect common;
            // Veils are meant to lie over everything, and a control inside another is a deliberate
            // nesting, so neither counts as a conflict.
            if (a.veil || b.veil || a.object == b.object || Inside(a.object, b.object) || Inside(b.object, a.object) ||
                !Overlap(a.rect, b.rect, report.options.overlapTolerance, &common))
                continue;
            report.Add("press-overlap", a.object, b.object, "both take presses at " + Pixels(common));
        }
    }
}

// Receives all pressables, not just those in the panel, because it looks for outside controls that
// a press can still reach.
void CheckPressThrough(const World& world, const std::vector<GameObject*>& objects,
                       const std::vector<Pressable>& pressables, const GameObject& modal, Report& report)
{
    for (const Pressable& p : pressables) {
        // The panels the modal one opened over are covered by it where it lies.
        if (Inside(p.object, &modal) || Inside(&modal, p.object))
            continue;
        // A 3 x 3 grid inside the pressable's visible part.
        for (int k = 0; k < 9; ++k) {
            // k % 3 picks the column and k / 3 the row, at 0.1, 0.5 and 0.9 of the size. For k = 5
            // that is 0.9 across and 0.5 up, so no point lies on an edge.
            const Vector2 point{p.rect.x + p.rect.width * (0.1f + 0.4f * static_cast<float>(k % 3)),
                                p.rect.y + p.rect.height * (0.1f + 0.4f * static_cast<float>(k / 3))};
            const GameObject* top = ControlAt(world, objects, point);
            // The veil of a panel the modal one opened over takes the press
            // and does nothing.
            if (top != nullptr && (Inside(top, &modal) || Inside(&modal, top)))
                continue;
            char where[64];
            std::snprintf(where, sizeof where, "(%.0f,%.0f)", point.x, point.y);
            // If no control is on top at the point, the pressable itself is named as the one
            // reached; that happens where it is only a collider.
            report.Add("press-through", p.object, &modal,
                       std::string("a press at ") + where + " reaches " + (top ? top->name() : p.object->name()) +
                           " outside the open panel");
            // One open point is enough, so each pressable entry gives at most one fault.
            break;
        }
    }
}

// ---- Overlays ------------------------------------------------------------------------------------

// What a player reads or presses and an overlay must leave in sight.
struct Control {
    const GameObject* object = nullptr;
    Rect rect;
};

// Unlike ReadPressables, this keeps controls that are not interactable, since a greyed-out button
// is still something to see. Each object gives at most one entry.
std::vector<Control> ReadControls(const World& world, const std::vector<GameObject*>& objects)
{
    std::vector<Control> found;
    for (const GameObject* object : objects) {
        if (!Shown(*object))
            continue;
        const std::optional<Rect> clip = ClipOf(world, *object);
        if (!clip)
            continue;
        std::optional<Rect> rect;
        // Stops at the first enabled component that yields a visible rectangle; one that is
        // clipped away lets the next be tried.
        for (size_t i = 0; i < object->componentCount() && !rect; ++i) {
            const Engine::Component* component = object->GetComponentAt(i);
            if (!component->enabled())
                continue;
            if (dynamic_cast<const Engine::UI::Selectable*>(component) != nullptr)
                rect = Intersect(*clip, ScreenRect(*object, world.camera));
            else if (const auto* area = dynamic_cast<const Engine::BoxCollider2D*>(component))
                rect = Intersect(*clip, ScreenRect(*area, world.camera));
        }
        // A veil over the whole screen is the panel an overlay may belong to.
        if (rect && !Covers(*rect, world.screen))
            found.push_back({object, *rect});
    }
    return found;
}

// Neither part of the other: what an overlay holds, or the panel it sits
// on, is its own.
bool Apart(const GameObject* a, const GameObject* b) { return !Inside(a, b) && !Inside(b, a); }

void CheckOverlay(const World& world, const GameObject& overlay, const std::vector<Control>& controls,
                  const std::vector<Label>& labels, Report& report)
{
    const auto clip = ClipOf(world, overlay);
    // An overlay is judged by its visible part, so one that is wholly clipped covers nothing.
    const auto area = clip ? Intersect(*clip, ScreenRect(overlay, world.camera)) : std::nullopt;
    if (!area)
        return;
    std::unordered_set<const GameObject*> covered;
    Rect common;
    for (const Control& c : controls) {
        if (Apart(c.object, &overlay) && Overlap(*area, c.rect, report.options.overlapTolerance, &common)) {
            // Noted before Add can drop the fault, so the caption of an exempt control is not
            // reported on its own either. The controls must therefore be gone through before the
            // labels.
            covered.insert(c.object);
            report.Add("overlay-cover", &overlay, c.object, "lies over a control at " + Pixels(common));
        }
    }
    for (const Label& l : labels) {
        // A control's own caption goes with the control already reported.
        const bool onCovered =
            std::any_of(covered.begin(), covered.end(), [&](const GameObject* c) { return Inside(l.object, c); });
        const auto block = Intersect(l.block, l.clip);
        if (!onCovered && block && Apart(l.object, &overlay) &&
            Overlap(*area, *block, report.options.overlapTolerance, &common))
            report.Add("overlay-cover", &overlay, l.object, "lies over a label at " + Pixels(common));
    }
}

} // namespace

// ---- The text estimate -------------------------------------------------------------------------

float EstimateLineWidth(std::string_view utf8, float fontSize) { return WidthOf(Decode(utf8), fontSize); }

// Rounded up to whole pixels: at 20 px, 20 * 2384 / 2048 is 23.3, so a line takes 24.
float EstimateLineHeight(float fontSize) { return std::ceil(fontSize * kLineUnits / kUnitsPerEm); }

// Lays the text out greedily: words go on the current line while they fit, otherwise a new line
// begins. Line breaks start a new paragraph, and even an empty paragraph takes one line.
TextEstimate EstimateText(std::string_view utf8, float width, float fontSize)
{
    TextEstimate estimate;
    const std::u32string text = Decode(utf8);
    const float space = WidthOf(U" ", fontSize);
    for (std::u32string_view paragraph : Split(text, U'\n')) {
        // Below zero instead of zero, because an empty first word makes a line that has begun but
        // is 0 wide.
        float line = -1.0f; // no word on the line yet
        int lines = 1;
        for (std::u32string_view word : Split(paragraph, U' ')) {
            const float w = WidthOf(word, fontSize);
            if (w > width && !word.empty()) {
                // The window breaks such a word inside it, wherever it falls.
                estimate.wordTooWide = true;
                // At least 1 px, so a box without width cannot cause a division by zero.
                const float room = std::max(width, 1.0f);
                const int pieces = static_cast<int>(std::ceil(w / room));
                // A word of 250 px in a width of 100 makes 3 pieces. On a fresh line that adds 2
                // lines; after other words it adds 3, as the word then starts on a new one. The
                // last piece leaves 50 px used, where the next word goes on.
                lines += pieces - 1 + (line < 0.0f ? 0 : 1);
                line = w - static_cast<float>(pieces - 1) * room;
                estimate.width = std::max(estimate.width, room);
                continue;
            }
            if (line < 0.0f) {
                line = w;
            } else if (line + space + w <= width) {
                line += space + w;
            } else {
                ++lines;
                line = w;
            }
            estimate.width = std::max(estimate.width, line);
        }
        estimate.lines += lines;
    }
    estimate.height = static_cast<float>(estimate.lines) * EstimateLineHeight(fontSize);
    return estimate;
}

// ---- The check -------------------------------------------------------------------------------------

std::vector<LayoutFault> CheckLayout(const LayoutOptions& options)
{
    Report report{options, {}};
    const Engine::Camera* camera = Engine::Camera::main();
    if (camera == nullptr) {
        // Reported as a fault so that a check without a scene does not pass as a good layout. It
        // goes around Add because there is no object to name.
        report.faults.push_back({"no-scene", "", "", "no runtime or camera"});
        return report.faults;
    }
    World world{*camera,
                {0.0f, 0.0f, static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())},
                {}};
    const std::vector<GameObject*> objects = Engine::AllObjects();
    // The numbering must be complete before the rules run, as they look objects up in it.
    for (size_t i = 0; i < objects.size(); ++i)
        world.order[objects[i]] = i;

    std::vector<Label> labels;
    for (const GameObject* object : objects) {
        if (auto label = ReadLabel(world, *object)) {
            // Size and edge are checked for all visible labels, even those behind a modal panel;
            // only the rules between objects are limited to the front.
            CheckLabel(world, *label, report);
            labels.push_back(*label);
        }
    }
    const std::vector<Pressable> pressables = ReadPressables(world, objects);
    const GameObject* modal = nullptr;
    for (const Pressable& p : pressables) {
        // Among several modal objects the one drawn last wins, as it is the one in front of the
        // player.
        if ((modal == nullptr || world.order[p.object] > world.order[modal]) && IsModal(world, p, pressables))
            modal = p.object;
    }
    // Under an open modal panel only its own content is in front of the player.
    auto front = [&](const GameObject* object) { return modal == nullptr || Inside(object, modal); };
    std::vector<Label> frontLabels;
    std::copy_if(labels.begin(), labels.end(), std::back_inserter(frontLabels),
                 [&](const Label& l) { return front(l.object); });
    std::vector<Pressable> frontPressables;
    std::copy_if(pressables.begin(), pressables.end(), std::back_inserter(frontPressables),
                 [&](const Pressable& p) { return front(p.object); });
    // The pictures come from all objects; a cover needs only its place in the order and its
    // rectangle.
    if (options.checkTextOverlap)
        CheckTextOverlaps(world, frontLabels, ReadCovers(world, objects), report);
    CheckPressOverlaps(frontPressables, report);
    if (modal != nullptr)
        CheckPressThrough(world, objects, pressables, *modal, report);
    if (!options.overlays.empty()) {
        const std::vector<Control> controls = ReadControls(world, objects);
        std::vector<Control> frontControls;
        std::copy_if(controls.begin(), controls.end(), std::back_inserter(frontControls),
                     [&](const Control& c) { return front(c.object); });
        for (const GameObject* object : objects) {
            const bool listed =
                std::find(options.overlays.begin(), options.overlays.end(), object->name()) != options.overlays.end();
            // An overlay outside the open panel is not judged, just as the controls and labels
            // there are left out.
            if (listed && Shown(*object) && front(object))
                CheckOverlay(world, *object, frontControls, frontLabels, report);
        }
    }
    return report.faults;
}

// Gives one line per fault, such as "press-overlap: A / B: both take presses at (10,20 30x40)",
// and an empty string when there are none. The second name is left out when it is empty.
std::string Describe(const std::vector<LayoutFault>& faults)
{
    std::string text;
    for (const LayoutFault& f : faults) {
        text += f.rule + ": " + f.object;
        if (!f.other.empty())
            text += " / " + f.other;
        text += ": " + f.detail + "\n";
    }
    return text;
}

} // namespace TestSupport
