#include "scenes/GameSceneBoards.h"

// Sections: shared helpers · wheel · history strip · result panel and
// winner slots · win pop-up and floating label · bar of top winners ·
// leaderboard · coin sellers · wiring to the table.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/AudioClip.h"
#include "engine/core/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/ListView.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "game/BettingSpot.h"
#include "game/CoinSeller.h"
#include "game/CoinSellerList.h"
#include "game/LeaderBoardScreen.h"
#include "game/RankitemSetup.h"
#include "game/Zorel_BetManager.h"
#include "game/Zorel_CardController.h"
#include "game/Zorel_InputHandler.h"
#include "game/Zorel_MainPlayer.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"
#include "game/setTopWinnerBottom.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace Scenes {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Zorel::Gameplay::LeaderBoardScreen;
using Zorel::Gameplay::Zorel_CardController;
using Zorel::Gameplay::Zorel_RoundWinningHandler;

// ---- Shared helpers -------------------------------------------------------------

constexpr Color kWinGreen{0.12f, 0.45f, 0.18f, 1.0f};

// Sprite names of the ten win numbers in Spots order.
constexpr std::array<const char*, 10> kItemPictures = {"carrot", "papaya", "cabbage", "tomato", "roll",
                                                       "hotdog", "pizza",  "chicken", "veg",    "nonveg"};

// A callback that shows or hides `target` while it lives.
Engine::Callback<> ShowCallback(GameObject* target, bool shown)
{
    return [target = Engine::WeakRef<GameObject>(target), shown] {
        if (GameObject* object = target.Get())
            object->SetActive(shown);
    };
}

// A full-screen dim layer carrying a panel in its middle; it takes the
// presses meant for the table below, as a modal panel does.
GameObject* ModalPanel(const std::string& name, GameObject* parent)
{
    GameObject* layer = ModalLayer(name, parent, Color{0.0f, 0.0f, 0.0f, 0.6f});
    Picture(name + "Panel", layer, {0, 0}, {900, 1200}, "panel");
    return layer;
}

// ---- Wheel --------------------------------------------------------------------------

constexpr Vector2 kWheelCentre{540.0f, 1330.0f};
constexpr float kWheelSize = 680.0f;
// Slot centres on the ring picture: 312 of 900 px from the centre.
constexpr float kSlotRadius = kWheelSize * 312.0f / 900.0f;
constexpr float kBadgeSize = kWheelSize * 184.0f / 900.0f;
// From the wheel's centre to the needle's tip, a few pixels short of the
// badges' inner edge.
constexpr float kNeedleLength = kSlotRadius - kBadgeSize * 0.5f - 6.0f;
constexpr float kNeedleWidth = 84.0f;

// Slot k lies k x 45 degrees clockwise from the top.
Vector2 SlotCentre(size_t k, float radius)
{
    const float angle = static_cast<float>(k) * 45.0f * Engine::Mathf::Deg2Rad;
    return {radius * std::sin(angle), radius * std::cos(angle)};
}

struct WheelParts {
    GameObject* wheel = nullptr;
    GameObject* needle = nullptr;
    std::vector<GameObject*> rings;
};

