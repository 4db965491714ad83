#pragma once
// The wheel of the eight food items: shows the round's drawn item by turning
// the needle to it with an eased spin, or, without a needle, by a chase
// light around the ring that stops on it. It also holds the table's spot
// list, the touch notification that starts a bet, and the two phase flags
// the round timer sets. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Notification.h"
#include "engine/core/Vector.h"

namespace Engine {
class AudioSource;
class RectTransform;
namespace UI {
class Image;
}
} // namespace Engine

namespace Zorel::Gameplay {

class Zorel_BetManager;

class Zorel_CardController : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_CardController> Instance{"Zorel_CardController"};

    // ---- Set by the scene.
    // The item pictures around the ring; their number is the number of ring
    // positions.
    std::vector<Engine::UI::Image*> _cardsImage;
    // One highlight per ring position (hidden), lit by the chase light.
    std::vector<Engine::UI::Image*> owlimages;
    // The ring's eight items in Spots order (carrot ... chicken).
    std::vector<Engine::GameObject*> ItemsForSpin;
    // Degrees between neighbouring items.
    float itemAngleOffset = 45.0f;
    // The needle; without one results are shown by the chase light.
    Engine::GameObject* needle = nullptr;
    // The table's bet spot objects; their touch areas open and close betting.
    std::vector<Engine::GameObject*> TableObjs;
    // Receives the booked chips.
    Zorel_BetManager* betManager = nullptr;
    // The chip sound and the player that plays it.
    std::shared_ptr<const Engine::AudioClip> AddChip;
    Engine::AudioSource* CoinMove_AudioSource = nullptr;

    // A spot was touched: the spot object's transform and the hit point.
    // CreateChip is subscribed when the controller starts.
    Engine::Action<Engine::RectTransform*, Engine::Vector3> OnUserInput;

    // Phase flags set by the round timer.
    bool _canPlaceBet = false;
    bool _startCardBlink = true;

    // Register and clear Instance.
    void Awake() override;
    void OnDestroy() override;
    // Clears _canPlaceBet, subscribes CreateChip, sets _startCardBlink.
    void Start() override;

    // Routine: shows win number `winno`. With a needle it starts the needle
    // turn (items 0..7 only) and ends at once; otherwise it runs the chase
    // light, which ends lit on the item. Outside 0..9 it does nothing.
    Engine::Routine CardsBlink(int winno);
    // Turns the needle to `targetItem` of ItemsForSpin.
    void SpinToItem(Engine::GameObject* targetItem);
    // Routine: the needle turns clockwise by `totalRotationAngle` degrees in
    // 1.5 s (sine ease-out), holds 3 s, and goes back to rest.
    Engine::Routine SpinWheel(float totalRotationAngle);
    // Clears _startCardBlink.
    void StopCardsBlink();
    // Books a chip on the touched spot after the balance check.
    void CreateChip(Engine::RectTransform* bettingSpot, Engine::Vector3 target);
    // After bets were put back: only the balance check (arguments unused).
    void CreateChipOnReconnet(int spott, int chipp);
    // Routine: after 0.1 s plays the chip sound.
    Engine::Routine PlayAudioClip();

    // The clockwise distance in degrees from `from` to `to` (both in [0, 360)).
    static float CalculateClockwiseAngle(float from, float to);
    // `angle` wrapped into [0, 360).
    static float NormalizeAngle(float angle);

    static constexpr float spinSeconds = 1.5f;
    static constexpr float holdSeconds = 3.0f;
    static constexpr float chaseStepSeconds = 0.25f;

private:
    Engine::Routine ChaseLight(int winno);
    void SetNeedleAngle(float angle) const;
};

} // namespace Zorel::Gameplay
