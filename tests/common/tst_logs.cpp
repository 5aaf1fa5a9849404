// The three logs of the application: the debug trace file (TZuzTrace), the
// start-up log VORPEL.LOG and the session error log (".LOG" file or TBS_LOG
// table), plus the start-up of the shared constants that feeds VORPEL.LOG and
// the registry breadcrumb "LastTrace".
//
// Every case runs with the program file placed in its own scratch folder, so
// all logs, the ini file and the registry stand-in land there.

#include "ZuzTrace.h"
#include "applog.h"
#include "paths.h"
#include "u_rms_const.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tarv;

namespace {

// Base name of the program file: the session log file name "<name>.LOG", the ini file
// "<name>.ini", the lower-cased registry application name and the "[name-pid] " detail prefix are
// all built from it.
const QString kProgramName = QStringLiteral("Tarvelinaro");
// First bytes of every pre-made log, so a test can tell whether the old log was moved to the
// backup or left in place by reading just the head.
const QString kOldHead = QStringLiteral("old line\n");
// Content of a backup placed before the write; finding it unchanged afterwards proves no rotation
// happened.
const QString kOlderBackup = QStringLiteral("older backup\n");

// An unopenable or missing file reads as an empty array, so comparing against expected content
// fails instead of throwing.
QByteArray readAll(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Returns at most n bytes from the start; shorter files come back whole.
QByteArray readHead(const QString& file, qint64 n) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(n);
}

// The seek is clamped at 0, so a file shorter than n is returned whole; for example, a 5-byte file
// with n = 10 starts at offset 0.
QByteArray readTail(const QString& file, qint64 n) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    f.seek(qMax<qint64>(0, f.size() - n));
    return f.readAll();
}

// Splitting "a\nb\n" gives "a", "b" and a final empty string; that trailing empty string is
// dropped, so a file ending in a newline yields exactly its lines, and an empty or missing file
// yields an empty list.
QStringList readLines(const QString& file) {
    QStringList lines = QString::fromUtf8(readAll(file)).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    // True only when the file opened and every byte was written; the file is truncated first, so
    // leftover content never survives.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A log of `size` bytes that starts with a recognisable line; the rest is a
// hole, so even a 10 MB file costs nothing.
bool makeSizedLog(const QString& file, qint64 size) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(kOldHead.toUtf8());
    // resize extends the file past the head line to exactly `size` bytes; every row uses sizes of
    // at least 2048, so the head is never cut off.
    return f.resize(size);
}

QDateTime nowToTheSecond() {
    QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}

// The stamp must read as a date between `from` and `to` with the given
// layout; a day/month swap shows up as a date far from now.
bool stampedBetween(const QString& stamp, const QString& format, const QDateTime& from,
                    const QDateTime& to) {
    // fromString gives an invalid date when the text does not match the layout, and that case is
    // rejected before any comparison.
    const QDateTime t = QDateTime::fromString(stamp, format);
    return t.isValid() && from <= t && t <= to;
}

// The trace file writes the month first and the text logs write the day first; both layouts are 19
// characters long, which is why callers cut stamps with left(19) and mid(19).
const QString kTraceStamp = QStringLiteral("MM/dd/yyyy hh:mm:ss");
const QString kLogStamp = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// One recorded trace callback call: which callback fired ("basic" or "full"), the sender, the text
// and the level; the defaulted == lets QCOMPARE compare whole lists of them.
struct TraceEventRecord {
    QString kind;
    TZuzTrace* sender;
    QString text;
    int level;
    bool operator==(const TraceEventRecord&) const = default;
};

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// Lets QCOMPARE print mismatching records, with the sender as a hex address; QTest frees the
// returned buffer itself, hence qstrdup.
template <> char* toString(const TraceEventRecord& e) {
    return qstrdup(QStringLiteral("%1(%2, \"%3\", %4)")
                       .arg(e.kind)
                       .arg(quintptr(e.sender), 0, 16)
                       .arg(e.text)
                       .arg(e.level)
                       .toUtf8()
                       .constData());
}
} // namespace QTest
QT_END_NAMESPACE

