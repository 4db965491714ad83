/*
 * Fetches the boards and fills the panel from a single answer. Showing the panel or picking a tab
 * starts showTopwinners, which sends the request after a delay; the acknowledgement goes through
 * Handle into winData, then into the selected list, the player's row and the last-winner row.
 * isWeekly is shared by all of these steps and is read when the answer arrives, not when it was
 * asked for. Two more pieces of state guard the routines: isTimerSet keeps a second countdown from
 * starting, and pictureRequests decides which download may still be shown.
 */
#include "game/LeaderBoardScreen.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/ListView.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/DisplayName.h"
#include "game/PictureSlot.h"
#include "game/RankitemSetup.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "net/socket/Ack.h"
#include "net/socket/Events.h"
#include "net/socket/SocketIOComponent.h"
#include "net/socket/Utility.h"
#include "state/PrefKeys.h"

namespace Zorel::Gameplay {

namespace {

void SetText(Engine::UI::Text* label, std::string text)
{
    if (label != nullptr)
        label->text = std::move(text);
}

void SetActive(Engine::GameObject* object, bool active)
{
    if (object != nullptr)
        object->SetActive(active);
}

// Pads 7 to "07"; a value of 100 or more keeps all its digits.
std::string TwoDigits(int64_t value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

void LeaderBoardScreen::Awake() { instance.Set(this); }

void LeaderBoardScreen::OnDestroy() { instance.ClearIf(this); }

void LeaderBoardScreen::OnEnable()
{
    ShowSelectedTab();
    StartCoroutine(showTopwinners());
}

void LeaderBoardScreen::OnDisable()
{
    // Hiding stopped the countdown; the next response starts a fresh one.
    isTimerSet = false;
    // With no entries left, no earlier download counts as current. pictureSerial keeps counting,
    // so an old number cannot match a request made after the panel is shown again.
    pictureRequests.clear();
}

// The user id is read after the wait, so the request carries the id stored at the moment of
// sending. Populate later moves the filled list's scroll position from 0 to 1.
Engine::Routine LeaderBoardScreen::showTopwinners()
{
    if (scrollRect != nullptr)
        scrollRect->verticalNormalizedPosition = 0.0f;
    if (scrollRectDaily != nullptr)
        scrollRectDaily->verticalNormalizedPosition = 0.0f;
    co_await Engine::WaitForSeconds(requestDelaySeconds);
    Playernewdata request;
    request.userId = Engine::PlayerPrefs::GetString(PrefKeys::userId);
    SendWinnerList(Engine::Json::Write(request));
}

void LeaderBoardScreen::SendWinnerList(std::string json)
{
    // A replacement sender takes over completely: the socket is neither looked up nor used.
    if (sendWinnerList) {
        // The acknowledgement may come long after the panel is gone.
        sendWinnerList(std::move(json),
                       Guard([this](const boost::json::value& arguments) { HandleAction(arguments); }));
        return;
    }
    SocketIO::SocketIOComponent* socket = SocketIO::SocketIOComponent::Instance.Get();
    if (socket == nullptr) {
        Engine::Log::Line("LeaderBoardScreen: no game socket for " + std::string(Zorel::Utility::Events::winnerList));
        return;
    }
    // Bound to this panel's lifetime: an answer after the scene is gone is dropped.
    SocketIO::Ack::Action ack(Lifetime(), [this](const boost::json::value& arguments) { HandleAction(arguments); });
    socket->Emit(Zorel::Utility::Events::winnerList, json, std::move(ack));
}

void LeaderBoardScreen::HandleAction(const boost::json::value& obj) { Handle(obj); }

void LeaderBoardScreen::HandleAction(std::string_view obj) { Handle(obj); }

// Shared by both HandleAction overloads, so a parsed value and raw text take the same path. An
// unreadable answer returns before winData is touched, which leaves the previous boards in place.
template <class Payload>
void LeaderBoardScreen::Handle(const Payload& obj)
{
    std::string error;
    auto record =
        Zorel::Utility::Utility::ReadAcknowledgement<RootDailyUsers>(obj, Engine::Json::ReadMode::Plain, &error);
    if (!record) {
        Engine::Log::Line("LeaderBoardScreen: unreadable boards: " + error);
        return;
    }
    // Must come before the lists are filled, because SetPlayerRanking reads the player's name,
    // picture and weekly amount from winData. The rows are then passed by value, so winData keeps
    // its own copy of both boards.
    winData = std::move(*record);
    if (isWeekly)
        PopulateRankItems(m_ContentContainer, winData.weekly);
    else
        DailyPopulateRankItems(m_ContentContainerDaily, winData.daily);
    SetupLastWinner();
}

void LeaderBoardScreen::PopulateRankItems(Engine::GameObject* m_transform, std::vector<WeeklyTopUsers> root)
{
    (void)m_transform;
    Populate(weeklyUsers, std::move(root), true);
}

void LeaderBoardScreen::DailyPopulateRankItems(Engine::GameObject* m_transform, std::vector<DailyTopusers> root)
{
    (void)m_transform;
    Populate(dailyUsers, std::move(root), false);
}

void LeaderBoardScreen::ShowListViews(bool weekly) const
{
    if (WeeklyDynamicView != nullptr)
        WeeklyDynamicView->gameObject()->SetActive(weekly);
    if (DailyDynamicView != nullptr)
        DailyDynamicView->gameObject()->SetActive(!weekly);
}

// One body for both boards, with `weekly` choosing the view, scroll bar, texts and container. It
// sets isWeekly itself, so a direct call to PopulateRankItems or DailyPopulateRankItems also
// switches the selected tab.
template <class Row>
void LeaderBoardScreen::Populate(std::vector<Row>& rows, std::vector<Row> root, bool weekly)
{
    isWeekly = weekly;
    SetActive(Loadingbg, true);
    ShowListViews(weekly);

    // The rows are replaced before the view is given their count, so the two agree when
    // SetItemCount runs.
    rows = std::move(root);
    ShowSelectedTab();
    if (emptyBoardText != nullptr) {
        emptyBoardText->text = std::string(weekly ? emptyWeeklyText : emptyDailyText);
        emptyBoardText->gameObject()->SetActive(rows.empty());
    }
    Engine::UI::ListView* view = weekly ? WeeklyDynamicView : DailyDynamicView;
    if (view != nullptr)
        view->SetItemCount(static_cast<int>(rows.size()));
    if (Engine::UI::ScrollRect* scroll = weekly ? scrollRect : scrollRectDaily)
        scroll->verticalNormalizedPosition = 1.0f;

    if (rows.empty()) {
        // Nobody is on the board, so the player has no place on it yet; a
        // rank of 0 would read as a figure.
        SetPlayerRanking(std::string(unrankedText), weekly);
    } else {
        // Off the board the player is placed one past its last row; a row
        // of the player's own decides otherwise (the last such row wins).
        SetPlayerRanking(std::to_string(rows.size() + 1), weekly);
        const std::string self = Engine::PlayerPrefs::GetString(PrefKeys::userId);
        // With 20 rows the player starts at "21"; a match at index 3 changes that to "4". Each
        // match calls SetPlayerRanking again, which also requests the picture anew, and the newest
        // request wins.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].userId == self)
                SetPlayerRanking(std::to_string(i + 1), weekly);
        }
    }
    SetActive(Loadingbg, false);

    if (Engine::GameObject* container = weekly ? WeeklyContainer : DailyContainer)
        container->transform().localPosition.y = containerTopY;
}

// The weekly amount comes from the answer, but the daily one is copied from the text of the round
// handler's TodayWinText. When that label is missing, selfAmount keeps what it showed before.
void LeaderBoardScreen::SetPlayerRanking(std::string rank, bool weekly)
{
    SetText(selfName, Zorel::UI::DisplayName(winData.userInfo.name, RankitemSetup::nameLength));
    SetText(selfRank, std::move(rank));
    if (weekly) {
        SetText(selfAmount, std::to_string(winData.weeklyAmount));
    } else {
        auto* result = Zorel_RoundWinningHandler::Instance.Get();
        if (result != nullptr && result->TodayWinText != nullptr)
            SetText(selfAmount, result->TodayWinText->text);
        else
            Engine::Log::Line("LeaderBoardScreen: no today's win to show");
    }
    SetImageFromURL(winData.userInfo.profile_pic, selfDP);
}

void LeaderBoardScreen::SetupLastWinner()
{
    // A last winner who won nothing (the server's empty entry) is no winner:
    // the row says so instead of showing zeros.
    const LastWinner& last = winData.lastWinner;
    const bool winner = last.amount > 0;
    if (winner) {
        SetText(LastWinnername, Zorel::UI::DisplayName(last.name, RankitemSetup::nameLength));
        SetText(lastwinnerprize, std::to_string(last.prize));
        SetText(lastwinneramount, std::to_string(last.amount));
    } else {
        SetText(LastWinnername, std::string(noLastWinnerText));
        SetText(lastwinnerprize, "");
        SetText(lastwinneramount, "");
    }
    SetActive(lastWinnerFigures, winner);
    SetImageFromURL(winData.userInfo.profile_pic, selfDP);
    SetText(thisWeekPrize, "Prize : " + std::to_string(winData.prize));
    // A running countdown is not restarted or corrected by a later answer; winData.time is used
    // only when no countdown is active.
    if (isTimerSet) {
        Engine::Log::Line("timer is already set " + std::string(isTimerSet ? "True" : "False"));
        return;
    }
    // Milliseconds to whole seconds, towards zero; an absurd figure is clamped.
    StartCoroutine(Countdown(Engine::ClampToInt32(std::trunc(winData.time / 1000.0))));
}

// For 93784 seconds the parts are 1 day, 7384 / 3600 = 2 hours, 184 / 60 = 3 minutes and 4
// seconds, giving "01d:02h:03m:04s".
std::string LeaderBoardScreen::CountdownText(int64_t seconds)
{
    return TwoDigits(seconds / 86400) + "d:" + TwoDigits(seconds % 86400 / 3600) +
           "h:" + TwoDigits(seconds % 3600 / 60) + "m:" + TwoDigits(seconds % 60) + "s";
}

Engine::Routine LeaderBoardScreen::Countdown(int totalSeconds)
{
    isTimerSet = true;
    for (int64_t left = totalSeconds;; --left) {
        // A start of zero or less ends here at once, before the label is written, and clears the
        // flag so that the next answer can start a countdown.
        if (left <= 0) {
            isTimerSet = false;
            co_return;
        }
        SetText(thisweektimer, CountdownText(left));
        co_await Engine::WaitForSeconds(1.0);
    }
}

void LeaderBoardScreen::ShowWeeklyList()
{
    // Set before the request goes out because Handle picks the board by this flag. An answer
    // already on its way then fills the newly chosen board too, since each answer carries both.
    isWeekly = true;
    ShowSelectedTab();
    // The cover stays up through the delay and the request; Populate takes it down once the list
    // is filled.
    SetActive(Loadingbg, true);
    StartCoroutine(showTopwinners());
}

void LeaderBoardScreen::ShowDailyList()
{
    isWeekly = false;
    ShowSelectedTab();
    SetActive(Loadingbg, true);
    StartCoroutine(showTopwinners());
}

// Called on every change of selection and again from Populate, so the lit tab matches the board on
// display.
void LeaderBoardScreen::ShowSelectedTab() const
{
    if (dailyTab != nullptr)
        dailyTab->sprite = isWeekly ? tabOffSprite : tabOnSprite;
    if (weeklyTab != nullptr)
        weeklyTab->sprite = isWeekly ? tabOnSprite : tabOffSprite;
}

// Compares object identity against the rows of both views, whichever container the child came
// from.
bool LeaderBoardScreen::IsViewRow(const Engine::GameObject* object) const
{
    for (const Engine::UI::ListView* view : {WeeklyDynamicView, DailyDynamicView}) {
        if (view == nullptr)
            continue;
        for (size_t slot = 0; slot < view->rowCount(); ++slot) {
            if (view->GetRow(slot) == object)
                return true;
        }
    }
    return false;
}

void LeaderBoardScreen::OnExitTopWinnerPanel()
{
    for (Engine::GameObject* container : {m_ContentContainerDaily, m_ContentContainer}) {
        if (container == nullptr)
            continue;
        for (size_t i = 0; i < container->childCount(); ++i) {
            Engine::GameObject* child = container->GetChild(i);
            // The list views recycle their own row objects and never make
            // them again: those are emptied below instead of destroyed.
            if (!IsViewRow(child))
                Engine::Destroy(child);
        }
    }
    // Only the displayed rows go; winData still holds the last answer.
    dailyUsers.clear();
    weeklyUsers.clear();
    if (DailyDynamicView != nullptr)
        DailyDynamicView->SetItemCount(0);
    if (WeeklyDynamicView != nullptr)
        WeeklyDynamicView->SetItemCount(0);
}

void LeaderBoardScreen::SetImageFromURL(std::string pictureURL, Engine::UI::Image* imageView,
                                        std::function<void()> onComplete)
{
    if (imageView == nullptr)
        return;
    // Any newer request for the slot makes older downloads for it stale.
    const uint64_t serial = ++pictureSerial;
    // Registered even for an empty address, so an earlier download cannot put its picture in the
    // slot afterwards. In that case the image is left as it is and onComplete is not called.
    pictureRequests[imageView] = serial;
    if (pictureURL.empty())
        return;
    StartCoroutine(DownloadImage(std::move(pictureURL), imageView, std::move(onComplete)));
}

// Expects SetImageFromURL to have registered the request first. Without an entry the serial is 0,
// which no request ever gets because counting starts at 1, so the picture would not be shown.
Engine::Routine LeaderBoardScreen::DownloadImage(std::string pictureURL, Engine::UI::Image* imageView,
                                                 std::function<void()> onComplete)
{
    // The image may be destroyed during the download. After the wait the raw pointer serves only
    // as a map key, and the picture is reached through this weak reference.
    Engine::WeakRef<Engine::UI::Image> slot(imageView);
    const auto found = pictureRequests.find(imageView);
    const uint64_t serial = found != pictureRequests.end() ? found->second : 0;
    auto transfer = Zorel::PictureSlot::Fetch(std::move(pictureURL));
    co_await Engine::WaitFor(transfer);
    const auto latest = pictureRequests.find(imageView);
    // If request 7 for a slot is followed by request 8, a late finish of 7 finds 8 in the map and
    // its picture is dropped without a log line.
    const bool current = slot && latest != pictureRequests.end() && latest->second == serial;
    std::string error;
    // A failed transfer is logged even when it is stale, since this test comes before `current` is
    // looked at.
    if (!transfer->GetResponse().Succeeded() || transfer->GetResponse().IsHttpError()) {
        Engine::Log::Line("Failed to download image: " + transfer->GetResponse().ErrorText());
    } else if (current && !Zorel::PictureSlot::Show(transfer->GetResponse(), slot.Get(), &error)) {
        Engine::Log::Line("Failed to download image: " + error);
    }
    // Runs after success, failure or a stale result alike, so it signals the end of the attempt,
    // not that a picture is showing.
    if (onComplete)
        onComplete();
}

} // namespace Zorel::Gameplay
