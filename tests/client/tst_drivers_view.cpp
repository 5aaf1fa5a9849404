// The drivers tab against zaze-sim: signed in as the demo user, the drivers
// refresh reads WEBFLEET's drivers and their totals through a real agent,
// and the list shows every demo driver with the backend's figures. Then the
// period choices, the filters, a WEBFLEET failure that keeps the list, and
// the contract hours written back to WEBFLEET, and a period chosen while
// another one loads.

#include "client_install.h"
#include "core/globals.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "data/units_store.h"
#include "deployment_settings.h"
#include "drivers_fixtures.h"
#include "localtime.h"
#include "paths.h"
#include "sim_process.h"
#include "views/drivers_model.h"
#include "views/drivers_view.h"
#include "views/msgbox.h"
#include "views/stale_label.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tarv;
using namespace drv;

namespace {

const char* const kSimWebfleetApiKey = "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34";

} // namespace

class Tst_DriversView : public QObject {
    Q_OBJECT

private:
    ClientInstall m_install;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<QWidget> m_page;
    TDriversView* m_view = nullptr;
    QStringList& m_boxes = m_install.boxes();
    TZazeServices m_services; // the test's own look at the backend
    TRMSSession m_session;

    TdmData& Dm() { return *m_dm; }

    // The list as shown: through the proxy, filtered and sorted.
    int RowCount() const { return m_view->proxy->rowCount(); }
    QString Cell(int row, int column) const {
        return m_view->proxy->index(row, column).data().toString();
    }
    const TDriverRow* Row(int row) const {
        return m_view->model->Row(m_view->proxy->mapToSource(m_view->proxy->index(row, 0)).row());
    }
    int RowOfDriver(const QString& no) const {
        return m_view->proxy->mapFromSource(m_view->model->index(m_view->model->RowOfDriver(no), 0))
            .row();
    }
    QStringList Numbers() const { return m_view->ShownDriverNos(); }

    bool settled(data::TRefreshId id) {
        return QTest::qWaitFor([&] { return !Dm().Refresh.IsWorking(id); }, 60000);
    }

    // One refresh as the timer runs it, then the redraw the main window
    // does on the store's snapshot.
    bool refresh() {
        QSignalSpy loaded(Dm().Drivers, &data::TDriversStore::loaded);
        Dm().TimerDriverTimer();
        if (!settled(data::rfDrivers))
            return false;
        if (loaded.count() > 0)
            m_view->DoViewDrivers();
        return loaded.count() > 0;
    }

    // The backend's own totals for a period, by driver number.
    QHash<QString, TTWTotalWorkingTime> backendTotals(const data::TDriversQuery& period) {
        QStringList keys;
        for (const TTTWDriver& d : Dm().Drivers->Snapshot()->drivers)
            keys.append(QStringLiteral("transdelmas.") + d.FsDriverNo);
        QHash<QString, TTWTotalWorkingTime> out;
        // The period as the tab must ask it: local midnights, in UTC.
        const TUtcPeriod utc = LocalDaysToUtc(period.fromDay, period.toDay);
        for (const TTWTotalWorkingTime& t :
             m_services.TTWGetWorkingTimeFromDrivers(m_session, utc.from, utc.to, keys))
            out.insert(WithoutAccountPrefix(t.FsDriverNo, QStringLiteral("transdelmas")), t);
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        QVERIFY2(m_install.create(m_sim->host(),
                                  QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=%2")
                                      .arg(m_sim->host(), QLatin1String(kSimWebfleetApiKey))),
                 qPrintable(m_install.error()));
        bDebugMode = false;
        bSoapAttachment = false;
        m_dm = std::make_unique<TdmData>();
        int status = -2;
        Dm().OpenSession(QStringLiteral("demo"), QStringLiteral("demo"),
                         [&](const TdmData::TSignInOutcome& o) { status = o.status; });
        QTRY_COMPARE_WITH_TIMEOUT(status, 0, 30000);
        QVERIFY(Dm().Account.has_value());
        m_services.InitWebServices(Dm().sBaseURL);
        QCOMPARE(m_services.Login(QStringLiteral("demo"), QStringLiteral("demo"), m_session), 0);

        m_page = std::make_unique<QWidget>();
        m_page->resize(1600, 900);
        m_view = new TDriversView(&Dm(), m_page.get());
        m_view->StartAfterLogin();
        m_view->FormShow();
        m_page->show();
        Dm().TimerLocTimer(); // the vehicles' places
        QVERIFY(settled(data::rfLocations));
        QVERIFY(refresh());
        QTRY_VERIFY(m_view->cbTdbDriversGroup->count() > 1); // WEBFLEET's groups arrived
    }

