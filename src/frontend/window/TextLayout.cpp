/*
 * Turns marked-up UTF-8 into positioned glyphs in two stages. ParseMarkup decodes the text and
 * keeps a stack of styles, producing runs of equally styled characters; LayOut breaks those runs
 * into lines, measures them, and then places the glyphs by the anchor. Font metrics come solely
 * from the TextMeasure passed in. During layout, characters point at the styles inside the runs,
 * so the runs must stay unchanged until LayOut returns; the glyphs it hands back are built from
 * the styles themselves. DecodeUtf8 and DropLastCodePoint are independent helpers for plain text.
 */
#include "frontend/window/TextLayout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace Frontend {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// ---- UTF-8 -------------------------------------------------------------------

size_t SequenceLength(unsigned char lead)
{
    // Zero marks a byte that cannot start a sequence: continuation bytes, C0 and C1, which could
    // only begin overlong forms, and F5 upwards, which would pass the Unicode range.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Decodes one sequence at text[at]; `length` gets the bytes taken (at least 1).
char32_t DecodeOne(std::string_view text, size_t at, size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t need = SequenceLength(lead);
    // Set before the checks so that a failure consumes just one byte and decoding resumes at the
    // next. A cut-off E2 82 therefore yields two replacement characters, and a valid character
    // after a bad byte is not swallowed.
    length = 1;
    if (need == 1)
        return lead;
    if (need == 0 || at + need > text.size())
        return Replacement;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
    char32_t value = lead & (0x7Fu >> need);
    for (size_t i = 1; i < need; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u)
            return Replacement;
        value = (value << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are refused.
    static constexpr std::array<char32_t, 5> minimum = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by sequence length. E0 80 80 decodes to 0, below the 0x800 that three
    // bytes require, and is refused.
    if (value < minimum[need] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return Replacement;
    length = need;
    return value;
}

// ---- Markup ------------------------------------------------------------------

bool IsLower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z';
}

// Name and value are views into the markup, which must outlive the tag. The length covers both
// angle brackets, so the caller can skip the tag by adding it.
struct Tag {
    std::string_view name;
    std::string_view value;
    bool closing = false;
    size_t length = 0;
};

bool IsKnownTag(std::string_view name)
{
    // "material" and "quad" are recognised so that they vanish from the text, though ApplyTag
    // changes no style for them.
    return name == "b" || name == "i" || name == "size" || name == "color" || name == "material" || name == "quad";
}

bool TakesValue(std::string_view name) { return name != "b" && name != "i"; }

// The well-formed tag at markup[at] ('<'), recognised exactly as the label
// model strips tags, or nothing.
std::optional<Tag> ReadTag(std::string_view markup, size_t at)
{
    // Nothing is consumed on failure; the caller then shows the '<' as an ordinary character. For
    // "<size=40>" the name is "size", the value "40" and the length 9.
    Tag tag;
    size_t i = at + 1;
    tag.closing = i < markup.size() && markup[i] == '/';
    if (tag.closing)
        ++i;
    const size_t nameStart = i;
    while (i < markup.size() && IsLower(markup[i]))
        ++i;
    tag.name = markup.substr(nameStart, i - nameStart);
    // The name is the whole run of lower-case letters, so "<bold>" is not taken for "b". Markup
    // that ends right after the name is no tag either.
    if (!IsKnownTag(tag.name) || i >= markup.size())
        return std::nullopt;
    // Any known name may stand without a value, so a bare "<size>" is accepted too.
    if (markup[i] == '>') {
        tag.length = i + 1 - at;
        return tag;
    }
    if (tag.closing || markup[i] != '=' || !TakesValue(tag.name))
        return std::nullopt;
    const size_t valueStart = i + 1;
    for (++i; i < markup.size(); ++i) {
        // A second '<' before the '>' rejects this tag, which gives the inner one its own chance:
        // in "<color=red<b>" the first part stays text and "<b>" takes effect.
        if (markup[i] == '<')
            return std::nullopt;
        if (markup[i] == '>') {
            tag.value = markup.substr(valueStart, i - valueStart);
            tag.length = i + 1 - at;
            return tag;
        }
    }
    return std::nullopt;
}

std::optional<unsigned> HexDigit(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10u;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10u;
    return std::nullopt;
}

std::optional<Engine::Color> HexColor(std::string_view hex)
{
    // Three or six digits leave alpha at 1; four or eight include it.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8)
        return std::nullopt;
    const bool shortForm = hex.size() <= 4;
    std::array<float, 4> channels = {1.0f, 1.0f, 1.0f, 1.0f};
    const size_t count = shortForm ? hex.size() : hex.size() / 2;
    for (size_t c = 0; c < count; ++c) {
        // In the short form both reads hit the same digit, which doubles it: "f80" means ff, 88,
        // 00, and the middle channel is 8 * 16 + 8 = 136 of 255.
        auto high = HexDigit(hex[shortForm ? c : 2 * c]);
        auto low = HexDigit(hex[shortForm ? c : 2 * c + 1]);
        if (!high || !low)
            return std::nullopt;
        channels[c] = static_cast<float>(*high * 16u + *low) / 255.0f;
    }
    return Engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Engine::Color> NamedColor(std::string_view name)
{
    struct Named {
        std::string_view name;
        Engine::Color color;
    };
    static constexpr std::array<Named, 14> names = {{
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.65f, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"brown", {0.65f, 0.16f, 0.16f, 1}},
    }};
    // The comparison is exact, so "Red" is not found and the text keeps its enclosing colour.
    for (const auto& entry : names) {
        if (entry.name == name)
            return entry.color;
    }
    return std::nullopt;
}

std::optional<Engine::Color> ParseColor(std::string_view value)
{
    // Quotes come off only as a matching pair; the length check keeps a lone quote from counting
    // as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#')
        return HexColor(value.substr(1));
    return NamedColor(value);
}

std::optional<float> ParseSize(std::string_view value)
{
    int size = 0;
    // The number must fill the whole value, so "40px" is refused, as is an empty value. The limits
    // keep out zero, negative and huge sizes.
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    if (error != std::errc() || end != value.data() + value.size() || size <= 0 || size > 1000)
        return std::nullopt;
    return static_cast<float>(size);
}

// Applies one tag to the style stack; the base style stays at the bottom.
void ApplyTag(const Tag& tag, std::vector<TextStyle>& stack, float sizeScale)
{
    // Each opening tag pushes one entry, even when it changes nothing, so a closing tag can simply
    // pop one. Surplus closing tags stop at the base style, which keeps back() valid for the
    // callers.
    if (tag.closing) {
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // Starting from the enclosing style lets nested tags add up: "<b><size=40>" at a scale of 0.5
    // gives bold at size 20. An unreadable colour or size keeps the inherited one.
    TextStyle next = stack.back();
    if (tag.name == "b") {
        next.bold = true;
    } else if (tag.name == "color") {
        next.color = ParseColor(tag.value).value_or(next.color);
    } else if (tag.name == "size") {
        if (auto size = ParseSize(tag.value))
            next.size = *size * sizeScale;
    }
    stack.push_back(next);
}

void Append(std::vector<TextRun>& runs, char32_t codePoint, const TextStyle& style)
{
    // Merging equal neighbours means that adjacent runs differ in style and that a run holds at
    // least one character. The line code builds on both.
    if (runs.empty() || !(runs.back().style == style))
        runs.push_back({{}, style});
    runs.back().text.push_back(codePoint);
}

// ---- Lines -------------------------------------------------------------------

struct Item {
    // A character on a line. The style is borrowed from its run, so comparing two style pointers
    // tells whether two characters share a run.
    char32_t codePoint = 0;
    const TextStyle* style = nullptr;
};

struct Line {
    std::vector<Item> items;
    const TextStyle* style = nullptr; // for an empty line's height
};

float PairAdvance(const Item* left, const Item& item, TextMeasure& measure)
{
    float advance = measure.Advance(item.codePoint, *item.style);
    // Kerning applies within one run; across a change of style the pair is set without it.
    if (left && left->style == item.style)
        advance += measure.Kerning(left->codePoint, item.codePoint, *item.style);
    return advance;
}

float Width(const std::vector<Item>& items, TextMeasure& measure)
{
    float width = 0.0f;
    for (size_t i = 0; i < items.size(); ++i)
        width += PairAdvance(i > 0 ? &items[i - 1] : nullptr, items[i], measure);
    return width;
}

void TrimTrailingSpaces(std::vector<Item>& items)
{
    // Tabs need no test here, because ParseMarkup has already turned them into spaces.
    while (!items.empty() && items.back().codePoint == U' ')
        items.pop_back();
}

// Greedy wrapping: a line ends at '\n', or at its last space (else before
// the character) when the next character would pass `width`.
std::vector<Line> BreakLines(const std::vector<TextRun>& runs, float width, TextMeasure& measure)
{
    // Starts with one line, so lines.back() is valid throughout; lineWidth is the width of that
    // last line.
    std::vector<Line> lines(1);
    float lineWidth = 0.0f;
    for (const auto& run : runs) {
        for (char32_t c : run.text) {
            Line& line = lines.back();
            // Only the first line starts without a style; the others receive one when they are
            // created.
            line.style = line.style ? line.style : &run.style;
            if (c == U'\n') {
                // The break itself is not stored. The new line takes this run's style, which gives
                // it a height even if it stays empty.
                lines.push_back({{}, &run.style});
                lineWidth = 0.0f;
                continue;
            }
            Item item{c, &run.style};
            float advance = PairAdvance(line.items.empty() ? nullptr : &line.items.back(), item, measure);
            // A width of zero or less turns wrapping off. An empty line accepts whatever comes, so
            // a very narrow box still makes progress. Spaces may overhang, since they are trimmed
            // later.
            if (width > 0.0f && !line.items.empty() && c != U' ' && lineWidth + advance > width) {
                auto space = std::find_if(line.items.rbegin(), line.items.rend(),
                                          [](const Item& i) { return i.codePoint == U' '; });
                std::vector<Item> rest;
                if (space != line.items.rend()) {
                    // With characters 10 wide and a limit of 45, "aa bb" overflows at the second
                    // b: the line keeps "aa", the space is dropped, and the first b moves down to
                    // be joined by the second.
                    auto cut = space.base(); // just past the space
                    rest.assign(cut, line.items.end());
                    line.items.erase(cut - 1, line.items.end());
                }
                TrimTrailingSpaces(line.items);
                // Growing the vector may move the lines, so the reference taken above must not be
                // used from here on.
                lines.push_back({std::move(rest), &run.style});
                lineWidth = Width(lines.back().items, measure);
                const auto& next = lines.back().items;
                // The left neighbour is a different one now, or gone, so the kerning has to be
                // worked out again.
                advance = PairAdvance(next.empty() ? nullptr : &next.back(), item, measure);
            }
            lines.back().items.push_back(item);
            lineWidth += advance;
        }
    }
    return lines;
}

float HorizontalShare(Engine::UI::TextAnchor anchor)
{
    // The share of the spare width that goes to the left of a line; the centred anchors fall to
    // the default.
    switch (anchor) {
    case Engine::UI::TextAnchor::UpperLeft:
    case Engine::UI::TextAnchor::MiddleLeft:
    case Engine::UI::TextAnchor::LowerLeft: return 0.0f;
    case Engine::UI::TextAnchor::UpperRight:
    case Engine::UI::TextAnchor::MiddleRight:
    case Engine::UI::TextAnchor::LowerRight: return 1.0f;
    default: return 0.5f;
    }
}

float VerticalShare(Engine::UI::TextAnchor anchor)
{
    // The same idea for the spare height above the block, with the middle anchors in the default.
    switch (anchor) {
    case Engine::UI::TextAnchor::UpperLeft:
    case Engine::UI::TextAnchor::UpperCenter:
    case Engine::UI::TextAnchor::UpperRight: return 0.0f;
    case Engine::UI::TextAnchor::LowerLeft:
    case Engine::UI::TextAnchor::LowerCenter:
    case Engine::UI::TextAnchor::LowerRight: return 1.0f;
    default: return 0.5f;
    }
}

} // namespace

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        out.push_back(DecodeOne(text, i, length));
        i += length;
    }
    return out;
}

