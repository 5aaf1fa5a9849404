/*
 * Loads the working-time alerts of a period for a list of driver numbers through the request agent
 * and publishes them as a snapshot. Refresh takes the numbers from the drivers store. When that
 * store has never loaded, Refresh waits for its first load through the loaded and failed signals,
 * keeping the generation in m_waitingGeneration (-1 when none waits). Every answer is checked
 * against its load's generation, and a failed request keeps the previous snapshot.
 */
#include "data/infractions_store.h"

#include "data/agent_request.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "localtime.h"

#include <QTimer>

using namespace tarv;

namespace data {

TInfractionsStore::TInfractionsStore(TdmData& dm, QObject* parent)
    : TStore(parent), m_dm(dm), m_snapshot(std::make_shared<TInfractionsSnapshot>()) {
    // The first refresh waits for the first WEBFLEET drivers.
    connect(m_dm.Drivers, &TDriversStore::loaded, this, [this] {
        // Only a refresh that is still waiting, and not superseded since, goes on; clearing the
        // generation first stops a later loaded signal from starting it a second time.
        if (m_waitingGeneration < 0 || !IsCurrent(m_waitingGeneration))
            return;
        const int generation = m_waitingGeneration;
        m_waitingGeneration = -1;
        Start(generation, m_query, DriverNumbers());
    });
    connect(m_dm.Drivers, &TStore::failed, this, [this](const QString& reason) {
        if (m_waitingGeneration < 0 || !IsCurrent(m_waitingGeneration))
            return;
        const int generation = m_waitingGeneration;
        m_waitingGeneration = -1;
        EndLoad(generation, false, QStringLiteral("chauffeurs non chargés : ") + reason);
    });
}

// Drivers without a number are left out, so they add no empty entry to the joined list.
QStringList TInfractionsStore::DriverNumbers() const {
    QStringList numbers;
    for (const TTTWDriver& d : m_dm.Drivers->Snapshot()->drivers)
        if (!d.FsDriverNo.isEmpty())
            numbers.append(d.FsDriverNo);
    return numbers;
}

bool TInfractionsStore::Refresh() {
    if (IsLoading())
        return false;
    // A period not yet set, with a day number of zero or less, becomes today only.
    if (m_query.fromDay <= 0 || m_query.toDay <= 0) {
        const double today = DayNumber(LocalToday());
        m_query = {today, today};
    }
    // The drivers have never loaded successfully, so there are no numbers to ask for yet.
    if (!m_dm.Drivers->LastSuccess().isValid()) {
        const int generation = BeginLoad();
        if (m_dm.Drivers->IsLoading()) {
            m_waitingGeneration = generation; // their first load is on its way
            return true;
        }
        // No driver known and none coming: nothing to ask for.
        QTimer::singleShot(0, this, [this, generation] {
            if (IsCurrent(generation))
                EndLoad(generation, false,
                        QStringLiteral("les chauffeurs WEBFLEET ne sont pas encore chargés"));
        });
        return true;
    }
    Start(BeginLoad(), m_query, DriverNumbers());
    return true;
}

void TInfractionsStore::Load(const TInfractionsQuery& query, const QStringList& drivers) {
    m_query = query;
    // An explicit load cancels a refresh waiting for drivers, so their arrival does not start a
    // second load.
    m_waitingGeneration = -1;
    Start(BeginLoad(), query, drivers);
}

void TInfractionsStore::Start(int generation, const TInfractionsQuery& query,
                              const QStringList& drivers) {
    if (drivers.isEmpty()) {
        // Nothing to ask: an empty list (an empty driver list would mean
        // every driver to the backend).
        QTimer::singleShot(0, this, [this, generation, query] {
            if (!IsCurrent(generation))
                return;
            // The empty snapshot keeps the period but lists no drivers, and it is posted to the
            // event loop just as in Refresh.
            auto next = std::make_shared<TInfractionsSnapshot>();
            next->query = query;
            m_snapshot = std::move(next);
            emit loaded(m_snapshot);
            EndLoad(generation, true);
        });
        return;
    }
    // The local days, both included, become a UTC period for the agent.
    const TUtcPeriod period = LocalDaysToUtc(query.fromDay, query.toDay);
    // Without an account the id sent is 0.
    const int accountId = m_dm.Account ? m_dm.Account->FiID : 0;
    Track(QueryAgent<TTWWorkingTimesAlert>(
        m_dm.AgentSetup(),
        WorkingTimesAlertsQuery(accountId, drivers.join(u';'), period.from, period.to), this,
        [this, generation, query, drivers](TCallResult<TTTWArrayOfWorkingTimesAlerts> r) {
            if (!IsCurrent(generation))
                return;
            // On failure the published snapshot stays, and the load ends failed with the agent's
            // error.
            if (!r.ok()) {
                m_dm.DoTrace(QStringLiteral("INFRACTION"),
                             QStringLiteral("Chargement des infractions impossible, liste "
                                            "précédente conservée"));
                EndLoad(generation, false, r.error);
                return;
            }
            auto next = std::make_shared<TInfractionsSnapshot>();
            next->query = query;
            next->drivers = drivers;
            next->infractions = std::move(*r.value);
            m_snapshot = std::move(next);
            emit loaded(m_snapshot);
            EndLoad(generation, true);
        }));
}

} // namespace data
