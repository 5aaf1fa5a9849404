/*
 * Starts the client in a fresh temporary program folder for each case and checks what building the
 * data module and main window does. This covers the temp folder, the agent backup and the backend
 * addresses, then the login tab's remembered fields, focus and language. Further cases check
 * tracing under the debug switch, closing with confirmation, window translation from a language
 * file, version strings and Qt's own button captions. Others check the contrast of a highlighted
 * drop-down entry under the application style sheet and the start-up log line of the general
 * services. init points the program file at the folder, writes a client and an agent file, reloads
 * the deployment settings and routes every message box into m_boxes, answering with
 * m_confirmAnswer. cleanup releases the data module before the folder is removed.
 */
#include "app/f_main.h"
#include "applog.h"
#include "core/globals.h"
#include "core/version.h"
#include "data/agent_files.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "errors.h"
#include "paths.h"
#include "views/msgbox.h"
#include "views/translate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtMath>
#include <QtTest>

#include <memory>

namespace {

// QVERIFY returns only from this helper, so a failed open marks the case as failed while the
// caller carries on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// An absent file reads as empty bytes, which the agent rows below use to stand for "absent".
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One message box as seen by the handler: its kind, title and text.
struct Box {
    TBoxKind kind;
    QString title, text;
};

} // namespace

// Each case starts the client in a fresh program folder, as an installation
// would, and answers message boxes through the handler.
class Tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshStartShowsFrenchLoginTab();
    void agentSelfRepair_data();
    void agentSelfRepair();
    void loginFocusFollowsRememberedFields_data();
    void loginFocusFollowsRememberedFields();
    void rememberedLanguageIsApplied_data();
    void rememberedLanguageIsApplied();
    void choosingEnglishTranslatesAtOnce();
    void missingLanguageFileIsReportedOnce();
    void debugSwitchShowsTabsAndTraces();
    void noTraceWithoutDebug();
    void traceListIsBounded();
    void endpointFollowsDebugSwitch();
    void closeAsksAndCleansUp();
    void translationWalksPanelsOnly();
    void programVersionFormats();
    void qtOwnButtonsFollowTheLanguage_data();
    void qtOwnButtonsFollowTheLanguage();
    void highlightedDropDownEntryIsReadable();
    void generalServicesLineInStartupLog_data();
    void generalServicesLineInStartupLog();

private:
    // Replaces m_dm with a new data module, which destroys the previous one, and builds a window
    // on it. The caller must drop the returned window before calling start again or before
    // cleanup, since the window points into m_dm.
    std::unique_ptr<TFrmMain> start();
    QString path(const QString& name) const { return m_dir->filePath(name); }
    void copyLanguageFile();

    // A new folder for each case, created in init and deleted in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmData> m_dm;
    QList<Box> m_boxes;
    // What every box returns: false refuses a confirmation and true accepts it.
    bool m_confirmAnswer = false;
};

// The folder is static so it lasts for the whole run. System-scope QSettings in both native and
// ini format are redirected into it.
void Tst_Startup::initTestCase() {
    // The registry stand-in must not write outside the test's folders.
    static QTemporaryDir registry;
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, registry.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, registry.path());
}

void Tst_Startup::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The program file is set first, because TEMP, the ini, the language file and the logs are all
    // located beside it.
    tarv::SetProgramFile(path("Tarvelinaro"));
    WriteFile(path("Tarvelinaro"), "client");
    // This agent content later shows up in vth.dat, the backup that the data module creates at
    // start.
    WriteFile(path("vorpelthread"), "agent v1");
    // Reloads the settings so they come from this case's folder, not the previous one's.
    tarv::DeploymentSettings::Reload();
    m_boxes.clear();
    m_confirmAnswer = false;
    // Each box is recorded, and the case's chosen answer is returned.
    SetMessageBoxHandler([this](TBoxKind kind, const QString& title, const QString& text) {
        m_boxes.append({kind, title, text});
        return m_confirmAnswer;
    });
    // bDebugMode is global and the debug cases turn it on, so it is reset before every case.
    bDebugMode = false;
}

