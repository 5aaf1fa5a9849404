/*
 * Turns raw answer bodies into typed record lists. Bytes are decoded as UTF-8, falling back to
 * Windows-1252, and the text is split into a status code, a message and a semicolon table held as
 * header, flat cell data and counts. Each typed reader walks that table through ReadList, which
 * matches header names case-insensitively against a static column table once per call. Convert
 * then stores each cell through a pointer-to-member chosen by the column's kind. The only state
 * shared between calls is the set of function-local static regular expressions.
 */
#include "u_rms_tomtomwork_parse.h"

#include "textfile.h"
#include "win1252.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <optional>
#include <vector>

namespace tarv {

namespace {

// Module name used when an unreadable date-time is traced.
const QString kModule = QStringLiteral("u_rms_tomtomwork");

// Splits at every ';' with no quoting, so a semicolon inside a value starts a new cell; a line
// without ';' gives a single cell.
QStringList SplitCells(const QString& line) {
    QStringList cells = line.split(u';');
    for (QString& c : cells)
        c = c.trimmed();
    return cells;
}

// Fills the table of `r` from lines: the first non-blank one names the
// columns, each following one is a row cut or padded to the header's width.
void ReadTable(TTTWResponse& r, const QStringList& lines) {
    // The header is taken from the first non-blank line only; every later line is data.
    bool haveHeader = false;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList cells = SplitCells(line);
        if (!haveHeader) {
            r.FHeader = cells;
            r.FiColCount = int(cells.size());
            haveHeader = true;
            continue;
        }
        // Cuts or pads with empty strings to the header's width, so FData stays FiDataCount rows
        // of exactly FiColCount cells each: with header "a;b;c", row "1;2" becomes "1","2","" and
        // row "1;2;3;4" loses its "4".
        cells.resize(r.FiColCount);
        r.FData += cells;
        ++r.FiDataCount;
    }
}

// Precondition: `body` is not empty, since at(0) is read unguarded; the only caller passes the
// trimmed body after the empty check.
bool StartsWithStatus(const QString& body) {
    const QChar first = body.at(0);
    return (first >= u'0' && first <= u'9') ||
           body.startsWith(QLatin1String("WFCQ"), Qt::CaseInsensitive);
}

// The lazy match yields the text of the first title element only, whitespace collapsed; no title
// gives an empty string.
QString HtmlTitle(const QString& page) {
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(page);
    return m.hasMatch() ? m.captured(1).simplified() : QString();
}

} // namespace

// The BOM is stripped only on the UTF-8 path; the Windows-1252 fallback returns its decoding
// unchanged.
QString TTWDecodeBody(const QByteArray& body) {
    // A body that is not UTF-8 is read as Windows-1252.
    std::optional<QString> text = DecodeStrictUtf8(body);
    if (!text)
        return DecodeWin1252(body);
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return *text;
}

TTTWResponse TTWParseResponse(const QByteArray& body) {
    return TTWParseResponse(TTWDecodeBody(body));
}

