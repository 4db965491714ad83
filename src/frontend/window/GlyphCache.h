#pragma once
// Text in DejaVu Sans (regular and bold) through SDL2_ttf: fonts opened per
// pixel size, each glyph rendered once into a white texture that drawing
// tints, so changing numbers (the countdown, the balance) upload nothing
// once their digits were seen. Sizes are rounded to steps and glyphs scaled
// by the rest, so a label that grows and shrinks does not render anew each
// frame. Unused glyphs are released after a while. Main thread; TTF_Init
// must have run and the renderer must outlive the cache.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "frontend/window/SdlHandles.h"
#include "frontend/window/TextLayout.h"

namespace Frontend {

class GlyphCache final : public TextMeasure {
public:
    // A rendered glyph: its texture and where it sits relative to the pen
    // position and the line's ascent line, in pixels of the requested size.
    struct Glyph {
        SDL_Texture* texture = nullptr;
        float width = 0.0f;
        float height = 0.0f;
        float offsetX = 0.0f;
    };

    GlyphCache(SDL_Renderer* renderer, const std::filesystem::path& fontDir);
    ~GlyphCache() override;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // False when the font files could not be read (text is then not drawn).
    bool Available() const { return !regular.empty() && !bold.empty(); }

    // The glyph for `codePoint` in `style`; no texture for blanks or when
    // the font is missing.
    Glyph Get(char32_t codePoint, const TextStyle& style);

    // ---- TextMeasure.
    float Advance(char32_t codePoint, const TextStyle& style) override;
    float Kerning(char32_t left, char32_t right, const TextStyle& style) override;
    float Ascent(const TextStyle& style) override;
    float LineHeight(const TextStyle& style) override;

    // Call once per drawn frame: releases glyphs not drawn for a while.
    void EndFrame();
    // Drops every texture (the renderer lost them); fonts stay.
    void Clear();
    // Glyph textures created since the cache began.
    uint64_t uploads() const { return uploadCount; }

    // The pixel size a font is opened at for a requested size.
    static int QuantizeSize(float pixels);

private:
    struct GlyphEntry {
        TextureHandle texture;
        int width = 0;
        int height = 0;
        int offsetX = 0;
        uint64_t lastUsed = 0;
    };
    struct Metrics {
        int advance = 0;
        int minX = 0;
    };
    using FontKey = std::pair<bool, int>;
    using GlyphKey = std::tuple<bool, int, char32_t>;

    TTF_Font* Font(const TextStyle& style);
    float Scale(const TextStyle& style) const;
    const Metrics& MetricsOf(char32_t codePoint, const TextStyle& style);

    SDL_Renderer* renderer = nullptr;
    std::string regular; // font files, read once
    std::string bold;
    std::map<FontKey, FontHandle> fonts;
    std::map<GlyphKey, Metrics> metrics;
    std::map<GlyphKey, GlyphEntry> glyphs;
    uint64_t frame = 0;
    uint64_t uploadCount = 0;
};

} // namespace Frontend
