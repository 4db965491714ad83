#include "scenes/GameScene.h"

// The game screen, in build order: the surviving socket (first load only),
// the request layer and the round components, the table with its eight
// spots and amount labels, the chip row and the top bar; then the boards
// (wheel, history, result, winners, leaderboard, coin sellers); then the
// overlays that must be drawn above them (countdown dial, wait text and
// phase banner, low-balance message), the table's motion, and the covers
// (pause panel, exit popup). Every object is placed in screen pixels of the
// 1080 x 1920 portrait reference (origin bottom-left).

#include <array>
#include <string>
#include <vector>

#include "engine/core/AudioClip.h"
#include "engine/core/AudioSource.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/Text.h"
#include "game/AndroidExit.h"
#include "game/BettingSpot.h"
#include "game/RoundBanner.h"
#include "game/TableMotion.h"
#include "game/Zorel_BetManager.h"
#include "game/Zorel_BotsManager.h"
#include "game/Zorel_ChipSpawner.h"
#include "game/Zorel_InputHandler.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_ServerRequest.h"
#include "game/Zorel_ServerResponse.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"
#include "net/socket/SocketIOComponent.h"
#include "scenes/GameSceneBoards.h"
#include "scenes/GameSceneTools.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

namespace Scenes {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Zorel::Gameplay::Zorel_Timer;
using Zorel::UI::Zorel_UiHandler;

// The dim of the screen's covers (pause panel, exit question).
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.7f};
// The countdown's dial on the wheel's hub.
constexpr float kDialSize = 184.0f;
// The round's notices lie over the wheel's ring, where they cover no control
// and nothing a player reads while they show: the phase banner and the wait
// text in the band between the hub's dial and the bet tools' row below the
// wheel, the low-balance message in the band between the dial and the
// openers above it, so that it never meets the banner. Both bands stay
// clear of the group badges at the left and the winner slots at the right.
constexpr Vector2 kWheelCentre{540.0f, 1330.0f};
constexpr float kNoticeY = 1150.0f;
constexpr float kLowBalanceY = 1510.0f;

// ---- The item spots ----------------------------------------------------------------

struct SpotItem {
    const char* object;  // the spot's object name (its item)
    const char* picture; // the badge picture
    const char* label;   // the text of the live total
};

// In Spots order.
constexpr std::array<SpotItem, 8> kSpotItems = {{
    {"carrot", "carrot", "CarrotBetsTxt"},
    {"papaya", "papaya", "PapayaBetsTxt"},
    {"Cabbage", "cabbage", "CabbageBetsTxt"},
    {"tomato", "tomato", "TomatoBetsTxt"},
    {"roll", "roll", "RollBetsTxt"},
    {"hotdog", "hotdog", "HotDogBetsTxt"},
    {"pizza", "pizza", "PizzaBetsTxt"},
    {"chicken", "chicken", "ChickenBetsTxt"},
}};

constexpr Vector2 kTableCentre{540.0f, 655.0f};
constexpr Vector2 kTableSize{1060.0f, 610.0f};
constexpr Vector2 kSpotSize{240.0f, 280.0f};

// Spot k of two rows of four, in the table's own space.
Vector2 SpotCentre(size_t k)
{
    const size_t row = k / 4;
    const float column = static_cast<float>(k % 4);
    return {-390.0f + column * 260.0f, 150.0f - static_cast<float>(row) * 300.0f};
}

struct TableParts {
    std::vector<GameObject*> liveLabels;
    std::vector<Engine::UI::Text*> liveTexts;
    std::vector<GameObject*> restoredLabels;
    std::vector<Engine::UI::Text*> restoredTexts;
    std::vector<GameObject*> spots;
    std::vector<GameObject*> winningTiles;
    GameObject* table = nullptr;
};

