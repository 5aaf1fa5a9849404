// The drivers tab with 5,000 drivers, offscreen: the time from a new totals
// list in the data module to the list's rows built, sorted and the first
// screen painted. Two figures: the rows created (after sign-in or a change
// of period, group or filter) and the rows rewritten (a periodic refresh).
// Prints the median and the worst of the runs; asserts nothing.

#include "bench_client.h"
#include "data/drivers_store.h"
#include "views/drivers_model.h"
#include "views/drivers_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace tarv;

namespace {

constexpr int kDrivers = 5000;
constexpr int kRuns = 9;

TTTWArrayOfTotalWorkingTime NewTotals(const TTTWDriverList& drivers, std::mt19937& rnd,
                                      double today) {
    std::uniform_real_distribution<double> hours(0, 10);
    TTTWArrayOfTotalWorkingTime totals;
    totals.reserve(drivers.Items.size());
    for (const TTTWDriver& d : drivers) {
        TTWTotalWorkingTime t;
        t.FsDriverNo = d.FsDriverNo;
        t.FdDriving = hours(rnd) / 24;
        t.FdWorking = hours(rnd) / 48;
        t.FdStandBy = hours(rnd) / 96;
        t.FdPause = hours(rnd) / 24;
        t.FdDrivingPeriod = hours(rnd) / 48;
        t.FdServiceCurrentMonth = hours(rnd) * 20 / 24;
        t.FdServiceCurrentweek = hours(rnd) * 5 / 24;
        t.FiMileage = int(hours(rnd) * 60000);
        t.FdtStartTime = today + 0.2 + hours(rnd) / 240;
        t.FdtEndTime = t.FdtStartTime + 0.4;
        totals.push_back(std::move(t));
    }
    // The backend's order is not the drivers' order.
    std::shuffle(totals.begin(), totals.end(), rnd);
    return totals;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ScratchClient client(QCoreApplication::applicationFilePath(), QString());
    TdmData& dm = *client.dm;

    QWidget page;
    page.resize(1600, 900);
    TDriversView view(&dm, &page);
    view.ApplyPeriod(drv::dpCurrentWeek, false);
    page.show();
    QCoreApplication::processEvents();

    std::mt19937 rnd(20260316);
    TTTWDriverList drivers;
    for (int i = 0; i < kDrivers; ++i) {
        TTTWDriver d;
        d.FsDriverNo = QString::number(100000 + i);
        d.FsName1 = QStringLiteral("Chauffeur %1").arg(i);
        d.FsObjectNo = QStringLiteral("%1").arg(i % 900, 3, 10, QChar(u'0'));
        d.FiCurrentWorktate = int(rnd() % 6);
        d.FsDescription = QStringLiteral("<CONTRACT_HOURS=%1>").arg(150 + int(rnd() % 60));
        drivers.Items.push_back(d);
    }

    std::vector<double> created, rewritten;
    for (int run = 0; run < kRuns * 2; ++run) {
        const bool create = run % 2 == 0;
        TTTWArrayOfTotalWorkingTime totals = NewTotals(drivers, rnd, view.Period().fromDay);
        QElapsedTimer t;
        t.start();
        // What the store does with a new list (a new snapshot), then the
        // redraw.
        auto snapshot = std::make_shared<data::TDriversSnapshot>();
        snapshot->query = view.Period();
        snapshot->drivers = drivers;
        snapshot->totals = std::move(totals);
        dm.Drivers->SetSnapshotForTest(std::move(snapshot));
        if (create)
            view.bTdbDriversCreated = false;
        view.DoViewDrivers();
        view.lvTdbDrivers->viewport()->repaint();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        (create ? created : rewritten).push_back(ms);
        if (view.proxy->rowCount() != kDrivers) {
            std::fprintf(stderr, "bench: %d rows instead of %d\n", view.proxy->rowCount(),
                         kDrivers);
            return 1;
        }
    }
    std::printf("drivers list, %d drivers, new totals -> sorted and first screen painted:\n",
                kDrivers);
    std::printf("  rows created:   median %.1f ms, worst %.1f ms (%d runs)\n", Median(created),
                *std::max_element(created.begin(), created.end()), kRuns);
    std::printf("  rows rewritten: median %.1f ms, worst %.1f ms (%d runs)\n", Median(rewritten),
                *std::max_element(rewritten.begin(), rewritten.end()), kRuns);
    return 0;
}
