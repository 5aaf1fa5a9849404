// The list models behind the drivers and alerts tabs and the driver detail
// window, with their sorting
// and filtering proxies, checked by QAbstractItemModelTester on every
// change.
#include "core/alerts.h"
#include "core/drivers.h"
#include "drivers_fixtures.h"
#include "localtime.h"
#include "views/alerts_view.h"
#include "views/drivers_model.h"
#include "views/worktime_detail_model.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QtTest>

#include <memory>

using namespace drv;
using namespace tarv;

namespace {

using fixtures::kHour;
using fixtures::Totals;

// A driver in his own vehicle ("V" + his number), so the vehicle column has
// values to sort.
TTTWDriver Driver(const QString& no, const QString& name, int code = 0) {
    // Starts from the shared fixture driver and then sets the vehicle number to "V" plus the
    // driver number.
    TTTWDriver d = fixtures::Driver(no, name, code);
    d.FsObjectNo = QStringLiteral("V") + no;
    return d;
}

// A few drivers with ties, missing totals and names that differ only in
// case, so every column's order is worth checking.
std::vector<TDriverRow> SampleRows() {
    // A period of one day, the same day number at both ends.
    TRowContext c;
    c.fromDay = 46000;
    c.toDay = 46000;
    const struct {
        const char* no;
        const char* name;
        int code;
        double driving, working, standBy;
        // Rows with totals false are built with no totals at all, giving driver 103 the missing
        // values.
        bool totals;
    } drivers[] = {
        {"104", "bernard", 5, 2 * kHour, 1 * kHour, 0, true},
        {"101", "Bernard", 2, 3 * kHour, 0, 0.5 * kHour, true},
        {"103", "Zoé", 3, 0, 0, 0, false},
        {"102", "Alain", 6, 2 * kHour, 1 * kHour, 0, true},
        {"105", "Éric", 0, 0.25 * kHour, 4 * kHour, 1 * kHour, true},
    };
    std::vector<TDriverRow> rows;
    for (const auto& d : drivers) {
        const TTWTotalWorkingTime t =
            Totals(QString::fromLatin1(d.no), d.driving, d.working, d.standBy);
        // Passes nullptr for totals when the row has none, so the row is built without them.
        rows.push_back(
            BuildDriverRow(Driver(QString::fromLatin1(d.no), QString::fromUtf8(d.name), d.code),
                           d.totals ? &t : nullptr, c));
    }
    return rows;
}

QStringList ProxyOrder(const QSortFilterProxyModel& proxy) {
    QStringList out;
    for (int r = 0; r < proxy.rowCount(); ++r)
        out.append(proxy.index(r, colName).data(TDriversModel::kDriverNoRole).toString());
    return out;
}

TAlertRow AlertRow(int id, int icon, double created, const QString& driver) {
    TAlertRow r;
    r.iAlertId = id;
    r.iIcon = icon;
    r.dtCreation = created;
    // The first cell is "t" plus the id and the second the driver, so text columns have values to
    // sort.
    r.cells = QStringList{QStringLiteral("t%1").arg(id), driver};
    return r;
}

} // namespace

class Tst_Models : public QObject {
    Q_OBJECT

private slots:
    // ---- Drivers ---------------------------------------------------------

