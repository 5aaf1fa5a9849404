#pragma once

#include "worktime_types.h"

#include <QDate>

namespace zsim {

// Kinds of demo drivers. Day and Night keep to every rule; Infractions is a
// day driver who, every week, drives 5 h without a break on Tuesday, extends
// his daily driving beyond 9 h on Monday, Tuesday and Wednesday (the third
// time is one too many) and rests only 8 h on Wednesday night.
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
