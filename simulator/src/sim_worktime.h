#pragma once

// Working-time answers of the simulator, computed from the stored
// tachograph activities.

#include "sim_store.h"

#include <QByteArray>

namespace zsim {

// Driver keys arrive as "<account>.<driver number>"; an unknown driver
// gets a record with its error set.
TTTWArrayOfTotalWorkingTime TotalsForDrivers(SimStore& store, int accountId,
                                             const QStringList& driverKeys, double from, double to);
// Activities of one driver (or of every driver whose number is LIKE the
// pattern, when given), newest first.
TTTWArrayOfWorkingTimes DetailForDrivers(SimStore& store, int accountId, const QString& driverNo,
                                         const QString& likePattern, double from, double to);
std::optional<TTTWWorkingTimes> LastActivity(SimStore& store, int accountId,
                                             const QString& driverNo);
TTTWArrayOfWorkingTimesAlerts InfractionsForDrivers(SimStore& store, int accountId,
                                                    const QStringList& driverKeys, double from,
                                                    double to);

} // namespace zsim