void Tst_Startup::cleanup() {
    // The data module goes before the folder is removed. The handler is cleared so no later box
    // reaches this object.
    m_dm.reset();
    SetMessageBoxHandler({});
    m_dir.reset();
}

void Tst_Startup::copyLanguageFile() {
    // The language file comes from the source tree named by TARV_SOURCE_DIR. If the copy fails,
    // the case fails and shows the path it tried.
    const QString src = qEnvironmentVariable("TARV_SOURCE_DIR") + "/client/Tarvelinaro.lng";
    QVERIFY2(QFile::copy(src, path("Tarvelinaro.lng")), qPrintable(src));
}

std::unique_ptr<TFrmMain> Tst_Startup::start() {
    m_dm = std::make_unique<TdmData>();
    return std::make_unique<TFrmMain>(m_dm.get());
}

void Tst_Startup::freshStartShowsFrenchLoginTab() {
    copyLanguageFile();
    auto frm = start();
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));

    // Creating the data module created TEMP. Its path ends with '/', and requests go in and out
    // through that same folder.
    QVERIFY(QDir(path("TEMP")).exists());
    QCOMPARE(m_dm->FsTempDir, path("TEMP") + "/");
    QCOMPARE(m_dm->REQ_IN, m_dm->FsTempDir);
    QCOMPARE(m_dm->REQ_OUT, m_dm->FsTempDir);
    // The backup was created from the agent written in init.
    QCOMPARE(ReadFile(path("vth.dat")), QByteArray("agent v1"));
    QVERIFY(m_boxes.isEmpty());

    QCOMPARE(frm->stprMain->currentWidget(), frm->stpLogin);
    QVERIFY(frm->stprMain->tabBar()->isHidden());
    QVERIFY(!frm->stprMain->isTabVisible(frm->stprMain->indexOf(frm->stpLog)));
    QVERIFY(!frm->stprMain->isTabVisible(frm->stprMain->indexOf(frm->stpAdmin)));
    QVERIFY(frm->login.edAccount->text().isEmpty());
    QVERIFY(frm->login.edLogin->text().isEmpty());
    QCOMPARE(frm->login.scbLanguage->currentText(), QString("Français"));
    QCOMPARE(frm->login.sbtnConnect->text(), QString("Se connecter"));
    // Focus lands on the account field because nothing was remembered.
    QTRY_COMPARE(QApplication::focusWidget(), frm->login.edAccount);
    QVERIFY(frm->windowTitle().startsWith("Tarvelinaro - V"));
    // Nothing was saved at start.
    QVERIFY(!QFile::exists(path("Tarvelinaro.ini")));
}

void Tst_Startup::agentSelfRepair_data() {
    // An empty cell in these two columns means the file is absent, both before and after the
    // repair.
    QTest::addColumn<QByteArray>("agent");  // empty: absent
    QTest::addColumn<QByteArray>("backup"); // empty: absent
    QTest::addColumn<QByteArray>("agentAfter");
    QTest::addColumn<QByteArray>("backupAfter");
    QTest::addColumn<int>("action");

    // If the backup is missing it is copied from the agent, and if the agent is missing it is
    // restored from the backup. Two differing files are both kept, and when both are missing
    // nothing is created.
    QTest::newRow("backup missing") << QByteArray("new") << QByteArray() << QByteArray("new")
                                    << QByteArray("new") << int(TAgentRepair::BackupCreated);
    QTest::newRow("agent missing") << QByteArray() << QByteArray("saved") << QByteArray("saved")
                                   << QByteArray("saved") << int(TAgentRepair::AgentRestored);
    QTest::newRow("both present, left alone")
        << QByteArray("new") << QByteArray("old") << QByteArray("new") << QByteArray("old")
        << int(TAgentRepair::None);
    QTest::newRow("both missing") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                  << int(TAgentRepair::BothMissing);
}

