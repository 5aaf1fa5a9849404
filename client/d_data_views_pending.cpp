// Refreshes of the views that are not built yet: they run under the shared
// timer pattern and load nothing.
#include "d_data.h"

void TdmData::LoadMessages() {}
void TdmData::LoadEntretiens() {}
void TdmData::LoadPlanning() {}
void TdmData::LoadMapDrivers() {}
void TdmData::LoadInfractions() {}
