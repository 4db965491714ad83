#pragma once
// Draws a draw list with an SDL renderer: pictures from the texture cache,
// tinted and faded, turned and mirrored; labels laid out and drawn glyph by
// glyph from the glyph cache; clipping per item. Main thread; the caches
// and the renderer must outlive it.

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

private:
    void SetClip(const std::optional<PixelRect>& clip);
    void DrawPicture(const DrawItem& item);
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
};

} // namespace Frontend
