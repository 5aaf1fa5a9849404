/*
 * Converts between the domain records and their gSOAP wire classes in both directions. Put and Get
 * overloads do the per-field work, and the record and array converters are generated by expanding
 * each record's field list (TARV_RECORD_##T), so a field added to a list is converted both ways.
 * Id and string arrays are converted by hand. Values the readers accept without recognising them
 * go to WireNotice, whose handler is shared process-wide under a mutex.
 */
#include "u_rms_convert.h"

#include "soapH.h"

#include <mutex>

namespace tarv {

// QString::fromStdString reads the bytes as UTF-8 and toStdString writes UTF-8, the encoding the
// proxies' contexts use.
QString FromWireText(const std::string& s) {
    return QString::fromStdString(s);
}
std::string ToWireText(const QString& s) {
    return s.toStdString();
}

namespace {

std::mutex g_noticeLock;
std::function<void(const QString&)> g_noticeHandler;

} // namespace

void SetWireNoticeHandler(std::function<void(const QString&)> handler) {
    std::lock_guard lock(g_noticeLock);
    g_noticeHandler = std::move(handler);
}

// The handler is copied under the lock and called after it is released, so a slow handler does not
// hold up other threads, and a handler that calls SetWireNoticeHandler does not deadlock on the
// non-recursive mutex.
void WireNotice(const QString& text) {
    std::function<void(const QString&)> handler;
    {
        std::lock_guard lock(g_noticeLock);
        handler = g_noticeHandler;
    }
    if (handler)
        handler(text);
    else
        qWarning("%s", qPrintable(text));
}

namespace {

// Put copies a domain field into its wire member and Get copies it back; the field-list macros
// pick the overload from the two members' types, so each field type used in a record needs one of
// each.
void Put(int& w, int v) {
    w = v;
}
void Put(double& w, double v) {
    w = v;
}
void Put(bool& w, bool v) {
    w = v;
}
void Put(std::string& w, const QString& v) {
    w = v.toStdString();
}
// An invalid date is written as 0, and Get reads 0 back as an invalid date, so 0 means no date in
// both directions.
void Put(time_t& w, const QDateTime& v) {
    w = v.isValid() ? time_t(v.toSecsSinceEpoch()) : 0;
}
void Put(std::string& w, TRMSAlertType v) {
    w = AlertTypeName(v).toStdString();
}

void Get(int& v, int w) {
    v = w;
}
void Get(double& v, double w) {
    v = w;
}
void Get(bool& v, bool w) {
    v = w;
}
void Get(QString& v, const std::string& w) {
    v = QString::fromStdString(w);
}
void Get(QDateTime& v, time_t w) {
    v = w ? QDateTime::fromSecsSinceEpoch(w, Qt::UTC) : QDateTime();
}
// A name this program does not know (a newer backend) is read as atUnknown
// and reported; the record and the rest of the answer are kept. A number is
// taken as the enumeration's ordinal, as some toolkits send it.
void Get(TRMSAlertType& v, const std::string& w) {
    // Surrounding whitespace is dropped before the name is matched.
    const QString name = QString::fromStdString(w).trimmed();
    v = AlertTypeFromName(name);
    // Stops here when the name was recognised, when it is literally atUnknown, or when it is
    // empty, so an empty name becomes atUnknown without a notice.
    if (v != TRMSAlertType::atUnknown || name == QLatin1String("atUnknown") || name.isEmpty())
        return;
    bool number = false;
    const int i = name.toInt(&number);
    // Only ordinals from 0 to atNA's are accepted: for "-1", or a number past atNA, the value
    // stays atUnknown from the lookup and the notice is sent.
    if (number && i >= 0 && i <= static_cast<int>(TRMSAlertType::atNA)) {
        v = static_cast<TRMSAlertType>(i);
        return;
    }
    WireNotice(QStringLiteral("Type d'alerte inconnu \"%1\" lu comme atUnknown").arg(name));
}

// Asks for at least one slot, so an empty array still gets a non-null __ptr with __size 0 and
// soap_malloc never gets a zero-byte request.
template <class Item> Item** NewPointerArray(struct soap* soap, size_t n) {
    return static_cast<Item**>(soap_malloc(soap, sizeof(Item*) * (n ? n : 1)));
}

} // namespace

// Each field list calls the first macro with a plain field's type, name and default, and the
// second with a nested record's prefix, type and name; the domain member is the name prefixed with
// F, and the wire member is the bare name.
#define TARV_TO_FIELD(t, n, d) Put(w->n, v.F##n);
#define TARV_TO_NESTED(p, T, n) w->n = ToWire(soap, v.F##n);
#define TARV_FROM_FIELD(t, n, d) Get(v.F##n, w->n);
// A null nested wire pointer leaves the nested record default-constructed.
#define TARV_FROM_NESTED(p, T, n)                                                                  \
    if (w->n)                                                                                      \
        v.F##n = FromWire(w->n);
// ToWire builds the wire object inside the soap context, so it lives as long as the context;
// FromWire returns a default record for a null pointer.
#define TARV_CONVERT_RECORD(p, T)                                                                  \
    p##__##T* ToWire(struct soap* soap, const T& v) {                                              \
        p##__##T* w = soap_new_##p##__##T(soap);                                                   \
        TARV_RECORD_##T(TARV_TO_FIELD, TARV_TO_NESTED) return w;                                   \
    }                                                                                              \
    T FromWire(const p##__##T* w) {                                                                \
        T v;                                                                                       \
        if (!w)                                                                                    \
            return v;                                                                              \
        TARV_RECORD_##T(TARV_FROM_FIELD, TARV_FROM_NESTED) return v;                               \
    }
