/*
 * Builds SOAP 1.1 answer texts by hand. It makes an RPC/encoded envelope around a given body, a
 * server fault inside such an envelope, and a multipart/related message. In that message the
 * envelope is the root part and a second part carries binary data.
 */
#include "soap_texts.h"

namespace soaptexts {

QByteArray Envelope(const QByteArray& bodyContent) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
           bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

QByteArray FaultEnvelope(const QByteArray& faultString) {
    // The fault string is inserted as given, with no XML escaping.
    return Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>" +
                    faultString + "</faultstring><faultactor/></SOAP-ENV:Fault>");
}

Multipart WithAttachment(const QByteArray& bodyContent, const QByteArray& partHeader,
                         const QByteArray& data) {
    const QByteArray boundary = "MIMEBoundaryurn_uuid_0F6C2B1D";
    Multipart m;
    // The start parameter names the root part by the same Content-ID the envelope part carries
    // below. Both must match.
    m.contentType = "multipart/related; boundary=\"" + boundary +
                    "\"; type=\"text/xml\"; start=\"<rootpart@peer>\"";
    m.body = "--" + boundary +
             "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Transfer-Encoding: "
             "binary\r\nContent-ID: <rootpart@peer>\r\n\r\n" +
             Envelope(bodyContent) + "\r\n--" + boundary +
             "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: "
             "binary\r\n" +
             partHeader + "\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
    return m;
}

} // namespace soaptexts
