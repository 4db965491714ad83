/*
 * Builds the player tools as named UI objects and ties each to its component: a builder creates
 * pictures, labels and buttons, stores pointers to them in the component's fields, and binds the
 * buttons to the component's methods. The components share one holder object, "PlayerTools", which
 * the button pass creates and the panel pass finds again. Several links go by object name only:
 * the history slots, the result panel, and the close buttons that the back key presses. Renaming
 * such an object therefore means changing its lookup too, since a failed lookup is skipped
 * silently.
 */
#include "scenes/GameSceneTools.h"

// The player tools of the game screen, in two parts: before the boards the
// recorder and the buttons (rebet, double, undo, clear and the openers, in
// the free corners around the wheel), so every panel's veil covers them;
// after the boards (the marks hang on the history strip, the badge on the
// result panel) and before the overlays that stay above them, the
// statistics, my-rounds, draw-check and help panels. Screen pixels of the
// 1080 x 1920 portrait reference.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/ListView.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "game/Hotkeys.h"
#include "game/ItemNames.h"
#include "game/MyRoundsRow.h"
#include "game/Zorel_BetTools.h"
#include "game/Zorel_DrawCheckPanel.h"
#include "game/Zorel_HelpPanel.h"
#include "game/Zorel_MyRoundsPanel.h"
#include "game/Zorel_RoundRecorder.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_StatisticsPanel.h"
#include "game/Zorel_UiHandler.h"
#include "scenes/SceneKit.h"

