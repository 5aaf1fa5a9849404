/*
 * Keeps the simulator's state in one SQLite file through Qt SQL. Most tables pair a few plain
 * columns, used for filtering and ordering, with a data column that holds the whole record as
 * compact JSON. Reads select that column and decode it with Rec, and writes encode records with
 * ToJson and JsonText. Open must run before anything else: it creates the file, applies kSchema
 * and seeds a demo account when accounts is empty. Records that carry their own row id are written
 * in two steps: the row is inserted first, then the JSON is stored with the new id set.
 */
#include "sim_store.h"

#include "sim_seed.h"
#include "u_rms_json.h"

#include <QDir>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace zsim {

namespace {

// Compact form keeps the stored text free of indentation and newlines.
QString JsonText(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Invalid text or JSON that is not an object decodes to an empty object, so callers get a default
// record rather than an error.
QJsonObject JsonObj(const QVariant& v) {
    return QJsonDocument::fromJson(v.toString().toUtf8()).object();
}

// Decodes one data column into a record type by chaining JsonObj with RecordFromJson.
template <class T> T Rec(const QVariant& v) {
    return RecordFromJson<T>(JsonObj(v));
}

// Builds the comma list that is spliced into an IN clause, for example {3, 7, 12} gives "3,7,12".
// An empty list gives an empty string, so callers only splice it when ids is non-empty.
QString IdList(const TRMSArrayOfId& ids) {
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id)); // integers only: safe to inline
    return parts.join(u',');
}

// Every statement uses IF NOT EXISTS, so Open can apply the whole list to a file that already has
// the tables. The activities index comes after its table because it needs the table to exist.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts(id INTEGER PRIMARY KEY, name TEXT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, login TEXT UNIQUE, password TEXT,"
    " account_id INT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS sessions(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INT)",
    "CREATE TABLE IF NOT EXISTS fleets(id INTEGER PRIMARY KEY, account_id INT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS fleet_units(fleet_id INT, unit_id INT)",
    "CREATE TABLE IF NOT EXISTS units(id INTEGER PRIMARY KEY, account_id INT, object_no TEXT,"
    " unit TEXT, detail TEXT, location TEXT, entretien TEXT)",
    "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT, unit_id INT,"
    " date REAL, last_date REAL, status INT, driver_code TEXT, received INT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS alerts(id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INT,"
    " created REAL, acked INT, type INT, attributes TEXT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS wt_config(id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INT,"
    " type INT, active INT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS operations(id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INT,"
    " unit_id INT, begin REAL, end REAL, profile_id INT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS operation_types(id INTEGER PRIMARY KEY, account_id INT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS profiles(id INTEGER PRIMARY KEY, account_id INT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS trips(id INTEGER PRIMARY KEY AUTOINCREMENT, unit_id INT,"
    " date REAL, data TEXT)",
    "CREATE TABLE IF NOT EXISTS config(key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS journal(id INTEGER PRIMARY KEY AUTOINCREMENT, session_id INT,"
    " user TEXT, kind TEXT, descr TEXT)",
    "CREATE TABLE IF NOT EXISTS drivers(driver_no TEXT PRIMARY KEY, account_id INT, name TEXT,"
    " group_name TEXT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS activities(id INTEGER PRIMARY KEY AUTOINCREMENT, driver_no TEXT,"
    " start REAL, end REAL, code INT, data TEXT)",
    "CREATE INDEX IF NOT EXISTS activities_driver ON activities(driver_no, start)",
    "CREATE TABLE IF NOT EXISTS subscriptions(id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT)",
    "CREATE TABLE IF NOT EXISTS driver_group_members(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account_id INT, group_name TEXT, driver_no TEXT, UNIQUE(account_id, group_name, driver_no))",
};

} // namespace

// Qt keys connections by name, so a fresh UUID-based name per instance lets several stores live in
// one process without taking over each other's connection.
SimStore::SimStore()
    : m_connection(QStringLiteral("zsim-") + QUuid::createUuid().toString(QUuid::Id128)) {}

// m_db is reset before removeDatabase so this object no longer holds the named connection when it
// is removed.
SimStore::~SimStore() {
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Returns false with the driver's message only when the file cannot be opened. Schema statements
// go through Exec, so their failures are not reported here.
bool SimStore::Open(const QString& dir, QString* error) {
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("zaze-sim.sqlite"));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    // Runs before the schema so the journal mode is set before any table is touched.
    Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    for (const char* sql : kSchema)
        Exec(QString::fromLatin1(sql));
    QSqlQuery q(m_db);
    // The count needs the accounts table, so it must come after the schema loop. If the query
    // fails, next() is false and no seeding happens.
    q.exec(QStringLiteral("SELECT COUNT(*) FROM accounts"));
    if (q.next() && q.value(0).toInt() == 0) {
        // The demo seed runs in one transaction, so it commits all at once.
        m_db.transaction();
        SeedDemoAccount(*this);
        m_db.commit();
    }
    return true;
}

