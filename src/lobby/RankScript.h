#pragma once
// The rank panel: asks the web services for the ranking (myRank) and lists
// it, one row per player in the order received, places 1 to 3 marked by
// their own background and crown. Main thread only.
//
// A row (a copy of PlayerPrefab) has an Image on its root (the background)
// and, by position: child 1 the crown image, child 2 the name text, child 3
// a holder whose child 0 is the coin text.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "lobby/net/RankRecords.h"

namespace LobbyScripts {

class RankScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<RankScript> Instance{"RankScript"};

    // ---- Set by the scene.
    Engine::GameObject* RankPanel = nullptr;
    // The row template (kept inactive; rows are active copies).
    Engine::GameObject* PlayerPrefab = nullptr;
    Engine::GameObject* Basement = nullptr;
    std::string BG;
    std::string BG1;
    std::string BG2;
    std::string BG3;
    std::string Crown1;
    std::string Crown2;
    std::string Crown3;
    // Gap between rows, which go down from the template's place.
    float rowSpacing = 16.0f;

    void Awake() override;
    void OnDestroy() override;

    // Asks for the ranking, then opens the panel at once.
    void ShowRankUI();
    // The myRank answer: on a true status, the rows of this answer replace
    // the rows shown.
    void OnRankRequestProcessed(std::string json, bool success);
    // Hides the panel; its rows stay until the next answer.
    void CloseRankUI();

    const std::string& rankUrl() const { return RankURL; }

private:
    void ClearRows();
    void AddRow(const RankData& entry, size_t index);

    std::string RankURL;
};

} // namespace LobbyScripts
