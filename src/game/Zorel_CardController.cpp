/*
 * Shows a round's drawn item and turns a press on a bet spot into a bet. For a result, CardsBlink
 * either turns the needle through SpinToItem and SpinWheel or, in a scene without a needle, runs
 * ChaseLight around the ring. For a press, OnUserInput calls CreateChip, which checks balance and
 * spot and passes the table's selected chip to the bet manager. The two paths share only the
 * component.
 */
#include "game/Zorel_CardController.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/AudioSource.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/ui/Image.h"
#include "game/BettingSpot.h"
#include "game/Zorel_BetManager.h"
#include "game/Zorel_UiHandler.h"
#include "net/socket/GameEnums.h"

namespace Zorel::Gameplay {

namespace {

// Out of range gives null, which callers treat like an empty slot, so lists of unequal length do
// no harm.
template <class T>
T* At(const std::vector<T*>& list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)];
}

void ShowImage(Engine::UI::Image* image, bool shown)
{
    if (image != nullptr)
        image->gameObject()->SetActive(shown);
}

} // namespace

void Zorel_CardController::Awake() { Instance.Set(this); }

void Zorel_CardController::OnDestroy() { Instance.ClearIf(this); }

void Zorel_CardController::Start()
{
    _canPlaceBet = false;
    OnUserInput.Add(Engine::Bind(this, &Zorel_CardController::CreateChip));
    _startCardBlink = true;
}

Engine::Routine Zorel_CardController::CardsBlink(int winno)
{
    // Only the ten win numbers can be shown; anything else from the server
    // would index past the ring (and never end the chase light).
    if (!Zorel::Utility::ToSpots(winno))
        co_return;
    if (needle != nullptr) {
        // Group results have no place on the ring: the needle stays.
        if (Zorel::Utility::IsBetSpot(winno)) {
            // The win number is itself the index into ItemsForSpin, so the ring list has to be in
            // Spots order.
            if (Engine::GameObject* item = At(ItemsForSpin, winno))
                SpinToItem(item);
            else
                Engine::Log::Line("Zorel_CardController: no ring item for " + std::to_string(winno));
        }
        // Reached after every result when a needle exists, so the chase light never runs beside
        // it.
        co_return;
    }
    co_await ChaseLight(winno);
}

Engine::Routine Zorel_CardController::ChaseLight(int winno)
{
    // The lap length comes from _cardsImage while the lights come from owlimages. Where the second
    // list is shorter, At gives null and that step passes dark.
    const int positions = static_cast<int>(_cardsImage.size());
    if (positions < 1) {
        Engine::Log::Line("Zorel_CardController: no ring positions for the chase light");
        co_return;
    }
    // One full lap, then on to the drawn position: n + winno + 1 steps.
    const int lastStep = positions + winno;
    for (int step = 0;; ++step) {
        Engine::UI::Image* light = At(owlimages, step % positions);
        ShowImage(light, true);
        co_await Engine::WaitForSeconds(chaseStepSeconds);
        // Leaves before the light is switched off, so the drawn position stays lit.
        if (step == lastStep)
            co_return;
        ShowImage(light, false);
    }
}

void Zorel_CardController::SpinToItem(Engine::GameObject* targetItem)
{
    const auto found = std::find(ItemsForSpin.begin(), ItemsForSpin.end(), targetItem);
    // An item that is not on the ring counts as index -1, as a list search answers.
    const float index = found == ItemsForSpin.end() ? -1.0f : static_cast<float>(found - ItemsForSpin.begin());
    // The angle grows with the place on the ring: index 3 turns the needle by three times
    // itemAngleOffset.
    StartCoroutine(SpinWheel(itemAngleOffset * index));
}

void Zorel_CardController::SetNeedleAngle(float angle) const
{
    if (needle != nullptr)
        needle->transform().SetEulerAngles({0.0f, 0.0f, angle});
}

Engine::Routine Zorel_CardController::SpinWheel(float totalRotationAngle)
{
    if (needle == nullptr)
        co_return;
    // Read once, so a change of spinSeconds during a spin does not bend its curve. A value of 0
    // skips the loop, and with it the division.
    const float duration = spinSeconds;
    float elapsed = 0.0f;
    const float start = NormalizeAngle(needle->transform().eulerAngles().z);
    // A negative change turns the needle clockwise.
    const float target = start - totalRotationAngle;
    while (elapsed < duration) {
        elapsed += Engine::Time::deltaTime();
        // A quarter sine wave slows the needle towards the end: at half the time it has covered
        // sin(45 degrees), about 0.71 of the turn.
        const float t = std::sin(elapsed / duration * Engine::Mathf::PI * 0.5f);
        SetNeedleAngle(start + (target - start) * Engine::Mathf::Clamp01(t));
        co_await Engine::NextFrame{};
    }
    // The last frame usually overshoots the duration, where the sine is already falling again: at
    // 1.1 times the duration it gives about 0.99. Setting the target directly ends the turn
    // exactly.
    SetNeedleAngle(target);
    co_await Engine::WaitForSeconds(holdSeconds);
    // SpinWheel turns relative to where the needle stands, so it goes back to 0 for the next spin
    // to count from there.
    SetNeedleAngle(0.0f);
}

void Zorel_CardController::StopCardsBlink() { _startCardBlink = false; }

void Zorel_CardController::CreateChip(Engine::RectTransform* bettingSpot, Engine::Vector3 target)
{
    (void)target;
    auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog();
    // Runs for each chip, also when Zorel_BetTools places a whole layout, so the balance is asked
    // again before every one.
    if (table == nullptr || !table->IsEnoughBalancePresent())
        return;
    auto* spot = bettingSpot != nullptr ? bettingSpot->gameObject()->GetComponent<BettingSpot>() : nullptr;
    if (spot == nullptr) {
        Engine::Log::Line("Zorel_CardController: the touched object is no bet spot");
        return;
    }
    if (betManager == nullptr) {
        Engine::Log::Line("Zorel_CardController: no bet manager");
        return;
    }
    // The chip is read from the table at this moment; callers choose the chip by setting
    // currentChip first.
    betManager->AddBets(spot->spotType, table->currentChip);
}

void Zorel_CardController::CreateChipOnReconnet(int spott, int chipp)
{
    (void)spott;
    (void)chipp;
    if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog())
        table->IsEnoughBalancePresent();
}

Engine::Routine Zorel_CardController::PlayAudioClip()
{
    co_await Engine::WaitForSeconds(0.1);
    // Tested after the wait, so it sees the source as it is when the sound is due.
    if (CoinMove_AudioSource == nullptr)
        co_return;
    CoinMove_AudioSource->clip = AddChip;
    CoinMove_AudioSource->Play();
}

float Zorel_CardController::CalculateClockwiseAngle(float from, float to)
{
    // Going from 350 to 10 gives 370 - 350 = 20. Both angles should already lie in 0 to 360, since
    // only one turn is added.
    return (to < from ? to + 360.0f : to) - from;
}

float Zorel_CardController::NormalizeAngle(float angle)
{
    // fmod keeps the sign of its input, so negative angles need one more turn: -90 becomes 270,
    // while 450 becomes 90.
    const float wrapped = std::fmod(angle, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

} // namespace Zorel::Gameplay