// Runs one statement and discards both its result and its error. It is used only where nothing is
// read back.
void SimStore::Exec(const QString& sql) {
    QSqlQuery q(m_db);
    q.exec(sql);
}

// Builds a named-placeholder INSERT from the map keys plus the data column. For columns {unit_id,
// date}, the statement becomes INSERT INTO messages(date,unit_id,data)
// VALUES(:date,:unit_id,:data), because QVariantMap iterates its keys in sorted order. Returns -1
// when the insert fails, otherwise the new row id.
int SimStore::InsertJson(const QString& table, const QVariantMap& columns,
                         const QJsonObject& data) {
    const QStringList keys = columns.keys();
    QStringList names = keys;
    QStringList marks;
    for (const QString& n : keys)
        marks.append(u':' + n);
    // Some rows are nothing but their record (no column is given).
    names.append(QStringLiteral("data"));
    marks.append(QStringLiteral(":data"));
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                  .arg(table, names.join(u','), marks.join(u',')));
    for (const QString& n : keys)
        q.bindValue(u':' + n, columns.value(n));
    q.bindValue(QStringLiteral(":data"), JsonText(data));
    if (!q.exec())
        return -1;
    // For a table keyed by text, such as drivers, this is SQLite's rowid rather than the key.
    return q.lastInsertId().toInt();
}

// sessions.id is AUTOINCREMENT, so each call gets an id that is never reused, even after deletes.
int SimStore::CreateSession(int userId) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO sessions(user_id) VALUES(?)"));
    q.addBindValue(userId);
    q.exec();
    return q.lastInsertId().toInt();
}

// Returns nullopt for an unknown session id.
std::optional<int> SimStore::SessionUser(int sessionId) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT user_id FROM sessions WHERE id = ?"));
    q.addBindValue(sessionId);
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return std::nullopt;
}

std::optional<TRMSUserData> SimStore::UserByLogin(const QString& login) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM users WHERE login = ?"));
    q.addBindValue(login);
    if (q.exec() && q.next())
        return Rec<TRMSUserData>(q.value(0));
    return std::nullopt;
}

// Unknown logins give false. Otherwise this is a plain comparison with the stored password column.
bool SimStore::CheckPassword(const QString& login, const QString& password) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT password FROM users WHERE login = ?"));
    q.addBindValue(login);
    return q.exec() && q.next() && q.value(0).toString() == password;
}

std::optional<TRMSUserData> SimStore::User(int id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM users WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return Rec<TRMSUserData>(q.value(0));
    return std::nullopt;
}

std::optional<TRMSAccountData> SimStore::Account(int id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return Rec<TRMSAccountData>(q.value(0));
    return std::nullopt;
}

std::optional<int> SimStore::AccountIdByName(const QString& name) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id FROM accounts WHERE name = ?"));
    q.addBindValue(name);
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return std::nullopt;
}

// True only when exactly one row has FiID. The name column is rewritten with the record so
// AccountIdByName sees renames.
bool SimStore::SaveAccount(const TRMSAccountData& a) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE accounts SET name = ?, data = ? WHERE id = ?"));
    q.addBindValue(a.FsName);
    q.addBindValue(JsonText(ToJson(a)));
    q.addBindValue(a.FiID);
    return q.exec() && q.numRowsAffected() == 1;
}

// Fleets come back in id order. UnitRecords relies on that order when it lists fleet names.
TRMSArrayOfFleetUnit SimStore::Fleets(int accountId) {
    TRMSArrayOfFleetUnit r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM fleets WHERE account_id = ? ORDER BY id"));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        r.push_back(Rec<TRMSFleetUnitData>(q.value(0)));
    return r;
}

TRMSArrayOfId SimStore::UnitsOfFleet(int fleetId) {
    TRMSArrayOfId r;
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("SELECT unit_id FROM fleet_units WHERE fleet_id = ? ORDER BY unit_id"));
    q.addBindValue(fleetId);
    q.exec();
    while (q.next())
        r.push_back(q.value(0).toInt());
    return r;
}

// Shared by the four unit readers: it selects one JSON column of units for the account, ordered by
// unit id, so the four arrays line up row for row.
template <class T>
static std::vector<T> UnitColumn(QSqlDatabase& db, const char* column, int accountId) {
    std::vector<T> r;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM units WHERE account_id = ? ORDER BY id")
                  .arg(QLatin1String(column)));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        r.push_back(Rec<T>(q.value(0)));
    return r;
}

