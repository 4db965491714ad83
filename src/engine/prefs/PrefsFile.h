#pragma once
// The SQLite file behind PlayerPrefs: one table of (key, type, value) rows.
// Each call is one committed transaction; keys and values are always bound
// as parameters. Errors are reported as text, never thrown.
// Owned and used by PlayerPrefs on the main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class PrefsFile {
public:
    using Values = std::map<std::string, PrefValue, std::less<>>;

    // Opens or creates the file and loads every row into `loaded`. On
    // failure returns nullptr and the reason in `error`.
    static std::unique_ptr<PrefsFile> Open(const std::filesystem::path& path, Values& loaded, std::string& error);
    ~PrefsFile();
    PrefsFile(const PrefsFile&) = delete;
    PrefsFile& operator=(const PrefsFile&) = delete;

    // Each returns false on failure, with the reason in LastError().
    bool Put(std::string_view key, const PrefValue& value);
    bool Remove(std::string_view key);
    bool RemoveAll();
    // Replaces every row with `values` in one transaction (the retry after a
    // failed write).
    bool Rewrite(const Values& values);
    // Moves the write-ahead log into the main file.
    bool Checkpoint();

    const std::string& LastError() const { return lastError; }

private:
    PrefsFile() = default;
    bool Prepare();
    bool Load(Values& loaded);
    bool Exec(const char* sql);
    bool Step(sqlite3_stmt* statement);
    bool BindPut(std::string_view key, const PrefValue& value);
    bool Fail();

    sqlite3* db = nullptr;
    sqlite3_stmt* putStatement = nullptr;
    sqlite3_stmt* removeStatement = nullptr;
    std::string lastError;
};

} // namespace Engine
