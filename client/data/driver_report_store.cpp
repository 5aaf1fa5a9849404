/*
 * Keeps driver reports in an SQLite file, one header row plus event rows and anomaly rows sharing
 * a report id. Open creates the store's own named connection and the tables, and must succeed
 * before Prepare, Read or Remove do anything. Prepare writes a whole report inside one immediate
 * transaction, choosing an id from the time of day that no table uses yet. Read rebuilds a report
 * from its id, and Remove deletes it from all three tables in one transaction. Every text is cut
 * to its column width, counted in characters, before it is bound.
 */
#include "data/driver_report_store.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace report {

namespace {

// Column widths of the report tables, in characters. SQLite keeps any
// length, but the other readers of the file expect these, so every text is
// cut to its column before it is written.
namespace width {
// Header widths: the object names are cut to 255, the dates to 20, the durations and times to 10,
// and the edition user to 50.
constexpr int kHdrName = 255, kHdrDate = 20, kHdrTime = 10, kHdrEditionDate = 20,
              kHdrEditionUser = 50;
constexpr int kEvtName = 50, kEvtDate = 50, kEvtLabel = 80, kEvtDistance = 50, kEvtPlace = 250,
              kEvtImage = 255;
constexpr int kAnoName = 50, kAnoDate = 50, kAnoType = 50, kAnoDescr = 250;
} // namespace width

const char* const kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS TBREPORTHEADER ("
    "HDRREPORTID INTEGER, HDROBJECTID INTEGER, "
    "HDROBJECTNAME VARCHAR(255), HDROBJECTNAME2 VARCHAR(255), "
    "HDRDATEDEBUT VARCHAR(20), HDRDATEFIN VARCHAR(20), "
    "HDRTPSCONDUITE VARCHAR(10), HDRTPSTRAVAIL VARCHAR(10), HDRTPSREPOS VARCHAR(10), "
    "HDRTPSDISPO VARCHAR(10), HDRTCTS VARCHAR(10), HDRTPSSERVICE VARCHAR(10), "
    "HDRTPSSERVICENIGHT VARCHAR(10), HDRPRISESERVICE VARCHAR(10), HDRFINSERVICE VARCHAR(10), "
    "HDRAMPLITUDESERVICE VARCHAR(10), HDREDITIONDATE VARCHAR(20), HDREDITIONUSER VARCHAR(50))",
    "CREATE TABLE IF NOT EXISTS TBREPORTEVENTS ("
    "REPORTID INTEGER, EVTID INTEGER PRIMARY KEY AUTOINCREMENT, EVTOBJECTID INTEGER, "
    "EVTOBJECTNAME VARCHAR(50), EVTOBJECTNAME2 VARCHAR(50), "
    "EVTDEBUT VARCHAR(50), EVTFIN VARCHAR(50), EVTDUREE VARCHAR(50), EVTLABEL VARCHAR(80), "
    "EVTDISTANCE VARCHAR(50), EVTLIEU VARCHAR(250), EVTIMAGE VARCHAR(255))",
    "CREATE TABLE IF NOT EXISTS TBREPORTANOMALIES ("
    "REPORTID INTEGER, ANOID INTEGER PRIMARY KEY AUTOINCREMENT, ANOOBJECTNAME VARCHAR(50), "
    "ANODATE VARCHAR(50), ANOTYPE VARCHAR(50), ANODESCR VARCHAR(250))",
    // Reading and removing a report go by its id; a file that keeps
    // reports (a removal that failed) must not slow the next ones down.
    "CREATE INDEX IF NOT EXISTS IDXREPORTHEADER ON TBREPORTHEADER (HDRREPORTID)",
    "CREATE INDEX IF NOT EXISTS IDXREPORTEVENTS ON TBREPORTEVENTS (REPORTID)",
    "CREATE INDEX IF NOT EXISTS IDXREPORTANOMALIES ON TBREPORTANOMALIES (REPORTID)",
};

// Named placeholders; each insert binds every one of them before each execution.
const QString kInsertHeader = QStringLiteral(
    "INSERT INTO TBREPORTHEADER (HDRREPORTID, HDROBJECTID, HDROBJECTNAME, HDROBJECTNAME2, "
    "HDRDATEDEBUT, HDRDATEFIN, HDRTPSCONDUITE, HDRTPSTRAVAIL, HDRTPSREPOS, HDRTPSDISPO, HDRTCTS, "
    "HDRTPSSERVICE, HDRTPSSERVICENIGHT, HDRPRISESERVICE, HDRFINSERVICE, HDRAMPLITUDESERVICE, "
    "HDREDITIONDATE, HDREDITIONUSER) VALUES (:rid, :oid, :oname, :oname2, :deb, :fin, :cd, :tr, "
    ":rp, :dp, :tcts, :src, :srcn, :srcdeb, :srcfin, :srcamp, :eddt, :eduser)");
const QString kInsertEvent = QStringLiteral(
    "INSERT INTO TBREPORTEVENTS (REPORTID, EVTOBJECTID, EVTOBJECTNAME, EVTOBJECTNAME2, EVTDEBUT, "
    "EVTFIN, EVTDUREE, EVTLABEL, EVTDISTANCE, EVTLIEU, EVTIMAGE) VALUES (:rid, :oid, :oname, "
    ":oname2, :deb, :fin, :dur, :lab, :dist, :lieu, :img)");
const QString kInsertAnomaly =
    QStringLiteral("INSERT INTO TBREPORTANOMALIES (REPORTID, ANOOBJECTNAME, ANODATE, ANODESCR, "
                   "ANOTYPE) VALUES (:rid, :oname, :dt, :descr, :typ)");

const QString kPrintError = QStringLiteral("Erreur lors de l'impression (%1: %2): ");
const QString kBindStep = QStringLiteral("affectation des paramètres");

// Incremented once per store, so each store gets a distinct connection name such as
// "tarv_report_0", then "tarv_report_1".
QAtomicInt g_connections;

// Some drivers leave the error text empty; a fixed text then keeps the message from ending on a
// bare colon.
QString ErrorText(const QSqlError& e) {
    QString text = e.text();
    return text.isEmpty() ? QStringLiteral("erreur inconnue") : text;
}

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// One of the writes of Prepare: a statement prepared once, executed per row.
// A failed prepare is the parameters' step, a failed execution the
// statement's own, each reported under the part of the report it writes.
class TInsert {
public:
    // part names the section of the report in the error text; execStep names the step reported
    // when an execution fails.
    TInsert(const QSqlDatabase& db, QString part, QString execStep)
        : m_query(db), m_part(std::move(part)), m_execStep(std::move(execStep)) {}

