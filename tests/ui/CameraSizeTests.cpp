/*
 * Checks how a board's size drives two cameras: the main one has to show the whole board, the one
 * on the fitting object exactly its width. The main camera is read right after the component is
 * added, the fitted one after a frame.
 */
#include "ui/CameraSize.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Camera.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/SpriteRenderer.h"

namespace {

TEST(CameraSize, MainCameraShowsTheWholeBoardThenTheFittingCameraTheBoardsWidth)
{
    struct Case {
        int screenWidth, screenHeight;
        float mainHalfHeight;   // after creation
        float fittedHalfHeight; // of the fitting object's camera
    };
    // Board 400 x 300 (4:3). Landscape 16:9 is wider than the board: its
    // height fits. Portrait is narrower: the view grows so the width fits.
    const Case cases[] = {{1920, 1080, 150.0f, 112.5f}, {1080, 1920, 400.0f / 0.5625f * 0.5f, 400.0f / 0.5625f * 0.5f}};
    for (const Case& c : cases) {
        Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
        Engine::Screen::SetSize(c.screenWidth, c.screenHeight);
        auto* mainObject = Engine::GameObject::Create("Main Camera");
        // Tagged before the fitter exists, so that the component finds this camera as the main
        // one.
        mainObject->SetTag(Engine::Camera::mainCameraTag);
        auto* mainCamera = mainObject->AddComponent<Engine::Camera>();
        auto* board = Engine::GameObject::Create("rink");
        board->transform().size = {400, 300};
        auto* rink = board->AddComponent<Engine::SpriteRenderer>();

        auto* fitter = Engine::GameObject::Create("Fitter");
        auto* fitted = fitter->AddComponent<Engine::Camera>();
        fitter->AddComponent<CameraSize>([&](CameraSize& s) { s.rink = rink; });
        EXPECT_FLOAT_EQ(mainCamera->orthographicSize, c.mainHalfHeight) << c.screenWidth;
        runtime.RunFrames(1);
        EXPECT_FLOAT_EQ(fitted->orthographicSize, c.fittedHalfHeight) << c.screenWidth;
        EXPECT_FLOAT_EQ(CameraSize::OrthographicBounds(*fitted).size.x, 400.0f) << c.screenWidth;
        // In landscape the main view is wider than the board: 300 x 16 / 9 = 533.33. In portrait
        // it is exactly the board's 400.
        EXPECT_NEAR(CameraSize::OrthographicBounds(*mainCamera).size.x,
                    c.screenWidth > c.screenHeight ? 533.33f : 400.0f, 0.01f);
    }
}

// A board with no size gives nothing to fit, so both cameras must keep their half height of 960
// even after a frame.
TEST(CameraSize, BoardWithoutSizeChangesNoCamera)
{
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    auto* fitter = Engine::GameObject::Create("Fitter");
    auto* camera = fitter->AddComponent<Engine::Camera>();
    auto* rink = Engine::GameObject::Create("rink")->AddComponent<Engine::SpriteRenderer>();
    fitter->AddComponent<CameraSize>([&](CameraSize& s) { s.rink = rink; });
    runtime.RunFrames(1);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 960.0f);
    // This test tags no camera of its own, so this is not the fitter's camera.
    EXPECT_FLOAT_EQ(Engine::Camera::main()->orthographicSize, 960.0f);
}

} // namespace
