/*
 * Requests the ranking for the signed-in player and builds the list from the answer by copying a
 * template row. Opening the panel does not wait for the network: rows of an earlier answer stay in
 * it until the callback replaces them. An answer that cannot be read or that reports a false
 * status leaves those rows in place.
 */
#include "lobby/RankScript.h"

#include "device/AndroidToastMsg.h"
#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "engine/json/Json.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

namespace {

// Every object under `root` gets "<name>/<its own name>", so rows stay
// unique in the scene.
void PrefixNames(Engine::GameObject& root, const std::string& name)
{
    root.SetName(name);
    for (size_t i = 0; i < root.childCount(); ++i) {
        Engine::GameObject* child = root.GetChild(i);
        // The child's own name is read before the call changes it: a child Name of Basement/0
        // becomes Basement/0/Name, and its own children build on that longer name.
        PrefixNames(*child, name + "/" + child->name());
    }
}

Engine::UI::Text* TextAt(Engine::GameObject* object)
{
    return object != nullptr ? object->GetComponent<Engine::UI::Text>() : nullptr;
}

} // namespace

void RankScript::Awake()
{
    Instance.Set(this);
    RankURL = ServiceUrls::RankURL();
}

void RankScript::OnDestroy() { Instance.ClearIf(this); }

void RankScript::ShowRankUI()
{
    if (auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get()) {
        RankForm form{std::to_string(UserDetail::UserId)};
        client->Post(RankURL, Engine::Json::Write(form), Engine::Bind(this, &RankScript::OnRankRequestProcessed));
    } else {
        Engine::Log::Line("RankScript: no WebRequestHandler in the scene");
    }
    PanelUi::Show(RankPanel, true);
}

void RankScript::CloseRankUI() { PanelUi::Show(RankPanel, false); }

void RankScript::OnRankRequestProcessed(std::string json, bool /*success*/)
{
    std::string error;
    auto answer = Engine::Json::Read<RankDataResponce>(json, Engine::Json::ReadMode::General, &error);
    if (!answer) {
        Engine::Log::Line("Rank answer not read: " + error);
        return;
    }
    if (!answer->response.status) {
        AndroidToastMsg::ShowAndroidToastMessage(answer->response.message);
        return;
    }
    // ClearRows and AddRow use these pointers unchecked, so this test has to come before them.
    if (PlayerPrefab == nullptr || Basement == nullptr)
        return;
    // Each answer is the whole ranking: rows of an earlier answer would
    // repeat every player.
    ClearRows();
    const auto& rows = answer->response.data;
    for (size_t i = 0; i < rows.size(); ++i)
        AddRow(rows[i], i);
}

void RankScript::ClearRows()
{
    // The walk by index relies on Destroy leaving the child list unchanged during the loop;
    // immediate removal would shift the next child into a place already passed.
    for (size_t i = 0; i < Basement->childCount(); ++i) {
        Engine::GameObject* child = Basement->GetChild(i);
        // The template may itself sit under Basement, and AddRow still needs it for the new rows.
        if (child == PlayerPrefab)
            continue;
        // Hidden at once: the new rows take the same names in this frame.
        child->SetActive(false);
        Engine::Destroy(child);
    }
}

void RankScript::AddRow(const RankData& entry, size_t index)
{
    Engine::GameObject* row = Engine::Instantiate(PlayerPrefab, Basement);
    PrefixNames(*row, "Basement/" + std::to_string(index));
    const Engine::RectTransform& from = PlayerPrefab->transform();
    // With the template at y = -50, a height of 100 and a spacing of 16, rows 0, 1 and 2 land at
    // -50, -166 and -282.
    row->transform().localPosition = {from.localPosition.x,
                                      from.localPosition.y - static_cast<float>(index) * (from.size.y + rowSpacing),
                                      from.localPosition.z};
    row->SetActive(true);

    auto* background = row->GetComponent<Engine::UI::Image>();
    Engine::GameObject* crownObject = row->GetChild(1);
    auto* crown = crownObject != nullptr ? crownObject->GetComponent<Engine::UI::Image>() : nullptr;
    // The plain look is set first and the block below overrides it for ranks 1 to 3, so other
    // ranks need no branch.
    PanelUi::Show(crownObject, false);
    PanelUi::SetSprite(background, BG);
    // The marks follow the rank the server gave, not the row's position.
    const std::string* marks[3][2] = {{&BG1, &Crown1}, {&BG2, &Crown2}, {&BG3, &Crown3}};
    // Rank 2 gives place 1, hence BG2 and Crown2. The range test keeps the table index within 0 to
    // 2, and two players sharing a rank get the same marks.
    if (entry.rank >= 1 && entry.rank <= 3) {
        const auto place = static_cast<size_t>(entry.rank - 1);
        PanelUi::SetSprite(background, *marks[place][0]);
        PanelUi::SetSprite(crown, *marks[place][1]);
        PanelUi::Show(crownObject, true);
    }
    PanelUi::SetText(TextAt(row->GetChild(2)), entry.username);
    Engine::GameObject* holder = row->GetChild(3);
    PanelUi::SetText(TextAt(holder != nullptr ? holder->GetChild(0) : nullptr), entry.chip_balance);
}

} // namespace LobbyScripts
