// The alerts tab against zaze-sim, through the real request agent: the demo
// account's alerts listed, a lone-worker alarm raised at the simulator
// opening one pop-up however often the list is reloaded, "Acquitter"
// acknowledging it at the backend, "Fermer" letting it come back, a refused
// acknowledgement reported, the slots of closed pop-ups reused, the alarm
// sound started without holding the window and the period selector.
//
// With TARV_ALERTS_SCREENSHOT set to a folder, the tab and a pop-up are
// saved there as PNG images.

#include "app/f_main.h"
#include "client_install.h"
#include "core/alerts.h"
#include "core/globals.h"
#include "data/alerts_store.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "localtime.h"
#include "paths.h"
#include "sim_process.h"
#include "tdatetime.h"
#include "views/alert_popup.h"
#include "views/alerts_view.h"
#include "views/msgbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarv;

namespace {

// A short silent PCM WAV file.
QByteArray SilentWav() {
    const quint32 rate = 8000, samples = 800;
    QByteArray data(int(samples * 2), '\0');
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + data.size());
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
      << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(data.size());
    s.writeRawData(data.constData(), int(data.size()));
    return out;
}

} // namespace

class TstAlertsView : public QObject {
    Q_OBJECT

    ClientInstall m_install;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<QWidget> m_page;
    TAlertsView* m_view = nullptr;
    QStringList& m_boxes = m_install.boxes();

    TZazeServices m_services; // the test's own look at the backend
    TRMSSession m_session;

    TdmData& Dm() { return *m_dm; }
    QString ProgramFolder() const { return m_install.programFolder(); }

    // A lone-worker alarm raised at the simulator now; its id.
    int raiseAlarm() {
        const QByteArray answer = m_sim->admin(QStringLiteral("raise=pti")).trimmed();
        if (!answer.startsWith("raised="))
            return -1;
        return answer.mid(7).toInt();
    }

    // What the backend reports for the tab's period, asked directly.
    TRMSArrayOfAlert backendAlerts() {
        const TAlertLoadBounds b =
            AlertLoadBounds(Dm().Alerts->Query().from, Dm().Alerts->Query().to);
        return m_services.GetAlertsUnacqByDateEx(m_session, b.from, b.to);
    }

    // A refresh as the main window runs it: the load, then the view.
    void load() {
        Dm().TimerAlertTimer();
        QVERIFY(QTest::qWaitFor([this] { return !Dm().Refresh.IsWorking(data::rfAlerts); }, 60000));
        m_view->DoViewAlerts();
    }

    QList<TFrmAlert*> popupsOf(int alertId) {
        QList<TFrmAlert*> out;
        for (const QPointer<QWidget>& p : m_view->Popups())
            if (auto* a = qobject_cast<TFrmAlert*>(p.data()); a && a->AlertId() == alertId)
                out.append(a);
        return out;
    }

    const TAlertRow* rowOf(int alertId) {
        for (const TAlertRow& r : m_view->Model()->Rows())
            if (r.iAlertId == alertId)
                return &r;
        return nullptr;
    }

