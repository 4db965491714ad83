/*
 * Turns a pushed top-winner payload into the weekly and daily halves of the bar. Both
 * SetwinnerData overloads go through the Show template, which reads one record and hands each half
 * to ShowSide. Texts change at once, while a winner's picture arrives later through a coroutine.
 * Awake has to run before the first payload, because it saves the pictures an empty half returns
 * to.
 */
#include "game/setTopWinnerBottom.h"

#include "engine/base/Log.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "engine/json/Json.h"
#include "game/DisplayName.h"
#include "game/PictureSlot.h"
#include "net/socket/GameRecords.h"

namespace {

void SetText(Engine::UI::Text* label, std::string text)
{
    // A label the scene left unset is skipped, so the rest of the bar still updates.
    if (label != nullptr)
        label->text = std::move(text);
}

} // namespace

void setTopWinnerBottom::Awake()
{
    inst.Set(this);
    // Saved before a download can replace the sprite; without a slot the saved value stays empty.
    if (WeeklyDp != nullptr)
        weeklyEmptyPicture = WeeklyDp->sprite;
    if (DailyDp != nullptr)
        dailyEmptyPicture = DailyDp->sprite;
}

void setTopWinnerBottom::OnDestroy() { inst.ClearIf(this); }

std::string setTopWinnerBottom::ShownName(const std::string& name)
{
    return name.empty() ? std::string("Winner") : name;
}

void setTopWinnerBottom::SetwinnerData(const boost::json::value& e) { Show(e); }

void setTopWinnerBottom::SetwinnerData(std::string_view e) { Show(e); }

template <class Payload>
void setTopWinnerBottom::Show(const Payload& payload)
{
    std::string error;
    // The read finishes before a label is touched, so a failure leaves both halves as they were.
    auto record = Engine::Json::Read<::Root>(payload, Engine::Json::ReadMode::Plain, &error);
    if (!record) {
        Engine::Log::Line("setTopWinnerBottom: unreadable top winners: " + error);
        return;
    }
    ShowSide(record->weekly.name, record->weekly.amount, record->weekly.profile_pic, userNameWeekly, WinAmountWeekly,
             WeeklyDp, weeklyEmptyPicture);
    ShowSide(record->daily.name, record->daily.amount, record->daily.profile_pic, userNameDaily, WinAmountDaily,
             DailyDp, dailyEmptyPicture);
}

void setTopWinnerBottom::ShowSide(const std::string& name, int amount, const std::string& picture,
                                  Engine::UI::Text* nameLabel, Engine::UI::Text* amountLabel,
                                  Engine::UI::Image* pictureSlot, const std::string& emptyPicture)
{
    // Nobody on the board: no name to show, and a 0 would read as one.
    if (amount <= 0) {
        SetText(nameLabel, std::string(noWinnerText));
        SetText(amountLabel, "");
        if (pictureSlot != nullptr && !emptyPicture.empty())
            pictureSlot->sprite = emptyPicture;
        return;
    }
    // The fallback comes before the cut: an empty name with amount 250 shows "Winner" and "250".
    SetText(nameLabel, Zorel::UI::DisplayName(ShownName(name), nameLength));
    SetText(amountLabel, std::to_string(amount));
    SetImageFromURL(picture, pictureSlot);
}

void setTopWinnerBottom::SetImageFromURL(std::string pictureURL, Engine::UI::Image* imageView)
{
    if (pictureURL.empty() || imageView == nullptr)
        return;
    StartCoroutine(LoadPicture(std::move(pictureURL), imageView));
}

// The address is taken by value so that it outlives the caller across the wait; the weak reference
// does not keep the image alive meanwhile.
Engine::Routine setTopWinnerBottom::LoadPicture(std::string pictureURL, Engine::WeakRef<Engine::UI::Image> imageView)
{
    auto transfer = Zorel::PictureSlot::Fetch(std::move(pictureURL));
    co_await Engine::WaitFor(transfer);
    // A failed download keeps the slot's picture; nothing is reported.
    Zorel::PictureSlot::Show(transfer->GetResponse(), imageView.Get(), nullptr);
}
