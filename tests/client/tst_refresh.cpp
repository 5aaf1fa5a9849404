// The refresh machinery of the data module and the main window's frame:
// the timer handler pattern, the ready-message rules, the pop-up slots, the
// badges, and the plain helpers behind the connection indicator, the units
// store and the embedded pages.
#include "app/f_main.h"
#include "client_install.h"
#include "core/connection.h"
#include "core/globals.h"
#include "core/units.h"
#include "core/web_pages.h"
#include "data/alerts_store.h"
#include "data/d_data.h"
#include "views/fleet_selector.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

using namespace tarv;

namespace {

// One row of the refresh table below: which refresh it is, the module name its traces carry, and
// whether its timer is active again once a run ends.
struct TRefreshDef {
    data::TRefreshId id;
    const char* module; // "" when the refresh writes no trace
    bool restarts;      // the timer runs again after the refresh
};

// The eight refreshes in a fixed order. everyTimerRunsItsRefresh checks spies[1] and spies[6] by
// position as MESSAGE and MAPDRIVER, so reordering the table breaks those checks. The static list
// is built on the first call and shared by every test function.
const QList<TRefreshDef>& Refreshes() {
    static const QList<TRefreshDef> defs = {
        {data::rfLocations, "POSITIONS", true},   {data::rfMessages, "MESSAGE", false},
        {data::rfEntretiens, "ENTRETIEN", true},  {data::rfAlerts, "ALERT", true},
        {data::rfPlanning, "PLANNING", true},     {data::rfDrivers, "SOCIAL", true},
        {data::rfMapDrivers, "MAPDRIVER", false}, {data::rfInfractions, "", true},
    };
    return defs;
}

// A location record holding only a unit code and a fix time, the two fields the newerFix rows set.
TRMSUnitLocationData Unit(const QString& code, double dt) {
    TRMSUnitLocationData u;
    u.FsCode = code;
    u.Fdt = dt;
    return u;
}
} // namespace

// One data module and one main window serve every test function in turn. What one function leaves
// behind reaches the next: running timers, badges, pop-up slots, a termination request. Each
// function stops the timers it starts, and init clears the traces and the termination flag.
class Tst_Refresh : public QObject {
    Q_OBJECT

    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;
    // Declared after m_dm, so it is destroyed first. The window holds a raw pointer to the data
    // module.
    std::unique_ptr<TFrmMain> m_frm;
    // Module and message of every trace since the last init, in arrival order.
    QList<QPair<QString, QString>> m_traces;

private slots:
    void initTestCase() {
        // No backend: nothing here signs in.
        QVERIFY2(m_install.create(QStringLiteral("http://127.0.0.1:9")),
                 qPrintable(m_install.error()));
        bDebugMode = false;
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        // Stopping alone is not enough. disconnect() drops every connection to the timer's
        // signals, so the window never probes the server even if something starts the timer again.
        m_frm->TimerConnexion.stop();
        m_frm->TimerConnexion.disconnect();
        // The sender argument is ignored; every trace of the data module lands in m_traces.
        m_dm->FOnTrace = [this](QObject*, const QString& module, const QString& msg) {
            m_traces.append({module, msg});
        };
    }

    // Runs before every test function and every data row. The trace checks then see only the
    // current function's traces, and bForceTermination starts false each time.
    void init() {
        m_traces.clear();
        m_dm->bForceTermination = false;
    }

