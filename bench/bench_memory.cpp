// Peak memory of the client reading a large positions response: 100,000
// TUnitLocationRECORD records (115 MB) read by the client's own path
// (data::QueryAgent with data::UnitsAndLastLocationsQuery, as the units
// store asks: the response file read on a worker, decoded into
// TRMSUnitLocationData records, removed, and the records handed back on
// this thread).
//
// The file is written beforehand by a child process (this program with
// --write), so the measuring process holds nothing of its making. A stand-in
// agent (a shell script in the agent's place) renames the prepared file to
// the response path the request names, so only the client's reading is
// measured. The peak is VmHWM from /proc/self/status, reset just before the
// request (/proc/self/clear_refs), taken relative to VmRSS at that point,
// and read once the records are in this thread's hands.
// Goal to compare against: the peak above the baseline below 3 times the
// file size.
//
// Two responses are measured, each in a fresh process: typical records
// (the texts of bench_data.h) and records whose every text fills its slot,
// where the records read take the most memory.
//
// Usage: bench_memory [records, default 100000]
#include "bench_client.h"
#include "bench_data.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

// A /proc/self/status figure in bytes ("VmRSS", "VmHWM"), -1 when missing.
qint64 StatusBytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key) && line.size() > qsizetype(strlen(key)) &&
            line[qsizetype(strlen(key))] == ':')
            return line.mid(qsizetype(strlen(key)) + 1).trimmed().split(' ').value(0).toLongLong() *
                   1024;
    return -1;
}

bool ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

double MiB(qint64 bytes) {
    return bytes / 1048576.0;
}

// Every text as long as its slot allows.
tarv::TRMSUnitLocationData FullLocation(int i) {
    tarv::TRMSUnitLocationData l = bench::Location(i);
    const auto fill = [](QString& s, int n) {
        while (s.size() < n)
            s += s.isEmpty() ? QStringLiteral("é") : s;
        s.truncate(n);
    };
    fill(l.FsCode, 100);
    fill(l.FsName, 128);
    fill(l.FsActivity, 80);
    fill(l.FsResCode, 100);
    fill(l.FsResName, 128);
    fill(l.FsAddress, 255);
    fill(l.FsZipCode, 20);
    fill(l.FsLocality, 128);
    fill(l.FsCountry, 128);
    return l;
}

int WriteResponse(const QString& path, int records, bool full) {
    const QByteArray bytes =
        bench::Response<tarv::TRMSUnitLocationData>(records, full ? FullLocation : bench::Location);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return 1;
    return 0;
}

int Measure(int argc, char** argv, int records, bool full) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir work;
    const QString prepared = work.filePath(QStringLiteral("positions.bin"));
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--write"), prepared, QString::number(records),
                           full ? QStringLiteral("full") : QStringLiteral("typical")}) != 0)
        bench::ScratchClient::Fail(QStringLiteral("cannot write the response file"));
    const qint64 fileSize = QFileInfo(prepared).size();

    // The stand-in agent: reads the response path from the request, deletes
    // the request, and renames the prepared file into place.
    const QString agent = work.filePath(QStringLiteral("agent.sh"));
    {
        QFile f(agent);
        if (!f.open(QIODevice::WriteOnly))
            bench::ScratchClient::Fail(QStringLiteral("cannot write the stand-in agent"));
        f.write("#!/bin/sh\n"
                "out=$(sed -n 's/^Response=//p' \"$1\" | tr -d '\\r')\n"
                "rm -f \"$1\"\n"
                "exec mv '" +
                QFile::encodeName(prepared) + "' \"$out\"\n");
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    bench::ScratchClient client(agent, QStringLiteral("http://127.0.0.1:9"));
    TdmData& dm = *client.dm;
    // As signed in (the stand-in agent reads nothing of it).
    dm.User.FsLogin = QStringLiteral("demo");
    dm.User.FsPassword = QStringLiteral("demo");
    dm.Account = tarv::TRMSAccountData{};
    dm.Account->FsName = QStringLiteral("transdelmas");

    malloc_trim(0);
    const qint64 baseline = StatusBytes("VmRSS");
    const bool reset = ResetPeak();
    const qint64 hwmBefore = StatusBytes("VmHWM");

    const auto result =
        bench::AgentWait<tarv::TRMSUnitLocationData>(dm, data::UnitsAndLastLocationsQuery());
    if (!result.ok())
        bench::ScratchClient::Fail(QStringLiteral("request failed: ") + result.error);
    const tarv::TRMSArrayOfUnitLocation& positions = *result.value;

    const qint64 peak = StatusBytes("VmHWM");
    const qint64 after = StatusBytes("VmRSS");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    if (qsizetype(positions.size()) != records)
        bench::ScratchClient::Fail(
            QStringLiteral("%1 records read instead of %2").arg(positions.size()).arg(records));
    // With no peak reset the figure is the peak since the start.
    const qint64 base = reset ? baseline : 0;
    std::printf("memory: positions response of %d records, %s, file %.1f MiB (%lld bytes)\n",
                records, full ? "every text at its slot's length" : "typical texts", MiB(fileSize),
                static_cast<long long>(fileSize));
    std::printf("memory: baseline VmRSS %.1f MiB%s\n", MiB(baseline),
                reset ? "" : " (peak could not be reset: measured from 0)");
    std::printf("memory: peak VmHWM %.1f MiB (%.1f MiB before the call), ru_maxrss %.1f MiB\n",
                MiB(peak), MiB(hwmBefore), usage.ru_maxrss / 1024.0);
    std::printf("memory: peak above baseline %.1f MiB = %.2f x the file size%s\n", MiB(peak - base),
                double(peak - base) / double(fileSize),
                full ? " (texts in UTF-16: the records alone outweigh the file)"
                     : " (goal below 3)");
    std::printf("memory: held by the records once read %.1f MiB = %.2f x the file size\n",
                MiB(after - base), double(after - base) / double(fileSize));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == "--write")
        return WriteResponse(QString::fromLocal8Bit(argv[2]), atoi(argv[3]),
                             QByteArray(argv[4]) == "full");
    if (argc == 4 && QByteArray(argv[1]) == "--measure")
        return Measure(argc, argv, atoi(argv[2]), QByteArray(argv[3]) == "full");
    QCoreApplication app(argc, argv);
    const QByteArray records = argc > 1 ? QByteArray(argv[1]) : QByteArray("100000");
    int status = 0;
    for (const char* variant : {"typical", "full"}) {
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--measure"), QString::fromLatin1(records),
                     QString::fromLatin1(variant)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            status = 1;
    }
    return status;
}
