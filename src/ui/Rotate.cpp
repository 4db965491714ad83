/*
 * Keeps its own running angle and writes it out each frame, so rotation set elsewhere after Start
 * is overwritten.
 */
#include "ui/Rotate.h"

#include "engine/core/Time.h"

void Rotate::Start() { angle = transform().eulerAngles(); }

void Rotate::Update()
{
    angle.y += degreesPerSecond * Engine::Time::deltaTime();
    transform().SetEulerAngles(angle);
}
