#include "engine/base/DataFolders.h"

#include <utility>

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

} // namespace Engine
