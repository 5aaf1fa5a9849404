#pragma once

// Plain computations of the alerts tab: the rows built from the alert
// records, the texts of the lone-worker pop-up, the period choices, the
// bounds of a load, the pop-up slots and the sort order. No widget here.

#include "tdatetime.h"
#include "u_rms_records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The fields of an alert's attribute text, numbered from 1. Each step takes
// the text before the first "/" and keeps the rest; the last field takes
// what is left. A text with fewer fields than asked gives empty fields.
// `rest`, when given, receives what follows the last field taken.
QStringList SplitAlertAttributes(const QString& attributes, int count, QString* rest = nullptr);

// Icons of the list, in the order of its image list.
enum TAlertIcon { aiNavigation = 0, aiImmobilisation = 1, aiPti = 2 };

// One row of the alerts list. `cells` holds the texts of the columns after
// the icon: date/time, driver, vehicle number, vehicle, description (a
// sector entrance fills the first only).
struct TAlertRow {
    int iAlertId = 0;
    tarv::TRMSAlertType type = tarv::TRMSAlertType::atUnknown;
    int iIcon = -1;                 // -1: no icon
    tarv::TDateTime dtCreation = 0; // as the backend gives it (UTC)
    QStringList cells;
};

// True for the alert types the list shows.
bool IsListedAlertType(tarv::TRMSAlertType type);

// The row of an alert, or none for a type the list does not show. The time
// is shown in local time, "hh:mm" when `oneDay` (the period is one day),
// else "dd/MM hh:mm".
std::optional<TAlertRow> BuildAlertRow(const tarv::TRMSAlertData& alert, bool oneDay);

// Local time of a backend (UTC) instant as the list shows it.
QString AlertTimeText(tarv::TDateTime utc, bool oneDay);

// Texts of a lone-worker alarm for its pop-up.
struct TAlarmTexts {
    QString vehicleNo, vehicleName, driverNo, driverName, address, zip, city, country;
};
TAlarmTexts AlarmTextsOf(const tarv::TRMSAlertData& alert);

// "address, city (zip - country)".
QString AlarmAddressText(const QString& address, const QString& city, const QString& zip,
                         const QString& country);
// `caption`, then " " + number and " " + name, each only when not empty.
QString AlarmIdentityText(const QString& caption, const QString& number, const QString& name);

// The entries of the period selector.
enum TAlertPeriod {
    apToday = 0,
    apYesterday,
    apThisWeek,
    apLastWeek,
    apThisMonth,
    apCustom,
    apCount
};

struct TDayPeriod {
    QDate from, to;
    bool operator==(const TDayPeriod&) const = default;
};

// The days of a period entry for `today`; none for the custom entry (the
// pickers keep their days) and for an unknown entry. Weeks begin on Monday.
std::optional<TDayPeriod> AlertPeriodOf(int entry, QDate today);

// How a period day is kept in the data module: that day at 12:00 local.
tarv::TDateTime AlertPeriodValue(QDate day);

// The UTC bounds of a load for a period kept as above: from the first
// day's 00:00 local to the day after the last at 00:00 local, both turned
// into UTC (the backend's clock), so that alerts of the first local hours
// of a day are not missed.
struct TAlertLoadBounds {
    tarv::TDateTime from = 0, to = 0;
};
TAlertLoadBounds AlertLoadBounds(tarv::TDateTime periodFrom, tarv::TDateTime periodTo);

// Sorting: a click on a column flips that column's flag (1 becomes -1,
// anything else 1); the flag gives the direction on every column.
int NextSortFlag(int flag);
// Ascending order of two rows on a list column: 0 the icon, 1 the creation
// time, any other the text of that column (case-sensitive). A missing cell
// counts as an empty text.
int CompareAlertRows(const TAlertRow& a, const TAlertRow& b, int column);
// Sorts stably by `column` in the direction of `flag` (1 up, -1 down).
void SortAlertRows(std::vector<TAlertRow>& rows, int column, int flag);