TRMSArrayOfUnit SimStore::Units(int accountId) {
    return UnitColumn<TRMSUnitData>(m_db, "unit", accountId);
}
TRMSArrayOfUnitDetail SimStore::UnitDetails(int accountId) {
    return UnitColumn<TRMSUnitDetailData>(m_db, "detail", accountId);
}
TRMSArrayOfUnitLocation SimStore::Locations(int accountId) {
    return UnitColumn<TRMSUnitLocationData>(m_db, "location", accountId);
}
TRMSArrayOfEntretien SimStore::Entretiens(int accountId) {
    return UnitColumn<TRMSUnitEntretienData>(m_db, "entretien", accountId);
}

// Edits one element of a unit's entretien JSON in place. It returns false for an unknown unit or
// an element the record does not already have, so no new keys are ever added.
bool SimStore::UpdateEntretienColumn(int unitId, const QString& element, double value) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT entretien FROM units WHERE id = ?"));
    q.addBindValue(unitId);
    if (!q.exec() || !q.next())
        return false;
    QJsonObject o = JsonObj(q.value(0));
    if (!o.contains(element))
        return false;
    // Integer elements ("i...") stay integers in the stored record.
    o.insert(element, element.startsWith(u'i') ? QJsonValue(int(value)) : QJsonValue(value));
    QSqlQuery u(m_db);
    u.prepare(QStringLiteral("UPDATE units SET entretien = ? WHERE id = ?"));
    u.addBindValue(JsonText(o));
    u.addBindValue(unitId);
    return u.exec();
}

// Window is half-open, date >= from and date < to. Unit and status lists are inlined, so the only
// placeholders are from, to, the optional lastModif and the limit, bound in that same order.
TRMSArrayOfMessages SimStore::Messages(const TRMSArrayOfId& unitIds, double from, double to,
                                       int max, double lastModif, const TRMSArrayOfId& statusIds) {
    TRMSArrayOfMessages r;
    QString sql = QStringLiteral("SELECT data FROM messages WHERE date >= ? AND date < ?");
    if (!unitIds.empty())
        sql += QStringLiteral(" AND unit_id IN (%1)").arg(IdList(unitIds));
    if (!statusIds.empty())
        sql += QStringLiteral(" AND status IN (%1)").arg(IdList(statusIds));
    if (lastModif > 0)
        sql += QStringLiteral(" AND last_date > ?");
    sql += QStringLiteral(" ORDER BY date DESC LIMIT ?");
    QSqlQuery q(m_db);
    q.prepare(sql);
    q.addBindValue(from);
    q.addBindValue(to);
    if (lastModif > 0)
        q.addBindValue(lastModif);
    // A max of 0 or less falls back to 100, so the result is always limited. Newest messages come
    // first.
    q.addBindValue(max > 0 ? max : 100);
    q.exec();
    while (q.next())
        r.push_back(Rec<TRMSMessageData>(q.value(0)));
    return r;
}

// The row is inserted with an empty record first, because the record must hold its own id. The
// data column is then rewritten with FiId set to the new row id.
int SimStore::InsertMessage(TRMSMessageData m) {
    const int id = InsertJson(QStringLiteral("messages"),
                              {{"unit_id", m.FiUnitId},
                               {"date", m.FdDate},
                               {"last_date", m.FdLastDate},
                               {"status", m.FiStatusId},
                               {"driver_code", m.FsDriverCode},
                               {"received", m.FiReceived}},
                              QJsonObject());
    m.FiId = id;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE messages SET data = ? WHERE id = ?"));
    q.addBindValue(JsonText(ToJson(m)));
    q.addBindValue(id);
    q.exec();
    return id;
}

// Counts messages for one driver code in the half-open window whose received column is 1 and whose
// status is anything but 3.
int SimStore::CountUnreadMessages(const QString& driverCode, double from, double to) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM messages WHERE driver_code = ? AND date >= ? "
                             "AND date < ? AND received = 1 AND status <> 3"));
    q.addBindValue(driverCode);
    q.addBindValue(from);
    q.addBindValue(to);
    return (q.exec() && q.next()) ? q.value(0).toInt() : 0;
}

// Only alerts with acked = 0 are returned, newest first, in the half-open window [from, to).
TRMSArrayOfAlert SimStore::UnackedAlerts(int accountId, double from, double to) {
    TRMSArrayOfAlert r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM alerts WHERE account_id = ? AND acked = 0 AND "
                             "created >= ? AND created < ? ORDER BY created DESC"));
    q.addBindValue(accountId);
    q.addBindValue(from);
    q.addBindValue(to);
    q.exec();
    while (q.next())
        r.push_back(Rec<TRMSAlertData>(q.value(0)));
    return r;
}

