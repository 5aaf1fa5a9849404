/*
 * Answers the platform's HTTP API against the simulator's store. WebfleetAnswer checks the API key
 * and the account login, fills a TCall with the account id and key prefix, and hands it to the
 * action named in the query through the Actions table. Report actions build rows keyed by column
 * name, which Table writes as a semicolon-separated header and lines. Write actions return an
 * empty body on success. Every failure is a single "code,message" line built by Status.
 */
#include "sim_webfleet.h"

#include "sim_places.h"
#include "sim_store.h"
#include "sim_tracks.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>

namespace zsim {

namespace {

// Shared by all calls: WebfleetAnswer compares each request's apikey with it, and
// SetWebfleetApiKey replaces it.
QString g_apiKey = QString::fromLatin1(kDefaultWebfleetApiKey);

using TRow = QHash<QString, QString>;

// UTC day serial <-> text in ISO 8601, to the second.
constexpr double kUnixEpochDay = 25569; // 1970-01-01 as a day serial

// A zero or negative serial gives an empty cell, which is how unset times stay blank. For example,
// 25569.5 is 43200 s after the epoch, giving 1970-01-01T12:00:00Z.
QString Iso(double utc) {
    if (utc <= 0)
        return QString();
    const qint64 seconds = qRound64((utc - kUnixEpochDay) * 86400.0);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<double> ParseIso(const QString& text) {
    QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    // The wall time is kept and only its zone is relabelled, so "2024-…T08:00:00" is read as 08:00
    // UTC.
    if (dt.timeSpec() == Qt::LocalTime)
        dt.setTimeSpec(Qt::UTC); // no offset given: the platform's times are UTC
    return double(dt.toMSecsSinceEpoch()) / 86400000.0 + kUnixEpochDay;
}

bool ValidPosition(double lat, double lon) {
    return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

// Millionths of a degree as an integer: 45.748 gives "45748000".
QString Micro(double degrees) {
    return QString::number(qRound64(degrees * 1e6));
}

// "45° 44' 54.6" N"
QString Formatted(double degrees, char positive, char negative) {
    // Degrees and minutes are truncated, seconds keep one decimal. 45.7485 gives 45°, 0.7485 × 60
    // = 44.91, so 44', and 0.91 × 60 = 54.6". Zero takes the positive letter.
    const double a = std::abs(degrees);
    const int d = int(a);
    const int m = int((a - d) * 60);
    const double s = ((a - d) * 60 - m) * 60;
    return QStringLiteral("%1° %2' %3\" %4")
        .arg(d)
        .arg(m)
        .arg(s, 0, 'f', 1)
        .arg(QChar::fromLatin1(degrees < 0 ? negative : positive));
}

// Zero or negative dimensions give empty cells rather than "0".
QString Number(int v) {
    return v > 0 ? QString::number(v) : QString();
}

// The activity codes treated as rest when CurrentState looks for a long break.
bool IsRest(int code) {
    return code == 2 || code == 20;
}

// The platform has no quoting: a cell never holds the separator or a line
// break.
QString Cell(QString text) {
    // The pair is replaced first so that a Windows line break becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u';', u',');
    return text;
}

// Status lines are comma-separated, unlike table rows.
QByteArray Status(const char* id, const QString& message) {
    return QByteArray(id) + ',' + message.toUtf8() + '\n';
}

QByteArray NoData() {
    return Status(wferr::kNoData, QStringLiteral("No data"));
}

QByteArray Missing(const char* key) {
    return Status(wferr::kMissingParameter,
                  QStringLiteral("Missing mandatory parameter %1").arg(QLatin1String(key)));
}

QByteArray Invalid(const char* key) {
    return Status(wferr::kInvalidParameter,
                  QStringLiteral("Invalid value for parameter %1").arg(QLatin1String(key)));
}

// A table answer; no row at all is the "no data" status.
QByteArray Table(const QStringList& columns, const QList<TRow>& rows) {
    // A key a row lacks gives an empty cell, so handlers insert only the columns they know.
    if (rows.isEmpty())
        return NoData();
    QByteArray body = columns.join(u';').toUtf8() + '\n';
    for (const TRow& row : rows) {
        QStringList cells;
        for (const QString& c : columns)
            cells.append(Cell(row.value(c)));
        body += cells.join(u';').toUtf8() + '\n';
    }
    return body;
}

// An empty filter lets everything through. Otherwise it is a case-insensitive substring test
// against any of the given texts.
bool Matches(const QString& filter, const QStringList& texts) {
    if (filter.isEmpty())
        return true;
    for (const QString& t : texts)
        if (t.contains(filter, Qt::CaseInsensitive))
            return true;
    return false;
}

// Per-request context. accountId and prefix are only meaningful after WebfleetAnswer has checked
// the login, and every handler relies on them.
struct TCall {
    SimStore& store;
    int accountId;
    QString prefix; // "<account>." as the backend writes driver and vehicle keys
    double now;
    QUrlQuery query;

    bool Has(const char* key) const { return query.hasQueryItem(QLatin1String(key)); }
    QString Value(const char* key) const {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    }
    QString Trimmed(const char* key) const { return Value(key).trimmed(); }
};

// What a driver is doing now, from his stored activities.
struct TDriverState {
    int code = -1;
    double start = 0, end = 0; // of the current activity; end 0 while under way
    double signOn = 0;         // start of the current (or, resting, the last) service
};

// Looks back four days. The last activity returned is current only while it runs or ends after
// now; otherwise the code stays -1. signOn walks back from it to the nearest rest of at least 3
// hours, skipping the current activity when that is itself a long rest, so a resting driver
// reports his last service. With no long rest in the window, signOn is the earliest activity
// found.
TDriverState CurrentState(SimStore& store, const QString& driverNo, double now) {
    TDriverState s;
    const auto acts = store.Activities({driverNo}, now - 4, now);
    if (acts.empty())
        return s;
    const TStoredActivity& current = acts.back();
    if (current.end != 0 && current.end <= now)
        return s; // nothing recorded since the last one ended
    s.code = current.code;
    s.start = current.start;
    const auto longRest = [&](const TStoredActivity& a) {
        // A rest still under way counts up to now.
        const double end = (a.end == 0 || a.end > now) ? now : a.end;
        return IsRest(a.code) && end - a.start >= 3.0 / 24;
    };
    int i = int(acts.size()) - 1;
    if (longRest(acts[size_t(i)]))
        --i;
    for (; i >= 0 && !longRest(acts[size_t(i)]); --i)
        s.signOn = acts[size_t(i)].start;
    return s;
}

// Backend keys look like "<account>.<driver>". A key without that prefix is returned unchanged.
QString Unprefixed(const QString& key, const QString& prefix) {
    return key.startsWith(prefix) ? key.mid(prefix.size()) : key;
}

// Object number of the vehicle each driver is in, by the backend's positions.
QHash<QString, QString> VehicleOfDrivers(const TCall& c, const std::vector<TStoredUnit>& units) {
    // When two units name the same driver, the later one in the list wins, since insert replaces.
    QHash<QString, QString> r;
    for (const TStoredUnit& u : units)
        if (!u.location.FsResCode.isEmpty())
            r.insert(Unprefixed(u.location.FsResCode, c.prefix), u.objectNo);
    return r;
}

// Driver fields: the platform's parameter name and where the store keeps it.
struct TDriverField {
    const char* parameter;
    const char* key;
};
const TDriverField kDriverFields[] = {
    {"name", "name1"},
    {"name2", "name2"},
    {"name3", "name3"},
    {"code", "code"},
    {"company", "company"},
    {"description", "description"},
    {"country", "country"},
    {"zip", "zip"},
    {"city", "city"},
    {"street", "street"},
    {"telmobile", "mobile"},
    {"telprivate", "telprivate"},
    {"pin", "pin"},
    {"email", "email"},
    {"dt_cardid", "dt_cardid"},
    {"dt_cardcountry", "dt_cardcountry"},
    {"rll_buttonid", "rll_buttonid"},
};

// The driverno parameter selects one driver exactly, while filterstring matches the number or any
// of the three names. The state column is filled from the stored country. Columns not inserted
// below are empty.
QByteArray ShowDrivers(TCall& c) {
    static const QStringList columns =
        QStringLiteral("driverno;name1;name2;name3;state;zip;city;street;telmobile;"
                       "telprivate;email;description;company;code;objectno;signontime;"
                       "dt_cardid;dt_cardcountry;rll_buttonid;signonrole;current_workstate;"
                       "current_workingtimestart;current_workingtimeend;current_workingtime")
            .split(u';');
    const QString filter = c.Trimmed("filterstring");
    const QString only = c.Trimmed("driverno");
    const QHash<QString, QString> vehicles = VehicleOfDrivers(c, c.store.UnitRecords(c.accountId));
    QList<TRow> rows;
    for (const TStoredDriver& d : c.store.DriverRecords(c.accountId)) {
        const auto text = [&](const char* key) {
            return d.data.value(QLatin1String(key)).toString();
        };
        if ((!only.isEmpty() && d.driverNo != only) ||
            !Matches(filter, {d.driverNo, text("name1"), text("name2"), text("name3")}))
            continue;
        const TDriverState s = CurrentState(c.store, d.driverNo, c.now);
        const QString objectNo = vehicles.value(d.driverNo);
        // name1 falls back to the record's own name when the data has none.
        TRow row{{"driverno", d.driverNo},
                 {"name1", text("name1").isEmpty() ? d.name : text("name1")},
                 {"state", text("country")},
                 {"telmobile", text("mobile")},
                 {"objectno", objectNo}};
        for (const char* key :
             {"name2", "name3", "zip", "city", "street", "telprivate", "email", "description",
              "company", "code", "dt_cardid", "dt_cardcountry", "rll_buttonid"})
            row.insert(QLatin1String(key), text(key));
        // Sign-on time is reported only for a driver seated in a vehicle with a known service
        // start.
        if (!objectNo.isEmpty() && s.signOn > 0) {
            row.insert(QStringLiteral("signontime"), Iso(s.signOn));
            row.insert(QStringLiteral("signonrole"), QStringLiteral("1"));
        }
        if (s.code >= 0) {
            const double end = s.end > 0 ? s.end : c.now;
            row.insert(QStringLiteral("current_workstate"), QString::number(s.code));
            row.insert(QStringLiteral("current_workingtimestart"), Iso(s.start));
            row.insert(QStringLiteral("current_workingtimeend"), Iso(s.end));
            // Seconds since the activity began: started 10:00, now 10:30, gives 1800.
            row.insert(QStringLiteral("current_workingtime"),
                       QString::number(qRound64((end - s.start) * 86400)));
        }
        rows.append(row);
    }
    return Table(columns, rows);
}

// Copies the given driver parameters into the stored record; a parameter
// that is absent leaves its field as it was.
void ApplyDriverFields(const TCall& c, TStoredDriver& d) {
    // A parameter present but blank stores an empty string, clearing that field. "name" is written
    // both to the data's name1 and to d.name.
    for (const TDriverField& f : kDriverFields)
        if (c.Has(f.parameter))
            d.data.insert(QLatin1String(f.key), c.Trimmed(f.parameter));
    if (c.Has("name"))
        d.name = c.Trimmed("name");
}

// The existence check comes first so a duplicate gets a clear message. A failed insert is reported
// with the same code.
QByteArray InsertDriver(TCall& c) {
    const QString no = c.Trimmed("driverno");
    if (no.isEmpty())
        return Missing("driverno");
    if (c.Trimmed("name").isEmpty())
        return Missing("name");
    if (c.store.DriverRecord(c.accountId, no))
        return Status(wferr::kDriverExists, QStringLiteral("Driver %1 already exists").arg(no));
    TStoredDriver d;
    d.driverNo = no;
    ApplyDriverFields(c, d);
    return c.store.InsertDriver(c.accountId, d)
               ? QByteArray()
               : Status(wferr::kDriverExists, QStringLiteral("Driver not inserted"));
}

// Nothing is stored before the final UpdateDriver, so any early return leaves the record
// untouched.
QByteArray UpdateDriver(TCall& c) {
    // The driver is named by driverno_old, or by driverno when his number
    // stays.
    const QString old = c.Has("driverno_old") ? c.Trimmed("driverno_old") : c.Trimmed("driverno");
    if (old.isEmpty())
        return Missing(c.Has("driverno_old") ? "driverno_old" : "driverno");
    auto d = c.store.DriverRecord(c.accountId, old);
    if (!d)
        return Status(wferr::kDriverNotFound, QStringLiteral("Driver %1 not found").arg(old));
    const QString renamed = c.Trimmed("driverno");
    // A rename is checked against the other drivers' numbers. The store is still addressed by the
    // old number.
    if (!renamed.isEmpty() && renamed != old) {
        if (c.store.DriverRecord(c.accountId, renamed))
            return Status(wferr::kDriverExists,
                          QStringLiteral("Driver %1 already exists").arg(renamed));
        d->driverNo = renamed;
    }
    // An absent name keeps the old one, but a present, blank name is refused.
    if (c.Has("name") && c.Trimmed("name").isEmpty())
        return Invalid("name");
    ApplyDriverFields(c, *d);
    return c.store.UpdateDriver(c.accountId, old, *d)
               ? QByteArray()
               : Status(wferr::kDriverNotFound, QStringLiteral("Driver %1 not updated").arg(old));
}

// Groups exist here only through their members: a name is listed once, in order of first
// appearance, if a driver belongs to it.
QByteArray ShowDriverGroups(TCall& c) {
    const QString only = c.Trimmed("drivergroupname");
    QStringList groups;
    for (const auto& m : c.store.DriverGroupMembers(c.accountId))
        if (!groups.contains(m.first) && (only.isEmpty() || m.first == only))
            groups.append(m.first);
    QList<TRow> rows;
    for (const QString& g : groups)
        rows.append(TRow{{"drivergroupname", g}});
    return Table({"drivergroupname"}, rows);
}

QByteArray ShowDriverGroupDrivers(TCall& c) {
    const QString group = c.Trimmed("drivergroupname");
    const QString driver = c.Trimmed("driverno");
    QHash<QString, QString> names;
    // Drivers not found in the records get an empty drivername.
    for (const TStoredDriver& d : c.store.DriverRecords(c.accountId))
        names.insert(d.driverNo, d.data.value(QLatin1String("name1")).toString());
    QList<TRow> rows;
    for (const auto& m : c.store.DriverGroupMembers(c.accountId))
        if ((group.isEmpty() || m.first == group) && (driver.isEmpty() || m.second == driver))
            rows.append(TRow{{"driverno", m.second},
                             {"drivername", names.value(m.second)},
                             {"drivergroupname", m.first}});
    return Table({"driverno", "drivername", "drivergroupname"}, rows);
}

QByteArray AttachDriverToGroup(TCall& c) {
    const QString driver = c.Trimmed("driverno");
    const QString group = c.Trimmed("drivergroupname");
    if (driver.isEmpty())
        return Missing("driverno");
    if (group.isEmpty())
        return Missing("drivergroupname");
    // Only the driver must exist. Any group name is accepted and passed on to the store.
    if (!c.store.DriverRecord(c.accountId, driver))
        return Status(wferr::kDriverNotFound, QStringLiteral("Driver %1 not found").arg(driver));
    c.store.AttachDriverToGroup(c.accountId, driver, group);
    return QByteArray();
}

// The vehicles that pass the object filters shared by the object and
// vehicle reports.
std::vector<TStoredUnit> FilteredUnits(const TCall& c) {
    const QString filter = c.Trimmed("filterstring");
    const QString group = c.Trimmed("objectgroupname");
    std::vector<TStoredUnit> r;
    // The group filter is exact membership in the unit's fleets. Units are moved out of the
    // returned list to avoid copies.
    for (TStoredUnit& u : c.store.UnitRecords(c.accountId))
        if ((group.isEmpty() || u.fleets.contains(group)) &&
            Matches(filter,
                    {u.objectNo, u.location.FsName, u.detail.FsImmat, u.detail.FsDescription}))
            r.push_back(std::move(u));
    return r;
}

// Columns after maxweight are left empty.
QByteArray ShowVehicles(TCall& c) {
    static const QStringList columns =
        QStringLiteral("objectno;objectname;licenseplatenumber;vehicletype;width;length;"
                       "height;maxweight;netweight;netload;power;numaxes;identnumber;"
                       "registrationdate")
            .split(u';');
    QList<TRow> rows;
    for (const TStoredUnit& u : FilteredUnits(c))
        rows.append(TRow{{"objectno", u.objectNo},
                         {"objectname", u.location.FsName},
                         {"licenseplatenumber", u.detail.FsImmat},
                         {"vehicletype", u.detail.FsCat},
                         {"width", Number(u.detail.FiWidth)},
                         {"length", Number(u.detail.FiLength)},
                         {"height", Number(u.detail.FiHeight)},
                         {"maxweight", Number(u.detail.FiWeight)}});
    return Table(columns, rows);
}

QByteArray ShowObjects(TCall& c) {
    static const QStringList columns =
        QStringLiteral("objectno;objectname;objectclassname;objecttype;description;"
                       "lastmsgid;deleted;msgtime;latitude;longitude;postext;postext_short;"
                       "speed;course;direction;quality;satellite;status;dest_latitude;"
                       "dest_longitude;dest_text;dest_eta;dest_isorder;dest_addrnr;orderno;"
                       "driver;drivername;codriver;driver_currentworkstate;"
                       "codriver_currentworkstate")
            .split(u';');
    QList<TRow> rows;
    for (const TStoredUnit& u : FilteredUnits(c)) {
        const TRMSUnitLocationData& l = u.location;
        TRow row{{"objectno", u.objectNo},
                 {"objectname", l.FsName},
                 {"objectclassname", QStringLiteral("LINK 740")},
                 {"objecttype", u.detail.FsCat},
                 {"description", u.detail.FsDescription},
                 {"deleted", QStringLiteral("0")},
                 {"dest_isorder", QStringLiteral("0")}};
        // The message time and id need a recorded time.
        if (l.Fdt > 0) {
            row.insert(QStringLiteral("msgtime"), Iso(l.Fdt));
            // Message ids grow with time (a 32-bit number, as the platform's).
            row.insert(QStringLiteral("lastmsgid"),
                       QString::number(qint64(l.Fdt * 1440) % 10000000 * 100 + u.id % 100));
        }
        // Position columns are left empty when the stored position is not a valid one.
        if (ValidPosition(l.FdLati, l.FdLongi)) {
            const QString town = (l.FsZipCode + u' ' + l.FsLocality).trimmed();
            row.insert(QStringLiteral("latitude"), Micro(l.FdLati));
            row.insert(QStringLiteral("longitude"), Micro(l.FdLongi));
            row.insert(QStringLiteral("postext"),
                       l.FsAddress.isEmpty() ? town : l.FsAddress + QStringLiteral(", ") + town);
            row.insert(QStringLiteral("postext_short"), town);
            row.insert(QStringLiteral("speed"), QString::number(l.FiSpeed));
            row.insert(QStringLiteral("course"), QString::number(l.FiHead));
            // Eight compass points, 1 = north, clockwise.
            row.insert(QStringLiteral("direction"),
                       QString::number((((l.FiHead % 360) + 360 + 22) % 360) / 45 + 1));
            row.insert(QStringLiteral("quality"), QStringLiteral("3"));
            row.insert(QStringLiteral("satellite"), QStringLiteral("9"));
            row.insert(QStringLiteral("status"), QStringLiteral("1"));
        }
        if (!l.FsResCode.isEmpty()) {
            const QString driver = Unprefixed(l.FsResCode, c.prefix);
            const auto d = c.store.DriverRecord(c.accountId, driver);
            row.insert(QStringLiteral("driver"), driver);
            // A driver without a record keeps the name the location carries.
            row.insert(QStringLiteral("drivername"),
                       d ? d->data.value(QLatin1String("name1")).toString() : l.FsResName);
            const TDriverState s = CurrentState(c.store, driver, c.now);
            if (s.code >= 0)
                row.insert(QStringLiteral("driver_currentworkstate"), QString::number(s.code));
        }
        rows.append(row);
    }
    return Table(columns, rows);
}

// Linear scan of the account's units, returning the first with that object number.
std::optional<TStoredUnit> UnitOfObject(const TCall& c, const QString& objectNo) {
    for (TStoredUnit& u : c.store.UnitRecords(c.accountId))
        if (u.objectNo == objectNo)
            return std::move(u);
    return std::nullopt;
}

QByteArray SendTextMessage(TCall& c) {
    const QString objectNo = c.Trimmed("objectno");
    if (objectNo.isEmpty())
        return Missing("objectno");
    // The text is stored untrimmed; only a blank text is refused.
    QString text = c.Value("messagetext");
    if (text.trimmed().isEmpty())
        return Missing("messagetext");
    const auto unit = UnitOfObject(c, objectNo);
    if (!unit)
        return Status(wferr::kObjectNotFound, QStringLiteral("Object %1 not found").arg(objectNo));
    // The backend keeps line breaks as "<br>".
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    text.replace(u'\r', QLatin1String("<br>")).replace(u'\n', QLatin1String("<br>"));
    TRMSMessageData m;
    m.FiUnitId = unit->id;
    m.FdDate = m.FdLastDate = c.now;
    m.FiStatusId = 1; // handed to the vehicle
    m.FiReceived = 0; // to the vehicle
    m.FiCommandId = 9;
    m.FsMsg = text;
    // The driver code is kept as the backend writes it, with its account prefix.
    m.FsDriverCode = unit->location.FsResCode;
    c.store.InsertMessage(m);
    return QByteArray();
}

// FNV-1a over the text: a stable small offset for a street.
quint32 TextHash(const QString& text) {
    quint32 h = 2166136261u;
    // Lower-cased, so typing a street in another case lands on the same spot.
    for (QChar ch : text.toLower())
        h = (h ^ ch.unicode()) * 16777619u;
    return h;
}

QByteArray Geocode(TCall& c) {
    static const QStringList columns =
        QStringLiteral("addrnr;addrstreetnumber;addrstreet;addrzip;addrcity;addrcountry;"
                       "postext;latitude;longitude;formatted_latitude;formatted_longitude")
            .split(u';');
    const QString city = c.Trimmed("addrcity");
    const QString zip = c.Trimmed("addrzip");
    // Either a city or a postcode is enough to look up the town.
    if (city.isEmpty() && zip.isEmpty())
        return Missing("addrcity");
    const TPlace* place = FindPlace(city, zip);
    if (!place)
        return NoData();
    QString number = c.Trimmed("addrstreetnumber");
    QString street = c.Trimmed("addrstreet");
    const QString country = c.Trimmed("addrcountry");
    // A whole address typed as the street ("12 rue de la République",
    // "12 bis, rue ..."): its leading house number is split off, as the
    // platform's geocoder does.
    if (number.isEmpty()) {
        // "12 bis, rue de la République" splits into "12 bis" and "rue de la République". "12 rue
        // X" splits into "12" and "rue X". A separate addrstreetnumber suppresses the split.
        static const QRegularExpression leading(
            QStringLiteral("^(\\d+(?:\\s*(?:bis|ter|[a-z]))?)\\b\\s*,?\\s+(\\S.*)$"),
            QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = leading.match(street); m.hasMatch()) {
            number = m.captured(1);
            street = m.captured(2);
        }
    }
    // A typed postcode of the town's département (Lyon 69002) is kept.
    const QString postcode =
        zip.size() == 5 && zip.left(2) == place->zip.left(2) ? zip : place->zip;
    double lat = place->lat, lon = place->lon;
    if (!street.isEmpty()) {
        // Another street of the town: somewhere within a kilometre of its centre.
        const quint32 h = TextHash(street);
        // Each offset lies between -0.008° and +0.008°, taken from different bits of the hash for
        // latitude and longitude. Without a street the town's own street and exact centre are
        // used.
        lat += (int(h % 1601) - 800) / 100000.0;
        lon += (int((h >> 11) % 1601) - 800) / 100000.0;
    }
    const QString line = (number + u' ' + (street.isEmpty() ? place->street : street)).trimmed();
    const TRow row{{"addrnr", number},
                   {"addrstreetnumber", number},
                   {"addrstreet", street.isEmpty() ? place->street : street},
                   {"addrzip", postcode},
                   {"addrcity", place->city},
                   {"addrcountry", country.isEmpty() ? QStringLiteral("F") : country},
                   {"postext", line + QStringLiteral(", ") + postcode + u' ' + place->city},
                   {"latitude", Micro(lat)},
                   {"longitude", Micro(lon)},
                   {"formatted_latitude", Formatted(lat, 'N', 'S')},
                   {"formatted_longitude", Formatted(lon, 'E', 'W')}};
    return Table(columns, {row});
}

QByteArray ShowTracks(TCall& c) {
    static const QStringList columns =
        QStringLiteral("objectno;pos_time;receive_time;latitude;longitude;speed;course;"
                       "road_type;road_speed_limit;fuel_usage")
            .split(u';');
    const QString objectNo = c.Trimmed("objectno");
    if (objectNo.isEmpty())
        return Missing("objectno");
    const QString pattern = c.Trimmed("range_pattern");
    if (pattern.isEmpty())
        return Missing("range_pattern");
    TTrackRange range;
    // "ud" asks for explicit bounds. Both must parse, and the end must come after the start.
    if (pattern == QLatin1String("ud")) {
        for (const char* key : {"rangefrom_string", "rangeto_string"})
            if (c.Trimmed(key).isEmpty())
                return Missing(key);
        const auto from = ParseIso(c.Value("rangefrom_string"));
        if (!from)
            return Invalid("rangefrom_string");
        const auto to = ParseIso(c.Value("rangeto_string"));
        if (!to || *to <= *from)
            return Invalid("rangeto_string");
        range = {*from, *to};
    } else if (const auto r = TrackRangeOfPattern(pattern, c.now)) {
        range = *r;
    } else {
        return Invalid("range_pattern");
    }
    const auto unit = UnitOfObject(c, objectNo);
    if (!unit)
        return Status(wferr::kObjectNotFound, QStringLiteral("Object %1 not found").arg(objectNo));
    // Drives are asked for over the same range. TrackPoints still drops each point outside it.
    const auto drives = c.store.DrivesOfObject(c.accountId, objectNo, range.from, range.to);
    QList<TRow> rows;
    for (const TTrackPoint& p :
         TrackPoints(drives, range, c.now, unit->location.FdLati, unit->location.FdLongi))
        rows.append(TRow{{"objectno", objectNo},
                         {"pos_time", Iso(p.posTime)},
                         {"receive_time", Iso(p.receiveTime)},
                         {"latitude", Micro(p.latitude)},
                         {"longitude", Micro(p.longitude)},
                         {"speed", QString::number(p.speed)},
                         {"course", QString::number(p.course)},
                         {"road_type", QString::number(p.roadType)},
                         {"road_speed_limit", QString::number(p.roadSpeedLimit)},
                         {"fuel_usage", QString::number(p.fuelUsage, 'f', 1)}});
    return Table(columns, rows);
}

using TAction = QByteArray (*)(TCall&);

// Built once on first use. Lookup is by exact, case-sensitive name, and two names lead to Geocode.
const QHash<QString, TAction>& Actions() {
    static const QHash<QString, TAction> k = {
        {"showDriverReportExtern", ShowDrivers},
        {"insertDriverExtern", InsertDriver},
        {"updateDriverExtern", UpdateDriver},
        {"showDriverGroups", ShowDriverGroups},
        {"showDriverGroupDrivers", ShowDriverGroupDrivers},
        {"attachDriverToGroup", AttachDriverToGroup},
        {"showVehicleReportExtern", ShowVehicles},
        {"showObjectReportExtern", ShowObjects},
        {"sendTextMessageExtern", SendTextMessage},
        {"geocodeAddressExtern", Geocode},
        {"geocodeAddress", Geocode},
        {"showTracks", ShowTracks},
    };
    return k;
}

} // namespace

// Applies to every call made after it.
void SetWebfleetApiKey(const QString& key) {
    g_apiKey = key;
}

// Checks run in a fixed order, API key then login then action, so a bad key is reported before
// anything else. An empty account is refused whatever the store answers.
QByteArray WebfleetAnswer(SimStore& store, const QString& query, double nowUtc) {
    TCall c{store, 0, QString(), nowUtc, QUrlQuery(query)};
    if (c.Value("apikey") != g_apiKey)
        return Status(wferr::kInvalidApiKey, QStringLiteral("Invalid apikey"));
    const QString account = c.Value("account");
    const auto id =
        store.AccountIdByWebfleetLogin(account, c.Value("username"), c.Value("password"));
    if (account.isEmpty() || !id)
        return Status(wferr::kInvalidLogin, QStringLiteral("Invalid account, user or password"));
    c.accountId = *id;
    // Handlers use this prefix to strip the account from backend driver keys.
    c.prefix = account + u'.';
    const QString action = c.Trimmed("action");
    if (action.isEmpty())
        return Missing("action");
    const TAction handler = Actions().value(action);
    if (!handler)
        return Status(wferr::kUnknownAction, QStringLiteral("Unknown action %1").arg(action));
    return handler(c);
}

} // namespace zsim