WheelParts BuildWheel(GameObject* boards, int buildIndex)
{
    WheelParts parts;
    parts.wheel = Place("WheelToRotate", boards, kWheelCentre, {kWheelSize, kWheelSize});
    // The second game differs in look only: a greener ring.
    AddImage(parts.wheel, "wheel_ring", buildIndex == JungleIndex ? Color{0.75f, 1.0f, 0.75f, 1.0f} : Color::White());

    std::vector<Engine::UI::Image*> badges;
    std::vector<Engine::UI::Image*> lamps;
    std::vector<GameObject*> items;
    for (size_t k = 0; k < 8; ++k) {
        auto* badge = Picture(Indexed("ItemsForSpin", k), parts.wheel, SlotCentre(k, kSlotRadius),
                              {kBadgeSize, kBadgeSize}, kItemPictures[k]);
        badges.push_back(badge);
        items.push_back(badge->gameObject());
        parts.rings.push_back(Hidden(Picture(Indexed("WinningRing", k), parts.wheel, SlotCentre(k, kSlotRadius),
                                             {kBadgeSize * 1.3f, kBadgeSize * 1.3f}, "highlight_ring")
                                         ->gameObject()));
        auto* lamp =
            Picture(Indexed("owlimages", k), parts.wheel, SlotCentre(k, kWheelSize * 0.47f), {48, 48}, "chase_light");
        Hidden(lamp->gameObject());
        lamps.push_back(lamp);
    }
    // The needle points out of the countdown's dial and stops short of the
    // badges, so that it never covers the item it points at.
    parts.needle = Place("needle", parts.wheel, {0, 0}, {kNeedleWidth, kNeedleLength});
    parts.needle->transform().pivot = {0.5f, 0.0f};
    AddImage(parts.needle, "needle");
    Picture("wheel_hub", parts.wheel, {0, 0}, {kWheelSize * 0.24f, kWheelSize * 0.24f}, "wheel_hub");

    // The group results have no slot on the ring: their rings sit around
    // two badges at the wheel's left.
    // They are results, not buttons: each says which group it stands for.
    for (size_t k = 8; k < 10; ++k) {
        const Vector2 centre{95.0f, k == 8 ? 1470.0f : 1200.0f};
        const std::string name = kItemPictures[k];
        Picture(name + "Badge", boards, centre, {120, 120}, kItemPictures[k]);
        GameObject* caption = Place(name + "BadgeCaption", boards, {centre.x, centre.y - 88.0f}, {166, 44});
        AddImage(caption, "amount_label");
        Label(name + "BadgeText", caption, {0, 0}, {150, 36}, k == 8 ? "All veg" : "All non-veg", 22);
        parts.rings.push_back(
            Hidden(Picture(Indexed("WinningRing", k), boards, centre, {160, 160}, "highlight_ring")->gameObject()));
    }

    GameObject* controllerObject = Place("Zorel_CardController", boards, kWheelCentre, {0, 0});
    auto* sound = controllerObject->AddComponent<Engine::AudioSource>();
    controllerObject->AddComponent<Zorel_CardController>([&](Zorel_CardController& c) {
        c._cardsImage = badges;
        c.owlimages = lamps;
        c.ItemsForSpin = items;
        c.needle = parts.needle;
        c.AddChip = Engine::AudioClip::Create("add_chip", 0.3);
        c.CoinMove_AudioSource = sound;
    });
    return parts;
}

// ---- History strip ---------------------------------------------------------------------

std::vector<Engine::UI::Image*> BuildHistory(GameObject* boards)
{
    GameObject* strip = Place("HistoryStrip", boards, {540, 1740}, {1040, 116});
    AddImage(strip, "amount_label", Color{1, 1, 1, 0.8f});
    // Until a result arrives the strip says what it is for.
    Label("historyEmptyText", strip, {0, 0}, {960, 60}, "The results of past rounds show here", 30,
          Color{1.0f, 0.95f, 0.8f, 1.0f});
    std::vector<Engine::UI::Image*> slots;
    for (size_t i = 0; i < Zorel_RoundWinningHandler::historySlotCount; ++i) {
        const float x = (static_cast<float>(i) - 4.0f) * 112.0f;
        auto* slot = Picture(Indexed("previousWins", i), strip, {x, 0}, {100, 100}, "history_slot");
        Hidden(slot->gameObject());
        slots.push_back(slot);
    }
    return slots;
}

// ---- Result panel and winner slots ---------------------------------------------------------

