// The drivers' working-time refresh, the WEBFLEET drivers and vehicles with
// their accessors, and the account's working-time alert configuration.
#include "d_data.h"

#include <QMutexLocker>

using namespace tarv;

// Builds the WEBFLEET credentials from the account's FsInfo4, FsInfo5 and FsInfo6, trimmed. With
// no account all three are empty. The language is always "fr".
TTWLogin TdmData::WebfleetLogin() const {
    TTWLogin login;
    if (Account) {
        login.account = Account->FsInfo4.trimmed();
        login.username = Account->FsInfo5.trimmed();
        login.password = Account->FsInfo6.trimmed();
    }
    login.lang = QStringLiteral("fr");
    return login;
}

void TdmData::LoadDrivers() {
    // The trace hook is installed on the first load and kept afterwards.
    if (!Webfleet.OnTrace)
        Webfleet.OnTrace = [this](const QString& module, const QString& msg) {
            DoTrace(module, msg);
        };
    bool loaded = false;
    // The period asked for: the user may choose another one while the agent
    // works, and the totals must be labelled with the period they are for.
    const TDateTime from = FdtDriverFrom, to = FdtDriverTo;
    {
        // The lock is held for the whole load, including the agent wait. Readers of the drivers
        // block until the new list and totals are in place together.
        QMutexLocker lock(&csDriverLock);
        TTTWDriverList drivers = Webfleet.TTWShowDriver(WebfleetLogin(), QString(), QString());
        if (!drivers.Succeeded()) {
            // The previous list stays: this tab and every view sharing the
            // drivers keep what they show.
            DoTrace(QStringLiteral("SOCIAL"),
                    QStringLiteral("Chargement des chauffeurs WEBFLEET impossible [%1] %2, liste "
                                   "précédente conservée")
                        .arg(drivers.FsErrorId, drivers.FsErrorString));
            // This early return also skips the period re-check, the vehicle counter and
            // driversReady.
            return;
        }
        const QString account = Account ? Account->FsInfo4.trimmed() : QString();
        QStringList keys;
        keys.reserve(drivers.GetCount());
        // Keys take the form "account.driverNo". For example, account "A1" and driver "42" give
        // "A1.42".
        for (const TTTWDriver& d : drivers)
            keys.append(account + u'.' + d.FsDriverNo);

        TTTWArrayOfTotalWorkingTime totals;
        bool totalsOk = true;
        // With no drivers, the agent is not asked. The empty totals count as a success and replace
        // the previous ones.
        if (!keys.isEmpty()) {
            // Day 0 makes the query cover the whole driver period.
            totals = GetMULTITHREADWorkingTime(keys, 0);
            totalsOk = FbLastAgentQueryOk;
        }
        if (totalsOk) {
            for (TTWTotalWorkingTime& t : totals)
                t.FsDriverNo = drv::WithoutAccountPrefix(t.FsDriverNo, account);
            FDayWorkingTimes = std::move(totals);
            FdtTotalsFrom = from;
            FdtTotalsTo = to;
        } else {
            DoTrace(QStringLiteral("SOCIAL"),
                    QStringLiteral("Chargement des temps de travail impossible"));
            // Totals of another period would be shown under the wrong one.
            if (FdtTotalsFrom != from || FdtTotalsTo != to)
                FDayWorkingTimes.clear();
        }
        // The new driver list is kept even when the totals failed.
        FTTWDrivers = std::move(drivers);
        // FDriversMemory pairs each driver with its total. GetDriverByTimeService indexes this
        // list.
        FDriversMemory = drv::PairDriversAndTotals(FTTWDrivers, FDayWorkingTimes);
        FbDriversLoaded = true;
        DoTrace(QStringLiteral("SOCIAL"),
                QStringLiteral("nb drivers=%1").arg(FTTWDrivers.GetCount()));
        for (int i = 0; i < FTTWDrivers.GetCount(); ++i)
            DoTrace(QStringLiteral("***********SOCIAL"), QStringLiteral("DRIVER n°%1").arg(i));
        loaded = true;
    }

    // The current period is compared with the one captured before the load. The reload is queued
    // because RunRefresh still holds bIsDRIVERWorking here, and a direct DoGetDriver call would
    // return at once.
    if (FdtDriverFrom != from || FdtDriverTo != to) {
        // The period changed during the load: once this run has ended, read
        // the new one.
        QMetaObject::invokeMethod(this, &TdmData::DoGetDriver, Qt::QueuedConnection);
    }

    // The vehicles change rarely: read on the first refresh, then every
    // tenth (the map drivers' loader shares the counter).
    if (FiLoadTTWVehicleCounter == 0) {
        // A counter of 0 means load now. Success sets it to 1, while a failure leaves it at 0 so
        // the next refresh retries. Later refreshes count 2 to 9; the tenth pushes it past 9 back
        // to 0, so every tenth refresh reloads.
        LoadTTWVehicles();
        if (FbTTWVehiclesLoaded)
            FiLoadTTWVehicleCounter = 1;
    } else if (++FiLoadTTWVehicleCounter > 9) {
        FiLoadTTWVehicleCounter = 0;
    }

    if (loaded)
        emit driversReady();
}

