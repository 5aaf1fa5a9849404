// 1,000 reverse geocodings as the export makes them: tarv::gw::GeocodeInverse,
// one blocking call after the other, each with a gSOAP context and a
// connection of its own, against the hosted gateway the simulator serves on
// loopback. The positions are spread around the demo territory (Lyon,
// Grenoble, Annecy, Chambéry...), the same on every run.
//
// Measured twice in the same run: the first 1,000 calls right after the
// simulator started (its first answers included), then, after a few
// warm-up calls, 1,000 more. Prints each run's total time, calls per
// second and how many calls gave an address, beside the goal: 1,000 calls
// under 5 s. Nothing fails on a figure.
//
// Usage: bench_geocode
// zaze-sim is the one of this build unless TARV_SIM_PROGRAM names another.
#include "gateway_calls.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCalls = 1000;
constexpr int kWarmUpCalls = 50;
constexpr double kGoalSeconds = 5.0;

struct Place {
    double lat;
    double lon;
};

// Towns of the demo territory; the positions fall within about 9 km of them.
constexpr Place kTowns[] = {
    {45.7640, 4.8357}, // Lyon
    {45.1885, 5.7245}, // Grenoble
    {45.8992, 6.1294}, // Annecy
    {45.5646, 5.9178}, // Chambéry
    {45.5255, 4.8740}, // Vienne
    {45.5866, 5.2736}, // Bourgoin-Jallieu
    {46.2052, 5.2255}, // Bourg-en-Bresse
    {45.4397, 4.3872}, // Saint-Étienne
    {45.6885, 5.9153}, // Aix-les-Bains
    {45.3650, 5.5900}, // Voiron
};

// Deterministic offsets: a linear congruential sequence of our own, so the
// positions do not depend on the standard library's distributions.
std::vector<Place> Positions(int count) {
    std::vector<Place> out;
    out.reserve(count);
    unsigned state = 20240301u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24); // [0, 1)
    };
    constexpr int kTownCount = int(sizeof kTowns / sizeof kTowns[0]);
    for (int i = 0; i < count; ++i) {
        const Place& town = kTowns[i % kTownCount];
        const double dLat = (next() - 0.5) * 0.16;
        const double dLon = (next() - 0.5) * 0.22;
        out.push_back({town.lat + dLat, town.lon + dLon});
    }
    return out;
}

struct Run {
    double seconds = 0;
    int addresses = 0;
};

Run Calls(const tarv::gw::TGatewaySettings& settings, const std::vector<Place>& positions) {
    Run r;
    QElapsedTimer t;
    t.start();
    for (const Place& p : positions)
        r.addresses += tarv::gw::GeocodeInverse(settings, p.lat, p.lon).has_value();
    r.seconds = t.nsecsElapsed() / 1e9;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TARV_SIM_PROGRAM"))
        qputenv("TARV_SIM_PROGRAM", TARV_BENCH_SIM_PROGRAM);

    SimProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "bench: the simulator did not start: %s\n", qPrintable(sim.error()));
        return 1;
    }

    tarv::gw::TGatewaySettings settings;
    settings.gatewayUrl = sim.host() + QStringLiteral("/WS_VorpelOnline.asmx");
    settings.account = QString::fromLatin1(kSimGatewayAccount);
    settings.code = QString::fromLatin1(kSimGatewayCode);
    settings.password = QString::fromLatin1(kSimGatewayPassword);

    // A failed call gives no address and is told here (never with the
    // password): counted, so that a run of failures is not read as a
    // run of fast calls.
    int failures = 0;
    tarv::gw::SetGatewayNoticeHandler([&failures](const QString&) { ++failures; });

    const std::vector<Place> positions = Positions(kCalls);
    const Run first = Calls(settings, positions);
    const int firstFailures = failures;
    Calls(settings, std::vector<Place>(positions.begin(), positions.begin() + kWarmUpCalls));
    failures = 0;
    const Run warm = Calls(settings, positions);

    const auto print = [](const char* label, const Run& r, int failed) {
        std::printf("geocode: %d GeocodeInverse calls, %s: %.2f s, %.0f calls/s, %d with an "
                    "address, %d failed; goal under %.0f s: %s\n",
                    kCalls, label, r.seconds, kCalls / r.seconds, r.addresses, failed, kGoalSeconds,
                    r.seconds < kGoalSeconds ? "met" : "NOT met");
    };
    print("first run", first, firstFailures);
    print("after warm-up", warm, failures);
    return 0;
}
