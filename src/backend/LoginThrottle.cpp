#include "backend/LoginThrottle.h"

#include <algorithm>
#include <vector>

namespace Backend {

namespace {

std::string PairKey(const std::string& name, const std::string& client)
{
    // A line break is in neither an e-mail address nor an IP address.
    return name + "\n" + client;
}

} // namespace

int64_t LoginThrottle::WaitOf(Records& records, const std::string& key, int64_t nowMs) const
{
    auto it = records.find(key);
    if (it == records.end())
        return 0;
    if (nowMs - it->second.last >= limits.forgetMs) {
        records.erase(it);
        return 0;
    }
    return std::max<int64_t>(0, it->second.until - nowMs);
}

void LoginThrottle::Count(Records& records, const std::string& key, int freeFailures, int64_t nowMs)
{
    if (records.size() >= limits.maxRecords && !records.contains(key))
        Prune(records, nowMs);
    Record& record = records[key];
    if (record.failures > 0 && nowMs - record.last >= limits.forgetMs)
        record = Record{};
    ++record.failures;
    record.last = nowMs;
    // The last free wrong password starts the first wait.
    const int beyond = record.failures - freeFailures;
    if (beyond < 0)
        return;
    // Doubling from the first delay; the shift stays far from overflow.
    const int64_t delay = std::min(limits.maxDelayMs, limits.firstDelayMs << std::min(beyond, 30));
    record.until = std::max(record.until, nowMs + delay);
}

void LoginThrottle::Prune(Records& records, int64_t nowMs)
{
    std::erase_if(records, [&](const auto& entry) { return nowMs - entry.second.last >= limits.forgetMs; });
    if (records.size() < limits.maxRecords)
        return;
    // Still full of fresh records: many names or clients at once. The older
    // half goes, so the keys being guessed right now keep their counts.
    std::vector<int64_t> lasts;
    lasts.reserve(records.size());
    for (const auto& [key, record] : records)
        lasts.push_back(record.last);
    auto middle = lasts.begin() + static_cast<std::ptrdiff_t>(lasts.size() / 2);
    std::nth_element(lasts.begin(), middle, lasts.end());
    const int64_t cut = *middle;
    std::erase_if(records, [cut](const auto& entry) { return entry.second.last < cut; });
    if (records.size() >= limits.maxRecords)
        records.clear();
}

int64_t LoginThrottle::WaitMs(const std::string& name, const std::string& client, int64_t nowMs)
{
    std::lock_guard lock(mutex);
    return std::max(WaitOf(pairs, PairKey(name, client), nowMs), WaitOf(clients, client, nowMs));
}

void LoginThrottle::Failed(const std::string& name, const std::string& client, int64_t nowMs)
{
    std::lock_guard lock(mutex);
    Count(pairs, PairKey(name, client), limits.freeFailures, nowMs);
    Count(clients, client, limits.freeClientFailures, nowMs);
}

void LoginThrottle::Succeeded(const std::string& name, const std::string& client)
{
    std::lock_guard lock(mutex);
    pairs.erase(PairKey(name, client));
}

std::string LoginThrottle::RefusalText(int64_t waitMs)
{
    const int64_t seconds = std::max<int64_t>(1, (waitMs + 999) / 1000);
    std::string wait;
    if (seconds < 120) {
        wait = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    } else {
        const int64_t minutes = (seconds + 59) / 60;
        wait = std::to_string(minutes) + " minutes";
    }
    return "Too many wrong passwords; try again in " + wait;
}

} // namespace Backend
