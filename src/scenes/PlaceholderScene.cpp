/*
 * Fills a scene with a full-screen background and the given name centred on it as its title.
 */
#include "scenes/PlaceholderScene.h"

#include "scenes/SceneKit.h"

namespace Scenes {

void BuildPlaceholder(std::string_view sceneName)
{
    auto* background = Picture("background", nullptr, {540, 960}, {1080, 1920}, "background")->gameObject();
    Label("sceneTitle", background, {0, 0}, {900, 200}, std::string(sceneName), 72);
}

} // namespace Scenes