class Tst_logs : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // m_program is the full path of the program file, not just its name, so the "[...]" prefix in
    // log lines contains the scratch folder as well.
    QString m_program; // program file: <scratch>/Tarvelinaro
    // Each helper connection gets a new number, because QSqlDatabase connection names must be
    // unique while they are registered.
    int m_connectionCounter = 0;

    // Paths inside the scratch folder; folder() adds a trailing slash so it can be used directly
    // as a directory prefix.
    QString file(const QString& name) const { return m_dir->filePath(name); }
    QString folder() const { return m_dir->path() + u'/'; }

    // Start-up log or file form of the session log, picked by a test row.
    struct TextLog {
        // The log file a write should land in.
        QString file;
        // The name the log is moved to on rotation.
        QString backup;
        // Writes one text to this log through the function under test.
        std::function<void(const QString&)> write;
    };
    // Any kind other than "startup" selects the session file log; maxKB only reaches StartupLog,
    // and the session log is called with fixed user 0, type 1 and error 2. It goes to a file
    // because init clears the connection string.
    TextLog textLog(const QString& kind, int maxKB) const {
        if (kind == u"startup")
            return {file(QStringLiteral("VORPEL.LOG")), file(QStringLiteral("VORPEL.BAK.LOG")),
                    [maxKB](const QString& text) {
                        StartupLog(text, maxKB);
                    }};
        return {file(kProgramName + QStringLiteral(".LOG")),
                file(kProgramName + QStringLiteral(".LOG_BAK")), [](const QString& text) {
                    SessionLog(0, 1, 2, text);
                }};
    }

    // Checks one line of the start-up/session file log and returns its text.
    QString logLineText(const QString& line, const QDateTime& from, const QDateTime& to) const {
        // Expected layout of a line: a 19-character day-first stamp, then a tab and the program
        // path in brackets, then the text, for example "dd/MM/yyyy
        // hh:mm:ss\t[<scratch>/Tarvelinaro]text".
        const QString prefix = QStringLiteral("\t[") + m_program + u']';
        // A line with a bad stamp or prefix is turned into a marker text rather than failing here,
        // so the list comparison in the caller shows the whole offending line.
        if (!stampedBetween(line.left(19), kLogStamp, from, to) ||
            line.mid(19, prefix.size()) != prefix)
            return QStringLiteral("<malformed: %1>").arg(line);
        return line.mid(19 + prefix.size());
    }
    // One entry per line of the file, in file order; an absent file gives an empty list.
    QStringList logTexts(const QString& log, const QDateTime& from, const QDateTime& to) const {
        QStringList texts;
        for (const QString& line : readLines(log))
            texts << logLineText(line, from, to);
        return texts;
    }

    // Makes the SQLite file for the session-log tests; with withTable false the file exists but
    // has no TBS_LOG, which the failure cases rely on.
    bool createLogDatabase(const QString& path, bool withTable) {
        const QString name = QStringLiteral("tst_setup_%1").arg(++m_connectionCounter);
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ok = db.open();
            if (ok && withTable) {
                QSqlQuery q(db);
                // LOGID is AUTOINCREMENT so rows can be inserted without giving an id.
                ok = q.exec(
                    QStringLiteral("CREATE TABLE TBS_LOG (LOGID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "LOGDATETIME DATETIME, LOGUSERID INTEGER, LOGTYPE INTEGER, "
                                   "LOGERRORID INTEGER, LOGERRORDETAIL VARCHAR(255))"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    // Result rows of `sql` on the database file, read on a connection of our own.
    QList<QVariantList> queryRows(const QString& path, const QString& sql) {
        // Reads go through a separately named connection so they do not depend on any connection
        // the code under test holds.
        const QString name = QStringLiteral("tst_read_%1").arg(++m_connectionCounter);
        QList<QVariantList> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql)) {
                    while (q.next()) {
                        QVariantList row;
                        // Every column of the result is copied in order, so callers index the row
                        // by the SELECT's column order.
                        for (int i = 0; i < q.record().count(); ++i)
                            row.append(q.value(i));
                        rows.append(row);
                    }
                } else {
                    // A failing query yields one row holding the error text, so a wrong row count
                    // shows the SQL error in the test output.
                    rows.append(QVariantList{QStringLiteral("error: ") + q.lastError().text()});
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    // System-scope native settings under the lower-cased program name; on platforms where native
    // settings are files, init and the unavailable-registry test redirect where they are stored.
    static QSettings registryKey() {
        return QSettings(QSettings::NativeFormat, QSettings::SystemScope,
                         QStringLiteral("Quobrantile"), kProgramName.toLower());
    }

private slots:
    void init();
    void cleanup();

    void traceLine_data();
    void traceLine();
    void traceRotation_data();
    void traceRotation();
    void traceRenderings_data();
    void traceRenderings();

    void textLogLines_data();
    void textLogLines();
    void textLogRotation_data();
    void textLogRotation();
    void textLogMissingFolder();

    void sessionRow_data();
    void sessionRow();
    void sessionRowsFromTwoThreads();
    void sessionExWithoutDatabase();
    void sessionDatabaseFailure_data();
    void sessionDatabaseFailure();

    void maskConnectionString_data();
    void maskConnectionString();
    void parseConnectionString_data();
    void parseConnectionString();

    void initRmsConst_data();
    void initRmsConst();
    void initRmsConstRegistryUnavailable();
};

// Each case gets a fresh scratch folder, with the program file, an empty connection string and a
// reset session-log database, so the session log starts in its file form and no case sees
// another's files.
void Tst_logs::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = file(kProgramName);
    // Logs are placed next to this program file, which is what puts them in the scratch folder.
    SetProgramFile(m_program);
    SetConnectionString(QString());
    ResetSessionLogDatabase();
    // The machine-wide registry stand-in goes to the scratch folder, never /etc.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       file(QStringLiteral("registry")));
}

void Tst_logs::cleanup() {
    // State is undone before the folder is deleted, so the program file no longer points into a
    // removed folder.
    ResetSessionLogDatabase();
    SetConnectionString(QString());
    SetProgramFile(QString());
    // Destroying the QTemporaryDir removes the scratch folder and everything the case wrote.
    m_dir.reset();
}

// ---------------------------------------------------------------------------
// Debug trace file

void Tst_logs::traceLine_data() {
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("maxLevel");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("tail"); // the line after its time stamp
    QTest::addColumn<bool>("written");

    // Expected tail: " (AppName)" when a name is set, then the separator repeated level + 1 times,
    // then the text. Level 2 with "|" gives "|||hello", and a negative level gives no separator. A
    // line is filed when level <= MaxLevel; the last row shows the default MaxLevel lets level 0
    // through but not level 1.
    QTest::newRow("level 0, no app name") << ""
                                          << "\t" << 0 << 0 << "\thello" << true;
    QTest::newRow("app name") << "Tarv"
                              << "\t" << 0 << 0 << " (Tarv)\thello" << true;
    QTest::newRow("level 2") << ""
                             << "|" << 4 << 2 << "|||hello" << true;
    QTest::newRow("multi-char separator") << ""
                                          << "->" << 4 << 1 << "->->hello" << true;
    QTest::newRow("negative level: no separator") << "App"
                                                  << "\t" << 0 << -1 << " (App)hello" << true;
    QTest::newRow("empty separator") << ""
                                     << "" << 4 << 3 << "hello" << true;
    QTest::newRow("level equal to MaxLevel") << ""
                                             << "\t" << 4 << 4 << "\t\t\t\t\thello" << true;
    QTest::newRow("level above MaxLevel") << ""
                                          << "\t" << 4 << 5 << "\t\t\t\t\t\thello" << false;
    QTest::newRow("level 1 with default MaxLevel") << "A"
                                                   << "\t" << 0 << 1 << " (A)\t\thello" << false;
}

void Tst_logs::traceLine() {
    QFETCH(QString, appName);
    QFETCH(QString, separator);
    QFETCH(int, maxLevel);
    QFETCH(int, level);
    QFETCH(QString, tail);
    QFETCH(bool, written);

    // No LogFile is set, so the line is expected in the default "trace.log" inside Path.
    TZuzTrace trace;
    trace.Path = folder();
    trace.AppName = appName;
    trace.LevelSeparator = separator;
    if (maxLevel != 0) // rows with 0 rely on the default
        trace.MaxLevel = maxLevel;
    QList<TraceEventRecord> events;
    // Both callbacks append to the same list, so the order in which they fire is checked along
    // with their arguments.
    trace.OnBasicTrace = [&events](TZuzTrace* sender, const QString& text, int lvl) {
        events.append({QStringLiteral("basic"), sender, text, lvl});
    };
    trace.OnTrace = [&events](TZuzTrace* sender, const QString& text, int lvl) {
        events.append({QStringLiteral("full"), sender, text, lvl});
    };

    // Only the lower bound is cut to the second; `to` keeps its milliseconds, so a stamp taken in
    // the same second as `to` still passes.
    const QDateTime from = nowToTheSecond();
    trace.Add(QStringLiteral("hello"), level);
    const QDateTime to = QDateTime::currentDateTime();

    // The bare text first, then the complete line, whether or not it is filed.
    QCOMPARE(events.size(), 2);
    // The full line is the 19-character month-first stamp followed by the tail from the row.
    const QString full = events.at(1).text;
    QVERIFY2(stampedBetween(full.left(19), kTraceStamp, from, to), qPrintable(full));
    QCOMPARE(full.mid(19), tail);
    const QList<TraceEventRecord> expected{
        {QStringLiteral("basic"), &trace, QStringLiteral("hello"), level},
        {QStringLiteral("full"), &trace, full, level}};
    QCOMPARE(events, expected);

    const QString log = file(QStringLiteral("trace.log"));
    // A filed line makes the file hold exactly that line plus a newline; an unfiled line must not
    // even create the file.
    if (written)
        QCOMPARE(QString::fromUtf8(readAll(log)), full + u'\n');
    else
        QVERIFY(!QFile::exists(log));
}

// The rows expect rotation only once the existing size exceeds MaxSizeFile in whole KB: with
// MaxSizeFile 2, 3071 bytes (2 KB after division by 1024) stays, while 3072 bytes (3 KB) rotates.
// MaxSizeFile 0 never rotates, and a line that is not filed never triggers rotation.
void Tst_logs::traceRotation_data() {
    QTest::addColumn<int>("maxSizeFile");
    QTest::addColumn<qint64>("existingSize"); // -1: no log yet
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("rotated");

    QTest::newRow("no log yet") << 2 << qint64(-1) << 0 << false;
    QTest::newRow("exactly MaxSizeFile KB") << 2 << qint64(2048) << 0 << false;
    QTest::newRow("last byte of the same KB") << 2 << qint64(3071) << 0 << false;
    QTest::newRow("one whole KB more") << 2 << qint64(3072) << 0 << true;
    QTest::newRow("10 MB exactly") << 10240 << qint64(10485760) << 0 << false;
    QTest::newRow("10 MB + 1023 bytes") << 10240 << qint64(10485760 + 1023) << 0 << false;
    QTest::newRow("10 MB + 1 KB") << 10240 << qint64(10485760 + 1024) << 0 << true;
    QTest::newRow("MaxSizeFile 0 never rotates") << 0 << qint64(10485760 + 1024) << 0 << false;
    QTest::newRow("line not filed: no rotation") << 2 << qint64(3072) << 1 << false;
}

void Tst_logs::traceRotation() {
    QFETCH(int, maxSizeFile);
    QFETCH(qint64, existingSize);
    QFETCH(int, level);
    QFETCH(bool, rotated);

    // The client's own names.
    const QString log = file(QStringLiteral("Trace.log"));
    const QString bak = file(QStringLiteral("Trace.bak"));
    if (existingSize >= 0)
        QVERIFY(makeSizedLog(log, existingSize));
    // A backup is always present, so rotation shows up as this content being replaced.
    QVERIFY(writeFile(bak, kOlderBackup.toUtf8()));

    TZuzTrace trace;
    trace.Path = folder();
    trace.LogFile = QStringLiteral("Trace.log");
    trace.BakFile = QStringLiteral("Trace.bak");
    trace.MaxSizeFile = maxSizeFile;
    QString full;
    trace.OnTrace = [&full](TZuzTrace*, const QString& text, int) {
        full = text;
    };
    trace.Add(QStringLiteral("new line"), level);
    const QByteArray line = (full + u'\n').toUtf8();

    // Same filing rule as in traceLine, read from the object so the default MaxLevel is used.
    const bool filed = level <= trace.MaxLevel;
    // On rotation the old log becomes the backup unchanged (same size, same head line), and the
    // new log holds only the new line.
    if (rotated) {
        QCOMPARE(QFileInfo(bak).size(), existingSize);
        QCOMPARE(readHead(bak, kOldHead.size()), kOldHead.toUtf8());
        QCOMPARE(readAll(log), line);
    } else {
        // Without rotation the backup is untouched and the log grows by exactly one line, or by
        // nothing when the line is not filed.
        QCOMPARE(readAll(bak), kOlderBackup.toUtf8());
        // Turns the -1 "no log yet" marker into a starting size of 0.
        const qint64 before = qMax<qint64>(0, existingSize);
        QCOMPARE(QFileInfo(log).size(), before + (filed ? line.size() : 0));
        if (existingSize >= 0)
            QCOMPARE(readHead(log, kOldHead.size()), kOldHead.toUtf8());
        if (filed)
            QCOMPARE(readTail(log, line.size()), line);
    }
}

void Tst_logs::traceRenderings_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("visible");

    const QChar cur(164); // stands for a control character
    // Expected renderings: code gives "[number,char]" per character, dec gives all numbers in one
    // bracket separated by commas, and visible gives the text in brackets; characters below 32
    // appear as `cur` in code and visible.
    QTest::newRow("empty") << ""
                           << ""
                           << "[]"
                           << "[]";
    QTest::newRow("plain") << "Ab"
                           << "[65,A][98,b]"
                           << "[65,98]"
                           << "[Ab]";
    QTest::newRow("tab and CR LF") << "a\tb\r\n"
                                   << QStringLiteral("[97,a][9,%1][98,b][13,%1][10,%1]").arg(cur)
                                   << "[97,9,98,13,10]" << QStringLiteral("[a%1b%1%1]").arg(cur);
    // Boundary row: 31 is the last value replaced, and space (32) is kept as it is.
    QTest::newRow("31 is replaced, 32 is not")
        << QStringLiteral("\x1F ") << QStringLiteral("[31,%1][32, ]").arg(cur) << "[31,32]"
        << QStringLiteral("[%1 ]").arg(cur);
    // Only the low byte of each character's value is shown: é is 0xE9 = 233, and € is 0x20AC,
    // whose low byte is 0xAC = 172.
    QTest::newRow("low byte of wide characters")
        << QStringLiteral("é€") << QStringLiteral("[233,é][172,€]") << "[233,172]"
        << QStringLiteral("[é€]");
}

void Tst_logs::traceRenderings() {
    QFETCH(QString, input);
    QFETCH(QString, code);
    QFETCH(QString, dec);
    QFETCH(QString, visible);

    // The three renderings are static, so no trace object is needed.
    QCOMPARE(TZuzTrace::sConvCharToCode(input), code);
    QCOMPARE(TZuzTrace::sConvCharToDec(input), dec);
    QCOMPARE(TZuzTrace::sConvCharToVisibleCar(input), visible);
}

// ---------------------------------------------------------------------------
// Start-up log and the file form of the session log

void Tst_logs::textLogLines_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("VORPEL.LOG") << "startup";
    QTest::newRow("session .LOG") << "session";
}

