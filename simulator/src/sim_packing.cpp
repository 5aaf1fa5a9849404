// Attachments of the "SA" operations: the records packed as the request
// agent writes them in its response files.
#include "sim_attachments.h"

#include "u_convert_data_type.h"

namespace zsim {

QByteArray PackOperations(const TRMSArrayOfOperation& ops) {
    return tarv::EncodeResponse(ops);
}
QByteArray PackTotals(const TTTWArrayOfTotalWorkingTime& totals) {
    return tarv::EncodeResponse(totals);
}
QByteArray PackActivities(const TTTWArrayOfWorkingTimes& activities) {
    return tarv::EncodeResponse(activities);
}
QByteArray PackInfractions(const TTTWArrayOfWorkingTimesAlerts& alerts) {
    return tarv::EncodeResponse(alerts);
}
QByteArray PackTrips(const TRMSArrayOfTrip& trips) {
    return tarv::EncodeResponse(trips);
}

} // namespace zsim
