#include "support/LayoutCheck.h"

// The layout check on small hand-made scenes: each rule fires on the fault
// it names and stays quiet on the sound form of the same layout.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Selectable.h"
#include "engine/core/ui/Text.h"

namespace CoreTests {
namespace {

using namespace Engine;
using TestSupport::CheckLayout;
using TestSupport::LayoutFault;

UI::Text* Label(const std::string& name, Vector2 centre, Vector2 size, const std::string& text, int fontSize,
                GameObject* parent = nullptr)
{
    auto* label = Box(name, centre, size, parent)->AddComponent<UI::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = true;
    return label;
}

GameObject* ButtonAt(const std::string& name, Vector2 centre, Vector2 size, GameObject* parent = nullptr)
{
    GameObject* object = Box(name, centre, size, parent);
    object->AddComponent<UI::Button>();
    return object;
}

GameObject* Veil(const std::string& name)
{
    GameObject* veil = Box(name, {540, 960}, {1080, 1920});
    veil->AddComponent<UI::Selectable>();
    return veil;
}

std::vector<std::string> Rules(const std::vector<LayoutFault>& faults)
{
    std::vector<std::string> rules;
    for (const auto& f : faults)
        rules.push_back(f.rule + " " + f.object + (f.other.empty() ? "" : " " + f.other));
    return rules;
}

using Rules_ = std::vector<std::string>;

TEST(LayoutCheckEstimate, BreaksLinesAsTheWindowDoes)
{
    struct Case {
        const char* text;
        float width;
        float size;
        int lines;
        bool wordTooWide;
    };
    const Case cases[] = {
        {"Result", 600, 52, 1, false},
        {"No winners yet", 400, 28, 1, false},
        {"No winners yet", 150, 28, 3, false},
        {"Your bets were not placed. Nothing was taken.", 360, 40, 4, false},
        {"first\nsecond", 600, 30, 2, false},
        {"Demo player", 170, 24, 2, false},
        {"Supercalifragilistic", 120, 30, 3, true},
        {"a Supercalifragilistic", 120, 30, 4, true},
    };
    for (const Case& c : cases) {
        const auto e = TestSupport::EstimateText(c.text, c.width, c.size);
        EXPECT_EQ(e.lines, c.lines) << c.text << " in " << c.width;
        EXPECT_EQ(e.wordTooWide, c.wordTooWide) << c.text;
        EXPECT_LE(e.width, c.width) << c.text;
        EXPECT_FLOAT_EQ(e.height, static_cast<float>(c.lines) * TestSupport::EstimateLineHeight(c.size)) << c.text;
    }
    // DejaVu Sans Bold: "W" is 2259 of 2048 units, a digit 1425.
    EXPECT_NEAR(TestSupport::EstimateLineWidth("W", 2048), 2259.5f, 0.01f);
    EXPECT_NEAR(TestSupport::EstimateLineWidth("10", 40), 2 * (1425.0f * 40 / 2048 + 0.5f), 0.01f);
    EXPECT_FLOAT_EQ(TestSupport::EstimateLineHeight(28), 33.0f);
}

class LayoutCheckTest : public RuntimeTest {};

TEST_F(LayoutCheckTest, AnEmptyOrSoundSceneHasNoFaults)
{
    EXPECT_TRUE(CheckLayout().empty());
    Label("title", {540, 1800}, {600, 80}, "Top winners", 52);
    ButtonAt("ok", {400, 300}, {200, 100});
    ButtonAt("cancel", {620, 300}, {200, 100});
    EXPECT_EQ(TestSupport::Describe(CheckLayout()), "");
}

TEST_F(LayoutCheckTest, TextThatDoesNotFitItsRectOverflows)
{
    // The winner card's name: two lines in a rect one line high.
    Label("Winner1Name", {500, 900}, {170, 36}, "Demo player", 24);
    Label("roomy", {500, 700}, {300, 36}, "Demo player", 24);
    Label("word", {500, 500}, {120, 80}, "Supercalifragilistic", 30);
    Label("hidden", {500, 300}, {20, 20}, "Never shown", 30)->gameObject()->SetActive(false);
    Label("blank", {500, 100}, {20, 20}, "", 30);
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"text-overflow Winner1Name", "text-overflow word"}));
}