// Over the wheel, between the group badges and the winner slots, so that
// the table with its lit spot and the round's winners stay in sight. The
// picture of the drawn item and its name on the left, the player's figures
// on the right over a faint large copy of the item.
void BuildResultPanel(GameObject* boards, Zorel_RoundWinningHandler& h)
{
    h.Win_Panel = Hidden(Place("Win_Panel", boards, {540, 1330}, {700, 544}));
    AddImage(h.Win_Panel, "result_panel");
    Label("ResultTitle", h.Win_Panel, {0, 201}, {340, 60}, "Result", 44);
    h.Win_Image = Picture("Win_Image", h.Win_Panel, {-150, 15}, {190, 190}, "carrot");
    h.Win_Item_text = Label("Win_Item_text", h.Win_Panel, {-150, -125}, {250, 50}, "", 34, kGold);
    h.Win_Image_other = AddImage(Place("Win_Image_other", h.Win_Panel, {135, -20}, {300, 300}), "carrot",
                                 Color{1.0f, 1.0f, 1.0f, 0.1f});

    struct Figures {
        const char* group;
        const char* caption;
        const char* captionName;
        const char* amountName;
        const char* betCaptionName;
        const char* betName;
    };
    const auto column = [&](const Figures& f, Engine::UI::Text** amount, Engine::UI::Text** bet) {
        GameObject* group = Hidden(Place(f.group, h.Win_Panel, {135, -10}, {270, 330}));
        Label(f.captionName, group, {0, 115}, {270, 50}, f.caption, 36, kGold);
        *amount = Label(f.amountName, group, {0, 55}, {270, 66}, "0", 52);
        Label(f.betCaptionName, group, {0, -30}, {270, 40}, "Your bet", 28);
        *bet = Label(f.betName, group, {0, -80}, {270, 56}, "0", 42);
        return group;
    };
    h.win_amount_desc =
        column({"win_amount_desc", "You won", "WinCaption", "Win_amount_text", "WinBetCaption", "Total_Bet_text"},
               &h.Win_amount_text, &h.Total_Bet_text);
    h.No_Win_Description =
        column({"No_Win_Description", "You lost", "LostCaption", "Lost_amount_text", "LostBetCaption", "Lost_Bet_text"},
               &h.Lost_amount_text, &h.Lost_Bet_text);

    // A round in which the server took nothing of the player's: no loss.
    h.No_Bet_Description = Hidden(Place("No_Bet_Description", h.Win_Panel, {135, -30}, {270, 340}));
    h.No_Bet_text = Label("No_Bet_text", h.No_Bet_Description, {0, 0}, {270, 340},
                          std::string(Zorel_RoundWinningHandler::noBetText), 28);
}

// A column at the right edge: a card per winner of the round, picture,
// name (two lines for long ones) and payout.
void BuildWinnerSlots(GameObject* boards, Zorel_RoundWinningHandler& h)
{
    const std::array<Engine::UI::Image**, 3> pictures{&h.Winner1Dp, &h.Winner2Dp, &h.Winner3Dp};
    const std::array<Engine::UI::Text**, 3> names{&h.Winner1Name, &h.Winner2Name, &h.Winner3Name};
    const std::array<Engine::UI::Text**, 3> amounts{&h.Winner1WinCoins, &h.Winner2WinCoins, &h.Winner3WinCoins};
    h.DefaultSprite = "avatar_0";
    for (size_t k = 0; k < 3; ++k) {
        const float y = 1560.0f - static_cast<float>(k) * 230.0f;
        GameObject* slot = Hidden(Place(Indexed("TopWinner3", k), boards, {985, y}, {170, 218}));
        AddImage(slot, "winner_slot");
        const std::string number = std::to_string(k + 1);
        *pictures[k] = Picture("Winner" + number + "Dp", slot, {0, 45}, {76, 76}, h.DefaultSprite);
        *names[k] = Label("Winner" + number + "Name", slot, {0, -29}, {156, 54}, "", 22, kBrown);
        *amounts[k] = Label("Winner" + number + "WinCoins", slot, {0, -80}, {156, 32}, "", 26, kWinGreen);
        h.TopWinner3.push_back(slot);
    }
    h.noWinText = Label("noWinText", boards, {985, 1330}, {160, 120}, "No winners yet", 26)->gameObject();
}

