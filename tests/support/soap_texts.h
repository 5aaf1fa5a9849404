#pragma once

// The envelope, fault and MIME texts of the foreign peer's answers, in the
// manner of an RPC/encoded toolkit other than gSOAP. Plain text builders
// (Qt Core only): the peer serves them, the fuzz seed program writes them.

#include <QByteArray>

namespace soaptexts {

QByteArray Envelope(const QByteArray& bodyContent);
QByteArray FaultEnvelope(const QByteArray& faultString);

// A multipart/related message: the envelope first, then one binary part
// named by `partHeader` ("Content-ID: <x>" or "Content-Location: y").
struct Multipart {
    QByteArray contentType;
    QByteArray body;
};
Multipart WithAttachment(const QByteArray& bodyContent, const QByteArray& partHeader,
                         const QByteArray& data);

} // namespace soaptexts
