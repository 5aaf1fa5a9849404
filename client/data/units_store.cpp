/*
 * Keeps the units and their last positions. A load reads the unit details from the backend only
 * while none are known, then queries the positions through the request agent, and both steps share
 * one generation. A successful answer builds a new snapshot that carries the details forward and
 * flags newer fixes; a failure keeps the previous snapshot. Look-ups scan the current snapshot and
 * return the first match.
 */
#include "data/units_store.h"

#include "core/units.h"
#include "data/d_data.h"

using namespace tarv;

namespace data {

TUnitsStore::TUnitsStore(TdmData& dm, QObject* parent)
    : TStore(parent), m_dm(dm), m_snapshot(std::make_shared<TUnitsSnapshot>()) {}

bool TUnitsStore::Refresh() {
    if (IsLoading())
        return false;
    const int generation = BeginLoad();
    // Details already known skip the backend call and go straight to the positions.
    if (!m_snapshot->details.empty()) {
        LoadPositions(generation, m_snapshot->details);
        return true;
    }
    // The details are read once, while none are known.
    const TRMSSession session = m_dm.Session;
    m_dm.Backend.Call(
        this, [session](TZazeServices& s) { return s.GetUnitsDetail(session); },
        std::function<void(TCallResult<TRMSArrayOfUnitDetail>)>(
            [this, generation](TCallResult<TRMSArrayOfUnitDetail> r) {
                if (!IsCurrent(generation))
                    return;
                TRMSArrayOfUnitDetail details;
                // A failed details read does not fail the load: positions are still asked for with
                // no details, and the details are retried on the next run.
                if (r.ok()) {
                    details = std::move(*r.value);
                    // Cut like the unit codes further down, so DetailByCode and ByCode match the
                    // same code.
                    for (TRMSUnitDetailData& d : details)
                        d.FsDeviceCode = CutAtFirstDot(d.FsDeviceCode);
                } else {
                    // Asked again on the next run.
                    m_dm.DoTrace(QStringLiteral("POSITIONS"),
                                 QStringLiteral("GetUnitsDetail / Erreur: ") + r.error);
                }
                LoadPositions(generation, std::move(details));
            }));
    return true;
}

void TUnitsStore::LoadPositions(int generation, TRMSArrayOfUnitDetail details) {
    // Shared, so the list can sit in the copyable callback without being copied.
    auto shared = std::make_shared<TRMSArrayOfUnitDetail>(std::move(details));
    Track(QueryAgent<TRMSUnitLocationData>(
        m_dm.AgentSetup(), UnitsAndLastLocationsQuery(), this,
        [this, generation, shared](TCallResult<TRMSArrayOfUnitLocation> r) {
            if (!IsCurrent(generation))
                return;
            // The agent answers an empty list for a failure too; an account
            // does not lose all its units between two refreshes, so an
            // empty answer after a full one is a failure as well. The
            // previous list stays.
            if (!r.ok() || (r.value->empty() && !m_snapshot->units.empty())) {
                m_dm.DoTrace(QStringLiteral("POSITIONS"),
                             QStringLiteral("Chargement des positions impossible, liste "
                                            "précédente conservée"));
                // Details read by this load are still kept, so the next run does not read them
                // again.
                if (m_snapshot->details.empty() && !shared->empty()) {
                    auto kept = std::make_shared<TUnitsSnapshot>(*m_snapshot);
                    kept->details = std::move(*shared);
                    m_snapshot = std::move(kept);
                }
                // With 12 units before and 0 now, the reason is that no position was received; on
                // a first load, 0 units is a success with an empty list.
                EndLoad(generation, false,
                        r.ok() ? QStringLiteral("aucune position reçue") : r.error);
                return;
            }
            auto next = std::make_shared<TUnitsSnapshot>();
            next->units = std::move(*r.value);
            for (TRMSUnitLocationData& u : next->units)
                u.FsCode = CutAtFirstDot(u.FsCode);
            // Empty means the details read failed; the previous details stay.
            next->details = shared->empty() ? m_snapshot->details : std::move(*shared);
            // Compared with the latest fix of the previous snapshot.
            next->newer = HasNewerFix(next->units, LatestFix(m_snapshot->units));
            // Filled once, by the first successful load that brings any unit.
            if (m_unitIds.empty())
                for (const TRMSUnitLocationData& u : next->units)
                    m_unitIds.push_back(u.FiUnitID);
            m_snapshot = std::move(next);
            emit loaded(m_snapshot);
            EndLoad(generation, true);
        }));
}

std::optional<TRMSUnitLocationData> TUnitsStore::ByIndex(int i) const {
    // An out-of-range index, negative included, gives no unit.
    if (i < 0 || i >= int(m_snapshot->units.size()))
        return std::nullopt;
    return m_snapshot->units[size_t(i)];
}

std::optional<TRMSUnitLocationData> TUnitsStore::ByUnitId(int unitId) const {
    // Units sharing an id after the first are never returned.
    for (const TRMSUnitLocationData& u : m_snapshot->units)
        if (u.FiUnitID == unitId)
            return u;
    return std::nullopt;
}

std::optional<TRMSUnitLocationData> TUnitsStore::ByCode(const QString& code) const {
    for (const TRMSUnitLocationData& u : m_snapshot->units)
        if (u.FsCode == code)
            return u;
    return std::nullopt;
}

std::optional<TRMSUnitDetailData> TUnitsStore::DetailByUnitId(int unitId) const {
    for (const TRMSUnitDetailData& d : m_snapshot->details)
        if (d.FiUnitId == unitId)
            return d;
    return std::nullopt;
}

std::optional<TRMSUnitDetailData> TUnitsStore::DetailByCode(const QString& code) const {
    for (const TRMSUnitDetailData& d : m_snapshot->details)
        if (d.FsDeviceCode == code)
            return d;
    return std::nullopt;
}

} // namespace data
