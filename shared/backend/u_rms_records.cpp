/*
 * Gives new operation and operation-type records generated codes built from the current local
 * time, and converts alert types to and from the names they travel under. The name table is
 * indexed by the enumerator's value, so its order has to follow TRMSAlertType exactly. Values
 * outside the table read as "atUnknown", and names not in it read back as atUnknown.
 */
#include "u_rms_records.h"

#include <QCoreApplication>

namespace tarv {

namespace {
// Local time to the millisecond, 17 digits with no separators (4 year, then 2 each for month, day,
// hour, minute, second, then 3 for milliseconds), so codes made later sort after earlier ones as
// text.
QString Stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

// Entry i is the name of the TRMSAlertType enumerator whose value is i. Both hold 18 entries, so
// adding a type to the enum needs a name added here at the same position.
const char* const kAlertTypeNames[] = {"atUnknown",
                                       "atWarning",
                                       "atAdvise",
                                       "atInfo",
                                       "atOperationAdvance",
                                       "atOperationDelay",
                                       "atOperationUndone",
                                       "atPlanningAlertLevel1",
                                       "atPlanningAlertLevel2",
                                       "atPlanningAlertLevel3",
                                       "atPti",
                                       "atNavigation",
                                       "atImmobilisation",
                                       "atUnauthorizedUse",
                                       "atServiceBegin",
                                       "atSectorEntrance",
                                       "atSectorExit",
                                       "atNA"};
} // namespace

TRMSOperationData NewOperationData() {
    TRMSOperationData o;
    // "OPE", the 17-digit stamp, '-', then the process id. The pid keeps apart operations created
    // in the same millisecond by different processes; operation types carry no such suffix.
    o.FsCode = QStringLiteral("OPE") + Stamp() + u'-' +
               QString::number(QCoreApplication::applicationPid());
    return o;
}

TRMSOperationTypeData NewOperationTypeData() {
    TRMSOperationTypeData t;
    t.FsCode = QStringLiteral("TOP") + Stamp();
    return t;
}

QString AlertTypeName(TRMSAlertType t) {
    const int i = static_cast<int>(t);
    // Guards the index, so a value cast from an out-of-range integer, such as
    // static_cast<TRMSAlertType>(18), yields "atUnknown" rather than reading past the table.
    if (i < 0 || i >= int(std::size(kAlertTypeNames)))
        return QStringLiteral("atUnknown");
    return QString::fromLatin1(kAlertTypeNames[i]);
}

TRMSAlertType AlertTypeFromName(const QString& name) {
    // Linear, case-sensitive comparison against each name in order, so "atpti" is not found and
    // gives atUnknown.
    for (int i = 0; i < int(std::size(kAlertTypeNames)); ++i)
        if (name == QLatin1String(kAlertTypeNames[i]))
            return static_cast<TRMSAlertType>(i);
    return TRMSAlertType::atUnknown;
}

} // namespace tarv
