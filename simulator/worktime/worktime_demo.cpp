#include "worktime_demo.h"

#include "worktime_localtime.h"
#include "worktime_timeline.h"

#include <cmath>

namespace zsim {

using namespace detail;

namespace {

// splitmix64: tiny, good enough for demo data, and unlike the standard
// distributions it gives the same numbers with every library version.
class TSplitMix {
public:
    explicit TSplitMix(quint64 seed) : m_state(seed) {}
    quint64 Next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Range(int lo, int hi) { return lo + int(Next() % quint64(hi - lo + 1)); }
    // Minutes in steps of five, as a driver rounds them.
    int Minutes5(int lo, int hi) { return 5 * Range(lo / 5, hi / 5); }
    bool Chance(int percent) { return Range(1, 100) <= percent; }

private:
    quint64 m_state;
};

enum : int { kCodeRest = 2, kCodeAvailability = 3, kCodeWork = 4, kCodeDriving = 5 };

struct TStep {
    int code;
    int minutes;
};

// Limits the planner keeps under, a little inside the regulation's.
constexpr int kDriveStretch = 255; // continuous driving, against 4 h 30
constexpr int kWorkStretch = 320;  // continuous work, against 6 h (a stop may follow)
constexpr int kServiceDay = 650;   // against 12 h
constexpr int kServiceNight = 570; // against 10 h with night work
constexpr int kAmplitude = 750;    // against 13 h
constexpr int kRegularRest = 665;  // 11 h and a margin
constexpr int kReducedRest = 600;  // 10 h, after an extended day
constexpr int kShortRest = 480;    // the deliberate short rest: 8 h

struct TDayPlan {
    int startMinute = 0; // local minutes after midnight of the day's date
    QList<TStep> steps;
    int restBefore = kRegularRest; // least rest since the previous day
};

struct TDayFaults {
    int driving = 0; // target daily driving when extended, 0 for a normal day
    bool longStretch = false;
    int restBefore = kRegularRest;
};

TDayFaults FaultsOf(TDemoProfile profile, int weekday) {
    TDayFaults f;
    if (profile != TDemoProfile::Infractions)
        return f;
    // The extended days are otherwise kept lawful (service within 12 h, a
    // reduced rest after them so that their amplitude fits), so that the
    // week shows the intended infractions rather than a cascade.
    switch (weekday) {
    case Qt::Monday:
        f.driving = 585;
        break;
    case Qt::Tuesday:
        f.driving = 590;
        f.longStretch = true;
        f.restBefore = kReducedRest;
        break;
    case Qt::Wednesday:
        f.driving = 570; // the third extension of the week
        f.restBefore = kReducedRest;
        break;
    case Qt::Thursday:
        f.restBefore = kShortRest;
        break;
    default:
        break;
    }
    return f;
}

int Sum(const QList<TStep>& steps, bool serviceOnly) {
    int total = 0;
    for (const TStep& s : steps) {
        if (!serviceOnly || s.code != kCodeRest)
            total += s.minutes;
    }
    return total;
}

TDayPlan PlanDay(TSplitMix& rng, TDemoProfile profile, int weekday) {
    const TDayFaults faults = FaultsOf(profile, weekday);
    TDayPlan plan;
    plan.restBefore = faults.restBefore;
    const bool night = profile == TDemoProfile::Night;
    const bool extended = faults.driving > 0;
    // An extended day starts after 05:00: no night work, 12 h of service.
    plan.startMinute = night ? rng.Minutes5(1230, 1350) : rng.Minutes5(extended ? 300 : 270, 420);
    // Night work (before 05:00 or after 22:00) brings the daily limit to 10 h;
    // after the short rest the day starts in the night whatever was planned.
    const bool nightWork = night || plan.startMinute < 300 || faults.restBefore == kShortRest;
    const int driving = faults.driving > 0 ? faults.driving : rng.Minutes5(330, 480);
    const int stints = driving <= 400 ? 3 : (driving <= 480 ? 4 : 5);
    const int lunchAt = (stints + 1) / 2;

    // Drives of about equal length; the long stretch puts two drives of
    // 2 h 30 with only a delivery between them: 5 h of continuous driving.
    QList<int> lengths;
    const int fixed = faults.longStretch ? 2 : 0;
    for (int s = 0; s < fixed; ++s)
        lengths.append(150);
    int left = driving - 150 * fixed;
    for (int s = fixed; s < stints; ++s) {
        const int parts = stints - s;
        const int len = parts == 1 ? left : qMax(40, left / parts + 5 * rng.Range(-3, 3));
        lengths.append(len);
        left -= len;
    }

    QList<TStep>& st = plan.steps;
    st.append({kCodeWork, extended ? 15 : rng.Minutes5(15, 25)}); // taking over, checks
    st.append({kCodeWork, extended ? 20 : rng.Minutes5(20, 40)}); // loading
    int contDrive = 0;
    int contWork = st[0].minutes + st[1].minutes;
    for (int s = 0; s < lengths.size(); ++s) {
        const int len = lengths.at(s);
        if (s > 0) {
            // A delivery: unloading, or waiting at the customer's dock.
            const bool waiting = rng.Chance(40);
            const int minutes = extended  ? rng.Minutes5(15, 20)
                                : waiting ? rng.Minutes5(15, 35)
                                          : rng.Minutes5(20, 35);
            const TStep stop{waiting ? kCodeAvailability : kCodeWork, minutes};
            st.append(stop);
            if (!waiting)
                contWork += stop.minutes;
        }
        const bool forced = faults.longStretch && s == 1;
        const bool lunch = s == lunchAt;
        if (!forced &&
            (lunch || contDrive + len > kDriveStretch || contWork + len > kWorkStretch)) {
            st.append({kCodeRest, lunch ? rng.Minutes5(45, 70) : rng.Minutes5(45, 50)});
            contDrive = 0;
            contWork = 0;
        }
        st.append({kCodeDriving, len});
        contDrive += len;
        contWork += len;
    }
    st.append({kCodeWork, extended ? 10 : rng.Minutes5(10, 20)}); // parking, paperwork

    if (!extended) {
        // Keep a lawful day: shorten the last drives until service and
        // amplitude fit.
        const int cap = nightWork ? kServiceNight : kServiceDay;
        int excess = qMax(Sum(st, true) - cap, Sum(st, false) - kAmplitude);
        for (qsizetype k = st.size() - 1; k >= 0 && excess > 0; --k) {
            if (st[k].code != kCodeDriving)
                continue;
            const int cut = qBound(0, st[k].minutes - 30, excess);
            st[k].minutes -= cut;
            excess -= cut;
        }
    }
    return plan;
}

bool IsWorkingDay(QDate day) {
    return day.dayOfWeek() <= 5;
}

class TEmitter {
public:
    explicit TEmitter(const TDemoDriver& d) : m_driver(d), m_id(d.firstId), m_km(d.odometer) {}

