/*
 * Turns the live object tree into a flat draw list by walking it depth first from the runtime's
 * roots. Collect sets up the shared references and the outermost clip; Visit then works out an
 * object's opacity and quad, hands both to DrawComponents, and passes opacity and clip on to the
 * children. Items are appended in visiting order, so that order decides what covers what. Place
 * projects a rect's corners and reads size, angle and mirroring back from them, while
 * PlaceOnScreen serves rects that bypass the camera.
 */
#include "frontend/window/SceneCollector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SpriteRenderer.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "engine/image/Textures.h"

namespace Frontend {

namespace {

// Inner margin of an input field's text, in reference pixels.
constexpr float FieldPadding = 24.0f;

// What stays the same for the whole walk. The members are references, so a Walk must not outlive
// the Collect call that owns the list and received the options.
struct Walk {
    const Letterbox& box;
    const Engine::Camera& camera;
    const CollectOptions& options;
    DrawList& items;
};

Engine::Color Faded(Engine::Color color, float alpha) { return color.WithAlpha(color.a * alpha); }

std::optional<PixelRect> Intersect(const std::optional<PixelRect>& clip, const PixelRect& area)
{
    // No clip means unlimited. Rects that do not meet give a zero-sized rect instead of nullopt,
    // which would lift the clipping: spans 0..100 and 150..200 give x 150 and width 0.
    if (!clip)
        return area;
    float x0 = std::max(clip->x, area.x);
    float y0 = std::max(clip->y, area.y);
    float x1 = std::min(clip->x + clip->w, area.x + area.w);
    float y1 = std::min(clip->y + clip->h, area.y + area.h);
    return PixelRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The axis-aligned box around a quad.
PixelRect Bounds(const Quad& quad)
{
    // Projects both sides onto the axes; the absolute values make the result independent of the
    // quadrant. A 100 by 50 quad turned by 90 degrees gives a box 50 wide and 100 high.
    const double radians = quad.angle * std::numbers::pi / 180.0;
    const auto c = static_cast<float>(std::abs(std::cos(radians)));
    const auto s = static_cast<float>(std::abs(std::sin(radians)));
    const float w = quad.width * c + quad.height * s;
    const float h = quad.width * s + quad.height * c;
    return {quad.centerX - w * 0.5f, quad.centerY - h * 0.5f, w, h};
}

float GroupAlpha(const Engine::GameObject& object)
{
    // Several enabled groups on one object multiply; without a group the result is 1, which leaves
    // the inherited opacity as it was.
    float alpha = 1.0f;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        auto* group = dynamic_cast<const Engine::UI::CanvasGroup*>(object.GetComponentAt(i));
        if (group && group->enabled())
            alpha *= group->alpha;
    }
    return alpha;
}

// Each Add* appends an item and returns it, or null when it would not show.
DrawItem* AddPicture(Walk& walk, const Quad& quad, const std::string& sprite, Engine::Color color, float alpha,
                     const std::optional<PixelRect>& clip)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Picture;
    item.quad = quad;
    item.color = Faded(color, alpha);
    item.clip = clip;
    item.sprite = sprite;
    // A sprite without a texture is still appended, with the item's default version.
    if (const auto* texture = Engine::Textures::Main().FindSprite(sprite))
        item.textureVersion = texture->version;
    if (item.color.a <= 0.0f)
        return nullptr;
    return &walk.items.emplace_back(std::move(item));
}

void AddImage(Walk& walk, const Engine::UI::Image& image, const Quad& quad, float alpha,
              const std::optional<PixelRect>& clip)
{
    DrawItem* item = AddPicture(walk, quad, image.sprite, image.color, alpha, clip);
    if (!item)
        return;
    // Changing the item after it was appended works because nothing else is appended in between.
    item->preserveAspect = image.preserveAspect;
    if (image.type == Engine::UI::ImageType::Filled)
        item->fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
}

void AddSprite(Walk& walk, const Engine::SpriteRenderer& sprite, Quad quad, float alpha,
               const std::optional<PixelRect>& clip)
{
    // Comparing with != acts as exclusive or: a flip on a quad that is already mirrored cancels
    // out.
    quad.mirrored = quad.mirrored != sprite.flipX;
    quad.flippedY = quad.flippedY != sprite.flipY;
    AddPicture(walk, quad, sprite.sprite, sprite.color, alpha, clip);
}

DrawItem* AddLabel(Walk& walk, const Engine::UI::Text& text, const std::string& shown, const Quad& quad,
                   float unitScale, Engine::Color color, float alpha, const std::optional<PixelRect>& clip)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Label;
    item.quad = quad;
    item.color = Faded(color, alpha);
    item.clip = clip;
    item.text = shown;
    item.rich = text.richText;
    item.bold = text.bold;
    // Font sizes are in local units, so they shrink with the rect: size 32 at a scale of 0.5
    // becomes 16 pixels. Labels that end up below one pixel are dropped.
    item.fontSize = static_cast<float>(text.fontSize) * unitScale;
    item.markupScale = unitScale;
    item.anchor = text.alignment;
    if (item.color.a <= 0.0f || item.fontSize < 1.0f || item.text.empty())
        return nullptr;
    return &walk.items.emplace_back(std::move(item));
}

