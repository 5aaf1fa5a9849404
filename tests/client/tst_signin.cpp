// Signing in against the simulator: the switch to the working tabs, what is
// remembered, the refused sign-in, the connection indicator, the first
// loading and the units-and-locations store.
#include "app/f_main.h"
#include "client_install.h"
#include "core/globals.h"
#include "data/d_data.h"
#include "data/units_store.h"
#include "inifile.h"
#include "sim_process.h"
#include "views/login_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace tarv;

// The cases share one simulator and one installation for the whole run. Qt Test runs private slots
// in declaration order, so positionsAreRedrawnOnlyWhenNewer, failedPositionsKeepTheList and
// aSecondSignInIsIgnored reuse the signed-in window that signInShowsTheWorkingTabs leaves behind.
class Tst_SignIn : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    // The installation whose ini file each case reads or writes, and whose message boxes each case
    // collects with takeBoxes.
    ClientInstall m_install;
    // Owns the data module. The window holds a raw pointer to it, so m_frm must always be
    // destroyed first.
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;
    // The names of the refreshes that have started, in order, taken from the scheduler's
    // refreshStarted signal.
    QStringList m_refreshes;
    // Pairs of (module, message) that the data module reports through FOnTrace.
    QList<QPair<QString, QString>> m_traces;

    // A fresh data module and main window, as a new start of the client.
    void startClient() {
        // The window goes before the data module because it was built on m_dm.get(); the reverse
        // order would leave it with a dangling pointer during its destruction.
        m_frm.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        // With the timer stopped, the connection indicator changes only when a case calls
        // TimerConnexionTimer itself.
        m_frm->TimerConnexion.stop(); // probes are driven by hand here
        m_refreshes.clear();
        m_traces.clear();
        // This connects to the scheduler of the new module. The old module's connection ended when
        // that module was destroyed.
        connect(&m_dm->Refresh, &data::TRefreshScheduler::refreshStarted, this,
                [this](const QString& r) { m_refreshes.append(r); });
        m_dm->FOnTrace = [this](QObject*, const QString& module, const QString& msg) {
            m_traces.append({module, msg});
        };
    }

    void typeAndConnect(const QString& account, const QString& user, const QString& pwd) {
        m_frm->login.edAccount->setText(account);
        m_frm->login.edLogin->setText(user);
        m_frm->login.edPwd->setText(pwd);
        // The sign-in is started by pressing Return in the password field rather than by clicking
        // the button.
        QTest::keyClick(m_frm->login.edPwd, Qt::Key_Return);
    }

    // Waits for the sign-in typed above to end, well or not.
    bool signInEnded() {
        // After 30 s this returns false, so a sign-in that hangs fails the case through QVERIFY
        // instead of blocking the run.
        return QTest::qWaitFor([this] { return !m_dm->SigningIn(); }, 30000);
    }

    QByteArray iniBytes() const {
        QFile f(m_install.iniFile());
        // A missing or unreadable ini file gives empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool tabShown(QWidget* page) const {
        return m_frm->stprMain->isTabVisible(m_frm->stprMain->indexOf(page));
    }

