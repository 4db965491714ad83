#pragma once
// Pictures as RGBA8 pixels: decoding PNG and JPEG from bytes, scaling, and
// encoding PNG and JPEG. Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// Row-major RGBA8 pixels, top row first; rgba.size() == width * height * 4.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
};

// Bounds that protect decoding and scaling from a picture that would take
// gigabytes (a few hundred bytes of PNG can claim 60000 x 60000 pixels).
// The defaults allow a 40-megapixel photo and cap memory at 160 MB.
struct ImageLimits {
    int maxSide = 8192;
    int64_t maxPixels = 40'000'000;
};

// Decodes PNG or JPEG bytes into RGBA8. No image (and `error` set) for other
// formats, corrupt data or a picture beyond `limits`.
std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, std::string* error = nullptr, ImageLimits limits = {});

// Scales to exactly width x height (sRGB-aware, alpha-weighted). No image for
// an empty source or a target that is empty or beyond `limits`.
std::optional<Image> ScaleImage(const Image& image, int width, int height, ImageLimits limits = {});

// Scales, keeping the aspect ratio, to the largest size that fits in
// maxWidth x maxHeight (up or down); each side at least one pixel.
std::optional<Image> ScaleImageToFit(const Image& image, int maxWidth, int maxHeight, ImageLimits limits = {});

// PNG bytes of the image; empty for an empty image.
std::vector<uint8_t> EncodePng(const Image& image);

// JPEG bytes (alpha dropped), quality clamped to 1..100; empty for an empty image.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality = 90);

} // namespace Engine
