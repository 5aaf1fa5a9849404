// Writes the seed corpora: one record of each of the nine types as the
// agent encodes it (fuzz_records), request files as the client writes
// them, the password protected with the fuzzing key (fuzz_request), and
// small answers and files written by hand for the other readers
// (fuzz_webfleet, fuzz_soap, fuzz_language, fuzz_csv, fuzz_ini; see
// seed_texts.cpp), and the map service's and gateway's answers
// (fuzz_gateway; see seed_gateway.cpp).
// Usage: fuzz_make_seeds <corpus folder>
#include "fuzz_key.h"
#include "seed_texts.h"
#include "u_convert_data_type.h"
#include "u_request_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace tarv;

namespace {

void Fill(qint32& v, int i) {
    v = 1000 + 7 * i;
}
void Fill(double& v, int i) {
    v = 45351.25 + i / 8.0;
} // dates in March 2024
void Fill(bool& v, int) {
    v = true;
}
void Fill(TRMSAlertType& v, int) {
    v = TRMSAlertType::atInfo;
}
template <int N> void Fill(ShortString<N>& v, int i) {
    v = ShortString<N>::FromText(QStringLiteral("Zoé Durand-Lefèvre %1 €").arg(i));
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !fuzzkey::UseFixedKey()) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString records = root + QStringLiteral("/fuzz_records/");
    const QString requests = root + QStringLiteral("/fuzz_request/");
    QDir().mkpath(records);
    QDir().mkpath(requests);
    bool ok = true;

#define SEED_FIELD(T, n) Fill(r.n, i++);
#define SEED_RECORD(R, N, D)                                                                       \
    {                                                                                              \
        R r;                                                                                       \
        int i = 0;                                                                                 \
        TARV_PACKED_##R(SEED_FIELD);                                                               \
        ok = Write(records + QStringLiteral(#R ".bin"),                                            \
                   EncodeResponse(std::vector<D>{ToDomain(r)})) &&                                 \
             ok;                                                                                   \
    }
    TARV_ALL_PACKED_RECORDS(SEED_RECORD)
#undef SEED_RECORD
#undef SEED_FIELD

    // Inputs that once failed: trips dated a hair above 0 (read as a date
    // that is written back as "no date"), NaN and 1e300 (an overflowing
    // conversion).
    {
        QByteArray trips;
        for (double date : {2.3e-311, std::nan(""), 1e300}) {
            TTripRECORD t;
            t.iID = 1;
            t.dtDate = date;
            trips += PackRecord(t);
        }
        ok = Write(records + QStringLiteral("regression_trip_dates.bin"), trips) && ok;
    }
    // Values that read back otherwise than written: quotes around them,
    // blanks at either end.
    ok = Write(requests + QStringLiteral("regression_quoted_values.REQ"),
               "[header]\r\nRequest=13\r\nParam1=\"\"a\"\"\r\nParam2=\"  a \"\r\n"
               "Param3='x' OR 'y'\r\n") &&
         ok;

    QTemporaryDir tmp;
    const auto request = [&](const QString& name, TTARVELRequestType type,
                             const QStringList& params) {
        TRequest r;
        r.type = type;
        r.responsePath = QStringLiteral("/opt/tarvelinaro/TEMP/") + name + QStringLiteral("_REP");
        r.account = QStringLiteral("DEMO");
        r.user = QStringLiteral("demo");
        r.password = QStringLiteral("demo");
        r.baseUrl = QStringLiteral("http://127.0.0.1:8080/vorpel4brisalv7.exe/soap/");
        r.params = params;
        const QString path = tmp.filePath(name);
        WriteRequestFile(path, r);
        QFile f(path);
        ok = f.open(QIODevice::ReadOnly) && Write(requests + name, f.readAll()) && ok;
    };
    request(QStringLiteral("2_240301083000000.REQ"), TTARVELRequestType::srtGetDayWorkingTimes,
            {FormatRequestList(
                 {QStringLiteral("D001"), QStringLiteral("D002"), QStringLiteral("D017")}),
             FormatRequestNumber(45352), FormatRequestNumber(45353)});
    request(QStringLiteral("10_240301083000000.REQ"), TTARVELRequestType::srtGetMessages,
            {FormatRequestIds({101, 102, 103}), FormatRequestNumber(45351.5),
             FormatRequestNumber(45352.75), QStringLiteral("100"), FormatRequestNumber(0),
             FormatRequestIds({1, 2})});
    request(QStringLiteral("13_240301083000000.REQ"), TTARVELRequestType::srtGetPlanning,
            {QStringLiteral("dtBegin >= '2024-03-01' AND sCode LIKE 'LIV%'")});
    ok = WriteTextSeeds(root) && ok;
    ok = WriteGatewaySeeds(root + QStringLiteral("/fuzz_gateway/")) && ok;
    return ok ? 0 : 1;
}
