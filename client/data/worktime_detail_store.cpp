#include "data/worktime_detail_store.h"

#include "core/drivers.h"
#include "data/agent_request.h"
#include "data/d_data.h"
#include "localtime.h"
#include "tdatetime.h"

#include <QDateTime>

using namespace tarv;

namespace data {

struct TDetailStore::TLoad {
    TDetailQuery query;
    TUtcPeriod period;
    std::shared_ptr<TDetailSnapshot> next = std::make_shared<TDetailSnapshot>();
    // The previous load of the same driver and days, if any: `next` starts
    // as its copy, so a part that fails keeps what it had.
    std::shared_ptr<const TDetailSnapshot> previous;
    QStringList failures;
    TDateTime askedUtc = 0; // when the activities were asked for
};

template <class T>
bool TDetailStore::TakePart(int generation, TLoad& load, TCallResult<T>& r, T& rows, bool& ok,
                            const QString& what, const QString& module) {
    if (!IsCurrent(generation))
        return false;
    ok = r.ok();
    if (ok) {
        rows = std::move(*r.value);
    } else {
        load.failures.append(what + QStringLiteral(" : ") + r.error);
        m_dm.DoTrace(module, QStringLiteral("Error: ") + r.error);
    }
    return true;
}

TDetailStore::TDetailStore(TdmData& dm, QObject* parent)
    : TStore(parent), m_dm(dm), m_snapshot(std::make_shared<TDetailSnapshot>()) {}

bool TDetailStore::Refresh() {
    if (m_query.driverNo.isEmpty())
        return false;
    Load(m_query);
    return true;
}

void TDetailStore::Load(const TDetailQuery& query) {
    m_query = query;
    const int generation = BeginLoad();
    auto load = std::make_shared<TLoad>();
    load->query = query;
    load->period = LocalDaysToUtc(query.fromDay, query.toDay);
    if (m_snapshot->query.SameDriverAndDays(query)) {
        // The same rows stay while each part is read again.
        load->previous = m_snapshot;
        *load->next = *m_snapshot;
    }
    load->next->query = query;
    load->askedUtc = ToTDateTime(QDateTime::currentDateTimeUtc());
    // Another driver's or period's rows go at once: nothing of them may
    // show under this header while the load runs.
    if (!load->previous) {
        m_snapshot = std::make_shared<const TDetailSnapshot>(*load->next);
        emit loaded(m_snapshot);
    }
    m_dm.DoTrace(QStringLiteral("SOCIAL DETAIL"), QStringLiteral("BEGIN"));
    Track(QueryAgent<TTTWWorkingTimes>(
        m_dm.AgentSetup(),
        DetailWorkingTimeQuery(drv::DriverKey(query.accountName, query.driverNo), QString(),
                               load->period.from, load->period.to),
        this, [this, generation, load](TCallResult<TTTWArrayOfWorkingTimes> r) {
            // The backend's keys carry the account: the window shows the
            // driver's own number.
            if (r.ok())
                for (TTTWWorkingTimes& a : *r.value)
                    a.FsDriverNo = drv::WithoutAccountPrefix(a.FsDriverNo, load->query.accountName);
            TDetailSnapshot& next = *load->next;
            if (!TakePart(generation, *load, r, next.activities, next.activitiesOk,
                          QStringLiteral("activités"), QStringLiteral("SOCIAL DETAIL")))
                return;
            // Running activities end when they were read: kept ones keep the
            // end of their own reading.
            if (next.activitiesOk)
                next.loadedUtc = load->askedUtc;
            Publish(load);
            LoadInfractions(generation, load);
        }));
}

void TDetailStore::LoadInfractions(int generation, std::shared_ptr<TLoad> load) {
    Track(QueryAgent<TTWWorkingTimesAlert>(
        m_dm.AgentSetup(),
        WorkingTimesAlertsQuery(load->query.accountId,
                                drv::DriverKey(load->query.accountName, load->query.driverNo),
                                load->period.from, load->period.to),
        this, [this, generation, load](TCallResult<TTTWArrayOfWorkingTimesAlerts> r) {
            TDetailSnapshot& next = *load->next;
            if (!TakePart(generation, *load, r, next.infractions, next.infractionsOk,
                          QStringLiteral("infractions"), QStringLiteral("DoDisplayInfraction")))
                return;
            Publish(load);
            LoadAlerts(generation, load);
        }));
}

void TDetailStore::LoadAlerts(int generation, std::shared_ptr<TLoad> load) {
    Track(QueryAgent<TRMSAlertData>(
        m_dm.AgentSetup(), AlertsQuery(load->period.from, load->period.to), this,
        [this, generation, load](TCallResult<TRMSArrayOfAlert> r) {
            TDetailSnapshot& next = *load->next;
            if (!TakePart(generation, *load, r, next.alerts, next.alertsOk,
                          QStringLiteral("alertes"), QStringLiteral("DoDisplayAlerts")))
                return;
            Publish(load);
            m_dm.DoTrace(QStringLiteral("SOCIAL DETAIL"), QStringLiteral("END"));
            EndLoad(generation, load->failures.isEmpty(),
                    load->failures.join(QStringLiteral("; ")));
        }));
}

void TDetailStore::Publish(const std::shared_ptr<TLoad>& load) {
    // A copy: the snapshot handed out never changes under its reader.
    m_snapshot = std::make_shared<const TDetailSnapshot>(*load->next);
    emit loaded(m_snapshot);
}

} // namespace data
