/*
 * Paints a draw list in order, so later items cover earlier ones. Each item passes through Draw,
 * which sets the clip and hands it to the picture or the label path; apart from plain fills and
 * texel-exact copies, both end in Blit. Bounds and ClipExact draw nothing: they tell beforehand
 * where an item lands and whether a partial redraw of it can match a full one, so they have to
 * follow the drawing code when it changes. The last clip sent to SDL is remembered between items,
 * and tint and opacity are set anew before each copy.
 */
#include "frontend/window/ItemRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "frontend/window/DirtyRegion.h"
#include "frontend/window/GlyphCache.h"
#include "frontend/window/TextLayout.h"
#include "frontend/window/TextureCache.h"

namespace Frontend {

namespace {

Uint8 Channel(float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// `local` (from the quad's centre, y down) turned by `angle` degrees
// clockwise, as SDL turns what it draws.
Engine::Vector2 Turn(Engine::Vector2 local, float angle)
{
    if (angle == 0.0f)
        return local;
    const double radians = angle * std::numbers::pi / 180.0;
    const auto c = static_cast<float>(std::cos(radians));
    const auto s = static_cast<float>(std::sin(radians));
    // With y pointing down this matrix turns clockwise: (1, 0) at 90 degrees becomes (0, 1), from
    // right of the centre to below it.
    return {local.x * c - local.y * s, local.x * s + local.y * c};
}

float HorizontalShare(Engine::UI::TextAnchor anchor)
{
    // Anchors count along rows of three, so the remainder is the column and the quotient the row.
    // Value 5 is column 2 of row 1: a horizontal share of 1.0 and a vertical share of 0.5.
    const auto index = static_cast<int>(anchor) % 3;
    return static_cast<float>(index) * 0.5f;
}

float VerticalShare(Engine::UI::TextAnchor anchor)
{
    const auto index = static_cast<int>(anchor) / 3;
    return static_cast<float>(index) * 0.5f;
}

// A field's text on one line: laid out without wrapping and, when wider
// than the box, moved so that its start shows, or its end while the player
// types there (the caret stays in view). The box's clip cuts the rest.
TextBlock OneLine(const std::vector<TextRun>& runs, TextBlock wrapped, float width, float height, const DrawItem& item,
                  TextMeasure& measure)
{
    constexpr float Unbounded = 1.0e7f;
    // Rounds the anchor down to the first column of its row (5 becomes 3), which keeps the
    // vertical placement but aligns left. Centring or right-aligning in the unbounded width would
    // push the glyphs millions of pixels away.
    const Engine::UI::TextAnchor row = static_cast<Engine::UI::TextAnchor>(static_cast<int>(item.anchor) / 3 * 3);
    TextBlock line = LayOut(runs, Unbounded, height, row, measure);
    // A line that fits keeps the caller's layout, which was aligned with the item's real anchor in
    // the real width.
    if (line.width <= width)
        return wrapped;
    const float caretRoom = item.showEnd ? std::max(2.0f, item.fontSize * 0.07f) * 2.0f : 0.0f;
    const float shift = item.showEnd ? width - line.width - caretRoom : 0.0f;
    for (auto& placed : line.glyphs)
        placed.x += shift;
    return line;
}

} // namespace

ItemRenderer::ItemRenderer(SDL_Renderer* target, TextureCache& textureCache, GlyphCache& glyphCache)
    : renderer(target), textures(textureCache), glyphs(glyphCache)
{
    SDL_RendererInfo info{};
    // "software" is the name SDL gives its own software renderer. If the query fails, the flag
    // stays false and ClipExact answers as for an accelerated one.
    software = SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string_view(info.name) == "software";
}

void ItemRenderer::Render(const DrawList& items)
{
    for (const auto& item : items)
        Draw(item, item.clip);
    SetClip(std::nullopt);
}

void ItemRenderer::Render(const DrawList& items, const std::vector<PixelRect>& bounds, const PixelRect& region)
{
    // Stops at the shorter of the two lists, so an item without bounds is not drawn.
    for (size_t i = 0; i < items.size() && i < bounds.size(); ++i) {
        if (!DirtyRegion::Meet(bounds[i], region))
            continue;
        const DrawItem& item = items[i];
        // The region becomes the clip even for an item that has none, so nothing is painted
        // outside it. An empty intersection is dropped in Draw.
        Draw(item, item.clip ? DirtyRegion::Intersection(*item.clip, region) : region);
    }
    SetClip(std::nullopt);
}

void ItemRenderer::Draw(const DrawItem& item, const std::optional<PixelRect>& clip)
{
    if (clip && (clip->w <= 0.0f || clip->h <= 0.0f))
        return;
    SetClip(clip);
    if (item.kind == DrawItem::Kind::Picture)
        DrawPicture(item);
    else
        DrawLabel(item);
}

// Collects the extent in unturned coordinates about the centre, then turns that box and encloses
// the result. For a label this runs the full markup and layout work.
PixelRect ItemRenderer::Bounds(const DrawItem& item)
{
    const float halfW = item.quad.width * 0.5f;
    const float halfH = item.quad.height * 0.5f;
    // The item's own rectangle, from its centre, y down.
    float left = -halfW;
    float right = halfW;
    float top = -halfH;
    float bottom = halfH;
    // Without usable glyphs DrawLabel draws nothing, so the plain quad is enough.
    if (item.kind == DrawItem::Kind::Label && glyphs.Available()) {
        // Lines taller than the box overflow it; glyphs may lean past their
        // advance. The caret stands after the last one.
        TextStyle base{item.color, item.fontSize, item.bold};
        const TextBlock block = LayOut(ParseMarkup(item.text, base, item.rich, item.markupScale), item.quad.width,
                                       item.quad.height, item.anchor, glyphs);
        for (const auto& placed : block.glyphs) {
            // At size 20 this allows 6 pixels on either side of a glyph's advance.
            const float pad = placed.style.size * 0.3f;
            left = std::min(left, -halfW + placed.x - pad);
            right = std::max(right, -halfW + placed.x + glyphs.Advance(placed.codePoint, placed.style) + pad);
            top = std::min(top, -halfH + placed.top);
            bottom = std::max(bottom, -halfH + placed.top + glyphs.LineHeight(placed.style));
        }
        if (item.caret) {
            // The caret's place is not worked out here; the box grows on all sides by more than a
            // line height instead.
            const float pad = glyphs.LineHeight(base) + item.fontSize;
            left -= pad;
            right += pad;
            top -= pad;
            bottom += pad;
        }
    }
    // Turned about the centre: the box of its four corners.
    float x0 = std::numeric_limits<float>::max();
    float y0 = x0;
    // The extremes start inverted so that the first corner replaces them all. It has to be
    // lowest(), since min() of a float is the smallest positive value.
    float x1 = std::numeric_limits<float>::lowest();
    float y1 = x1;
    for (const Engine::Vector2 corner : {Engine::Vector2{left, top}, Engine::Vector2{right, top},
                                         Engine::Vector2{left, bottom}, Engine::Vector2{right, bottom}}) {
        // A 100 by 40 box turned by 90 degrees has its corners at x -20 and 20, y -50 and 50, so
        // it comes out 40 by 100.
        const Engine::Vector2 p = Turn(corner, item.quad.angle);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Filtering and rounding reach a pixel or so past the edges.
    constexpr float kSpill = 2.0f;
    PixelRect box{item.quad.centerX + x0 - kSpill, item.quad.centerY + y0 - kSpill, x1 - x0 + 2 * kSpill,
                  y1 - y0 + 2 * kSpill};
    return item.clip ? DirtyRegion::Intersection(box, *item.clip) : box;
}

void ItemRenderer::SetClip(const std::optional<PixelRect>& clip)
{
    // `clipSet` tells "no clip was set by us" from "nothing set yet": both have an empty
    // `currentClip`, and without the flag the first request for no clip would be skipped. The
    // shortcut relies on nothing else changing this renderer's clip between calls.
    if (clipSet && clip == currentClip)
        return;
    currentClip = clip;
    clipSet = true;
    if (!clip) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    // Rounds outwards so that partly covered pixels stay inside. The far edge is rounded itself,
    // not the width: x 10.4 with w 5.2 ends at 15.6 and gives 10 to 16, six pixels.
    const int x0 = static_cast<int>(std::floor(clip->x));
    const int y0 = static_cast<int>(std::floor(clip->y));
    const int x1 = static_cast<int>(std::ceil(clip->x + clip->w));
    const int y1 = static_cast<int>(std::ceil(clip->y + clip->h));
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer, &rect);
}

void ItemRenderer::Blit(SDL_Texture* texture, const SDL_Rect* source, Engine::Vector2 center, float width, float height,
                        float angle, SDL_RendererFlip flip, Engine::Color color)
{
    if (!texture || width <= 0.0f || height <= 0.0f)
        return;
    // Tint and opacity are stored in the texture, which other items may share, so they are set for
    // each copy; otherwise the previous item's colour would remain.
    SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(texture, Channel(color.a));
    SDL_FRect target{center.x - width * 0.5f, center.y - height * 0.5f, width, height};
    // The null pivot in the turned copy means the target's own centre. Callers therefore pass a
    // centre already turned about the item's centre, and this call only turns the texture in
    // place.
    if (angle == 0.0f && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer, texture, source, &target);
    else
        SDL_RenderCopyExF(renderer, texture, source, &target, angle, nullptr, flip);
}

Engine::Vector2 ItemRenderer::PictureSize(const DrawItem& item)
{
    float width = item.quad.width;
    float height = item.quad.height;
    if (item.preserveAspect && !item.sprite.empty()) {
        const float aspect = textures.Aspect(item.sprite);
        // Without a positive aspect the quad is used as it is; the height test also keeps the
        // division below from dividing by zero.
        if (aspect > 0.0f && height > 0.0f) {
            // Only the side that is too long shrinks. A 200 by 100 quad becomes 100 by 100 for
            // aspect 1, and 200 by 50 for aspect 4.
            if (width / height > aspect)
                width = height * aspect;
            else
                height = width / aspect;
        }
    }
    return {width, height};
}

bool ItemRenderer::ClipExact(const DrawItem& item)
{
    if (!software)
        return true;
    if (item.kind == DrawItem::Kind::Label)
        return item.text.empty();
    // An upright plain rectangle goes through the fill in DrawPicture; a turned one is a stretched
    // texture.
    if (item.sprite.empty())
        return item.quad.angle == 0.0f;
    if (item.quad.angle != 0.0f || item.fill < 1.0f)
        return false;
    const Engine::Vector2 size = PictureSize(item);
    // Same size and rounding as in DrawPicture, so the texture asked about is the one that would
    // be drawn. If the two drift apart, the answer no longer describes the drawing.
    const int w = static_cast<int>(std::lround(size.x));
    const int h = static_cast<int>(std::lround(size.y));
    SDL_Texture* texture = textures.Sprite(item.sprite, w, h);
    int textureWidth = 0;
    int textureHeight = 0;
    // A texture that is absent or cannot be queried counts as not exact.
    return texture && SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight) == 0 &&
           textureWidth == w && textureHeight == h;
}

void ItemRenderer::DrawPicture(const DrawItem& item)
{
    const Engine::Vector2 size = PictureSize(item);
    const float width = size.x;
    const float height = size.y;
    if (item.sprite.empty() && item.quad.angle == 0.0f) {
        // An upright plain rectangle is a fill: exact edges and clipping.
        const float shown = width * item.fill;
        // A mirrored bar is anchored at its right edge: width 100 with fill 0.3 shows 30 pixels,
        // starting 70 further right.
        const float left = item.quad.centerX - width * 0.5f + (item.quad.mirrored ? width - shown : 0.0f);
        SDL_FRect rect{left, item.quad.centerY - height * 0.5f, shown, height};
        // SDL's draw colour ignores alpha unless blending is on, and this mode is separate from
        // the textures' own.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b),
                               Channel(item.color.a));
        SDL_RenderFillRectF(renderer, &rect);
        return;
    }
    // A plain rectangle gets here only when turned; SDL's rectangle fill cannot turn, so a white
    // texture is tinted instead.
    SDL_Texture* texture = item.sprite.empty() ? textures.White()
                                               : textures.Sprite(item.sprite, static_cast<int>(std::lround(width)),
                                                                 static_cast<int>(std::lround(height)));
    if (!texture)
        return;
    int flip = SDL_FLIP_NONE;
    if (item.quad.mirrored)
        flip |= SDL_FLIP_HORIZONTAL;
    if (item.quad.flippedY)
        flip |= SDL_FLIP_VERTICAL;
    Engine::Vector2 center{item.quad.centerX, item.quad.centerY};
    if (item.fill >= 1.0f) {
        int textureWidth = 0;
        int textureHeight = 0;
        // The cache is asked for a size but may return another one, so the real size decides
        // whether a direct copy is possible.
        SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
        const bool oneToOne = textureWidth == static_cast<int>(std::lround(width)) &&
                              textureHeight == static_cast<int>(std::lround(height));
        if (oneToOne && item.quad.angle == 0.0f) {
            // On whole pixels, texel for pixel: no filtering blur, no scaling.
            SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
            SDL_SetTextureAlphaMod(texture, Channel(item.color.a));
            // Rounds the corner, not the centre: centre 50.3 with 21 texels starts at 39.8, so at
            // pixel 40. The size comes from the texture, which keeps the copy free of scaling.
            const SDL_Rect target{static_cast<int>(std::lround(center.x - static_cast<float>(textureWidth) * 0.5f)),
                                  static_cast<int>(std::lround(center.y - static_cast<float>(textureHeight) * 0.5f)),
                                  textureWidth, textureHeight};
            if (flip == SDL_FLIP_NONE)
                SDL_RenderCopy(renderer, texture, nullptr, &target);
            else
                SDL_RenderCopyEx(renderer, texture, nullptr, &target, 0.0, nullptr,
                                 static_cast<SDL_RendererFlip>(flip));
            return;
        }
        Blit(texture, nullptr, center, width, height, item.quad.angle, static_cast<SDL_RendererFlip>(flip), item.color);
        return;
    }
    // A filled image shows its left part, growing to the right.
    int textureWidth = 0;
    int textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    SDL_Rect source{0, 0, static_cast<int>(std::lround(static_cast<float>(textureWidth) * item.fill)), textureHeight};
    // A fill of zero, or one so small that it rounds to no texel column, draws nothing.
    if (source.w <= 0)
        return;
    const float shown = width * item.fill;
    // Moves the centre so that the shown strip keeps its outer edge in place. Width 100 with fill
    // 0.25 shows 25 and shifts by -37.5, or by +37.5 when mirrored.
    const float shift = (shown - width) * 0.5f * (item.quad.mirrored ? -1.0f : 1.0f);
    // The shift runs along the picture's own axis, so it has to turn with the picture or the strip
    // would leave it.
    Engine::Vector2 offset = Turn({shift, 0.0f}, item.quad.angle);
    Blit(texture, &source, center + offset, shown, height, item.quad.angle, static_cast<SDL_RendererFlip>(flip),
         item.color);
}