// The acked = 0 condition makes a second ack of the same alert return false and leaves the first
// user and time in place. The acked column and the user and time inside the JSON are updated
// together.
bool SimStore::AckAlert(int alertId, int userId, double when) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM alerts WHERE id = ? AND acked = 0"));
    q.addBindValue(alertId);
    if (!q.exec() || !q.next())
        return false;
    TRMSAlertData a = Rec<TRMSAlertData>(q.value(0));
    a.FiUserAcq = userId;
    a.FdtAcq = when;
    QSqlQuery u(m_db);
    u.prepare(QStringLiteral("UPDATE alerts SET acked = 1, data = ? WHERE id = ?"));
    u.addBindValue(JsonText(ToJson(a)));
    u.addBindValue(alertId);
    return u.exec();
}

// An empty pattern becomes "%", which matches any non-null attributes. The type filter always
// applies.
int SimStore::CountAlerts(int accountId, double from, double to, int type, const QString& like) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM alerts WHERE account_id = ? AND created >= ? "
                             "AND created < ? AND type = ? AND attributes LIKE ?"));
    q.addBindValue(accountId);
    q.addBindValue(from);
    q.addBindValue(to);
    q.addBindValue(type);
    q.addBindValue(like.isEmpty() ? QStringLiteral("%") : like);
    return (q.exec() && q.next()) ? q.value(0).toInt() : 0;
}

// The acked column is derived from the record: an alert inserted with a non-zero FiUserAcq counts
// as already acked and never appears in UnackedAlerts.
int SimStore::InsertAlert(TRMSAlertData a) {
    const int id = InsertJson(QStringLiteral("alerts"),
                              {{"account_id", a.FiAccount},
                               {"created", a.FdtCreation},
                               {"acked", a.FiUserAcq != 0 ? 1 : 0},
                               {"type", int(a.FAlertType)},
                               {"attributes", a.FsAttributes}},
                              QJsonObject());
    a.FiAlertID = id;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE alerts SET data = ? WHERE id = ?"));
    q.addBindValue(JsonText(ToJson(a)));
    q.addBindValue(id);
    q.exec();
    return id;
}

// Builds one alert from the account's first unit in id order and returns its id, or 0 when the
// account has no units.
int SimStore::RaisePtiAlert(int accountId, double nowUtc) {
    const TRMSArrayOfUnitLocation locations = Locations(accountId);
    const TRMSArrayOfUnitDetail details = UnitDetails(accountId);
    if (locations.empty())
        return 0;
    const TRMSUnitLocationData& loc = locations.front();
    // The location code is the fallback vehicle key. A unit detail with a non-empty device code
    // overrides it, and if several match, the last one in id order wins.
    QString vehicleKey = loc.FsCode;
    for (const TRMSUnitDetailData& d : details)
        if (d.FiUnitId == loc.FiUnitID && !d.FsDeviceCode.isEmpty())
            vehicleKey = d.FsDeviceCode;
    TRMSAlertData a;
    a.FiAccount = accountId;
    a.FdtCreation = nowUtc;
    a.FAlertType = TRMSAlertType::atPti;
    // driver key / driver name / vehicle key / vehicle name / 3 unused /
    // address / zip code / city / country
    a.FsAttributes = QStringList{loc.FsResCode, loc.FsResName,  vehicleKey,   loc.FsName,
                                 QString(),     QString(),      QString(),    loc.FsAddress,
                                 loc.FsZipCode, loc.FsLocality, loc.FsCountry}
                         .join(u'/');
    return InsertAlert(a);
}

// The optional filter is spliced into the text before the single placeholder, so the bind count
// stays the same either way.
TTWArrayOfWorkingTimesAlertConfig SimStore::WtConfigs(int accountId, bool onlyActive) {
    TTWArrayOfWorkingTimesAlertConfig r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM wt_config WHERE account_id = ? %1 ORDER BY id")
                  .arg(onlyActive ? QStringLiteral("AND active = 1") : QString()));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        r.push_back(Rec<TTWWorkingTimesAlertConfig>(q.value(0)));
    return r;
}

