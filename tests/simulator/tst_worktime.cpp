// The simulator's working-time computations: French local time, the driver's
// totals, the infractions to the driving- and working-time rules and the demo
// activity generator.
//
// Activities are written as short scripts of local-time steps, "D150 R45 W30"
// (drive 150 min, rest 45, work 30), so that every expected figure can be
// checked by hand against the script.

#include "worktime_demo.h"
#include "worktime_infractions.h"
#include "worktime_localtime.h"
#include "worktime_totals.h"

#include <QtTest>

using namespace zsim;

namespace {

int Minutes(double days) {
    return qRound(days * 1440);
}

// A local date and time "yyyy-MM-dd HH:mm" as a UTC date-time.
TDateTime Utc(const QString& local) {
    const QDateTime dt = QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
    // DayNumber gives the local day and the milliseconds are added as a fraction of 86400000.
    // LocalToUtc then removes the French offset, so "2024-01-15 12:00" yields 11:00 UTC, as
    // localToUtc checks.
    return LocalToUtc(DayNumber(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0);
}

// Local clock time of a UTC date-time, to the minute.
QTime LocalClock(TDateTime utc) {
    // A zero date-time stands for an unset instant, such as the night start of a day with no night
    // hours. It maps to a null QTime, so data rows can expect QTime().
    if (utc == 0)
        return QTime();
    const double local = UtcToLocal(utc);
    // The part after floor is the time of day. The modulo turns a value that rounds up to 1440
    // just before midnight into 00:00 rather than an invalid 24:00.
    const int minutes = qRound((local - std::floor(local)) * 1440) % 1440;
    return QTime(minutes / 60, minutes % 60);
}

// One driver's activities built from a script. Tokens: a letter and minutes,
// D driving, W work, A availability, R rest, N no card; a drive may carry its
// distance, "D135:150" for 150 km; "@yyyy-MM-ddTHH:mm" rests until that local
// time.
class TStrip {
public:
    // The strip starts at the UTC form of the local start. Every later time is a whole-minute
    // offset from it, so consecutive activities abut exactly.
    explicit TStrip(const QString& localStart) : m_base(Utc(localStart)) {}

    TStrip& Run(const QString& script) {
        // Empty parts are skipped, so scripts glued together with extra spaces, as
        // weekCounters_data builds them, still parse.
        for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
            if (token.startsWith(u'@')) {
                // The T is replaced by a space to fit the "yyyy-MM-dd HH:mm" format that Utc
                // reads.
                const TDateTime until = Utc(token.mid(1).replace(u'T', u' '));
                // The gap up to that time becomes one rest, with code 2 like R, rounded to whole
                // minutes. For example, "@2024-02-01T06:00" after a service ending at 09:00 on the
                // 31st adds 1260 minutes.
                Add(2, qRound((until - Now()) * 1440), 0);
                continue;
            }
            const QStringList parts = token.mid(1).split(u':');
            // The distance is optional and may be negative: "D30:-20" lowers the odometer by 20.
            const int km = parts.size() > 1 ? parts.at(1).toInt() : 0;
            // The letter's index plus one is the activity code: N 1, R 2, A 3, W 4, D 5. An
            // unknown letter has index -1 and so gives 0.
            const int code = QStringLiteral("NRAWD").indexOf(token.at(0)) + 1;
            bool ok = false;
            const int minutes = parts.at(0).toInt(&ok);
            // A bad step stops the whole test run through qFatal, so no row runs on a wrongly
            // built strip.
            if (code <= 0 || !ok)
                qFatal("bad script step %s", qPrintable(token));
            Add(code, minutes, km);
        }
        return *this;
    }

    // The current end of the strip in UTC, where the next step or an '@' gap begins.
    TDateTime Now() const { return m_base + m_minutes / 1440.0; }

    // Filled in script order. Tests may edit entries afterwards, as runningActivityLastsUntilNow
    // does when it clears an end.
    QList<TActivity> activities;

private:
    // Every step gets the fixed driver D42, Martin Paul, vehicle V7 and the next id counting from
    // 1. Start and end are read from Now before and after the minutes are added, and the odometer
    // pair is read before and after the km are added.
    void Add(int code, int minutes, int km) {
        TActivity a;
        a.driverNo = QStringLiteral("D42");
        a.driverName = QStringLiteral("Martin Paul");
        a.objectNo = QStringLiteral("V7");
        a.id = int(activities.size()) + 1;
        a.code = code;
        a.start = Now();
        m_minutes += minutes;
        a.end = Now();
        a.startOdometer = m_km;
        m_km += km;
        a.endOdometer = m_km;
        activities.append(a);
    }

    // m_minutes accumulates every step since m_base. m_km is the running odometer, which starts at
    // 1000 km.
    TDateTime m_base;
    int m_minutes = 0;
    int m_km = 1000;
};

// A lawful working day with the given driving: stints of 2 h 30 at most
// separated by 45 min breaks, a quarter of an hour of work at each end.
QString DrivingDay(int driving) {
    // For example, 400 gives "W15 D150 R45 D150 R45 D100 W15", and 0 gives only the two W15.
    QStringList steps{QStringLiteral("W15")};
    for (int left = driving; left > 0; left -= 150) {
        // Breaks go only between stints, never before the first one.
        if (left < driving)
            steps << QStringLiteral("R45");
        steps << QStringLiteral("D%1").arg(qMin(left, 150));
    }
    steps << QStringLiteral("W15");
    return steps.join(u' ');
}

// Days of the given driving, each followed by a regular daily rest.
QString DrivingDays(const QList<int>& drivings) {
    QStringList days;
    for (int d : drivings)
        days << DrivingDay(d) << QStringLiteral("R660");
    return days.join(u' ');
}

const TDemoDriver& DemoDriver() {
    // Built once on first use and shared by every demo test. Its firstId, odometer and first place
    // are the values generatedActivitiesChain expects at the head of a generated list.
    static const TDemoDriver driver = [] {
        TDemoDriver d;
        d.driverNo = QStringLiteral("0042");
        d.driverName = QStringLiteral("Durand Luc");
        d.objectNo = QStringLiteral("AB-123-CD");
        d.objectName = QStringLiteral("Porteur 19 t");
        d.firstId = 500;
        d.odometer = 250000;
        d.places = {{QStringLiteral("Dépôt Rungis"), 48.7470, 2.3510},
                    {QStringLiteral("Orléans"), 47.9030, 1.9093},
                    {QStringLiteral("Reims"), 49.2583, 4.0317},
                    {QStringLiteral("Rouen"), 49.4432, 1.0999}};
        return d;
    }();
    return driver;
}

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name, and QFETCH and QTEST read the
// row's columns by name.
class Tst_worktime : public QObject {
    Q_OBJECT
private slots:
    void utcToLocal_data();
    void utcToLocal();
    void localToUtc_data();
    void localToUtc();
    void parseRegulation_data();
    void parseRegulation();

