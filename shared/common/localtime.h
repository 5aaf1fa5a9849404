#pragma once

#include "tdatetime.h"

#include <QDate>

namespace tarv {

// The backend keeps times in UTC; every view shows French legal time: UTC +
// 2 h from the last Sunday of March to the last Sunday of October, UTC + 1 h
// otherwise. Both switch days are taken at 00:00 of the clock being
// converted: UTC instants are compared with 00:00 UTC, local instants with
// 00:00 local. This is the client's simplified rule (not the 01:00 UTC of
// the real switch), and the simulator uses the same one so that its days and
// nights fall where the client draws them.
TDateTime UtcToLocal(TDateTime utc);
TDateTime LocalToUtc(TDateTime local);

// The one rule for a period sent to the backend: the local days
// fromDay..toDay (day numbers, both included; a fraction is ignored) run
// from the first day's local midnight to the local midnight after the last
// day, both ends converted to UTC. Every view asks its periods this way.
struct TUtcPeriod {
    TDateTime from = 0, to = 0;
    bool operator==(const TUtcPeriod&) const = default;
};
TUtcPeriod LocalDaysToUtc(TDateTime fromDay, TDateTime toDay);

// Today's date by the same rule (not by this machine's time zone).
QDate LocalToday();

// Offset of local time over UTC at a UTC instant, in hours (1 or 2).
int LocalOffsetHours(TDateTime utc);

// Day number (days since 30 December 1899) of a calendar date, and back.
TDateTime DayNumber(QDate date);
QDate DateOfDay(TDateTime day);

} // namespace tarv