// Returns the rule's id on success and 0 on any failure. FiID equal to kNewRule means insert; any
// other value means update.
int SimStore::SaveWtConfig(TTWWorkingTimesAlertConfig c) {
    if (c.FiID != kNewRule) {
        // The account is part of the condition: an identifier of another
        // account's rule changes nothing, whatever the record says.
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE wt_config SET type = ?, active = ?, data = ? "
                                 "WHERE id = ? AND account_id = ?"));
        q.addBindValue(c.FiType);
        // The active column mirrors FbPushWarningToDriver, which is what the onlyActive filter of
        // WtConfigs reads.
        q.addBindValue(c.FbPushWarningToDriver ? 1 : 0);
        q.addBindValue(JsonText(ToJson(c)));
        q.addBindValue(c.FiID);
        q.addBindValue(c.FiAccountId);
        return q.exec() && q.numRowsAffected() == 1 ? c.FiID : 0;
    }
    // The record keeps its own identifier: known once the row exists.
    const int id = InsertJson(QStringLiteral("wt_config"),
                              {{"account_id", c.FiAccountId},
                               {"type", c.FiType},
                               {"active", c.FbPushWarningToDriver ? 1 : 0}},
                              QJsonObject());
    if (id <= 0)
        return 0;
    c.FiID = id;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE wt_config SET data = ? WHERE id = ?"));
    q.addBindValue(JsonText(ToJson(c)));
    q.addBindValue(id);
    if (!q.exec() || q.numRowsAffected() != 1) {
        // Removes the row inserted above, so no row is left with an empty record.
        q.prepare(QStringLiteral("DELETE FROM wt_config WHERE id = ?"));
        q.addBindValue(id);
        q.exec();
        return 0;
    }
    return id;
}

// Overlap test: an operation spanning 10 to 20 is returned for window 15 to 30 but not for 20 to
// 30, since end > from is strict. unitId 0 or less means every unit of the account.
TRMSArrayOfOperation SimStore::Operations(int accountId, double from, double to, int unitId) {
    TRMSArrayOfOperation r;
    QString sql = QStringLiteral("SELECT data FROM operations WHERE account_id = ? AND end > ? "
                                 "AND begin < ?");
    if (unitId > 0)
        sql += QStringLiteral(" AND unit_id = ?");
    sql += QStringLiteral(" ORDER BY begin");
    QSqlQuery q(m_db);
    q.prepare(sql);
    q.addBindValue(accountId);
    q.addBindValue(from);
    q.addBindValue(to);
    if (unitId > 0)
        q.addBindValue(unitId);
    q.exec();
    while (q.next())
        r.push_back(Rec<TRMSOperationData>(q.value(0)));
    return r;
}

// Same two-step write as InsertMessage. The new record also gets the acting user as both its first
// and last user, and profile_id starts at 0.
int SimStore::AddOperation(TRMSOperationData o, int accountId, int userId) {
    const int id = InsertJson(QStringLiteral("operations"),
                              {{"account_id", accountId},
                               {"unit_id", o.FUnittId},
                               {"begin", o.FdtBegin},
                               {"end", o.FdtEnd},
                               {"profile_id", 0}},
                              QJsonObject());
    o.FiID = id;
    o.FFirstUserId = userId;
    o.FLastUserId = userId;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE operations SET data = ? WHERE id = ?"));
    q.addBindValue(JsonText(ToJson(o)));
    q.addBindValue(id);
    q.exec();
    return id;
}

// Only rows of the given account are deleted, even if other ids appear in the list. An empty list
// returns 0 without touching the database.
int SimStore::DeleteOperations(const TRMSArrayOfId& ids, int accountId) {
    if (ids.empty())
        return 0;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM operations WHERE account_id = ? AND id IN (%1)")
                  .arg(IdList(ids)));
    q.addBindValue(accountId);
    q.exec();
    return q.numRowsAffected();
}

// Changes only the profile_id column. The JSON record keeps what it had, so Operations returns the
// record without this profile.
bool SimStore::SetOperationProfile(int opeId, int profileId) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE operations SET profile_id = ? WHERE id = ?"));
    q.addBindValue(profileId);
    q.addBindValue(opeId);
    return q.exec() && q.numRowsAffected() == 1;
}

// Rows stored under account -1 are returned to every account, together with the account's own
// rows, all in id order.
TRMSArrayOfOperationType SimStore::OperationTypes(int accountId) {
    TRMSArrayOfOperationType r;
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("SELECT data FROM operation_types WHERE account_id IN (?, -1) ORDER BY id"));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        r.push_back(Rec<TRMSOperationTypeData>(q.value(0)));
    return r;
}

TRMSArrayOfProfileSendingMission SimStore::Profiles(int accountId) {
    TRMSArrayOfProfileSendingMission r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT data FROM profiles WHERE account_id = ? ORDER BY id"));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        r.push_back(Rec<TRMSProfileSendingMissionData>(q.value(0)));
    return r;
}

// An empty unit list means no unit filter. Trips come oldest first within [from, to).
TRMSArrayOfTrip SimStore::Trips(const TRMSArrayOfId& unitIds, double from, double to) {
    TRMSArrayOfTrip r;
    QString sql = QStringLiteral("SELECT data FROM trips WHERE date >= ? AND date < ?");
    if (!unitIds.empty())
        sql += QStringLiteral(" AND unit_id IN (%1)").arg(IdList(unitIds));
    sql += QStringLiteral(" ORDER BY date");
    QSqlQuery q(m_db);
    q.prepare(sql);
    q.addBindValue(from);
    q.addBindValue(to);
    q.exec();
    while (q.next())
        r.push_back(Rec<TRMSTripData>(q.value(0)));
    return r;
}

