/*
 * Keeps a small pool of row objects bound to a moving window of data indices. SetItemCount,
 * Refresh and a scroll change seen by Update lead to BindAll, which picks the first index, has
 * EnsureRows create missing rows, then binds or hides the slots. The rows and boundIndex vectors
 * are parallel, one entry per slot, and rows are hidden rather than removed when fewer are needed.
 * A handler may call back into the list; BindAll then only notes that another pass is wanted.
 */
#include "engine/core/ui/ListView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/detail/RuntimeState.h"
#include "engine/core/ui/ScrollRect.h"

namespace Engine::UI {

namespace {

// A handler that keeps changing the list while it is bound gets this many
// rebinding passes per call; the rest waits for the next change.
constexpr int kRebindPasses = 8;

// The prefix is not extended on the way down: with "Shop/0" a nested Icon becomes "Shop/0/Icon",
// whatever its parent is called.
void NameSubtree(GameObject& object, const std::string& prefix)
{
    for (size_t i = 0; i < object.childCount(); ++i) {
        GameObject* child = object.GetChild(i);
        child->SetName(prefix + "/" + child->name());
        NameSubtree(*child, prefix);
    }
}

} // namespace

void ListView::SetItemCount(int itemCount)
{
    count = std::max(0, itemCount);
    BindAll();
}

void ListView::Refresh() { BindAll(); }

GameObject* ListView::GetRow(size_t slot) const { return slot < rows.size() ? rows[slot].Get() : nullptr; }

int ListView::RowIndex(size_t slot) const { return slot < boundIndex.size() ? boundIndex[slot] : -1; }

void ListView::Update()
{
    if (FirstFromScroll() != first)
        BindAll();
}

int ListView::FirstFromScroll() const
{
    const int shown = std::max(0, visibleRowCount);
    const int last = std::max(0, count - shown);
    if (!scrollRect || last == 0)
        return 0;
    const float position = Mathf::Clamp01(scrollRect->verticalNormalizedPosition);
    // With 20 items and 8 shown, last is 12; position 0.75 gives 0.25 * 12 = 3, so slot 0 shows
    // item 3.
    const auto index = static_cast<int>(std::lround((1.0f - position) * static_cast<float>(last)));
    return std::clamp(index, 0, last);
}

void ListView::EnsureRows(size_t wanted)
{
    if (!rowTemplate) {
        if (wanted > 0 && rows.empty())
            Log::Line("ListView \"" + name() + "\" has no row template");
        return;
    }
    GameObject* parent = content ? content : gameObject();
    while (rows.size() < wanted) {
        const size_t slot = rows.size();
        GameObject* row = Instantiate(rowTemplate, parent);
        if (!row)
            return;
        const std::string rowName = name() + "/" + std::to_string(slot);
        row->SetName(rowName);
        NameSubtree(*row, rowName);
        row->transform().localPosition = {0.0f, -static_cast<float>(slot) * rowHeight, 0.0f};
        // Both vectors grow together, since BindAll and BindRow index boundIndex by a slot taken
        // from rows.
        rows.emplace_back(row);
        boundIndex.push_back(-1);
    }
}

void ListView::BindAll()
{
    if (binding) {
        // A handler changed the list while rows were bound: bind again
        // once the current pass is over, never from inside it.
        rebindRequested = true;
        return;
    }
    binding = true;
    for (int pass = 0; pass < kRebindPasses; ++pass) {
        rebindRequested = false;
        first = FirstFromScroll();
        const auto shown = static_cast<size_t>(std::clamp(count - first, 0, std::max(0, visibleRowCount)));
        EnsureRows(shown);
        for (size_t slot = 0; slot < rows.size(); ++slot) {
            const int index = first + static_cast<int>(slot);
            // shown is fixed for the pass, while count is read again because a handler may lower
            // it between slots.
            if (slot < shown && index < count)
                BindRow(slot, index);
            else if (GameObject* row = rows[slot].Get()) {
                boundIndex[slot] = -1;
                row->SetActive(false);
            }
        }
        if (!rebindRequested)
            break;
    }
    binding = false;
}

void ListView::BindRow(size_t slot, int index)
{
    GameObject* row = rows[slot].Get();
    if (!row) {
        boundIndex[slot] = -1;
        return;
    }
    row->SetActive(true);
    // Recorded before the handlers run, so RowIndex already answers with this index inside them.
    boundIndex[slot] = index;
    // A throwing handler is logged here, so the other rows still bind and BindAll goes on to clear
    // binding.
    try {
        onBindRow.Invoke(row, index);
    } catch (...) {
        detail::RuntimeAccess::LogHookException(*this, "onBindRow");
    }
    for (ListViewRow* item : row->GetComponentsInChildren<ListViewRow>(Inactive::Include)) {
        // The count read again: a handler may have shrunk the list.
        if (index >= count || !rows[slot].Get())
            break;
        try {
            item->OnUpdateItem(index);
        } catch (...) {
            detail::RuntimeAccess::LogHookException(*this, "OnUpdateItem");
        }
    }
}

} // namespace Engine::UI