    void totalsOfAHandCheckedDay();
    void nightHours_data();
    void nightHours();
    void currentPeriods_data();
    void currentPeriods();
    void mileageIsSharedAcrossThePeriodEdge();
    void runningActivityLastsUntilNow();
    void serviceOfCurrentWeekAndMonth();
    void weekCounters_data();
    void weekCounters();

    void infractionThresholds_data();
    void infractionThresholds();
    void dailyRestIsJudgedWithinItsDay_data();
    void dailyRestIsJudgedWithinItsDay();
    void runningRestIsNotJudgedYet_data();
    void runningRestIsNotJudgedYet();
    void infractionsKeepToThePeriod();
    void infractionRecordDescribesTheDriver();

    void generatorIsDeterministic();
    void generatedActivitiesChain_data();
    void generatedActivitiesChain();
    void lawfulProfilesRaiseNoInfraction_data();
    void lawfulProfilesRaiseNoInfraction();
    void infractionProfilesRaiseTheirInfractions_data();
    void infractionProfilesRaiseTheirInfractions();
    void demoProfilesRaiseEveryInfraction();
    void stretchDayIsTheOnlyLongDrive();
};

// ---------------------------------------------------------------------------
// Local time

void Tst_worktime::utcToLocal_data() {
    QTest::addColumn<QString>("utc");
    // The expected offset of local time from UTC, in hours, for the UTC instant in the first
    // column.
    QTest::addColumn<int>("offset");
    QTest::newRow("winter") << "2024-01-15 12:00" << 1;
    QTest::newRow("summer") << "2024-07-15 12:00" << 2;
    // 31 March 2024 is itself the last Sunday; in 2029 it is the 25th.
    QTest::newRow("minute before March switch") << "2024-03-30 23:59" << 1;
    QTest::newRow("March switch day 00:00") << "2024-03-31 00:00" << 2;
    QTest::newRow("minute before March switch, 2029") << "2029-03-24 23:59" << 1;
    QTest::newRow("March switch day 00:00, 2029") << "2029-03-25 00:00" << 2;
    // As in March, the offset changes at 00:00 UTC of the last Sunday, and the minute before keeps
    // the old offset.
    QTest::newRow("minute before October switch") << "2024-10-26 23:59" << 2;
    QTest::newRow("October switch day 00:00") << "2024-10-27 00:00" << 1;
    QTest::newRow("October 31st as last Sunday") << "2021-10-31 00:00" << 1;
    QTest::newRow("day before it") << "2021-10-30 23:59" << 2;
}

void Tst_worktime::utcToLocal() {
    QFETCH(QString, utc);
    QFETCH(int, offset);
    const QDateTime dt = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm"));
    // The string is already UTC, so it is turned into a date-time directly rather than through
    // Utc, which would treat it as local.
    const TDateTime t = DayNumber(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    QCOMPARE(LocalOffsetHours(t), offset);
    // The offset in hours and the shift that UtcToLocal applies must agree: 60 minutes in winter,
    // 120 in summer.
    QCOMPARE(Minutes(UtcToLocal(t) - t), offset * 60);
}

void Tst_worktime::localToUtc_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("utc");
    QTest::newRow("winter") << "2024-01-15 12:00"
                            << "2024-01-15 11:00";
    QTest::newRow("minute before March switch") << "2024-03-30 23:59"
                                                << "2024-03-30 22:59";
    // Here the offset is chosen by the local date: local midnight of 31 March already takes UTC+2,
    // which gives 22:00 on the day before.
    QTest::newRow("March switch day 00:00") << "2024-03-31 00:00"
                                            << "2024-03-30 22:00";
    QTest::newRow("minute before October switch") << "2024-10-26 23:59"
                                                  << "2024-10-26 21:59";
    QTest::newRow("October switch day 00:00") << "2024-10-27 00:00"
                                              << "2024-10-26 23:00";
}

void Tst_worktime::localToUtc() {
    QFETCH(QString, local);
    QFETCH(QString, utc);
    const QDateTime dt = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm"));
    const TDateTime expected = DayNumber(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    // The comparison is in whole minutes, so floating error in day fractions does not fail the
    // row.
    QCOMPARE(Minutes(Utc(local) - expected), 0);
}

void Tst_worktime::parseRegulation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cc");
    QTest::addColumn<int>("tc");
    QTest::addColumn<int>("cj2");
    QTest::addColumn<int>("rr");
    QTest::addColumn<int>("ch");
    // Empty text gives the defaults: 270 minutes of continuous driving, 360 of continuous work,
    // 540 of daily driving, 540 of reduced rest and 3360 of weekly driving.
    QTest::newRow("empty text keeps the defaults") << "" << 270 << 360 << 540 << 540 << 3360;
    // The text has no rr element, so the reduced rest keeps its default 540. ARR is a different
    // key.
    QTest::newRow("text of the settings dialogue")
        << "CC=240;P1=45;P2=15;P3=30;TC=330;CJ1=600;CJ2=570;TJ=720;TJN=600;ARJ=780;ARR=900;"
           "CH=2880"
        << 240 << 330 << 570 << 540 << 2880;
    // CC= and TC=abc keep their defaults, garbage and =5 are ignored, and the lowercase rr=600 is
    // taken, so only CJ2 and rr change.
    QTest::newRow("damaged elements are skipped")
        << "CC=;TC=abc;garbage;=5;CJ2=500;rr=600;;" << 270 << 360 << 500 << 600 << 3360;
}

void Tst_worktime::parseRegulation() {
    QFETCH(QString, text);
    const TRegulation r = ParseRegulation(text);
    QTEST(r.maxContinuousDriving, "cc");
    QTEST(r.maxContinuousWork, "tc");
    QTEST(r.dailyDriving, "cj2");
    QTEST(r.reducedDailyRest, "rr");
    QTEST(r.weeklyDriving, "ch");
}

// ---------------------------------------------------------------------------
// Totals

// Tuesday 9 January 2024 (UTC+1), service 06:00-17:30:
//   06:00 work 30, 06:30 drive 2h15 (150 km), 08:45 availability 30,
//   09:15 drive 1h45 (120 km), 11:00 rest 1h, 12:00 drive 2h30 (150 km),
//   14:30 work 30, 15:00 drive 2h (130 km), 17:00 work 30, 17:30 rest.
const QString kDayScript =
    QStringLiteral("R360 W30 D135:150 A30 D105:120 R60 D150:150 W30 D120:130 W30 R750");

void Tst_worktime::totalsOfAHandCheckedDay() {
    // The strip starts at local midnight, so the leading R360 puts the start of service at 06:00.
    TStrip s(QStringLiteral("2024-01-09 00:00"));
    s.Run(kDayScript);
    // The period is local 9 January. Now is 12:00 the next day, after the strip ends at 06:00 on
    // the 10th.
    const TTotalWorkingTime t = ComputeTotals(s.activities, Utc("2024-01-09 00:00"),
                                              Utc("2024-01-10 00:00"), Utc("2024-01-10 12:00"));
    QCOMPARE(t.driverNo, QStringLiteral("D42"));
    // Driving is 135 + 105 + 150 + 120 = 510 minutes, and work is the three W30, 90 minutes.
    QCOMPARE(Minutes(t.driving), 510);
    QCOMPARE(Minutes(t.working), 90);
    QCOMPARE(Minutes(t.standBy), 30);
    // 00:00-06:00, the lunch hour and 17:30-24:00.
    QCOMPARE(Minutes(t.pause), 360 + 60 + 390);
    // The odometers give 150 + 120 + 150 + 130 = 550 km, reported as 550000.
    QCOMPARE(t.mileage, 550000);
    QCOMPARE(LocalClock(t.startTime), QTime(6, 0));
    QCOMPARE(LocalClock(t.endTime), QTime(17, 30));
    // Service runs from the end of the first rest to the start of the last one, 06:00 to 17:30.
    QCOMPARE(Minutes(t.endTime - t.startTime), 11 * 60 + 30);
    // Nothing falls between 22:00 and 05:00, so every night total is zero and the night start
    // stays 0.
    QCOMPARE(Minutes(t.drivingNight + t.workingNight + t.standByNight), 0);
    QCOMPARE(t.nightStartTime, 0.0);
}

void Tst_worktime::nightHours_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("drivingNight");
    QTest::addColumn<int>("workingNight");
    QTest::addColumn<int>("standByNight");
    QTest::addColumn<QTime>("nightStart");
    // The night runs from 22:00 to 05:00 local.
    QTest::newRow("04:00 start in winter") << "2024-01-09 04:00"
                                           << "W30 D90 A30" << 30 << 30 << 0 << QTime(4, 0);
    // W30 from 04:00 and the first 30 minutes of D90 lie before 05:00, giving 30 minutes of night
    // driving and 30 of night work. Summer time must not move the night's bounds.
    QTest::newRow("04:00 start in summer") << "2024-07-09 04:00"
                                           << "W30 D90 A30" << 30 << 30 << 0 << QTime(4, 0);
    // D180 runs from 18:00 to 21:00 and A60 to 22:00, both outside the night. W60 and D60 then run
    // until midnight, giving 60 each and a night start of 22:00.
    QTest::newRow("evening until midnight") << "2024-01-09 18:00"
                                            << "D180 A60 W60 D60" << 60 << 60 << 0 << QTime(22, 0);
    QTest::newRow("evening until midnight in summer")
        << "2024-07-09 18:00"
        << "D180 A60 W60 D60" << 60 << 60 << 0 << QTime(22, 0);
    // A45 from 04:30 gives 30 night minutes of availability.
    QTest::newRow("availability at 04:30") << "2024-01-09 04:30"
                                           << "A45 D60" << 0 << 0 << 30 << QTime(4, 30);
    // Starting exactly at 05:00 leaves no night, so the night start is 0 and reads as a null
    // QTime.
    QTest::newRow("day service") << "2024-01-09 05:00"
                                 << "W60 D600" << 0 << 0 << 0 << QTime();
}

