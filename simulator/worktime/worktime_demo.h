#pragma once

#include "worktime_types.h"

#include <QDate>

namespace zsim {

// Kinds of demo drivers. Day (service from 04:30-07:00) and Night (from
// 20:30-22:30) keep to every rule with the default thresholds. The three
// others each break a few rules every week, the rest of their days lawful:
// - Infractions: a day driver who extends his daily driving beyond 9 h on
//   Monday, Tuesday and Wednesday (the third time is one too many), drives
//   5 h on Tuesday with only deliveries between two drives (which also takes
//   his work past 6 h without a break) and rests only 8 h on Wednesday night,
//   so that he starts Thursday in the small hours.
// - SixDays: a long-haul driver who works Saturdays too, 8 h 15 to 8 h 50 of
//   driving a day: over 48 h a week (the demo account's weekly limit), over
//   90 h in two weeks, and every weekend only a reduced weekly rest.
// - LongDays: a long-haul driver whose days run long. Monday he waits at a
//   customer's dock until his service passes 12 h; from Monday to Thursday
//   his amplitude passes 13 h, so that each night's rest has less than 11 h
//   inside its 24 hours: four reduced rests in a row, one too many. Friday he
//   is held up for hours at a customer's: an amplitude over 15 h, leaving
//   under 9 h of rest inside the day's 24 hours.
enum class TDemoProfile { Day, Night, Infractions, SixDays, LongDays };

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
    // A day (local date) when the driver, otherwise keeping to his profile,
    // drives this many minutes without a break: two drives with a delivery
    // between them. Day and Night profiles only.
    QDate stretchDay;
    int stretchMinutes = 0;
};

// A plausible French HGV driver's activities from `firstDay` over `days`
// calendar days (local dates), in time order and without gaps: each working
// day from the depot through deliveries and back, the rests in between,
// weekends off (Sundays only for SixDays). The same seed gives the same activities on any platform;
// each day draws from the seed and its own date.
QList<TActivity> GenerateDemoActivities(const TDemoDriver& driver, QDate firstDay, int days,
                                        quint64 seed, TDemoProfile profile);

} // namespace zsim
