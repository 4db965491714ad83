/*
 * Holds one process-wide callback for the drawn frame and checks what it returns before handing it
 * on. A frame whose byte count does not match its sides is treated like no frame, and the caller
 * gets a black one.
 */
#include "engine/image/ScreenCapture.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Engine {

namespace {

// A function-local static is built on first use, so installing a reader does not depend on static
// initialisation order.
ScreenCapture::Reader& InstalledReader()
{
    static ScreenCapture::Reader reader;
    return reader;
}

// Screenshots are shared as RGB pictures: a frame with see-through pixels
// would look different in every viewer.
void MakeOpaque(Image& image)
{
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
}

} // namespace

ScreenCapture::Reader ScreenCapture::SetReader(Reader reader)
{
    return std::exchange(InstalledReader(), std::move(reader));
}

bool ScreenCapture::HasReader() { return static_cast<bool>(InstalledReader()); }

Image ScreenCapture::BlankFrame(int width, int height)
{
    Image frame;
    frame.width = std::max(width, 1);
    frame.height = std::max(height, 1);
    // Widening before multiplying keeps large sides from overflowing int.
    frame.rgba.assign(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4, 0);
    MakeOpaque(frame);
    return frame;
}

Image ScreenCapture::ReadScreenPixels(int width, int height)
{
    if (const Reader& reader = InstalledReader()) {
        // The reader's frame keeps its own size; width and height shape only the blank fallback.
        std::optional<Image> frame = reader();
        if (frame && !frame->Empty() &&
            frame->rgba.size() == static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * 4) {
            MakeOpaque(*frame);
            return std::move(*frame);
        }
    }
    return BlankFrame(width, height);
}

} // namespace Engine
