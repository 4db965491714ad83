#pragma once

namespace Scenes {

// The game screen: build position 1 ("Zorel", game id "4") and 2
// ("ZorelJungle", every other id); the two share one table and differ in
// look only.
void BuildGameScene(int buildIndex);

} // namespace Scenes
