#include "backend/Calendar.h"

namespace Backend::Calendar {

namespace {

constexpr int64_t kDayMs = 86'400'000;
// 1970-01-01 was a Thursday: three days after the Monday that starts week 0.
constexpr int64_t kEpochWeekday = 3;

int64_t FloorDiv(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

int64_t DayIndex(int64_t unixMs) { return FloorDiv(unixMs, kDayMs); }

int64_t WeekIndex(int64_t unixMs) { return FloorDiv(DayIndex(unixMs) + kEpochWeekday, 7); }

int64_t WeekStartMs(int64_t unixMs) { return (WeekIndex(unixMs) * 7 - kEpochWeekday) * kDayMs; }

int64_t WeekEndMs(int64_t unixMs) { return WeekStartMs(unixMs) + 7 * kDayMs; }

} // namespace Backend::Calendar
