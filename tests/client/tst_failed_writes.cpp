// Writes that fail, against zaze-sim with real agents: a full disk (a cap on
// the size of the files this process and its agents may write), an exchange
// folder the user may not write into, and an exchange folder removed while
// an agent works. Under each, every file the client writes stays whole or
// untouched (its ini, the deployment settings, the language file, the
// request files the agents read), the user is told in French, and the
// window goes on: once the condition is gone, the next refresh loads.

#include "app/f_main.h"
#include "client_install.h"
#include "core/globals.h"
#include "data/alerts_store.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "data/infractions_store.h"
#include "data/units_store.h"
#include "sim_process.h"
#include "views/alerts_view.h"
#include "views/drivers_view.h"
#include "views/login_page.h"
#include "views/stale_label.h"
#include "write_faults.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace tarv;

namespace {

// The ini as the user left it: the sign-in it remembers is the one made
// here, so a save that succeeds writes the same bytes again, and any other
// content after a failed save is a damaged file.
const QString kIni = QStringLiteral("[Options]\nDebug=1\nDisplayDiagram=1\n"
                                    "[DEPOT]\nAddrNr=12\nAddrStreet=Rue de la République\n"
                                    "AddrZipCode=69002\nAddrCity=Lyon\nAddrCountry=FR\n"
                                    "Latitude=45.764000\nLongitude=4.835700\n"
                                    "[GUI]\nLastAccount=TRANSPORTS DELMAS\nLastUserLogin=demo\n"
                                    "LastLanguage=Français\n");

const char* const kSimWebfleetApiKey = "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34";
const QString kFirstLoadFailed = QStringLiteral("Le chargement des données a échoué");

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class Tst_FailedWrites : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;
    QByteArray m_settings, m_language;
    QSet<data::TStore*> m_settled;

    QString temp() const { return m_install.programFolder() + QStringLiteral("TEMP/"); }

    // A new start of the client, signed in as the demo user.
    bool signIn() {
        m_frm.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        m_frm->TimerConnexion.stop();
        m_settled.clear();
        for (data::TStore* store :
             std::initializer_list<data::TStore*>{m_dm->Units, m_dm->Drivers, m_dm->Alerts,
                                                  m_dm->Infractions})
            connect(store, &data::TStore::settled, m_dm.get(),
                    [this, store] { m_settled.insert(store); });
        m_frm->login.edAccount->setText(QStringLiteral("TRANSPORTS DELMAS"));
        m_frm->login.edLogin->setText(QStringLiteral("demo"));
        m_frm->login.edPwd->setText(QStringLiteral("demo"));
        QTest::keyClick(m_frm->login.edPwd, Qt::Key_Return);
        return QTest::qWaitFor([this] { return !m_dm->SigningIn(); }, 30000) &&
               m_frm->bInitComplete;
    }

    bool settled() {
        return QTest::qWaitFor(
            [this] {
                for (data::TRefreshId id :
                     {data::rfLocations, data::rfDrivers, data::rfAlerts, data::rfInfractions})
                    if (m_dm->Refresh.IsWorking(id))
                        return false;
                return true;
            },
            120000);
    }

    // The first loading after sign-in, as the window starts it: each of
    // the four stores has settled once.
    bool firstLoadingSettled() {
        return QTest::qWaitFor([this] { return m_settled.size() >= 4; }, 120000) && settled();
    }

