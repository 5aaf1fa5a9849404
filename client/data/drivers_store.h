#pragma once

// The store of the drivers' working-time dashboard: the account's drivers
// from WEBFLEET, their totals for a period through the request agent, the
// WEBFLEET vehicles (first load, then every tenth), and, when the current
// activity is checked, when each working driver's activity began. Also the
// dashboard's WEBFLEET requests: driver groups, their members, and the
// contract hours written back.

#include "data/refresh.h"
#include "u_rms_records.h"
#include "u_rms_tomtomwork.h"
#include "u_rms_tomtomwork_type.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class TdmData;

namespace data {

class TAgentRequest;

// A period of local days, both included (whole day numbers).
struct TDriversQuery {
    double fromDay = 0, toDay = 0;
    bool operator==(const TDriversQuery&) const = default;
};

struct TDriversSnapshot {
    TDriversQuery query; // the period the totals are for
    tarv::TTTWDriverList drivers;
    // Numbers without the account prefix. Empty when they could not be read
    // for this period (dashes rather than another period's figures).
    tarv::TTTWArrayOfTotalWorkingTime totals;
    bool totalsOk = true;
    tarv::TTTWVehicleList vehicles;
    // Start (UTC) of the current activity of working drivers, by number;
    // only when the current activity is checked.
    QHash<QString, double> currentStarts;
};

class TDriversStore : public TStore {
    Q_OBJECT
public:
    TDriversStore(TdmData& dm, QObject* parent = nullptr);

    // Loads the period: a load of another period in progress is superseded
    // (its late answers are dropped); one of the same period goes on and
    // this returns false.
    bool Load(const TDriversQuery& query);
    bool Refresh() override { return Load(m_query); }
    // The period of the next refresh, without loading.
    void SetQuery(const TDriversQuery& query) { m_query = query; }
    const TDriversQuery& Query() const { return m_query; }
    // The period of the load in progress.
    const TDriversQuery& LoadingQuery() const { return m_loadingQuery; }

    std::shared_ptr<const TDriversSnapshot> Snapshot() const { return m_snapshot; }
    // Tests and benchmarks put a snapshot in place without a load.
    void SetSnapshotForTest(std::shared_ptr<const TDriversSnapshot> s) {
        m_snapshot = std::move(s);
    }

    // WEBFLEET's driver groups, and the drivers of one group.
    void LoadGroups(QObject* receiver, std::function<void(tarv::TTTWDriverGroupList)> done);
    void LoadGroupMembers(const QString& group, QObject* receiver,
                          std::function<void(tarv::TTTWDriverGroupDriverList)> done);
    // Rewrites the driver's contract tag and pushes the driver to WEBFLEET;
    // the snapshot takes the new description only once WEBFLEET accepted it
    // (a new snapshot is emitted). `done` gets WEBFLEET's error id ("0" on
    // success) and text.
    void SetContractHours(const QString& driverNo, int hours, QObject* receiver,
                          std::function<void(const QString& id, const QString& text)> done);
    // The driver's home: his description with the home tags of the hit's
    // position, and the hit's street (with its number), zip code, city and
    // country, in one address update (his other fields are not sent, so
    // nothing changed in WEBFLEET since the last load is overwritten). The
    // snapshot takes them only once WEBFLEET accepted; `done` as above.
    void SetHomeAddress(const QString& driverNo, const tarv::TTTWGeocodedAddress& hit,
                        QObject* receiver,
                        std::function<void(const QString& id, const QString& text)> done);

signals:
    void loaded(std::shared_ptr<const data::TDriversSnapshot> snapshot);

private:
    struct TLoad; // what a load gathers, step by step
    void LoadTotals(int generation, std::shared_ptr<TLoad> load);
    void LoadVehicles(int generation, std::shared_ptr<TLoad> load);
    void LoadCurrentStarts(int generation, std::shared_ptr<TLoad> load);
    void Publish(int generation, std::shared_ptr<TLoad> load);
    // Sends a driver update; once WEBFLEET accepted it, `apply` changes the
    // driver in a new snapshot, which is emitted.
    void SendDriverUpdate(const QString& driverNo, const tarv::TTWCall& call,
                          const QString& operation, std::function<void(tarv::TTTWDriver&)> apply,
                          QObject* receiver,
                          std::function<void(const QString&, const QString&)> done);

    TdmData& m_dm;
    TDriversQuery m_query, m_loadingQuery;
    std::shared_ptr<const TDriversSnapshot> m_snapshot;
    int m_vehiclesCounter = 0;
};

} // namespace data