    bool Prepare(const QString& sql, QString* error) {
        if (m_query.prepare(sql))
            return true;
        // A failed prepare is reported under the parameter-binding step, not under execStep.
        SetError(error, kPrintError.arg(m_part, kBindStep) + ErrorText(m_query.lastError()));
        return false;
    }
    void Bind(const QString& name, const QVariant& value) { m_query.bindValue(name, value); }
    // Binds the text cut to width characters, so an over-long value never reaches the file.
    void Bind(const QString& name, const QString& text, int width) {
        m_query.bindValue(name, CutToWidth(text, width));
    }
    bool Exec(QString* error) {
        if (m_query.exec())
            return true;
        SetError(error, kPrintError.arg(m_part, m_execStep) + ErrorText(m_query.lastError()));
        return false;
    }
    // Releases the statement's results before the next statement runs on the same transaction.
    void Finish() { m_query.finish(); }

private:
    QSqlQuery m_query;
    QString m_part, m_execStep;
};

// BEGIN IMMEDIATE takes the file's write lock before the id is chosen, so a
// store of another window (or program) cannot pick the same id in between;
// it waits for the lock up to the driver's busy time-out.
bool Begin(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    SetError(error, QStringLiteral("Erreur lors de l'impression (transaction): ") +
                        ErrorText(q.lastError()));
    return false;
}

bool Commit(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    SetError(error, QStringLiteral("Erreur lors de l'impression (validation): ") +
                        ErrorText(q.lastError()));
    return false;
}

void Rollback(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK")); // nothing more to do if it fails
}

// The first id from `candidate` on that no table of the file uses yet, so
// that rows left by an unfinished report never mix with a new one.
std::optional<int> FreeId(const QSqlDatabase& db, int candidate, QString* error) {
    // Forward-only, since the ids are read once in ascending order.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // UNION removes duplicates, and ORDER BY 1 sorts the used ids ascending, which the loop below
    // relies on.
    bool ok = q.prepare(QStringLiteral(
        "SELECT HDRREPORTID FROM TBREPORTHEADER WHERE HDRREPORTID >= ? "
        "UNION SELECT REPORTID FROM TBREPORTEVENTS WHERE REPORTID >= ? "
        "UNION SELECT REPORTID FROM TBREPORTANOMALIES WHERE REPORTID >= ? ORDER BY 1"));
    if (ok) {
        q.addBindValue(candidate);
        q.addBindValue(candidate);
        q.addBindValue(candidate);
        ok = q.exec();
    }
    if (!ok) {
        SetError(error, QStringLiteral("Erreur lors de l'impression (numéro de rapport): ") +
                            ErrorText(q.lastError()));
        return std::nullopt;
    }
    // Walks the used ids upward from the candidate, stepping past each id already taken and
    // stopping at the first gap. For example, candidate 3600000 with 3600000, 3600001 and 3600005
    // in use gives 3600002.
    int id = candidate;
    while (q.next()) {
        const qlonglong used = q.value(0).toLongLong();
        if (used > id)
            break;
        if (used == id)
            ++id;
    }
    return id;
}

} // namespace