    void grab(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("TARV_ALERTS_SCREENSHOT");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name));
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        // The installation: program file, language file, agent, settings.
        QVERIFY2(m_install.create(m_sim->host()), qPrintable(m_install.error()));
        bDebugMode = false;
        bSoapAttachment = false;

        m_dm = std::make_unique<TdmData>();
        int status = -2;
        Dm().OpenSession(QStringLiteral("demo"), QStringLiteral("demo"),
                         [&](const TdmData::TSignInOutcome& o) { status = o.status; });
        QTRY_COMPARE_WITH_TIMEOUT(status, 0, 30000);
        QVERIFY(Dm().Account.has_value());
        m_services.InitWebServices(Dm().sBaseURL);
        QCOMPARE(m_services.Login(QStringLiteral("demo"), QStringLiteral("demo"), m_session), 0);

        m_page = std::make_unique<QWidget>();
        m_page->resize(1100, 420);
        m_view = new TAlertsView(m_dm.get(), m_page.get());
        m_view->StartAfterLogin();
        m_page->show();
    }

    void cleanupTestCase() {
        m_page.reset();
        m_dm.reset();
        SetMessageBoxHandler({});
        m_sim.reset();
    }

    // Every case: the last three days, no pop-up, no unacknowledged alarm.
    void init() {
        m_boxes.clear();
        m_view->cbAlertPeriod->setCurrentIndex(apCustom);
        m_view->cbAlertPeriodItemSelected(apCustom);
        m_view->dtpAlertFrom->setDate(tarv::LocalToday().addDays(-3));
        m_view->dtpAlertTo->setDate(tarv::LocalToday());
    }

    void cleanup() {
        for (const TRMSAlertData& a : backendAlerts())
            if (a.FAlertType == TRMSAlertType::atPti)
                m_services.AcqAlert(m_session, a.FiAlertID);
        for (QPointer<QWidget>& p : m_view->Popups())
            delete p.data();
        m_view->Popups().clear();
        QFile::remove(ProgramFolder() + QStringLiteral("ALERT.WAV"));
        QCoreApplication::processEvents();
    }

    void periodSelector_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("pickersShown");
        QTest::newRow("Aujourd'hui") << int(apToday) << false;
        QTest::newRow("Hier") << int(apYesterday) << false;
        QTest::newRow("Semaine dernière") << int(apLastWeek) << false;
        QTest::newRow("Mois en cours") << int(apThisMonth) << false;
        QTest::newRow("Personnalisé") << int(apCustom) << true;
    }
    void periodSelector() {
        QFETCH(int, entry);
        QFETCH(bool, pickersShown);
        m_view->cbAlertPeriod->setCurrentIndex(entry);
        m_view->cbAlertPeriodItemSelected(entry);
        QCOMPARE(!m_view->dtpAlertFrom->isHidden(), pickersShown);
        QCOMPARE(!m_view->lbAlertTo->isHidden(), pickersShown);
        const QDate today = tarv::LocalToday();
        const TDayPeriod expected =
            AlertPeriodOf(entry, today)
                .value_or(TDayPeriod{m_view->dtpAlertFrom->date(), m_view->dtpAlertTo->date()});
        QCOMPARE(Dm().Alerts->Query().from, AlertPeriodValue(expected.from));
        QCOMPARE(Dm().Alerts->Query().to, AlertPeriodValue(expected.to));
        // A day picked by hand is taken at once.
        if (pickersShown) {
            m_view->dtpAlertFrom->setDate(today.addDays(-10));
            QCOMPARE(Dm().Alerts->Query().from, AlertPeriodValue(today.addDays(-10)));
        }
    }

    void demoAlertsListed() {
        load();
        const TRMSArrayOfAlert backend = backendAlerts();
        QVERIFY(!backend.empty());
        QSet<int> listed, shown;
        for (const TRMSAlertData& a : backend)
            if (IsListedAlertType(a.FAlertType))
                listed.insert(a.FiAlertID);
        for (const TAlertRow& r : m_view->Model()->Rows())
            shown.insert(r.iAlertId);
        QCOMPARE(shown, listed);
        QCOMPARE(m_view->BadgeCount(), int(backend.size()));
        // A navigation row shows who and which vehicle.
        bool sawNavigation = false;
        for (const TAlertRow& r : m_view->Model()->Rows())
            if (r.type == TRMSAlertType::atNavigation) {
                sawNavigation = true;
                QVERIFY(!r.cells.value(1).isEmpty());
                QVERIFY(!r.cells.value(2).isEmpty());
                QCOMPARE(r.iIcon, int(aiNavigation));
            }
        QVERIFY(sawNavigation);
        // The demo's only alarm is acknowledged: no pop-up.
        QVERIFY(std::none_of(m_view->Popups().begin(), m_view->Popups().end(),
                             [](const QPointer<QWidget>& p) { return !p.isNull(); }));
        // The list shows local times of a three-day period with the day.
        QVERIFY(m_view->Model()->Rows().front().cells.front().contains(u'/'));
    }

    void raisedAlarmOpensOnePopupAndIsAcknowledged() {
        const int id = raiseAlarm();
        QVERIFY(id > 0);
        load();
        const TAlertRow* row = rowOf(id);
        QVERIFY(row);
        QCOMPARE(row->iIcon, int(aiPti));
        QVERIFY(row->cells.value(4).startsWith(QStringLiteral("Alarme déclenchée : ")));
        QCOMPARE(popupsOf(id).size(), 1);
        QPointer<TFrmAlert> popup = popupsOf(id).front();
        QVERIFY(popup->isVisible());
        QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(popup->slabAlertVeh->text().startsWith(QStringLiteral("Véhicule : ")));
        QVERIFY(popup->slabAlertDrv->text().length() > QStringLiteral("Chauffeur : ").length());
        grab(m_page.get(), QStringLiteral("alerts_tab.png"));
        grab(popup, QStringLiteral("alert_popup.png"));

        // Reloads find the pop-up already open.
        load();
        load();
        QCOMPARE(popupsOf(id).size(), 1);
        QCOMPARE(popupsOf(id).front(), popup.data());

        popup->sbtnAcq->click();
        QTRY_VERIFY(popup.isNull());
        // Once the backend answered.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const TRMSAlertData& a : backendAlerts())
                    if (a.FiAlertID == id)
                        return false;
                return true;
            },
            10000));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
        const TRMSAlertData* found = nullptr;
        const TRMSArrayOfAlert after = backendAlerts();
        for (const TRMSAlertData& a : after)
            if (a.FiAlertID == id)
                found = &a;
        QVERIFY2(!found, "the backend still reports the alarm unacknowledged");
        load();
        QVERIFY(!rowOf(id));
        QVERIFY(popupsOf(id).isEmpty());
    }

    void closedAlarmComesBack() {
        const int id = raiseAlarm();
        QVERIFY(id > 0);
        load();
        QPointer<TFrmAlert> popup = popupsOf(id).value(0);
        QVERIFY(popup);
        popup->sbtnClose->click();
        QTRY_VERIFY(popup.isNull());
        QVERIFY(popupsOf(id).isEmpty());
        load();
        QCOMPARE(popupsOf(id).size(), 1);
    }

    void refusedAcknowledgementIsReported() {
        const int id = raiseAlarm();
        QVERIFY(id > 0);
        load();
        QPointer<TFrmAlert> popup = popupsOf(id).value(0);
        QVERIFY(popup);
        // Acknowledged meanwhile elsewhere: the backend refuses a second one.
        QCOMPARE(m_services.AcqAlert(m_session, id), 0);
        popup->sbtnAcq->click();
        // The pop-up goes at once; the refusal is said when the answer comes.
        QTRY_VERIFY(popup.isNull());
        QTRY_COMPARE(m_boxes, QStringList{QStringLiteral("Acquittement de l'alarme impossible.")});
    }

    // Of three open pop-ups the second is acknowledged; the next alarm takes
    // its slot, and the third, still in its own slot, closes its own window.
    void slotsAreReused() {
        for (int i = 0; i < 3; ++i)
            QVERIFY(raiseAlarm() > 0);
        load();
        QList<QPointer<QWidget>>& popups = m_view->Popups();
        QCOMPARE(popups.size(), 3);
        QPointer<QWidget> first = popups[0], second = popups[1], third = popups[2];
        QVERIFY(first && second && third);
        for (int slot = 0; slot < 3; ++slot)
            QCOMPARE(qobject_cast<TFrmAlert*>(popups[slot].data())->FiPopupIndex, slot);

        qobject_cast<TFrmAlert*>(second.data())->sbtnAcq->click();
        QTRY_VERIFY(second.isNull());
        QVERIFY(popups[1].isNull());

        const int fresh = raiseAlarm();
        QVERIFY(fresh > 0);
        load();
        QCOMPARE(popups.size(), 3);
        QCOMPARE(AlertPopupSlot(popups, fresh), 1);
        QCOMPARE(popups[2].data(), third.data());
        QCOMPARE(popups[0].data(), first.data());

        qobject_cast<TFrmAlert*>(third.data())->sbtnClose->click();
        QTRY_VERIFY(third.isNull());
        QVERIFY(popups[2].isNull());
        QVERIFY(first);
        QCOMPARE(AlertPopupSlot(popups, fresh), 1);
    }

    // Inside the main window: the pop-ups live in its list and its handler
    // frees the one that was closed.
    void mainWindowFreesClosedPopup() {
        auto frm = std::make_unique<TFrmMain>(m_dm.get());
        QVERIFY(frm->vAlerts);
        frm->vAlerts->StartAfterLogin();
        const int id = raiseAlarm();
        QVERIFY(id > 0);
        Dm().TimerAlertTimer();
        // The main window shows the store's snapshot by itself.
        QTRY_VERIFY_WITH_TIMEOUT(AlertPopupSlot(frm->lAlertPopup, id) >= 0, 30000);
        const int slot = AlertPopupSlot(frm->lAlertPopup, id);
        QVERIFY(slot >= 0);
        QPointer<TFrmAlert> popup = qobject_cast<TFrmAlert*>(frm->lAlertPopup[slot].data());
        QVERIFY(popup);
        QCOMPARE(popup->FiPopupIndex, slot);
        QCOMPARE(frm->TabBadge(frm->stpAlert), 0); // the tab is hidden before sign-in
        popup->sbtnClose->click();
        QTRY_VERIFY(popup.isNull());
        QVERIFY(frm->lAlertPopup[slot].isNull());
    }

    // After sign-in the alerts timer runs its refresh by itself: an alarm
    // raised at the backend opens its pop-up with no action of the user.
    void alarmOpensItsPopupOnTheTimer() {
        auto frm = std::make_unique<TFrmMain>(m_dm.get());
        frm->vAlerts->StartAfterLogin();
        QTimer& timer = Dm().Refresh.Timer(data::rfAlerts);
        const int interval = timer.interval();
        timer.setInterval(200);
        timer.start();
        const int id = raiseAlarm();
        QVERIFY(id > 0);
        QTRY_VERIFY_WITH_TIMEOUT(AlertPopupSlot(frm->lAlertPopup, id) >= 0, 30000);
        timer.stop();
        timer.setInterval(interval);
        QVERIFY(QTest::qWaitFor([this] { return !Dm().Refresh.IsWorking(data::rfAlerts); }));
        for (QPointer<QWidget>& p : frm->lAlertPopup)
            delete p.data();
    }

    // Two alarms open at once: each pop-up in its own place, the second one
    // cascaded from the first, and each says when its alarm was raised.
    void alarmsOpenCascaded() {
        const int first = raiseAlarm();
        const int second = raiseAlarm();
        QVERIFY(first > 0 && second > 0);
        load();
        QPointer<TFrmAlert> a = popupsOf(first).value(0), b = popupsOf(second).value(0);
        QVERIFY(a && b);
        for (TFrmAlert* p : {a.data(), b.data()}) {
            QVERIFY(p->isVisible());
            const QRect area = p->screen()->availableGeometry();
            QCOMPARE(p->frameGeometry().topLeft(),
                     CascadedPopupPosition(area, p->frameGeometry().size(), p->FiPopupIndex));
            QVERIFY(area.contains(p->frameGeometry()));
            const TAlertRow* row = rowOf(p->AlertId());
            QVERIFY(row);
            QCOMPARE(p->slabAlertTime->text(),
                     AlarmTimeText(QStringLiteral("Date/heure :"), row->dtCreation));
        }
        QVERIFY(a->frameGeometry().topLeft() != b->frameGeometry().topLeft());
        grab(a, QStringLiteral("alert_popup_first.png"));
    }

    // ---- Pop-up places and texts (no backend) ------------------------------

    void cascadePositions_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QPoint>("topLeft");
        const QRect full(0, 0, 1920, 1040);
        const QSize popup(400, 200);
        QTest::newRow("first: centred") << full << popup << 0 << QPoint(760, 420);
        QTest::newRow("second: a step right and down") << full << popup << 1 << QPoint(792, 452);
        QTest::newRow("third") << full << popup << 2 << QPoint(824, 484);
        QTest::newRow("second screen, right of the first")
            << QRect(1920, 0, 1280, 1000) << popup << 1 << QPoint(1920 + 440 + 32, 400 + 32);
        // 800 x 600 leaves 400 x 400 of room: slots 0..6 fit from the centre.
        const QRect small(0, 0, 800, 600);
        QTest::newRow("last of the first run") << small << popup << 6 << QPoint(392, 392);
        QTest::newRow("wraps to the top") << small << popup << 7 << QPoint(32, 0);
        QTest::newRow("and goes on down") << small << popup << 8 << QPoint(64, 32);
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 300, 200) << QSize(400, 300) << 3 << QPoint(0, 0);
    }
    void cascadePositions() {
        QFETCH(QRect, area);
        QFETCH(QSize, size);
        QFETCH(int, slot);
        QFETCH(QPoint, topLeft);
        QCOMPARE(CascadedPopupPosition(area, size, slot), topLeft);
    }

    // However many pop-ups, each one stays on the screen and none lands on
    // the one before it.
    void cascadeStaysOnTheScreen_data() {
        QTest::addColumn<QRect>("area");
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1040);
        QTest::newRow("small, offset screen") << QRect(-1024, 100, 1024, 700);
    }
    void cascadeStaysOnTheScreen() {
        QFETCH(QRect, area);
        const QSize size(420, 230);
        QPoint previous = CascadedPopupPosition(area, size, 0);
        for (int slot = 1; slot < 120; ++slot) {
            const QPoint p = CascadedPopupPosition(area, size, slot);
            QVERIFY2(area.contains(QRect(p, size)), qPrintable(QString::number(slot)));
            QVERIFY2(p != previous, qPrintable(QString::number(slot)));
            previous = p;
        }
    }

    void alarmTime_data() {
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<QString>("text");
        QTest::newRow("summer: two hours ahead")
            << QDateTime(QDate(2024, 7, 1), QTime(12, 30), Qt::UTC) << "Date/heure : 01/07 14:30";
        QTest::newRow("winter, over midnight")
            << QDateTime(QDate(2024, 1, 15), QTime(23, 30), Qt::UTC) << "Date/heure : 16/01 00:30";
    }
    void alarmTime() {
        QFETCH(QDateTime, utc);
        QFETCH(QString, text);
        QCOMPARE(AlarmTimeText(QStringLiteral("Date/heure :"), ToTDateTime(utc)), text);
        // The pop-up shows it under the alarm's message.
        TFrmAlert popup(nullptr, 1, {}, {});
        popup.SetAlarmTime(ToTDateTime(utc));
        QCOMPARE(popup.slabAlertTime->text(), text);
    }

    // ---- Pop-up slots ----------------------------------------------------

    // `pattern`: one character per slot, 'x' an open pop-up, '.' a freed one.
    void freeSlot_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("slot");
        QTest::newRow("no pop-up yet") << "" << 0;
        QTest::newRow("all open: appended") << "xxx" << 3;
        QTest::newRow("second freed") << "x.x" << 1;
        QTest::newRow("first freed of several") << "..x" << 0;
        QTest::newRow("last freed") << "xx." << 2;
    }
    void freeSlot() {
        QFETCH(QString, pattern);
        QFETCH(int, slot);
        std::vector<std::unique_ptr<QWidget>> owned;
        QList<QPointer<QWidget>> popups;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == u'x') {
                owned.push_back(std::make_unique<QWidget>());
                owned.back()->setProperty(kAlertIdProperty, int(100 + i));
                popups.append(owned.back().get());
            } else {
                popups.append(nullptr);
            }
        }
        QCOMPARE(FirstFreePopupSlot(popups), slot);
        QWidget fresh;
        fresh.setProperty(kAlertIdProperty, 999);
        QCOMPARE(StoreAlertPopup(popups, &fresh), slot);
        QCOMPARE(AlertPopupSlot(popups, 999), slot);
        // The others keep their slots.
        for (qsizetype i = 0; i < pattern.size(); ++i)
            if (pattern[i] == u'x')
                QCOMPARE(AlertPopupSlot(popups, int(100 + i)), int(i));
    }

    // Closing the second of three pop-ups frees its slot (its window is
    // deleted); the next alarm takes that slot and the third keeps its own.
    void slotReuseAfterClose() {
        QList<QPointer<QWidget>> popups;
        auto* first = new QWidget;
        auto* second = new QWidget;
        auto* third = new QWidget;
        const std::unique_ptr<QWidget> keep1(first), keep3(third);
        int id = 1;
        for (QWidget* w : {first, second, third}) {
            w->setProperty(kAlertIdProperty, id++);
            StoreAlertPopup(popups, w);
        }
        delete second;
        QCOMPARE(AlertPopupSlot(popups, 2), -1);
        auto* fourth = new QWidget;
        const std::unique_ptr<QWidget> keep4(fourth);
        fourth->setProperty(kAlertIdProperty, 4);
        QCOMPARE(StoreAlertPopup(popups, fourth), 1);
        QCOMPARE(AlertPopupSlot(popups, 3), 2);
        QCOMPARE(popups[2].data(), third);
        QCOMPARE(popups[1].data(), fourth);
    }

    void soundLoopsWithoutHoldingTheWindow_data() {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("ALERT.WAV present") << true;
        QTest::newRow("no sound file") << false;
    }
    void soundLoopsWithoutHoldingTheWindow() {
        QFETCH(bool, withFile);
        if (withFile) {
            QFile wav(ProgramFolder() + QStringLiteral("ALERT.WAV"));
            QVERIFY(wav.open(QIODevice::WriteOnly));
            wav.write(SilentWav());
        }
        const int id = raiseAlarm();
        QVERIFY(id > 0);
        load(); // returns: the sound does not hold the window
        QPointer<TFrmAlert> popup = popupsOf(id).value(0);
        QVERIFY(popup);
        QCOMPARE(popup->IsSoundOn(), withFile);
        // The window answers while the sound loops.
        QTest::qWait(50);
        popup->sbtnClose->click();
        QVERIFY(!popup->IsSoundOn());
        QTRY_VERIFY(popup.isNull());
    }
};

QTEST_MAIN(TstAlertsView)
#include "tst_alerts_view.moc"
