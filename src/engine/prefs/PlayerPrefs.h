#pragma once
// The preference store: a persistent map from case-sensitive keys to typed
// values (int32, float or string).
//
// Reads are served from memory. Every write is also its own committed SQLite
// transaction in WAL mode, so a process killed right after a write still has
// it at the next start; Save() forces a checkpoint into the main file.
// When the file cannot be opened (unreadable, corrupt, locked) the store logs
// one line and keeps the preferences in memory for the run; it never stops the
// game. A write that fails later is logged, the value still changes in memory,
// and the whole store is written again at the next write or Save().
//
// Main thread only: no call may be made from another thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefValue.h"

namespace Engine {

class PlayerPrefs {
public:
    // The store's file name inside the data folder.
    static constexpr std::string_view FileName = "prefs.sqlite3";

    // Opens (or creates, with its folders) the store at `path` and loads
    // every key, replacing whatever the store held before. True when backed
    // by the file; false when it fell back to an empty in-memory store
    // (after one log line).
    static bool Open(const std::filesystem::path& path);
    // Checkpoints and closes the file; the store is then empty and in memory.
    // Used on shutdown and by tests. Silent.
    static void Close();
    // An empty in-memory store without a file, silently (tests, tools).
    static void UseMemory();
    // True while a file backs the store.
    static bool IsPersistent();

    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    // The value of `key`, or `defaultValue` when the key is absent or holds
    // another type.
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    // True when `key` holds a value of any type.
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Removes every key, settings included.
    static void DeleteAll();
    // Writes everything to the main database file (WAL checkpoint). The
    // front ends call it when the application quits.
    static void Save();

    // Tests: `observer` is told the key of every Set*, after the write, in
    // write order (nullptr = none). Kept across Open/Close.
    static void SetWriteObserver(std::function<void(std::string_view key)> observer);

    // Every key with its type and value, sorted by key (the state dump).
    static std::vector<PrefEntry> Snapshot();
};

} // namespace Engine
