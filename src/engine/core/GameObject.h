#pragma once
// GameObject: a named node of the scene tree with a RectTransform and
// components.
//
// Ownership: the runtime owns the root objects, an object owns its children
// and its components. Pointers stay valid until the object is destroyed
// (step 8 of a frame after Destroy, a scene load, or the runtime's end); hold
// WeakRef<GameObject> across frames when the object may die.
// Hierarchy order (roots in creation order, then each object before its
// children, children in order) is the order of Update, of the state dump and
// of drawing: later siblings and children are on top.
// Structure changes during a traversal are safe: destruction is deferred,
// new objects join the next traversal.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Lifetime.h"
#include "engine/core/RectTransform.h"

namespace Engine {

class Runtime;

// Whether a search also looks at inactive objects.
enum class Inactive { Skip, Include };
// Whether a new parent keeps the object where it is on the screen.
enum class KeepWorld { Yes, No };

class GameObject {
public:
    // Creates an active object, a child of `parent` or a new root of the
    // current scene. Requires a current runtime.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // The first active object (hierarchy order) whose name is exactly `name`
    // ('/' is an ordinary character), or nullptr.
    static GameObject* Find(std::string_view name);

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // ---- Identity.
    const std::string& name() const { return objectName; }
    void SetName(std::string value) { objectName = std::move(value); }
    const std::string& tag() const { return objectTag; }
    void SetTag(std::string value) { objectTag = std::move(value); }
    bool CompareTag(std::string_view value) const { return objectTag == value; }

    // ---- Activity. SetActive runs Awake/OnEnable or stops routines and
    // runs OnDisable for every component whose state changes.
    bool activeSelf() const { return activeFlag; }
    bool activeInHierarchy() const { return activeInTree; }
    void SetActive(bool value);

    // ---- Tree.
    RectTransform& transform() { return rectTransform; }
    const RectTransform& transform() const { return rectTransform; }
    GameObject* parent() const { return parentObject; }
    size_t childCount() const { return children.size(); }
    // The child at `index`, or nullptr when out of range.
    GameObject* GetChild(size_t index) const;
    // Moves under `newParent` (nullptr = a root), as the last child.
    // Refused (false) for a parent inside this object's own subtree.
    bool SetParent(GameObject* newParent, KeepWorld keep = KeepWorld::Yes);
    // Position among its siblings (or among the roots).
    size_t GetSiblingIndex() const;
    // Moves to the end of its siblings: drawn on top of them.
    void SetAsLastSibling();
    // The first descendant (any depth, active or not, hierarchy order)
    // named `name`, or nullptr.
    GameObject* FindChild(std::string_view name) const;

    // ---- Components.
    // Adds a T (default-constructed). On an active object Awake and OnEnable
    // run before it returns.
    template <class T>
    T* AddComponent();
    // Adds a T and calls setup(T&) before Awake, so fields the scene sets
    // are in place when Awake and OnEnable run.
    template <class T, class F>
    requires std::is_invocable_v<F&, T&> T* AddComponent(F setup);
    // The first component of type T (or derived from it), or nullptr.
    template <class T>
    T* GetComponent() const;
    // This object's or its descendants' first T, hierarchy order.
    template <class T>
    T* GetComponentInChildren(Inactive inactive = Inactive::Skip) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Skip) const;
    size_t componentCount() const { return components.size(); }
    // The component at `index` (add order), or nullptr when out of range.
    Component* GetComponentAt(size_t index) const;

    // ---- Lifetime.
    // Expires when the object is destroyed.
    LifetimeToken Lifetime() const { return life; }
    // True once Destroy was called on it or an ancestor.
    bool IsMarkedForDestroy() const { return markedForDestroy; }
    // True when it survives scene loads (see DontDestroyOnLoad).
    bool survivesLoad() const { return dontDestroyOnLoad; }

private:
    friend struct detail::RuntimeAccess;
    friend class Runtime;
    explicit GameObject(std::string name, Runtime* runtime);

    Component* Attach(std::unique_ptr<Component> component, bool deferAwake);
    void FinishAttach(Component* component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, Inactive inactive) const;

    std::string objectName;
    std::string objectTag = "Untagged";
    Runtime* runtime = nullptr;
    GameObject* parentObject = nullptr;
    std::vector<std::unique_ptr<GameObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    RectTransform rectTransform{this};
    std::shared_ptr<char> life;
    bool activeFlag = true;
    bool activeInTree = true;
    bool markedForDestroy = false;
    bool dying = false;
    bool dontDestroyOnLoad = false;
};

