#pragma once

// The store of the infractions tab: the working-time infractions of the
// account's WEBFLEET drivers over a period of local days, through the
// request agent.

#include "data/refresh.h"
#include "u_rms_records.h"

#include <QStringList>

#include <memory>

class TdmData;

namespace data {

// A period of local days, both included (whole day numbers).
struct TInfractionsQuery {
    double fromDay = 0, toDay = 0;
    bool operator==(const TInfractionsQuery&) const = default;
};

struct TInfractionsSnapshot {
    TInfractionsQuery query; // the period the infractions are for
    QStringList drivers;     // the driver numbers asked for
    tarv::TTTWArrayOfWorkingTimesAlerts infractions;
};

class TInfractionsStore : public TStore {
    Q_OBJECT
public:
    TInfractionsStore(TdmData& dm, QObject* parent = nullptr);

    // Loads the infractions of `drivers` (numbers) over the period. A load
    // in progress is superseded. Without drivers no request is sent: the
    // load ends at once with an empty list.
    void Load(const TInfractionsQuery& query, const QStringList& drivers);
    // Loads the last period asked for (today before any) for the WEBFLEET
    // drivers of the drivers store; while their first load runs it waits
    // for it, and without any it fails (the list kept, marked stale).
    bool Refresh() override;
    void SetQuery(const TInfractionsQuery& query) { m_query = query; }
    const TInfractionsQuery& Query() const { return m_query; }

    std::shared_ptr<const TInfractionsSnapshot> Snapshot() const { return m_snapshot; }

signals:
    void loaded(std::shared_ptr<const data::TInfractionsSnapshot> snapshot);

private:
    void Start(int generation, const TInfractionsQuery& query, const QStringList& drivers);
    QStringList DriverNumbers() const;

    TdmData& m_dm;
    TInfractionsQuery m_query;
    std::shared_ptr<const TInfractionsSnapshot> m_snapshot;
    int m_waitingGeneration = -1; // a refresh waiting for the first drivers
};

} // namespace data
