// The refresh machinery of the data module and the main window's frame:
// the timer handler pattern, the ready-message rules, the pop-up slots, the
// badges, and the plain helpers behind the connection indicator, the units
// store and the embedded pages.
#include "client_install.h"
#include "data/d_data.h"
#include "app/f_main.h"
#include "core/connection.h"
#include "views/fleet_selector.h"
#include "core/globals.h"
#include "core/units.h"
#include "core/web_pages.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

using namespace tarv;

namespace {

using THandler = void (TdmData::*)();

struct TRefreshDef {
    THandler handler;
    QTimer TdmData::*timer;
    bool TdmData::*working;
    const char* module; // "" when the refresh writes no trace
    bool restarts;      // the timer runs again after the refresh
};

const QList<TRefreshDef>& Refreshes() {
    static const QList<TRefreshDef> defs = {
        {&TdmData::TimerLocTimer, &TdmData::TimerLoc, &TdmData::bIsLOCWorking, "POSITIONS", true},
        {&TdmData::TimerMsgTimer, &TdmData::TimerMsg, &TdmData::bIsMSGWorking, "MESSAGE", false},
        {&TdmData::TimerEntTimer, &TdmData::TimerEnt, &TdmData::bIsENTWorking, "ENTRETIEN", true},
        {&TdmData::TimerAlertTimer, &TdmData::TimerAlert, &TdmData::bIsALERTWorking, "ALERT", true},
        {&TdmData::TimerPlnTimer, &TdmData::TimerPln, &TdmData::bIsPLNWorking, "PLANNING", true},
        {&TdmData::TimerDriverTimer, &TdmData::TimerDriver, &TdmData::bIsDRIVERWorking, "SOCIAL",
         true},
        {&TdmData::TimerMapTimer, &TdmData::TimerMap, &TdmData::bIsMAPDRIVERWorking, "MAPDRIVER",
         false},
        {&TdmData::TimerInfractionTimer, &TdmData::TimerInfraction, &TdmData::bIsInfractionWorking,
         "", true},
    };
    return defs;
}

TRMSUnitLocationData Unit(const QString& code, double dt) {
    TRMSUnitLocationData u;
    u.FsCode = code;
    u.Fdt = dt;
    return u;
}
} // namespace

class Tst_Refresh : public QObject {
    Q_OBJECT

    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;
    QList<QPair<QString, QString>> m_traces;

private slots:
    void initTestCase() {
        // No backend: nothing here signs in.
        QVERIFY2(m_install.create(QStringLiteral("http://127.0.0.1:9")),
                 qPrintable(m_install.error()));
        bDebugMode = false;
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        m_frm->TimerConnexion.stop();
        m_dm->FOnTrace = [this](QObject*, const QString& module, const QString& msg) {
            m_traces.append({module, msg});
        };
    }

    void init() {
        m_traces.clear();
        m_dm->FOnRefreshRun = nullptr;
        m_dm->bForceTermination = false;
    }

