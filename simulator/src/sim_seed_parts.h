#pragma once

#include "sim_places.h"
#include "sim_store.h"

namespace zsim {

// Infringing, SixDays and LongDays break rules each in their own way
// (see TDemoProfile); together they raise every kind of infraction.
enum class TDriverProfile { Normal, Night, Infringing, SixDays, LongDays };

struct TDriverSeed {
    QString number; // WEBFLEET driver number
    QString name;
    QString group;
    int home = 0; // index in DemoPlaces()
    TDriverProfile profile = TDriverProfile::Normal;
    QString objectNo;   // vehicle usually driven
    QString objectName; // that vehicle's name, the same in every record
    // His contract hours are written below what he has worked this month
    // so far, so that his remaining service shows over.
    bool overContract = false;
    // When above 0: he has just driven this many minutes without a break
    // and is working now (the continuous-driving column's colours).
    int longDriveMinutes = 0;
    // When above 0: on Tuesday of last week he drove this many minutes
    // without a break.
    int stretchLastWeekMinutes = 0;
};

// The description tag of the contract hours, "<CONTRACT_HOURS=n>".
QString ContractHoursTag(int hours);

void SeedMessagesAndAlerts(SimStore& store, const std::vector<TDriverSeed>& drivers, double now,
                           quint64 seed);
void SeedPlanning(SimStore& store, double today);
void SeedAlertRules(SimStore& store);
// A second account on the same backend, with no user and nothing but one
// rule: what the demo account must never reach.
void SeedNeighbourAccount(SimStore& store);
void SeedActivities(SimStore& store, const std::vector<TDriverSeed>& drivers,
                    const std::vector<TPlace>& places, double today);
// Alerts on the day of a working-time infraction, found by the rules engine
// in the activities already seeded, and sector entries; after
// SeedActivities.
void SeedAlertsOnInfractions(SimStore& store, const std::vector<TDriverSeed>& drivers, double now);

} // namespace zsim