// A missing key gives a null QString, the same as a failed query.
QString SimStore::ConfigValue(const QString& key) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT value FROM config WHERE key = ?"));
    q.addBindValue(key);
    return (q.exec() && q.next()) ? q.value(0).toString() : QString();
}

// Returns the new journal id. The insert's result is not checked, so a failure shows only in the
// returned value.
int SimStore::AddJournal(int sessionId, const QString& user, const QString& kind,
                         const QString& descr) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO journal(session_id, user, kind, descr) VALUES(?,?,?,?)"));
    q.addBindValue(sessionId);
    q.addBindValue(user);
    q.addBindValue(kind);
    q.addBindValue(descr);
    q.exec();
    return q.lastInsertId().toInt();
}

int SimStore::JournalCount(const QString& kind) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM journal WHERE kind = ?"));
    q.addBindValue(kind);
    return (q.exec() && q.next()) ? q.value(0).toInt() : 0;
}

// Returns -1 when the account is unknown, when it already has a unit with this object number, or
// when the insert fails.
int SimStore::AddWebfleetUnit(int accountId, const QString& objectNo) {
    const auto account = Account(accountId);
    if (!account)
        return -1;
    QSqlQuery find(m_db);
    find.prepare(QStringLiteral("SELECT id FROM units WHERE account_id = ? AND object_no = ?"));
    find.addBindValue(accountId);
    find.addBindValue(objectNo);
    if (find.exec() && find.next())
        return -1; // already known
    QSqlQuery next(m_db);
    // The next id is taken across all accounts: an empty table gives 101, and a highest id of 205
    // gives 206.
    next.exec(QStringLiteral("SELECT COALESCE(MAX(id), 100) + 1 FROM units"));
    next.next();
    const int id = next.value(0).toInt();
    // Codes are the account's FsInfo4 plus a dot plus the object number, so FsInfo4 "A1" and
    // object "007" give "A1.007".
    const QString prefix = account->FsInfo4 + u'.';
    TRMSUnitData unit;
    unit.FiID = id;
    unit.FsCode = prefix + objectNo;
    unit.FsName = objectNo;
    unit.FiAccountId = accountId;
    TRMSUnitDetailData detail;
    detail.FiUnitId = id;
    detail.FsDeviceCode = prefix + objectNo;
    TRMSUnitLocationData loc;
    loc.FiUnitID = id;
    loc.FsCode = prefix + objectNo;
    loc.FsName = objectNo;
    loc.FdLati = -91;
    loc.FdLongi = -181;
    TRMSUnitEntretienData ent;
    ent.FiUnitId = id;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO units(id, account_id, object_no, unit, detail, location, "
                             "entretien) VALUES(?,?,?,?,?,?,?)"));
    q.addBindValue(id);
    q.addBindValue(accountId);
    q.addBindValue(objectNo);
    q.addBindValue(JsonText(ToJson(unit)));
    q.addBindValue(JsonText(ToJson(detail)));
    q.addBindValue(JsonText(ToJson(loc)));
    q.addBindValue(JsonText(ToJson(ent)));
    return q.exec() ? id : -1;
}

// Rewrites the three JSON columns of one unit in a single UPDATE. The object_no column is left
// unchanged. Returns false for an unknown unit.
bool SimStore::ChangeDeviceCode(int unitId, const QString& code, const QString& name,
                                const QString& immat) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT unit, detail, location FROM units WHERE id = ?"));
    q.addBindValue(unitId);
    if (!q.exec() || !q.next())
        return false;
    auto unit = Rec<TRMSUnitData>(q.value(0));
    auto detail = Rec<TRMSUnitDetailData>(q.value(1));
    auto loc = Rec<TRMSUnitLocationData>(q.value(2));
    detail.FsDeviceCode = code;
    detail.FsImmat = immat;
    unit.FsName = name;
    loc.FsName = name;
    QSqlQuery u(m_db);
    u.prepare(QStringLiteral("UPDATE units SET unit = ?, detail = ?, location = ? WHERE id = ?"));
    u.addBindValue(JsonText(ToJson(unit)));
    u.addBindValue(JsonText(ToJson(detail)));
    u.addBindValue(JsonText(ToJson(loc)));
    u.addBindValue(unitId);
    return u.exec();
}