    // One row per table entry, named after its module; the refresh without a module gets the name
    // INFRACTION. The row carries only the index into Refreshes().
    void handlerPattern_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < Refreshes().size(); ++i)
            QTest::newRow(*Refreshes()[i].module ? Refreshes()[i].module : "INFRACTION") << i;
    }

    // Runs once, traces around the run, stops its timer during the run and
    // restarts it afterwards unless it refreshes on demand only; a second
    // tick during the run is refused. Without a backend the stores fail:
    // the run ends all the same, its error traced in place of END.
    void handlerPattern() {
        QFETCH(int, index);
        const TRefreshDef& r = Refreshes()[index];
        data::TRefreshScheduler& s = m_dm->Refresh;
        // Started here so the run can be seen to stop it: timerActiveDuringRun must come out
        // false.
        QTimer& timer = s.Timer(r.id);
        timer.start();
        int runs = 0;
        bool timerActiveDuringRun = true, workingDuringRun = false;
        // Runs when the scheduler announces a run. It records the timer and the working flag at
        // that moment, then ticks again while the flag is set. runs counts the run and any
        // accepted re-entry. The lambda captures locals by reference, so the connection is removed
        // before they go out of scope.
        const auto c = connect(&s, &data::TRefreshScheduler::refreshStarted, this, [&] {
            ++runs;
            timerActiveDuringRun = timer.isActive();
            workingDuringRun = s.IsWorking(r.id);
            s.Tick(r.id); // re-entry
        });
        QSignalSpy settled(s.Store(r.id), &data::TStore::settled);
        // Tick returns while the run is still working, as the next check shows. The run ends only
        // while the event loop turns inside QTRY.
        s.Tick(r.id);
        QVERIFY(s.IsWorking(r.id));
        QTRY_VERIFY_WITH_TIMEOUT(!s.IsWorking(r.id), 20000);
        disconnect(c);
        // A single run means the inner Tick was refused.
        QCOMPARE(runs, 1);
        QCOMPARE(settled.count(), 1); // the tick ran the store's load
        QVERIFY(workingDuringRun);
        QVERIFY(!timerActiveDuringRun);
        // MESSAGE and MAPDRIVER leave their timer off; every other refresh restarts its timer.
        QCOMPARE(timer.isActive(), r.restarts);
        // For the row with an empty module this keeps the traces whose module is empty, and there
        // must be none of them.
        const QString module = QString::fromLatin1(r.module);
        QList<QPair<QString, QString>> own;
        for (const auto& t : m_traces)
            if (t.first == module)
                own.append(t);
        if (module.isEmpty()) {
            QVERIFY(own.isEmpty());
        } else {
            QCOMPARE(own.first(), qMakePair(module, QStringLiteral("BEGIN")));
            // A failing store ends the trace with its error instead of END. Either way the last
            // trace closes the run.
            QVERIFY2(own.last().second == QStringLiteral("END") ||
                         own.last().second.startsWith(QStringLiteral("Erreur: ")),
                     qPrintable(own.last().second));
        }
        // Stopped so this timer does not fire during later functions.
        timer.stop();
    }

    // Each timer's tick runs its refresh on its own: with short intervals
    // every store loads again and again, no call from the test.
    void everyTimerRunsItsRefresh() {
        data::TRefreshScheduler& s = m_dm->Refresh;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const TRefreshDef& r : Refreshes()) {
            // Intervals of 30 ms let several runs fit in the wait below. Every spy exists before
            // any timer starts, so no settled signal is missed.
            s.Timer(r.id).setInterval(30);
            spies.push_back(std::make_unique<QSignalSpy>(s.Store(r.id), &data::TStore::settled));
        }
        for (const TRefreshDef& r : Refreshes())
            s.Timer(r.id).start();
        for (int i = 0; i < Refreshes().size(); ++i) {
            const TRefreshDef& r = Refreshes()[i];
            // The on-demand refreshes run once (their timer stays off after
            // a run); the others keep going.
            const int expected = r.restarts ? 3 : 1;
            // Waits for each store in turn, up to 20 s apiece. The failure message is the module
            // name, which is empty for the infractions refresh.
            QTRY_VERIFY2_WITH_TIMEOUT(spies[size_t(i)]->count() >= expected, r.module, 20000);
        }
        // At 30 ms intervals, 200 ms more would give a wrongly restarted on-demand timer room for
        // several runs, which the two counts below would catch.
        QTest::qWait(200);
        QCOMPARE(spies[1]->count(), 1); // MESSAGE: on demand only
        QCOMPARE(spies[6]->count(), 1); // MAPDRIVER: on demand only
        for (const TRefreshDef& r : Refreshes())
            s.Timer(r.id).stop();
        // Waits for runs that were already in flight when the timers stopped.
        QTRY_VERIFY(s.ReadyForTermination());
        for (const TRefreshDef& r : Refreshes())
            QTRY_VERIFY(!s.IsWorking(r.id));
    }

    void failedRefreshClearsItsFlag() {
        data::TRefreshScheduler& s = m_dm->Refresh;
        // Stopped first, so finding it active afterwards proves that the failed run restarted it.
        s.Timer(data::rfAlerts).stop();
        s.Tick(data::rfAlerts); // not signed in: the alerts load fails
        QTRY_VERIFY(!s.IsWorking(data::rfAlerts));
        QVERIFY(s.Timer(data::rfAlerts).isActive());
        // The failure is the last trace, with the prefix "Erreur: ".
        QVERIFY(m_traces.last().second.startsWith(QStringLiteral("Erreur: ")));
        QVERIFY(!m_traces.contains(qMakePair(QStringLiteral("ALERT"), QStringLiteral("END"))));
        // A failed load marks the store stale only when an earlier load succeeded. With no success
        // yet, the store is not stale.
        QVERIFY(m_dm->Alerts->Stale() == m_dm->Alerts->LastSuccess().isValid());
        int runs = 0;
        const auto c = connect(&s, &data::TRefreshScheduler::refreshStarted, this, [&] { ++runs; });
        // Accepted at once, because the failed run cleared its working flag.
        s.Tick(data::rfAlerts);
        QCOMPARE(runs, 1); // the next run is not refused
        QTRY_VERIFY(!s.IsWorking(data::rfAlerts));
        disconnect(c);
        // The failed run restarted this timer; it is stopped here for later functions.
        s.Timer(data::rfAlerts).stop();
    }

    // Direct calls neither start nor stop a timer. The drivers' timer stays off after DoGetDriver,
    // though a tick would restart it. The map drivers' timer stays on after DoGetMapDriver, though
    // its own tick-run leaves it off.
    void immediateRefreshLeavesTheTimerAlone() {
        data::TRefreshScheduler& s = m_dm->Refresh;
        s.Timer(data::rfDrivers).stop();
        m_dm->DoGetDriver();
        QTRY_VERIFY(!s.IsWorking(data::rfDrivers));
        QVERIFY(!s.Timer(data::rfDrivers).isActive());
        s.Timer(data::rfMapDrivers).start();
        m_dm->DoGetMapDriver();
        QTRY_VERIFY(!s.IsWorking(data::rfMapDrivers));
        QVERIFY(s.Timer(data::rfMapDrivers).isActive());
        s.Timer(data::rfMapDrivers).stop();
    }

    void nothingRunsAfterTermination() {
        data::TRefreshScheduler& s = m_dm->Refresh;
        int runs = 0;
        const auto c = connect(&s, &data::TRefreshScheduler::refreshStarted, this, [&] { ++runs; });
        // After this call, neither ticks nor direct calls start a run or write a trace, and the
        // module reports at once that it may terminate.
        m_dm->ForceTermination();
        for (const TRefreshDef& r : Refreshes())
            s.Tick(r.id);
        m_dm->DoGetDriver();
        m_dm->DoGetMapDriver();
        disconnect(c);
        QCOMPARE(runs, 0);
        QVERIFY(m_traces.isEmpty());
        QVERIFY(m_dm->bIsReadyForTermination());
    }

    void popupDoneIgnoresBadSlots() {
        TFrmMain& frm = *m_frm;
        // A QPointer turns null when its widget is deleted, which is how the test sees a pop-up
        // freed.
        QPointer<QWidget> first = new QWidget;
        QPointer<QWidget> third = new QWidget;
        // Three slots, the middle one empty.
        frm.lAlertPopup = {first, nullptr, third};
        // -1, 3 and 42 lie outside the list, and slot 1 holds no widget. Each call is ignored and
        // the list stays as it was.
        for (int index : {-1, 3, 42, 1})
            frm.AlertPopupDone(index);
        QCOMPARE(frm.lAlertPopup.size(), 3);
        QVERIFY(frm.lAlertPopup[0] == first && frm.lAlertPopup[2] == third);

        frm.PostAlertPopupDone(0);
        QVERIFY(frm.lAlertPopup[0] == first); // posted: not yet
        QTRY_VERIFY(first.isNull());
        QCOMPARE(frm.lAlertPopup.size(), 3); // the slot stays, empty, for reuse
        QVERIFY(frm.lAlertPopup[0].isNull());
        // Slot 0 is already empty, so this call must leave the widget in slot 2 alone.
        frm.AlertPopupDone(0); // already freed
        QVERIFY(!third.isNull());
        // Checked through QTRY, because the widget may be freed only once the event loop runs.
        frm.AlertPopupDone(2);
        QTRY_VERIFY(third.isNull());
        // Empties the slots so the window holds no pop-up after this function.
        frm.lAlertPopup.clear();
    }

    // Counts of zero and below hide the badge and read back as 0; a count of 1234 shows in full.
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
        // A badge shows only on a visible tab (see badgeOfAHiddenTabStaysHidden).
        frm.stprMain->setTabVisible(frm.stprMain->indexOf(frm.stpAlert), true);
        // Set to 5 first, so the zero and negative rows prove the badge is taken down, not merely
        // never put up.
        frm.SetTabBadge(frm.stpAlert, 5);
        frm.SetTabBadge(frm.stpAlert, count);
        QCOMPARE(frm.TabBadge(frm.stpAlert), shown ? count : 0);
        // The badge is a label child of the tab widget, named after its page, here
        // slabBadge_stpAlert.
        auto* badge = frm.stprMain->findChild<QLabel*>(QStringLiteral("slabBadge_stpAlert"));
        QVERIFY(badge);
        QCOMPARE(!badge->isHidden(), shown);
        if (shown)
            QCOMPARE(badge->text(), QString::number(count));
    }

    void badgeOfAHiddenTabStaysHidden() {
        TFrmMain& frm = *m_frm;
        frm.stprMain->setTabVisible(frm.stprMain->indexOf(frm.stpEntretien), false);
        // Setting a badge on a hidden tab leaves it at 0.
        frm.SetTabBadge(frm.stpEntretien, 2);
        QCOMPARE(frm.TabBadge(frm.stpEntretien), 0);
    }

    void showingTheMessagesTabHidesItsBadge() {
        TFrmMain& frm = *m_frm;
        for (QWidget* p : {frm.stpMail, frm.stpAlert})
            frm.stprMain->setTabVisible(frm.stprMain->indexOf(p), true);
        // The alerts page is current, so setting the mail badge does not clear it at once.
        frm.stprMain->setCurrentWidget(frm.stpAlert);
        frm.SetTabBadge(frm.stpMail, 4);
        frm.SetTabBadge(frm.stpAlert, 2);
        QCOMPARE(frm.TabBadge(frm.stpMail), 4);
        // Making the mail page current drops its badge to 0.
        frm.stprMain->setCurrentWidget(frm.stpMail);
        QCOMPARE(frm.TabBadge(frm.stpMail), 0);
        QCOMPARE(frm.TabBadge(frm.stpAlert), 2); // other badges stay
    }

    // The "all fleets" entry always comes first with id 0, with or without fleets. Filling again
    // replaces the entries (two after the second fill, not three) and leaves that first entry
    // current.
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

    // Delays below 500 ms are green, 500 to 999 ms the second shade, 1000 to 1999 ms yellow, and
    // 2000 ms or more orange. Each row sits just on one side of a boundary.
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
        // The hint carries the delay in milliseconds, as given.
        QCOMPARE(i.hint, QStringLiteral("Connecté au serveur. Délai de réponse : %1ms").arg(delay));
    }

    void indicatorOnFailure() {
        // The time is written hh:mm:ss with leading zeros, so 7 h 5 min 9 s reads 07:05:09.
        const TConnectionIndicator i = IndicatorForFailure(QTime(7, 5, 9));
        QCOMPARE(i.colour, QColor(255, 0, 0));
        QCOMPARE(i.hint, QStringLiteral("Perte de connexion avec le serveur. Dernière tentative "
                                        "de connexion à 07:05:09"));
    }

    // The result is the text after the first dot, so "a.b.c" gives "b.c". With no dot, or nothing
    // after it, the result is an empty string.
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

    // A list is newer only when some fix is strictly later than the previous one. An equal fix is
    // not newer, and an empty list never is.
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
        // Each unit gets the same code; only the fix times differ.
        TRMSArrayOfUnitLocation units;
        for (double f : fixes)
            units.push_back(Unit(QStringLiteral("X"), f));
        QCOMPARE(HasNewerFix(units, previous), newer);
    }

    void webfleetPageEscapesEveryValue() {
        // The address, the title and both field values hold characters that mean something in
        // HTML. Each must come out as an entity: & as &amp;, " as &quot;, and < and > as &lt; and
        // &gt;.
        const QString html = BuildWebfleetLoginPage(
            QStringLiteral("https://example.test/login?a=1&b=\"2\""),
            QStringLiteral("Connexion <en cours>"),
            {{QStringLiteral("account"), QStringLiteral("Delmas & fils")},
             {QStringLiteral("password"), QStringLiteral("\"><script>alert(1)</script>")}});
        // The field value that tries to close the attribute and open a script stays plain text.
        QVERIFY(!html.contains(QStringLiteral("<script>alert")));
        QVERIFY(html.contains(
            QStringLiteral("value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\"")));
        QVERIFY(html.contains(QStringLiteral("value=\"Delmas &amp; fils\"")));
        QVERIFY(html.contains(
            QStringLiteral("action=\"https://example.test/login?a=1&amp;b=&quot;2&quot;\"")));
        QVERIFY(html.contains(QStringLiteral("Connexion &lt;en cours&gt;")));
        // The page submits its own form.
        QVERIFY(html.contains(QStringLiteral("submit()")));
    }

    void newsPageChain() {
        // An empty base gives no page at all.
        QCOMPARE(NewsPageChain(QString(), QStringLiteral("fr")), QStringList());
        // The language is lowercased, so FR gives fr. The language page comes twice, then the
        // default page, then about:blank.
        QCOMPARE(NewsPageChain(QStringLiteral("http://h/news"), QStringLiteral("FR")),
                 QStringList({QStringLiteral("http://h/news/tv_pub_fr.htm"),
                              QStringLiteral("http://h/news/tv_pub_fr.htm"),
                              QStringLiteral("http://h/news/tv_pub_default.htm"),
                              QStringLiteral("about:blank")}));
    }
};

// Builds the application object and runs the private slots in the order they are declared.
QTEST_MAIN(Tst_Refresh)
#include "tst_refresh.moc"
