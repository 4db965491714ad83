// Redrawing only what changed: the rectangles DirtyRegion finds for pairs
// of draw lists, and, drawn with the software renderer into pictures in
// memory, that a frame redrawn in those rectangles over the last one has
// exactly the pixels of the same frame drawn whole.

#include "frontend/window/DirtyRegion.h"

#include <functional>
#include <memory>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "frontend/window/GlyphCache.h"
#include "frontend/window/ItemRenderer.h"
#include "frontend/window/TextureCache.h"
#include "frontend/window/WindowClient.h"

using namespace Frontend;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
const PixelRect kScreen{0, 0, kWidth, kHeight};

// x and y are the centre, not the corner: Box(270, 480, 540, 960) covers the whole screen, from
// 0,0 to 540,960.
DrawItem Box(float x, float y, float w, float h, Engine::Color color, float angle = 0.0f, std::string sprite = {})
{
    DrawItem item;
    item.quad = Quad{x, y, w, h, angle};
    item.color = color;
    item.sprite = std::move(sprite);
    return item;
}

// Centred like Box, always white and bold, so that tests vary only place, text and size.
DrawItem Label(float x, float y, float w, float h, std::string text, float size = 40.0f)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Label;
    item.quad = Quad{x, y, w, h};
    item.color = Engine::Color::White();
    item.text = std::move(text);
    item.fontSize = size;
    item.bold = true;
    return item;
}

// Bounds as the plain rectangles of the items, for the pure cases.
std::vector<PixelRect> Rects(const DrawList& items)
{
    std::vector<PixelRect> rects;
    for (const auto& item : items)
        rects.push_back({item.quad.centerX - item.quad.width / 2, item.quad.centerY - item.quad.height / 2,
                         item.quad.width, item.quad.height});
    return rects;
}

// Runs the comparison with plain rectangles, which needs no renderer. Each list of bounds must
// match its draw list index by index.
std::vector<PixelRect> Between(const DrawList& before, const DrawList& after, size_t maxRects = 8)
{
    return DirtyRegion::Between(before, Rects(before), after, Rects(after), kScreen, maxRects);
}

