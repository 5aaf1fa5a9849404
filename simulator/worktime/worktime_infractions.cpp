/*
 * Finds driving- and working-time infractions by building one timeline from the activities, cut at
 * `now`, and running three checks over it: continuous periods, duty days and calendar weeks. Each
 * check appends alerts to a shared collector. The collector also keeps each alert's end in whole
 * seconds, so that DetectInfractions can later find the vehicle in use at that instant. Alerts
 * whose period misses [from, to) are then dropped, driver fields are filled from the first
 * activity, and the rest are sorted by start and type and numbered from 1. Durations stay in
 * seconds until they are stored in an alert as fractions of a day.
 */
#include "worktime_infractions.h"

#include "worktime_timeline.h"

#include <QMap>

#include <algorithm>

namespace zsim {

using namespace detail;

namespace {

// m_alerts and m_ends grow together in Add, so index k of one always matches index k of the other.
class TCollector {
public:
    void Add(int type, qint64 from, qint64 to, double value, double valueRef,
             const QString& description) {
        TWorkingTimeAlert a;
        a.type = type;
        a.label = InfractionLabel(type);
        a.dateFrom = FromSecs(from);
        a.dateTo = FromSecs(to);
        // The alert is dated as sent at the end of the infraction period.
        a.sendingDate = a.dateTo;
        a.value = value;
        a.valueRef = valueRef;
        a.description = description;
        m_alerts.append(a);
        m_ends.append(to);
    }
    void AddDuration(int type, qint64 from, qint64 to, qint64 value, int refMinutes,
                     const QString& description) {
        // The value arrives in seconds and the reference in minutes; both become fractions of a
        // day. For example, a 270 min reference is 16200 s, or 0.1875 day.
        Add(type, from, to, DaysOf(value), DaysOf(Mins(refMinutes)), description);
    }
    QList<TWorkingTimeAlert> m_alerts;
    QList<qint64> m_ends;
};

void CheckContinuousPeriods(const TTimeline& tl, const TRegulation& r, TCollector& out) {
    for (const TPeriod& p : ContinuousDrivingPeriods(tl, r)) {
        // The test is strictly greater, so a period of exactly the limit passes. Open periods are
        // checked too, so a drive still running that is already past the limit is reported.
        if (p.total > Mins(r.maxContinuousDriving))
            out.AddDuration(itContinuousDriving, p.start, p.end, p.total, r.maxContinuousDriving,
                            QStringLiteral("Conduite sans pause de 45 min (ou 15 + 30 min)"));
    }
    for (const TPeriod& p : ContinuousWorkPeriods(tl, r)) {
        if (p.total > Mins(r.maxContinuousWork))
            out.AddDuration(itContinuousWork, p.start, p.end, p.total, r.maxContinuousWork,
                            QStringLiteral("Travail sans pause de 30 min"));
    }
}

void CheckDays(const QList<TDutyDay>& days, const TRegulation& r, TCollector& out) {
    // Counts the days above dailyDriving in each local week, keyed by the UTC week start. Days in
    // different weeks therefore never share a count.
    QMap<qint64, int> extendedByWeek;
    int reducedSinceWeekly = 0;
    qint64 lastWeeklyEnd = -1;
    bool lastWeeklyReduced = false;
    // Time off before the first day that reaches the reduced weekly rest is taken as a weekly rest
    // ending at that day's start. Otherwise lastWeeklyEnd stays -1 and the six-day interval checks
    // wait for the first weekly rest found.
    if (!days.isEmpty() && days.first().restBefore >= Mins(r.reducedWeeklyRest)) {
        // The activities open on a weekly rest.
        lastWeeklyEnd = days.first().start;
        lastWeeklyReduced = days.first().restBefore < Mins(r.weeklyRest);
    }
    for (const TDutyDay& d : days) {
        // Daily driving: 9 h, or 10 h on a limited number of days of the week.
        if (d.driving > Mins(r.dailyDriving)) {
            // The counter is read before this day is added. With extendedDrivingsPerWeek = 2, the
            // third day above dailyDriving in a week sees 2 and is reported.
            int& extended = extendedByWeek[WeekStart(d.start)];
            if (d.driving > Mins(r.extendedDailyDriving))
                out.AddDuration(itDailyDriving, d.start, d.end, d.driving, r.extendedDailyDriving,
                                QStringLiteral("Conduite journalière au-delà du maximum étendu"));
            else if (extended >= r.extendedDrivingsPerWeek)
                out.AddDuration(itDailyDriving, d.start, d.end, d.driving, r.dailyDriving,
                                QStringLiteral("Conduite étendue plus de %1 fois dans la semaine")
                                    .arg(r.extendedDrivingsPerWeek));
            // The day is counted even when it was already reported as being above the extended
            // maximum.
            ++extended;
        }

        // A duty day that touches the night hours is held to its own service limit.
        const int serviceLimit = d.night ? r.dailyServiceNight : r.dailyService;
        if (d.Service() > Mins(serviceLimit))
            out.AddDuration(itDailyService, d.start, d.end, d.Service(), serviceLimit,
                            d.night ? QStringLiteral("Service avec travail de nuit")
                                    : QStringLiteral("Service de la journée"));

        // An open day has only its driving and service checked; the checks below need the rest
        // that ends the day.
        if (!d.closed)
            continue; // the rest of an open day is not known yet

        // More than 9 h of work calls for breaks of 45 min in all, however
        // the work was spread between them.
        if (d.driving + d.work > Mins(r.longWorkDay) && d.breaks < Mins(r.longWorkDayBreaks))
            out.AddDuration(itContinuousWork, d.start, d.end, d.breaks, r.longWorkDayBreaks,
                            QStringLiteral("Pauses insuffisantes pour plus de %1 h de travail")
                                .arg(r.longWorkDay / 60));

        // Only a regular rest known to be complete allows the shorter
        // amplitude limit to be the one that applies.
        const bool regular = d.dailyRest == TDailyRest::Regular;
        // Reduced, Split and Insufficient rests all take the amplitude limit for a reduced rest.
        const int amplitudeLimit = regular ? r.amplitudeRegularRest : r.amplitudeReducedRest;
        if (d.Amplitude() > Mins(amplitudeLimit))
            out.AddDuration(itAmplitude, d.start, d.end, d.Amplitude(), amplitudeLimit,
                            regular ? QStringLiteral("Amplitude avant un repos normal")
                                    : QStringLiteral("Amplitude avant un repos réduit"));

        // The alert covers the rest itself, and its value is only the part of the rest inside the
        // day's 24 hours.
        if (d.dailyRest == TDailyRest::Insufficient)
            out.AddDuration(itDailyRestMinimum, d.restStart, d.restEnd, d.restCounted,
                            r.reducedDailyRest,
                            QStringLiteral("Repos pris dans les 24 h plus court que le repos "
                                           "réduit"));

        if (d.weeklyRest != TWeeklyRest::None) {
            // Any weekly rest resets the count of reduced daily rests, even one still running.
            reducedSinceWeekly = 0;
            // The interval runs from the end of the previous weekly rest to the start of this one.
            if (lastWeeklyEnd >= 0 && d.restStart - lastWeeklyEnd > Mins(r.maxWeeklyRestInterval))
                out.AddDuration(itWeeklyRest, lastWeeklyEnd, d.restStart,
                                d.restStart - lastWeeklyEnd, r.maxWeeklyRestInterval,
                                QStringLiteral("Repos hebdomadaire commencé après six jours"));
            // A reduced weekly rest still running may grow into a regular one, so it is not judged
            // and does not set lastWeeklyReduced. A running rest that is already regular still
            // clears the flag.
            if (!d.restOngoing && d.weeklyRest == TWeeklyRest::Reduced) {
                if (lastWeeklyReduced)
                    out.AddDuration(itWeeklyRest, d.restStart, d.restEnd, d.restEnd - d.restStart,
                                    r.weeklyRest,
                                    QStringLiteral("Deux repos hebdomadaires réduits de suite"));
                lastWeeklyReduced = true;
            } else if (d.weeklyRest == TWeeklyRest::Regular) {
                lastWeeklyReduced = false;
            }
            // A running rest has no known end, so -1 turns off the trailing check after the loop.
            lastWeeklyEnd = d.restOngoing ? -1 : d.restEnd;
        } else if (d.dailyRest == TDailyRest::Reduced && !d.restOngoing) {
            // Only finished reduced daily rests are counted; weekly rests take the branch above.
            ++reducedSinceWeekly;
            // With reducedRestsAllowed = 3, the fourth reduced rest is reported with value 4 and
            // reference 3. These are plain counts, so Add is used rather than AddDuration.
            if (reducedSinceWeekly > r.reducedRestsAllowed)
                out.Add(itReducedDailyRests, d.restStart, d.restEnd, reducedSinceWeekly,
                        r.reducedRestsAllowed,
                        QStringLiteral("Repos réduits au-delà du nombre permis entre deux "
                                       "repos hebdomadaires"));
        }
    }
    // Service went on more than six days after the last weekly rest.
    if (lastWeeklyEnd >= 0 && !days.isEmpty()) {
        // This is the end of the last day's service, whether that day is closed or still open.
        const qint64 lastService = days.last().end;
        if (lastService - lastWeeklyEnd > Mins(r.maxWeeklyRestInterval))
            out.AddDuration(itWeeklyRest, lastWeeklyEnd, lastService, lastService - lastWeeklyEnd,
                            r.maxWeeklyRestInterval,
                            QStringLiteral("Pas de repos hebdomadaire après six jours"));
    }
}

void CheckWeeks(const TTimeline& tl, const TRegulation& r, TCollector& out) {
    if (tl.pieces.isEmpty())
        return;
    struct TWeek {
        qint64 start;
        qint64 end;
        qint64 driving;
    };
    QList<TWeek> weeks;
    // Weeks run from the local week holding the first piece up to the horizon. Driving is summed
    // by overlap, so a drive across the week boundary is shared between both weeks.
    for (qint64 ws = WeekStart(tl.pieces.first().start); ws < tl.horizon;) {
        const qint64 we = NextWeekStart(ws);
        if (we <= ws)
            break; // cannot happen with a sane clock rule; never loop forever
        qint64 driving = 0;
        for (const TPiece& p : tl.pieces) {
            if (p.kind == TActivityKind::Driving)
                driving += Overlap(p.start, p.end, ws, we);
        }
        weeks.append({ws, we, driving});
        ws = we;
    }
    for (qsizetype k = 0; k < weeks.size(); ++k) {
        const TWeek& w = weeks.at(k);
        if (w.driving > Mins(r.weeklyDriving))
            out.AddDuration(itWeeklyDriving, w.start, w.end, w.driving, r.weeklyDriving,
                            QStringLiteral("Conduite de la semaine"));
        if (k > 0) {
            // Every pair of adjacent weeks is tested, so one week can appear in two fortnight
            // alerts.
            const qint64 pair = weeks.at(k - 1).driving + w.driving;
            if (pair > Mins(r.fortnightDriving))
                out.AddDuration(itFortnightDriving, weeks.at(k - 1).start, w.end, pair,
                                r.fortnightDriving,
                                QStringLiteral("Conduite de deux semaines consécutives"));
        }
    }
}

// Vehicle driven at an instant: that of the last activity started by then.
QString VehicleAt(const QList<TActivity>& activities, const TTimeline& tl, qint64 at) {
    // Stays empty when the timeline has no pieces.
    QString vehicle;
    for (const TPiece& p : tl.pieces) {
        // A piece starting exactly at `at` is not used once a vehicle is known. While the vehicle
        // is still empty, the loop goes past `at`, so an activity with no vehicle number falls
        // back to a later one.
        if (p.start >= at && !vehicle.isEmpty())
            break;
        vehicle = activities.at(p.activity).objectNo;
    }
    return vehicle;
}

} // namespace

QList<TWorkingTimeAlert> DetectInfractions(const QList<TActivity>& activities, TDateTime from,
                                           TDateTime to, TDateTime now, const TRegulation& rules) {
    // Activities after `now` are cut off, so nothing past it can raise an alert.
    const TTimeline tl = BuildTimeline(activities, ToSecs(now));
    TCollector found;
    CheckContinuousPeriods(tl, rules, found);
    CheckDays(DutyDays(tl, rules), rules, found);
    CheckWeeks(tl, rules, found);

    const qint64 p0 = ToSecs(from);
    const qint64 p1 = ToSecs(to);
    QList<TWorkingTimeAlert> kept;
    for (qsizetype k = 0; k < found.m_alerts.size(); ++k) {
        TWorkingTimeAlert a = found.m_alerts.at(k);
        // An alert is kept when it starts before `to` and ends at or after `from`; one ending
        // exactly at `from` is kept.
        if (ToSecs(a.dateFrom) >= p1 || ToSecs(a.dateTo) < p0)
            continue;
        if (!activities.isEmpty()) {
            a.resCode = activities.first().driverNo;
            a.resName = activities.first().driverName;
        }
        // This lookup runs before sorting, while k still indexes both of the collector's lists in
        // step.
        a.objectNo = VehicleAt(activities, tl, found.m_ends.at(k));
        kept.append(a);
    }
    // The sort is stable, so alerts with the same start and type keep the order in which the
    // checks found them.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TWorkingTimeAlert& x, const TWorkingTimeAlert& y) {
                         if (x.dateFrom != y.dateFrom)
                             return x.dateFrom < y.dateFrom;
                         return x.type < y.type;
                     });
    // Ids are given after sorting, so they follow time order.
    for (qsizetype k = 0; k < kept.size(); ++k)
        kept[k].id = int(k + 1);
    return kept;
}

} // namespace zsim
