#pragma once
// The backend's SQLite database (WAL) in its data folder, with its schema.
// One connection, one lock: every store runs its statements through Run(),
// so a transaction is never interleaved with another thread's statements.
// Every change is committed before the caller answers the client; in WAL
// mode a commit is in the log file when it returns, so a crash or kill of
// the process loses none (synchronous=NORMAL: a power cut may lose the
// last commits, never corrupt the file).

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <SQLiteCpp/Database.h>

#include "engine/base/Log.h"

namespace Backend {

class Database {
public:
    // Opens or creates the database at `file` and brings its schema up to
    // date. No database (and `error` set) when it cannot.
    static std::unique_ptr<Database> Open(const std::string& file, std::string* error = nullptr);

    // Runs `fn(SQLite::Database&)` under the lock. An SQLite error is
    // logged as "storage: <what>: <error>" and answers no value; an open
    // transaction of `fn` rolls back as it unwinds. Any thread.
    template <class F>
    auto Run(std::string_view what, F&& fn) -> std::optional<std::invoke_result_t<F, SQLite::Database&>>
    {
        std::lock_guard lock(mutex);
        try {
            return fn(*db);
        } catch (const std::exception& e) {
            Engine::Log::Line("storage: " + std::string(what) + ": " + e.what());
            return std::nullopt;
        }
    }

private:
    explicit Database(std::unique_ptr<SQLite::Database> db);
    std::mutex mutex;
    std::unique_ptr<SQLite::Database> db;
};

} // namespace Backend
