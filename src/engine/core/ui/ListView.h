#pragma once
// A recycling list view: shows `itemCount` data rows through a few row
// objects (copies of `rowTemplate`), binding each row object to the data
// index it shows. Binding calls onBindRow(row, index) and OnUpdateItem(index)
// on every ListViewRow component of the row and its subtree. An index is
// bound only while it is below the item count at that moment, so a handler
// that shrinks the list during binding never sees a stale index.
//
// Row objects are children of `content` named "<list>/<slot>", and their
// descendants "<list>/<slot>/<name>", where <list> is the list view's object
// name: unique names for the control channel. Slot s sits at local
// (0, -s * rowHeight) in `content`. The first index shown follows the
// scroll area's vertical position (1 = top). Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Notification.h"

namespace Engine::UI {

class ScrollRect;

// Implemented by a row's component to hear which data index it shows.
class ListViewRow {
public:
    virtual ~ListViewRow() = default;
    virtual void OnUpdateItem(int index) = 0;
};

class ListView : public Component {
public:
    // Copied per visible row (keep it inactive: copies are activated).
    GameObject* rowTemplate = nullptr;
    // Parent of the row objects; this object when null.
    GameObject* content = nullptr;
    // Optional: its vertical position picks the first index shown.
    ScrollRect* scrollRect = nullptr;
    int visibleRowCount = 8;
    float rowHeight = 100.0f;
    Action<GameObject*, int> onBindRow;

    int itemCount() const { return count; }
    // Sets the item count (negative = 0) and rebinds the visible rows.
    void SetItemCount(int itemCount);
    // Rebinds every visible row (e.g. after the data changed).
    void Refresh();
    // The data index shown by the first row.
    int firstIndex() const { return first; }
    // Row objects created so far (shown or hidden).
    size_t rowCount() const { return rows.size(); }
    // The row object at `slot`, or nullptr when out of range.
    GameObject* GetRow(size_t slot) const;
    // The data index bound to `slot`, or -1 when that row is hidden.
    int RowIndex(size_t slot) const;

    // Rebinds when the scroll position moved to another first index.
    void Update() override;

private:
    int FirstFromScroll() const;
    void EnsureRows(size_t wanted);
    void BindAll();
    void BindRow(size_t slot, int index);

    int count = 0;
    int first = 0;
    std::vector<WeakRef<GameObject>> rows;
    std::vector<int> boundIndex;
    bool binding = false;
    bool rebindRequested = false;
};

} // namespace Engine::UI
