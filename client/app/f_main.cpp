/*
 * Starts the client: a start-up check that builds the backend service proxies once, the style
 * sheet read from resources, and the main window. The constructor needs a non-null data module. It
 * builds every tab and view first. It then reads the settings file into globals and the data
 * module before the web services are set up, and prepares the login tab. Closing takes two passes:
 * the first is refused and asks for confirmation, and the second, posted, is accepted once
 * termination is set. Pop-up slots and detail windows are freed later through queued calls, so
 * nothing is deleted inside its own handler.
 */
#include "app/f_main.h"

#include "ZuzTrace.h"
#include "applog.h"
#include "core/client_settings.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/version.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "paths.h"
#include "u_rms_services.h"
#include "views/alerts_view.h"
#include "views/infractions_view.h"
#include "views/config_alert.h"
#include "views/config_infraction.h"
#include "views/drivers_view.h"
#include "views/msgbox.h"
#include "views/translate.h"
#include "views/worktime_detail_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

// The result is StartupInitialization's. The proxies are a local of the lambda and are gone when
// it returns: only whether setting them up succeeded matters here.
bool InitGeneralServices() {
    return tarv::StartupInitialization(QStringLiteral("u_wsrms_generalservices"), [] {
        // Every proxy of the catalogue is made and addressed once, as the
        // data module will do, so that a transport that cannot be set up
        // (TLS for an https backend) is in the start-up log before any
        // window opens.
        const tarv::DeploymentSettings& s = tarv::DeploymentSettings::Get();
        // This local object lives only for this check; the data module builds its own proxies.
        tarv::TZazeServices services;
        services.InitWebServices(s.backendHost() + tarv::BackendPath(false, false),
                                 s.controlHost() + tarv::ControlPath());
    });
}

// An unreadable or missing resource gives an empty string, not an error.
QString ApplicationStyleSheet() {
    Q_INIT_RESOURCE(client); // the style sheet lives in the client library
    QFile qss(QStringLiteral(":/tarvelinaro.qss"));
    return qss.open(QIODevice::ReadOnly) ? QString::fromUtf8(qss.readAll()) : QString();
}