std::string DropLastCodePoint(std::string_view text)
{
    size_t end = text.size();
    while (end > 0) {
        --end;
        // Steps back over continuation bytes to the lead byte and cuts there, so a multi-byte
        // character goes as a whole. Empty text stays empty.
        if ((static_cast<unsigned char>(text[end]) & 0xC0u) != 0x80u)
            break;
    }
    return std::string(text.substr(0, end));
}

std::vector<TextRun> ParseMarkup(std::string_view text, const TextStyle& base, bool rich, float sizeScale)
{
    std::vector<TextRun> runs;
    // The base is used as given; sizeScale applies to sizes from tags alone, so the base size must
    // already be in the target unit.
    std::vector<TextStyle> stack{base};
    for (size_t i = 0; i < text.size();) {
        if (rich && text[i] == '<') {
            if (auto tag = ReadTag(text, i)) {
                ApplyTag(*tag, stack, sizeScale);
                i += tag->length;
                continue;
            }
        }
        size_t length = 1;
        char32_t c = DecodeOne(text, i, length);
        i += length;
        // Dropping carriage returns makes a Windows line ending count as one break. The style is
        // the one on top of the stack at this moment.
        if (c != U'\r')
            Append(runs, c == U'\t' ? U' ' : c, stack.back());
    }
    return runs;
}