void Tst_Startup::agentSelfRepair() {
    QFETCH(QByteArray, agent);
    QFETCH(QByteArray, backup);
    // The agent written by init is removed first, so each row starts from its own state.
    QFile::remove(path("vorpelthread"));
    if (!agent.isEmpty())
        WriteFile(path("vorpelthread"), agent);
    if (!backup.isEmpty())
        WriteFile(path("vth.dat"), backup);
    // The agent is made executable. After the repair, whichever agent exists is checked again for
    // that, including one restored from the backup.
    if (!agent.isEmpty())
        QFile::setPermissions(path("vorpelthread"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The returned action and both files must match the row's expected values.
    QTEST(int(RepairAgentProgram(path("vorpelthread"), path("vth.dat"))), "action");
    QTEST(ReadFile(path("vorpelthread")), "agentAfter");
    QTEST(ReadFile(path("vth.dat")), "backupAfter");
    if (QFile::exists(path("vorpelthread")))
        QVERIFY(QFileInfo(path("vorpelthread")).isExecutable());

    // The data module runs the same repair at creation.
    QFile::remove(path("vorpelthread"));
    if (QFile::exists(path("vth.dat"))) {
        m_dm = std::make_unique<TdmData>();
        QCOMPARE(ReadFile(path("vorpelthread")), ReadFile(path("vth.dat")));
        QCOMPARE(m_dm->REQ_EXE, path("vorpelthread"));
        QCOMPARE(m_dm->REQ_REF, path("vth.dat"));
    }
}

void Tst_Startup::loginFocusFollowsRememberedFields_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("focused");
    // Focus goes to the first empty field among account and user, or to the password when both are
    // filled. With only the user remembered, focus still goes to the account field.
    QTest::newRow("nothing") << ""
                             << ""
                             << "edAccount";
    QTest::newRow("account only") << "acme"
                                  << ""
                                  << "edLogin";
    QTest::newRow("both") << "acme"
                          << "bob"
                          << "edPwd";
    QTest::newRow("user only") << ""
                               << "bob"
                               << "edAccount";
}

void Tst_Startup::loginFocusFollowsRememberedFields() {
    QFETCH(QString, account);
    QFETCH(QString, user);
    QFETCH(QString, focused);
    WriteFile(path("Tarvelinaro.ini"),
              QString("[GUI]\nLastAccount=%1\nLastUserLogin=%2\n").arg(account, user).toUtf8());
    auto frm = start();
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QCOMPARE(frm->login.edAccount->text(), account);
    QCOMPARE(frm->login.edLogin->text(), user);
    QVERIFY(frm->login.edPwd->text().isEmpty());
    // Focus arrives only after the window is shown, so the check waits for it.
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void Tst_Startup::rememberedLanguageIsApplied_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("connectCaption");
    QTest::newRow("english") << "English" << 1 << "Sign in";
    QTest::newRow("french") << "Français" << 0 << "Se connecter";
    // A remembered language missing from the file selects no entry (-1) and leaves the French
    // captions in place.
    QTest::newRow("absent language selects nothing") << "Klingon" << -1 << "Se connecter";
}

void Tst_Startup::rememberedLanguageIsApplied() {
    copyLanguageFile();
    QFETCH(QString, language);
    WriteFile(path("Tarvelinaro.ini"), ("[GUI]\nLastLanguage=" + language + "\n").toUtf8());
    auto frm = start();
    QTEST(frm->login.scbLanguage->currentIndex(), "index");
    QTEST(frm->login.sbtnConnect->text(), "connectCaption");
}

void Tst_Startup::choosingEnglishTranslatesAtOnce() {
    copyLanguageFile();
    auto frm = start();
    QComboBox* cb = frm->login.scbLanguage;
    // The language file offers two languages, with French at index 0 and English at index 1.
    QCOMPARE(cb->count(), 2);
    QCOMPARE(cb->itemText(1), QString("English"));

    cb->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only on user action, so the signal
    // is emitted by hand to run the client's handler.
    emit cb->activated(1);
    QCOMPARE(frm->login.sbtnConnect->text(), QString("Sign in"));
    QCOMPARE(frm->findChild<QLabel*>("slabAccount")->text(), QString("Account"));
    QCOMPARE(frm->findChild<QLabel*>("slabPwd")->text(), QString("Password"));
    QCOMPARE(frm->login.slabSubscribe->text(), QString("Sign up"));
    // Tab captions are translated along with the login fields.
    QCOMPARE(frm->stprMain->tabText(frm->stprMain->indexOf(frm->stpDrivers)), QString("Drivers"));

    cb->setCurrentIndex(0);
    emit cb->activated(0);
    QCOMPARE(frm->login.sbtnConnect->text(), QString("Se connecter"));
    QCOMPARE(frm->findChild<QLabel*>("slabAccount")->text(), QString("Compte"));
}

void Tst_Startup::missingLanguageFileIsReportedOnce() {
    // Without a language file exactly one box names the missing path. Only French is then offered
    // and the captions stay French.
    auto frm = start();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes[0].text.contains(path("Tarvelinaro.lng")));
    QVERIFY(m_boxes[0].text.contains("does not exist"));
    QCOMPARE(frm->login.scbLanguage->count(), 1);
    QCOMPARE(frm->login.scbLanguage->currentText(), QString("Français"));
    QCOMPARE(frm->login.sbtnConnect->text(), QString("Se connecter"));
}