namespace Scenes {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::UI::TextAnchor;
using namespace Zorel::Gameplay;

// The track is the bar's brown backing at 15% opacity, while the bar itself is opaque, so the
// unfilled remainder stays visible as the full length to compare against.
constexpr Color kTrack{0.357f, 0.204f, 0.082f, 0.15f};
constexpr Color kBar{0.95f, 0.55f, 0.12f, 1.0f};

// A full-screen dim layer carrying a panel in its middle; it takes the
// presses meant for the table below, as every modal panel of the screen does.
GameObject* ModalPanel(const std::string& name, GameObject* parent, const std::string& title)
{
    // The layer starts hidden and is the object returned, so whatever a caller adds to it is
    // hidden along with it. Callers place their parts from the layer's centre, which is also the
    // frame's: the 900 x 1200 frame reaches 450 to each side and 600 up and down.
    GameObject* layer = Hidden(ModalLayer(name, parent, Color{0.0f, 0.0f, 0.0f, 0.6f}));
    Picture(name + "Frame", layer, {0, 0}, {900, 1200}, "panel");
    Label(name + "Title", layer, {0, 540}, {640, 70}, title, 50, kBrown);
    return layer;
}

// ---- Draw check --------------------------------------------------------------------------

void BuildDrawMarks(GameObject* screen, Zorel_DrawCheckPanel& p)
{
    // Without a result panel both badge fields stay unset, while the history marks below are still
    // built.
    if (GameObject* result = screen->FindChild("Win_Panel")) {
        // Inside the panel's inset, under the amounts.
        p.drawCheckBadge = Hidden(Place("drawCheckBadge", result, {125, -222}, {400, 64}));
        AddImage(p.drawCheckBadge, "badge_bg");
        p.drawCheckBadgeText = Label("drawCheckBadgeText", p.drawCheckBadge, {0, 0}, {380, 56}, "", 28, kBrown);
    }
    // Marks are appended only for slots that exist, so a mark's index equals its slot number only
    // while no earlier slot is missing. If slot 2 were absent, the mark of slot 3 would sit at
    // index 2.
    for (size_t slot = 0; slot < Zorel_RoundWinningHandler::historySlotCount; ++slot) {
        GameObject* historySlot = screen->FindChild(Indexed("previousWins", slot));
        if (historySlot == nullptr)
            continue;
        p.drawMarks.push_back(Picture(Indexed("drawMarks", slot), historySlot, {36, 36}, {38, 38}, "mark_verified"));
        // No round has been checked at build time, so a mark must not show yet.
        Hidden(p.drawMarks.back()->gameObject());
    }
}

// Gathers the texts about one picked round under a single object, apart from the summary and the
// how-to text, so they can be shown or hidden together. The container is centred and as large as
// the frame, so positions inside it read the same as positions in the panel.
void BuildDrawCheckDetails(GameObject* panel, Zorel_DrawCheckPanel& p)
{
    GameObject* details = Place("drawCheckDetails", panel, {0, 0}, {900, 1200});
    p.drawCheckDetails = details;
    p.drawCheckRound = Label("drawCheckRound", details, {-180, 300}, {400, 56}, "", 38, kBrown);
    p.drawCheckVerdict = Label("drawCheckVerdict", details, {180, 300}, {400, 56}, "", 38, kBrown);
    p.drawCheckCommitment = Label("drawCheckCommitment", details, {0, 190}, {800, 120}, "", 26, kBrown);
    p.drawCheckSeed = Label("drawCheckSeed", details, {0, 55}, {800, 120}, "", 26, kBrown);
    p.drawCheckDraw = Label("drawCheckDraw", details, {0, -140}, {820, 210}, "", 24, kBrown, TextAnchor::MiddleLeft);
    p.drawCheckReason = Label("drawCheckReason", details, {0, -310}, {800, 90}, "", 28, kBrown);
}

// Fills the component's fields in the AddComponent callback, then adds the buttons, which need the
// finished component pointer for their callbacks. The marks and the badge are attached to board
// objects found under the screen, so the boards have to exist by now.
void BuildDrawCheckPanel(GameObject* screen, GameObject* holder)
{
    GameObject* panel = ModalPanel("DrawCheckPanel", screen, "Fair draw check");
    auto* p = holder->AddComponent<Zorel_DrawCheckPanel>([&](Zorel_DrawCheckPanel& c) {
        c.DrawCheckPanel = panel;
        c.drawCheckSummary = Label("drawCheckSummary", panel, {0, 460}, {820, 80}, "", 30, kBrown);
        BuildDrawCheckDetails(panel, c);
        BuildDrawMarks(screen, c);
        Label("drawCheckHowTo", panel, {0, -470}, {820, 80},
              "The server commits to each round's seed before betting opens\n"
              "and reveals it with the result. README: \"Verifiable draws\".",
              22, kBrown);
    });
    // Each pass appends one button and its text, so index i means the same check in both vectors
    // and in the ShowCheck argument. Centres run from -325 in steps of 130: check 0 at -325, check
    // 1 at -195. With a width of 124 that leaves 6 pixels between neighbours.
    for (size_t i = 0; i < Zorel_DrawCheckPanel::kPickableChecks; ++i) {
        const float x = -325.0f + static_cast<float>(i) * 130.0f;
        auto* button = AddButton(Indexed("ShowCheck", i), panel, {x, 385}, {124, 64}, "tab_off",
                                 On(p, &Zorel_DrawCheckPanel::ShowCheck, static_cast<int>(i)));
        p->checkButtons.push_back(button->gameObject());
        p->checkButtonTexts.push_back(
            Label(Indexed("ShowCheckText", i), button->gameObject(), {0, 0}, {120, 50}, "", 22, kBrown));
    }
    AddButton("CloseDrawCheck", panel, {400, 560}, {100, 100}, "icon_close",
              On(p, &Zorel_DrawCheckPanel::CloseDrawCheck));
}

// ---- Statistics ---------------------------------------------------------------------------

constexpr float kStatRowTop = 250.0f;
// Row k is centred at 250 - 70k, so row 0 is at 250 and row 1 at 180. The 62 pixel badges thus
// keep 8 pixels between rows.
constexpr float kStatRowStep = 70.0f;

// Makes one row per outcome and appends to the bars, counts and last-seen texts in the same pass,
// so index k addresses the same outcome in all three vectors. The sprite comes from
// kItemSprites[k], so that table must follow the outcome order and have an entry for every
// outcome.
void BuildStatisticsRows(GameObject* panel, Zorel_StatisticsPanel& s)
{
    Label("statHeaderShare", panel, {-80, kStatRowTop + 60}, {300, 40}, "How often", 26, kBrown);
    Label("statHeaderSince", panel, {300, kStatRowTop + 60}, {200, 40}, "Last seen", 26, kBrown);
    for (size_t k = 0; k < RoundStatistics::kOutcomeCount; ++k) {
        const float y = kStatRowTop - static_cast<float>(k) * kStatRowStep;
        Picture(Indexed("statBadges", k), panel, {-385, y}, {62, 62}, std::string(kItemSprites[k]));
        // Track and bar share one rectangle, from x -330 to -40, so the filled part reads directly
        // as a share of the track. The track comes first to lie beneath the bar.
        Picture(Indexed("statTracks", k), panel, {-185, y}, {290, 40}, "", kTrack);
        auto* bar = Picture(Indexed("statBars", k), panel, {-185, y}, {290, 40}, "", kBar);
        // The Filled type makes the drawn length follow fillAmount, from 0 for empty to 1 for the
        // full 290 pixels. It starts at 0 because nothing has been counted yet.
        bar->type = Engine::UI::ImageType::Filled;
        bar->fillAmount = 0.0f;
        s.statBars.push_back(bar);
        s.statCounts.push_back(
            Label(Indexed("statCounts", k), panel, {60, y}, {170, 44}, "0", 26, kBrown, TextAnchor::MiddleLeft));
        s.statSince.push_back(Label(Indexed("statSince", k), panel, {300, y}, {230, 44}, "-", 24, kBrown));
    }
}

void BuildStatisticsPanel(GameObject* screen, GameObject* holder)
{
    GameObject* panel = ModalPanel("StatisticsPanel", screen, "Statistics");
    auto* s = holder->AddComponent<Zorel_StatisticsPanel>([&](Zorel_StatisticsPanel& c) {
        c.StatisticsPanel = panel;
        c.statisticsBasis = Label("statisticsBasis", panel, {0, 365}, {800, 44}, "", 28, kBrown);
        BuildStatisticsRows(panel, c);
        c.statisticsStreaks = Label("statisticsStreaks", panel, {0, -460}, {820, 80}, "", 28, kBrown);
    });
    // Tab i belongs to kWindows[i], and windowTabs keeps that order. The object name and the
    // ShowWindow argument use the number of rounds instead of the index. Centres are 260 apart,
    // beginning at -260, so the second tab lies on the middle line.
    for (size_t i = 0; i < Zorel_StatisticsPanel::kWindows.size(); ++i) {
        const int rounds = Zorel_StatisticsPanel::kWindows[i];
        auto* tab = AddButton(Indexed("ShowWindow", static_cast<size_t>(rounds)), panel,
                              {-260.0f + static_cast<float>(i) * 260.0f, 450}, {240, 84}, "tab_off",
                              On(s, &Zorel_StatisticsPanel::ShowWindow, rounds));
        Label(Indexed("ShowWindowText", static_cast<size_t>(rounds)), tab->gameObject(), {0, 0}, {220, 60},
              "Last " + std::to_string(rounds), 32, kBrown);
        // The tab's Image is kept rather than its Button, which gives the component direct access
        // to the sprite that marks a tab on or off.
        s->windowTabs.push_back(tab->GetComponent<Engine::UI::Image>());
    }
    AddButton("CloseStatistics", panel, {400, 560}, {100, 100}, "icon_close",
              On(s, &Zorel_StatisticsPanel::CloseStatistics));
}

// ---- My rounds ----------------------------------------------------------------------------------

constexpr float kRoundRowHeight = 140.0f;
// Six rows at a pitch of 140 need 840 pixels, or 420 either side of the list's centre. That fits
// between the column headers at 455 and the count line at -480.
constexpr int kRoundRowsShown = 6;
// Slots are 96 apart from x -350, so slot 7 has its image at 322 and its text centred at 368. That
// text ends at 396, just inside the row's half width of 400; a ninth slot would not fit at this
// spacing.
constexpr size_t kBetSlots = 8;

// Builds the pattern row handed to the scrolling list; it is hidden so that the pattern itself
// doesn't appear in the panel. Result, win and balance share the upper line, the bets the lower
// one. At 128 high, a row leaves 12 pixels of the 140 pitch as a gap.
GameObject* BuildRoundRowTemplate(GameObject* panel)
{
    GameObject* row = Hidden(Place("MyRoundsRow", panel, {0, 0}, {800, 128}));
    AddImage(row, "row_bg");
    row->AddComponent<MyRoundsRow>([&](MyRoundsRow& r) {
        r.roundText = Label("roundText", row, {-325, 30}, {130, 44}, "", 30, kBrown);
        r.resultImage = Picture("resultImage", row, {-215, 30}, {56, 56}, "carrot");
        r.resultText = Label("resultText", row, {-90, 30}, {170, 44}, "", 26, kBrown, TextAnchor::MiddleLeft);
        r.winText = Label("winText", row, {130, 30}, {230, 44}, "", 28, kBrown);
        r.balanceText = Label("balanceText", row, {320, 30}, {150, 44}, "", 26, kBrown);
        for (size_t slot = 0; slot < kBetSlots; ++slot) {
            const float x = -350.0f + static_cast<float>(slot) * 96.0f;
            r.betImages.push_back(Picture(Indexed("betImages", slot), row, {x, -32}, {40, 40}, "carrot"));
            // Image and text are appended together, so betImages[n] and betTexts[n] always
            // describe the same bet slot.
            r.betTexts.push_back(
                Label(Indexed("betTexts", slot), row, {x + 46, -32}, {56, 36}, "", 22, kBrown, TextAnchor::MiddleLeft));
        }
    });
    return row;
}

// The row pattern comes first because the list needs it, and the list precedes the component
// because the component stores the list and its scroll. Header positions follow the row's columns:
// round, win and balance use the same x as the row texts, and "Result" sits between the result
// icon and its text.
void BuildMyRoundsPanel(GameObject* screen, GameObject* holder)
{
    GameObject* panel = ModalPanel("MyRoundsPanel", screen, "My rounds");
    Label("myRoundsHeaderRound", panel, {-325, 455}, {150, 40}, "Round", 26, kBrown);
    Label("myRoundsHeaderResult", panel, {-150, 455}, {200, 40}, "Result", 26, kBrown);
    Label("myRoundsHeaderWin", panel, {130, 455}, {230, 40}, "Win", 26, kBrown);
    Label("myRoundsHeaderBalance", panel, {320, 455}, {170, 40}, "Balance", 26, kBrown);
    GameObject* rowTemplate = BuildRoundRowTemplate(panel);
    const ScrollingList rounds = AddScrollingList("myRoundsList", panel, {0, 0}, 800, "myRoundsRows", rowTemplate,
                                                  kRoundRowHeight, kRoundRowsShown);
    // The empty-list message is stored as an object rather than a label, since its text is fixed
    // and only its visibility needs to change.
    auto* m = holder->AddComponent<Zorel_MyRoundsPanel>([&](Zorel_MyRoundsPanel& c) {
        c.MyRoundsPanel = panel;
        c.myRoundsList = rounds.list;
        c.myRoundsScroll = rounds.scroll;
        c.myRoundsEmpty =
            Label("myRoundsEmpty", panel, {0, 100}, {760, 200},
                  "No rounds yet.\nEvery round you bet in shows here,\nwith its result and your win.", 34, kBrown)
                ->gameObject();
        c.myRoundsCount = Label("myRoundsCount", panel, {0, -480}, {820, 44}, "", 24, kBrown);
    });
    AddButton("CloseMyRounds", panel, {400, 560}, {100, 100}, "icon_close", On(m, &Zorel_MyRoundsPanel::CloseMyRounds));
}

// ---- Openers ------------------------------------------------------------------------------------

// The upper left corner between the history strip and the veg badge. The
// openers are built before the panels, so that the panels' dim layers cover
// them: each finds its panel's instance at the press.
void BuildOpeners(GameObject* screen)
{
    // One table row holds everything that differs between openers; size, sprite and height are
    // shared. The x step of 110 leaves 18 pixels between the 92 pixel buttons, and y 1630 puts
    // their top edge at 1676, below the history strip that begins at 1690.
    struct Opener {
        const char* name;
        const char* icon;
        float x;
        Engine::Callback<> open;
    };
    const std::array<Opener, 3> openers = {{
        {"OpenStatistics", "icon_stats", 66, OnInstance(&Zorel_StatisticsPanel::OpenStatistics)},
        {"OpenMyRounds", "icon_history", 176, OnInstance(&Zorel_MyRoundsPanel::OpenMyRounds)},
        {"OpenDrawCheck", "icon_verify", 286, OnInstance(&Zorel_DrawCheckPanel::OpenDrawCheck)},
    }};
    constexpr float y = 1630.0f;
    for (const Opener& o : openers) {
        auto* button = AddButton(o.name, screen, {o.x, y}, {92, 92}, "button_round", o.open);
        Picture(std::string(o.name) + "Icon", button->gameObject(), {0, 3}, {64, 64}, o.icon);
    }
    // The keys (and what every button does), in the matching corner right
    // of the wheel.
    auto* help =
        AddButton("OpenHelp", screen, {800, y}, {92, 92}, "button_round", OnInstance(&Zorel_HelpPanel::OpenHelp));
    Label("OpenHelpText", help->gameObject(), {0, 4}, {80, 70}, "?", 50, Color::White());
}

// ---- Bet tools ----------------------------------------------------------------------------------

// Round buttons in the free corners below the wheel: three at the left,
// Clear alone at the right, away from the others.
void BuildBetTools(GameObject* screen, GameObject* holder)
{
    // The component has to exist before the table below, which takes the addresses of its button
    // fields and binds its methods.
    auto* tools = holder->AddComponent<Zorel_BetTools>();
    struct Tool {
        const char* name;
        const char* text;
        int fontSize;
        Vector2 centre;
        void (Zorel_BetTools::*call)();
        Engine::UI::Button** slot;
    };
    const std::array<Tool, 4> buttons = {{
        {"Rebet", "Rebet", 26, {66, 1030}, &Zorel_BetTools::Rebet, &tools->rebetButton},
        {"DoubleBets", "\u00d72", 40, {176, 1030}, &Zorel_BetTools::DoubleBets, &tools->doubleButton},
        {"UndoBet", "Undo", 26, {286, 1030}, &Zorel_BetTools::UndoBet, &tools->undoButton},
        {"ClearBets", "Clear", 26, {794, 1030}, &Zorel_BetTools::ClearBets, &tools->clearButton},
    }};
    for (const Tool& t : buttons) {
        *t.slot = AddButton(t.name, screen, t.centre, {92, 92}, "button_round", On(tools, t.call));
        Label(std::string(t.name) + "Text", (*t.slot)->gameObject(), {0, 4}, {90, 60}, t.text, t.fontSize,
              Color::White());
    }
}

// ---- Help ---------------------------------------------------------------------------------------

void BuildHelpPanel(GameObject* screen, GameObject* holder)
{
    // The panel is filled from kHotkeys, so a key added there gets its row here without further
    // work, as long as the two columns have room: together they hold 26 rows, and a 27th would
    // land on the place of the 14th.
    GameObject* panel = ModalPanel("HelpPanel", screen, "Keys");
    auto* help = holder->AddComponent<Zorel_HelpPanel>([&](Zorel_HelpPanel& h) { h.HelpPanel = panel; });
    // One row per key; F1 and ? share the last. The chips and the items
    // fill the left column, the tools the right.
    constexpr size_t kPerColumn = 13;
    // Counts the rows placed, not the entries read, so skipping "?" leaves no gap in the columns
    // or in the object names.
    size_t row = 0;
    for (const Hotkey& hotkey : kHotkeys) {
        if (hotkey.key == "?")
            continue;
        // Rows 0 to 12 go down the left column from y 440 to -400; row 13 starts the right one at
        // y 440 again. Here x is the left edge of a column: the key plate covers x to x + 150 and
        // the action text x + 160 to x + 420. The left column therefore ends at 10, exactly where
        // the right one starts.
        const float x = row < kPerColumn ? -410.0f : 10.0f;
        const float y = 440.0f - static_cast<float>(row % kPerColumn) * 70.0f;
        const std::string label = hotkey.key == "f1" ? "F1 / ?" : std::string(hotkey.label);
        GameObject* key = Place(Indexed("helpKeys", row), panel, {x + 75, y}, {150, 58});
        AddImage(key, "tab_on");
        // Labels over three characters, such as "F1 / ?", take the small font to fit the 140 pixel
        // width. The length is counted in bytes, so a non-ASCII character counts more than once in
        // UTF-8.
        Label(Indexed("helpKeyText", row), key, {0, 0}, {140, 50}, label, label.size() > 3 ? 21 : 32, kBrown);
        Label(Indexed("helpActions", row), panel, {x + 290, y}, {260, 56}, std::string(hotkey.action), 24, kBrown,
              TextAnchor::MiddleLeft);
        ++row;
    }
    Label("helpNote", panel, {0, -490}, {800, 80},
          "A key does what a click on its button does.\nEscape closes a panel.", 26, kBrown);
    AddButton("CloseHelp", panel, {400, 560}, {100, 100}, "icon_close", On(help, &Zorel_HelpPanel::CloseHelp));
}

// The back key closes the tools' panels as their close buttons do; they are
// drawn above the boards' panels, so they come after them in the list.
void CloseWithBackKey(GameObject* screen)
{
    // The search includes inactive objects, so the table is found even while it is switched off. A
    // screen without a table simply gets no back-key entries.
    auto* table = screen->GetComponentInChildren<Zorel::UI::Zorel_UiHandler>(Engine::Inactive::Include);
    if (table == nullptr)
        return;
    // Both names must match those used when the panels and their close buttons were built. A pair
    // that isn't found is left out, and the back key then has no entry for that panel.
    const std::array<std::pair<const char*, const char*>, 4> panels = {{
        {"StatisticsPanel", "CloseStatistics"},
        {"MyRoundsPanel", "CloseMyRounds"},
        {"DrawCheckPanel", "CloseDrawCheck"},
        {"HelpPanel", "CloseHelp"},
    }};
    for (const auto& [name, closeName] : panels) {
        GameObject* panel = screen->FindChild(name);
        GameObject* close = panel != nullptr ? panel->FindChild(closeName) : nullptr;
        auto* button = close != nullptr ? close->GetComponent<Engine::UI::Button>() : nullptr;
        if (button == nullptr)
            continue;
        // The entry presses the real close button, so the back key and a click run the same
        // callback. The weak reference covers a button destroyed before the entry is used: Get
        // then yields null and nothing happens.
        table->closablePanels.push_back({panel, [button = Engine::WeakRef<Engine::UI::Button>(button)] {
                                             if (Engine::UI::Button* live = button.Get())
                                                 live->Press();
                                         }});
    }
}

} // namespace

// First of the two passes. The holder has no size or picture; it only carries components,
// beginning with the round recorder.
void BuildPlayerToolButtons(GameObject* screen)
{
    GameObject* holder = Place("PlayerTools", screen, {0, 0}, {0, 0});
    holder->AddComponent<Zorel_RoundRecorder>();
    BuildOpeners(screen);
    BuildBetTools(screen, holder);
}

// Second pass, run once the boards exist. It creates the holder itself if the first pass didn't
// run, so the panels can be built without the buttons.
void BuildPlayerToolPanels(GameObject* screen)
{
    GameObject* holder = screen->FindChild("PlayerTools");
    if (holder == nullptr)
        holder = Place("PlayerTools", screen, {0, 0}, {0, 0});
    BuildStatisticsPanel(screen, holder);
    BuildMyRoundsPanel(screen, holder);
    BuildDrawCheckPanel(screen, holder);
    BuildHelpPanel(screen, holder);
    // Has to come last, as it looks up by name the four panels and close buttons built just above.
    CloseWithBackKey(screen);
}

} // namespace Scenes