void Tst_worktime::nightHours() {
    QFETCH(QString, start);
    QFETCH(QString, script);
    TStrip s(start);
    s.Run(script);
    // The period is the local day of the start, and now is a day after the strip ends, so no
    // activity is still running.
    const TDateTime day = Utc(start.left(10) + QStringLiteral(" 00:00"));
    const TTotalWorkingTime t = ComputeTotals(s.activities, day, day + 1, s.Now() + 1);
    QTEST(Minutes(t.drivingNight), "drivingNight");
    QTEST(Minutes(t.workingNight), "workingNight");
    QTEST(Minutes(t.standByNight), "standByNight");
    QTEST(LocalClock(t.nightStartTime), "nightStart");
}

void Tst_worktime::currentPeriods_data() {
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("drivingPeriod");
    QTest::addColumn<QTime>("drivingStart");
    QTest::addColumn<int>("workingPeriod");
    // At 10:00 the drive begun at 09:15 has run 45 minutes. The driving period counts 135 + 45
    // from 06:30, and the working period adds the first W30 from 06:00. The A30 between the drives
    // counts in neither.
    QTest::addColumn<QTime>("workStart");
    // The day of totalsOfAHandCheckedDay, seen at several moments.
    QTest::newRow("10:00, second drive")
        << "2024-01-09 10:00" << 135 + 45 << QTime(6, 30) << 30 + 135 + 45 << QTime(6, 0);
    // 30 minutes of rest end a work period but not yet a driving period.
    QTest::newRow("11:30, half an hour into lunch")
        << "2024-01-09 11:30" << 240 << QTime(6, 30) << 0 << QTime();
    // At 16:00 the driving period is the 150 from 12:00 plus 60 of the drive begun at 15:00. The
    // working period adds the W30 between them: 150 + 30 + 60.
    QTest::newRow("16:00, afternoon")
        << "2024-01-09 16:00" << 150 + 60 << QTime(12, 0) << 150 + 30 + 60 << QTime(12, 0);
    // One hour of rest since 17:30 has ended both periods, so both are 0 and their starts read as
    // null.
    QTest::newRow("18:30, service over") << "2024-01-09 18:30" << 0 << QTime() << 0 << QTime();
}

void Tst_worktime::currentPeriods() {
    QFETCH(QString, now);
    TStrip s(QStringLiteral("2024-01-09 00:00"));
    s.Run(kDayScript);
    // Whatever the period asked: here the day before.
    const TTotalWorkingTime t =
        ComputeTotals(s.activities, Utc("2024-01-08 00:00"), Utc("2024-01-09 00:00"), Utc(now));
    QTEST(Minutes(t.drivingPeriod), "drivingPeriod");
    QTEST(LocalClock(t.lastDrivingStartTime), "drivingStart");
    QTEST(Minutes(t.workingPeriod), "workingPeriod");
    QTEST(LocalClock(t.lastWorkStartTime), "workStart");
}

void Tst_worktime::mileageIsSharedAcrossThePeriodEdge() {
    // 120 km from 23:00 to 01:00, then a falling odometer that is no distance.
    TStrip s(QStringLiteral("2024-01-09 23:00"));
    // D120 spans midnight, and its 120 km are shared by time, 60 km on each side. The falling
    // odometer adds nothing to the 10th.
    s.Run(QStringLiteral("D120:120 W30 D30:-20"));
    const TDateTime now = s.Now() + 1;
    QCOMPARE(
        ComputeTotals(s.activities, Utc("2024-01-09 00:00"), Utc("2024-01-10 00:00"), now).mileage,
        60000);
    QCOMPARE(
        ComputeTotals(s.activities, Utc("2024-01-10 00:00"), Utc("2024-01-11 00:00"), now).mileage,
        60000);
}

