#pragma once
// Turning a label's text into placed glyphs: UTF-8 decoding, the rich-text
// markup labels interpret (<b>, <i>, <color=...>, <size=N>, as
// Engine::UI::RichText recognises them), line breaks, word wrapping to the
// label's width and the nine alignments. Font access goes through
// TextMeasure, so layout is pure and testable. Any thread.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/ui/Text.h"

namespace Frontend {

// How a piece of text is drawn; `size` is the font's pixel size.
struct TextStyle {
    Engine::Color color;
    float size = 40.0f;
    bool bold = false;

    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::u32string text;
    TextStyle style;
};

// Font answers the layout needs, in pixels.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float Advance(char32_t codePoint, const TextStyle& style) = 0;
    // Extra advance between two neighbours of the same style (negative = closer).
    virtual float Kerning(char32_t left, char32_t right, const TextStyle& style) = 0;
    virtual float Ascent(const TextStyle& style) = 0;
    virtual float LineHeight(const TextStyle& style) = 0;
};

// One glyph at its pen position: `x` from the label's left edge, `top` the
// line's top from the label's top edge, `baseline` below that line top.
struct PlacedGlyph {
    char32_t codePoint = 0;
    TextStyle style;
    float x = 0.0f;
    float top = 0.0f;
    float baseline = 0.0f;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    float width = 0.0f;  // widest line
    float height = 0.0f; // all lines
};

// Code points of UTF-8 text; a malformed sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// `text` without its last code point (backspace).
std::string DropLastCodePoint(std::string_view text);

// The runs of `text` in `base` style; with `rich`, well-formed tags change
// the style and are not shown (sizes in tags are scaled by `sizeScale`).
std::vector<TextRun> ParseMarkup(std::string_view text, const TextStyle& base, bool rich, float sizeScale = 1.0f);

// Lays the runs out in a box `width` x `height` pixels: breaks at '\n',
// wraps at spaces (or inside a word longer than a line) when a line would be
// wider than `width`, then aligns lines and the block by `anchor`. Text
// taller than the box overflows it evenly around the anchor.
TextBlock LayOut(const std::vector<TextRun>& runs, float width, float height, Engine::UI::TextAnchor anchor,
                 TextMeasure& measure);

} // namespace Frontend
