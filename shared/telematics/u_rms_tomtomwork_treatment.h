#pragma once

// What every working-time view shares: the meaning of WEBFLEET's activity
// codes, the long-work-period test of the travel-expense rules, and the
// working-time regulation parameters of an account.

#include <QString>
#include <QStringList>

namespace tarv {

struct TTTWWorkingTimes;

// Activities as the working-time views tell them apart. WEBFLEET's work
// states come as they are: a code and ten times that code are the same
// activity, and any code not listed means no card.
enum class TTWActivityKind { None, Pause, Dispo, Work, Drive };

TTWActivityKind ActivityKind(int code);
// Language item naming the activity ("STR_ACTIVITY_PAUSE"...) and its French
// text when the language file has none ("Repos"...). Other work (6, 60) is
// named as work.
QString ActivityLangId(int code);
QString ActivityDefaultText(int code);

// True for a no-card or rest period (codes 1, 2, 10, 20) lasting more than
// 8 h 30; exactly 8 h 30 is not long. Durations are compared to the
// millisecond so that day fractions computed from clock times do not tip an
// exact 8 h 30 over.
bool IsLongWorkPeriod(const TTTWWorkingTimes& activity);
bool IsLongWorkPeriod(const TTTWWorkingTimes* activity);

// Working-time regulation parameters of an account, in minutes except the
// two counts. The account's eighth information field holds them as
// "KEY=minutes;KEY=minutes;..." (any order); the key of each field follows
// it.
struct TTWWorkingTimeParams {
    int fullBreak = 45;              // P1: break after a driving period
    int splitBreakFirst = 15;        // P2
    int splitBreakSecond = 30;       // P3
    int maxContinuousDriving = 270;  // CC
    int workBreak = 30;              // PT: break within continuous work
    int maxContinuousWork = 360;     // TC
    int dailyDriving = 540;          // CJ2
    int extendedDailyDriving = 600;  // CJ1
    int extendedDrivingsPerWeek = 2; // NCJE (a count)
    int nightStart = 1320;           // DHN: minutes after midnight
    int nightEnd = 300;              // FHN
    int dailyServiceNight = 600;     // TJN
    int dailyService = 720;          // TJ
    int splitRestFirst = 180;        // RJF1
    int splitRestSecond = 540;       // RJF2
    int dailyRest = 660;             // RJ
    int reducedDailyRest = 540;      // RR
    int reducedRestsAllowed = 3;     // NRR (a count)
    int amplitudeRegularRest = 780;  // ARJ
    int amplitudeReducedRest = 900;  // ARR
    // CH, weekly driving: not part of the start-up set, -1 until a text
    // gives it; the infraction settings write kWeeklyDrivingMinutes.
    int weeklyDriving = -1;

    static constexpr int kWeeklyDrivingMinutes = 2880;

    // The value of a key (case-insensitive), -1 for an unknown key.
    int Value(const QString& key) const;
    // Sets a key's value; false for an unknown key.
    bool SetValue(const QString& key, int value);

    bool operator==(const TTWWorkingTimeParams&) const = default;
};

// Reads the parameters text over the defaults. Keys are case-insensitive;
// unknown keys and elements that are not KEY=whole number (negative values
// included) are skipped, so a damaged text still gives usable parameters.
TTWWorkingTimeParams ParseWorkingTimeParams(const QString& text);
// The same reading, with the keys the text itself gave a usable value (in
// the spelling of the fields above, "CC"; a key written twice once): a
// caller can tell a value chosen for the account from a default.
struct TTWWorkingTimeParamsRead {
    TTWWorkingTimeParams params;
    QStringList keys;
    // True when the text gave `key` (case-insensitive).
    bool Has(const QString& key) const;
};
TTWWorkingTimeParamsRead ReadWorkingTimeParams(const QString& text);
// Writes every parameter as "KEY=value;" in the order of the fields (CH only
// when set); ParseWorkingTimeParams reads it back unchanged.
QString FormatWorkingTimeParams(const TTWWorkingTimeParams& params);

} // namespace tarv
