#pragma once

// The store of the units with their last locations, shared by most views:
// the positions through the request agent, the units' details once from
// the backend. Codes are kept without their account prefix.

#include "data/refresh.h"
#include "u_rms_records.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class TdmData;

namespace data {

class TAgentRequest;

struct TUnitsSnapshot {
    tarv::TRMSArrayOfUnitLocation units;
    tarv::TRMSArrayOfUnitDetail details;
    // At least one position is newer than in the previous snapshot (the
    // positions view redraws only then).
    bool newer = false;
};

class TUnitsStore : public TStore {
    Q_OBJECT
public:
    TUnitsStore(TdmData& dm, QObject* parent = nullptr);

    bool Refresh() override;

    std::shared_ptr<const TUnitsSnapshot> Snapshot() const { return m_snapshot; }
    // The ids of all units, from the first load that brought any.
    const std::vector<int>& UnitIds() const { return m_unitIds; }

    // Look-ups in the current snapshot.
    int Count() const { return int(m_snapshot->units.size()); }
    std::optional<tarv::TRMSUnitLocationData> ByIndex(int i) const;
    std::optional<tarv::TRMSUnitLocationData> ByUnitId(int unitId) const;
    std::optional<tarv::TRMSUnitLocationData> ByCode(const QString& code) const;
    std::optional<tarv::TRMSUnitDetailData> DetailByUnitId(int unitId) const;
    std::optional<tarv::TRMSUnitDetailData> DetailByCode(const QString& code) const;

    // Tests replace the snapshot to see what the next load makes of it.
    void SetSnapshotForTest(std::shared_ptr<const TUnitsSnapshot> s) { m_snapshot = std::move(s); }

signals:
    void loaded(std::shared_ptr<const data::TUnitsSnapshot> snapshot);

private:
    void LoadPositions(int generation, tarv::TRMSArrayOfUnitDetail details);

    TdmData& m_dm;
    std::shared_ptr<const TUnitsSnapshot> m_snapshot;
    std::vector<int> m_unitIds;
};

} // namespace data