// Fleet memberships are removed only after exactly one unit row was deleted. An unknown id returns
// false and leaves fleet_units unchanged.
bool SimStore::DeleteUnit(int unitId) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM units WHERE id = ?"));
    q.addBindValue(unitId);
    if (!q.exec() || q.numRowsAffected() != 1)
        return false;
    QSqlQuery f(m_db);
    f.prepare(QStringLiteral("DELETE FROM fleet_units WHERE unit_id = ?"));
    f.addBindValue(unitId);
    f.exec();
    return true;
}

// No plain columns: the row is just the record, which relies on InsertJson always adding the data
// column. Returns the new id or -1.
int SimStore::Subscribe(const TRMSSubscription& s) {
    return InsertJson(QStringLiteral("subscriptions"), {}, ToJson(s));
}

// Runs one query per driver number and concatenates the results in input order. An end of 0
// matches any from, so such activities are returned whenever they start before to.
std::vector<TStoredActivity> SimStore::Activities(const QStringList& driverNos, double from,
                                                  double to) {
    std::vector<TStoredActivity> r;
    for (const QString& no : driverNos) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral(
            "SELECT id, driver_no, start, end, code, data FROM activities "
            "WHERE driver_no = ? AND (end > ? OR end = 0) AND start < ? ORDER BY start"));
        q.addBindValue(no);
        q.addBindValue(from);
        q.addBindValue(to);
        q.exec();
        while (q.next()) {
            TStoredActivity a;
            a.id = q.value(0).toInt();
            a.driverNo = q.value(1).toString();
            a.start = q.value(2).toDouble();
            a.end = q.value(3).toDouble();
            a.code = q.value(4).toInt();
            a.data = JsonObj(q.value(5));
            r.push_back(std::move(a));
        }
    }
    return r;
}

QList<QPair<QString, QString>> SimStore::Drivers(int accountId) {
    QList<QPair<QString, QString>> r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT driver_no, name FROM drivers WHERE account_id = ? ORDER BY driver_no"));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString()});
    return r;
}

// Decodes every account's JSON and compares three fields. It returns the lowest matching id, or
// nullopt when none match.
std::optional<int> SimStore::AccountIdByWebfleetLogin(const QString& account, const QString& user,
                                                      const QString& password) {
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("SELECT id, data FROM accounts ORDER BY id"));
    while (q.next()) {
        const auto a = Rec<TRMSAccountData>(q.value(1));
        if (a.FsInfo4 == account && a.FsInfo5 == user && a.FsInfo6 == password)
            return q.value(0).toInt();
    }
    return std::nullopt;
}

// Both driver queries select driver_no, name, group_name and data in this order, and the brace
// initializer depends on it.
static TStoredDriver DriverOfRow(const QSqlQuery& q) {
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            JsonObj(q.value(3))};
}

std::vector<TStoredDriver> SimStore::DriverRecords(int accountId) {
    std::vector<TStoredDriver> r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT driver_no, name, group_name, data FROM drivers "
                             "WHERE account_id = ? ORDER BY driver_no"));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        r.push_back(DriverOfRow(q));
    return r;
}

std::optional<TStoredDriver> SimStore::DriverRecord(int accountId, const QString& driverNo) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT driver_no, name, group_name, data FROM drivers "
                             "WHERE account_id = ? AND driver_no = ?"));
    q.addBindValue(accountId);
    q.addBindValue(driverNo);
    if (q.exec() && q.next())
        return DriverOfRow(q);
    return std::nullopt;
}

// driver_no is the table's primary key, so a driver number already used by any account makes the
// insert fail and returns false.
bool SimStore::InsertDriver(int accountId, const TStoredDriver& d) {
    return InsertJson(QStringLiteral("drivers"),
                      {{"driver_no", d.driverNo},
                       {"account_id", accountId},
                       {"name", d.name},
                       {"group_name", d.group}},
                      d.data) != -1;
}

// Renames or edits a driver and carries the number change into extra group memberships in one
// transaction. When oldNo matches no row, the transaction is rolled back and nothing changes.
bool SimStore::UpdateDriver(int accountId, const QString& oldNo, const TStoredDriver& d) {
    m_db.transaction();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE drivers SET driver_no = ?, name = ?, group_name = ?, data = ? "
                             "WHERE account_id = ? AND driver_no = ?"));
    q.addBindValue(d.driverNo);
    q.addBindValue(d.name);
    q.addBindValue(d.group);
    q.addBindValue(JsonText(d.data));
    q.addBindValue(accountId);
    q.addBindValue(oldNo);
    if (!q.exec() || q.numRowsAffected() != 1) {
        m_db.rollback();
        return false;
    }
    QSqlQuery m(m_db);
    m.prepare(QStringLiteral("UPDATE driver_group_members SET driver_no = ? "
                             "WHERE account_id = ? AND driver_no = ?"));
    m.addBindValue(d.driverNo);
    m.addBindValue(accountId);
    m.addBindValue(oldNo);
    m.exec();
    return m_db.commit();
}

