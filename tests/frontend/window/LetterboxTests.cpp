#include "frontend/window/Letterbox.h"

#include <gtest/gtest.h>

using Frontend::Letterbox;
using Frontend::PixelRect;

TEST(Letterbox, FitsThePortraitScreenWholeAndCentred)
{
    struct Case {
        float width, height;
        PixelRect content;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},             // same shape: no bars
        {1920, 1080, {656.25f, 0, 607.5f, 1080}}, // landscape: bars at the sides
        {1080, 2400, {0, 240, 1080, 1920}},       // taller phone: bars above and below
        {0, 0, {0.21875f, 0, 0.5625f, 1}},        // nothing to draw on counts as one pixel
    };
    for (const auto& c : cases) {
        Letterbox box(1080, 1920, c.width, c.height);
        EXPECT_NEAR(box.content().x, c.content.x, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(box.content().y, c.content.y, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(box.content().w, c.content.w, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(box.content().h, c.content.h, 0.01) << c.width << "x" << c.height;
    }
}

TEST(Letterbox, ConvertsBetweenBottomLeftReferenceAndTopLeftPixels)
{
    Letterbox box(1080, 1920, 1920, 1080);
    // The reference origin is the content's bottom-left pixel corner.
    auto origin = box.ToDrawable({0, 0});
    EXPECT_NEAR(origin.x, 656.25f, 0.01);
    EXPECT_NEAR(origin.y, 1080.0f, 0.01);
    auto top = box.ToDrawable({1080, 1920});
    EXPECT_NEAR(top.x, 1263.75f, 0.01);
    EXPECT_NEAR(top.y, 0.0f, 0.01);
    for (Engine::Vector2 p : {Engine::Vector2{540, 960}, Engine::Vector2{10, 1900}, Engine::Vector2{1079, 3}}) {
        auto back = box.ToReference(box.ToDrawable(p));
        EXPECT_NEAR(back.x, p.x, 0.01);
        EXPECT_NEAR(back.y, p.y, 0.01);
    }
    EXPECT_TRUE(box.Covers({960, 540}));
    EXPECT_FALSE(box.Covers({100, 540}));  // on the left bar
    EXPECT_FALSE(box.Covers({1500, 540})); // on the right bar
}