void Tst_logs::textLogLines() {
    QFETCH(QString, kind);
    // 4096 KB is far above what two lines take, so no rotation interferes.
    const TextLog log = textLog(kind, 4096);
    // The other kind's file must stay absent, which shows each function writes only its own log.
    const TextLog other =
        textLog(kind == u"startup" ? QStringLiteral("session") : QStringLiteral("startup"), 4096);

    const QDateTime from = nowToTheSecond();
    log.write(QStringLiteral("u_rms_const Initialization OK"));
    // Quotes, a semicolon and brackets must come back verbatim after the prefix.
    log.write(QStringLiteral("Erreur ; \"quoted\" [x]"));
    const QDateTime to = QDateTime::currentDateTime();

    const QStringList expected{QStringLiteral("u_rms_const Initialization OK"),
                               QStringLiteral("Erreur ; \"quoted\" [x]")};
    QCOMPARE(logTexts(log.file, from, to), expected);
    // A write below the size limit never creates a backup.
    QVERIFY(!QFile::exists(log.backup));
    QVERIFY(!QFile::exists(other.file));
}

void Tst_logs::textLogRotation_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("maxKB"); // start-up log only; the session log always uses 4096
    QTest::addColumn<qint64>("existingSize");
    QTest::addColumn<bool>("rotated");

    // Same whole-KB rule as the trace file: for the start-up log with maxKB 2, 3071 bytes stays
    // and 3072 rotates. The session log is fixed at 4096 KB, so 4096 KB + 1023 bytes stays and
    // 4097 KB rotates; its maxKB of 0 is never used.
    QTest::newRow("startup: no log yet") << "startup" << 2 << qint64(-1) << false;
    QTest::newRow("startup: exactly maxKB") << "startup" << 2 << qint64(2048) << false;
    QTest::newRow("startup: last byte of the same KB") << "startup" << 2 << qint64(3071) << false;
    QTest::newRow("startup: one whole KB more") << "startup" << 2 << qint64(3072) << true;
    QTest::newRow("startup: 4097 KB at 4096") << "startup" << 4096 << qint64(4097 * 1024) << true;
    QTest::newRow("session: no log yet") << "session" << 0 << qint64(-1) << false;
    QTest::newRow("session: 4096 KB + 1023 bytes")
        << "session" << 0 << qint64(4096 * 1024 + 1023) << false;
    QTest::newRow("session: 4097 KB") << "session" << 0 << qint64(4097 * 1024) << true;
}

