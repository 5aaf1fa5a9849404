#pragma once

// Shared ground of the totals and the infractions: the activities turned into
// a clean, gap-free run of periods in whole seconds, cut into duty days, and
// the continuous driving and work periods. Not meant for callers outside this
// library.

#include "worktime_types.h"

namespace zsim::detail {

inline constexpr qint64 kMinute = 60;
inline constexpr qint64 kHour = 3600;
inline constexpr qint64 kDay = 86400;

// Whole seconds since the day-number epoch. Computing in seconds keeps exact
// limits exact: a duration of 270 minutes built from fractions of a day stays
// 270 minutes instead of drifting a hair above or below.
qint64 ToSecs(TDateTime t);
TDateTime FromSecs(qint64 s);
inline qint64 Mins(int minutes) {
    return minutes * kMinute;
}
inline double DaysOf(qint64 secs) {
    return secs / double(kDay);
}
qint64 Overlap(qint64 a0, qint64 a1, qint64 b0, qint64 b1);

// One activity (or the part of it that does not overlap the one before),
// sorted, cut at the horizon. `activity` indexes the caller's list.
struct TPiece {
    TActivityKind kind;
    qint64 start;
    qint64 end;
    int activity;
};

// What the rules see: rest and "no card" are both time off; consecutive
// pieces of the same kind are merged and gaps count as time off.
enum class TBlockKind { Off, Driving, Work, Availability };
struct TBlock {
    TBlockKind kind;
    qint64 start;
    qint64 end;
    qint64 Length() const { return end - start; }
    bool IsService() const { return kind != TBlockKind::Off; }
};

struct TTimeline {
    QList<TPiece> pieces;
    QList<TBlock> blocks; // from the first activity up to the horizon
    qint64 horizon = 0;
};

// Activities still running (end 0) run up to the horizon; nothing after the
// horizon exists; overlaps are cut in favour of the earlier activity.
TTimeline BuildTimeline(const QList<TActivity>& activities, qint64 horizon);

enum class TDailyRest { Unknown, Insufficient, Reduced, Split, Regular };
enum class TWeeklyRest { None, Reduced, Regular };

// A duty day: from the end of one daily rest to the start of the next. The
// daily rest ending it is the first time off of at least the reduced rest that
// starts early enough to fit in the 24 hours after the day began; when there
// is none, the longest time off within those 24 hours stands for it and is
// insufficient. Only the part of the rest inside those 24 hours tells a
// regular rest from a reduced one.
struct TDutyDay {
    qint64 start = 0; // first service
    qint64 end = 0;   // last service
    qint64 driving = 0;
    qint64 work = 0;
    qint64 availability = 0;
    qint64 breaks = 0;     // time off inside the day in pieces of workBreakPart or more
    qint64 restBefore = 0; // first day only: time off recorded before it
    bool night = false;
    bool closed = false; // a rest ends the day; otherwise it is still open
    qint64 restStart = 0;
    qint64 restEnd = 0;
    qint64 restCounted = 0;   // part of the rest inside the 24 hours after the day began
    bool restOngoing = false; // the rest reaches the horizon and may still grow
    TDailyRest dailyRest = TDailyRest::Unknown;
    TWeeklyRest weeklyRest = TWeeklyRest::None;

    qint64 Service() const { return driving + work + availability; }
    qint64 Amplitude() const { return end - start; }
};
QList<TDutyDay> DutyDays(const TTimeline& timeline, const TRegulation& rules);

// A run of driving (or of driving and work) not interrupted by a qualifying
// break. The last one is open when no such break has ended it yet.
struct TPeriod {
    qint64 start = 0;
    qint64 end = 0;
    qint64 total = 0;
    bool open = false;
};
QList<TPeriod> ContinuousDrivingPeriods(const TTimeline& timeline, const TRegulation& rules);
QList<TPeriod> ContinuousWorkPeriods(const TTimeline& timeline, const TRegulation& rules);

// Part of [start, end) inside the local night hours; the first night instant
// goes to *firstNight when there is one.
qint64 NightOverlap(qint64 start, qint64 end, const TRegulation& rules,
                    qint64* firstNight = nullptr);

// UTC start of the local week holding the instant, and of the week after.
qint64 WeekStart(qint64 utc);
qint64 NextWeekStart(qint64 weekStart);

} // namespace zsim::detail
