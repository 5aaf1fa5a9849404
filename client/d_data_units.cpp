// The store of units with their last locations, shared by most views.
#include "d_data.h"
#include "u_units.h"

#include <QMutexLocker>

using namespace tarv;

void TdmData::LoadLocations() {
    // Unit details are fetched only while the list is empty. A failure is therefore retried on
    // every run until one succeeds.
    if (FUnitsDetail.empty()) {
        try {
            TRMSArrayOfUnitDetail details = Services.GetUnitsDetail(Session);
            for (TRMSUnitDetailData& d : details)
                d.FsDeviceCode = CutAtFirstDot(d.FsDeviceCode);
            FUnitsDetail = std::move(details);
        } catch (const std::exception& e) {
            // Asked again on the next run.
            DoTrace(QStringLiteral("POSITIONS"),
                    QStringLiteral("GetUnitsDetail / Erreur: ") + QString::fromUtf8(e.what()));
        }
    }

    bool newer = false;
    {
        QMutexLocker lock(&csLocationLock);
        // The latest fix before the swap decides whether locationsReady is emitted.
        const TDateTime previousLatest = LatestFix(FUnitsAndLocations);
        TRMSArrayOfUnitLocation units = GetMULTITHREADUnitsAndLastLocations();
        // The agent answers an empty list for every failure; an account does
        // not lose all its units between two refreshes, so an empty answer
        // after a full one is a failure too. The previous list stays.
        if (!FbLastAgentQueryOk || (units.empty() && !FUnitsAndLocations.empty())) {
            DoTrace(
                QStringLiteral("POSITIONS"),
                QStringLiteral("Chargement des positions impossible, liste précédente conservée"));
            return;
        }
        for (TRMSUnitLocationData& u : units)
            u.FsCode = CutAtFirstDot(u.FsCode);
        FUnitsAndLocations = std::move(units);
        // unitIds is filled only once, from the first non-empty list. Later refreshes leave it
        // unchanged.
        if (!bUnitLoaded && !FUnitsAndLocations.empty()) {
            unitIds.clear();
            for (const TRMSUnitLocationData& u : FUnitsAndLocations)
                unitIds.push_back(u.FiUnitID);
            bUnitLoaded = true;
        }
        iNbItems = int(FUnitsAndLocations.size());
        // The signal is emitted only when at least one fix is newer than the previous latest one.
        newer = HasNewerFix(FUnitsAndLocations, previousLatest);
    }
    if (newer)
        emit locationsReady();
}

int TdmData::GetCountLocations() {
    try {
        QMutexLocker lock(&csLocationLock);
        return int(FUnitsAndLocations.size());
    } catch (...) {
        return -1;
    }
}

std::optional<TRMSUnitLocationData> TdmData::GetLocationByIndex(int i) {
    QMutexLocker lock(&csLocationLock);
    if (i < 0 || i >= int(FUnitsAndLocations.size()))
        return std::nullopt;
    return FUnitsAndLocations[size_t(i)];
}

std::optional<TRMSUnitLocationData> TdmData::GetUnitAndLocationByIndex(int i) {
    // Same lookup as GetLocationByIndex.
    return GetLocationByIndex(i);
}

std::optional<TRMSUnitLocationData> TdmData::GetUnitAndLocationByUnitId(int unitId) {
    QMutexLocker lock(&csLocationLock);
    for (const TRMSUnitLocationData& u : FUnitsAndLocations)
        if (u.FiUnitID == unitId)
            return u;
    return std::nullopt;
}

std::optional<TRMSUnitLocationData> TdmData::GetUnitAndLocationByCode(const QString& sCode) {
    QMutexLocker lock(&csLocationLock);
    for (const TRMSUnitLocationData& u : FUnitsAndLocations)
        if (u.FsCode == sCode)
            return u;
    return std::nullopt;
}

std::optional<TRMSUnitDetailData> TdmData::GetUnitDetailByUnitId(int unitId) {
    // Searches the detail list filled by LoadLocations. The list stays empty until GetUnitsDetail
    // has succeeded.
    for (const TRMSUnitDetailData& d : FUnitsDetail)
        if (d.FiUnitId == unitId)
            return d;
    return std::nullopt;
}

std::optional<TRMSUnitDetailData> TdmData::GetUnitDetailByCode(const QString& sCode) {
    for (const TRMSUnitDetailData& d : FUnitsDetail)
        if (d.FsDeviceCode == sCode)
            return d;
    return std::nullopt;
}