void Tst_logs::textLogRotation() {
    QFETCH(QString, kind);
    QFETCH(int, maxKB);
    QFETCH(qint64, existingSize);
    QFETCH(bool, rotated);

    const TextLog log = textLog(kind, maxKB);
    if (existingSize >= 0)
        QVERIFY(makeSizedLog(log.file, existingSize));
    // A backup is always present, so rotation shows up as this content being replaced.
    QVERIFY(writeFile(log.backup, kOlderBackup.toUtf8()));

    const QDateTime from = nowToTheSecond();
    log.write(QStringLiteral("new text"));
    const QDateTime to = QDateTime::currentDateTime();
    // The last bytes of the appended line (end of the prefix bracket, text and newline), which can
    // be checked without knowing the stamp.
    const QByteArray end = QByteArrayLiteral("]new text\n");

    // On rotation the old log becomes the backup unchanged, and the new log holds only the new
    // line.
    if (rotated) {
        QCOMPARE(QFileInfo(log.backup).size(), existingSize);
        QCOMPARE(readHead(log.backup, kOldHead.size()), kOldHead.toUtf8());
        QCOMPARE(logTexts(log.file, from, to), QStringList{QStringLiteral("new text")});
    } else {
        QCOMPARE(readAll(log.backup), kOlderBackup.toUtf8());
        QCOMPARE(readTail(log.file, end.size()), end);
        // Without rotation the old content stays at the head and the new line is appended after
        // it.
        if (existingSize >= 0) {
            QVERIFY(QFileInfo(log.file).size() > existingSize);
            QCOMPARE(readHead(log.file, kOldHead.size()), kOldHead.toUtf8());
        }
    }
}

