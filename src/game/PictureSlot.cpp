/*
 * Starts picture downloads and puts the decoded result into an image slot. Show registers the
 * texture, points the slot's sprite at it, notes the pair in a static list and then sweeps that
 * list. The sweep is what frees textures, so one whose slot has died stays registered until the
 * next successful Show.
 */
#include "game/PictureSlot.h"

#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/ui/Image.h"
#include "engine/http/PictureDownload.h"
#include "engine/image/Textures.h"

namespace Zorel {

std::shared_ptr<Engine::Http::Transfer> PictureSlot::Fetch(std::string url)
{
    return Engine::Http::Start(Engine::Http::PictureRequest(std::move(url)));
}

namespace {

// Textures this helper put into slots, with the slot that shows each.
std::vector<std::pair<Engine::TextureId, Engine::WeakRef<Engine::UI::Image>>>& ShownTextures()
{
    static std::vector<std::pair<Engine::TextureId, Engine::WeakRef<Engine::UI::Image>>> shown;
    return shown;
}

// Releases every texture whose slot died or shows something else by now.
void ReleaseUnshown(Engine::Textures& textures)
{
    auto& shown = ShownTextures();
    std::erase_if(shown, [&](const auto& entry) {
        const Engine::UI::Image* slot = entry.second.Get();
        // The sprite name tells whether the slot still shows this texture; a slot that other code
        // gave a different sprite counts as done with it.
        if (slot != nullptr && slot->sprite == Engine::Textures::SpriteName(entry.first))
            return false;
        textures.Remove(entry.first);
        return true;
    });
}

} // namespace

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
    image->sprite = Engine::Textures::SpriteName(*texture);
    ShownTextures().emplace_back(*texture, image);
    // Has to follow the sprite change: by now the slot's former texture no longer matches its name
    // and goes, while the new one matches and stays.
    ReleaseUnshown(textures);
    return true;
}

} // namespace Zorel