    void Emit(int code, qint64 start, qint64 end, TSplitMix* rng = nullptr, bool home = false) {
        TActivity a;
        a.driverNo = m_driver.driverNo;
        a.driverName = m_driver.driverName;
        a.objectNo = m_driver.objectNo;
        a.objectName = m_driver.objectName;
        a.id = m_id++;
        a.start = FromSecs(start);
        a.end = FromSecs(end);
        a.code = code;
        a.startOdometer = m_km;
        const TDemoPlace from = Place();
        if (code == kCodeDriving && rng) {
            const int minutes = int((end - start) / kMinute);
            m_km += int(std::lround(minutes * rng->Range(50, 72) / 60.0));
            m_place = home ? 0 : NextPlace(*rng);
        }
        const TDemoPlace to = Place();
        a.endOdometer = m_km;
        a.startLat = from.latitude;
        a.startLon = from.longitude;
        a.startPlace = from.name;
        a.endLat = to.latitude;
        a.endLon = to.longitude;
        a.endPlace = to.name;
        m_out.append(a);
    }
    QList<TActivity> m_out;

private:
    TDemoPlace Place() const {
        return m_driver.places.isEmpty() ? TDemoPlace() : m_driver.places.at(m_place);
    }
    int NextPlace(TSplitMix& rng) const {
        const int n = int(m_driver.places.size());
        if (n < 2)
            return 0;
        // Any place but the current one.
        return (m_place + rng.Range(1, n - 1)) % n;
    }
    const TDemoDriver& m_driver;
    int m_id;
    int m_km;
    int m_place = 0;
};

} // namespace

QList<TActivity> GenerateDemoActivities(const TDemoDriver& driver, QDate firstDay, int days,
                                        quint64 seed, TDemoProfile profile) {
    TEmitter out(driver);
    qint64 reached = -1; // end of the last service
    for (int k = 0; k < days; ++k) {
        const QDate day = firstDay.addDays(k);
        if (!IsWorkingDay(day))
            continue;
        TSplitMix rng(seed ^ (quint64(day.toJulianDay()) * 0xD1B54A32D192ED03ULL));
        const TDayPlan plan = PlanDay(rng, profile, day.dayOfWeek());
        qint64 t = ToSecs(LocalToUtc(DayNumber(day) + plan.startMinute / 1440.0));
        if (reached >= 0) {
            // The short rest is deliberate: the day starts after it whatever
            // its plan said. The reduced rest after an extended day is what
            // makes its long amplitude lawful, so it is kept reduced too, but
            // the day does not start before 05:00.
            if (plan.restBefore == kShortRest)
                t = reached + Mins(kShortRest);
            else if (plan.restBefore == kReducedRest)
                t = qMax(ToSecs(LocalToUtc(DayNumber(day) + 5 / 24.0)),
                         reached + Mins(kReducedRest));
            else
                t = qMax(t, reached + Mins(plan.restBefore));
            out.Emit(kCodeRest, reached, t);
        }
        int lastDrive = -1;
        for (int s = 0; s < plan.steps.size(); ++s) {
            if (plan.steps.at(s).code == kCodeDriving)
                lastDrive = s;
        }
        for (int s = 0; s < plan.steps.size(); ++s) {
            const qint64 end = t + Mins(plan.steps.at(s).minutes);
            out.Emit(plan.steps.at(s).code, t, end, &rng, s == lastDrive);
            t = end;
        }
        reached = t;
    }
    if (reached >= 0) {
        // Rest up to the end of the last day asked for.
        const qint64 rangeEnd = ToSecs(LocalToUtc(DayNumber(firstDay.addDays(days))));
        if (rangeEnd > reached)
            out.Emit(kCodeRest, reached, rangeEnd);
    }
    return out.m_out;
}

} // namespace zsim