void Tst_logs::textLogMissingFolder() {
    const QString missing = file(QStringLiteral("absent"));
    // The program file sits in a folder that does not exist; neither log may create that folder.
    SetProgramFile(missing + u'/' + kProgramName);

    StartupLog(QStringLiteral("text"), 4096);
    SessionLog(0, 1, 2, QStringLiteral("text"));

    QVERIFY(!QFileInfo::exists(missing));
}

// ---------------------------------------------------------------------------
// Session error log in the database

void Tst_logs::sessionRow_data() {
    QTest::addColumn<bool>("ex"); // SessionLogEx instead of SessionLog
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("errorId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cut");

    // 300 characters, longer than either cut, so both limits are exercised.
    const QString longText = QStringLiteral("0123456789").repeated(30);
    // `cut` is the stored detail length: 250 for SessionLog and 255 for SessionLogEx.
    QTest::newRow("SessionLog") << false << 7 << 1 << 1001 << QStringLiteral("Échec de la requête")
                                << 250;
    QTest::newRow("SessionLog without user") << false << 0 << 3 << -5 << QStringLiteral("x") << 250;
    QTest::newRow("quotes and SQL stored verbatim")
        << false << 2 << 2 << 3
        << QStringLiteral("O'Brien \"x\"'); DROP TABLE TBS_LOG; -- :LOGUSERID ? %1 \\") << 250;
    QTest::newRow("SessionLog cuts the detail") << false << 1 << 1 << 1 << longText << 250;
    QTest::newRow("SessionLogEx") << true << 9 << 4 << 44 << QStringLiteral("l'erreur") << 255;
    QTest::newRow("SessionLogEx cuts the detail") << true << 1 << 1 << 1 << longText << 255;
}

