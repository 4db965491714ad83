/*
 * Makes chip objects by copying scene templates. Start pairs each template with its chip value in
 * chipContainer, and Spawn looks the value up there, so Spawn finds no template before Start has
 * run. The same Start hooks ResetOrderInLayer to the timer's time-up event, which puts the order
 * counter back to its first value.
 */
#include "game/Zorel_ChipSpawner.h"

#include <array>
#include <string>

#include "engine/base/Log.h"
#include "game/Zorel_Timer.h"

namespace Zorel::Gameplay {

namespace {

// Position is the link to the scene list: chips[2] becomes the template for Chip100, so both
// orders must change together.
constexpr std::array<Shared::Chip, 5> kChipOrder = {Shared::Chip::Chip10, Shared::Chip::Chip50, Shared::Chip::Chip100,
                                                    Shared::Chip::Chip1000, Shared::Chip::Chip10000};

} // namespace

void Zorel_ChipSpawner::Awake() { Instance.Set(this); }

void Zorel_ChipSpawner::OnDestroy() { Instance.ClearIf(this); }

void Zorel_ChipSpawner::Start()
{
    // A shorter scene list leaves the later values unmapped; Spawn then logs and returns null for
    // them.
    for (size_t i = 0; i < kChipOrder.size() && i < chips.size(); ++i)
        chipContainer[kChipOrder[i]] = chips[i];
    if (auto* timer = Zorel_Timer::Instance.Get())
        timer->onTimeUp += Engine::Bind(this, &Zorel_ChipSpawner::ResetOrderInLayer);
}

Engine::GameObject* Zorel_ChipSpawner::Spawn(int positinIndex, Shared::Chip chipType, Engine::GameObject* parent)
{
    auto chip = chipContainer.find(chipType);
    if (chip == chipContainer.end() || chip->second == nullptr) {
        Engine::Log::Line("Zorel_ChipSpawner: no template for chip " + std::to_string(static_cast<int>(chipType)));
        return nullptr;
    }
    if (positinIndex < 0 || static_cast<size_t>(positinIndex) >= spawnPostions.size() ||
        spawnPostions[static_cast<size_t>(positinIndex)] == nullptr) {
        Engine::Log::Line("Zorel_ChipSpawner: no spawn position " + std::to_string(positinIndex));
        return nullptr;
    }
    // Copied only after both lookups succeed, so a refused request leaves no object behind.
    Engine::GameObject* copy = Engine::Instantiate(chip->second, parent);
    copy->SetActive(true);
    copy->transform().SetPosition(spawnPostions[static_cast<size_t>(positinIndex)]->transform().position());
    return copy;
}

void Zorel_ChipSpawner::ResetOrderInLayer() { chipOrderInLayer = firstOrderInLayer; }

} // namespace Zorel::Gameplay
