#pragma once

// Conversions between the domain records and their gSOAP wire classes.
// ToWire allocates in the given soap context (freed with it); FromWire
// copies everything out, so the result outlives the context.

#include "soapStub.h"
#include "u_rms_records.h"

#include <functional>

namespace tarv {

#define TARV_CONVERT_DECL(p, T)                                                                    \
    p##__##T* ToWire(struct soap* soap, const T& v);                                               \
    T FromWire(const p##__##T* w);
TARV_ALL_RECORDS(TARV_CONVERT_DECL)
#undef TARV_CONVERT_DECL

#define TARV_CONVERT_ARRAY_DECL(p, A, ip, T)                                                       \
    enc_##A* ToWire(struct soap* soap, const A& v);                                                \
    A FromWire(const enc_##A* w);
TARV_ALL_RECORD_ARRAYS(TARV_CONVERT_ARRAY_DECL)
#undef TARV_CONVERT_ARRAY_DECL

enc_TRMSArrayOfId* ToWireIds(struct soap* soap, const TRMSArrayOfId& v);
TRMSArrayOfId FromWire(const enc_TRMSArrayOfId* w);
enc_TRMSArrayOfString* ToWireStrings(struct soap* soap, const TRMSArrayOfString& v);
TRMSArrayOfString FromWire(const enc_TRMSArrayOfString* w);

// What the converters noticed in an answer and kept going (an unknown
// enumeration name): given to the handler, from the thread that converts;
// without one, to qWarning.
void SetWireNoticeHandler(std::function<void(const QString&)> handler);
void WireNotice(const QString& text);

QString FromWireText(const std::string& s);
std::string ToWireText(const QString& s);

} // namespace tarv
