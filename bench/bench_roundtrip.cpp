// End-to-end time of one heavy request as the client makes it: the
// working-time totals of 1,000 drivers (request type 2), from the request
// file through the agent (vorpelthread, started per request), the
// simulated backend (zaze-sim) and the response file, to the records in the
// client's hands (data::QueryAgent with data::WorkingTimeQuery, as the
// drivers store asks; the records are decoded on a worker and handed back
// on this thread, which waits for them with an event loop).
//
// The demo fleet has 30 drivers: the 1,000 keys are those 30, repeated
// under varied prefixes, and one key in four unknown, which the backend
// answers with an error record: 1,000 records either way.
//
// Measured twice in the same run: with the exchange-folder watcher and a
// 100 ms poll (the client's way), then without the watcher, with a
// 1-second poll (the old way of finding the response; the request also
// sees the agent's exit, which now ends most of those waits before the
// poll does). Prints the median of each. Goal to compare against: below
// 150 ms.
//
// Usage: bench_roundtrip [runs per path, default 20]
// zaze-sim and vorpelthread are the ones of this build unless
// TARV_SIM_PROGRAM / TARV_AGENT_PROGRAM name others.
#include "bench_client.h"
#include "sim_process.h"
#include "tdatetime.h"
#include "u_rms_services.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kDrivers = 1000;

QStringList DriverKeys() {
    QStringList keys;
    for (int i = 0; i < kDrivers; ++i) {
        if (i % 4 == 3) {
            keys.append(QStringLiteral("X%1").arg(9000 + i)); // unknown
            continue;
        }
        const QString no = QString::number(1001 + i % 30);
        switch (i % 3) {
        case 0:
            keys.append(no);
            break;
        case 1:
            keys.append(QStringLiteral("1.") + no);
            break;
        default:
            keys.append(QStringLiteral("DELMAS.") + no);
            break;
        }
    }
    return keys;
}

struct Figures {
    std::vector<double> total;   // request to records, ms
    std::vector<double> arrival; // request to response file in place, ms (the client's trace)
};

