/*
 * Logging helpers. One writes a size-rotated text log. The start-up log has a wrapper that runs a
 * unit's initialisation and records the result. The session log inserts a TBS_LOG row through a
 * database connection cached per thread when a connection string is set, and otherwise falls back
 * to a text file. ResetSessionLogDatabase drops the cached connection so the next insert
 * reconnects.
 */
#include "applog.h"

#include "paths.h"
#include "u_rms_const.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <exception>

namespace tarv {

void AppendRotatingLog(const QString& file, const QString& backup, int maxKB, const QString& text) {
    try {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        const QFileInfo info(file);
        // Whole kilobytes: with maxKB 4096 the file rotates once it reaches 4097 KB. The old
        // backup is removed first so the rename can take its name.
        if (info.exists() && info.size() / 1024 > maxKB) {
            QFile::remove(backup);
            QFile::rename(file, backup);
        }
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QString line = stamp + u'\t' + u'[' + ProgramFile() + u']' + text + u'\n';
        f.write(line.toUtf8());
        f.flush();
    } catch (...) {
    }
}

void StartupLog(const QString& text, int maxKB) {
    const QString dir = ProgramFolder();
    AppendRotatingLog(dir + "VORPEL.LOG", dir + "VORPEL.BAK.LOG", maxKB, text);
}

bool StartupInitialization(const QString& unit, const std::function<void()>& work) {
    QString failure;
    // Success and failure both end in the start-up log; exceptions not derived from std::exception
    // are reported with a fixed French text.
    try {
        if (work)
            work();
        StartupLog(unit + QStringLiteral(" Initialization OK"));
        return true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("exception inconnue");
    }
    StartupLog(unit + QStringLiteral(" Initialization KO: ") + failure);
    return false;
}

namespace {

const QString kConnectionPrefix = QStringLiteral("tarv_session_log");

// A database connection serves only the thread that made it, and errors are
// also logged from workers (the mail sender): one connection per thread.
QString ThreadConnectionName() {
    return kConnectionPrefix + u'-' +
           QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

// Opens (once per thread) the database named by the connection string.
QSqlDatabase SessionDatabase(const QString& connectionString) {
    const QString name = ThreadConnectionName();
    if (QSqlDatabase::contains(name)) {
        // The false argument fetches the connection without opening it. A closed one is reopened
        // here, and a failed open gives an invalid handle that InsertLogRow checks.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() || db.open())
            return db;
        return QSqlDatabase();
    }
    // A connection whose first open fails stays registered under the thread's name, so later calls
    // retry it through the branch above and do not parse the string again.
    const ConnectionSettings cs = ParseConnectionString(connectionString);
    QSqlDatabase db = QSqlDatabase::addDatabase(cs.driver, name);
    db.setDatabaseName(cs.database);
    if (!cs.host.isEmpty())
        db.setHostName(cs.host);
    if (cs.port > 0)
        db.setPort(cs.port);
    db.setUserName(cs.user);
    db.setPassword(cs.password);
    if (!db.open())
        return QSqlDatabase();
    return db;
}

void InsertLogRow(int userId, int type, int errorId, const QString& text, int maxDetail) {
    try {
        QSqlDatabase db = SessionDatabase(ConnectionString());
        if (!db.isValid() || !db.isOpen())
            return;
        // The program-name and process-id prefix counts toward maxDetail, so the stored detail is
        // cut to that many characters in total, prefix included.
        const QString detail =
            (u'[' + QFileInfo(ProgramFile()).fileName() + u'-' +
             QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ") + text)
                .left(maxDetail);
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO TBS_LOG (LOGDATETIME, LOGUSERID, LOGTYPE, LOGERRORID, LOGERRORDETAIL) "
            "VALUES (:LOGDATETIME, :LOGUSERID, :LOGTYPE, :LOGERRORID, :LOGERRORDETAIL)"));
        q.bindValue(QStringLiteral(":LOGDATETIME"), QDateTime::currentDateTime());
        q.bindValue(QStringLiteral(":LOGUSERID"), userId);
        q.bindValue(QStringLiteral(":LOGTYPE"), type);
        q.bindValue(QStringLiteral(":LOGERRORID"), errorId);
        q.bindValue(QStringLiteral(":LOGERRORDETAIL"), detail);
        // The result of exec is not checked, so a failed insert is dropped silently like every
        // other error in this function.
        q.exec();
    } catch (...) {
    }
}

} // namespace

void SessionLog(int userId, int type, int errorId, const QString& text) {
    if (ConnectionString().isEmpty()) {
        // Without a connection string the text goes to the program's file with its extension
        // changed to .LOG, rotating at 4096 KB. userId, type and errorId are not written there.
        const QString file = ChangeFileExt(ProgramFile(), ".LOG");
        AppendRotatingLog(file, ChangeFileExt(ProgramFile(), ".LOG_BAK"), 4096, text);
        return;
    }
    InsertLogRow(userId, type, errorId, text, 250);
}

void SessionLogEx(int userId, int type, int errorId, const QString& text) {
    // Unlike SessionLog, the detail limit is 255 characters and there is no file fallback.
    if (!ConnectionString().isEmpty())
        InsertLogRow(userId, type, errorId, text, 255);
}

void ResetSessionLogDatabase() {
    const QString name = ThreadConnectionName();
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace tarv
