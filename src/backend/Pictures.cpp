/*
 * Draws round badges in memory and encodes them as PNG, checks uploaded PNGs, and fills the
 * picture folder. A drawing starts as a transparent Canvas, is built up from overlapping discs,
 * back to front, and leaves as a byte string. EnsureGenerated creates the folders first, then
 * draws each numbered picture and writes those that have no file yet. CheckUpload works apart from
 * the drawing and goes from cheap checks to a full decode.
 */
#include "backend/Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "backend/SecureFile.h"

// stb's implementations stay private to this file so they never clash with
// another library of the program that compiles them too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace Backend::Pictures {

namespace {

constexpr int kSide = 128;

struct Rgb {
    uint8_t r, g, b;
};

constexpr std::array<Rgb, 8> kPalette = {{
    {0x3B, 0x82, 0xF6},
    {0x22, 0xC5, 0x5E},
    {0xEF, 0x44, 0x44},
    {0xA8, 0x55, 0xF7},
    {0xF5, 0x9E, 0x0B},
    {0x14, 0xB8, 0xA6},
    {0xEC, 0x48, 0x99},
    {0x64, 0x74, 0x8B},
}};

// A square RGBA image of kSide pixels a side, four bytes per pixel, row by row from the top. It
// starts fully transparent, so whatever no disc covers stays see-through in the PNG.
class Canvas {
public:
    Canvas() : pixels(static_cast<size_t>(kSide * kSide * 4), 0) {}

    // Fills a disc with soft (anti-aliased) edges.
    void Disc(double cx, double cy, double radius, Rgb colour)
    {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Measures from the pixel's centre, hence the 0.5. Coverage then falls from 1 to 0
                // across one pixel at the rim: with radius 62, a centre 61.5 away is fully
                // covered, one at 62 gets 0.5 and one at 62.5 gets nothing.
                double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                double coverage = std::clamp(radius - distance + 0.5, 0.0, 1.0);
                if (coverage > 0)
                    Blend(x, y, colour, coverage);
            }
        }
    }

    std::string Png() const
    {
        std::string out;
        // The encoder hands its output to the callback, which appends to `out`, so the result is
        // right however many pieces arrive. The last argument is the row length in bytes, not
        // pixels.
        stbi_write_png_to_func(
            [](void* context, void* data, int size) {
                static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
            },
            &out, kSide, kSide, 4, pixels.data(), kSide * 4);
        return out;
    }

private:
    void Blend(int x, int y, Rgb colour, double coverage)
    {
        auto* p = &pixels[static_cast<size_t>(y * kSide + x) * 4];
        auto mix = [coverage](uint8_t under, uint8_t over) {
            return static_cast<uint8_t>(std::lround(under + (over - under) * coverage));
        };
        p[0] = mix(p[0], colour.r);
        p[1] = mix(p[1], colour.g);
        p[2] = mix(p[2], colour.b);
        // Alpha keeps the larger of old and new instead of being mixed. A soft edge with coverage
        // 0.5 on an opaque pixel thus leaves alpha at 255, and no see-through seam appears between
        // stacked discs.
        p[3] = static_cast<uint8_t>(std::max<long>(p[3], std::lround(255 * coverage)));
    }

    std::vector<uint8_t> pixels;
};

Rgb Lighter(Rgb c)
{
    // Moves a channel three fifths of the way to white in whole numbers: 59 becomes 59 + 196 * 3 /
    // 5 = 176. 255 stays 255, so the result always fits a byte.
    auto up = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * 3 / 5); };
    return {up(c.r), up(c.g), up(c.b)};
}

// A round badge with a head and shoulders, in the flat style of the game.
std::string Portrait(Rgb base, Rgb ring)
{
    Canvas canvas;
    // Order matters, since later discs paint over earlier ones: the base's radius of 56 on the
    // ring's 62 leaves a rim 6 pixels wide. The shoulders' disc reaches down to y = 152, beyond
    // the canvas, which is harmless because Disc visits only pixels that exist.
    canvas.Disc(64, 64, 62, ring);
    canvas.Disc(64, 64, 56, base);
    canvas.Disc(64, 112, 40, Lighter(base));
    canvas.Disc(64, 50, 22, Lighter(base));
    return canvas.Png();
}

