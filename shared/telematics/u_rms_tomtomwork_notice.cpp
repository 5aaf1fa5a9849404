/*
 * Sends a critical-error notice by mail to the deployment's support address without blocking the
 * caller. Report first holds the notice when no recipient is configured, then asks the gate
 * whether the account may be notified at the current elapsed time of a monotonic clock started at
 * construction; either refusal is traced and signalled as held. An admitted notice is sent on the
 * global thread pool, which hands its outcome back through a shared promise. A watcher owned by
 * this object observes that promise's future, traces the outcome, emits finished on this object's
 * thread and then deletes itself.
 */
#include "u_rms_tomtomwork_notice.h"

#include "deployment_settings.h"
#include "paths.h"
#include "u_rms_mail.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace tarv {

namespace {

// Module name passed as the first argument of every trace emitted here.
const QString kModule = QStringLiteral("u_rms_tomtomwork");

// Defaults to success with no error text; the finished handler uses this default when the future
// holds no result.
struct TSendOutcome {
    int result = kMailOk;
    QString error;
};

} // namespace

// Starting the clock here gives the gate milliseconds elapsed since construction, which never go
// backwards.
TTWCriticalErrorMailer::TTWCriticalErrorMailer(QObject* parent) : QObject(parent) {
    m_clock.start();
}

void TTWCriticalErrorMailer::Report(const QString& account, const QString& id,
                                    const QString& message, int sessionUserId) {
    const QString recipient = DeploymentSettings::Get().supportAddress();
    if (recipient.isEmpty()) {
        const QString reason = QStringLiteral("aucune adresse de support n'est configurée");
        emit trace(kModule,
                   QStringLiteral("TTWHttpCallUrl/critical error mail not sent: ") + reason);
        emit held(account, reason);
        return;
    }
    // The gate is only asked once a recipient exists, so a missing support address never reaches
    // it.
    if (!m_gate.Admit(account, m_clock.elapsed())) {
        const QString reason =
            QStringLiteral("un avis a déjà été envoyé pour ce compte dans l'heure");
        emit trace(kModule,
                   QStringLiteral("TTWHttpCallUrl/critical error mail not sent: ") + reason);
        emit held(account, reason);
        return;
    }

    const TTWCriticalErrorNotice notice =
        TTWCriticalErrorMail(QFileInfo(ProgramFile()).fileName(), id, message);
    // Shared because the worker lambda must keep the promise alive until it calls finish, after
    // Report has returned.
    auto promise = std::make_shared<QPromise<TSendOutcome>>();
    auto* watcher = new QFutureWatcher<TSendOutcome>(this);
    // Owned by this object: once it is gone, the outcome is heard by nobody.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, account] {
        // A future that finished without any result falls back to the default outcome.
        const TSendOutcome outcome =
            watcher->future().resultCount() > 0 ? watcher->result() : TSendOutcome{};
        watcher->deleteLater();
        emit trace(kModule, outcome.result == kMailOk
                                ? QStringLiteral("TTWHttpCallUrl/critical error mail sent")
                                : QStringLiteral("TTWHttpCallUrl/critical error mail error %1: %2")
                                      .arg(outcome.result)
                                      .arg(outcome.error));
        emit finished(account, outcome.result, outcome.error);
    });
    // The watcher is connected and attached to the future before the worker is queued, so its
    // finished signal cannot be missed.
    watcher->setFuture(promise->future());
    promise->start();
    // Everything the worker needs is captured by value and `this` is not captured, so the worker
    // never touches this object.
    QThreadPool::globalInstance()->start([promise, notice, recipient, sessionUserId] {
        TSendOutcome outcome;
        // Every mail setting empty: the account's, then the installation's
        // defaults apply.
        outcome.result = SendAccountMail(
            sessionUserId, false, false, QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), notice.subject, notice.textBody, notice.htmlBody, recipient,
            QString(), QString(), QString(), &outcome.error);
        promise->addResult(outcome);
        promise->finish();
    });
}

} // namespace tarv
