#pragma once

// Plain computations of the drivers' working-time dashboard: duration texts,
// period bounds, the values kept in a driver's WEBFLEET description, ratios,
// amplitude, distance, colour thresholds and one list row per driver. No
// widget here: the view only shows what these functions answer.

#include "tdatetime.h"
#include "u_rms_records.h"
#include "u_rms_tomtomwork_type.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <climits>
#include <optional>
#include <vector>

namespace drv {

// ---- Durations --------------------------------------------------------

// A duration in days as the list shows it: minutes rounded (halves to even)
// and held in 16 bits, then hours and minutes; n = 2 gives "%2.2d:%2.2d",
// n = 3 "%3.3d:%2.2d", anything else "%1.1d:%2.2d".
QString FormatDuration(double days, int n = 2);
// The whole number of minutes of a duration (halves to even), without the
// 16-bit wrap of the text: comparisons use this.
qint64 DurationMinutes(double days);

// ---- Period choice ----------------------------------------------------

enum TDriverPeriod {
    dpToday = 0,
    dpYesterday,
    dpCurrentWeek,
    dpLastWeek,
    dpCurrentFortnight,
    dpCurrentMonth,
    dpCustom,
    dpCount
};

struct TDayRange {
    QDate from;
    QDate to;
    bool operator==(const TDayRange&) const = default;
};

// First and last day of a period choice seen from `today`; the custom
// choice answers `custom` unchanged (from and to swapped when reversed).
TDayRange PeriodRange(int choice, QDate today, TDayRange custom = {});
// The choices' captions, in the order of TDriverPeriod.
QStringList PeriodCaptions();
// Days of a period, both ends included (at least 1).
int PeriodDays(tarv::TDateTime fromDay, tarv::TDateTime toDay);
// Digits of the hours of the period's durations: 3 for 14 days or more.
int DurationDigits(tarv::TDateTime fromDay, tarv::TDateTime toDay);
// Width of the activity bar's scale, in days: two thirds of the period.
double BarScale(tarv::TDateTime fromDay, tarv::TDateTime toDay);

// ---- Description tags --------------------------------------------------

inline constexpr int kDefaultContractHours = 200;
inline constexpr int kMinContractHours = 1;
inline constexpr int kMaxContractHours = 744; // 31 days of 24 hours

// The text of a tag "<NAME=value>" (first occurrence), or none.
std::optional<QString> TagValue(const QString& description, const QString& name);
// Contract hours of a description; kDefaultContractHours without a tag or
// with a value that is not a whole number of 1 to 744 hours.
int ContractHours(const QString& description);
// Home position of a description; -91/-181 when absent or unreadable.
double HomeLatitude(const QString& description);
double HomeLongitude(const QString& description);
// Removes every "<NAME=...>" of the description: the text before and the
// text after (both trimmed) are joined by one space.
QString RemoveTag(const QString& description, const QString& name);
// The description with the contract hours tag replaced (or added) at its
// end, after one space when text precedes.
QString WithContractHours(const QString& description, int hours);
// The description with both home tags replaced by the given position.
QString WithHome(const QString& description, double latitude, double longitude);
// The typed contract hours: a whole number of 1 to 744 (spaces around
// allowed), or none.
std::optional<int> ParseContractHours(const QString& text);

// ---- Indicators ----------------------------------------------------------

// round(part * 100 / whole) limited to 0..100, or none when the whole is not
// above 0 (no division by zero).
std::optional<int> RatioPercent(double part, double whole);
// "n %" or empty.
QString RatioText(std::optional<int> percent);

// Remaining service of the month: contract - month service, in minutes.
// Zero or more is "-hh:mm"; below zero "+hh:mm" and the driver is over.
struct TRemaining {
    QString text;
    bool over = false;
    qint64 minutes = 0; // contract - service
};
TRemaining RemainingService(double contractDays, double monthServiceDays);

// Amplitude end - start in days; none when either end is missing (0) or the
// end is before the start.
std::optional<double> Amplitude(tarv::TDateTime start, tarv::TDateTime end);
// "-" for no amplitude or one of a day or more, else "hh:mm".
QString AmplitudeText(std::optional<double> amplitude);

// "n km" for a mileage in metres above 0 and below 3,000 km per day of the
// period; empty otherwise.
QString KilometresText(int mileageMetres, int periodDays);
bool KilometresShown(int mileageMetres, int periodDays);

// "HH:NN" of a backend (UTC) time in local time, "-" for 0.
QString LocalClockText(tarv::TDateTime utc);

// ---- Activities and colours ---------------------------------------------

// Icon of an activity: 0 work, 1 availability, 2 rest, 3 driving, 4 no card.
int ActivityIcon(int code);
// The colour of an activity code, as the platform value 0x00BBGGRR.
quint32 ActivityColorValue(int code);
QColor ActivityColor(int code);
QColor ColorFromValue(quint32 bgr);

enum class TAlarm { None, Warning, Alert };
// Continuous driving against the warning and alert limits (minutes): above
// the alert limit is an alert, above the warning limit a warning. Compared
// in whole minutes, so 24 hours and more count in full.
TAlarm DrivingPeriodAlarm(double drivingPeriodDays, int warningMinutes, int alertMinutes);
// The current activity is availability or work (3 or 6) and has lasted at
// least `maxMinutes` (whole minutes, days included).
bool CurrentActivityTooLong(int code, double durationDays, int maxMinutes);

// ---- Working-time alert configuration -------------------------------------

struct TDrivingLimits {
    int warning = INT_MAX;
    int alert = INT_MAX;
    bool operator==(const TDrivingLimits&) const = default;
};
// The continuous-driving limits: from the first rule of type 0 when it
// warns the driver, its value 1 and the "CC" written in the regulation text
// (read as ReadWorkingTimeParams reads it; the alert limit stays unset when
// the text gives no "CC", never the parameters' default).
TDrivingLimits DrivingPeriodLimits(const tarv::TTWArrayOfWorkingTimesAlertConfig& rules,
                                   const QString& regulation);

// ---- Drivers and their totals ----------------------------------------------

// A driver with his totals (none when the backend gave none).
struct TDriverMemory {
    tarv::TTTWDriver driver;
    std::optional<tarv::TTWTotalWorkingTime> wt;
};

// Service time of totals: driving + work + availability.
double ServiceTime(const tarv::TTWTotalWorkingTime& wt);
// Totals' driver number without the account prefix ("<account>.").
QString WithoutAccountPrefix(const QString& driverNo, const QString& account);
// The driver's key at the backend: "<account>.<number>".
QString DriverKey(const QString& account, const QString& driverNo);
// One entry per driver, with the totals whose number is the driver's; then
// sorted by service time, equal ones by the current activity code.
std::vector<TDriverMemory> PairDriversAndTotals(const tarv::TTTWDriverList& drivers,
                                                const tarv::TTTWArrayOfTotalWorkingTime& totals);

// ---- List rows ---------------------------------------------------------------

inline constexpr int kColumnCount = 26;
enum TColumn {
    colIcon = 0,
    colSince,
    colDrivingPeriod,
    colName,
    colVehicle,
    colContract,
    colMonthService,
    colRemaining,
    colWeekService,
    colNb10h,
    colReducedRests,
    colService,
    colServiceNight,
    colDriving,
    colWorking,
    colStandBy,
    colPause,
    colDrivingRatio,
    colStandByRatio,
    colServiceRatio,
    colAmplitude,
    colStart,
    colEnd,
    colKm,
    colPlace,
    colBar
};

// What a row needs besides the driver and his totals.
struct TRowContext {
    tarv::TDateTime fromDay = 0, toDay = 0; // the period (local days)
    bool endShown = true;                   // false for "Aujourd'hui"
    QString vehicleName;                    // shown after the vehicle number when not empty
    QString place;                          // zip-locality of the vehicle
    // Current activity: its start (UTC) when checked and known.
    std::optional<tarv::TDateTime> currentStart;
    // "Now" in UTC, as the start: the machine's own clock and time zone play
    // no part in "Depuis".
    tarv::TDateTime nowUtc = 0;
    int maxActivityMinutes = 30;
    int warningMinutes = INT_MAX, alertMinutes = INT_MAX;
};

struct TDriverRow {
    QString driverNo;
    int code = 0;
    int icon = 4;
    std::array<QString, kColumnCount> text;
    // Sort keys of numeric columns (missing values below every real one).
    std::array<double, kColumnCount> key{};
    bool hasTotals = false;
    bool remainingOver = false; // TSR cell red
    bool sinceOver = false;     // "Depuis" cell red
    bool over = false;          // the driver's mark (Tag)
    QString name1;              // what the filter looks at, with driverNo
    TAlarm drivingAlarm = TAlarm::None;
    double barDriving = 0, barWorking = 0, barStandBy = 0; // days
};

// The row of a driver; `wt` may be null (dashes).
TDriverRow BuildDriverRow(const tarv::TTTWDriver& driver, const tarv::TTWTotalWorkingTime* wt,
                          const TRowContext& context);
// Everything a rebuild of the list reads, as plain data.
struct TDriverRowsInput {
    const tarv::TTTWDriverList* drivers = nullptr;
    // The totals of the period shown; none gives dashes.
    const tarv::TTTWArrayOfTotalWorkingTime* totals = nullptr;
    const tarv::TTTWVehicleList* vehicles = nullptr;
    const tarv::TRMSArrayOfUnitLocation* units = nullptr;
    const tarv::TRMSArrayOfUnitDetail* details = nullptr;
    // Start (UTC) of the current activity by driver number (checked
    // activity only).
    const QHash<QString, double>* currentStarts = nullptr;
    bool fullVehicleName = false; // the plate (or name) after the number
    TRowContext base;             // period, clock and limits
};

// One row per driver, in the drivers' order: the vehicle's place comes from
// the vehicle's unit (device code) and its last location, the totals by
// driver number (the first of a number counts).
std::vector<TDriverRow> BuildDriverRows(const TDriverRowsInput& in);

// "zip-locality" of a location ("-" or an empty zip leaves the locality).
QString PlaceOf(const tarv::TRMSUnitLocationData& unit);

// True when column is compared as text (name, vehicle, place).
bool IsTextColumn(int column);
// Row order of a column: -1, 0 or 1.
int CompareRows(const TDriverRow& a, const TDriverRow& b, int column);
// The filter of the list: the upper-cased filter occurs in the upper-cased
// number or name 1 (an empty filter keeps every driver).
bool MatchesFilter(const tarv::TTTWDriver& driver, const QString& filter);
// Width of each bar of the activity bar in pixels (no bar for a scale of
// 0 or less).
int BarWidth(double valueDays, double scaleDays, int columnWidth);

} // namespace drv
