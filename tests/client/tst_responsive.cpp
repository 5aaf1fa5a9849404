// The window never waits for the backend, WEBFLEET or the agent. A
// heartbeat timer on the interface thread measures its longest stall while
// the client signs in, probes and refreshes against a loopback server that
// accepts connections and never answers, against a simulator that answers
// late, and with an agent that never answers or ends at once. A blocking
// call would stall for its whole time-out.
#include "app/f_main.h"
#include "client_install.h"
#include "core/globals.h"
#include "data/alerts_store.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "data/units_store.h"
#include "silent_server.h"
#include "sim_process.h"
#include "views/alerts_view.h"
#include "views/drivers_model.h"
#include "views/drivers_view.h"
#include "views/login_page.h"
#include "views/stale_label.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace tarv;

namespace {

constexpr qint64 kStallLimitMs = 1000; // a second or more is a stall

} // namespace

class Tst_Responsive : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    SilentServer m_silent;
    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;
    QStringList m_traces;

    void startClient() {
        m_frm.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        m_frm->TimerConnexion.stop();
        m_install.takeBoxes();
        m_traces.clear();
        m_dm->FOnTrace = [this](QObject*, const QString& module, const QString& msg) {
            m_traces.append(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz ")) +
                            module + u' ' + msg);
        };
    }

    // The last traces, to tell why a load did not end.
    QByteArray LastTraces() const {
        return m_traces.mid(std::max<qsizetype>(0, m_traces.size() - 30)).join(u'\n').toUtf8();
    }

    // Points every backend call of the data module at `host`.
    // Points every backend call of the data module at `host`; a silent one
    // gets short limits, so that each case ends in seconds. (The simulator
    // keeps the installation's generous ones: it answers one call at a time
    // and a busy machine may make it wait.)
    void useBackend(const QString& host) {
        const bool silent = host == m_silent.host();
        m_dm->sBaseURL = host + BackendPath(false, false);
        m_dm->Backend.Configure(m_dm->sBaseURL, host + ControlPath(),
                                silent ? data::TCallLimits{1000, 3000, 800}
                                       : data::DeploymentCallLimits());
        if (silent) {
            m_dm->Webfleet.BaseUrl = host;
            m_dm->Webfleet.TimeoutMs = 3000;
            // The agent reads the installation's limits: the client stops
            // it at its own, shorter wait limit.
            m_dm->FiAgentWaitLimitMs = 3000;
        }
    }

    void typeAndConnect(const QString& user, const QString& password) {
        m_frm->login.edAccount->setText(QStringLiteral("TRANSPORTS DELMAS"));
        m_frm->login.edLogin->setText(user);
        m_frm->login.edPwd->setText(password);
        QTest::keyClick(m_frm->login.edPwd, Qt::Key_Return);
    }

    bool idle(data::TRefreshId id, int timeoutMs = 60000) {
        const bool done = QTest::qWaitFor([&] { return !m_dm->Refresh.IsWorking(id); }, timeoutMs);
        if (!done)
            qWarning().noquote() << "still loading:" << data::TRefreshScheduler::Module(id) << "\n"
                                 << LastTraces();
        return done;
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        QVERIFY(m_silent.isListening());
        // Generous limits for the simulator (the agents read the same
        // file); the silent server gets short ones (useBackend).
        QVERIFY2(m_install.create(m_sim.host(),
                                  QStringLiteral("ConnectTimeoutMs=2000\nAnswerTimeoutMs=60000\n"
                                                 "ProbeTimeoutMs=800\n[Webfleet]\nUrl=%1\n"
                                                 "ApiKey=6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34\n")
                                      .arg(m_sim.host())),
                 qPrintable(m_install.error()));
        bDebugMode = false;
        bSoapAttachment = false;
    }

    void cleanup() { m_sim.admin(QStringLiteral("delay=0&fault=0")); }

    void cleanupTestCase() {
        m_frm.reset();
        m_dm.reset();
    }

    // A sign-in against a backend that never answers fails at its answer
    // limit with the time-out message; the window ran on all along.
    void signInToASilentBackendFailsAtItsLimit() {
        startClient();
        useBackend(m_silent.host());
        Heartbeat beat;
        typeAndConnect(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(m_dm->SigningIn());
        QVERIFY(!m_frm->login.slabSigningIn->isHidden());
        QVERIFY(QTest::qWaitFor([&] { return !m_dm->SigningIn(); }, 30000));
        QCOMPARE(m_install.takeBoxes(),
                 QStringList{QStringLiteral("Le serveur ne répond pas. Vérifiez votre connexion, "
                                            "puis réessayez dans quelques instants.")});
        QVERIFY(!m_frm->bInitComplete);
        QVERIFY(m_frm->login.sbtnConnect->isEnabled());
        QVERIFY2(beat.LongestMs() < kStallLimitMs, qPrintable(QString::number(beat.LongestMs())));
    }

    // Cancelled: the login tab is usable at once, and the late failure of
    // the cancelled sign-in says nothing.
    void cancelledSignInLeavesTheLoginTabUsable() {
        startClient();
        useBackend(m_silent.host());
        typeAndConnect(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(m_dm->SigningIn());
        QVERIFY(!m_frm->login.edPwd->isEnabled());
        m_frm->login.sbtnCancelConnect->click();
        QVERIFY(!m_dm->SigningIn());
        QVERIFY(m_frm->login.edPwd->isEnabled());
        QVERIFY(m_frm->login.sbtnConnect->isEnabled());
        QVERIFY(m_frm->login.sbtnCancelConnect->isHidden());
        QTest::qWait(3500); // past the cancelled call's own limit
        QCOMPARE(m_install.takeBoxes(), QStringList());
        QVERIFY(!m_frm->bInitComplete);

        // And a new sign-in goes through.
        useBackend(m_sim.host());
        typeAndConnect(QStringLiteral("demo"), QStringLiteral("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(m_frm->bInitComplete, 30000);
        QCOMPARE(m_install.takeBoxes(), QStringList());
    }

    void probeOfASilentServerTurnsTheIndicatorRed() {
        startClient();
        useBackend(m_silent.host());
        Heartbeat beat;
        m_frm->TimerConnexionTimer();
        QTRY_VERIFY_WITH_TIMEOUT(m_frm->shpConnexion->toolTip().startsWith(
                                     QStringLiteral("Perte de connexion avec le serveur.")),
                                 10000);
        QVERIFY(m_frm->shpConnexion->styleSheet().contains(QStringLiteral("#ff0000")));
        QVERIFY(m_frm->TimerConnexion.isActive()); // probing goes on
        QVERIFY2(beat.LongestMs() < kStallLimitMs, qPrintable(QString::number(beat.LongestMs())));
    }

    // Signed in at the simulator, then every service goes silent: the
    // refreshes fail at their limits, the lists stay with a word that they
    // are stale, and no loading panel stays up.
    void refreshesAgainstSilentServicesKeepTheirLists() {
        startClient();
        typeAndConnect(QStringLiteral("demo"), QStringLiteral("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(m_frm->bInitComplete, 30000);
        for (data::TRefreshId id : {data::rfLocations, data::rfDrivers, data::rfAlerts})
            QVERIFY(idle(id, 120000));
        // The first drivers load may not even have begun when the waits above
        // return on a busy machine: wait for its rows themselves.
        QTRY_COMPARE_WITH_TIMEOUT(m_frm->vDrivers->proxy->rowCount(), 30, 120000);
        // A busy machine may have let the first positions load run past its
        // short limit: the lists must be full before the services go silent.
        for (int attempt = 0; attempt < 3 && m_dm->Units->Count() == 0; ++attempt) {
            m_dm->DoGetLocations();
            QVERIFY(idle(data::rfLocations));
        }
        QVERIFY(m_dm->Units->Count() > 0);
        const auto drivers = m_dm->Drivers->Snapshot();
        const auto units = m_dm->Units->Snapshot();

        useBackend(m_silent.host());
        Heartbeat beat;
        m_frm->vDrivers->Refresh();
        m_dm->DoGetLocations();
        m_dm->DoGetAlerts();
        QVERIFY(!m_frm->vDrivers->panLoading->isHidden());
        for (data::TRefreshId id : {data::rfLocations, data::rfDrivers, data::rfAlerts})
            QVERIFY(idle(id, 60000));
        QVERIFY2(beat.LongestMs() < kStallLimitMs, qPrintable(QString::number(beat.LongestMs())));

        QCOMPARE(m_dm->Drivers->Snapshot()->drivers.GetCount(), drivers->drivers.GetCount());
        QCOMPARE(m_dm->Units->Count(), int(units->units.size()));
        QVERIFY(m_dm->Units->Count() > 0);
        QVERIFY(m_dm->Drivers->Stale());
        QVERIFY(m_dm->Units->Stale());
        // The agent's empty response comes with its "no result" exit code:
        // a failure, not "no alert".
        QVERIFY(m_dm->Alerts->Stale());
        QVERIFY(m_frm->vDrivers->panLoading->isHidden());
        QVERIFY(m_frm->vAlerts->panLoadingAlert->isHidden());
        QCOMPARE(m_frm->vDrivers->proxy->rowCount(), 30);
        QVERIFY(!m_frm->vDrivers->slabStale->isHidden());
        QVERIFY(
            m_frm->vDrivers->slabStale->text().contains(QStringLiteral("la mise à jour a échoué")));
        QCOMPARE(m_install.takeBoxes(), QStringList());
    }

    void agentThatDoesNotAnswer_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("never answers") << QByteArray("#!/bin/sh\nsleep 30\n")
                                       << QStringLiteral("l'agent n'a pas répondu dans le délai");
        QTest::newRow("ends at once")
            << QByteArray("#!/bin/sh\nexit 3\n")
            << QStringLiteral("l'agent s'est arrêté sans réponse (code 3)");
    }

    // An agent that hangs is stopped at the wait limit; one that ends
    // without a response fails at once; the load ends either way.
    void agentThatDoesNotAnswer() {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        // The agent never reaches a backend here: a session's account and
        // user are all a request needs to be made.
        startClient();
        m_dm->User.FsLogin = QStringLiteral("demo");
        m_dm->User.FsPassword = QStringLiteral("demo");
        m_dm->Account = tarv::TRMSAccountData{};
        m_dm->Account->FsName = QStringLiteral("transdelmas");
        const QString fake = m_install.programFolder() + QStringLiteral("agent-fake.sh");
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        const QString real = m_dm->REQ_EXE;
        m_dm->REQ_EXE = fake;
        // Short only where the limit is what is tested: an agent ending at
        // once must fail by its exit, however slow the machine.
        m_dm->FiAgentWaitLimitMs = script.contains("sleep") ? 1500 : 30000;
        Heartbeat beat;
        m_frm->vAlerts->btRefreshAlertClick();
        QVERIFY(!m_frm->vAlerts->panLoadingAlert->isHidden());
        QVERIFY(idle(data::rfAlerts, 20000));
        m_dm->REQ_EXE = real;
        QVERIFY2(m_dm->Alerts->LastError().startsWith(reason),
                 qPrintable(m_dm->Alerts->LastError()));
        QVERIFY(!m_dm->Alerts->IsLoading());
        QVERIFY(m_frm->vAlerts->panLoadingAlert->isHidden());
        QVERIFY2(beat.LongestMs() < kStallLimitMs, qPrintable(QString::number(beat.LongestMs())));
    }

    // A simulator that answers every call 2 s late: the sign-in and a
    // drivers refresh succeed, the window never waits for them.
    void lateAnswersNeverHoldTheWindow() {
        startClient();
        m_sim.admin(QStringLiteral("delay=2000"));
        Heartbeat beat;
        typeAndConnect(QStringLiteral("demo"), QStringLiteral("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(m_frm->bInitComplete, 60000);
        // The rows themselves: the first load may not have begun yet.
        QTRY_COMPARE_WITH_TIMEOUT(m_frm->vDrivers->proxy->rowCount(), 30, 120000);
        QVERIFY(idle(data::rfDrivers, 90000));
        QVERIFY(!m_dm->Drivers->Stale());
        QVERIFY2(beat.LongestMs() < kStallLimitMs, qPrintable(QString::number(beat.LongestMs())));
    }
};

QTEST_MAIN(Tst_Responsive)
#include "tst_responsive.moc"
