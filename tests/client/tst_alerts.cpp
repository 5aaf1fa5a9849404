// The alerts tab's computations, without a window and without a backend:
// the rows built from the alert records, the texts of the lone-worker
// pop-up, the period choices for a given day, the UTC bounds of a load,
// the pop-up slots and the sort order of the list.

#include "core/alerts.h"
#include "localtime.h"

#include <QtTest>

#include <memory>

using namespace tarv;

// Registers the alert type enum with Qt's meta-type system so that it can be a QTest data column
// and be read back by QFETCH in rowBuilder.
Q_DECLARE_METATYPE(TRMSAlertType)

namespace {

// A UTC instant as the backend carries it.
TDateTime Utc(int y, int mo, int d, int h, int mi) {
    // DayNumber gives the whole day, and the time of day is added as a fraction of 1440 minutes.
    // For example, 09:05 is 545 minutes, which adds 545 / 1440 ≈ 0.378 to the day.
    return DayNumber(QDate(y, mo, d)) + (h * 60 + mi) / 1440.0;
}

// Fills only the id, type, attribute text and creation instant of the record. Those four fields
// are all that the row builder, the pop-up texts and the sort read in these tests.
TRMSAlertData Alert(int id, TRMSAlertType type, const QString& attributes, TDateTime created) {
    TRMSAlertData a;
    a.FiAlertID = id;
    a.FAlertType = type;
    a.FsAttributes = attributes;
    a.FdtCreation = created;
    return a;
}

// Eleven slash-separated fields. alarmTexts expects the first and third, which carry the
// "transdelmas." prefix, to give the driver number 1007 and the vehicle number 012 without it.
const QString kFullAlarm = QStringLiteral("transdelmas.1007/Paul Martin/transdelmas.012/Renault T "
                                          "480/-/-/-/12 rue Garibaldi/69003/Lyon/F");

} // namespace

// Each private slot is a test case. A slot ending in _data builds the table of rows that QFETCH
// reads in the slot of the same name, and each row runs once.
class TstAlerts : public QObject {
    Q_OBJECT

private slots:
    // ---- Attributes ----------------------------------------------------

    void splitAttributes_data() {
        // count is how many fields are asked for. fields must always have exactly count entries,
        // padded with empty strings, and rest receives whatever follows the last field asked for.
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("rest");
        QTest::newRow("fewer fields than asked")
            << "a/b/c" << 5 << QStringList{"a", "b", "c", "", ""} << "";
        QTest::newRow("more fields: the rest keeps its slashes")
            << "a/b/c/d/e/f" << 4 << QStringList{"a", "b", "c", "d"} << "e/f";
        QTest::newRow("empty text") << "" << 3 << QStringList{"", "", ""} << "";
        QTest::newRow("empty fields inside") << "a//c" << 3 << QStringList{"a", "", "c"} << "";
        QTest::newRow("trailing slash") << "a/b/" << 2 << QStringList{"a", "b"} << "";
        QTest::newRow("no slash") << "seul" << 2 << QStringList{"seul", ""} << "";
    }
    void splitAttributes() {
        QFETCH(QString, attributes);
        QFETCH(int, count);
        QFETCH(QStringList, fields);
        QFETCH(QString, rest);
        // The "not set" start value proves that SplitAlertAttributes writes the rest even when it
        // is empty, rather than leaving its output untouched.
        QString left = QStringLiteral("not set");
        QCOMPARE(SplitAlertAttributes(attributes, count, &left), fields);
        QCOMPARE(left, rest);
    }

    // ---- Rows ----------------------------------------------------------

