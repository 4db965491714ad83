/*
 * Checks the registry that owns decoded pictures, and the sprite names that refer to them. Adding
 * a picture yields an id, the id yields a name such as "tex:42", and looking up that name leads
 * back to the same entry. The second test covers the name parser alone, without a registry.
 */
#include "engine/image/Textures.h"

#include <gtest/gtest.h>

namespace {

using Engine::Textures;

Engine::Image Pixel() { return Engine::Image{1, 1, {1, 2, 3, 4}}; }

TEST(Textures, AddReplaceRemoveTrackIdsAndVersions)
{
    Textures textures;
    auto first = textures.Add(Pixel());
    auto second = textures.Add(Engine::Image{2, 1, std::vector<uint8_t>(8, 9)});
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    ASSERT_NE(textures.Find(first), nullptr);
    EXPECT_EQ(textures.Find(first)->version, 1u);

    // Replacing keeps the id and raises the version from 1 to 2, so a holder of the id can tell
    // that the pixels changed.
    EXPECT_TRUE(textures.Replace(first, Engine::Image{1, 1, {5, 6, 7, 8}}));
    EXPECT_EQ(textures.Find(first)->version, 2u);
    EXPECT_EQ(textures.Find(first)->image.rgba[0], 5);

    EXPECT_EQ(textures.FindSprite(Textures::SpriteName(second)), textures.Find(second));
    EXPECT_TRUE(textures.Remove(second));
    EXPECT_FALSE(textures.Remove(second));
    EXPECT_FALSE(textures.Replace(second, Pixel()));
    EXPECT_EQ(textures.Find(second), nullptr);
    EXPECT_EQ(textures.Count(), 1u);
    // Ids are never reused, so a stale sprite name cannot show another picture.
    EXPECT_GT(textures.Add(Pixel()), second);
}

TEST(Textures, SpriteNamesAreCheckedStrictly)
{
    EXPECT_EQ(Textures::SpriteName(42), "tex:42");
    struct Case {
        const char* text;
        std::optional<Engine::TextureId> id;
    };
    // Parsing checks the spelling, not whether the texture exists, so "tex:0" yields 0. The
    // largest 64-bit value passes and one more is refused instead of wrapping to 0.
    const Case cases[] = {
        {"tex:42", 42},
        {"tex:0", 0},
        {"tex:18446744073709551615", UINT64_MAX},
        {"tex:18446744073709551616", std::nullopt},
        {"tex:", std::nullopt},
        {"tex:12a", std::nullopt},
        {"tex:-1", std::nullopt},
        {"tex:+1", std::nullopt},
        {"tex: 1", std::nullopt},
        {"TEX:1", std::nullopt},
        {"carrot", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Textures::ParseSpriteName(c.text), c.id) << c.text;
}

} // namespace
