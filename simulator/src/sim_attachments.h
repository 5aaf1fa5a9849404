#pragma once

// Helpers of the simulator's services: packed attachments, the planning
// criteria, the demo gazetteer and the maintenance updates.

#include "sim_store.h"

#include <QByteArray>

namespace zsim {

QByteArray PackOperations(const TRMSArrayOfOperation& ops);
QByteArray PackTotals(const TTTWArrayOfTotalWorkingTime& totals);
QByteArray PackActivities(const TTTWArrayOfWorkingTimes& activities);
QByteArray PackInfractions(const TTTWArrayOfWorkingTimesAlerts& alerts);
QByteArray PackTrips(const TRMSArrayOfTrip& trips);

// The planning board's criteria: " (OPEUNITID IN (ids)) AND (OPEBEGIN
// BETWEEN a AND b) ORDER BY OPEBEGIN DESC". Anything else selects nothing.
struct TOperationCriteria {
    TRMSArrayOfId unitIds;
    double from = 0, to = 0;
    bool valid = false;
};
TOperationCriteria ParseOperationCriteria(const QString& text);

TRMSAddressData GeocodeDemoAddress(const QString& address, const QString& zip, const QString& city,
                                   const QString& country);

// Applies an update statement of the maintenance editors: "UPDATE TBUNITEX
// SET <column> = <integer>, ... WHERE UNITID = <integer>" on the known
// maintenance columns of a unit of the account. Any other statement is
// refused (false) and changes nothing.
bool ExecuteMaintenanceUpdate(SimStore& store, int accountId, const QString& statement);

} // namespace zsim
