#pragma once

#include "worktime_types.h"

namespace zsim {

// A driver's totals over [from, to), as of `now` (all UTC). Period figures
// count only what lies inside the period and before now; the "current"
// figures (continuous driving and work, month and week service, the week's
// extended drivings and reduced rests) look back from now whatever the period,
// so the activities should reach back to the start of the current month and
// to the last qualifying break. The driver comes from the first activity.
TTotalWorkingTime ComputeTotals(const QList<TActivity>& activities, TDateTime from, TDateTime to,
                                TDateTime now, const TRegulation& rules = TRegulation());

} // namespace zsim
