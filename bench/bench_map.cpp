// The map page drawing one tour of 10,000 points (begin, 10,000 points,
// end) through the frame, timed from the first call until the page reports
// the tour drawn. The frame sends the points in batches, not one script call
// each. Measured three times, with the tile URL empty; the goal is under
// 1 s. Nothing fails on a figure.
//
// With TARV_SHOT_DIR set it also draws a small scene (a tour, numbered
// markers, start and end markers, an itinerary) and saves it twice: with no
// tiles (map_empty.png) and over the simulator's generated tiles
// (map_tiles.png).
//
// Usage (under a display: xvfb-run -a bench_map)
#include "paths.h"
#include "sim_process.h"
#include "views/gmap_frame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kPoints = 10000;
constexpr double kGoalMs = 1000;

// The page and Leaflet beside a scratch program file, as a deployment has
// them.
bool InstallPage(const QString& dir) {
    const QString src = QStringLiteral(TARV_BENCH_SOURCE_DIR "/client/resources/");
    const QString leaflet = QStringLiteral(TARV_BENCH_LEAFLET_DIR "/");
    QDir().mkpath(dir + QStringLiteral("leaflet"));
    bool ok = true;
    for (const char* name : {"gmv3.html", "gmv3.js", "gmv3.css"})
        ok = QFile::copy(src + QLatin1String(name), dir + QLatin1String(name)) && ok;
    for (const char* name : {"leaflet.js", "leaflet.css"})
        ok = QFile::copy(leaflet + QLatin1String(name), dir + "leaflet/" + QLatin1String(name)) &&
             ok;
    tarv::SetProgramFile(dir + QStringLiteral("Tarvelinaro"));
    return ok;
}

std::unique_ptr<TFrmGMap> ReadyFrame(const TMapTileSettings& tiles) {
    auto f = std::make_unique<TFrmGMap>(nullptr, nullptr);
    f->SetTileSettings(tiles);
    f->resize(1000, 700);
    f->show();
    QSignalSpy ready(f.get(), &TFrmGMap::ready);
    f->FrameCreate();
    if (!f->IsMapReady() && !ready.wait(30000))
        return nullptr;
    return f;
}

double DrawLongTour(TFrmGMap& f) {
    QSignalSpy drawn(&f, &TFrmGMap::tourDrawn);
    QElapsedTimer t;
    t.start();
    f.ClearAllTours(true, false);
    f.BeginDrawTour(QStringLiteral("0"));
    for (int i = 0; i < kPoints; ++i)
        f.AddPointIntoTour(QStringLiteral("0"), 45.0 + i * 1e-4, 4.8 + std::sin(i / 500.0) * 0.2);
    f.EndDrawTour(QStringLiteral("0"), false);
    if (!drawn.wait(30000))
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// A tour around Lyon, three numbered markers, its start and end, and an
// itinerary towards Grenoble with its departure and arrival.
void DrawScene(TFrmGMap& f, const QString& path) {
    QSignalSpy drawn(&f, &TFrmGMap::tourDrawn);
    f.ClearAllTours(true, true);
    f.BeginDrawTour(QStringLiteral("0"));
    for (int i = 0; i <= 60; ++i)
        f.AddPointIntoTour(QStringLiteral("0"), 45.60 + 0.25 * std::sin(i / 9.0), 4.70 + i * 0.012);
    f.EndDrawTour(QStringLiteral("0"), false);
    f.AddStartEndMarker(true, 45.60, 4.70, QStringLiteral("Départ : dépôt de Saint-Priest"));
    f.AddStartEndMarker(false, 45.60 + 0.25 * std::sin(60 / 9.0), 4.70 + 0.72,
                        QStringLiteral("Arrivée"));
    f.AddColorNumberMarker(0, QStringLiteral("red"), 1, 45.80, 4.85, QStringLiteral("Livraison 1"));
    f.AddColorNumberMarker(0, QStringLiteral("blue"), 2, 45.70, 5.05,
                           QStringLiteral("Livraison 2"));
    f.AddColorNumberMarker(0, QStringLiteral("orange"), 3, 45.45, 5.25,
                           QStringLiteral("Livraison 3"));
    f.BeginDrawITITour(QStringLiteral("0"));
    const double iti[][2] = {{45.764, 4.836}, {45.60, 5.10}, {45.40, 5.45}, {45.189, 5.725}};
    for (const auto& p : iti)
        f.AddPointIntoITITour(QStringLiteral("0"), p[0], p[1]);
    f.EndDrawITITour(QStringLiteral("0"));
    f.AddITIStart(45.764, 4.836, QStringLiteral("DEPART"));
    f.AddITIArrival(45.189, 5.725, QStringLiteral("ARRIVEE"));
    f.CenterBounds(0, 45.10, 4.60, 45.95, 5.85);
    drawn.wait(10000);
    QTest::qWait(1500); // tiles arrive
    f.grab().save(path);
    std::printf("screenshot: %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char* argv[]) {
    // The web engine's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TARV_SIM_PROGRAM"))
        qputenv("TARV_SIM_PROGRAM", TARV_BENCH_SIM_PROGRAM);
    QTemporaryDir dir;
    if (!dir.isValid() || !InstallPage(dir.path() + u'/')) {
        std::fprintf(stderr, "bench_map: cannot install the map page\n");
        return 1;
    }
    auto f = ReadyFrame({});
    if (!f) {
        std::fprintf(stderr, "bench_map: the map page never became ready\n");
        return 1;
    }
    for (int run = 1; run <= 3; ++run)
        std::printf("map: tour of %d points drawn in %.0f ms (run %d; goal: under %.0f ms)\n",
                    kPoints, DrawLongTour(*f), run, kGoalMs);

    const QString shots = qEnvironmentVariable("TARV_SHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        DrawScene(*f, shots + QStringLiteral("/map_empty.png"));
        SimProcess sim;
        if (sim.start()) {
            auto tiled = ReadyFrame({QStringLiteral("%1/tiles/{z}/{x}/{y}.png").arg(sim.host()),
                                     QStringLiteral("Fond de carte simulé — Tarvelinaro")});
            if (tiled)
                DrawScene(*tiled, shots + QStringLiteral("/map_tiles.png"));
        } else {
            std::fprintf(stderr, "bench_map: simulator: %s\n", qPrintable(sim.error()));
        }
    }
    return 0;
}
