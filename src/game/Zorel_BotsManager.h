#pragma once
// Receiver of the simulated players' data. The server sends a bot list in
// its round snapshot, but nothing on the food table shows bots, so the data
// is accepted and dropped.

#include <boost/json/value.hpp>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace Zorel::Gameplay {

class Zorel_BotsManager : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_BotsManager> Instance{"Zorel_BotsManager"};

    void Awake() override;
    void OnDestroy() override;

    // Takes the bots of a round snapshot; shows nothing.
    void UpdateBotData(const boost::json::value& data);
};

} // namespace Zorel::Gameplay
