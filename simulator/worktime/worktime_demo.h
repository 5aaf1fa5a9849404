#pragma once

#include "worktime_types.h"

#include <QDate>

namespace zsim {

// Kinds of demo drivers. Day (service from 04:30-07:00) and Night (from
// 20:30-22:30) keep to every rule with the default thresholds. Infractions is
// a day driver who, every week, extends his daily driving beyond 9 h on
// Monday, Tuesday and Wednesday (the third time is one too many), drives 5 h
// on Tuesday with only a delivery between two drives (which often takes his
// work past 6 h without a break too) and rests only 8 h on Wednesday night, so
// that he starts Thursday in the small hours.
enum class TDemoProfile { Day, Night, Infractions };

struct TDemoPlace {
    QString name;
    double latitude = -91;
    double longitude = -181;
};

struct TDemoDriver {
    QString driverNo;
    QString driverName;
    QString objectNo;
    QString objectName;
    int firstId = 1;          // id of the first activity, the next ones follow
    int odometer = 100000;    // km when the first day starts
    QList<TDemoPlace> places; // the first is the depot where days start and end
};

// A plausible French HGV driver's activities from `firstDay` over `days`
// calendar days (local dates), in time order and without gaps: each working
// day from the depot through deliveries and back, the rests in between,
// weekends off. The same seed gives the same activities on any platform; each
// day draws from the seed and its own date.
QList<TActivity> GenerateDemoActivities(const TDemoDriver& driver, QDate firstDay, int days,
                                        quint64 seed, TDemoProfile profile);

} // namespace zsim
