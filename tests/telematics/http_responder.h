#pragma once

// A small HTTP responder on 127.0.0.1 for the telematics suite: it keeps
// the request target it received and answers with a canned status and body,
// or not at all.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// Answers every request on its own connection, then closes it.
class HttpResponder {
public:
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    bool silent = false;   // accept and never answer
    QByteArray lastTarget; // "/extern?..." as it arrived

    HttpResponder() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] { accept(); });
    }
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    }

    // Query parameters exactly as sent: split at "&" and the first "=",
    // percent-decoding only (a "+" stays a "+").
    QStringList receivedParams() const {
        const QByteArray query = lastTarget.mid(lastTarget.indexOf('?') + 1);
        QStringList out;
        for (const QByteArray& item : query.split('&')) {
            const int eq = item.indexOf('=');
            out << QString::fromUtf8(item.left(eq)) + u'=' +
                       QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(eq + 1)));
        }
        return out;
    }
    QString received(const QString& key) const {
        for (const QString& p : receivedParams()) {
            if (p.startsWith(key + u'='))
                return p.mid(key.size() + 1);
        }
        return QStringLiteral("<absent>");
    }

private:
    QTcpServer server;

    void accept() {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n"))
                    return;
                const QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
                lastTarget = requestLine.split(' ').value(1);
                if (silent)
                    return;
                socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                              "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
};
