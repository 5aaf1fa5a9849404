#pragma once

// The notice of WEBFLEET's critical error "10000" to the maker's support,
// sent by the mail sender with the installation's default mail settings to
// the support mailbox of the deployment settings. The caller's thread never
// waits for it: the mail goes out on a worker thread, bounded by the mail
// sender's own time-outs, and its outcome comes back as a signal.

#include "u_rms_tomtomwork.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

namespace tarv {

class TTWCriticalErrorMailer : public QObject {
    Q_OBJECT
public:
    explicit TTWCriticalErrorMailer(QObject* parent = nullptr);

    // Returns at once. The notice is held when `account` had one within the
    // hour, or when the installation names no support mailbox; otherwise it
    // is sent on a worker thread, on behalf of `sessionUserId` (whose
    // account's mail settings come first, as for every mail of the client).
    void Report(const QString& account, const QString& id, const QString& message,
                int sessionUserId);

signals:
    // A notice not sent, and why.
    void held(const QString& account, const QString& reason);
    // A notice's sending ended: the mail sender's result code (0 when sent)
    // and error text.
    void finished(const QString& account, int result, const QString& error);
    void trace(const QString& module, const QString& msg);

private:
    TTWCriticalNoticeGate m_gate;
    QElapsedTimer m_clock; // monotonic, for the gate
};

} // namespace tarv