void AddField(Walk& walk, const Engine::UI::InputField& field, const Engine::UI::Text* style, Quad quad,
              float unitScale, float alpha, const std::optional<PixelRect>& clip)
{
    // Built once, on first use, for fields that have no enabled label to take their style from.
    static const Engine::UI::Text defaults = [] {
        Engine::UI::Text text;
        text.alignment = Engine::UI::TextAnchor::MiddleLeft;
        return text;
    }();
    // A copy, so that switching rich text off does not alter the label in the scene.
    Engine::UI::Text look = style ? *style : defaults;
    look.richText = false; // typed text is shown as typed
    // Takes the padding off both sides while the centre stays put: at a scale of 0.5, a 400 pixel
    // field keeps 400 - 2 * 24 * 0.5 = 376 pixels for text.
    quad.width = std::max(0.0f, quad.width - 2.0f * FieldPadding * unitScale);
    // Focus is decided by object identity. The single space used below for an empty field matters:
    // AddLabel rejects empty text, and without an item there would be nothing to carry the caret.
    const bool editing = walk.options.focused == &field;
    // While editing an empty field the hint gives way to the caret; the
    // hint is the label's colour at half strength.
    std::string shown = field.text().empty() && editing ? std::string(" ") : field.DisplayText();
    Engine::Color color = field.text().empty() ? Faded(look.color, 0.5f) : look.color;
    if (shown.empty())
        return;
    // One line, cut at the field's inner edges.
    if (DrawItem* item = AddLabel(walk, look, shown, quad, unitScale, color, alpha, Intersect(clip, Bounds(quad)))) {
        item->caret = editing && walk.options.caretOn;
        item->singleLine = true;
        item->showEnd = editing;
    }
}

void DrawComponents(Walk& walk, const Engine::GameObject& object, const Quad& quad, float unitScale, float alpha,
                    const std::optional<PixelRect>& clip)
{
    // Text waits until the loop is done, so it lands above the object's pictures whatever the
    // component order. The first enabled field and the first enabled label win; further ones are
    // ignored.
    const Engine::UI::InputField* field = nullptr;
    const Engine::UI::Text* text = nullptr;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        const Engine::Component* component = object.GetComponentAt(i);
        if (!component->enabled())
            continue;
        if (auto* image = dynamic_cast<const Engine::UI::Image*>(component))
            AddImage(walk, *image, quad, alpha, clip);
        else if (auto* sprite = dynamic_cast<const Engine::SpriteRenderer*>(component))
            AddSprite(walk, *sprite, quad, alpha, clip);
        else if (auto* f = dynamic_cast<const Engine::UI::InputField*>(component))
            field = field ? field : f;
        else if (auto* t = dynamic_cast<const Engine::UI::Text*>(component))
            text = text ? text : t;
    }
    // A field shows its own text in the style of the label beside it.
    if (field)
        AddField(walk, *field, text, quad, unitScale, alpha, clip);
    else if (text)
        AddLabel(walk, *text, text->text, quad, unitScale, text->color, alpha, clip);
}