// Counts characters rather than UTF-16 units: a surrogate pair counts as one and is never split.
// For example, width 3 on "abcdef" gives "abc", and width 2 on a letter followed by a character
// outside the basic plane keeps both, three units in all.
QString CutToWidth(const QString& text, int width) {
    qsizetype end = 0;
    // A width of zero or less keeps nothing.
    for (int n = 0; end < text.size() && n < width; ++n) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    QString cut = text.left(end);
    // A null string would be written as NULL rather than as an empty text.
    return cut.isNull() ? QString(QLatin1String("")) : cut;
}

// m_clock is the time source Prepare uses to pick a candidate id.
TReportStore::TReportStore(const QString& path)
    : m_path(path),
      m_connection(QStringLiteral("tarv_report_%1").arg(g_connections.fetchAndAddRelaxed(1))),
      m_clock([] { return QTime::currentTime(); }) {}

TReportStore::~TReportStore() {
    // Only a store whose Open ran has a connection to release.
    if (QSqlDatabase::contains(m_connection)) {
        {
            // The handle lives in its own scope, so no QSqlDatabase copy of the connection remains
            // when removeDatabase runs, as Qt requires.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString TReportStore::Open() {
    // A second Open on an open store is a no-op that reports success.
    if (m_open)
        return QString();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return QStringLiteral("Impossible d'ouvrir la base des rapports : le pilote SQLite de Qt "
                              "(QSQLITE) n'est pas installé.");
    // A connection left by an earlier failed Open is reused instead of being added twice under the
    // same name.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Reports are written on the interface thread: another window or
    // program holding the file may make it wait a moment, never seconds.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    if (!db.open())
        return QStringLiteral("Impossible d'ouvrir la base des rapports « %1 » : %2")
            .arg(m_path, ErrorText(db.lastError()));
    QSqlQuery q(db);
    for (const char* sql : kCreateStatements) {
        // On failure, the database is closed and m_open stays false, so a later Open starts over.
        if (!q.exec(QString::fromLatin1(sql))) {
            const QString text =
                QStringLiteral("Impossible de créer les tables de la base des rapports « %1 » : %2")
                    .arg(m_path, ErrorText(q.lastError()));
            q.finish();
            db.close();
            return text;
        }
    }
    m_open = true;
    return QString();
}

std::optional<int> TReportStore::Prepare(const TReportData& data, QString* error) {
    if (!m_open) {
        SetError(error, QStringLiteral("Erreur lors de l'impression : la base des rapports "
                                       "n'est pas ouverte."));
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The write lock is taken before FreeId, so the chosen id stays free until the commit.
    if (!Begin(db, error))
        return std::nullopt;

    // Everything below runs inside the transaction; any failure rolls it
    // back, so a report is in the file whole or not at all.
    auto write = [&]() -> std::optional<int> {
        // The candidate is hundredths of a second since midnight: 10:00:00.000 gives 36000000 ms,
        // that is 3600000.
        const std::optional<int> id = FreeId(db, m_clock().msecsSinceStartOfDay() / 10, error);
        if (!id)
            return std::nullopt;

        const TReportHeader& h = data.header;
        TInsert header(db, QStringLiteral("ENTETE"), QStringLiteral("ExecSql"));
        if (!header.Prepare(kInsertHeader, error))
            return std::nullopt;
        // The id binds as a number; every text binds through the width-cutting overload.
        header.Bind(QStringLiteral(":rid"), *id);
        header.Bind(QStringLiteral(":oid"), h.iObjectId);
        header.Bind(QStringLiteral(":oname"), h.sObjectName, width::kHdrName);
        header.Bind(QStringLiteral(":oname2"), h.sObjectName2, width::kHdrName);
        header.Bind(QStringLiteral(":deb"), h.sDateDebut, width::kHdrDate);
        header.Bind(QStringLiteral(":fin"), h.sDateFin, width::kHdrDate);
        header.Bind(QStringLiteral(":cd"), h.sTpsConduite, width::kHdrTime);
        header.Bind(QStringLiteral(":tr"), h.sTpsTravail, width::kHdrTime);
        header.Bind(QStringLiteral(":rp"), h.sTpsRepos, width::kHdrTime);
        header.Bind(QStringLiteral(":dp"), h.sTpsDispo, width::kHdrTime);
        header.Bind(QStringLiteral(":tcts"), h.sTCTS, width::kHdrTime);
        header.Bind(QStringLiteral(":src"), h.sTpsService, width::kHdrTime);
        header.Bind(QStringLiteral(":srcn"), h.sTpsServiceNuit, width::kHdrTime);
        header.Bind(QStringLiteral(":srcdeb"), h.sTpsDebutService, width::kHdrTime);
        header.Bind(QStringLiteral(":srcfin"), h.sTpsFinService, width::kHdrTime);
        header.Bind(QStringLiteral(":srcamp"), h.sAmplitudeService, width::kHdrTime);
        header.Bind(QStringLiteral(":eddt"), h.sEditionDate, width::kHdrEditionDate);
        header.Bind(QStringLiteral(":eduser"), h.sEditionUser, width::kHdrEditionUser);
        if (!header.Exec(error))
            return std::nullopt;
        header.Finish();

        const bool noEvent = data.events.empty();
        // An empty event list is reported under a different part name, so an error shows that only
        // the placeholder row was being written.
        TInsert events(db, noEvent ? QStringLiteral("Empty Events") : QStringLiteral("Events"),
                       QStringLiteral("ExecSQL"));
        if (!events.Prepare(kInsertEvent, error))
            return std::nullopt;
        // A period without activity is written as one row saying so.
        std::vector<TReportEvent> placeholder;
        // The placeholder carries kNoEvent as its label; its other texts are empty, and CutToWidth
        // binds them as empty texts rather than NULL.
        if (noEvent)
            placeholder.emplace_back().sLabel = kNoEvent;
        const std::vector<TReportEvent>& eventRows = noEvent ? placeholder : data.events;
        for (const TReportEvent& e : eventRows) {
            events.Bind(QStringLiteral(":rid"), *id);
            events.Bind(QStringLiteral(":oid"), e.iObjectId);
            events.Bind(QStringLiteral(":oname"), e.sObjectName, width::kEvtName);
            events.Bind(QStringLiteral(":oname2"), e.sObjectName2, width::kEvtName);
            events.Bind(QStringLiteral(":deb"), e.sDateDebut, width::kEvtDate);
            events.Bind(QStringLiteral(":fin"), e.sDateFin, width::kEvtDate);
            events.Bind(QStringLiteral(":dur"), e.sDuree, width::kEvtDate);
            events.Bind(QStringLiteral(":lab"), e.sLabel, width::kEvtLabel);
            events.Bind(QStringLiteral(":dist"), e.sDistance, width::kEvtDistance);
            events.Bind(QStringLiteral(":lieu"), e.sLieu, width::kEvtPlace);
            events.Bind(QStringLiteral(":img"), e.sImage, width::kEvtImage);
            if (!events.Exec(error))
                return std::nullopt;
        }
        events.Finish();

        TInsert anomalies(db, QStringLiteral("Anomalies"), QStringLiteral("ExecSQL"));
        if (!anomalies.Prepare(kInsertAnomaly, error))
            return std::nullopt;
        std::vector<TReportAnomaly> noAnomaly;
        // The same rule holds for anomalies: none in the data gives one row whose description is
        // kNoAnomaly.
        if (data.anomalies.empty())
            noAnomaly.emplace_back().sDescr = kNoAnomaly;
        const std::vector<TReportAnomaly>& anomalyRows =
            data.anomalies.empty() ? noAnomaly : data.anomalies;
        for (const TReportAnomaly& a : anomalyRows) {
            anomalies.Bind(QStringLiteral(":rid"), *id);
            anomalies.Bind(QStringLiteral(":oname"), a.sObjectName, width::kAnoName);
            anomalies.Bind(QStringLiteral(":dt"), a.sDate, width::kAnoDate);
            anomalies.Bind(QStringLiteral(":descr"), a.sDescr, width::kAnoDescr);
            anomalies.Bind(QStringLiteral(":typ"), a.sType, width::kAnoType);
            if (!anomalies.Exec(error))
                return std::nullopt;
        }
        anomalies.Finish();
        return id;
    };

    const std::optional<int> id = write();
    // A failed commit is rolled back too, so the transaction never stays open on the connection.
    if (!id || !Commit(db, error)) {
        Rollback(db);
        return std::nullopt;
    }
    return id;
}

// Reads the header, then the events, then the anomalies. A missing header ends with a not-found
// error even if event or anomaly rows with that id exist.
std::optional<TReportData> TReportStore::Read(int id, QString* error) const {
    if (!m_open) {
        SetError(error, QStringLiteral("Lecture du rapport impossible : la base des rapports "
                                       "n'est pas ouverte."));
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Builds the error from the query that failed and returns no report.
    auto failed = [&](const QSqlQuery& q) {
        SetError(error, QStringLiteral("Lecture du rapport %1 impossible : %2")
                            .arg(id)
                            .arg(ErrorText(q.lastError())));
        return std::nullopt;
    };
    // Every select of this method takes the report id as :id.
    auto select = [&](QSqlQuery& q, const QString& sql) {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return false;
        q.bindValue(QStringLiteral(":id"), id);
        return q.exec();
    };

    TReportData data;
    {
        QSqlQuery q(db);
        if (!select(q, QStringLiteral(
                           "SELECT HDRREPORTID, HDROBJECTID, HDROBJECTNAME, HDROBJECTNAME2, "
                           "HDRDATEDEBUT, HDRDATEFIN, HDRTPSCONDUITE, HDRTPSTRAVAIL, HDRTPSREPOS, "
                           "HDRTPSDISPO, HDRTCTS, HDRTPSSERVICE, HDRTPSSERVICENIGHT, "
                           "HDRPRISESERVICE, HDRFINSERVICE, HDRAMPLITUDESERVICE, HDREDITIONUSER, "
                           "HDREDITIONDATE FROM TBREPORTHEADER WHERE HDRREPORTID = :id")))
            return failed(q);
        if (!q.next()) {
            SetError(error, QStringLiteral("Le rapport %1 est introuvable.").arg(id));
            return std::nullopt;
        }
        TReportHeader& h = data.header;
        // The column counter must follow the SELECT's column order. The edition user is selected
        // before the edition date, matching the order of the list below.
        int c = 0;
        h.iReportId = q.value(c++).toInt();
        h.iObjectId = q.value(c++).toInt();
        for (QString* s :
             {&h.sObjectName, &h.sObjectName2, &h.sDateDebut, &h.sDateFin, &h.sTpsConduite,
              &h.sTpsTravail, &h.sTpsRepos, &h.sTpsDispo, &h.sTCTS, &h.sTpsService,
              &h.sTpsServiceNuit, &h.sTpsDebutService, &h.sTpsFinService, &h.sAmplitudeService,
              &h.sEditionUser, &h.sEditionDate})
            *s = q.value(c++).toString();
    }
    {
        // EVTID is the order the rows were written in, which is time order;
        // the start texts ("dd/mm ...") do not sort across a month.
        QSqlQuery q(db);
        if (!select(q, QStringLiteral("SELECT REPORTID, EVTID, EVTOBJECTID, EVTOBJECTNAME, "
                                      "EVTOBJECTNAME2, EVTDEBUT, EVTFIN, EVTDUREE, EVTLABEL, "
                                      "EVTDISTANCE, EVTLIEU, EVTIMAGE FROM TBREPORTEVENTS "
                                      "WHERE REPORTID = :id ORDER BY EVTID")))
            return failed(q);
        while (q.next()) {
            TReportEvent& e = data.events.emplace_back();
            int c = 0;
            e.iReportId = q.value(c++).toInt();
            e.iEventId = q.value(c++).toInt();
            e.iObjectId = q.value(c++).toInt();
            for (QString* s : {&e.sObjectName, &e.sObjectName2, &e.sDateDebut, &e.sDateFin,
                               &e.sDuree, &e.sLabel, &e.sDistance, &e.sLieu, &e.sImage})
                *s = q.value(c++).toString();
        }
    }
    {
        QSqlQuery q(db);
        if (!select(q, QStringLiteral("SELECT REPORTID, ANOID, ANOOBJECTNAME, ANODATE, ANOTYPE, "
                                      "ANODESCR FROM TBREPORTANOMALIES WHERE REPORTID = :id "
                                      "ORDER BY ANOID")))
            return failed(q);
        while (q.next()) {
            TReportAnomaly& a = data.anomalies.emplace_back();
            int c = 0;
            a.iReportId = q.value(c++).toInt();
            a.iAnoId = q.value(c++).toInt();
            for (QString* s : {&a.sObjectName, &a.sDate, &a.sType, &a.sDescr})
                *s = q.value(c++).toString();
        }
    }
    return data;
}

// The three deletes and the COMMIT run in order on one query under BEGIN IMMEDIATE. An id with no
// rows still succeeds, and any failure rolls the whole removal back.
bool TReportStore::Remove(int id, QString* error) {
    if (!m_open) {
        SetError(error, QStringLiteral("Suppression du rapport impossible : la base des rapports "
                                       "n'est pas ouverte."));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        SetError(error, QStringLiteral("Suppression du rapport %1 impossible : %2")
                            .arg(id)
                            .arg(ErrorText(q.lastError())));
        return false;
    }
    for (const QString& sql : {QStringLiteral("DELETE FROM TBREPORTHEADER WHERE HDRREPORTID = :id"),
                               QStringLiteral("DELETE FROM TBREPORTEVENTS WHERE REPORTID = :id"),
                               QStringLiteral("DELETE FROM TBREPORTANOMALIES WHERE REPORTID = :id"),
                               QStringLiteral("COMMIT")}) {
        bool ok = q.prepare(sql);
        if (ok) {
            // Only the deletes carry the :id placeholder; COMMIT has nothing to bind.
            if (sql.contains(QLatin1String(":id")))
                q.bindValue(QStringLiteral(":id"), id);
            ok = q.exec();
        }
        if (!ok) {
            SetError(error, QStringLiteral("Suppression du rapport %1 impossible : %2")
                                .arg(id)
                                .arg(ErrorText(q.lastError())));
            // The statement is finished before the rollback, so no active query remains on the
            // connection when ROLLBACK runs.
            q.finish();
            Rollback(db);
            return false;
        }
        q.finish();
    }
    return true;
}

} // namespace report
