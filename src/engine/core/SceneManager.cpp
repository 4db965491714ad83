/*
 * Keeps the table of registered scenes and loads them in two stages. LoadScene only checks the
 * request and stores its build index; ApplyPendingLoad later tears down the old scene, runs the
 * new builder and raises sceneLoaded. The table lives in the runtime's state, so without a current
 * runtime registering and loading are refused with a log line.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/base/Guarded.h"
#include "engine/base/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;
using detail::RuntimeState;
using detail::SceneEntry;

namespace {

const SceneEntry* FindByIndex(const RuntimeState& st, int buildIndex)
{
    for (const auto& entry : st.scenes) {
        if (entry.buildIndex == buildIndex)
            return &entry;
    }
    return nullptr;
}

// Names may repeat, since registration replaces by index only. The table is sorted by index, so
// the lowest build index wins.
const SceneEntry* FindByName(const RuntimeState& st, std::string_view name)
{
    for (const auto& entry : st.scenes) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

void SceneManager::RegisterScene(int buildIndex, std::string name, Builder builder)
{
    AssertMainThread();
    RuntimeState* st = RuntimeAccess::Current();
    if (!st || buildIndex < 0) {
        Log::Line("Scene \"" + name + "\" not registered: it needs a runtime and a build index >= 0");
        return;
    }
    for (auto& entry : st->scenes) {
        if (entry.buildIndex == buildIndex) {
            entry.name = std::move(name);
            entry.builder = std::move(builder);
            return;
        }
    }
    SceneEntry entry{buildIndex, std::move(name), std::move(builder)};
    // Keeps the table sorted: with 0, 2 and 5 present, 3 goes in before 5, and 7 goes at the end.
    auto at = std::find_if(st->scenes.begin(), st->scenes.end(),
                           [&](const SceneEntry& e) { return e.buildIndex > buildIndex; });
    st->scenes.insert(at, std::move(entry));
}

bool SceneManager::LoadScene(int buildIndex)
{
    AssertMainThread();
    RuntimeState* st = RuntimeAccess::Current();
    if (!st || !FindByIndex(*st, buildIndex)) {
        Log::Line("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: it is not registered");
        return false;
    }
    // One slot, so a second request before the load is applied replaces the first.
    st->pendingLoad = buildIndex;
    return true;
}

bool SceneManager::LoadScene(std::string_view name)
{
    AssertMainThread();
    RuntimeState* st = RuntimeAccess::Current();
    const SceneEntry* entry = st ? FindByName(*st, name) : nullptr;
    if (!entry) {
        Log::Line("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        return false;
    }
    st->pendingLoad = entry->buildIndex;
    return true;
}

Scene SceneManager::GetActiveScene()
{
    RuntimeState* st = RuntimeAccess::Current();
    return st ? st->active : Scene{};
}

int SceneManager::sceneCount()
{
    RuntimeState* st = RuntimeAccess::Current();
    return st ? static_cast<int>(st->scenes.size()) : 0;
}

bool SceneManager::IsLoadPending()
{
    RuntimeState* st = RuntimeAccess::Current();
    return st && st->pendingLoad >= 0;
}

void detail::RuntimeAccess::ApplyPendingLoad(Runtime& runtime)
{
    RuntimeState& st = Of(runtime);
    if (st.pendingLoad < 0)
        return;
    // Emptied before any hook or builder runs, so a LoadScene call made by one of them stays
    // pending for the next frame.
    const int index = std::exchange(st.pendingLoad, -1);
    const SceneEntry* found = FindByIndex(st, index);
    if (!found)
        return;
    // Copied: the builder may register scenes again, which would replace
    // the entry it runs from.
    SceneEntry entry = *found;

    std::vector<GameObject*> trees;
    for (auto& root : st.roots) {
        if (!root->dying && !root->dontDestroyOnLoad)
            trees.push_back(root.get());
    }
    TearDown(st, std::move(trees), {});

    // Changed after the teardown, so hooks of dying objects still see the old scene as active,
    // while the builder sees the new one. A scene without a builder still becomes active and is
    // announced.
    st.active = Scene{entry.buildIndex, entry.name};
    if (entry.builder)
        Guarded("scene builder of " + entry.name, entry.builder);
    Guarded("scene builder of " + entry.name + " (sceneLoaded)", [&] { runtime.sceneLoaded.Invoke(st.active); });
}

} // namespace Engine
