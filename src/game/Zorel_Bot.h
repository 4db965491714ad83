#pragma once
// A seat of a simulated player. The food table shows no bots, so the seat
// has no behaviour; it stays so that scenes of the shared tables can carry it.

#include "engine/core/Component.h"

class Zorel_Bot : public Engine::Cloneable<Zorel_Bot> {};
