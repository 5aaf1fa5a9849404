/*
 * A loopback HTTP server that answers SOAP requests with canned answers keyed by operation name.
 * The constructor creates the listening server and then moves it to a private thread. Each
 * connection buffers bytes in an Exchange until Parse yields a full request. AnswerFor records
 * that request and picks the answer, and the reply is written before the connection closes. The
 * answers and the recorded requests are shared between the test thread and the server thread under
 * one mutex. The static helpers build SOAP 1.1 bodies through soaptexts and SOAP 1.2 bodies
 * inline.
 */
#include "foreign_peer.h"

#include "soap_texts.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>

namespace {

// One HTTP exchange per connection: read the head and Content-Length bytes
// (or the chunks), answer, close.
struct Exchange {
    // Everything read so far on the connection; it grows on each readyRead until Parse succeeds.
    QByteArray data;

    // The request once complete, or nothing yet.
    std::optional<ForeignPeer::Request> Parse() const {
        // Nothing is parsed until the blank line ending the head arrives, and each call parses
        // again from the first byte.
        const int headEnd = data.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        const QList<QByteArray> lines = data.left(headEnd).split('\n');
        ForeignPeer::Request r;
        // The path is the second word of the request line; for example "POST /svc HTTP/1.1" gives
        // "/svc".
        r.path = lines.value(0).split(' ').value(1);
        qsizetype length = -1;
        bool chunked = false;
        for (const QByteArray& raw : lines.mid(1)) {
            // Splitting on '\n' leaves the '\r' on each line, which trimmed removes; header names
            // are compared in lower case.
            const QByteArray line = raw.trimmed();
            const int colon = line.indexOf(':');
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-length")
                length = value.toLongLong();
            else if (key == "transfer-encoding")
                chunked = value.toLower().contains("chunked");
            else if (key == "soapaction")
                r.soapAction = QByteArray(value).replace('"', "");
            else if (key == "content-type")
                r.contentType = value;
        }
        r.action = r.soapAction;
        if (r.action.isEmpty())
            for (const QByteArray& raw : r.contentType.split(';')) {
                const QByteArray param = raw.trimmed();
                if (param.toLower().startsWith("action="))
                    r.action = param.mid(7).replace('"', "");
            }
        const QByteArray rest = data.mid(headEnd + 4);
        if (chunked) {
            qsizetype at = 0;
            QByteArray body;
            for (;;) {
                const qsizetype eol = rest.indexOf("\r\n", at);
                if (eol < 0)
                    return std::nullopt;
                // Chunk sizes are hexadecimal; for example "1a" gives 26 bytes.
                const qsizetype size = rest.mid(at, eol - at).trimmed().toLongLong(nullptr, 16);
                // A zero-size chunk ends the body, and no trailer after it is waited for.
                if (size == 0) {
                    r.body = body;
                    return r;
                }
                // The chunk's data and its closing CRLF must both be present, or Parse waits for
                // more bytes; the next size line starts right after that CRLF.
                if (rest.size() < eol + 2 + size + 2)
                    return std::nullopt;
                body += rest.mid(eol + 2, size);
                at = eol + 2 + size + 2;
            }
        }
        // A body with neither chunking nor a Content-Length never counts as complete.
        if (length < 0 || rest.size() < length)
            return std::nullopt;
        r.body = rest.left(length);
        return r;
    }
};

// "urn:x#Op" (RPC toolkits) and "http://tempuri.org/Op" (.NET services).
QByteArray OperationOf(const ForeignPeer::Request& r) {
    const qsizetype hash = r.action.lastIndexOf('#');
    return r.action.mid((hash >= 0 ? hash : r.action.lastIndexOf('/')) + 1);
}

} // namespace

struct ForeignPeer::Impl {
    mutable QMutex lock;
    QMap<QByteArray, Answer> answers;
    QList<Request> requests;
    quint16 port = 0;
    QThread thread;
    QTcpServer* server = nullptr;

    // Every complete request is recorded, answered or not; a missing answer becomes a SOAP 1.2
    // fault when the request's Content-Type is application/soap+xml, and a SOAP 1.1 fault
    // otherwise.
    Answer AnswerFor(const Request& r) {
        QMutexLocker guard(&lock);
        requests.append(r);
        const QByteArray op = OperationOf(r);
        const auto it = answers.constFind(op);
        if (it == answers.constEnd())
            return r.contentType.startsWith("application/soap+xml")
                       ? Fault12("No canned answer for " + op)
                       : Fault("No canned answer for " + op);
        return it.value();
    }

