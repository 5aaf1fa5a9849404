#pragma once

#include "tdatetime.h"

#include <QList>
#include <QString>

namespace zsim {

using tarv::TDateTime;

// One tachograph activity period of a driver. Times are UTC; an end of 0 means
// the activity is still running. Odometers are in kilometres.
struct TActivity {
    QString driverNo;
    QString driverName;
    QString objectNo;
    QString objectName;
    int id = 0;
    TDateTime start = 0;
    TDateTime end = 0;
    int code = 1;
    int startOdometer = 0;
    int endOdometer = 0;
    double startLat = -91;
    double startLon = -181;
    double endLat = -91;
    double endLon = -181;
    QString startPlace;
    QString endPlace;
};

// What an activity code stands for. A code and ten times that code name the
// same activity; unknown codes count as "no card".
enum class TActivityKind { NoCard, Rest, Availability, Work, Driving };
TActivityKind KindOfCode(int code);

// Working-time rules, in minutes unless stated. The defaults are those of
// Regulation (EC) 561/2006 and Directive 2002/15 as the account's parameters
// text spells them; the key of that text, where there is one, follows each
// field.
struct TRegulation {
    int fullBreak = 45;               // P1: break that ends a driving period
    int splitBreakFirst = 15;         // P2: first part of a split break
    int splitBreakSecond = 30;        // P3: second part of a split break
    int maxContinuousDriving = 270;   // CC
    int workBreak = 30;               // PT: break that ends a work period
    int workBreakPart = 15;           // shortest piece of such a break
    int maxContinuousWork = 360;      // TC
    int longWorkDay = 540;            // beyond this daily work ...
    int longWorkDayBreaks = 45;       // ... breaks must add up to this
    int dailyDriving = 540;           // CJ2
    int extendedDailyDriving = 600;   // CJ1
    int extendedDrivingsPerWeek = 2;  // NCJE (a count)
    int nightStart = 1320;            // DHN: local minutes after midnight
    int nightEnd = 300;               // FHN
    int dailyServiceNight = 600;      // TJN
    int dailyService = 720;           // TJ
    int splitRestFirst = 180;         // RJF1
    int splitRestSecond = 540;        // RJF2
    int dailyRest = 660;              // RJ
    int reducedDailyRest = 540;       // RR
    int reducedRestsAllowed = 3;      // NRR (a count)
    int amplitudeRegularRest = 780;   // ARJ
    int amplitudeReducedRest = 900;   // ARR
    int weeklyDriving = 3360;         // CH
    int fortnightDriving = 5400;      // two consecutive weeks
    int weeklyRest = 2700;            // regular weekly rest
    int reducedWeeklyRest = 1440;     // shortest rest that counts as weekly
    int maxWeeklyRestInterval = 8640; // from one weekly rest to the next (6 x 24 h)
};

// Reads the account's parameters text "KEY=minutes;KEY=minutes;..." over the
// defaults. Unknown keys and elements that are not KEY=integer are skipped, so
// a damaged text still yields usable rules.
TRegulation ParseRegulation(const QString& text);

// Infraction types as the client files them (icons, labels, the CRA export).
// Types 2, 4 and 5 are all judged by the rule of type 2 (daily amplitude and
// rest); the other types have a rule of their own number.
enum TInfractionType {
    itContinuousDriving = 0,
    itContinuousWork = 1,
    itAmplitude = 2,
    itDailyService = 3,
    itDailyRestMinimum = 4,
    itReducedDailyRests = 5, // value and reference are counts, not durations
    itDailyDriving = 6,
    itWeeklyDriving = 7,
    itFortnightDriving = 8,
    itWeeklyRest = 9,
};
QString InfractionLabel(int type);
int RuleTypeOfInfraction(int type);

// A driver's figures over one period. Durations are fractions of a day; the
// "current" figures are relative to the moment of the computation whatever
// period was asked.
struct TTotalWorkingTime {
    QString driverNo;
    QString driverName;
    double pause = 0;
    double driving = 0;
    double working = 0;
    double standBy = 0;
    double drivingNight = 0;
    double workingNight = 0;
    double standByNight = 0;
    int mileage = 0; // metres
    TDateTime nightStartTime = 0;
    TDateTime startTime = 0;
    TDateTime endTime = 0;
    TDateTime lastDrivingStartTime = 0;
    TDateTime lastWorkStartTime = 0;
    double serviceCurrentMonth = 0;
    double serviceCurrentWeek = 0;
    double drivingPeriod = 0;
    double workingPeriod = 0;
    int nb10hWeek = 0;
    int nbShortedNightWeek = 0;
    int error = 0;
    QString errorText;
};

// One infraction, shaped like the backend's working-time alert record. The
// account, rule and unit ids are left for the caller, who knows them.
struct TWorkingTimeAlert {
    int id = 0;
    int accountId = 0;
    int alertConfigId = 0;
    int type = 0;
    QString label;
    int unitId = 0;
    QString objectNo; // vehicle driven when the infraction ended, to find unitId
    QString resCode;  // driver number
    QString resName;
    TDateTime sendingDate = 0;
    TDateTime dateFrom = 0;
    TDateTime dateTo = 0;
    QString description;
    double value = 0;    // measured: a duration, or a count for type 5
    double valueRef = 0; // the threshold it is measured against
    int isSentToDriver = 0;
    int isAlert = 1;
    int isAlertClosed = 0;
};

} // namespace zsim
