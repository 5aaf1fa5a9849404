/*
 * Turns backend alert records into rows of the alerts list and texts for the lone-worker pop-up,
 * and works out period days, load bounds and sort order. SplitAlertAttributes cuts the
 * "/"-separated attribute text. BuildAlertRow and AlarmTextsOf then read its fields by position,
 * and AlertTimeText turns the UTC creation instant into local "hh:mm" or "dd/MM hh:mm". For
 * loading, AlertPeriodOf gives the days of a selector entry, AlertPeriodValue keeps each day as
 * its noon, and AlertLoadBounds turns the kept days into UTC bounds. CompareAlertRows orders two
 * rows on one column, and SortAlertRows applies it in the direction that NextSortFlag toggles.
 */
#include "core/alerts.h"

#include "core/lang.h"
#include "core/units.h"
#include "localtime.h"

#include <algorithm>
#include <cmath>

using namespace tarv;

QStringList SplitAlertAttributes(const QString& attributes, int count, QString* rest) {
    QStringList fields;
    QString left = attributes;
    // The result always holds `count` entries. Once the text runs out, each further field is
    // empty, which is what lets callers index f[10] without checking. For example, "a/b" with
    // count 4 gives "a", "b", "", "".
    for (int i = 0; i < count; ++i) {
        const qsizetype slash = left.indexOf(u'/');
        if (slash < 0) {
            fields.append(left);
            left.clear();
        } else {
            fields.append(left.left(slash));
            left = left.mid(slash + 1);
        }
    }
    // What is left is the text after the count-th "/". For example, "1/2/3/4/x/y" with count 4
    // leaves "x/y", so a trailing description keeps its own slashes.
    if (rest)
        *rest = left;
    return fields;
}

bool IsListedAlertType(TRMSAlertType type) {
    return type == TRMSAlertType::atPti || type == TRMSAlertType::atNavigation ||
           type == TRMSAlertType::atImmobilisation || type == TRMSAlertType::atSectorEntrance;
}

QString AlertTimeText(TDateTime utc, bool oneDay) {
    // Whole minutes of the local instant; rounding to the second first keeps
    // 10:59:59.9999 (a day fraction that is not exact) at 11:00.
    const qint64 seconds = std::llround(UtcToLocal(utc) * 86400.0);
    // Floor division, so an instant before day zero still lands on the right day. For example,
    // seconds = -1 gives day -1 and inDay 86399, shown as 23:59.
    const qint64 day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 inDay = seconds - day * 86400;
    const QString time = QStringLiteral("%1:%2")
                             .arg(inDay / 3600, 2, 10, QChar(u'0'))
                             .arg(inDay % 3600 / 60, 2, 10, QChar(u'0'));
    if (oneDay)
        return time;
    return DateOfDay(TDateTime(day)).toString(QStringLiteral("dd/MM")) + u' ' + time;
}

std::optional<TAlertRow> BuildAlertRow(const TRMSAlertData& alert, bool oneDay) {
    if (!IsListedAlertType(alert.FAlertType))
        return std::nullopt;
    TAlertRow row;
    row.iAlertId = alert.FiAlertID;
    row.type = alert.FAlertType;
    row.dtCreation = alert.FdtCreation;
    row.cells.append(AlertTimeText(alert.FdtCreation, oneDay));
    switch (alert.FAlertType) {
    case TRMSAlertType::atPti: {
        // PTI layout: field 1 is the driver name, 2 the vehicle number, 3 the vehicle, and 7 to 10
        // the address, zip, city and country. AlarmAddressText takes city before zip, hence the
        // order 7, 9, 8, 10.
        const QStringList f = SplitAlertAttributes(alert.FsAttributes, 11);
        row.iIcon = aiPti;
        row.cells << f[1] << CutAtFirstDot(f[2]) << f[3]
                  << Lang(QStringLiteral("STR_ALARM_DESCRIPTION"),
                          QStringLiteral("Alarme déclenchée : %1"))
                         .arg(AlarmAddressText(f[7], f[9], f[8], f[10]));
        break;
    }
    case TRMSAlertType::atNavigation:
    case TRMSAlertType::atImmobilisation: {
        QString description;
        // Only four fields are split off. Everything after the fourth "/" becomes the description,
        // slashes included.
        const QStringList f = SplitAlertAttributes(alert.FsAttributes, 4, &description);
        row.iIcon =
            alert.FAlertType == TRMSAlertType::atNavigation ? aiNavigation : aiImmobilisation;
        row.cells << f[1] << f[2] << f[3] << description;
        break;
    }
    default:
        // A sector entrance shows its time only.
        break;
    }
    return row;
}