    void Accept() {
        // The loop drains every pending connection, since one newConnection signal may stand for
        // several.
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            // The shared buffer lives as long as the lambda, which dies with the socket it is
            // connected through.
            auto exchange = std::make_shared<Exchange>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange] {
                exchange->data += socket->readAll();
                const std::optional<Request> r = exchange->Parse();
                if (!r)
                    return;
                const Answer a = AnswerFor(*r);
                // Status 0 closes the connection without writing anything.
                if (a.status == 0) {
                    socket->disconnectFromHost();
                    return;
                }
                // Only 200 gets "OK"; any other status is sent as "Internal Server Error".
                const QByteArray reason = a.status == 200 ? "OK" : "Internal Server Error";
                socket->write("HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason +
                              "\r\nServer: ForeignPeer/1.0\r\nContent-Type: " + a.contentType +
                              "\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                              "\r\nConnection: close\r\n\r\n");
                socket->write(a.body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
};

ForeignPeer::ForeignPeer() : d(std::make_unique<Impl>()) {
    // Listens from here, then serves from its own thread (its socket
    // notifiers follow it there).
    d->server = new QTcpServer;
    // With the server as context, Accept runs in the thread the server is moved to.
    QObject::connect(d->server, &QTcpServer::newConnection, d->server, [this] { d->Accept(); });
    // Port 0 lets the system choose a free port, which is read back before the move so host() can
    // return it at once.
    d->server->listen(QHostAddress::LocalHost, 0);
    d->port = d->server->serverPort();
    d->server->moveToThread(&d->thread);
    d->thread.start();
}

ForeignPeer::~ForeignPeer() {
    QTcpServer* server = d->server;
    // The server is deleted in its own thread, and the blocking call waits until that is done
    // before the thread is stopped.
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

QString ForeignPeer::host() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void ForeignPeer::setAnswer(const QByteArray& operation, const Answer& answer) {
    QMutexLocker guard(&d->lock);
    // A later answer for the same operation replaces the earlier one.
    d->answers.insert(operation, answer);
}

QList<ForeignPeer::Request> ForeignPeer::requests() const {
    QMutexLocker guard(&d->lock);
    // A copy taken under the lock, so the server thread may keep appending.
    return d->requests;
}

ForeignPeer::Request ForeignPeer::lastRequest(const QByteArray& operation) const {
    QMutexLocker guard(&d->lock);
    // The search runs from the newest request backward.
    for (auto it = d->requests.crbegin(); it != d->requests.crend(); ++it)
        if (OperationOf(*it) == operation)
            return *it;
    return {};
}

void ForeignPeer::clearRequests() {
    QMutexLocker guard(&d->lock);
    d->requests.clear();
}

QByteArray ForeignPeer::Envelope(const QByteArray& bodyContent) {
    return soaptexts::Envelope(bodyContent);
}

ForeignPeer::Answer ForeignPeer::Xml(const QByteArray& bodyContent) {
    Answer a;
    a.body = Envelope(bodyContent);
    return a;
}

ForeignPeer::Answer ForeignPeer::WithAttachment(const QByteArray& bodyContent,
                                                const QByteArray& partHeader,
                                                const QByteArray& data) {
    const soaptexts::Multipart m = soaptexts::WithAttachment(bodyContent, partHeader, data);
    Answer a;
    a.contentType = m.contentType;
    a.body = m.body;
    return a;
}

// The content type stays at the text/xml default, and only the status changes to 500.
ForeignPeer::Answer ForeignPeer::Fault(const QByteArray& faultString) {
    Answer a;
    a.status = 500;
    a.body = soaptexts::FaultEnvelope(faultString);
    return a;
}

ForeignPeer::Answer ForeignPeer::Xml12(const QByteArray& bodyContent) {
    Answer a;
    a.contentType = "application/soap+xml; charset=utf-8";
    a.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
             "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
             bodyContent + "</soap:Body></soap:Envelope>";
    return a;
}

ForeignPeer::Answer ForeignPeer::Fault12(const QByteArray& text) {
    Answer a = Xml12("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                     "<soap:Reason><soap:Text xml:lang=\"fr\">" +
                     text + "</soap:Text></soap:Reason><soap:Detail/></soap:Fault>");
    // Set after Xml12, which leaves the status at the default 200.
    a.status = 500;
    return a;
}
