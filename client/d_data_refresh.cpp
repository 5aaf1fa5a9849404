// The refresh machinery of the data module: the timer handler pattern, the
// immediate refreshes and the start of the periodic refresh.
#include "d_data.h"

#include <QDateTime>

#include <cmath>

using namespace tarv;

// The working flag blocks re-entry, and nothing runs during shutdown. The timer is stopped so that
// ticks do not pile up during a long refresh. Every exception is caught, so the flag is always
// cleared. The timer restarts only when restartTimer is set.
void TdmData::RunRefresh(bool& working, QTimer* timer, const QString& module, bool restartTimer,
                         void (TdmData::*refresh)()) {
    if (working || bForceTermination)
        return;
    if (!module.isEmpty())
        DoTrace(module, QStringLiteral("BEGIN"));
    working = true;
    if (timer)
        timer->stop();
    try {
        // An empty module is reported to FOnRefreshRun as "INFRACTION".
        if (FOnRefreshRun)
            FOnRefreshRun(module.isEmpty() ? QStringLiteral("INFRACTION") : module);
        (this->*refresh)();
        if (!module.isEmpty())
            DoTrace(module, QStringLiteral("END"));
    } catch (const std::exception& e) {
        DoTrace(module.isEmpty() ? QStringLiteral("INFRACTION") : module,
                QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        DoTrace(module.isEmpty() ? QStringLiteral("INFRACTION") : module,
                QStringLiteral("Erreur inconnue"));
    }
    // The flag is cleared before the restart, so the first tick after the restart is not skipped.
    working = false;
    if (timer && restartTimer)
        timer->start();
}

void TdmData::TimerLocTimer() {
    RunRefresh(bIsLOCWorking, &TimerLoc, QStringLiteral("POSITIONS"), true,
               &TdmData::LoadLocations);
}

void TdmData::TimerMsgTimer() {
    // Messages refresh on demand only: the timer stays off afterwards.
    RunRefresh(bIsMSGWorking, &TimerMsg, QStringLiteral("MESSAGE"), false, &TdmData::LoadMessages);
}

void TdmData::TimerEntTimer() {
    RunRefresh(bIsENTWorking, &TimerEnt, QStringLiteral("ENTRETIEN"), true,
               &TdmData::LoadEntretiens);
}

void TdmData::TimerAlertTimer() {
    RunRefresh(bIsALERTWorking, &TimerAlert, QStringLiteral("ALERT"), true, &TdmData::LoadAlerts);
}

void TdmData::TimerPlnTimer() {
    RunRefresh(bIsPLNWorking, &TimerPln, QStringLiteral("PLANNING"), true, &TdmData::LoadPlanning);
}

void TdmData::TimerDriverTimer() {
    RunRefresh(bIsDRIVERWorking, &TimerDriver, QStringLiteral("SOCIAL"), true,
               &TdmData::LoadDrivers);
}

void TdmData::TimerMapTimer() {
    // The map drivers refresh on demand only: the timer stays off afterwards.
    RunRefresh(bIsMAPDRIVERWorking, &TimerMap, QStringLiteral("MAPDRIVER"), false,
               &TdmData::LoadMapDrivers);
}

void TdmData::TimerInfractionTimer() {
    // The infractions refresh writes no trace (empty module).
    RunRefresh(bIsInfractionWorking, &TimerInfraction, QString(), true, &TdmData::LoadInfractions);
}

// Passes no timer, so TimerDriver keeps its schedule. It shares bIsDRIVERWorking with the timer
// refresh, so the two never overlap.
void TdmData::DoGetDriver() {
    RunRefresh(bIsDRIVERWorking, nullptr, QStringLiteral("SOCIAL"), false, &TdmData::LoadDrivers);
}

void TdmData::DoGetMapDriver() {
    RunRefresh(bIsMAPDRIVERWorking, nullptr, QStringLiteral("MAPDRIVER"), false,
               &TdmData::LoadMapDrivers);
}

// Sets the planning period to today through tomorrow. A failed service call is traced and the
// timers start anyway. TimerMsg and TimerMap are not started here.
void TdmData::ActiveAutomaticRefresh() {
    const double today = std::trunc(Now());
    FdtPlanningFrom = today;
    FdtPlanningTo = today + 1;
    try {
        FProfilesSendingMission = Services.GetProfilesSendingMission(Session);
        FOperationTypes = Services.GetOperationTypesEx(Session);
    } catch (const std::exception& e) {
        DoTrace(QStringLiteral("ActiveAutomaticRefresh"),
                QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
    }
    for (QTimer* t : {&TimerDriver, &TimerLoc, &TimerInfraction, &TimerAlert, &TimerEnt, &TimerPln})
        t->start();
}