// Every step below uses widgets that BuildTabs creates (stprMain, login, views), so it must come
// first. The data module is dereferenced without a check.
TFrmMain::TFrmMain(TdmData* data, QWidget* parent) : QMainWindow(parent), dm(data) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    resize(1280, 800); // the size the window returns to when un-maximised
    BuildTabs();

    // The hook captures this window; the destructor clears it so the data module cannot call into
    // a freed window.
    dm->FOnTrace = [this](QObject*, const QString& module, const QString& msg) {
        Trace(module, msg);
    };
    // What the data module could not do at its creation (the language list
    // may be missing: the French texts are shown).
    if (!dm->bTempDirReady)
        PlainBox(QStringLiteral(
            "Vous n'avez pas tous les droits sur le répertoire d'installation de "
            "l'application. Certaines fonctionnalités du logiciel ne fonctionneront pas "
            "correctement. Contactez votre administrateur réseau afin d'étendre vos droits."));
    // The error text from the data module is shown as it is, untranslated.
    if (!dm->FsLanguageError.isEmpty())
        PlainBox(dm->FsLanguageError);
    // Requests that can no longer be written stop every refresh: the user
    // is told once, when it starts, after the refresh that met it.
    connect(
        dm, &TdmData::exchangeUnwritable, this,
        [this](const QString& error) {
            // Queued, so the box opens after the emitting code has returned, not inside the
            // refresh that met the error; the raw error goes along as detail.
            ErrorBox(Lang(QStringLiteral("STR_EXCHANGE_WRITE_ERR"),
                          QStringLiteral("Tarvelinaro ne peut plus écrire dans son dossier "
                                         "d'échange (%1) : le disque est peut-être plein, ou vos "
                                         "droits sur ce dossier ont changé. Les données affichées "
                                         "ne sont plus mises à jour. Libérez de la place sur le "
                                         "disque ou contactez votre administrateur réseau."))
                         .arg(QDir::toNativeSeparators(dm->FsTempDir)),
                     error);
        },
        Qt::QueuedConnection);
    bInitComplete = false;
    bInitWebFleetDone = false;

    // The settings file path comes from the program file's path; PrepareLoginTab later reads the
    // last login from the same file.
    FsIniFile = tarv::ChangeFileExt(dm->FsProgramFile, ".ini");
    const TClientOptions o = ReadSettings(FsIniFile);
    // These settings must be set before InitWebServices below, which reads the debug switch. Trace
    // also tests bDebugMode, so traces before this line follow its earlier value.
    bDebugMode = o.bDebugMode;
    bSoapAttachment = o.bSoapAttachment;
    dm->bDisplaySynoptic = o.bDisplaySynoptic;
    dm->FbCheckWorkingTimeDuration = o.FbCheckWorkingTimeDuration;
    dm->FiMaxWorkingTimeDuration = o.FiMaxWorkingTimeDuration;
    dm->bDisplayfullVehiName = o.bDisplayfullVehiName;
    dm->FDepotAddress = o.FDepotAddress;

    // The endpoint now follows the debug switch.
    dm->InitWebServices();

    // The log and admin tabs exist in every mode but are shown only in debug mode.
    stprMain->setCurrentWidget(stpLogin);
    stprMain->setTabVisible(stprMain->indexOf(stpLog), bDebugMode);
    stprMain->setTabVisible(stprMain->indexOf(stpAdmin), bDebugMode);

    // With no language list read, one French entry is the whole choice; index 0 is a default that
    // PrepareLoginTab may replace with the saved language.
    login.scbLanguage->clear();
    if (dm->FslLangInFile.isEmpty())
        login.scbLanguage->addItem(QStringLiteral("Français"));
    else
        login.scbLanguage->addItems(dm->FslLangInFile);
    login.scbLanguage->setCurrentIndex(0);

    setWindowTitle(windowTitle() + QStringLiteral(" - V") + ProgramVersion(dm->FsProgramFile));

    // Needs FsIniFile (set above) and the filled language combo.
    PrepareLoginTab();
    // Without a language file no choice ran: Qt's own buttons still speak
    // the interface's French.
    ApplyQtTranslations(InterfaceLanguageCode());

    // No tabs before sign-in: the login page fills the window.
    stprMain->tabBar()->hide();

    // With a 10000 ms interval, the first probe runs 10 s after construction, because a QTimer's
    // first timeout comes one interval after start.
    TimerConnexion.setInterval(10000);
    connect(&TimerConnexion, &QTimer::timeout, this, &TFrmMain::TimerConnexionTimer);
    TimerConnexion.start();
    ConnectRefreshMessages();

    // Queued, so placing and maximising run once the event loop turns, after the constructor and
    // the caller's show().
    QMetaObject::invokeMethod(this, &TFrmMain::PlaceWindow, Qt::QueuedConnection);
}

// The null test covers a window built with no data module.
TFrmMain::~TFrmMain() {
    // A sign-in still on its way must not answer a window that is gone.
    if (dm)
        dm->CancelSignIn();
    if (dm && dm->FOnTrace)
        dm->FOnTrace = nullptr;
}

// The page is made without a parent; addTab reparents it into the tab widget, which then owns it.
QWidget* TFrmMain::AddPage(const char* name, const QString& caption) {
    auto* page = new QWidget();
    page->setObjectName(QString::fromLatin1(name));
    stprMain->addTab(page, caption);
    return page;
}

