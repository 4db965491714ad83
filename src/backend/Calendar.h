#pragma once
// Days and weeks of the leaderboards, in UTC: a day starts at midnight, a
// week on Monday at midnight. Times are milliseconds since the Unix epoch.
// Pure; any thread.

#include <cstdint>

namespace Backend::Calendar {

int64_t DayIndex(int64_t unixMs);
int64_t WeekIndex(int64_t unixMs);
// When the week holding `unixMs` ends (the next Monday, 00:00 UTC).
int64_t WeekEndMs(int64_t unixMs);
int64_t WeekStartMs(int64_t unixMs);

} // namespace Backend::Calendar
