#pragma once

// Reading WEBFLEET.connect answers: the status in front of the body, the
// semicolon-separated table behind it, the conversion of each cell, and the
// typed readers that turn a table into a list of records by column name.
// Everything here is pure: no network, no settings.

#include "tdatetime.h"
#include "u_rms_tomtomwork_type.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tarv {

// Optional trace: module, then message.
using TTWTraceFn = std::function<void(const QString& module, const QString& msg)>;

// Splits an answer body into its status and its table.
// - An empty body is a success without data.
// - A body that starts with a digit or with "WFCQ" (any case) carries a
//   status line: the text before its first comma is the code, the rest the
//   message. "0" and "WFCQCS_E0003" (no data) go on with the lines after the
//   status line as the table; any other code ends there, with no table.
//   A status line without a comma makes the whole (trimmed) body the code,
//   with no message and no table.
// - An HTML page (a proxy's or a server's error page) is a failure ("-1"),
//   never data.
// - Anything else is the table itself, with code "0".
// The first line of the table names the columns; lines split at ";" only,
// cells are trimmed, CR LF and LF both end a line, blank lines are skipped.
TTTWResponse TTWParseResponse(const QString& body);
// The same over the raw bytes, decoded as UTF-8 as a whole (so a character
// never splits across cells); bytes that are not UTF-8 are read as
// Windows-1252 rather than lost.
TTTWResponse TTWParseResponse(const QByteArray& body);
QString TTWDecodeBody(const QByteArray& body);

// Cell conversions.
// Integer: trimmed; empty or not a whole number gives -1.
int TTWCellInteger(const QString& cell);
// Floating point with "." as decimal separator; empty or not a number
// gives -1.
double TTWCellFloat(const QString& cell);
// 0/1 flags, also spelled false/true; -1 otherwise.
int TTWCellFlag(const QString& cell);
// Coordinate in decimal degrees. A bare whole number is micro-degrees
// (4512345 is 4.512345); a decimal number is degrees, its sign kept
// ("-1.5537"); otherwise one to three runs of digits read as degrees,
// minutes and seconds ("45 30 36.0 N", "2°15'0\"W"), commas counting as
// points. A hemisphere letter N/S/E/W may lead or trail; S and W make it
// negative. `ok` is false for an empty or unreadable cell or one outside
// -180..180, and the result is then 0.
double TTWCoordinate(const QString& cell, bool* ok = nullptr);
// Date-time as a UTC day number. ISO 8601 keeps its offset
// ("2026-12-16T10:00:00+01:00" is 09:00 UTC; without an offset the time is
// taken as UTC). Fallbacks: "dd/mm/yy[yy] [hh:nn[:ss]]" (two-digit years
// below 70 are 20xx) and the digits form yyyymmddhhnnss, a missing part
// counting as 0; both taken as UTC. Empty and "30/12/1899 00:00:00" give 0
// with `ok` true; an unreadable text gives 0 with `ok` false.
TDateTime TTWDateISO8601ToDateTime(const QString& cell, bool* ok = nullptr);

// Typed readers: one record per table row, each known column converted into
// its field, unknown columns skipped, absent columns leaving the record's
// initial value. An empty or unreadable coordinate also leaves it (so an
// address without position keeps kNoLatitude). The list takes the
// response's code and message. Date-times that cannot be read are traced.
TTTWDriverList TTWReadDrivers(const TTTWResponse& response, const TTWTraceFn& trace = {});
TTTWDriverGroupList TTWReadDriverGroups(const TTTWResponse& response, const TTWTraceFn& trace = {});
TTTWDriverGroupDriverList TTWReadDriverGroupDrivers(const TTTWResponse& response,
                                                    const TTWTraceFn& trace = {});
TTTWVehicleList TTWReadVehicles(const TTTWResponse& response, const TTWTraceFn& trace = {});
TTTWObjectList TTWReadObjects(const TTTWResponse& response, const TTWTraceFn& trace = {});
TTTWObjectLightList TTWReadObjectsLight(const TTTWResponse& response, const TTWTraceFn& trace = {});
TTTWGeocodedAddressList TTWReadGeocodedAddresses(const TTTWResponse& response,
                                                 const TTWTraceFn& trace = {});
TTTWTracksList TTWReadTracks(const TTTWResponse& response, const TTWTraceFn& trace = {});

} // namespace tarv
