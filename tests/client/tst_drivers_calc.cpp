// The drivers dashboard's computations, without a window and without a
// backend: duration texts, period bounds, description tags, ratios, the
// remaining service, amplitude, distance, colour thresholds, the alert
// limits, the pairing of drivers with their totals, and the table model's
// row identity across refreshes.

#include "core/drivers.h"
#include "drivers_fixtures.h"

#include "localtime.h"

#include <QtTest>

#include <climits>

using namespace drv;
using namespace tarv;

namespace {

using fixtures::Driver;
using fixtures::kHour;
using fixtures::kMinute;
using fixtures::Totals;

} // namespace

class Tst_DriversCalc : public QObject {
    Q_OBJECT

private slots:
    // Durations are fractions of a day, and digits is the least width of the hour field. Hours are
    // never folded into days: 25.25 h shows as 25:15. A field too narrow for the hours widens, so
    // 100 h at two digits gives "100:00". Seconds round to the nearest minute, so 59.6 minutes
    // becomes "01:00".
    void formatDuration_data() {
        QTest::addColumn<double>("days");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << 2 << "00:00";
        QTest::newRow("1 h 30") << 1.5 * kHour << 2 << "01:30";
        QTest::newRow("more than a day keeps counting hours") << 25.25 * kHour << 2 << "25:15";
        QTest::newRow("three digits") << 5 * kHour << 3 << "005:00";
        QTest::newRow("three digits, long") << 151 * kHour << 3 << "151:00";
        QTest::newRow("one digit") << 5 * kHour << 1 << "5:00";
        QTest::newRow("two digits widen for 100 h") << 100 * kHour << 2 << "100:00";
        QTest::newRow("seconds round to the minute") << 59.6 * kMinute << 2 << "01:00";
        // The count is 16 bits: 65,536 minutes show as 0.
        QTest::newRow("wraps at 65536 minutes") << 65536 * kMinute << 2 << "00:00";
        // Past the wrap, 65600 − 65536 leaves 64 minutes, which is one hour and four minutes.
        QTest::newRow("wraps past it") << 65600 * kMinute << 2 << "01:04";
    }
    void formatDuration() {
        QFETCH(double, days);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(FormatDuration(days, digits), text);
    }

