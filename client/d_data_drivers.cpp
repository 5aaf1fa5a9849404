// The drivers' working-time refresh and the account's working-time alert
// configuration.
#include "d_data.h"

void TdmData::LoadDrivers() {}

void TdmData::LoadAllWorkingTimesAlertConfig() {}
