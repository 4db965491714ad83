#pragma once
// Scenes by build index and name. A scene is a builder function that creates
// its objects. Loading is deferred to step 1 of the next frame; loading
//   1 stops every routine of the components that will be destroyed,
//   2 runs OnDisable, then OnDestroy, over those objects (hierarchy order),
//     and frees them: every object except the survivors (DontDestroyOnLoad),
//   3 makes the new scene active and runs its builder (components get Awake
//     and OnEnable as they are added),
//   4 raises Runtime::sceneLoaded.
// Start of the new components follows in step 3 of the same frame. Several
// loads requested before a frame: the last one wins. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Runtime.h"

namespace Engine {

class SceneManager {
public:
    using Builder = std::function<void()>;
    // Registers (or replaces) the scene at `buildIndex` (>= 0).
    static void RegisterScene(int buildIndex, std::string name, Builder builder);
    // Requests a load for the next frame. False (and a log line) for an
    // unknown scene; nothing changes then.
    static bool LoadScene(int buildIndex);
    static bool LoadScene(std::string_view name);
    // The scene loaded last (index -1 before the first load).
    static Scene GetActiveScene();
    // Number of registered scenes.
    static int sceneCount();
    // True while a requested load waits for the next frame.
    static bool IsLoadPending();
};

} // namespace Engine
