// The interface thread's longest stall while the client signs in, runs its
// first loading and a drivers refresh against a simulator that delays every
// answer (2 s by default): a 5 ms heartbeat timer on the interface thread
// records the longest gap between two of its ticks. A blocking call would
// show up as a stall of the whole delay. Prints the figures; asserts
// nothing.
//   bench_stall [delay in ms, default 2000]

#include "app/f_main.h"
#include "client_install.h"
#include "core/globals.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "silent_server.h"
#include "sim_process.h"
#include "views/drivers_view.h"
#include "views/login_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "bench: %s\n", why);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int delayMs = argc > 1 ? std::max(0, atoi(argv[1])) : 2000;
    qputenv("TARV_SOURCE_DIR", TARV_BENCH_SOURCE_DIR);
    qputenv("TARV_SIM_PROGRAM", TARV_BENCH_SIM_PROGRAM);
    qputenv("TARV_AGENT_PROGRAM", TARV_BENCH_AGENT_PROGRAM);

    SimProcess sim;
    if (!sim.start())
        Fail("the simulator did not start");
    ClientInstall install;
    if (!install.create(sim.host(), QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=6f1c2a9e-4b7d-"
                                                   "4c3e-9a15-2d8e7f0b1c34\n")
                                        .arg(sim.host())))
        Fail("no client installation");
    bDebugMode = false;
    sim.admin(QStringLiteral("delay=%1").arg(delayMs));

    auto dm = std::make_unique<TdmData>();
    auto frm = std::make_unique<TFrmMain>(dm.get());
    frm->show();
    QTest::qWait(100);

    Heartbeat beat(5);
    QElapsedTimer clock;
    clock.start();
    frm->login.edAccount->setText(QStringLiteral("TRANSPORTS DELMAS"));
    frm->login.edLogin->setText(QStringLiteral("demo"));
    frm->login.edPwd->setText(QStringLiteral("demo"));
    frm->login.sbtnConnect->click();
    if (!QTest::qWaitFor([&] { return !dm->SigningIn(); }, 120000) || !frm->bInitComplete)
        Fail("the sign-in did not end well");
    const qint64 signInMs = clock.elapsed();
    const qint64 signInStall = beat.TakeLongestMs();

    clock.restart();
    // The first loading, then one more drivers refresh as "Rafraîchir" asks.
    QTest::qWait(50);
    if (!QTest::qWaitFor([&] { return !dm->Refresh.IsWorking(data::rfDrivers); }, 180000))
        Fail("the first drivers load did not end");
    frm->vDrivers->Refresh();
    if (!QTest::qWaitFor([&] { return !dm->Refresh.IsWorking(data::rfDrivers); }, 180000) ||
        dm->Drivers->Stale())
        Fail("the drivers refresh did not end well");
    const qint64 refreshMs = clock.elapsed();
    const qint64 refreshStall = beat.TakeLongestMs();

    std::printf("stall: every answer %d ms late; longest stall of the interface thread "
                "(goal < 100 ms):\n",
                delayMs);
    std::printf("  sign-in:                         %lld ms (sign-in took %lld ms)\n",
                static_cast<long long>(signInStall), static_cast<long long>(signInMs));
    std::printf("  first loading + drivers refresh: %lld ms (took %lld ms)\n",
                static_cast<long long>(refreshStall), static_cast<long long>(refreshMs));
    frm.reset();
    dm.reset();
    return 0;
}
