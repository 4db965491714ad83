/*
 * Checks that markers land on the edges of an orthographic camera's view, and that a component
 * with most of its references unset still places the one it has. No frame is run, so the placement
 * has to happen while the component is being added.
 */
#include "ui/Anchors.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Camera.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"

namespace {

TEST(Anchors, MarkersSitOnTheEdgesOfTheCamerasView)
{
    // The runtime comes before the screen size and the objects, and each test has its own.
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    Engine::Screen::SetSize(1000, 500);
    auto* cameraObject = Engine::GameObject::Create("cam");
    cameraObject->transform().localPosition = {0, 0, -10};
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->orthographicSize = 5;
    auto* lineParent = Engine::GameObject::Create("lines");
    // The parent's depth of 3 must not show up in the line's expected local position.
    lineParent->transform().localPosition = {0, 0, 3};
    auto* line = Engine::GameObject::Create("whiteLine", lineParent);

    Anchors* anchors = nullptr;
    Engine::GameObject* marks[4] = {};
    const char* names[] = {"top", "bottum", "left", "right"};
    for (size_t i = 0; i < 4; ++i)
        marks[i] = Engine::GameObject::Create(names[i]);
    // The callback fills in the references as part of adding the component; setting them after the
    // call would be too late for these checks.
    anchors = Engine::GameObject::Create("Anchors")->AddComponent<Anchors>([&](Anchors& a) {
        a.top = marks[0];
        a.bottum = marks[1];
        a.left = marks[2];
        a.right = marks[3];
        a.whiteLine = line;
        a.cam = camera;
    });
    ASSERT_NE(anchors, nullptr);
    // A 20 x 10 view around the origin, at the camera's depth.
    const Engine::Vector3 expected[] = {{0, 5, -10}, {0, -5, -10}, {-10, 0, -10}, {10, 0, -10}};
    // The half height is 5 and the aspect 1000 / 500 = 2, so the half width is 10.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(marks[i]->transform().position(), expected[i]) << names[i];
    EXPECT_EQ(line->transform().localPosition, (Engine::Vector3{8, 0, 0}));
}

TEST(Anchors, UnsetMarkersAreSkipped)
{
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    auto* top = Engine::GameObject::Create("top");
    // The camera is left unset as well, so the position comes from the main camera: x 540 is the
    // middle of a 1080 wide view.
    Engine::GameObject::Create("Anchors")->AddComponent<Anchors>([&](Anchors& a) { a.top = top; });
    // The main camera of the reference screen maps world to screen pixels.
    EXPECT_EQ(top->transform().position(), (Engine::Vector3{540, 1920, -10}));
}

} // namespace
