// The alerts refresh.
#include "d_data.h"

void TdmData::LoadAlerts() {}