// A file that is already there is left alone whatever it holds, so a changed drawing reaches an
// existing folder only once the old file is removed. If the existence test itself fails, the write
// is tried and reports the error.
bool WriteIfMissing(const std::filesystem::path& file, const std::string& png, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        return true;
    return SecureFile::Write(file.string(), png, error);
}

} // namespace

std::string Avatar(int index)
{
    // Adding 8 after the first remainder keeps negative indexes in range: -1 gives -1, then 7, and
    // picks the last colour.
    const auto colour = kPalette[static_cast<size_t>(((index % 8) + 8) % 8)];
    return Portrait(colour, Rgb{0x5A, 0x3A, 0x22});
}

std::string SellerPortrait(int index)
{
    // Starts four colours further on, so sellers 0, 1 and 2 take palette entries 4, 5 and 6.
    const auto colour = kPalette[static_cast<size_t>(((index + 4) % 8 + 8) % 8)];
    return Portrait(colour, Rgb{0xE8, 0xB9, 0x3C});
}

std::string DiamondBadge(int index)
{
    // Deeper blues for bigger packs.
    static constexpr std::array<Rgb, kDiamondCount> kGems = {{
        {0x67, 0xE8, 0xF9},
        {0x38, 0xBD, 0xF8},
        {0x3B, 0x82, 0xF6},
        {0x63, 0x66, 0xF1},
    }};
    const auto gem = kGems[static_cast<size_t>(((index % kDiamondCount) + kDiamondCount) % kDiamondCount)];
    Canvas canvas;
    canvas.Disc(64, 64, 62, Rgb{0x5A, 0x3A, 0x22});
    canvas.Disc(64, 64, 56, Rgb{0xFF, 0xF8, 0xE7});
    canvas.Disc(64, 66, 36, gem);
    canvas.Disc(54, 54, 12, Lighter(gem));
    return canvas.Png();
}

std::optional<PngInfo> CheckUpload(std::string_view data, std::string* error)
{
    auto fail = [error](const char* why) -> std::optional<PngInfo> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // Checked first, as it costs nothing and also guarantees that the later cast of the size to
    // int cannot overflow.
    if (data.size() > kMaxUploadBytes)
        return fail("the picture is larger than 2 MiB");
    // Data shorter than the signature is refused here too, since substr then returns fewer than 8
    // bytes, which never compare equal.
    if (data.substr(0, kSignature.size()) != kSignature)
        return fail("the picture is not a PNG image");
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
    const int length = static_cast<int>(data.size());
    int width = 0, height = 0, channels = 0;
    // Reads only the header, so the dimensions can be refused before the decoder allocates for
    // them. At the largest permitted size the decoded RGBA pixels take 2048 * 2048 * 4 bytes, or
    // 16 MiB.
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
        return fail("the PNG image is damaged");
    if (width <= 0 || height <= 0 || width > kMaxUploadSide || height > kMaxUploadSide)
        return fail("the picture is larger than 2048 pixels a side");
    // A good header says nothing about the image data behind it, so the whole picture is decoded
    // once. Only success counts, and the pixels are freed at once.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!pixels)
        return fail("the PNG image is damaged");
    stbi_image_free(pixels);
    return PngInfo{width, height};
}

bool EnsureGenerated(const std::string& folder, std::string* error)
{
    const std::filesystem::path root(folder);
    std::error_code ec;
    // "upload" gets no drawn pictures but is created along with the rest. Folders that already
    // exist are no error, so this can run at each start.
    for (const char* sub : {"avatar", "seller", "diamond", "upload"}) {
        std::filesystem::create_directories(root / sub, ec);
        if (ec) {
            if (error)
                *error = "cannot create " + (root / sub).string() + ": " + ec.message();
            return false;
        }
    }
    for (int i = 0; i < kAvatarCount; ++i) {
        if (!WriteIfMissing(root / "avatar" / (std::to_string(i) + ".png"), Avatar(i), error))
            return false;
    }
    for (int i = 0; i < kSellerCount; ++i) {
        if (!WriteIfMissing(root / "seller" / (std::to_string(i) + ".png"), SellerPortrait(i), error))
            return false;
    }
    for (int i = 0; i < kDiamondCount; ++i) {
        if (!WriteIfMissing(root / "diamond" / (std::to_string(i) + ".png"), DiamondBadge(i), error))
            return false;
    }
    return true;
}

} // namespace Backend::Pictures
