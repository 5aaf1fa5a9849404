// No secret left behind: one whole session of the client with the trace on
// ([Options] Debug=1, so Trace.log is written), against zaze-sim, then every
// file the session left is searched for the secrets it handled.
//
// The session: sign-in typed on the login tab of the real window, the first
// loading and later refreshes of positions, drivers and alerts through real
// agents, WEBFLEET calls with the account's WEBFLEET login and the
// integrator key, WEBFLEET's critical error 10000 mailed to the support
// through an SMTP sink that asks for a login under STARTTLS, and a backend
// that answers every call with a fault for a while.
//
// The secrets are distinctive values put where the session needs them: the
// user's backend password and the account's WEBFLEET password (and the
// account's own SMTP password, which the backend hands over with the
// account) are written into the simulator's store before the session, the
// integrator key is given to the simulator and written in the deployment
// settings, and so is the SMTP password. Each is searched in every form we
// write text in: UTF-8, UTF-16LE, Windows-1252, and percent-encoded as a URL
// carries it. Non-ASCII letters keep the three encodings apart.

#include "app/f_main.h"
#include "backend/smtp_sink.h"
#include "client_install.h"
#include "core/globals.h"
#include "data/alerts_store.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "data/units_store.h"
#include "deployment_settings.h"
#include "gateway_calls.h"
#include "sim_process.h"
#include "telematics/http_responder.h"
#include "test_certificate.h"
#include "u_rms_const.h"
#include "views/login_page.h"
#include "win1252.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace tarv;

