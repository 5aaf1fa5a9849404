// The alerts refresh and the alerts store.
#include "d_data.h"
#include "u_alerts.h"

#include <QMutexLocker>

#include <cmath>

using namespace tarv;

void TdmData::LoadAlerts() {
    // Before the tab set a period, the load covers today.
    if (FdtAlertFrom <= 0 || FdtAlertTo <= 0) {
        const QDate today = QDate::currentDate();
        FdtAlertFrom = AlertPeriodValue(today);
        FdtAlertTo = AlertPeriodValue(today);
    }
    const TAlertLoadBounds bounds = AlertLoadBounds(FdtAlertFrom, FdtAlertTo);
    {
        QMutexLocker lock(&csAlertLock);
        TRMSArrayOfAlert alerts = GetMULTITHREADAlerts(bounds.from, bounds.to);
        // The agent answers an empty list for every failure: the alerts
        // shown stay rather than vanish (the pop-ups of open alarms too).
        if (!FbLastAgentQueryOk) {
            DoTrace(
                QStringLiteral("ALERT"),
                QStringLiteral("Chargement des alertes impossible, liste précédente conservée"));
            return;
        }
        FaAlerts = std::move(alerts);
    }
    emit alertsReady();
}

int TdmData::GetCountAlerts() {
    try {
        QMutexLocker lock(&csAlertLock);
        return int(FaAlerts.size());
    } catch (...) {
        return -1;
    }
}

std::optional<TRMSAlertData> TdmData::GetAlertByIndex(int i) {
    QMutexLocker lock(&csAlertLock);
    if (i < 0 || i >= int(FaAlerts.size()))
        return std::nullopt;
    return FaAlerts[size_t(i)];
}

TRMSArrayOfAlert TdmData::GetAlerts() {
    QMutexLocker lock(&csAlertLock);
    return FaAlerts;
}

int TdmData::AcqAlert(int iAlertID) {
    try {
        return Services.AcqAlert(Session, iAlertID);
    } catch (const std::exception& e) {
        DoTrace(QStringLiteral("AcqAlert"),
                QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
