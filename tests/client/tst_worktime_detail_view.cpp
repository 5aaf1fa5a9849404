// The driver detail window against zaze-sim, through a real agent: its
// activities, strip and anomalies agree with the backend's own answers for
// "today" and last week; a newer driver supersedes a load in progress; the
// printed report holds the period in time order; a failed infractions load
// keeps the rows, says so, and refuses to print.

#include "client_install.h"
#include "core/drivers.h"
#include "core/globals.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "localtime.h"
#include "paths.h"
#include "sim_process.h"
#include "views/work_strip.h"
#include "views/worktime_detail_model.h"
#include "views/worktime_detail_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace tarv;
using namespace wtd;

namespace {

// Drives the driver detail window (TFrmTimeWorking) against a simulator process and checks it
// against answers the test fetches itself through its own TZazeServices session. initTestCase must
// run first. It starts the simulator, writes the client install, signs in through TdmData and
// caches the driver list that driverWith scans. Each test builds its own window, starts a load
// through loadSettles, then compares the window's models, strip and printed report with rows
// rebuilt from the backend's answers by the same BuildActivityRows and BuildAnomalyRows helpers.
// One test injects a fault on a single backend operation through the simulator's admin call.
const char* const kSimWebfleetApiKey = "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34";
// Account the demo sign-in must belong to. Backend driver ids are this name, a dot and the driver
// number, so driver 12 is queried as kAccount + ".12".
const QString kAccount = QStringLiteral("transdelmas");

} // namespace

// Every test function shares one simulator, one install and one signed-in TdmData, all set up once
// in initTestCase.
class Tst_WorktimeDetailView : public QObject {
    Q_OBJECT

private:
    ClientInstall m_install;
    // Built in initTestCase, after the agent program check, rather than when the test object is
    // built.
    std::unique_ptr<SimProcess> m_sim;
    // Created only after the globals below are set and the install exists.
    std::unique_ptr<TdmData> m_dm;
    TZazeServices m_services; // the test's own look at the backend
    // Filled by m_services.Login in initTestCase and passed to every backend query of the test.
    TRMSSession m_session;
    // Drivers loaded for today only. driverWith scans this list in its order.
    TTTWDriverList m_drivers;

    TdmData& Dm() { return *m_dm; }

    // Runs a load of the window to its end.
    bool loadSettles(TFrmTimeWorking& w, const std::function<void()>& start) {
        // The spy exists before start() runs, so a loadSettled emitted inside start() is still
        // counted.
        QSignalSpy settled(&w, &TFrmTimeWorking::loadSettled);
        start();
        // If the signal already fired during start(), wait() times out but count() is positive, so
        // the load still counts as settled. Otherwise up to two minutes are allowed.
        return settled.wait(120000) || settled.count() > 0;
    }

    // The backend's detail activities for one driver, asked with the account-prefixed id and an
    // empty second argument.
    TTTWArrayOfWorkingTimes backendActivities(const QString& no, TUtcPeriod p) {
        return m_services.DoTTWGetDetailWorkingTimeFromDrivers(m_session, kAccount + u'.' + no,
                                                               QString(), p.from, p.to);
    }
    // The backend's infractions for a list holding the one prefixed driver id, under the signed-in
    // account's FiID.
    TTTWArrayOfWorkingTimesAlerts backendInfractions(const QString& no, TUtcPeriod p) {
        return m_services.TTWGetWorkingTimesAlerts(m_session, Dm().Account->FiID,
                                                   {kAccount + u'.' + no}, p.from, p.to);
    }

    // A driver of the demo fleet with activities in the period (and, when
    // asked, infractions).
    TTTWDriver driverWith(TUtcPeriod p, bool infractions) {
        // Returns the first match in list order. Each candidate costs one backend call, or two
        // when infractions are required.
        for (const TTTWDriver& d : m_drivers)
            if (!backendActivities(d.FsDriverNo, p).empty() &&
                (!infractions || !backendInfractions(d.FsDriverNo, p).empty()))
                return d;
        // A default driver with an empty FsDriverNo means none matched. Every caller checks that
        // before going on.
        return {};
    }

    // Display text of one column for each row, in row order, so whole columns compare as lists.
    static QStringList Column(const QAbstractItemModel* model, int column) {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, column).data().toString();
        return out;
    }