void Visit(Walk& walk, const Engine::GameObject& object, float alpha, std::optional<PixelRect> clip)
{
    // Returning here drops the whole subtree, not just this object.
    if (!object.activeInHierarchy() || object.IsMarkedForDestroy())
        return;
    // Opacity and clip are by-value parameters, so changes made here reach the descendants but not
    // the siblings.
    alpha *= GroupAlpha(object);
    float unitScale = 1.0f;
    const Quad quad = SceneCollector::Place(object.transform(), walk.camera, walk.box, &unitScale);
    if (alpha > 0.0f)
        DrawComponents(walk, object, quad, unitScale, alpha, clip);
    // Narrowed after the object's own components are drawn, so a scroll area clips its content but
    // not its own background. Nested areas intersect. A rotated area clips to its bounding box.
    const auto* scroll = object.GetComponent<Engine::UI::ScrollRect>();
    if (scroll && scroll->enabled())
        clip = Intersect(clip, Bounds(quad));
    for (size_t i = 0; i < object.childCount(); ++i)
        Visit(walk, *object.GetChild(i), alpha, clip);
}

} // namespace

Quad SceneCollector::Place(const Engine::RectTransform& transform, const Engine::Camera& camera, const Letterbox& box,
                           float* unitScale)
{
    // Working from projected corners takes in rotation, scale and flips from the transform and
    // camera together, without treating them separately.
    const auto corners = transform.GetWorldCorners();
    Engine::Vector2 p[4];
    for (size_t i = 0; i < 4; ++i)
        p[i] = box.ToDrawable(camera.WorldToScreenPoint(corners[i]).xy());
    // Corners: bottom-left, top-left, top-right, bottom-right.
    const Engine::Vector2 xAxis = p[3] - p[0];
    const Engine::Vector2 yAxis = p[0] - p[1]; // downwards on the screen
    Quad quad;
    quad.centerX = (p[0].x + p[2].x) * 0.5f;
    quad.centerY = (p[0].y + p[2].y) * 0.5f;
    quad.width = xAxis.magnitude();
    quad.height = yAxis.magnitude();
    // With y pointing down, an upright rect has a positive cross product: axes (100, 0) and (0,
    // 50) give 5000. A negative one means that one axis is reversed.
    const float cross = xAxis.x * yAxis.y - xAxis.y * yAxis.x;
    quad.mirrored = cross < 0.0f;
    // Turning the axis back keeps a plain mirror from also counting as a half turn: (-100, 0)
    // becomes (100, 0), angle 0. A vertical flip comes out as mirrored plus 180 degrees, which
    // looks the same.
    Engine::Vector2 direction = quad.mirrored ? -xAxis : xAxis;
    // A rect without width has no usable x axis, so the angle comes from the vertical one; with
    // neither, the quad's default angle stands.
    if (quad.width > 0.0f)
        quad.angle = static_cast<float>(std::atan2(direction.y, direction.x) * 180.0 / std::numbers::pi);
    else if (quad.height > 0.0f)
        quad.angle = static_cast<float>(std::atan2(-yAxis.x, yAxis.y) * 180.0 / std::numbers::pi);
    // A local height of 60 that covers 30 pixels gives 0.5. A rect without height cannot be
    // measured that way and falls back to the letterbox scale times the transform's own.
    if (unitScale) {
        const float localHeight = transform.size.y;
        *unitScale = localHeight > 0.0f ? quad.height / localHeight : box.scale() * std::abs(transform.lossyScale().y);
    }
    return quad;
}

Quad SceneCollector::PlaceOnScreen(const Engine::Rect& reference, const Letterbox& box)
{
    // The reference y axis points up, so the top edge is y + height: a rect at y 100 with height
    // 50 starts at 150.
    const Engine::Vector2 topLeft = box.ToDrawable({reference.x, reference.y + reference.height});
    Quad quad;
    quad.width = reference.width * box.scale();
    quad.height = reference.height * box.scale();
    quad.centerX = topLeft.x + quad.width * 0.5f;
    quad.centerY = topLeft.y + quad.height * 0.5f;
    return quad;
}

DrawList SceneCollector::Collect(const Letterbox& box, const CollectOptions& options)
{
    DrawList items;
    auto* runtime = Engine::Runtime::Current();
    const Engine::Camera* camera = runtime ? Engine::Camera::main() : nullptr;
    if (!camera)
        return items;
    Walk walk{box, *camera, options, items};
    // The outermost clip is the letterbox content, which keeps objects that reach past the screen
    // off the bars.
    const std::optional<PixelRect> screen = box.content();
    for (size_t i = 0; i < runtime->RootCount(); ++i) {
        if (const auto* root = runtime->Root(i))
            Visit(walk, *root, 1.0f, screen);
    }
    return items;
}

} // namespace Frontend