TEST_F(LayoutCheckTest, RichTextIsMeasuredWithoutTagsAtItsLargestSize)
{
    auto* fits = Box("fits", {540, 900}, {400, 60})->AddComponent<UI::RichText>();
    fits->text = "<b>5</b> coins";
    fits->fontSize = 40;
    auto* grows = Box("grows", {540, 700}, {400, 60})->AddComponent<UI::RichText>();
    grows->text = "<size=90>5</size> coins";
    grows->fontSize = 40;
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"text-overflow grows"}));
}

TEST_F(LayoutCheckTest, TextFlushWithTheScreenEdgeReadsAsClipped)
{
    // "No winners yet" in a rect 5 px from the right edge.
    Label("noWinText", {985, 1330}, {180, 120}, "No winners yet", 28);
    Label("inside", {900, 1100}, {180, 120}, "No winners yet", 28);
    Label("below", {540, 20}, {400, 40}, "low", 28);
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"text-edge noWinText", "text-edge below"}));
}

TEST_F(LayoutCheckTest, TextsWhoseBlocksMeetOverlap)
{
    Label("winAmount", {540, 1000}, {400, 100}, "+ 50", 80);
    Label("countdown", {540, 1050}, {300, 100}, "12", 72);
    // Rects that overlap while their short texts do not.
    Label("left", {300, 500}, {400, 60}, "A", 30);
    Label("right", {500, 500}, {400, 60}, "B", 30);
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"text-overlap winAmount countdown"}));
    // A panel drawn between them hides the earlier text; a faint one does not.
    Label("under", {540, 1500}, {300, 100}, "12", 72);
    GameObject* panel = Box("panel", {540, 1500}, {600, 400});
    auto* face = panel->AddComponent<UI::Image>();
    face->sprite = "panel";
    Label("onPanel", {0, 0}, {300, 100}, "+ 50", 80, panel);
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"text-overlap winAmount countdown"}));
    face->color.a = 0.5f;
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"text-overlap winAmount countdown", "text-overlap under onPanel"}));
    TestSupport::LayoutOptions lenient;
    lenient.checkTextOverlap = false;
    EXPECT_TRUE(CheckLayout(lenient).empty());
}

TEST_F(LayoutCheckTest, PressablesThatShareAPointOverlapUnlessOneHoldsTheOther)
{
    ButtonAt("tabA", {400, 1000}, {300, 100});
    ButtonAt("tabB", {600, 1000}, {300, 100});
    GameObject* card = ButtonAt("card", {540, 600}, {400, 300});
    ButtonAt("cardClose", {150, 100}, {80, 80}, card);
    // A touch area counts as a pressable; one switched off does not.
    Box("spot", {540, 300}, {200, 200})->AddComponent<BoxCollider2D>();
    ButtonAt("overSpot", {600, 300}, {100, 100});
    GameObject* closed = Box("closedSpot", {540, 1500}, {200, 200});
    closed->AddComponent<BoxCollider2D>()->SetEnabled(false);
    ButtonAt("overClosed", {600, 1500}, {100, 100});
    auto* off = ButtonAt("disabled", {650, 1000}, {100, 100})->GetComponent<UI::Button>();
    off->interactable = false;
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"press-overlap tabA tabB", "press-overlap spot overSpot"}));
}

TEST_F(LayoutCheckTest, NothingOutsideTheTopmostModalPanelTakesAPress)
{
    ButtonAt("below", {200, 1800}, {100, 100});
    GameObject* veil = Veil("panel");
    ButtonAt("close", {300, 400}, {100, 100}, veil);
    // Drawn after the panel and outside it: the top-bar icon of old.
    ButtonAt("topBarIcon", {900, 1800}, {100, 100});
    Box("touchAbove", {540, 200}, {200, 100})->AddComponent<BoxCollider2D>();
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"press-through topBarIcon panel"}));

    // A second modal over the first: only its content counts, and what
    // lies below it (the stray icon included) is covered by its veil.
    GameObject* second = Veil("exitPopup");
    ButtonAt("yes", {540, 960}, {200, 100}, second);
    ButtonAt("no", {600, 960}, {200, 100}, second);
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"press-overlap yes no"}));
}

