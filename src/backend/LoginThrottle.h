#pragma once
// Slows down password guessing: after `maxFailures` wrong passwords for one
// account name within `windowMs`, further sign-ins of that name are refused
// until the window has passed. In memory only (a restart forgets it), and
// bounded: past `maxNames` names the oldest records are dropped.
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Backend {

class LoginThrottle {
public:
    LoginThrottle(int maxFailures_ = 5, int64_t windowMs_ = 15 * 60 * 1000, size_t maxNames_ = 10000)
        : maxFailures(maxFailures_), windowMs(windowMs_), maxNames(maxNames_)
    {
    }

    // True while `name` may try a password at `nowMs`.
    bool Allows(const std::string& name, int64_t nowMs);
    // Counts a wrong password for `name`.
    void Failed(const std::string& name, int64_t nowMs);
    // Forgets the failures of `name` (after a good password).
    void Succeeded(const std::string& name);

private:
    struct Record {
        int failures = 0;
        int64_t since = 0;
    };
    void Prune(int64_t nowMs);

    std::mutex mutex;
    std::unordered_map<std::string, Record> records;
    int maxFailures = 5;
    int64_t windowMs = 0;
    size_t maxNames = 0;
};

} // namespace Backend
