#pragma once

// Conversions between the domain records and their gSOAP wire classes.
// ToWire allocates in the given soap context (freed with it); FromWire
// copies everything out, so the result outlives the context.

#include "soapStub.h"
#include "u_rms_records.h"

namespace tarv {

#define TARV_CONVERT_DECL(p, T)                                                                    \
    p##__##T* ToWire(struct soap* soap, const T& v);                                               \
    T FromWire(const p##__##T* w);
TARV_ALL_RECORDS(TARV_CONVERT_DECL)
#undef TARV_CONVERT_DECL

#define TARV_CONVERT_ARRAY_DECL(p, A, ip, T)                                                       \
    p##__##A* ToWire(struct soap* soap, const A& v);                                               \
    A FromWire(const p##__##A* w);
TARV_ALL_RECORD_ARRAYS(TARV_CONVERT_ARRAY_DECL)
#undef TARV_CONVERT_ARRAY_DECL

uconst__TRMSArrayOfId* ToWireIds(struct soap* soap, const TRMSArrayOfId& v);
TRMSArrayOfId FromWire(const uconst__TRMSArrayOfId* w);
uconst__TRMSArrayOfString* ToWireStrings(struct soap* soap, const TRMSArrayOfString& v);
TRMSArrayOfString FromWire(const uconst__TRMSArrayOfString* w);

QString FromWireText(const std::string& s);
std::string ToWireText(const QString& s);

} // namespace tarv
