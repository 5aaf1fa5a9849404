/*
 * Small helpers for unit codes and location fixes: they strip an account prefix, find the latest
 * fix time or whether any fix is newer, and build a vehicle row's cell texts.
 */
#include "core/units.h"

QString CutAtFirstDot(const QString& code) {
    const qsizetype dot = code.indexOf(u'.');
    // Only the first dot splits: "a.b.c" gives "b.c".
    return dot < 0 ? QString() : code.mid(dot + 1);
}

tarv::TDateTime LatestFix(const tarv::TRMSArrayOfUnitLocation& units) {
    // Starting from 0 means an empty list yields 0, and fix times at or below 0 never raise the
    // result.
    tarv::TDateTime latest = 0;
    for (const tarv::TRMSUnitLocationData& u : units)
        latest = std::max(latest, u.Fdt);
    return latest;
}

bool HasNewerFix(const tarv::TRMSArrayOfUnitLocation& units, tarv::TDateTime previousLatest) {
    for (const tarv::TRMSUnitLocationData& u : units)
        if (u.Fdt > previousLatest)
            return true;
    return false;
}

QStringList VehicleRowTexts(const tarv::TRMSUnitLocationData& unit) {
    return {unit.FsName, QString::number(unit.FiStatus), unit.FsName,
            unit.FsCountry + u' ' + unit.FsZipCode + u'-' + unit.FsLocality};
}