// ---- Object functions (free, as game code calls them unqualified).

// Marks `object` and its subtree for destruction at step 8 of this frame
// (at the next frame's step 8 when called between frames). Null is ignored.
void Destroy(GameObject* object);
// Marks a single component for destruction at step 8.
void Destroy(Component* component);
// Keeps `object` (made a root first, keeping its world position) and its
// subtree alive across scene loads.
void DontDestroyOnLoad(GameObject* object);
// A deep copy of `original` and its subtree, including the components that
// can be cloned (others are left out with a log line), under `parent` (a
// root when null), with the same local placement and activity. The copy's
// name gets "(Clone)" appended. References among the copied components are
// remapped (Component::RemapReferences), then Awake/OnEnable run for the
// copy as for a newly created tree. Null for a null original.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
// Copies the object of `original` and returns the copy's matching component
// (nullptr when that component could not be cloned).
template <class T>
T* Instantiate(const T* original, GameObject* parent = nullptr);
namespace detail {
Component* InstantiateComponent(const Component* original, GameObject* parent);
} // namespace detail
// The first T on an active object (hierarchy order), or nullptr.
template <class T>
T* FindObjectOfType();
// Every T on an active object, hierarchy order.
template <class T>
std::vector<T*> FindObjectsOfType();
// Every object of the current runtime in hierarchy order, surviving ones
// included, active or not (objects being destroyed left out).
std::vector<GameObject*> AllObjects();

// Maps originals to copies during Instantiate.
class CloneMap {
public:
    // The copy of `original` when it lies in the copied tree, else `original`.
    GameObject* operator()(GameObject* original) const;
    template <class T>
    requires std::is_base_of_v<Component, T> T* operator()(T* original) const
    {
        return static_cast<T*>(MapComponent(original));
    }
    template <class T>
    WeakRef<T> operator()(const WeakRef<T>& original) const
    {
        return WeakRef<T>((*this)(original.Get()));
    }

private:
    friend struct detail::RuntimeAccess;
    Component* MapComponent(Component* original) const;
    std::vector<std::pair<const GameObject*, GameObject*>> objects;
    std::vector<std::pair<const Component*, Component*>> componentPairs;
};

// ---- Templates.

template <class T>
T* GameObject::AddComponent()
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    return static_cast<T*>(Attach(std::make_unique<T>(), false));
}

template <class T, class F>
requires std::is_invocable_v<F&, T&> T* GameObject::AddComponent(F setup)
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    T* component = static_cast<T*>(Attach(std::make_unique<T>(), true));
    setup(*component);
    FinishAttach(component);
    return component;
}

template <class T>
T* GameObject::GetComponent() const
{
    for (const auto& component : components) {
        if (auto* typed = dynamic_cast<T*>(component.get()))
            return typed;
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, Inactive inactive) const
{
    if (inactive == Inactive::Skip && !activeInTree)
        return;
    for (const auto& component : components) {
        if (auto* typed = dynamic_cast<T*>(component.get()))
            out.push_back(typed);
    }
    for (const auto& child : children)
        child->CollectInChildren(out, inactive);
}

template <class T>
T* GameObject::GetComponentInChildren(Inactive inactive) const
{
    if (inactive == Inactive::Skip && !activeInTree)
        return nullptr;
    if (T* own = GetComponent<T>())
        return own;
    for (const auto& child : children) {
        if (T* found = child->GetComponentInChildren<T>(inactive))
            return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(Inactive inactive) const
{
    std::vector<T*> out;
    CollectInChildren(out, inactive);
    return out;
}

template <class T>
T* Instantiate(const T* original, GameObject* parent)
{
    static_assert(std::is_base_of_v<Component, T>, "Instantiate<T> needs a Component");
    return dynamic_cast<T*>(detail::InstantiateComponent(original, parent));
}

template <class T>
T* FindObjectOfType()
{
    for (GameObject* object : AllObjects()) {
        if (!object->activeInHierarchy())
            continue;
        if (T* found = object->GetComponent<T>())
            return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType()
{
    std::vector<T*> out;
    for (GameObject* object : AllObjects()) {
        if (!object->activeInHierarchy())
            continue;
        for (size_t i = 0; i < object->componentCount(); ++i) {
            if (auto* typed = dynamic_cast<T*>(object->GetComponentAt(i)))
                out.push_back(typed);
        }
    }
    return out;
}

} // namespace Engine