// This overload strips a BOM itself too, so callers that decoded the bytes some other way get the
// same result.
TTTWResponse TTWParseResponse(const QString& bodyIn) {
    TTTWResponse r;
    QString body = bodyIn;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // The trimmed text drives every decision below; an empty or all-blank body returns the
    // default-constructed response.
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return r;

    // A 200 answer can still be a page from a proxy or a maintenance screen;
    // reading it as a table would show its markup as driver names.
    if (trimmed.startsWith(u'<')) {
        r.FsErrorId = kTTWLocalError;
        const QString title = HtmlTitle(trimmed);
        r.FsErrorString = QStringLiteral("Réponse inattendue du serveur WEBFLEET (page HTML)") +
                          (title.isEmpty() ? QString() : QStringLiteral(" : ") + title);
        return r;
    }

    // The table path gets the untrimmed body; leading or trailing blank lines are harmless because
    // ReadTable skips them.
    if (!StartsWithStatus(trimmed)) {
        ReadTable(r, SplitLines(body));
        return r;
    }

    // The first line of the trimmed body is the status line; the remaining lines are the table
    // candidates.
    QStringList lines = SplitLines(trimmed);
    const QString statusLine = lines.takeFirst();
    const qsizetype comma = statusLine.indexOf(u',');
    // WEBFLEET writes "code,message". A status line without a comma is not
    // that form, so nothing after it can be trusted as a table: the whole
    // body is the code (a lone "0" is still a success without data).
    if (comma < 0) {
        r.FsErrorId = trimmed;
        // Any case of the no-data code is stored in its canonical spelling so later equality
        // checks match it.
        if (r.FsErrorId.compare(kTTWNoData, Qt::CaseInsensitive) == 0)
            r.FsErrorId = kTTWNoData;
        return r;
    }
    r.FsErrorId = statusLine.left(comma).trimmed();
    // Only success and no-data go on to read a table; for "0,ok\nname;id\nA;1" the message is "ok"
    // and the table has one row.
    if (r.FsErrorId == kTTWNoError || r.FsErrorId.compare(kTTWNoData, Qt::CaseInsensitive) == 0) {
        if (r.FsErrorId != kTTWNoError)
            r.FsErrorId = kTTWNoData;
        r.FsErrorString = statusLine.mid(comma + 1).trimmed();
        ReadTable(r, lines);
        return r;
    }
    // A failure: its message may run over several lines (the status line
    // is the start of the trimmed body).
    r.FsErrorString = trimmed.mid(comma + 1).trimmed();
    return r;
}

// Returns -1 for empty or non-numeric text, which is indistinguishable from a cell that really
// holds "-1".
int TTWCellInteger(const QString& cell) {
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    return ok ? v : -1;
}

double TTWCellFloat(const QString& cell) {
    bool ok = false;
    const double v = cell.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : -1;
}

// true/false match in any case; any other text falls through to the integer reading, so "2" gives
// 2 and "yes" gives -1.
int TTWCellFlag(const QString& cell) {
    const QString s = cell.trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    return TTWCellInteger(s);
}

// The result is 0 and `ok` stays false on every early return below.
double TTWCoordinate(const QString& cell, bool* ok) {
    if (ok)
        *ok = false;
    QString s = cell.trimmed();
    if (s.isEmpty())
        return 0;

    // Any bare whole number is micro-degrees, even a short one: "4512345" gives 4.512345,
    // "-1553700" gives -1.5537 and "45" gives 0.000045.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    if (wholeNumber.match(s).hasMatch()) {
        bool read = false;
        const double v = double(s.toLongLong(&read)) / 1000000.0;
        if (!read || std::fabs(v) > 180)
            return 0;
        if (ok)
            *ok = true;
        return v;
    }

    bool negative = false;
    // Accepts N/E, and S/W setting `negative`; any other character is left in the text.
    const auto takeHemisphere = [&](QChar c) {
        const QChar h = c.toUpper();
        if (h == u'N' || h == u'E')
            return true;
        if (h == u'S' || h == u'W') {
            negative = true;
            return true;
        }
        return false;
    };
    // Only one hemisphere letter is taken, trailing first: "45.5N" and "N45.5" both give 45.5,
    // "W2.25" gives -2.25.
    if (takeHemisphere(s.back()))
        s.chop(1);
    else if (takeHemisphere(s.front()))
        s.remove(0, 1);
    s = s.trimmed();
    // A minus sign or a S/W letter makes it negative, and both together stay negative: "-45 S"
    // gives -45, not 45.
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = negative || s.startsWith(u'-');
        s = s.mid(1).trimmed();
    }

    double value = 0;
    static const QRegularExpression decimal(QStringLiteral("^\\d+(?:[.,]\\d+)?$"));
    // A plain decimal may use a comma as point: "45,5" gives 45.5.
    if (decimal.match(s).hasMatch()) {
        value = QString(s).replace(u',', u'.').toDouble();
    } else {
        static const QRegularExpression run(QStringLiteral("[\\d.,]+"));
        // Letters or other symbols anywhere in the remaining text reject the cell; only digits,
        // separators, whitespace and degree, minute and second marks may remain.
        static const QRegularExpression allowed(QStringLiteral("^[\\d.,\\s°º'’\"″′:]+$"));
        if (!allowed.match(s).hasMatch())
            return 0;
        std::vector<double> parts;
        // Each run of digits and separators is one part: "45°30'36\"" gives 45, 30 and 36, hence
        // 45 + 0.5 + 0.01 = 45.51.
        for (auto it = run.globalMatch(s); it.hasNext();) {
            bool read = false;
            parts.push_back(it.next().captured(0).replace(u',', u'.').toDouble(&read));
            if (!read)
                return 0;
        }
        if (parts.empty() || parts.size() > 3)
            return 0;
        // Minutes and seconds must each be below 60; the degrees part has no such limit apart from
        // the final bound.
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] >= 60)
                return 0;
        }
        value = parts[0] + (parts.size() > 1 ? parts[1] / 60 : 0) +
                (parts.size() > 2 ? parts[2] / 3600 : 0);
    }
    // `value` is not negative here, so one upper bound covers both signs; the same 180 limit
    // applies to latitudes and longitudes alike.
    if (!std::isfinite(value) || value > 180)
        return 0;
    if (ok)
        *ok = true;
    return negative ? -value : value;
}