// Merges each driver's own group from drivers with the extra memberships from
// driver_group_members. For pairs (B,001), (A,002), (B,000), the groups are ordered B, A and the
// result is (B,000), (B,001), (A,002). Driver numbers compare as strings, so "10" sorts before
// "9".
QList<QPair<QString, QString>> SimStore::DriverGroupMembers(int accountId) {
    QList<QPair<QString, QString>> pairs;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT group_name, driver_no FROM drivers WHERE account_id = ? AND "
                             "group_name <> '' ORDER BY driver_no"));
    q.addBindValue(accountId);
    q.exec();
    while (q.next())
        pairs.append({q.value(0).toString(), q.value(1).toString()});
    QSqlQuery m(m_db);
    m.prepare(QStringLiteral("SELECT group_name, driver_no FROM driver_group_members "
                             "WHERE account_id = ? ORDER BY id"));
    m.addBindValue(accountId);
    m.exec();
    while (m.next())
        pairs.append({m.value(0).toString(), m.value(1).toString()});
    // Group by group, groups in order of appearance, drivers by number.
    QStringList groups;
    for (const auto& p : pairs)
        if (!groups.contains(p.first))
            groups.append(p.first);
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        const qsizetype ga = groups.indexOf(a.first), gb = groups.indexOf(b.first);
        return ga != gb ? ga < gb : a.second < b.second;
    });
    return pairs;
}

// A driver's first group is stored in drivers.group_name and later ones in driver_group_members.
// Attaching to the group already held returns true without writing, and the UNIQUE key with INSERT
// OR IGNORE turns a repeated extra membership into a no-op that still returns true.
bool SimStore::AttachDriverToGroup(int accountId, const QString& driverNo, const QString& group) {
    const auto d = DriverRecord(accountId, driverNo);
    if (!d)
        return false;
    if (d->group == group)
        return true;
    if (d->group.isEmpty()) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral(
            "UPDATE drivers SET group_name = ? WHERE account_id = ? AND driver_no = ?"));
        q.addBindValue(group);
        q.addBindValue(accountId);
        q.addBindValue(driverNo);
        return q.exec();
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO driver_group_members(account_id, group_name, "
                             "driver_no) VALUES(?, ?, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(group);
    q.addBindValue(driverNo);
    return q.exec();
}

// The map from unit to fleet names is built before the unit query. A unit in no fleet gets an
// empty list, and a unit in several fleets gets their names in fleet id order.
std::vector<TStoredUnit> SimStore::UnitRecords(int accountId) {
    QHash<int, QStringList> fleetsOfUnit;
    for (const TRMSFleetUnitData& f : Fleets(accountId))
        for (int unitId : UnitsOfFleet(f.FiID))
            fleetsOfUnit[unitId].append(f.FsName);
    std::vector<TStoredUnit> r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT id, object_no, detail, location FROM units WHERE account_id = ? ORDER BY id"));
    q.addBindValue(accountId);
    q.exec();
    while (q.next()) {
        TStoredUnit u;
        u.id = q.value(0).toInt();
        u.objectNo = q.value(1).toString();
        u.detail = Rec<TRMSUnitDetailData>(q.value(2));
        u.location = Rec<TRMSUnitLocationData>(q.value(3));
        u.fleets = fleetsOfUnit.value(u.id);
        r.push_back(std::move(u));
    }
    return r;
}

// The join limits rows to activities of this account's drivers with code 5 or 50 that overlap the
// window, where an end of 0 counts as open. The object number lives only in the JSON, so that
// filter runs here after decoding.
std::vector<TStoredActivity> SimStore::DrivesOfObject(int accountId, const QString& objectNo,
                                                      double from, double to) {
    std::vector<TStoredActivity> r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT a.id, a.driver_no, a.start, a.end, a.code, a.data FROM activities a "
        "JOIN drivers d ON d.driver_no = a.driver_no AND d.account_id = ? "
        "WHERE a.code IN (5, 50) AND (a.end > ? OR a.end = 0) AND a.start < ? ORDER BY a.start"));
    q.addBindValue(accountId);
    q.addBindValue(from);
    q.addBindValue(to);
    q.exec();
    while (q.next()) {
        TStoredActivity a;
        a.data = JsonObj(q.value(5));
        // Only the data column is decoded before the check, so skipped rows cost nothing more.
        if (a.data.value(QStringLiteral("sObjectNo")).toString() != objectNo)
            continue;
        a.id = q.value(0).toInt();
        a.driverNo = q.value(1).toString();
        a.start = q.value(2).toDouble();
        a.end = q.value(3).toDouble();
        a.code = q.value(4).toInt();
        r.push_back(std::move(a));
    }
    return r;
}

} // namespace zsim
