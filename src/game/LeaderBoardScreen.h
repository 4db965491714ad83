#pragma once
// The leaderboard panel: asks the server for the daily and weekly boards
// when it is shown and shows the selected board as a scrolling ranked list,
// the player's own row, the last winner, the weekly prize and a countdown to
// the end of the week. Ranks, amounts and the countdown's start come from the
// server. Its routines (the delayed request, the countdown, the pictures)
// end when the panel is hidden. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/json/value.hpp>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Forward.h"
#include "net/socket/GameRecords.h"

namespace Zorel::Gameplay {

class LeaderBoardScreen : public Engine::Component {
public:
    // ---- Set by the scene.
    // Parents of the weekly and the daily list's row objects.
    Engine::GameObject* m_ContentContainer = nullptr;
    Engine::GameObject* m_ContentContainerDaily = nullptr;
    // The lists' content containers, moved to the top when a list is filled.
    Engine::GameObject* WeeklyContainer = nullptr;
    Engine::GameObject* DailyContainer = nullptr;
    Engine::UI::ListView* WeeklyDynamicView = nullptr;
    Engine::UI::ListView* DailyDynamicView = nullptr;
    // The player's own row.
    Engine::UI::Text* selfName = nullptr;
    Engine::UI::Text* selfAmount = nullptr;
    Engine::UI::Text* selfRank = nullptr;
    Engine::UI::Image* selfDP = nullptr;
    // The last winner's prize, amount and name (each may be unset).
    Engine::UI::Text* lastwinnerprize = nullptr;
    Engine::UI::Text* lastwinneramount = nullptr;
    Engine::UI::Text* LastWinnername = nullptr;

    // The last board response.
    RootDailyUsers winData;
    // The panel's loading cover.
    Engine::GameObject* Loadingbg = nullptr;

    static inline Engine::InstanceSlot<LeaderBoardScreen> instance{"LeaderBoardScreen"};

    // The board being shown.
    std::vector<WeeklyTopUsers> weeklyUsers;
    Engine::UI::ScrollRect* scrollRect = nullptr;
    Engine::UI::ScrollRect* scrollRectDaily = nullptr;
    std::vector<DailyTopusers> dailyUsers;
    // Which board is selected: false = the daily board.
    bool isWeekly = false;
    Engine::UI::Text* thisweektimer = nullptr;
    Engine::UI::Text* thisWeekPrize = nullptr;
    // True while the week countdown runs.
    bool isTimerSet = false;
    // Local vertical position of a filled list's content container, so the
    // list starts at its top.
    float containerTopY = 1000.0f;
    // The two tab buttons' pictures: the selected board's tab shows
    // tabOnSprite, the other tabOffSprite (each may be unset).
    Engine::UI::Image* dailyTab = nullptr;
    Engine::UI::Image* weeklyTab = nullptr;
    std::string tabOnSprite = "tab_on";
    std::string tabOffSprite = "tab_off";
    // Shown in place of the rows when the selected board is empty.
    Engine::UI::Text* emptyBoardText = nullptr;
    // The last winner's prize and amount with their captions: hidden while
    // there is no last winner.
    Engine::GameObject* lastWinnerFigures = nullptr;

    // Register and clear the class-wide instance.
    void Awake() override;
    void OnDestroy() override;
    // The panel became visible: asks for the boards.
    void OnEnable() override;
    // The panel was hidden: its routines ended, so the countdown did too.
    void OnDisable() override;

    // Routine: resets the scroll bars, waits 2 s and emits "winnerList".
    Engine::Routine showTopwinners();
    // The acknowledgement of "winnerList" (its argument array).
    void HandleAction(const boost::json::value& obj);
    void HandleAction(std::string_view obj);
    // Fill the weekly or the daily list; the transform argument is not used.
    void PopulateRankItems(Engine::GameObject* m_transform, std::vector<WeeklyTopUsers> root);
    void DailyPopulateRankItems(Engine::GameObject* m_transform, std::vector<DailyTopusers> root);
    void SetupLastWinner();
    // The player's own row with `rank` as its rank text.
    void SetPlayerRanking(std::string rank, bool isWeekly);
    // Routine: the week countdown from `totalSeconds`, one step per second.
    Engine::Routine Countdown(int totalSeconds);
    // The tab buttons: select a board and ask again.
    void ShowWeeklyList();
    void ShowDailyList();
    // The close button: destroys the row objects and empties both lists.
    void OnExitTopWinnerPanel();

    // Loads a picture into `imageView`; an empty address starts nothing.
    // `onComplete` runs after a download attempt.
    void SetImageFromURL(std::string pictureURL, Engine::UI::Image* imageView, std::function<void()> onComplete = {});
    Engine::Routine DownloadImage(std::string pictureURL, Engine::UI::Image* imageView,
                                  std::function<void()> onComplete);

    // "DDd:HHh:MMm:SSs" for `seconds`, each part at least two digits.
    static std::string CountdownText(int64_t seconds);
    // Lights the selected board's tab.
    void ShowSelectedTab() const;

    static constexpr std::string_view emptyDailyText = "No winners yet today";
    static constexpr std::string_view emptyWeeklyText = "No winners yet this week";
    static constexpr std::string_view noLastWinnerText = "No winner yet";
    // The player's rank on an empty board: no place to show.
    static constexpr std::string_view unrankedText = "-";

    // Sends the board request; the game socket unless replaced (tests).
    std::function<void(std::string json, std::function<void(const boost::json::value&)> ack)> sendWinnerList;

    static constexpr double requestDelaySeconds = 2.0;

private:
    template <class Row>
    void Populate(std::vector<Row>& rows, std::vector<Row> root, bool weekly);
    template <class Payload>
    void Handle(const Payload& obj);
    void SendWinnerList(std::string json);
    void ShowListViews(bool weekly) const;
    bool IsViewRow(const Engine::GameObject* object) const;

    // Latest picture request per image, so that a slow download for a row
    // that was rebound since does not overwrite the newer picture.
    std::unordered_map<const Engine::UI::Image*, uint64_t> pictureRequests;
    uint64_t pictureSerial = 0;
};

} // namespace Zorel::Gameplay
