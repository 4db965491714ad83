#include "scenes/LaunchScene.h"

#include "scenes/SceneKit.h"

#include "launch/SplashScreenScript.h"

namespace Scenes {

void BuildLaunch()
{
    auto* background = Place("splashBackground", nullptr, {540, 960}, {1080, 1920});
    AddImage(background, "splash_bg");
    AddImage(Place("logo", background, {0, 200}, {560, 560}), "logo");
    AddText(Place("loadingTxt", background, {0, -420}, {900, 120}), "Loading...", 56);
    Engine::GameObject::Create("SplashScreen")->AddComponent<SocketIO::SplashScreenScript>();
}

} // namespace Scenes