    // The expected bounds make 9 March the first day of its week, so weeks run Monday to Sunday. A
    // fortnight is the current week plus the one before it, and the current month runs from the
    // 1st to today. Yesterday from 1 March is 28 February. Last week from 1 March is 16–22
    // February, because 1 March closes the week that starts on 23 February.
    void periodRange_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate monday(2026, 3, 9), sunday(2026, 3, 15), sundayFirst(2026, 3, 1);
        QTest::newRow("today") << int(dpToday) << monday << monday << monday;
        QTest::newRow("yesterday over a month's start")
            << int(dpYesterday) << sundayFirst << QDate(2026, 2, 28) << QDate(2026, 2, 28);
        QTest::newRow("current week on a Monday")
            << int(dpCurrentWeek) << monday << monday << monday;
        QTest::newRow("current week on a Sunday")
            << int(dpCurrentWeek) << sunday << QDate(2026, 3, 9) << sunday;
        QTest::newRow("last week on a Monday")
            << int(dpLastWeek) << monday << QDate(2026, 3, 2) << QDate(2026, 3, 8);
        QTest::newRow("last week on a Sunday")
            << int(dpLastWeek) << sunday << QDate(2026, 3, 2) << QDate(2026, 3, 8);
        QTest::newRow("last week across months")
            << int(dpLastWeek) << sundayFirst << QDate(2026, 2, 16) << QDate(2026, 2, 22);
        QTest::newRow("fortnight on a Sunday")
            << int(dpCurrentFortnight) << sunday << QDate(2026, 3, 2) << sunday;
        QTest::newRow("month on its first day")
            << int(dpCurrentMonth) << sundayFirst << sundayFirst << sundayFirst;
        QTest::newRow("month on the 31st")
            << int(dpCurrentMonth) << QDate(2026, 3, 31) << QDate(2026, 3, 1) << QDate(2026, 3, 31);
    }
    void periodRange() {
        QFETCH(int, choice);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const TDayRange r = PeriodRange(choice, today);
        QCOMPARE(r.from, from);
        QCOMPARE(r.to, to);
    }

    // For dpCustom the two given dates come back in order whatever order they are passed in: 5
    // then 1 March gives 1 to 5.
    void customPeriodIsOrdered() {
        const TDayRange r =
            PeriodRange(dpCustom, QDate(2026, 3, 9), {QDate(2026, 3, 5), QDate(2026, 3, 1)});
        QCOMPARE(r.from, QDate(2026, 3, 1));
        QCOMPARE(r.to, QDate(2026, 3, 5));
    }

    // spanDays is the difference of two day numbers, and PeriodDays counts both ends, so 13 days
    // apart is 14 days. DurationDigits asks for a third hour digit from 14 days apart, which is 15
    // days.
    void periodWidths_data() {
        QTest::addColumn<int>("spanDays"); // to - from
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("days");
        QTest::newRow("one day") << 0 << 2 << 1;
        QTest::newRow("13 days apart") << 13 << 2 << 14;
        QTest::newRow("14 days apart") << 14 << 3 << 15;
    }
    void periodWidths() {
        QFETCH(int, spanDays);
        QFETCH(int, digits);
        QFETCH(int, days);
        const double from = DayNumber(QDate(2026, 3, 1));
        QCOMPARE(DurationDigits(from, from + spanDays), digits);
        QCOMPARE(PeriodDays(from, from + spanDays), days);
    }

    // WithContractHours removes every old contract tag and joins what is left with single spaces.
    // It then appends the new tag after one space, or alone when nothing is left. On each row,
    // ContractHours reads the written hours back, so writing and reading must agree on the tag's
    // form.
    void rewriteContractTag_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("empty") << "" << 169 << "<CONTRACT_HOURS=169>";
        QTest::newRow("text without tag")
            << "Chauffeur poids lourd" << 169 << "Chauffeur poids lourd <CONTRACT_HOURS=169>";
        // The two halves around the old tag stay two words.
        QTest::newRow("tag inside the text")
            << "Chauffeur poids lourd <CONTRACT_HOURS=151> équipe B" << 169
            << "Chauffeur poids lourd équipe B <CONTRACT_HOURS=169>";
        // A leading tag and the two spaces after it both vanish, leaving no leading space.
        QTest::newRow("tag first")
            << "<CONTRACT_HOURS=151>  équipe B" << 120 << "équipe B <CONTRACT_HOURS=120>";
        QTest::newRow("tag only") << "<CONTRACT_HOURS=151>" << 35 << "<CONTRACT_HOURS=35>";
        QTest::newRow("two old tags")
            << "a <CONTRACT_HOURS=1> b <CONTRACT_HOURS=2> c" << 7 << "a b c <CONTRACT_HOURS=7>";
        // Other tags keep their places, and only the contract tag moves to the end.
        QTest::newRow("home tags kept")
            << "<DOM_LATI=45.000000> <DOM_LONGI=4.000000> <CONTRACT_HOURS=151>" << 152
            << "<DOM_LATI=45.000000> <DOM_LONGI=4.000000> <CONTRACT_HOURS=152>";
    }
    void rewriteContractTag() {
        QFETCH(QString, description);
        QFETCH(int, hours);
        QFETCH(QString, rewritten);
        QCOMPARE(WithContractHours(description, hours), rewritten);
        QCOMPARE(ContractHours(rewritten), hours);
    }

    // WithHome strips the old latitude and longitude tags wherever they sit. It then appends both,
    // latitude first, with six decimals. Other tags, such as the contract tag, stay before them,
    // and an empty description gets only the two tags.
    void rewriteHomeTags() {
        const QString d = WithHome(QStringLiteral("Lyon <DOM_LATI=1.0> x <DOM_LONGI=2.0> "
                                                  "<CONTRACT_HOURS=151>"),
                                   45.764043, 4.835659);
        QCOMPARE(d, QStringLiteral("Lyon x <CONTRACT_HOURS=151> <DOM_LATI=45.764043> "
                                   "<DOM_LONGI=4.835659>"));
        // The values written with six decimals read back equal to the inputs given with six
        // decimals.
        QCOMPARE(HomeLatitude(d), 45.764043);
        QCOMPARE(HomeLongitude(d), 4.835659);
        QCOMPARE(WithHome(QString(), -1.5, 2), QStringLiteral("<DOM_LATI=-1.500000> "
                                                              "<DOM_LONGI=2.000000>"));
        // A value that does not parse, or a missing tag, gives the kNo constants, not zero.
        QCOMPARE(HomeLatitude(QStringLiteral("<DOM_LATI=abc>")), kNoLatitude);
        QCOMPARE(HomeLongitude(QString()), kNoLongitude);
    }

    // Any tag that cannot be used falls back to 200 hours. That covers a missing tag, text, zero,
    // more than 744 and a tag without its closing bracket. 744 is 31 days of 24 hours.
    void readContractHours_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("hours");
        QTest::newRow("no tag") << "Chauffeur" << 200;
        QTest::newRow("tag") << "x <CONTRACT_HOURS=151> y" << 151;
        QTest::newRow("not a number") << "<CONTRACT_HOURS=abc>" << 200;
        QTest::newRow("zero") << "<CONTRACT_HOURS=0>" << 200;
        QTest::newRow("beyond a month") << "<CONTRACT_HOURS=745>" << 200;
        QTest::newRow("unclosed") << "<CONTRACT_HOURS=151" << 200;
    }
    void readContractHours() {
        QFETCH(QString, description);
        QFETCH(int, hours);
        QCOMPARE(ContractHours(description), hours);
    }

    // ParseContractHours returns an empty optional for refused input, mapped to -1 here. It trims
    // spaces and accepts only whole numbers from 1 to 744. Decimals, signs, text and empty input
    // are refused.
    void typedContractHours_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hours"); // -1: refused
        QTest::newRow("169") << "169" << 169;
        QTest::newRow("spaces") << " 151 " << 151;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "744" << 744;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("too many") << "745" << -1;
        QTest::newRow("negative") << "-20" << -1;
        QTest::newRow("decimal") << "151.5" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("text") << "cent" << -1;
    }
    void typedContractHours() {
        QFETCH(QString, typed);
        QFETCH(int, hours);
        QCOMPARE(ParseContractHours(typed).value_or(-1), hours);
    }

    // RatioPercent rounds, so 1/3 gives 33, and it caps at 100, so 5/4 gives 100. RatioText gives
    // an empty text when the whole is zero or negative, not 0 %.
    void ratios_data() {
        QTest::addColumn<double>("part");
        QTest::addColumn<double>("whole");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 2.0 << 4.0 << "50 %";
        QTest::newRow("rounded") << 1.0 << 3.0 << "33 %";
        QTest::newRow("limited to 100") << 5.0 << 4.0 << "100 %";
        QTest::newRow("no service") << 0.0 << 0.0 << "";
        QTest::newRow("negative whole") << 1.0 << -1.0 << "";
    }
    void ratios() {
        QFETCH(double, part);
        QFETCH(double, whole);
        QFETCH(QString, text);
        QCOMPARE(RatioText(RatioPercent(part, whole)), text);
    }

    // The remaining service is service minus contract, shown with its sign. It is over only when
    // strictly positive: 120 − 100 h gives "+20:00" and over, while 90 − 100 h gives "-10:00".
    void remainingService_data() {
        QTest::addColumn<double>("contract");
        QTest::addColumn<double>("service");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("over");
        QTest::newRow("over the contract") << 100 * kHour << 120 * kHour << "+20:00" << true;
        QTest::newRow("under the contract") << 100 * kHour << 90 * kHour << "-10:00" << false;
        // Pieces that add up to the contract exactly leave zero, not a
        // rounding error shown as over.
        QTest::newRow("exactly zero")
            << 200 * kHour << (150.1 * kHour + 49.9 * kHour) << "-00:00" << false;
        // A single minute past the contract is enough to count as over.
        QTest::newRow("one minute over")
            << 200 * kHour << 200 * kHour + kMinute << "+00:01" << true;
    }
    void remainingService() {
        QFETCH(double, contract);
        QFETCH(double, service);
        QFETCH(QString, text);
        QFETCH(bool, over);
        const TRemaining r = RemainingService(contract, service);
        QCOMPARE(r.text, text);
        QCOMPARE(r.over, over);
    }

    // The amplitude is end minus start: 17.5 h − 6 h gives 11:30. A dash replaces it when either
    // time is zero, when the span reaches a whole day, or when the end comes before the start.
    void amplitude_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("text");
        // A plain day number used only as a base for the times.
        const double day = 46090;
        QTest::newRow("a working day") << day + 6 * kHour << day + 17.5 * kHour << "11:30";
        QTest::newRow("no end") << day + 6 * kHour << 0.0 << "-";
        QTest::newRow("no start") << 0.0 << day << "-";
        QTest::newRow("exactly a day") << day << day + 1 << "-";
        QTest::newRow("end before start") << day + 1 << day << "-";
    }
    void amplitude() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QString, text);
        QCOMPARE(AmplitudeText(Amplitude(start, end)), text);
    }

    // KilometresText turns metres into rounded kilometres: 412400 m gives 412 km. It refuses an
    // average of 3000 km or more per day, so 3500 km over two days (1750 a day) passes. Zero and
    // negative distances give an empty text.
    void kilometres_data() {
        QTest::addColumn<int>("metres");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("a day's drive") << 412400 << 1 << "412 km";
        QTest::newRow("3500 km in one day is not believed") << 3500000 << 1 << "";
        QTest::newRow("3500 km over two days") << 3500000 << 2 << "3500 km";
        // 2999999 m is below the bound yet shows as 3000 km, so the bound is checked before
        // rounding.
        QTest::newRow("just below the bound") << 2999999 << 1 << "3000 km";
        QTest::newRow("the bound itself") << 3000000 << 1 << "";
        QTest::newRow("none") << 0 << 1 << "";
        QTest::newRow("negative") << -5000 << 1 << "";
    }
    void kilometres() {
        QFETCH(int, metres);
        QFETCH(int, days);
        QFETCH(QString, text);
        QCOMPARE(KilometresText(metres, days), text);
    }

    // Limits are in minutes and both comparisons are strict. 240 minutes against a 240 warning
    // raises nothing, and 241 warns; 270 still only warns, and 271 alerts.
    void drivingAlarm_data() {
        QTest::addColumn<double>("period");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("alert");
        QTest::addColumn<int>("alarm");
        QTest::newRow("at the warning limit") << 240 * kMinute << 240 << 270 << int(TAlarm::None);
        QTest::newRow("past the warning") << 241 * kMinute << 240 << 270 << int(TAlarm::Warning);
        QTest::newRow("at the alert limit") << 270 * kMinute << 240 << 270 << int(TAlarm::Warning);
        QTest::newRow("past the alert") << 271 * kMinute << 240 << 270 << int(TAlarm::Alert);
        // A day and ten minutes is far past 4 h 30, not ten minutes.
        QTest::newRow("a day and more") << 1 + 10 * kMinute << 240 << 270 << int(TAlarm::Alert);
        // INT_MAX limits switch the alarm off even for two days.
        QTest::newRow("no limits") << 2.0 << INT_MAX << INT_MAX << int(TAlarm::None);
    }
    void drivingAlarm() {
        QFETCH(double, period);
        QFETCH(int, warning);
        QFETCH(int, alert);
        QFETCH(int, alarm);
        QCOMPARE(int(DrivingPeriodAlarm(period, warning, alert)), alarm);
    }

    // CurrentActivityTooLong takes its limit in minutes, here 30, and the limit itself counts as
    // too long: 30 minutes is true, 29 is false. Whole days count as well: one day and five
    // minutes is flagged. For code 5 two hours is not flagged.
    void currentActivity_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("availability at the limit") << 3 << 30 * kMinute << true;
        QTest::newRow("work under the limit") << 6 << 29 * kMinute << false;
        QTest::newRow("a day and five minutes of work") << 6 << 1 + 5 * kMinute << true;
        QTest::newRow("driving is not checked") << 5 << 2 * kHour << false;
    }
    void currentActivity() {
        QFETCH(int, code);
        QFETCH(double, duration);
        QFETCH(bool, tooLong);
        QCOMPARE(CurrentActivityTooLong(code, duration, 30), tooLong);
    }

    // The warning comes from the FiType 0 rule's FiValue1. The alert comes from the CC element of
    // the ';'-separated regulation text, where empty elements are passed over. Without a FiType 0
    // rule, or when that rule does not push alerts to the driver, both limits are INT_MAX.
    void alertLimits_data() {
        QTest::addColumn<bool>("hasRule");
        QTest::addColumn<bool>("alertsDriver");
        QTest::addColumn<QString>("regulation");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("alert");
        QTest::newRow("rule and CC") << true << true << "P1=45;CC=260;TC=360" << 240 << 260;
        // Without a "CC" only the warning limit applies: the cell can turn
        // yellow, never red.
        QTest::newRow("CC after an empty element is read")
            << true << true << "P1=45;;CC=200" << 240 << 200;
        QTest::newRow("regulation without CC") << true << true << "P1=45;TC=360" << 240 << INT_MAX;
        QTest::newRow("no regulation text") << true << true << "" << 240 << INT_MAX;
        QTest::newRow("rule that does not alert")
            << true << false << "CC=260" << INT_MAX << INT_MAX;
        QTest::newRow("no rule") << false << true << "CC=260" << INT_MAX << INT_MAX;
    }
    void alertLimits() {
        QFETCH(bool, hasRule);
        QFETCH(bool, alertsDriver);
        QFETCH(QString, regulation);
        QFETCH(int, warning);
        QFETCH(int, alert);
        // The FiType 1 rule is always present with value 330 and push set. The expected warning of
        // 240, never 330, shows only FiType 0 is read.
        TTWArrayOfWorkingTimesAlertConfig rules;
        TTWWorkingTimesAlertConfig other;
        other.FiType = 1;
        other.FiValue1 = 330;
        other.FbPushAlertToDriver = true;
        rules.push_back(other);
        if (hasRule) {
            TTWWorkingTimesAlertConfig cc;
            cc.FiType = 0;
            cc.FiValue1 = 240;
            cc.FbPushAlertToDriver = alertsDriver;
            rules.push_back(cc);
        }
        const TDrivingLimits limits = DrivingPeriodLimits(rules, regulation);
        QCOMPARE(limits.warning, warning);
        QCOMPARE(limits.alert, alert);
    }

    // Totals come in any order and may miss a driver: each driver gets his
    // own, by number.
    void totalsMatchedByNumber() {
        // Service here is the sum of the three durations given to Totals: 1003 has 1 h, and 1001
        // has 5 + 1 = 6 h.
        TTTWDriverList drivers;
        drivers.Items = {Driver("1001", "A", 2), Driver("1002", "B", 5), Driver("1003", "C", 3)};
        TTTWArrayOfTotalWorkingTime totals = {Totals("1003", 1 * kHour, 0, 0),
                                              Totals("1001", 5 * kHour, 1 * kHour, 0)};
        const auto memory = PairDriversAndTotals(drivers, totals);
        QCOMPARE(int(memory.size()), 3);
        // Sorted by service time: 1002 (none), 1003 (1 h), 1001 (6 h).
        QCOMPARE(memory[0].driver.FsDriverNo, QStringLiteral("1002"));
        // A driver with no totals keeps a null wt pointer and still gets an entry.
        QVERIFY(!memory[0].wt);
        QCOMPARE(memory[1].driver.FsDriverNo, QStringLiteral("1003"));
        QCOMPARE(memory[1].wt->FsDriverNo, QStringLiteral("1003"));
        QCOMPARE(memory[2].wt->FsDriverNo, QStringLiteral("1001"));
        // The account name is trimmed of its spaces before it and its dot are stripped from the
        // front of the number.
        QCOMPARE(WithoutAccountPrefix(QStringLiteral("transdelmas.1001"),
                                      QStringLiteral(" transdelmas ")),
                 QStringLiteral("1001"));
    }

    // A single driver with full totals is checked column by column. The row is then rebuilt with a
    // wider period, with empty totals and with no totals.
    void rowOfADriver() {
        const TTTWDriver d = Driver("1001", "Julien Martin", 5, "<CONTRACT_HOURS=100>");
        TTWTotalWorkingTime t = Totals("1001", 6 * kHour, 2 * kHour, 2 * kHour);
        t.FdPause = 1 * kHour;
        // 4.6 h is 276 minutes: "04:36", and past the 270-minute alert.
        t.FdDrivingPeriod = 4.6 * kHour;
        // The contract comes from the description tag, 100 h. 120 h of service in the month
        // therefore leaves +20:00 and sets remainingOver.
        t.FdServiceCurrentMonth = 120 * kHour;
        t.FdServiceCurrentweek = 30 * kHour;
        t.FiNb10hWeek = 1;
        t.FiNbShortedNightWeek = 2;
        t.FiMileage = 612345;
        // The start and end are stored as UTC day fractions and shown in local time. 5 h shows as
        // 06:00 and 17.5 h as 18:30, while the amplitude of 12.5 h is unaffected.
        const double day = DayNumber(QDate(2026, 1, 15)); // UTC + 1 h in January
        t.FdtStartTime = day + 5 * kHour;
        t.FdtEndTime = day + 17.5 * kHour;
        TRowContext c;
        c.fromDay = day;
        c.toDay = day;
        c.warningMinutes = 240;
        c.alertMinutes = 270;
        c.vehicleName = QStringLiteral("AB-123-CD");
        c.place = QStringLiteral("69007-Lyon");
        // The three Totals durations add up to 10 h of service, and each ratio is taken against
        // those 10 h. 612345 m over a one-day period gives 612 km.
        TDriverRow r = BuildDriverRow(d, &t, c);
        QCOMPARE(r.icon, 3);
        QCOMPARE(r.text[colVehicle], QString()); // no vehicle signed on
        QCOMPARE(r.text[colDrivingPeriod], QStringLiteral("04:36"));
        QCOMPARE(int(r.drivingAlarm), int(TAlarm::Alert));
        QCOMPARE(r.text[colContract], QStringLiteral("100:00"));
        QCOMPARE(r.text[colRemaining], QStringLiteral("+20:00"));
        QVERIFY(r.remainingOver);
        QCOMPARE(r.text[colNb10h], QStringLiteral("1"));
        QCOMPARE(r.text[colReducedRests], QStringLiteral("2"));
        QCOMPARE(r.text[colService], QStringLiteral("10:00"));
        QCOMPARE(r.text[colPause], QStringLiteral("01:00"));
        QCOMPARE(r.text[colDrivingRatio], QStringLiteral("60 %"));
        QCOMPARE(r.text[colStandByRatio], QStringLiteral("20 %"));
        QCOMPARE(r.text[colServiceRatio], QStringLiteral("80 %"));
        QCOMPARE(r.text[colAmplitude], QStringLiteral("12:30"));
        QCOMPARE(r.text[colStart], QStringLiteral("06:00"));
        QCOMPARE(r.text[colEnd], QStringLiteral("18:30"));
        QCOMPARE(r.text[colKm], QStringLiteral("612 km"));
        QCOMPARE(r.text[colPlace], QStringLiteral("69007-Lyon"));

        // "Aujourd'hui" shows no end; a fortnight widens the hours.
        c.endShown = false;
        // Fourteen days apart needs three hour digits, so the same 10 h shows as "010:00".
        c.toDay = day + 14;
        r = BuildDriverRow(d, &t, c);
        QCOMPARE(r.text[colEnd], QStringLiteral("-"));
        QCOMPARE(r.text[colService], QStringLiteral("010:00"));

        // No service: empty ratios, not 0 %.
        const TTWTotalWorkingTime idle = Totals("1001", 0, 0, 0);
        // With zero service each ratio falls to RatioText's empty case.
        r = BuildDriverRow(d, &idle, c);
        QCOMPARE(r.text[colDrivingRatio], QString());
        QCOMPARE(r.text[colStandByRatio], QString());
        QCOMPARE(r.text[colServiceRatio], QString());

        // No totals: dashes.
        TTTWDriver signedOn = d;
        signedOn.FsObjectNo = QStringLiteral("007");
        // Without totals every totals column shows a dash and hasTotals is false. The vehicle
        // still shows, as object number, dash and vehicle name, once FsObjectNo is set.
        r = BuildDriverRow(signedOn, nullptr, c);
        QCOMPARE(r.text[colVehicle], QStringLiteral("007-AB-123-CD"));
        QCOMPARE(r.text[colContract], QStringLiteral("-"));
        QCOMPARE(r.text[colServiceRatio], QStringLiteral("-"));
        QVERIFY(!r.hasTotals);
    }

    // Durations sort by value: 100 h comes after 99 h.
    void sortsByValue() {
        // A text comparison would put "100:00" before "99:00". CompareRows compares the durations
        // themselves and returns -1 or 1.
        TRowContext c;
        const TTWTotalWorkingTime a = Totals("1", 99 * kHour, 0, 0);
        const TTWTotalWorkingTime b = Totals("2", 100 * kHour, 0, 0);
        const TDriverRow ra = BuildDriverRow(Driver("1", "b"), &a, c);
        const TDriverRow rb = BuildDriverRow(Driver("2", "a"), &b, c);
        const TDriverRow rn = BuildDriverRow(Driver("3", "c"), nullptr, c);
        QCOMPARE(CompareRows(ra, rb, colService), -1);
        QCOMPARE(CompareRows(rn, ra, colService), -1); // rows without totals first
        // The name column compares names, and "b" comes after "a".
        QCOMPARE(CompareRows(ra, rb, colName), 1);
        QCOMPARE(CompareRows(ra, rb, colBar), -1); // the bar sorts by service
    }

    // BarWidth scales value/scale to the given width: (2/9)/(2/3) is one third, so 33 of 100. A
    // zero scale gives 0 instead of dividing, and a zero value gives 0.
    void barWidths_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::newRow("a third of the scale") << 2.0 / 9 << 2.0 / 3 << 33;
        QTest::newRow("no scale") << 0.5 << 0.0 << 0;
        QTest::newRow("nothing") << 0.0 << 2.0 / 3 << 0;
    }
    void barWidths() {
        QFETCH(double, value);
        QFETCH(double, scale);
        QFETCH(int, width);
        QCOMPARE(BarWidth(value, scale, 100), width);
    }

    // An empty filter keeps every driver. Otherwise the driver's number or name must match, with
    // the case of the name ignored.
    void filter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("kept");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("number") << "1005" << true;
        QTest::newRow("name in other case") << "martin" << true;
        QTest::newRow("other") << "dupont" << false;
    }
    void filter() {
        QFETCH(QString, filter);
        QFETCH(bool, kept);
        QCOMPARE(MatchesFilter(Driver("1005", "Julien Martin"), filter), kept);
    }

    // Without a contract tag the default of 200 h applies, so 250 h in the month is over. The
    // expected colours and icons pin ActivityColor and ActivityIcon for the codes shown.
    void cellColours() {
        TRowContext c;
        TTWTotalWorkingTime t = Totals("1", 1 * kHour, 0, 0);
        t.FdServiceCurrentMonth = 250 * kHour; // over the 200 h default contract
        const TDriverRow row = BuildDriverRow(Driver("1", "Un"), &t, c);
        QVERIFY(row.remainingOver);
        QCOMPARE(ActivityColor(5), QColor(0xFF, 0x80, 0x80)); // 0x008080FF
        QCOMPARE(ActivityColor(3), QColor(0xFF, 0xF0, 0x46));
        QCOMPARE(ActivityIcon(60), 0);
        QCOMPARE(ActivityIcon(7), 4);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(Tst_DriversCalc)
#include "tst_drivers_calc.moc"
