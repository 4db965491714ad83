/*
 * Turns a picture name into an SDL texture, drawing on three stores: file bytes by name, textures
 * made from files by name and size, and textures of registry pictures by name and version. Sprite
 * picks the registry or file path; both stamp the entry with the current frame number, which
 * EndFrame advances and uses to drop entries long unused. Failed lookups are remembered too, so a
 * bad name costs one disk search. NeedsRedraw has to be read before EndFrame, which clears that
 * flag and refills the rendering budget.
 */
#include "frontend/window/TextureCache.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>

#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/image/Textures.h"

namespace Frontend {

namespace {

// New SVG renderings per frame while an older size can stand in: resizing
// the window stays smooth and the sharp versions follow over a few frames.
constexpr int RenderBudget = 6;
// Drawn frames after which an unused texture is released, and how often
// that is checked.
constexpr uint64_t KeepFrames = 600;
// Sweeps run only on multiples of 120, so an entry outlives its 600 frames a little: last used in
// frame 100, it goes at frame 720.
constexpr uint64_t SweepEvery = 120;

// Sprite names are file names in assets/, never paths.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 128 && std::all_of(name.begin(), name.end(), [](char c) {
        // char may be signed, and std::isalnum is undefined for negative values other than EOF,
        // hence the cast.
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || u == '_' || u == '-';
    });
}

std::string Lowercase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An empty file counts as a failure, so Load goes on to its next candidate and the decoders get at
// least one byte.
bool ReadFile(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return !bytes.empty();
}

// The value of attribute `name` in the tag `tag`, or empty.
std::string Attribute(std::string_view tag, std::string_view name)
{
    // A match counts only at the tag's start or after white space and directly before '=', so
    // looking for "width" passes over "stroke-width". The value may stand in either kind of quote,
    // closed by the same kind.
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const bool wordStart = at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t eq = at + name.size();
        if (!wordStart || eq >= tag.size() || tag[eq] != '=' || eq + 1 >= tag.size())
            continue;
        const char quote = tag[eq + 1];
        size_t end = tag.find(quote, eq + 2);
        if ((quote != '"' && quote != '\'') || end == std::string_view::npos)
            return {};
        return std::string(tag.substr(eq + 2, end - eq - 2));
    }
    return {};
}

// Reads numbers separated by spaces or commas and stops at the first thing that is not one: "0 0
// 24 24" gives four values, "100px" gives just 100.
std::vector<float> Numbers(const std::string& text)
{
    std::vector<float> values;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ','))
            ++p;
        float value = 0.0f;
        auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc())
            break;
        values.push_back(value);
        p = next;
    }
    return values;
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* target, std::filesystem::path assetDir)
    : renderer(target), assets(std::move(assetDir)), budget(RenderBudget)
{
    SDL_RendererInfo info{};
    // Limits reported as 0 mean the renderer states none, and the default of 4096 stays. Larger
    // limits do not raise it either, since the minimum is taken.
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxSide = std::min({maxSide, info.max_texture_width, info.max_texture_height});
}

TextureCache::~TextureCache() = default;

float TextureCache::SvgAspect(const std::string& document)
{
    size_t open = document.find("<svg");
    size_t close = open == std::string::npos ? std::string::npos : document.find('>', open);
    if (close == std::string::npos)
        return 0.0f;
    std::string_view tag(document.data() + open, close - open);
    // The viewBox is min-x, min-y, width, height, so "0 0 200 100" gives 2. Anything but four
    // numbers with a positive size falls through to the width and height attributes.
    auto box = Numbers(Attribute(tag, "viewBox"));
    if (box.size() == 4 && box[2] > 0.0f && box[3] > 0.0f)
        return box[2] / box[3];
    auto width = Numbers(Attribute(tag, "width"));
    auto height = Numbers(Attribute(tag, "height"));
    if (!width.empty() && !height.empty() && width[0] > 0.0f && height[0] > 0.0f)
        return width[0] / height[0];
    return 0.0f;
}

SDL_Texture* TextureCache::White()
{
    if (white)
        return white.get();
    // Not a single pixel: software blits that are scaled up a lot and then
    // clipped would round the visible part of their source down to nothing.
    SurfaceHandle pixel(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32));
    if (!pixel)
        return nullptr;
    SDL_FillRect(pixel.get(), nullptr, SDL_MapRGBA(pixel->format, 255, 255, 255, 255));
    white = Upload(pixel.get());
    return white.get();
}

TextureHandle TextureCache::Upload(SDL_Surface* surface)
{
    TextureHandle texture(SDL_CreateTextureFromSurface(renderer, surface));
    if (!texture)
        return texture;
    // Only successful uploads are counted; on failure the callers get an empty handle and cache no
    // usable texture.
    ++uploadCount;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    return texture;
}

const TextureCache::Source& TextureCache::Load(const std::string& sprite)
{
    // Misses are stored as well, which keeps the log to one line per name and avoids further disk
    // access. The returned reference stays valid when other names are added, because an
    // unordered_map does not move its elements.
    if (auto found = sources.find(sprite); found != sources.end())
        return found->second;
    Source source;
    source.missing = true;
    if (IsPlainName(sprite)) {
        // The exact spelling wins over lower case, and SVG over PNG within each: "Icon" tries
        // Icon.svg, Icon.png, icon.svg, icon.png.
        for (const auto& name : {sprite, Lowercase(sprite)}) {
            if (ReadFile(assets / (name + ".svg"), source.bytes)) {
                source.svg = true;
                source.aspect = SvgAspect(source.bytes);
                source.missing = false;
                break;
            }
            if (ReadFile(assets / (name + ".png"), source.bytes)) {
                source.missing = false;
                break;
            }
        }
    }
    if (source.missing)
        Engine::Log::Line("No picture \"" + sprite + "\" in " + assets.string());
    return sources.emplace(sprite, std::move(source)).first->second;
}

