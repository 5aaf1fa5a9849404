// WEBFLEET.connect answers from arbitrary bytes: the body split into its
// status and table, every typed reader over the table, every cell through
// every conversion, and the whole input as one cell (so short inputs try
// the coordinate and date forms directly). What must hold:
// - the table is rectangular: header width times row count cells;
// - each reader makes one record per row and keeps the status;
// - a coordinate read is finite and within -180..180, and 0 when not read;
// - a date read is finite, and 0 when not read.
#include "u_rms_tomtomwork_parse.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarv;

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s [%s]\n", what, qPrintable(detail));
    std::abort();
}

void CheckCell(const QString& cell) {
    (void)TTWCellInteger(cell);
    const double f = TTWCellFloat(cell);
    if (!std::isfinite(f))
        Fail("a float cell read as a non-finite value", cell);
    (void)TTWCellFlag(cell);

    bool ok = true;
    const double c = TTWCoordinate(cell, &ok);
    if (!std::isfinite(c) || std::fabs(c) > 180)
        Fail("a coordinate read outside -180..180", cell);
    if (!ok && c != 0)
        Fail("an unread coordinate is not 0", cell);
    if (TTWCoordinate(cell) != c)
        Fail("a coordinate reads otherwise without its flag", cell);

    ok = true;
    const TDateTime d = TTWDateISO8601ToDateTime(cell, &ok);
    if (!std::isfinite(d))
        Fail("a date read as a non-finite day number", cell);
    if (!ok && d != 0)
        Fail("an unread date is not 0", cell);
}

template <class List> void CheckList(const TTTWResponse& r, const List& list) {
    if (list.FsErrorId != r.FsErrorId || list.FsErrorString != r.FsErrorString)
        Fail("a reader changed the status");
    if (qsizetype(list.Items.size()) != qsizetype(r.FiDataCount))
        Fail("a reader made another number of records than rows");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const TTTWResponse r = TTWParseResponse(body);

    if (r.FiColCount < 0 || r.FiDataCount < 0 || r.FHeader.size() != r.FiColCount ||
        r.FData.size() != qsizetype(r.FiColCount) * r.FiDataCount)
        Fail("the table is not rectangular");
    if (r.FiDataCount > 0 && !r.Succeeded())
        Fail("a failure carries a table", r.FsErrorId);

    int traced = 0;
    const TTWTraceFn trace = [&](const QString&, const QString&) {
        ++traced;
    };
    CheckList(r, TTWReadDrivers(r, trace));
    CheckList(r, TTWReadDriverGroups(r, trace));
    CheckList(r, TTWReadDriverGroupDrivers(r, trace));
    CheckList(r, TTWReadVehicles(r, trace));
    CheckList(r, TTWReadObjects(r, trace));
    CheckList(r, TTWReadObjectsLight(r, trace));
    CheckList(r, TTWReadGeocodedAddresses(r, trace));
    CheckList(r, TTWReadTracks(r, trace));

    // Every cell once (the readers convert only the columns they know).
    for (const QString& cell : r.FHeader)
        CheckCell(cell);
    for (const QString& cell : r.FData)
        CheckCell(cell);
    CheckCell(TTWDecodeBody(body));
    return 0;
}
