/*
 * Builds drivers and their working-time totals with only the fields the drivers suites compare,
 * leaving every other field as the record types' defaults.
 */
#pragma once

// Drivers and their totals as the drivers suites build them.

#include "u_rms_records.h"
#include "u_rms_tomtomwork_type.h"

namespace fixtures {

// A day is 1.0, so 90 minutes is kHour + 30 * kMinute = 1/24 + 30/1440 = 0.0625.
inline constexpr double kHour = 1.0 / 24;
inline constexpr double kMinute = 1.0 / 1440;

// The code argument is stored in FiCurrentWorktate. A default-built QString leaves the description
// empty.
inline tarv::TTTWDriver Driver(const QString& no, const QString& name, int code = 0,
                               const QString& description = QString()) {
    tarv::TTTWDriver d;
    d.FsDriverNo = no;
    d.FsName1 = name;
    d.FiCurrentWorktate = code;
    d.FsDescription = description;
    return d;
}

inline tarv::TTWTotalWorkingTime Totals(const QString& no, double driving, double working,
                                        double standBy) {
    tarv::TTWTotalWorkingTime t;
    t.FsDriverNo = no;
    t.FdDriving = driving;
    t.FdWorking = working;
    t.FdStandBy = standBy;
    return t;
}

} // namespace fixtures
