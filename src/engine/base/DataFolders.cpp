/*
 * Keeps the data folder's path in one function-local static and derives the cache folder from it
 * at each call, so setting a new path moves both. Folders and files are made private through
 * Restrict, which leaves entries of other users alone.
 */
#include "engine/base/DataFolders.h"

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

std::filesystem::path& PersistentFolder()
{
    static std::filesystem::path folder = "zorel-data";
    return folder;
}

} // namespace

void DataFolders::SetPersistentDataPath(std::filesystem::path folder) { PersistentFolder() = std::move(folder); }

std::filesystem::path DataFolders::persistentDataPath() { return PersistentFolder(); }

std::filesystem::path DataFolders::temporaryCachePath() { return PersistentFolder() / "cache"; }

namespace {

// Sets `mode` on `path` when it exists and belongs to this user.
void Restrict(const std::filesystem::path& path, mode_t mode)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid())
        return;
    // The mask drops the file type bits, so only permission bits are compared.
    if ((info.st_mode & 07777) != mode)
        ::chmod(path.c_str(), mode);
}

} // namespace

bool DataFolders::MakePrivateFolder(const std::filesystem::path& folder, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that exists already is no error here, so its mode is tightened below as well.
    if (ec) {
        if (error != nullptr)
            *error = ec.message();
        return false;
    }
    Restrict(folder, S_IRWXU);
    return true;
}

void DataFolders::MakePrivateFile(const std::filesystem::path& file) { Restrict(file, S_IRUSR | S_IWUSR); }

} // namespace Engine
