#pragma once
// Draws a draw list with an SDL renderer: pictures from the texture cache,
// tinted and faded, turned and mirrored; labels laid out and drawn glyph by
// glyph from the glyph cache; clipping per item. Main thread; the caches
// and the renderer must outlive it.

#include <vector>

#include "frontend/window/DrawItem.h"
#include "frontend/window/SdlHandles.h"

namespace Frontend {

class TextureCache;
class GlyphCache;

class ItemRenderer {
public:
    ItemRenderer(SDL_Renderer* renderer, TextureCache& textures, GlyphCache& glyphs);

    // Draws `items` in order over what the target holds; leaves no clip set.
    void Render(const DrawList& items);
    // Draws, in order, the items whose `bounds` (index for index) meet
    // `region`, clipped to it; leaves no clip set.
    void Render(const DrawList& items, const std::vector<PixelRect>& bounds, const PixelRect& region);
    // Every pixel `item` may touch, in drawable pixels: its turned rectangle,
    // for a label also the lines that overflow it, a pixel of filtering
    // around, within its clip.
    PixelRect Bounds(const DrawItem& item);
    // True when drawing `item` clipped gives, inside the clip, the same
    // pixels as drawing it whole. Always so with an accelerated renderer;
    // SDL's software renderer samples a scaled picture from where the clip
    // starts, so there only plain rectangles and pictures drawn one to one
    // are.
    bool ClipExact(const DrawItem& item);

private:
    void Draw(const DrawItem& item, const std::optional<PixelRect>& clip);
    void SetClip(const std::optional<PixelRect>& clip);
    void DrawPicture(const DrawItem& item);
    // The picture's drawn size: the quad, fitted to the picture's aspect
    // when it keeps it.
    Engine::Vector2 PictureSize(const DrawItem& item);
    void DrawLabel(const DrawItem& item);
    // Draws `texture` (its `source` part, all when null) on the rectangle
    // whose centre is `center`, turned by `angle` degrees.
    void Blit(SDL_Texture* texture, const SDL_Rect* source, Engine::Vector2 center, float width, float height,
              float angle, SDL_RendererFlip flip, Engine::Color color);

    SDL_Renderer* renderer = nullptr;
    TextureCache& textures;
    GlyphCache& glyphs;
    std::optional<PixelRect> currentClip;
    bool clipSet = false;
    bool software = false;
};

} // namespace Frontend