void Tst_Startup::debugSwitchShowsTabsAndTraces() {
    // Debug=1 under Options turns on the global debug flag at start and shows the Log and Admin
    // tabs.
    WriteFile(path("Tarvelinaro.ini"), "[Options]\nDebug=1\n");
    auto frm = start();
    QVERIFY(bDebugMode);
    QVERIFY(frm->stprMain->isTabVisible(frm->stprMain->indexOf(frm->stpLog)));
    QVERIFY(frm->stprMain->isTabVisible(frm->stprMain->indexOf(frm->stpAdmin)));

    // Traces from the data module and from the window both reach the list, with the newest at the
    // top.
    m_dm->DoTrace("POSITIONS", "BEGIN");
    frm->Trace("POSITIONS", "END");
    QCOMPARE(frm->lbLog->count(), 2);
    QVERIFY(frm->lbLog->item(0)->text().endsWith(";POSITIONS;END"));
    QVERIFY(frm->lbLog->item(1)->text().endsWith(";POSITIONS;BEGIN"));
    // Day-first list line with milliseconds.
    QVERIFY(QRegularExpression(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3};POSITIONS;END$)")
                .match(frm->lbLog->item(0)->text())
                .hasMatch());

    // Trace.log holds one line per trace, oldest first, which is the opposite order to the list.
    const QStringList fileLines =
        QString::fromUtf8(ReadFile(path("Trace.log"))).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(fileLines.size(), 2);
    // Month-first stamp of the file, a tab, then the list line.
    QVERIFY(QRegularExpression(
                R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\t\d\d/\d\d/\d{4} .*;POSITIONS;BEGIN$)")
                .match(fileLines[0])
                .hasMatch());
}

void Tst_Startup::noTraceWithoutDebug() {
    auto frm = start();
    // Without debug, a trace reaches neither the list nor the file.
    m_dm->DoTrace("ALERT", "BEGIN");
    QCOMPARE(frm->lbLog->count(), 0);
    QVERIFY(!QFile::exists(path("Trace.log")));
}

void Tst_Startup::traceListIsBounded() {
    WriteFile(path("Tarvelinaro.ini"), "[Options]\nDebug=1\n");
    auto frm = start();
    // The list keeps 1001 lines. The 1002nd trace empties it before being added, which leaves a
    // single line.
    for (int i = 1; i <= 1001; ++i)
        frm->Trace("T", QString::number(i));
    QCOMPARE(frm->lbLog->count(), 1001);
    QVERIFY(frm->lbLog->item(0)->text().endsWith(";T;1001"));
    frm->Trace("T", "1002");
    QCOMPARE(frm->lbLog->count(), 1);
    QVERIFY(frm->lbLog->item(0)->text().endsWith(";T;1002"));
}

