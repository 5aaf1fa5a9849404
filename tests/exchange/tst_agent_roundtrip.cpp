// The client's heavy requests through the request agent, end to end: each
// query the data module makes (data::QueryAgent with the data module's
// agent setup) writes its request file, starts a real vorpelthread from the
// program folder and reads the response the agent leaves there, against
// zaze-sim started on a loopback port with a fresh copy of the demo
// account. What the client gets must be what the backend answers the same
// question, as the response records carry it.
//
// Then what the exchange promises besides: the request and response files
// gone once a request is done, the password protected in the request file,
// an empty response and a journal item whenever the agent cannot answer, a
// failure with its reason whenever no response can come (no agent, an agent
// ending without one, an agent still waiting at the limit), a request
// dropped without a word when the client closes, two requests waiting at
// once, and the agent run by hand on request files written here.
//
// The client never waits for a request; this suite does, with event loops
// of its own, so each case reads as the steps it checks.

#include "client_install.h"
#include "core/globals.h"
#include "data/agent_request.h"
#include "data/alerts_store.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "json_diff.h"
#include "localtime.h"
#include "paths.h"
#include "silent_server.h"
#include "sim_process.h"
#include "tdatetime.h"
#include "u_convert_data_type.h"
#include "u_password_protect.h"
#include "u_request_file.h"
#include "u_rms_json.h"
#include "u_rms_services.h"
#include "views/msgbox.h"
#include "win1252.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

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

// One query through the agent as the client's stores make it (the data
// module's setup, the data module as receiver), its result kept for the
// test. A call dropped before its result came cancels its request.
template <class D> class TAgentCall {
public:
    using TResult = data::TCallResult<std::vector<D>>;

    TAgentCall(TdmData& dm, const data::TAgentQuery& query)
        : m_state(std::make_shared<TState>()), m_waitLimitMs(dm.FiAgentWaitLimitMs) {
        std::shared_ptr<TState> state = m_state;
        m_request = data::QueryAgent<D>(dm.AgentSetup(), query, &dm, [state](TResult r) {
            state->result = std::move(r);
            if (state->loop)
                state->loop->quit();
        });
    }
    ~TAgentCall() {
        if (m_request)
            m_request->Cancel();
    }
    TAgentCall(const TAgentCall&) = delete;
    TAgentCall& operator=(const TAgentCall&) = delete;

    bool Done() const { return m_state->result.has_value(); }

    // The result, once it came. The request has its own wait limit; a
    // result that still has not come well after it is a result too, so a
    // broken request fails the case instead of hanging the suite.
    TResult Wait() {
        if (!Done()) {
            QEventLoop loop;
            m_state->loop = &loop;
            QTimer::singleShot(m_waitLimitMs + 30000, &loop, &QEventLoop::quit);
            loop.exec();
            m_state->loop = nullptr;
        }
        if (!Done()) {
            TResult r;
            r.error = QStringLiteral("(no result, neither records nor failure)");
            return r;
        }
        return std::move(*m_state->result);
    }

private:
    struct TState {
        std::optional<TResult> result;
        QPointer<QEventLoop> loop;
    };
    std::shared_ptr<TState> m_state;
    int m_waitLimitMs;
    QPointer<data::TAgentRequest> m_request;
};

template <class D>
data::TCallResult<std::vector<D>> AgentWait(TdmData& dm, const data::TAgentQuery& query) {
    return TAgentCall<D>(dm, query).Wait();
}

// The records of a result; a failure goes among the problems.
template <class D>
std::vector<D> Received(data::TCallResult<std::vector<D>> r, QStringList& problems) {
    if (!r.ok()) {
        problems.append(QStringLiteral("no records: ") + r.error);
        return {};
    }
    return std::move(*r.value);
}

// The backend path of a loopback server that takes connections and never
// answers: an agent asking it anything waits until its own time-outs, far
// beyond this suite's limits.
QString SilentBaseUrl(const SilentServer& server) {
    return server.host() + QStringLiteral("/vorpel4brisalv7.exe/soap/");
}

// One operation of the client, with what its result must be compared with
// the backend's own answer (asked through `backend`); answers what went
// wrong.
using TOperationCheck = std::function<QStringList(TdmData&, TZazeServices&)>;

} // namespace

Q_DECLARE_METATYPE(TOperationCheck)

