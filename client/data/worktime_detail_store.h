#pragma once

// The store of a driver's working-time detail window: his activities of a
// period, the infractions of the period restricted to him and the
// account's telematics alerts of the period, each through the request
// agent. Each window has its own store.

#include "core/worktime_detail.h"
#include "data/backend.h"
#include "data/refresh.h"
#include "u_rms_records.h"

#include <memory>

class TdmData;

namespace data {

// One driver over the local days fromDay..toDay (whole day numbers, both
// included), with an optional highlighted period.
struct TDetailQuery {
    QString driverNo;    // without the account's prefix
    QString driverName;  // name 1, for the header
    QString accountName; // the WEBFLEET account: prefix of the backend's keys
    int accountId = 0;
    double fromDay = 0, toDay = 0;
    wtd::TPeriodUtc highlight;
    bool SameDriverAndDays(const TDetailQuery& o) const {
        return driverNo == o.driverNo && accountName == o.accountName && fromDay == o.fromDay &&
               toDay == o.toDay;
    }
};

// What a load gathered. A part that failed keeps what the previous load of
// the same driver and days had (none for another driver) and says so.
struct TDetailSnapshot {
    TDetailQuery query;
    tarv::TTTWArrayOfWorkingTimes activities; // newest first, as answered
    tarv::TTTWArrayOfWorkingTimesAlerts infractions;
    tarv::TRMSArrayOfAlert alerts;
    bool activitiesOk = true, infractionsOk = true, alertsOk = true;
    // When the activities shown were asked for: running activities end there.
    tarv::TDateTime loadedUtc = 0;
    bool AllOk() const { return activitiesOk && infractionsOk && alertsOk; }
};

class TDetailStore : public TStore {
    Q_OBJECT
public:
    TDetailStore(TdmData& dm, QObject* parent = nullptr);

    // Loads the driver's period; a load in progress is superseded (its late
    // answers are dropped), whatever it was for.
    void Load(const TDetailQuery& query);
    bool Refresh() override;
    const TDetailQuery& Query() const { return m_query; }
    std::shared_ptr<const TDetailSnapshot> Snapshot() const { return m_snapshot; }

signals:
    // After each part: the window shows what came so far.
    void loaded(std::shared_ptr<const data::TDetailSnapshot> snapshot);

private:
    struct TLoad;
    void LoadInfractions(int generation, std::shared_ptr<TLoad> load);
    void LoadAlerts(int generation, std::shared_ptr<TLoad> load);
    // Takes one part's answer into the load (or keeps the previous rows and
    // notes the failure), then shows what the load has so far; false when
    // the load was superseded.
    template <class T>
    bool TakePart(int generation, TLoad& load, TCallResult<T>& r, T& rows, bool& ok,
                  const QString& what, const QString& module);
    void Publish(const std::shared_ptr<TLoad>& load);

    TdmData& m_dm;
    TDetailQuery m_query;
    std::shared_ptr<const TDetailSnapshot> m_snapshot;
};

} // namespace data
