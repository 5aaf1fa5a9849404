#pragma once

// The backend's records as the programs hold them: plain value classes whose
// fields are generated from records.def ("F" + the element name), with the
// values a record has when the program creates it. Copying a record copies
// its nested records too, so Assign is a deep copy; arrays own their items.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <type_traits>
#include <vector>

#include "records.def"

namespace tarv {

enum class TRMSAlertType {
    atUnknown,
    atWarning,
    atAdvise,
    atInfo,
    atOperationAdvance,
    atOperationDelay,
    atOperationUndone,
    atPlanningAlertLevel1,
    atPlanningAlertLevel2,
    atPlanningAlertLevel3,
    atPti,
    atNavigation,
    atImmobilisation,
    atUnauthorizedUse,
    atServiceBegin,
    atSectorEntrance,
    atSectorExit,
    atNA
};

namespace rec {
using int32 = int;
using text = QString;
using dbl = double;
using boolean = bool;
using xsdatetime = QDateTime;
using alerttype = TRMSAlertType;

template <class T, class D> T Initial(D d) {
    if constexpr (std::is_same_v<T, QDateTime>)
        return QDateTime();
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(d);
    else
        return T(d);
}
} // namespace rec

#define TARV_DOMAIN_FIELD(t, n, d) rec::t F##n = rec::Initial<rec::t>(d);
#define TARV_DOMAIN_NESTED(p, T, n) T F##n;
#define TARV_DOMAIN_RECORD(p, T)                                                                   \
    struct T {                                                                                     \
        TARV_RECORD_##T(TARV_DOMAIN_FIELD, TARV_DOMAIN_NESTED) void Assign(const T& other) {       \
            *this = other;                                                                         \
        }                                                                                          \
        bool operator==(const T&) const = default;                                                 \
    };
TARV_ALL_RECORDS(TARV_DOMAIN_RECORD)
#undef TARV_DOMAIN_RECORD
#undef TARV_DOMAIN_NESTED
#undef TARV_DOMAIN_FIELD

#define TARV_DOMAIN_ARRAY(p, A, ip, T) using A = std::vector<T>;
TARV_ALL_RECORD_ARRAYS(TARV_DOMAIN_ARRAY)
#undef TARV_DOMAIN_ARRAY

using TRMSArrayOfId = std::vector<int>;
using TRMSArrayOfString = QStringList;
using TRMSArrayOfFloat = std::vector<double>;

// Plain holder of a session, beside the serialisable record.
struct TRMSSessionEx {
    int SessionId = 0;
    int UserId = 0;

    void Assign(const TRMSSession* s) {
        if (s) {
            SessionId = s->FSessionId;
            UserId = s->FUserId;
        }
    }
    void Assign(const TRMSSessionEx* s) {
        if (s) {
            SessionId = s->SessionId;
            UserId = s->UserId;
        }
    }
    void AssignTo(TRMSSession* s) const {
        if (s) {
            s->FSessionId = SessionId;
            s->FUserId = UserId;
        }
    }
    TRMSSession GetSession() const {
        TRMSSession s;
        AssignTo(&s);
        return s;
    }
};

// A new operation and a new operation type carry generated codes: "OPE" or
// "TOP" + the time as yyyymmddhhnnsszzz (+ "-" + process id for operations).
TRMSOperationData NewOperationData();
TRMSOperationTypeData NewOperationTypeData();

// Name of an alert type as it travels ("atPti"...), and back (atUnknown for
// an unknown name).
QString AlertTypeName(TRMSAlertType t);
TRMSAlertType AlertTypeFromName(const QString& name);

} // namespace tarv