class Tst_AgentRoundtrip : public QObject {
    Q_OBJECT

private:
    ClientInstall m_install; // client, agent, exchange folder, user's configuration
    QString m_agentProgram;
    QString m_installedAgent; // the agent in the program folder (the data module's REQ_EXE)
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<TdmData> m_dm;
    // The backend asked directly for what the agent's answers must be; its
    // sign-in gives the data module its session.
    TZazeServices m_backend;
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

    // The agent's journal items ("THREAD ERROR") after `afterId`.
    QStringList threadErrorsAfter(int afterId) {
        QStringList out;
        for (const QString& item : journalAfter(afterId))
            if (item.section(u'|', 1, 1) == QLatin1String("THREAD ERROR"))
                out.append(item);
        return out;
    }

    // Starts the agent on a request file as the client does and waits for it
    // to end; answers its exit code.
    int runAgentOn(const QString& requestPath) {
        QProcess agent;
        agent.setProgram(m_installedAgent);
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
        return m_backend.InsertMessagesEx(messages) == 0;
    }

    // What one request came to at the exchange: the response file the
    // agent left, or why none came.
    struct TExchange {
        bool arrived = false;
        QString responsePath;
        QString reason;
    };

    // One request through the client's request object, waited for here; the
    // response file is left for the case to read.
    TExchange exchange(const data::TAgentQuery& query) {
        QPointer<data::TAgentRequest> request =
            new data::TAgentRequest(Dm().AgentSetup(), query, &Dm());
        TExchange out;
        bool done = false;
        QEventLoop loop;
        connect(request, &data::TAgentRequest::arrived, &loop, [&](const QString& path) {
            out.arrived = true;
            out.responsePath = path;
            done = true;
            loop.quit();
        });
        connect(request, &data::TAgentRequest::failed, &loop, [&](const QString& reason) {
            out.reason = reason;
            done = true;
            loop.quit();
        });
        QTimer::singleShot(Dm().FiAgentWaitLimitMs + 30000, &loop, &QEventLoop::quit);
        request->Start();
        if (!done)
            loop.exec();
        if (!done) {
            if (request)
                request->Cancel();
            out.reason = QStringLiteral("(no outcome, neither response nor failure)");
        }
        return out;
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
        m_dm = std::make_unique<TdmData>();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
        QVERIFY(QFileInfo(Dm().REQ_OUT).isDir());
        QVERIFY(QFile::exists(Dm().REQ_REF));
        m_installedAgent = Dm().REQ_EXE;
        QVERIFY(QFileInfo(m_installedAgent).isExecutable());
        Dm().FOnTrace = [this](QObject*, const QString& module, const QString& message) {
            m_traces.append({module, message});
        };

        // Signed in through the backend's services, as the sign-in does; the
        // data module gets the session, the user and the account it reads.
        Dm().sBaseURL = m_sim->baseUrl();
        m_backend.InitWebServices(Dm().sBaseURL);
        QCOMPARE(m_backend.Login(QStringLiteral("demo"), QStringLiteral("demo"), Dm().Session), 0);
        QCOMPARE(m_backend.GetUser(Dm().Session, Dm().Session.FUserId, Dm().User), 0);
        Dm().Account = m_backend.GetCurrentAccount(Dm().Session);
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
        Dm().REQ_EXE = m_installedAgent;
        Dm().sBaseURL = m_sim->baseUrl();
        if (!QFile::exists(Dm().REQ_EXE))
            installAgent(Dm().REQ_EXE);
        if (!QFile::exists(Dm().REQ_REF))
            QFile::copy(Dm().REQ_EXE, Dm().REQ_REF);
        // The refresh scheduler stays terminated after the closing case:
        // the other cases query the agent or a store directly.
        Dm().bForceTermination = false;
        Dm().FiAgentWaitLimitMs = 120000;
        Dm().User.FsPassword = m_password;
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

        QTest::newRow("positions of the fleet") << TOperationCheck([](TdmData& dm,
                                                                      TZazeServices& backend) {
            QStringList problems;
            const auto received = Received(
                AgentWait<TRMSUnitLocationData>(dm, data::UnitsAndLastLocationsQuery()), problems);
            problems += ExchangeDifferences(backend.GetUnitsAndLastLocations(dm.Session), received);
            const QSet<int> units = ValuesOf(received, &TRMSUnitLocationData::FiUnitID);
            if (units != DemoUnits())
                problems.append(QStringLiteral("units ") + IdsText(units));
            return problems;
        });
        QTest::newRow("maintenance of the fleet")
            << TOperationCheck([](TdmData& dm, TZazeServices& backend) {
                   QStringList problems;
                   const auto received = Received(
                       AgentWait<TRMSUnitEntretienData>(dm, data::EntretiensQuery()), problems);
                   problems += ExchangeDifferences(backend.GetEntretiens(dm.Session), received);
                   const QSet<int> units = ValuesOf(received, &TRMSUnitEntretienData::FiUnitId);
                   if (units != DemoUnits() || received.size() != size_t(units.size()))
                       problems.append(QStringLiteral("units ") + IdsText(units));
                   return problems;
               });
        QTest::newRow("alerts of the last three days")
            << TOperationCheck([now](TdmData& dm, TZazeServices& backend) {
                   const double from = now - 3;
                   const double to = now + kSecond;
                   QStringList problems;
                   const auto received = Received(
                       AgentWait<TRMSAlertData>(dm, data::AlertsQuery(from, to)), problems);
                   problems += ExchangeDifferences(
                       backend.GetAlertsUnacqByDateEx(dm.Session, from, to), received);
                   if (received.empty())
                       problems.append(QStringLiteral("no alert"));
                   for (const auto& a : received)
                       if (a.FdtCreation < from || a.FdtCreation >= to)
                           problems.append(
                               QStringLiteral("alert %1 out of the period").arg(a.FiAlertID));
                   return problems;
               });
        QTest::newRow("planning board of three vehicles")
            << TOperationCheck([today](TdmData& dm, TZazeServices& backend) {
                   const QString criteria =
                       QStringLiteral(" (OPEUNITID IN (101,102,103)) AND (OPEBEGIN BETWEEN %1 AND "
                                      "%2) ORDER BY OPEBEGIN DESC")
                           .arg(qint64(today))
                           .arg(qint64(today) + 1);
                   QStringList problems;
                   const auto received = Received(
                       AgentWait<TRMSOperationData>(dm, data::PlanningQuery(criteria)), problems);
                   problems += ExchangeDifferences(
                       backend.GetOperationsWithCriteriaEx(dm.Session, criteria), received);
                   const QSet<int> units = ValuesOf(received, &TRMSOperationData::FUnittId);
                   if (received.empty() || !QSet<int>{101, 102, 103}.contains(units))
                       problems.append(QStringLiteral("vehicles ") + IdsText(units));
                   return problems;
               });
        QTest::newRow("infractions of every driver over four weeks")
            << TOperationCheck([today](TdmData& dm, TZazeServices& backend) {
                   const double from = today - 28;
                   const double to = today;
                   QStringList problems;
                   const auto received =
                       Received(AgentWait<TTWWorkingTimesAlert>(
                                    dm, data::WorkingTimesAlertsQuery(
                                            dm.Account->FiID, AllDrivers().join(u';'), from, to)),
                                problems);
                   problems += ExchangeDifferences(
                       backend.TTWGetWorkingTimesAlerts(dm.Session, dm.Account->FiID, AllDrivers(),
                                                        from, to),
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
        QTest::newRow("activities of one driver")
            << TOperationCheck([today](TdmData& dm, TZazeServices& backend) {
                   const QString driver = DriverKey(1001);
                   QStringList problems;
                   const auto received = Received(
                       AgentWait<TTTWWorkingTimes>(
                           dm, data::DetailWorkingTimeQuery(driver, QString(), today - 3, today)),
                       problems);
                   problems +=
                       ExchangeDifferences(backend.DoTTWGetDetailWorkingTimeFromDrivers(
                                               dm.Session, driver, QString(), today - 3, today),
                                           received);
                   const QSet<QString> drivers = ValuesOf(received, &TTTWWorkingTimes::FsDriverNo);
                   if (drivers != QSet<QString>{driver})
                       problems.append(QStringLiteral("drivers ") + Sorted(drivers).join(u','));
                   return problems;
               });
        QTest::newRow("activities by driver-number pattern")
            << TOperationCheck([today](TdmData& dm, TZazeServices& backend) {
                   const QString pattern = QStringLiteral("transdelmas.100%");
                   QStringList problems;
                   const auto received = Received(
                       AgentWait<TTTWWorkingTimes>(
                           dm, data::DetailWorkingTimeQuery(QString(), pattern, today - 1, today)),
                       problems);
                   problems +=
                       ExchangeDifferences(backend.DoTTWGetDetailWorkingTimeFromDrivers(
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
        QTest::newRow("newest messages of the fleet") << TOperationCheck(
            [units, now](TdmData& dm, TZazeServices& backend) {
                QStringList problems;
                const auto received =
                    Received(AgentWait<TRMSMessageData>(
                                 dm, data::MessagesQuery(units, 5, {}, 0, now + kSecond, now - 2)),
                             problems);
                problems +=
                    ExchangeDifferences(backend.GetMessagesFromUnitsEx(dm.Session, units, now - 2,
                                                                       now + kSecond, 5, 0, {}),
                                        received);
                return problems;
            });
        QTest::newRow("messages of two vehicles by status")
            << TOperationCheck([now](TdmData& dm, TZazeServices& backend) {
                   const std::vector<int> two{101, 104};
                   QStringList problems;
                   const auto received = Received(
                       AgentWait<TRMSMessageData>(
                           dm, data::MessagesQuery(two, 100, {1, 2}, 0, now + kSecond, now - 2)),
                       problems);
                   problems += ExchangeDifferences(
                       backend.GetMessagesFromUnitsEx(dm.Session, two, now - 2, now + kSecond, 100,
                                                      0, {1, 2}),
                       received);
                   if (received.empty())
                       problems.append(QStringLiteral("no message"));
                   return problems;
               });
        QTest::newRow("messages changed since a date")
            << TOperationCheck([units, now](TdmData& dm, TZazeServices& backend) {
                   const double changed = now - 1;
                   QStringList problems;
                   const auto received = Received(
                       AgentWait<TRMSMessageData>(dm, data::MessagesQuery(units, 100, {}, changed,
                                                                          now + kSecond, now - 2)),
                       problems);
                   problems += ExchangeDifferences(
                       backend.GetMessagesFromUnitsEx(dm.Session, units, now - 2, now + kSecond,
                                                      100, changed, {}),
                       received);
                   return problems;
               });
        // The backend holds message texts as the bytes of their UTF-8 form.
        QTest::newRow("message text in UTF-8") << TOperationCheck(
            [this, now](TdmData& dm, TZazeServices&) {
                const QString text = QStringLiteral("Arrivée à Mâcon — quai n°4, 2 palettes");
                const double date = now - 50;
                if (!storeMessages({messageOf(125, date, DecodeWin1252(text.toUtf8()))}))
                    return QStringList{QStringLiteral("message not stored")};
                QStringList problems;
                const auto received = Received(
                    AgentWait<TRMSMessageData>(
                        dm, data::MessagesQuery({125}, 100, {}, 0, date + kSecond, date - kSecond)),
                    problems);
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
        const QStringList problems = check(Dm(), m_backend);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY2(errorTraces().isEmpty(), qPrintable(errorTraces().join(u'\n')));
        QVERIFY2(ExchangeFiles(Dm().REQ_OUT).isEmpty(),
                 qPrintable(ExchangeFiles(Dm().REQ_OUT).join(u' ')));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesFrom(ProgramFolder()).isEmpty(), 30000);
    }

    void workingTime_data() {
        QTest::addColumn<QStringList>("drivers");
        QTest::addColumn<double>("fromDay"); // the days asked, with their times of day
        QTest::addColumn<double>("toDay");
        QTest::addColumn<QStringList>("asked"); // the drivers the backend must be asked for
        QTest::addColumn<double>("from");       // and the period: local midnights
        QTest::addColumn<double>("to");         // in UTC
        const double today = TodayUtc();
        const auto utc = [](double day) {
            return LocalToUtc(day);
        };
        const QStringList some{DriverKey(1001), DriverKey(1005), DriverKey(1010), DriverKey(1018)};
        QTest::newRow("past week of four drivers")
            << some << today - 7 + 0.3 << today - 1 + 0.8 << some << utc(today - 7) << utc(today);
        QTest::newRow("one past day, list with empty pieces")
            << QStringList{QString(), QString(),       DriverKey(1001),
                           QString(), DriverKey(1002), QString()}
            << today - 2 + 0.6 << today - 2 + 0.6 << QStringList{DriverKey(1001), DriverKey(1002)}
            << utc(today - 2) << utc(today - 1);
        QTest::newRow("names with spaces around")
            << QStringList{QStringLiteral(" ") + DriverKey(1020), DriverKey(1024) + u' '}
            << today - 3 << today - 3 << QStringList{DriverKey(1020), DriverKey(1024)}
            << utc(today - 3) << utc(today - 2);
    }

    // The drivers' totals, as records (type 2) and as the backend's own
    // attachment (type 5): the same answer both ways, the one the backend
    // gives for exactly the drivers and the whole days asked.
    void workingTime() {
        QFETCH(QStringList, drivers);
        QFETCH(double, fromDay);
        QFETCH(double, toDay);
        QFETCH(QStringList, asked);
        QFETCH(double, from);
        QFETCH(double, to);

        const auto records = AgentWait<TTWTotalWorkingTime>(
            Dm(), data::WorkingTimeQuery(drivers, fromDay, toDay, false));
        QVERIFY2(records.ok(), qPrintable(records.error));
        const auto attached = AgentWait<TTWTotalWorkingTime>(
            Dm(), data::WorkingTimeQuery(drivers, fromDay, toDay, true));
        QVERIFY2(attached.ok(), qPrintable(attached.error));
        const TTTWArrayOfTotalWorkingTime direct =
            m_backend.TTWGetWorkingTimeFromDrivers(Dm().Session, from, to, asked);

        QStringList problems = ExchangeDifferences(direct, *records.value, kNowTolerance);
        for (const QString& p : ExchangeDifferences(direct, *attached.value, kNowTolerance))
            problems.append(QStringLiteral("attachment: ") + p);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(Sorted(ValuesOf(*records.value, &TTWTotalWorkingTime::FsDriverNo)),
                 Sorted(QSet<QString>(asked.begin(), asked.end())));
        for (const auto& t : *records.value)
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
    // firing during the wait): two agents at once, each answer delivered to
    // its own caller.
    void twoRequestsAtOnce() {
        const double day = TodayUtc() - 1;
        TAgentCall<TTWTotalWorkingTime> first(
            Dm(), data::WorkingTimeQuery({DriverKey(1001)}, day, day, false));
        std::unique_ptr<TAgentCall<TTWTotalWorkingTime>> second;
        bool secondStartedDuringFirst = false;
        QTimer::singleShot(0, this, [&] {
            secondStartedDuringFirst = !first.Done();
            second = std::make_unique<TAgentCall<TTWTotalWorkingTime>>(
                Dm(), data::WorkingTimeQuery({DriverKey(1002)}, day, day, false));
        });
        const auto firstResult = first.Wait();
        QVERIFY(second);
        QVERIFY(secondStartedDuringFirst);
        const auto secondResult = second->Wait();
        QVERIFY2(firstResult.ok(), qPrintable(firstResult.error));
        QVERIFY2(secondResult.ok(), qPrintable(secondResult.error));

        const QStringList problems =
            ExchangeDifferences(m_backend.TTWGetWorkingTimeFromDrivers(Dm().Session, day, day + 1,
                                                                       {DriverKey(1001)}),
                                *firstResult.value, kNowTolerance) +
            ExchangeDifferences(m_backend.TTWGetWorkingTimeFromDrivers(Dm().Session, day, day + 1,
                                                                       {DriverKey(1002)}),
                                *secondResult.value, kNowTolerance);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(Sorted(ValuesOf(*firstResult.value, &TTWTotalWorkingTime::FsDriverNo)),
                 QStringList{DriverKey(1001)});
        QCOMPARE(Sorted(ValuesOf(*secondResult.value, &TTWTotalWorkingTime::FsDriverNo)),
                 QStringList{DriverKey(1002)});
        QVERIFY2(ExchangeFiles(Dm().REQ_OUT).isEmpty(),
                 qPrintable(ExchangeFiles(Dm().REQ_OUT).join(u' ')));
    }

    // ---- When no answer comes -------------------------------------------

    // Without an agent (nor its backup) no response can come: the request
    // fails at once, with the reason traced, not at the wait limit; the
    // request stays for the clean-up at close.
    void agentMissing() {
        QVERIFY(QFile::remove(Dm().REQ_EXE));
        QVERIFY(QFile::remove(Dm().REQ_REF));

        const auto r = AgentWait<TRMSUnitEntretienData>(Dm(), data::EntretiensQuery());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("l'agent n'a pas pu être lancé")),
                 qPrintable(r.error));
        const QStringList left = ExchangeFiles(Dm().REQ_OUT);
        QCOMPARE(left.size(), 1);
        QVERIFY2(left.front().startsWith(QLatin1String("14_")) &&
                     left.front().endsWith(QLatin1String(".REQ")),
                 qPrintable(left.front()));
        QVERIFY2(ProcessesFrom(ProgramFolder()).isEmpty(),
                 qPrintable(ProcessesFrom(ProgramFolder()).join(u'\n')));
        QCOMPARE(errorTraces(),
                 QStringList{QStringLiteral("GetMULTITHREADEntretiens: Erreur: ") + r.error});
    }

    // An agent that ends at once without a response: the request fails as
    // soon as the agent is gone, not at the wait limit, and says so.
    void agentEndsWithoutAnswer() {
        const QString exitsAtOnce = QStandardPaths::findExecutable(QStringLiteral("true"));
        QVERIFY(!exitsAtOnce.isEmpty());
        Dm().REQ_EXE = exitsAtOnce;

        const auto r = AgentWait<TRMSUnitEntretienData>(Dm(), data::EntretiensQuery());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("l'agent s'est arrêté sans réponse")),
                 qPrintable(r.error));
        const QStringList left = ExchangeFiles(Dm().REQ_OUT);
        QCOMPARE(left.size(), 1);
        QVERIFY2(left.front().startsWith(QLatin1String("14_")) &&
                     left.front().endsWith(QLatin1String(".REQ")),
                 qPrintable(left.front()));
        QCOMPARE(errorTraces(),
                 QStringList{QStringLiteral("GetMULTITHREADEntretiens: Erreur: ") + r.error});
    }

    // An agent still waiting for a backend that never answers: the request
    // fails at the wait limit, and the agent is stopped, not left behind.
    void waitLimitReached() {
        SilentServer silent;
        QVERIFY(silent.isListening());
        Dm().sBaseURL = SilentBaseUrl(silent);
        Dm().FiAgentWaitLimitMs = 1000;

        const auto r = AgentWait<TRMSUnitEntretienData>(Dm(), data::EntretiensQuery());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("l'agent n'a pas répondu dans le délai")),
                 qPrintable(r.error));
        // Stopped by the client: the agent's own time-outs are far longer.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesFrom(ProgramFolder()).isEmpty(), 10000);
        QCOMPARE(errorTraces(),
                 QStringList{QStringLiteral("GetMULTITHREADEntretiens: Erreur: ") + r.error});
    }

    // The client closing while a refresh waits for the agent: the request is
    // dropped at once, the agent stopped, and nothing comes of it (no
    // result, no failure, no trace of an error).
    void clientClosing() {
        SilentServer silent;
        QVERIFY(silent.isListening());
        Dm().sBaseURL = SilentBaseUrl(silent);
        QSignalSpy settled(Dm().Alerts, &data::TStore::settled);

        Dm().TimerAlertTimer();
        QVERIFY(Dm().Alerts->IsLoading());
        QVERIFY(!Dm().bIsReadyForTermination());
        // The agent is running, waiting for the backend.
        QTRY_VERIFY_WITH_TIMEOUT(silent.connections() > 0, 30000);
        QVERIFY(!ProcessesFrom(ProgramFolder()).isEmpty());

        Dm().ForceTermination();
        QVERIFY(Dm().bForceTermination);
        QVERIFY(Dm().bIsReadyForTermination());
        QVERIFY(!Dm().Alerts->IsLoading());
        // Well before the wait limit (two minutes) and the agent's own
        // time-outs.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesFrom(ProgramFolder()).isEmpty(), 10000);
        QCOMPARE(settled.size(), 0);
        QVERIFY2(errorTraces().isEmpty(), qPrintable(errorTraces().join(u'\n')));
    }

    void nothingAskedWhenSignedOut_data() {
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("account");
        QTest::newRow("no user") << false << true;
        QTest::newRow("no account") << true << false;
        QTest::newRow("neither") << false << false;
    }

    // Unless both the account and the user are signed in, nothing is asked
    // of the agent: no request file, no agent, and the request fails saying
    // why, traced under the operation's name.
    void nothingAskedWhenSignedOut() {
        QFETCH(bool, user);
        QFETCH(bool, account);
        const TRMSUserData signedUser = Dm().User;
        const std::optional<TRMSAccountData> signedAccount = Dm().Account;
        const auto restore = qScopeGuard([&] {
            Dm().User = signedUser;
            Dm().Account = signedAccount;
        });
        if (!user)
            Dm().User = TRMSUserData{};
        if (!account)
            Dm().Account.reset();
        const auto r = AgentWait<TRMSUnitLocationData>(Dm(), data::UnitsAndLastLocationsQuery());
        QVERIFY(!r.ok());
        QCOMPARE(r.error, QStringLiteral("pas de session ouverte"));
        QVERIFY(ExchangeFiles(Dm().REQ_OUT).isEmpty());
        QVERIFY(ProcessesFrom(ProgramFolder()).isEmpty());
        QCOMPARE(errorTraces(), QStringList{QStringLiteral(
                                    "GetMULTITHREADUnitsAndLastLocations: Erreur: pas de session "
                                    "ouverte")});
    }

    // A request that cannot be written (its folder is a file) is not sent,
    // and the failure is traced under the operation's name.
    void requestNotWritten() {
        const QString exchange = Dm().REQ_OUT;
        const auto restore = qScopeGuard([&] { Dm().REQ_OUT = exchange; });
        Dm().REQ_OUT = m_installedAgent + QStringLiteral("/TEMP/");
        const auto r = AgentWait<TRMSUnitEntretienData>(Dm(), data::EntretiensQuery());
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("écriture de la demande impossible")),
                 qPrintable(r.error));
        QCOMPARE(errorTraces(),
                 QStringList{QStringLiteral("GetMULTITHREADEntretiens: Erreur: ") + r.error});
        QVERIFY(ExchangeFiles(exchange).isEmpty());
        QVERIFY(ProcessesFrom(ProgramFolder()).isEmpty());
    }

    void emptyResponses_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("password");      // empty: the user's
        QTest::addColumn<QString>("journalUser");   // empty: the user's name
        QTest::addColumn<QStringList>("journaled"); // the agent's journal items, in order
        const QString nothing = QStringLiteral("DoAction/Result NIL/Génération fichier vide");
        const QString today = QString::number(qint64(TodayUtc()));

        // The backend's fault, by its own message: the session the refused
        // sign-in left is not known.
        QTest::newRow("sign-in refused")
            << 1 << QStringList() << QStringLiteral("pas-le-bon") << QStringLiteral("usernil")
            << QStringList{QStringLiteral("Request type unknown 1Session invalide"), nothing};
        QTest::newRow("attachment answer without attachment")
            << 5 << QStringList{DriverKey(1001), today, today} << QStringLiteral("pas-le-bon")
            << QStringLiteral("usernil") << QStringList{nothing};
        QTest::newRow("no-planned planning, start that does not parse")
            << 18 << QStringList{QStringLiteral("3"), QStringLiteral("hier"), today} << QString()
            << QString()
            << QStringList{QStringLiteral("Request type unknown 18'hier' n'est pas un nombre"),
                           nothing};
        QTest::newRow("subcontractors' planning, end that does not parse")
            << 19 << QStringList{QStringLiteral("3"), today, QStringLiteral("demain")} << QString()
            << QString()
            << QStringList{QStringLiteral("Request type unknown 19'demain' n'est pas un nombre"),
                           nothing};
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
            << QStringList{
                   QStringLiteral("Request type unknown 10'cent deux' n'est pas un identifiant"),
                   nothing};
        QTest::newRow("date that does not parse")
            << 12 << QStringList{QStringLiteral("hier"), today} << QString() << QString()
            << QStringList{QStringLiteral("Request type unknown 12'hier' n'est pas un nombre"),
                           nothing};
    }

