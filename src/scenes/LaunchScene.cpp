#include "scenes/LaunchScene.h"

#include "launch/SplashScreenScript.h"
#include "scenes/SceneKit.h"

namespace Scenes {

using Engine::GameObject;

void BuildLaunch()
{
    GameObject* background = Picture("splashBackground", nullptr, {540, 960}, {1080, 1920}, "splash_bg")->gameObject();
    Picture("logo", background, {0, 200}, {560, 560}, "logo");
    // Room for a reason and the retry line beneath it, on a dark banner so
    // that it reads over the bright rays; the text keeps clear of the
    // banner's rounded ends.
    GameObject* banner = Picture("loadingBanner", background, {0, -420}, {980, 270}, "amount_label")->gameObject();
    auto* loading = Label("loadingTxt", banner, {0, 0}, {800, 230}, "Loading...", 40);
    Engine::GameObject::Create("SplashScreen")
        ->AddComponent<SocketIO::SplashScreenScript>(
            [&](SocketIO::SplashScreenScript& splash) { splash.loadingTxt = loading; });
}

} // namespace Scenes
