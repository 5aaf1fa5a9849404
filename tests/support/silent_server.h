#pragma once

// Loopback stand-ins for the time-out tests: a server that accepts every
// connection and never answers a byte, and a heartbeat that measures the
// longest stall of the thread it lives on.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

// Listens on 127.0.0.1 (a free port) from its creation.
class SilentServer : public QTcpServer {
public:
    SilentServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                s->setParent(this); // held open: read nothing, answer nothing
                ++m_connections;
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    int connections() const { return m_connections; }

private:
    int m_connections = 0;
};

// The longest gap between two ticks of a short timer on this thread; a
// blocking call shows up as a gap of its whole length.
class Heartbeat : public QObject {
public:
    explicit Heartbeat(int intervalMs = 10) {
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 LongestMs() const { return std::max(m_longest, m_clock.elapsed()); }
    // The longest gap so far, and a new count from now.
    qint64 TakeLongestMs() {
        const qint64 longest = LongestMs();
        m_longest = 0;
        m_clock.restart();
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};
