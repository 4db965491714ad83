#include "engine/prefs/PlayerPrefs.h"

#include <functional>
#include <memory>
#include <utility>

#include "engine/base/DataFolders.h"
#include "engine/base/Log.h"
#include "engine/prefs/PrefsFile.h"

namespace Engine {

namespace {

struct State {
    PrefsFile::Values values;
    std::unique_ptr<PrefsFile> file;
    std::filesystem::path path;
    // Open or UseMemory chose where the store lives; until then the first
    // use says once that nothing will be kept.
    bool chosen = false;
    // A write to the file failed: the file is behind memory and is written
    // again as a whole at the next write or Save.
    bool fileBehind = false;
    std::function<void(std::string_view)> writeObserver;
};

State& TheState()
{
    static State state;
    return state;
}

State& Store()
{
    auto& state = TheState();
    if (!state.chosen) {
        state.chosen = true;
        Log::Line("PlayerPrefs: no store was opened; keeping preferences in memory for this run");
    }
    return state;
}

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

void LogWriteFailure(const State& state, std::string_view what)
{
    Log::Line("PlayerPrefs: cannot write " + std::string(what) + " to " + state.path.string() + ": " +
              state.file->LastError() + "; the change is kept in memory and written again later");
}

// Memory has already changed; this brings the file along. After an earlier
// failure the whole store is written, which includes this change.
template <typename Write>
void Persist(State& state, std::string_view what, Write&& write)
{
    if (!state.file)
        return;
    bool ok = state.fileBehind ? state.file->Rewrite(state.values) : write(*state.file);
    state.fileBehind = !ok;
    if (!ok)
        LogWriteFailure(state, what);
}

void Set(std::string_view key, PrefValue value)
{
    auto& state = Store();
    auto it = state.values.find(key);
    if (it == state.values.end())
        it = state.values.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    const auto& stored = it->second;
    Persist(state, Quoted(key), [&](PrefsFile& file) { return file.Put(key, stored); });
    if (state.writeObserver)
        state.writeObserver(key);
}

template <typename T>
const T* Find(std::string_view key)
{
    auto& state = Store();
    auto it = state.values.find(key);
    if (it == state.values.end())
        return nullptr;
    return std::get_if<T>(&it->second);
}

void MakeStorePrivate(const std::filesystem::path& path)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        DataFolders::MakePrivateFile(path.string() + suffix);
}

} // namespace

bool PlayerPrefs::Open(const std::filesystem::path& path)
{
    Close();
    auto& state = TheState();
    state.chosen = true;
    state.path = path;
    // A fresh machine has no data folder yet; without it nothing would be
    // kept between runs. A folder that cannot be made shows in the open error.
    if (path.has_parent_path())
        DataFolders::MakePrivateFolder(path.parent_path());
    // The store holds the player's e-mail, name and balance: the user's
    // alone. SQLite gives its log files the mode of the store, so the store
    // is restricted before they are made and once more if it was just made.
    MakeStorePrivate(path);
    std::string error;
    PrefsFile::Values loaded;
    state.file = PrefsFile::Open(path, loaded, error);
    MakeStorePrivate(path);
    if (!state.file) {
        Log::Line("PlayerPrefs: cannot open " + path.string() + ": " + error +
                  "; keeping preferences in memory for this run");
        return false;
    }
    state.values = std::move(loaded);
    return true;
}

void PlayerPrefs::Close()
{
    auto& state = TheState();
    if (state.file)
        Save();
    state.file.reset();
    state.values.clear();
    state.path.clear();
    state.fileBehind = false;
}

void PlayerPrefs::UseMemory()
{
    Close();
    TheState().chosen = true;
}

void PlayerPrefs::SetWriteObserver(std::function<void(std::string_view key)> observer)
{
    TheState().writeObserver = std::move(observer);
}

bool PlayerPrefs::IsPersistent() { return TheState().file != nullptr; }

void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Set(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue)
{
    const auto* value = Find<int32_t>(key);
    return value != nullptr ? *value : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue)
{
    const auto* value = Find<float>(key);
    return value != nullptr ? *value : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    const auto* value = Find<std::string>(key);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key)
{
    auto& state = Store();
    return state.values.find(key) != state.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    auto& state = Store();
    auto it = state.values.find(key);
    if (it == state.values.end())
        return;
    state.values.erase(it);
    Persist(state, Quoted(key), [&](PrefsFile& file) { return file.Remove(key); });
}

void PlayerPrefs::DeleteAll()
{
    auto& state = Store();
    state.values.clear();
    Persist(state, "every key", [](PrefsFile& file) { return file.RemoveAll(); });
}

void PlayerPrefs::Save()
{
    auto& state = Store();
    if (!state.file)
        return;
    if (state.fileBehind) {
        state.fileBehind = !state.file->Rewrite(state.values);
        if (state.fileBehind) {
            LogWriteFailure(state, "every key");
            return;
        }
    }
    if (!state.file->Checkpoint())
        Log::Line("PlayerPrefs: cannot save " + state.path.string() + ": " + state.file->LastError());
}

std::vector<PrefEntry> PlayerPrefs::Snapshot()
{
    auto& state = Store();
    std::vector<PrefEntry> entries;
    entries.reserve(state.values.size());
    for (const auto& [key, value] : state.values)
        entries.push_back({key, value});
    return entries;
}

} // namespace Engine