double Median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    if (qEnvironmentVariableIsEmpty("TARV_SIM_PROGRAM"))
        qputenv("TARV_SIM_PROGRAM", TARV_BENCH_SIM_PROGRAM);
    const QString agent = qEnvironmentVariableIsEmpty("TARV_AGENT_PROGRAM")
                              ? QStringLiteral(TARV_BENCH_AGENT_PROGRAM)
                              : qEnvironmentVariable("TARV_AGENT_PROGRAM");

    SimProcess sim;
    if (!sim.start())
        bench::ScratchClient::Fail(QStringLiteral("the simulator did not start: ") + sim.error());
    bench::ScratchClient client(agent, sim.host());
    TdmData& dm = *client.dm;

    // Signed in through the backend's services, which also make the
    // in-process calls below; the data module gets the session, the user
    // and the account as the sign-in gives them.
    tarv::TZazeServices services;
    services.InitWebServices(dm.sBaseURL);
    if (services.Login(QStringLiteral("demo"), QStringLiteral("demo"), dm.Session) != 0)
        bench::ScratchClient::Fail(QStringLiteral("login demo/demo refused"));
    tarv::TRMSUserData user;
    services.GetUser(dm.Session, dm.Session.FUserId, user);
    if (user.FsLogin.isEmpty())
        user.FsLogin = QStringLiteral("demo");
    user.FsPassword = QStringLiteral("demo");
    dm.User = user;
    dm.Account = services.GetCurrentAccount(dm.Session);

    // The client's own trace of the wait for the agent: "daywt:ss:mmm".
    double lastArrival = NAN;
    dm.FOnTrace = [&](QObject*, const QString& module, const QString& msg) {
        if (module == QStringLiteral("daywt")) {
            const QStringList p = msg.split(u':');
            if (p.size() == 3)
                lastArrival = p[1].toInt() * 1000.0 + p[2].toInt();
        }
    };

    QStringList keys = DriverKeys();
    const tarv::TDateTime today = std::trunc(tarv::Now());
    // Today's totals, as records (request type 2).
    const auto totalsOf = [&](const QStringList& drivers) {
        auto r = bench::AgentWait<tarv::TTWTotalWorkingTime>(
            dm, data::WorkingTimeQuery(drivers, today, today, false));
        if (!r.ok())
            bench::ScratchClient::Fail(QStringLiteral("request failed: ") + r.error);
        return std::move(*r.value);
    };

    auto once = [&](Figures* f) {
        lastArrival = NAN;
        QElapsedTimer t;
        t.start();
        const auto totals = totalsOf(keys);
        const double ms = t.nsecsElapsed() / 1e6;
        if (int(totals.size()) != kDrivers)
            bench::ScratchClient::Fail(
                QStringLiteral("%1 records instead of %2").arg(totals.size()).arg(kDrivers));
        int unknown = 0;
        for (const auto& r : totals)
            unknown += r.FiError == 1 && r.FsDriverName.isEmpty();
        if (f) {
            f->total.push_back(ms);
            f->arrival.push_back(lastArrival);
        }
        return unknown;
    };

    auto measure = [&](bool watch, int pollMs) {
        dm.bWatchExchangeFolder = watch;
        dm.FiAgentPollMs = pollMs;
        Figures f;
        for (int i = 0; i < runs; ++i)
            once(&f);
        return f;
    };

    // Warm-up: the simulator's store and the file cache.
    const int unknown = once(nullptr);
    once(nullptr);

    const Figures watched = measure(true, 100);
    const Figures polled = measure(false, 1000);

    // What the round trip is made of: the same backend call made by the
    // client in-process (no agent, no files), and the round trip for the 30
    // drivers alone (the fixed cost of the exchange).
    std::vector<double> backend;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        QElapsedTimer t;
        t.start();
        const auto totals =
            services.TTWGetWorkingTimeFromDrivers(dm.Session, today, today + 1, keys);
        backend.push_back(t.nsecsElapsed() / 1e6);
        if (int(totals.size()) != kDrivers)
            bench::ScratchClient::Fail(
                QStringLiteral("in-process call: %1 records").arg(totals.size()));
    }
    keys.clear();
    for (int i = 0; i < 30; ++i)
        keys.append(QString::number(1001 + i));
    const auto measureSmall = [&](bool watch, int pollMs) {
        dm.bWatchExchangeFolder = watch;
        dm.FiAgentPollMs = pollMs;
        Figures f;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const auto totals = totalsOf(keys);
            f.total.push_back(t.nsecsElapsed() / 1e6);
            f.arrival.push_back(lastArrival);
            if (totals.size() != 30)
                bench::ScratchClient::Fail(
                    QStringLiteral("30 drivers: %1 records").arg(totals.size()));
        }
        return f;
    };
    const Figures smallWatched = measureSmall(true, 100);
    const Figures smallPolled = measureSmall(false, 1000);
    std::vector<double> smallBackend;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        QElapsedTimer t;
        t.start();
        services.TTWGetWorkingTimeFromDrivers(dm.Session, today, today + 1, keys);
        smallBackend.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf(
        "roundtrip: %d working-time totals (request type 2, %d unknown keys), %d runs per path\n",
        kDrivers, unknown, runs);
    auto print = [](const char* label, const Figures& f) {
        std::printf("roundtrip: %-26s median %7.1f ms (min %.1f, max %.1f); response in place "
                    "after median %.0f ms\n",
                    label, Median(f.total), *std::min_element(f.total.begin(), f.total.end()),
                    *std::max_element(f.total.begin(), f.total.end()), Median(f.arrival));
    };
    print("watcher + 100 ms poll:", watched);
    print("no watcher, 1 s poll:", polled);
    std::printf("roundtrip: of which the backend call alone (in-process SOAP, no agent): median "
                "%.1f ms over %zu calls\n",
                Median(backend), backend.size());
    std::printf(
        "roundtrip: the 30 demo drivers only (fixed cost of the exchange), %d runs per path:\n",
        runs);
    print("30 drivers, watcher:", smallWatched);
    print("30 drivers, 1 s poll:", smallPolled);
    std::printf("roundtrip: of which the backend call alone for 30 drivers: median %.1f ms\n",
                Median(smallBackend));
    std::printf("roundtrip: goal median below 150 ms (watcher path): %s\n",
                Median(watched.total) < 150 ? "met" : "NOT met");
    return 0;
}