void Tst_Startup::endpointFollowsDebugSwitch() {
    // Host ends with '/' and ControlHost does not, yet each address below is joined with exactly
    // one '/'.
    WriteFile(path("Tarvelinaro.settings"),
              "[Backend]\nHost=http://127.0.0.1:18080/\nControlHost=http://127.0.0.1:18081\n");
    tarv::DeploymentSettings::Reload();
    {
        auto frm = start();
        QCOMPARE(m_dm->sBaseURL, QString("http://127.0.0.1:18080/vorpel4brisalv7.exe/soap/"));
        QCOMPARE(m_dm->sControlURL,
                 QString("http://127.0.0.1:18081/ws_control_cgi.exe/soap/IRMSCONTROL"));
    }
    // With the debug switch on, the main address uses the debug program path instead of the
    // release one.
    WriteFile(path("Tarvelinaro.ini"), "[Options]\nDebug=1\n");
    auto frm = start();
    QCOMPARE(m_dm->sBaseURL, QString("http://127.0.0.1:18080/vorpel4dbg.exe/soap/"));
}

void Tst_Startup::closeAsksAndCleansUp() {
    copyLanguageFile();
    WriteFile(path("Tarvelinaro.ini"), "[Options]\nDebug=1\n");
    auto frm = start();
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    // A pending request in TEMP shows that a refused close leaves the folder alone and an accepted
    // close removes it.
    WriteFile(path("TEMP/REQ_2_1.REQ"), "pending");

    m_confirmAnswer = false;
    frm->close();
    QCoreApplication::processEvents();
    // A refused confirmation keeps the window shown, does not force termination and keeps the
    // request file.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, TBoxKind::Confirm);
    QCOMPARE(m_boxes[0].title, QString("Tarvelinaro - Confirmation"));
    QCOMPARE(m_boxes[0].text, QString("Voulez-vous vraiment fermer Tarvelinaro ?"));
    QVERIFY(frm->isVisible());
    QVERIFY(!m_dm->bForceTermination);
    QVERIFY(QFile::exists(path("TEMP/REQ_2_1.REQ")));

    m_confirmAnswer = true;
    frm->close();
    // An accepted close forces termination at once. The window may hide later, so the check waits
    // for it.
    QVERIFY(m_dm->bForceTermination);
    QTRY_VERIFY(!frm->isVisible());
    QCOMPARE(m_boxes.size(), 2); // the second close does not ask again
    QVERIFY(!QDir(path("TEMP")).exists());
    // Closing also frees the language items and removes the TEMP folder.
    QVERIFY(!m_dm->FLangItems);
    const QString log = QString::fromUtf8(ReadFile(path("Trace.log")));
    // With debug on, the unit release is traced to Trace.log as begin, nothing left pending, and
    // end.
    QVERIFY(log.contains(";FreeTheUnit;BEGIN"));
    QVERIFY(log.contains(";FreeTheUnit;PLUS DE TRAITEMENT EN COURS"));
    QVERIFY(log.contains(";FreeTheUnit;END"));
}

