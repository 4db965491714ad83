#pragma once
// The local player's seat with its floating win label: the label appears
// with the amount, glides to a target marker and is put back.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Vector.h"

namespace Zorel::player {

class Zorel_MainPlayer : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_MainPlayer> Instance{"Zorel_MainPlayer"};

    // The floating win label (an object with a text label), the marker it
    // glides to, and its speed in scene units per second; set by the scene.
    Engine::GameObject* winCanvas = nullptr;
    Engine::GameObject* Finaltra = nullptr;
    float speed = 1.0f;
    // World positions of the label and of the marker before the first frame.
    Engine::Vector3 intialPos;
    Engine::Vector3 finalPos;

    // Register and clear the class-wide instance.
    void Awake() override;
    void OnDestroy() override;
    // Hides the label and records both positions.
    void Start() override;

    // Starts the floating label for `win` coins ("-" in red below 0, else "+" in green).
    void winner(int win);
    // Timed routine: shows the label and moves it once per frame until it arrives.
    Engine::Routine WinAnimation(int winamount);

    // The label text for an amount: "-50", "+0", "+120".
    static std::string LabelText(int winamount);
};

} // namespace Zorel::player
