/*
 * Turns a driver's working-time records into display texts and geometry: activity list rows, a
 * time strip with its scale marks and details, the summary of totals, and a merged, time-ordered
 * list of infractions and alerts. Instants are day counts (TDateTime). They go through Seconds so
 * that rounding and day or hour boundaries are worked out on whole seconds. UTC values become
 * local only for display. Rows keep the raw record and their UTC time, so callers can sort by key
 * columns or look an anomaly back up.
 */
#include "core/worktime_detail.h"

#include "core/alerts.h"
#include "core/drivers.h"
#include "core/lang.h"
#include "localtime.h"
#include "textfile.h"
#include "win1252.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace tarv;

namespace wtd {

namespace {

// Seconds of a day-count instant, rounded, so that 10:59:59.9999 (a day
// fraction that is not exact) reads 11:00.
qint64 Seconds(TDateTime t) {
    // Non-finite input reads as 0, and the clamp to ±1e9 days keeps the product within qint64: 0.5
    // day gives 43200.
    if (!std::isfinite(t))
        return 0;
    return std::llround(std::clamp(t, -1e9, 1e9) * 86400.0);
}

qint64 FloorDiv(qint64 a, qint64 b) {
    // Division rounded toward minus infinity for a positive `b`: FloorDiv(-1, 86400) is -1, where
    // plain division gives 0, so an instant before day 0 falls in the previous day.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

QString ClockText(qint64 secondsInDay) {
    // Expects seconds within one day: 39600 gives "11h00".
    return QStringLiteral("%1h%2")
        .arg(secondsInDay / 3600, 2, 10, QChar(u'0'))
        .arg(secondsInDay % 3600 / 60, 2, 10, QChar(u'0'));
}

// The whole hour at or before a local instant.
TDateTime HourFloor(TDateTime local) {
    // Because the seconds are rounded first, 10:59:59.9999 floors to 11:00 rather than 10:00.
    return TDateTime(FloorDiv(Seconds(local), 3600)) / 24.0;
}

// "12,3": French decimals, no thousands separator.
QString Kilometres(double metres) {
    QLocale french(QLocale::French);
    french.setNumberOptions(QLocale::OmitGroupSeparator);
    // One decimal after dividing by 1000: 12345 m gives "12,3".
    return french.toString(metres / 1000.0, 'f', 1);
}

} // namespace

// ---- Activities --------------------------------------------------------------

QString ActivityText(int code) {
    // Each label covers both the single-digit code and its tenfold form.
    switch (code) {
    case 0:
        return QStringLiteral("Inconnu");
    case 1:
        return QStringLiteral("Temps libre");
    case 2:
    case 20:
        return QStringLiteral("Repos");
    case 3:
    case 30:
        return QStringLiteral("Dispo");
    case 4:
    case 6:
    case 40:
    case 60:
        return QStringLiteral("Travail");
    case 5:
    case 50:
        return QStringLiteral("Conduite");
    default:
        return QStringLiteral("Autre");
    }
}

int ActivityListIcon(int code) {
    // Code 0 gets -1, no icon; every other code uses the driver module's icon index.
    return code == 0 ? -1 : drv::ActivityIcon(code);
}

QString ActivityPictureName(int code) {
    // The picture follows the icon index, not the code, so all codes sharing an icon share a
    // picture.
    switch (drv::ActivityIcon(code)) {
    case 0:
        return QStringLiteral("bmpTravail.bmp");
    case 1:
        return QStringLiteral("bmpDispo.bmp");
    case 2:
        return QStringLiteral("bmpRepos.bmp");
    case 3:
        return QStringLiteral("bmpConduite.bmp");
    default:
        return QStringLiteral("bmpUnknown.bmp");
    }
}

QString DurationText(double days) {
    // A negative or non-finite duration gives an empty text.
    if (!std::isfinite(days) || days < 0)
        return {};
    const qint64 minutes = drv::DurationMinutes(days);
    const qint64 hours = minutes / 60;
    // Hours are padded to two digits, or to three from 100 on; that width is only a minimum, so
    // 1000 h and beyond print in full. 5 h 7 min gives "05h07", 125 h 5 min gives "125h05".
    return QStringLiteral("%1h%2")
        .arg(hours, hours < 100 ? 2 : 3, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString LocalDateTimeText(TDateTime local, bool withYear) {
    const qint64 s = Seconds(local);
    // The date and the clock both come from one rounded second count, so 23:59:59.9999 reads as
    // the next day's 00h00 rather than the same date with 24h00.
    const qint64 day = FloorDiv(s, 86400);
    const QDate date = DateOfDay(TDateTime(day));
    return date.toString(withYear ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd/MM")) + u' ' +
           ClockText(s - day * 86400);
}

QString RepairWebfleetText(const QString& text) {
    // Text is changed only when it fits Windows-1252 and those bytes decode as strict UTF-8; empty
    // text and every other case come back as they were.
    if (text.isEmpty() || !IsWin1252Representable(text))
        return text;
    if (auto decoded = DecodeStrictUtf8(EncodeWin1252(text)))
        return *decoded;
    return text;
}

TDateTime ShownEnd(const TTTWWorkingTimes& a, TDateTime nowUtc) {
    // An end of 0 marks a running activity, shown as lasting until `nowUtc`.
    return a.FdtEndTime == 0 ? nowUtc : a.FdtEndTime;
}

std::optional<int> ShownDistanceMetres(const TTTWWorkingTimes& a) {
    // The odometers are widened before subtracting so the difference can't overflow. A decreasing
    // odometer or more than 3,000 km counts as no distance.
    const qint64 diff = qint64(a.FiEndOdometer) - qint64(a.FiStartOdometer);
    if (diff < 0 || diff > 3000000)
        return std::nullopt;
    return int(diff);
}

QString DistanceText(const TTTWWorkingTimes& a) {
    const std::optional<int> metres = ShownDistanceMetres(a);
    if (!metres)
        return {};
    return Kilometres(*metres);
}

QString PlaceText(const TTTWWorkingTimes& a) {
    const QString start = RepairWebfleetText(a.FsStartPosText);
    const QString end = RepairWebfleetText(a.FsEndPosText);
    // A running activity has no end place yet: no arrow pointing nowhere.
    return start == end || end.trimmed().isEmpty() ? start : start + QStringLiteral("=>") + end;
}

QString VehicleText(const TTTWWorkingTimes& a) {
    return a.FsObjectNo + u'-' + RepairWebfleetText(a.FsObjectName);
}

// Fills the text cells for display and the key cells used for sorting. An unknown distance sorts
// as -1, and a running activity's end and duration use `nowUtc`. A row is highlighted only when
// the whole activity, to its shown end, lies inside the highlight period.
TActivityRow BuildActivityRow(const TTTWWorkingTimes& a, TDateTime nowUtc, TPeriodUtc highlight) {
    TActivityRow row;
    row.activity = a;
    row.icon = ActivityListIcon(a.FiWorkState);
    const TDateTime end = ShownEnd(a, nowUtc);
    const std::optional<int> metres = ShownDistanceMetres(a);
    row.text[acDuration] = DurationText(end - a.FdtStartTime);
    row.text[acDistance] = DistanceText(a);
    row.text[acStart] = LocalDateTimeText(UtcToLocal(a.FdtStartTime));
    row.text[acEnd] = LocalDateTimeText(UtcToLocal(end));
    row.text[acVehicle] = VehicleText(a);
    row.text[acPlace] = PlaceText(a);
    row.key[acIcon] = row.icon;
    row.key[acDuration] = end - a.FdtStartTime;
    row.key[acDistance] = metres ? *metres : -1;
    row.key[acStart] = a.FdtStartTime;
    row.key[acEnd] = end;
    row.highlighted = highlight.IsSet() && a.FdtStartTime >= highlight.from && end <= highlight.to;
    return row;
}

std::vector<TActivityRow> BuildActivityRows(const TTTWArrayOfWorkingTimes& activities,
                                            TDateTime nowUtc, TPeriodUtc highlight) {
    std::vector<TActivityRow> rows;
    rows.reserve(activities.size());
    for (const TTTWWorkingTimes& a : activities)
        rows.push_back(BuildActivityRow(a, nowUtc, highlight));
    return rows;
}

bool IsActivityTextColumn(int column) {
    return column == acVehicle || column == acPlace;
}

// ---- Time strip --------------------------------------------------------------

std::optional<TStripBounds> StripBounds(const TTTWArrayOfWorkingTimes& activities,
                                        TDateTime nowUtc) {
    // Without activities there is no strip.
    if (activities.empty())
        return std::nullopt;
    const auto byStart = [](const TTTWWorkingTimes& a, const TTTWWorkingTimes& b) {
        return a.FdtStartTime < b.FdtStartTime;
    };
    // Oldest and newest are chosen by start time, not end time.
    const TTTWWorkingTimes& oldest =
        *std::min_element(activities.begin(), activities.end(), byStart);
    const TTTWWorkingTimes& newest =
        *std::max_element(activities.begin(), activities.end(), byStart);
    TStripBounds b;
    // The right edge is one hour past the hour of the newest shown end: an end at 14:20 local
    // gives 15:00.
    b.right = HourFloor(UtcToLocal(ShownEnd(newest, nowUtc))) + 1.0 / 24;
    // When the oldest activity is a rest (code 2 or 20) longer than five hours, the strip starts
    // at that rest's end, so a night's rest doesn't stretch it. Otherwise the left edge is one
    // hour before the hour of its start: a start at 06:40 gives 05:00.
    const bool longRest =
        (oldest.FiWorkState == 2 || oldest.FiWorkState == 20) &&
        Seconds(ShownEnd(oldest, nowUtc)) - Seconds(oldest.FdtStartTime) > 5 * 3600;
    const TDateTime leftUtc = longRest ? ShownEnd(oldest, nowUtc) : oldest.FdtStartTime;
    b.left = HourFloor(UtcToLocal(leftUtc)) - 1.0 / 24;
    return b;
}

bool TStripGeometry::Drawable() const {
    // Needs room beyond the 10-pixel side margins and the bands, and a span of at least one
    // minute.
    return width > 20 && height > 40 && bounds.right - bounds.left >= 1.0 / 1440;
}

// Maps the left edge to x = 10 and the right edge to width - 10. With width 220 and a 10-hour
// span, an instant 5 hours in gives 110. The clamp keeps lround within range for instants far
// outside the strip.
int TStripGeometry::X(TDateTime local) const {
    const double span = bounds.right - bounds.left;
    if (span <= 0)
        return 10;
    const double x = (local - bounds.left) * (width - 20) / span;
    return int(std::lround(std::clamp(x, -1e6, 1e6))) + 10;
}

int TStripGeometry::BarTop(int code) const {
    // Example with height 200 (band 160): work codes top at 45, availability at 58, codes 0, 1, 2,
    // 10 and 20 at 85, and every other code at 5.
    const int band = height - 40;
    switch (code) {
    case 4:
    case 6:
    case 40:
    case 60:
        return 5 + int(std::lround(band / 4.0));
    case 3:
    case 30:
        // Availability, whichever of its codes.
        return 5 + int(std::lround(band / 3.0));
    case 0:
    case 1:
    case 2:
    case 10:
    case 20:
        return 5 + int(std::lround(band / 2.0));
    default:
        return 5;
    }
}

// Steps hour by hour from midnight of the left edge's day up to the right edge.
std::vector<TStripMark> StripMarks(const TStripGeometry& g) {
    std::vector<TStripMark> marks;
    if (!g.Drawable())
        return marks;
    const qint64 firstDay = FloorDiv(Seconds(g.bounds.left), 86400);
    const qint64 rightSeconds = Seconds(g.bounds.right);
    // Starting at INT_MIN / 2 lets the first "+ 25" or "+ 35" test pass without overflowing.
    int lastHourX = INT_MIN / 2, lastDateX = INT_MIN / 2;
    qint64 lastDay = firstDay - 1;
    for (qint64 s = firstDay * 86400; s < rightSeconds; s += 3600) {
        const TDateTime t = TDateTime(s) / 86400.0;
        const int x = g.X(t);
        // An hour label is placed only 25 pixels or more after the last one. Labels at negative x
        // are not added but still count as placed, so spacing stays the same after the left edge.
        if (x > lastHourX + 25) {
            if (x >= 0)
                marks.push_back(
                    {x, QStringLiteral("%1h").arg((s / 3600) % 24, 2, 10, QChar(u'0')), false});
            lastHourX = x;
        }
        const qint64 day = FloorDiv(s, 86400);
        // A date label is placed on the first hour of a new day, when it is 35 pixels or more past
        // the last date label.
        if (day != lastDay && x > lastDateX + 35) {
            const QDate date = DateOfDay(TDateTime(day));
            const QString text = QStringLiteral("%1/%2").arg(date.day()).arg(date.month());
            // The first day's midnight before the strip: its date at the
            // left edge, so every strip says which day it starts on.
            marks.push_back({std::max(x, 16), text, true});
            lastDateX = std::max(x, 16);
            lastDay = day;
        }
    }
    return marks;
}

// Gathers the strip's detail texts for one activity; stamps use AlertTimeText on the UTC values.
TStripInfo StripInfoOf(const TTTWWorkingTimes& a, const QString& driverNo,
                       const QString& driverName, TDateTime nowUtc) {
    TStripInfo info;
    const TDateTime end = ShownEnd(a, nowUtc);
    const auto stamp = [](TDateTime utc) {
        return AlertTimeText(utc, false);
    };
    info.caption = driverNo + u'-' + driverName;
    info.activity = ActivityText(a.FiWorkState);
    info.period = stamp(a.FdtStartTime) + QStringLiteral(" - ") + stamp(end) +
                  QStringLiteral("  (") + DurationText(end - a.FdtStartTime) + u')';
    info.vehicle =
        VehicleText(a) + (a.FiIsAnalogic ? QStringLiteral("(a)") : QStringLiteral("(n)"));
    const qint64 diff = qint64(a.FiEndOdometer) - qint64(a.FiStartOdometer);
    // Here only a strictly positive distance under 3,000 km is shown, so a zero distance leaves
    // the text empty.
    if (diff > 0 && diff < 3000000)
        info.distance = Kilometres(double(diff)) + QStringLiteral("km");
    info.place = RepairWebfleetText(a.FsStartPosText);
    // The end place is added only after more than 500 m of driving and when it has text.
    if (diff > 500 && !a.FsEndPosText.trimmed().isEmpty())
        info.place += QStringLiteral(" => ") + RepairWebfleetText(a.FsEndPosText);
    return info;
}

// ---- Summary -------------------------------------------------------------------

const std::array<QString, kSummaryCount>& SummaryCaptions() {
    // Listed in the same order as the values of SummaryTexts.
    static const std::array<QString, kSummaryCount> captions{
        QStringLiteral("Conduite :"),    QStringLiteral("Travail :"),
        QStringLiteral("Dispo :"),       QStringLiteral("Repos :"),
        QStringLiteral("Tps service :"), QStringLiteral("Tps service nuit :"),
        QStringLiteral("TC/TS :"),       QStringLiteral("Prise service :"),
        QStringLiteral("Fin service :"), QStringLiteral("Amplitude :")};
    return captions;
}

std::array<QString, kSummaryCount> SummaryTexts(const TTWTotalWorkingTime& wt) {
    const double service = drv::ServiceTime(wt);
    // An unset time (0) shows "-"; otherwise it shows the local clock time of day.
    const auto clock = [](TDateTime utc) {
        if (utc == 0)
            return QStringLiteral("-");
        const qint64 s = Seconds(UtcToLocal(utc));
        return ClockText(s - FloorDiv(s, 86400) * 86400);
    };
    QString ratio;
    // Driving as a rounded share of service time: 4 h of driving in 8 h of service gives "50 %".
    // Empty when service is 0 or less.
    if (service > 0 && std::isfinite(wt.FdDriving))
        ratio = QString::number(std::llround(wt.FdDriving * 100 / service)) + QStringLiteral(" %");
    QString amplitude = QStringLiteral("-");
    // The amplitude is shown only when it is under one day.
    if (const std::optional<double> a = drv::Amplitude(wt.FdtStartTime, wt.FdtEndTime); a && *a < 1)
        amplitude = DurationText(*a);
    return {DurationText(wt.FdDriving),
            DurationText(wt.FdWorking),
            DurationText(wt.FdStandBy),
            DurationText(wt.FdPause),
            DurationText(service),
            DurationText(wt.FdDrivingNight + wt.FdWorkingNight + wt.FdStandByNight),
            ratio,
            clock(wt.FdtStartTime),
            clock(wt.FdtEndTime),
            amplitude};
}

// ---- Anomalies -----------------------------------------------------------------

QString AlertTypeToString(TRMSAlertType type) {
    // Any type other than these four gives an empty text.
    switch (type) {
    case TRMSAlertType::atPti:
        return Lang(QStringLiteral("STR_ALERT_TYPE_SOS"), QStringLiteral("Alerte SOS"));
    case TRMSAlertType::atNavigation:
        return Lang(QStringLiteral("STR_ALERT_TYPE_NAVIGATION"),
                    QStringLiteral("Alerte navigation"));
    case TRMSAlertType::atImmobilisation:
        return Lang(QStringLiteral("STR_ALERT_TYPE_EXCEED_STOP_DURATION"),
                    QStringLiteral("Alerte durée d'immobilisation excessive"));
    case TRMSAlertType::atSectorEntrance:
        return Lang(QStringLiteral("STR_ALERT_TYPE_AREA_ENTRY"),
                    QStringLiteral("Alerte entrée secteur"));
    default:
        return {};
    }
}

bool IsAnomalyAlertType(TRMSAlertType type) {
    return type == TRMSAlertType::atPti || type == TRMSAlertType::atNavigation ||
           type == TRMSAlertType::atImmobilisation || type == TRMSAlertType::atSectorEntrance;
}

bool AlertConcernsDriver(const TRMSAlertData& alert, const QString& driverNo,
                         const QString& account) {
    // Only the four anomaly alert types with a known driver can match; the first attribute is
    // compared with the driver.
    if (driverNo.isEmpty() || !IsAnomalyAlertType(alert.FAlertType))
        return false;
    const QString first = SplitAlertAttributes(alert.FsAttributes, 1).value(0);
    const QString key = drv::DriverKey(account, driverNo);
    switch (alert.FAlertType) {
    case TRMSAlertType::atPti:
        // SOS alerts match only the account-prefixed driver key.
        return first == key;
    case TRMSAlertType::atSectorEntrance:
        // Sector entries are raised by the vehicle's terminal with the
        // signed-in driver in either form: his number, or the account's
        // name, "." and his number.
        return first == driverNo || first == key;
    default:
        // Navigation and immobilisation alerts match only the bare driver number.
        return first == driverNo;
    }
}

const QStringList& AnomalyReferenceLabels() {
    // The position of a label is the anomaly row's icon index; the alert rows rely on navigation
    // at 7, immobilisation at 8 and the generic alert at 9.
    static const QStringList labels{QStringLiteral("Conduite continue"),
                                    QStringLiteral("Travail continu"),
                                    QStringLiteral("Temps de service journalier"),
                                    QStringLiteral("Conduite journalière"),
                                    QStringLiteral("Repos journalier minimum"),
                                    QStringLiteral("Repos journalier réduit"),
                                    QStringLiteral("Amplitude de travail"),
                                    QStringLiteral("Alerte navigation"),
                                    QStringLiteral("Alerte durée d'immobilisation excessive"),
                                    QStringLiteral("Alerte")};
    return labels;
}

namespace {

// A language item holds "%s" placeholders: fill them in order.
QString FillPlaceholders(const QString& format, const QStringList& values) {
    QString out;
    qsizetype from = 0;
    int next = 0;
    for (;;) {
        const qsizetype at = format.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        // A "%s" with no value left becomes empty, and values beyond the last "%s" are ignored.
        // "%s au lieu de %s (%s)" with "05h00", "04h30" and "x" gives "05h00 au lieu de 04h30
        // (x)".
        out += format.mid(from, at - from) + values.value(next++);
        from = at + 2;
    }
    return out + format.mid(from);
}

bool InfractionConcernsDriver(const TTWWorkingTimesAlert& i, const QString& driverNo,
                              const QString& account) {
    // Matches the code as it is or with the account prefix removed; an empty driver number matches
    // nothing.
    return !driverNo.isEmpty() &&
           (i.FsResCode == driverNo || drv::WithoutAccountPrefix(i.FsResCode, account) == driverNo);
}

} // namespace

QString InfractionDescription(const TTWWorkingTimesAlert& infraction) {
    QString measured, reference;
    if (infraction.FiType == 5) {
        // Reduced daily rests are counted, not timed.
        measured = QStringLiteral("%1 fois").arg(std::llround(infraction.FdValue));
        reference = QStringLiteral("%1 fois maxi").arg(std::llround(infraction.FdValueref));
    } else {
        measured = DurationText(infraction.FdValue);
        reference = DurationText(infraction.FdValueref);
    }
    return FillPlaceholders(Lang(QStringLiteral("STR_FORMAT_INFRACTION_DESCR"),
                                 QStringLiteral("%s au lieu de %s (%s)")),
                            {measured, reference, infraction.FsDescription});
}

std::vector<TAnomalyRow> BuildAnomalyRows(const TTTWArrayOfWorkingTimesAlerts& infractions,
                                          const TRMSArrayOfAlert& alerts, const QString& driverNo,
                                          const QString& account, TPeriodUtc highlight) {
    // Builds infraction rows and alert rows for the driver separately, sorts each by UTC time,
    // then merges them into one list.
    const QStringList& labels = AnomalyReferenceLabels();
    std::vector<TAnomalyRow> fromInfractions, fromAlerts;
    for (const TTWWorkingTimesAlert& i : infractions) {
        if (!InfractionConcernsDriver(i, driverNo, account))
            continue;
        TAnomalyRow row;
        row.utc = i.FdDateFrom;
        row.infractionId = i.FiID;
        row.date = LocalDateTimeText(UtcToLocal(i.FdDateFrom));
        row.type = QStringLiteral("Infraction ") + i.FsLabel;
        row.description = InfractionDescription(i);
        // An infraction label missing from the reference list gives icon -1.
        row.icon = int(labels.indexOf(i.FsLabel));
        // An infraction is highlighted only when its period equals the highlight period exactly.
        row.highlighted =
            highlight.IsSet() && i.FdDateFrom == highlight.from && i.FdDateTo == highlight.to;
        fromInfractions.push_back(std::move(row));
    }
    for (const TRMSAlertData& a : alerts) {
        if (!AlertConcernsDriver(a, driverNo, account))
            continue;
        TAnomalyRow row;
        row.isAlert = true;
        row.utc = a.FdtCreation;
        row.alertType = a.FAlertType;
        row.date = LocalDateTimeText(UtcToLocal(a.FdtCreation));
        row.type = AlertTypeToString(a.FAlertType);
        if (a.FAlertType == TRMSAlertType::atPti) {
            // A lone-worker alarm carries where it was raised, not a text.
            const QStringList f = SplitAlertAttributes(a.FsAttributes, 11);
            // The attributes are split into 11 fields, and fields 7, 9, 8 and 10 go to the address
            // text in that order.
            row.description = AlarmAddressText(f[7], f[9], f[8], f[10]);
        } else {
            SplitAlertAttributes(a.FsAttributes, 4, &row.description);
        }
        // By type, not by the (translatable) caption; SOS and sector
        // entries have no label of their own: the generic "Alerte" icon.
        row.icon = a.FAlertType == TRMSAlertType::atNavigation       ? 7
                   : a.FAlertType == TRMSAlertType::atImmobilisation ? 8
                                                                     : 9;
        fromAlerts.push_back(std::move(row));
    }
    const auto byTime = [](const TAnomalyRow& a, const TAnomalyRow& b) {
        return a.utc < b.utc;
    };
    std::stable_sort(fromInfractions.begin(), fromInfractions.end(), byTime);
    std::stable_sort(fromAlerts.begin(), fromAlerts.end(), byTime);
    std::vector<TAnomalyRow> rows;
    rows.reserve(fromInfractions.size() + fromAlerts.size());
    // Merged: an alert goes first only when strictly earlier.
    std::merge(fromInfractions.begin(), fromInfractions.end(), fromAlerts.begin(), fromAlerts.end(),
               std::back_inserter(rows),
               [](const TAnomalyRow& alert, const TAnomalyRow& infraction) {
                   return alert.utc < infraction.utc;
               });
    return rows;
}

// For immobilisation alerts, the text before the first digit is dropped: "Arrêt 2h10" gives
// "2h10". Text without a digit, and every other row, is returned unchanged.
QString ReportAnomalyDescription(const TAnomalyRow& row) {
    if (!row.isAlert || row.alertType != TRMSAlertType::atImmobilisation)
        return row.description;
    for (qsizetype i = 0; i < row.description.size(); ++i)
        if (row.description.at(i).isDigit())
            return row.description.mid(i);
    return row.description;
}

} // namespace wtd
