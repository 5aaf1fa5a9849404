#pragma once

// Plain computations of a driver's working-time detail window: the activity
// texts and icons, the cells of the activity list, the bounds of the time
// strip, the summary labels and the anomalies (infractions and alerts of
// the driver, merged in time order). No widget here.

#include "tdatetime.h"
#include "u_rms_records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace wtd {

// ---- Activities ------------------------------------------------------------

// "Inconnu", "Temps libre", "Repos", "Dispo", "Travail", "Conduite" or
// "Autre".
QString ActivityText(int code);
// Icon of the activity list: 0 work, 1 availability, 2 rest, 3 driving, 4
// any other code; none (-1) for 0 (no card).
int ActivityListIcon(int code);
// The picture of the printed report for an activity code.
QString ActivityPictureName(int code);

// A duration in days as this window writes it: whole minutes, "hhhmm" with
// two digits of hours below 100 and three (or more) above; empty for a
// negative duration (an end before its start).
QString DurationText(double days);
// "dd/mm hhhmm" of a local instant ("dd/mm/yy hhhmm" with the year).
QString LocalDateTimeText(tarv::TDateTime local, bool withYear = false);

// A text from WEBFLEET as the backend relays it: UTF-8 bytes carried one
// byte a character are decoded; any other text stays as it is.
QString RepairWebfleetText(const QString& text);

// The end of an activity as shown: "now" while it runs (end 0).
tarv::TDateTime ShownEnd(const tarv::TTTWWorkingTimes& a, tarv::TDateTime nowUtc);

// The odometer difference in metres when it is a distance to show: the end
// not below the start and no more than 3,000 km between them.
std::optional<int> ShownDistanceMetres(const tarv::TTTWWorkingTimes& a);
// "12,3" (km, one decimal) or empty.
QString DistanceText(const tarv::TTTWWorkingTimes& a);
// The start place, "=>" and the end place when they differ.
QString PlaceText(const tarv::TTTWWorkingTimes& a);
QString VehicleText(const tarv::TTTWWorkingTimes& a);

// A highlighted period (UTC); both ends 0 when there is none.
struct TPeriodUtc {
    tarv::TDateTime from = 0, to = 0;
    bool IsSet() const { return from != 0 && to != 0; }
};

inline constexpr int kActivityColumns = 7;
enum TActivityColumn { acIcon = 0, acDuration, acDistance, acStart, acEnd, acVehicle, acPlace };

struct TActivityRow {
    tarv::TTTWWorkingTimes activity; // as received (a running one keeps end 0)
    int icon = -1;
    std::array<QString, kActivityColumns> text;
    // Sort keys: icon, duration (days), distance (metres; -1 none), start,
    // end; text columns sort by their text.
    std::array<double, kActivityColumns> key{};
    bool highlighted = false; // inside the highlighted period: red
};

TActivityRow BuildActivityRow(const tarv::TTTWWorkingTimes& a, tarv::TDateTime nowUtc,
                              TPeriodUtc highlight);
std::vector<TActivityRow> BuildActivityRows(const tarv::TTTWArrayOfWorkingTimes& activities,
                                            tarv::TDateTime nowUtc, TPeriodUtc highlight);
bool IsActivityTextColumn(int column);

// ---- Time strip --------------------------------------------------------------

// Left and right edges of the strip, local time on whole hours.
struct TStripBounds {
    tarv::TDateTime left = 0, right = 0;
};
// From one hour before the oldest activity's start (its end when it is a
// rest of more than 5 hours) to the hour after the newest one's end (now
// while it runs); none without activities. The activities' order does not
// matter.
std::optional<TStripBounds> StripBounds(const tarv::TTTWArrayOfWorkingTimes& activities,
                                        tarv::TDateTime nowUtc);

// Where things go on a strip of a given size, edges in local time.
struct TStripGeometry {
    TStripBounds bounds;
    int width = 0, height = 0;
    // Nothing is drawn for a strip of less than a minute.
    bool Drawable() const;
    // x(t) = round((t - left) * (width - 20) / (right - left)) + 10.
    int X(tarv::TDateTime local) const;
    // The top of an activity's bar: full height for driving and unknown
    // codes, a quarter down for work, a third for availability, half way for
    // rest, free time and no card.
    int BarTop(int code) const;
    int BarBottom() const { return height - 35; }
};

// A mark of the time scale: an hour ("08h", with its tick) or a date
// ("3/12") under it.
struct TStripMark {
    int x = 0;
    QString text;
    bool date = false;
};
// Hour marks at least 26 pixels apart and date marks at least 36 apart,
// from the first day's midnight to the right edge; the first day's date is
// written at the left edge when its midnight lies before it.
std::vector<TStripMark> StripMarks(const TStripGeometry& g);

// The "Information" panel of an activity.
struct TStripInfo {
    QString caption, activity, period, vehicle, distance, place;
};
TStripInfo StripInfoOf(const tarv::TTTWWorkingTimes& a, const QString& driverNo,
                       const QString& driverName, tarv::TDateTime nowUtc);

// ---- Summary -------------------------------------------------------------------

inline constexpr int kSummaryCount = 10;
// "Conduite :", "Travail :", "Dispo :", "Repos :", "Tps service :", "Tps
// service nuit :", "TC/TS :", "Prise service :", "Fin service :",
// "Amplitude :".
const std::array<QString, kSummaryCount>& SummaryCaptions();
std::array<QString, kSummaryCount> SummaryTexts(const tarv::TTWTotalWorkingTime& wt);

// ---- Anomalies -----------------------------------------------------------------

// "Alerte SOS", "Alerte navigation", "Alerte durée d'immobilisation
// excessive", "Alerte entrée secteur"; empty for any other type.
QString AlertTypeToString(tarv::TRMSAlertType type);
// True for the alert types the window lists (SOS, navigation, immobilisation,
// sector entry).
bool IsAnomalyAlertType(tarv::TRMSAlertType type);
// The driver an alert names in its first "/" field: SOS alerts as
// "<account>.<number>", navigation and immobilisation as the number; a
// sector entry may use either form.
bool AlertConcernsDriver(const tarv::TRMSAlertData& alert, const QString& driverNo,
                         const QString& account);

// The reference labels of the anomaly icons, in icon order.
const QStringList& AnomalyReferenceLabels();

struct TAnomalyRow {
    bool isAlert = false;
    tarv::TDateTime utc = 0; // the alert's date or the infraction's start
    int icon = -1;
    QString date, type, description; // date in local time
    tarv::TRMSAlertType alertType = tarv::TRMSAlertType::atUnknown;
    int infractionId = 0;
    bool highlighted = false; // the highlighted infraction's own row: red
};

// The driver's infractions (his number, with or without the account's
// prefix) and his alerts of the listed types, each in time order, merged:
// the earlier first, an infraction before an alert at the same instant.
std::vector<TAnomalyRow> BuildAnomalyRows(const tarv::TTTWArrayOfWorkingTimesAlerts& infractions,
                                          const tarv::TRMSArrayOfAlert& alerts,
                                          const QString& driverNo, const QString& account,
                                          TPeriodUtc highlight);
// "<measured> au lieu de <reference> (<description>)"; a count (type 5,
// reduced daily rests) as "3 fois au lieu de 2 fois maxi".
QString InfractionDescription(const tarv::TTWWorkingTimesAlert& infraction);
// The description of an immobilisation alert from its first digit, as the
// printed report gives it.
QString ReportAnomalyDescription(const TAnomalyRow& row);

} // namespace wtd
