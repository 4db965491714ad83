// Presses from the screen to the control or touch area under them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/base/Log.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Physics2D.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Toggle.h"

namespace CoreTests {
namespace {

using namespace Engine;

// The click handler copies the object's name when the button is added, so a later rename would not
// show in the journal. The journal itself is held by reference and must outlive the button.
UI::Button* AddButton(GameObject* object, Journal& journal)
{
    auto* button = object->AddComponent<UI::Button>();
    button->onClick += [&journal, name = object->name()] { journal.push_back(name); };
    return button;
}

// Takes presses on its object's touch area, as the table's touch handler.
struct TouchArea : Component {
    // Has to be set before a press can arrive, since OnPointerDown uses it unchecked.
    Journal* journal = nullptr;
    void OnPointerDown() override
    {
        // The position noted is the one on the screen, not the world point that was hit. The casts
        // cut off fractions, which keeps the text exact: 310.0 is written as "310".
        const Vector3 at = Input::mousePosition();
        journal->push_back(name() + " at " + std::to_string(static_cast<int>(at.x)) + "," +
                           std::to_string(static_cast<int>(at.y)));
    }
};

// A component that does not take presses (default OnPointerDown).
struct Decoration : Component {};

class PressPathTest : public RuntimeTest {
protected:
    // A queued press is handled in the next frame. Running that frame here means the handlers have
    // finished when the call returns, so a test can check the journal straight away.
    void Press(Vector2 screen)
    {
        runtime.QueuePressAt(screen);
        runtime.RunFrames(1);
    }
};

// One change to an overlapping pair of buttons. The arrange step runs after both exist and before
// the first press; the expected names stand in press order, and an empty list means neither press
// clicked anything.
struct ControlCase {
    const char* label;
    std::function<void(GameObject& lower, GameObject& upper, UI::Button& upperButton)> arrange;
    Journal expected;
};

TEST_F(PressPathTest, TheTopmostInteractableControlUnderThePointIsClicked)
{
    // Two presses: one where both buttons overlap, one on the lower only.
    const ControlCase cases[] = {
        {"the later sibling is on top", [](GameObject&, GameObject&, UI::Button&) {}, {"upper", "lower"}},
        {"the lower one moved on top",
         [](GameObject& l, GameObject&, UI::Button&) { l.SetAsLastSibling(); },
         {"lower", "lower"}},
        {"upper not interactable",
         [](GameObject&, GameObject&, UI::Button& b) { b.interactable = false; },
         {"lower", "lower"}},
        {"upper disabled", [](GameObject&, GameObject&, UI::Button& b) { b.SetEnabled(false); }, {"lower", "lower"}},
        {"upper inactive", [](GameObject&, GameObject& u, UI::Button&) { u.SetActive(false); }, {"lower", "lower"}},
        {"upper under a group that lets presses through",
         [](GameObject&, GameObject& u, UI::Button&) { u.AddComponent<UI::CanvasGroup>()->blocksRaycasts = false; },
         {"lower", "lower"}},
        {"both under a group that is not interactable",
         [](GameObject& l, GameObject& u, UI::Button&) {
             // The group sits on a shared parent, so its flag has to reach both children. Unlike
             // the case above, there is no button left to take the press, and the journal stays
             // empty.
             GameObject* panel = GameObject::Create("panel");
             panel->AddComponent<UI::CanvasGroup>()->interactable = false;
             l.SetParent(panel);
             u.SetParent(panel);
         },
         {}},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.label);
        journal.clear();
        // Positions are centres: the lower box covers x 400 to 600 and y 800 to 1000, the upper
        // one x 450 to 650 and y 850 to 1050. The press at (540, 940) is therefore inside both,
        // while (420, 820) is inside the lower one alone.
        GameObject* lower = Box("lower", {500, 900}, {200, 200});
        GameObject* upper = Box("upper", {550, 950}, {200, 200});
        AddButton(lower, journal);
        UI::Button* upperButton = AddButton(upper, journal);
        c.arrange(*lower, *upper, *upperButton);
        Press({540, 940});
        Press({420, 820});
        EXPECT_EQ(journal, c.expected);
        // Walking from the last root down keeps the remaining indices valid even if the list
        // shrinks. The frame that follows completes the destruction, so the next case does not
        // find these buttons under its presses.
        for (size_t i = runtime.RootCount(); i-- > 0;)
            Destroy(runtime.Root(i));
        runtime.RunFrames(1);
    }
}

TEST_F(PressPathTest, WithoutAControlThePressGoesToTheTopmostTouchAreaThatTakesIt)
{
    GameObject* spot = Box("carrot", {300, 300}, {100, 100});
    spot->AddComponent<BoxCollider2D>();
    spot->AddComponent<TouchArea>()->journal = &journal;
    // Created later, so it lies above the carrot, and its 400 x 400 box contains the pressed
    // point.
    GameObject* cover = Box("cover", {300, 300}, {400, 400});
    cover->AddComponent<Decoration>(); // on top, takes nothing: the press goes on below
    Press({310, 320});
    EXPECT_EQ(journal, (Journal{"carrot at 310,320"}));

    journal.clear();
    // The TouchArea component itself stays enabled. Switching off the collider is enough, because
    // the press finds its object through the collider.
    spot->GetComponent<BoxCollider2D>()->SetEnabled(false);
    Press({310, 320});
    EXPECT_TRUE(journal.empty()) << "a touch area switched off takes nothing";

    spot->GetComponent<BoxCollider2D>()->SetEnabled(true);
    // Covers 275 to 325 on both axes, inside the carrot's own 250 to 350. The journal must hold
    // one entry: a press taken by a control is not passed on to the touch area as well.
    GameObject* button = Box("button", {300, 300}, {50, 50});
    AddButton(button, journal);
    Press({300, 300});
    EXPECT_EQ(journal, (Journal{"button"})) << "a control wins over a touch area";
}

TEST_F(PressPathTest, APressByNameHitsTheObjectCentreOrIsRefused)
{
    GameObject* toggleObject = Box("MusicToggle", {100, 1800}, {80, 40});
    auto* toggle = toggleObject->AddComponent<UI::Toggle>();
    std::vector<bool> values;
    toggle->onValueChanged += [&](bool on) { values.push_back(on); };

    // The first press reports false, so a new toggle starts switched on. The press lands on the
    // box's centre, which the mouse position shows afterwards.
    EXPECT_TRUE(runtime.QueuePress("MusicToggle"));
    runtime.RunFrames(1);
    EXPECT_EQ(values, (std::vector<bool>{false}));
    EXPECT_EQ(Input::mousePosition(), (Vector3{100, 1800, 0}));

    std::string error;
    // An unknown name is refused while queueing, before a frame runs, and the reason goes into the
    // optional error string.
    EXPECT_FALSE(runtime.QueuePress("Missing", &error));
    EXPECT_EQ(error, "no active object \"Missing\"");

    LogCapture log;
    ASSERT_TRUE(runtime.QueuePress("MusicToggle"));
    // The press was accepted while the object was active, but the object is looked at again when
    // the frame handles it. Having gone inactive in between, it gets no press, a log line tells of
    // the drop, and the count of values stays at one.
    toggleObject->SetActive(false);
    runtime.RunFrames(1);
    EXPECT_EQ(values.size(), 1u);
    EXPECT_TRUE(log.Contains("Press on \"MusicToggle\" dropped"));
}

TEST_F(PressPathTest, TheMainCameraTurnsScreenPointsIntoWorldPoints)
{
    // Zoomed in twice around the screen centre: screen (640, 960) is world
    // (590, 960).
    GameObject* cameraObject = GameObject::Create("camera");
    cameraObject->SetTag(Camera::mainCameraTag);
    cameraObject->transform().localPosition = {540, 960, -10};
    // Half of the 960 at which world and screen units match. A point 100 to the right of the
    // centre on screen is thus 50 to the right in the world: 540 + 50 = 590.
    cameraObject->AddComponent<Camera>()->orthographicSize = 480.0f;
    GameObject* spot = Box("papaya", {590, 960}, {20, 20});
    spot->AddComponent<BoxCollider2D>();
    spot->AddComponent<TouchArea>()->journal = &journal;

    // The papaya covers x 580 to 600, so using 640 unconverted would miss it. The touch area still
    // reads the screen position, 640, from the input.
    Press({640, 960});
    EXPECT_EQ(journal, (Journal{"papaya at 640,960"}));
    // Physics queries take world points, so the same numbers that worked as a screen press find
    // nothing here.
    EXPECT_EQ(Physics2D::OverlapPoint({590, 960}), spot->GetComponent<BoxCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({640, 960}), nullptr);
}

// The size is half the visible height in world units, so 960 shows 1920 units. The z of a screen
// point is its distance in front of the camera: a camera at -10 and a z of 5 give a world z of -5.
struct CameraCase {
    const char* label;
    Vector3 cameraAt;
    float size;
    Vector3 screen;
    Vector3 world;
};

TEST_F(PressPathTest, CameraConversionsRoundTrip)
{
    // In the zoomed case the offsets from the centre are halved: x is 540 + 540 / 2 = 810 and y is
    // 960 + 960 / 2 = 1440. In the moved case the screen centre maps to the camera's own x and y.
    const CameraCase cases[] = {
        {"default camera: world = screen", {540, 960, -10}, 960, {0, 0, 10}, {0, 0, 0}},
        {"default camera, top right", {540, 960, -10}, 960, {1080, 1920, 10}, {1080, 1920, 0}},
        {"zoomed in twice", {540, 960, -10}, 480, {1080, 1920, 10}, {810, 1440, 0}},
        {"moved camera", {0, 0, -10}, 960, {540, 960, 5}, {0, 0, -5}},
    };
    GameObject* cameraObject = GameObject::Create("camera");
    cameraObject->SetTag(Camera::mainCameraTag);
    Camera* camera = cameraObject->AddComponent<Camera>();
    // An active camera with the main tag takes the place of the runtime's default one.
    ASSERT_EQ(Camera::main(), camera);
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The same camera serves all cases, so the conversions must follow its present position
        // and size and not values kept from the case before.
        cameraObject->transform().localPosition = c.cameraAt;
        camera->orthographicSize = c.size;
        const Vector3 world = camera->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(world.x, c.world.x, 1e-3);
        EXPECT_NEAR(world.y, c.world.y, 1e-3);
        EXPECT_NEAR(world.z, c.world.z, 1e-3);
        const Vector3 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3);
        EXPECT_NEAR(back.z, c.screen.z, 1e-3);
        const Vector3 viewport = camera->ScreenToViewportPoint(c.screen);
        const Vector3 viaViewport = camera->ViewportToWorldPoint(viewport);
        EXPECT_NEAR(viaViewport.x, c.world.x, 1e-3);
        EXPECT_NEAR(viaViewport.y, c.world.y, 1e-3);
    }
    // With the tagged camera inactive, the main camera falls back to the default one and does not
    // become null.
    cameraObject->SetActive(false);
    ASSERT_NE(Camera::main(), nullptr) << "the runtime's default camera";
    EXPECT_NE(Camera::main(), camera);
}