    void handlerPattern_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < Refreshes().size(); ++i)
            QTest::newRow(*Refreshes()[i].module ? Refreshes()[i].module : "INFRACTION") << i;
    }

    // Runs once, traces around the run, stops its timer during the run and
    // restarts it afterwards unless it refreshes on demand only; a second
    // call during the run (the agent wait keeps the event loop going) is
    // refused.
    void handlerPattern() {
        QFETCH(int, index);
        const TRefreshDef& r = Refreshes()[index];
        TdmData& dm = *m_dm;
        (dm.*r.timer).start();
        int runs = 0;
        bool timerActiveDuringRun = true, workingDuringRun = false;
        dm.FOnRefreshRun = [&](const QString&) {
            ++runs;
            timerActiveDuringRun = (dm.*r.timer).isActive();
            workingDuringRun = dm.*r.working;
            (dm.*r.handler)(); // re-entry
        };
        (dm.*r.handler)();
        QCOMPARE(runs, 1);
        QVERIFY(workingDuringRun);
        QVERIFY(!timerActiveDuringRun);
        QVERIFY(!(dm.*r.working));
        QCOMPARE((dm.*r.timer).isActive(), r.restarts);
        const QString module = QString::fromLatin1(r.module);
        if (module.isEmpty()) {
            QVERIFY(m_traces.isEmpty());
        } else {
            // (Without a backend the positions refresh traces its failures
            // in between.)
            QCOMPARE(m_traces.first(), qMakePair(module, QStringLiteral("BEGIN")));
            QCOMPARE(m_traces.last(), qMakePair(module, QStringLiteral("END")));
        }
        (dm.*r.timer).stop();
    }

    void failedRefreshClearsItsFlag() {
        TdmData& dm = *m_dm;
        dm.TimerAlert.stop();
        dm.FOnRefreshRun = [](const QString&) {
            throw std::runtime_error("panne");
        };
        dm.TimerAlertTimer();
        QVERIFY(!dm.bIsALERTWorking);
        QVERIFY(dm.TimerAlert.isActive());
        QCOMPARE(m_traces.last(),
                 qMakePair(QStringLiteral("ALERT"), QStringLiteral("Erreur: panne")));
        QVERIFY(!m_traces.contains(qMakePair(QStringLiteral("ALERT"), QStringLiteral("END"))));
        dm.FOnRefreshRun = nullptr;
        int runs = 0;
        dm.FOnRefreshRun = [&](const QString&) {
            ++runs;
        };
        dm.TimerAlertTimer();
        QCOMPARE(runs, 1); // the next run is not refused
        dm.TimerAlert.stop();
    }

    void immediateRefreshLeavesTheTimerAlone() {
        TdmData& dm = *m_dm;
        int runs = 0;
        dm.FOnRefreshRun = [&](const QString&) {
            ++runs;
        };
        dm.TimerDriver.stop();
        dm.DoGetDriver();
        QVERIFY(!dm.TimerDriver.isActive());
        dm.TimerMap.start();
        dm.DoGetMapDriver();
        QVERIFY(dm.TimerMap.isActive());
        QCOMPARE(runs, 2);
        dm.TimerMap.stop();
    }

    void nothingRunsAfterTermination() {
        TdmData& dm = *m_dm;
        int runs = 0;
        dm.FOnRefreshRun = [&](const QString&) {
            ++runs;
        };
        dm.ForceTermination();
        for (const TRefreshDef& r : Refreshes())
            (dm.*r.handler)();
        dm.DoGetDriver();
        dm.DoGetMapDriver();
        QCOMPARE(runs, 0);
        QVERIFY(m_traces.isEmpty());
        QVERIFY(dm.bIsReadyForTermination());
    }

    void popupDoneIgnoresBadSlots() {
        TFrmMain& frm = *m_frm;
        QPointer<QWidget> first = new QWidget;
        QPointer<QWidget> third = new QWidget;
        frm.lAlertPopup = {first, nullptr, third};
        for (int index : {-1, 3, 42, 1})
            frm.AlertPopupDone(index);
        QCOMPARE(frm.lAlertPopup.size(), 3);
        QVERIFY(frm.lAlertPopup[0] == first && frm.lAlertPopup[2] == third);

        frm.PostAlertPopupDone(0);
        QVERIFY(frm.lAlertPopup[0] == first); // posted: not yet
        QTRY_VERIFY(first.isNull());
        QCOMPARE(frm.lAlertPopup.size(), 3); // the slot stays, empty, for reuse
        QVERIFY(frm.lAlertPopup[0].isNull());
        frm.AlertPopupDone(0); // already freed
        QVERIFY(!third.isNull());
        frm.AlertPopupDone(2);
        QTRY_VERIFY(third.isNull());
        frm.lAlertPopup.clear();
    }

    void badges_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::newRow("some") << 3 << true;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("none") << 0 << false;
        QTest::newRow("negative") << -2 << false;
        QTest::newRow("many") << 1234 << true;
    }

    void badges() {
        QFETCH(int, count);
        QFETCH(bool, shown);
        TFrmMain& frm = *m_frm;
        frm.stprMain->setTabVisible(frm.stprMain->indexOf(frm.stpAlert), true);
        frm.SetTabBadge(frm.stpAlert, 5);
        frm.SetTabBadge(frm.stpAlert, count);
        QCOMPARE(frm.TabBadge(frm.stpAlert), shown ? count : 0);
        auto* badge = frm.stprMain->findChild<QLabel*>(QStringLiteral("slabBadge_stpAlert"));
        QVERIFY(badge);
        QCOMPARE(!badge->isHidden(), shown);
        if (shown)
            QCOMPARE(badge->text(), QString::number(count));
    }

    void badgeOfAHiddenTabStaysHidden() {
        TFrmMain& frm = *m_frm;
        frm.stprMain->setTabVisible(frm.stprMain->indexOf(frm.stpEntretien), false);
        frm.SetTabBadge(frm.stpEntretien, 2);
        QCOMPARE(frm.TabBadge(frm.stpEntretien), 0);
    }

    void showingTheMessagesTabHidesItsBadge() {
        TFrmMain& frm = *m_frm;
        for (QWidget* p : {frm.stpMail, frm.stpAlert})
            frm.stprMain->setTabVisible(frm.stprMain->indexOf(p), true);
        frm.stprMain->setCurrentWidget(frm.stpAlert);
        frm.SetTabBadge(frm.stpMail, 4);
        frm.SetTabBadge(frm.stpAlert, 2);
        QCOMPARE(frm.TabBadge(frm.stpMail), 4);
        frm.stprMain->setCurrentWidget(frm.stpMail);
        QCOMPARE(frm.TabBadge(frm.stpMail), 0);
        QCOMPARE(frm.TabBadge(frm.stpAlert), 2); // other badges stay
    }

    void fleetSelectorWithoutFleets() {
        QComboBox box;
        FillFleetSelector(&box, {});
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.itemText(0), QStringLiteral("Toutes les flottes"));
        QCOMPARE(SelectedFleetId(&box), 0);
        TRMSFleetUnitData f;
        f.FiID = 7;
        f.FsName = QStringLiteral("Porteurs régionaux");
        FillFleetSelector(&box, {f});
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.currentIndex(), 0);
        box.setCurrentIndex(1);
        QCOMPARE(SelectedFleetId(&box), 7);
    }

    void indicator_data() {
        QTest::addColumn<qint64>("delay");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0") << qint64(0) << QColor(0, 255, 0);
        QTest::newRow("499") << qint64(499) << QColor(0, 255, 0);
        QTest::newRow("500") << qint64(500) << QColor(184, 245, 56);
        QTest::newRow("999") << qint64(999) << QColor(184, 245, 56);
        QTest::newRow("1000") << qint64(1000) << QColor(255, 255, 0);
        QTest::newRow("1999") << qint64(1999) << QColor(255, 255, 0);
        QTest::newRow("2000") << qint64(2000) << QColor(255, 128, 0);
        QTest::newRow("30000") << qint64(30000) << QColor(255, 128, 0);
    }

    void indicator() {
        QFETCH(qint64, delay);
        QFETCH(QColor, colour);
        const TConnectionIndicator i = IndicatorForDelay(delay);
        QCOMPARE(i.colour, colour);
        QCOMPARE(i.hint, QStringLiteral("Connecté au serveur. Délai de réponse : %1ms").arg(delay));
    }

    void indicatorOnFailure() {
        const TConnectionIndicator i = IndicatorForFailure(QTime(7, 5, 9));
        QCOMPARE(i.colour, QColor(255, 0, 0));
        QCOMPARE(i.hint, QStringLiteral("Perte de connexion avec le serveur. Dernière tentative "
                                        "de connexion à 07:05:09"));
    }

    void cutAtFirstDot_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cut");
        QTest::newRow("prefixed") << "delmas.AB-123-CD"
                                  << "AB-123-CD";
        QTest::newRow("two dots") << "a.b.c"
                                  << "b.c";
        QTest::newRow("no dot") << "AB-123-CD"
                                << "";
        QTest::newRow("leading dot") << ".X"
                                     << "X";
        QTest::newRow("trailing dot") << "X."
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void cutAtFirstDot() {
        QFETCH(QString, code);
        QFETCH(QString, cut);
        QCOMPARE(CutAtFirstDot(code), cut);
    }

    void newerFix_data() {
        QTest::addColumn<QList<double>>("fixes");
        QTest::addColumn<double>("previous");
        QTest::addColumn<bool>("newer");
        QTest::newRow("empty list") << QList<double>{} << 0.0 << false;
        QTest::newRow("first load") << QList<double>{46000.5} << 0.0 << true;
        QTest::newRow("same") << QList<double>{46000.5, 46000.25} << 46000.5 << false;
        QTest::newRow("one newer") << QList<double>{46000.25, 46000.75} << 46000.5 << true;
        QTest::newRow("all older") << QList<double>{46000.25} << 46000.5 << false;
    }

    void newerFix() {
        QFETCH(QList<double>, fixes);
        QFETCH(double, previous);
        QFETCH(bool, newer);
        TRMSArrayOfUnitLocation units;
        for (double f : fixes)
            units.push_back(Unit(QStringLiteral("X"), f));
        QCOMPARE(HasNewerFix(units, previous), newer);
    }

    void webfleetPageEscapesEveryValue() {
        const QString html = BuildWebfleetLoginPage(
            QStringLiteral("https://example.test/login?a=1&b=\"2\""),
            QStringLiteral("Connexion <en cours>"),
            {{QStringLiteral("account"), QStringLiteral("Delmas & fils")},
             {QStringLiteral("password"), QStringLiteral("\"><script>alert(1)</script>")}});
        QVERIFY(!html.contains(QStringLiteral("<script>alert")));
        QVERIFY(html.contains(
            QStringLiteral("value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\"")));
        QVERIFY(html.contains(QStringLiteral("value=\"Delmas &amp; fils\"")));
        QVERIFY(html.contains(
            QStringLiteral("action=\"https://example.test/login?a=1&amp;b=&quot;2&quot;\"")));
        QVERIFY(html.contains(QStringLiteral("Connexion &lt;en cours&gt;")));
        QVERIFY(html.contains(QStringLiteral("submit()")));
    }

    void newsPageChain() {
        QCOMPARE(NewsPageChain(QString(), QStringLiteral("fr")), QStringList());
        QCOMPARE(NewsPageChain(QStringLiteral("http://h/news"), QStringLiteral("FR")),
                 QStringList({QStringLiteral("http://h/news/tv_pub_fr.htm"),
                              QStringLiteral("http://h/news/tv_pub_fr.htm"),
                              QStringLiteral("http://h/news/tv_pub_default.htm"),
                              QStringLiteral("about:blank")}));
    }
};

QTEST_MAIN(Tst_Refresh)
#include "tst_refresh.moc"
