/*
 * Decodes, scales and encodes pictures held in memory as packed RGBA with 4 bytes a pixel.
 * Decoding and scaling check the wanted size against the limits before pixel memory is taken;
 * scaling and encoding first check that the buffer matches its stated size. Encoders deliver their
 * output in chunks to a Sink, and Result turns that into the bytes or an empty vector on failure.
 */
#include "engine/image/Image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

// Our own copy of the decoders, limited to the two formats the client uses,
// with internal linkage so they cannot clash with another copy in the process.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace Engine {

namespace {

bool WithinLimits(int width, int height, const ImageLimits& limits)
{
    // The product is taken in 64 bits, since two sides that each pass may overflow an int
    // together: 65536 x 65536 is 2^32.
    return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
           static_cast<int64_t>(width) * height <= limits.maxPixels;
}

size_t ByteCount(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }

void Fail(std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move(text);
}

// The scaler and encoders read as many bytes as width and height imply, so a shorter buffer would
// be read past its end.
bool Consistent(const Image& image)
{
    return !image.Empty() && image.rgba.size() == ByteCount(image.width, image.height);
}

struct Sink {
    std::vector<uint8_t> bytes;
    bool failed = false;
};

// Called from inside the encoder: an exception here would skip its frees.
void AppendBytes(void* context, void* data, int size)
{
    auto* sink = static_cast<Sink*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // After one lost chunk the rest are dropped too, as the output would have a hole in it.
    if (sink->failed || size <= 0)
        return;
    try {
        sink->bytes.insert(sink->bytes.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        sink->failed = true;
    }
}

// The encoder cannot learn that a chunk was lost, so its own success is not enough and the sink's
// flag counts as well.
std::vector<uint8_t> Result(Sink& sink, int written)
{
    if (written == 0 || sink.failed)
        return {};
    return std::move(sink.bytes);
}

} // namespace

std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, std::string* error, ImageLimits limits)
{
    // The decoder takes its length as an int, so longer input is refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        Fail(error, "no picture data");
        return std::nullopt;
    }
    int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads only the header, so a small file that claims huge sides is refused before its pixels
    // are allocated.
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
        Fail(error, std::string("not a PNG or JPEG picture: ") + stbi_failure_reason());
        return std::nullopt;
    }
    if (!WithinLimits(width, height, limits)) {
        Fail(error, "picture too large: " + std::to_string(width) + "x" + std::to_string(height));
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
    // count. The pointer frees the pixels on every return, and also if the copy below throws.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels || !WithinLimits(width, height, limits)) {
        Fail(error, std::string("corrupt picture: ") + (pixels ? "size changed" : stbi_failure_reason()));
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels.get(), pixels.get() + ByteCount(width, height));
    return image;
}

std::optional<Image> ScaleImage(const Image& image, int width, int height, ImageLimits limits)
{
    if (!Consistent(image) || !WithinLimits(width, height, limits))
        return std::nullopt;
    Image scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.rgba.resize(ByteCount(width, height));
    // A stride of 0 means tightly packed rows. Of 4 channels, number 3 is alpha: it is scaled
    // linearly and weights the colours, so transparent pixels do not bleed into edges.
    if (stbir_resize_uint8_srgb(image.rgba.data(), image.width, image.height, 0, scaled.rgba.data(), width, height, 0,
                                4, 3, 0) == 0)
        return std::nullopt;
    return scaled;
}

std::optional<Image> ScaleImageToFit(const Image& image, int maxWidth, int maxHeight, ImageLimits limits)
{
    if (!Consistent(image) || maxWidth <= 0 || maxHeight <= 0)
        return std::nullopt;
    // Floating point: an integer ratio of a portrait picture would be 0.
    double factor =
        std::min(static_cast<double>(maxWidth) / image.width, static_cast<double>(maxHeight) / image.height);
    auto side = [&](int source, int bound) {
        // The smaller ratio keeps the shape: 400x800 into 100x100 has factor 0.125 and gives
        // 50x100. Small pictures grow the same way. The clamp keeps a thin side alive: 1000x1 into
        // 100x100 rounds to height 0, raised to 1.
        double exact = std::round(source * factor);
        return static_cast<int>(std::clamp(exact, 1.0, static_cast<double>(bound)));
    };
    return ScaleImage(image, side(image.width, maxWidth), side(image.height, maxHeight), limits);
}

std::vector<uint8_t> EncodePng(const Image& image)
{
    if (!Consistent(image))
        return {};
    Sink sink;
    int written =
        stbi_write_png_to_func(AppendBytes, &sink, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return Result(sink, written);
}

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality)
{
    if (!Consistent(image))
        return {};
    Sink sink;
    // JPEG has no alpha, so the fourth channel is ignored.
    int written = stbi_write_jpg_to_func(AppendBytes, &sink, image.width, image.height, 4, image.rgba.data(),
                                         std::clamp(quality, 1, 100));
    return Result(sink, written);
}

} // namespace Engine