TEST_F(PressPathTest, RotatedAndScaledTouchAreasHitInTheirOwnSpace)
{
    GameObject* ring = Box("ring", {500, 500}, {0, 0});
    ring->transform().localEulerAngles = {0, 0, 90};
    ring->transform().localScale = {2, 2, 1};
    GameObject* slot = Box("slot", {100, 0}, {40, 20}, ring);
    // No size is set here, so the points below expect the box to match the slot's 40 x 20
    // rectangle. Scaled and turned it covers x 480 to 520 and y 660 to 740, which puts 519 and 739
    // just inside. The last point, (600, 500), is where the slot would be without the ring's turn
    // and scale.
    auto* area = slot->AddComponent<BoxCollider2D>();
    // The slot's centre is 200 above the ring (rotated 90 degrees, scaled
    // twice); its box is 40 x 80 on screen after the turn.
    const struct {
        Vector2 point;
        bool hit;
    } points[] = {{{500, 700}, true},  {{519, 700}, true},  {{500, 739}, true},
                  {{530, 700}, false}, {{500, 745}, false}, {{600, 500}, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.point.x) + "," + std::to_string(p.point.y));
        EXPECT_EQ(area->OverlapPoint(p.point), p.hit);
    }
    // The offset of 20 up is doubled to 40 and turned to point left, moving the centre from (500,
    // 700) to (460, 700). The new box is 20 x 20 on screen, so the old centre is now outside.
    area->offset = {0, 20};
    area->size = {10, 10};
    EXPECT_TRUE(area->OverlapPoint({460, 700})) << "the offset turns with the object";
    EXPECT_FALSE(area->OverlapPoint({500, 700}));
}

} // namespace
} // namespace CoreTests