void BuildResultHandler(GameObject* boards, const WheelParts& wheel, std::vector<Engine::UI::Image*> history)
{
    GameObject* object = Place("Zorel_RoundWinningHandler", boards, {540, 960}, {0, 0});
    object->AddComponent<Zorel_RoundWinningHandler>([&](Zorel_RoundWinningHandler& h) {
        h.WinningRing = wheel.rings;
        h.Imgs.assign(kItemPictures.begin(), kItemPictures.end());
        h.previousWins = std::move(history);
        BuildResultPanel(boards, h);
        BuildWinnerSlots(boards, h);
        // The player's own win of the day, in the middle of the winners' bar.
        Label("TodayWinCaption", boards, {540, 110}, {200, 32}, "My win today", 24, kGold);
        h.TodayWinText = Label("TodayWinText", boards, {540, 62}, {200, 50}, "0", 34);
    });
}

// ---- Win pop-up and floating label ------------------------------------------------------

struct WinPopup {
    GameObject* base = nullptr;
    Engine::UI::Text* amount = nullptr;
};

// Where the result panel was, once it has gone: a title on the ribbon and
// the payout in dark green on the cream face.
WinPopup BuildWinPopup(GameObject* boards)
{
    WinPopup popup;
    popup.base = Hidden(Place("Win_Text_base", boards, {540, 1330}, {600, 480}));
    AddImage(popup.base, "win_popup");
    Label("WinPopupTitle", popup.base, {0, 149}, {270, 56}, "You won!", 40);
    popup.amount = Label("Win_Amount_text", popup.base, {0, 15}, {380, 100}, "", 64, kWinGreen);
    Label("WinPopupCaption", popup.base, {0, -75}, {380, 40}, "added to your balance", 26, kBrown);
    return popup;
}

void BuildMainPlayer(GameObject* boards)
{
    GameObject* seat = Place("Zorel_MainPlayer", boards, {540, 330}, {0, 0});
    GameObject* label = Place("winCanvas", boards, {540, 330}, {360, 90});
    AddText(label, "", 60);
    GameObject* target = Place("Finaltra", boards, {540, 560}, {10, 10});
    seat->AddComponent<Zorel::player::Zorel_MainPlayer>([&](Zorel::player::Zorel_MainPlayer& p) {
        p.winCanvas = label;
        p.Finaltra = target;
        p.speed = 300.0f;
    });
}

// ---- Bar of top winners ---------------------------------------------------------------------

void BuildTopWinnerBar(GameObject* boards)
{
    GameObject* bar = Place("setTopWinnerBottom", boards, {540, 75}, {1080, 150});
    AddImage(bar, "amount_label", Color{1, 1, 1, 0.9f});
    // Until the server names a winner each side says there is none yet.
    const std::string none(setTopWinnerBottom::noWinnerText);
    bar->AddComponent<setTopWinnerBottom>([&](setTopWinnerBottom& b) {
        Label("DailyCaption", bar, {-285, 42}, {250, 32}, "Top today", 24, kGold);
        b.DailyDp = Picture("DailyDp", bar, {-462, 0}, {92, 92}, "trophy");
        b.userNameDaily = Label("userNameDaily", bar, {-285, 4}, {250, 36}, none, 26);
        b.WinAmountDaily = Label("WinAmountDaily", bar, {-285, -36}, {250, 36}, "", 28, kGold);
        Label("WeeklyCaption", bar, {285, 42}, {250, 32}, "Top this week", 24, kGold);
        b.WeeklyDp = Picture("WeeklyDp", bar, {462, 0}, {92, 92}, "trophy");
        b.userNameWeekly = Label("userNameWeekly", bar, {285, 4}, {250, 36}, none, 26);
        b.WinAmountWeekly = Label("WinAmountWeekly", bar, {285, -36}, {250, 36}, "", 28, kGold);
    });
}

// ---- Leaderboard ------------------------------------------------------------------------------

constexpr float kRankRowHeight = 110.0f;
constexpr int kRankRowsShown = 6;

GameObject* BuildRankRowTemplate(GameObject* panel)
{
    GameObject* row = Hidden(Place("RankitemSetup", panel, {0, 0}, {760, 100}));
    AddImage(row, "rank_bg_other");
    row->AddComponent<RankitemSetup>([&](RankitemSetup& r) {
        r.UserRank = Label("UserRank", row, {-310, 0}, {80, 60}, "", 34, kBrown);
        r.dp = Picture("dp", row, {-210, 0}, {84, 84}, "avatar_3");
        r.Username = Label("Username", row, {20, 0}, {340, 60}, "", 30, kBrown);
        r.winAmount = Label("winAmount", row, {280, 0}, {180, 60}, "", 32, kBrown);
    });
    return row;
}