    void driversProxyOrdersLikeThePlainComparison_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        // Each listed column in both directions becomes a row of its own.
        for (int column :
             {int(colIcon), int(colName), int(colVehicle), int(colService), int(colDriving),
              int(colWorking), int(colStandBy), int(colDrivingRatio), int(colAmplitude)})
            for (bool up : {true, false})
                QTest::addRow("column %d %s", column, up ? "up" : "down") << column << up;
    }

    // The proxy sorts by the sort-key role; its order is the stable order of
    // CompareRows (numbers by value, missing values first, text by code
    // point), ties keeping the source order.
    void driversProxyOrdersLikeThePlainComparison() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        TDriversModel model;
        TDriversProxy proxy;
        proxy.setSourceModel(&model);
        // The tester is attached before SetRows, so the reset and the sort are checked as they
        // happen.
        QAbstractItemModelTester tester(&proxy);
        std::vector<TDriverRow> rows = SampleRows();
        model.SetRows(rows);
        proxy.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);

        // A descending sort still uses stable_sort with the comparison reversed, so tied drivers
        // keep their source order in both directions.
        std::stable_sort(rows.begin(), rows.end(), [&](const TDriverRow& a, const TDriverRow& b) {
            const int c = CompareRows(a, b, column);
            return ascending ? c < 0 : c > 0;
        });
        QStringList expected;
        for (const TDriverRow& r : rows)
            expected.append(r.driverNo);
        QCOMPARE(ProxyOrder(proxy), expected);
    }

    // A refresh whose drivers come in another order rewrites each row with
    // its own driver's values; the proxy sorts again and the selection stays
    // on its driver.
    void driversRowsFollowTheirDriver() {
        TRowContext c;
        const TTWTotalWorkingTime t1 = Totals("1", 1 * kHour, 0, 0);
        const TTWTotalWorkingTime t2 = Totals("2", 2 * kHour, 0, 0);
        const TTWTotalWorkingTime t3 = Totals("3", 3 * kHour, 0, 0);
        TDriversModel model;
        TDriversProxy proxy;
        proxy.setSourceModel(&model);
        QAbstractItemModelTester tester(&proxy);
        QAbstractItemModelTester sourceTester(&model);
        model.SetRows({BuildDriverRow(Driver("1", "Un"), &t1, c),
                       BuildDriverRow(Driver("2", "Deux"), &t2, c),
                       BuildDriverRow(Driver("3", "Trois"), &t3, c)});
        // Here service follows the driving hours given, 1, 2 and 3, so a descending sort gives 3,
        // 2, 1.
        proxy.sort(colService, Qt::DescendingOrder);
        QCOMPARE(ProxyOrder(proxy), QStringList({"3", "2", "1"}));
        QItemSelectionModel selection(&proxy);
        // Makes driver 2, proxy row 1 after the sort, the current row.
        selection.setCurrentIndex(proxy.index(1, colName), QItemSelectionModel::SelectCurrent);

        // Driver 1 now has the most service; values arrive in another order.
        const TTWTotalWorkingTime n1 = Totals("1", 9 * kHour, 0, 0);
        std::vector<TDriverRow> next = {BuildDriverRow(Driver("3", "Trois"), &t3, c),
                                        BuildDriverRow(Driver("1", "Un"), &n1, c),
                                        BuildDriverRow(Driver("2", "Deux"), &t2, c)};
        // The same driver numbers in another order still count as the same drivers.
        QVERIFY(model.HasSameDrivers(next));
        // UpdateRows rewrites rows in place instead of resetting, which keeps the selection.
        // Driver 1 now has 9 hours and sorts first.
        model.UpdateRows(std::move(next));
        QCOMPARE(ProxyOrder(proxy), QStringList({"1", "3", "2"}));
        QCOMPARE(proxy.index(0, colName).data().toString(), QStringLiteral("Un"));
        QCOMPARE(proxy.index(0, colService).data().toString(), QStringLiteral("09:00"));
        // The current index still points at driver 2, although its proxy row moved from 1 to 2.
        QCOMPARE(selection.currentIndex().data(TDriversModel::kDriverNoRole).toString(),
                 QStringLiteral("2"));

        std::vector<TDriverRow> fewer = {BuildDriverRow(Driver("1", "Un"), &n1, c)};
        // A different set of drivers is not the same, so the model is reset with SetRows.
        QVERIFY(!model.HasSameDrivers(fewer));
        model.SetRows(std::move(fewer));
        QCOMPARE(ProxyOrder(proxy), QStringList({"1"}));
    }

    void driversFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"101", "102", "103", "104", "105"};
        QTest::newRow("nothing") << "" << QStringList{"*"} << all;
        // "10" is part of every number from 101 to 105. " 3 " is trimmed and matches only 103.
        QTest::newRow("number") << "10" << QStringList{"*"} << all;
        QTest::newRow("number part") << " 3 " << QStringList{"*"} << QStringList{"103"};
        QTest::newRow("name, any case") << "BERN" << QStringList{"*"} << QStringList{"101", "104"};
        // Matching ignores case for accented letters too: "éric" finds "Éric".
        QTest::newRow("accented name") << "éric" << QStringList{"*"} << QStringList{"105"};
        QTest::newRow("group") << "" << QStringList{"102", "105", "999"}
                               << QStringList{"102", "105"};
        QTest::newRow("group and text") << "al" << QStringList{"102", "105"} << QStringList{"102"};
        // An empty group hides every driver. Only nullopt means no group filter.
        QTest::newRow("empty group") << "" << QStringList{} << QStringList{};
    }

    void driversFilter() {
        QFETCH(QString, text);
        QFETCH(QStringList, group);
        QFETCH(QStringList, shown);
        TDriversModel model;
        TDriversProxy proxy;
        proxy.setSourceModel(&model);
        QAbstractItemModelTester tester(&proxy);
        model.SetRows(SampleRows());
        proxy.sort(colName, Qt::AscendingOrder);
        proxy.SetFilterText(text);
        // "*" marks rows that leave the group unset.
        if (group != QStringList{"*"})
            proxy.SetGroup(QSet<QString>(group.begin(), group.end()));
        QStringList got = ProxyOrder(proxy);
        // The filtered rows are sorted by number, because only which rows show is checked, not
        // their order.
        got.sort();
        QCOMPARE(got, shown);
        proxy.SetGroup(std::nullopt);
        proxy.SetFilterText(QString());
        // Clearing the group and the text shows all five sample rows again.
        QCOMPARE(proxy.rowCount(), 5);
    }

    void driversCellColours() {
        TRowContext c;
        TTWTotalWorkingTime t = Totals("1", 1 * kHour, 0, 0);
        t.FdServiceCurrentMonth = 250 * kHour; // over the 200 h default contract
        TDriversModel model;
        QAbstractItemModelTester tester(&model);
        model.SetRows({BuildDriverRow(Driver("1", "Un"), &t, c)});
        // The remaining column is red for this driver, while month service gets no background
        // colour.
        QCOMPARE(model.index(0, colRemaining).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::red));
        QVERIFY(!model.index(0, colMonthService).data(Qt::BackgroundRole).isValid());
    }

    // ---- Alerts ----------------------------------------------------------

    void alertsProxyOrdersLikeThePlainComparison_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("flag");
        // Every alerts column in both directions: flag 1 ascending, -1 descending.
        for (int column = 0; column < TAlertsModel::kColumns; ++column)
            for (int flag : {1, -1})
                QTest::addRow("column %d flag %d", column, flag) << column << flag;
    }

    void alertsProxyOrdersLikeThePlainComparison() {
        QFETCH(int, column);
        QFETCH(int, flag);
        std::vector<TAlertRow> rows = {
            AlertRow(1, 2, 46000.5, "Zoé"), AlertRow(2, 0, 46000.25, "alain"),
            AlertRow(3, 2, 46000.75, "Alain"), AlertRow(4, -1, 46000.25, QString())};
        TAlertsModel model;
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setSortRole(TAlertsModel::kSortKeyRole);
        // Case-sensitive sorting makes the proxy compare the sort keys the way SortAlertRows is
        // expected to.
        proxy.setSortCaseSensitivity(Qt::CaseSensitive);
        QAbstractItemModelTester tester(&proxy);
        model.SetRows(rows);
        proxy.sort(column, flag > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        SortAlertRows(rows, column, flag);
        QList<int> expected, got;
        for (const TAlertRow& r : rows)
            expected.append(r.iAlertId);
        for (int r = 0; r < proxy.rowCount(); ++r)
            got.append(proxy.index(r, 0).data(Qt::UserRole).toInt());
        QCOMPARE(got, expected);
    }

    // Sorting moves rows, not the selection: the current row stays on its
    // alert, also when a new load replaces the rows.
    void alertsSelectionFollowsItsAlert() {
        TAlertsModel model;
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setSortRole(TAlertsModel::kSortKeyRole);
        QAbstractItemModelTester tester(&proxy);
        model.SetRows({AlertRow(30, 0, 46000.3, "Chauffeur 30"),
                       AlertRow(10, 0, 46000.1, "Chauffeur 10"),
                       AlertRow(20, 0, 46000.2, "Chauffeur 20")});
        QItemSelectionModel selection(&proxy);
        // Before any sort the proxy keeps the source order, so row 0 is alert 30.
        selection.setCurrentIndex(proxy.index(0, 1), QItemSelectionModel::SelectCurrent);
        proxy.sort(1, Qt::AscendingOrder);
        const int row = selection.currentIndex().row();
        // After sorting column 1 upward the current index has moved to row 2, and column 2 there
        // still reads alert 30's driver.
        QCOMPARE(row, 2);
        QCOMPARE(proxy.index(row, 2).data().toString(), QStringLiteral("Chauffeur 30"));
        // The order the user chose holds for the next load.
        model.SetRows({AlertRow(5, 0, 46000.9, "Chauffeur 5"), AlertRow(40, 0, 46000.05, "x")});
        // The new rows are sorted by the same column and direction, which puts alert 40 first.
        QCOMPARE(proxy.index(0, 0).data(Qt::UserRole).toInt(), 40);
    }

    // The detail window's lists sort by value (dates across a month,
    // durations, distances), each column keeping its own direction, the
    // icon column included.
    void detailListsSortByValue() {
        // Builds one activity: hours become a fraction of a day for the end time, and the end
        // odometer is km times 1000.
        const auto act = [](int code, double start, double hours, int km) {
            TTTWWorkingTimes a;
            a.FiWorkState = code;
            a.FdtStartTime = start;
            a.FdtEndTime = start + hours / 24;
            a.FiEndOdometer = km * 1000;
            a.FsObjectNo = QStringLiteral("V%1").arg(km);
            return a;
        };
        // Half a day past the day number of 30 November, shown as 13h00 in the start column.
        const double nov30 = DayNumber(QDate(2026, 11, 30)) + 0.5;
        TActivityModel model;
        TDirectionalProxy proxy(TActivityModel::kSortKeyRole);
        proxy.setSourceModel(&model);
        QAbstractItemModelTester tester(&proxy);
        model.SetRows(wtd::BuildActivityRows(
            {act(5, nov30 + 1, 10, 9), act(2, nov30, 100, 120), act(4, nov30 + 2, 2, 15)},
            nov30 + 5, {}));
        const auto order = [&](int column) {
            QStringList out;
            for (int r = 0; r < proxy.rowCount(); ++r)
                out << proxy.index(r, column).data().toString();
            return out;
        };
        // A first click on a column sorts it upward.
        proxy.ClickColumn(wtd::acStart);
        QCOMPARE(order(wtd::acStart), (QStringList{"30/11 13h00", "01/12 13h00", "02/12 13h00"}));
        proxy.ClickColumn(wtd::acDuration);
        // By value 100h00 is last, although as text it would come between "02h00" and "10h00".
        QCOMPARE(order(wtd::acDuration), (QStringList{"02h00", "10h00", "100h00"}));
        proxy.ClickColumn(wtd::acDistance);
        // Distances sort as numbers: as text "120,0" would come before "9,0".
        QCOMPARE(order(wtd::acDistance), (QStringList{"9,0", "15,0", "120,0"}));
        // A second click on the same column turns its direction round.
        proxy.ClickColumn(wtd::acDistance);
        QCOMPARE(order(wtd::acDistance), (QStringList{"120,0", "15,0", "9,0"}));
        // The start column kept its own direction: up again on its next
        // click would be down.
        proxy.ClickColumn(wtd::acStart);
        QCOMPARE(order(wtd::acStart), (QStringList{"02/12 13h00", "01/12 13h00", "30/11 13h00"}));
        proxy.ClickColumn(wtd::acIcon);
        // The icon column also sorts on its first click, upward, and the top row's icon key is 0.
        QCOMPARE(proxy.Direction(wtd::acIcon), 1);
        QCOMPARE(proxy.index(0, wtd::acIcon).data(TActivityModel::kSortKeyRole).toInt(), 0);
        // Only highlighted rows are red.
        model.SetRows(wtd::BuildActivityRows({act(5, nov30, 1, 9), act(5, nov30 + 1, 1, 9)},
                                             nov30 + 5, {nov30 - 0.1, nov30 + 0.5}));
        // Both activities are the same kind, so the red of row 0 comes only from the highlight
        // list.
        QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(220, 0, 0));
        QVERIFY(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>() != QColor(220, 0, 0));

        TAnomalyModel anomalies;
        TDirectionalProxy anomalyProxy(TAnomalyModel::kSortKeyRole);
        anomalyProxy.setSourceModel(&anomalies);
        QAbstractItemModelTester anomalyTester(&anomalyProxy);
        std::vector<wtd::TAnomalyRow> rows(2);
        rows[0].utc = nov30 + 1;
        rows[0].date = QStringLiteral("01/12 13h00");
        rows[1].utc = nov30;
        rows[1].date = QStringLiteral("30/11 13h00");
        anomalies.SetRows(rows);
        // The rows were given latest first. Sorting by date uses utc, so 30/11 comes first,
        // although as text "01/12" would lead.
        anomalyProxy.ClickColumn(TAnomalyModel::colDate);
        QCOMPARE(anomalyProxy.index(0, TAnomalyModel::colDate).data().toString(),
                 QStringLiteral("30/11 13h00"));
    }
};

// Runs with a full Qt application, unlike the map calls test.
QTEST_MAIN(Tst_Models)
#include "tst_models.moc"
