// The lifecycle operations shared by the object classes and the runtime:
// activity changes, hook calls, and destruction. The order of hooks is the
// one written down in Component.h.

#include <exception>
#include <string>

#include "engine/base/Guarded.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine::detail {

void RuntimeAccess::LogHookException(const Component& component, const char* hook)
{
    LogExceptionInFlight(std::string(hook) + " of " +
                         (component.gameObject() ? component.gameObject()->name() : std::string("?")));
}

void RuntimeAccess::Sync(Component& c)
{
    if (c.syncDeferred || c.dying || !c.owner)
        return;
    GameObject& object = *c.owner;
    if (object.activeInTree && !c.awoken) {
        c.awoken = true;
        Call(c, "Awake", [&] { c.Awake(); });
    }
    // Read again: Awake may have deactivated the object or disabled itself.
    const bool wanted = c.awoken && c.enabledFlag && object.activeInTree && !c.dying;
    if (wanted && !c.enableCalled) {
        c.enableCalled = true;
        Call(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!wanted && c.enableCalled) {
        c.enableCalled = false;
        Call(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

namespace {

void Recompute(GameObject& object, bool parentActive, std::vector<GameObject*>& changed, bool& anyDeactivated)
{
    const bool now = object.activeSelf() && parentActive;
    if (now != object.activeInHierarchy()) {
        RuntimeAccess::SetActiveFlagOnly(object, object.activeSelf());
        changed.push_back(&object);
        anyDeactivated = anyDeactivated || !now;
    }
    for (auto& child : RuntimeAccess::Children(object))
        Recompute(*child, now, changed, anyDeactivated);
}

} // namespace

void RuntimeAccess::ApplyActivity(GameObject& object)
{
    RuntimeState* st = Current();
    const bool parentActive = !object.parentObject || object.parentObject->activeInTree;
    std::vector<GameObject*> changed;
    bool anyDeactivated = false;
    Recompute(object, parentActive, changed, anyDeactivated);
    if (changed.empty())
        return;
    // Deactivation ends the routines of everything that went inactive before
    // any OnDisable runs.
    if (anyDeactivated && st)
        st->routines.StopWhere([](const Component& c) { return !c.owner->activeInTree; });
    for (GameObject* o : changed) {
        // By index: a hook may add components to this very object.
        for (size_t i = 0; i < o->components.size(); ++i)
            Sync(*o->components[i]);
    }
}

void RuntimeAccess::AppendPreOrder(GameObject& object, std::vector<GameObject*>& out)
{
    if (object.dying)
        return;
    out.push_back(&object);
    for (auto& child : object.children)
        AppendPreOrder(*child, out);
}

void RuntimeAccess::RebuildUpdateList(RuntimeState& st)
{
    // clear() keeps the capacity: a rebuild of an unchanged-size tree does
    // not allocate.
    st.updateList.clear();
    struct Walker {
        RuntimeState& st;
        void Visit(GameObject& o)
        {
            if (o.dying)
                return;
            for (auto& c : o.components)
                st.updateList.push_back(c.get());
            for (auto& child : o.children)
                Visit(*child);
        }
    } walker{st};
    for (auto& root : st.roots)
        walker.Visit(*root);
    st.treeDirty = false;
}

namespace {

// Moves the dying entries out of `list` (keeping the order of the rest) so
// that their destructors run while the tree is consistent again.
template <class T>
void ExtractDying(std::vector<std::unique_ptr<T>>& list, std::vector<std::unique_ptr<T>>& doomed)
{
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (RuntimeAccess::Dying(*list[i]))
            doomed.push_back(std::move(list[i]));
        else
            list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
}

} // namespace

void RuntimeAccess::TearDown(RuntimeState& st, std::vector<GameObject*> trees, std::vector<Component*> singles)
{
    // 1 Everything that goes is marked dying: no hook revives it, no
    //   routine starts on it, searches skip it.
    std::vector<GameObject*> objects;
    for (GameObject* tree : trees)
        AppendPreOrder(*tree, objects);
    std::vector<Component*> going;
    for (GameObject* o : objects) {
        o->dying = true;
        for (auto& c : o->components) {
            c->dying = true;
            going.push_back(c.get());
        }
    }
    for (Component* c : singles) {
        if (c->dying)
            continue;
        c->dying = true;
        going.push_back(c);
    }
    // 2 Routines first, so no frame of a dying owner is left.
    st.routines.StopWhere([](const Component& c) { return c.dying; });
    // 3 OnDisable, then 4 OnDestroy, hierarchy order.
    for (Component* c : going) {
        if (!c->enableCalled)
            continue;
        c->enableCalled = false;
        Call(*c, "OnDisable", [&] { c->OnDisable(); });
    }
    for (Component* c : going) {
        if (c->awoken)
            Call(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    // A hook may have reached a dying component's routines again.
    st.routines.StopWhere([](const Component& c) { return c.dying; });
    // 5 Forget, then free.
    std::erase_if(st.pendingStart, [](const Component* c) { return c->dying; });
    st.updateList.clear();
    st.treeDirty = true;

    std::vector<std::unique_ptr<Component>> doomedComponents;
    for (Component* c : singles) {
        if (c->owner && !c->owner->dying)
            ExtractDying(c->owner->components, doomedComponents);
    }
    std::vector<std::unique_ptr<GameObject>> doomed;
    ExtractDying(st.roots, doomed);
    for (GameObject* tree : trees) {
        if (tree->parentObject && !tree->parentObject->dying)
            ExtractDying(tree->parentObject->children, doomed);
    }
    if (st.defaultCamera && st.defaultCamera->dying)
        doomed.push_back(std::move(st.defaultCamera));
    doomedComponents.clear();
    doomed.clear();
}

void RuntimeAccess::DestroyMarked(RuntimeState& st)
{
    struct Collector {
        std::vector<GameObject*> trees;
        std::vector<Component*> singles;
        void Visit(GameObject& o)
        {
            if (o.dying)
                return;
            if (o.markedForDestroy) {
                trees.push_back(&o);
                return;
            }
            for (auto& c : o.components) {
                if (c->markedForDestroy && !c->dying)
                    singles.push_back(c.get());
            }
            for (auto& child : o.children)
                Visit(*child);
        }
    };
    // A hook of a destroyed object may destroy more; bounded so a hook that
    // keeps destroying cannot stall the frame (the rest goes next frame).
    for (int pass = 0; pass < 64 && st.destroyRequested; ++pass) {
        st.destroyRequested = false;
        Collector collector;
        for (auto& root : st.roots)
            collector.Visit(*root);
        if (collector.trees.empty() && collector.singles.empty())
            break;
        TearDown(st, std::move(collector.trees), std::move(collector.singles));
    }
}

} // namespace Engine::detail
