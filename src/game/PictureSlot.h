#pragma once
// Downloaded pictures shown in image slots: the request, and putting the
// decoded picture into the slot in place of what it showed. A texture put in
// a slot is released once the slot shows another picture or is gone, so
// pictures fetched again every round do not pile up in the texture
// registry. Main thread only.

#include <memory>
#include <string>

#include "engine/core/ui/Forward.h"
#include "engine/http/Response.h"
#include "engine/http/Transfer.h"

namespace Zorel {

class PictureSlot {
public:
    // Starts a GET for the picture at `url` on the runtime's client; the
    // transfer runs while the caller holds it (await it with WaitFor).
    static std::shared_ptr<Engine::Http::Transfer> Fetch(std::string url);

    // Shows the picture of a finished transfer in `image`, and releases the
    // textures it put into slots that since show something else. False (slot unchanged, `error` set)
    // when the transfer failed, the answer is no picture, or the slot is gone.
    static bool Show(const Engine::Http::Response& response, Engine::UI::Image* image, std::string* error);
};

} // namespace Zorel
