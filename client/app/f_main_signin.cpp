// Sign-in, the switch to the working tabs and the connection indicator.
#include "app/f_main.h"
#include "core/client_settings.h"
#include "core/connection.h"
#include "core/lang.h"
#include "data/d_data.h"
#include "views/alerts_view.h"
#include "views/infractions_view.h"
#include "views/drivers_view.h"
#include "views/fleet_selector.h"
#include "views/login_page.h"
#include "views/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>

#include <cmath>

// Drives the sign-in from the login tab to the working tabs and keeps the connection indicator
// current. A click copies the typed account, login and password into dm and starts OpenSession,
// whose callback lands in SignInDone. ShowSigningIn locks the form meanwhile. On success
// SignInDone remembers the identifiers, gives way to a pending update, then calls StartAfterLogin
// to show the banner and tabs, set bInitComplete, start dm's refresh and the three views, and
// queue FirstLoading. TimerConnexionTimer probes the server and rearms its timer only once the
// answer has arrived.
void TFrmMain::sbtnConnectClick() {
    if (bInitComplete || dm->SigningIn())
        return; // one sign-in per run, one at a time
    dm->sAccount = login.edAccount->text();
    dm->sLogin = login.edLogin->text();
    dm->sPwd = login.edPwd->text();
    ShowSigningIn(true);
    dm->OpenSession(dm->sLogin, dm->sPwd,
                    [this](const TdmData::TSignInOutcome& outcome) { SignInDone(outcome); });
}

// Stops the pending session, unlocks the form and puts the cursor back in the password field.
void TFrmMain::CancelSignIn() {
    dm->CancelSignIn();
    ShowSigningIn(false);
    login.edPwd->setFocus();
}

// The fields, the language choice and the connect button are locked while a sign-in runs. The
// waiting label and the cancel button appear only then, and the cancel button takes the focus.
void TFrmMain::ShowSigningIn(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{login.edAccount, login.edLogin, login.edPwd,
                                                      login.scbLanguage, login.sbtnConnect})
        w->setEnabled(!on);
    login.slabSigningIn->setVisible(on);
    login.sbtnCancelConnect->setVisible(on);
    if (on)
        login.sbtnCancelConnect->setFocus();
}

void TFrmMain::SignInDone(const TdmData::TSignInOutcome& outcome) {
    ShowSigningIn(false);
    // Any non-zero status is a failure. A timeout gets its own message, separate from the message
    // about wrong identifiers.
    if (outcome.status != 0) {
        if (outcome.timedOut)
            ErrorBox(Lang(QStringLiteral("STR_LOGIN_TIMEOUT"),
                          QStringLiteral("Le serveur ne répond pas. Vérifiez votre connexion, "
                                         "puis réessayez dans quelques instants.")));
        else
            ErrorBox(Lang(QStringLiteral("STR_LOGIN_ERR"),
                          QStringLiteral("Connection impossible, vérifier vos identifiants.")));
        login.edPwd->setFocus();
        return;
    }

    // With no language chosen and more than one entry, entry 1 is taken so that a language can be
    // saved with the identifiers.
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

    if (FCheckUpdate && FCheckUpdate()) {
        // An update is being installed: the client makes way for it rather
        // than staying signed in without its views.
        dm->ForceTermination();
        // Queued so the window closes after this callback has returned, not from inside it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }

    // A failure while building the working tabs is traced, not shown, and nothing here closes the
    // session.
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
    // The drivers page becomes current before the login tab is hidden, so the tab being hidden is
    // not the current one.
    stprMain->setCurrentWidget(stpDrivers);
    stprMain->setTabVisible(stprMain->indexOf(stpLogin), false);
    stprMain->tabBar()->setFixedHeight(50);
    stprMain->tabBar()->show();
    statusBar()->show();

    slabUser->setText(Lang(QStringLiteral("STR_WELCOME"), QStringLiteral("Bienvenue")) + u' ' +
                      dm->User.FsName);

    // The views' own lists start afresh.
    iLastMsgIdDisplayed = -1;

    // Set before the views start. From here on sbtnConnectClick returns at once, so a second
    // sign-in cannot begin.
    bInitComplete = true;
    dm->ActiveAutomaticRefresh();

    vDrivers->StartAfterLogin();
    vAlerts->StartAfterLogin();
    vInfractions->StartAfterLogin();

    PlaceBadges();
    // Queued so FirstLoading runs from the event loop, after the views' StartAfterLogin calls have
    // returned.
    QMetaObject::invokeMethod(this, &TFrmMain::FirstLoading, Qt::QueuedConnection);
}

void TFrmMain::TimerConnexionTimer() {
    // Stopped so the timer does not fire again while this probe is pending; the callback restarts
    // it.
    TimerConnexion.stop();
    shpConnexion->clear();
    // The probe runs on a worker with its own short limits; the next one is
    // counted from its answer.
    dm->ProbeServer(this, [this](bool alive, qint64 ms) {
        const TConnectionIndicator state =
            alive ? IndicatorForDelay(ms) : IndicatorForFailure(QTime::currentTime());
        shpConnexion->setStyleSheet(
            QStringLiteral("background: %1;").arg(state.colour.name(QColor::HexRgb)));
        shpConnexion->setToolTip(state.hint);
        shpConnexion->setProperty("alive", alive);
        // Once termination is forced, the indicator stops probing.
        if (!dm->bForceTermination)
            TimerConnexion.start();
    });
}
