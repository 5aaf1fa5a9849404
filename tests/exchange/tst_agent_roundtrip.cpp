// The client's heavy requests through the request agent, end to end: each
// GetMULTITHREAD operation of the data module writes its request file,
// starts a real vorpelthread from the program folder and reads the response
// the agent leaves there, against zaze-sim started on a loopback port with a
// fresh copy of the demo account. What the client gets must be what the
// backend answers the same question, as the response records carry it.
//
// Then what the exchange promises besides: the request and response files
// gone once a request is done, the password protected in the request file,
// an empty response and a journal item whenever the agent cannot answer, the
// wait ended when there is no agent, two requests waiting at once, and the
// agent run by hand on request files written here.

#include "client_install.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "json_diff.h"
#include "paths.h"
#include "sim_process.h"
#include "tdatetime.h"
#include "u_convert_data_type.h"
#include "core/globals.h"
#include "views/msgbox.h"
#include "u_password_protect.h"
#include "u_request_file.h"
#include "u_rms_json.h"
#include "u_rms_services.h"
#include "win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace tarv;

namespace {

constexpr double kSecond = 1.0 / 86400;
// Figures the backend computes up to "now" may move between two calls.
constexpr double kNowTolerance = 2 * kSecond;

double NowUtc() {
    return ToTDateTime(QDateTime::currentDateTimeUtc());
}
double TodayUtc() {
    return std::floor(NowUtc());
}

QString DriverKey(int number) {
    return QStringLiteral("transdelmas.%1").arg(number);
}

QStringList AllDrivers() {
    QStringList keys;
    for (int n = 1001; n <= 1030; ++n)
        keys.append(DriverKey(n));
    return keys;
}

QSet<int> DemoUnits() {
    QSet<int> ids;
    for (int id = 101; id <= 125; ++id)
        ids.insert(id);
    return ids;
}

// What differs between the records the client received and the backend's
// own answer as the response records carry it (strings cut to their slots,
// message texts decoded once more).
template <class D>
QStringList ExchangeDifferences(const std::vector<D>& direct, const std::vector<D>& received,
                                double tolerance = 0) {
    const std::vector<D> expected = DecodeResponse<D>(EncodeResponse(direct));
    if (expected.size() != received.size())
        return {QStringLiteral("%1 records received, the backend answers %2")
                    .arg(received.size())
                    .arg(expected.size())};
    QStringList out;
    for (size_t i = 0; i < expected.size(); ++i) {
        const QStringList d = DifferencesOf(ToJson(expected[i]), ToJson(received[i]), tolerance);
        if (!d.isEmpty())
            out.append(QStringLiteral("record %1: %2").arg(i).arg(d.join(QStringLiteral("; "))));
    }
    return out;
}

// The values of one element over records.
template <class D, class V> QSet<V> ValuesOf(const std::vector<D>& items, V D::*field) {
    QSet<V> out;
    for (const D& d : items)
        out.insert(d.*field);
    return out;
}

QStringList Sorted(const QSet<QString>& values) {
    QStringList l(values.begin(), values.end());
    l.sort();
    return l;
}

QString IdsText(const QSet<int>& ids) {
    QList<int> l(ids.begin(), ids.end());
    std::sort(l.begin(), l.end());
    QStringList out;
    for (int id : l)
        out.append(QString::number(id));
    return out.join(u',');
}

// The driver number of a driver key ("transdelmas.1005" -> "1005").
QString DriverNumberOf(const QString& key) {
    return key.mid(key.lastIndexOf(u'.') + 1);
}

// Processes whose program lies in `folder` (agents started from it).
QStringList ProcessesFrom(const QString& folder) {
    QStringList out;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray program = f.readAll().split('\0').value(0);
        if (!program.isEmpty() && QString::fromLocal8Bit(program).startsWith(folder))
            out.append(pid + u' ' + QString::fromLocal8Bit(program));
    }
    return out;
}

QStringList ExchangeFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// One operation of the data module, with what its result must be; answers
// what went wrong.
using TOperationCheck = std::function<QStringList(TdmData&)>;

} // namespace

Q_DECLARE_METATYPE(TOperationCheck)

