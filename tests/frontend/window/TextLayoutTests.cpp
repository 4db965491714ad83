/*
 * Follows text through its three stages: UTF-8 bytes become code points, markup becomes runs that
 * each have one style, and LayOut() turns the runs into placed glyphs. Layout asks a TextMeasure
 * for its sizes, so a measure with simple fixed proportions stands in for real fonts and each
 * expected position can be worked out by hand.
 */
#include "frontend/window/TextLayout.h"

#include <gtest/gtest.h>

using namespace Frontend;
using Engine::UI::TextAnchor;

namespace {

// Every character is size/2 wide; lines are size high with the baseline at
// 0.8 of it; "AV" kerns by -size/10.
class FixedMeasure final : public TextMeasure {
public:
    float Advance(char32_t, const TextStyle& style) override { return style.size * 0.5f; }
    float Kerning(char32_t left, char32_t right, const TextStyle& style) override
    {
        // The order of the pair counts: "AV" at size 20 moves closer by 2 pixels, "VA" not at all.
        return left == U'A' && right == U'V' ? -style.size * 0.1f : 0.0f;
    }
    float Ascent(const TextStyle& style) override { return style.size * 0.8f; }
    float LineHeight(const TextStyle& style) override { return style.size; }
};

// Gives the characters that were placed, in block order. Spaces and newlines get no glyph, so "one
// two" comes back as "onetwo".
std::u32string Glyphs(const TextBlock& block)
{
    std::u32string out;
    for (const auto& g : block.glyphs)
        out.push_back(g.codePoint);
    return out;
}

// Adds an entry whenever the top changes from one glyph to the next, which relies on glyphs being
// stored line by line. An empty line has no glyph and is not counted: "a\n\nb" at size 20 gives 0
// and 40, two entries.
std::vector<float> LineTops(const TextBlock& block)
{
    std::vector<float> tops;
    for (const auto& g : block.glyphs) {
        if (tops.empty() || tops.back() != g.top)
            tops.push_back(g.top);
    }
    return tops;
}

} // namespace

TEST(TextLayout, DecodesUtf8AndReplacesMalformedSequences)
{
    // One character each of one, two, three and four bytes.
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xB9\xF0\x9F\x8E\xB2"), U"a\u00E9\u20B9\U0001F3B2");
    // A lone continuation byte, a cut sequence, an overlong '/' and a surrogate.
    EXPECT_EQ(DecodeUtf8("\x80"
                         "x"),
              U"\uFFFDx");
    // Each rejected byte gives its own replacement character and decoding goes on at the next
    // byte, so two bytes give two and the surrogate's three bytes give three.
    EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");
    // The last character is three bytes long and has to go as a whole, or broken UTF-8 would be
    // left.
    EXPECT_EQ(DropLastCodePoint("ab\xE2\x82\xB9"), "ab");
    EXPECT_EQ(DropLastCodePoint(""), "");
}

TEST(TextLayout, MarkupChangesTheStyleAndMalformedTagsStayText)
{
    TextStyle base{Engine::Color::White(), 40, false};
    // Gives five runs, because the plain spaces between the tags are runs 1 and 3. The factor 2
    // applies to sizes written in tags, not to the base style, so run 3 still equals the base with
    // size 40.
    auto runs = ParseMarkup("<b>5</b> <color=#ff000080>won</color> <size=30>x</size>", base, true, 2.0f);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, U"5");
    EXPECT_TRUE(runs[0].style.bold);
    EXPECT_EQ(runs[2].text, U"won");
    EXPECT_FLOAT_EQ(runs[2].style.color.r, 1.0f);
    EXPECT_FLOAT_EQ(runs[2].style.color.g, 0.0f);
    // Alpha 80 in hex is 128 / 255, about 0.502, hence the tolerance.
    EXPECT_NEAR(runs[2].style.color.a, 0.5f, 0.01f);
    EXPECT_EQ(runs[4].text, U"x");
    EXPECT_FLOAT_EQ(runs[4].style.size, 60.0f); // 30 reference pixels at 2 pixels each
    EXPECT_EQ(runs[3].style, base);

    // A stray '<', an unknown name, a tag without an end and a closing tag with a value each stay
    // in one run, with no character lost.
    for (const char* text : {"a <3 b", "x < y > z", "<bold>", "<color=red", "</size=3>"}) {
        auto plain = ParseMarkup(text, base, true);
        ASSERT_EQ(plain.size(), 1u) << text;
        EXPECT_EQ(plain[0].text, DecodeUtf8(text)) << text;
    }
    // Without rich text every tag is text.
    EXPECT_EQ(ParseMarkup("<b>5</b>", base, false)[0].text, U"<b>5</b>");
}