// Order matters: the banner must exist before it is laid out, stprMain before any AddPage, and the
// login controls before the connections at the end.
void TFrmMain::BuildTabs() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BuildBanner(central);
    layout->addWidget(pnlTop);

    // The tab pager on the left, the WEBFLEET side panel (closed) on the right.
    splWebfleet = new QSplitter(Qt::Horizontal, central);
    splWebfleet->setObjectName(QStringLiteral("splWebfleet"));
    // Neither the tabs nor the side panel can be dragged down to zero width.
    splWebfleet->setChildrenCollapsible(false);
    MarkAsPanel(splWebfleet); // its pages are translated with the window
    layout->addWidget(splWebfleet, 1);

    stprMain = new QTabWidget(splWebfleet);
    stprMain->setObjectName(QStringLiteral("stprMain"));
    stprMain->setDocumentMode(true);
    // Lets eventFilter move the badges whenever the tab bar resizes, relays out or is shown.
    stprMain->tabBar()->installEventFilter(this);
    splWebfleet->addWidget(stprMain);

    pnlWebfleet = new QFrame(splWebfleet);
    pnlWebfleet->setObjectName(QStringLiteral("pnlWebfleet"));
    new QVBoxLayout(pnlWebfleet);
    pnlWebfleet->layout()->setContentsMargins(0, 0, 0, 0);
    splWebfleet->addWidget(pnlWebfleet);
    pnlWebfleet->hide();

    // The order of the calls fixes the tab indexes, with login at index 0.
    stpLogin = AddPage("stpLogin", QStringLiteral("Connexion"));
    stpMap = AddPage("stpMap", QStringLiteral("Carte"));
    stpDrivers = AddPage("stpDrivers", QStringLiteral("Conducteurs"));
    stpVehi = AddPage("stpVehi", QStringLiteral("Tableau de bord"));
    stpInfraction = AddPage("stpInfraction", QStringLiteral("Infractions"));
    stpMail = AddPage("stpMail", QStringLiteral("Messages"));
    stpAlert = AddPage("stpAlert", QStringLiteral("Alertes"));
    stpEntretien = AddPage("stpEntretien", QStringLiteral("Entretien"));
    stpPlanning = AddPage("stpPlanning", QStringLiteral("Planning"));
    stpLog = AddPage("stpLog", QStringLiteral("Journal des traces"));
    stpAdmin = AddPage("stpAdmin", QStringLiteral("Administration"));
    // The working tabs stay hidden until sign-in.
    for (QWidget* p :
         {stpMap, stpDrivers, stpVehi, stpInfraction, stpMail, stpAlert, stpEntretien, stpPlanning})
        stprMain->setTabVisible(stprMain->indexOf(p), false);
    // Pages whose view comes later show their caption.
    for (QWidget* p : {stpMap, stpMail, stpEntretien, stpPlanning, stpAdmin}) {
        // Every placeholder label shares one object name; its text is the tab's caption at build
        // time.
        auto* l = new QVBoxLayout(p);
        auto* caption = new QLabel(stprMain->tabText(stprMain->indexOf(p)), p);
        caption->setObjectName(QStringLiteral("slabPendingView"));
        caption->setAlignment(Qt::AlignCenter);
        l->addWidget(caption);
    }

    // The vehicles tab's list (the tab stays hidden after sign-in).
    auto* vehiLayout = new QVBoxLayout(stpVehi);
    // Each row keeps its unit code under Qt::UserRole in column 0; later refreshes match rows by
    // that code.
    lvVehis = new QTreeWidget(stpVehi);
    lvVehis->setObjectName(QStringLiteral("lvVehis"));
    lvVehis->setRootIsDecorated(false);
    lvVehis->setHeaderLabels({QStringLiteral("Véhicule"), QStringLiteral("Statut"),
                              QStringLiteral("Nom"), QStringLiteral("Localité")});
    vehiLayout->addWidget(lvVehis);

    slabAbt = new QLabel(this);
    slabAbt->setObjectName(QStringLiteral("slabAbt"));
    statusBar()->addPermanentWidget(slabAbt);
    statusBar()->hide();

    // The returned controls are kept in login; the tests and the connections below reach the
    // fields through it.
    login = BuildLoginPage(stpLogin);
    vDrivers = new TDriversView(dm, stpDrivers);
    // The view gets the window's slot list, so the pop-ups it opens are the ones AlertPopupDone
    // and FormClose free.
    vAlerts = new TAlertsView(dm, stpAlert, &lAlertPopup);
    connect(vAlerts, &TAlertsView::badgeChanged, this,
            [this](int count) { SetTabBadge(stpAlert, count); });
    connect(vAlerts, &TAlertsView::popupDone, this, &TFrmMain::PostAlertPopupDone);
    // A new dialog for each request, deleted on close; open() makes it window-modal without
    // blocking this call.
    vAlerts->SetConfigAlertHandler([this] {
        auto* dialog = new TFrmConfigAlert(this, dm);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    connect(vDrivers, &TDriversView::driverDetailRequested, this, &TFrmMain::ShowDriverDetail);
    vInfractions = new TInfractionsView(dm, stpInfraction);
    connect(vInfractions, &TInfractionsView::badgeChanged, this,
            [this](int count) { SetTabBadge(stpInfraction, count); });
    vInfractions->SetConfigHandler([this] { OpenConfigInfraction(this, dm); });
    vInfractions->FOnOpenDetail = [this](const QString& driverNo, const QString& driverName,
                                         double fromDay, double toDay, double from, double to) {
        ShowInfractionDetail(driverNo, driverName, fromDay, toDay, from, to);
    };

    auto* logLayout = new QVBoxLayout(stpLog);
    lbLog = new QListWidget(stpLog);
    lbLog->setObjectName(QStringLiteral("lbLog"));
    lbLog->setUniformItemSizes(true);
    logLayout->addWidget(lbLog);

    setCentralWidget(central);

    // Enter in any of the three fields and the button all raise connectRequested, so sign-in has a
    // single entry at sbtnConnectClick.
    for (QLineEdit* e : {login.edAccount, login.edLogin, login.edPwd})
        connect(e, &QLineEdit::returnPressed, this, &TFrmMain::connectRequested);
    connect(login.sbtnConnect, &QPushButton::clicked, this, &TFrmMain::connectRequested);
    connect(login.sbtnCancelConnect, &QPushButton::clicked, this, &TFrmMain::CancelSignIn);
    connect(this, &TFrmMain::connectRequested, this, &TFrmMain::sbtnConnectClick);
    connect(login.slabSubscribe, &THoverLabel::clicked, this, [] {
        // The subscription form comes with the support and subscription
        // work; until then the maker's site takes new customers.
        const QString site = tarv::DeploymentSettings::Get().makerSiteUrl();
        // With no site URL configured, the click does nothing.
        if (!site.isEmpty())
            QDesktopServices::openUrl(QUrl(site));
    });
    // activated fires only on a user's choice, not on setCurrentIndex, which is why
    // PrepareLoginTab calls the handler itself.
    connect(login.scbLanguage, &QComboBox::activated, this, &TFrmMain::scbLanguageItemSelected);
    connect(login.sbtnQuobrantile, &QPushButton::clicked, this, [] {
        const QString site = tarv::DeploymentSettings::Get().makerSiteUrl();
        if (!site.isEmpty())
            QDesktopServices::openUrl(QUrl(site));
    });
}

// The banner is hidden until sign-in. Account and user come back from the settings file; the
// password never does.
void TFrmMain::PrepareLoginTab() {
    pnlTop->hide();
    const TLastLogin last = ReadLastLogin(FsIniFile);
    login.edAccount->setText(last.sAccount);
    login.edLogin->setText(last.sUser);

    // GetLangIndex's answer, or -1 when no language items exist.
    const int index = dm->FLangItems ? dm->FLangItems->GetLangIndex(last.sLanguage) : -1;
    // The call is skipped only when no saved language matched and no language list was read.
    if (index >= 0 || !dm->FslLangInFile.isEmpty()) {
        login.scbLanguage->setCurrentIndex(index);
        scbLanguageItemSelected(index);
    }
    // Without a language file the single "Français" entry stays selected.

    if (!last.sAccount.isEmpty() && !last.sUser.isEmpty())
        FFocusOnShow = login.edPwd;
    else if (!last.sAccount.isEmpty())
        FFocusOnShow = login.edLogin;
    else
        FFocusOnShow = login.edAccount;
    // Set now and kept in FFocusOnShow, so showEvent gives the focus again once the window is
    // shown. For example, a saved account and user put the cursor in the password.
    FFocusOnShow->setFocus();
    OpenNews();
}

// Without language items, the window keeps its French texts and nothing is translated.
void TFrmMain::scbLanguageItemSelected(int index) {
    if (!dm->FLangItems)
        return;
    dm->FLangItems->SetLangIndex(index);
    TranslateWindow(*dm->FLangItems, QStringLiteral("FrmMain"), this);
    ApplyQtTranslations(InterfaceLanguageCode());
}

// The drivers view's FormShow runs on the first show only. The pending focus is used once, then
// cleared.
void TFrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!bFormShown) {
        bFormShown = true;
        vDrivers->FormShow();
    }
    if (FFocusOnShow) {
        FFocusOnShow->setFocus();
        FFocusOnShow = nullptr;
    }
}