private slots:
    void initTestCase() {
        // The agent program path comes from the environment. Without an executable there, the
        // whole test case fails before anything starts.
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        // The install points the client at the simulator's host and adds an ini section with the
        // simulator's own URL and key.
        QVERIFY2(m_install.create(m_sim->host(),
                                  QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=%2")
                                      .arg(m_sim->host(), QLatin1String(kSimWebfleetApiKey))),
                 qPrintable(m_install.error()));
        // Both globals are set before TdmData is constructed below.
        bDebugMode = false;
        bSoapAttachment = false;
        m_dm = std::make_unique<TdmData>();
        // Starts at -2 so QTRY waits for the sign-in callback to report. 0 is the success that is
        // waited for.
        int status = -2;
        Dm().OpenSession(QStringLiteral("demo"), QStringLiteral("demo"),
                         [&](const TdmData::TSignInOutcome& o) { status = o.status; });
        QTRY_COMPARE_WITH_TIMEOUT(status, 0, 30000);
        // The demo login must land on kAccount, because every backend driver id in this test is
        // built with that prefix.
        QCOMPARE(Dm().Account->FsInfo4.trimmed(), kAccount);
        // The test's own session uses the same base URL as the data module, so both see the same
        // backend.
        m_services.InitWebServices(Dm().sBaseURL);
        QCOMPARE(m_services.Login(QStringLiteral("demo"), QStringLiteral("demo"), m_session), 0);
        // Today's day number, used as a one-day range for loading the driver list.
        const double today = DayNumber(LocalToday());
        // The spy is set up before Load, so an early emission of loaded is not missed.
        QSignalSpy loaded(Dm().Drivers, &data::TDriversStore::loaded);
        Dm().Drivers->Load({today, today});
        QVERIFY(loaded.wait(120000));
        m_drivers = Dm().Drivers->Snapshot()->drivers;
        QVERIFY(m_drivers.GetCount() > 0);
    }

    // Each row is run as its own case of agreesWithTheBackend.
    void agreesWithTheBackend_data() {
        QTest::addColumn<int>("period");
        QTest::newRow("Aujourd'hui") << int(drv::dpToday);
        QTest::newRow("Semaine dernière") << int(drv::dpLastWeek);
    }

    // The list, the strip and the anomalies show the backend's activities,
    // infractions and alerts of the driver for the period's local days.
    void agreesWithTheBackend() {
        QFETCH(int, period);
        // The period becomes local days, then day numbers, then the UTC span of those local days.
        // The backend checks below use that UTC span.
        const drv::TDayRange days = drv::PeriodRange(period, LocalToday());
        const double from = DayNumber(days.from), to = DayNumber(days.to);
        const TUtcPeriod utc = LocalDaysToUtc(from, to);
        // Last week also needs infractions, so the anomaly comparison below is not between two
        // empty lists.
        const TTTWDriver driver = driverWith(utc, period == drv::dpLastWeek);
        QVERIFY2(!driver.FsDriverNo.isEmpty(), "no demo driver with data in the period");
        TTWTotalWorkingTime totals;
        totals.FdDriving = 0.25;

        TFrmTimeWorking w(&Dm());
        // Accepts the document without opening anything.
        w.FOnOpenDocument = [](const QString&) {
            return true;
        };
        // A real size and a shown window give the strip the geometry that the hit test and the
        // isVisible checks below depend on.
        w.resize(1100, 700);
        w.show();
        QVERIFY(loadSettles(w, [&] { w.Init(driver, from, to, totals); }));
        // Once settled, the loading panel is gone and no failure is reported.
        QVERIFY(!w.panLoading->isVisible());
        QVERIFY(w.lbFailures->isHidden());
        QCOMPARE(w.lbHeader->text(), driver.FsDriverNo + u'-' + driver.FsName1);
        QVERIFY(w.windowTitle().startsWith(u'[' + driver.FsDriverNo + u'-'));
        QVERIFY(!w.panSummary->isHidden());
        QCOMPARE(w.lbSummary[0]->text(), QStringLiteral("06h00"));

        // Activities: the backend's, in its order, with the window's cells.
        const TTTWArrayOfWorkingTimes expected = backendActivities(driver.FsDriverNo, utc);
        // The snapshot is the window store's own copy of what the load received.
        const auto snapshot = w.Store()->Snapshot();
        QCOMPARE(snapshot->activities.size(), expected.size());
        // Only the start column is compared. The expected rows are rebuilt from the backend's
        // answer with the snapshot's loadedUtc.
        const std::vector<TActivityRow> rows = BuildActivityRows(expected, snapshot->loadedUtc, {});
        QStringList starts;
        for (const TActivityRow& r : rows)
            starts << r.text[acStart];
        QCOMPARE(Column(w.activityModel, acStart), starts);
        for (const TTTWWorkingTimes& a : snapshot->activities)
            QCOMPARE(a.FsDriverNo, driver.FsDriverNo); // the account's prefix is gone

        // Anomalies: the driver's infractions and alerts, merged.
        const std::vector<TAnomalyRow> anomalies =
            BuildAnomalyRows(backendInfractions(driver.FsDriverNo, utc),
                             m_services.GetAlertsUnacqByDateEx(m_session, utc.from, utc.to),
                             driver.FsDriverNo, kAccount, {});
        QStringList anomalyTexts;
        for (const TAnomalyRow& r : anomalies)
            anomalyTexts << r.date + u' ' + r.type;
        // Date and type of each shown anomaly, in display order, joined like anomalyTexts above.
        QStringList shown;
        for (int r = 0; r < w.anomalyModel->rowCount(); ++r)
            shown << w.anomalyModel->index(r, TAnomalyModel::colDate).data().toString() + u' ' +
                         w.anomalyModel->index(r, TAnomalyModel::colType).data().toString();
        QCOMPARE(shown, anomalyTexts);
        // Only last week is sure to have anomalies, because driverWith required infractions there.
        if (period == drv::dpLastWeek)
            QVERIFY(!anomalies.empty());

        // The strip: a click on the newest activity's bar shows its panel.
        w.pBox->grab();
        // The front activity counts as the newest. Index 0 in IndexAt is this activity.
        const TTTWWorkingTimes& newest = snapshot->activities.front();
        QPoint inside;
        // Scans columns left to right for the first pixel that maps to activity 0. A hit at (0,0)
        // reads as not found, since QPoint(0,0) is null, and the scan goes on.
        for (int x = 0; x < w.pBox->width() && inside.isNull(); ++x)
            for (int y = 0; y < w.pBox->height(); ++y)
                if (w.pBox->IndexAt({x, y}) == 0) {
                    inside = {x, y};
                    break;
                }
        QVERIFY2(!inside.isNull(), "the newest activity has no bar");
        // A click inside that bar opens the info panel. The panel names the activity's work state
        // and starts its caption with the driver number.
        QTest::mouseClick(w.pBox, Qt::LeftButton, {}, inside);
        QVERIFY(w.pBox->panInfo->isVisible());
        QCOMPARE(w.pBox->lbInfoActivity->text(), ActivityText(newest.FiWorkState));
        QVERIFY(w.pBox->lbInfoCaption->text().startsWith(driver.FsDriverNo));
    }

    // A second driver asked while the first loads: only his rows show,
    // under his name, whatever the first load's answers do.
    void newerDriverSupersedes() {
        // A week here is seven local days, today - 6 through today.
        const double today = DayNumber(LocalToday());
        const TUtcPeriod week = LocalDaysToUtc(today - 6, today);
        // The second driver must have activities, so the non-empty check below can tell whose rows
        // arrived.
        const TTTWDriver second = driverWith(week, false);
        QVERIFY(!second.FsDriverNo.isEmpty());
        TTTWDriver first;
        // The loop keeps the last driver in the list whose number differs from the second's.
        for (const TTTWDriver& d : m_drivers)
            if (d.FsDriverNo != second.FsDriverNo)
                first = d;
        QVERIFY(!first.FsDriverNo.isEmpty());
        TFrmTimeWorking w(&Dm());
        // Both Init calls run back to back inside one start. Only the second load is expected to
        // reach the window.
        QVERIFY(loadSettles(w, [&] {
            w.Init(first, today - 6, today, std::nullopt);
            w.Init(second, today - 6, today, std::nullopt);
        }));
        QTest::qWait(500);                 // any late answer of the first load would land by now
        QVERIFY(w.panSummary->isHidden()); // no totals given
        QCOMPARE(w.lbHeader->text(), second.FsDriverNo + u'-' + second.FsName1);
        const auto snapshot = w.Store()->Snapshot();
        // The store's query names the second driver, not the first.
        QCOMPARE(snapshot->query.driverNo, second.FsDriverNo);
        QVERIFY(!snapshot->activities.empty());
        for (const TTTWWorkingTimes& a : snapshot->activities)
            QCOMPARE(a.FsDriverNo, second.FsDriverNo);
    }

    // "Imprimer" writes the report where it outlives the session, in time
    // order, and opens it.
    void printsThePeriod() {
        // The report text is read back with pdftotext. Without that program the test is skipped,
        // not failed.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QDate today = LocalToday();
        // Fourteen local days, today - 13 through today.
        const double from = DayNumber(today.addDays(-13)), to = DayNumber(today);
        const TTTWDriver driver = driverWith(LocalDaysToUtc(from, to), true);
        QVERIFY(!driver.FsDriverNo.isEmpty());
        TFrmTimeWorking w(&Dm());
        QString opened;
        w.FOnOpenDocument = [&](const QString& path) {
            opened = path;
            return true;
        };
        QVERIFY(loadSettles(w, [&] { w.Init(driver, from, to, std::nullopt); }));
        QVERIFY(w.ReportPrint());
        // Printing succeeds without raising any message box.
        QCOMPARE(m_install.takeBoxes(), QStringList());
        QVERIFY(QFileInfo::exists(opened));
        // The report lands in the Rapports folder under ProgramFolder().
        QCOMPARE(QFileInfo(opened).absolutePath(),
                 QFileInfo(ProgramFolder() + QStringLiteral("Rapports")).absoluteFilePath());
        QProcess p;
        // -layout keeps the columns in place, and "-" writes the text to standard output.
        p.start(pdftotext, {QStringLiteral("-layout"), opened, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains(driver.FsName1));
        QVERIFY(!text.contains(QStringLiteral("Aucune anomalie relevée")));
        // The oldest activity comes before the newest, across the period.
        const std::vector<TActivityRow>& rows = w.activityModel->Rows();
        // minmax_element takes the first row with the smallest start and the last row with the
        // largest.
        const auto [oldest, newest] = std::minmax_element(
            rows.begin(), rows.end(), [](const TActivityRow& a, const TActivityRow& b) {
                return a.activity.FdtStartTime < b.activity.FdtStartTime;
            });
        // The oldest start must first appear before the last place where the newest start appears,
        // so the report runs in time order across the whole period.
        const qsizetype first = text.indexOf(oldest->text[acStart]);
        const qsizetype last = text.lastIndexOf(newest->text[acStart]);
        QVERIFY2(first >= 0 && last > first, qPrintable(oldest->text[acStart]));
    }

    // Opened on an infraction, as the infractions tab does: the days of its
    // start and end, its period highlighted: its own row and the
    // activities inside it in red, the strip grey outside it.
    void highlightedInfraction() {
        const double today = DayNumber(LocalToday());
        // A fortnight here is today - 13 through today.
        const TUtcPeriod fortnight = LocalDaysToUtc(today - 13, today);
        const TTTWDriver driver = driverWith(fortnight, true);
        QVERIFY(!driver.FsDriverNo.isEmpty());
        // The first infraction the backend returns is the one to highlight.
        const TTWWorkingTimesAlert infraction =
            backendInfractions(driver.FsDriverNo, fortnight).front();
        const TPeriodUtc highlight{infraction.FdDateFrom, infraction.FdDateTo};
        TFrmTimeWorking w(&Dm());
        w.resize(1100, 700);
        w.show();
        QVERIFY(loadSettles(w, [&] {
            // The shown days are the floored local day numbers of the infraction's start and end.
            // The highlight itself stays in UTC.
            w.Init(driver, std::floor(UtcToLocal(infraction.FdDateFrom)),
                   std::floor(UtcToLocal(infraction.FdDateTo)), std::nullopt, highlight);
        }));
        // The exact highlight colour the rows are compared with.
        const QColor red(220, 0, 0);
        int redAnomalies = 0;
        for (int r = 0; r < w.anomalyModel->rowCount(); ++r) {
            const TAnomalyRow& row = w.anomalyModel->Rows()[size_t(r)];
            const bool isRed =
                w.anomalyModel->index(r, 1).data(Qt::ForegroundRole).value<QColor>() == red;
            // Red, in column 1, goes exactly to rows that are infractions rather than alerts,
            // start at the infraction's start and carry its label after "Infraction ".
            QCOMPARE(isRed, !row.isAlert && row.utc == infraction.FdDateFrom &&
                                row.type == QStringLiteral("Infraction ") + infraction.FsLabel);
            redAnomalies += isRed;
        }
        QVERIFY(redAnomalies >= 1);
        int redActivities = 0;
        for (int r = 0; r < w.activityModel->rowCount(); ++r) {
            const TTTWWorkingTimes& a = w.activityModel->Rows()[size_t(r)].activity;
            // An activity counts as inside only if it starts at or after the highlight's start and
            // has a nonzero end at or before its end. An activity whose end is 0 never counts.
            const bool inside = a.FdtStartTime >= highlight.from && a.FdtEndTime != 0 &&
                                a.FdtEndTime <= highlight.to;
            QCOMPARE(w.activityModel->index(r, 1).data(Qt::ForegroundRole).value<QColor>() == red,
                     inside);
            redActivities += inside;
        }
        QVERIFY(redActivities > 0);
        const QImage strip = RenderWorkStrip(w.pBox->Data());
        // The test expects the pixel near the strip's top-left corner to have the grey used
        // outside the highlight.
        QCOMPARE(strip.pixelColor(2, 2), QColor(0xEB, 0xEB, 0xEB));
        // Screenshots and a copy of the report are made only when TARV_SHOT_DIR is set. Tab 0
        // holds the activities and tab 1 the anomalies.
        if (const QString shots = qEnvironmentVariable("TARV_SHOT_DIR"); !shots.isEmpty()) {
            w.pcDetail->setCurrentIndex(0);
            w.grab().save(shots + QStringLiteral("/detail_activities.png"));
            w.pcDetail->setCurrentIndex(1);
            w.grab().save(shots + QStringLiteral("/detail_anomalies.png"));
            // This hook replaces opening the report with copying it into the shot folder.
            w.FOnOpenDocument = [shots](const QString& path) {
                return QFile::copy(path, shots + QStringLiteral("/detail_report.pdf"));
            };
            QVERIFY(w.ReportPrint());
        }
    }

    // The infractions cannot be read: the rows of the last load stay, the
    // window says which part failed, and nothing is printed.
    void failedInfractionsKeepRowsAndRefusePrint() {
        const double today = DayNumber(LocalToday());
        // Fourteen local days ending today.
        const double from = today - 13;
        const TTTWDriver driver = driverWith(LocalDaysToUtc(from, today), true);
        QVERIFY(!driver.FsDriverNo.isEmpty());
        TFrmTimeWorking w(&Dm());
        bool opened = false;
        w.FOnOpenDocument = [&](const QString&) {
            opened = true;
            return true;
        };
        QVERIFY(loadSettles(w, [&] { w.Init(driver, from, today, std::nullopt); }));
        // The count before the failure must be positive, so keeping the rows can be observed.
        const int anomalies = w.anomalyModel->rowCount();
        QVERIFY(anomalies > 0);
        // The report files present before the failed refresh, compared at the end to show that
        // nothing was written.
        const QStringList reports =
            QDir(ProgramFolder() + QStringLiteral("Rapports")).entryList(QDir::Files);

        // The fault hits only the infractions operation. It is cleared before any check, so a
        // failing check cannot leave it in place for later tests.
        m_sim->admin(QStringLiteral("faultop=TTWGetWorkingTimesAlerts"));
        QVERIFY(loadSettles(w, [&] { w.btRefresh->click(); }));
        m_sim->admin(QStringLiteral("faultop="));
        // The failed refresh marks the store stale.
        QVERIFY(w.Store()->Stale());
        QVERIFY(!w.lbFailures->isHidden());
        QVERIFY2(w.lbFailures->text().contains(
                     QStringLiteral("Les infractions n'ont pas pu être chargées")),
                 qPrintable(w.lbFailures->text()));
        // The anomaly rows of the earlier load are kept, not emptied.
        QCOMPARE(w.anomalyModel->rowCount(), anomalies);

        // Printing is refused. No document is opened, exactly one message box explains why, and
        // the Rapports folder is unchanged.
        QVERIFY(!w.ReportPrint());
        QVERIFY(!opened);
        const QStringList boxes = m_install.takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.front().contains(QStringLiteral("Impression impossible")),
                 qPrintable(boxes.front()));
        QCOMPARE(QDir(ProgramFolder() + QStringLiteral("Rapports")).entryList(QDir::Files),
                 reports);
    }
};

// QTEST_MAIN builds a full application object, which the widgets in these tests need.
QTEST_MAIN(Tst_WorktimeDetailView)
#include "tst_worktime_detail_view.moc"
