// The two settings dialogs against zaze-sim, signed in to the main window as
// the demo user and opened from their tabs' "Configurer" buttons, driven
// through their widgets as a user drives them:
// - "Configuration des alertes": the rules loading, every panel changed and
//   stored (the fields the dialog does not show kept, nothing added twice),
//   the 250-character message limit, a distance missing from the list, a
//   save that fails part-way then completes, a load that fails;
// - "Configuration des temps de travail": the display options (ini file and
//   data module), the report rules, what is refused before anything is
//   stored, the drivers list drawn without its bars, the depot and the
//   travel allowances;
// - "Configuration des infractions" (opened as the infractions tab opens
//   it): the rules and the account's regulation thresholds shown, "Notifier"
//   following "Détecter", everything stored (the parameters text rewritten
//   in place, the data module's account following), a save that fails
//   part-way, an account that cannot be read.
// Before every case the rules the dialogs read are put back as seeded, so
// that each case starts from the same account.
//
// With TARV_SHOT_DIR set to a folder, the dialogs are saved there as PNG
// images (config_alert.png, config_wt_<page>.png, config_infraction.png and
// config_infraction_fin.png, its panels scrolled to the end).

#include "app/f_main.h"
#include "client_install.h"
#include "core/alert_rules.h"
#include "core/client_settings.h"
#include "core/drivers.h"
#include "core/globals.h"
#include "core/infraction_rules.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "data/rules_store.h"
#include "json_diff.h"
#include "sim_process.h"
#include "u_rms_json.h"
#include "u_rms_services.h"
#include "views/alerts_view.h"
#include "views/config_alert.h"
#include "views/config_infraction.h"
#include "views/config_wt.h"
#include "views/drivers_model.h"
#include "views/drivers_view.h"
#include "views/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace tarv;

namespace {

const char* const kSimWebfleetApiKey = "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34";

// The rule types the dialogs read, and the type a rule is moved to when a
// case needs one of them absent (no part of the client reads it).
const QList<int> kDialogTypes{rules::kDailyReport, rules::kNavigation, rules::kMonthlyReport,
                              rules::kLongStop, rules::kSectorEntry};
constexpr int kParkedType = 99;

const QString kDepotIni = QStringLiteral("[DEPOT]\nAddrNr=12\nAddrStreet=Rue de la République\n"
                                         "AddrZipCode=69002\nAddrCity=Lyon\nAddrCountry=FR\n"
                                         "Latitude=45.760100\nLongitude=4.835700\n");
const QString kSeededMessage =
    QStringLiteral("Entrée dans un secteur référencé.\nMerci de signaler votre arrivée.");
const QString kMinutesError =
    QStringLiteral("« Mettre en évidence les phases de travail en cours » : indiquez un nombre "
                   "entier de minutes entre 1 et 1440.");

QString Differences(const TTWWorkingTimesAlertConfig& a, const TTWWorkingTimesAlertConfig& b) {
    return DifferencesOf(ToJson(a), ToJson(b), 0).join(QStringLiteral("; "));
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of one section of an ini file, in the file's order.
QStringList IniSection(const QString& path, const QString& section) {
    QStringList out;
    bool inside = false;
    for (const QString& raw : QString::fromUtf8(ReadAll(path)).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inside = line == u'[' + section + u']';
        else if (inside && !line.isEmpty())
            out.append(line);
    }
    return out;
}

void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Ticks or unticks a box with a click on its square, when it is not
// already so (a box stretched across its page has empty room right of its
// text, where a click does nothing).
void Tick(QCheckBox* box, bool ticked) {
    if (box->isChecked() == ticked)
        return;
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
    QVERIFY2(box->isChecked() == ticked, qPrintable(box->objectName()));
}

// Typed keys; a line break is the Enter key, an accented letter comes as the
// text of its key, as a French keyboard gives it.
void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Everything selected, removed, then typed.
void Retype(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    TypeText(w, text);
}

// A time typed as the user types it: to the field's start, the hours
// selected, then the four digits ("1900" for 19:00; the minutes follow once
// the hours are full).
void TypeTime(QTimeEdit* t, const QString& digits) {
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Home);
    QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(t, digits);
}

// Chooses an entry of a list with the keyboard: the first, then down until
// it (each step activates the entry, as the user's arrow keys do).
bool Choose(QComboBox* combo, const QString& text) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    return combo->currentText() == text;
}

void ShowPage(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Pixels of an image that `match` accepts.
int CountPixels(const QImage& image, const std::function<bool(QColor)>& match) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixelColor(x, y));
    return n;
}

// The counter's red text (#c00000 and its anti-aliased edges on a light
// background); black or grey text never passes.
bool Reddish(QColor c) {
    return c.red() >= 140 && c.green() <= 90 && c.blue() <= 90;
}

void Shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TARV_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // The layouts catch up with the texts just shown (a longer counter).
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY(w->grab().save(dir + u'/' + name));
}

} // namespace

class Tst_ConfigDialogs : public QObject {
    Q_OBJECT

    ClientInstall m_install;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;
    QStringList& m_boxes = m_install.boxes();
    TZazeServices m_svc; // the test's own look at the backend
    TTWArrayOfWorkingTimesAlertConfig m_seeded;
    QString m_seededParams; // the account's regulation parameters as seeded

    TdmData& Dm() { return *m_dm; }
    int AccountId() const { return m_dm->Account->FiID; }

    // ---- The backend, read and written directly --------------------------

    TTWArrayOfWorkingTimesAlertConfig SimRules() {
        return m_svc.TTWGetWorkingTimesAlertConfig(AccountId(), false);
    }
    std::optional<TTWWorkingTimesAlertConfig> SimRule(int type) {
        return rules::FirstRule(SimRules(), type);
    }
    QMap<int, int> CountsByType() {
        QMap<int, int> counts;
        for (const auto& r : SimRules())
            if (kDialogTypes.contains(r.FiType))
                ++counts[r.FiType];
        return counts;
    }
    bool Store(const TTWWorkingTimesAlertConfig& rule) {
        return m_svc.TTWSetWorkingTimesAlertConfig(rule) == 0;
    }
    // The backend's first rule of `type`, changed by `change`, stored again.
    bool ChangeAtSim(int type, const std::function<void(TTWWorkingTimesAlertConfig&)>& change) {
        std::optional<TTWWorkingTimesAlertConfig> r = SimRule(type);
        if (!r)
            return false;
        change(*r);
        return Store(*r);
    }
    // Every seeded rule as it was seeded; a rule a case added for a type the
    // dialogs read is moved out of their way.
    bool RestoreSeededRules() {
        for (TTWWorkingTimesAlertConfig r : SimRules()) {
            const auto seeded = std::find_if(m_seeded.begin(), m_seeded.end(),
                                             [&](const auto& s) { return s.FiID == r.FiID; });
            if (seeded != m_seeded.end()) {
                if (!(*seeded == r) && !Store(*seeded))
                    return false;
            } else if (kDialogTypes.contains(r.FiType)) {
                r.FiType = kParkedType;
                if (!Store(r))
                    return false;
            }
        }
        return true;
    }