void BuildSpot(GameObject* table, size_t k, TableParts& parts)
{
    const SpotItem& item = kSpotItems[k];
    GameObject* spot = Place(item.object, table, SpotCentre(k), kSpotSize);
    AddImage(spot, "spot_bg");
    spot->AddComponent<BettingSpot>([&](BettingSpot& s) { s.spotType = static_cast<Zorel::Utility::Spots>(k); });
    // Betting is closed until the first countdown start opens the spots.
    spot->AddComponent<Engine::BoxCollider2D>()->SetEnabled(false);
    Picture(std::string(item.picture) + "Spot", spot, {0, 28}, {176, 176}, item.picture);

    GameObject* live = Hidden(Place(Indexed("Bet_Text", k), spot, {0, -104}, {220, 60}));
    AddImage(live, "amount_label");
    parts.liveTexts.push_back(Label(item.label, live, {0, 0}, {200, 56}, "0", 34, kGold));
    parts.liveLabels.push_back(live);

    GameObject* restored = Hidden(Place(Indexed("Bet_TextGameobject", k), spot, {0, 112}, {200, 48}));
    AddImage(restored, "amount_label", Color{0.7f, 1.0f, 0.7f, 1.0f});
    parts.restoredTexts.push_back(Label(std::string(item.label) + "1", restored, {0, 0}, {190, 44}, "0", 28));
    parts.restoredLabels.push_back(restored);
    // Last, so that its glow lies over the spot's picture and labels.
    parts.winningTiles.push_back(
        Hidden(Picture(Indexed("WinningTile", k), spot, {0, 0}, {kSpotSize.x + 24, kSpotSize.y + 24}, "tile_glow")
                   ->gameObject()));
    parts.spots.push_back(spot);
}

TableParts BuildTable(GameObject* screen)
{
    TableParts parts;
    GameObject* table = Place("table", screen, kTableCentre, kTableSize);
    parts.table = table;
    AddImage(table, "table_bg");
    // The table takes the presses; its spots only carry the touch areas
    // that the hit test looks for.
    table->AddComponent<Zorel_InputHandler>();
    for (size_t k = 0; k < kSpotItems.size(); ++k)
        BuildSpot(table, k, parts);
    return parts;
}

void WireTable(Zorel_UiHandler& ui, const TableParts& parts)
{
    ui.Bet_Text = parts.liveLabels;
    ui.Bet_TextGameobject = parts.restoredLabels;
    const std::array<Engine::UI::Text**, 8> live = {&ui.CarrotBetsTxt, &ui.PapayaBetsTxt, &ui.CabbageBetsTxt,
                                                    &ui.TomatoBetsTxt, &ui.RollBetsTxt,   &ui.HotDogBetsTxt,
                                                    &ui.PizzaBetsTxt,  &ui.ChickenBetsTxt};
    const std::array<Engine::UI::Text**, 8> restored = {&ui.CarrotBetsTxt1, &ui.PapayaBetsTxt1, &ui.CabbageBetsTxt1,
                                                        &ui.TomatoBetsTxt1, &ui.RollBetsTxt1,   &ui.HotDogBetsTxt1,
                                                        &ui.PizzaBetsTxt1,  &ui.ChickenBetsTxt1};
    for (size_t k = 0; k < live.size(); ++k) {
        *live[k] = parts.liveTexts[k];
        *restored[k] = parts.restoredTexts[k];
    }
}

// ---- Chips -------------------------------------------------------------------------

struct ChipKind {
    int value;
    const char* picture;
    const char* label;
};

constexpr std::array<ChipKind, 5> kChips = {{
    {10, "chip_10", "10"},
    {50, "chip_50", "50"},
    {100, "chip_100", "100"},
    {1000, "chip_1000", "1K"},
    {10000, "chip_10000", "10K"},
}};

constexpr float kChipRowY = 250.0f;
constexpr float kChipSize = 140.0f;

float ChipX(size_t index) { return 120.0f + static_cast<float>(index) * 180.0f; }

