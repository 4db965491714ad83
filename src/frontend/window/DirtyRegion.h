#pragma once
// What changed between two frames' draw lists, as a few pixel rectangles:
// the places (before and after) of every item that is not in both lists,
// and, where items kept their content but changed their order, the places
// of all of those. Drawing, clipped to these rectangles, every item of the
// new list that meets them (over a clear) on top of the last frame's pixels
// gives the pixels of the new list drawn whole: outside the rectangles no
// item changed, so no pixel did. Pure; any thread.

#include <functional>
#include <vector>

#include "frontend/window/DrawItem.h"
#include "frontend/window/Letterbox.h"

namespace Frontend {

class DirtyRegion {
public:
    // `beforeBounds` / `afterBounds` are the items' places in drawable
    // pixels, index for index. At most `maxRects` rectangles come back
    // (neighbours merged); none when nothing changed. One rectangle, the
    // whole `screen`, when the changes cover most of it anyway.
    static std::vector<PixelRect> Between(const DrawList& before, const std::vector<PixelRect>& beforeBounds,
                                          const DrawList& after, const std::vector<PixelRect>& afterBounds,
                                          const PixelRect& screen, size_t maxRects = 8);

    // Grows `regions` until no item that cannot be drawn clipped exactly
    // (`exact(i)` false) crosses the edge of one: such an item is drawn
    // whole or not at all. `bounds` are the items' places, index for index.
    static void Expand(std::vector<PixelRect>& regions, const std::vector<PixelRect>& bounds,
                       const std::function<bool(size_t)>& exact, const PixelRect& screen);

    // Rectangle helpers, in drawable pixels (empty = zero width or height).
    static bool Empty(const PixelRect& r) { return r.w <= 0.0f || r.h <= 0.0f; }
    static PixelRect Union(const PixelRect& a, const PixelRect& b);
    static PixelRect Intersection(const PixelRect& a, const PixelRect& b);
    static bool Meet(const PixelRect& a, const PixelRect& b) { return !Empty(Intersection(a, b)); }
    // The smallest rectangle of whole pixels holding `r`.
    static PixelRect Outward(const PixelRect& r);
};

} // namespace Frontend
