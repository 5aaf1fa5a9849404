#pragma once

#include "tdatetime.h"

#include <QDate>

namespace zsim {

using tarv::TDateTime;

// French legal time as every view of the client shows it: UTC + 2 h from the
// last Sunday of March to the last Sunday of October, UTC + 1 h otherwise.
// Both switch days are taken at 00:00 of the clock being converted: UTC
// instants are compared with 00:00 UTC, local instants with 00:00 local. The
// rule is deliberately the client's simplified one (not the 01:00 UTC of the
// real switch), so that the simulator's days and nights fall where the client
// draws them.
TDateTime UtcToLocal(TDateTime utc);
TDateTime LocalToUtc(TDateTime local);

// Offset of local time over UTC at a UTC instant, in hours (1 or 2).
int LocalOffsetHours(TDateTime utc);

// Day number (days since 30 December 1899) of a calendar date, and back.
TDateTime DayNumber(QDate date);
QDate DateOfDay(TDateTime day);

// Starts, as UTC instants, of the local calendar day, ISO week (Monday) and
// month that contain the UTC instant.
TDateTime LocalDayStartUtc(TDateTime utc);
TDateTime LocalWeekStartUtc(TDateTime utc);
TDateTime LocalMonthStartUtc(TDateTime utc);

} // namespace zsim
