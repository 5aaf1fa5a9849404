// The alerts tab against zaze-sim, through the real request agent: the demo
// account's alerts listed, a lone-worker alarm raised at the simulator
// opening one pop-up however often the list is reloaded, "Acquitter"
// acknowledging it at the backend, "Fermer" letting it come back, a refused
// acknowledgement reported, the slots of closed pop-ups reused, the alarm
// sound started without holding the window and the period selector.
//
// With TARV_ALERTS_SCREENSHOT set to a folder, the tab and a pop-up are
// saved there as PNG images.

#include "views/alert_popup.h"
#include "client_install.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "app/f_main.h"
#include "localtime.h"
#include "paths.h"
#include "sim_process.h"
#include "core/alerts.h"
#include "core/globals.h"
#include "views/msgbox.h"
#include "views/alerts_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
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
        const TAlertLoadBounds b = AlertLoadBounds(Dm().FdtAlertFrom, Dm().FdtAlertTo);
        return Dm().Services.GetAlertsUnacqByDateEx(Dm().Session, b.from, b.to);
    }

    // A refresh as the main window runs it: the load, then the view.
    void load() {
        Dm().TimerAlertTimer();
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
        QCOMPARE(Dm().OpenSession(QStringLiteral("demo"), QStringLiteral("demo")), 0);
        QVERIFY(Dm().Account.has_value());

        m_page = std::make_unique<QWidget>();
        m_page->resize(1100, 420);
        m_view = new TAlertsView(m_dm.get(), nullptr, m_page.get());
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
        m_view->dtpAlertFrom->setDate(QDate::currentDate().addDays(-3));
        m_view->dtpAlertTo->setDate(QDate::currentDate());
    }

    void cleanup() {
        for (const TRMSAlertData& a : backendAlerts())
            if (a.FAlertType == TRMSAlertType::atPti)
                Dm().Services.AcqAlert(Dm().Session, a.FiAlertID);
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
        const QDate today = QDate::currentDate();
        const TDayPeriod expected =
            AlertPeriodOf(entry, today)
                .value_or(TDayPeriod{m_view->dtpAlertFrom->date(), m_view->dtpAlertTo->date()});
        QCOMPARE(Dm().FdtAlertFrom, AlertPeriodValue(expected.from));
        QCOMPARE(Dm().FdtAlertTo, AlertPeriodValue(expected.to));
        // A day picked by hand is taken at once.
        if (pickersShown) {
            m_view->dtpAlertFrom->setDate(today.addDays(-10));
            QCOMPARE(Dm().FdtAlertFrom, AlertPeriodValue(today.addDays(-10)));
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
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
        QTRY_VERIFY(popup.isNull());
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
        QCOMPARE(Dm().Services.AcqAlert(Dm().Session, id), 0);
        popup->sbtnAcq->click();
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Acquittement de l'alarme impossible.")});
        QTRY_VERIFY(popup.isNull());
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
        frm->vAlerts->DoViewAlerts();
        const int slot = AlertPopupSlot(frm->lAlertPopup, id);
        QVERIFY(slot >= 0);
        QPointer<TFrmAlert> popup = qobject_cast<TFrmAlert*>(frm->lAlertPopup[slot].data());
        QVERIFY(popup);
        QCOMPARE(popup->FiPopupIndex, slot);
        QVERIFY(!frm->bTreatAlertInProgress);
        popup->sbtnClose->click();
        QTRY_VERIFY(popup.isNull());
        QVERIFY(frm->lAlertPopup[slot].isNull());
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
