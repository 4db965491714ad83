#pragma once
// Slows down password guessing without handing anyone a lock-out: wrong
// passwords are counted per (account name, client address) and per client
// address, and past a few free ones each further wrong password makes that
// key wait longer before the next try (doubling up to a ceiling). Someone
// guessing at another person's account only slows themselves down: the
// owner, signing in from their own address, is never held back by it.
//
// With the default limits, one client gets 5 tries at an account, then
// waits 30 s, 1, 2, 4, 8 minutes and then 15 minutes between tries; over
// all accounts together it gets 20 tries before its own waits start. A key
// is forgotten a day after its last wrong password, or (for the account
// name with that address) on a right one. In memory only (a restart
// forgets it), and bounded: past `maxRecords` the oldest are dropped.
// Thread-safe; time is passed in, so tests set it.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Backend {

struct LoginLimits {
    // Wrong passwords for one name from one client; the last of them
    // starts the first wait.
    int freeFailures = 5;
    // The same from one client over every name.
    int freeClientFailures = 20;
    int64_t firstDelayMs = 30 * 1000;
    int64_t maxDelayMs = 15 * 60 * 1000;
    // A key with no wrong password for this long starts afresh.
    int64_t forgetMs = 24 * 60 * 60 * 1000;
    size_t maxRecords = 10000;
};

class LoginThrottle {
public:
    explicit LoginThrottle(LoginLimits limits_ = {}) : limits(limits_) {}

    // How long `client` must still wait, at `nowMs`, before a password for
    // `name` is tried; 0 when it may try now.
    int64_t WaitMs(const std::string& name, const std::string& client, int64_t nowMs);
    // Counts a wrong password for `name` from `client`.
    void Failed(const std::string& name, const std::string& client, int64_t nowMs);
    // Forgets the wrong passwords for `name` from `client` (after a right
    // one); the client's count over all names stays.
    void Succeeded(const std::string& name, const std::string& client);

    // "Too many wrong passwords; try again in 2 minutes" for a wait.
    static std::string RefusalText(int64_t waitMs);

private:
    struct Record {
        int failures = 0;
        int64_t last = 0;
        // No try before this.
        int64_t until = 0;
    };
    using Records = std::unordered_map<std::string, Record>;

    int64_t WaitOf(Records& records, const std::string& key, int64_t nowMs) const;
    void Count(Records& records, const std::string& key, int freeFailures, int64_t nowMs);
    void Prune(Records& records, int64_t nowMs);

    std::mutex mutex;
    LoginLimits limits;
    // Keyed by name and client together, and by client alone.
    Records pairs;
    Records clients;
};

} // namespace Backend
