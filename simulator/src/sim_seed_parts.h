#pragma once

#include "sim_places.h"
#include "sim_store.h"

namespace zsim {

enum class TDriverProfile { Normal, Night, Infringing };

struct TDriverSeed {
    QString number; // WEBFLEET driver number
    QString name;
    QString group;
    int home = 0; // index in DemoPlaces()
    TDriverProfile profile = TDriverProfile::Normal;
    QString objectNo; // vehicle usually driven
};

void SeedMessagesAndAlerts(SimStore& store, const std::vector<TDriverSeed>& drivers, double now,
                           quint64 seed);
void SeedPlanning(SimStore& store, double today);
void SeedAlertRules(SimStore& store);
void SeedActivities(SimStore& store, const std::vector<TDriverSeed>& drivers,
                    const std::vector<TPlace>& places, double today);

} // namespace zsim
