#pragma once

#include "localtime.h"

namespace zsim {

using tarv::DateOfDay;
using tarv::DayNumber;
using tarv::LocalOffsetHours;
using tarv::LocalToUtc;
using tarv::TDateTime;
using tarv::UtcToLocal;

// Starts, as UTC instants, of the local calendar day, ISO week (Monday) and
// month that contain the UTC instant.
TDateTime LocalDayStartUtc(TDateTime utc);
TDateTime LocalWeekStartUtc(TDateTime utc);
TDateTime LocalMonthStartUtc(TDateTime utc);

} // namespace zsim