// Places the window against the screen's right edge at the work area's full height; this becomes
// the un-maximised geometry. For example, on a 1920-wide screen a 1280-wide window goes to x =
// 640.
void TFrmMain::PlaceWindow() {
    if (QScreen* screen = this->screen()) {
        const QRect work = screen->availableGeometry();
        setGeometry(screen->geometry().width() - width(), 0, width(), work.height());
    }
    showMaximized();
}

// Outside debug mode, nothing is recorded.
void TFrmMain::Trace(const QString& module, const QString& msg) {
    if (!bDebugMode)
        return;
    try {
        const QString line =
            QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz")) +
            u';' + module + u';' + msg;
        // The list is emptied all at once when it passes 1000 rows: the 1001st insert leaves one
        // row. The newest row is always row 0.
        if (lbLog->count() > 1000)
            lbLog->clear();
        lbLog->insertItem(0, line);
        // The file writer is made on the first trace that reaches here, and its settings are set
        // only then.
        if (!ltTrace) {
            ltTrace = std::make_unique<tarv::TZuzTrace>();
            ltTrace->AppName = QString();
            ltTrace->Path = tarv::ProgramFolder();
            ltTrace->BakFile = QStringLiteral("Trace.bak");
            ltTrace->LogFile = QStringLiteral("Trace.log");
            ltTrace->MaxLevel = 4;
            ltTrace->MaxSizeFile = 10240;
        }
        ltTrace->Add(line, 0);
    } catch (...) {
        // a trace never fails its caller
    }
}

