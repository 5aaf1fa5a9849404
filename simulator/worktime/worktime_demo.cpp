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
constexpr int kDriveStretch = 240; // continuous driving, against 4 h 30: the break
                                   // comes before the 4 h warning
constexpr int kWorkStretch = 320;  // continuous work, against 6 h (a stop may follow)
constexpr int kServiceDay = 650;   // against 12 h
constexpr int kServiceNight = 570; // against 10 h with night work
constexpr int kAmplitude = 750;    // against 13 h
constexpr int kRegularRest = 665;  // 11 h and a margin
constexpr int kReducedRest = 600;  // 10 h, after a long day
constexpr int kShortRest = 480;    // the deliberate short rest: 8 h

struct TDayPlan {
    int startMinute = 0; // local minutes after midnight of the day's date
    QList<TStep> steps;
    int restBefore = kRegularRest; // least rest since the previous day
};

// What a day is to be: when it starts, how much it drives and, for the
// drivers who break rules, how.
struct TDayShape {
    int startLo = 270; // local minutes after midnight, in steps of five
    int startHi = 420;
    int drivingLo = 330;
    int drivingHi = 480;
    bool night = false;
    bool extended = false;     // a planned extended day: tight, fixed work steps
    bool longHaul = false;     // few deliveries, short stops
    int stretch = 0;           // the first two drives without a break between them
    bool stretchWorks = false; // the stops around them are unloadings: work
    int restBefore = kRegularRest;
    int service = 0;   // waiting at the last customer's dock brings the service to this
    int amplitude = 0; // a longer midday break brings the amplitude to this
};

TDayShape ShapeOf(TDemoProfile profile, int weekday) {
    TDayShape d;
    auto extend = [&d](int driving) {
        d.drivingLo = d.drivingHi = driving;
        d.extended = true;
        d.startLo = 300; // after 05:00: no night work, 12 h of service
    };
    switch (profile) {
    case TDemoProfile::Day:
        break;
    case TDemoProfile::Night:
        d.night = true;
        d.startLo = 1230;
        d.startHi = 1350;
        break;
    case TDemoProfile::Infractions:
        // The extended days are otherwise kept lawful (service within 12 h,
        // a reduced rest after them so that their amplitude fits), so that
        // the week shows the intended infractions rather than a cascade.
        switch (weekday) {
        case Qt::Monday:
            extend(585);
            break;
        case Qt::Tuesday:
            extend(590);
            d.stretch = 300;
            d.stretchWorks = true;
            d.restBefore = kReducedRest;
            break;
        case Qt::Wednesday:
            extend(570); // the third extension of the week
            d.restBefore = kReducedRest;
            break;
        case Qt::Thursday:
            d.restBefore = kShortRest;
            break;
        default:
            break;
        }
        break;
    case TDemoProfile::SixDays:
        d.longHaul = true;
        d.startLo = 300;
        d.startHi = 390;
        d.drivingLo = 495;
        d.drivingHi = 530;
        break;
    case TDemoProfile::LongDays:
        d.longHaul = true;
        d.startLo = 330;
        d.startHi = 360;
        d.drivingLo = 450;
        d.drivingHi = 500;
        // Every rest of the week but the weekend's is short of 11 h within
        // its day: the day starts again ten hours after the last one ended.
        d.restBefore = weekday == Qt::Monday ? kRegularRest : kReducedRest;
        if (weekday == Qt::Monday) {
            d.drivingLo = 480;
            d.drivingHi = 520;
            d.service = 740;   // 12 h 20
            d.amplitude = 840; // 14 h
        } else if (weekday == Qt::Friday) {
            d.service = 670;   // 11 h 10
            d.amplitude = 910; // 15 h 10
        } else {
            d.service = 690;   // 11 h 30
            d.amplitude = 810; // 13 h 30
        }
        break;
    }
    return d;
}

int Sum(const QList<TStep>& steps, bool serviceOnly) {
    int total = 0;
    for (const TStep& s : steps) {
        if (!serviceOnly || s.code != kCodeRest)
            total += s.minutes;
    }
    return total;
}

