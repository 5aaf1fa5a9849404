/*
 * Each function moves the UTC instant to local time, finds the local midnight of the day, Monday
 * or first of the month, and converts it back to UTC.
 */
#include "worktime_localtime.h"

#include <cmath>

namespace zsim {

TDateTime LocalDayStartUtc(TDateTime utc) {
    return LocalToUtc(std::floor(UtcToLocal(utc)));
}

TDateTime LocalWeekStartUtc(TDateTime utc) {
    const QDate day = DateOfDay(UtcToLocal(utc));
    // dayOfWeek is 1 for Monday, so a Thursday (4) steps back 3 days.
    return LocalToUtc(DayNumber(day.addDays(1 - day.dayOfWeek())));
}

TDateTime LocalMonthStartUtc(TDateTime utc) {
    const QDate day = DateOfDay(UtcToLocal(utc));
    return LocalToUtc(DayNumber(QDate(day.year(), day.month(), 1)));
}

} // namespace zsim