namespace {

const QString kAccount = QStringLiteral("TRANSPORTS DELMAS");
const QString kUser = QStringLiteral("demo");
const QString kBackendPassword = QStringLiteral("Pw-b4ck3nd-Zq9!é");
const QString kWebfleetPassword = QStringLiteral("Wf-p4ss-Jx8#ü€");
const QString kApiKey = QStringLiteral("7e3d9b51-a0c4-4f82-b6d1-5c9e2f8a4b07");
const QString kSmtpUser = QStringLiteral("relais-tarv");
const QString kSmtpPassword = QStringLiteral("Smtp-Rl4y-Vw2%q");
const QString kAccountSmtpPassword = QStringLiteral("Acc-Smtp-Hk5&ñ");
const QString kSupport = QStringLiteral("support@quobrantile.test");
// Not the simulator's: the gateway refuses the session with an error code,
// which the client traces.
const QString kGatewayPassword = QStringLiteral("Gw-p4ss3r3ll3-Tq6@ø");

struct TSecret {
    QString name, value;
    // Written into the deployment settings by whoever deploys the client:
    // that one file necessarily holds it.
    bool deployed = false;
};

const QList<TSecret>& Secrets() {
    static const QList<TSecret> secrets{
        {QStringLiteral("backend password"), kBackendPassword},
        {QStringLiteral("WEBFLEET password"), kWebfleetPassword},
        {QStringLiteral("integrator key"), kApiKey, true},
        {QStringLiteral("SMTP password"), kSmtpPassword, true},
        {QStringLiteral("account's SMTP password"), kAccountSmtpPassword},
        {QStringLiteral("gateway password"), kGatewayPassword, true},
    };
    return secrets;
}

// The byte forms a text takes in what the programs write.
QList<QPair<QString, QByteArray>> Forms(const QString& text) {
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    QList<QPair<QString, QByteArray>> forms{
        {QStringLiteral("UTF-8"), text.toUtf8()},
        {QStringLiteral("UTF-16LE"), utf16.encode(text)},
        {QStringLiteral("Windows-1252"), EncodeWin1252(text)},
        {QStringLiteral("URL"), QUrl::toPercentEncoding(text)},
    };
    return forms;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class Tst_Secrets : public QObject {
    Q_OBJECT

    QTemporaryDir m_work; // certificate and mail sink, outside the installation
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<SmtpSink> m_sink;
    HttpResponder m_failingWebfleet;
    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;

    // The simulator's store, written beside it: the demo user signs in with
    // the backend password, the account carries the WEBFLEET password and
    // its own SMTP password. The simulator reads both tables at every call.
    QString setStoreSecrets() {
        const QString name = QStringLiteral("zaze-sim-store");
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const auto drop = qScopeGuard([&] {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        });
        db.setDatabaseName(QDir(m_sim->dataPath()).filePath(QStringLiteral("zaze-sim.sqlite")));
        if (!db.open())
            return QStringLiteral("the simulator's store does not open");
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA busy_timeout=10000"));
        auto rewrite = [&](const QString& table, const QString& where,
                           const QList<QPair<QString, QString>>& fields) -> QString {
            QSqlQuery read(db);
            if (!read.exec(QStringLiteral("SELECT data FROM %1 WHERE %2").arg(table, where)) ||
                !read.next())
                return table + QStringLiteral(": no row");
            QJsonObject o = QJsonDocument::fromJson(read.value(0).toString().toUtf8()).object();
            for (const auto& [key, value] : fields) {
                if (!o.contains(key))
                    return table + QStringLiteral(": no field ") + key;
                o.insert(key, value);
            }
            QSqlQuery write(db);
            write.prepare(QStringLiteral("UPDATE %1 SET data = ? WHERE %2").arg(table, where));
            write.addBindValue(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
            return write.exec() && write.numRowsAffected() == 1
                       ? QString()
                       : table + QStringLiteral(": update");
        };
        const QString user = QStringLiteral("login = '%1'").arg(kUser);
        QString error = rewrite(QStringLiteral("users"), user,
                                {{QStringLiteral("sPassword"), kBackendPassword}});
        if (error.isEmpty())
            error = rewrite(QStringLiteral("accounts"), QStringLiteral("name = '%1'").arg(kAccount),
                            {{QStringLiteral("sInfo6"), kWebfleetPassword},
                             {QStringLiteral("sSmtpUser"), QStringLiteral("compte-delmas")},
                             {QStringLiteral("sSmtpPwd"), kAccountSmtpPassword}});
        if (!error.isEmpty())
            return error;
        q.prepare(QStringLiteral("UPDATE users SET password = ? WHERE ") + user);
        q.addBindValue(kBackendPassword);
        return q.exec() && q.numRowsAffected() == 1 ? QString()
                                                    : QStringLiteral("users: password column");
    }

    bool settled(data::TRefreshId id) {
        return QTest::qWaitFor([&] { return !m_dm->Refresh.IsWorking(id); }, 120000);
    }

    // One refresh of positions, drivers and alerts; answers how many of the
    // three stores loaded.
    // One reverse geocoding through the gateway, as the export makes it:
    // on a worker of the backend's pool.
    bool geocodeInverse() {
        bool done = false;
        m_dm->Backend.Call(
            m_dm.get(),
            [gateway = m_dm->Gateway](TZazeServices&) {
                return gw::GeocodeInverse(gateway, 45.90, 6.12).has_value();
            },
            std::function<void(data::TCallResult<bool>)>(
                [&done](data::TCallResult<bool>) { done = true; }));
        return QTest::qWaitFor([&] { return done; }, 60000);
    }

    int refreshAll() {
        QSignalSpy units(m_dm->Units, &data::TUnitsStore::loaded);
        QSignalSpy drivers(m_dm->Drivers, &data::TDriversStore::loaded);
        QSignalSpy alerts(m_dm->Alerts, &data::TAlertsStore::loaded);
        m_dm->DoGetLocations();
        m_dm->DoGetDriver();
        m_dm->DoGetAlerts();
        for (data::TRefreshId id : {data::rfLocations, data::rfDrivers, data::rfAlerts})
            if (!settled(id))
                return -1;
        return int(!units.isEmpty()) + int(!drivers.isEmpty()) + int(!alerts.isEmpty());
    }

    // Every file under `folder`, hidden ones included.
    static QStringList FilesUnder(const QString& folder) {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(it.next());
        return out;
    }

    // Where a secret appears in the files the session left, as
    // "<file>: <secret> (<form>)".
    QStringList leaks(QStringList* scanned = nullptr) const {
        QStringList files;
        for (const QString& folder :
             {m_install.programFolder(), m_install.configFolder(), m_install.registryFolder()})
            files += FilesUnder(folder);
        const QString deployment =
            QFileInfo(m_install.programFolder() + QStringLiteral("Tarvelinaro.settings"))
                .canonicalFilePath();
        QStringList out;
        for (const QString& file : files) {
            const QByteArray bytes = ReadAll(file);
            const bool isDeployment = QFileInfo(file).canonicalFilePath() == deployment;
            for (const TSecret& s : Secrets()) {
                // The deployment settings hold the values the deployer wrote
                // there; only those, and only in that file.
                if (s.deployed && isDeployment)
                    continue;
                for (const auto& [form, needle] : Forms(s.value))
                    if (bytes.contains(needle))
                        out.append(file + QStringLiteral(": ") + s.name + QStringLiteral(" (") +
                                   form + u')');
            }
        }
        if (scanned)
            *scanned = files;
        return out;
    }

    // The names of the files scanned, relative to the program folder.
    QStringList programFiles(const QStringList& files) const {
        QStringList out;
        const QDir program(m_install.programFolder());
        for (const QString& f : files)
            if (f.startsWith(m_install.programFolder()))
                out.append(program.relativeFilePath(f));
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_work.isValid());
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        m_sim =
            std::make_unique<SimProcess>(QStringList{QStringLiteral("--webfleet-apikey"), kApiKey});
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        const QString stored = setStoreSecrets();
        QVERIFY2(stored.isEmpty(), qPrintable(stored));

        const QString stem = m_work.filePath(QStringLiteral("loopback"));
        const QString cert = MakeCertificate(stem);
        QVERIFY2(cert.isEmpty(), qPrintable(cert));
        const QString python = PythonWithAiosmtpd();
        QVERIFY2(!python.isEmpty(), "python3 with aiosmtpd is missing (scripts/setup.sh)");
        m_sink = std::make_unique<SmtpSink>(m_work.filePath(QStringLiteral("sink")));
        const QString error =
            m_sink->start(python, SmtpSinkScript(),
                          {QStringLiteral("--cert"), stem + QStringLiteral(".crt"),
                           QStringLiteral("--key"), stem + QStringLiteral(".key"),
                           QStringLiteral("--auth"), kSmtpUser + u':' + kSmtpPassword});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_failingWebfleet.body = "10000,Base de données indisponible";

        const QString settings =
            QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=%2\n"
                           "[Mail]\nServer=127.0.0.1\nPorts=%3\nUser=%4\nPassword=%5\n"
                           "CaFile=%6\nSenderAddress=noreply@tarvelinaro.test\n"
                           "SupportAddress=%7\n"
                           "[Gateway]\nGatewayUrl=%8/WS_VorpelOnline.asmx\nAccount=%9\n"
                           "Code=TVL\nPassword=%10\n")
                .arg(m_sim->host(), kApiKey)
                .arg(m_sink->port())
                .arg(kSmtpUser, kSmtpPassword, stem + QStringLiteral(".crt"), kSupport,
                     m_sim->host(), QString::fromLatin1(kSimGatewayAccount), kGatewayPassword);
        QVERIFY2(m_install.create(m_sim->host(), settings), qPrintable(m_install.error()));
        QVERIFY(m_install.writeIni(QStringLiteral("[Options]\nDebug=1\n")));
        // What the program does before its window: the registry's
        // breadcrumbs and the start-up log.
        InitRmsConst();
        QVERIFY(InitGeneralServices());
    }

    void cleanupTestCase() {
        m_frm.reset();
        m_dm.reset();
    }

    // The session, as a user leads it, then the search.
    void sessionLeavesNoSecret() {
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        QVERIFY(bDebugMode);
        QSignalSpy units(m_dm->Units, &data::TUnitsStore::loaded);
        QSignalSpy drivers(m_dm->Drivers, &data::TDriversStore::loaded);
        QSignalSpy alerts(m_dm->Alerts, &data::TAlertsStore::loaded);
        m_frm->login.edAccount->setText(kAccount);
        m_frm->login.edLogin->setText(kUser);
        m_frm->login.edPwd->setText(kBackendPassword);
        QTest::keyClick(m_frm->login.edPwd, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([this] { return !m_dm->SigningIn(); }, 30000));
        QCOMPARE(m_install.takeBoxes(), QStringList());
        QVERIFY(m_frm->bInitComplete);

        // The first loading: positions and alerts through agents, the
        // drivers from WEBFLEET (login and key accepted) with their totals.
        QTRY_VERIFY_WITH_TIMEOUT(!units.isEmpty() && !drivers.isEmpty() && !alerts.isEmpty(),
                                 120000);
        QVERIFY(!m_dm->Drivers->Snapshot()->drivers.Drivers().empty());
        QCOMPARE(m_dm->Units->Count(), 25);
        QCOMPARE(refreshAll(), 3);

        // The backend faults on every call: the agents' sign-ins and the
        // window's own calls fail, and say so in the trace.
        m_sim->admin(QStringLiteral("fault=1"));
        QVERIFY(refreshAll() >= 0);
        m_frm->TimerConnexionTimer();
        QTRY_VERIFY_WITH_TIMEOUT(m_frm->TimerConnexion.isActive(), 30000);
        // The gateway fails too, by a fault: the export would go on
        // without the address, and the trace says why.
        QVERIFY(geocodeInverse());
        m_sim->admin(QStringLiteral("fault=0"));
        QCOMPARE(refreshAll(), 3);
        // The gateway refuses the session (the deployer's password is not
        // the one it knows) with an error code, which the trace tells.
        QVERIFY(geocodeInverse());

        // WEBFLEET answers its critical error: the support is told by mail,
        // through the relay that asks for the SMTP login.
        QSignalSpy mailed(m_dm->CriticalErrorMailer, &TTWCriticalErrorMailer::finished);
        const QString webfleet = m_dm->Webfleet.BaseUrl;
        m_dm->Webfleet.BaseUrl = m_failingWebfleet.baseUrl();
        m_dm->DoGetDriver();
        QVERIFY(settled(data::rfDrivers));
        QTRY_COMPARE_WITH_TIMEOUT(mailed.size(), 1, 120000);
        QCOMPARE(mailed.at(0).at(1).toInt(), 0);
        const QList<QJsonObject> mails = m_sink->messages();
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.at(0)["login"].toString(), kSmtpUser);
        QVERIFY(mails.at(0)["tls"].toBool());
        // The WEBFLEET login went out with the failing call.
        QCOMPARE(m_failingWebfleet.received(QStringLiteral("password")), kWebfleetPassword);
        QCOMPARE(m_failingWebfleet.received(QStringLiteral("apikey")), kApiKey);

        // The relay refuses the login (the deployer mistyped the user): the
        // password is sent and refused, and the failure goes to the
        // session's error log.
        const QString deployment = DeploymentSettings::FilePath();
        const QByteArray deployed = ReadAll(deployment);
        QFile settings(deployment);
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(
            QByteArray(deployed).replace("User=" + kSmtpUser.toUtf8(), "User=relais-inconnu"));
        settings.close();
        DeploymentSettings::Reload();
        const QString webfleetAccount = m_dm->Account->FsInfo4;
        m_dm->Account->FsInfo4 = webfleetAccount + QStringLiteral("-ouest"); // a notice of its own
        m_dm->DoGetDriver();
        QVERIFY(settled(data::rfDrivers));
        QTRY_COMPARE_WITH_TIMEOUT(mailed.size(), 2, 120000);
        QVERIFY(mailed.at(1).at(1).toInt() != 0);
        QCOMPARE(m_sink->messages().size(), 1);
        QVERIFY(QFile::exists(m_install.programFolder() + QStringLiteral("Tarvelinaro.LOG")));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(deployed);
        settings.close();
        DeploymentSettings::Reload();
        m_dm->Account->FsInfo4 = webfleetAccount;
        m_dm->Webfleet.BaseUrl = webfleet;
        QCOMPARE(refreshAll(), 3);
        QCOMPARE(m_install.takeBoxes(), QStringList());

        // The mail to the support carries none of them either.
        const QByteArray mail = m_sink->rawMessages();
        for (const TSecret& s : Secrets())
            for (const auto& [form, needle] : Forms(s.value))
                QVERIFY2(!mail.contains(needle), qPrintable(s.name + u' ' + form));

        // While the client runs (the exchange folder is still there)...
        QStringList scanned;
        const QStringList found = leaks(&scanned);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        const QStringList names = programFiles(scanned);
        for (const char* expected : {"Tarvelinaro.ini", "Tarvelinaro.settings", "Trace.log",
                                     "VORPEL.LOG", "Tarvelinaro.LOG", "Tarvelinaro.lng"})
            QVERIFY2(names.contains(QLatin1String(expected)), qPrintable(names.join(u' ')));
        QVERIFY(!FilesUnder(m_install.registryFolder()).isEmpty());
        // ...the search reads what it scans: the trace holds the session's
        // WEBFLEET account and the ini the account signed in to.
        QVERIFY(ReadAll(m_install.programFolder() + QStringLiteral("Trace.log"))
                    .contains("transdelmas"));
        QVERIFY(ReadAll(m_install.iniFile()).contains(kAccount.toUtf8()));
        // The gateway's fault and its refusal both reached the trace.
        const QByteArray trace = ReadAll(m_install.programFolder() + QStringLiteral("Trace.log"));
        QVERIFY(trace.contains("Passerelle"));
        QVERIFY(trace.contains(QStringLiteral("la passerelle répond le code").toUtf8()));

        // ...and once it has closed.
        m_dm->ForceTermination();
        QTRY_VERIFY_WITH_TIMEOUT(m_dm->bIsReadyForTermination(), 60000);
        m_frm->close();
        QVERIFY(!QDir(m_dm->FsTempDir).exists());
        m_frm.reset();
        m_dm.reset();
        const QStringList left = leaks();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(Tst_Secrets)
#include "tst_secrets.moc"
