#pragma once
// The texture registry: decoded pictures by id, for Image components to show
// by the sprite name "tex:<id>" and for front ends to upload. The UI model
// holds names only; pixels live here. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/image/Image.h"

namespace Engine {

using TextureId = uint64_t;

struct Texture {
    Image image;
    // Starts at 1 and grows with every Replace, so a front end re-uploads a
    // texture whose version differs from the one it holds.
    uint64_t version = 0;
};

class Textures {
public:
    // Stores a picture under a new id (never 0, never reused).
    TextureId Add(Image image);
    // Replaces the pixels of an existing id; false when the id is unknown.
    bool Replace(TextureId id, Image image);
    // False when the id is unknown.
    bool Remove(TextureId id);
    // The texture, or nullptr. Valid until this id is replaced or removed.
    const Texture* Find(TextureId id) const;
    // The texture a sprite name like "tex:12" refers to, or nullptr.
    const Texture* FindSprite(std::string_view sprite) const;
    size_t Count() const { return textures.size(); }

    // "tex:<id>".
    static std::string SpriteName(TextureId id);
    // The id of a "tex:<digits>" name; no id for any other text or overflow.
    static std::optional<TextureId> ParseSpriteName(std::string_view sprite);

    // The process's registry, used by the picture downloads and front ends.
    static Textures& Main();

private:
    std::unordered_map<TextureId, Texture> textures;
    TextureId nextId = 1;
};

} // namespace Engine
