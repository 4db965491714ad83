/*
 * Compares two draw lists and works out which parts of the screen must be drawn again. Between
 * skips the items both lists share at their start and end, pairs the rest by content through a
 * hash, and gathers the places of whatever found no partner. Those places are rounded to whole
 * pixels and merged, or replaced by the whole screen once they cover enough of it. Expand takes
 * such rectangles and enlarges them around items that must not be cut.
 */
#include "frontend/window/DirtyRegion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>

namespace Frontend {

namespace {

// Past this share of the screen, one rectangle of everything costs no more
// to draw than the pieces.
constexpr float kWholeScreenShare = 0.6f;

void Mix(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

size_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Equal items hash equal; what most often tells items apart is enough.
size_t HashOf(const DrawItem& item)
{
    // Fields left out here, such as the clip or the font size, only make different items share a
    // hash; Between compares whole items before it pairs them.
    size_t seed = static_cast<size_t>(item.kind);
    Mix(seed, Bits(item.quad.centerX));
    Mix(seed, Bits(item.quad.centerY));
    Mix(seed, Bits(item.quad.width));
    Mix(seed, Bits(item.quad.height));
    Mix(seed, Bits(item.quad.angle));
    Mix(seed, Bits(item.color.a));
    Mix(seed, std::hash<std::string>{}(item.sprite));
    Mix(seed, std::hash<std::string>{}(item.text));
    return seed;
}

float Area(const PixelRect& r) { return DirtyRegion::Empty(r) ? 0.0f : r.w * r.h; }

void Add(std::vector<PixelRect>& rects, const PixelRect& r, const PixelRect& screen)
{
    const PixelRect on = DirtyRegion::Intersection(r, screen);
    if (!DirtyRegion::Empty(on))
        rects.push_back(on);
}

// Merges rectangles that overlap, then the pairs that grow least, until at
// most `maxRects` are left.
void Merge(std::vector<PixelRect>& rects, size_t maxRects)
{
    // The scan starts over after each merge, because the larger rectangle may now overlap one
    // already passed. Every merge removes a rectangle, so this ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                if (DirtyRegion::Meet(rects[i], rects[j])) {
                    rects[i] = DirtyRegion::Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    // Growth is the area the union adds beyond the two: 10x10 squares at x 0 and x 20 on one row
    // give 300 - 200 = 100. A limit of 0 counts as 1.
    while (rects.size() > std::max<size_t>(1, maxRects)) {
        size_t bestI = 0;
        size_t bestJ = 1;
        float bestGrowth = std::numeric_limits<float>::max();
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const float growth = Area(DirtyRegion::Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        rects[bestI] = DirtyRegion::Union(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

} // namespace

void DirtyRegion::Expand(std::vector<PixelRect>& regions, const std::vector<PixelRect>& bounds,
                         const std::function<bool(size_t)>& exact, const PixelRect& screen)
{
    // Each answer once: asking may make a texture.
    std::vector<int8_t> known(bounds.size(), -1);
    auto isExact = [&](size_t i) {
        if (known[i] < 0)
            known[i] = exact(i) ? 1 : 0;
        return known[i] == 1;
    };
    const PixelRect whole = Outward(screen);
    // Growing a region can push its edge into another item, so passes repeat until one changes
    // nothing. A region from 0 to 10 that takes in an item from 5 to 25 may now cut one from 20 to
    // 40.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto& region : regions) {
            for (size_t i = 0; i < bounds.size(); ++i) {
                const PixelRect inside = Intersection(bounds[i], region);
                // An item passes when it misses the region or when all of it that is on screen is
                // already inside. The exact test comes last, so it is asked only for items that
                // cross an edge.
                if (Empty(inside) || inside == Intersection(bounds[i], whole) || isExact(i))
                    continue;
                region = Intersection(Outward(Union(region, bounds[i])), whole);
                grew = true;
            }
        }
        // Merge erases from the vector, so it has to wait until the loop over it ends.
        if (grew)
            Merge(regions, regions.size());
    }
}

PixelRect DirtyRegion::Union(const PixelRect& a, const PixelRect& b)
{
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w);
    const float y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect DirtyRegion::Intersection(const PixelRect& a, const PixelRect& b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w);
    const float y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect DirtyRegion::Outward(const PixelRect& r)
{
    const float x0 = std::floor(r.x);
    const float y0 = std::floor(r.y);
    // The width comes from the rounded edges: x 1.9 and width 2.2 end at 4.1, so the result runs
    // from 1 to 5 and is 4 wide, where rounding 2.2 up would give 3.
    return {x0, y0, std::ceil(r.x + r.w) - x0, std::ceil(r.y + r.h) - y0};
}

std::vector<PixelRect> DirtyRegion::Between(const DrawList& before, const std::vector<PixelRect>& beforeBounds,
                                            const DrawList& after, const std::vector<PixelRect>& afterBounds,
                                            const PixelRect& screen, size_t maxRects)
{
    // The common beginning and end hold the same items in the same order.
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    size_t tail = 0;
    // The end stops at the shared beginning so that no item counts twice: with A A before and A
    // after, the beginning takes one A and the second old A is left over as removed.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const size_t beforeEnd = before.size() - tail;
    const size_t afterEnd = after.size() - tail;

    // In between, an item of the new list that the old one also has keeps
    // its pixels, as long as such items keep their order.
    std::unordered_multimap<size_t, size_t> waiting;
    for (size_t i = head; i < beforeEnd; ++i)
        waiting.emplace(HashOf(before[i]), i);
    std::vector<bool> kept(before.size(), false);
    std::vector<PixelRect> rects;
    size_t lastKept = 0;
    bool reordered = false;
    bool anyKept = false;
    for (size_t j = head; j < afterEnd; ++j) {
        auto [first, last] = waiting.equal_range(HashOf(after[j]));
        auto match = last;
        for (auto it = first; it != last; ++it) {
            // Among equal items the earliest old one is taken, so repeated items pair in order and
            // do not look reordered.
            if (before[it->second] == after[j] && (match == last || it->second < match->second))
                match = it;
        }
        if (match == last) {
            Add(rects, afterBounds[j], screen);
            continue;
        }
        // Old A B and new B A pair with old places 1 and 0; the step back marks a change of order.
        reordered = reordered || (anyKept && match->second < lastKept);
        lastKept = match->second;
        anyKept = true;
        kept[match->second] = true;
        waiting.erase(match);
    }
    for (size_t i = head; i < beforeEnd; ++i) {
        if (!kept[i])
            Add(rects, beforeBounds[i], screen);
    }
    if (reordered) {
        for (size_t i = head; i < beforeEnd; ++i)
            Add(rects, beforeBounds[i], screen);
        for (size_t j = head; j < afterEnd; ++j)
            Add(rects, afterBounds[j], screen);
    }
    // Rounding comes before merging because it can create overlaps: 0 to 1.5 and 1.7 to 3 become 0
    // to 2 and 1 to 3, which share a pixel column.
    for (auto& rect : rects)
        rect = Intersection(Outward(rect), Outward(screen));
    Merge(rects, maxRects);
    float area = 0.0f;
    for (const auto& rect : rects)
        area += Area(rect);
    if (area >= kWholeScreenShare * Area(screen))
        return {Outward(screen)};
    return rects;
}

} // namespace Frontend
