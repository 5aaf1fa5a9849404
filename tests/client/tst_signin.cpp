// Signing in against the simulator: the switch to the working tabs, what is
// remembered, the refused sign-in, the connection indicator, the first
// loading and the units-and-locations store.
#include "client_install.h"
#include "data/d_data.h"
#include "app/f_main.h"
#include "inifile.h"
#include "views/login_page.h"
#include "sim_process.h"
#include "core/globals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace tarv;

class Tst_SignIn : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;
    QStringList m_refreshes;
    QList<QPair<QString, QString>> m_traces;

    // A fresh data module and main window, as a new start of the client.
    void startClient() {
        m_frm.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        m_frm->TimerConnexion.stop(); // probes are driven by hand here
        m_refreshes.clear();
        m_traces.clear();
        m_dm->FOnRefreshRun = [this](const QString& r) {
            m_refreshes.append(r);
        };
        m_dm->FOnTrace = [this](QObject*, const QString& module, const QString& msg) {
            m_traces.append({module, msg});
        };
    }

    void typeAndConnect(const QString& account, const QString& user, const QString& pwd) {
        m_frm->login.edAccount->setText(account);
        m_frm->login.edLogin->setText(user);
        m_frm->login.edPwd->setText(pwd);
        QTest::keyClick(m_frm->login.edPwd, Qt::Key_Return);
    }

    QByteArray iniBytes() const {
        QFile f(m_install.iniFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool tabShown(QWidget* page) const {
        return m_frm->stprMain->isTabVisible(m_frm->stprMain->indexOf(page));
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        QVERIFY2(m_install.create(m_sim.host()), qPrintable(m_install.error()));
        bDebugMode = false;
    }

    void cleanup() {
        m_sim.admin(QStringLiteral("fault=0&control=0&refuse=0"));
        m_install.takeBoxes();
    }

    void wrongPasswordChangesNothing() {
        const QString ini = QStringLiteral("[GUI]\nLastAccount=ANCIEN\nLastUserLogin=ancien\n"
                                           "LastLanguage=Français\n");
        QVERIFY(m_install.writeIni(ini));
        startClient();
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("mauvais"));
        QCOMPARE(m_install.takeBoxes(),
                 QStringList{QStringLiteral("Connection impossible, vérifier vos identifiants.")});
        QCOMPARE(QString::fromUtf8(iniBytes()), ini);
        QVERIFY(!m_frm->bInitComplete);
        QCOMPARE(m_frm->stprMain->currentWidget(), m_frm->stpLogin);
        QVERIFY(m_frm->stprMain->tabBar()->isHidden());
        QVERIFY(m_frm->pnlTop->isHidden());
        QVERIFY(m_refreshes.isEmpty());
    }

    void unreachableBackendShowsTheSameMessage() {
        startClient();
        m_sim.admin(QStringLiteral("fault=1"));
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("exploit2026"));
        QCOMPARE(m_install.takeBoxes(),
                 QStringList{QStringLiteral("Connection impossible, vérifier vos identifiants.")});
        QVERIFY(!m_frm->bInitComplete);
    }

    // With the control service down the main services still sign in; the
    // indicator then turns red with the time of the attempt.
    void signInShowsTheWorkingTabs() {
        QVERIFY(m_install.writeIni(QString()));
        startClient();
        QSignalSpy positions(m_dm.get(), &TdmData::locationsReady);
        m_sim.admin(QStringLiteral("control=1"));
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("exploit2026"));
        QCOMPARE(m_install.takeBoxes(), QStringList());
        QVERIFY(m_frm->bInitComplete);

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
        QCOMPARE(int(m_dm->aFleets.size()), 2);

        // Remembered: account, user and language; never the password.
        const QByteArray ini = iniBytes();
        const IniFile file = IniFile::FromText(QString::fromUtf8(ini));
        QCOMPARE(file.ReadString("GUI", "LastAccount", {}), QStringLiteral("TRANSPORTS DELMAS"));
        QCOMPARE(file.ReadString("GUI", "LastUserLogin", {}), QStringLiteral("exploit"));
        QCOMPARE(file.ReadString("GUI", "LastLanguage", {}), QStringLiteral("Français"));
        QVERIFY(!ini.contains("exploit2026"));

        // The first loading, in its order, then the steady state: messages
        // are never asked for until their view asks.
        const QStringList order{QStringLiteral("POSITIONS"), QStringLiteral("SOCIAL"),
                                QStringLiteral("MAPDRIVER"), QStringLiteral("INFRACTION"),
                                QStringLiteral("ALERT"),     QStringLiteral("ENTRETIEN"),
                                QStringLiteral("PLANNING")};
        QTRY_COMPARE_WITH_TIMEOUT(m_refreshes, order, 60000);
        QTest::qWait(200);
        QCOMPARE(m_refreshes, order);
        QVERIFY(!m_dm->TimerMsg.isActive());
        QVERIFY(!m_dm->TimerPln.isActive());
        QVERIFY(!m_dm->TimerMap.isActive());
        for (QTimer* t : {&m_dm->TimerLoc, &m_dm->TimerDriver, &m_dm->TimerInfraction,
                          &m_dm->TimerAlert, &m_dm->TimerEnt})
            QVERIFY(t->isActive());

        // The units store: every unit, codes without their account prefix.
        QCOMPARE(m_dm->GetCountLocations(), 25);
        QCOMPARE(int(m_dm->unitIds.size()), 25);
        QCOMPARE(m_dm->iNbItems, 25);
        for (int i = 0; i < 25; ++i)
            QVERIFY(!m_dm->GetLocationByIndex(i)->FsCode.contains(u'.'));
        const auto first = m_dm->GetLocationByIndex(0);
        QCOMPARE(m_dm->GetUnitAndLocationByUnitId(first->FiUnitID)->FsCode, first->FsCode);
        QCOMPARE(m_dm->GetUnitAndLocationByCode(first->FsCode)->FiUnitID, first->FiUnitID);
        QVERIFY(!m_dm->GetLocationByIndex(25));
        QVERIFY(!m_dm->GetUnitAndLocationByUnitId(-5));
        QVERIFY(!m_dm->FUnitsDetail.empty());
        const auto detail = m_dm->GetUnitDetailByUnitId(first->FiUnitID);
        QVERIFY(detail);
        QVERIFY(!detail->FsDeviceCode.contains(u'.'));
        QCOMPARE(m_dm->GetUnitDetailByCode(detail->FsDeviceCode)->FiUnitId, first->FiUnitID);
        QCOMPARE(positions.count(), 1);
        QTRY_COMPARE(m_frm->slabAbt->text(), QStringLiteral("Nb abonnements : 25"));

        // The indicator.
        m_frm->TimerConnexionTimer();
        const QString hint = m_frm->shpConnexion->toolTip();
        QVERIFY2(hint.startsWith(QStringLiteral("Perte de connexion avec le serveur. Dernière "
                                                "tentative de connexion à ")),
                 qPrintable(hint));
        const QTime at = QTime::fromString(hint.right(8), QStringLiteral("hh:mm:ss"));
        QVERIFY(at.isValid());
        QVERIFY(qAbs(at.secsTo(QTime::currentTime())) < 5);
        QVERIFY(m_frm->shpConnexion->styleSheet().contains(QStringLiteral("#ff0000")));
        QVERIFY(m_frm->TimerConnexion.isActive()); // restarts whatever happened
        m_sim.admin(QStringLiteral("control=0"));
        m_frm->TimerConnexionTimer();
        QVERIFY2(m_frm->shpConnexion->toolTip().startsWith(
                     QStringLiteral("Connecté au serveur. Délai de réponse : ")),
                 qPrintable(m_frm->shpConnexion->toolTip()));
    }

    // Depends on the signed-in client of the previous case.
    void positionsAreRedrawnOnlyWhenNewer() {
        QVERIFY(m_frm && m_frm->bInitComplete);
        QSignalSpy positions(m_dm.get(), &TdmData::locationsReady);
        m_dm->DoGetLocations();
        QCOMPARE(positions.count(), 0); // same positions as before

        // One unit known with an older fix: the fresh load is newer.
        {
            QMutexLocker lock(&m_dm->csLocationLock);
            for (TRMSUnitLocationData& u : m_dm->FUnitsAndLocations)
                u.Fdt -= 1;
        }
        m_dm->DoGetLocations();
        QCOMPARE(positions.count(), 1);
    }

    void failedPositionsKeepTheList() {
        QVERIFY(m_frm && m_frm->bInitComplete);
        QSignalSpy positions(m_dm.get(), &TdmData::locationsReady);
        const std::vector<int> ids = m_dm->unitIds;
        {
            QMutexLocker lock(&m_dm->csLocationLock);
            for (TRMSUnitLocationData& u : m_dm->FUnitsAndLocations)
                u.Fdt -= 1; // a successful load would be newer
        }
        m_sim.admin(QStringLiteral("fault=1"));
        m_traces.clear();
        m_dm->DoGetLocations();
        QCOMPARE(m_dm->GetCountLocations(), 25);
        QCOMPARE(m_dm->unitIds, ids);
        QCOMPARE(positions.count(), 0);
        QVERIFY(m_traces.contains(
            qMakePair(QStringLiteral("POSITIONS"),
                      QStringLiteral("Chargement des positions impossible, liste précédente "
                                     "conservée"))));
        QVERIFY(!m_dm->bIsLOCWorking);
        QVERIFY(m_dm->TimerLoc.isActive());
    }

    void aSecondSignInIsIgnored() {
        QVERIFY(m_frm && m_frm->bInitComplete);
        const int sessionId = m_dm->Session.FSessionId;
        m_frm->sbtnConnectClick();
        QCOMPARE(m_dm->Session.FSessionId, sessionId);
        QCOMPARE(m_install.takeBoxes(), QStringList());
    }

    void updateBeingInstalledEndsTheClient() {
        QVERIFY(m_install.writeIni(QString()));
        startClient();
        m_frm->show();
        m_frm->FCheckUpdate = [] {
            return true;
        };
        typeAndConnect(QStringLiteral("TRANSPORTS DELMAS"), QStringLiteral("exploit"),
                       QStringLiteral("exploit2026"));
        QVERIFY(!m_frm->bInitComplete);
        QVERIFY(m_dm->bForceTermination);
        QTRY_VERIFY(!m_frm->isVisible());
        QVERIFY(m_refreshes.isEmpty());
    }

    void cleanupTestCase() {
        m_frm.reset();
        m_dm.reset();
    }
};

QTEST_MAIN(Tst_SignIn)
#include "tst_signin.moc"
