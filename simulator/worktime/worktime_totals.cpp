/*
 * Computes a driver's totals over [from, to), with the end clipped at `now`. Each timeline piece
 * is overlapped with that period to build per-kind durations, their night parts, the distance, and
 * the first and last service instants. It then adds figures relative to `now`: the open continuous
 * driving and work periods, service since the local month and week began, and this week's counts
 * of extended driving days and reduced rests. Seconds are converted to fractions of a day only
 * when stored.
 */
#include "worktime_totals.h"

#include "worktime_localtime.h"
#include "worktime_timeline.h"

#include <cmath>

namespace zsim {

using namespace detail;

namespace {

// Odometer readings the client would show as a distance: not falling and not
// an absurd jump (a replaced unit, a typing error).
constexpr int kMaxActivityKm = 3000;

// Rest and no-card pieces add nothing to this total.
qint64 ServiceWithin(const TTimeline& tl, qint64 from, qint64 to) {
    qint64 total = 0;
    for (const TPiece& p : tl.pieces) {
        if (p.kind == TActivityKind::Driving || p.kind == TActivityKind::Work ||
            p.kind == TActivityKind::Availability)
            total += Overlap(p.start, p.end, from, to);
    }
    return total;
}

} // namespace

TTotalWorkingTime ComputeTotals(const QList<TActivity>& activities, TDateTime from, TDateTime to,
                                TDateTime now, const TRegulation& rules) {
    TTotalWorkingTime t;
    if (!activities.isEmpty()) {
        t.driverNo = activities.first().driverNo;
        t.driverName = activities.first().driverName;
    }
    const qint64 horizon = ToSecs(now);
    const TTimeline tl = BuildTimeline(activities, horizon);
    const qint64 p0 = ToSecs(from);
    // The period cannot reach past `now`, since the timeline ends there.
    const qint64 p1 = qMin(ToSecs(to), horizon);

    qint64 pause = 0, driving = 0, working = 0, standBy = 0;
    qint64 drivingNight = 0, workingNight = 0, standByNight = 0;
    qint64 first = -1, last = -1, nightFirst = -1;
    double km = 0;
    for (const TPiece& p : tl.pieces) {
        const qint64 part = Overlap(p.start, p.end, p0, p1);
        // Pieces outside the period add no distance either.
        if (part <= 0)
            continue;
        const qint64 a = qMax(p.start, p0);
        const qint64 b = qMin(p.end, p1);
        const TActivity& act = activities.at(p.activity);
        // Distance is spread evenly over the activity, so that a drive across
        // the period's edge counts only its share.
        const int delta = act.endOdometer - act.startOdometer;
        // The share is taken of the whole activity's length, not of the piece. For example, 100 km
        // over a 2 h activity with 30 min inside the period adds 25. An activity still running is
        // measured up to `now`.
        const qint64 length = ToSecs(act.end == 0 ? now : act.end) - ToSecs(act.start);
        if (act.startOdometer >= 0 && delta > 0 && delta <= kMaxActivityKm && length > 0)
            km += delta * double(part) / double(length);

        qint64 firstNightHere = -1;
        qint64 night = 0;
        switch (p.kind) {
        // Rest counts as pause but, like no card, skips the first/last and night bookkeeping.
        case TActivityKind::Rest:
            pause += part;
            continue;
        case TActivityKind::NoCard:
            continue;
        case TActivityKind::Driving:
            driving += part;
            night = NightOverlap(a, b, rules, &firstNightHere);
            drivingNight += night;
            break;
        case TActivityKind::Work:
            working += part;
            night = NightOverlap(a, b, rules, &firstNightHere);
            workingNight += night;
            break;
        case TActivityKind::Availability:
            standBy += part;
            night = NightOverlap(a, b, rules, &firstNightHere);
            standByNight += night;
            break;
        }
        // Pieces are sorted by start, so the first service piece seen gives the earliest start.
        if (first < 0)
            first = a;
        last = qMax(last, b);
        // Keeps the earliest night instant across driving, work and availability.
        if (night > 0 && (nightFirst < 0 || firstNightHere < nightFirst))
            nightFirst = firstNightHere;
    }
    t.pause = DaysOf(pause);
    t.driving = DaysOf(driving);
    t.working = DaysOf(working);
    t.standBy = DaysOf(standBy);
    t.drivingNight = DaysOf(drivingNight);
    t.workingNight = DaysOf(workingNight);
    t.standByNight = DaysOf(standByNight);
    t.mileage = int(std::lround(km * 1000));
    // These stay 0 when the period holds no service.
    t.startTime = first >= 0 ? FromSecs(first) : 0;
    t.endTime = last >= 0 ? FromSecs(last) : 0;
    t.nightStartTime = nightFirst >= 0 ? FromSecs(nightFirst) : 0;

    // Current figures, relative to now.
    const QList<TPeriod> drives = ContinuousDrivingPeriods(tl, rules);
    // Only an open last period is current; a closed one leaves these fields at their defaults.
    if (!drives.isEmpty() && drives.last().open) {
        t.drivingPeriod = DaysOf(drives.last().total);
        t.lastDrivingStartTime = FromSecs(drives.last().start);
    }
    const QList<TPeriod> works = ContinuousWorkPeriods(tl, rules);
    if (!works.isEmpty() && works.last().open) {
        t.workingPeriod = DaysOf(works.last().total);
        t.lastWorkStartTime = FromSecs(works.last().start);
    }
    const qint64 monthStart = ToSecs(LocalMonthStartUtc(now));
    // The current week is the local week holding `now`.
    const qint64 weekStart = WeekStart(horizon);
    t.serviceCurrentMonth = DaysOf(ServiceWithin(tl, monthStart, horizon));
    t.serviceCurrentWeek = DaysOf(ServiceWithin(tl, weekStart, horizon));

    for (const TDutyDay& day : DutyDays(tl, rules)) {
        // Counts the days starting this week whose driving is above the normal daily limit.
        if (day.start >= weekStart && day.driving > Mins(rules.dailyDriving))
            ++t.nb10hWeek;
        // A reduced rest still running may yet become a regular one; a weekly
        // rest is no shortened night, whatever part of it the day's 24 hours
        // hold.
        if (day.closed && !day.restOngoing && day.dailyRest == TDailyRest::Reduced &&
            day.weeklyRest == TWeeklyRest::None && day.restStart >= weekStart)
            ++t.nbShortedNightWeek;
    }
    return t;
}

} // namespace zsim