class Tst_AgentRoundtrip : public QObject {
    Q_OBJECT

private:
    ClientInstall m_install; // client, agent, exchange folder, user's configuration
    QString m_agentProgram;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<TdmData> m_dm;
    QString m_password;
    QStringList& m_boxes = m_install.boxes();
    QList<QPair<QString, QString>> m_traces; // module, message
    bool m_manyMessagesStored = false;

    TdmData& Dm() { return *m_dm; }
    QString ProgramFolder() const { return m_install.programFolder(); }

    // The agent program, copied into the installation as the setup does.
    void installAgent(const QString& path) {
        QFile::remove(path);
        QVERIFY(QFile::copy(m_agentProgram, path));
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                                QFile::ReadOwner));
    }

    QStringList errorTraces() const {
        QStringList out;
        for (const auto& t : m_traces)
            if (t.second.startsWith(QLatin1String("Erreur")))
                out.append(t.first + QStringLiteral(": ") + t.second);
        return out;
    }

    // The simulator's store, read beside it.
    QSqlDatabase simulatorStore() {
        const QString name = QStringLiteral("zaze-sim-store");
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(m_sim->dataPath()).filePath(QStringLiteral("zaze-sim.sqlite")));
        if (!db.isOpen())
            db.open();
        return db;
    }

    int lastJournalId() {
        QSqlQuery q(simulatorStore());
        q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM journal"));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // The journal items after `afterId`, as "user|kind|descr".
    QStringList journalAfter(int afterId) {
        QStringList out;
        QSqlQuery q(simulatorStore());
        q.prepare(QStringLiteral("SELECT user, kind, descr FROM journal WHERE id > ? ORDER BY id"));
        q.addBindValue(afterId);
        q.exec();
        while (q.next())
            out.append(q.value(0).toString() + u'|' + q.value(1).toString() + u'|' +
                       q.value(2).toString());
        return out;
    }

    // Starts the agent on a request file as the client does and waits for it
    // to end; answers its exit code.
    int runAgentOn(const QString& requestPath) {
        QProcess agent;
        agent.setProgram(Dm().REQ_EXE);
        agent.setArguments({requestPath});
        agent.start();
        if (!agent.waitForStarted(10000) || !agent.waitForFinished(150000))
            return -1;
        return agent.exitStatus() == QProcess::NormalExit ? agent.exitCode() : -1;
    }

    QByteArray takeResponse(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray bytes = f.readAll();
        f.close();
        QFile::remove(path);
        return bytes;
    }

    // A request file as the client writes it, line by line.
    QByteArray requestText(int type, const QString& responsePath, const QStringList& params) {
        QStringList lines{
            QStringLiteral("[header]"),
            QStringLiteral("Datetime=") +
                QDateTime::currentDateTime().toString(QStringLiteral("yy:MM:dd hh:mm:ss:zzz")),
            QStringLiteral("Request=%1").arg(type),
            QStringLiteral("Response=") + responsePath,
            QStringLiteral("Account=") + Dm().Account->FsName,
            QStringLiteral("User=") + Dm().User.FsLogin,
            QStringLiteral("Password=") + ProtectPassword(m_password),
            QStringLiteral("Debug=0"),
            QStringLiteral("sBaseUrl=") + Dm().sBaseURL};
        for (int i = 1; i <= 6; ++i)
            lines.append(QStringLiteral("Param%1=").arg(i) + params.value(i - 1));
        return EncodeWin1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    // Messages of a test, stored as the messages tab sends them.
    bool storeMessages(const TRMSArrayOfMessages& messages) {
        return Dm().Services.InsertMessagesEx(messages) == 0;
    }

    TRMSMessageData messageOf(int unit, double date, const QString& text) {
        TRMSMessageData m;
        m.FdDate = date;
        m.FiUnitId = unit;
        m.FiUserId = Dm().Session.FUserId;
        m.FiStatusId = -1;
        m.FsMsg = text;
        m.FiReceived = -1;
        m.FiCommandId = 9;
        return m;
    }

private slots:
    void initTestCase() {
        m_agentProgram = qEnvironmentVariable("TARV_AGENT_PROGRAM");
        QVERIFY2(QFileInfo(m_agentProgram).isExecutable(), "TARV_AGENT_PROGRAM is not set");

        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));

        // The installation: the client's program file, its language file,
        // the agent beside it, the settings naming the backend, and the
        // user's configuration folder, which the agents started here inherit.
        QVERIFY2(m_install.create(m_sim->host()), qPrintable(m_install.error()));

        bDebugMode = false;
        bSoapAttachment = false;
        m_dm = std::make_unique<TdmData>();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
        QVERIFY(QFileInfo(Dm().REQ_OUT).isDir());
        QVERIFY(QFile::exists(Dm().REQ_REF));
        Dm().FOnTrace = [this](QObject*, const QString& module, const QString& message) {
            m_traces.append({module, message});
        };

        // Signed in through the backend's services, as the login tab will.
        Dm().sBaseURL = m_sim->baseUrl();
        Dm().Services.InitWebServices(Dm().sBaseURL);
        QCOMPARE(Dm().Services.Login(QStringLiteral("demo"), QStringLiteral("demo"), Dm().Session),
                 0);
        QCOMPARE(Dm().Services.GetUser(Dm().Session, Dm().Session.FUserId, Dm().User), 0);
        Dm().Account = Dm().Services.GetCurrentAccount(Dm().Session);
        QVERIFY(Dm().Account.has_value());
        QCOMPARE(Dm().User.FsLogin, QStringLiteral("demo"));
        m_password = Dm().User.FsPassword;
        QVERIFY(!m_password.isEmpty());
    }

    void cleanupTestCase() {
        m_dm.reset();
        SetMessageBoxHandler({});
        QSqlDatabase::removeDatabase(QStringLiteral("zaze-sim-store"));
        m_sim.reset();
    }

    void init() {
        m_traces.clear();
        QVERIFY2(ExchangeFiles(Dm().REQ_OUT).isEmpty(),
                 qPrintable(ExchangeFiles(Dm().REQ_OUT).join(u' ')));
    }

    // Every case leaves the installation as it found it.
    void cleanup() {
        if (!QFile::exists(Dm().REQ_EXE))
            installAgent(Dm().REQ_EXE);
        if (!QFile::exists(Dm().REQ_REF))
            QFile::copy(Dm().REQ_EXE, Dm().REQ_REF);
        Dm().bForceTermination = false;
        Dm().FiAgentWaitLimitMs = 120000;
        Dm().User.FsPassword = m_password;
        bSoapAttachment = false;
        // Let agents still running end before their files are removed.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesFrom(ProgramFolder()).isEmpty(), 30000);
        for (const QString& f : ExchangeFiles(Dm().REQ_OUT))
            QFile::remove(Dm().REQ_OUT + f);
    }

    // ---- Every operation, end to end -----------------------------------

    void operations_data() {
        QTest::addColumn<TOperationCheck>("check");
        const double now = NowUtc();
        const double today = TodayUtc();

        QTest::newRow("positions of the fleet") << TOperationCheck([](TdmData& dm) {
            const auto received = dm.GetMULTITHREADUnitsAndLastLocations();
            QStringList problems =
                ExchangeDifferences(dm.Services.GetUnitsAndLastLocations(dm.Session), received);
            const QSet<int> units = ValuesOf(received, &TRMSUnitLocationData::FiUnitID);
            if (units != DemoUnits())
                problems.append(QStringLiteral("units ") + IdsText(units));
            return problems;
        });
        QTest::newRow("maintenance of the fleet") << TOperationCheck([](TdmData& dm) {
            const auto received = dm.GetMULTITHREADEntretiens();
            QStringList problems =
                ExchangeDifferences(dm.Services.GetEntretiens(dm.Session), received);
            const QSet<int> units = ValuesOf(received, &TRMSUnitEntretienData::FiUnitId);
            if (units != DemoUnits() || received.size() != size_t(units.size()))
                problems.append(QStringLiteral("units ") + IdsText(units));
            return problems;
        });
        QTest::newRow("alerts of the last three days") << TOperationCheck([now](TdmData& dm) {
            const double from = now - 3;
            const double to = now + kSecond;
            const auto received = dm.GetMULTITHREADAlerts(from, to);
            QStringList problems = ExchangeDifferences(
                dm.Services.GetAlertsUnacqByDateEx(dm.Session, from, to), received);
            if (received.empty())
                problems.append(QStringLiteral("no alert"));
            for (const auto& a : received)
                if (a.FdtCreation < from || a.FdtCreation >= to)
                    problems.append(QStringLiteral("alert %1 out of the period").arg(a.FiAlertID));
            return problems;
        });
        QTest::newRow("planning board of three vehicles") << TOperationCheck([today](TdmData& dm) {
            const QString criteria =
                QStringLiteral(" (OPEUNITID IN (101,102,103)) AND (OPEBEGIN BETWEEN %1 AND "
                               "%2) ORDER BY OPEBEGIN DESC")
                    .arg(qint64(today))
                    .arg(qint64(today) + 1);
            const auto received = dm.GetMULTITHREADPlanning(criteria);
            QStringList problems = ExchangeDifferences(
                dm.Services.GetOperationsWithCriteriaEx(dm.Session, criteria), received);
            const QSet<int> units = ValuesOf(received, &TRMSOperationData::FUnittId);
            if (received.empty() || !QSet<int>{101, 102, 103}.contains(units))
                problems.append(QStringLiteral("vehicles ") + IdsText(units));
            return problems;
        });
        QTest::newRow("infractions of every driver over four weeks")
            << TOperationCheck([today](TdmData& dm) {
                   const double from = today - 28;
                   const double to = today;
                   const auto received = dm.GetMULTITHREADWorkingTimesAlerts(
                       dm.Account->FiID, AllDrivers().join(u';'), from, to);
                   QStringList problems = ExchangeDifferences(
                       dm.Services.TTWGetWorkingTimesAlerts(dm.Session, dm.Account->FiID,
                                                            AllDrivers(), from, to),
                       received, kNowTolerance);
                   QSet<QString> drivers;
                   for (const auto& a : received)
                       drivers.insert(DriverNumberOf(a.FsResCode));
                   for (const char* n : {"1005", "1018", "1024"})
                       if (!drivers.contains(QLatin1String(n)))
                           problems.append(QStringLiteral("no infraction of %1 among %2")
                                               .arg(QLatin1String(n), Sorted(drivers).join(u',')));
                   return problems;
               });
        QTest::newRow("activities of one driver") << TOperationCheck([today](TdmData& dm) {
            const QString driver = DriverKey(1001);
            const auto received =
                dm.GetMULTITHREADDetailWorkingTime(driver, QString(), today - 3, today);
            QStringList problems =
                ExchangeDifferences(dm.Services.DoTTWGetDetailWorkingTimeFromDrivers(
                                        dm.Session, driver, QString(), today - 3, today),
                                    received);
            const QSet<QString> drivers = ValuesOf(received, &TTTWWorkingTimes::FsDriverNo);
            if (drivers != QSet<QString>{driver})
                problems.append(QStringLiteral("drivers ") + Sorted(drivers).join(u','));
            return problems;
        });
        QTest::newRow("activities by driver-number pattern")
            << TOperationCheck([today](TdmData& dm) {
                   const QString pattern = QStringLiteral("transdelmas.100%");
                   const auto received =
                       dm.GetMULTITHREADDetailWorkingTime(QString(), pattern, today - 1, today);
                   QStringList problems =
                       ExchangeDifferences(dm.Services.DoTTWGetDetailWorkingTimeFromDrivers(
                                               dm.Session, QString(), pattern, today - 1, today),
                                           received);
                   const QSet<QString> drivers = ValuesOf(received, &TTTWWorkingTimes::FsDriverNo);
                   if (!drivers.contains(DriverKey(1001)) || !drivers.contains(DriverKey(1009)))
                       problems.append(QStringLiteral("drivers ") + Sorted(drivers).join(u','));
                   return problems;
               });

        std::vector<int> units;
        for (int id : DemoUnits())
            units.push_back(id);
        std::sort(units.begin(), units.end());
        QTest::newRow("newest messages of the fleet") << TOperationCheck([units, now](TdmData& dm) {
            const auto received =
                dm.GetMULTITHREADMessages(units, 5, {}, 0, now + kSecond, now - 2);
            return ExchangeDifferences(dm.Services.GetMessagesFromUnitsEx(
                                           dm.Session, units, now - 2, now + kSecond, 5, 0, {}),
                                       received);
        });
        QTest::newRow("messages of two vehicles by status") << TOperationCheck([now](TdmData& dm) {
            const std::vector<int> two{101, 104};
            const auto received =
                dm.GetMULTITHREADMessages(two, 100, {1, 2}, 0, now + kSecond, now - 2);
            QStringList problems =
                ExchangeDifferences(dm.Services.GetMessagesFromUnitsEx(
                                        dm.Session, two, now - 2, now + kSecond, 100, 0, {1, 2}),
                                    received);
            if (received.empty())
                problems.append(QStringLiteral("no message"));
            return problems;
        });
        QTest::newRow("messages changed since a date")
            << TOperationCheck([units, now](TdmData& dm) {
                   const double changed = now - 1;
                   const auto received =
                       dm.GetMULTITHREADMessages(units, 100, {}, changed, now + kSecond, now - 2);
                   return ExchangeDifferences(
                       dm.Services.GetMessagesFromUnitsEx(dm.Session, units, now - 2, now + kSecond,
                                                          100, changed, {}),
                       received);
               });
        // The backend holds message texts as the bytes of their UTF-8 form.
        QTest::newRow("message text in UTF-8") << TOperationCheck([this, now](TdmData& dm) {
            const QString text = QStringLiteral("Arrivée à Mâcon — quai n°4, 2 palettes");
            const double date = now - 50;
            if (!storeMessages({messageOf(125, date, DecodeWin1252(text.toUtf8()))}))
                return QStringList{QStringLiteral("message not stored")};
            QStringList problems;
            const auto received =
                dm.GetMULTITHREADMessages({125}, 100, {}, 0, date + kSecond, date - kSecond);
            if (received.size() != 1 || received.front().FsMsg != text)
                problems.append(QStringLiteral("texts received: ") +
                                Sorted(ValuesOf(received, &TRMSMessageData::FsMsg)).join(u'|'));
            return problems;
        });
    }

    // The client gets what the backend answers; the request and the
    // response are gone afterwards and no agent is left running.
    void operations() {
        QFETCH(TOperationCheck, check);
        const QStringList problems = check(Dm());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY2(errorTraces().isEmpty(), qPrintable(errorTraces().join(u'\n')));
        QVERIFY2(ExchangeFiles(Dm().REQ_OUT).isEmpty(),
                 qPrintable(ExchangeFiles(Dm().REQ_OUT).join(u' ')));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesFrom(ProgramFolder()).isEmpty(), 30000);
    }

    void workingTime_data() {
        QTest::addColumn<QStringList>("drivers");
        QTest::addColumn<double>("driverFrom"); // the drivers tab's period
        QTest::addColumn<double>("driverTo");
        QTest::addColumn<double>("day");        // 0: the drivers tab's period
        QTest::addColumn<QStringList>("asked"); // the drivers the backend must be asked for
        QTest::addColumn<double>("from");       // and the period
        QTest::addColumn<double>("to");
        const double today = TodayUtc();
        const QStringList some{DriverKey(1001), DriverKey(1005), DriverKey(1010), DriverKey(1018)};
        QTest::newRow("past week of four drivers")
            << some << today - 7 + 0.3 << today - 1 + 0.8 << 0.0 << some << today - 7 << today;
        QTest::newRow("one past day, list with empty pieces")
            << QStringList{QString(), QString(),       DriverKey(1001),
                           QString(), DriverKey(1002), QString()}
            << 0.0 << 0.0 << today - 2 + 0.6 << QStringList{DriverKey(1001), DriverKey(1002)}
            << today - 2 << today - 1;
        QTest::newRow("names with spaces around")
            << QStringList{QStringLiteral(" ") + DriverKey(1020), DriverKey(1024) + u' '}
            << today - 3 << today - 3 << 0.0 << QStringList{DriverKey(1020), DriverKey(1024)}
            << today - 3 << today - 2;
    }

    // The drivers' totals, as records (type 2) and as the backend's own
    // attachment (type 5): the same answer both ways, the one the backend
    // gives for exactly the drivers and the whole days asked.
    void workingTime() {
        QFETCH(QStringList, drivers);
        QFETCH(double, driverFrom);
        QFETCH(double, driverTo);
        QFETCH(double, day);
        QFETCH(QStringList, asked);
        QFETCH(double, from);
        QFETCH(double, to);
        Dm().FdtDriverFrom = driverFrom;
        Dm().FdtDriverTo = driverTo;

        bSoapAttachment = false;
        const TTTWArrayOfTotalWorkingTime records = Dm().GetMULTITHREADWorkingTime(drivers, day);
        bSoapAttachment = true;
        const TTTWArrayOfTotalWorkingTime attached = Dm().GetMULTITHREADWorkingTime(drivers, day);
        const TTTWArrayOfTotalWorkingTime direct =
            Dm().Services.TTWGetWorkingTimeFromDrivers(Dm().Session, from, to, asked);

        QStringList problems = ExchangeDifferences(direct, records, kNowTolerance);
        for (const QString& p : ExchangeDifferences(direct, attached, kNowTolerance))
            problems.append(QStringLiteral("attachment: ") + p);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(Sorted(ValuesOf(records, &TTWTotalWorkingTime::FsDriverNo)),
                 Sorted(QSet<QString>(asked.begin(), asked.end())));
        for (const auto& t : records)
            QVERIFY2(t.FiError == 0, qPrintable(t.FsDriverNo + u' ' + t.FsError));
        QVERIFY2(ExchangeFiles(Dm().REQ_OUT).isEmpty(),
                 qPrintable(ExchangeFiles(Dm().REQ_OUT).join(u' ')));

        // The waits are traced with their length, "daywt:ss:zzz".
        QStringList waits;
        for (const auto& t : m_traces)
            if (t.first == QLatin1String("daywt"))
                waits.append(t.second);
        QVERIFY(!waits.isEmpty());
        for (const QString& w : waits)
            QVERIFY2(
                QRegularExpression(QStringLiteral("^daywt:\\d\\d:\\d{3}$")).match(w).hasMatch(),
                qPrintable(w));
        QVERIFY2(errorTraces().isEmpty(), qPrintable(errorTraces().join(u'\n')));
    }

    // A second request started while the first is waiting (a refresh timer
    // firing during the wait): two agents at once, each answer read by its
    // own caller.
    void twoRequestsAtOnce() {
        const double day = TodayUtc() - 1;
        bool firstDone = false;
        bool secondStartedDuringFirst = false;
        TTTWArrayOfTotalWorkingTime second;
        QTimer::singleShot(0, this, [&] {
            secondStartedDuringFirst = !firstDone;
            second = Dm().GetMULTITHREADWorkingTime({DriverKey(1002)}, day);
        });
        const TTTWArrayOfTotalWorkingTime first =
            Dm().GetMULTITHREADWorkingTime({DriverKey(1001)}, day);
        firstDone = true;
        QVERIFY(secondStartedDuringFirst);

        const QStringList problems =
            ExchangeDifferences(Dm().Services.TTWGetWorkingTimeFromDrivers(
                                    Dm().Session, day, day + 1, {DriverKey(1001)}),
                                first, kNowTolerance) +
            ExchangeDifferences(Dm().Services.TTWGetWorkingTimeFromDrivers(
                                    Dm().Session, day, day + 1, {DriverKey(1002)}),
                                second, kNowTolerance);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(Sorted(ValuesOf(first, &TTWTotalWorkingTime::FsDriverNo)),
                 QStringList{DriverKey(1001)});
        QCOMPARE(Sorted(ValuesOf(second, &TTWTotalWorkingTime::FsDriverNo)),
                 QStringList{DriverKey(1002)});
        QVERIFY2(ExchangeFiles(Dm().REQ_OUT).isEmpty(),
                 qPrintable(ExchangeFiles(Dm().REQ_OUT).join(u' ')));
    }

    // ---- When no answer comes -------------------------------------------

    void agentMissing_data() {
        QTest::addColumn<int>("waitLimitMs");
        QTest::addColumn<int>("closeAfterMs"); // the client closing during the wait; 0: never
        QTest::newRow("wait limit reached") << 1500 << 0;
        QTest::newRow("client closing") << 120000 << 300;
    }

    // Without an agent (nor its backup) no response comes: the wait ends at
    // its limit, or as soon as the client closes, with an empty result; the
    // request stays for the clean-up at close.
    void agentMissing() {
        QFETCH(int, waitLimitMs);
        QFETCH(int, closeAfterMs);
        QVERIFY(QFile::remove(Dm().REQ_EXE));
        QVERIFY(QFile::remove(Dm().REQ_REF));
        Dm().FiAgentWaitLimitMs = waitLimitMs;
        if (closeAfterMs > 0)
            QTimer::singleShot(closeAfterMs, this, [this] { Dm().ForceTermination(); });

        QVERIFY(Dm().GetMULTITHREADEntretiens().empty());
        const QStringList left = ExchangeFiles(Dm().REQ_OUT);
        QCOMPARE(left.size(), 1);
        QVERIFY2(left.front().startsWith(QLatin1String("14_")) &&
                     left.front().endsWith(QLatin1String(".REQ")),
                 qPrintable(left.front()));
        QVERIFY2(ProcessesFrom(ProgramFolder()).isEmpty(),
                 qPrintable(ProcessesFrom(ProgramFolder()).join(u'\n')));
        QVERIFY2(errorTraces().isEmpty(), qPrintable(errorTraces().join(u'\n')));
    }

    // Signed out, nothing is asked of the agent.
    void nothingAskedWhenSignedOut() {
        const TRMSUserData user = Dm().User;
        const auto restore = qScopeGuard([&] { Dm().User = user; });
        Dm().User = TRMSUserData{};
        Dm().FiAgentWaitLimitMs = 1500;
        QVERIFY(Dm().GetMULTITHREADUnitsAndLastLocations().empty());
        QVERIFY(ExchangeFiles(Dm().REQ_OUT).isEmpty());
    }

    void emptyResponses_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("password");      // empty: the user's
        QTest::addColumn<QString>("journalUser");   // empty: the user's name
        QTest::addColumn<QStringList>("journaled"); // beginnings of the journal items expected
        const QString nothing = QStringLiteral("DoAction/Result NIL/Génération fichier vide");
        const QString today = QString::number(qint64(TodayUtc()));

        QTest::newRow("sign-in refused")
            << 1 << QStringList() << QStringLiteral("pas-le-bon") << QStringLiteral("usernil")
            << QStringList{QStringLiteral("Request type unknown 1"), nothing};
        QTest::newRow("type without an operation")
            << 11 << QStringList() << QString() << QStringLiteral("usernil")
            << QStringList{nothing};
        QTest::newRow("unknown type") << 99 << QStringList() << QString()
                                      << QStringLiteral("usernil") << QStringList{nothing};
        QTest::newRow("unit list that does not parse")
            << 10 << QStringList{QStringLiteral("101;cent deux"),
                                 today,
                                 today,
                                 QStringLiteral("10"),
                                 QStringLiteral("0"),
                                 QString()}
            << QString() << QString()
            << QStringList{QStringLiteral("Request type unknown 10"), nothing};
        QTest::newRow("date that does not parse")
            << 12 << QStringList{QStringLiteral("hier"), today} << QString() << QString()
            << QStringList{QStringLiteral("Request type unknown 12"), nothing};
    }

    // Whatever the agent cannot do ends in an empty response, so the client
    // stops waiting, and in the backend's journal.
    void emptyResponses() {
        QFETCH(int, type);
        QFETCH(QStringList, params);
        QFETCH(QString, password);
        QFETCH(QString, journalUser);
        QFETCH(QStringList, journaled);
        if (!password.isEmpty())
            Dm().User.FsPassword = password;
        if (journalUser.isEmpty())
            journalUser = Dm().User.FsName;
        const int lastId = lastJournalId();
        QVERIFY(lastId >= 0);

        const auto requestType = TTARVELRequestType(type);
        const QString name = NewRequestFileName(requestType, QDateTime::currentDateTime());
        const QString request = Dm().REQ_IN + name;
        const QString response = ResponsePathOf(Dm().REQ_OUT + name);
        QVERIFY(Dm().RunAgentRequest(requestType, request, response, params));
        QCOMPARE(QFileInfo(response).size(), 0);
        QVERIFY(!QFile::exists(request));

        const QStringList journal = journalAfter(lastId);
        for (const QString& descr : journaled) {
            const QString item = journalUser + QStringLiteral("|THREAD ERROR|") + descr;
            QVERIFY2(std::any_of(journal.begin(), journal.end(),
                                 [&](const QString& j) { return j.startsWith(item); }),
                     qPrintable(item + QStringLiteral(" not among:\n") + journal.join(u'\n')));
        }
    }

    // ---- The request file, and the agent run by hand ---------------------

    // The password is in the file only protected, with a key only its owner
    // can read; the agent, run as the same user, reads it back and signs in.
    void requestFileAsWritten() {
        const auto type = TTARVELRequestType::srtGetEntretien;
        const QString name = NewRequestFileName(type, QDateTime::currentDateTime());
        const QString request = Dm().REQ_IN + name;
        const QString response = ResponsePathOf(Dm().REQ_OUT + name);
        Dm().WriteRequestFile(type, request, response, {});

        QFile f(request);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = DecodeWin1252(f.readAll()).split(QStringLiteral("\r\n"));
        f.close();
        const auto value = [&](const QString& key) {
            for (const QString& l : lines)
                if (l.startsWith(key + u'='))
                    return l.mid(key.size() + 1);
            return QStringLiteral("(missing)");
        };
        QCOMPARE(value(QStringLiteral("Request")), QStringLiteral("14"));
        QCOMPARE(value(QStringLiteral("Response")), response);
        QCOMPARE(value(QStringLiteral("Account")), Dm().Account->FsName);
        QCOMPARE(value(QStringLiteral("User")), QStringLiteral("demo"));
        QCOMPARE(value(QStringLiteral("Debug")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("sBaseUrl")), Dm().sBaseURL);
        const QString password = value(QStringLiteral("Password"));
        QVERIFY(!password.isEmpty());
        QVERIFY(!password.contains(m_password));
        QVERIFY(!QByteArray::fromBase64(password.toLatin1()).contains(m_password.toLatin1()));

        const QFileInfo key(
            QDir(m_install.configFolder()).filePath(QStringLiteral("Quobrantile/request.key")));
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());

        QCOMPARE(runAgentOn(request), 0);
        QVERIFY(!QFile::exists(request));
        const QStringList problems =
            ExchangeDifferences(Dm().Services.GetEntretiens(Dm().Session),
                                DecodeResponse<TRMSUnitEntretienData>(takeResponse(response)));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void messagesMaximum_data() {
        QTest::addColumn<QString>("maximum"); // Param4 as written
        QTest::addColumn<int>("expected");    // the maximum the backend must be asked for
        QTest::newRow("empty") << QString() << 100;
        QTest::newRow("not a number") << QStringLiteral("cent") << 100;
        QTest::newRow("given") << QStringLiteral("7") << 7;
    }

    // A message request whose maximum is not a number asks for 100.
    void messagesMaximum() {
        QFETCH(QString, maximum);
        QFETCH(int, expected);
        // More messages than that on one vehicle, long ago.
        const double start = TodayUtc() - 40;
        if (!m_manyMessagesStored) {
            TRMSArrayOfMessages many;
            for (int i = 0; i < 130; ++i)
                many.push_back(
                    messageOf(124, start + i / 1440.0, QStringLiteral("Essai %1").arg(i)));
            QVERIFY(storeMessages(many));
            m_manyMessagesStored = true;
        }
        const double from = start - kSecond;
        const double to = start + 1;
        QVERIFY(Dm().Services.GetMessagesFromUnitsEx(Dm().Session, {124}, from, to, 1000, 0, {})
                    .size() > 100);

        const QString name =
            NewRequestFileName(TTARVELRequestType::srtGetMessages, QDateTime::currentDateTime());
        const QString request = Dm().REQ_IN + name;
        const QString response = ResponsePathOf(Dm().REQ_OUT + name);
        QFile f(request);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(requestText(10, response,
                            {QStringLiteral("124"), FormatRequestNumber(from),
                             FormatRequestNumber(to), maximum, QStringLiteral("0"), QString()}));
        f.close();

        QCOMPARE(runAgentOn(request), 0);
        QVERIFY(!QFile::exists(request));
        const QStringList problems = ExchangeDifferences(
            Dm().Services.GetMessagesFromUnitsEx(Dm().Session, {124}, from, to, expected, 0, {}),
            DecodeResponse<TRMSMessageData>(takeResponse(response)));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(Tst_AgentRoundtrip)
#include "tst_agent_roundtrip.moc"
