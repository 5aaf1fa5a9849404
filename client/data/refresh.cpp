/*
 * Implements the load bookkeeping that every store shares, and the scheduler that runs each store
 * on its timer. BeginLoad raises a generation that every answer checks through IsCurrent, so a
 * newer load or a Cancel makes older answers drop silently. The scheduler keeps one entry per
 * TRefreshId, holding a timer, the bound store and the working and restartAfter flags. Run marks
 * the entry working and asks the store to refresh. The store's settled signal, connected in Bind,
 * reaches Settled, which clears the flag, traces, and restarts the timer after a timer-driven run.
 */
#include "data/refresh.h"

#include "data/agent_request.h"

namespace data {

// The request is asked to cancel even with no load running; the generation moves only for a
// current load, so its late answers fail IsCurrent and no settled is emitted for it.
void TStore::Cancel() {
    if (m_request)
        m_request->Cancel();
    if (!m_loading)
        return;
    ++m_generation;
    m_loading = false;
}

void TStore::Track(TAgentRequest* request) {
    m_request = request;
}

int TStore::BeginLoad() {
    if (m_request)
        m_request->Cancel();
    m_loading = true;
    // Each new load makes every older generation non-current: an answer tagged 3 that arrives
    // after this returned 4 is dropped.
    return ++m_generation;
}

void TStore::EndLoad(int generation, bool ok, const QString& reason) {
    // Answers of a superseded or cancelled load end here without any signal.
    if (!IsCurrent(generation))
        return;
    m_loading = false;
    if (ok) {
        m_stale = false;
        m_lastSuccess = QDateTime::currentDateTime();
        m_lastError.clear();
    } else {
        // What is kept is from an earlier load: say so, once there is one.
        m_stale = m_lastSuccess.isValid();
        m_lastError = reason;
        emit failed(reason);
    }
    emit settled(ok, reason);
}

bool TPendingStore::Refresh() {
    if (IsLoading())
        return false;
    const int generation = BeginLoad();
    // IsLoading stays true until the queued end runs, so a second Refresh in the same turn returns
    // false.
    QTimer::singleShot(0, this, [this, generation] { EndLoad(generation, true); });
    return true;
}

namespace {
// Indexed by TRefreshId, so the table's order must match the enum.
struct TRefreshDef {
    const char* module; // "" for the infractions, which write no trace
    int intervalMs;
    bool restarts; // the timer runs again after a run
};
// Intervals are in milliseconds: POSITIONS waits 360000 ms, six minutes, after each run ends.
// MESSAGE and MAPDRIVER never restart after a run.
constexpr TRefreshDef kRefreshes[rfCount] = {
    {"POSITIONS", 360000, true},  {"MESSAGE", 300000, false}, {"ENTRETIEN", 1200000, true},
    {"ALERT", 300000, true},      {"PLANNING", 360000, true}, {"SOCIAL", 300000, true},
    {"MAPDRIVER", 300000, false}, {"", 600000, true},
};
} // namespace

TRefreshScheduler::TRefreshScheduler(QObject* parent) : QObject(parent) {
    for (int i = 0; i < rfCount; ++i) {
        TEntry& e = m_entries[size_t(i)];
        e.timer.setInterval(kRefreshes[i].intervalMs);
        e.timer.stop(); // created disabled
        const auto id = TRefreshId(i);
        // Each lambda captures its own id, so a single Tick serves every entry.
        connect(&e.timer, &QTimer::timeout, this, [this, id] { Tick(id); });
    }
}

QString TRefreshScheduler::Module(TRefreshId id) {
    return QString::fromLatin1(kRefreshes[id].module);
}

void TRefreshScheduler::Bind(TRefreshId id, TStore* store) {
    TEntry& e = m_entries[id];
    // The old store's settled would otherwise still end this entry's runs.
    if (e.store)
        disconnect(e.store, nullptr, this, nullptr);
    e.store = store;
    if (store)
        connect(store, &TStore::settled, this,
                [this, id](bool ok, const QString& reason) { Settled(id, ok, reason); });
}

void TRefreshScheduler::Tick(TRefreshId id) {
    Run(id, true);
}

void TRefreshScheduler::RunNow(TRefreshId id) {
    Run(id, false);
}

void TRefreshScheduler::Run(TRefreshId id, bool timerDriven) {
    TEntry& e = m_entries[id];
    if (e.working || m_terminated)
        return;
    const QString module = Module(id);
    if (!module.isEmpty())
        emit trace(module, QStringLiteral("BEGIN"));
    e.working = true;
    // Only timer runs of restarting entries restart, so RunNow never starts a stopped timer.
    e.restartAfter = timerDriven && kRefreshes[id].restarts;
    if (timerDriven)
        e.timer.stop();
    emit refreshStarted(module.isEmpty() ? QStringLiteral("INFRACTION") : module);
    // A load the view started itself (a new period) is this run's load:
    // the run ends with it.
    if (!e.store)
        Settled(id, true, QString());
    else if (!e.store->IsLoading())
        e.store->Refresh();
}

void TRefreshScheduler::Settled(TRefreshId id, bool ok, const QString& reason) {
    TEntry& e = m_entries[id];
    // Settles of loads no run started, such as a view's own load between ticks or one after
    // Terminate, are ignored here.
    if (!e.working)
        return;
    e.working = false;
    const QString module = Module(id);
    if (!module.isEmpty())
        emit trace(module, ok ? QStringLiteral("END") : QStringLiteral("Erreur: ") + reason);
    if (e.restartAfter && !m_terminated)
        e.timer.start();
    e.restartAfter = false;
}

void TRefreshScheduler::StopTimer(TRefreshId id) {
    m_entries[id].timer.stop();
    // Clearing the flag keeps a run in progress from starting the timer again in Settled.
    m_entries[id].restartAfter = false;
}

void TRefreshScheduler::StartPeriodic() {
    for (TRefreshId id :
         {rfDrivers, rfLocations, rfInfractions, rfAlerts, rfEntretiens, rfPlanning})
        m_entries[id].timer.start();
}

void TRefreshScheduler::Terminate() {
    m_terminated = true;
    // Cancelling each store means its pending answers drop and no settled comes back, so working
    // is cleared here directly.
    for (TEntry& e : m_entries) {
        e.timer.stop();
        if (e.store)
            e.store->Cancel();
        e.working = false;
    }
}

bool TRefreshScheduler::ReadyForTermination() const {
    // rfInfractions is not checked, so its run does not hold termination back.
    for (TRefreshId id :
         {rfLocations, rfMessages, rfPlanning, rfEntretiens, rfAlerts, rfDrivers, rfMapDrivers})
        if (m_entries[id].working)
            return false;
    return true;
}

} // namespace data