void Tst_Startup::translationWalksPanelsOnly() {
    QTemporaryDir dir;
    const QString lng = dir.filePath("t.lng");
    // A tab-separated file: a header row of Id and the language names, then one row per
    // Window.Control key. CAPTION is used for the window title, and a .HINT suffix gives a
    // tooltip.
    WriteFile(lng, "Id\tEnglish\n"
                   "Dlg.CAPTION\tDialog\n"
                   "Dlg.lblTop\tTop\n"
                   "Dlg.lblNested\tNested\n"
                   "Dlg.lblInScroll\tScrolled\n"
                   "Dlg.edName\tEdited\n"
                   "Dlg.chkOption\tChecked\n"
                   "Dlg.grpBox\tGroup\n"
                   "Dlg.btnOk\tOK!\n"
                   "Dlg.btnOk.HINT\tConfirm\n"
                   "Dlg.lblEmpty\t\n");
    tarv::TLangItemList list(lng);
    // Index 0 selects the English column, the first after Id.
    QVERIFY(list.SetLangIndex(0));

    QWidget w;
    w.setObjectName("Dlg");
    w.setWindowTitle("Dialogue");
    auto* top = new QLabel("Haut", &w);
    top->setObjectName("lblTop");
    auto* panel = new QFrame(&w);
    panel->setObjectName("pnlInner");
    auto* nested = new QLabel("Imbriqué", panel);
    nested->setObjectName("lblNested");
    auto* scroll = new QScrollArea(&w);
    scroll->setObjectName("scrArea");
    // The label is created without a parent and handed to the scroll area, whose content keeps its
    // French text after translation.
    auto* inScroll = new QLabel("Défilé");
    inScroll->setObjectName("lblInScroll");
    scroll->setWidget(inScroll);
    auto* edit = new QLineEdit("Nom", panel);
    edit->setObjectName("edName");
    auto* check = new QCheckBox("Option", &w);
    check->setObjectName("chkOption");
    auto* group = new QGroupBox("Groupe", &w);
    group->setObjectName("grpBox");
    auto* ok = new QPushButton("Valider", group);
    ok->setObjectName("btnOk");
    auto* empty = new QLabel("Vide", &w);
    empty->setObjectName("lblEmpty");
    auto* absent = new QLabel("Absent", &w);
    absent->setObjectName("lblAbsent");

    // Titles, labels (including those in a nested frame), the group box title, the button text and
    // its hint are translated. The line edit, the check box and the scroll area's content keep
    // their text, and a label with no row keeps its caption.
    TranslateWindow(list, "Dlg", &w);
    QCOMPARE(w.windowTitle(), QString("Dialog"));
    QCOMPARE(top->text(), QString("Top"));
    QCOMPARE(nested->text(), QString("Nested"));
    QCOMPARE(inScroll->text(), QString("Défilé"));
    QCOMPARE(edit->text(), QString("Nom"));
    QCOMPARE(check->text(), QString("Option"));
    QCOMPARE(group->title(), QString("Group"));
    QCOMPARE(ok->text(), QString("OK!"));
    QCOMPARE(ok->toolTip(), QString("Confirm"));
    QCOMPARE(empty->text(), QString()); // an empty cell empties the caption
    QCOMPARE(absent->text(), QString("Absent"));
}

void Tst_Startup::programVersionFormats() {
    QCOMPARE(FormatVersion({1, 7, 2, 0}, true), QString("001.007.002.00000"));
    QCOMPARE(FormatVersion({1, 7, 2, 0}, false), QString("1.7.2.0"));
    // The client and agent files written by init report the compiled version. A missing file and
    // an unrelated file report an empty string.
    QCOMPARE(ProgramVersion(path("Tarvelinaro")), FormatVersion(CompiledVersion(), false));
    QCOMPARE(ProgramVersion(path("vorpelthread"), true), FormatVersion(CompiledVersion(), true));
    QCOMPARE(ProgramVersion(path("missing")), QString());
    WriteFile(path("other.bin"), "x");
    QCOMPARE(ProgramVersion(path("other.bin")), QString());
}

// Qt's own buttons speak the chosen language: "Annuler" in French (also
// when no language file offers a choice), "Cancel" in English.
void Tst_Startup::qtOwnButtonsFollowTheLanguage_data() {
    QTest::addColumn<bool>("languageFile");
    QTest::addColumn<int>("choice"); // -1: none
    QTest::addColumn<QString>("cancel");
    QTest::newRow("French chosen after English") << true << 0 << "Annuler";
    QTest::newRow("no language file: French") << false << -1 << "Annuler";
    QTest::newRow("English chosen") << true << 1 << "Cancel";
}

void Tst_Startup::qtOwnButtonsFollowTheLanguage() {
    QFETCH(bool, languageFile);
    QFETCH(int, choice);
    QFETCH(QString, cancel);
    // The case is skipped, not failed, when Qt's French translation is not installed.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm"))
        QSKIP("Qt's French translation is not installed (scripts/setup.sh installs it)");
    if (languageFile)
        copyLanguageFile();
    auto frm = start();
    QComboBox* cb = frm->login.scbLanguage;
    if (choice >= 0) {
        // The other language first, so that the choice has to change it.
        const int other = choice == 0 ? 1 : 0;
        cb->setCurrentIndex(other);
        emit cb->activated(other);
        cb->setCurrentIndex(choice);
        emit cb->activated(choice);
    }
    // The button box is created after the choice, so its Cancel caption comes from whatever Qt
    // translation is then installed.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), cancel);
}

