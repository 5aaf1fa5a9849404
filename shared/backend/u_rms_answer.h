#pragma once

// How a proxy's answer is read once gSOAP has received it: the context's
// settings, the fault turned into ESoapFault, the attachments named by
// Content-Location, the attachment's bytes. Shared by the services and by
// the fuzz target that feeds the proxies hostile answers, so both read an
// answer the same way.

#include "u_rms_services.h"

#include "soapH.h"

#include <QByteArray>
#include <QString>

#include <mutex>

namespace tarv {

// Every proxy reads and writes UTF-8 texts.
inline constexpr soap_mode kMode = SOAP_C_UTFSTRING;

// gSOAP refuses an array of more than 100,000 items by default and the
// whole answer with it; a fleet's positions or a month of activities can
// exceed that, so the limit is set where the records themselves would no
// longer fit in memory: 2^24 records of a hundred bytes and more each.
// It must not go higher: gSOAP allocates and clears the array an answer
// declares (SOAP-ENC:arrayType="...[n]") before it reads a single item, so
// this bound is also what a few bytes of answer can make us allocate (128 MB
// of pointers here; at 2^30, 8 GB). It bounds the whole message, not each
// array: the generated readers take each declared size from it (see
// soap/item_budget.cmake), else an answer declaring many arrays would cost
// that much per array.
inline constexpr size_t kMaxItems = size_t(1) << 24;

// Gives every message read in this context the whole item budget again.
inline void InstallItemBudget(struct soap* soap) {
    soap->maxoccurs = kMaxItems;
    soap->fprepareinitrecv = [](struct soap* s) {
        s->maxoccurs = kMaxItems;
        return int(SOAP_OK);
    };
}

// TLS for a client context: the server's certificate is checked against the
// system's authorities, and its name against the URL's host. False when the
// context could not be set up. Every proxy of the programs that may speak
// TLS goes through here.
inline bool UseVerifiedTls(struct soap* soap) {
    static std::once_flag once;
    std::call_once(once, [] { soap_ssl_init(); });
    return soap_ssl_client_context(soap, SOAP_SSL_DEFAULT, nullptr, nullptr,
                                   "/etc/ssl/certs/ca-certificates.crt", nullptr,
                                   nullptr) == SOAP_OK;
}

// gSOAP reads a positive limit as seconds and a negative one as
// microseconds: whole seconds stay seconds, anything else is sent exactly.
inline int SoapTimeout(int ms) {
    if (ms <= 0)
        return 0;
    // Microseconds only below half an hour (they would overflow beyond).
    return ms % 1000 == 0 || ms > 1800000 ? (ms + 999) / 1000 : -ms * 1000;
}

// A failed call is reported with the fault's own message (the server's
// faultstring, or gSOAP's text for a transport error), not gSOAP's printed
// fault wrapper: the message is what the journal and the user see.
template <class P> void Check(P& proxy, int rc) {
    if (rc == SOAP_OK)
        return;
    soap_set_fault(proxy.soap);
    QString text = QString::fromUtf8(soap_fault_string(proxy.soap)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("SOAP error %1").arg(rc);
    throw ESoapFault(text);
}

// The attachment named by an href, when it is its Content-Location: the
// same text, or one of them the other's last path segments (a location
// given relative to the message's base).
inline bool LocationMatches(const char* href, const char* location) {
    const QByteArray h = QByteArray(href).trimmed(), l = QByteArray(location).trimmed();
    if (h.isEmpty() || l.isEmpty())
        return false;
    return h == l || l.endsWith('/' + h) || h.endsWith('/' + l);
}

// Some servers name their attachments by Content-Location rather than
// Content-ID. gSOAP resolves only the latter, and fails the call for a
// reference it could not resolve once the whole message is read. The
// parts are all there by then: resolve the rest by location and keep the
// answer; a reference that names no part at all still fails the call.
inline int ResolveByLocation(struct soap* soap, int rc) {
    if ((rc != SOAP_DIME_HREF && rc != SOAP_MIME_HREF) || !soap->xlist)
        return rc;
    for (soap_xlist* x = soap->xlist; x; x = x->next) {
        const soap_multipart* part = nullptr;
        for (const soap_multipart* c = soap->mime.list; c && !part; c = c->next)
            if (c->location && LocationMatches(x->id, c->location))
                part = c;
        if (!part)
            return rc;
        *x->ptr = reinterpret_cast<unsigned char*>(const_cast<char*>(part->ptr));
        *x->size = int(part->size);
        *x->type = const_cast<char*>(part->type);
        if (x->options)
            *x->options = const_cast<char*>(part->options ? part->options : part->description);
    }
    soap->error = SOAP_OK;
    return SOAP_OK;
}

// A missing attachment is a null array; one that is there without records
// an empty, non-null one: the agent journals only the former.
inline QByteArray Attachment(const xsd__base64Binary* b) {
    if (!b)
        return QByteArray();
    if (!b->__ptr || b->__size <= 0)
        return QByteArray(0, '\0');
    return QByteArray(reinterpret_cast<const char*>(b->__ptr), b->__size);
}

} // namespace tarv