    void rowBuilder_data() {
        // icon is -1 where no icon is expected. cells are the row's texts in column order,
        // starting with the time.
        QTest::addColumn<TRMSAlertType>("type");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<double>("created");
        QTest::addColumn<bool>("oneDay");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("cells");

        // 15 January: local time is UTC + 1; 1 July: UTC + 2.
        const double winter = Utc(2024, 1, 15, 9, 5);
        // 09:05 UTC on 15 January is 10:05 local at UTC + 1. 22:30 UTC on 1 July is 00:30 local at
        // UTC + 2, which is already 2 July.
        const double summerNight = Utc(2024, 7, 1, 22, 30);
        // The flag chooses the time format: a one-day period shows only "10:05", while a longer
        // period adds the day, as in "15/01 10:05".
        QTest::newRow("lone-worker alarm, one day")
            << TRMSAlertType::atPti << kFullAlarm << winter << true << true << int(aiPti)
            << QStringList{"10:05", "Paul Martin", "012", "Renault T 480",
                           "Alarme déclenchée : 12 rue Garibaldi, Lyon (69003 - F)"};
        QTest::newRow("lone-worker alarm, longer period")
            << TRMSAlertType::atPti << kFullAlarm << winter << false << true << int(aiPti)
            << QStringList{"15/01 10:05", "Paul Martin", "012", "Renault T 480",
                           "Alarme déclenchée : 12 rue Garibaldi, Lyon (69003 - F)"};
        // Fields that are absent become empty strings, but the alarm message still keeps its fixed
        // punctuation.
        QTest::newRow("lone-worker alarm with two fields only")
            << TRMSAlertType::atPti << "transdelmas.1007/Paul Martin" << winter << true << true
            << int(aiPti)
            << QStringList{"10:05", "Paul Martin", "", "", "Alarme déclenchée : ,  ( - )"};
        // Here the third field has no "transdelmas." prefix, and the expected vehicle-number cell
        // of a lone-worker alarm is then empty.
        QTest::newRow("lone-worker alarm, vehicle without prefix")
            << TRMSAlertType::atPti << "d/Paul/012/Renault" << winter << true << true << int(aiPti)
            << QStringList{"10:05", "Paul", "", "Renault", "Alarme déclenchée : ,  ( - )"};
        // The fifth field is the split's rest, so its own " / " survives in the message cell.
        QTest::newRow("navigation late at night: the local day is the next one")
            << TRMSAlertType::atNavigation
            << "/Jean Dupont/V012/Véhicule 012/Sortie d'itinéraire / écart 3 km" << summerNight
            << false << true << int(aiNavigation)
            << QStringList{"02/07 00:30", "Jean Dupont", "V012", "Véhicule 012",
                           "Sortie d'itinéraire / écart 3 km"};
        // Unlike a lone-worker alarm, this type expects the third field to be shown whole, prefix
        // included.
        QTest::newRow("immobilisation keeps the vehicle number as it is")
            << TRMSAlertType::atImmobilisation << "x/Jean Dupont/transdelmas.012/Renault" << winter
            << true << true << int(aiImmobilisation)
            << QStringList{"10:05", "Jean Dupont", "transdelmas.012", "Renault", ""};
        QTest::newRow("navigation without attributes")
            << TRMSAlertType::atNavigation << "" << winter << true << true << int(aiNavigation)
            << QStringList{"10:05", "", "", "", ""};
        // A sector entrance is listed, but with the time cell alone and no icon.
        QTest::newRow("sector entrance shows its time only")
            << TRMSAlertType::atSectorEntrance << "a/b/c/d/e" << winter << true << true << -1
            << QStringList{"10:05"};
        // Types that are not listed make BuildAlertRow return an empty optional. The test then
        // stops after checking has_value.
        QTest::newRow("unauthorised use is not listed")
            << TRMSAlertType::atUnauthorizedUse << kFullAlarm << winter << true << false << -1
            << QStringList{};
        QTest::newRow("sector exit is not listed")
            << TRMSAlertType::atSectorExit << kFullAlarm << winter << true << false << -1
            << QStringList{};
    }
    // The id 77 only needs to be distinctive, so the test can check that the row carries the
    // record's id.
    void rowBuilder() {
        QFETCH(TRMSAlertType, type);
        QFETCH(QString, attributes);
        QFETCH(double, created);
        QFETCH(bool, oneDay);
        QFETCH(bool, listed);
        QFETCH(int, icon);
        QFETCH(QStringList, cells);
        const std::optional<TAlertRow> row =
            BuildAlertRow(Alert(77, type, attributes, created), oneDay);
        QCOMPARE(row.has_value(), listed);
        if (!listed)
            return;
        QCOMPARE(row->iAlertId, 77);
        QCOMPARE(row->iIcon, icon);
        QCOMPARE(row->cells, cells);
        // The row keeps the creation instant in UTC, unchanged. The date/time sort in sort_data
        // relies on this value rather than on the displayed text.
        QCOMPARE(row->dtCreation, created);
    }

