/*
 * Passes the content pointer through a clone map and keeps what the map returns.
 */
#include "engine/core/ui/ScrollRect.h"

#include "engine/core/GameObject.h"

namespace Engine::UI {

void ScrollRect::RemapReferences(const CloneMap& map) { content = map(content); }

} // namespace Engine::UI
