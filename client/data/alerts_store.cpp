/*
 * Loads a period's alerts through the request agent into a snapshot shared with readers, and
 * acknowledges single alerts through the backend. Each load takes a generation from BeginLoad. Its
 * callback drops the result unless that generation is still current, so only the latest load
 * replaces the snapshot or ends the load.
 */
#include "data/alerts_store.h"

#include "core/alerts.h"
#include "data/d_data.h"

#include <QDate>

using namespace tarv;

namespace data {

TAlertsStore::TAlertsStore(TdmData& dm, QObject* parent)
    : TStore(parent), m_dm(dm), m_snapshot(std::make_shared<TAlertsSnapshot>()) {}

bool TAlertsStore::Refresh() {
    return Load(m_query);
}

bool TAlertsStore::Load(const TAlertsQuery& asked) {
    TAlertsQuery query = asked;
    // Before the tab set a period, the load covers today.
    if (query.from <= 0 || query.to <= 0) {
        const QDate today = QDate::currentDate();
        query = {AlertPeriodValue(today), AlertPeriodValue(today)};
    }
    if (IsLoading() && query == m_loadingQuery)
        return false;
    m_query = m_loadingQuery = query;
    const int generation = BeginLoad();
    // The stored query keeps the tab's day values. Only the agent's request gets the bounds that
    // AlertLoadBounds derives from them.
    const TAlertLoadBounds bounds = AlertLoadBounds(query.from, query.to);
    Track(QueryAgent<TRMSAlertData>(
        m_dm.AgentSetup(), AlertsQuery(bounds.from, bounds.to), this,
        [this, generation, query](TCallResult<TRMSArrayOfAlert> r) {
            if (!IsCurrent(generation))
                return;
            // The alerts shown stay rather than vanish (the pop-ups of open
            // alarms too).
            if (!r.ok()) {
                m_dm.DoTrace(QStringLiteral("ALERT"),
                             QStringLiteral("Chargement des alertes impossible, liste précédente "
                                            "conservée"));
                EndLoad(generation, false, r.error);
                return;
            }
            // A new snapshot is built instead of changing the old one, so a reader still holding
            // the previous pointer keeps a consistent list.
            auto next = std::make_shared<TAlertsSnapshot>();
            next->query = query;
            next->alerts = std::move(*r.value);
            m_snapshot = std::move(next);
            emit loaded(m_snapshot);
            EndLoad(generation, true);
        }));
    return true;
}

void TAlertsStore::Acknowledge(int alertId, QObject* receiver, std::function<void(int)> done) {
    // The session is copied and the data module is held through a QPointer because the callback
    // may run after the module is gone. In that case the error trace is skipped, but done is still
    // called.
    const TRMSSession session = m_dm.Session;
    QPointer<TdmData> dm(&m_dm);
    m_dm.Backend.Call(
        receiver, [session, alertId](TZazeServices& s) { return s.AcqAlert(session, alertId); },
        std::function<void(TCallResult<int>)>([dm, done](TCallResult<int> r) {
            if (!r.ok() && dm)
                dm->DoTrace(QStringLiteral("AcqAlert"), QStringLiteral("Erreur: ") + r.error);
            if (done)
                done(r.ok() ? *r.value : 1);
        }));
}

} // namespace data
