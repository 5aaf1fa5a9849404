/*
 * Builds the working-time dashboard's snapshot through a chain of asynchronous steps: the WEBFLEET
 * driver list, then the drivers' totals through the request agent, then the vehicles, then when
 * each working driver's current activity began, and finally Publish. Every step carries the
 * generation from BeginLoad and a shared TLoad that collects the new snapshot. An answer that
 * arrives after a newer load has begun is dropped. Only a failed driver list ends a load without
 * publishing; the other steps fall back to earlier data and go on. Group reads and driver updates
 * go to WEBFLEET outside this chain, and an accepted update replaces the snapshot with a changed
 * copy.
 */
#include "data/drivers_store.h"

#include "core/addresses.h"
#include "core/drivers.h"
#include "core/globals.h"
#include "data/d_data.h"
#include "data/webfleet_calls.h"

using namespace tarv;

namespace data {

// Shared by the callbacks of one load, so each step adds to the same pending snapshot, which
// replaces the published one only in Publish.
struct TDriversStore::TLoad {
    TDriversQuery query;
    QString account; // the WEBFLEET account: prefix of the backend's numbers
    std::shared_ptr<TDriversSnapshot> next = std::make_shared<TDriversSnapshot>();
    QString failure; // the totals could not be read: the load ends failed
};

TDriversStore::TDriversStore(TdmData& dm, QObject* parent)
    : TStore(parent), m_dm(dm), m_snapshot(std::make_shared<TDriversSnapshot>()) {}

bool TDriversStore::Load(const TDriversQuery& query) {
    // A reload of the period already loading is refused so its answers are not thrown away; any
    // other query starts a new generation, which makes IsCurrent false in every callback of the
    // old load.
    if (IsLoading() && query == m_loadingQuery)
        return false;
    // Storing the period in m_query as well makes the next Refresh reload it.
    m_query = m_loadingQuery = query;
    const int generation = BeginLoad();
    auto load = std::make_shared<TLoad>();
    load->query = query;
    // Without an account the prefix is empty.
    load->account = m_dm.Account ? m_dm.Account->FsInfo4.trimmed() : QString();
    // The snapshot records the period its totals belong to; the totals step compares it with the
    // published snapshot's period.
    load->next->query = query;
    CallWebfleet(m_dm.Webfleet, *m_dm.Network, m_dm.WebfleetLogin(),
                 TTWebfleetClient::ShowDriverCall({}, {}), this,
                 [this, generation, load](const TTTWResponse& r) {
                     if (!IsCurrent(generation))
                         return;
                     TTTWDriverList drivers = m_dm.Webfleet.Finish(
                         QStringLiteral("TTWShowDriver"), TTWReadDrivers(r, m_dm.Webfleet.OnTrace));
                     if (!drivers.Succeeded()) {
                         // The previous list stays: this tab and every view
                         // sharing the drivers keep what they show.
                         const QString reason =
                             QStringLiteral("Chargement des chauffeurs WEBFLEET impossible [%1] %2")
                                 .arg(drivers.FsErrorId, drivers.FsErrorString);
                         m_dm.DoTrace(QStringLiteral("SOCIAL"),
                                      reason + QStringLiteral(", liste précédente conservée"));
                         EndLoad(generation, false, reason);
                         return;
                     }
                     load->next->drivers = std::move(drivers);
                     LoadTotals(generation, load);
                 });
    return true;
}

void TDriversStore::LoadTotals(int generation, std::shared_ptr<TLoad> load) {
    // The agent knows drivers by the account-prefixed keys built by DriverKey; the totals come
    // back under those numbers and are stripped again below.
    QStringList keys;
    keys.reserve(load->next->drivers.GetCount());
    for (const TTTWDriver& d : load->next->drivers)
        keys.append(drv::DriverKey(load->account, d.FsDriverNo));
    // With no drivers no totals are requested, so the snapshot's totals stay empty and totalsOk
    // stays true.
    if (keys.isEmpty()) {
        LoadVehicles(generation, load);
        return;
    }
    Track(QueryAgent<TTWTotalWorkingTime>(
        m_dm.AgentSetup(),
        WorkingTimeQuery(keys, load->query.fromDay, load->query.toDay, bSoapAttachment), this,
        [this, generation, load](TCallResult<TTTWArrayOfTotalWorkingTime> r) {
            if (!IsCurrent(generation))
                return;
            // The agent answers a failed backend call with an empty list:
            // no totals at all for drivers that had some for this very
            // period is that failure, not a fleet that stopped at once.
            if (r.ok() && r.value->empty() && m_snapshot->query == load->query &&
                !m_snapshot->totals.empty())
                r.value.reset();
            // An empty answer for another period, or when the published totals were already empty,
            // is kept as a real empty list: for example, the first load of a new period with no
            // totals publishes no figures and no failure.
            if (r.ok()) {
                for (TTWTotalWorkingTime& t : *r.value)
                    t.FsDriverNo = drv::WithoutAccountPrefix(t.FsDriverNo, load->account);
                load->next->totals = std::move(*r.value);
            } else {
                m_dm.DoTrace(QStringLiteral("SOCIAL"),
                             QStringLiteral("Chargement des temps de travail impossible"));
                load->next->totalsOk = false;
                // The load still publishes but ends failed, with the agent's error or, when there
                // is none (as for the empty answer treated as a failure above), a fixed text.
                load->failure = r.ok() || r.error.isEmpty()
                                    ? QStringLiteral("temps de travail non reçus")
                                    : r.error;
                // The figures of the same period stay; another period's
                // would be shown under the wrong one.
                if (m_snapshot->query == load->query)
                    load->next->totals = m_snapshot->totals;
            }
            LoadVehicles(generation, load);
        }));
}

void TDriversStore::LoadVehicles(int generation, std::shared_ptr<TLoad> load) {
    // Starting from the published vehicles means that a skipped or failed vehicle read keeps the
    // last list.
    load->next->vehicles = m_snapshot->vehicles;
    // The vehicles change rarely: read on the first refresh, then every
    // tenth.
    if (m_vehiclesCounter != 0) {
        // A successful read sets the counter to 1, and each skipped load counts it up: loads
        // entering with 1 to 9 skip, and the one taking 9 past 9 resets it to 0, so reads are ten
        // loads apart. A failed read leaves it at 0, so the next load tries again.
        if (++m_vehiclesCounter > 9)
            m_vehiclesCounter = 0;
        LoadCurrentStarts(generation, load);
        return;
    }
    CallWebfleet(
        m_dm.Webfleet, *m_dm.Network, m_dm.WebfleetLogin(),
        TTWebfleetClient::ShowVehicleCall({}, {}), this,
        [this, generation, load](const TTTWResponse& r) {
            if (!IsCurrent(generation))
                return;
            TTTWVehicleList vehicles = m_dm.Webfleet.Finish(
                QStringLiteral("TTWShowVehicle"), TTWReadVehicles(r, m_dm.Webfleet.OnTrace));
            if (vehicles.Succeeded()) {
                load->next->vehicles = std::move(vehicles);
                m_vehiclesCounter = 1;
            } else {
                m_dm.DoTrace(QStringLiteral("SOCIAL"),
                             QStringLiteral("Chargement des véhicules WEBFLEET impossible [%1] %2")
                                 .arg(vehicles.FsErrorId, vehicles.FsErrorString));
            }
            LoadCurrentStarts(generation, load);
        });
}

void TDriversStore::LoadCurrentStarts(int generation, std::shared_ptr<TLoad> load) {
    // With the check off no start is requested, and currentStarts stays empty.
    if (!m_dm.FbCheckWorkingTimeDuration) {
        Publish(generation, load);
        return;
    }
    // A FiCurrentWorktate above zero marks a driver as working; only those drivers are requested.
    QStringList working;
    for (const TTTWDriver& d : load->next->drivers)
        if (d.FiCurrentWorktate > 0)
            working.append(d.FsDriverNo);
    if (working.isEmpty()) {
        Publish(generation, load);
        return;
    }
    // One request for all the working drivers, on one worker: the backend
    // answers driver by driver, and after the first failure it is not
    // asked again, so an unreachable backend costs one time-out, not one
    // per driver.
    struct TStarts {
        QHash<QString, double> starts;
        QString error;
    };
    // The worker gets copies of the session, the prefix and the numbers, so it reads nothing of
    // the store or of m_dm while it runs.
    const TRMSSession session = m_dm.Session;
    // Here the backend key is the login's account, a dot and the driver number.
    const QString prefix = m_dm.WebfleetLogin().account + u'.';
    m_dm.Backend.Call(
        this,
        [session, prefix, working](TZazeServices& s) {
            TStarts out;
            for (const QString& no : working) {
                try {
                    const std::optional<TTTWWorkingTimes> last =
                        s.TTWGetLastDetailWorkingTime(session, prefix + no);
                    // A start time of zero counts as none, so that driver gets no entry.
                    if (last && last->FdtStartTime != 0)
                        out.starts.insert(no, last->FdtStartTime);
                } catch (const std::exception& e) {
                    // Starts read before the exception are kept; the error is traced once the
                    // answer is back.
                    out.error = QString::fromUtf8(e.what());
                    break;
                }
            }
            return out;
        },
        std::function<void(TCallResult<TStarts>)>([this, generation, load](TCallResult<TStarts> r) {
            if (!IsCurrent(generation))
                return;
            // If the call itself failed, currentStarts stays empty and the load still publishes;
            // starts are never carried over from the previous snapshot.
            if (r.ok()) {
                load->next->currentStarts = std::move(r.value->starts);
                if (!r.value->error.isEmpty())
                    m_dm.DoTrace(QStringLiteral("SOCIAL"),
                                 QStringLiteral("Depuis / Erreur: ") + r.value->error);
            }
            Publish(generation, load);
        }));
}

void TDriversStore::Publish(int generation, std::shared_ptr<TLoad> load) {
    if (!IsCurrent(generation))
        return;
    m_dm.DoTrace(QStringLiteral("SOCIAL"),
                 QStringLiteral("nb drivers=%1").arg(load->next->drivers.GetCount()));
    // The new snapshot replaces the published one even when the totals failed; holders of the old
    // shared pointer keep that snapshot unchanged.
    m_snapshot = std::move(load->next);
    // The snapshot is emitted before EndLoad reports how the load ended.
    emit loaded(m_snapshot);
    // Without this period's totals the figures shown are the last good ones
    // (or dashes): the view says so.
    EndLoad(generation, load->failure.isEmpty(), load->failure);
}

void TDriversStore::LoadGroups(QObject* receiver, std::function<void(TTTWDriverGroupList)> done) {
    // The QPointer covers a TdmData destroyed before WEBFLEET answers: the answer is then dropped
    // and done is not called.
    QPointer<TdmData> dm(&m_dm);
    CallWebfleet(m_dm.Webfleet, *m_dm.Network, m_dm.WebfleetLogin(),
                 TTWebfleetClient::ShowDriverGroupCall({}), receiver,
                 [dm, done](const TTTWResponse& r) {
                     if (!dm)
                         return;
                     TTTWDriverGroupList groups =
                         dm->Webfleet.Finish(QStringLiteral("TTWShowDriverGroup"),
                                             TTWReadDriverGroups(r, dm->Webfleet.OnTrace));
                     // done receives the list whatever its outcome, with no generation check,
                     // because group reads do not depend on the snapshot loads.
                     if (done)
                         done(std::move(groups));
                 });
}

void TDriversStore::LoadGroupMembers(const QString& group, QObject* receiver,
                                     std::function<void(TTTWDriverGroupDriverList)> done) {
    // Same guard as in LoadGroups.
    QPointer<TdmData> dm(&m_dm);
    CallWebfleet(m_dm.Webfleet, *m_dm.Network, m_dm.WebfleetLogin(),
                 TTWebfleetClient::ShowDriverGroupDriversCall({}, group), receiver,
                 [dm, done](const TTTWResponse& r) {
                     if (!dm)
                         return;
                     TTTWDriverGroupDriverList members =
                         dm->Webfleet.Finish(QStringLiteral("TTWShowDriverGroupDrivers"),
                                             TTWReadDriverGroupDrivers(r, dm->Webfleet.OnTrace));
                     if (done)
                         done(std::move(members));
                 });
}

void TDriversStore::SetContractHours(const QString& driverNo, int hours, QObject* receiver,
                                     std::function<void(const QString&, const QString&)> done) {
    // Hours out of range are answered at once through done with kTTWLocalError, and nothing is
    // sent.
    if (hours < drv::kMinContractHours || hours > drv::kMaxContractHours) {
        if (done)
            done(kTTWLocalError, QStringLiteral("Contrat horaire hors limites (%1 à %2 heures)")
                                     .arg(drv::kMinContractHours)
                                     .arg(drv::kMaxContractHours));
        return;
    }
    // The driver is taken from the published snapshot; a number that is not in it fails locally.
    const TTTWDriver* driver = m_snapshot->drivers.GetDriverByNo(driverNo);
    if (!driver) {
        if (done)
            done(kTTWLocalError, QStringLiteral("Chauffeur %1 introuvable").arg(driverNo));
        return;
    }
    // The update sends every field of the driver as last loaded, and only the description changes:
    // a field changed in WEBFLEET since the last load is sent back with its loaded value.
    TTWDriverInput in;
    in.driverNo = driver->FsDriverNo;
    in.name = driver->FsName1;
    in.name2 = driver->FsName2;
    in.name3 = driver->FsName3;
    in.company = driver->FsCompany;
    in.description = drv::WithContractHours(driver->FsDescription, hours);
    in.street = driver->FsStreet;
    in.zip = driver->FsZip;
    in.city = driver->FsCity;
    // The driver's FsState goes into the country field.
    in.country = driver->FsState;
    in.telMobile = driver->FsTelMobile;
    in.telPrivate = driver->FsTelPrivate;
    in.email = driver->FsEmail;
    // The new description is captured by value so the snapshot can take it once WEBFLEET accepts.
    const QString description = in.description;
    SendDriverUpdate(
        driverNo, TTWebfleetClient::UpdateDriverCall(driverNo, in),
        QStringLiteral("TTWUpdateDriver"),
        [description](TTTWDriver& d) { d.FsDescription = description; }, receiver, std::move(done));
}

void TDriversStore::SetHomeAddress(const QString& driverNo, const TTTWGeocodedAddress& hit,
                                   QObject* receiver,
                                   std::function<void(const QString&, const QString&)> done) {
    const TTTWDriver* driver = m_snapshot->drivers.GetDriverByNo(driverNo);
    if (!driver) {
        if (done)
            done(kTTWLocalError, QStringLiteral("Chauffeur %1 introuvable").arg(driverNo));
        return;
    }
    // WithHome adds the hit's latitude and longitude to the current description as home tags.
    const QString description =
        drv::WithHome(driver->FsDescription, hit.FdLatitude, hit.FdLongitude);
    const QString street = addr::StreetText(hit);
    SendDriverUpdate(
        driverNo,
        TTWebfleetClient::UpdateDriverAddressCall(driverNo, description, hit.FsAddrCountry,
                                                  hit.FsAddrZipCode, hit.FsAddrCity, street),
        QStringLiteral("TTWUpdateDriverAddress"),
        [=](TTTWDriver& d) {
            // The snapshot takes exactly the values that were sent, so it matches WEBFLEET without
            // a reload.
            d.FsDescription = description;
            d.FsStreet = street;
            d.FsZip = hit.FsAddrZipCode;
            d.FsCity = hit.FsAddrCity;
            d.FsState = hit.FsAddrCountry;
        },
        receiver, std::move(done));
}

void TDriversStore::SendDriverUpdate(const QString& driverNo, const TTWCall& call,
                                     const QString& operation,
                                     std::function<void(TTTWDriver&)> apply, QObject* receiver,
                                     std::function<void(const QString&, const QString&)> done) {
    // The store may be destroyed before WEBFLEET answers; the raw response then goes to done
    // without Finish, and no snapshot changes.
    QPointer<TDriversStore> self(this);
    CallWebfleet(m_dm.Webfleet, *m_dm.Network, m_dm.WebfleetLogin(), call, receiver,
                 [self, driverNo, operation, apply, done](const TTTWResponse& r) {
                     const TTTWResponse checked =
                         self ? self->m_dm.Webfleet.Finish(operation, r) : r;
                     // Only kTTWNoError changes the snapshot; any other id only reaches done.
                     if (self && checked.FsErrorId == kTTWNoError) {
                         // The driver is looked up in the snapshot of now:
                         // the list may have been reloaded meanwhile.
                         auto next = std::make_shared<TDriversSnapshot>(*self->m_snapshot);
                         // If the reloaded list no longer has the driver, nothing is emitted, but
                         // done still reports WEBFLEET's success.
                         if (TTTWDriver* d = next->drivers.GetDriverByNo(driverNo)) {
                             apply(*d);
                             self->m_snapshot = next;
                             emit self->loaded(self->m_snapshot);
                         }
                     }
                     if (done)
                         done(checked.FsErrorId, checked.FsErrorString);
                 });
}

} // namespace data
