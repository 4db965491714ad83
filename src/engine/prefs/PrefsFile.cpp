#include "engine/prefs/PrefsFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <sqlite3.h>

namespace Engine {

namespace {

// A brief lock by another connection (a second process on the same data
// folder) is waited out; anything longer must not stall the frame loop.
constexpr int BusyTimeoutMs = 100;

constexpr const char* CreateSql = "CREATE TABLE IF NOT EXISTS prefs ("
                                  " key TEXT PRIMARY KEY NOT NULL,"
                                  " type INTEGER NOT NULL,"
                                  " value) WITHOUT ROWID";
constexpr const char* SelectSql = "SELECT key, type, value FROM prefs";
constexpr const char* PutSql = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* RemoveSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* RemoveAllSql = "DELETE FROM prefs";

// Text is bound by pointer and length; SQLite reads it before the call
// returns, so no copy is asked for. An empty view may have no data pointer,
// which SQLite would take for NULL.
int BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    const char* data = text.empty() ? "" : text.data();
    return sqlite3_bind_text64(statement, index, data, text.size(), nullptr, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    if (text == nullptr)
        return {};
    auto size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
    return std::string(reinterpret_cast<const char*>(text), size);
}

int32_t ColumnInt32(sqlite3_stmt* statement, int column)
{
    auto value = sqlite3_column_int64(statement, column);
    value = std::clamp<sqlite3_int64>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

// SQLite stores a NaN as NULL; a float row without a value is read back as NaN.
float ColumnFloat(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(statement, column));
}

} // namespace

std::unique_ptr<PrefsFile> PrefsFile::Open(const std::filesystem::path& path, Values& loaded, std::string& error)
{
    std::unique_ptr<PrefsFile> file(new PrefsFile());
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &file->db, flags, nullptr) != SQLITE_OK) {
        file->Fail();
        error = file->lastError;
        return nullptr;
    }
    sqlite3_busy_timeout(file->db, BusyTimeoutMs);
    // WAL keeps every committed write in the log file as soon as the commit
    // returns, so a killed process loses nothing; NORMAL sync skips the fsync
    // per commit (only a power cut could lose the last writes before Save).
    bool ready = file->Exec("PRAGMA journal_mode=WAL") && file->Exec("PRAGMA synchronous=NORMAL") &&
                 file->Exec(CreateSql) && file->Prepare() && file->Load(loaded);
    if (!ready) {
        error = file->lastError;
        return nullptr;
    }
    return file;
}

PrefsFile::~PrefsFile()
{
    sqlite3_finalize(putStatement);
    sqlite3_finalize(removeStatement);
    sqlite3_close_v2(db);
}

bool PrefsFile::Prepare()
{
    if (sqlite3_prepare_v2(db, PutSql, -1, &putStatement, nullptr) != SQLITE_OK)
        return Fail();
    if (sqlite3_prepare_v2(db, RemoveSql, -1, &removeStatement, nullptr) != SQLITE_OK)
        return Fail();
    return true;
}

bool PrefsFile::Load(Values& loaded)
{
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, SelectSql, -1, &select, nullptr) != SQLITE_OK)
        return Fail();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto key = ColumnText(select, 0);
        switch (sqlite3_column_int(select, 1)) {
        case static_cast<int>(PrefType::Int): loaded.insert_or_assign(std::move(key), ColumnInt32(select, 2)); break;
        case static_cast<int>(PrefType::Float): loaded.insert_or_assign(std::move(key), ColumnFloat(select, 2)); break;
        case static_cast<int>(PrefType::String): loaded.insert_or_assign(std::move(key), ColumnText(select, 2)); break;
        default:
            // Not a row this store wrote; leaving it out keeps the rest usable.
            break;
        }
    }
    bool done = rc == SQLITE_DONE;
    if (!done)
        Fail();
    sqlite3_finalize(select);
    return done;
}

bool PrefsFile::Put(std::string_view key, const PrefValue& value)
{
    if (!BindPut(key, value)) {
        sqlite3_reset(putStatement);
        return Fail();
    }
    return Step(putStatement);
}

bool PrefsFile::BindPut(std::string_view key, const PrefValue& value)
{
    if (BindText(putStatement, 1, key) != SQLITE_OK)
        return false;
    if (sqlite3_bind_int(putStatement, 2, static_cast<int>(TypeOf(value))) != SQLITE_OK)
        return false;
    if (const auto* number = std::get_if<int32_t>(&value))
        return sqlite3_bind_int(putStatement, 3, *number) == SQLITE_OK;
    if (const auto* real = std::get_if<float>(&value))
        return sqlite3_bind_double(putStatement, 3, static_cast<double>(*real)) == SQLITE_OK;
    return BindText(putStatement, 3, std::get<std::string>(value)) == SQLITE_OK;
}

bool PrefsFile::Remove(std::string_view key)
{
    if (BindText(removeStatement, 1, key) != SQLITE_OK) {
        sqlite3_reset(removeStatement);
        return Fail();
    }
    return Step(removeStatement);
}

bool PrefsFile::RemoveAll() { return Exec(RemoveAllSql); }

bool PrefsFile::Rewrite(const Values& values)
{
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = Exec(RemoveAllSql);
    for (auto it = values.begin(); ok && it != values.end(); ++it)
        ok = Put(it->first, it->second);
    if (ok && Exec("COMMIT"))
        return true;
    // Keep the reason of the first failure, not that of the rollback.
    auto reason = lastError;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    lastError = reason;
    return false;
}

bool PrefsFile::Checkpoint()
{
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return rc == SQLITE_OK || Fail();
}

bool PrefsFile::Exec(const char* sql)
{
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    lastError = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return false;
}

bool PrefsFile::Step(sqlite3_stmt* statement)
{
    int rc = sqlite3_step(statement);
    bool ok = rc == SQLITE_DONE;
    if (!ok)
        Fail();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool PrefsFile::Fail()
{
    lastError = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    return false;
}

} // namespace Engine
