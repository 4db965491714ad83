#include "backend/LoginThrottle.h"

namespace Backend {

bool LoginThrottle::Allows(const std::string& name, int64_t nowMs)
{
    std::lock_guard lock(mutex);
    auto it = records.find(name);
    if (it == records.end())
        return true;
    if (nowMs - it->second.since >= windowMs) {
        records.erase(it);
        return true;
    }
    return it->second.failures < maxFailures;
}

void LoginThrottle::Failed(const std::string& name, int64_t nowMs)
{
    std::lock_guard lock(mutex);
    if (records.size() >= maxNames)
        Prune(nowMs);
    Record& record = records[name];
    if (record.failures == 0 || nowMs - record.since >= windowMs)
        record = Record{0, nowMs};
    ++record.failures;
}

void LoginThrottle::Succeeded(const std::string& name)
{
    std::lock_guard lock(mutex);
    records.erase(name);
}

void LoginThrottle::Prune(int64_t nowMs)
{
    for (auto it = records.begin(); it != records.end();) {
        if (nowMs - it->second.since >= windowMs)
            it = records.erase(it);
        else
            ++it;
    }
    // Still full of fresh records: an attack on many names at once. Drop
    // them all rather than grow; each name can then be tried again.
    if (records.size() >= maxNames)
        records.clear();
}

} // namespace Backend
