/*
 * Plays the floating win label: winner starts the WinAnimation routine, which shows the amount,
 * moves the label to the marker frame by frame, then hides it and puts it back. Start must run
 * first, because the routine relies on the two positions recorded there.
 */
#include "game/Zorel_MainPlayer.h"

#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Color.h"
#include "engine/core/Time.h"
#include "engine/core/ui/Text.h"

namespace Zorel::player {

namespace {

constexpr Engine::Color kLossRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Engine::Color kWinGreen{0.0f, 1.0f, 0.0f, 1.0f};
// The label counts as arrived this close to the marker.
constexpr float kArrivalDistance = 0.01f;

float PlanarDistance(Engine::Vector3 a, Engine::Vector3 b) { return Engine::Vector2::Distance(a.xy(), b.xy()); }

} // namespace

void Zorel_MainPlayer::Awake() { Instance.Set(this); }

void Zorel_MainPlayer::OnDestroy() { Instance.ClearIf(this); }

void Zorel_MainPlayer::Start()
{
    if (winCanvas != nullptr) {
        winCanvas->SetActive(false);
        // Recorded before any glide moves the label; this is where each run puts it back.
        intialPos = winCanvas->transform().position();
    }
    if (Finaltra != nullptr)
        finalPos = Finaltra->transform().position();
}

std::string Zorel_MainPlayer::LabelText(int winamount)
{
    // Widened first: the magnitude of the smallest int does not fit an int.
    const int64_t amount = winamount;
    return amount < 0 ? "-" + std::to_string(-amount) : "+" + std::to_string(amount);
}

void Zorel_MainPlayer::winner(int win) { StartCoroutine(WinAnimation(win)); }

Engine::Routine Zorel_MainPlayer::WinAnimation(int winamount)
{
    if (winCanvas == nullptr) {
        Engine::Log::Line("Zorel_MainPlayer: no win label");
        co_return;
    }
    winCanvas->SetActive(true);
    if (auto* label = winCanvas->GetComponentInChildren<Engine::UI::Text>()) {
        label->text = LabelText(winamount);
        label->color = winamount < 0 ? kLossRed : kWinGreen;
    }
    // The glide happens in the z = 0 plane, and arrival is measured in x and y only, so the
    // marker's own depth does not matter.
    const Engine::Vector3 goal{finalPos.x, finalPos.y, 0.0f};
    auto& label = winCanvas->transform();
    while (PlanarDistance(label.position(), goal) > kArrivalDistance) {
        const Engine::Vector3 here = label.position();
        // Scaling by frame time keeps the pace independent of the frame rate: speed 2 and a 0.02 s
        // frame give a step of 0.04 units.
        label.SetPosition(
            Engine::Vector3::MoveTowards({here.x, here.y, 0.0f}, goal, speed * Engine::Time::deltaTime()));
        co_await Engine::WaitForEndOfFrame{};
    }
    // Hidden before it is moved back, so the jump is not seen.
    winCanvas->SetActive(false);
    label.SetPosition(intialPos);
}

} // namespace Zorel::player