void Tst_worktime::runningActivityLastsUntilNow() {
    TStrip s(QStringLiteral("2024-01-09 00:00"));
    // R600 reaches 10:00 and the drive starts there. The one minute given to it is overridden once
    // its end is cleared.
    s.Run(QStringLiteral("R600 D1"));
    s.activities.last().end = 0; // still driving
    const TTotalWorkingTime t = ComputeTotals(s.activities, Utc("2024-01-09 00:00"),
                                              Utc("2024-01-10 00:00"), Utc("2024-01-09 12:00"));
    // The running drive is counted up to now, 10:00 to 12:00, which is 120 minutes, both in the
    // day's driving and in the current driving period.
    QCOMPARE(Minutes(t.driving), 120);
    QCOMPARE(Minutes(t.drivingPeriod), 120);
    QCOMPARE(LocalClock(t.endTime), QTime(12, 0));
}

void Tst_worktime::serviceOfCurrentWeekAndMonth() {
    // Wednesday 31 January, Thursday 1 and Monday 5 February, 3 h each.
    TStrip s(QStringLiteral("2024-01-31 06:00"));
    s.Run(QStringLiteral("W60 D120 @2024-02-01T06:00 W60 D120 @2024-02-05T06:00 W60 D120"));
    const TTotalWorkingTime t = ComputeTotals(s.activities, Utc("2024-01-31 00:00"),
                                              Utc("2024-02-01 00:00"), Utc("2024-02-06 10:00"));
    // Only the drive of 31 January lies in the period. The month and week totals follow now, 6
    // February: two services of 180 minutes in February, and only Monday's in the current week.
    QCOMPARE(Minutes(t.driving), 120);
    QCOMPARE(Minutes(t.serviceCurrentMonth), 360);
    QCOMPARE(Minutes(t.serviceCurrentWeek), 180);
}

void Tst_worktime::weekCounters_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("nb10h");
    // In the first row, the days with 541 and 600 minutes of driving exceed 9 h, so there are two
    // extended days. R600 and R540 are under 11 h, so there are two reduced rests, while R660 is
    // regular.
    QTest::addColumn<int>("nbReduced");
    // From Monday 8 January 06:00.
    QTest::newRow("two extended drivings, two reduced rests")
        << DrivingDay(541) + " R600 " + DrivingDay(480) + " R660 " + DrivingDay(600) + " R540 " +
               DrivingDay(300)
        << "2024-01-11 12:00" << 2 << 2;
    // The 541-minute day and its reduced rest fall in the week of 8 January, and now is in the
    // following week.
    QTest::newRow("last week's do not count")
        << DrivingDay(541) + " R600 W60 @2024-01-15T06:00 " + DrivingDay(480) << "2024-01-15 18:00"
        << 0 << 0;
    // W240 from 06:00, a 3 h break, W240 to 17:00, then 9 h of rest to 02:00.
    QTest::newRow("3 h then 9 h is a split regular rest") << "W240 R180 W240 R540 W60"
                                                          << "2024-01-09 06:00" << 0 << 0;
    // A first piece of 2 h 55 is too short to split the rest, so the 9 h counts as a reduced rest.
    QTest::newRow("2 h 55 then 9 h is a reduced rest") << "W240 R175 W240 R540 W60"
                                                       << "2024-01-09 06:00" << 0 << 1;
    // W480 ends at 14:00, and the 10 h of rest runs exactly up to now, 00:00.
    QTest::newRow("a reduced rest still running is not counted") << "W480 R600"
                                                                 << "2024-01-09 00:00" << 0 << 0;
}

void Tst_worktime::weekCounters() {
    QFETCH(QString, script);
    QFETCH(QString, now);
    TStrip s(QStringLiteral("2024-01-08 06:00"));
    s.Run(script);
    const TDateTime at = Utc(now);
    // The period is the day before now, while the week counters depend on the week that holds now.
    const TTotalWorkingTime t = ComputeTotals(s.activities, at - 1, at, at);
    QTEST(t.nb10hWeek, "nb10h");
    QTEST(t.nbShortedNightWeek, "nbReduced");
}

// ---------------------------------------------------------------------------
// Infractions