std::vector<GameObject*> BuildChips(GameObject* screen, Zorel_UiHandler& ui)
{
    std::vector<GameObject*> buttons;
    constexpr float labelY = kChipRowY - 90.0f;
    for (size_t i = 0; i < kChips.size(); ++i) {
        const Vector2 centre{ChipX(i), kChipRowY};
        // The label's backing: light under the dark label of a chip at rest;
        // the selected chip's highlight brings a dark one for its white label.
        Picture(Indexed("chipLabelBack", i), screen, {centre.x, labelY}, {110, 40}, "label_light");
        // The highlight sits behind its chip and shows round its edge.
        auto* highlight =
            Picture(Indexed("chip_select", i), screen, centre, {kChipSize * 1.25f, kChipSize * 1.25f}, "chip_selected");
        Picture(Indexed("chipLabelBackSelected", i), highlight->gameObject(), {0, labelY - kChipRowY}, {110, 40},
                "amount_label");
        ui.chip_select.push_back(highlight);
        auto* button = AddButton(Indexed("BetValueSelect", static_cast<size_t>(kChips[i].value)), screen, centre,
                                 {kChipSize, kChipSize}, kChips[i].picture,
                                 On(&ui, &Zorel_UiHandler::BetValueSelect, kChips[i].value));
        button->onClick.AddListener(On(&ui, &Zorel_UiHandler::ChipImgSelect, static_cast<int>(i)));
        buttons.push_back(button->gameObject());
        ui.chip_select_text.push_back(
            Label(Indexed("chip_select_text", i), screen, {centre.x, labelY}, {100, 34}, kChips[i].label, 24));
    }
    // The second balance display, beside the chips.
    Picture("BalanceCoin", screen, {985, 292}, {60, 60}, "icon_coin");
    ui.BalanceTextPro = RichLabel("BalanceTextPro", screen, {985, 228}, {150, 50}, "0", 30, kGold);
    return buttons;
}

// Inactive templates and their places: the table's flow places no chips.
void BuildChipSpawner(GameObject* screen, GameObject* holder)
{
    std::vector<GameObject*> templates;
    for (size_t i = 0; i < kChips.size(); ++i)
        templates.push_back(
            Hidden(Picture(Indexed("chips", i), screen, {540, kChipRowY}, {72, 72}, kChips[i].picture)->gameObject()));
    std::vector<GameObject*> places;
    for (size_t k = 0; k < kSpotItems.size(); ++k) {
        const Vector2 spot = SpotCentre(k);
        places.push_back(
            Place(Indexed("spawnPostions", k), screen, {kTableCentre.x + spot.x, kTableCentre.y + spot.y}, {0, 0}));
    }
    holder->AddComponent<Zorel::Gameplay::Zorel_ChipSpawner>([&](Zorel::Gameplay::Zorel_ChipSpawner& s) {
        s.chips = templates;
        s.spawnPostions = places;
    });
}

// ---- Top bar -----------------------------------------------------------------------

void BuildTopBar(GameObject* screen, Zorel_UiHandler& ui)
{
    AddButton("ExitLobby", screen, {200, 1860}, {110, 110}, "icon_exit", On(&ui, &Zorel_UiHandler::ExitLobby));
    GameObject* box = Place("balanceBox", screen, {470, 1860}, {360, 100});
    AddImage(box, "balance_bg");
    Picture("balanceCoin", box, {-135, 0}, {70, 70}, "icon_coin");
    ui.balanceTxt = Label("balanceTxt", box, {35, 0}, {260, 80}, "0", 44, kGold);
    AddButton("RefreshCoins", screen, {720, 1860}, {100, 100}, "icon_refresh", On(&ui, &Zorel_UiHandler::RefreshCoins));
    auto* music =
        AddButton("soundONOFF", screen, {840, 1860}, {100, 100}, "button_round", On(&ui, &Zorel_UiHandler::soundONOFF));
    ui.soundOn = Picture("soundOn", music->gameObject(), {0, 4}, {76, 76}, "icon_music_on")->gameObject();
    ui.soundOff = Hidden(Picture("soundOff", music->gameObject(), {0, 4}, {76, 76}, "icon_music_off")->gameObject());
}

// ---- Components --------------------------------------------------------------------

// The socket is made once and survives every later load; a reload finds it
// registered and builds no second one.
void EnsureSocket()
{
    if (SocketIO::SocketIOComponent::Instance.Get() != nullptr)
        return;
    GameObject::Create(std::string(Zorel::ServerStuff::Zorel_SocketHandler::socketObjectName))
        ->AddComponent<SocketIO::SocketIOComponent>();
}

void BuildRequestLayer(GameObject* screen)
{
    GameObject* holder = Place("ServerStuff", screen, {0, 0}, {0, 0});
    auto* request = holder->AddComponent<Zorel::ServerStuff::Zorel_ServerRequest>();
    holder->AddComponent<Zorel::ServerStuff::Zorel_ServerResponse>(
        [&](Zorel::ServerStuff::Zorel_ServerResponse& r) { r.serverRequest = request; });
}

