// The layout check's text estimate (tests/support/LayoutCheck.h) against the
// window's own fonts: at the reference size the estimate is never narrower
// or lower than what the window lays out, so a label the check passes fits
// in the window too.

#include <string>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "frontend/window/GlyphCache.h"
#include "frontend/window/TextLayout.h"
#include "frontend/window/WindowClient.h"
#include "support/LayoutCheck.h"

namespace {

using namespace Frontend;

TEST(LayoutEstimate, IsNeverNarrowerThanTheWindowsFonts)
{
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    {
        GlyphCache fonts(nullptr, FindFontDir());
        ASSERT_TRUE(fonts.Available());
        std::string ascii;
        for (char c = ' '; c <= '~'; ++c)
            ascii.push_back(c);
        const std::string texts[] = {ascii,
                                     "No winners yet",
                                     "Demo player",
                                     "Wait for the next round",
                                     "WWWWWWWWWW",
                                     "iiiiiiiiiil",
                                     "+ 12345 coins",
                                     "Betting closed",
                                     "AVATAR Type",
                                     "10K",
                                     "Top winners \u2022 \u20B9 1,000"};
        for (const std::string& text : texts) {
            for (float size : {18.0f, 24.0f, 26.0f, 28.0f, 30.0f, 33.0f, 36.0f, 44.0f, 52.0f, 64.0f, 80.0f, 110.0f}) {
                for (bool bold : {false, true}) {
                    const TextStyle style{Engine::Color::White(), size, bold};
                    const TextBlock block =
                        LayOut(ParseMarkup(text, style, false), 0.0f, 0.0f, Engine::UI::TextAnchor::UpperLeft, fonts);
                    EXPECT_GE(TestSupport::EstimateLineWidth(text, size), block.width)
                        << text << " at " << size << (bold ? " bold" : "");
                    EXPECT_GE(TestSupport::EstimateLineHeight(size), block.height) << text << " at " << size;
                }
            }
        }
    }
    TTF_Quit();
}

} // namespace
