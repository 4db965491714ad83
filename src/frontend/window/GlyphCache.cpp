/*
 * Measures and renders single glyphs and keeps the results for reuse. A requested size is rounded
 * to a font size; fonts, metrics and textures are stored under that size, and Scale brings their
 * numbers back to the size asked for. The measuring methods and Get open fonts on demand through
 * Font. Get also stamps each glyph with the current frame, which EndFrame advances and uses to
 * drop glyphs not asked for lately.
 */
#include "frontend/window/GlyphCache.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace Frontend {

namespace {

constexpr uint64_t KeepFrames = 900;
constexpr uint64_t SweepEvery = 120;
constexpr int MaxFontSize = 400;

std::string ReadFont(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (in)
        content << in.rdbuf();
    if (content.str().empty())
        Engine::Log::Line("Cannot read the font " + path.string() + "; text is not drawn");
    return content.str();
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\n' || c == 0x00A0; }

} // namespace

GlyphCache::GlyphCache(SDL_Renderer* target, const std::filesystem::path& fontDir)
    : renderer(target), regular(ReadFont(fontDir / "DejaVuSans.ttf")), bold(ReadFont(fontDir / "DejaVuSans-Bold.ttf"))
{}

GlyphCache::~GlyphCache()
{
    // Glyph textures go before the fonts they came from.
    glyphs.clear();
    fonts.clear();
}

int GlyphCache::QuantizeSize(float pixels)
{
    // The size is held between 4 and 400, and the steps widen as it grows: 51 falls under the step
    // of 2 and becomes 52, 131 falls under the step of 8 and becomes 128.
    int size = std::clamp(static_cast<int>(std::lround(pixels)), 4, MaxFontSize);
    int step = size <= 32 ? 1 : size <= 64 ? 2 : size <= 128 ? 4 : 8;
    return (size + step / 2) / step * step;
}

float GlyphCache::Scale(const TextStyle& style) const
{
    // A size of 51 uses the font at 52 and scales by 51/52; 800 uses 400 and scales by 2. Growth
    // stops at 1600.
    return std::clamp(style.size, 1.0f, static_cast<float>(MaxFontSize) * 4.0f) /
           static_cast<float>(QuantizeSize(style.size));
}

TTF_Font* GlyphCache::Font(const TextStyle& style)
{
    if (!Available())
        return nullptr;
    FontKey key{style.bold, QuantizeSize(style.size)};
    if (auto found = fonts.find(key); found != fonts.end())
        return found->second.get();
    const std::string& bytes = style.bold ? bold : regular;
    // The stream reads these bytes in place, so the strings must stay unchanged while a font is
    // open. The 1 passed below hands the stream to the font, which closes it.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    FontHandle font(stream ? TTF_OpenFontRW(stream, 1, key.second) : nullptr);
    if (!font) {
        Engine::Log::Line(std::string("Cannot open the font: ") + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
    return fonts.emplace(key, std::move(font)).first->second.get();
}

const GlyphCache::Metrics& GlyphCache::MetricsOf(char32_t codePoint, const TextStyle& style)
{
    GlyphKey key{style.bold, QuantizeSize(style.size), codePoint};
    if (auto found = metrics.find(key); found != metrics.end())
        return found->second;
    Metrics m;
    if (TTF_Font* font = Font(style)) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, codePoint, &minX, &maxX, &minY, &maxY, &advance) == 0)
            m = {advance, minX};
    }
    // A failed lookup is stored as zeros. The reference stays valid when later entries are added,
    // because map nodes do not move.
    return metrics.emplace(key, m).first->second;
}

float GlyphCache::Advance(char32_t codePoint, const TextStyle& style)
{
    return static_cast<float>(MetricsOf(codePoint, style).advance) * Scale(style);
}

float GlyphCache::Kerning(char32_t left, char32_t right, const TextStyle& style)
{
    TTF_Font* font = Font(style);
    if (!font)
        return 0.0f;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, left, right)) * Scale(style);
}

float GlyphCache::Ascent(const TextStyle& style)
{
    TTF_Font* font = Font(style);
    return font ? static_cast<float>(TTF_FontAscent(font)) * Scale(style) : style.size;
}

float GlyphCache::LineHeight(const TextStyle& style)
{
    TTF_Font* font = Font(style);
    return font ? static_cast<float>(TTF_FontLineSkip(font)) * Scale(style) : style.size * 1.2f;
}

// The texture still belongs to the cache; EndFrame or Clear may destroy it, so ask again each
// frame instead of keeping it.
GlyphCache::Glyph GlyphCache::Get(char32_t codePoint, const TextStyle& style)
{
    if (IsBlank(codePoint))
        return {};
    const float scale = Scale(style);
    GlyphKey key{style.bold, QuantizeSize(style.size), codePoint};
    auto found = glyphs.find(key);
    if (found == glyphs.end()) {
        TTF_Font* font = Font(style);
        if (!font)
            return {};
        GlyphEntry entry;
        SurfaceHandle surface(TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255}));
        if (surface) {
            entry.texture.reset(SDL_CreateTextureFromSurface(renderer, surface.get()));
            entry.width = surface->w;
            entry.height = surface->h;
            // Only a negative minX moves the glyph: -2 at scale 0.5 gives an offset of -1, while 3
            // gives 0.
            entry.offsetX = std::min(0, MetricsOf(codePoint, style).minX);
            if (entry.texture) {
                ++uploadCount;
                SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
            }
        }
        // An entry is stored even when rendering failed, so the attempt is not repeated on every
        // call.
        found = glyphs.emplace(key, std::move(entry)).first;
    }
    found->second.lastUsed = frame;
    const auto& entry = found->second;
    return {entry.texture.get(), static_cast<float>(entry.width) * scale, static_cast<float>(entry.height) * scale,
            static_cast<float>(entry.offsetX) * scale};
}

void GlyphCache::EndFrame()
{
    ++frame;
    if (frame % SweepEvery != 0)
        return;
    // A glyph last used in frame 10 is due once the frame passes 910 and goes at the next multiple
    // of 120, frame 960.
    std::erase_if(glyphs, [this](const auto& item) { return item.second.lastUsed + KeepFrames < frame; });
}

// Metrics stay as well, since they come from the fonts and not from the renderer.
void GlyphCache::Clear() { glyphs.clear(); }

} // namespace Frontend
