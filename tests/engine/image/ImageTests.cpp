/*
 * Checks encoding, decoding and scaling of pictures held as a width, a height and four bytes per
 * pixel. Two helpers build the sources: one whose pixels differ by position, for exact comparison,
 * and one of a flat colour, for lossy or resampled results. Failure shows as an empty optional
 * from decoding and scaling, and as an empty byte vector from encoding.
 */
#include "engine/image/Image.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using Engine::Image;

// Fills row by row, so a swapped axis or channel shows up in a comparison. Pixel (4, 2) becomes
// {160, 120, 200, 215}. In wider pictures the casts wrap: at x = 7 the red value 280 is stored as
// 24.
Image Pattern(int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgba.push_back(static_cast<uint8_t>(x * 40));
            image.rgba.push_back(static_cast<uint8_t>(y * 60));
            image.rgba.push_back(200);
            image.rgba.push_back(static_cast<uint8_t>(255 - x * 10));
        }
    }
    return image;
}

Image Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    Image image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    return image;
}

TEST(Image, PngRoundTripKeepsEveryPixel)
{
    auto source = Pattern(5, 3);
    auto png = Engine::EncodePng(source);
    ASSERT_FALSE(png.empty());
    // A PNG signature carries the letters "PNG" from its second byte on.
    EXPECT_EQ(png[1], 'P');
    auto back = Engine::DecodeImage(png);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->rgba, source.rgba);
}

TEST(Image, JpegRoundTripKeepsSizeAndColour)
{
    auto jpeg = Engine::EncodeJpeg(Solid(16, 8, 200, 40, 90), 95);
    ASSERT_GT(jpeg.size(), 2u);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto back = Engine::DecodeImage(jpeg);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->width, 16);
    ASSERT_EQ(back->height, 8);
    // JPEG is lossy, hence the tolerance of 6 even on a flat colour. It stores no alpha, so the
    // decoder has to supply 255.
    EXPECT_NEAR(back->rgba[0], 200, 6);
    EXPECT_NEAR(back->rgba[1], 40, 6);
    EXPECT_NEAR(back->rgba[2], 90, 6);
    EXPECT_EQ(back->rgba[3], 255);
}

TEST(Image, DecodeRefusesWhatIsNotASafePicture)
{
    auto png = Engine::EncodePng(Pattern(100, 10));
    auto truncated = png;
    truncated.resize(png.size() / 2);
    // The width in the header claims 60000 columns: refused before any
    // pixel memory is taken.
    auto bomb = Engine::EncodePng(Pattern(1, 1));
    // The width is a big-endian number at offset 16, after 8 signature bytes, 4 length bytes and 4
    // type bytes. 0x0000EA60 is 60000.
    bomb[16] = 0, bomb[17] = 0, bomb[18] = 0xEA, bomb[19] = 0x60;
    const std::string text = "hello, not a picture";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Engine::ImageLimits limits;
    };
    // The PNG is 100 by 10, so the last two rows each break one limit: 100 columns against a side
    // of 50, and 1000 pixels against 999.
    const Case cases[] = {
        {"empty", {}, {}},
        {"text", {text.begin(), text.end()}, {}},
        {"truncated", truncated, {}},
        {"claimed size over the default bound", bomb, {}},
        {"side over the bound", png, {50, 1'000'000}},
        {"pixels over the bound", png, {8192, 999}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Engine::DecodeImage(c.bytes, &error, c.limits).has_value()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Both limits are inclusive, since a picture exactly at 100 and 1000 passes. The error pointer
    // may be null.
    EXPECT_TRUE(Engine::DecodeImage(png, nullptr, {100, 1000}).has_value());
}

TEST(Image, ScalingToFitKeepsTheAspectRatio)
{
    struct Case {
        int width, height, maxWidth, maxHeight, expectedWidth, expectedHeight;
    };
    // The smaller of the two ratios sets the size: 100x50 into 10x10 takes 0.1 rather than 0.2 and
    // gives 10x5. For 1000x1 the factor 0.01 would leave no row, so the height is held at 1.
    const Case cases[] = {
        {100, 50, 10, 10, 10, 5},  // landscape down
        {50, 100, 20, 20, 10, 20}, // portrait down
        {2, 1, 100, 100, 100, 50}, // up
        {1000, 1, 10, 10, 10, 1},  // never below one pixel
    };
    for (const auto& c : cases) {
        auto scaled = Engine::ScaleImageToFit(Solid(c.width, c.height, 10, 20, 30), c.maxWidth, c.maxHeight);
        ASSERT_TRUE(scaled.has_value());
        EXPECT_EQ(scaled->width, c.expectedWidth);
        EXPECT_EQ(scaled->height, c.expectedHeight);
        EXPECT_EQ(scaled->rgba.size(), static_cast<size_t>(c.expectedWidth * c.expectedHeight * 4));
    }
}

TEST(Image, ScalingToAnExactSizeKeepsAFlatColour)
{
    // The target has another aspect ratio than the source, which this call must accept. Averaging
    // equal pixels gives the same colour, so a difference of 1 leaves room for rounding alone.
    auto scaled = Engine::ScaleImage(Solid(30, 20, 120, 60, 240), 7, 9);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->width, 7);
    EXPECT_EQ(scaled->height, 9);
    for (size_t i = 0; i < scaled->rgba.size(); i += 4) {
        EXPECT_NEAR(scaled->rgba[i], 120, 1);
        EXPECT_NEAR(scaled->rgba[i + 2], 240, 1);
    }
}

TEST(Image, ScalingRefusesEmptyAndOversizedTargets)
{
    auto source = Solid(4, 4, 1, 2, 3);
    EXPECT_FALSE(Engine::ScaleImage(Image{}, 2, 2).has_value());
    EXPECT_FALSE(Engine::ScaleImage(source, 0, 2).has_value());
    EXPECT_FALSE(Engine::ScaleImage(source, 9000, 2).has_value());
    EXPECT_FALSE(Engine::ScaleImageToFit(source, -1, 5).has_value());
    // A 4x4 picture needs 64 bytes and this one has 3, so the buffer length must be compared with
    // the dimensions before pixels are read.
    Image inconsistent{4, 4, {1, 2, 3}};
    EXPECT_FALSE(Engine::ScaleImage(inconsistent, 2, 2).has_value());
    EXPECT_TRUE(Engine::EncodePng(inconsistent).empty());
    EXPECT_TRUE(Engine::EncodeJpeg(Image{}).empty());
}

} // namespace