void Tst_logs::sessionRow() {
    QFETCH(bool, ex);
    QFETCH(int, userId);
    QFETCH(int, type);
    QFETCH(int, errorId);
    QFETCH(QString, text);
    QFETCH(int, cut);

    const QString db = file(QStringLiteral("db.sqlite"));
    QVERIFY(createLogDatabase(db, true));
    // The Data Source entry points at the scratch database; a password entry is included as well.
    SetConnectionString(QStringLiteral("Provider=QSQLITE;Data Source=%1;Password=secret").arg(db));

    // `from` is not cut to the second here, so the stored LOGDATETIME must not be rounded below
    // this clock reading.
    const QDateTime from = QDateTime::currentDateTime();
    if (ex)
        SessionLogEx(userId, type, errorId, text);
    else
        SessionLog(userId, type, errorId, text);
    const QDateTime to = QDateTime::currentDateTime();

    // The detail is "[name-pid] " followed by the text, and the cut applies after the prefix is
    // added, so the prefix counts toward the limit: a 300-character text keeps only its first 250
    // or 255 characters including the prefix.
    const QString detail =
        (QStringLiteral("[%1-%2] ").arg(kProgramName).arg(QCoreApplication::applicationPid()) +
         text)
            .left(cut);
    const QList<QVariantList> rows =
        queryRows(db, QStringLiteral("SELECT LOGUSERID, LOGTYPE, LOGERRORID, LOGERRORDETAIL, "
                                     "LOGDATETIME FROM TBS_LOG"));
    QCOMPARE(rows.size(), 1);
    const QVariantList& row = rows.at(0);
    QCOMPARE(row.at(0).toInt(), userId);
    QCOMPARE(row.at(1).toInt(), type);
    QCOMPARE(row.at(2).toInt(), errorId);
    QCOMPARE(row.at(3).toString(), detail);
    const QDateTime stamp = row.at(4).toDateTime();
    QVERIFY2(stamp.isValid() && from <= stamp && stamp <= to, qPrintable(row.at(4).toString()));

    // With a database configured nothing goes to the files.
    QVERIFY(!QFile::exists(file(kProgramName + QStringLiteral(".LOG"))));
    QVERIFY(!QFile::exists(file(QStringLiteral("VORPEL.LOG"))));
}

// A worker (the mail sender) logs through a connection of its own: both
// rows are written, neither thread uses the other's connection.
void Tst_logs::sessionRowsFromTwoThreads() {
    const QString db = file(QStringLiteral("db.sqlite"));
    QVERIFY(createLogDatabase(db, true));
    SetConnectionString(QStringLiteral("Provider=QSQLITE;Data Source=%1").arg(db));
    SessionLog(1, 1, 1, QStringLiteral("interface"));
    // The worker logs and then resets the session-log database on its own thread, since a Qt SQL
    // connection may only be used in the thread that created it.
    QThread* worker = QThread::create([] {
        SessionLog(2, 1, 1, QStringLiteral("worker"));
        ResetSessionLogDatabase();
    });
    worker->start();
    // A bounded wait makes a hung worker fail the case instead of blocking the run.
    QVERIFY(worker->wait(10000));
    delete worker;
    const QList<QVariantList> rows =
        queryRows(db, QStringLiteral("SELECT LOGUSERID FROM TBS_LOG ORDER BY LOGUSERID"));
    QCOMPARE(rows.size(), 2);
    // Rows are ordered by user id, so the second row must be the worker's (user 2).
    QCOMPARE(rows.at(1).at(0).toInt(), 2);
}

void Tst_logs::sessionExWithoutDatabase() {
    // No connection string is set here, and unlike SessionLog, which falls back to the .LOG file,
    // SessionLogEx must leave the scratch folder completely empty.
    SessionLogEx(1, 2, 3, QStringLiteral("lost"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void Tst_logs::sessionDatabaseFailure_data() {
    QTest::addColumn<bool>("ex");
    QTest::addColumn<bool>("openable");

    // One pair of rows has a database without TBS_LOG; the other points into a missing folder,
    // where SQLite cannot create the file.
    QTest::newRow("SessionLog, no TBS_LOG table") << false << true;
    QTest::newRow("SessionLogEx, no TBS_LOG table") << true << true;
    QTest::newRow("SessionLog, database cannot open") << false << false;
    QTest::newRow("SessionLogEx, database cannot open") << true << false;
}

void Tst_logs::sessionDatabaseFailure() {
    QFETCH(bool, ex);
    QFETCH(bool, openable);

    const QString db =
        openable ? file(QStringLiteral("db.sqlite")) : file(QStringLiteral("absent/db.sqlite"));
    if (openable)
        QVERIFY(createLogDatabase(db, false));
    SetConnectionString(QStringLiteral("Provider=QSQLITE;Data Source=") + db);

    if (ex)
        SessionLogEx(1, 2, 3, QStringLiteral("lost"));
    else
        SessionLog(1, 2, 3, QStringLiteral("lost"));

    // The error is swallowed and does not fall back to a file.
    QVERIFY(!QFile::exists(file(kProgramName + QStringLiteral(".LOG"))));
    QVERIFY(!QFile::exists(file(QStringLiteral("VORPEL.LOG"))));
    // The failed open must not create the missing folder either.
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("absent"))));
}

// ---------------------------------------------------------------------------
// Connection strings

