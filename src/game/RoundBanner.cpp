/*
 * Turns changes in the spots' colliders into messages for the player. Update compares TableOpen
 * with the phase seen last and calls Show on a change, then handles the two running timers: hiding
 * the banner and pulsing the wait notice. OnPointerDown answers a press on a closed spot with
 * either the pulse or the banner. Both timers use -1 for "not running".
 */
#include "game/RoundBanner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/BoxCollider2D.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/ui/Text.h"
#include "game/AndroidExit.h"
#include "game/Zorel_CardController.h"

namespace Zorel::UI {

namespace {

// How much the notice grows at the height of its pulse.
constexpr float kPulseGrowth = 0.12f;

bool SpotTakesChips(const Engine::GameObject* spot)
{
    // A spot takes chips when it has a collider, the collider is enabled and the spot is active in
    // the hierarchy; a missing spot counts as closed.
    const auto* area = spot != nullptr ? spot->GetComponent<Engine::BoxCollider2D>() : nullptr;
    return area != nullptr && area->enabled() && spot->activeInHierarchy();
}

} // namespace

void RoundBanner::Awake() { Instance.Set(this); }

void RoundBanner::OnDestroy() { Instance.ClearIf(this); }

void RoundBanner::Start()
{
    // Without this, a table already open at the start would differ from the default false and be
    // announced in the first Update.
    wasOpen = TableOpen();
    if (roundBanner != nullptr)
        roundBanner->SetActive(false);
}

bool RoundBanner::TableOpen()
{
    const auto* cards = Zorel::Gameplay::Zorel_CardController::Instance.Get();
    return cards != nullptr && std::any_of(cards->TableObjs.begin(), cards->TableObjs.end(), SpotTakesChips);
}

void RoundBanner::Update()
{
    const double now = Engine::Time::timeAsDouble();
    const bool open = TableOpen();
    if (open != wasOpen) {
        // Stored at once, so each change is announced one time and not again on the following
        // frames.
        wasOpen = open;
        if (open) {
            for (Engine::GameObject* panel : resultPanels) {
                if (panel != nullptr)
                    panel->SetActive(false);
            }
        }
        Show(open ? openText : closedText, open ? openSeconds : closedSeconds);
    }
    if (hideAt >= 0 && now >= hideAt) {
        hideAt = -1;
        if (roundBanner != nullptr)
            roundBanner->SetActive(false);
    }
    if (pulseStartedAt >= 0)
        Pulse(now);
}

void RoundBanner::OnPointerDown()
{
    const auto* exit = AndroidExit::instance.Get();
    const Engine::Camera* camera = Engine::Camera::main();
    // Presses are ignored while the exit object's isExit is set, and without a camera the press
    // has no world position.
    if ((exit != nullptr && exit->isExit) || camera == nullptr)
        return;
    const Engine::Vector2 world = camera->ScreenToWorldPoint(Engine::Input::mousePosition()).xy();
    if (!OnClosedSpot(world))
        return;
    if (waitNotice != nullptr && waitNotice->activeInHierarchy()) {
        // A further tap during a pulse restarts it from the beginning.
        pulseStartedAt = Engine::Time::timeAsDouble();
        return;
    }
    Show(tapClosedText, tapSeconds);
}

void RoundBanner::Show(std::string_view message, double seconds)
{
    // The wait notice already says that nothing can be bet now.
    if (waitNotice != nullptr && waitNotice->activeInHierarchy())
        return;
    if (roundBannerText != nullptr && roundBannerText->text != message)
        roundBannerText->text = std::string(message);
    if (roundBanner != nullptr)
        roundBanner->SetActive(true);
    // Each call replaces the deadline: a message of 1.6 s shown at 10.0 and another at 11.0 leave
    // the banner up until 12.6.
    hideAt = Engine::Time::timeAsDouble() + seconds;
}

bool RoundBanner::OnClosedSpot(Engine::Vector2 world) const
{
    const auto* cards = Zorel::Gameplay::Zorel_CardController::Instance.Get();
    if (cards == nullptr)
        return false;
    for (const Engine::GameObject* spot : cards->TableObjs) {
        // The first active spot under the point decides, so where spots overlap the order of
        // TableObjs matters. An inactive spot is passed over and gets no answer.
        if (spot != nullptr && spot->activeInHierarchy() && spot->transform().ContainsWorldPoint(world))
            return !SpotTakesChips(spot);
    }
    return false;
}

void RoundBanner::Pulse(double now)
{
    if (waitNotice == nullptr)
        return;
    // Runs from 0 to 1 over the pulse. Half way, at 0.25 s, the sine is 1 and the scale 1.12; from
    // 1 on the scale is set to exactly 1, so the notice does not stay enlarged. This goes on even
    // if the notice is hidden meanwhile.
    const double t = (now - pulseStartedAt) / pulseSeconds;
    float scale = 1.0f;
    if (t >= 1.0)
        pulseStartedAt = -1;
    else
        scale += kPulseGrowth * static_cast<float>(std::sin(t * Engine::Mathf::PI));
    waitNotice->transform().localScale = {scale, scale, 1.0f};
}

} // namespace Zorel::UI