TEST_F(LayoutCheckTest, ASubPanelOpenOverACardIsTheTopmostPanel)
{
    GameObject* veil = Veil("ProfilePanel");
    GameObject* card = Box("card", {0, 0}, {900, 1500}, veil);
    ButtonAt("AvtarBtn", {-220, 340}, {280, 90}, card);
    // The sub-panel covers the card and takes the presses meant for its
    // controls; the profile's veil around it takes the rest.
    GameObject* chooser = ButtonAt("AvtarPanel", {0, 0}, {900, 1500}, card);
    ButtonAt("SelectAvtar/0", {-300, 360}, {180, 180}, chooser);
    ButtonAt("SelectAvtar/1", {-100, 360}, {180, 180}, chooser);
    EXPECT_EQ(TestSupport::Describe(CheckLayout()), "");
    // Drawn over both and outside the chooser: a press still reaches it.
    ButtonAt("stray", {900, 1800}, {100, 100});
    EXPECT_EQ(Rules(CheckLayout()), (Rules_{"press-through stray AvtarPanel"}));
}

TEST_F(LayoutCheckTest, AShownOverlayLeavesControlsAndLabelsUncovered)
{
    // The bet tools' row under the table's banner: a button drawn dimmed
    // (it turns on with the first chip), a touch area and a caption.
    GameObject* undo = ButtonAt("UndoBet", {286, 1030}, {92, 92});
    undo->GetComponent<UI::Button>()->interactable = false;
    Label("UndoBetText", {0, 4}, {90, 60}, "Undo", 26, undo);
    Box("carrot", {150, 805}, {240, 280})->AddComponent<BoxCollider2D>();
    Label("nonvegBadgeText", {95, 1112}, {150, 36}, "All non-veg", 22);
    ButtonAt("ClearBets", {794, 1200}, {92, 92});
    GameObject* banner = Box("roundBanner", {540, 985}, {760, 110});
    banner->AddComponent<UI::Image>()->sprite = "amount_label";
    Label("roundBannerText", {0, 0}, {700, 96}, "Place your bets!", 36, banner);

    // Not named as an overlay, a picture over a control is the scene's own affair.
    EXPECT_TRUE(CheckLayout().empty());
    TestSupport::LayoutOptions options;
    options.overlays = {"roundBanner"};
    EXPECT_EQ(Rules(CheckLayout(options)),
              (Rules_{"overlay-cover roundBanner UndoBet", "overlay-cover roundBanner carrot"}));
    // Wide enough to reach the caption at the left.
    banner->transform().size = {900, 300};
    EXPECT_EQ(Rules(CheckLayout(options)),
              (Rules_{"overlay-cover roundBanner UndoBet", "overlay-cover roundBanner carrot",
                      "overlay-cover roundBanner nonvegBadgeText"}));
    // Above the row, clear of everything: nothing to report.
    banner->transform().localPosition = {540, 1500, 0};
    EXPECT_TRUE(CheckLayout(options).empty());
    // Hidden, or under an open modal panel, it covers nothing.
    banner->transform().localPosition = {540, 985, 0};
    banner->SetActive(false);
    EXPECT_TRUE(CheckLayout(options).empty());
    banner->SetActive(true);
    Veil("pausePanel");
    EXPECT_TRUE(CheckLayout(options).empty());
}

TEST_F(LayoutCheckTest, AGroupThatLetsPressesThroughLeavesTheModalOpenToThem)
{
    ButtonAt("below", {200, 1800}, {100, 100});
    GameObject* veil = Veil("panel");
    veil->AddComponent<UI::CanvasGroup>()->blocksRaycasts = false;
    ButtonAt("close", {300, 400}, {100, 100}, veil);
    // Without a veil that takes presses there is no modal panel at all.
    EXPECT_TRUE(CheckLayout().empty());
}

TEST_F(LayoutCheckTest, ScrolledContentIsJudgedByWhatShowsOfIt)
{
    GameObject* view = Box("list", {540, 960}, {600, 400});
    view->AddComponent<UI::ScrollRect>();
    // Rows below the view are clipped away: their buttons press nothing
    // visible, so the button under the list is not overlapped by them.
    ButtonAt("rowButton", {0, -400}, {100, 100}, view);
    ButtonAt("underList", {540, 560}, {100, 100});
    Label("rowName", {0, -400}, {400, 20}, "A long name in a short row", 30, view);
    EXPECT_TRUE(CheckLayout().empty());
}

TEST_F(LayoutCheckTest, ExemptObjectsAreNotReported)
{
    Label("Winner1Name", {500, 900}, {170, 36}, "Demo player", 24);
    TestSupport::LayoutOptions options;
    options.exempt = {"Winner1Name"};
    EXPECT_TRUE(CheckLayout(options).empty());
    EXPECT_NE(TestSupport::Describe(CheckLayout()).find("text-overflow: Winner1Name: "), std::string::npos);
}

} // namespace
} // namespace CoreTests