// The two lists share one place: just below the tabs and just above the
// player's own row.
Engine::UI::ListView* BuildRankList(const char* viewName, const char* containerName, GameObject* panel,
                                    GameObject* rowTemplate, GameObject** container, Engine::UI::ScrollRect** scroll)
{
    const ScrollingList parts =
        AddScrollingList(viewName, panel, {0, -5}, 780, containerName, rowTemplate, kRankRowHeight, kRankRowsShown);
    *container = parts.container;
    *scroll = parts.scroll;
    return parts.list;
}

void BuildOwnRow(GameObject* panel, LeaderBoardScreen& s)
{
    GameObject* own = Place("SelfRow", panel, {0, -400}, {780, 110});
    AddImage(own, "rank_bg_1");
    s.selfRank = Label("selfRank", own, {-310, 0}, {80, 60}, "", 34, kBrown);
    s.selfDP = Picture("selfDP", own, {-210, 0}, {84, 84}, "avatar_4");
    s.selfName = Label("selfName", own, {20, 0}, {340, 60}, "", 30, kBrown);
    s.selfAmount = Label("selfAmount", own, {280, 0}, {180, 60}, "", 32, kBrown);
}

void BuildLastWinner(GameObject* panel, LeaderBoardScreen& s)
{
    // Each figure under a caption, so that a bare number never stands for
    // itself, and the whole apart from the player's row above it.
    GameObject* row = Place("LastWinnerRow", panel, {0, -520}, {780, 100});
    Label("LastWinnerCaption", row, {-220, 22}, {340, 40}, "Last winner", 26, kBrown);
    s.LastWinnername = Label("LastWinnername", row, {-220, -18}, {340, 40}, "", 30, kBrown);
    s.lastWinnerFigures = Place("LastWinnerFigures", row, {170, 0}, {400, 100});
    Label("LastWinnerPrizeCaption", s.lastWinnerFigures, {-90, 22}, {180, 40}, "Prize", 26, kBrown);
    s.lastwinnerprize = Label("lastwinnerprize", s.lastWinnerFigures, {-90, -18}, {180, 40}, "", 30, kBrown);
    Label("LastWinnerAmountCaption", s.lastWinnerFigures, {110, 22}, {180, 40}, "Won", 26, kBrown);
    s.lastwinneramount = Label("lastwinneramount", s.lastWinnerFigures, {110, -18}, {180, 40}, "", 30, kBrown);
    Hidden(s.lastWinnerFigures);
    s.thisWeekPrize = Label("thisWeekPrize", panel, {-200, 440}, {380, 50}, "", 32, kBrown);
    s.thisweektimer = Label("thisweektimer", panel, {200, 440}, {380, 50}, "", 32, kBrown);
}

