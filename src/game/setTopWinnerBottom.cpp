#include "game/setTopWinnerBottom.h"

#include "engine/base/Log.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "engine/json/Json.h"
#include "game/PictureSlot.h"
#include "net/socket/GameRecords.h"

namespace {

void SetText(Engine::UI::Text* label, std::string text)
{
    if (label != nullptr)
        label->text = std::move(text);
}

} // namespace

void setTopWinnerBottom::Awake()
{
    inst.Set(this);
}

void setTopWinnerBottom::OnDestroy()
{
    inst.ClearIf(this);
}

std::string setTopWinnerBottom::ShownName(const std::string& name)
{
    return name.empty() ? std::string("Winner") : name;
}

void setTopWinnerBottom::SetwinnerData(const boost::json::value& e)
{
    Show(e);
}

void setTopWinnerBottom::SetwinnerData(std::string_view e)
{
    Show(e);
}

template <class Payload>
void setTopWinnerBottom::Show(const Payload& payload)
{
    std::string error;
    auto record = Engine::Json::Read<::Root>(payload, Engine::Json::ReadMode::Plain, &error);
    if (!record) {
        Engine::Log::Line("setTopWinnerBottom: unreadable top winners: " + error);
        return;
    }
    SetText(WinAmountWeekly, std::to_string(record->weekly.amount));
    SetText(WinAmountDaily, std::to_string(record->daily.amount));
    SetText(userNameWeekly, ShownName(record->weekly.name));
    SetText(userNameDaily, ShownName(record->daily.name));
    SetImageFromURL(record->weekly.profile_pic, WeeklyDp);
    SetImageFromURL(record->daily.profile_pic, DailyDp);
}

void setTopWinnerBottom::SetImageFromURL(std::string pictureURL, Engine::UI::Image* imageView)
{
    if (pictureURL.empty() || imageView == nullptr)
        return;
    StartCoroutine(LoadPicture(std::move(pictureURL), imageView));
}

Engine::Routine setTopWinnerBottom::LoadPicture(std::string pictureURL, Engine::WeakRef<Engine::UI::Image> imageView)
{
    auto transfer = Zorel::PictureSlot::Fetch(std::move(pictureURL));
    co_await Engine::WaitFor(transfer);
    // A failed download keeps the slot's picture; nothing is reported.
    Zorel::PictureSlot::Show(transfer->GetResponse(), imageView.Get(), nullptr);
}