void Tst_worktime::infractionThresholds_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<double>("value"); // minutes, or a count for type 5
    QTest::addColumn<double>("ref");

    // Rows start on Monday 8 January at 06:00 unless they give their own start.
    const QString monday = QStringLiteral("2024-01-08 06:00");
    // A row expects an alert exactly when its value or its reference is non-zero, so every row
    // that expects one must pass them.
    auto row = [&](const char* name, const QString& script, int type, double value = 0,
                   double ref = 0, const QString& start = QString()) {
        QTest::newRow(name) << (start.isEmpty() ? monday : start) << script << type
                            << (value != 0 || ref != 0) << value << ref;
    };

    // 270 minutes is the limit itself and passes; 271 is reported as 271 against 270.
    row("continuous driving 4h30", "D270 R660", itContinuousDriving);
    row("continuous driving 4h31", "D271 R660", itContinuousDriving, 271, 270);
    // A 44-minute break resets nothing, so 150 + 121 count as one stretch of driving.
    row("break of 44 min", "D150 R44 D121 R660", itContinuousDriving, 271, 270);
    row("break of 45 min", "D150 R45 D150 R660", itContinuousDriving);
    // 200 + 71: work between the drives does not interrupt driving.
    row("work is no break", "D200 W60 D71 R660", itContinuousDriving, 271, 270);
    // A 15 followed by a 30 is a lawful split break. In the reverse order the pieces do not count,
    // so 120 + 120 + 31 = 271 is reported.
    row("split break 15 then 30", "D120 R15 D120 R30 D120 R660", itContinuousDriving);
    row("split break 30 then 15", "D120 R30 D120 R15 D31 R660", itContinuousDriving, 271, 270);

    // Six hours of work without a break is the limit, and 361 minutes exceeds it.
    row("continuous work 6h", "W360 R660", itContinuousWork);
    row("continuous work 6h01", "W361 R660", itContinuousWork, 361, 360);
    // 29 minutes is under the 30 needed, so 180 + 181 minutes of work run without a break.
    row("work break of 29 min", "W180 R29 W181 R660", itContinuousWork, 361, 360);
    row("work break in two quarters", "W200 R15 W100 R15 W200 R660", itContinuousWork);
    // The 14-minute piece counts for nothing and the 16 alone is not enough, so all 500 minutes of
    // work count as one stretch.
    row("work break pieces under 15 min", "W200 R14 W100 R16 W200 R660", itContinuousWork, 500,
        360);
    // Up to 9 h of work, a 30-minute break is enough; one minute more requires 45.
    row("9h of work, 30 min of breaks", "W270 R30 W270 R660", itContinuousWork);
    // Measured: the breaks taken; reference: the breaks due.
    row("9h01 of work, 30 min of breaks", "W270 R30 W271 R660", itContinuousWork, 30, 45);
    // Only the 35-minute break counts, because the 14 is under 15 minutes.
    row("9h01 of work, breaks under 15 min", "W180 R14 W180 R35 W181 R660", itContinuousWork, 35,
        45);

    // DrivingDays keeps every other rule, so only daily driving is judged. 600 is allowed on an
    // extended day, and 601 is over it.
    row("daily driving 10h", DrivingDays({600}), itDailyDriving);
    row("daily driving 10h01", DrivingDays({601}), itDailyDriving, 601, 600);
    // Each 541 exceeds 540 and uses an extension. Two extended days in the week pass, and a third
    // is reported against 540.
    row("two extended drivings", DrivingDays({541, 541, 540}), itDailyDriving);
    row("third extended driving", DrivingDays({541, 541, 541}), itDailyDriving, 541, 540);

    // Three stretches of 240 minutes of availability make 720 minutes of service, without the
    // breaks; 721 is over.
    row("service 12h", "A240 R30 A240 R30 A240 R660", itDailyService);
    row("service 12h01", "A240 R30 A240 R30 A241 R660", itDailyService, 721, 720);
    // Starting at 04:00 makes this a night service, whose limit is 600: 3 × 200 passes and 601
    // does not.
    row("night service 10h", "A200 R30 A200 R30 A200 R660", itDailyService, 0, 0,
        "2024-01-08 04:00");
    row("night service 10h01", "A200 R30 A200 R30 A201 R660", itDailyService, 601, 600,
        "2024-01-08 04:00");

    // 300 + 180 + 300 = 780 minutes from the first to the last service, within 13 h, followed by a
    // regular rest.
    row("amplitude 13h, regular rest", "A300 R180 A300 R660", itAmplitude);
    // 11 h of rest after it, but only 10 h 59 inside the day's 24 hours: a
    // reduced rest, and the amplitude is judged against 15 h.
    row("amplitude 13h01 leaves a reduced rest", "A300 R181 A300 R660", itAmplitude);
    // The rest is known to be reduced only once service resumes.
    row("amplitude 15h, reduced rest", "A400 R100 A400 R600 W60", itAmplitude);
    // 400 + 101 + 400 = 901 minutes, one over the 15 h allowed before a reduced rest.
    row("amplitude 15h01, reduced rest", "A400 R101 A400 R600 W60", itAmplitude, 901, 900);

    // A daily rest of 540 minutes, 9 h, is the minimum; 539 is reported against 540.
    row("daily rest 9h", "W480 R540 W180 R720", itDailyRestMinimum);
    row("daily rest 8h59", "W480 R539 W180 R720", itDailyRestMinimum, 539, 540);

    // Each R600 is under 11 h and so reduced. Three pass, and the fourth is reported as a count, 4
    // against 3.
    row("three reduced rests", "W240 R600 W240 R600 W240 R600 W240 R660", itReducedDailyRests);
    row("fourth reduced rest", "W240 R600 W240 R600 W240 R600 W240 R600 W240 R660",
        itReducedDailyRests, 4, 3);
    // R2700, 45 h, is a weekly rest, and the count starts again after it, so these four reduced
    // rests raise nothing.
    row("weekly rest restarts the count",
        "W240 R600 W240 R600 W240 R600 W240 R2700 W240 R600 W240 R660", itReducedDailyRests);

    // 600 + 600 + 4 × 540 = 3360 minutes, which is 56 h; one more minute on the last day is
    // reported.
    row("weekly driving 56h", DrivingDays({600, 600, 540, 540, 540, 540}), itWeeklyDriving);
    row("weekly driving 56h01", DrivingDays({600, 600, 540, 540, 540, 541}), itWeeklyDriving, 3361,
        3360);

    const QString week1 = DrivingDays({600, 600, 540, 540, 540, 540});
    // The second week starts at Monday 06:00 through '@'. Together the weeks give 3360 + 600 + 600
    // + 540 + 300 = 5400 minutes, which is 90 h, and 301 on the last day gives 5401.
    row("fortnight driving 90h", week1 + " @2024-01-15T06:00 " + DrivingDays({600, 600, 540, 300}),
        itFortnightDriving);
    row("fortnight driving 90h01",
        week1 + " @2024-01-15T06:00 " + DrivingDays({600, 600, 540, 301}), itFortnightDriving, 5401,
        5400);

    // From a weekly rest ending Monday 06:00 to the next one, Sunday 06:00.
    auto sixDays = [](int lastService) {
        // After 48 h of rest from Saturday 06:00 come five days of 600 + 840 = 1440 minutes, then
        // 600 + 600 + lastService. With 240 this makes 5 × 1440 + 1440 = 8640 minutes, 144 h,
        // before the 45 h weekly rest.
        return QStringLiteral("R2880") + QStringLiteral(" W600 R840").repeated(5) +
               QStringLiteral(" W600 R600 W%1 R2700").arg(lastService);
    };
    row("weekly rest after 144h", sixDays(240), itWeeklyRest, 0, 0, "2024-01-06 06:00");
    row("weekly rest after 144h01", sixDays(241), itWeeklyRest, 8641, 8640, "2024-01-06 06:00");
    // R1800 is 30 h, a reduced weekly rest, and R2700 is 45 h, a regular one. A reduced rest that
    // follows a regular one raises nothing.
    row("reduced, regular, reduced weekly rests", "W480 R1800 W480 R2700 W480 R1800 W480 R660",
        itWeeklyRest);
    // The second reduced weekly rest in a row is reported as 1800 against 2700 minutes.
    row("two reduced weekly rests in a row", "W480 R1800 W480 R1800 W480 R660", itWeeklyRest, 1800,
        2700);
}

void Tst_worktime::infractionThresholds() {
    QFETCH(QString, start);
    QFETCH(QString, script);
    QFETCH(int, type);
    QFETCH(bool, raised);
    QFETCH(double, value);
    QFETCH(double, ref);
    TStrip s(start);
    s.Run(script);
    // Now is a day after the strip ends, so the final rest is over, and the period starts a day
    // before the strip.
    const TDateTime now = s.Now() + 1;
    const QList<TWorkingTimeAlert> alerts =
        DetectInfractions(s.activities, Utc(start) - 1, now, now);

    // Durations travel as fractions of a day, counts as they are.
    const double unit = type == itReducedDailyRests ? 1 : 1440;
    // Every alert of the row's type is listed for the failure message. matched needs one alert
    // whose value and reference round to the expected figures.
    QStringList ofType;
    bool matched = false;
    for (const TWorkingTimeAlert& a : alerts) {
        if (a.type != type)
            continue;
        ofType << QStringLiteral("%1/%2").arg(a.value * unit).arg(a.valueRef * unit);
        matched = matched || (qRound(a.value * unit) == qRound(value) &&
                              qRound(a.valueRef * unit) == qRound(ref));
    }
    // A row that expects nothing passes only if no alert of its type appears at all.
    if (raised)
        QVERIFY2(matched, qPrintable(QStringLiteral("raised: ") + ofType.join(u' ')));
    else
        QVERIFY2(ofType.isEmpty(), qPrintable(QStringLiteral("raised: ") + ofType.join(u' ')));
}