float TextureCache::Aspect(const std::string& sprite)
{
    if (Engine::Textures::ParseSpriteName(sprite)) {
        const auto* texture = Engine::Textures::Main().FindSprite(sprite);
        return texture && !texture->image.Empty()
                   ? static_cast<float>(texture->image.width) / static_cast<float>(texture->image.height)
                   : 0.0f;
    }
    const Source& source = Load(sprite);
    if (source.svg || source.missing)
        return source.aspect;
    // A PNG's aspect is its size; its texture is made once at that size.
    SDL_Texture* texture = FromFile(sprite, 0, 0);
    int w = 0;
    int h = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || h <= 0)
        return 0.0f;
    return static_cast<float>(w) / static_cast<float>(h);
}

SDL_Texture* TextureCache::Sprite(const std::string& sprite, int width, int height)
{
    if (Engine::Textures::ParseSpriteName(sprite))
        return FromRegistry(sprite);
    return FromFile(sprite, width, height);
}

SDL_Texture* TextureCache::FromRegistry(const std::string& sprite)
{
    const auto* texture = Engine::Textures::Main().FindSprite(sprite);
    // The registry no longer has pixels for this name, so the old texture is released at once
    // instead of waiting for a sweep.
    if (!texture || texture->image.Empty()) {
        registry.erase(sprite);
        return nullptr;
    }
    auto& entry = registry[sprite];
    entry.lastUsed = frame;
    if (entry.texture && entry.version == texture->version)
        return entry.texture.get();
    const auto& image = texture->image;
    // SDL reads width * height * 4 bytes through a bare pointer, so a buffer of any other length
    // is refused before the surface is made.
    if (image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4u ||
        image.width > maxSide || image.height > maxSide)
        return nullptr;
    // The surface borrows the image's pixels without copying them, so it must not outlive this
    // call; the upload only reads them, which is why const can be cast away.
    SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                             image.height, 32, image.width * 4,
                                                             SDL_PIXELFORMAT_RGBA32));
    if (!surface)
        return nullptr;
    entry.texture = Upload(surface.get());
    entry.version = texture->version;
    return entry.texture.get();
}

SDL_Texture* TextureCache::NearestSize(const std::string& sprite)
{
    auto it = vectors.lower_bound(Key{sprite, INT_MIN, INT_MIN});
    if (it == vectors.end() || std::get<0>(it->first) != sprite)
        return nullptr;
    it->second.lastUsed = frame;
    return it->second.texture.get();
}

SDL_Texture* TextureCache::FromFile(const std::string& sprite, int width, int height)
{
    const Source& source = Load(sprite);
    if (source.missing)
        return nullptr;
    // A PNG keeps the key with size 0 x 0, so every requested size shares one texture at the
    // file's own size.
    Key key{sprite, 0, 0};
    if (source.svg) {
        // Exactly the size drawn: drawn one to one, a picture is as sharp as
        // it can be, costs no scaling, and can be redrawn in part (clipped)
        // with the same pixels as drawn whole.
        width = std::clamp(width, 1, maxSide);
        height = std::clamp(height, 1, maxSide);
        key = Key{sprite, width, height};
    }
    if (auto found = vectors.find(key); found != vectors.end()) {
        found->second.lastUsed = frame;
        return found->second.texture.get();
    }
    // With the budget spent, a new SVG size waits only if another size is held. A picture with no
    // texture yet is rendered anyway, taking the budget below zero, so it does not stay blank.
    if (source.svg && budget <= 0) {
        if (SDL_Texture* stand = NearestSize(sprite)) {
            deferred = true;
            return stand;
        }
    }
    // The stream reads straight from the cached bytes. Neither loader closes it here (the 0 tells
    // IMG_Load_RW not to), so it is closed once below.
    SDL_RWops* stream = SDL_RWFromConstMem(source.bytes.data(), static_cast<int>(source.bytes.size()));
    SurfaceHandle surface;
    if (stream) {
        surface.reset(source.svg ? IMG_LoadSizedSVG_RW(stream, width, height) : IMG_Load_RW(stream, 0));
        SDL_RWclose(stream);
    }
    if (!surface) {
        Engine::Log::Line("Cannot draw the picture \"" + sprite + "\": " + SDL_GetError());
        // Later calls then return early instead of decoding and logging again, for every size of
        // this picture. A failed upload sets no such mark and is tried again on the next call.
        sources[sprite].missing = true;
        return nullptr;
    }
    if (source.svg)
        --budget;
    auto texture = Upload(surface.get());
    SDL_Texture* raw = texture.get();
    if (raw)
        vectors[key] = Entry{std::move(texture), frame};
    return raw;
}

void TextureCache::EndFrame()
{
    ++frame;
    budget = RenderBudget;
    deferred = false;
    if (frame % SweepEvery != 0)
        return;
    std::erase_if(vectors, [this](const auto& item) { return item.second.lastUsed + KeepFrames < frame; });
    std::erase_if(registry, [this](const auto& item) { return item.second.lastUsed + KeepFrames < frame; });
}

void TextureCache::Clear()
{
    // The file bytes stay in memory, so the textures can be made again without reading the disk.
    vectors.clear();
    registry.clear();
    white.reset();
}

} // namespace Frontend
