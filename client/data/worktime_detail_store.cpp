#include "data/worktime_detail_store.h"

#include "data/agent_request.h"
#include "data/d_data.h"
#include "localtime.h"
#include "tdatetime.h"

#include <QDateTime>

using namespace tarv;

namespace data {

QString DriverKey(const QString& accountName, const QString& driverNo) {
    return accountName + u'.' + driverNo;
}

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
    const QString operation = QStringLiteral("SOCIAL DETAIL");
    m_dm.DoTrace(operation, QStringLiteral("BEGIN"));
    Track(QueryAgent<TTTWWorkingTimes>(
        m_dm.AgentSetup(),
        DetailWorkingTimeQuery(DriverKey(query.accountName, query.driverNo), QString(),
                               load->period.from, load->period.to),
        this, [this, generation, load](TCallResult<TTTWArrayOfWorkingTimes> r) {
            if (!IsCurrent(generation))
                return;
            if (r.ok()) {
                // The backend's keys carry the account: the window shows
                // the driver's own number.
                const QString prefix = load->query.accountName + u'.';
                for (TTTWWorkingTimes& a : *r.value)
                    if (a.FsDriverNo.startsWith(prefix))
                        a.FsDriverNo = a.FsDriverNo.mid(prefix.size());
                load->next->activities = std::move(*r.value);
                load->next->activitiesOk = true;
                // Running activities end when they were read: kept ones keep
                // the end of their own reading.
                load->next->loadedUtc = load->askedUtc;
            } else {
                load->next->activitiesOk = false;
                load->failures.append(QStringLiteral("activités : ") + r.error);
                m_dm.DoTrace(QStringLiteral("SOCIAL DETAIL"), QStringLiteral("Error: ") + r.error);
            }
            Publish(load);
            LoadInfractions(generation, load);
        }));
}

void TDetailStore::LoadInfractions(int generation, std::shared_ptr<TLoad> load) {
    Track(QueryAgent<TTWWorkingTimesAlert>(
        m_dm.AgentSetup(),
        WorkingTimesAlertsQuery(load->query.accountId,
                                DriverKey(load->query.accountName, load->query.driverNo),
                                load->period.from, load->period.to),
        this, [this, generation, load](TCallResult<TTTWArrayOfWorkingTimesAlerts> r) {
            if (!IsCurrent(generation))
                return;
            if (r.ok()) {
                load->next->infractions = std::move(*r.value);
                load->next->infractionsOk = true;
            } else {
                load->next->infractionsOk = false;
                load->failures.append(QStringLiteral("infractions : ") + r.error);
                m_dm.DoTrace(QStringLiteral("DoDisplayInfraction"),
                             QStringLiteral("Error: ") + r.error);
            }
            Publish(load);
            LoadAlerts(generation, load);
        }));
}

void TDetailStore::LoadAlerts(int generation, std::shared_ptr<TLoad> load) {
    Track(QueryAgent<TRMSAlertData>(
        m_dm.AgentSetup(), AlertsQuery(load->period.from, load->period.to), this,
        [this, generation, load](TCallResult<TRMSArrayOfAlert> r) {
            if (!IsCurrent(generation))
                return;
            if (r.ok()) {
                load->next->alerts = std::move(*r.value);
                load->next->alertsOk = true;
            } else {
                load->next->alertsOk = false;
                load->failures.append(QStringLiteral("alertes : ") + r.error);
                m_dm.DoTrace(QStringLiteral("DoDisplayAlerts"),
                             QStringLiteral("Error: ") + r.error);
            }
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
