/*
 * Owns the object tree: each object sits in exactly one vector of unique_ptr, either its parent's
 * children or the runtime's roots, and moving it means moving that pointer. Changes to the tree or
 * to component lists raise treeDirty, and changes of activity go through RuntimeAccess, which
 * brings the components in line. Destroy only marks and raises destroyRequested, so objects stay
 * in place for code still using them. Instantiate builds a complete, unwoken copy first, then
 * remaps its references, and wakes it last.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;
using detail::RuntimeState;

namespace {

// Depth-first, parent before children. An inactive or dying object hides its whole subtree from
// the search.
GameObject* FindActive(GameObject& object, std::string_view name)
{
    if (RuntimeAccess::Dying(object) || !object.activeInHierarchy())
        return nullptr;
    if (object.name() == name)
        return &object;
    for (size_t i = 0; i < object.childCount(); ++i) {
        if (GameObject* found = FindActive(*object.GetChild(i), name))
            return found;
    }
    return nullptr;
}

// Sets flags only and removes nothing, so the vectors being walked here, or by a caller, stay
// intact.
void MarkTree(GameObject& object)
{
    RuntimeAccess::Marked(object) = true;
    for (auto& component : RuntimeAccess::Components(object))
        RuntimeAccess::Marked(*component) = true;
    for (auto& child : RuntimeAccess::Children(object))
        MarkTree(*child);
}

// The vector that owns `object`: its parent's children or the roots.
std::vector<std::unique_ptr<GameObject>>* Siblings(GameObject& object)
{
    if (GameObject* parent = object.parent())
        return &RuntimeAccess::Children(*parent);
    auto* st = RuntimeAccess::Current();
    return st ? &st->roots : nullptr;
}

// Returns the list's size when the object isn't in it; callers must test for that before using the
// index.
size_t IndexIn(const std::vector<std::unique_ptr<GameObject>>& list, const GameObject* object)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == object)
            return i;
    }
    return list.size();
}

// A zero divisor leaves the value as it is: a world scale of 2 under a parent scale of 4 becomes
// 0.5, under a parent scale of 0 it stays 2.
Vector3 SafeDivide(Vector3 a, Vector3 b)
{
    auto div = [](float x, float y) { return y == 0.0f ? x : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

} // namespace

// ---- Creation and search -----------------------------------------------------

GameObject::GameObject(std::string name, Runtime* owningRuntime)
    : objectName(std::move(name)), runtime(owningRuntime), life(std::make_shared<char>())
{}

GameObject::~GameObject()
{
    // References read null from here on, also inside component destructors.
    life.reset();
    // Children go before components, each list from its end, so a child's destructor runs while
    // this object still has its components.
    while (!children.empty())
        children.pop_back();
    while (!components.empty())
        components.pop_back();
}

std::unique_ptr<GameObject> RuntimeAccess::NewObject(std::string name, Runtime* runtime)
{
    return std::unique_ptr<GameObject>(new GameObject(std::move(name), runtime));
}

GameObject* GameObject::Create(std::string name, GameObject* parent)
{
    AssertMainThread();
    RuntimeState* st = RuntimeAccess::Current();
    assert(st && "GameObject::Create needs a runtime");
    if (!st)
        return nullptr;
    auto object = RuntimeAccess::NewObject(std::move(name), Runtime::Current());
    GameObject* raw = object.get();
    raw->parentObject = parent;
    if (parent) {
        // A child of an object that is going away goes with it, unwoken.
        raw->dying = parent->dying;
        raw->markedForDestroy = parent->markedForDestroy;
        // Copied directly, without ApplyActivity, as a new object has no components to wake or
        // children to update.
        raw->activeInTree = parent->activeInTree;
        parent->children.push_back(std::move(object));
    } else {
        st->roots.push_back(std::move(object));
    }
    st->treeDirty = true;
    return raw;
}

GameObject* GameObject::Find(std::string_view name)
{
    AssertMainThread();
    RuntimeState* st = RuntimeAccess::Current();
    if (!st)
        return nullptr;
    for (size_t i = 0; i < st->roots.size(); ++i) {
        if (GameObject* found = FindActive(*st->roots[i], name))
            return found;
    }
    return nullptr;
}

// Unlike Find, this also returns inactive objects. The search is depth-first, so a match below the
// first child wins over a match that is the second child itself.
GameObject* GameObject::FindChild(std::string_view name) const
{
    for (const auto& child : children) {
        if (child->objectName == name)
            return child.get();
        if (GameObject* found = child->FindChild(name))
            return found;
    }
    return nullptr;
}

// ---- Activity and tree -------------------------------------------------------

void GameObject::SetActive(bool value)
{
    AssertMainThread();
    // Compares with the object's own flag, not its activity in the hierarchy, so a change made
    // under an inactive parent is remembered for when that parent is activated.
    if (activeFlag == value)
        return;
    activeFlag = value;
    RuntimeAccess::ApplyActivity(*this);
}

GameObject* GameObject::GetChild(size_t index) const
{
    return index < children.size() ? children[index].get() : nullptr;
}

// Every refusal comes before the first change, so a false result leaves the tree as it was. Asking
// for the present parent succeeds without changing the sibling order.
bool GameObject::SetParent(GameObject* newParent, KeepWorld keep)
{
    AssertMainThread();
    if (newParent == parentObject)
        return true;
    if (dying || (newParent && newParent->dying))
        return false;
    // Walks up from the new parent. Finding this object there would mean moving it below itself, a
    // loop of owners that no root reaches.
    for (GameObject* p = newParent; p; p = p->parentObject) {
        if (p == this)
            return false;
    }
    auto* from = Siblings(*this);
    RuntimeState* st = RuntimeAccess::Current();
    auto* to = newParent ? &newParent->children : (st ? &st->roots : nullptr);
    if (!from || !to || !st)
        return false;
    size_t index = IndexIn(*from, this);
    if (index == from->size())
        return false;
    // Read before the move, as world values depend on the parent the object has now.
    const Vector3 worldPosition = rectTransform.position();
    const Vector3 worldAngles = rectTransform.eulerAngles();
    const Vector3 worldScale = rectTransform.lossyScale();

    // Ownership is taken out before the erase, which would otherwise delete this object in the
    // middle of its own method.
    std::unique_ptr<GameObject> self = std::move((*from)[index]);
    from->erase(from->begin() + static_cast<std::ptrdiff_t>(index));
    parentObject = newParent;
    to->push_back(std::move(self));

    // Runs after parentObject has changed, so the setters work out local values against the new
    // parent. With KeepWorld::No the local values stay and the object may shift in the world.
    if (keep == KeepWorld::Yes) {
        rectTransform.SetPosition(worldPosition);
        rectTransform.SetEulerAngles(worldAngles);
        rectTransform.localScale =
            SafeDivide(worldScale, newParent ? newParent->rectTransform.lossyScale() : Vector3{1.0f, 1.0f, 1.0f});
    }
    // A parent that is marked but not yet dying accepts the child, which then has to share its
    // fate: the whole moved subtree is marked too.
    if (newParent && newParent->markedForDestroy) {
        MarkTree(*this);
        st->destroyRequested = true;
    }
    st->treeDirty = true;
    // Last, because hooks may run from here and should find the new parent and transform in place.
    RuntimeAccess::ApplyActivity(*this);
    return true;
}

size_t GameObject::GetSiblingIndex() const
{
    auto* list = Siblings(const_cast<GameObject&>(*this));
    return list ? IndexIn(*list, this) : 0;
}

void GameObject::SetAsLastSibling()
{
    AssertMainThread();
    auto* list = Siblings(*this);
    if (!list)
        return;
    size_t index = IndexIn(*list, this);
    // Covers both an object that is already last and one that isn't in the list, where the index
    // equals the size.
    if (index + 1 >= list->size())
        return;
    // Moves one entry to the end and keeps the order of the rest: moving B in A B C D gives A C D
    // B.
    std::rotate(list->begin() + static_cast<std::ptrdiff_t>(index),
                list->begin() + static_cast<std::ptrdiff_t>(index) + 1, list->end());
    if (auto* st = RuntimeAccess::Current())
        st->treeDirty = true;
}

// ---- Components -----------------------------------------------------------------

Component* GameObject::Attach(std::unique_ptr<Component> component, bool deferAwake)
{
    AssertMainThread();
    Component* raw = component.get();
    // Owner and flags are set before Sync, since Awake and OnEnable may use gameObject() or
    // transform() straight away.
    raw->owner = this;
    raw->dying = dying;
    raw->markedForDestroy = markedForDestroy;
    raw->syncDeferred = deferAwake;
    components.push_back(std::move(component));
    if (auto* st = RuntimeAccess::Current()) {
        st->treeDirty = true;
        // Queued even when the component is disabled or its object inactive, so that it can still
        // get its Start later; on a dying object it is never queued.
        if (!dying)
            st->pendingStart.push_back(raw);
    }
    if (!deferAwake)
        RuntimeAccess::Sync(*raw);
    return raw;
}

void GameObject::FinishAttach(Component* component)
{
    // Cleared before Sync, which would otherwise still see the component as held back.
    component->syncDeferred = false;
    RuntimeAccess::Sync(*component);
}

Component* GameObject::GetComponentAt(size_t index) const
{
    return index < components.size() ? components[index].get() : nullptr;
}

// ---- Object functions -----------------------------------------------------------

void Destroy(GameObject* object)
{
    AssertMainThread();
    if (!object || RuntimeAccess::Dying(*object))
        return;
    // Takes the whole subtree along, while the overload for a component marks that component
    // alone. Repeating the call before the object is dying just sets the same flags again.
    MarkTree(*object);
    if (auto* st = RuntimeAccess::Current())
        st->destroyRequested = true;
}

void Destroy(Component* component)
{
    AssertMainThread();
    if (!component || RuntimeAccess::Dying(*component))
        return;
    RuntimeAccess::Marked(*component) = true;
    if (auto* st = RuntimeAccess::Current())
        st->destroyRequested = true;
}

void DontDestroyOnLoad(GameObject* object)
{
    AssertMainThread();
    if (!object || RuntimeAccess::Dying(*object))
        return;
    // The survival flag is set on a root, so a child is detached first; keeping its world values
    // stops it from jumping on screen.
    if (object->parent())
        object->SetParent(nullptr, KeepWorld::Yes);
    RuntimeAccess::Survives(*object) = true;
}

std::vector<GameObject*> AllObjects()
{
    // A snapshot of raw pointers: objects created later are not in it, and it doesn't keep its
    // entries alive.
    std::vector<GameObject*> out;
    RuntimeState* st = RuntimeAccess::Current();
    if (!st)
        return out;
    for (auto& root : st->roots)
        RuntimeAccess::AppendPreOrder(*root, out);
    return out;
}

// ---- Instantiate ----------------------------------------------------------------

namespace {

// Copies one object, then its children, adding each pair to the map. The copies list ends up in
// the same order, an object's components before those of its children, and that is the order in
// which they are later remapped and woken.
GameObject* CloneTree(const GameObject& source, GameObject* parent, CloneMap& map, std::vector<Component*>& copies)
{
    GameObject* copy = GameObject::Create(source.name(), parent);
    copy->SetTag(source.tag());
    RectTransform& to = copy->transform();
    const RectTransform& from = source.transform();
    to.localPosition = from.localPosition;
    to.size = from.size;
    to.pivot = from.pivot;
    to.localEulerAngles = from.localEulerAngles;
    to.localScale = from.localScale;
    RuntimeAccess::Objects(map, &source, copy);
    // Components are attached unwoken; Awake waits until the whole copy is
    // built and its references point into it.
    RuntimeAccess::SetActiveFlagOnly(*copy, source.activeSelf());
    for (size_t i = 0; i < source.componentCount(); ++i) {
        const Component* original = source.GetComponentAt(i);
        std::unique_ptr<Component> clone = original->Clone();
        // A component left out gets no pair in the map, so references to it elsewhere in the copy
        // go on pointing at the original.
        if (!clone) {
            Log::Line("Instantiate: a component of \"" + source.name() + "\" cannot be copied; left out");
            continue;
        }
        Component* attached = RuntimeAccess::AttachDeferred(*copy, std::move(clone));
        RuntimeAccess::AddPair(map, original, attached);
        copies.push_back(attached);
    }
    for (size_t i = 0; i < source.childCount(); ++i)
        CloneTree(*source.GetChild(i), copy, map, copies);
    return copy;
}

GameObject* InstantiateWithMap(const GameObject* original, GameObject* parent, CloneMap& map)
{
    AssertMainThread();
    if (!original || !RuntimeAccess::Current())
        return nullptr;
    std::vector<Component*> copies;
    // Built as a root first, so copying an object into its own subtree
    // never walks the copy.
    GameObject* copy = CloneTree(*original, nullptr, map, copies);
    // Only the top object is renamed: "Coin" becomes "Coin(Clone)", while its children keep their
    // names.
    copy->SetName(copy->name() + "(Clone)");
    // The local values copied from the source are kept and now apply relative to the new parent.
    if (parent)
        copy->SetParent(parent, KeepWorld::No);
    // Two separate passes: every reference is remapped before the first Awake, so an Awake that
    // follows a reference to a later component reaches the copy and not the source.
    for (Component* component : copies)
        RuntimeAccess::Call(*component, "RemapReferences", [&] { component->RemapReferences(map); });
    for (Component* component : copies)
        RuntimeAccess::FinishDeferred(*component);
    return copy;
}

} // namespace

GameObject* Instantiate(const GameObject* original, GameObject* parent)
{
    CloneMap map;
    return InstantiateWithMap(original, parent, map);
}

Component* detail::InstantiateComponent(const Component* original, GameObject* parent)
{
    if (!original)
        return nullptr;
    CloneMap map;
    InstantiateWithMap(original->gameObject(), parent, map);
    // The map returns its argument when it has no pair for it. Getting the original back therefore
    // means it wasn't copied, and the caller gets null instead of the source component.
    return map(const_cast<Component*>(original)) == original ? nullptr : map(const_cast<Component*>(original));
}

GameObject* CloneMap::operator()(GameObject* original) const
{
    // A linear search over the pairs. Null and objects outside the copied tree match nothing and
    // come back unchanged.
    for (const auto& [from, to] : objects) {
        if (from == original)
            return to;
    }
    return original;
}

Component* CloneMap::MapComponent(Component* original) const
{
    for (const auto& [from, to] : componentPairs) {
        if (from == original)
            return to;
    }
    return original;
}

} // namespace Engine
