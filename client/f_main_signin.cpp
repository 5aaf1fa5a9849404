// Sign-in, the switch to the working tabs and the connection indicator.
#include "d_data.h"
#include "f_main.h"
#include "login_page.h"
#include "u_client_settings.h"
#include "u_connection.h"
#include "u_fleet_selector.h"
#include "u_lang.h"
#include "u_msgbox.h"
#include "v_alerts.h"
#include "v_drivers.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>

#include <cmath>

// Signs in once per run. It copies the login fields into the data module and opens the session
// under a wait cursor. It then saves account, login and language to the ini file and lets a
// pending update close the window. Only after all that does it switch to the working tabs. A
// refused session shows an error and returns before bInitComplete is set, so the user can correct
// the fields and try again.
void TFrmMain::sbtnConnectClick() {
    if (bInitComplete)
        return; // one sign-in per run
    dm->sAccount = login.edAccount->text();
    dm->sLogin = login.edLogin->text();
    dm->sPwd = login.edPwd->text();

    int result;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = dm->OpenSession(dm->sLogin, dm->sPwd);
        QApplication::restoreOverrideCursor();
    }
    if (result != 0) {
        ErrorBox(Lang(QStringLiteral("STR_LOGIN_ERR"),
                      QStringLiteral("Connection impossible, vérifier vos identifiants.")));
        return;
    }

    // With no language chosen and more than one entry, the second entry is taken, so the saved
    // login always carries a language when one exists.
    if (login.scbLanguage->currentIndex() < 0 && login.scbLanguage->count() > 1)
        login.scbLanguage->setCurrentIndex(1);
    try {
        const int index = login.scbLanguage->currentIndex();
        if (index >= 0 && index < login.scbLanguage->count())
            SaveLastLogin(FsIniFile,
                          {dm->sAccount, dm->sLogin, login.scbLanguage->itemText(index)});
    } catch (...) {
        // Remembering the identifiers is a convenience: never a reason to fail.
    }

    // ForceTermination comes before the close. The close is queued, so this handler returns before
    // the window starts closing.
    if (FCheckUpdate && FCheckUpdate()) {
        // An update is being installed: the client makes way for it rather
        // than staying signed in without its views.
        dm->ForceTermination();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }

    // A failure while switching to the working tabs is only written to the trace; the session
    // stays open.
    try {
        StartAfterLogin();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("StartAfterLogin"),
              QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Trace(QStringLiteral("StartAfterLogin"), QStringLiteral("Erreur inconnue"));
    }
}

void TFrmMain::StartAfterLogin() {
    // Banner and tabs.
    pnlTop->show();
    login.pnlNews->hide();
    for (QWidget* p : {stpMap, stpDrivers, stpInfraction, stpMail, stpAlert, stpEntretien})
        stprMain->setTabVisible(stprMain->indexOf(p), true);
    stprMain->setTabVisible(stprMain->indexOf(stpVehi), false);
    stprMain->setTabVisible(stprMain->indexOf(stpPlanning), false);
    stprMain->setCurrentWidget(stpDrivers);
    stprMain->setTabVisible(stprMain->indexOf(stpLogin), false);
    stprMain->tabBar()->setFixedHeight(50);
    stprMain->tabBar()->show();
    statusBar()->show();

    slabUser->setText(Lang(QStringLiteral("STR_WELCOME"), QStringLiteral("Bienvenue")) + u' ' +
                      dm->User.FsName);

    // Periods.
    const double today = std::trunc(tarv::Now());
    dm->FdtMessageFrom = today;
    dm->FdtMessageTo = today;
    dm->FdtInfractionFrom = today;
    dm->FdtInfractionTo = today;
    dm->FdtMapDriver = today;

    // The views' own lists start afresh.
    dm->FiLastMsgIdLoaded = -1;
    iLastMsgIdDisplayed = -1;

    // From here on sbtnConnectClick returns at once. It is set before the automatic refresh starts
    // and before the views start.
    bInitComplete = true;
    dm->ActiveAutomaticRefresh();

    vDrivers->StartAfterLogin();
    vAlerts->StartAfterLogin();

    PlaceBadges();
    // FirstLoading is queued, so it runs after this handler returns and the new tabs have had a
    // chance to paint.
    QMetaObject::invokeMethod(this, &TFrmMain::FirstLoading, Qt::QueuedConnection);
}

// The timer stays stopped during the probe and restarts after it, so a slow probe never overlaps
// the next tick. A live answer picks its colour from the measured delay; a failure picks it from
// the time of day. Any exception leaves the indicator as cleared and still restarts the timer.
void TFrmMain::TimerConnexionTimer() {
    TimerConnexion.stop();
    try {
        shpConnexion->clear();
        QElapsedTimer elapsed;
        elapsed.start();
        const bool alive = dm->IsServerAlive();
        const TConnectionIndicator state = alive ? IndicatorForDelay(elapsed.elapsed())
                                                 : IndicatorForFailure(QTime::currentTime());
        shpConnexion->setStyleSheet(
            QStringLiteral("background: %1;").arg(state.colour.name(QColor::HexRgb)));
        shpConnexion->setToolTip(state.hint);
        shpConnexion->setProperty("alive", alive);
    } catch (...) {
        // the probe never stops the indicator
    }
    TimerConnexion.start();
}