namespace {

// Interprets the date and time as UTC before converting to the day number.
TDateTime UtcDays(const QDate& date, const QTime& time) {
    return ToTDateTime(QDateTime(date, time, Qt::UTC));
}

// Requires at least date plus hh:mm; index 10 is forced to 'T' so "2026-01-02 10:00" parses like
// "2026-01-02T10:00".
std::optional<TDateTime> FromIso(QString s) {
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}"));
    if (!iso.match(s).hasMatch())
        return std::nullopt;
    s[10] = u'T';
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    if (dt.timeSpec() == Qt::LocalTime) // no offset written: WEBFLEET's clock is UTC
        dt = QDateTime(dt.date(), dt.time(), Qt::UTC);
    return ToTDateTime(dt.toUTC());
}

// Day comes before month; a missing time gives 00:00:00, and a fraction is read as milliseconds
// after padding on the right, so ",5" is 500 ms.
std::optional<TDateTime> FromDayMonthYear(const QString& s) {
    static const QRegularExpression dmy(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})"
                       "(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,3}))?)?)?$"));
    const QRegularExpressionMatch m = dmy.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 70: "05" is 2005, "85" is 1985.
    if (m.captured(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).leftJustified(3, u'0').toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return UtcDays(date, time);
}

// Collects every digit, ignoring separators and anything past the fourteenth digit; a missing
// month or day reads as 0 and invalidates the date, so only time parts effectively default to 0
// ("20261216" is midnight).
std::optional<TDateTime> FromDigits(const QString& s) {
    QString digits;
    for (const QChar c : s) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    const auto part = [&](int from, int length) {
        bool read = false;
        const int v = digits.mid(from, length).toInt(&read);
        return read ? v : 0;
    };
    const QDate date(part(0, 4), part(4, 2), part(6, 2));
    const QTime time(part(8, 2), part(10, 2), part(12, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return UtcDays(date, time);
}

} // namespace

// Tries the ISO form, then day/month/year, then the digits form; the first one that yields a valid
// date-time wins.
TDateTime TTWDateISO8601ToDateTime(const QString& cell, bool* ok) {
    if (ok)
        *ok = true;
    const QString s = cell.trimmed();
    if (s.isEmpty() || s == QLatin1String("30/12/1899 00:00:00"))
        return 0;
    std::optional<TDateTime> v = FromIso(s);
    if (!v)
        v = FromDayMonthYear(s);
    if (!v)
        v = FromDigits(s);
    if (v)
        return *v;
    if (ok)
        *ok = false;
    return 0;
}

// --- Typed readers -------------------------------------------------------

namespace {

// Selects the conversion applied to a cell and which member pointer of Column holds the target
// field.
enum class Kind { Text, Integer, Flag, Float, Coordinate, DateTime };

// Only the pointer matching `kind` is set; DateTime columns are stored in `real`, which compiles
// only because Date passes its TDateTime pointer where a double pointer is expected.
template <class T> struct Column {
    const char* name;
    Kind kind;
    QString T::*text = nullptr;
    int T::*integer = nullptr;
    double T::*real = nullptr;
};

template <class T> Column<T> Text(const char* name, QString T::*f) {
    return {name, Kind::Text, f, nullptr, nullptr};
}
template <class T> Column<T> Int(const char* name, int T::*f) {
    return {name, Kind::Integer, nullptr, f, nullptr};
}
template <class T> Column<T> Flag(const char* name, int T::*f) {
    return {name, Kind::Flag, nullptr, f, nullptr};
}
template <class T> Column<T> Float(const char* name, double T::*f) {
    return {name, Kind::Float, nullptr, nullptr, f};
}
template <class T> Column<T> Coord(const char* name, double T::*f) {
    return {name, Kind::Coordinate, nullptr, nullptr, f};
}
template <class T> Column<T> Date(const char* name, TDateTime T::*f) {
    return {name, Kind::DateTime, nullptr, nullptr, f};
}

// A Coordinate field is left untouched when its cell cannot be read; a DateTime field is set to 0
// in that case, and the cell is traced only if a trace function was given.
template <class T>
void Convert(const Column<T>& col, const QString& cell, T& item, const TTWTraceFn& trace) {
    switch (col.kind) {
    case Kind::Text:
        item.*col.text = cell;
        break;
    case Kind::Integer:
        item.*col.integer = TTWCellInteger(cell);
        break;
    case Kind::Flag:
        item.*col.integer = TTWCellFlag(cell);
        break;
    case Kind::Float:
        item.*col.real = TTWCellFloat(cell);
        break;
    case Kind::Coordinate: {
        bool ok = false;
        const double v = TTWCoordinate(cell, &ok);
        if (ok)
            item.*col.real = v;
        break;
    }
    case Kind::DateTime: {
        bool ok = false;
        item.*col.real = TTWDateISO8601ToDateTime(cell, &ok);
        if (!ok && trace)
            trace(kModule, QStringLiteral("TTWDateISO8601ToDateTime error: ") + cell);
        break;
    }
    }
}

// The list copies the response's code and message even when the table is empty.
template <class List, size_t N>
List ReadList(const TTTWResponse& r, const Column<typename List::value_type> (&table)[N],
              const TTWTraceFn& trace) {
    using T = typename List::value_type;
    List list;
    list.FsErrorId = r.FsErrorId;
    list.FsErrorString = r.FsErrorString;

    // Column of the answer -> entry of the table, looked up once.
    std::vector<const Column<T>*> byColumn(size_t(std::max(0, r.FiColCount)), nullptr);
    for (int c = 0; c < r.FiColCount && c < r.FHeader.size(); ++c) {
        const QString name = r.FHeader.at(c).trimmed();
        // The first matching table entry wins for a header name; alias entries target the same
        // field, so when both spellings appear in one answer the later column's value overwrites
        // the earlier one.
        for (const Column<T>& col : table) {
            if (name.compare(QLatin1String(col.name), Qt::CaseInsensitive) == 0) {
                byColumn[size_t(c)] = &col;
                break;
            }
        }
    }
    list.Items.reserve(size_t(std::max(0, r.FiDataCount)));
    for (int row = 0; row < r.FiDataCount; ++row) {
        // Value-initialisation keeps the record's default member values for every field whose
        // column is absent.
        T item{};
        for (int c = 0; c < r.FiColCount; ++c) {
            if (const Column<T>* col = byColumn[size_t(c)])
                Convert(*col, r.Cell(row, c), item, trace);
        }
        list.Items.push_back(std::move(item));
    }
    return list;
}

using D = TTTWDriver;
// Names are the answer's header names, matched case-insensitively; order here does not affect the
// result.
const Column<D> kDriverColumns[] = {
    Text("driverno", &D::FsDriverNo),
    Text("name1", &D::FsName1),
    Text("name2", &D::FsName2),
    Text("name3", &D::FsName3),
    Text("state", &D::FsState),
    Text("zip", &D::FsZip),
    Text("city", &D::FsCity),
    Text("street", &D::FsStreet),
    Text("telmobile", &D::FsTelMobile),
    Text("telprivate", &D::FsTelPrivate),
    Text("email", &D::FsEmail),
    Text("description", &D::FsDescription),
    Text("company", &D::FsCompany),
    Int("code", &D::FiCode),
    Text("objectno", &D::FsObjectNo),
    Date("signontime", &D::FdtSignonTime),
    Text("dt_cardid", &D::FsDtCardId),
    Text("dt_cardcountry", &D::FsDtCardCountry),
    Text("rll_buttonid", &D::FsRllButtonId),
    Int("signonrole", &D::FiSignonRole),
    Int("current_workstate", &D::FiCurrentWorktate),
    Date("current_workingtimestart", &D::FdtCurrentWorktateStart),
    Date("current_workingtimeend", &D::FdtCurrentWorktateEnd),
    Int("current_workingtime", &D::FiCurrentWorktateDuration),
};

const Column<TTTWDriverGroup> kGroupColumns[] = {
    Text("drivergroupname", &TTTWDriverGroup::FsGroupName),
};

using M = TTTWDriverGroupDriver;
const Column<M> kMembershipColumns[] = {
    Text("driverno", &M::FsDriverNo),
    Text("drivername", &M::FsDriverName),
    Text("drivergroupname", &M::FsGroupName),
};

using V = TTTWVehicle;
const Column<V> kVehicleColumns[] = {
    Text("objectno", &V::FsObjectNo),
    Text("objectname", &V::FsObjectName),
    Text("licenseplatenumber", &V::FsLicensePlateNumber),
    Text("vehicletype", &V::FsVehicleType),
    Int("width", &V::FiWidth),
    Int("length", &V::FiLength),
    Int("height", &V::FiHeight),
    Int("maxweight", &V::FiMaxWeight),
    Int("netweight", &V::FiNetWeight),
    Int("netload", &V::FiNetLoad),
    Int("power", &V::FiPower),
    Int("numaxes", &V::FiNumAxes),
    Text("identnumber", &V::FsIdentNumber),
    Date("registrationdate", &V::FdtRegistrationDate),
};

using O = TTTWObject;
const Column<O> kObjectColumns[] = {
    Text("objectno", &O::FsObjectNo),
    Text("objectname", &O::FsObjectName),
    Text("objectclassname", &O::FsObjectClassName),
    Text("objecttype", &O::FsObjectType),
    Text("description", &O::FsDescription),
    Int("lastmsgid", &O::FiLastMsgId),
    Flag("deleted", &O::FiDeleted),
    Date("msgtime", &O::FdtMsgTime),
    Coord("latitude", &O::FdLatitude),
    Coord("longitude", &O::FdLongitude),
    Text("postext", &O::FsPosText),
    Text("postext_short", &O::FsPosTextShort),
    Int("speed", &O::FiSpeed),
    Int("course", &O::FiCourse),
    Int("direction", &O::FiDirection),
    Int("quality", &O::FiQuality),
    Int("satellite", &O::FiSatellite),
    Int("status", &O::FiGpsStatus),
    Coord("dest_latitude", &O::FdDestLatitude),
    Coord("dest_longitude", &O::FdDestLongitude),
    Text("dest_text", &O::FsDestText),
    Text("dest_eta", &O::FsDestEta),
    Flag("dest_isorder", &O::FiDestIsOrder),
    Int("dest_addrnr", &O::FiDestAddrNr),
    Text("orderno", &O::FsOrderNo),
    Text("driver", &O::FsDriver),
    Text("codriver", &O::FsCodriver),
    Int("driver_currentworkstate", &O::FiCurrentDriverState),
    Int("codriver_currentworkstate", &O::FiCurrentCodriverState),
};

using L = TTTWObjectLight;
const Column<L> kObjectLightColumns[] = {
    Text("objectno", &L::FsObjectNo),
    Text("objectname", &L::FsObjectName),
    Text("objectclassname", &L::FsObjectClassName),
    Text("objecttype", &L::FsObjectType),
    Flag("deleted", &L::FiDeleted),
    Date("msgtime", &L::FdtMsgTime),
    Coord("latitude", &L::FdLatitude),
    Coord("longitude", &L::FdLongitude),
    Text("postext_short", &L::FsPosTextShort),
    Int("speed", &L::FiSpeed),
    Int("course", &L::FiCourse),
    Int("direction", &L::FiDirection),
    Int("quality", &L::FiQuality),
    Int("satellite", &L::FiSatellite),
    Int("status", &L::FiGpsStatus),
    Text("driver", &L::FsDriver),
    Text("codriver", &L::FsCodriver),
    Int("driver_currentworkstate", &L::FiCurrentDriverState),
    Int("codriver_currentworkstate", &L::FiCurrentCodriverState),
};

// The geocoders answer with either spelling of the house number, zip code
// and position columns; both are read.
using G = TTTWGeocodedAddress;
// The "_mdeg" columns go through the same TTWCoordinate, so their whole-number values are read as
// micro-degrees.
const Column<G> kAddressColumns[] = {
    Text("addrnr", &G::FsAddrNr),
    Text("addrstreetnumber", &G::FsAddrNr),
    Text("addrstreet", &G::FsAddrStreet),
    Text("addrzip", &G::FsAddrZipCode),
    Text("addrzipcode", &G::FsAddrZipCode),
    Text("addrcity", &G::FsAddrCity),
    Text("addrcountry", &G::FsAddrCountry),
    Text("postext", &G::FsPosText),
    Text("formatted_latitude", &G::FsFormattedLatitude),
    Text("formatted_longitude", &G::FsFormattedLongitude),
    Coord("latitude", &G::FdLatitude),
    Coord("longitude", &G::FdLongitude),
    Coord("latitude_mdeg", &G::FdLatitude),
    Coord("longitude_mdeg", &G::FdLongitude),
};

using K = TTTWTracks;
// Both spellings of the receive time fill one field; fuel_usage is a plain float, -1 when
// unreadable.
const Column<K> kTrackColumns[] = {
    Text("objectno", &K::FsObjectNo),
    Date("pos_time", &K::FdtPosTime),
    Date("receivetime", &K::FdtReceiveTime),
    Date("receive_time", &K::FdtReceiveTime),
    Coord("latitude", &K::FdLatitude),
    Coord("longitude", &K::FdLongitude),
    Coord("latitude_mdeg", &K::FdLatitude),
    Coord("longitude_mdeg", &K::FdLongitude),
    Int("speed", &K::FiSpeed),
    Int("course", &K::FiCourse),
    Int("road_type", &K::FiRoadType),
    Int("road_speed_limit", &K::FiRoadSpeedLimit),
    Float("fuel_usage", &K::FdFuelUsage),
};

} // namespace

// Each public reader only pairs its list type with its column table; all the work is in ReadList.
TTTWDriverList TTWReadDrivers(const TTTWResponse& r, const TTWTraceFn& trace) {
    return ReadList<TTTWDriverList>(r, kDriverColumns, trace);
}
TTTWDriverGroupList TTWReadDriverGroups(const TTTWResponse& r, const TTWTraceFn& trace) {
    return ReadList<TTTWDriverGroupList>(r, kGroupColumns, trace);
}
TTTWDriverGroupDriverList TTWReadDriverGroupDrivers(const TTTWResponse& r,
                                                    const TTWTraceFn& trace) {
    return ReadList<TTTWDriverGroupDriverList>(r, kMembershipColumns, trace);
}
TTTWVehicleList TTWReadVehicles(const TTTWResponse& r, const TTWTraceFn& trace) {
    return ReadList<TTTWVehicleList>(r, kVehicleColumns, trace);
}
TTTWObjectList TTWReadObjects(const TTTWResponse& r, const TTWTraceFn& trace) {
    return ReadList<TTTWObjectList>(r, kObjectColumns, trace);
}
TTTWObjectLightList TTWReadObjectsLight(const TTTWResponse& r, const TTWTraceFn& trace) {
    return ReadList<TTTWObjectLightList>(r, kObjectLightColumns, trace);
}
TTTWGeocodedAddressList TTWReadGeocodedAddresses(const TTTWResponse& r, const TTWTraceFn& trace) {
    return ReadList<TTTWGeocodedAddressList>(r, kAddressColumns, trace);
}
TTTWTracksList TTWReadTracks(const TTTWResponse& r, const TTWTraceFn& trace) {
    return ReadList<TTTWTracksList>(r, kTrackColumns, trace);
}

} // namespace tarv
