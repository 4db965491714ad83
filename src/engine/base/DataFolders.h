#pragma once
// The application's own folders: the persistent data folder (the preference
// store and files the client keeps) and the temporary cache folder (files
// that may be lost, such as a screenshot being shared). The front end sets
// the data folder before the first frame; tests set their own. Main thread.

#include <filesystem>
#include <string>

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

    // The data folder holds the player's e-mail, name and balance, so only
    // the user may enter it. Creates `folder` (and its parents) and gives it
    // mode 0700 when this user owns it (a folder of someone else's, such as
    // a shared parent, is never changed). False, with `error`, when it
    // cannot be made. Any thread.
    static bool MakePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);
    // Gives an existing file of this user mode 0600 (files of earlier
    // versions were readable by all); nothing when it is absent. Any thread.
    static void MakePrivateFile(const std::filesystem::path& file);
};

} // namespace Engine