void Tst_worktime::dailyRestIsJudgedWithinItsDay_data() {
    QTest::addColumn<QString>("day");
    // The strip's history ends at Wednesday 00:00. In the first row, A360, R90 and A360 run to
    // 13:30 and the rest lasts until 01:00; only 10 h 30 of it fall before 24:00, under 11 h, so
    // the rest is reduced.
    QTest::addColumn<bool>("reduced");
    // The day judged, and its rest, after three reduced rests since Monday
    // 06:00: a fourth reduced rest is one too many.
    QTest::newRow("11 h 30 of rest, 10 h 30 inside: reduced") << "A360 R90 A360 R690" << true;
    // A360 runs to 06:00, then R60 and A360 to 13:00, and the rest runs to 00:30, with 11 h of it
    // before 24:00.
    QTest::newRow("11 h 30 of rest, 11 h inside: regular") << "A360 R60 A360 R690" << false;
    QTest::newRow("11 h of rest, all inside: regular") << "A240 R60 A240 R660" << false;
    // A420 runs to 07:00 and again from 08:00 to 15:00, so only 9 h of the 14 h of rest fall
    // before 24:00.
    QTest::newRow("14 h of rest, 9 h inside: reduced") << "A420 R60 A420 R840" << true;
    // A break of 3 h earlier in the day makes it a split regular rest.
    QTest::newRow("3 h 30 then 10 h 30 inside: split") << "A300 R210 A300 R690" << false;
}

void Tst_worktime::dailyRestIsJudgedWithinItsDay() {
    QFETCH(QString, day);
    QFETCH(bool, reduced);
    TStrip s(QStringLiteral("2024-01-08 06:00"));
    // Three W240 R600 pairs from Monday 06:00 end at Wednesday 00:00, when the judged day begins.
    // The W60 ends that day's rest, and R660 follows.
    s.Run(QStringLiteral("W240 R600 W240 R600 W240 R600 ") + day + QStringLiteral(" W60 R660"));
    const TDateTime now = s.Now();
    QStringList raised;
    // The seven-day period covers the whole strip.
    for (const TWorkingTimeAlert& a : DetectInfractions(s.activities, now - 7, now, now)) {
        if (a.type == itReducedDailyRests)
            raised << QStringLiteral("%1/%2").arg(a.value).arg(a.valueRef);
        // A reduced rest is what makes an amplitude up to 15 h lawful.
        QVERIFY2(a.type != itAmplitude, qPrintable(QString::number(Minutes(a.value))));
    }
    QCOMPARE(raised, reduced ? QStringList{QStringLiteral("4/3")} : QStringList());
    // The week counter agrees: four reduced rests when the judged rest is reduced, three
    // otherwise.
    QCOMPARE(ComputeTotals(s.activities, now - 1, now, now).nbShortedNightWeek, reduced ? 4 : 3);
}

void Tst_worktime::runningRestIsNotJudgedYet_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("raised");
    // Service 06:00-16:00, then 8 h 30 of rest by 00:30, the moment of the
    // computation: too short if it ends there, but it may still reach 9 h.
    QTest::newRow("rest still running") << "W600 R510" << false;
    // W600 runs to 16:00 and R510 to 00:30. Only once service resumes is the 8 h 30 rest judged
    // too short.
    QTest::newRow("rest ended by service") << "W600 R510 W1" << true;
}

void Tst_worktime::runningRestIsNotJudgedYet() {
    QFETCH(QString, script);
    TStrip s(QStringLiteral("2024-01-08 06:00"));
    s.Run(script);
    const TDateTime now = s.Now();
    bool raised = false;
    // Now is the end of the strip, so without W1 the rest runs right up to now.
    for (const TWorkingTimeAlert& a : DetectInfractions(s.activities, now - 1, now, now))
        raised = raised || a.type == itDailyRestMinimum;
    QTEST(raised, "raised");
}

void Tst_worktime::infractionsKeepToThePeriod() {
    TStrip s(QStringLiteral("2024-01-08 06:00"));
    // D271 runs from 06:00 to 10:31 on Monday, and the rest of the strip is lawful.
    s.Run(QStringLiteral("D271 R660 @2024-01-10T06:00 W60 R660"));
    const TDateTime now = s.Now();
    auto continuousDriving = [&](const char* from, const char* to) {
        for (const TWorkingTimeAlert& a :
             DetectInfractions(s.activities, Utc(from), Utc(to), now)) {
            if (a.type == itContinuousDriving)
                return true;
        }
        return false;
    };
    // The bounds are local times. The alert from 06:00 to 10:31 is reported in a period starting
    // at 10:31, but not in one starting a minute later, nor in one ending at 06:00.
    QVERIFY(continuousDriving("2024-01-08 00:00", "2024-01-09 00:00"));
    QVERIFY(continuousDriving("2024-01-08 10:31", "2024-01-08 10:32"));
    QVERIFY(!continuousDriving("2024-01-08 10:32", "2024-01-11 00:00"));
    QVERIFY(!continuousDriving("2024-01-07 00:00", "2024-01-08 06:00"));
}

void Tst_worktime::infractionRecordDescribesTheDriver() {
    TStrip s(QStringLiteral("2024-01-08 06:00"));
    // W30 from 06:00, then D271 to 11:01. The R660 reaches now, so only the continuous-driving
    // alert arises.
    s.Run(QStringLiteral("W30 D271 R660"));
    const TDateTime now = s.Now();
    const QList<TWorkingTimeAlert> alerts = DetectInfractions(s.activities, now - 2, now, now);
    QCOMPARE(alerts.size(), 1);
    const TWorkingTimeAlert& a = alerts.first();
    QCOMPARE(a.id, 1);
    QCOMPARE(a.type, int(itContinuousDriving));
    QCOMPARE(a.label, QStringLiteral("Conduite continue"));
    QCOMPARE(a.resCode, QStringLiteral("D42"));
    QCOMPARE(a.resName, QStringLiteral("Martin Paul"));
    QCOMPARE(a.objectNo, QStringLiteral("V7"));
    // dateFrom is the start of the over-long drive, 06:30, not the start of service at 06:00, and
    // dateTo is its end, 11:01.
    QCOMPARE(LocalClock(a.dateFrom), QTime(6, 30));
    QCOMPARE(LocalClock(a.dateTo), QTime(11, 1));
    QCOMPARE(a.sendingDate, a.dateTo);
    QCOMPARE(a.isAlert, 1);
    QVERIFY(!a.description.isEmpty());
}

// ---------------------------------------------------------------------------
// Demo generator

namespace {

// Every field is compared, doubles included and exactly, so determinism here means identical
// values, not close ones.
bool SameActivity(const TActivity& a, const TActivity& b) {
    return a.driverNo == b.driverNo && a.driverName == b.driverName && a.objectNo == b.objectNo &&
           a.objectName == b.objectName && a.id == b.id && a.start == b.start && a.end == b.end &&
           a.code == b.code && a.startOdometer == b.startOdometer &&
           a.endOdometer == b.endOdometer && a.startLat == b.startLat && a.startLon == b.startLon &&
           a.endLat == b.endLat && a.endLon == b.endLon && a.startPlace == b.startPlace &&
           a.endPlace == b.endPlace;
}

bool SameActivities(const QList<TActivity>& x, const QList<TActivity>& y) {
    // The four-iterator form also returns false when the two lists have different lengths.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), SameActivity);
}

} // namespace

