#pragma once

// The store of the alerts tab: the unacknowledged alerts of a period,
// through the request agent, and their acknowledgement at the backend.

#include "data/backend.h"
#include "data/refresh.h"
#include "u_rms_records.h"

#include <QPointer>

#include <functional>
#include <memory>

class TdmData;

namespace data {

class TAgentRequest;

// A period as the tab keeps it: each day at 12:00 local (AlertPeriodValue).
struct TAlertsQuery {
    double from = 0, to = 0;
    bool operator==(const TAlertsQuery&) const = default;
};

struct TAlertsSnapshot {
    TAlertsQuery query; // the period the alerts were read for
    tarv::TRMSArrayOfAlert alerts;
};

class TAlertsStore : public TStore {
    Q_OBJECT
public:
    TAlertsStore(TdmData& dm, QObject* parent = nullptr);

    // Loads the period: a load of another period in progress is superseded;
    // one of the same period goes on and this returns false.
    bool Load(const TAlertsQuery& query);
    // Loads the last period asked for (today before any).
    bool Refresh() override;
    // The period of the next refresh, without loading.
    void SetQuery(const TAlertsQuery& query) { m_query = query; }
    const TAlertsQuery& Query() const { return m_query; }
    // The period of the load in progress.
    const TAlertsQuery& LoadingQuery() const { return m_loadingQuery; }

    std::shared_ptr<const TAlertsSnapshot> Snapshot() const { return m_snapshot; }

    // Acknowledges an alert: `done` gets 0 when done, the backend's status
    // when it refused, 1 when the call failed.
    void Acknowledge(int alertId, QObject* receiver, std::function<void(int status)> done);

signals:
    void loaded(std::shared_ptr<const data::TAlertsSnapshot> snapshot);

private:
    TdmData& m_dm;
    TAlertsQuery m_query, m_loadingQuery;
    std::shared_ptr<const TAlertsSnapshot> m_snapshot;
};

} // namespace data
