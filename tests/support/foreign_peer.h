#pragma once

// A backend peer that shares nothing with our gSOAP contract: an HTTP server
// on 127.0.0.1 whose answers are texts written by hand in the manner of a
// SOAP toolkit other than gSOAP (an RPC/encoded server that sends its
// objects as multi-reference nodes, its arrays as SOAP-ENC:Array, its
// enumerations by name, its date-times with offsets, and its attachments as
// MIME parts). It keeps every request it receives so that a test can read
// it with an XML reader.
//
// The server runs on a thread of its own: the callers under test may block
// (a gSOAP proxy) or be another process (the agent).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class ForeignPeer {
public:
    struct Answer {
        int status = 200; // 0: the connection is closed without a word
        QByteArray contentType = "text/xml; charset=utf-8";
        QByteArray body;
    };
    struct Request {
        QByteArray path;
        QByteArray soapAction; // without its quotes
        QByteArray contentType;
        // The SOAPAction header, or else the Content-Type's action= (SOAP 1.2).
        QByteArray action;
        QByteArray body;
    };

    ForeignPeer();
    ~ForeignPeer();
    ForeignPeer(const ForeignPeer&) = delete;
    ForeignPeer& operator=(const ForeignPeer&) = delete;

    // "http://127.0.0.1:port"
    QString host() const;
    // The answer to the operation named after the "#" of the action, or
    // after its last "/" when it has no "#"; an operation without an answer
    // gets a SOAP fault (of the request's SOAP version).
    void setAnswer(const QByteArray& operation, const Answer& answer);
    QList<Request> requests() const;
    // The last request of an operation (empty when none came).
    Request lastRequest(const QByteArray& operation) const;
    void clearRequests();

    // The answer texts, in the foreign toolkit's manner.
    static QByteArray Envelope(const QByteArray& bodyContent);
    static Answer Xml(const QByteArray& bodyContent);
    // A multipart/related answer: the envelope first, then one binary part
    // named by `partHeader` ("Content-ID: <x>" or "Content-Location: y").
    static Answer WithAttachment(const QByteArray& bodyContent, const QByteArray& partHeader,
                                 const QByteArray& data);
    static Answer Fault(const QByteArray& faultString);
    // The same for a SOAP 1.2 document/literal service: application/soap+xml,
    // and a fault with a Code, a Receiver value and a French Reason.
    static Answer Xml12(const QByteArray& bodyContent);
    static Answer Fault12(const QByteArray& text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