TAlarmTexts AlarmTextsOf(const TRMSAlertData& alert) {
    const QStringList f = SplitAlertAttributes(alert.FsAttributes, 11);
    TAlarmTexts t;
    // Both numbers are passed through CutAtFirstDot; field 0 is the driver number and field 2 the
    // vehicle number.
    t.vehicleNo = CutAtFirstDot(f[2]);
    t.vehicleName = f[3];
    t.driverNo = CutAtFirstDot(f[0]);
    t.driverName = f[1];
    t.address = f[7];
    t.zip = f[8];
    t.city = f[9];
    t.country = f[10];
    return t;
}

QString AlarmAddressText(const QString& address, const QString& city, const QString& zip,
                         const QString& country) {
    return QStringLiteral("%1, %2 (%3 - %4)").arg(address, city, zip, country);
}

QString AlarmIdentityText(const QString& caption, const QString& number, const QString& name) {
    QString text = caption;
    if (!number.isEmpty())
        text += u' ' + number;
    if (!name.isEmpty())
        text += u' ' + name;
    return text;
}

std::optional<TDayPeriod> AlertPeriodOf(int entry, QDate today) {
    // dayOfWeek runs from 1 (Monday) to 7. A Wednesday gives today minus 2.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    switch (entry) {
    case apToday:
        return TDayPeriod{today, today};
    case apYesterday:
        return TDayPeriod{today.addDays(-1), today.addDays(-1)};
    case apThisWeek:
        return TDayPeriod{monday, today};
    case apLastWeek:
        // The previous Monday through the Sunday just before this week's Monday.
        return TDayPeriod{monday.addDays(-7), monday.addDays(-1)};
    case apThisMonth:
        return TDayPeriod{QDate(today.year(), today.month(), 1), today};
    default:
        return std::nullopt;
    }
}

TDateTime AlertPeriodValue(QDate day) {
    // Half a day after the start of the day's number.
    return DayNumber(day) + 0.5;
}

TAlertLoadBounds AlertLoadBounds(TDateTime periodFrom, TDateTime periodTo) {
    const TUtcPeriod p = LocalDaysToUtc(periodFrom, periodTo);
    return {p.from, p.to};
}

int NextSortFlag(int flag) {
    // Only 1 turns into -1. Any other value, 0 included, becomes 1, so the first click on a column
    // sorts upward.
    return flag == 1 ? -1 : 1;
}

int CompareAlertRows(const TAlertRow& a, const TAlertRow& b, int column) {
    if (column == 0)
        return (a.iIcon > b.iIcon) - (a.iIcon < b.iIcon);
    // The instant itself is compared rather than the "dd/MM hh:mm" text, so order stays
    // chronological across months.
    if (column == 1)
        return (a.dtCreation > b.dtCreation) - (a.dtCreation < b.dtCreation);
    // cells[0] is the time text, so column 2 compares cells[1] (driver), column 3 cells[2], and so
    // on.
    const qsizetype cell = column - 1;
    const QString ta = cell < a.cells.size() ? a.cells[cell] : QString();
    const QString tb = cell < b.cells.size() ? b.cells[cell] : QString();
    const int c = QString::compare(ta, tb, Qt::CaseSensitive);
    return (c > 0) - (c < 0);
}

void SortAlertRows(std::vector<TAlertRow>& rows, int column, int flag) {
    const int sign = flag < 0 ? -1 : 1;
    // A stable sort keeps the earlier order among equal rows. Multiplying by the sign reverses the
    // comparison for a downward sort while keeping it a strict ordering.
    std::stable_sort(rows.begin(), rows.end(),
                     [column, sign](const TAlertRow& a, const TAlertRow& b) {
                         return sign * CompareAlertRows(a, b, column) < 0;
                     });
}