TARV_ALL_RECORDS(TARV_CONVERT_RECORD)

#define TARV_CONVERT_ARRAY(p, A, ip, T)                                                            \
    enc_##A* ToWire(struct soap* soap, const A& v) {                                               \
        enc_##A* w = soap_new_enc_##A(soap);                                                       \
        w->__size = int(v.size());                                                                 \
        w->__ptr = NewPointerArray<ip##__##T>(soap, v.size());                                     \
        for (size_t i = 0; i < v.size(); ++i)                                                      \
            w->__ptr[i] = ToWire(soap, v[i]);                                                      \
        return w;                                                                                  \
    }                                                                                              \
    A FromWire(const enc_##A* w) {                                                                 \
        A v;                                                                                       \
        if (!w || !w->__ptr)                                                                       \
            return v;                                                                              \
        v.reserve(size_t(w->__size));                                                              \
        for (int i = 0; i < w->__size; ++i)                                                        \
            v.push_back(FromWire(w->__ptr[i]));                                                    \
        return v;                                                                                  \
    }
TARV_ALL_RECORD_ARRAYS(TARV_CONVERT_ARRAY)

enc_TRMSArrayOfId* ToWireIds(struct soap* soap, const TRMSArrayOfId& v) {
    auto* w = soap_new_enc_TRMSArrayOfId(soap);
    w->__size = int(v.size());
    // Uses the same at-least-one allocation as NewPointerArray, but the ints are stored directly
    // rather than as pointers.
    w->__ptr = static_cast<int*>(soap_malloc(soap, sizeof(int) * (v.size() ? v.size() : 1)));
    for (size_t i = 0; i < v.size(); ++i)
        w->__ptr[i] = v[i];
    return w;
}

TRMSArrayOfId FromWire(const enc_TRMSArrayOfId* w) {
    TRMSArrayOfId v;
    if (w && w->__ptr)
        v.assign(w->__ptr, w->__ptr + w->__size);
    return v;
}

enc_TRMSArrayOfString* ToWireStrings(struct soap* soap, const TRMSArrayOfString& v) {
    auto* w = soap_new_enc_TRMSArrayOfString(soap);
    w->__size = int(v.size());
    // Allocates the strings in the context, at least one even for an empty list, and fills them as
    // UTF-8.
    w->__ptr = soap_new_std__string(soap, v.isEmpty() ? 1 : int(v.size()));
    for (qsizetype i = 0; i < v.size(); ++i)
        w->__ptr[i] = v[i].toStdString();
    return w;
}

TRMSArrayOfString FromWire(const enc_TRMSArrayOfString* w) {
    TRMSArrayOfString v;
    // A null array gives an empty list; each string is copied, so the list does not depend on the
    // context.
    if (w && w->__ptr)
        for (int i = 0; i < w->__size; ++i)
            v.append(QString::fromStdString(w->__ptr[i]));
    return v;
}

} // namespace tarv