    // The account as the backend has it, and its parameters text changed.
    std::optional<TRMSAccountData> SimAccount() { return m_svc.GetCurrentAccount(Dm().Session); }
    bool SetSimParams(const QString& params) {
        std::optional<TRMSAccountData> a = SimAccount();
        if (!a)
            return false;
        a->FsInfo8 = params;
        return m_svc.SetAccount(Dm().Session, *a) == 0;
    }

    // ---- The dialogs -----------------------------------------------------

    template <class D> D* OpenedDialog() {
        for (D* d : m_frm->findChildren<D*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    TFrmConfigAlert* OpenAlertDialog() {
        m_frm->stprMain->setCurrentWidget(m_frm->stpAlert);
        Click(m_frm->vAlerts->btConfigAlert);
        return OpenedDialog<TFrmConfigAlert>();
    }
    TFrmConfigWT* OpenWorkingTimeDialog() {
        m_frm->stprMain->setCurrentWidget(m_frm->stpDrivers);
        Click(m_frm->vDrivers->btnTdbDriversConfigWT);
        return OpenedDialog<TFrmConfigWT>();
    }
    // The account's rules have reached the dialog.
    template <class D> bool RulesShown(D* d) {
        return QTest::qWaitFor([d] { return d->btnSave->isEnabled(); }, 30000);
    }
    // "Sauvegarder", then the save's end and the store's new load.
    template <class D> bool SaveAndReload(D* d) {
        QSignalSpy loaded(Dm().Rules, &data::TRulesStore::loaded);
        Click(d->btnSave);
        return QTest::qWaitFor([&] { return loaded.count() > 0 && d->btnSave->isEnabled(); },
                               30000);
    }
    // "Fermer", and the dialog gone.
    bool CloseDialog(QDialog* d) {
        QPointer<QDialog> open(d);
        Click(d->findChild<QPushButton*>(QStringLiteral("btnClose")));
        return QTest::qWaitFor([&] { return open.isNull(); }, 5000);
    }
    bool RulesQuiet() {
        return QTest::qWaitFor([this] { return !Dm().Rules->IsLoading(); }, 30000);
    }

    // As the infractions tab opens it.
    TFrmConfigInfraction* OpenInfractionDialog() {
        OpenConfigInfraction(m_frm.get(), m_dm.get());
        return OpenedDialog<TFrmConfigInfraction>();
    }
    // "Sauvegarder", then the save's end (the account included) and the
    // store's new load.
    bool SaveInfractions(TFrmConfigInfraction* d) {
        QSignalSpy finished(d, &TFrmConfigInfraction::saveFinished);
        Click(d->btnSave);
        return QTest::qWaitFor([&] { return finished.count() > 0; }, 30000) && RulesQuiet() &&
               d->btnSave->isEnabled();
    }
    // The panels as shown, one text each in the dialog's order: "D" detect,
    // "P" warn, "N" notify ("-" unticked, "." hidden), then the warning
    // times.
    QStringList InfractionPanels(TFrmConfigInfraction* d) {
        QStringList out;
        for (int type : infr::PanelTypes()) {
            const TFrmConfigInfraction::TPanelWidgets& w = d->Panel(type);
            QString text = w.cbDetect->isChecked() ? QStringLiteral("D") : QStringLiteral("-");
            if (w.cbWarn) {
                text += w.cbWarn->isChecked() ? u'P' : u'-';
                text += w.cbNotify->isHidden() ? u'.' : w.cbNotify->isChecked() ? u'N' : u'-';
                for (QTimeEdit* t : {w.dtpWarn, w.dtpWarn2})
                    if (t)
                        text += u' ' + t->time().toString(QStringLiteral("HH:mm"));
            }
            out.append(text);
        }
        return out;
    }
    QStringList ThresholdsShown(TFrmConfigInfraction* d) {
        QStringList out;
        for (QTimeEdit* t : d->dtpSeuils)
            out.append(t->time().toString(QStringLiteral("HH:mm")));
        return out;
    }

    // The alert panels as shown, one text per value.
    QStringList AlertPanels(TFrmConfigAlert* d) {
        QStringList days;
        for (QCheckBox* c : d->cbDays)
            if (c->isChecked())
                days.append(c->text());
        return {QString::number(d->cbNav->isChecked()),
                d->cbNavKM->currentText(),
                QString::number(d->cbImmo->isChecked()),
                d->edImmoLimit->text(),
                d->dtpImmoSooner->time().toString(QStringLiteral("HH:mm")),
                d->dtpImmoLater->time().toString(QStringLiteral("HH:mm")),
                days.join(u','),
                QString::number(d->cbSectorEntry->isChecked()),
                d->cbxSectorEntryAlarmLevel->currentText(),
                QString::number(d->cbSectorEntrySendMsg->isChecked()),
                d->memSectorEntryMsg->toPlainText()};
    }
    QStringList WorkingTimePanels(TFrmConfigWT* d) {
        return {QString::number(d->cbSynop->isChecked()),
                QString::number(d->cbDisplayfullVehiName->isChecked()),
                QString::number(d->cbAlertWorkingTime->isChecked()),
                d->eDurationWT->text(),
                QString::number(d->eDurationWT->isEnabled()),
                QString::number(d->cbDayReport->isChecked()),
                d->edEmailDay->text(),
                QString::number(d->cbMonthReport->isChecked()),
                d->edEmailMonth->text()};
    }

    // The drivers list's bar cell of a driver with driving in the period,
    // as it is painted now.
    QImage BarCell() {
        TDriversView* v = m_frm->vDrivers;
        for (int r = 0; r < v->proxy->rowCount(); ++r) {
            const QModelIndex index = v->proxy->index(r, drv::colBar);
            const drv::TDriverRow* row = v->model->Row(v->proxy->mapToSource(index).row());
            if (!row || !row->hasTotals || row->barDriving <= 0)
                continue;
            v->lvTdbDrivers->scrollTo(index);
            return v->lvTdbDrivers->viewport()->grab(v->lvTdbDrivers->visualRect(index)).toImage();
        }
        return QImage();
    }
    static int BarPixels(const QImage& cell) {
        return CountPixels(cell, [](QColor c) {
            return c == drv::ActivityColor(5) || c == drv::ActivityColor(6) ||
                   c == drv::ActivityColor(3);
        });
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        QVERIFY2(m_install.create(m_sim->host(),
                                  QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=%2")
                                      .arg(m_sim->host(), QLatin1String(kSimWebfleetApiKey))),
                 qPrintable(m_install.error()));
        // A depot and no display options yet: the first save writes them.
        QVERIFY(m_install.writeIni(kDepotIni));
        bDebugMode = false;
        bSoapAttachment = false;

        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        m_frm->TimerConnexion.stop();
        m_frm->resize(1600, 900);
        m_frm->show();
        m_frm->login.edAccount->setText(QStringLiteral("TRANSPORTS DELMAS"));
        m_frm->login.edLogin->setText(QStringLiteral("demo"));
        m_frm->login.edPwd->setText(QStringLiteral("demo"));
        QTest::keyClick(m_frm->login.edPwd, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([this] { return !Dm().SigningIn(); }, 30000));
        QVERIFY(m_frm->bInitComplete);
        QCOMPARE(m_boxes, QStringList());
        // The first loading, started by the sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(m_frm->vDrivers->proxy->rowCount() == 30 &&
                                     !Dm().Refresh.IsWorking(data::rfDrivers) &&
                                     !Dm().Refresh.IsWorking(data::rfAlerts),
                                 120000);

        m_svc.InitWebServices(m_sim->baseUrl(), m_sim->controlUrl());
        m_seeded = SimRules();
        const std::optional<TRMSAccountData> account = SimAccount();
        QVERIFY(account);
        m_seededParams = account->FsInfo8;
        for (int type : kDialogTypes)
            QVERIFY2(rules::FirstRule(m_seeded, type), qPrintable(QString::number(type)));
    }

    void cleanupTestCase() {
        m_frm.reset();
        m_dm.reset();
        SetMessageBoxHandler({});
        m_sim.reset();
    }

    void init() {
        QVERIFY(RestoreSeededRules());
        if (SimAccount()->FsInfo8 != m_seededParams)
            QVERIFY(SetSimParams(m_seededParams));
        Dm().SetAccountParams(m_seededParams);
        QVERIFY(m_install.writeIni(kDepotIni));
        const TClientOptions o = ReadSettings(m_install.iniFile());
        Dm().bDisplaySynoptic = o.bDisplaySynoptic;
        Dm().bDisplayfullVehiName = o.bDisplayfullVehiName;
        Dm().FbCheckWorkingTimeDuration = o.FbCheckWorkingTimeDuration;
        Dm().FiMaxWorkingTimeDuration = o.FiMaxWorkingTimeDuration;
        Dm().FDepotAddress = o.FDepotAddress;
        m_boxes.clear();
    }

    // A case that failed half-way leaves no dialog, no switch and no load.
    void cleanup() {
        m_sim->admin(QStringLiteral("fail=&faultop="));
        for (QDialog* d : m_frm->findChildren<QDialog*>())
            if (qobject_cast<TFrmConfigAlert*>(d) || qobject_cast<TFrmConfigWT*>(d) ||
                qobject_cast<TFrmConfigInfraction*>(d))
                delete d;
        QVERIFY(RulesQuiet());
    }

    // ---- "Configuration des alertes" -------------------------------------

    // Loading, then the rules shown; every value changed and stored, what
    // the dialog does not show kept; reopened as stored; a second save adds
    // nothing.
    void alertRulesStoredAndShownAgain() {
        // Fields the dialog never shows, each with a value of its own, and
        // the navigation and stop alerts off, for the user to switch on.
        auto mark = [](TTWWorkingTimesAlertConfig& r) {
            r.FdtLastTreatment = 46007.75;
            r.FbPushWarningToSms = true;
            r.FbPushAlertToSms = true;
            r.FiValue9 = 9;
            r.FsValue9 = QStringLiteral("gardé");
        };
        QVERIFY(ChangeAtSim(rules::kNavigation, [&](auto& r) {
            mark(r);
            r.FbPushWarningToDriver = false;
        }));
        QVERIFY(ChangeAtSim(rules::kLongStop, [&](auto& r) {
            mark(r);
            r.FbPushWarningToDriver = false;
            r.FiValue5 = -5;
        }));
        QVERIFY(ChangeAtSim(rules::kSectorEntry, mark));
        QMap<int, TTWWorkingTimesAlertConfig> before;
        for (int type : kDialogTypes)
            before.insert(type, *SimRule(type));
        const QMap<int, int> counts = CountsByType();

        TFrmConfigAlert* d = OpenAlertDialog();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Configuration des alertes"));
        QCOMPARE(d->labRulesState->text(), QStringLiteral("Chargement…"));
        QVERIFY(d->labRulesState->isVisible());
        QVERIFY(!d->btnSave->isEnabled());
        QVERIFY(RulesShown(d));
        QVERIFY(d->labRulesState->isHidden());
        QCOMPARE(AlertPanels(d),
                 (QStringList{"0", "5", "0", "30", "06:00", "20:00", "LU,MA,ME,JE,VE", "1",
                              "Alarme 2", "1", kSeededMessage}));
        Shot(d, QStringLiteral("config_alert.png"));

        Tick(d->cbNav, true);
        QVERIFY(Choose(d->cbNavKM, QStringLiteral("30")));
        Tick(d->cbImmo, true);
        Retype(d->edImmoLimit, QStringLiteral("45"));
        TypeTime(d->dtpImmoSooner, QStringLiteral("0600"));
        TypeTime(d->dtpImmoLater, QStringLiteral("1900"));
        for (const char* day : {"MA", "JE", "VE"})
            Tick(d->findChild<QCheckBox*>(QLatin1String(day)), false);
        Tick(d->findChild<QCheckBox*>(QStringLiteral("DI")), true);
        QVERIFY(Choose(d->cbxSectorEntryAlarmLevel, QStringLiteral("Alarme 3")));
        Tick(d->cbSectorEntrySendMsg, false);
        Retype(d->memSectorEntryMsg,
               QStringLiteral("  Zone de livraison  \n  Présentez-vous au quai 4.  "));
        const QStringList typed{"1",
                                "30",
                                "1",
                                "45",
                                "06:00",
                                "19:00",
                                "LU,ME,DI",
                                "1",
                                "Alarme 3",
                                "0",
                                "  Zone de livraison  \n  Présentez-vous au quai 4.  "};
        QCOMPARE(AlertPanels(d), typed);
        QVERIFY(SaveAndReload(d));
        QCOMPARE(m_boxes, QStringList());

        TTWWorkingTimesAlertConfig nav = before[rules::kNavigation];
        nav.FbPushWarningToDriver = true;
        nav.FiValue1 = 30;
        TTWWorkingTimesAlertConfig stop = before[rules::kLongStop];
        stop.FbPushWarningToDriver = true;
        stop.FiValue1 = 45;
        stop.FiValue2 = 360;
        stop.FiValue3 = 1140;
        stop.FiValue4 = 1919991;
        TTWWorkingTimesAlertConfig sector = before[rules::kSectorEntry];
        sector.FiValue1 = 2;
        sector.FbPushAlertToDriver = false;
        sector.FsValue1 = QStringLiteral("Zone de livraison<br>Présentez-vous au quai 4.");
        for (const TTWWorkingTimesAlertConfig& expected : {nav, stop, sector}) {
            const TTWWorkingTimesAlertConfig stored = *SimRule(expected.FiType);
            QVERIFY2(stored == expected, qPrintable(Differences(expected, stored)));
        }
        // The report rules are not this dialog's.
        for (int type : {rules::kDailyReport, rules::kMonthlyReport})
            QVERIFY(*SimRule(type) == before[type]);
        QCOMPARE(CountsByType(), counts);

        QVERIFY(CloseDialog(d));
        d = OpenAlertDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QStringList stored = typed;
        stored.last() = QStringLiteral("Zone de livraison\nPrésentez-vous au quai 4.");
        QCOMPARE(AlertPanels(d), stored);

        const TTWArrayOfWorkingTimesAlertConfig all = SimRules();
        QVERIFY(SaveAndReload(d));
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(CountsByType(), counts);
        QVERIFY(SimRules() == all);
        QVERIFY(CloseDialog(d));
    }

    // The message's stored length (a line break stores as "<br>", four
    // characters) against 250: the counter turns red past it, and the save
    // is refused with nothing stored.
    void messageOverTheLimitIsRefused() {
        TFrmConfigAlert* d = OpenAlertDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QLabel* counter = d->labSectorEntryCount;
        const QImage black = counter->grab().toImage();
        QCOMPARE(CountPixels(black, Reddish), 0);

        // 150 + "<br>" + 96 = 250 characters stored, 247 typed.
        Retype(d->memSectorEntryMsg, QString(150, u'a') + u'\n' + QString(96, u'b'));
        QCOMPARE(counter->text(), QStringLiteral("250 / 250"));
        QCOMPARE(CountPixels(counter->grab().toImage(), Reddish), 0);
        TypeText(d->memSectorEntryMsg, QStringLiteral("c"));
        QCOMPARE(counter->text(), QStringLiteral("251 / 250"));
        QVERIFY(CountPixels(counter->grab().toImage(), Reddish) > 0);

        const TTWArrayOfWorkingTimesAlertConfig before = SimRules();
        Click(d->btnSave);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Le message au chauffeur dépasse 250 "
                                                     "caractères : raccourcissez-le avant "
                                                     "d'enregistrer.")});
        QVERIFY(d->btnSave->isEnabled()); // no save started
        QVERIFY(SimRules() == before);
        QCOMPARE(d->memSectorEntryMsg->toPlainText(),
                 QString(150, u'a') + u'\n' + QString(96, u'b') + u'c');

        // Back under the limit: the counter is no longer red.
        QTest::keyClick(d->memSectorEntryMsg, Qt::Key_Backspace);
        QCOMPARE(counter->text(), QStringLiteral("250 / 250"));
        QCOMPARE(CountPixels(counter->grab().toImage(), Reddish), 0);
        QVERIFY(CloseDialog(d));
    }

    // A message of 300 stored characters, written by another client, opens
    // whole; the user shortens it himself.
    void storedLongMessageOpensWhole() {
        const QString message = QString(148, u'x') + QStringLiteral("<br>") + QString(148, u'y');
        QCOMPARE(message.size(), 300);
        QVERIFY(ChangeAtSim(rules::kSectorEntry, [&](auto& r) { r.FsValue1 = message; }));
        TFrmConfigAlert* d = OpenAlertDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QCOMPARE(d->memSectorEntryMsg->toPlainText(),
                 QString(148, u'x') + u'\n' + QString(148, u'y'));
        QCOMPARE(d->labSectorEntryCount->text(), QStringLiteral("300 / 250"));
        QVERIFY(CountPixels(d->labSectorEntryCount->grab().toImage(), Reddish) > 0);
        Click(d->btnSave);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(SimRule(rules::kSectorEntry)->FsValue1, message);
        QVERIFY(CloseDialog(d));
    }

    // A distance the list does not offer is added in its place and chosen,
    // and a save keeps it.
    void storedDistanceMissingFromTheList() {
        QVERIFY(ChangeAtSim(rules::kNavigation, [](auto& r) { r.FiValue1 = 45; }));
        TFrmConfigAlert* d = OpenAlertDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QStringList offered;
        for (int i = 0; i < d->cbNavKM->count(); ++i)
            offered.append(d->cbNavKM->itemText(i));
        QCOMPARE(offered, (QStringList{"10", "15", "20", "25", "30", "40", "45", "50", "60", "70",
                                       "80", "90", "100", "200", "300", "400", "500"}));
        QCOMPARE(d->cbNavKM->currentText(), QStringLiteral("45"));
        Retype(d->edImmoLimit, QStringLiteral("35")); // something else changed
        QVERIFY(SaveAndReload(d));
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(SimRule(rules::kNavigation)->FiValue1, 45);
        QCOMPARE(SimRule(rules::kLongStop)->FiValue1, 35);
        QCOMPARE(d->cbNavKM->currentText(), QStringLiteral("45"));
        QVERIFY(CloseDialog(d));
    }

    // The backend fails from the second rule on: the box names the rules
    // not saved and the one saved, the input stays; once it works again a
    // second save updates every rule, the one the first save added too.
    void partialSaveThenCompleted() {
        // No navigation rule yet: the first save adds it.
        QVERIFY(ChangeAtSim(rules::kNavigation, [](auto& r) { r.FiType = kParkedType; }));
        QVERIFY(!SimRule(rules::kNavigation));
        const TTWWorkingTimesAlertConfig stopBefore = *SimRule(rules::kLongStop);
        const TTWWorkingTimesAlertConfig sectorBefore = *SimRule(rules::kSectorEntry);

        TFrmConfigAlert* d = OpenAlertDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QCOMPARE(d->RuleId(rules::kNavigation), rules::kNoRuleId);
        QVERIFY(!d->cbNav->isChecked());
        Tick(d->cbNav, true);
        QVERIFY(Choose(d->cbNavKM, QStringLiteral("30")));
        Retype(d->edImmoLimit, QStringLiteral("50"));
        QVERIFY(Choose(d->cbxSectorEntryAlarmLevel, QStringLiteral("Alarme 3")));
        const QStringList typed = AlertPanels(d);

        QVERIFY(m_sim->admin(QStringLiteral("fail=TTWSetWorkingTimesAlertConfig&from=2"))
                    .contains("fail=TTWSetWorkingTimesAlertConfig"));
        QVERIFY(SaveAndReload(d));
        QCOMPARE(m_boxes.size(), 1);
        const QStringList lines = m_boxes[0].split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("Certaines règles n'ont pas été enregistrées."));
        QCOMPARE(lines.value(2), QStringLiteral("Enregistrées : Navigation"));
        QVERIFY2(lines.value(3).startsWith(QStringLiteral("Immobilisation : ")) &&
                     lines.value(3).contains(QStringLiteral("simulée")),
                 qPrintable(m_boxes[0]));
        QVERIFY2(lines.value(4).startsWith(QStringLiteral("Entrée dans un secteur : ")),
                 qPrintable(m_boxes[0]));
        QCOMPARE(lines.size(), 5);
        m_boxes.clear();
        // The input stays, reload or not.
        QCOMPARE(AlertPanels(d), typed);
        const std::optional<TTWWorkingTimesAlertConfig> added = SimRule(rules::kNavigation);
        QVERIFY(added);
        QCOMPARE(added->FiValue1, 30);
        QVERIFY(*SimRule(rules::kLongStop) == stopBefore);
        QVERIFY(*SimRule(rules::kSectorEntry) == sectorBefore);
        QCOMPARE(CountsByType().value(rules::kNavigation), 1);

        m_sim->admin(QStringLiteral("fail="));
        Retype(d->edImmoLimit, QStringLiteral("55"));
        QVERIFY(SaveAndReload(d));
        QCOMPARE(m_boxes, QStringList());
        for (int type : {rules::kNavigation, rules::kLongStop, rules::kSectorEntry})
            QCOMPARE(CountsByType().value(type), 1);
        const TTWWorkingTimesAlertConfig nav = *SimRule(rules::kNavigation);
        QCOMPARE(nav.FiID, added->FiID);
        QVERIFY(nav.FbPushWarningToDriver);
        QCOMPARE(nav.FiValue1, 30);
        QCOMPARE(SimRule(rules::kLongStop)->FiValue1, 55);
        QCOMPARE(SimRule(rules::kSectorEntry)->FiValue1, 2);
        QVERIFY(CloseDialog(d));
    }

    // The rules cannot be read: the dialog says why and stores nothing.
    void failedLoadKeepsSaveDisabled() {
        const TTWArrayOfWorkingTimesAlertConfig before = SimRules();
        m_sim->admin(QStringLiteral("faultop=TTWGetWorkingTimesAlertConfig"));
        TFrmConfigAlert* d = OpenAlertDialog();
        QVERIFY(d);
        QTRY_VERIFY_WITH_TIMEOUT(d->labRulesState->text().startsWith(QStringLiteral(
                                     "Les règles du compte n'ont pas pu être lues : ")),
                                 30000);
        QVERIFY2(d->labRulesState->text().contains(QStringLiteral("simulée")),
                 qPrintable(d->labRulesState->text()));
        QVERIFY(d->labRulesState->isVisible());
        QVERIFY(!d->btnSave->isEnabled());
        for (QGroupBox* g : d->findChildren<QGroupBox*>())
            QVERIFY(!g->isEnabled());
        Click(d->btnSave);
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(CloseDialog(d));
        m_sim->admin(QStringLiteral("faultop="));
        QVERIFY(SimRules() == before);
    }

    // ---- "Configuration des temps de travail" ----------------------------

    // The display options from the data module, the minutes field, the
    // reports; stored (ini file in its order, rules at the backend) and
    // shown again.
    void workingTimeSettingsStoredAndShownAgain() {
        QVERIFY(ChangeAtSim(rules::kMonthlyReport, [](auto& r) {
            r.FbPushWarningToDriver = true;
            r.FsDesc = QStringLiteral("direction@transports-delmas.example");
        }));
        Dm().bDisplaySynoptic = true;
        Dm().bDisplayfullVehiName = true;
        Dm().FbCheckWorkingTimeDuration = false;
        Dm().FiMaxWorkingTimeDuration = 45;
        const QMap<int, int> counts = CountsByType();

        TFrmConfigWT* d = OpenWorkingTimeDialog();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Configuration des temps de travail"));
        QCOMPARE(d->pcConfig->tabText(d->pcConfig->currentIndex()), QStringLiteral("Affichage"));
        QVERIFY(!d->btnSave->isEnabled());
        QVERIFY(RulesShown(d));
        QCOMPARE(WorkingTimePanels(d), (QStringList{"1", "1", "0", "45", "0", "0",
                                                    "exploitation@transports-delmas.example", "1",
                                                    "direction@transports-delmas.example"}));

        // The minutes: open to input only with their box ticked, digits only.
        Tick(d->cbAlertWorkingTime, true);
        QVERIFY(d->eDurationWT->isEnabled());
        Tick(d->cbAlertWorkingTime, false);
        QVERIFY(!d->eDurationWT->isEnabled());
        Tick(d->cbAlertWorkingTime, true);
        Retype(d->eDurationWT, QStringLiteral("9a-0 "));
        QCOMPARE(d->eDurationWT->text(), QStringLiteral("90"));
        Tick(d->cbDisplayfullVehiName, false);

        ShowPage(d->pcConfig, 1);
        QCOMPARE(d->pcConfig->tabText(d->pcConfig->currentIndex()), QStringLiteral("Rapports"));
        Tick(d->cbDayReport, true);
        Retype(d->edEmailDay, QStringLiteral("a@b.fr; c@d.com"));
        Tick(d->cbMonthReport, false);
        const QStringList typed{"1",
                                "0",
                                "1",
                                "90",
                                "1",
                                "1",
                                "a@b.fr; c@d.com",
                                "0",
                                "direction@transports-delmas.example"};
        QCOMPARE(WorkingTimePanels(d), typed);
        ShowPage(d->pcConfig, 0);
        Shot(d, QStringLiteral("config_wt_affichage.png"));
        ShowPage(d->pcConfig, 1);
        Shot(d, QStringLiteral("config_wt_rapports.png"));
        ShowPage(d->pcConfig, 2);
        Shot(d, QStringLiteral("config_wt_frais_de_route.png"));

        QVERIFY(SaveAndReload(d));
        QCOMPARE(m_boxes, QStringList());
        const TTWWorkingTimesAlertConfig day = *SimRule(rules::kDailyReport);
        QVERIFY(day.FbPushWarningToDriver);
        QCOMPARE(day.FsDesc, QStringLiteral("a@b.fr; c@d.com"));
        QVERIFY(!SimRule(rules::kMonthlyReport)->FbPushWarningToDriver);
        QCOMPARE(CountsByType(), counts);
        QCOMPARE(IniSection(m_install.iniFile(), QStringLiteral("Options")),
                 (QStringList{"DisplayDiagram=1", "DisplayFullVehicleName=0",
                              "AnalyzeCurrentWorkingTime=1", "MaxCurrentWorkingTimeDuration=90"}));
        // The depot beside them is untouched.
        QCOMPARE(ReadSettings(m_install.iniFile()).FDepotAddress, Dm().FDepotAddress);

        QVERIFY(CloseDialog(d));
        d = OpenWorkingTimeDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QCOMPARE(WorkingTimePanels(d), typed);
        QVERIFY(SaveAndReload(d));
        QCOMPARE(CountsByType(), counts);
        QVERIFY(CloseDialog(d));
    }

    // What cannot be stored is refused before anything is: a box naming the
    // field, the ini file and the rules as they were. Unticked, an empty
    // minutes field keeps the stored minutes.
    void workingTimeInputChecked_data() {
        QTest::addColumn<bool>("minutesTicked");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("dayTicked");
        QTest::addColumn<QString>("dayAddresses");
        QTest::addColumn<bool>("monthTicked");
        QTest::addColumn<QString>("monthAddresses");
        QTest::addColumn<QString>("box");  // empty: saved
        QTest::addColumn<QString>("page"); // the page shown after the box
        const QString none;
        QTest::newRow("minutes 0")
            << true << "0" << false << none << false << none << kMinutesError << "Affichage";
        QTest::newRow("minutes empty")
            << true << none << false << none << false << none << kMinutesError << "Affichage";
        QTest::newRow("minutes 1441")
            << true << "1441" << false << none << false << none << kMinutesError << "Affichage";
        QTest::newRow("daily report without address")
            << true << "60" << true << "  ;  " << false << none
            << QStringLiteral("Rapport quotidien : Indiquez au moins une adresse e-mail pour "
                              "envoyer le rapport.")
            << "Rapports";
        QTest::newRow("daily report to abc")
            << true << "60" << true << "abc" << false << none
            << QStringLiteral("Rapport quotidien : « abc » n'est pas une adresse e-mail valide.")
            << "Rapports";
        QTest::newRow("monthly report to a@b")
            << true << "60" << false << none << true << "x@y.fr; a@b"
            << QStringLiteral("Rapport mensuel : « a@b » n'est pas une adresse e-mail valide.")
            << "Rapports";
        QTest::newRow("unticked minutes, empty field")
            << false << none << false << none << false << none << none << "Affichage";
    }
    void workingTimeInputChecked() {
        QFETCH(bool, minutesTicked);
        QFETCH(QString, minutes);
        QFETCH(bool, dayTicked);
        QFETCH(QString, dayAddresses);
        QFETCH(bool, monthTicked);
        QFETCH(QString, monthAddresses);
        QFETCH(QString, box);
        const QString stored = kDepotIni + QStringLiteral("[Options]\nDisplayDiagram=1\n"
                                                          "DisplayFullVehicleName=0\n"
                                                          "AnalyzeCurrentWorkingTime=1\n"
                                                          "MaxCurrentWorkingTimeDuration=77\n");
        QVERIFY(m_install.writeIni(stored));
        Dm().FbCheckWorkingTimeDuration = true;
        Dm().FiMaxWorkingTimeDuration = 77;

        TFrmConfigWT* d = OpenWorkingTimeDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QCOMPARE(d->eDurationWT->text(), QStringLiteral("77"));
        // Typed with the box ticked (the field is closed otherwise), then
        // the box as the row says.
        Tick(d->cbAlertWorkingTime, true);
        Retype(d->eDurationWT, minutes);
        Tick(d->cbAlertWorkingTime, minutesTicked);
        ShowPage(d->pcConfig, 1);
        for (auto [box, edit, ticked, text] :
             {std::tuple{d->cbDayReport, d->edEmailDay, dayTicked, dayAddresses},
              std::tuple{d->cbMonthReport, d->edEmailMonth, monthTicked, monthAddresses}}) {
            Tick(box, ticked);
            Retype(edit, text);
        }
        ShowPage(d->pcConfig, minutesTicked ? 2 : 0);

        const TTWArrayOfWorkingTimesAlertConfig rulesBefore = SimRules();
        if (!box.isEmpty()) {
            Click(d->btnSave);
            QCOMPARE(m_boxes, QStringList{box});
            QTEST(d->pcConfig->tabText(d->pcConfig->currentIndex()), "page");
            QVERIFY(d->btnSave->isEnabled()); // no save started
            QCOMPARE(QString::fromUtf8(ReadAll(m_install.iniFile())), stored);
            QVERIFY(SimRules() == rulesBefore);
            QCOMPARE(Dm().FiMaxWorkingTimeDuration, 77);
            QVERIFY(Dm().FbCheckWorkingTimeDuration);
        } else {
            QVERIFY(SaveAndReload(d));
            QCOMPARE(m_boxes, QStringList());
            QCOMPARE(
                IniSection(m_install.iniFile(), QStringLiteral("Options")),
                (QStringList{"DisplayDiagram=1", "DisplayFullVehicleName=0",
                             "AnalyzeCurrentWorkingTime=0", "MaxCurrentWorkingTimeDuration=77"}));
            QCOMPARE(Dm().FiMaxWorkingTimeDuration, 77);
            QVERIFY(!Dm().FbCheckWorkingTimeDuration);
        }
        QVERIFY(CloseDialog(d));
    }

    // "Afficher le synoptique de travail" unticked and saved: once the
    // dialog is closed, the drivers list paints no bars.
    void synopticOffRemovesTheBars() {
        // Last week: every driver of the demo has driven in it, whatever the
        // hour the suite runs at.
        TDriversView* v = m_frm->vDrivers;
        m_frm->stprMain->setCurrentWidget(m_frm->stpDrivers);
        QVERIFY(
            Choose(v->cbTdbDriversPeriodEx, v->cbTdbDriversPeriodEx->itemText(drv::dpLastWeek)));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto s = Dm().Drivers->Snapshot();
                return !Dm().Drivers->IsLoading() && s && s->query == v->Period() &&
                       !BarCell().isNull();
            },
            60000));
        const QImage withBars = BarCell();
        QVERIFY(!withBars.isNull());
        QVERIFY(BarPixels(withBars) > 0);

        TFrmConfigWT* d = OpenWorkingTimeDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QVERIFY(d->cbSynop->isChecked());
        Tick(d->cbSynop, false);
        QVERIFY(SaveAndReload(d));
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(IniSection(m_install.iniFile(), QStringLiteral("Options")).value(0),
                 QStringLiteral("DisplayDiagram=0"));
        QVERIFY(CloseDialog(d));

        const QImage without = BarCell();
        QCOMPARE(without.size(), withBars.size());
        QCOMPARE(BarPixels(without), 0);
    }

    // "Frais de route": the depot as read from the ini file, the allowances
    // of the account (its meal rate off the default) and the abroad
    // increase.
    void travelPage_data() {
        QTest::addColumn<QString>("depotIni");
        QTest::addColumn<QString>("shown");
        QTest::newRow("depot") << kDepotIni
                               << QStringLiteral("12 Rue de la République, Lyon (FR-69002)");
        QTest::newRow("depot without a city")
            << QStringLiteral("[DEPOT]\nAddrStreet=Rue de la République\nAddrZipCode=69002\n"
                              "AddrCity=\nAddrCountry=FR\n")
            << QStringLiteral("Aucune adresse de dépôt");
        QTest::newRow("no depot") << QString() << QStringLiteral("Aucune adresse de dépôt");
    }
    void travelPage() {
        QFETCH(QString, depotIni);
        QVERIFY(m_install.writeIni(depotIni));
        // As the main window reads it when it starts.
        Dm().FDepotAddress = ReadSettings(m_install.iniFile()).FDepotAddress;

        TFrmConfigWT* d = OpenWorkingTimeDialog();
        QVERIFY(d);
        ShowPage(d->pcConfig, 2);
        QCOMPARE(d->pcConfig->tabText(d->pcConfig->currentIndex()),
                 QStringLiteral("Frais de route"));
        QTEST(d->edAddrDepot->text(), "shown");
        QVERIFY(d->edAddrDepot->isReadOnly());

        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("Repas"), QStringLiteral("13.50 €")},
            {QStringLiteral("Repas unique"), QStringLiteral("8.04 €")},
            {QStringLiteral("Repas unique nuit"), QStringLiteral("7.82 €")},
            {QStringLiteral("Spéciale"), QStringLiteral("3.54 €")},
            {QStringLiteral("Casse-croûte"), QStringLiteral("7.08 €")},
            {QStringLiteral("Grand déplacement 1 repas"), QStringLiteral("41.76 €")},
            {QStringLiteral("Grand déplacement 2 repas"), QStringLiteral("54.83 €")}};
        QCOMPARE(d->lvAllowances->topLevelItemCount(), int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            const QTreeWidgetItem* item = d->lvAllowances->topLevelItem(i);
            QCOMPARE(item->text(0), expected[i].first);
            QCOMPARE(item->text(1), expected[i].second);
            QCOMPARE(item->checkState(0), Qt::Checked);
        }
        QCOMPARE(d->edAbroadIncrease->text(), QStringLiteral("18"));
        QVERIFY(RulesShown(d));
        QVERIFY(CloseDialog(d));
    }

    // ---- "Configuration des infractions" ---------------------------------

    // "Chargement…" and no save until the account and its rules are read;
    // then the seeded rules, and the thresholds of the account's text (the
    // regulation's default for a key it does not give).
    void infractionSettingsOpen_data() {
        QTest::addColumn<QString>("params"); // empty: as seeded
        QTest::addColumn<QStringList>("thresholds");
        QTest::newRow("seeded") << QString() << QStringList{"04:30", "06:00", "10:00", "09:00",
                                                            "12:00", "10:00", "13:00", "15:00"};
        QTest::newRow("the account's own")
            << QStringLiteral("CC=250;P1=45;P2=15;P3=30;TC=350;CJ1=590;CJ2=530;TJ=710;TJN=590;"
                              "ARJ=770;ARR=890;CH=2880")
            << QStringList{"04:10", "05:50", "09:50", "08:50", "11:50", "09:50", "12:50", "14:50"};
        QTest::newRow("missing keys")
            << QStringLiteral("CC=200;ZZ=5;TJN=1;")
            << QStringList{"03:20", "06:00", "10:00", "09:00", "12:00", "00:01", "13:00", "15:00"};
    }
    void infractionSettingsOpen() {
        QFETCH(QString, params);
        if (!params.isEmpty())
            QVERIFY(SetSimParams(params));
        TFrmConfigInfraction* d = OpenInfractionDialog();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Configuration des infractions"));
        QCOMPARE(d->findChild<QLabel*>(QStringLiteral("labHeading"))->text(),
                 QStringLiteral("Configurez les avertissements et les alertes que vous "
                                "souhaitez."));
        QCOMPARE(d->labRulesState->text(), QStringLiteral("Chargement…"));
        QVERIFY(!d->btnSave->isEnabled());
        Click(d->btnSave);
        QVERIFY(RulesShown(d));
        QVERIFY(d->labRulesState->isHidden());
        QCOMPARE(InfractionPanels(d),
                 (QStringList{"DPN 04:00", "DP- 05:30", "DP- 09:00 10:00", "DP- 13:00 15:00",
                              "DP- 11:00 12:00", "D", "D", "D"}));
        QTEST(ThresholdsShown(d), "thresholds");
        // The panels fit the width: only the height scrolls.
        QVERIFY(d->sbPanels->widget()->width() <= d->sbPanels->viewport()->width());
        QVERIFY(d->sbPanels->widget()->minimumSizeHint().width() <=
                d->sbPanels->viewport()->width());
        for (int type : infr::PanelTypes()) {
            const TFrmConfigInfraction::TPanelWidgets& w = d->Panel(type);
            QCOMPARE(w.box->title(), infr::PanelTitle(type));
            QVERIFY(d->RuleId(type) > 0);
        }
        if (params.isEmpty()) {
            Shot(d, QStringLiteral("config_infraction.png"));
            QScrollBar* bar = d->sbPanels->verticalScrollBar();
            bar->setValue(bar->maximum());
            Shot(d, QStringLiteral("config_infraction_fin.png"));
        }
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(CloseDialog(d));
    }

    // Unticking "Détecter" clears "Notifier" and hides it; ticking it again
    // shows it unticked.
    void infractionDetectRulesNotify() {
        TFrmConfigInfraction* d = OpenInfractionDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        const TFrmConfigInfraction::TPanelWidgets& cc = d->Panel(infr::kContinuousDriving);
        QVERIFY(cc.cbNotify->isVisible());
        QVERIFY(cc.cbNotify->isChecked());
        Tick(cc.cbDetect, false);
        QVERIFY(cc.cbNotify->isHidden());
        QVERIFY(!cc.cbNotify->isChecked());
        Tick(cc.cbDetect, true);
        QVERIFY(cc.cbNotify->isVisible());
        QVERIFY(!cc.cbNotify->isChecked());
        // The warning times open to input only with "Prévenir".
        Tick(cc.cbWarn, false);
        QVERIFY(!d->dtpCC->isEnabled());
        Tick(cc.cbWarn, true);
        QVERIFY(d->dtpCC->isEnabled());
        QVERIFY(CloseDialog(d));
    }

    // Every panel and threshold changed and stored: the rules updated in
    // place (what the dialog does not show kept), the parameters text
    // rewritten with its other items kept, the rest of the account as it
    // was, the data module's account and limits following; on closing the
    // rules are read again.
    void infractionSettingsStored() {
        const QString params = QStringLiteral("CC=270;P1=45;P2=15;P3=30;TC=360;ZZ=5;CJ1=600;"
                                              "CJ2=540;TJ=720;TJN=600;ARJ=780;ARR=900;CH=2880");
        QVERIFY(SetSimParams(params));
        QVERIFY(ChangeAtSim(infr::kContinuousDriving, [](auto& r) {
            r.FiValue3 = 7;
            r.FbPushAlertToSms = true;
            r.FsValue9 = QStringLiteral("gardé");
        }));
        const TRMSAccountData accountBefore = *SimAccount();
        QMap<int, TTWWorkingTimesAlertConfig> before;
        for (int type : infr::PanelTypes())
            before.insert(type, *SimRule(type));
        const int ruleCount = int(SimRules().size());

        TFrmConfigInfraction* d = OpenInfractionDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        TypeTime(d->dtpCC, QStringLiteral("0345"));
        TypeTime(d->Threshold("CC"), QStringLiteral("0400"));
        TypeTime(d->dtpRR, QStringLiteral("1415"));
        TypeTime(d->Threshold("TJN"), QStringLiteral("0945"));
        const TFrmConfigInfraction::TPanelWidgets& work = d->Panel(infr::kContinuousWork);
        Tick(work.cbWarn, false);
        Tick(work.cbNotify, true);
        Tick(d->Panel(infr::kDailyService).cbDetect, false);
        Tick(d->Panel(infr::kWeeklyRest).cbDetect, false);
        const QStringList typed{
            "DPN 03:45", "D-N 05:30", "DP- 09:00 10:00", "DP- 13:00 14:15", "-P. 11:00 12:00", "D",
            "D",         "-"};
        QCOMPARE(InfractionPanels(d), typed);

        QVERIFY(SaveInfractions(d));
        QCOMPARE(m_boxes, QStringList());
        const QString written =
            QStringLiteral("CC=240;P1=45;P2=15;P3=30;TC=360;ZZ=5;CJ1=600;CJ2=540;TJ=720;TJN=585;"
                           "ARJ=780;ARR=900;CH=2880");
        TRMSAccountData expected = accountBefore;
        expected.FsInfo8 = written;
        const TRMSAccountData stored = *SimAccount();
        QVERIFY(stored.FsInfo8.startsWith(QStringLiteral("CC=240;P1=45;P2=15;P3=30;TC=")));
        QVERIFY(stored.FsInfo8.endsWith(QStringLiteral(";CH=2880")));
        QCOMPARE(stored.FsInfo8, written);
        QVERIFY2(stored == expected,
                 qPrintable(DifferencesOf(ToJson(expected), ToJson(stored), 0).join(u';')));
        QCOMPARE(Dm().Account->FsInfo8, written);
        QCOMPARE(Dm().FiWorkingTimesAlertConfigDrivingPeriodWarningLimit, 225);
        QCOMPARE(Dm().FiWorkingTimesAlertConfigDrivingPeriodAlertLimit, 240);

        // The rules, each updated where it was (none added).
        QCOMPARE(int(SimRules().size()), ruleCount);
        auto expect = [&](int type, const infr::TInfractionPanel& p) {
            TTWWorkingTimesAlertConfig r = before[type];
            infr::ApplyPanel(r, p);
            return r;
        };
        const QMap<int, TTWWorkingTimesAlertConfig> expectedRules{
            {0, expect(0, {true, true, true, 225, 0})},
            {1, expect(1, {true, false, true, 330, 0})},
            {6, expect(6, {true, true, false, 540, 600})},
            {2, expect(2, {true, true, false, 780, 855})},
            {3, expect(3, {false, true, false, 660, 720})},
            {7, expect(7, {true, false, false, 0, 0})},
            {8, expect(8, {true, false, false, 0, 0})},
            {9, expect(9, {false, false, false, 0, 0})},
        };
        for (auto it = expectedRules.begin(); it != expectedRules.end(); ++it) {
            const TTWWorkingTimesAlertConfig r = *SimRule(it.key());
            QVERIFY2(r == *it, qPrintable(Differences(*it, r)));
        }
        QCOMPARE(SimRule(0)->FiValue2, 0); // continuous driving has no second time
        QCOMPARE(SimRule(0)->FsValue9, QStringLiteral("gardé"));
        QVERIFY(!SimRule(3)->FbPushAlertToDriver);

        // Shown as stored; reopened the same.
        QCOMPARE(InfractionPanels(d), typed);
        QStringList thresholds{"04:00", "06:00", "10:00", "09:00",
                               "12:00", "09:45", "13:00", "15:00"};
        QCOMPARE(ThresholdsShown(d), thresholds);
        QSignalSpy reloaded(Dm().Rules, &data::TRulesStore::loaded);
        QVERIFY(CloseDialog(d));
        QVERIFY(QTest::qWaitFor([&] { return reloaded.count() > 0; }, 30000));
        QCOMPARE(Dm().FiWorkingTimesAlertConfigDrivingPeriodAlertLimit, 240);

        d = OpenInfractionDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        QCOMPARE(InfractionPanels(d), typed);
        QCOMPARE(ThresholdsShown(d), thresholds);
        QVERIFY(CloseDialog(d));
    }

    // A store fails: the box names what was saved and what was not, the
    // input stays; once the backend works again a second save stores it all.
    void infractionPartialSave_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("failed"); // the names, in the order of the save
        QTest::newRow("rules fail from the second")
            << QStringLiteral("fail=TTWSetWorkingTimesAlertConfig&from=2")
            << QStringLiteral("Enregistrées : Conduite continue, Seuils de la réglementation")
            << QStringList{"Travail continu",
                           "Conduite journalière",
                           "Amplitude journalière et repos journalier",
                           "Temps de service journalier",
                           "Repos hebdomadaire",
                           "Conduite hebdomadaire",
                           "Conduite à la quatorzaine"};
        QTest::newRow("account refused")
            << QStringLiteral("faultop=SetAccount")
            << QStringLiteral("Enregistrées : Conduite continue, Travail continu, Conduite "
                              "journalière, Amplitude journalière et repos journalier, Temps de "
                              "service journalier, Repos hebdomadaire, Conduite hebdomadaire, "
                              "Conduite à la quatorzaine")
            << QStringList{"Seuils de la réglementation"};
    }
    void infractionPartialSave() {
        QFETCH(QString, failure);
        QFETCH(QString, saved);
        QFETCH(QStringList, failed);
        TFrmConfigInfraction* d = OpenInfractionDialog();
        QVERIFY(d);
        QVERIFY(RulesShown(d));
        TypeTime(d->dtpTC, QStringLiteral("0500"));
        TypeTime(d->Threshold("CC"), QStringLiteral("0415"));
        const QStringList typed = InfractionPanels(d);
        const QStringList thresholds = ThresholdsShown(d);
        QCOMPARE(typed.value(1), QStringLiteral("DP- 05:00"));

        QVERIFY(!m_sim->admin(failure).isEmpty());
        QVERIFY(SaveInfractions(d));
        QCOMPARE(m_boxes.size(), 1);
        const QStringList lines = m_boxes[0].split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("Certaines règles n'ont pas été enregistrées."));
        QCOMPARE(lines.value(2), saved);
        QCOMPARE(lines.size(), 3 + failed.size());
        for (int i = 0; i < failed.size(); ++i)
            QVERIFY2(lines.value(3 + i).startsWith(failed[i] + QStringLiteral(" : ")) &&
                         lines.value(3 + i).contains(QStringLiteral("simulée")),
                     qPrintable(m_boxes[0]));
        m_boxes.clear();
        // The input stays, whatever the store's new load brought.
        QCOMPARE(InfractionPanels(d), typed);
        QCOMPARE(ThresholdsShown(d), thresholds);
        QCOMPARE(SimRule(infr::kContinuousWork)->FiValue1 == 300, failed.size() == 1);
        QCOMPARE(SimAccount()->FsInfo8 == m_seededParams, failed.size() == 1);
        QCOMPARE(Dm().Account->FsInfo8 == m_seededParams, failed.size() == 1);

        m_sim->admin(QStringLiteral("fail=&faultop="));
        QVERIFY(SaveInfractions(d));
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(SimRule(infr::kContinuousWork)->FiValue1, 300);
        QVERIFY(SimAccount()->FsInfo8.startsWith(QStringLiteral("CC=255;")));
        QCOMPARE(Dm().Account->FsInfo8, SimAccount()->FsInfo8);
        QVERIFY(CloseDialog(d));
    }

    // The account cannot be read: the dialog says why, nothing can be saved.
    void infractionAccountUnreadable() {
        m_sim->admin(QStringLiteral("faultop=GetCurrentAccount"));
        TFrmConfigInfraction* d = OpenInfractionDialog();
        QVERIFY(d);
        QTRY_VERIFY_WITH_TIMEOUT(d->labRulesState->text().startsWith(QStringLiteral(
                                     "Les seuils du compte n'ont pas pu être lus : ")),
                                 30000);
        QVERIFY(d->labRulesState->isVisible());
        QVERIFY(!d->btnSave->isEnabled());
        QVERIFY(!d->Panel(infr::kContinuousDriving).box->isEnabled());
        QVERIFY(CloseDialog(d));
        m_sim->admin(QStringLiteral("faultop="));
    }
};

QTEST_MAIN(Tst_ConfigDialogs)
#include "tst_config_dialogs.moc"