void TdmData::LoadTTWVehicles() {
    // The fetch runs without the lock, which is taken only to swap the list in.
    TTTWVehicleList vehicles = Webfleet.TTWShowVehicle(WebfleetLogin(), QString(), QString());
    if (!vehicles.Succeeded()) {
        DoTrace(QStringLiteral("SOCIAL"),
                QStringLiteral("Chargement des véhicules WEBFLEET impossible [%1] %2")
                    .arg(vehicles.FsErrorId, vehicles.FsErrorString));
        // On failure the previous vehicles and FbTTWVehiclesLoaded stay as they were.
        return;
    }
    QMutexLocker lock(&csTTWVehicleLock);
    FTTWVehicles = std::move(vehicles);
    FbTTWVehiclesLoaded = true;
}

void TdmData::LoadAllWorkingTimesAlertConfig() {
    // Reset first, so a missing account or a failed fetch leaves an empty configuration and
    // INT_MAX limits, which are never reached.
    FWorkingTimesAlertConfig.clear();
    FiWorkingTimesAlertConfigDrivingPeriodWarningLimit = INT_MAX;
    FiWorkingTimesAlertConfigDrivingPeriodAlertLimit = INT_MAX;
    if (!Account)
        return;
    try {
        FWorkingTimesAlertConfig = Services.TTWGetWorkingTimesAlertConfig(Account->FiID, false);
    } catch (const std::exception& e) {
        DoTrace(QStringLiteral("LoadAllWorkingTimesAlertConfig"),
                QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
        return;
    }
    // The warning and alert limits come from the configuration together with the account's
    // FsInfo8.
    const drv::TDrivingLimits limits =
        drv::DrivingPeriodLimits(FWorkingTimesAlertConfig, Account->FsInfo8);
    FiWorkingTimesAlertConfigDrivingPeriodWarningLimit = limits.warning;
    FiWorkingTimesAlertConfigDrivingPeriodAlertLimit = limits.alert;
}

// A list not yet loaded is loaded on demand before counting. If a driver load is already running,
// DoGetDriver returns at once and the count reflects the list as it stands.
int TdmData::GetCountDrivers() {
    QMutexLocker lock(&csDriverLock);
    if (!FbDriversLoaded)
        DoGetDriver();
    return FTTWDrivers.GetCount();
}

std::optional<TTTWDriver> TdmData::GetDriverByIndex(int i) {
    QMutexLocker lock(&csDriverLock);
    if (i < 0 || i >= FTTWDrivers.GetCount())
        return std::nullopt;
    // Returns a copy, which stays valid after the lock is released.
    return FTTWDrivers[i];
}

std::optional<TTTWDriver> TdmData::GetDriverByNo(const QString& driverNo) {
    QMutexLocker lock(&csDriverLock);
    if (const TTTWDriver* d = FTTWDrivers.GetDriverByNo(driverNo))
        return *d;
    return std::nullopt;
}

// Linear search by number. Returns -1 when the number is absent.
int TdmData::GetDriverIndexByNo(const QString& driverNo) {
    QMutexLocker lock(&csDriverLock);
    for (int i = 0; i < FTTWDrivers.GetCount(); ++i)
        if (FTTWDrivers[i].FsDriverNo == driverNo)
            return i;
    return -1;
}

std::optional<TTTWDriver> TdmData::GetDriverByObjectNo(const QString& objectNo) {
    QMutexLocker lock(&csDriverLock);
    for (const TTTWDriver& d : FTTWDrivers)
        if (d.FsObjectNo == objectNo)
            return d;
    return std::nullopt;
}

// The flag lets callers that already hold csDriverLock skip locking. The index applies to
// FDriversMemory, not to FTTWDrivers.
std::optional<TTTWDriver> TdmData::GetDriverByTimeService(bool lock, int i) {
    if (lock)
        csDriverLock.lock();
    std::optional<TTTWDriver> d;
    if (i >= 0 && i < int(FDriversMemory.size()))
        d = FDriversMemory[size_t(i)].driver;
    if (lock)
        csDriverLock.unlock();
    return d;
}

// Same locking rule. Returns the first total whose number matches. Numbers carry no account
// prefix, since it was stripped at load.
std::optional<TTWTotalWorkingTime> TdmData::GetDriverDayWorkingTime(bool lock,
                                                                    const QString& driverNo) {
    if (lock)
        csDriverLock.lock();
    std::optional<TTWTotalWorkingTime> wt;
    for (const TTWTotalWorkingTime& t : FDayWorkingTimes)
        if (t.FsDriverNo == driverNo) {
            wt = t;
            break;
        }
    if (lock)
        csDriverLock.unlock();
    return wt;
}

double TdmData::GetContractHoursFromDriver(const TTTWDriver& driver) const {
    // Contract hours are turned into a fraction of a day. For example, 35 hours gives about 1.458.
    return drv::ContractHours(driver.FsDescription) / 24.0;
}

namespace {

// Pushes a changed description; the local copies take it only once
// WEBFLEET accepted it, so the list never shows a value WEBFLEET refused.
bool PushDescription(TdmData& dm, const QString& driverNo,
                     const std::function<QString(const QString&)>& rewrite, QString* errorId,
                     QString* errorText) {
    // The lock stays held across UpdateDriver, which waits on WEBFLEET.
    QMutexLocker lock(&dm.csDriverLock);
    TTTWDriver* driver = dm.FTTWDrivers.GetDriverByNo(driverNo);
    if (!driver) {
        if (errorId)
            *errorId = kTTWLocalError;
        if (errorText)
            *errorText = QStringLiteral("Chauffeur %1 introuvable").arg(driverNo);
        return false;
    }
    TTTWDriver changed = *driver;
    changed.FsDescription = rewrite(driver->FsDescription);
    driver = nullptr; // not to be used across the call below
    QString id, text;
    // The whole driver record is sent, with only the description changed.
    dm.UpdateDriver(changed, id, text);
    if (errorId)
        *errorId = id;
    if (errorText)
        *errorText = text;
    // Any id other than kTTWNoError is a refusal, and the local copies are left untouched.
    if (id != kTTWNoError)
        return false;
    // The list may have been reloaded while WEBFLEET answered (the wait
    // keeps the event loop going): look the driver up again.
    if (TTTWDriver* current = dm.FTTWDrivers.GetDriverByNo(driverNo))
        current->FsDescription = changed.FsDescription;
    // FDriversMemory holds its own copies of the drivers, so each copy is updated separately.
    for (drv::TDriverMemory& m : dm.FDriversMemory)
        if (m.driver.FsDriverNo == driverNo)
            m.driver.FsDescription = changed.FsDescription;
    return true;
}

} // namespace

bool TdmData::SetContractHoursToDriver(const QString& driverNo, int hours, QString* errorId,
                                       QString* errorText) {
    // Out-of-range hours are rejected before WEBFLEET is contacted. kTTWLocalError marks a local
    // rejection.
    if (hours < drv::kMinContractHours || hours > drv::kMaxContractHours) {
        if (errorId)
            *errorId = kTTWLocalError;
        if (errorText)
            *errorText = QStringLiteral("Contrat horaire hors limites (%1 à %2 heures)")
                             .arg(drv::kMinContractHours)
                             .arg(drv::kMaxContractHours);
        return false;
    }
    return PushDescription(
        *this, driverNo,
        [hours](const QString& description) { return drv::WithContractHours(description, hours); },
        errorId, errorText);
}

// The street, zip, city and state come from the driver's fields. The home coordinates are read
// from its description.
TTTWGeocodedAddress TdmData::GetAddDomFromDriver(const TTTWDriver& driver) const {
    TTTWGeocodedAddress a;
    a.FsAddrStreet = driver.FsStreet;
    a.FsAddrZipCode = driver.FsZip;
    a.FsAddrCity = driver.FsCity;
    a.FsAddrCountry = driver.FsState;
    a.FdLatitude = drv::HomeLatitude(driver.FsDescription);
    a.FdLongitude = drv::HomeLongitude(driver.FsDescription);
    return a;
}

bool TdmData::SetAddDomToDriver(const QString& driverNo, double longitude, double latitude,
                                QString* errorId, QString* errorText) {
    // This method takes longitude first, but WithHome receives latitude first.
    return PushDescription(
        *this, driverNo,
        [=](const QString& description) { return drv::WithHome(description, latitude, longitude); },
        errorId, errorText);
}

// Sends the editable fields and overwrites both outputs with WEBFLEET's answer.
void TdmData::UpdateDriver(const TTTWDriver& driver, QString& errorId, QString& errorText) {
    TTWDriverInput in;
    in.driverNo = driver.FsDriverNo;
    in.name = driver.FsName1;
    in.name2 = driver.FsName2;
    in.name3 = driver.FsName3;
    in.company = driver.FsCompany;
    in.description = driver.FsDescription;
    in.street = driver.FsStreet;
    in.zip = driver.FsZip;
    in.city = driver.FsCity;
    in.country = driver.FsState;
    in.telMobile = driver.FsTelMobile;
    in.telPrivate = driver.FsTelPrivate;
    in.email = driver.FsEmail;
    const TTTWResponse r = Webfleet.TTWUpdateDriver(WebfleetLogin(), driver.FsDriverNo, in);
    errorId = r.FsErrorId;
    errorText = r.FsErrorString;
}

void TdmData::UpdateDriverAddress(const TTTWDriver& driver, QString& errorId, QString& errorText) {
    // The address update sends the description along with the address fields.
    const TTTWResponse r = Webfleet.TTWUpdateDriverAddress(
        WebfleetLogin(), driver.FsDriverNo, driver.FsDescription, driver.FsState, driver.FsZip,
        driver.FsCity, driver.FsStreet);
    errorId = r.FsErrorId;
    errorText = r.FsErrorString;
}

std::optional<TTTWVehicle> TdmData::GetTTWVehicleByCode(const QString& objectNo) {
    QMutexLocker lock(&csTTWVehicleLock);
    if (const TTTWVehicle* v = FTTWVehicles.GetVehicleByNo(objectNo))
        return *v;
    return std::nullopt;
}

QString TdmData::GetTTWImmatByCode(const QString& objectNo) {
    const std::optional<TTTWVehicle> v = GetTTWVehicleByCode(objectNo);
    // An unknown object number gives an empty plate.
    return v ? v->FsLicensePlateNumber : QString();
}