    void cleanupTestCase() {
        m_page.reset();
        m_dm.reset();
        SetMessageBoxHandler({});
        m_sim.reset();
    }

    void init() { m_boxes.clear(); }

    // Every demo driver, with the figures the backend computes for him.
    void listAgreesWithTheBackend() {
        QCOMPARE(RowCount(), 30);
        QStringList numbers = Numbers();
        numbers.sort();
        QCOMPARE(numbers.first(), QStringLiteral("1001"));
        QCOMPARE(numbers.last(), QStringLiteral("1030"));
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 30);

        const QHash<QString, TTWTotalWorkingTime> totals = backendTotals(m_view->Period());
        QCOMPARE(totals.size(), 30);
        int withService = 0;
        for (int r = 0; r < RowCount(); ++r) {
            const TDriverRow* row = Row(r);
            const TTWTotalWorkingTime t = totals.value(row->driverNo);
            QVERIFY2(row->hasTotals, qPrintable(row->driverNo));
            // Figures computed up to "now" may have moved by a minute.
            const auto close = [](double shown, double days) {
                return std::abs(shown - double(DurationMinutes(days))) <= 1;
            };
            QVERIFY2(close(row->key[colService], ServiceTime(t)), qPrintable(row->driverNo));
            QVERIFY2(close(row->key[colDriving], t.FdDriving), qPrintable(row->driverNo));
            QVERIFY2(close(row->key[colMonthService], t.FdServiceCurrentMonth),
                     qPrintable(row->driverNo));
            QCOMPARE(Cell(r, colStart), LocalClockText(t.FdtStartTime));
            QCOMPARE(Cell(r, colNb10h), QString::number(t.FiNb10hWeek));
            QCOMPARE(Cell(r, colEnd), QStringLiteral("-")); // "Aujourd'hui"
            if (row->driverNo == u"1001")
                QVERIFY2(!Cell(r, colPlace).isEmpty(), "no place for a signed-on driver");
            if (ServiceTime(t) > 0)
                ++withService;
        }
        QVERIFY(withService > 0);
        // First shown by service time, decreasing.
        for (int r = 1; r < RowCount(); ++r)
            QVERIFY(Row(r - 1)->key[colService] >= Row(r)->key[colService]);
        QCOMPARE(m_view->proxy->sortColumn(), int(colService));
        QCOMPARE(m_view->proxy->sortOrder(), Qt::DescendingOrder);
        QVERIFY(m_view->slabStale->isHidden());
    }

    void periodChoicesShowTheirRange() {
        const QDate today = LocalToday();
        for (int choice = dpToday; choice < dpCustom; ++choice) {
            m_view->cbTdbDriversPeriodEx->setCurrentIndex(choice);
            m_view->ApplyPeriod(choice, false);
            const TDayRange range = PeriodRange(choice, today);
            QCOMPARE(m_view->Period().fromDay, double(DayNumber(range.from)));
            QCOMPARE(m_view->Period().toDay, double(DayNumber(range.to)));
            QCOMPARE(Dm().Drivers->Query(), m_view->Period()); // the next refresh's period
            QVERIFY2(m_view->slabTdbDriversRange->text().contains(
                         range.from.toString(QStringLiteral("dd/MM/yyyy"))),
                     qPrintable(m_view->slabTdbDriversRange->text()));
            QVERIFY(m_view->slabTdbDriversRange->isVisibleTo(m_page.get()));
        }
        // "Semaine dernière", fetched: the rows carry that week's figures.
        m_view->cbTdbDriversPeriodEx->setCurrentIndex(dpLastWeek);
        m_view->ApplyPeriod(dpLastWeek, false);
        QVERIFY(refresh());
        const QHash<QString, TTWTotalWorkingTime> totals = backendTotals(m_view->Period());
        for (int r = 0; r < RowCount(); ++r) {
            const TDriverRow* row = Row(r);
            QCOMPARE(row->text[colService], FormatDuration(ServiceTime(totals[row->driverNo]), 2));
            QCOMPARE(row->text[colEnd], LocalClockText(totals[row->driverNo].FdtEndTime));
        }
        m_view->cbTdbDriversPeriodEx->setCurrentIndex(dpToday);
        m_view->ApplyPeriod(dpToday, false);
        QVERIFY(refresh());
    }

    void filters() {
        QCOMPARE(m_view->cbTdbDriversGroup->itemText(0), QStringLiteral("Tous les groupes"));
        m_view->edTdbDriversFilter->setText(QStringLiteral("  martin "));
        m_view->ApplyFilter();
        QStringList matching = Numbers();
        matching.sort();
        // Julien Martin and Cédric Martinez.
        QCOMPARE(matching, (QStringList{QStringLiteral("1001"), QStringLiteral("1029")}));
        m_view->ClearFilter();
        QCOMPARE(RowCount(), 30);

        const int regional = m_view->cbTdbDriversGroup->findText(QStringLiteral("Régional"));
        QVERIFY(regional > 0);
        m_view->ApplyGroup(regional);
        QTRY_COMPARE(RowCount(), 14); // once WEBFLEET named the group's drivers
        QStringList numbers = Numbers();
        numbers.sort();
        QCOMPARE(numbers.first(), QStringLiteral("1001"));
        QCOMPARE(numbers.last(), QStringLiteral("1014"));
        QVERIFY(m_view->panLoading->isHidden());
        m_view->ApplyGroup(0);
        QCOMPARE(RowCount(), 30);
    }

    void sortingKeepsEachColumnsDirection() {
        m_view->ColumnClick(colName);
        QCOMPARE(m_view->proxy->sortOrder(), Qt::AscendingOrder);
        QVERIFY(Cell(0, colName) <= Cell(1, colName));
        m_view->ColumnClick(colName);
        QCOMPARE(m_view->proxy->sortOrder(), Qt::DescendingOrder);
        QVERIFY(Cell(0, colName) >= Cell(1, colName));
        m_view->ColumnClick(colIcon);
        QCOMPARE(m_view->proxy->sortOrder(), Qt::AscendingOrder);
        m_view->ColumnClick(colIcon);
        QCOMPARE(m_view->proxy->sortOrder(), Qt::DescendingOrder);
        QVERIFY(Row(0)->icon >= Row(RowCount() - 1)->icon);
        // A refresh of the values keeps the chosen order and the selection.
        m_view->SelectDriver(QStringLiteral("1007"));
        QVERIFY(refresh());
        QCOMPARE(m_view->proxy->sortColumn(), int(colIcon));
        QCOMPARE(m_view->proxy->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(m_view->SelectedDriverNo(), QStringLiteral("1007"));
    }

    // WEBFLEET refusing a refresh leaves the previous drivers in place, and
    // the tab says the figures are from the last good load.
    void webfleetFailureKeepsTheList() {
        const QString key = Dm().Webfleet.ApiKey;
        const auto before = Dm().Drivers->Snapshot();
        Dm().Webfleet.ApiKey = QStringLiteral("00000000-0000-0000-0000-000000000000");
        const bool ready = refresh();
        Dm().Webfleet.ApiKey = key;
        QVERIFY(!ready);
        QCOMPARE(Dm().Drivers->Snapshot(), before);
        QVERIFY(Dm().Drivers->Stale());
        m_view->DoViewDrivers();
        QCOMPARE(RowCount(), 30);
        QVERIFY(!m_view->slabStale->isHidden());
        QVERIFY2(m_view->slabStale->text().startsWith(QStringLiteral("Données de ")) &&
                     m_view->slabStale->text().endsWith(QStringLiteral("la mise à jour a échoué")),
                 qPrintable(m_view->slabStale->text()));
        QVERIFY(m_view->panLoading->isHidden());
        QVERIFY(refresh());
        QVERIFY(m_view->slabStale->isHidden());
    }

    // A backend that fails behind the agent (which then answers an empty
    // list): the totals of the period stay, and the tab says they are from
    // the last good load.
    void backendFailureKeepsTheTotals() {
        const auto before = Dm().Drivers->Snapshot();
        QVERIFY(!before->totals.empty());
        m_sim->admin(QStringLiteral("fault=1"));
        Dm().TimerDriverTimer();
        const bool done = settled(data::rfDrivers);
        m_sim->admin(QStringLiteral("fault=0"));
        QVERIFY(done);
        m_view->DoViewDrivers();
        QVERIFY(Dm().Drivers->Stale());
        QCOMPARE(Dm().Drivers->Snapshot()->totals.size(), before->totals.size());
        for (int r = 0; r < RowCount(); ++r)
            QVERIFY2(Row(r)->hasTotals, qPrintable(Row(r)->driverNo));
        QVERIFY(!m_view->slabStale->isHidden());
        QVERIFY(refresh());
        QVERIFY(m_view->slabStale->isHidden());
    }

    // A period chosen while another one loads: the newer request
    // supersedes the older, whose answer never lands; until the new
    // period's figures arrive the rows show dashes, never the other
    // period's figures under the new dates.
    void aNewerPeriodSupersedesTheLoadInProgress() {
        m_view->cbTdbDriversPeriodEx->setCurrentIndex(dpToday);
        m_view->ApplyPeriod(dpToday, false);
        QSignalSpy loaded(Dm().Drivers, &data::TDriversStore::loaded);
        Dm().TimerDriverTimer(); // today's load starts...
        QVERIFY(Dm().Drivers->IsLoading());
        m_view->cbTdbDriversPeriodEx->setCurrentIndex(dpLastWeek);
        m_view->ApplyPeriod(dpLastWeek); // ...and last week's replaces it
        const data::TDriversQuery lastWeek = m_view->Period();
        QCOMPARE(Dm().Drivers->Query(), lastWeek);
        QVERIFY(!m_view->panLoading->isHidden());
        for (int r = 0; r < RowCount(); ++r)
            QVERIFY2(!Row(r)->hasTotals, qPrintable(Row(r)->driverNo));
        QVERIFY(settled(data::rfDrivers));
        QCOMPARE(loaded.count(), 1);
        const auto snapshot =
            loaded.at(0).at(0).value<std::shared_ptr<const data::TDriversSnapshot>>();
        QCOMPARE(snapshot->query, lastWeek);
        m_view->DoViewDrivers();
        QVERIFY(m_view->panLoading->isHidden());
        const QHash<QString, TTWTotalWorkingTime> totals = backendTotals(lastWeek);
        for (int r = 0; r < RowCount(); ++r)
            QCOMPARE(Row(r)->text[colService],
                     FormatDuration(ServiceTime(totals[Row(r)->driverNo]), 2));
        m_view->cbTdbDriversPeriodEx->setCurrentIndex(dpToday);
        m_view->ApplyPeriod(dpToday, false);
        QVERIFY(refresh());
    }

    void contractHoursWrittenToWebfleet() {
        m_view->SelectDriver(QStringLiteral("1003"));
        QCOMPARE(m_view->SelectedDriverNo(), QStringLiteral("1003"));
        QString title, proposed;
        QString answer = QStringLiteral("0");
        m_view->FOnAskText = [&](const QString& t, const QString&, const QString& value) {
            title = t;
            proposed = value;
            return std::optional<QString>(answer);
        };
        m_view->ModifyContractHours();
        QVERIFY(title.startsWith(QStringLiteral("Modifier le contrat horaire du chauffeur")));
        QCOMPARE(proposed, QStringLiteral("200"));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].startsWith(QStringLiteral("La valeur saisie n'est pas valide.")));
        QVERIFY(!Dm().Drivers->Snapshot()
                     ->drivers.GetDriverByNo(QStringLiteral("1003"))
                     ->FsDescription.contains(u'<'));

        m_boxes.clear();
        answer = QStringLiteral("169");
        QSignalSpy loaded(Dm().Drivers, &data::TDriversStore::loaded);
        m_view->ModifyContractHours();
        QTRY_COMPARE(loaded.count(), 1); // once WEBFLEET accepted it
        m_view->DoViewDrivers();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
        QCOMPARE(Cell(RowOfDriver(QStringLiteral("1003")), colContract), QStringLiteral("169:00"));
        const TTTWDriverList fromWebfleet =
            Dm().Webfleet.TTWShowDriver(Dm().WebfleetLogin(), QString(), QStringLiteral("1003"));
        QCOMPARE(fromWebfleet.GetCount(), 1);
        QCOMPARE(ContractHours(fromWebfleet[0].FsDescription), 169);
        // The next refresh reads it back from WEBFLEET.
        QVERIFY(refresh());
        QCOMPARE(Cell(RowOfDriver(QStringLiteral("1003")), colContract), QStringLiteral("169:00"));
        m_view->FOnAskText = {};
    }

    // Every column fits the widest value it can plausibly show, whatever the
    // rows of the moment: the cells below are drawn whole, never cut with
    // "…". A separate list, so the demo's rows stay as they are.
    void widestValuesAreNeverCut_data() {
        using fixtures::kHour;
        using fixtures::kMinute;
        QTest::addColumn<QString>("description");
        QTest::addColumn<double>("monthService");
        QTest::addColumn<double>("days"); // of the period
        QTest::addColumn<double>("service");
        QTest::addColumn<bool>("fullVehicleName");
        // The red TSR of the end of a month that was cut to "+27:…".
        QTest::newRow("over the contract")
            << "<CONTRACT_HOURS=100>" << 127.5 * kHour << 1.0 << 9 * kHour << false;
        QTest::newRow("longest contract, nothing worked")
            << "<CONTRACT_HOURS=744>" << 0.0 << 1.0 << 0.0 << false;
        QTest::newRow("a whole month over a one-hour contract")
            << "<CONTRACT_HOURS=1>" << 744 * kHour << 31.0 << 744 * kHour << true;
        QTest::newRow("16-bit durations of a long period")
            << "" << 743 * kHour + 59 * kMinute << 90.0 << 65535 * kMinute << true;
    }
    void widestValuesAreNeverCut() {
        using fixtures::kHour;
        using fixtures::kMinute;
        QFETCH(QString, description);
        QFETCH(double, monthService);
        QFETCH(double, days);
        QFETCH(double, service);
        QFETCH(bool, fullVehicleName);
        QWidget page;
        page.resize(1600, 400);
        TDriversView view(nullptr, &page);
        view.FitColumns(fullVehicleName);
        QTableView* table = view.lvTdbDrivers;

        TTTWDriver driver =
            fixtures::Driver(QStringLiteral("1020"), QStringLiteral("Jean-Baptiste Chevalier"), 5,
                             QStringLiteral("Temps partiel ") + description);
        driver.FsObjectNo = QStringLiteral("025");
        TTWTotalWorkingTime wt =
            fixtures::Totals(driver.FsDriverNo, service / 3, service / 3, service / 3);
        wt.FdPause = service;
        wt.FdDrivingNight = service / 2;
        wt.FdDrivingPeriod = 99 * kHour + 59 * kMinute;
        wt.FdServiceCurrentMonth = monthService;
        wt.FdServiceCurrentweek = 168 * kHour;
        wt.FiNb10hWeek = 7;
        wt.FiNbShortedNightWeek = 7;
        wt.FiMileage = int(std::min(days, 31.0) * 2999 * 1000);
        wt.FdtStartTime = 45000 + 21 * kHour + 59 * kMinute; // a late start: 22:59 local
        wt.FdtEndTime = wt.FdtStartTime + 23 * kHour + 59 * kMinute;
        TRowContext context;
        context.fromDay = 45000;
        context.toDay = 45000 + days - 1;
        context.vehicleName = fullVehicleName ? QStringLiteral("Mercedes Actros 1845") : QString();
        context.place = QStringLiteral("69400-Villefranche-sur-Saône");
        view.model->SetRows({BuildDriverRow(driver, &wt, context)});
        QCOMPARE(view.proxy->rowCount(), 1);

        for (int c = 0; c < kColumnCount; ++c) {
            if (c == colBar || c == colIcon)
                continue;
            const QModelIndex index = view.proxy->index(0, c);
            const QString text = index.data().toString();
            // The cell as the table hands it to the delegate: its column's
            // width less the grid line.
            QStyleOptionViewItem option;
            option.initFrom(table->viewport());
            option.widget = table;
            option.font = table->font();
            option.fontMetrics = QFontMetrics(option.font);
            option.rect = QRect(0, 0, table->columnWidth(c) - (table->showGrid() ? 1 : 0),
                                table->verticalHeader()->defaultSectionSize());
            if (text.isEmpty())
                continue; // no ratio of no service
            QVERIFY2(view.delegate->ShownText(option, index) == text,
                     qPrintable(QStringLiteral("column %1 (%2) cuts \"%3\" to \"%4\"")
                                    .arg(c)
                                    .arg(TDriversModel::Captions().value(c), text,
                                         view.delegate->ShownText(option, index))));
            // The same cell short of half its text is cut: the check above
            // can fail (a text narrower than "…" is never cut).
            if (text.size() < 3)
                continue;
            option.rect.setWidth(TDriversDelegate::CellWidth(table, text) -
                                 table->fontMetrics().horizontalAdvance(text) / 2 - 2);
            QVERIFY2(view.delegate->ShownText(option, index) != text, qPrintable(text));
        }
        // The TSR of the first case is the one that was cut.
        if (QTest::currentDataTag() == QByteArray("over the contract"))
            QCOMPARE(view.proxy->index(0, colRemaining).data().toString(),
                     QStringLiteral("+27:30"));
    }

    // What a first look at the demo shows: the continuous driving above the
    // warning (yellow) and above the regulation's "CC" (red), contract hours
    // read from the descriptions, and one driver over his contract (red TSR).
    void demoShowsWhatTheColoursMean() {
        QCOMPARE(Dm().FiWorkingTimesAlertConfigDrivingPeriodWarningLimit, 240);
        QCOMPARE(Dm().FiWorkingTimesAlertConfigDrivingPeriodAlertLimit, 270);
        QVERIFY(refresh());
        QSet<QString> red, yellow, over;
        QHash<QString, QString> contracts;
        for (int r = 0; r < RowCount(); ++r) {
            const TDriverRow* row = Row(r);
            if (row->drivingAlarm == TAlarm::Alert)
                red.insert(row->driverNo);
            if (row->drivingAlarm == TAlarm::Warning)
                yellow.insert(row->driverNo);
            if (row->remainingOver)
                over.insert(row->driverNo);
            contracts.insert(row->driverNo, row->text[colContract]);
        }
        QVERIFY2(red.contains(QStringLiteral("1020")), qPrintable(red.values().join(u' ')));
        QVERIFY2(yellow.contains(QStringLiteral("1012")), qPrintable(yellow.values().join(u' ')));
        QCOMPARE(contracts.value(QStringLiteral("1006")), QStringLiteral("151:00"));
        QCOMPARE(contracts.value(QStringLiteral("1013")), QStringLiteral("169:00"));
        QCOMPARE(contracts.value(QStringLiteral("1021")), QStringLiteral("186:00"));
        QCOMPARE(contracts.value(QStringLiteral("1001")), QStringLiteral("200:00"));
        // His contract is set below this month's service: over, unless the
        // month began less than two hours ago.
        const double local = UtcToLocal(ToTDateTime(QDateTime::currentDateTimeUtc()));
        const bool monthUnderWay =
            DateOfDay(std::trunc(local)).day() > 1 || local - std::trunc(local) >= 2.0 / 24;
        if (monthUnderWay)
            QVERIFY2(over.contains(QStringLiteral("1020")), qPrintable(over.values().join(u' ')));
        // The model gives those cells their colours.
        const auto colour = [this](int column) {
            const int row = m_view->model->RowOfDriver(QStringLiteral("1020"));
            return m_view->model->index(row, column).data(Qt::BackgroundRole).value<QColor>();
        };
        QCOMPARE(colour(colDrivingPeriod), QColor(255, 0, 0));
        if (monthUnderWay)
            QCOMPARE(colour(colRemaining), QColor(255, 0, 0));
    }

    // A picture of the tab for a look by eye (TARV_DRIVERS_SHOT=file.png).
    void picture() {
        const QString path = qEnvironmentVariable("TARV_DRIVERS_SHOT");
        if (path.isEmpty())
            QSKIP("TARV_DRIVERS_SHOT not set");
        QVERIFY(m_page->grab().save(path));
    }
};

QTEST_MAIN(Tst_DriversView)
#include "tst_drivers_view.moc"
