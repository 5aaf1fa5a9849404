#pragma once

// The refresh machinery: the feature stores' common part and the scheduler
// that runs them on their timers.
//
// A store owns its feature's state and loads it when asked, with its
// inputs as arguments. A load ends in exactly one `settled`; a successful
// one also emits the store's own `loaded(snapshot)`, a failed one `failed`
// and keeps the previous snapshot, marked stale. A newer load supersedes an
// older one: the older one's late answers are dropped.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>

namespace data {

class TAgentRequest;

class TStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads again with the store's current inputs; false (and nothing
    // started) while a load is running.
    virtual bool Refresh() = 0;
    // Drops the load in progress, if any: nothing more comes of it, and its
    // agent request is stopped.
    void Cancel();

    bool IsLoading() const { return m_loading; }
    // The last load failed: what is kept dates from LastSuccess().
    bool Stale() const { return m_stale; }
    QDateTime LastSuccess() const { return m_lastSuccess; }
    QString LastError() const { return m_lastError; }

signals:
    // Every load that was not superseded ends with this, after `loaded` or
    // `failed`.
    void settled(bool ok, const QString& reason);
    void failed(const QString& reason);

protected:
    // A new load: its generation, which every answer checks. The agent
    // request of a load it supersedes is stopped.
    int BeginLoad();
    // The agent request the current load waits for.
    void Track(TAgentRequest* request);
    bool IsCurrent(int generation) const { return m_loading && generation == m_generation; }
    // Ends the current load (the store has emitted `loaded` when ok).
    void EndLoad(int generation, bool ok, const QString& reason = QString());

private:
    QPointer<TAgentRequest> m_request;
    int m_generation = 0;
    bool m_loading = false;
    bool m_stale = false;
    QDateTime m_lastSuccess;
    QString m_lastError;
};

// The refreshes of views that load nothing yet: each run settles at once
// (on the next turn of the event loop), so the timers follow their pattern.
class TPendingStore : public TStore {
    Q_OBJECT
public:
    using TStore::TStore;
    bool Refresh() override;
};

enum TRefreshId {
    rfLocations = 0,
    rfMessages,
    rfEntretiens,
    rfAlerts,
    rfPlanning,
    rfDrivers,
    rfMapDrivers,
    rfInfractions,
    rfCount
};

// Runs each store on its timer with the timer handler pattern: a run that
// is still going refuses another; the timer is stopped during the run and
// started again after it (except for the on-demand refreshes), counted from
// the end of the run; traces BEGIN and END (or the error) around it;
// nothing starts once termination was asked.
class TRefreshScheduler : public QObject {
    Q_OBJECT
public:
    explicit TRefreshScheduler(QObject* parent = nullptr);

    void Bind(TRefreshId id, TStore* store);
    TStore* Store(TRefreshId id) const { return m_entries[id].store; }
    QTimer& Timer(TRefreshId id) { return m_entries[id].timer; }
    static QString Module(TRefreshId id);

    // The timer handler (also called directly by the views' refreshes).
    void Tick(TRefreshId id);
    // A run under the same rules that leaves the timer as it is.
    void RunNow(TRefreshId id);
    bool IsWorking(TRefreshId id) const { return m_entries[id].working; }

    // Stops a refresh's timer for good, also when its run is still going
    // (the run then does not start it again).
    void StopTimer(TRefreshId id);
    // Starts the periodic refresh after sign-in.
    void StartPeriodic();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // True when none of the refreshes but the infractions' is running.
    bool ReadyForTermination() const;

signals:
    // A run starts (the module name; "INFRACTION" for the infractions).
    void refreshStarted(const QString& module);
    void trace(const QString& module, const QString& message);

private:
    struct TEntry {
        TStore* store = nullptr;
        QTimer timer;
        bool working = false;
        bool restartAfter = false;
    };
    void Run(TRefreshId id, bool timerDriven);
    void Settled(TRefreshId id, bool ok, const QString& reason);

    std::array<TEntry, rfCount> m_entries;
    bool m_terminated = false;
};

} // namespace data