GameObject* BuildLeaderBoard(GameObject* boards, Engine::UI::Button* opener)
{
    // Hidden before its component arrives: showing the panel is what asks
    // the server for the boards.
    GameObject* panel = Hidden(ModalPanel("LeaderBoardScreen", boards));
    Label("LeaderBoardTitle", panel, {0, 540}, {600, 70}, "Top winners", 52, kBrown);
    GameObject* rowTemplate = BuildRankRowTemplate(panel);
    auto* screen = panel->AddComponent<LeaderBoardScreen>([&](LeaderBoardScreen& s) {
        s.WeeklyDynamicView = BuildRankList("WeeklyDynamicView", "WeeklyContainer", panel, rowTemplate,
                                            &s.WeeklyContainer, &s.scrollRect);
        s.DailyDynamicView = BuildRankList("DailyDynamicView", "DailyContainer", panel, rowTemplate, &s.DailyContainer,
                                           &s.scrollRectDaily);
        s.m_ContentContainer = s.WeeklyContainer;
        s.m_ContentContainerDaily = s.DailyContainer;
        s.containerTopY = s.WeeklyContainer->transform().localPosition.y;
        BuildOwnRow(panel, s);
        BuildLastWinner(panel, s);
        s.emptyBoardText = Label("emptyBoardText", panel, {0, 100}, {760, 80}, "", 36, kBrown);
        Hidden(s.emptyBoardText->gameObject());
        s.Loadingbg = Hidden(Place("Loadingbg", panel, {0, 0}, {900, 1200}));
        AddImage(s.Loadingbg, "wait_overlay");
    });
    auto* daily = AddButton("ShowDailyList", panel, {-160, 360}, {300, 100}, "tab_on",
                            Engine::Bind(screen, &LeaderBoardScreen::ShowDailyList));
    Label("ShowDailyListText", daily->gameObject(), {0, 0}, {280, 60}, "Today", 36, kBrown);
    auto* weekly = AddButton("ShowWeeklyList", panel, {160, 360}, {300, 100}, "tab_off",
                             Engine::Bind(screen, &LeaderBoardScreen::ShowWeeklyList));
    Label("ShowWeeklyListText", weekly->gameObject(), {0, 0}, {280, 60}, "This week", 36, kBrown);
    screen->dailyTab = daily->gameObject()->GetComponent<Engine::UI::Image>();
    screen->weeklyTab = weekly->gameObject()->GetComponent<Engine::UI::Image>();
    auto* close = AddButton("OnExitTopWinnerPanel", panel, {400, 560}, {100, 100}, "icon_close",
                            Engine::Bind(screen, &LeaderBoardScreen::OnExitTopWinnerPanel));
    close->onClick.AddListener(ShowCallback(panel, false));
    opener->onClick.AddListener(ShowCallback(panel, true));
    return panel;
}

// ---- Coin sellers ------------------------------------------------------------------------------

GameObject* BuildSellerRowTemplate(GameObject* list)
{
    GameObject* row = Hidden(Place("content", list, {0, 0}, {780, 130}));
    AddImage(row, "rank_bg_other");
    row->AddComponent<Zorel::UI::CoinSeller>([&](Zorel::UI::CoinSeller& c) {
        c.Profile = Picture("Profile", row, {-320, 0}, {96, 96}, "avatar_5");
        c.Name = RichLabel("Name", row, {-80, 22}, {320, 50}, "", 30, kBrown);
        c.MobileNo = RichLabel("MobileNo", row, {-80, -26}, {320, 44}, "", 28, kBrown);
        // Each copy binds its own buttons when it wakes.
        c.redirectMessage = AddButton("MessageCoinSeller", row, {190, 0}, {100, 100}, "icon_chat", {});
        c.redirectcall = AddButton("callCoinSeller", row, {310, 0}, {100, 100}, "icon_phone", {});
    });
    return row;
}

struct SellerPanel {
    GameObject* panel = nullptr;
    GameObject* rowTemplate = nullptr;
    GameObject* list = nullptr;
};

SellerPanel BuildCoinSellerPanel(GameObject* boards, Engine::UI::Button* opener)
{
    SellerPanel parts;
    GameObject* panel = Hidden(ModalPanel("CoinSellerPanel", boards));
    parts.panel = panel;
    Label("CoinSellerTitle", panel, {0, 540}, {600, 70}, "Coin sellers", 52, kBrown);
    parts.list = Place("target_panel", panel, {0, 400}, {780, 0});
    parts.rowTemplate = BuildSellerRowTemplate(parts.list);
    Hidden(Label(std::string(Zorel::UI::CoinSellerList::statusName), panel, {0, 150}, {760, 140}, "", 34, kBrown)
               ->gameObject());
    auto* close = AddButton("DestroyList", panel, {400, 560}, {100, 100}, "icon_close", [] {
        if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog())
            table->DestroyList();
    });
    close->onClick.AddListener(ShowCallback(panel, false));
    opener->onClick.AddListener([panel = Engine::WeakRef<GameObject>(panel)] {
        if (GameObject* shown = panel.Get())
            shown->SetActive(true);
        if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog())
            table->BuyCoin();
    });
    return parts;
}