void Tst_logs::maskConnectionString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");

    // Each value whose key names a password (Password, pwd, Jet OLEDB:Database Password, in any
    // case) becomes five stars up to the next ';'. An '=' inside the value is masked with it,
    // spaces after the value are dropped, other items are kept as written, and a trailing ';'
    // stays.
    QTest::newRow("Password") << "Provider=QSQLITE;Data Source=a.db;Password=secret"
                              << "Provider=QSQLITE;Data Source=a.db;Password=*****";
    QTest::newRow("pwd in the middle") << "Driver=QPSQL;UID=sa;pwd=secret;Server=h"
                                       << "Driver=QPSQL;UID=sa;pwd=*****;Server=h";
    QTest::newRow("Jet database password") << "Provider=Microsoft.Jet.OLEDB.4.0;Data "
                                              "Source=c:\\x.mdb;Jet OLEDB:Database Password=secret"
                                           << "Provider=Microsoft.Jet.OLEDB.4.0;Data "
                                              "Source=c:\\x.mdb;Jet OLEDB:Database Password=*****";
    QTest::newRow("two passwords") << "Password=a;User ID=sa;Jet OLEDB:Database Password=b"
                                   << "Password=*****;User ID=sa;Jet OLEDB:Database Password=*****";
    QTest::newRow("equals sign in the password") << "Password=se=cret;User ID=sa"
                                                 << "Password=*****;User ID=sa";
    QTest::newRow("spaces kept around other items")
        << "User ID=sa; PASSWORD=secret ;Persist Security Info=False"
        << "User ID=sa; PASSWORD=*****;Persist Security Info=False";
    QTest::newRow("trailing separator") << "Data Source=a.db;Password=secret;"
                                        << "Data Source=a.db;Password=*****;";
    QTest::newRow("no password") << "Provider=QSQLITE;Data Source=/srv/rms.db;User ID=sa"
                                 << "Provider=QSQLITE;Data Source=/srv/rms.db;User ID=sa";
    QTest::newRow("empty") << ""
                           << "";
}

void Tst_logs::maskConnectionString() {
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(MaskConnectionString(text), masked);
}

void Tst_logs::parseConnectionString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // Keys are matched regardless of case and spaces, and a value runs from the first '=' to the
    // next ';', so "x=y" survives. The driver defaults to QSQLITE when Provider is missing or
    // unrecognised. The database, host, user and password each accept several spellings, and port
    // is 0 when absent.
    QTest::newRow("SQLite file") << "Provider=QSQLITE;Data Source=/tmp/x/db.sqlite;Password=secret"
                                 << "QSQLITE"
                                 << "/tmp/x/db.sqlite"
                                 << "" << 0 << ""
                                 << "secret";
    QTest::newRow("ODBC spelling")
        << "Driver=QPSQL;Server=db.local;Port=5432;Database=rms;UID=rmsuser;PWD=p@ss"
        << "QPSQL"
        << "rms"
        << "db.local" << 5432 << "rmsuser"
        << "p@ss";
    QTest::newRow("case and spaces") << " data source = base.db ; USER ID = sa ; password = x=y ;"
                                     << "QSQLITE"
                                     << "base.db"
                                     << "" << 0 << "sa"
                                     << "x=y";
    QTest::newRow("non-Qt provider keeps SQLite")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Data\\rms.mdb;"
           "Jet OLEDB:Database Password=pw"
        << "QSQLITE"
        << "C:\\Data\\rms.mdb"
        << "" << 0 << ""
        << "pw";
    QTest::newRow("Host, User, DBQ") << "Host=h;User=u;DBQ=f.db"
                                     << "QSQLITE"
                                     << "f.db"
                                     << "h" << 0 << "u"
                                     << "";
    QTest::newRow("empty") << ""
                           << "QSQLITE"
                           << ""
                           << "" << 0 << ""
                           << "";
}

void Tst_logs::parseConnectionString() {
    QFETCH(QString, text);
    QFETCH(QString, driver);
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);

    const ConnectionSettings cs = ParseConnectionString(text);
    QCOMPARE(cs.driver, driver);
    QCOMPARE(cs.database, database);
    QCOMPARE(cs.host, host);
    QCOMPARE(cs.port, port);
    QCOMPARE(cs.user, user);
    QCOMPARE(cs.password, password);
}

// ---------------------------------------------------------------------------
// Start-up of the shared constants

namespace {
// The ini and registry values differ, so each row can tell which source won; the masked forms are
// what the start-up log and LastTrace must show.
const QString kIniValue =
    QStringLiteral("Provider=QSQLITE;Data Source=/srv/rms/rms.sqlite;Password=secret");
const QString kIniMasked =
    QStringLiteral("Provider=QSQLITE;Data Source=/srv/rms/rms.sqlite;Password=*****");
const QString kRegValue = QStringLiteral("Driver=QPSQL;Server=dbhost;UID=rms;PWD=regsecret");
const QString kRegMasked = QStringLiteral("Driver=QPSQL;Server=dbhost;UID=rms;PWD=*****");
// Marker row value: instead of writing a file, the test makes a directory at the ini path so
// reading it fails.
const QString kUnreadable = QStringLiteral("<directory>");
} // namespace