TextBlock LayOut(const std::vector<TextRun>& runs, float width, float height, Engine::UI::TextAnchor anchor,
                 TextMeasure& measure)
{
    TextBlock block;
    if (runs.empty())
        return block;
    auto lines = BreakLines(runs, width, measure);

    std::vector<float> lineWidths;
    // The first pass only measures, because the vertical anchor needs the total height before a
    // glyph can be placed. Trimming comes first so that trailing spaces do not shift right-aligned
    // or centred lines.
    for (auto& line : lines) {
        TrimTrailingSpaces(line.items);
        float lineHeight = line.items.empty() ? measure.LineHeight(*line.style) : 0.0f;
        for (const auto& item : line.items)
            lineHeight = std::max(lineHeight, measure.LineHeight(*item.style));
        block.height += lineHeight;
        lineWidths.push_back(Width(line.items, measure));
        block.width = std::max(block.width, lineWidths.back());
    }

    // A block 60 high in a box of 100 starts at 0, 20 or 40. One that is too tall gets a negative
    // start unless anchored at the top; in the middle it overhangs both ends equally.
    float top = (height - block.height) * VerticalShare(anchor);
    for (size_t l = 0; l < lines.size(); ++l) {
        const auto& items = lines[l].items;
        // The largest ascent on the line is given to its glyphs, so that mixed sizes can share a
        // baseline.
        float ascent = items.empty() ? measure.Ascent(*lines[l].style) : 0.0f;
        float lineHeight = items.empty() ? measure.LineHeight(*lines[l].style) : 0.0f;
        for (const auto& item : items) {
            ascent = std::max(ascent, measure.Ascent(*item.style));
            lineHeight = std::max(lineHeight, measure.LineHeight(*item.style));
        }
        // A line of 120 in a width of 200 starts at 0, 40 or 80. With a width of 0, a centred line
        // starts at -60 and so sits around the origin.
        float pen = (width - lineWidths[l]) * HorizontalShare(anchor);
        for (size_t i = 0; i < items.size(); ++i) {
            // This must follow the same kerning rule as PairAdvance, or the glyphs would not fill
            // the width that the line was aligned with.
            pen += i > 0 && items[i - 1].style == items[i].style
                       ? measure.Kerning(items[i - 1].codePoint, items[i].codePoint, *items[i].style)
                       : 0.0f;
            // Spaces produce no glyph but still move the pen.
            if (items[i].codePoint != U' ')
                block.glyphs.push_back({items[i].codePoint, *items[i].style, pen, top, ascent});
            pen += measure.Advance(items[i].codePoint, *items[i].style);
        }
        top += lineHeight;
    }
    return block;
}

} // namespace Frontend
