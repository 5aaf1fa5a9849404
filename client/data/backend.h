#pragma once

// Backend calls off the interface thread. Each call runs on a worker of the
// backend's own thread pool with that thread's gSOAP contexts (one
// TZazeServices per worker thread, rebuilt when the endpoints or limits
// change), and its result comes back to a receiver on the interface thread.
// Every proxy carries the connect, send and receive limits of the
// deployment settings, so a backend that never answers ends each call with
// a time-out instead of holding anything up.

#include "u_rms_services.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace data {

// Limits of every backend call, in milliseconds.
struct TCallLimits {
    int connectMs = 10000;
    int answerMs = 90000;
    int probeMs = 5000;
};
// The limits of the deployment settings ([Backend] ConnectTimeoutMs,
// AnswerTimeoutMs, ProbeTimeoutMs).
TCallLimits DeploymentCallLimits();

// What a call gave: its value, or why it failed.
template <class T> struct TCallResult {
    std::optional<T> value;
    QString error;         // the fault or transport error, for traces
    bool timedOut = false; // the backend did not answer within its limits
    bool ok() const { return value.has_value(); }
};

// The endpoints and limits a worker's proxies are built with.
struct TBackendConfig {
    QString baseUrl;
    QString controlUrl;
    TCallLimits limits;
    int version = 0;
};

// True when an error text is gSOAP's word for a time-out (connect, send or
// receive).
bool IsTimeoutError(const QString& error);

// The worker thread's services for `config` (built on first use and when
// the configuration changes).
tarv::TZazeServices& WorkerServices(const TBackendConfig& config);

// Hands the result of `future` to `done` on `receiver`'s thread. The watcher
// belongs to the receiver: once the receiver is gone nothing is delivered,
// whatever the worker is doing then. The result is moved out of the future,
// not copied.
template <class R>
void DeliverTo(QObject* receiver, QFuture<R> future, std::function<void(R)> done) {
    auto* watcher = new QFutureWatcher<R>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done)] {
                         R r = watcher->future().takeResult();
                         watcher->deleteLater();
                         if (done)
                             done(std::move(r));
                     });
    watcher->setFuture(std::move(future));
}

class TBackend : public QObject {
    Q_OBJECT
public:
    explicit TBackend(QObject* parent = nullptr);

    void Configure(const QString& baseUrl, const QString& controlUrl, const TCallLimits& limits);
    TCallLimits Limits() const { return m_config->limits; }
    QString BaseUrl() const { return m_config->baseUrl; }

    // Runs `call(services)` on a worker and hands its result to `done` on
    // `receiver`'s thread; nothing is delivered once `receiver` is gone.
    // Exceptions of the call become the result's error.
    template <class Fn, class T = std::invoke_result_t<Fn, tarv::TZazeServices&>>
    void Call(QObject* receiver, Fn call, std::function<void(TCallResult<T>)> done) {
        std::shared_ptr<const TBackendConfig> config = m_config;
        DeliverTo(receiver,
                  QtConcurrent::run(m_pool,
                                    [config, call = std::move(call)]() -> TCallResult<T> {
                                        TCallResult<T> r;
                                        try {
                                            r.value = call(WorkerServices(*config));
                                        } catch (const std::exception& e) {
                                            r.error = QString::fromUtf8(e.what());
                                            r.timedOut = IsTimeoutError(r.error);
                                        } catch (...) {
                                            r.error = QStringLiteral("erreur inconnue");
                                        }
                                        return r;
                                    }),
                  std::move(done));
    }

private:
    std::shared_ptr<const TBackendConfig> m_config;
    // Never deleted: a call stuck until its time-out must not hold up the
    // program's exit, as a pool's destructor would.
    QThreadPool* m_pool;
};

} // namespace data