TDayPlan PlanDay(TSplitMix& rng, const TDayShape& shape) {
    TDayPlan plan;
    plan.restBefore = shape.restBefore;
    const bool extended = shape.extended;
    plan.startMinute = rng.Minutes5(shape.startLo, shape.startHi);
    // Night work (before 05:00 or after 22:00) brings the daily limit to 10 h;
    // after the short rest the day starts in the night whatever was planned.
    const bool nightWork = shape.night || plan.startMinute < 300 || shape.restBefore == kShortRest;
    const int driving = rng.Minutes5(shape.drivingLo, shape.drivingHi);
    const int stints = driving <= 400 ? 3 : (driving <= 480 ? 4 : 5);
    const int lunchAt = (stints + 1) / 2;

    // Drives of about equal length; a stretch puts its two drives first,
    // with only a delivery between them.
    QList<int> lengths;
    const int fixed = shape.stretch > 0 ? 2 : 0;
    if (fixed) {
        const int first = 5 * (shape.stretch / 10);
        lengths << first << shape.stretch - first;
    }
    int left = driving - shape.stretch;
    for (int s = fixed; s < stints; ++s) {
        const int parts = stints - s;
        const int len = parts == 1 ? left : qMax(40, left / parts + 5 * rng.Range(-3, 3));
        lengths.append(len);
        left -= len;
    }

    const bool tight = extended || shape.longHaul;
    QList<TStep>& st = plan.steps;
    st.append({kCodeWork, tight ? 15 : rng.Minutes5(15, 25)}); // taking over, checks
    st.append({kCodeWork, tight ? 20 : rng.Minutes5(20, 40)}); // loading
    int contDrive = 0;
    int contWork = st[0].minutes + st[1].minutes;
    qsizetype lunchStep = -1;
    for (int s = 0; s < lengths.size(); ++s) {
        const int len = lengths.at(s);
        if (s > 0) {
            // A delivery: unloading, or waiting at the customer's dock.
            bool waiting = rng.Chance(40);
            if (fixed && s <= 2)
                // Around a stretch: unloadings when it is to take the work
                // past 6 h as well, otherwise a wait after it so that the
                // long drive stays the only fault.
                waiting = !shape.stretchWorks && s == 2;
            const int minutes = extended         ? rng.Minutes5(15, 20)
                                : shape.longHaul ? rng.Minutes5(10, 15)
                                : waiting        ? rng.Minutes5(15, 35)
                                                 : rng.Minutes5(20, 35);
            const TStep stop{waiting ? kCodeAvailability : kCodeWork, minutes};
            st.append(stop);
            if (!waiting)
                contWork += stop.minutes;
        }
        const bool forced = fixed && s == 1;
        const bool lunch = s == lunchAt;
        if (!forced &&
            (lunch || contDrive + len > kDriveStretch || contWork + len > kWorkStretch)) {
            const int minutes = !lunch           ? rng.Minutes5(45, 50)
                                : shape.longHaul ? rng.Minutes5(45, 60)
                                                 : rng.Minutes5(45, 70);
            if (lunch)
                lunchStep = st.size();
            st.append({kCodeRest, minutes});
            contDrive = 0;
            contWork = 0;
        }
        st.append({kCodeDriving, len});
        contDrive += len;
        contWork += len;
    }
    st.append({kCodeWork, tight ? 10 : rng.Minutes5(10, 20)}); // parking, paperwork

    if (shape.service > 0) {
        // The wait at the last customer's dock before driving home.
        const int wait = shape.service - Sum(st, true);
        qsizetype lastDrive = st.size() - 1;
        while (lastDrive > 0 && st[lastDrive].code != kCodeDriving)
            --lastDrive;
        if (wait > 0)
            st.insert(lastDrive, {kCodeAvailability, wait});
    }
    if (shape.amplitude > 0 && lunchStep >= 0) {
        const int others = Sum(st, false) - st[lunchStep].minutes;
        st[lunchStep].minutes = qMax(45, shape.amplitude - others);
    }
    if (!extended && shape.service == 0 && shape.amplitude == 0) {
        // Keep a lawful day: shorten the last drives until service and
        // amplitude fit; a planned stretch stays whole.
        const int cap = nightWork ? kServiceNight : kServiceDay;
        int excess = qMax(Sum(st, true) - cap, Sum(st, false) - kAmplitude);
        int drivesLeft = int(lengths.size());
        for (qsizetype k = st.size() - 1; k >= 0 && excess > 0; --k) {
            if (st[k].code != kCodeDriving || drivesLeft-- <= fixed)
                continue;
            const int cut = qBound(0, st[k].minutes - 30, excess);
            st[k].minutes -= cut;
            excess -= cut;
        }
    }
    return plan;
}

bool IsWorkingDay(QDate day, TDemoProfile profile) {
    return day.dayOfWeek() <= (profile == TDemoProfile::SixDays ? 6 : 5);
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
        if (!IsWorkingDay(day, profile))
            continue;
        TSplitMix rng(seed ^ (quint64(day.toJulianDay()) * 0xD1B54A32D192ED03ULL));
        TDayShape shape = ShapeOf(profile, day.dayOfWeek());
        if (driver.stretchMinutes > 0 && day == driver.stretchDay &&
            (profile == TDemoProfile::Day || profile == TDemoProfile::Night)) {
            shape.stretch = driver.stretchMinutes;
            shape.drivingLo = qMax(shape.drivingLo, driver.stretchMinutes + 90);
            shape.drivingHi = qMax(shape.drivingHi, shape.drivingLo);
        }
        const TDayPlan plan = PlanDay(rng, shape);
        qint64 t = ToSecs(LocalToUtc(DayNumber(day) + plan.startMinute / 1440.0));
        if (reached >= 0) {
            // The short rest is deliberate: the day starts after it whatever
            // its plan said. The reduced rest after a long day is what makes
            // its amplitude lawful, so it is kept reduced too, but the day
            // does not start before 05:00.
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