TEST(DirtyRegion, FindsThePlacesOfWhatChangedAndNothingElse)
{
    const auto red = Engine::Color{1, 0, 0, 1};
    const auto blue = Engine::Color{0, 0, 1, 1};
    // Item 0 fills the screen and lies under the rest. The other three don't touch each other, so
    // the rectangle of each can be told apart in the results.
    const DrawList base = {Box(270, 480, 540, 960, blue), Box(100, 100, 40, 40, red), Box(400, 800, 20, 20, red),
                           Box(270, 480, 100, 100, red)};
    auto with = [&](size_t index, DrawItem item) {
        DrawList changed = base;
        changed[index] = std::move(item);
        return changed;
    };
    DrawList added = base;
    // Items after the new one move up an index but look the same, so only the new item's rectangle
    // may be reported.
    added.insert(added.begin() + 2, Box(300, 300, 10, 10, red));
    DrawList removed = base;
    removed.erase(removed.begin() + 1);
    DrawList swapped = base;
    // The item between the two is reported as well. It hasn't changed itself, but it was drawn
    // above item 1 and below item 3, and now it is the other way round.
    std::swap(swapped[1], swapped[3]);
    // Each row holds a changed list and the rectangles expected for it. In the first move the box
    // spans 80 to 120 in x before and 90 to 130 after; the two overlap and join to 80 to 130,
    // which gives {80, 80, 50, 40}.
    const struct {
        const char* what;
        DrawList after;
        std::vector<PixelRect> rects;
    } rows[] = {
        {"nothing", base, {}},
        {"a colour", with(2, Box(400, 800, 20, 20, blue)), {{390, 790, 20, 20}}},
        {"a move: both places", with(1, Box(110, 100, 40, 40, red)), {{80, 80, 50, 40}}},
        {"far apart moves stay apart",
         [&] {
             DrawList two = with(1, Box(100, 110, 40, 40, red));
             two[2] = Box(400, 810, 20, 20, red);
             return two;
         }(),
         {{80, 80, 40, 50}, {390, 790, 20, 30}}},
        {"an item added", added, {{295, 295, 10, 10}}},
        {"an item removed", removed, {{80, 80, 40, 40}}},
        {"two items swapped", swapped, {{80, 80, 40, 40}, {390, 790, 20, 20}, {220, 430, 100, 100}}},
        {"the background", with(0, Box(270, 480, 540, 960, red)), {{0, 0, kWidth, kHeight}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto rects = Between(base, row.after);
        auto expected = row.rects;
        // The order in which rectangles are returned doesn't matter, so both lists are sorted by x
        // and then y before they are compared.
        auto order = [](const PixelRect& a, const PixelRect& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); };
        std::sort(rects.begin(), rects.end(), order);
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(rects, expected);
    }
}

TEST(DirtyRegion, ManyChangesMergeIntoFewRectanglesOrTheWholeScreen)
{
    DrawList before;
    DrawList after;
    // Thirty boxes of 8 by 8 along a diagonal, 17 apart in x and 31 in y. None overlap, so they
    // are thirty separate changes that have to fit into four rectangles.
    for (int i = 0; i < 30; ++i) {
        before.push_back(Box(15.0f + 17.0f * static_cast<float>(i), 15.0f + 31.0f * static_cast<float>(i), 8, 8,
                             Engine::Color::White()));
        after.push_back(before.back());
        after.back().color.a = 0.5f;
    }
    const auto few = Between(before, after, 4);
    EXPECT_LE(few.size(), 4u);
    // Every change is inside one of them.
    for (const auto& bound : Rects(after)) {
        bool inside = false;
        // The intersection equals the bound only if the bound lies wholly inside the rectangle, so
        // a change that is cut in two doesn't count as covered.
        for (const auto& rect : few)
            inside = inside || DirtyRegion::Intersection(rect, bound) == bound;
        EXPECT_TRUE(inside);
    }
    DrawList big = before;
    // At 300 by 300 the boxes overlap and reach past the edges: the first one, centred on 15,
    // starts at -135. The result must be the screen itself, cut off at its borders.
    for (auto& item : big)
        item.quad.width = item.quad.height = 300;
    EXPECT_EQ(Between(before, big), (std::vector<PixelRect>{{0, 0, kWidth, kHeight}}));
}

// A picture in memory drawn by its own software renderer and caches.
struct Canvas {
    // Built in order of need: the renderer draws into the surface, both caches use the renderer,
    // and the item renderer uses both caches.
    Canvas()
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        textures = std::make_unique<TextureCache>(renderer, std::string(ZOREL_SOURCE_DIR) + "/assets");
        glyphs = std::make_unique<GlyphCache>(renderer, FindFontDir());
        drawer = std::make_unique<ItemRenderer>(renderer, *textures, *glyphs);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~Canvas()
    {
        // Released by hand and in reverse order. Left to themselves, these members would be
        // destroyed only after this body, when the renderer they were built with is already gone.
        drawer.reset();
        glyphs.reset();
        textures.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A copy would free the same surface and renderer a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The area each item takes up according to the item renderer, at the same index as the item.
    // Unlike Rects, this is what the drawing tests hand to DirtyRegion.
    std::vector<PixelRect> Bounds(const DrawList& items)
    {
        std::vector<PixelRect> bounds;
        for (const auto& item : items)
            bounds.push_back(drawer->Bounds(item));
        return bounds;
    }
    // As the window does it: each region cleared to the bar colour, then
    // the items that meet it.
    void Redraw(const DrawList& items, const std::vector<PixelRect>& bounds, const std::vector<PixelRect>& regions)
    {
        for (const auto& region : regions) {
            // The casts drop fractions, so regions need to lie on whole pixels. One from 10.5 to
            // 15.5 would become 10 to 15 and miss its last half pixel.
            const SDL_Rect area{static_cast<int>(region.x), static_cast<int>(region.y), static_cast<int>(region.w),
                                static_cast<int>(region.h)};
            // Keeps an item that reaches beyond the region from being drawn on pixels that weren't
            // cleared. A translucent item would otherwise be blended there a second time over its
            // own old picture.
            SDL_RenderSetClipRect(renderer, &area);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, 18, 12, 24, 255);
            SDL_RenderFillRect(renderer, &area);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            drawer->Render(items, bounds, region);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        // The frame ends once for both caches, after the last region, since several regions still
        // belong to the same frame.
        textures->EndFrame();
        glyphs->EndFrame();
    }
    std::vector<uint8_t> Pixels() const
    {
        const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
        // pitch is the length of a row in bytes, at least 540 * 4 = 2160, and includes any
        // padding.
        return std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(surface->pitch) * kHeight);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<GlyphCache> glyphs;
    std::unique_ptr<ItemRenderer> drawer;
};

// Keeps SDL_ttf running for the whole test. The canvases are local to the test body, so they and
// their glyph caches are gone before TearDown calls TTF_Quit.
class DirtyRegionDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
    void TearDown() override { TTF_Quit(); }
};

// Plays a series of frames on two canvases. One keeps its picture and redraws only the changed
// regions; the other draws each frame whole. After each step both must hold the same bytes.
TEST_F(DirtyRegionDrawing, AFrameRedrawnWhereItChangedHasThePixelsOfTheFrameDrawnWhole)
{
    const Engine::Color red{1, 0, 0, 1};
    const Engine::Color green{0, 0.8f, 0.2f, 0.7f};
    DrawItem clipped = Box(270, 700, 300, 80, green);
    // The box spans 120 to 420 in x and 660 to 740 in y; the clip leaves 200 to 300 of its width
    // and its full height, so 100 by 80 pixels show.
    clipped.clip = PixelRect{200, 660, 100, 200};
    // The steps below address these items by index: 2 is the turned bar, 3 the number, 4 the
    // balance, 5 the carrot and 6 the clipped box. Adding an item in the middle would shift them.
    const DrawList first = {
        Box(270, 480, 540, 960, Engine::Color::White(), 0, "background"),
        Box(270, 420, 400, 400, Engine::Color::White(), 0, "wheel_ring"),
        Box(270, 420, 30, 180, red, 20.0f),
        Label(270, 120, 200, 80, "29"),
        Label(270, 860, 300, 60, "Balance 10000", 32),
        Box(120, 560, 90, 90, Engine::Color::White(), 0, "carrot"),
        clipped,
    };
    // Frame by frame, as a round goes on.
    std::vector<std::function<void(DrawList&)>> steps = {
        [](DrawList& l) { l[3].text = "28"; },
        [](DrawList& l) { l[2].quad.angle = 65.0f; },
        [](DrawList& l) { l[5].quad.centerX = 180; },
        [&](DrawList& l) {
            // A translucent layer over much of the picture. What lies under it has to be drawn
            // again too, or the layer would be blended with the wrong pixels. It becomes item 7.
            l.push_back(Box(270, 480, 520, 300, Engine::Color{0, 0, 0, 0.6f}));
        },
        [](DrawList& l) { l.push_back(Label(270, 480, 480, 120, "You won <b>+ 350</b> coins, well played!", 36)); },
        [](DrawList& l) {
            // Only the clip changes, while place, size and colour stay. The visible part grows
            // from 200 to 300 to 150 to 410 in x, so a comparison that ignored clips would miss
            // it.
            l[6].clip = PixelRect{150, 650, 260, 100};
        },
        [](DrawList& l) { std::swap(l[5], l[6]); },
        [](DrawList& l) { l.erase(l.begin() + 7, l.end()); },
        [](DrawList& l) {
            // Two labels far apart change in the same frame.
            l[4].text = "Balance 9990";
            l[3].text = "27";
        },
    };
    // Each canvas has a renderer and caches of its own, so nothing cached while drawing regions
    // can influence the frame drawn whole.
    Canvas incremental;
    Canvas whole;
    DrawList last = first;
    auto lastBounds = incremental.Bounds(last);
    // There is no earlier frame to build on, so the first one is drawn over the full screen.
    incremental.Redraw(last, lastBounds, {kScreen});
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        DrawList next = last;
        // The steps add up: each one changes a copy of the frame before it, and last stays
        // untouched for the comparison.
        steps[i](next);
        const auto bounds = incremental.Bounds(next);
        auto regions = DirtyRegion::Between(last, lastBounds, next, bounds, kScreen);
        // Expand changes the regions in place and must run before drawing. Its callback gets an
        // index into next, the same index that bounds uses, and tells whether that item can be
        // clipped exactly.
        DirtyRegion::Expand(
            regions, bounds, [&](size_t k) { return incremental.drawer->ClipExact(next[k]); }, kScreen);
        // Each step changes something visible. With no regions the old picture would simply stay.
        EXPECT_FALSE(regions.empty());
        incremental.Redraw(next, bounds, regions);
        whole.Redraw(next, whole.Bounds(next), {kScreen});
        EXPECT_TRUE(incremental.Pixels() == whole.Pixels());
        // Small changes stay small.
        if (i < 3) {
            // The first three steps change a number, turn the bar and move the carrot. Their
            // regions together must stay under a fifth of the screen, 0.2 * 540 * 960 = 103680
            // pixels, or redrawing in parts would gain little.
            float area = 0;
            for (const auto& r : regions)
                area += r.w * r.h;
            EXPECT_LT(area, 0.2f * kWidth * kHeight);
        }
        last = std::move(next);
        // Moves on together with last, because the next comparison reads both by the same index.
        lastBounds = bounds;
    }
}

} // namespace
