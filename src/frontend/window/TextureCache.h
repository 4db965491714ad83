#pragma once
// Textures of the pictures the UI model names: our SVG files rendered at
// exactly the size they are drawn (sharp at any window size, drawn one to
// one), PNG
// files, and downloaded pictures of the texture registry ("tex:<id>",
// re-uploaded when their version changes). Every texture is made once and
// kept while it is used, so a steady frame uploads nothing; textures not
// drawn for a while are released. Main thread; the renderer must outlive
// the cache.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "frontend/window/SdlHandles.h"

namespace Frontend {

class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, std::filesystem::path assetDir);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of `sprite` for a drawing of about width x height pixels;
    // null (logged once per name) when there is no such picture.
    SDL_Texture* Sprite(const std::string& sprite, int width, int height);
    // A small white texture, for turned plain colour rectangles and carets.
    SDL_Texture* White();
    // The picture's own width / height, for aspect-keeping images; 0 when
    // unknown.
    float Aspect(const std::string& sprite);

    // Call once per drawn frame, after drawing: releases textures that were
    // not drawn for a while and resets the per-frame budget.
    void EndFrame();
    // True when a picture was drawn from a texture of another size because
    // this frame's budget of new renderings was spent (draw again soon).
    bool NeedsRedraw() const { return deferred; }
    // Drops every texture (the renderer lost them).
    void Clear();

    // Textures created or re-uploaded since the cache began.
    uint64_t uploads() const { return uploadCount; }
    // Textures held now.
    size_t size() const { return vectors.size() + registry.size(); }

    // The width / height of an SVG document (its viewBox, else its width
    // and height attributes); 0 when they cannot be read.
    static float SvgAspect(const std::string& document);

private:
    struct Entry {
        TextureHandle texture;
        uint64_t lastUsed = 0;
    };
    struct RegistryEntry {
        TextureHandle texture;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
    };
    struct Source {
        std::string bytes; // the file, read once
        bool svg = false;
        float aspect = 0.0f;
        bool missing = false;
    };
    using Key = std::tuple<std::string, int, int>;

    SDL_Texture* FromRegistry(const std::string& sprite);
    SDL_Texture* FromFile(const std::string& sprite, int width, int height);
    SDL_Texture* NearestSize(const std::string& sprite);
    const Source& Load(const std::string& sprite);
    TextureHandle Upload(SDL_Surface* surface);

    SDL_Renderer* renderer = nullptr;
    std::filesystem::path assets;
    int maxSide = 4096;
    uint64_t frame = 0;
    uint64_t uploadCount = 0;
    int budget = 0;
    bool deferred = false;
    std::unordered_map<std::string, Source> sources;
    std::map<Key, Entry> vectors;
    std::unordered_map<std::string, RegistryEntry> registry;
    TextureHandle white;
};

} // namespace Frontend
