#include "worktime_timeline.h"

#include "worktime_localtime.h"

#include <algorithm>
#include <cmath>

namespace zsim::detail {

qint64 ToSecs(TDateTime t) {
    return std::llround(t * double(kDay));
}

TDateTime FromSecs(qint64 s) {
    return s / double(kDay);
}

qint64 Overlap(qint64 a0, qint64 a1, qint64 b0, qint64 b1) {
    return qMax<qint64>(0, qMin(a1, b1) - qMax(a0, b0));
}

namespace {

TBlockKind BlockKindOf(TActivityKind kind) {
    switch (kind) {
    case TActivityKind::Driving:
        return TBlockKind::Driving;
    case TActivityKind::Work:
        return TBlockKind::Work;
    case TActivityKind::Availability:
        return TBlockKind::Availability;
    default:
        return TBlockKind::Off;
    }
}

void AppendBlock(QList<TBlock>& blocks, TBlockKind kind, qint64 start, qint64 end) {
    if (end <= start)
        return;
    if (!blocks.isEmpty() && blocks.last().kind == kind && blocks.last().end == start) {
        blocks.last().end = end;
        return;
    }
    blocks.append({kind, start, end});
}

} // namespace

TTimeline BuildTimeline(const QList<TActivity>& activities, qint64 horizon) {
    TTimeline tl;
    tl.horizon = horizon;
    QList<TPiece> raw;
    for (int i = 0; i < activities.size(); ++i) {
        const TActivity& a = activities.at(i);
        const qint64 start = ToSecs(a.start);
        const qint64 end = a.end == 0 ? horizon : qMin(ToSecs(a.end), horizon);
        if (end > start)
            raw.append({KindOfCode(a.code), start, end, i});
    }
    std::stable_sort(raw.begin(), raw.end(),
                     [](const TPiece& x, const TPiece& y) { return x.start < y.start; });
    qint64 reached = raw.isEmpty() ? 0 : raw.first().start;
    for (TPiece p : raw) {
        p.start = qMax(p.start, reached);
        if (p.end <= p.start)
            continue;
        // Unrecorded time between two activities is time without card.
        AppendBlock(tl.blocks, TBlockKind::Off, reached, p.start);
        AppendBlock(tl.blocks, BlockKindOf(p.kind), p.start, p.end);
        tl.pieces.append(p);
        reached = p.end;
    }
    if (!raw.isEmpty())
        AppendBlock(tl.blocks, TBlockKind::Off, reached, horizon);
    return tl;
}

QList<TDutyDay> DutyDays(const TTimeline& tl, const TRegulation& r) {
    QList<TDutyDay> days;
    const QList<TBlock>& b = tl.blocks;
    const qsizetype n = b.size();
    const qint64 reduced = Mins(r.reducedDailyRest);
    qsizetype i = 0;
    while (true) {
        while (i < n && !b[i].IsService())
            ++i;
        if (i >= n)
            break;
        TDutyDay day;
        day.start = b[i].start;
        if (days.isEmpty() && i > 0)
            day.restBefore = b[i - 1].Length();
        const qint64 windowEnd = day.start + kDay;
        const qint64 lastFittingStart = windowEnd - reduced;

        qsizetype rest = -1;
        for (qsizetype j = i + 1; j < n && b[j].start <= lastFittingStart; ++j) {
            if (!b[j].IsService() && b[j].Length() >= reduced) {
                rest = j;
                break;
            }
        }
        bool insufficient = false;
        if (rest < 0) {
            // No rest long enough yet. Decide only once it can no longer come:
            // the latest start has passed and no time off that began in time
            // is still running.
            const TBlock& last = b[n - 1];
            const bool lastMayGrow = !last.IsService() && last.end == tl.horizon &&
                                     last.start <= lastFittingStart && n - 1 > i;
            if (tl.horizon > lastFittingStart && !lastMayGrow) {
                qint64 longest = 0;
                for (qsizetype j = i + 1; j < n && b[j].start <= windowEnd; ++j) {
                    const qint64 counted = qMin(b[j].Length(), windowEnd - b[j].start);
                    if (!b[j].IsService() && counted > longest) {
                        longest = counted;
                        rest = j;
                    }
                }
                // Service without a single pause for 24 hours: the next time
                // off ends the day, none of it inside the 24 hours.
                for (qsizetype j = i + 1; rest < 0 && j < n; ++j) {
                    if (!b[j].IsService())
                        rest = j;
                }
                insufficient = rest >= 0;
            }
        }

        const qsizetype stop = rest >= 0 ? rest : n;
        bool splitFirstPart = false;
        for (qsizetype j = i; j < stop; ++j) {
            const TBlock& x = b[j];
            switch (x.kind) {
            case TBlockKind::Driving:
                day.driving += x.Length();
                break;
            case TBlockKind::Work:
                day.work += x.Length();
                break;
            case TBlockKind::Availability:
                day.availability += x.Length();
                break;
            case TBlockKind::Off:
                if (j == n - 1)
                    break; // trailing time off of an open day: not inside it
                if (x.Length() >= Mins(r.workBreakPart))
                    day.breaks += x.Length();
                if (x.Length() >= Mins(r.splitRestFirst))
                    splitFirstPart = true;
                break;
            }
            if (x.IsService()) {
                day.end = x.end;
                if (NightOverlap(x.start, x.end, r) > 0)
                    day.night = true;
            }
        }

        if (rest >= 0) {
            const TBlock& x = b[rest];
            const qint64 len = x.Length();
            day.closed = true;
            day.restStart = x.start;
            day.restEnd = x.end;
            day.restOngoing = x.end == tl.horizon;
            // A daily rest is judged by the part of it that falls inside the
            // 24 hours after the previous rest ended, not by its whole length:
            // 11 h 30 of rest after an amplitude of 13 h 30 leaves 10 h 30
            // inside, a reduced rest. The weekly rest is judged whole.
            day.restCounted = qBound<qint64>(0, windowEnd - x.start, len);
            if (len >= Mins(r.weeklyRest))
                day.weeklyRest = TWeeklyRest::Regular;
            else if (len >= Mins(r.reducedWeeklyRest))
                day.weeklyRest = TWeeklyRest::Reduced;
            if (insufficient)
                day.dailyRest = TDailyRest::Insufficient;
            else if (day.restCounted >= Mins(r.dailyRest))
                day.dailyRest = TDailyRest::Regular;
            else if (splitFirstPart && day.restCounted >= Mins(r.splitRestSecond))
                day.dailyRest = TDailyRest::Split;
            else
                day.dailyRest = TDailyRest::Reduced;
        }
        days.append(day);
        if (rest < 0)
            break;
        i = rest + 1;
    }
    return days;
}

QList<TPeriod> ContinuousDrivingPeriods(const TTimeline& tl, const TRegulation& r) {
    QList<TPeriod> periods;
    TPeriod cur;
    bool active = false;
    bool firstPart = false; // a split break's first part was taken while driving
    for (const TBlock& x : tl.blocks) {
        if (x.kind == TBlockKind::Driving) {
            if (!active) {
                cur = TPeriod{x.start, x.end, 0, true};
                active = true;
            }
            cur.total += x.Length();
            cur.end = x.end;
        } else if (x.kind == TBlockKind::Off && active) {
            const qint64 len = x.Length();
            if (len >= Mins(r.fullBreak) || (firstPart && len >= Mins(r.splitBreakSecond))) {
                cur.open = false;
                periods.append(cur);
                active = false;
                firstPart = false;
            } else if (len >= Mins(r.splitBreakFirst)) {
                firstPart = true;
            }
        }
        // Work and availability neither add driving nor count as a break.
    }
    if (active)
        periods.append(cur);
    return periods;
}

QList<TPeriod> ContinuousWorkPeriods(const TTimeline& tl, const TRegulation& r) {
    QList<TPeriod> periods;
    TPeriod cur;
    bool active = false;
    qint64 breaks = 0;
    for (const TBlock& x : tl.blocks) {
        if (x.kind == TBlockKind::Driving || x.kind == TBlockKind::Work) {
            if (!active) {
                cur = TPeriod{x.start, x.end, 0, true};
                active = true;
                breaks = 0;
            }
            cur.total += x.Length();
            cur.end = x.end;
        } else if (x.kind == TBlockKind::Off && active && x.Length() >= Mins(r.workBreakPart)) {
            // The break may come in pieces; the work period ends once they
            // add up to the required break.
            breaks += x.Length();
            if (breaks >= Mins(r.workBreak)) {
                cur.open = false;
                periods.append(cur);
                active = false;
            }
        }
        // Availability is not working time and not a break either.
    }
    if (active)
        periods.append(cur);
    return periods;
}

qint64 NightOverlap(qint64 start, qint64 end, const TRegulation& r, qint64* firstNight) {
    if (end <= start)
        return 0;
    const qint64 nightStart = Mins(r.nightStart);
    qint64 nightEnd = Mins(r.nightEnd);
    if (nightEnd <= nightStart)
        nightEnd += kDay; // the usual case: the night straddles midnight
    qint64 total = 0;
    bool found = false;
    // Local days whose night may touch [start, end): from the day before.
    const QDate first = DateOfDay(UtcToLocal(FromSecs(start))).addDays(-1);
    const QDate last = DateOfDay(UtcToLocal(FromSecs(end)));
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const qint64 localDay = ToSecs(DayNumber(d));
        const qint64 w0 = ToSecs(LocalToUtc(FromSecs(localDay + nightStart)));
        const qint64 w1 = ToSecs(LocalToUtc(FromSecs(localDay + nightEnd)));
        const qint64 part = Overlap(start, end, w0, w1);
        if (part > 0 && !found) {
            found = true;
            if (firstNight)
                *firstNight = qMax(start, w0);
        }
        total += part;
    }
    return total;
}

qint64 WeekStart(qint64 utc) {
    return ToSecs(LocalWeekStartUtc(FromSecs(utc)));
}

qint64 NextWeekStart(qint64 weekStart) {
    return WeekStart(weekStart + 7 * kDay + 12 * kHour);
}

} // namespace zsim::detail
