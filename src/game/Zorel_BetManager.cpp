/*
 * Notes the worth of the last chip per bet item and forwards each placement to the betting table,
 * which does the booking. Start fills the map and ties clearing to the timer's countdown start. An
 * entry is not a sum: two chips of 50 on one item leave 50.
 */
#include "game/Zorel_BetManager.h"

#include <string>

#include "engine/base/Log.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"

namespace Zorel::Gameplay {

using Zorel::Utility::Spots;

void Zorel_BetManager::Awake() { Instance.Set(this); }

void Zorel_BetManager::OnDestroy() { Instance.ClearIf(this); }

void Zorel_BetManager::Start()
{
    for (int spot = 0; spot < Zorel::Utility::kBetSpotCount; ++spot)
        betHolder.emplace(static_cast<Spots>(spot), 0);
    // The timer must have set its Instance before this Start runs; otherwise nothing is subscribed
    // and the entries are not cleared by a countdown.
    if (auto* timer = Zorel_Timer::Instance.Get()) {
        timer->onTimeUp += Engine::Bind(this, &Zorel_BetManager::PostBets);
        timer->onCountDownStart += Engine::Bind(this, &Zorel_BetManager::ClearBet);
    }
}

void Zorel_BetManager::AddBets(Spots betType, Shared::Chip chipType)
{
    const int item = static_cast<int>(betType);
    if (!Zorel::Utility::IsBetSpot(item)) {
        Engine::Log::Line("Zorel_BetManager: no bet item " + std::to_string(item));
        return;
    }
    betHolder[betType] = GetBetAmount(chipType);
    // Only the item is passed on, so chipType has to be the table's selected chip for both records
    // to agree.
    if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog())
        table->AddBets(betType);
}

int Zorel_BetManager::GetBetAmount(Shared::Chip chipType)
{
    switch (chipType) {
    case Shared::Chip::Chip10: return 10;
    case Shared::Chip::Chip50: return 50;
    case Shared::Chip::Chip100: return 100;
    case Shared::Chip::Chip1000: return 1000;
    case Shared::Chip::Chip10000: return 10000;
    }
    return 0;
}

void Zorel_BetManager::ClearBet()
{
    for (auto& [spot, value] : betHolder)
        value = 0;
}

void Zorel_BetManager::PostBets() {}

} // namespace Zorel::Gameplay