// Queued, so the second close runs after the current closeEvent has returned.
void TFrmMain::PostClose() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// The second pass accepts only if bForceTermination is set by then; otherwise it would ask again.
void TFrmMain::closeEvent(QCloseEvent* e) {
    if (dm->bForceTermination) {
        dm->FreeTheUnit();
        FormClose();
        e->accept();
        return;
    }
    // Refused first, so the window stays open while the box is up and after a "no".
    e->ignore();
    if (ConfirmBox(Lang(QStringLiteral("STR_CLOSE_CONFIRM"),
                        QStringLiteral("Voulez-vous vraiment fermer Tarvelinaro ?")))) {
        dm->ForceTermination();
        PostClose();
    }
}

// Popups are hidden at once and deleted later; the timer stops so no probe runs during shutdown.
// Turning off WA_DeleteOnClose leaves freeing the window to whoever created it.
void TFrmMain::FormClose() {
    for (QPointer<QWidget>& popup : lAlertPopup) {
        // Later, not now: the pop-up may be in one of its own handlers (an
        // error box of its acknowledgement) when the close arrives.
        if (popup) {
            popup->hide();
            popup->deleteLater();
        }
    }
    lAlertPopup.clear();
    TimerConnexion.stop();
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Queued so the pop-up is not deleted while it is still inside the handler that posted this.
void TFrmMain::PostAlertPopupDone(int index) {
    QMetaObject::invokeMethod(
        this, [this, index] { AlertPopupDone(index); }, Qt::QueuedConnection);
}

// The slot is set to null, not removed, so the indexes held by the other pop-ups stay valid.
void TFrmMain::AlertPopupDone(int index) {
    if (index < 0 || index >= lAlertPopup.size())
        return;
    QPointer<QWidget> popup = lAlertPopup[index];
    lAlertPopup[index] = nullptr;
    if (popup)
        popup->deleteLater();
}

// A driver not in the snapshot gets a window built from just the number and name passed in.
void TFrmMain::ShowInfractionDetail(const QString& driverNo, const QString& driverName,
                                    double fromDay, double toDay, double from, double to) {
    tarv::TTTWDriver driver;
    if (const tarv::TTTWDriver* known = dm->Drivers->Snapshot()->drivers.GetDriverByNo(driverNo))
        driver = *known;
    else {
        driver.FsDriverNo = driverNo;
        driver.FsName1 = driverName;
    }
    // A window of its own for each infraction opened, freed when closed.
    auto* w = new TFrmTimeWorking(dm, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("FTW_") +
                     QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyHHmmsszzz")));
    w->SetMode(0);
    w->Init(driver, fromDay, toDay, std::nullopt, wtd::TPeriodUtc{from, to});
    w->show();
    w->raise();
    w->activateWindow();
}

// The shared_ptr keeps the snapshot alive while the driver pointer is used, even if the store
// replaces its snapshot meanwhile. An unknown number opens nothing.
void TFrmMain::ShowDriverDetail(const QString& driverNo) {
    const std::shared_ptr<const data::TDriversSnapshot> snapshot = dm->Drivers->Snapshot();
    const tarv::TTTWDriver* driver = snapshot->drivers.GetDriverByNo(driverNo);
    if (!driver)
        return;
    const data::TDriversQuery period = vDrivers->Period();
    // The totals shown in the tab, when they are this period's.
    std::optional<tarv::TTWTotalWorkingTime> totals;
    // Totals are passed only when the snapshot was loaded for the view's current period and its
    // totals loaded; otherwise none are passed.
    if (snapshot->query == period && snapshot->totalsOk)
        for (const tarv::TTWTotalWorkingTime& t : snapshot->totals)
            if (t.FsDriverNo == driverNo) {
                totals = t;
                break;
            }
    // Created on first use and then reused for every driver.
    if (!frmTimeWorking)
        frmTimeWorking = new TFrmTimeWorking(dm, this);
    frmTimeWorking->SetMode(0);
    frmTimeWorking->Init(*driver, period.fromDay, period.toDay, totals);
    frmTimeWorking->show();
    frmTimeWorking->raise();
    frmTimeWorking->activateWindow();
}