    // One refresh of positions, drivers and alerts, as their timers run
    // them; answers the stores whose load succeeded.
    QStringList refreshAll() {
        const QList<QPair<QString, data::TStore*>> stores{
            {QStringLiteral("positions"), m_dm->Units},
            {QStringLiteral("drivers"), m_dm->Drivers},
            {QStringLiteral("alerts"), m_dm->Alerts}};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto& [name, store] : stores)
            spies.push_back(std::make_unique<QSignalSpy>(store, &data::TStore::settled));
        m_dm->TimerLocTimer();
        m_dm->TimerDriverTimer();
        m_dm->TimerAlertTimer();
        if (!settled())
            return {QStringLiteral("(still loading)")};
        QStringList out;
        for (size_t i = 0; i < spies.size(); ++i)
            if (!spies[i]->isEmpty() && spies[i]->last().at(0).toBool())
                out << stores[int(i)].first;
        return out;
    }
    const QStringList kAll{QStringLiteral("positions"), QStringLiteral("drivers"),
                           QStringLiteral("alerts")};

    // The request files an agent could not use, as it journals them in the
    // backend: a request read half-written would be one.
    int unusableRequests() {
        const QString name = QStringLiteral("zaze-sim-journal");
        int count = -1;
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(m_sim.dataPath()).filePath(QStringLiteral("zaze-sim.sqlite")));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral(
                        "SELECT COUNT(*) FROM journal WHERE descr LIKE '%inutilisable%'")) &&
                    q.next())
                    count = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return count;
    }

    // What the client writes is whole or untouched, and nothing half
    // written waits in the exchange folder.
    void checkFilesWhole() {
        QCOMPARE(QString::fromUtf8(ReadAll(m_install.iniFile())), kIni);
        QCOMPARE(ReadAll(m_install.programFolder() + QStringLiteral("Tarvelinaro.settings")),
                 m_settings);
        QCOMPARE(ReadAll(m_install.programFolder() + QStringLiteral("Tarvelinaro.lng")),
                 m_language);
        const QStringList left = QDir(temp()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        QCOMPARE(unusableRequests(), 0);
    }

    // The box that says the exchange folder cannot be written (its first
    // paragraph; the detail that follows is the system's).
    QString exchangeBox() const {
        return QStringLiteral("Tarvelinaro ne peut plus écrire dans son dossier d'échange (%1) : "
                              "le disque est peut-être plein, ou vos droits sur ce dossier ont "
                              "changé. Les données affichées ne sont plus mises à jour. Libérez "
                              "de la place sur le disque ou contactez votre administrateur réseau.")
            .arg(QDir::toNativeSeparators(temp()));
    }
    // The boxes shown since the last call, without their detail.
    QStringList boxMessages() {
        QStringList out;
        for (const QString& text : m_install.takeBoxes())
            out.append(text.section(QStringLiteral("\n\n"), 0, 0));
        return out;
    }

    // The stale lines of the drivers and alerts tabs.
    QStringList staleLines() const {
        QStringList out;
        for (TStaleLabel* l : {m_frm->vDrivers->slabStale, m_frm->vAlerts->slabStale})
            if (!l->isHidden())
                out.append(l->text());
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        QVERIFY2(m_sim.start(), qPrintable(m_sim.error()));
        QVERIFY2(m_install.create(m_sim.host(),
                                  QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=%2\n")
                                      .arg(m_sim.host(), QLatin1String(kSimWebfleetApiKey))),
                 qPrintable(m_install.error()));
        m_settings = ReadAll(m_install.programFolder() + QStringLiteral("Tarvelinaro.settings"));
        m_language = ReadAll(m_install.programFolder() + QStringLiteral("Tarvelinaro.lng"));
        QVERIFY(!m_settings.isEmpty() && !m_language.isEmpty());
    }

    void init() {
        // Each case is a new start of the client after a clean close, which
        // removes the exchange folder.
        QVERIFY(QDir(temp()).removeRecursively());
        QVERIFY(m_install.writeIni(kIni));
        m_install.takeBoxes();
    }

    void cleanup() {
        m_sim.admin(QStringLiteral("delay=0"));
        m_frm.reset();
        m_dm.reset();
    }

    void fullDisk_data() {
        QTest::addColumn<int>("cap");
        QTest::addColumn<QStringList>("boxes");
        // Smaller than the ini and than any request file: the sign-in
        // cannot remember itself and no request can be written.
        QTest::newRow("nothing fits") << 64 << QStringList{exchangeBox()};
        // A request fits, the agents' responses do not: the agents end
        // without answering, and nothing cut short passes for an answer.
        QTest::newRow("requests fit, responses do not") << 1024 << QStringList();
    }

    // Sign-in and the first loading on a full disk.
    void fullDisk() {
        QFETCH(int, cap);
        QFETCH(QStringList, boxes);
        QVERIFY(kIni.toUtf8().size() > 64);
        {
            FileSizeCap full{rlim_t(cap)};
            QVERIFY(full.active());
            QVERIFY(signIn());
            QVERIFY(firstLoadingSettled());
        }
        QCOMPARE(boxMessages(), boxes);
        QCOMPARE(m_dm->Units->Count(), 0);
        QVERIFY(!m_dm->Units->LastError().isEmpty());
        // Positions and drivers need the agents' largest answers.
        QCOMPARE(m_frm->vDrivers->slabStale->text(), kFirstLoadFailed);
        QVERIFY(!m_frm->vDrivers->slabStale->isHidden());
        checkFilesWhole();
        if (QTest::currentTestFailed())
            return;

        // Room again: the next refresh loads everything.
        QCOMPARE(refreshAll(), kAll);
        QCOMPARE(m_dm->Units->Count(), 25);
        QCOMPARE(staleLines(), QStringList());
        QCOMPARE(boxMessages(), QStringList());
        checkFilesWhole();
    }

    // The exchange folder may no longer be written into.
    void readOnlyExchangeFolder() {
        QVERIFY(signIn());
        QVERIFY(firstLoadingSettled());
        QCOMPARE(boxMessages(), QStringList());
        {
            ReadOnlyFolder readOnly(temp());
            QVERIFY(readOnly.active());
            QCOMPARE(refreshAll(), QStringList());
            QCOMPARE(boxMessages(), QStringList{exchangeBox()});
            QCOMPARE(staleLines().size(), 2);
            for (const QString& line : staleLines())
                QVERIFY2(line.endsWith(QStringLiteral(" — la mise à jour a échoué")),
                         qPrintable(line));
            // Told once, not at every refresh.
            QCOMPARE(refreshAll(), QStringList());
            QCOMPARE(boxMessages(), QStringList());
            checkFilesWhole();
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(refreshAll(), kAll);
        QCOMPARE(staleLines(), QStringList());
        QCOMPARE(boxMessages(), QStringList());
        checkFilesWhole();
    }

    // The exchange folder goes away while an agent works on a request.
    void exchangeFolderRemovedDuringRequest() {
        QVERIFY(signIn());
        QVERIFY(firstLoadingSettled());
        QCOMPARE(boxMessages(), QStringList());
        m_sim.admin(QStringLiteral("delay=1000"));
        QSignalSpy failed(m_dm->Alerts, &data::TStore::failed);
        m_dm->TimerAlertTimer();
        // The agent has taken its request and waits for the backend.
        QVERIFY(m_dm->Alerts->IsLoading());
        QVERIFY(QTest::qWaitFor(
            [&] { return QDir(temp()).entryList({QStringLiteral("*.REQ")}).isEmpty(); }, 30000));
        QVERIFY(QDir(temp()).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 120000);
        m_sim.admin(QStringLiteral("delay=0"));
        QVERIFY(!m_frm->vAlerts->slabStale->isHidden());
        QCOMPARE(boxMessages(), QStringList());

        // The next requests make the folder again.
        QCOMPARE(refreshAll(), kAll);
        QCOMPARE(staleLines(), QStringList());
        QCOMPARE(boxMessages(), QStringList());
        checkFilesWhole();
    }
};

QTEST_MAIN(Tst_FailedWrites)
#include "tst_failed_writes.moc"
