// The drivers tab against zaze-sim: signed in as the demo user, the drivers
// refresh reads WEBFLEET's drivers and their totals through a real agent,
// and the list shows every demo driver with the backend's figures. Then the
// period choices, the filters, a WEBFLEET failure that keeps the list, and
// the contract hours written back to WEBFLEET.

#include "client_install.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "localtime.h"
#include "paths.h"
#include "sim_process.h"
#include "core/globals.h"
#include "views/msgbox.h"
#include "views/drivers_view.h"
#include "views/drivers_model.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    TdmData& Dm() { return *m_dm; }

    int RowCount() const { return m_view->model->rowCount(); }
    QString Cell(int row, int column) const {
        return m_view->model->index(row, column).data().toString();
    }
    QStringList Numbers() const {
        QStringList out;
        for (int r = 0; r < RowCount(); ++r)
            out.append(m_view->model->Row(r)->driverNo);
        return out;
    }

    // One refresh as the timer runs it, then the redraw the main window
    // does on the ready signal.
    bool refresh() {
        QSignalSpy ready(&Dm(), &TdmData::driversReady);
        Dm().TimerDriverTimer();
        if (ready.count() > 0)
            m_view->DoViewDrivers();
        return ready.count() > 0;
    }

    // The backend's own totals for the view's period, by driver number.
    QHash<QString, TTWTotalWorkingTime> backendTotals() {
        QStringList keys;
        for (const TTTWDriver& d : Dm().FTTWDrivers)
            keys.append(QStringLiteral("transdelmas.") + d.FsDriverNo);
        QHash<QString, TTWTotalWorkingTime> out;
        for (const TTWTotalWorkingTime& t : Dm().Services.TTWGetWorkingTimeFromDrivers(
                 Dm().Session, std::trunc(Dm().FdtDriverFrom), std::trunc(Dm().FdtDriverTo) + 1,
                 keys))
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
        QCOMPARE(Dm().OpenSession(QStringLiteral("demo"), QStringLiteral("demo")), 0);
        QVERIFY(Dm().Account.has_value());

        m_page = std::make_unique<QWidget>();
        m_page->resize(1600, 900);
        m_view = new TDriversView(&Dm(), nullptr, m_page.get());
        m_view->StartAfterLogin();
        m_view->FormShow();
        m_page->show();
        Dm().TimerLocTimer(); // the vehicles' places
        QVERIFY(refresh());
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

        const QHash<QString, TTWTotalWorkingTime> totals = backendTotals();
        QCOMPARE(totals.size(), 30);
        int withService = 0;
        for (int r = 0; r < RowCount(); ++r) {
            const TDriverRow* row = m_view->model->Row(r);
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
            if (row->driverNo == u"1001" || row->driverNo == u"1005" || row->driverNo == u"1010")
                qInfo().noquote() << row->driverNo << Cell(r, colName) << "vehicle"
                                  << Cell(r, colVehicle) << "CC" << Cell(r, colDrivingPeriod)
                                  << "TSM" << Cell(r, colMonthService) << "TSR"
                                  << Cell(r, colRemaining) << "TSH" << Cell(r, colWeekService)
                                  << "service" << Cell(r, colService) << "driving"
                                  << Cell(r, colDriving) << "work" << Cell(r, colWorking) << "dispo"
                                  << Cell(r, colStandBy) << "TC/TS" << Cell(r, colDrivingRatio)
                                  << "start" << Cell(r, colStart) << "km" << Cell(r, colKm)
                                  << "place" << Cell(r, colPlace) << "| backend service min"
                                  << DurationMinutes(ServiceTime(t)) << "driving min"
                                  << DurationMinutes(t.FdDriving) << "mileage m" << t.FiMileage;
        }
        QVERIFY(withService > 0);
        // First shown by service time, decreasing.
        for (int r = 1; r < RowCount(); ++r)
            QVERIFY(m_view->model->Row(r - 1)->key[colService] >=
                    m_view->model->Row(r)->key[colService]);
        QCOMPARE(m_view->model->SortOrder(), Qt::DescendingOrder);
    }

    void periodChoicesShowTheirRange() {
        const QDate today = DateOfDay(std::trunc(Now()));
        for (int choice = dpToday; choice < dpCustom; ++choice) {
            m_view->cbTdbDriversPeriodEx->setCurrentIndex(choice);
            m_view->ApplyPeriod(choice, false);
            const TDayRange range = PeriodRange(choice, today);
            QCOMPARE(Dm().FdtDriverFrom, DayNumber(range.from));
            QCOMPARE(Dm().FdtDriverTo, DayNumber(range.to));
            QVERIFY2(m_view->slabTdbDriversRange->text().contains(
                         range.from.toString(QStringLiteral("dd/MM/yyyy"))),
                     qPrintable(m_view->slabTdbDriversRange->text()));
            QVERIFY(m_view->slabTdbDriversRange->isVisibleTo(m_page.get()));
        }
        // "Semaine dernière", fetched: the rows carry that week's figures.
        m_view->cbTdbDriversPeriodEx->setCurrentIndex(dpLastWeek);
        m_view->ApplyPeriod(dpLastWeek, false);
        QVERIFY(refresh());
        const QHash<QString, TTWTotalWorkingTime> totals = backendTotals();
        for (int r = 0; r < RowCount(); ++r) {
            const TDriverRow* row = m_view->model->Row(r);
            QCOMPARE(row->text[colService], FormatDuration(ServiceTime(totals[row->driverNo]), 2));
            QCOMPARE(row->text[colEnd], LocalClockText(totals[row->driverNo].FdtEndTime));
        }
        m_view->cbTdbDriversPeriodEx->setCurrentIndex(dpToday);
        m_view->ApplyPeriod(dpToday, false);
        QVERIFY(refresh());
    }

    void filters() {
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
        QStringList numbers = Numbers();
        numbers.sort();
        QCOMPARE(numbers.size(), 14);
        QCOMPARE(numbers.first(), QStringLiteral("1001"));
        QCOMPARE(numbers.last(), QStringLiteral("1014"));
        m_view->ApplyGroup(0);
        QCOMPARE(RowCount(), 30);
    }

    void sortingKeepsEachColumnsDirection() {
        m_view->ColumnClick(colName);
        QCOMPARE(m_view->model->SortOrder(), Qt::AscendingOrder);
        QVERIFY(Cell(0, colName) <= Cell(1, colName));
        m_view->ColumnClick(colName);
        QCOMPARE(m_view->model->SortOrder(), Qt::DescendingOrder);
        QVERIFY(Cell(0, colName) >= Cell(1, colName));
        m_view->ColumnClick(colIcon);
        QCOMPARE(m_view->model->SortOrder(), Qt::AscendingOrder);
        m_view->ColumnClick(colIcon);
        QCOMPARE(m_view->model->SortOrder(), Qt::DescendingOrder);
        QVERIFY(m_view->model->Row(0)->icon >= m_view->model->Row(RowCount() - 1)->icon);
        // A refresh of the values keeps the chosen order.
        QVERIFY(refresh());
        QCOMPARE(m_view->model->SortColumn(), int(colIcon));
        QCOMPARE(m_view->model->SortOrder(), Qt::DescendingOrder);
    }

    // WEBFLEET refusing a refresh leaves the previous drivers in place.
    void webfleetFailureKeepsTheList() {
        const QString key = Dm().Webfleet.ApiKey;
        Dm().Webfleet.ApiKey = QStringLiteral("00000000-0000-0000-0000-000000000000");
        const bool ready = refresh();
        Dm().Webfleet.ApiKey = key;
        QVERIFY(!ready);
        QCOMPARE(Dm().FTTWDrivers.GetCount(), 30);
        m_view->DoViewDrivers();
        QCOMPARE(RowCount(), 30);
        QVERIFY(Dm().GetDriverByNo(QStringLiteral("1005")).has_value());
    }

    // A period chosen while the totals of the previous one were loading:
    // those totals are never shown under the new period, and the new period
    // is read once the running load has ended.
    void totalsOfAnotherPeriodAreNotShown() {
        const TDateTime from = Dm().FdtDriverFrom, to = Dm().FdtDriverTo;
        bool changed = false;
        // Changed while the load waits for WEBFLEET and the agent (their
        // waits keep the event loop going).
        Dm().FOnRefreshRun = [&](const QString&) {
            if (!changed) {
                changed = true;
                QTimer::singleShot(0, this, [&] {
                    Dm().FdtDriverFrom = from - 7;
                    Dm().FdtDriverTo = to - 7;
                });
            }
        };
        QSignalSpy ready(&Dm(), &TdmData::driversReady);
        Dm().TimerDriverTimer();
        Dm().FOnRefreshRun = nullptr;
        QCOMPARE(Dm().FdtTotalsFrom, from); // labelled with what was asked
        m_view->bTdbDriversCreated = false;
        m_view->DoViewDrivers();
        QCOMPARE(RowCount(), 30);
        for (int r = 0; r < RowCount(); ++r)
            QVERIFY(!m_view->model->Row(r)->hasTotals);
        // The queued refresh reads the new period.
        QTRY_COMPARE(Dm().FdtTotalsFrom, from - 7);
        QCOMPARE(Dm().FdtTotalsTo, to - 7);
        Dm().FdtDriverFrom = from;
        Dm().FdtDriverTo = to;
        QVERIFY(refresh());
        QCOMPARE(Dm().FdtTotalsFrom, from);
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
        QVERIFY(!Dm().GetDriverByNo(QStringLiteral("1003"))->FsDescription.contains(u'<'));

        m_boxes.clear();
        answer = QStringLiteral("169");
        m_view->ModifyContractHours();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
        const int row = m_view->model->RowOfDriver(QStringLiteral("1003"));
        QCOMPARE(Cell(row, colContract), QStringLiteral("169:00"));
        const TTTWDriverList fromWebfleet =
            Dm().Webfleet.TTWShowDriver(Dm().WebfleetLogin(), QString(), QStringLiteral("1003"));
        QCOMPARE(fromWebfleet.GetCount(), 1);
        QCOMPARE(ContractHours(fromWebfleet[0].FsDescription), 169);
        // The next refresh reads it back from WEBFLEET.
        QVERIFY(refresh());
        QCOMPARE(Cell(m_view->model->RowOfDriver(QStringLiteral("1003")), colContract),
                 QStringLiteral("169:00"));
        m_view->FOnAskText = {};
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