// ---- Top-bar openers ------------------------------------------------------------------------

struct PanelOpeners {
    Engine::UI::Button* leaderBoard = nullptr;
    Engine::UI::Button* coinSellers = nullptr;
};

// Made before the panels they open, so that an open panel covers them and
// takes their presses like those of everything else below it.
PanelOpeners BuildPanelOpeners(GameObject* boards)
{
    PanelOpeners openers;
    openers.leaderBoard = AddButton("OpenLeaderBoard", boards, {80, 1860}, {110, 110}, "icon_leaderboard", {});
    openers.coinSellers = AddButton("BuyCoin", boards, {1000, 1860}, {110, 110}, "icon_coins", {});
    return openers;
}

// The callback that a press on the close button `name` under `panel` makes.
Engine::Callback<> PressOf(GameObject* panel, const char* name)
{
    GameObject* found = panel != nullptr ? panel->FindChild(name) : nullptr;
    auto* button = found != nullptr ? found->GetComponent<Engine::UI::Button>() : nullptr;
    return [button = Engine::WeakRef<Engine::UI::Button>(button)] {
        if (Engine::UI::Button* live = button.Get())
            live->Press();
    };
}

// ---- Wiring to the table -----------------------------------------------------------------------

// The eight table spots by item name, in Spots order.
constexpr std::array<const char*, 8> kSpotNames = {"carrot", "papaya", "Cabbage", "tomato",
                                                   "roll",   "hotdog", "pizza",   "chicken"};

void WireTable(GameObject* root, const WheelParts& wheel, const WinPopup& popup, GameObject* leaderBoard,
               const SellerPanel& sellers)
{
    auto* controller = root->GetComponentInChildren<Zorel_CardController>(Engine::Inactive::Include);
    if (controller != nullptr) {
        for (const char* name : kSpotNames) {
            if (GameObject* spot = root->FindChild(name); spot != nullptr && spot->GetComponent<BettingSpot>())
                controller->TableObjs.push_back(spot);
        }
        controller->betManager =
            root->GetComponentInChildren<Zorel::Gameplay::Zorel_BetManager>(Engine::Inactive::Include);
        for (auto* input : root->GetComponentsInChildren<Zorel_InputHandler>(Engine::Inactive::Include))
            input->cardController = controller;
    }
    if (auto* timer = root->GetComponentInChildren<Zorel::Gameplay::Zorel_Timer>(Engine::Inactive::Include)) {
        timer->needle = wheel.needle;
        timer->WheelToRotate = wheel.wheel;
    }
    if (auto* table = root->GetComponentInChildren<Zorel::UI::Zorel_UiHandler>(Engine::Inactive::Include)) {
        table->Win_Text_base = popup.base;
        table->Win_Amount_text = popup.amount;
        table->content = sellers.rowTemplate;
        table->target_panel = sellers.list;
        // The back key closes these as their close buttons do, the one drawn
        // last first.
        table->closablePanels = {{leaderBoard, PressOf(leaderBoard, "OnExitTopWinnerPanel")},
                                 {sellers.panel, PressOf(sellers.panel, "DestroyList")}};
    }
}

} // namespace

void BuildGameBoards(Engine::GameObject* root, int buildIndex)
{
    // Children are placed in screen pixels whatever the root's placement.
    GameObject* boards = ScreenRoot("GameBoards", root);

    const WheelParts wheel = BuildWheel(boards, buildIndex);
    std::vector<Engine::UI::Image*> history = BuildHistory(boards);
    BuildTopWinnerBar(boards);
    BuildResultHandler(boards, wheel, std::move(history));
    BuildMainPlayer(boards);
    const WinPopup popup = BuildWinPopup(boards);
    const PanelOpeners openers = BuildPanelOpeners(boards);
    GameObject* leaderBoard = BuildLeaderBoard(boards, openers.leaderBoard);
    const SellerPanel sellers = BuildCoinSellerPanel(boards, openers.coinSellers);
    WireTable(root != nullptr ? root : boards, wheel, popup, leaderBoard, sellers);
}

} // namespace Scenes