    // Whatever the agent cannot do ends in an empty response and its "no
    // result" exit, so the client stops waiting with a failure, and in the
    // backend's journal.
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

        const TExchange outcome =
            exchange({TTARVELRequestType(type), params, QStringLiteral("emptyResponses")});
        // The empty response comes with the agent's "no result" exit code:
        // the request fails rather than read as an empty list, and the
        // client removes the response. The request is gone too.
        QVERIFY(!outcome.arrived);
        QVERIFY2(outcome.reason.startsWith(QStringLiteral("le serveur n'a pas donné de résultat")),
                 qPrintable(outcome.reason));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesFrom(ProgramFolder()).isEmpty(), 30000);
        QCOMPARE(ExchangeFiles(Dm().REQ_OUT), QStringList());

        QStringList expected;
        for (const QString& descr : journaled)
            expected.append(journalUser + QStringLiteral("|THREAD ERROR|") + descr);
        QCOMPARE(threadErrorsAfter(lastId), expected);
    }

    void unusableRequestFiles_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("fault"); // the journal's reason; empty: no item
        QTest::addColumn<bool>("answered"); // an empty response is published

        QByteArray binary(64, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char(i * 37);
        QTest::newRow("empty") << QByteArray("") << ".REQ"
                               << "fichier vide" << true;
        QTest::newRow("binary") << binary << ".REQ"
                                << "fichier binaire" << true;
        QTest::newRow("no [header]")
            << QByteArray("[autre]\r\nRequest=14\r\nResponse=/tmp/ailleurs.REQ_REP\r\n") << ".REQ"
            << "pas de section [header]" << true;
        QTest::newRow("no Response key")
            << QByteArray("[header]\r\nRequest=14\r\nUser=demo\r\n") << ".REQ"
            << "pas de clé Response" << true;
        QTest::newRow("not named as a request") << QByteArray("") << ".txt"
                                                << "fichier vide" << false;
        // Another agent may have taken it: an empty answer could overtake
        // the real one.
        QTest::newRow("no file") << QByteArray() << ".REQ"
                                 << "" << false;
    }

    // A request file the agent cannot use still ends the client's wait: an
    // empty response at the path the exchange names after the request, and
    // the journal says why (no sign-in: nothing in the file is trusted).
    void unusableRequestFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, extension);
        QFETCH(QString, fault);
        QFETCH(bool, answered);
        QString name =
            NewRequestFileName(TTARVELRequestType::srtGetEntretien, QDateTime::currentDateTime());
        name.replace(QLatin1String(".REQ"), extension);
        const QString request = Dm().REQ_IN + name;
        const QString response = ResponsePathOf(request);
        if (!content.isNull()) {
            QFile f(request);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
        }
        const int lastId = lastJournalId();
        QVERIFY(lastId >= 0);

        QCOMPARE(runAgentOn(request), answered ? kAgentExitNoResult : 1);
        QCOMPARE(QFileInfo::exists(response), answered);
        if (answered) {
            QCOMPARE(QFileInfo(response).size(), 0);
            QVERIFY(!QFile::exists(request));
            QCOMPARE(ExchangeFiles(Dm().REQ_OUT), QStringList{QFileInfo(response).fileName()});
        }
        QStringList expected;
        if (!fault.isEmpty())
            expected.append(QStringLiteral("usernil|THREAD ERROR|DoAction/Fichier de demande "
                                           "inutilisable/") +
                            fault + QStringLiteral(" (") + name + u')');
        if (answered)
            expected.append(
                QStringLiteral("usernil|THREAD ERROR|DoAction/Result NIL/Génération fichier vide"));
        QCOMPARE(threadErrorsAfter(lastId), expected);
    }

    // ---- The request file, and the agent run by hand ---------------------

    // The password is in the file only protected, with a key only its owner
    // can read; the agent, run as the same user, reads it back and signs in.
    // The file is the one the client writes for a request, kept by an agent
    // that ends at once without touching it.
    void requestFileAsWritten() {
        const QString exitsAtOnce = QStandardPaths::findExecutable(QStringLiteral("true"));
        QVERIFY(!exitsAtOnce.isEmpty());
        Dm().REQ_EXE = exitsAtOnce;
        const TExchange outcome = exchange(data::EntretiensQuery());
        QVERIFY(!outcome.arrived);
        const QStringList left = ExchangeFiles(Dm().REQ_OUT);
        QCOMPARE(left.size(), 1);
        const QString request = Dm().REQ_OUT + left.front();
        const QString response = ResponsePathOf(request);
        QVERIFY2(left.front().startsWith(QLatin1String("14_")) &&
                     left.front().endsWith(QLatin1String(".REQ")),
                 qPrintable(left.front()));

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
            ExchangeDifferences(m_backend.GetEntretiens(Dm().Session),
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
        QVERIFY(
            m_backend.GetMessagesFromUnitsEx(Dm().Session, {124}, from, to, 1000, 0, {}).size() >
            100);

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
            m_backend.GetMessagesFromUnitsEx(Dm().Session, {124}, from, to, expected, 0, {}),
            DecodeResponse<TRMSMessageData>(takeResponse(response)));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(Tst_AgentRoundtrip)
#include "tst_agent_roundtrip.moc"
