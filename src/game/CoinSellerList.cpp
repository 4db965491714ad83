/*
 * Fetches the seller directory and turns its answer into rows copied from a template. buyCoinAPi
 * drives the sequence: it sends the request, waits, removes the old rows, adds the new ones and
 * then sets the status line if none resulted. The caller's content_clones vector is the shared
 * state: its size gives the next row its number and position, and its emptiness decides whether a
 * status is shown. It must therefore stay alive while the request runs and be changed together
 * with the rows.
 */
#include "game/CoinSellerList.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/ui/Text.h"
#include "engine/http/MainClient.h"
#include "game/CoinSeller.h"
#include "game/CoinSellerRecords.h"
#include "net/socket/Utility.h"
#include "state/HostSettings.h"

namespace Zorel::UI {

namespace {

// Rows are reached by name through the control channel: "content_clones/<n>"
// and "content_clones/<n>/<field>".
void NameRow(Engine::GameObject& row, const std::string& prefix)
{
    row.SetName(prefix);
    // Each level extends the prefix with the child's old name, read before the recursive call
    // overwrites it. A child "Name" of row 2 becomes "content_clones/2/Name".
    for (size_t i = 0; i < row.childCount(); ++i) {
        Engine::GameObject* child = row.GetChild(i);
        NameRow(*child, prefix + "/" + child->name());
    }
}

void AddRow(const Zorel_UiHandler_UserId& seller, Engine::GameObject* content, Engine::GameObject* target_panel,
            std::vector<Engine::GameObject*>& content_clones)
{
    Engine::GameObject* copy = Engine::Instantiate(content, target_panel);
    if (copy == nullptr)
        return;
    // Taken before the row is stored, so the first row gets 0 and sits at the template's own
    // height. With a template at y 500 and a row height of 120, index 2 lands at 500 - 2 * 120 =
    // 260.
    const size_t index = content_clones.size();
    NameRow(*copy, "content_clones/" + std::to_string(index));
    // Rows stack downwards from the template's place, one row height apart.
    copy->transform().localPosition.y =
        content->transform().localPosition.y - static_cast<float>(index) * content->transform().size.y;
    // Shown first: a hidden row could not start its picture download.
    copy->SetActive(true);
    // Stored before the component check, so that even a row without CoinSeller is counted and
    // later destroyed by DestroyList.
    content_clones.push_back(copy);
    auto* row = copy->GetComponent<CoinSeller>();
    if (row == nullptr) {
        Engine::Log::Line("CoinSellerList: the row template has no CoinSeller");
        return;
    }
    row->setDetails(seller.name, seller.mobile);
    Engine::Log::Line("HomeScript" + seller.mobile);
    row->LoadProfileImage(seller.profile_pic);
}

} // namespace

Engine::Http::Request CoinSellerList::ListRequest()
{
    Engine::Http::Form form;
    form.Add("page", "1");
    auto request = Engine::Http::Request::Put(HostSettings::Current().SellerBase() + std::string(path), form);
    request.SetHeader("Content-Type", "application/x-www-form-urlencoded");
    return request;
}

Engine::Routine CoinSellerList::buyCoinAPi(Engine::GameObject* content, Engine::GameObject* target_panel,
                                           std::vector<Engine::GameObject*>* content_clones)
{
    // Rows from an earlier opening stay visible during the request, so the looking text appears
    // only when there are none.
    if (content_clones == nullptr || content_clones->empty())
        ShowStatus(target_panel, lookingText);
    auto transfer = Engine::Http::Start(ListRequest());
    co_await Engine::WaitFor(transfer);
    if (content_clones == nullptr)
        co_return;
    // The list shows the directory's latest answer once: rows of an earlier
    // opening (or of a request that overlapped this one) go first.
    DestroyList(*content_clones);
    const Engine::Http::Response& response = transfer->GetResponse();
    AddRows(response, content, target_panel, *content_clones);
    // Only a failed transfer counts as unreachable. An answer that arrived but produced no row
    // shows noSellersText.
    if (content_clones->empty())
        ShowStatus(target_panel, response.Succeeded() ? noSellersText : unreachableText);
}

void CoinSellerList::ShowStatus(Engine::GameObject* target_panel, std::string_view text)
{
    Engine::GameObject* panel = target_panel != nullptr ? target_panel->parent() : nullptr;
    Engine::GameObject* status = panel != nullptr ? panel->FindChild(statusName) : nullptr;
    if (status == nullptr)
        return;
    if (auto* label = status->GetComponent<Engine::UI::Text>())
        label->text = std::string(text);
    status->SetActive(!text.empty());
}

void CoinSellerList::AddRows(const Engine::Http::Response& response, Engine::GameObject* content,
                             Engine::GameObject* target_panel, std::vector<Engine::GameObject*>& content_clones)
{
    if (!response.Succeeded()) {
        Engine::Log::Line(response.error);
        return;
    }
    Engine::Log::Line("Coin Buy " + response.body);
    auto reply =
        Zorel::Utility::Utility::GetObjectOfType<Zorel_UiHandler_coinResponseClass>(std::string_view(response.body));
    if (!reply)
        return;
    if (content == nullptr) {
        Engine::Log::Line("CoinSellerList: no row template");
        return;
    }
    for (const auto& entry : reply->result.data)
        AddRow(entry.userId, content, target_panel, content_clones);
    // At least one row exists, so the looking text shown before the request is hidden.
    if (!content_clones.empty())
        ShowStatus(target_panel, {});
}

void CoinSellerList::DestroyList(std::vector<Engine::GameObject*>& content_clones)
{
    for (Engine::GameObject* row : content_clones) {
        // Destruction waits for the end of the frame; hidden at once, an old
        // row no longer shows or takes presses meanwhile.
        if (row != nullptr)
            row->SetActive(false);
        Engine::Destroy(row);
    }
    // Drops the pointers to the destroyed rows and lets numbering start again at 0.
    content_clones.clear();
}

} // namespace Zorel::UI