void Tst_worktime::generatorIsDeterministic() {
    const QDate monday(2024, 1, 8);
    // The arguments are the driver, the first day, 28 days, seed 7 and the profile.
    const QList<TActivity> first =
        GenerateDemoActivities(DemoDriver(), monday, 28, 7, TDemoProfile::Day);
    QVERIFY(!first.isEmpty());
    QVERIFY(SameActivities(first,
                           GenerateDemoActivities(DemoDriver(), monday, 28, 7, TDemoProfile::Day)));
    // Changing only the seed, from 7 to 8, must change the activities.
    QVERIFY(!SameActivities(
        first, GenerateDemoActivities(DemoDriver(), monday, 28, 8, TDemoProfile::Day)));
}

void Tst_worktime::generatedActivitiesChain_data() {
    QTest::addColumn<TDemoProfile>("profile");
    QTest::addColumn<QTime>("earliest");
    QTest::addColumn<QTime>("latest");
    // earliest and latest bound the local clock time at which service starts after each daily
    // rest. lastWorkday is the last ISO weekday allowed: 5 is Friday, 6 Saturday.
    QTest::addColumn<int>("lastWorkday");
    // Three weeks across the switch to summer time (31 March 2024).
    QTest::newRow("day") << TDemoProfile::Day << QTime(4, 30) << QTime(7, 0) << 5;
    QTest::newRow("night") << TDemoProfile::Night << QTime(20, 30) << QTime(22, 30) << 5;
    // After its 8 h rest the driver starts Thursday in the night.
    QTest::newRow("infractions") << TDemoProfile::Infractions << QTime(1, 0) << QTime(8, 0) << 5;
    QTest::newRow("six days") << TDemoProfile::SixDays << QTime(5, 0) << QTime(6, 30) << 6;
    QTest::newRow("long days") << TDemoProfile::LongDays << QTime(5, 0) << QTime(7, 0) << 5;
}

