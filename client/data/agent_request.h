#pragma once

// One heavy request through the request agent, as an object: it writes the
// request file, starts vorpelthread, watches the exchange folder (and polls
// it, in case the watcher misses the rename), and ends in one signal:
// `arrived` with the response file, or `failed` with the reason. It also
// sees the agent's exit, so an agent that ends without a response fails at
// once instead of after the wait limit; an empty response with the agent's
// "no result" exit code is a failure, not an empty list. Nothing here waits: the interface
// thread goes on while the agent works, and the response is decoded on a
// worker thread.

#include "data/backend.h"
#include "u_convert_data_type.h"
#include "u_request_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

class QFileSystemWatcher;
class QProcess;

namespace data {

// Where and as whom requests are made.
struct TAgentSetup {
    QString exchangeDir;  // requests and responses (ends with the separator)
    QString agentProgram; // vorpelthread
    QString account, user, password, baseUrl;
    bool debug = false;
    int waitLimitMs = 120000; // an agent that has not answered by then is stopped
    int pollMs = 100;         // look for the response besides watching the folder
    bool watchFolder = true;
    // Traces of the exchange (module, message); may be empty.
    std::function<void(const QString&, const QString&)> trace;
    // Told of each request file written (an empty error) or that could not
    // be written (why); may be empty.
    std::function<void(const QString& error)> requestWritten;
};

// The request: its type and parameters, and the operation's name for the
// traces.
struct TAgentQuery {
    tarv::TTARVELRequestType type{};
    QStringList params;
    QString operation;
};

class TAgentRequest : public QObject {
    Q_OBJECT
public:
    TAgentRequest(TAgentSetup setup, TAgentQuery query, QObject* parent = nullptr);
    ~TAgentRequest() override;

    // Writes the request and starts the agent; a failure is signalled later
    // (queued), never from inside this call. Nothing is written unless both
    // the account and the user are signed in (the setup names both), and a
    // request that cannot be written fails traced under the operation's
    // name.
    void Start();
    // Stops waiting: no signal comes after this, and the agent is stopped.
    void Cancel();
    bool Finished() const { return m_done; }
    const TAgentQuery& Query() const { return m_query; }
    qint64 ElapsedMs() const { return m_elapsed.elapsed(); }
    QString ResponsePath() const { return m_responsePath; }

signals:
    void arrived(const QString& responsePath);
    void failed(const QString& reason);

private:
    void Check();
    void AgentExited(int exitCode, QProcess::ExitStatus status);
    void Fail(const QString& reason);
    void Settle();

    TAgentSetup m_setup;
    TAgentQuery m_query;
    QString m_requestPath, m_responsePath;
    QProcess* m_process = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_poll, m_deadline;
    bool m_exited = false; // the agent has ended
    QElapsedTimer m_elapsed;
    bool m_done = false;
};

// Reads a response file a slice of records at a time, so that the file's
// bytes never all sit in memory beside the records made of them: the peak
// is the records plus one slice, not the records plus the whole file (a
// positions response of 100,000 records is 115 MB). Only whole records are
// read. Throws tarv::Error when the file cannot be read.
template <class D> std::vector<D> ReadResponseFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw tarv::Error(f.errorString());
    constexpr qsizetype kRecordSize = tarv::PackedRecordFor<D>::type::kSize;
    constexpr qsizetype kSliceRecords = 1024;
    std::vector<D> items;
    items.reserve(size_t(std::max<qint64>(f.size(), 0) / kRecordSize));
    QByteArray slice(kSliceRecords * kRecordSize, Qt::Uninitialized);
    for (bool end = false; !end;) {
        qsizetype filled = 0;
        while (filled < slice.size()) {
            const qint64 n = f.read(slice.data() + filled, slice.size() - filled);
            if (n < 0)
                throw tarv::Error(f.errorString());
            if (n == 0) {
                end = true;
                break;
            }
            filled += qsizetype(n);
        }
        std::vector<D> part = tarv::DecodeResponse<D>(QByteArrayView(slice.constData(), filled));
        items.insert(items.end(), std::make_move_iterator(part.begin()),
                     std::make_move_iterator(part.end()));
    }
    f.close();
    QFile::remove(path);
    return items;
}

// Runs `query` through the agent. The response is decoded on a worker
// thread and `done` runs on `receiver`'s thread with the records, or with
// the failure (an agent that could not start, ended without answering, or
// did not answer in time; a response that could not be read). Nothing is
// delivered once `receiver` is gone or the request was cancelled. The
// request belongs to `receiver` and frees itself once its answer is
// delivered.
template <class D>
QPointer<TAgentRequest> QueryAgent(const TAgentSetup& setup, const TAgentQuery& query,
                                   QObject* receiver,
                                   std::function<void(TCallResult<std::vector<D>>)> done) {
    auto* request = new TAgentRequest(setup, query, receiver);
    QPointer<TAgentRequest> guard(request);
    auto shared =
        std::make_shared<std::function<void(TCallResult<std::vector<D>>)>>(std::move(done));
    QObject::connect(request, &TAgentRequest::failed, receiver, [shared](const QString& reason) {
        TCallResult<std::vector<D>> r;
        r.error = reason;
        if (*shared)
            (*shared)(std::move(r));
    });
    QObject::connect(
        request, &TAgentRequest::arrived, receiver, [shared, guard](const QString& path) {
            // Decoded on a worker; delivered through the request, which
            // lives until then (a cancelled one is gone, and says nothing).
            DeliverTo<TCallResult<std::vector<D>>>(
                guard.data(), QtConcurrent::run([path]() -> TCallResult<std::vector<D>> {
                    TCallResult<std::vector<D>> r;
                    try {
                        r.value = ReadResponseFile<D>(path);
                    } catch (const std::exception& e) {
                        r.error = QString::fromUtf8(e.what());
                    }
                    return r;
                }),
                [shared, guard](TCallResult<std::vector<D>> r) {
                    if (guard)
                        guard->deleteLater();
                    if (*shared)
                        (*shared)(std::move(r));
                });
        });
    request->Start();
    return guard;
}

// The requests of the client, each with its parameters in the agent's
// order (one place for every caller).
TAgentQuery UnitsAndLastLocationsQuery();
// Totals of `drivers` (account-prefixed numbers) for the local days
// fromDay..toDay (whole day numbers, both included), asked from the first
// day's local midnight to the one after the last day, in UTC.
TAgentQuery WorkingTimeQuery(const QStringList& drivers, double fromDay, double toDay,
                             bool attachment);
TAgentQuery DetailWorkingTimeQuery(const QString& driver, const QString& likeDriver, double from,
                                   double to);
TAgentQuery MessagesQuery(const std::vector<int>& unitIds, int maxCount,
                          const std::vector<int>& statusIds, double lastChange, double to,
                          double from);
TAgentQuery AlertsQuery(double from, double to);
TAgentQuery EntretiensQuery();
TAgentQuery WorkingTimesAlertsQuery(int accountId, const QString& driversNo, double from,
                                    double to);
TAgentQuery PlanningQuery(const QString& criteria);

} // namespace data
