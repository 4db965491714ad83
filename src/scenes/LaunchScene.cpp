#include "scenes/LaunchScene.h"

#include "scenes/SceneKit.h"

#include "launch/SplashScreenScript.h"

namespace Scenes {

void BuildLaunch()
{
    auto* background = Place("splashBackground", nullptr, {540, 960}, {1080, 1920});
    AddImage(background, "splash_bg");
    AddImage(Place("logo", background, {0, 200}, {560, 560}), "logo");
    // Tall enough for a reason and the retry line beneath it.
    auto* loading = AddText(Place("loadingTxt", background, {0, -420}, {960, 260}), "Loading...", 44);
    Engine::GameObject::Create("SplashScreen")->AddComponent<SocketIO::SplashScreenScript>(
        [&](SocketIO::SplashScreenScript& splash) { splash.loadingTxt = loading; });
}

} // namespace Scenes