void ItemRenderer::DrawLabel(const DrawItem& item)
{
    if (!glyphs.Available())
        return;
    TextStyle base{item.color, item.fontSize, item.bold};
    auto runs = ParseMarkup(item.text, base, item.rich, item.markupScale);
    const float width = item.quad.width;
    const float height = item.quad.height;
    TextBlock block = LayOut(runs, width, height, item.anchor, glyphs);
    // Needs the wrapped layout as well, because OneLine returns it when the text fits.
    if (item.singleLine)
        block = OneLine(runs, block, width, height, item, glyphs);
    const Engine::Vector2 center{item.quad.centerX, item.quad.centerY};
    const Engine::Vector2 topLeft{-width * 0.5f, -height * 0.5f};
    for (const auto& placed : block.glyphs) {
        const GlyphCache::Glyph glyph = glyphs.Get(placed.codePoint, placed.style);
        // A glyph without a texture leaves its gap, since the positions were settled in the
        // layout.
        if (!glyph.texture)
            continue;
        const float left = topLeft.x + placed.x + glyph.offsetX;
        // Hangs the glyph from the baseline: with baseline 40 and ascent 30 it starts 10 below the
        // line's top. Sizes with different ascents thus rest on the same baseline.
        const float top = topLeft.y + placed.top + placed.baseline - glyphs.Ascent(placed.style);
        const Engine::Vector2 local{left + glyph.width * 0.5f, top + glyph.height * 0.5f};
        // The glyph's centre is turned about the label's centre and the glyph by the same angle
        // about itself, so the label turns as one rigid piece.
        Blit(glyph.texture, nullptr, center + Turn(local, item.quad.angle), glyph.width, glyph.height, item.quad.angle,
             SDL_FLIP_NONE, placed.style.color);
    }
    if (!item.caret)
        return;
    // The caret stands after the last character, or where text would start.
    const float lineHeight = glyphs.LineHeight(base);
    // With no glyphs the anchor alone places it: a 200 by 60 box, line height 20 and a
    // middle-centre anchor give (100, 20).
    Engine::Vector2 caret{width * HorizontalShare(item.anchor), (height - lineHeight) * VerticalShare(item.anchor)};
    if (!block.glyphs.empty()) {
        const auto& last = block.glyphs.back();
        caret = {last.x + glyphs.Advance(last.codePoint, last.style), last.top};
    }
    // The same thickness as in OneLine, which reserves twice this much; change both together.
    const float caretWidth = std::max(2.0f, item.fontSize * 0.07f);
    // This is the caret's centre, so adding a full thickness leaves half of one as a gap after the
    // text.
    const Engine::Vector2 local{topLeft.x + caret.x + caretWidth, topLeft.y + caret.y + lineHeight * 0.5f};
    // The alpha floor keeps the caret visible on faded text: 0.3 is raised to 0.8.
    Blit(textures.White(), nullptr, center + Turn(local, item.quad.angle), caretWidth, lineHeight * 0.85f,
         item.quad.angle, SDL_FLIP_NONE, item.color.WithAlpha(std::max(item.color.a, 0.8f)));
}

} // namespace Frontend
