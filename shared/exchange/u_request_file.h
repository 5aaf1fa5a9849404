#pragma once

// The request file the client hands to the agent: a small ini text in the
// Windows-1252 code page with CR LF line ends, written under ".TMP" and
// renamed so the agent never reads half of it.

#include "u_convert_data_type.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarv {

struct TRequest {
    // Why the file cannot be used as a request (empty, binary, without a
    // [header] section or without a Response value); empty when it can.
    QString fault;
    TTARVELRequestType type = TTARVELRequestType::srtNone;
    QString responsePath;
    QString account;
    QString user;
    QString password; // in clear in memory; protected in the file
    bool debug = false;
    QString baseUrl;
    QStringList params; // Param1..Param6; missing ones are empty
    QString Param(int i) const { return i >= 1 && i <= params.size() ? params[i - 1] : QString(); }
};

// The request file's lines, in order, with the password protected.
QStringList RequestFileLines(const TRequest& request, const QDateTime& now);
// Writes path + ".TMP", then renames it to path. Throws FileError.
void WriteRequestFile(const QString& path, const TRequest& request);
// Reads a request file: section and keys without regard to case, missing
// keys empty, a missing or non-numeric Request or Debug as 0. The password
// comes back unprotected (empty when it cannot be). A file that cannot be
// used says why in `fault`. Throws FileError when it cannot be read.
TRequest ReadRequestFile(const QString& path);
TRequest ParseRequestBytes(const QByteArray& bytes);
TRequest ParseRequestText(const QString& text);

// "<type>_<yymmddhhnnsszzz>.REQ"; a second request of the same type within
// the same millisecond gets "-1", "-2"... after the stamp.
QString NewRequestFileName(TTARVELRequestType type, const QDateTime& now);
// The response path of a request path: the request name + "_REP".
QString ResponsePathOf(const QString& requestPath);
// The agent's exit code when it wrote an empty response because it had no
// result (the backend failed or answered nothing, or the request was
// unusable): the file alone cannot tell that from an empty list.
inline constexpr int kAgentExitNoResult = 3;
// path with its extension replaced by ".TMP".
QString TemporaryPathOf(const QString& path);

// Parameters as the request file carries them: "." decimals in general
// format with up to 15 significant digits; lists joined by ";".
QString FormatRequestNumber(double value);
QString FormatRequestList(const QStringList& items);
QString FormatRequestIds(const std::vector<int>& ids);
// Lists as the agent reads them: cut at ";", empty pieces skipped, at most
// 10000 pieces. ParseRequestIds throws ConvertError on a piece that is not an
// integer; ParseRequestNumber throws on a text that is not a number.
QStringList ParseRequestList(const QString& text);
std::vector<int> ParseRequestIds(const QString& text);
double ParseRequestNumber(const QString& text);

} // namespace tarv
