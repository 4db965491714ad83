/*
 * Registers itself as the shared instance between Awake and OnDestroy and discards bot data
 * unread.
 */
#include "game/Zorel_BotsManager.h"

namespace Zorel::Gameplay {

void Zorel_BotsManager::Awake() { Instance.Set(this); }

void Zorel_BotsManager::OnDestroy() { Instance.ClearIf(this); }

void Zorel_BotsManager::UpdateBotData(const boost::json::value& data) { static_cast<void>(data); }

} // namespace Zorel::Gameplay