void Tst_worktime::generatedActivitiesChain() {
    QFETCH(TDemoProfile, profile);
    QFETCH(QTime, earliest);
    QFETCH(QTime, latest);
    QFETCH(int, lastWorkday);
    const QList<TActivity> list =
        GenerateDemoActivities(DemoDriver(), QDate(2024, 3, 18), 21, 2024, profile);
    QVERIFY(!list.isEmpty());
    // The head of the list comes from the driver's firstId, odometer and first place.
    QCOMPARE(list.first().id, 500);
    QCOMPARE(list.first().startOdometer, 250000);
    QCOMPARE(list.first().startPlace, QStringLiteral("Dépôt Rungis"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TActivity& a = list.at(i);
        QVERIFY(a.end > a.start);
        QCOMPARE(a.driverNo, QStringLiteral("0042"));
        QCOMPARE(a.objectNo, QStringLiteral("AB-123-CD"));
        // Only driving, code 5, moves the odometer, and always forward.
        if (a.code == 5)
            QVERIFY(a.endOdometer > a.startOdometer);
        else
            QCOMPARE(a.endOdometer, a.startOdometer);
        if (i == 0)
            continue;
        const TActivity& b = list.at(i - 1);
        // Ids are consecutive, there is no gap to the minute, and the odometer, place and
        // coordinates carry over from one activity to the next.
        QCOMPARE(a.id, b.id + 1);
        QCOMPARE(Minutes(a.start - b.end), 0);
        QCOMPARE(a.startOdometer, b.endOdometer);
        QCOMPARE(a.startPlace, b.endPlace);
        QCOMPARE(a.startLat, b.endLat);
        QCOMPARE(a.startLon, b.endLon);
        // A rest of 8 h or more is taken to be the daily rest. Service after it must start on an
        // allowed weekday within the profile's window, and the rest must have been taken at the
        // depot.
        if (b.code == 2 && Minutes(b.end - b.start) >= 8 * 60) {
            // Taking up service after the daily rest: on a weekday, at the
            // profile's hours.
            const TDateTime local = UtcToLocal(a.start);
            // dayOfWeek counts Monday as 1.
            QVERIFY2(DateOfDay(local).dayOfWeek() <= lastWorkday,
                     qPrintable(DateOfDay(local).toString()));
            const QTime clock = LocalClock(a.start);
            QVERIFY2(clock >= earliest && clock <= latest, qPrintable(clock.toString()));
            QCOMPARE(b.endPlace, QStringLiteral("Dépôt Rungis"));
        }
    }
}

void Tst_worktime::lawfulProfilesRaiseNoInfraction_data() {
    QTest::addColumn<TDemoProfile>("profile");
    QTest::addColumn<quint64>("seed");
    // 0xFFFFFFFFFFFF tests a seed wider than 32 bits.
    for (const quint64 seed : {1ULL, 7ULL, 2024ULL, 0xFFFFFFFFFFFFULL}) {
        QTest::addRow("day, seed %llu", seed) << TDemoProfile::Day << seed;
        QTest::addRow("night, seed %llu", seed) << TDemoProfile::Night << seed;
    }
}

void Tst_worktime::lawfulProfilesRaiseNoInfraction() {
    QFETCH(TDemoProfile, profile);
    QFETCH(quint64, seed);
    // Eight weeks across the switch to summer time.
    const QDate first(2024, 3, 4);
    // 56 days from 4 March 2024.
    const QList<TActivity> list = GenerateDemoActivities(DemoDriver(), first, 56, seed, profile);
    const TDateTime from = DayNumber(first);
    // Now is the end of the last generated activity, so nothing is still running.
    const TDateTime now = list.last().end;
    const QList<TWorkingTimeAlert> alerts = DetectInfractions(list, from, now, now);
    // Only the first alert is reported, with its label, its local date and its figures in minutes.
    if (!alerts.isEmpty()) {
        const TWorkingTimeAlert& a = alerts.first();
        QFAIL(qPrintable(QStringLiteral("%1 on %2: %3 against %4")
                             .arg(a.label, tarv::FromTDateTime(UtcToLocal(a.dateFrom)).toString())
                             .arg(a.value * 1440)
                             .arg(a.valueRef * 1440)));
    }
    // The night profile must do more than avoid infractions: it must also give some night driving
    // and night work.
    if (profile == TDemoProfile::Night) {
        const TTotalWorkingTime t = ComputeTotals(list, from, now, now);
        QVERIFY(t.drivingNight > 0 && t.workingNight > 0);
    }
}

namespace {

// The demo account's parameters text.
const QString kDemoRules = QStringLiteral(
    "CC=270;P1=45;P2=15;P3=30;TC=360;CJ1=600;CJ2=540;TJ=720;TJN=600;ARJ=780;ARR=900;CH=2880");

// Infractions of one local week (Monday 00:00 to Monday 00:00), as the client
// asks for them.
QList<TWorkingTimeAlert> WeekOf(const QList<TActivity>& list, QDate monday, const QString& rules) {
    // The week's bounds are local midnights converted to UTC, and now is the end of the list. The
    // rules text goes through ParseRegulation, and its CH=2880 sets weekly driving to 48 h instead
    // of the default 3360 minutes.
    const TDateTime now = list.last().end;
    return DetectInfractions(list, LocalToUtc(DayNumber(monday)),
                             LocalToUtc(DayNumber(monday.addDays(7))), now, ParseRegulation(rules));
}

} // namespace

void Tst_worktime::infractionProfilesRaiseTheirInfractions_data() {
    QTest::addColumn<TDemoProfile>("profile");
    QTest::addColumn<QList<int>>("types");
    // In every week judged, each profile must raise exactly these types, no more and no fewer.
    QTest::newRow("infractions") << TDemoProfile::Infractions
                                 << QList<int>{itContinuousDriving, itContinuousWork,
                                               itDailyRestMinimum, itDailyDriving};
    QTest::newRow("six days") << TDemoProfile::SixDays
                              << QList<int>{itWeeklyDriving, itFortnightDriving, itWeeklyRest};
    QTest::newRow("long days") << TDemoProfile::LongDays
                               << QList<int>{itAmplitude, itDailyService, itDailyRestMinimum,
                                             itReducedDailyRests};
}

void Tst_worktime::infractionProfilesRaiseTheirInfractions() {
    QFETCH(TDemoProfile, profile);
    QFETCH(QList<int>, types);
    // Four weeks across the switch to summer time, after two of history.
    const QDate first(2024, 3, 4);
    // 42 days from 4 March with seed 11. The weeks of 18 March to 8 April are judged, and the
    // first two weeks serve as history.
    const QList<TActivity> list = GenerateDemoActivities(DemoDriver(), first, 42, 11, profile);
    for (QDate monday = first.addDays(14); monday < first.addDays(42); monday = monday.addDays(7)) {
        const QList<TWorkingTimeAlert> week = WeekOf(list, monday, kDemoRules);
        QList<int> raised;
        for (const TWorkingTimeAlert& a : week) {
            if (!raised.contains(a.type))
                raised.append(a.type);
            // Each alert's label must be the one InfractionLabel gives for its type.
            QCOMPARE(a.label, InfractionLabel(a.type));
            // The wire record holds 100 characters of description.
            QVERIFY(a.description.size() <= 100);
            switch (a.type) {
            case itContinuousDriving: // two drives of 2 h 30 in a row
                QVERIFY(Minutes(a.value) >= 300);
                break;
            case itReducedDailyRests: // a count, not a duration
                QCOMPARE(a.value, 4.0);
                QCOMPARE(a.valueRef, 3.0);
                break;
            case itWeeklyDriving:
                QCOMPARE(Minutes(a.valueRef), 2880);
                // The value is in days, and more than 2 days means over 2880 minutes.
                QVERIFY(a.value > 2); // more than two days' worth of driving
                break;
            default:
                break;
            }
        }
        // Sorting both lists compares the sets of types regardless of order; raised already holds
        // each type only once.
        std::sort(raised.begin(), raised.end());
        std::sort(types.begin(), types.end());
        QVERIFY2(raised == types, qPrintable(monday.toString(Qt::ISODate)));
        // A driver who breaks rules, not one who keeps none: a handful of
        // infractions end in the week (the period also shows those of the
        // weeks around it that reach into it).
        const TDateTime end = LocalToUtc(DayNumber(monday.addDays(7)));
        // An alert ends in the week when its dateTo falls within the seven days before the week's
        // UTC end.
        const auto ending = std::count_if(week.begin(), week.end(), [&](const auto& a) {
            return a.dateTo > end - 7 && a.dateTo <= end;
        });
        QVERIFY2(ending <= 5, qPrintable(QString::number(ending)));
    }
}

void Tst_worktime::demoProfilesRaiseEveryInfraction() {
    // One ordinary week of the three drivers who break rules raises every
    // kind of infraction the client lists.
    const QDate first(2024, 1, 1);
    // Labels are collected from the week of 15 January of each of the three profiles, generated
    // with seed 3.
    QSet<QString> labels;
    for (TDemoProfile p :
         {TDemoProfile::Infractions, TDemoProfile::SixDays, TDemoProfile::LongDays}) {
        const QList<TActivity> list = GenerateDemoActivities(DemoDriver(), first, 28, 3, p);
        for (const TWorkingTimeAlert& a : WeekOf(list, first.addDays(14), kDemoRules))
            labels.insert(a.label);
    }
    QSet<QString> all;
    // The ten types from itContinuousDriving to itWeeklyRest must have ten distinct labels, and
    // together the profiles must raise every one of them.
    for (int type = itContinuousDriving; type <= itWeeklyRest; ++type)
        all.insert(InfractionLabel(type));
    QCOMPARE(all.size(), 10);
    QCOMPARE(labels, all);
}

void Tst_worktime::stretchDayIsTheOnlyLongDrive() {
    // A lawful driver's 4 h 15 without a break on one Tuesday: within the
    // regulation's 4 h 30, over a stricter 4 h.
    TDemoDriver driver = DemoDriver();
    // Only the copy changes, so the shared DemoDriver value is left as it is. 16 January lies in
    // the week of 15 January.
    driver.stretchDay = QDate(2024, 1, 16);
    driver.stretchMinutes = 255;
    const QDate first(2024, 1, 1);
    const QList<TActivity> list = GenerateDemoActivities(driver, first, 28, 5, TDemoProfile::Day);
    // Under CC=270 the 255-minute drive raises nothing in its week.
    QVERIFY(WeekOf(list, QDate(2024, 1, 15), kDemoRules).isEmpty());
    QString stricter = kDemoRules;
    // Only the continuous-driving limit changes, to 240.
    stricter.replace(QStringLiteral("CC=270"), QStringLiteral("CC=240"));
    QStringList raised;
    // All four weeks are judged, so any other long drive would show up in the list.
    for (QDate monday = first; monday < first.addDays(28); monday = monday.addDays(7)) {
        for (const TWorkingTimeAlert& a : WeekOf(list, monday, stricter))
            raised << QStringLiteral("%1 %2 %3/%4")
                          .arg(a.label, DateOfDay(UtcToLocal(a.dateFrom)).toString(Qt::ISODate))
                          .arg(Minutes(a.value))
                          .arg(Minutes(a.valueRef));
    }
    // There must be exactly one alert: the stretch day's drive, 255 against 240.
    QCOMPARE(raised, QStringList{QStringLiteral("Conduite continue 2024-01-16 255/240")});
}

// Runs the tests with a non-GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(Tst_worktime)
#include "tst_worktime.moc"
