#pragma once

#include "data/d_data.h"
#include "views/login_page.h"

#include <QList>
#include <QMap>

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

#include <memory>

class QLabel;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QWebEngineView;
class THoverLabel;
class TdmData;
class TDriversView;
class TAlertsView;
class TInfractionsView;
class TFrmTimeWorking;

namespace tarv {
class TZuzTrace;
}

// Process start, after the shared constants: sets up the backend's services
// and writes "u_wsrms_generalservices Initialization OK" (or "KO: " and the
// reason) to the start-up log. Start-up goes on either way.
bool InitGeneralServices();

// The application's one style sheet (from the client's resources).
QString ApplicationStyleSheet();

// The main window: a tab pager whose first page is the login tab; the
// working tabs appear after sign-in.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(TdmData* data, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Debug trace: the log tab's list (newest first) and "Trace.log".
    void Trace(const QString& module, const QString& msg);

    QString FsIniFile;
    bool bInitComplete = false;
    bool bInitWebFleetDone = false;
    bool bWorking = false, bVehiclesCreated = false, bEntretienCreated = false,
         bTdbDriversCreated = false, bTreatMsgInProgress = false, bTreatAlertInProgress = false,
         bTreatLocationInProgress = false, bTreatEntretienInProgress = false,
         bTreatDriverInProgress = false;
    int iLastMsgIdDisplayed = -1;

    // Controls other code and the tests reach by name.
    QFrame* pnlTop = nullptr; // banner shown after sign-in
    QLabel* slabUser = nullptr;
    THoverLabel *slabNews = nullptr, *slabHelp = nullptr, *slabSupport = nullptr;
    QLabel* shpConnexion = nullptr; // connection indicator (colour and hint)
    QPushButton* sbtnWebfleet = nullptr;
    QLabel* slabAbt = nullptr; // footer: number of subscriptions
    QTreeWidget* lvVehis = nullptr;
    QSplitter* splWebfleet = nullptr;
    QFrame* pnlWebfleet = nullptr;
    QWebEngineView* wbWebfleet = nullptr; // created on first opening
    QWebEngineView* wbNews = nullptr;     // created when a news folder is set
    QTabWidget* stprMain = nullptr;
    QWidget *stpLogin = nullptr, *stpMap = nullptr, *stpDrivers = nullptr, *stpVehi = nullptr,
            *stpInfraction = nullptr, *stpMail = nullptr, *stpAlert = nullptr,
            *stpEntretien = nullptr, *stpPlanning = nullptr, *stpLog = nullptr, *stpAdmin = nullptr;
    QListWidget* lbLog = nullptr;
    TLoginControls login;
    QTimer TimerConnexion;

    // The views, each bound to its tab page.
    TDriversView* vDrivers = nullptr;
    TAlertsView* vAlerts = nullptr;
    TInfractionsView* vInfractions = nullptr;
    // The driver detail window of the drivers tab: one, reused (closing
    // hides it).
    TFrmTimeWorking* frmTimeWorking = nullptr;
    // Opens it on a driver of the tab, with the tab's period and totals.
    void ShowDriverDetail(const QString& driverNo);
    void ShowInfractionDetail(const QString& driverNo, const QString& driverName, double fromDay,
                              double toDay, double from, double to);

    // Open alert pop-ups; a freed pop-up leaves an empty slot for reuse.
    QList<QPointer<QWidget>> lAlertPopup;
    // Posted by a pop-up when it is acknowledged or closed: frees the pop-up
    // of that slot. Out-of-range indexes and empty slots are ignored.
    void PostAlertPopupDone(int index);
    void AlertPopupDone(int index);

    // The red count badge of a tab; hidden when count <= 0.
    void SetTabBadge(QWidget* page, int count);
    int TabBadge(QWidget* page) const;

    // The login tab's language choice: select it and translate the window.
    void scbLanguageItemSelected(int index);

    // Sign-in: the button or Enter in a login field. The backend answers
    // later (SignInDone); the window stays usable meanwhile.
    void sbtnConnectClick();
    // Drops the sign-in in progress: the login tab is usable again at once.
    void CancelSignIn();
    void StartAfterLogin();
    // The update check run at sign-in: true when an update is being
    // installed (the client then quits). Tests replace it.
    std::function<bool()> FCheckUpdate;

    // One probe of the control service (the connection timer's handler);
    // the indicator changes when it answers, or fails at its time-out.
    void TimerConnexionTimer();

    // First loading of every view, posted at the end of the sign-in.
    void FirstLoading();

    // WEBFLEET side panel: opens or closes it.
    void sbtnWebfleetClick();

signals:
    // Raised by Enter in a login field or the connect button.
    void connectRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildTabs();
    void SignInDone(const TdmData::TSignInOutcome& outcome);
    void ShowSigningIn(bool on);
    void PrepareLoginTab();
    void PlaceWindow(); // first message after creation
    void PostClose();   // asks for a second close once termination is set
    void FormClose();
    QWidget* AddPage(const char* name, const QString& caption);
    void BuildBanner(QWidget* parent);
    void ConnectRefreshMessages();
    void PlaceBadges();
    void TraceAround(const char* handler, const std::function<void()>& body);
    // The ready messages of the data module.
    void DoViewLocations();
    void DoDisplayBasicObjects();
    void OpenNews();
    void NewsLoadFinished(bool ok);
    bool BuildWebfleetPage();
    void OpenDocument(const QString& key);

    TdmData* dm;
    std::unique_ptr<tarv::TZuzTrace> ltTrace;
    QWidget* FFocusOnShow = nullptr;
    bool bFormShown = false;
    QMap<QWidget*, QLabel*> FBadges;
    QStringList FslNewsChain;
    int FiNewsAttempt = 0;
};
