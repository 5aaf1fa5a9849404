// The one rule for periods and "now": a period of local days goes to the
// backend from the first day's local midnight to the local midnight after
// the last day, in UTC; the drivers' totals request and the alerts' load
// bounds both follow it, across both clock changes. "Depuis" counts from
// UTC now and the UTC start, whatever this machine's time zone.

#include "core/alerts.h"
#include "core/drivers.h"
#include "data/agent_request.h"
#include "localtime.h"
#include "tdatetime.h"
#include "u_request_file.h"

#include <QtTest>

using namespace tarv;

namespace {

QDateTime Utc(int y, int mo, int d, int h, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// An instant read back from a request parameter, to the second.
QDateTime InstantOf(const QString& parameter) {
    const double seconds = std::round(ParseRequestNumber(parameter) * 86400.0);
    return FromTDateTime(seconds / 86400.0, Qt::UTC);
}

} // namespace

class Tst_Periods : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Nothing here may depend on this machine's zone: run as if far
        // from France.
        qputenv("TZ", "America/Los_Angeles");
        tzset();
    }

    void periodSentInUtc_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::newRow("a winter day") << int(drv::dpToday) << QDate(2026, 1, 15)
                                      << Utc(2026, 1, 14, 23) << Utc(2026, 1, 15, 23);
        QTest::newRow("a summer day") << int(drv::dpToday) << QDate(2026, 7, 14)
                                      << Utc(2026, 7, 13, 22) << Utc(2026, 7, 14, 22);
        // The shared rule switches at the change day's local midnight.
        QTest::newRow("spring change day") << int(drv::dpToday) << QDate(2026, 3, 29)
                                           << Utc(2026, 3, 28, 22) << Utc(2026, 3, 29, 22);
        QTest::newRow("autumn change day") << int(drv::dpToday) << QDate(2026, 10, 25)
                                           << Utc(2026, 10, 24, 23) << Utc(2026, 10, 25, 23);
        QTest::newRow("day after the spring change")
            << int(drv::dpToday) << QDate(2026, 3, 30) << Utc(2026, 3, 29, 22)
            << Utc(2026, 3, 30, 22);
        QTest::newRow("week over the spring change")
            << int(drv::dpCurrentWeek) << QDate(2026, 3, 29) << Utc(2026, 3, 22, 23)
            << Utc(2026, 3, 29, 22);
        QTest::newRow("last week over the autumn change")
            << int(drv::dpLastWeek) << QDate(2026, 10, 28) << Utc(2026, 10, 18, 22)
            << Utc(2026, 10, 25, 23);
        QTest::newRow("month to date over the spring change")
            << int(drv::dpCurrentMonth) << QDate(2026, 3, 31) << Utc(2026, 2, 28, 23)
            << Utc(2026, 3, 31, 22);
        QTest::newRow("month to date over the autumn change")
            << int(drv::dpCurrentMonth) << QDate(2026, 10, 31) << Utc(2026, 9, 30, 22)
            << Utc(2026, 10, 31, 23);
    }

    // The drivers tab's period as its totals request carries it, and the
    // alerts' bounds for the same days.
    void periodSentInUtc() {
        QFETCH(int, choice);
        QFETCH(QDate, today);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        const drv::TDayRange days = drv::PeriodRange(choice, today);
        const data::TAgentQuery q = data::WorkingTimeQuery(
            {QStringLiteral("a.1")}, DayNumber(days.from), DayNumber(days.to), true);
        QCOMPARE(InstantOf(q.params.value(1)), from);
        QCOMPARE(InstantOf(q.params.value(2)), to);

        const TAlertLoadBounds alerts =
            AlertLoadBounds(AlertPeriodValue(days.from), AlertPeriodValue(days.to));
        QCOMPARE(InstantOf(FormatRequestNumber(alerts.from)), from);
        QCOMPARE(InstantOf(FormatRequestNumber(alerts.to)), to);
    }

    void since_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("minutes, before the top of the hour")
            << Utc(2026, 12, 16, 9, 50) << Utc(2026, 12, 16, 9, 59) << QStringLiteral("00:09");
        QTest::newRow("across the top of the hour")
            << Utc(2026, 12, 16, 9, 55) << Utc(2026, 12, 16, 10, 5) << QStringLiteral("00:10");
        QTest::newRow("just started")
            << Utc(2026, 12, 16, 10, 0) << Utc(2026, 12, 16, 10, 0) << QStringLiteral("00:00");
        QTest::newRow("a summer evening")
            << Utc(2026, 7, 14, 21, 30) << Utc(2026, 7, 14, 23, 15) << QStringLiteral("01:45");
        QTest::newRow("over the autumn change")
            << Utc(2026, 10, 25, 0, 30) << Utc(2026, 10, 25, 1, 30) << QStringLiteral("01:00");
        QTest::newRow("start ahead of this clock")
            << Utc(2026, 12, 16, 10, 1) << Utc(2026, 12, 16, 10, 0) << QStringLiteral("00:00");
    }

    // "Depuis" is now minus the start, both UTC: never an hour short, never
    // wrapped round.
    void since() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        tarv::TTTWDriver driver;
        driver.FsDriverNo = QStringLiteral("1001");
        driver.FiCurrentWorktate = 2; // working
        drv::TRowContext context;
        context.currentStart = ToTDateTime(start);
        context.nowUtc = ToTDateTime(now);
        const drv::TDriverRow row = drv::BuildDriverRow(driver, nullptr, context);
        QCOMPARE(row.text[drv::colSince], text);
    }
};

QTEST_GUILESS_MAIN(Tst_Periods)
#include "tst_periods.moc"