Zorel_UiHandler* BuildTableHandler(GameObject* screen)
{
    GameObject* holder = Place("Zorel_UiHandler", screen, {0, 0}, {0, 0});
    auto* music = holder->AddComponent<Engine::AudioSource>();
    music->clip = Engine::AudioClip::Create("table_music", 180.0);
    music->loop = true;
    return holder->AddComponent<Zorel_UiHandler>([&](Zorel_UiHandler& ui) {
        ui.currentChip = Shared::Chip::Chip10;
        ui.BgSound = music;
    });
}

// ---- Overlays ------------------------------------------------------------------------

void BuildRoundOverlays(GameObject* screen, Zorel_Timer& timer, Zorel_UiHandler& ui)
{
    // The countdown sits on the wheel's hub; it shows from the first round
    // start, the wait text until then.
    // A child of the hub, so it is drawn right above it and below every
    // panel the boards open over the wheel. Its own object carries its dial,
    // so that the dial shows and hides with it: large white figures on the
    // red face, over the hub and the needle's foot.
    GameObject* hub = screen->FindChild("wheel_hub");
    timer.countdownTxt = hub ? RichLabel("countdownTxt", hub, {0, 0}, {kDialSize, kDialSize}, "", 88)
                             : RichLabel("countdownTxt", screen, kWheelCentre, {kDialSize, kDialSize}, "", 88);
    AddImage(timer.countdownTxt->gameObject(), "timer_bg");
    Hidden(timer.countdownTxt->gameObject());
    // The notices are children of the wheel: drawn over it, but under the
    // result panel and every panel the boards open. The wait text's backing
    // is drawn by its own object, so hiding the text at the first round
    // start hides its backing too.
    GameObject* wheel = screen->FindChild("WheelToRotate");
    GameObject* notices = wheel != nullptr ? wheel : screen;
    const auto over = [&](float y) {
        return wheel != nullptr ? Vector2{0, y - kWheelCentre.y} : Vector2{kWheelCentre.x, y};
    };
    timer.waittext = RichLabel("waittext", notices, over(kNoticeY), {720, 60}, "Wait for the next round", 34);
    AddImage(timer.waittext->gameObject(), "amount_label");
    // The phase messages share the wait text's place; the two never show
    // together (the wait text hides at the first round start).
    GameObject* banner = Hidden(Place("roundBanner", notices, over(kNoticeY), {700, 110}));
    AddImage(banner, "amount_label");
    auto* bannerText = Label("roundBannerText", banner, {0, 0}, {640, 96}, "", 36, kGold);
    if (GameObject* table = screen->FindChild("table")) {
        table->AddComponent<Zorel::UI::RoundBanner>([&](Zorel::UI::RoundBanner& b) {
            b.roundBanner = banner;
            b.roundBannerText = bannerText;
            b.waitNotice = timer.waittext->gameObject();
            b.resultPanels = {screen->FindChild("Win_Panel"), screen->FindChild("Win_Text_base")};
        });
    }

    GameObject* low = Hidden(Place("balanceBoxText", notices, over(kLowBalanceY), {700, 130}));
    AddImage(low, "panel_small");
    Label("balanceBoxMessage", low, {0, 0}, {620, 100}, "Not enough balance", 44, kBrown);
    ui.balanceBoxText = low;
}

void BuildTableMotion(GameObject* holder, const TableParts& table, const std::vector<GameObject*>& chipButtons,
                      GameObject* flights)
{
    GameObject* screen = holder->parent();
    GameObject* history = screen != nullptr ? screen->FindChild("historyEmptyText") : nullptr;
    GameObject* resultPanel = screen != nullptr ? screen->FindChild("Win_Panel") : nullptr;
    Engine::UI::CanvasGroup* fade =
        resultPanel != nullptr ? resultPanel->AddComponent<Engine::UI::CanvasGroup>() : nullptr;
    holder->AddComponent<Zorel::UI::TableMotion>([&](Zorel::UI::TableMotion& m) {
        m.resultPanelFade = fade;
        m.spots = table.spots;
        m.WinningTile = table.winningTiles;
        m.chipButtons = chipButtons;
        m.flightLayer = flights;
        m.historyEmptyText = history;
    });
}

