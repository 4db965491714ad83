#include "game/PictureSlot.h"

#include "engine/core/ui/Image.h"
#include "engine/http/PictureDownload.h"
#include "engine/image/Textures.h"

namespace Zorel {

std::shared_ptr<Engine::Http::Transfer> PictureSlot::Fetch(std::string url)
{
    return Engine::Http::Start(Engine::Http::PictureRequest(std::move(url)));
}

bool PictureSlot::Show(const Engine::Http::Response& response, Engine::UI::Image* image, std::string* error)
{
    if (image == nullptr) {
        if (error != nullptr)
            *error = "the picture slot is gone";
        return false;
    }
    Engine::Textures& textures = Engine::Textures::Main();
    auto texture = Engine::Http::TakePicture(response, textures, error);
    if (!texture)
        return false;
    if (auto previous = Engine::Textures::ParseSpriteName(image->sprite))
        textures.Remove(*previous);
    image->sprite = Engine::Textures::SpriteName(*texture);
    return true;
}

} // namespace Zorel