void Tst_logs::initRmsConst_data() {
    QTest::addColumn<QString>("ini");      // null: no ini file
    QTest::addColumn<QString>("registry"); // null: no registry value
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("masked");
    QTest::addColumn<bool>("readFailure");

    const QString none;
    // The ini's [Database] ConnectionString wins when it is non-empty; an empty value, a missing
    // key, a missing file or an unreadable file falls back to the registry, and with neither the
    // result is empty. Only the unreadable case adds a read-failure line.
    QTest::newRow("ini value wins") << "[Database]\nConnectionString=" + kIniValue + "\n"
                                    << kRegValue << kIniValue << kIniMasked << false;
    QTest::newRow("ini value among other sections")
        << "[Options]\nDebug=1\n[Database]\nConnectionString=" + kIniValue + "\n[GUI]\nLang=FR\n"
        << none << kIniValue << kIniMasked << false;
    QTest::newRow("empty ini value: registry") << "[Database]\nConnectionString=\n"
                                               << kRegValue << kRegValue << kRegMasked << false;
    QTest::newRow("ini without the key: registry") << "[Options]\nDebug=0\n"
                                                   << kRegValue << kRegValue << kRegMasked << false;
    QTest::newRow("no ini: registry") << none << kRegValue << kRegValue << kRegMasked << false;
    QTest::newRow("unreadable ini: registry")
        << kUnreadable << kRegValue << kRegValue << kRegMasked << true;
    QTest::newRow("nowhere") << none << none << ""
                             << "" << false;
    QTest::newRow("no password") << "[Database]\nConnectionString=Data Source=/srv/rms.db\n"
                                 << none << "Data Source=/srv/rms.db"
                                 << "Data Source=/srv/rms.db" << false;
}

void Tst_logs::initRmsConst() {
    QFETCH(QString, ini);
    QFETCH(QString, registry);
    QFETCH(QString, expected);
    QFETCH(QString, masked);
    QFETCH(bool, readFailure);

    const QString iniFile = file(kProgramName + QStringLiteral(".ini"));
    // mkpath creates a directory where the ini file should be, which makes it unreadable as a
    // file.
    if (ini == kUnreadable)
        QVERIFY(QDir().mkpath(iniFile));
    else if (!ini.isNull())
        QVERIFY(writeFile(iniFile, ini.toUtf8()));
    if (!registry.isNull()) {
        // The value is synced and its status checked, so it is on disk before InitRmsConst reads
        // it.
        QSettings key = registryKey();
        key.setValue(QStringLiteral("ConnectionString"), registry);
        key.sync();
        QCOMPARE(key.status(), QSettings::NoError);
    }

    const QDateTime from = nowToTheSecond();
    InitRmsConst();
    const QDateTime to = QDateTime::currentDateTime();

    // The chosen value is kept unmasked; masking is only expected in what is logged.
    QCOMPARE(ConnectionString(), expected);

    QStringList expectedTexts;
    if (readFailure)
        expectedTexts << QStringLiteral("Echec de lecture fichier INI");
    // The start-up log must hold, in order, the optional read-failure line, the masked connection
    // string and the success line.
    expectedTexts << QStringLiteral("Connectionstring=") + masked
                  << QStringLiteral("u_rms_const Initialization OK");
    const QString startupLog = file(QStringLiteral("VORPEL.LOG"));
    QCOMPARE(logTexts(startupLog, from, to), expectedTexts);
    // "secret" is also a substring of the registry password "regsecret", so this check covers both
    // sources.
    QVERIFY(!readAll(startupLog).contains("secret"));

    QSettings key = registryKey();
    const QString lastTrace = key.value(QStringLiteral("LastTrace")).toString();
    // LastTrace must end with the masked string and have something before " Connection=".
    QVERIFY2(lastTrace.endsWith(QStringLiteral(" Connection=") + masked), qPrintable(lastTrace));
    QVERIFY2(!lastTrace.startsWith(QStringLiteral(" Connection=")), qPrintable(lastTrace));
    QVERIFY(!lastTrace.contains(QStringLiteral("secret")));
    // The registry connection string is only read.
    QCOMPARE(key.value(QStringLiteral("ConnectionString")).toString(), registry);
}

void Tst_logs::initRmsConstRegistryUnavailable() {
    // The registry key cannot be opened for writing (its folder cannot be
    // made): the write is skipped and start-up goes on.
    const QString blocker = file(QStringLiteral("blocker"));
    // A plain file at the place where the settings folder would have to be created, so the path
    // under it can never become a folder.
    QVERIFY(writeFile(blocker, "not a folder"));
    // Replaces the path set in init for this case only; init sets it again for the next case.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                       blocker + QStringLiteral("/registry"));
    QVERIFY(writeFile(file(kProgramName + QStringLiteral(".ini")),
                      ("[Database]\nConnectionString=" + kIniValue + "\n").toUtf8()));

    const QDateTime from = nowToTheSecond();
    InitRmsConst();
    const QDateTime to = QDateTime::currentDateTime();

    // The connection string is still read from the ini file even though the registry write cannot
    // happen.
    QCOMPARE(ConnectionString(), kIniValue);
    const QStringList expected{QStringLiteral("Connectionstring=") + kIniMasked,
                               QStringLiteral("u_rms_const Initialization OK")};
    QCOMPARE(logTexts(file(QStringLiteral("VORPEL.LOG")), from, to), expected);
    // The failed settings write must leave the blocking file untouched.
    QCOMPARE(readAll(blocker), QByteArray("not a folder"));
}

// Runs the cases with a QCoreApplication and no GUI; the session-log detail uses its
// applicationPid.
QTEST_GUILESS_MAIN(Tst_logs)
#include "tst_logs.moc"