    // The expected order follows the comment beside the column: vehicle number and name, driver
    // number and name, then address, zip, city and country.
    void alarmTexts_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QStringList>(
            "texts"); // vehicle no, name, driver no, name, addr, zip, city, country
        QTest::newRow("full alarm")
            << kFullAlarm
            << QStringList{"012",   "Renault T 480", "1007", "Paul Martin", "12 rue Garibaldi",
                           "69003", "Lyon",          "F"};
        // A single prefixed field fills only the driver number. Every other text is empty, not
        // missing.
        QTest::newRow("one field")
            << "transdelmas.1007" << QStringList{"", "", "1007", "", "", "", "", ""};
        QTest::newRow("nothing") << "" << QStringList{"", "", "", "", "", "", "", ""};
    }
    void alarmTexts() {
        QFETCH(QString, attributes);
        QFETCH(QStringList, texts);
        const TAlarmTexts t = AlarmTextsOf(Alert(1, TRMSAlertType::atPti, attributes, 0));
        QCOMPARE((QStringList{t.vehicleNo, t.vehicleName, t.driverNo, t.driverName, t.address,
                              t.zip, t.city, t.country}),
                 texts);
    }

    // The label, number and name are joined by single spaces. An empty part is dropped along with
    // its space, so "neither" gives the bare label.
    void alarmIdentity_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "012"
                              << "Renault"
                              << "Véhicule : 012 Renault";
        QTest::newRow("no number") << ""
                                   << "Renault"
                                   << "Véhicule : Renault";
        QTest::newRow("no name") << "012"
                                 << ""
                                 << "Véhicule : 012";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Véhicule :";
    }
    void alarmIdentity() {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(AlarmIdentityText(QStringLiteral("Véhicule :"), number, name), text);
    }

    // ---- Periods and bounds --------------------------------------------

    void periods_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // 13 March 2024 is a Wednesday, and weeks run Monday to Sunday: this week is 11–13 March
        // and last week is 4–10 March.
        const QDate wed(2024, 3, 13);
        QTest::newRow("today") << wed << int(apToday) << wed << wed;
        QTest::newRow("yesterday")
            << wed << int(apYesterday) << QDate(2024, 3, 12) << QDate(2024, 3, 12);
        QTest::newRow("this week, Wednesday")
            << wed << int(apThisWeek) << QDate(2024, 3, 11) << wed;
        QTest::newRow("last week, Wednesday")
            << wed << int(apLastWeek) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
        QTest::newRow("this month") << wed << int(apThisMonth) << QDate(2024, 3, 1) << wed;
        const QDate monday(2024, 3, 11);
        // On a Monday, this week is that single day, and last week is the whole previous
        // Monday-to-Sunday.
        QTest::newRow("this week, Monday") << monday << int(apThisWeek) << monday << monday;
        QTest::newRow("last week, Monday")
            << monday << int(apLastWeek) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
        const QDate sunday(2024, 3, 17);
        // Sunday the 17th is still in the week that began on Monday the 11th, so this week spans
        // all seven days.
        QTest::newRow("this week, Sunday") << sunday << int(apThisWeek) << monday << sunday;
        QTest::newRow("last week, Sunday")
            << sunday << int(apLastWeek) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
        const QDate leapFirst(2024, 3, 1);
        // 2024 is a leap year, so the day before 1 March is 29 February.
        QTest::newRow("yesterday on the 1st of March, leap year")
            << leapFirst << int(apYesterday) << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        QTest::newRow("this month on its first day")
            << leapFirst << int(apThisMonth) << leapFirst << leapFirst;
        const QDate newYear(2024, 1, 1); // a Monday
        QTest::newRow("yesterday on New Year's day")
            << newYear << int(apYesterday) << QDate(2023, 12, 31) << QDate(2023, 12, 31);
        // Monday 1 January 2024 makes last week 25–31 December 2023, crossing the year.
        QTest::newRow("last week across the year")
            << newYear << int(apLastWeek) << QDate(2023, 12, 25) << QDate(2023, 12, 31);
    }
    void periods() {
        QFETCH(QDate, today);
        QFETCH(int, entry);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Every entry in the table must produce a period. The from and to dates are inclusive
        // days.
        const std::optional<TDayPeriod> p = AlertPeriodOf(entry, today);
        QVERIFY(p.has_value());
        QCOMPARE(p->from, from);
        QCOMPARE(p->to, to);
    }

    // The custom entry, and any index outside the known entries, give no period at all.
    void customPeriodKeepsThePickers() {
        QVERIFY(!AlertPeriodOf(apCustom, QDate(2024, 3, 13)).has_value());
        QVERIFY(!AlertPeriodOf(42, QDate(2024, 3, 13)).has_value());
        QVERIFY(!AlertPeriodOf(-1, QDate(2024, 3, 13)).has_value());
    }

    // from and to are expected as UTC instants: local midnight at the start of the first day, and
    // local midnight after the last day.
    void loadBounds_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<double>("from"); // UTC
        QTest::addColumn<double>("to");
        // Local midnight on 15 January at UTC + 1 is 23:00 UTC on the 14th, and the end is 23:00
        // UTC on the 15th.
        QTest::newRow("winter day") << QDate(2024, 1, 15) << QDate(2024, 1, 15)
                                    << Utc(2024, 1, 14, 23, 0) << Utc(2024, 1, 15, 23, 0);
        QTest::newRow("summer day") << QDate(2024, 7, 1) << QDate(2024, 7, 1)
                                    << Utc(2024, 6, 30, 22, 0) << Utc(2024, 7, 1, 22, 0);
        // The start falls in winter time (UTC + 1), while the end, local midnight on 1 April, is
        // already summer time (UTC + 2), hence 22:00 UTC on 31 March.
        QTest::newRow("week ending on the spring switch")
            << QDate(2024, 3, 25) << QDate(2024, 3, 31) << Utc(2024, 3, 24, 23, 0)
            << Utc(2024, 3, 31, 22, 0);
        QTest::newRow("autumn switch day") << QDate(2024, 10, 27) << QDate(2024, 10, 27)
                                           << Utc(2024, 10, 26, 23, 0) << Utc(2024, 10, 27, 23, 0);
        // Local midnight on 1 December is 23:00 UTC on 30 November, and local midnight on 4
        // January is 23:00 UTC on 3 January.
        QTest::newRow("month across New Year")
            << QDate(2023, 12, 1) << QDate(2024, 1, 3) << Utc(2023, 11, 30, 23, 0)
            << Utc(2024, 1, 3, 23, 0);
    }
    void loadBounds() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(double, from);
        QFETCH(double, to);
        const TAlertLoadBounds b = AlertLoadBounds(AlertPeriodValue(first), AlertPeriodValue(last));
        // One minute is 1 / 1440 of a day, so the tolerance minute / 60 is one second. The failure
        // message prints the difference in minutes.
        const double minute = 1.0 / 1440;
        QVERIFY2(qAbs(b.from - from) < minute / 60,
                 qPrintable(QString::number((b.from - from) / minute)));
        QVERIFY2(qAbs(b.to - to) < minute / 60, qPrintable(QString::number((b.to - to) / minute)));
        // What users expect of those bounds: an alert of the first local
        // minutes of the first day and one of the last local minutes of the
        // last day are loaded, the one a minute after the period is not.
        const double firstMinute = LocalToUtc(DayNumber(first) + minute / 2);
        // Half a minute before the next local midnight is still within the last day's final local
        // minute.
        const double lastMinute = LocalToUtc(DayNumber(last) + 1 - minute / 2);
        // The bounds are used half-open: from is included and to is excluded.
        QVERIFY(firstMinute >= b.from && firstMinute < b.to);
        QVERIFY(lastMinute >= b.from && lastMinute < b.to);
        QVERIFY(LocalToUtc(DayNumber(last) + 1 + minute / 2) >= b.to);
    }

    // ---- Sorting -------------------------------------------------------

    void nextSortFlag_data() {
        // Sort flags cycle between up (1) and down (-1). A flag of 0, meaning never sorted, or any
        // unknown value starts at up.
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("next");
        QTest::newRow("never sorted") << 0 << 1;
        QTest::newRow("up") << 1 << -1;
        QTest::newRow("down") << -1 << 1;
        QTest::newRow("anything else") << 7 << 1;
    }
    void nextSortFlag() {
        QFETCH(int, flag);
        QFETCH(int, next);
        QCOMPARE(NextSortFlag(flag), next);
    }

    // Columns are 0 icon, 1 date/time, 2 driver and 3 vehicle number. The flag is 1 for ascending
    // and -1 for descending.
    void sort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QList<int>>("ids");
        // Rows (id: type, local time): 1 alarm 30/06 23:30, 2 navigation
        // 02/07 00:30, 3 immobilisation 01/07 09:00, 4 sector entrance
        // 01/07 12:00. As text, "02/07" would come before "30/06".
        QTest::newRow("icon up") << 0 << 1 << QList<int>{4, 2, 3, 1};
        // Ascending puts the icon-less sector entrance (-1) first, and descending reverses the
        // whole order.
        QTest::newRow("icon down keeps its direction") << 0 << -1 << QList<int>{1, 3, 2, 4};
        // By creation instant the order is 30/06 23:30, 01/07 09:00, 01/07 12:00, then 02/07
        // 00:30.
        QTest::newRow("date/time by creation, not text") << 1 << 1 << QList<int>{1, 3, 4, 2};
        QTest::newRow("date/time down") << 1 << -1 << QList<int>{2, 4, 3, 1};
        // Row 4 has only its time cell, so its missing driver cell counts as empty and sorts
        // before the names of the other rows.
        QTest::newRow("driver up, missing cell first") << 2 << 1 << QList<int>{4, 2, 3, 1};
        QTest::newRow("driver down") << 2 << -1 << QList<int>{1, 3, 2, 4};
        // The prefix stripped from row 1 leaves "a12". With the empty cell first and uppercase
        // before lowercase, the order is "", "B02", "a12", "b01".
        QTest::newRow("vehicle number, case-sensitive") << 3 << 1 << QList<int>{4, 3, 1, 2};
    }
    // Rows are built with the day shown, and each is dereferenced without a check, because all
    // four of these types are listed.
    void sort() {
        QFETCH(int, column);
        QFETCH(int, flag);
        QFETCH(QList<int>, ids);
        std::vector<TAlertRow> rows;
        for (const TRMSAlertData& a :
             {Alert(1, TRMSAlertType::atPti,
                    QStringLiteral("k/Zoé/transdelmas.a12/R/-/-/-/rue/69000/Lyon/F"),
                    Utc(2024, 6, 30, 21, 30)),
              Alert(2, TRMSAlertType::atNavigation, QStringLiteral("/Anne/b01/V/desc"),
                    Utc(2024, 7, 1, 22, 30)),
              Alert(3, TRMSAlertType::atImmobilisation, QStringLiteral("/Marc/B02/V/desc"),
                    Utc(2024, 7, 1, 7, 0)),
              Alert(4, TRMSAlertType::atSectorEntrance, QString(), Utc(2024, 7, 1, 10, 0))})
            rows.push_back(*BuildAlertRow(a, false));
        // Sorts the vector in place. The ids are then read back in their new order.
        SortAlertRows(rows, column, flag);
        QList<int> got;
        for (const TAlertRow& r : rows)
            got.append(r.iAlertId);
        QCOMPARE(got, ids);
    }
};

// Runs the tests under a QCoreApplication, since nothing here needs a window.
QTEST_GUILESS_MAIN(TstAlerts)
#include "tst_alerts.moc"