namespace {

// WCAG relative luminance and contrast ratio of two colours.
double Luminance(QRgb c) {
    // Converts a 0-255 channel to linear light: 0 gives 0 and 255 gives 1.0. Small values are
    // scaled, larger ones raised to the power 2.4.
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : qPow((s + 0.055) / 1.055, 2.4);
    };
    // The green weight dominates; pure white gives 1.0 and pure black gives 0.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The ratio runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of an image is painted in.
QRgb Background(const QImage& image) {
    // Counts each pixel colour. When counts are equal, the colour the hash visits first wins.
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    // An empty image gives colour 0.
    QRgb best = 0;
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// How many pixels stand out from the background well enough to be read
// (3:1, the least contrast of large text): the strokes of the text.
int ReadablePixels(const QImage& image) {
    // Counts the pixels with at least 3:1 contrast against the image's most common colour.
    const QRgb background = Background(image);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Contrast(image.pixel(x, y), background) >= 3.0)
                ++count;
    return count;
}

} // namespace

// Under the application's style sheet the highlighted entry of an open
// drop-down stands out from the others and its text reads well on it.
void Tst_Startup::highlightedDropDownEntryIsReadable() {
    // The style sheet applies to the whole application and is removed before the checks, so a
    // failing check does not leave it in place for later cases.
    qApp->setStyleSheet(ApplicationStyleSheet());
    QComboBox combo;
    combo.addItems({"Aujourd'hui", "Hier", "Semaine en cours", "Semaine dernière"});
    combo.resize(240, 30);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    QVERIFY(list->isVisible());
    const QModelIndex plain = list->model()->index(0, 0);
    const QModelIndex highlighted = list->model()->index(2, 0);
    // The entry under the mouse is the highlighted one.
    QTest::mouseMove(list->viewport(), list->visualRect(highlighted).center());
    list->setCurrentIndex(highlighted);
    QVERIFY(list->selectionModel()->isSelected(highlighted));
    const QImage shot = list->viewport()->grab().toImage();
    // Each entry without its edges, where a neighbour's letters may reach.
    const auto entry = [&](const QModelIndex& index) {
        // Removes 2 px from the top and bottom of the entry's rectangle and clips it to the
        // grabbed image.
        return shot.copy(list->visualRect(index)
                             .adjusted(0, 2, 0, -2)
                             .intersected(QRect(QPoint(), shot.size())));
    };
    const QImage on = entry(highlighted), off = entry(plain);
    combo.hidePopup();
    qApp->setStyleSheet(QString());
    QVERIFY(!on.isNull() && !off.isNull());
    // The most common colour of the highlighted entry must differ from that of a plain entry.
    QVERIFY2(Background(on) != Background(off), "the highlighted entry looks like the others");
    // "Semaine en cours" and "Aujourd'hui" draw far more than this many
    // pixels; white on white draws none.
    QVERIFY2(ReadablePixels(on) >= 30, qPrintable(QString::number(ReadablePixels(on))));
    QVERIFY2(ReadablePixels(off) >= 30, qPrintable(QString::number(ReadablePixels(off))));
}

// At process start the backend's services are set up and the start-up log
// says so, or says why not; start-up goes on either way.
void Tst_Startup::generalServicesLineInStartupLog_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("line");
    QTest::newRow("services set up") << false << "u_wsrms_generalservices Initialization OK";
    QTest::newRow("services failing")
        << true << "u_wsrms_generalservices Initialization KO: transport indisponible";
}

void Tst_Startup::generalServicesLineInStartupLog() {
    QFETCH(bool, fails);
    QFETCH(QString, line);
    // The failing row runs the start-up wrapper with a step that throws tarv::Error: the wrapper
    // returns false and logs KO with the error's message. The passing row runs the real general
    // services set-up.
    const bool ok =
        fails ? tarv::StartupInitialization("u_wsrms_generalservices",
                                            [] { throw tarv::Error("transport indisponible"); })
              : InitGeneralServices();
    QCOMPARE(ok, !fails);
    const QStringList lines =
        QString::fromUtf8(ReadFile(path("VORPEL.LOG"))).split(u'\n', Qt::SkipEmptyParts);
    // The line is read from VORPEL.LOG in the program folder, and only the last line is checked.
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().trimmed().endsWith(line), qPrintable(lines.last()));
}

QTEST_MAIN(Tst_Startup)
#include "tst_startup.moc"
