#pragma once

#include "worktime_types.h"

namespace zsim {

// The infractions to the driving- and working-time rules found in a driver's
// activities, as of `now`, keeping those whose own period meets [from, to)
// (all UTC). The rules look at whole days, weeks and pairs of weeks, so the
// activities should start about two weeks before `from`, after a rest.
// Nothing is raised before it is certain: a running rest, for instance, is
// not judged short while it may still grow. Results are in time order, with
// ids from 1.
QList<TWorkingTimeAlert> DetectInfractions(const QList<TActivity>& activities, TDateTime from,
                                           TDateTime to, TDateTime now,
                                           const TRegulation& rules = TRegulation());

} // namespace zsim
