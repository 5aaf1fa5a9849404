#pragma once

#include "u_rms_records.h"

class QComboBox;

// The fleet selectors of the vehicles, maintenance, alerts and planning
// tabs: rounded items of height 20; a first entry "Toutes les flottes"
// tagged 0, then one entry per fleet tagged with its id; entry 0 selected.
void StyleFleetSelector(QComboBox* box);
void FillFleetSelector(QComboBox* box, const tarv::TRMSArrayOfFleetUnit& fleets);
// The fleet id of the selected entry (0: all fleets).
int SelectedFleetId(const QComboBox* box);
