/*
 * Maps ids from a counter to pixels plus a version. A sprite name is the id in decimal behind a
 * prefix, so a lookup by name parses the id and then continues as a lookup by id. Malformed names
 * and removed ids both end as nullptr.
 */
#include "engine/image/Textures.h"

#include <charconv>

namespace Engine {

namespace {
constexpr std::string_view kSpritePrefix = "tex:";
}

TextureId Textures::Add(Image image)
{
    // The counter only moves forward, so a name kept after Remove finds nothing rather than a
    // later picture.
    TextureId id = nextId++;
    textures.emplace(id, Texture{std::move(image), 1});
    return id;
}

bool Textures::Replace(TextureId id, Image image)
{
    auto found = textures.find(id);
    if (found == textures.end())
        return false;
    found->second.image = std::move(image);
    ++found->second.version;
    return true;
}

bool Textures::Remove(TextureId id) { return textures.erase(id) > 0; }

const Texture* Textures::Find(TextureId id) const
{
    auto found = textures.find(id);
    return found == textures.end() ? nullptr : &found->second;
}

const Texture* Textures::FindSprite(std::string_view sprite) const
{
    auto id = ParseSpriteName(sprite);
    return id ? Find(*id) : nullptr;
}

std::string Textures::SpriteName(TextureId id) { return std::string(kSpritePrefix) + std::to_string(id); }

std::optional<TextureId> Textures::ParseSpriteName(std::string_view sprite)
{
    // substr clamps its length, so a name shorter than the prefix simply compares unequal.
    if (sprite.substr(0, kSpritePrefix.size()) != kSpritePrefix)
        return std::nullopt;
    auto digits = sprite.substr(kSpritePrefix.size());
    // from_chars alone would accept "12abc" as 12.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    TextureId id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // 18446744073709551616 is all digits but one past 64 bits, and is rejected here.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return id;
}

Textures& Textures::Main()
{
    static Textures registry;
    return registry;
}

} // namespace Engine
