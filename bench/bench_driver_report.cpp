// The printed report of a month of one driver (400 activities, 20
// anomalies), as the window produces it on the interface thread: the
// report written to a fresh SQLite file and read back, then drawn to a
// closed PDF file. Three figures: the database part, the PDF part, and the
// whole. Wall-clock time (the user waits for the disk too). Goal to compare
// against: the whole under 2 s.
#include "data/driver_report_store.h"
#include "views/driver_report.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace report;

constexpr int kEvents = 400;
constexpr int kAnomalies = 20;

TReportData Month() {
    const QString kDateTime = QStringLiteral("dd/MM/yyyy HH:mm");
    const QString labels[] = {QStringLiteral("Conduite"), QStringLiteral("Travail"),
                              QStringLiteral("Disponibilité"), QStringLiteral("Repos")};
    const QString images[] = {kImageDriving, kImageWork, kImageAvailable, kImageRest};
    TReportData d;
    TReportHeader& h = d.header;
    h.iObjectId = 12;
    h.sObjectName = QStringLiteral("DURAND Sophie");
    h.sObjectName2 = QStringLiteral("100023");
    h.sDateDebut = QStringLiteral("01/11/2025");
    h.sDateFin = QStringLiteral("30/11/2025");
    for (QString* s :
         {&h.sTpsConduite, &h.sTpsTravail, &h.sTpsRepos, &h.sTpsDispo, &h.sTCTS, &h.sTpsService,
          &h.sTpsServiceNuit, &h.sTpsDebutService, &h.sTpsFinService, &h.sAmplitudeService})
        *s = QStringLiteral("123:45");
    h.sEditionUser = QStringLiteral("exploitation");
    h.sEditionDate = QStringLiteral("01/12/2025 08:30");
    QDateTime t(QDate(2025, 11, 1), QTime(5, 0));
    for (int i = 0; i < kEvents; ++i) {
        TReportEvent e;
        e.sObjectName = h.sObjectName;
        e.sObjectName2 = QStringLiteral("GX-%1-AB").arg(100 + i % 3);
        e.sDateDebut = t.toString(kDateTime);
        t = t.addSecs(105 * 60);
        e.sDateFin = t.toString(kDateTime);
        e.sDuree = QStringLiteral("01:45");
        e.sLabel = labels[i % 4];
        e.sImage = images[i % 4];
        e.sDistance = QString::number(i % 120);
        e.sLieu = QStringLiteral("Zone d'activités des Portes du Rhône, allée %1, 69120 "
                                 "Vaulx-en-Velin")
                      .arg(i);
        d.events.push_back(e);
    }
    for (int i = 0; i < kAnomalies; ++i) {
        TReportAnomaly a;
        a.sObjectName = h.sObjectName;
        a.sDate = QDateTime(QDate(2025, 11, 1 + i), QTime(6, 0)).toString(kDateTime);
        a.sType = QStringLiteral("Conduite continue");
        a.sDescr = QStringLiteral("Conduite continue de 4 h 50 sans la pause de 45 minutes "
                                  "prévue après 4 h 30 de conduite.");
        d.anomalies.push_back(a);
    }
    return d;
}

const TReportData& Data() {
    static const TReportData d = Month();
    return d;
}

const TReportImages& Images() {
    static const TReportImages images = [] {
        QImage strip(1024, 100, QImage::Format_RGB32);
        strip.fill(QColor(0x80, 0xA0, 0xC0));
        return LoadReportImages(QStringLiteral("/nonexistent"), strip);
    }();
    return images;
}

// The report into the database and back, on a new file each time (the
// window's file holds only the reports being printed).
TReportData StoreRoundTrip(const QTemporaryDir& dir, benchmark::State& state) {
    TReportStore store(dir.filePath(QStringLiteral("TARVELINARO_RAPPORT.mdb")));
    QString error = store.Open();
    std::optional<int> id;
    std::optional<TReportData> read;
    if (error.isEmpty())
        id = store.Prepare(Data(), &error);
    if (id)
        read = store.Read(*id, &error);
    if (id && read)
        store.Remove(*id, &error);
    if (!read) {
        state.SkipWithError(qPrintable(error));
        return {};
    }
    return *read;
}

void WritePdf(const QTemporaryDir& dir, const TReportData& d, benchmark::State& state) {
    const QString error =
        WriteDriverReportPdf(dir.filePath(QStringLiteral("report.pdf")), d, Images());
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
}

void BM_Database(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreRoundTrip(dir, state));
}

void BM_Pdf(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state)
        WritePdf(dir, Data(), state);
}

void BM_WholeReport(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        const TReportData d = StoreRoundTrip(dir, state);
        WritePdf(dir, d, state);
    }
}

BENCHMARK(BM_Database)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeReport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Fonts and images need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