private slots:
    void initTestCase() {
        // One simulator serves every case. If it does not start, the whole test case stops here
        // and the simulator's error is shown.
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        QVERIFY2(m_install.create(m_sim.host()), qPrintable(m_install.error()));
        // Debug mode is off, so the Log and Admin tabs stay hidden, as signInShowsTheWorkingTabs
        // expects.
        bDebugMode = false;
    }

    void cleanup() {
        // Clears the fault, control and refuse switches after every case, so a simulated outage
        // does not carry over into the next case. Any message boxes left unread are dropped.
        m_sim.admin(QStringLiteral("fault=0&control=0&refuse=0"));
        m_install.takeBoxes();
    }

    void wrongPasswordChangesNothing() {
        // The remembered values differ from the ones typed below. The byte comparison after
        // sign-in therefore proves that a refused sign-in writes nothing.
        const QString ini = QStringLiteral("[GUI]\nLastAccount=ANCIEN\nLastUserLogin=ancien\n"
                                           "LastLanguage=Français\n");
        QVERIFY(m_install.writeIni(ini));
        startClient();
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("mauvais"));
        QVERIFY(signInEnded());
        QCOMPARE(m_install.takeBoxes(),
                 QStringList{QStringLiteral("Connection impossible, vérifier vos identifiants.")});
        // The ini file must be identical byte for byte, with the old account, user and language
        // kept.
        QCOMPARE(QString::fromUtf8(iniBytes()), ini);
        QVERIFY(!m_frm->bInitComplete);
        QCOMPARE(m_frm->stprMain->currentWidget(), m_frm->stpLogin);
        QVERIFY(m_frm->stprMain->tabBar()->isHidden());
        QVERIFY(m_frm->pnlTop->isHidden());
        QVERIFY(m_refreshes.isEmpty());
        // The login tab is usable again.
        QVERIFY(m_frm->login.edPwd->isEnabled() && m_frm->login.sbtnConnect->isEnabled());
        // Once the sign-in has ended, the cancel button is hidden again.
        QVERIFY(m_frm->login.sbtnCancelConnect->isHidden());
    }

    void unreachableBackendShowsTheSameMessage() {
        startClient();
        // With fault=1 the simulator fails. The user sees the same message as for wrong
        // credentials.
        m_sim.admin(QStringLiteral("fault=1"));
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("exploit2026"));
        QVERIFY(signInEnded());
        QCOMPARE(m_install.takeBoxes(),
                 QStringList{QStringLiteral("Connection impossible, vérifier vos identifiants.")});
        QVERIFY(!m_frm->bInitComplete);
    }

    // With the control service down the main services still sign in; the
    // indicator then turns red with the time of the attempt.
    void signInShowsTheWorkingTabs() {
        // An empty ini means everything remembered afterwards comes from this sign-in.
        QVERIFY(m_install.writeIni(QString()));
        startClient();
        // The spy is created before signing in, so the first positions load is counted; it is
        // expected exactly once further down.
        QSignalSpy positions(m_dm->Units, &data::TUnitsStore::loaded);
        // control=1 takes only the control service down, which the indicator check at the end
        // relies on.
        m_sim.admin(QStringLiteral("control=1"));
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("exploit2026"));
        // The window goes on while the backend answers.
        QVERIFY(m_dm->SigningIn());
        QVERIFY(!m_frm->login.sbtnCancelConnect->isHidden());
        QVERIFY(signInEnded());
        QCOMPARE(m_install.takeBoxes(), QStringList());
        QVERIFY(m_frm->bInitComplete);

        // The Drivers tab is the one shown once the sign-in completes.
        QCOMPARE(m_frm->stprMain->currentWidget(), m_frm->stpDrivers);
        for (QWidget* p : {m_frm->stpMap, m_frm->stpDrivers, m_frm->stpInfraction, m_frm->stpMail,
                           m_frm->stpAlert, m_frm->stpEntretien})
            QVERIFY2(tabShown(p), qPrintable(p->objectName()));
        for (QWidget* p :
             {m_frm->stpLogin, m_frm->stpVehi, m_frm->stpPlanning, m_frm->stpLog, m_frm->stpAdmin})
            QVERIFY2(!tabShown(p), qPrintable(p->objectName()));
        QVERIFY(!m_frm->stprMain->tabBar()->isHidden());
        QCOMPARE(m_frm->stprMain->tabBar()->height(), 50);
        QVERIFY(!m_frm->pnlTop->isHidden());
        QCOMPARE(m_frm->slabUser->text(), QStringLiteral("Bienvenue Marc Fabre"));
        QVERIFY(m_dm->Account.has_value());
        // The simulator's account has two fleets.
        QCOMPARE(int(m_dm->aFleets.size()), 2);

        // Remembered: account, user and language; never the password.
        const QByteArray ini = iniBytes();
        const IniFile file = IniFile::FromText(QString::fromUtf8(ini));
        QCOMPARE(file.ReadString("GUI", "LastAccount", {}), QStringLiteral("TRANSPORTS DELMAS"));
        QCOMPARE(file.ReadString("GUI", "LastUserLogin", {}), QStringLiteral("exploit"));
        QCOMPARE(file.ReadString("GUI", "LastLanguage", {}), QStringLiteral("Français"));
        // The password text must not appear anywhere in the raw bytes, not just under a GUI key.
        QVERIFY(!ini.contains("exploit2026"));

        // The first loading, in its order, then the steady state: messages
        // are never asked for until their view asks.
        const QStringList order{QStringLiteral("POSITIONS"), QStringLiteral("SOCIAL"),
                                QStringLiteral("MAPDRIVER"), QStringLiteral("INFRACTION"),
                                QStringLiteral("ALERT"),     QStringLiteral("ENTRETIEN"),
                                QStringLiteral("PLANNING")};
        // Waits up to 60 s until the started refreshes equal this exact order. MESSAGES never
        // appears in it.
        QTRY_COMPARE_WITH_TIMEOUT(m_refreshes, order, 60000);
        data::TRefreshScheduler& r = m_dm->Refresh;
        for (data::TRefreshId id : {data::rfLocations, data::rfDrivers, data::rfAlerts})
            QTRY_VERIFY_WITH_TIMEOUT(!r.IsWorking(id), 60000);
        // After the first loads have settled, a 200 ms pause and a second comparison prove that no
        // further refresh started on its own.
        QTest::qWait(200);
        QCOMPARE(m_refreshes, order);
        // Messages, planning and map drivers are refreshed only on demand, so their timers stay
        // off. The five refreshes checked next keep repeating on their timers.
        QVERIFY(!r.Timer(data::rfMessages).isActive());
        QVERIFY(!r.Timer(data::rfPlanning).isActive());
        QVERIFY(!r.Timer(data::rfMapDrivers).isActive());
        for (data::TRefreshId id : {data::rfLocations, data::rfDrivers, data::rfInfractions,
                                    data::rfAlerts, data::rfEntretiens})
            QVERIFY(r.Timer(id).isActive());

        // The units store: every unit, codes without their account prefix.
        const data::TUnitsStore& units = *m_dm->Units;
        // The simulator account holds 25 units.
        QCOMPARE(units.Count(), 25);
        QCOMPARE(int(units.UnitIds().size()), 25);
        for (int i = 0; i < 25; ++i)
            QVERIFY(!units.ByIndex(i)->FsCode.contains(u'.'));
        const auto first = units.ByIndex(0);
        QCOMPARE(units.ByUnitId(first->FiUnitID)->FsCode, first->FsCode);
        QCOMPARE(units.ByCode(first->FsCode)->FiUnitID, first->FiUnitID);
        // Index 25 is one past the last unit and -5 is an unknown id, so both lookups return null
        // rather than failing.
        QVERIFY(!units.ByIndex(25));
        QVERIFY(!units.ByUnitId(-5));
        QVERIFY(!units.Snapshot()->details.empty());
        const auto detail = units.DetailByUnitId(first->FiUnitID);
        QVERIFY(detail);
        QVERIFY(!detail->FsDeviceCode.contains(u'.'));
        // The detail found by device code leads back to the same unit id as the detail found by
        // unit id.
        QCOMPARE(units.DetailByCode(detail->FsDeviceCode)->FiUnitId, first->FiUnitID);
        QCOMPARE(positions.count(), 1);
        // The subscription label shows the unit count, 25.
        QTRY_COMPARE(m_frm->slabAbt->text(), QStringLiteral("Nb abonnements : 25"));

        // The indicator, once the probe has answered.
        m_frm->shpConnexion->setToolTip(QString());
        m_frm->TimerConnexionTimer();
        QTRY_VERIFY(!m_frm->shpConnexion->toolTip().isEmpty());
        const QString hint = m_frm->shpConnexion->toolTip();
        QVERIFY2(hint.startsWith(QStringLiteral("Perte de connexion avec le serveur. Dernière "
                                                "tentative de connexion à ")),
                 qPrintable(hint));
        // The tooltip ends with the attempt's time as hh:mm:ss in its last 8 characters. That time
        // must be valid and within 5 s of now.
        const QTime at = QTime::fromString(hint.right(8), QStringLiteral("hh:mm:ss"));
        QVERIFY(at.isValid());
        QVERIFY(qAbs(at.secsTo(QTime::currentTime())) < 5);
        QVERIFY(m_frm->shpConnexion->styleSheet().contains(QStringLiteral("#ff0000")));
        // The handler restarts the timer even though the probe failed.
        QVERIFY(m_frm->TimerConnexion.isActive()); // restarts whatever happened
        // With the control service back, the next probe reports the connection together with its
        // response time.
        m_sim.admin(QStringLiteral("control=0"));
        m_frm->TimerConnexionTimer();
        QTRY_VERIFY(m_frm->shpConnexion->toolTip().startsWith(
            QStringLiteral("Connecté au serveur. Délai de réponse : ")));
        QVERIFY2(m_frm->shpConnexion->toolTip().startsWith(
                     QStringLiteral("Connecté au serveur. Délai de réponse : ")),
                 qPrintable(m_frm->shpConnexion->toolTip()));
    }

    // Depends on the signed-in client of the previous case.
    void positionsAreRedrawnOnlyWhenNewer() {
        // This case needs the signed-in client left by signInShowsTheWorkingTabs.
        QVERIFY(m_frm && m_frm->bInitComplete);
        QSignalSpy positions(m_dm->Units, &data::TUnitsStore::loaded);
        // The simulator returns the same positions, so the loaded snapshot is not marked newer.
        m_dm->DoGetLocations();
        QTRY_COMPARE(positions.count(), 1);
        auto snapshot =
            positions.takeFirst().at(0).value<std::shared_ptr<const data::TUnitsSnapshot>>();
        QVERIFY(!snapshot->newer); // same positions as before

        // Every unit known with an older fix: the fresh load is newer.
        auto older = std::make_shared<data::TUnitsSnapshot>(*m_dm->Units->Snapshot());
        for (TRMSUnitLocationData& u : older->units)
            u.Fdt -= 1;
        m_dm->Units->SetSnapshotForTest(older);
        const QString before = m_frm->slabAbt->text();
        // The label is cleared so the wait below can only pass if the redraw writes it again.
        m_frm->slabAbt->clear();
        m_dm->DoGetLocations();
        QTRY_COMPARE(positions.count(), 1);
        snapshot = positions.takeFirst().at(0).value<std::shared_ptr<const data::TUnitsSnapshot>>();
        QVERIFY(snapshot->newer);
        QTRY_COMPARE(m_frm->slabAbt->text(), before); // the positions view was redrawn
    }

    void failedPositionsKeepTheList() {
        QVERIFY(m_frm && m_frm->bInitComplete);
        QSignalSpy positions(m_dm->Units, &data::TUnitsStore::loaded);
        QSignalSpy failed(m_dm->Units, &data::TStore::failed);
        const std::vector<int> ids = m_dm->Units->UnitIds();
        const auto kept = m_dm->Units->Snapshot();
        // fault=1 makes the positions load fail.
        m_sim.admin(QStringLiteral("fault=1"));
        // Only the traces of this failing load are checked.
        m_traces.clear();
        m_dm->DoGetLocations();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QCOMPARE(m_dm->Units->Count(), 25);
        // The store keeps the very same snapshot object, compared as a pointer, and marks it
        // stale.
        QCOMPARE(m_dm->Units->Snapshot(), kept);
        QVERIFY(m_dm->Units->Stale());
        QCOMPARE(m_dm->Units->UnitIds(), ids);
        QCOMPARE(positions.count(), 0);
        QVERIFY(m_traces.contains(
            qMakePair(QStringLiteral("POSITIONS"),
                      QStringLiteral("Chargement des positions impossible, liste précédente "
                                     "conservée"))));
        // The failed refresh is no longer working and its timer stays active, so it is tried again
        // on the next tick.
        QVERIFY(!m_dm->Refresh.IsWorking(data::rfLocations));
        QVERIFY(m_dm->Refresh.Timer(data::rfLocations).isActive());
    }

    void aSecondSignInIsIgnored() {
        QVERIFY(m_frm && m_frm->bInitComplete);
        // A click on connect while signed in starts no sign-in, keeps the session id and shows no
        // box.
        const int sessionId = m_dm->Session.FSessionId;
        m_frm->sbtnConnectClick();
        QVERIFY(!m_dm->SigningIn());
        QCOMPARE(m_dm->Session.FSessionId, sessionId);
        QCOMPARE(m_install.takeBoxes(), QStringList());
    }

    void updateBeingInstalledEndsTheClient() {
        // FCheckUpdate is replaced by a check that always returns true. The sign-in then ends
        // without completing: termination is forced, the window hides, and no refresh starts.
        QVERIFY(m_install.writeIni(QString()));
        startClient();
        // The window is shown so that it can later be seen to hide.
        m_frm->show();
        m_frm->FCheckUpdate = [] {
            return true;
        };
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("exploit2026"));
        QVERIFY(signInEnded());
        QVERIFY(!m_frm->bInitComplete);
        QVERIFY(m_dm->bForceTermination);
        QTRY_VERIFY(!m_frm->isVisible());
        QVERIFY(m_refreshes.isEmpty());
    }

    void cleanupTestCase() {
        // The window is released before the data module it points to.
        m_frm.reset();
        m_dm.reset();
    }
};

QTEST_MAIN(Tst_SignIn)
#include "tst_signin.moc"
