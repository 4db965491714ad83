#pragma once
// A stand-alone wheel spinner: turns a wheel of equal sectors
// counter-clockwise to a given sector along a tuning curve, a full turn
// taking `spinDuration` seconds. Nothing in the round flow uses it.

#include <functional>

#include "engine/core/Component.h"

class InternetConnectivity : public Engine::Component {
public:
    // The wheel that is turned; set by the scene.
    Engine::GameObject* wheelTransform = nullptr;
    // Number of equal sectors on the wheel.
    int numberOfSpots = 0;
    // Seconds (game time) for one full turn.
    float spinDuration = 5.0f;
    // Shape of the spin: maps 0..1 to 0..1; a straight line when unset.
    std::function<float(float)> spinCurve;
    // True while a spin runs.
    bool isSpinning = false;

    // Starts a spin that ends on sector `winningIndex`, unless one runs.
    void SpinWheel(int winningIndex);
    // A spin stopped with its object is over: the next SpinWheel may start.
    void OnDisable() override { isSpinning = false; }

private:
    Engine::Routine SpinRoutine(int winningIndex);
    float Curve(float progress) const;
};