void BuildPausePanel(GameObject* screen, Zorel_UiHandler& ui)
{
    GameObject* panel = Hidden(ModalLayer("pausePanel", screen, kDim));
    ui.pauseIcon = Picture("pauseIcon", panel, {0, 120}, {220, 220}, "no_network");
    ui.pauseMessage = Label("pauseMessage", panel, {0, -80}, {1000, 100}, "Reconnecting...", 52);
    ui.pausePanel = panel;
}

void BuildExitPopup(GameObject* screen)
{
    GameObject* popup = Hidden(ModalLayer("exitPopup", screen, kDim));
    GameObject* panel = Place("exitPanel", popup, {0, 0}, {700, 420});
    AddImage(panel, "panel_small");
    Label("exitQuestion", panel, {0, 90}, {620, 100}, "Leave the game?", 48, kBrown);
    // The confirmation lives on an active object of its own: it must hear
    // the back key while its popup is hidden.
    // The table decides what back does here: it closes the topmost panel
    // first and asks only from the bare table.
    auto* exit = Place("AndroidExit", screen, {0, 0}, {0, 0})
                     ->AddComponent<Zorel::UI::AndroidExit>([&](Zorel::UI::AndroidExit& e) {
                         e.exitPopup = popup;
                         e.backKeyOpens = false;
                     });
    auto* yes = AddButton("onExityes", panel, {-150, -90}, {260, 100}, "button_green",
                          Engine::Bind(exit, &Zorel::UI::AndroidExit::onExityes));
    Label("onExityesText", yes->gameObject(), {0, 6}, {240, 70}, "Yes", 40);
    auto* no = AddButton("onNoExit", panel, {150, -90}, {260, 100}, "button_red",
                         Engine::Bind(exit, &Zorel::UI::AndroidExit::onNoExit));
    Label("onNoExitText", no->gameObject(), {0, 6}, {240, 70}, "No", 40);
}

} // namespace

void BuildGameScene(int buildIndex)
{
    EnsureSocket();
    GameObject* screen = ScreenRoot(buildIndex == JungleIndex ? "ZorelJungle" : "Zorel", nullptr);
    // The second game differs in look only: a greener backdrop.
    Picture("background", screen, {540, 960}, {1080, 1920}, "background",
            buildIndex == JungleIndex ? Color{0.8f, 1.0f, 0.8f, 1.0f} : Color::White());

    BuildRequestLayer(screen);
    GameObject* rounds = Place("RoundPlay", screen, {0, 0}, {0, 0});
    auto* timer = rounds->AddComponent<Zorel_Timer>();
    rounds->AddComponent<Zorel::Gameplay::Zorel_BetManager>();
    rounds->AddComponent<Zorel::Gameplay::Zorel_BotsManager>();
    BuildChipSpawner(screen, rounds);
    Zorel_UiHandler* ui = BuildTableHandler(screen);

    const TableParts table = BuildTable(screen);
    WireTable(*ui, table);
    GameObject* wait = Place("waitForBetScreen", screen, kTableCentre, kTableSize);
    AddImage(wait, "wait_overlay");
    Label("waitForBetMessage", wait, {0, 0}, {900, 100}, "Waiting for the round", 48);
    timer->waitForBetScreen = wait;
    const std::vector<GameObject*> chipButtons = BuildChips(screen, *ui);
    // Flying chips are drawn above the table and the chips, below the boards.
    GameObject* flights = Place("chipFlights", screen, {0, 0}, {0, 0});
    BuildTopBar(screen, *ui);

    BuildPlayerToolButtons(screen);
    // The boards find the spots, the table handler and the timer above and
    // wire them to the wheel, the win pop-up and the coin seller list.
    BuildGameBoards(screen, buildIndex);
    if (auto* result = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get())
        timer->todaywin = result->TodayWinText;

    BuildPlayerToolPanels(screen);
    BuildRoundOverlays(screen, *timer, *ui);
    BuildTableMotion(rounds, table, chipButtons, flights);
    BuildPausePanel(screen, *ui);
    BuildExitPopup(screen);
}

} // namespace Scenes
