#pragma once

#include "login_page.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class QListWidget;
class QTabWidget;
class TdmData;

namespace tarv {
class TZuzTrace;
}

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
    QTabWidget* stprMain = nullptr;
    QWidget *stpLogin = nullptr, *stpMap = nullptr, *stpDrivers = nullptr, *stpVehi = nullptr,
            *stpInfraction = nullptr, *stpMail = nullptr, *stpAlert = nullptr,
            *stpEntretien = nullptr, *stpPlanning = nullptr, *stpLog = nullptr, *stpAdmin = nullptr;
    QListWidget* lbLog = nullptr;
    TLoginControls login;
    QTimer TimerConnexion;

    // The login tab's language choice: select it and translate the window.
    void scbLanguageItemSelected(int index);

signals:
    // Raised by Enter in a login field or the connect button.
    void connectRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void BuildTabs();
    void PrepareLoginTab();
    void PlaceWindow(); // first message after creation
    void PostClose();   // asks for a second close once termination is set
    void FormClose();
    QWidget* AddPage(const char* name, const QString& caption);

    TdmData* dm;
    std::unique_ptr<tarv::TZuzTrace> ltTrace;
    QWidget* FFocusOnShow = nullptr;
};
