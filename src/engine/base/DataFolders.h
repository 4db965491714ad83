#pragma once
// The application's own folders: the persistent data folder (the preference
// store and files the client keeps) and the temporary cache folder (files
// that may be lost, such as a screenshot being shared). The front end sets
// the data folder before the first frame; tests set their own. Main thread.

#include <filesystem>

namespace Engine {

class DataFolders {
public:
    // Sets the persistent data folder (created on demand by the callers
    // that write into it).
    static void SetPersistentDataPath(std::filesystem::path folder);
    // The persistent data folder; the working folder's "zorel-data" until set.
    static std::filesystem::path persistentDataPath();
    // "<persistent data folder>/cache": inside the application's own folder
    // rather than a shared temporary folder that others can write to.
    static std::filesystem::path temporaryCachePath();
};

} // namespace Engine