TEST(TextLayout, WrapsAtSpacesBreaksLongWordsAndHonoursNewlines)
{
    FixedMeasure measure;
    TextStyle style{Engine::Color::White(), 20, false}; // 10 px per character
    struct Case {
        const char* text;
        float width;
        std::u32string glyphs;
        size_t lines;
    };
    // The whole phrase takes 130 pixels and "one two" takes 70, so it fits in 75 but not in 50.
    // "three" is exactly 50 wide and still fits, so the limit is inclusive. The long word splits
    // into "abc", "def" and "gh".
    const Case cases[] = {
        {"one two three", 200, U"onetwothree", 1},
        {"one two three", 75, U"onetwothree", 2}, // "one two" | "three"
        {"one two three", 50, U"onetwothree", 3},
        {"abcdefgh", 30, U"abcdefgh", 3}, // a word wider than the line is cut
        {"a\n\nb", 200, U"ab", 2},        // the empty line takes its height
        {"wide", 0, U"wide", 1},          // no width: no wrapping
    };
    for (const auto& c : cases) {
        auto block = LayOut(ParseMarkup(c.text, style, false), c.width, 100, TextAnchor::UpperLeft, measure);
        EXPECT_EQ(Glyphs(block), c.glyphs) << c.text << " @" << c.width;
        EXPECT_EQ(LineTops(block).size(), c.lines) << c.text << " @" << c.width;
    }
    auto blank = LayOut(ParseMarkup("a\n\nb", style, false), 200, 100, TextAnchor::UpperLeft, measure);
    // Three lines of 20 pixels, the empty one included, so "b" starts at 40.
    EXPECT_FLOAT_EQ(blank.height, 60.0f);
    EXPECT_FLOAT_EQ(blank.glyphs.back().top, 40.0f);
}

TEST(TextLayout, AlignsLinesAndTheBlockByAnchor)
{
    FixedMeasure measure;
    TextStyle style{Engine::Color::White(), 20, false};
    auto runs = ParseMarkup("ab", style, false); // 20 x 20 px in a 100 x 60 box
    struct Case {
        TextAnchor anchor;
        float x, top;
    };
    // The box leaves 80 pixels free across and 40 down. Left and upper use none of it, centre and
    // middle half, right and lower all.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 40, 0},   {TextAnchor::UpperRight, 80, 0},
        {TextAnchor::MiddleLeft, 0, 20}, {TextAnchor::MiddleCenter, 40, 20}, {TextAnchor::LowerRight, 80, 40},
    };
    for (const auto& c : cases) {
        auto block = LayOut(runs, 100, 60, c.anchor, measure);
        ASSERT_EQ(block.glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(block.glyphs[0].x, c.x) << static_cast<int>(c.anchor);
        EXPECT_FLOAT_EQ(block.glyphs[0].top, c.top) << static_cast<int>(c.anchor);
        // The same for each anchor, so the baseline counts from the line's own top, not from the
        // box: 0.8 * 20 = 16.
        EXPECT_FLOAT_EQ(block.glyphs[0].baseline, 16.0f);
    }
    // Kerning moves the second letter of a kerned pair.
    auto kerned = LayOut(ParseMarkup("AV", style, false), 100, 60, TextAnchor::UpperLeft, measure);
    // "A" advances 10 pixels and the kerning takes back 2.
    EXPECT_FLOAT_EQ(kerned.glyphs[1].x, 8.0f);
}
