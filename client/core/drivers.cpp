/*
 * Computes the drivers list. It pairs drivers with their working-time totals, builds each row's
 * display texts and numeric sort keys, and supplies the duration, period, description-tag,
 * indicator and colour helpers those rows use. BuildDriverRows indexes units, vehicles and totals
 * once, then calls BuildDriverRow for each driver. Each call gets a copy of the base TRowContext,
 * completed with the driver's place, vehicle name and current activity start. Durations arrive in
 * days and go through DurationMinutes before being formatted or used as keys. CompareRows sorts on
 * the keys, except on the three text columns.
 */
#include "core/drivers.h"

#include "localtime.h"
#include "u_rms_tomtomwork_treatment.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace drv {

using namespace tarv;

namespace {

// Far below any real key, so rows without a value come first in an upward sort.
constexpr double kMissing = -1e18;

// "h:mm" with the hours zero-padded to `width` digits. Written digit by
// digit: a 5,000-driver list formats over a hundred thousand of these per
// refresh, and QString::arg costs several times more.
QString HoursMinutes(int hours, int minutes, int width) {
    // The text is filled backwards from the end of the buffer. Minutes are always two digits
    // (callers pass 0 to 59). For example, hours 7, minutes 5 and width 2 give "07:05".
    char16_t buffer[16];
    char16_t* end = buffer + 16;
    char16_t* p = end;
    *--p = char16_t(u'0' + minutes % 10);
    *--p = char16_t(u'0' + minutes / 10);
    *--p = u':';
    int digits = 0;
    do {
        *--p = char16_t(u'0' + hours % 10);
        hours /= 10;
        ++digits;
    } while (hours > 0);
    for (; digits < width; ++digits)
        *--p = u'0';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

// A whole number followed by a short suffix (" %", " km"), in one
// allocation for the same reason.
QString NumberWithSuffix(qint64 value, QStringView suffix) {
    char16_t buffer[32];
    char16_t* end = buffer + 32;
    // The suffix is copied to the end first, then the digits are written leftwards in front of it.
    char16_t* p = end - suffix.size();
    std::copy(suffix.begin(), suffix.end(), reinterpret_cast<QChar*>(p));
    const bool negative = value < 0;
    // Negating value + 1 and adding 1 afterwards keeps the lowest qint64 from overflowing.
    quint64 v = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (negative)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

QString FormatMinutes(qint64 minutes, int n) {
    // The display holds the count in 16 bits: very long totals wrap.
    const quint16 m = quint16(minutes);
    const int width = n == 2 ? 2 : n == 3 ? 3 : 1;
    return HoursMinutes(m / 60, m % 60, width);
}

QString TagOpening(const QString& name) {
    return u'<' + name + u'=';
}

QString JoinPieces(const QString& a, const QString& b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + u' ' + b;
}

QString AppendTag(const QString& text, const QString& tag) {
    return text.isEmpty() ? tag : text + u' ' + tag;
}

std::optional<double> TagDouble(const QString& description, const QString& name) {
    const std::optional<QString> v = TagValue(description, name);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

// ---- Durations ------------------------------------------------------------

qint64 DurationMinutes(double days) {
    // For example, 0.5 day gives 720 minutes. 1/2880 day is half a minute and rounds to 0, since
    // halves go to even.
    if (!std::isfinite(days))
        return 0;
    // A damaged value must not overflow the conversion.
    days = std::clamp(days, -1e12, 1e12);
    // nearbyint rounds halves to even under the default rounding mode.
    return qint64(std::nearbyint(days * 1440.0));
}

QString FormatDuration(double days, int n) {
    return FormatMinutes(DurationMinutes(days), n);
}

// ---- Period choice -----------------------------------------------------------

TDayRange PeriodRange(int choice, QDate today, TDayRange custom) {
    const int weekday = today.dayOfWeek(); // Monday 1 .. Sunday 7
    const QDate monday = today.addDays(1 - weekday);
    switch (choice) {
    case dpToday:
        return {today, today};
    case dpYesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case dpCurrentWeek:
        return {monday, today};
    case dpLastWeek: {
        // Monday of last week. On a Wednesday (weekday 3) that is today minus 9, ending six days
        // later on Sunday.
        const QDate from = today.addDays(-weekday - 6);
        return {from, from.addDays(6)};
    }
    case dpCurrentFortnight:
        // From last week's Monday to today.
        return {monday.addDays(-7), today};
    case dpCurrentMonth:
        return {today.addDays(1 - today.day()), today};
    default:
        // Reversed custom bounds are swapped. A custom period with an invalid bound is returned as
        // it is.
        if (custom.from.isValid() && custom.to.isValid() && custom.to < custom.from)
            return {custom.to, custom.from};
        return custom;
    }
}

QStringList PeriodCaptions() {
    return {QStringLiteral("Aujourd'hui"),        QStringLiteral("Hier"),
            QStringLiteral("Semaine en cours"),   QStringLiteral("Semaine dernière"),
            QStringLiteral("Quinzaine en cours"), QStringLiteral("Mois en cours"),
            QStringLiteral("Personnalisé")};
}

int PeriodDays(TDateTime fromDay, TDateTime toDay) {
    // Counts whole calendar days, both ends included. The same day gives 1, and a reversed pair
    // still gives 1.
    return std::max(1, int(std::trunc(toDay) - std::trunc(fromDay)) + 1);
}

int DurationDigits(TDateTime fromDay, TDateTime toDay) {
    // A period spanning 14 days or more (difference of truncated day numbers) gets a three-digit
    // hour width.
    return std::trunc(toDay) - std::trunc(fromDay) >= 14 ? 3 : 2;
}

double BarScale(TDateTime fromDay, TDateTime toDay) {
    // For example, a one-day period gives a scale of 2/3 of a day.
    return (std::trunc(toDay) + 1 - std::trunc(fromDay)) * 2.0 / 3.0;
}

// ---- Description tags ---------------------------------------------------------

std::optional<QString> TagValue(const QString& description, const QString& name) {
    const QString opening = TagOpening(name);
    // Only the first occurrence is read. Its value runs to the first ">" after it, so "x
    // <CONTRACT_HOURS=35> y" gives "35".
    const qsizetype start = description.indexOf(opening);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + opening.size();
    const qsizetype end = description.indexOf(u'>', valueStart);
    if (end < 0)
        return std::nullopt;
    return description.mid(valueStart, end - valueStart);
}

int ContractHours(const QString& description) {
    const std::optional<QString> v = TagValue(description, QStringLiteral("CONTRACT_HOURS"));
    if (!v)
        return kDefaultContractHours;
    // A missing tag, a value that is not a number, or one outside
    // kMinContractHours..kMaxContractHours all give kDefaultContractHours.
    return ParseContractHours(*v).value_or(kDefaultContractHours);
}

double HomeLatitude(const QString& description) {
    const auto v = TagDouble(description, QStringLiteral("DOM_LATI"));
    // A value outside -90..90 counts as no home position.
    return v && *v >= -90 && *v <= 90 ? *v : kNoLatitude;
}

double HomeLongitude(const QString& description) {
    const auto v = TagDouble(description, QStringLiteral("DOM_LONGI"));
    return v && *v >= -180 && *v <= 180 ? *v : kNoLongitude;
}

QString RemoveTag(const QString& description, const QString& name) {
    const QString opening = TagOpening(name);
    QString text = description;
    // The search restarts from the beginning after each removal because the text has changed. Each
    // pass removes one opening, so the loop ends. For example, "a <DOM_LATI=1> b" becomes "a b".
    for (qsizetype start = text.indexOf(opening); start >= 0; start = text.indexOf(opening)) {
        const qsizetype end = text.indexOf(u'>', start);
        // A tag left open runs to the end of the text.
        const QString after = end < 0 ? QString() : text.mid(end + 1).trimmed();
        // The two halves stay separate words: joined by one space, never
        // glued together.
        text = JoinPieces(text.left(start).trimmed(), after);
    }
    return text.trimmed();
}

QString WithContractHours(const QString& description, int hours) {
    const QString text = RemoveTag(description, QStringLiteral("CONTRACT_HOURS"));
    // Removing first keeps repeated saves from piling up tags; the fresh tag always goes at the
    // end.
    return AppendTag(text, QStringLiteral("<CONTRACT_HOURS=%1>").arg(hours));
}

QString WithHome(const QString& description, double latitude, double longitude) {
    const QString text =
        RemoveTag(RemoveTag(description, QStringLiteral("DOM_LATI")), QStringLiteral("DOM_LONGI"));
    // QString::arg with a double ignores the locale, so "." is written, as TagDouble expects.
    return AppendTag(text, QStringLiteral("<DOM_LATI=%1> <DOM_LONGI=%2>")
                               .arg(latitude, 0, 'f', 6)
                               .arg(longitude, 0, 'f', 6));
}

std::optional<int> ParseContractHours(const QString& text) {
    bool ok = false;
    const int hours = text.trimmed().toInt(&ok);
    if (!ok || hours < kMinContractHours || hours > kMaxContractHours)
        return std::nullopt;
    return hours;
}

// ---- Indicators --------------------------------------------------------------------

std::optional<int> RatioPercent(double part, double whole) {
    // !(whole > 0) also rejects NaN. For example, 3 h of driving in 8 h of service is 37.5, which
    // rounds to 38. A part above the whole is clamped to 100.
    if (!(whole > 0) || !std::isfinite(part) || !std::isfinite(whole))
        return std::nullopt;
    const double r = std::nearbyint(part * 100.0 / whole);
    return int(std::clamp(r, 0.0, 100.0));
}

QString RatioText(std::optional<int> percent) {
    return percent ? NumberWithSuffix(*percent, u" %") : QString();
}

TRemaining RemainingService(double contractDays, double monthServiceDays) {
    TRemaining r;
    // In whole minutes, so that a service equal to the contract is exactly
    // zero remaining whatever the floating-point noise.
    r.minutes = DurationMinutes(contractDays) - DurationMinutes(monthServiceDays);
    r.over = r.minutes < 0;
    // "-" means time remains and "+" means the contract is exceeded. For example, a 151 h contract
    // against 160 h served gives -540 minutes, shown as "+09:00".
    r.text = (r.over ? u'+' : u'-') + FormatMinutes(std::abs(r.minutes), 2);
    return r;
}

std::optional<double> Amplitude(TDateTime start, TDateTime end) {
    // A zero instant means unset, and an end before its start gives no amplitude.
    if (start == 0 || end == 0 || end < start)
        return std::nullopt;
    return end - start;
}

QString AmplitudeText(std::optional<double> amplitude) {
    // Amplitudes of one day or more show "-" rather than a wrapped clock value.
    if (!amplitude || *amplitude >= 1.0)
        return QStringLiteral("-");
    return FormatDuration(*amplitude, 2);
}

bool KilometresShown(int mileageMetres, int periodDays) {
    // The upper bound grows with the period: 3,000,000 metres per day, with at least one day.
    return mileageMetres > 0 && double(mileageMetres) < 3000000.0 * std::max(1, periodDays);
}

QString KilometresText(int mileageMetres, int periodDays) {
    if (!KilometresShown(mileageMetres, periodDays))
        return QString();
    // Metres become kilometres rounded half to even, so 12500 m shows "12 km".
    return NumberWithSuffix(qint64(std::nearbyint(mileageMetres / 1000.0)), u" km");
}

QString LocalClockText(TDateTime utc) {
    if (utc == 0)
        return QStringLiteral("-");
    const TDateTime local = UtcToLocal(utc);
    // The local fraction of the day, in whole minutes. The modulo turns a rounding up to 1440,
    // such as 23:59:59.9, into 00:00.
    const qint64 minutes = DurationMinutes(local - std::floor(local)) % 1440;
    return HoursMinutes(int(minutes / 60), int(minutes % 60), 2);
}

// ---- Activities and colours ----------------------------------------------------------

int ActivityIcon(int code) {
    // Each code and the same code times ten share an icon index from 0 to 3; any other code gives
    // 4.
    switch (code) {
    case 4:
    case 40:
    case 6:
    case 60:
        return 0;
    case 3:
    case 30:
        return 1;
    case 2:
    case 20:
        return 2;
    case 5:
    case 50:
        return 3;
    default:
        return 4;
    }
}

quint32 ActivityColorValue(int code) {
    switch (code) {
    case 2:
        return 0x0080FF80;
    case 20:
        return 0x00C0FFC0;
    case 3:
    case 30:
        return 0x0046F0FF;
    case 4:
    case 6:
    case 40:
    case 60:
        return 0x00DC8C1C;
    case 5:
        return 0x008080FF;
    case 50:
        return 0x00C0C0FF;
    default:
        return 0x00848484;
    }
}

QColor ColorFromValue(quint32 bgr) {
    // The value keeps red in the lowest byte and blue in the third, so 0x00FF0000 is pure blue.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor ActivityColor(int code) {
    return ColorFromValue(ActivityColorValue(code));
}

TAlarm DrivingPeriodAlarm(double drivingPeriodDays, int warningMinutes, int alertMinutes) {
    const qint64 minutes = DurationMinutes(drivingPeriodDays);
    // Both limits are strict. A driving period exactly equal to alertMinutes is only a Warning.
    if (minutes > alertMinutes)
        return TAlarm::Alert;
    if (minutes > warningMinutes)
        return TAlarm::Warning;
    return TAlarm::None;
}

bool CurrentActivityTooLong(int code, double durationDays, int maxMinutes) {
    // Only codes 3 and 6 are checked, and reaching maxMinutes already counts.
    return (code == 3 || code == 6) && DurationMinutes(durationDays) >= maxMinutes;
}

// ---- Working-time alert configuration ---------------------------------------------------

TDrivingLimits DrivingPeriodLimits(const TTWArrayOfWorkingTimesAlertConfig& rules,
                                   const QString& regulation) {
    TDrivingLimits limits;
    const auto rule =
        std::find_if(rules.begin(), rules.end(),
                     [](const TTWWorkingTimesAlertConfig& r) { return r.FiType == 0; });
    // The first rule of type 0 is the one used. Without it, or when FbPushAlertToDriver is false,
    // both limits stay unset.
    if (rule == rules.end() || !rule->FbPushAlertToDriver)
        return limits;
    limits.warning = rule->FiValue1;
    // Only a "CC" written in the account's regulation turns the cell red;
    // without one the alert limit stays unset and only the warning colours.
    const TTWWorkingTimeParamsRead read = ReadWorkingTimeParams(regulation);
    if (read.Has(QStringLiteral("CC")))
        limits.alert = read.params.maxContinuousDriving;
    return limits;
}

// ---- Drivers and their totals ---------------------------------------------------------------

double ServiceTime(const TTWTotalWorkingTime& wt) {
    return wt.FdDriving + wt.FdWorking + wt.FdStandBy;
}

QString WithoutAccountPrefix(const QString& driverNo, const QString& account) {
    // The prefix is the trimmed account plus ".", so account "A1 " and driver "A1.12" give "12".
    const QString prefix = DriverKey(account, QString());
    return driverNo.startsWith(prefix) ? driverNo.mid(prefix.size()) : driverNo;
}

QString DriverKey(const QString& account, const QString& driverNo) {
    return account.trimmed() + u'.' + driverNo;
}

std::vector<TDriverMemory> PairDriversAndTotals(const TTTWDriverList& drivers,
                                                const TTTWArrayOfTotalWorkingTime& totals) {
    // Matched by driver number: the backend's order is no promise.
    QHash<QString, const TTWTotalWorkingTime*> byNo;
    byNo.reserve(qsizetype(totals.size()));
    // On duplicate driver numbers the first total wins.
    for (const TTWTotalWorkingTime& t : totals)
        if (!byNo.contains(t.FsDriverNo))
            byNo.insert(t.FsDriverNo, &t);
    // Sorted through an index with its keys computed once: moving whole
    // driver records around during the sort costs more than the rest.
    struct TKey {
        double service;
        int state;
        size_t index;
        const TTWTotalWorkingTime* wt;
    };
    std::vector<TKey> keys;
    keys.reserve(drivers.Items.size());
    for (size_t i = 0; i < drivers.Items.size(); ++i) {
        const TTTWDriver& d = drivers.Items[i];
        const TTWTotalWorkingTime* t = byNo.value(d.FsDriverNo);
        keys.push_back({t ? ServiceTime(*t) : 0, d.FiCurrentWorktate, i, t});
    }
    // Ascending by service, then by current state. Drivers without totals count as zero service
    // and come first; ties keep the backend's order.
    std::stable_sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
        if (a.service != b.service)
            return a.service < b.service;
        return a.state < b.state;
    });
    std::vector<TDriverMemory> out;
    out.reserve(keys.size());
    for (const TKey& k : keys) {
        TDriverMemory m{drivers.Items[k.index], std::nullopt};
        if (k.wt)
            m.wt = *k.wt;
        out.push_back(std::move(m));
    }
    return out;
}

// ---- List rows ------------------------------------------------------------------------------

TDriverRow BuildDriverRow(const TTTWDriver& driver, const TTWTotalWorkingTime* wt,
                          const TRowContext& c) {
    TDriverRow r;
    r.driverNo = driver.FsDriverNo;
    r.code = driver.FiCurrentWorktate;
    r.icon = ActivityIcon(r.code);
    // Every key starts as missing and is filled only where a value exists.
    r.key.fill(kMissing);
    r.key[colIcon] = r.icon;
    r.text[colName] = driver.FsName1;
    r.name1 = driver.FsName1;
    r.text[colVehicle] = driver.FsObjectNo;
    // The vehicle shows "number-name" only when both parts are present.
    if (!driver.FsObjectNo.isEmpty() && !c.vehicleName.isEmpty())
        r.text[colVehicle] += u'-' + c.vehicleName;
    r.text[colPlace] = c.place;
    // Every column from colContract to colServiceRatio in enum order starts as "-" until a total
    // fills it.
    for (int col = colContract; col <= colServiceRatio; ++col)
        r.text[size_t(col)] = QStringLiteral("-");

    if (c.currentStart && r.code > 0) {
        // A start a little ahead of this machine's clock counts as just now.
        const double since = std::max(0.0, c.nowUtc - *c.currentStart);
        r.text[colSince] = FormatDuration(since, 2);
        r.key[colSince] = double(DurationMinutes(since));
        r.sinceOver = CurrentActivityTooLong(r.code, since, c.maxActivityMinutes);
        // Unlike sinceOver, which is limited to codes 3 and 6, `over` applies the same limit to
        // any current activity.
        r.over = DurationMinutes(since) >= c.maxActivityMinutes;
    }
    if (!wt)
        return r;

    r.hasTotals = true;
    const double service = ServiceTime(*wt);
    const std::optional<double> amplitude = Amplitude(wt->FdtStartTime, wt->FdtEndTime);
    // Totals over the whole period take the period's width; the per-month and per-week columns
    // below always use two digits.
    const int n = DurationDigits(c.fromDay, c.toDay);
    const auto duration = [&](int col, double days, int digits) {
        r.text[size_t(col)] = FormatDuration(days, digits);
        r.key[size_t(col)] = double(DurationMinutes(days));
    };
    duration(colDrivingPeriod, wt->FdDrivingPeriod, 2);
    r.drivingAlarm = DrivingPeriodAlarm(wt->FdDrivingPeriod, c.warningMinutes, c.alertMinutes);
    duration(colService, service, n);
    duration(colServiceNight, wt->FdDrivingNight + wt->FdWorkingNight + wt->FdStandByNight, n);
    duration(colDriving, wt->FdDriving, n);
    duration(colWorking, wt->FdWorking, n);
    duration(colStandBy, wt->FdStandBy, n);
    duration(colPause, wt->FdPause, n);
    // The bar column sorts on the service total it draws.
    r.key[colBar] = r.key[colService];

    const auto ratio = [&](int col, std::optional<int> percent) {
        r.text[size_t(col)] = RatioText(percent);
        if (percent)
            r.key[size_t(col)] = *percent;
    };
    ratio(colDrivingRatio, RatioPercent(wt->FdDriving, service));
    ratio(colStandByRatio, RatioPercent(wt->FdStandBy, service));
    // Service is measured against the amplitude, and the cell stays empty without an amplitude.
    ratio(colServiceRatio, amplitude ? RatioPercent(service, *amplitude) : std::nullopt);

    const int days = PeriodDays(c.fromDay, c.toDay);
    r.text[colKm] = KilometresText(wt->FiMileage, days);
    if (KilometresShown(wt->FiMileage, days))
        r.key[colKm] = wt->FiMileage;

    r.text[colStart] = LocalClockText(wt->FdtStartTime);
    if (wt->FdtStartTime != 0)
        r.key[colStart] = UtcToLocal(wt->FdtStartTime);
    // When the end is not shown, the cell reads "-" and its key stays missing.
    r.text[colEnd] = c.endShown ? LocalClockText(wt->FdtEndTime) : QStringLiteral("-");
    if (c.endShown && wt->FdtEndTime != 0)
        r.key[colEnd] = UtcToLocal(wt->FdtEndTime);
    r.text[colAmplitude] = AmplitudeText(amplitude);
    if (amplitude && *amplitude < 1.0)
        r.key[colAmplitude] = double(DurationMinutes(*amplitude));

    // The contract is in hours and is converted to days for the duration helpers.
    const double contract = ContractHours(driver.FsDescription) / 24.0;
    duration(colContract, contract, 2);
    duration(colMonthService, wt->FdServiceCurrentMonth, 2);
    const TRemaining remaining = RemainingService(contract, wt->FdServiceCurrentMonth);
    r.text[colRemaining] = remaining.text;
    r.key[colRemaining] = double(remaining.minutes);
    r.remainingOver = remaining.over;
    r.over = r.over || remaining.over;
    duration(colWeekService, wt->FdServiceCurrentweek, 2);
    r.text[colNb10h] = QString::number(wt->FiNb10hWeek);
    r.key[colNb10h] = wt->FiNb10hWeek;
    r.text[colReducedRests] = QString::number(wt->FiNbShortedNightWeek);
    r.key[colReducedRests] = wt->FiNbShortedNightWeek;

    // Negative totals draw no bar.
    r.barDriving = std::max(0.0, wt->FdDriving);
    r.barWorking = std::max(0.0, wt->FdWorking);
    r.barStandBy = std::max(0.0, wt->FdStandBy);
    return r;
}

bool IsTextColumn(int column) {
    return column == colName || column == colVehicle || column == colPlace;
}

QString PlaceOf(const TRMSUnitLocationData& u) {
    const QString zip = u.FsZipCode.trimmed();
    // A zip of "-" counts as none, leaving the locality alone.
    if (!zip.isEmpty() && zip != u"-")
        return zip + u'-' + u.FsLocality;
    return u.FsLocality;
}

std::vector<TDriverRow> BuildDriverRows(const TDriverRowsInput& in) {
    std::vector<TDriverRow> rows;
    if (!in.drivers)
        return rows;
    // Where each vehicle is: its unit by device code, then the unit's last
    // location.
    QHash<QString, QString> placeOfObject;
    // Places need both units and details. A unit's place is matched to drivers through the
    // detail's device code, which is compared with the driver's FsObjectNo.
    if (in.units && in.details) {
        QHash<int, const TRMSUnitLocationData*> locationOfUnit;
        locationOfUnit.reserve(qsizetype(in.units->size()));
        for (const TRMSUnitLocationData& u : *in.units)
            locationOfUnit.insert(u.FiUnitID, &u);
        for (const TRMSUnitDetailData& d : *in.details)
            if (const TRMSUnitLocationData* u = locationOfUnit.value(d.FiUnitId))
                placeOfObject.insert(d.FsDeviceCode, PlaceOf(*u));
    }
    QHash<QString, QString> plateOfObject;
    // The plate is used, or the object name when the plate is empty.
    if (in.fullVehicleName && in.vehicles)
        for (const TTTWVehicle& v : *in.vehicles)
            plateOfObject.insert(v.FsObjectNo, v.FsLicensePlateNumber.isEmpty()
                                                   ? v.FsObjectName
                                                   : v.FsLicensePlateNumber);
    QHash<QString, const TTWTotalWorkingTime*> totalsOf;
    if (in.totals) {
        totalsOf.reserve(qsizetype(in.totals->size()));
        for (const TTWTotalWorkingTime& t : *in.totals)
            if (!totalsOf.contains(t.FsDriverNo))
                totalsOf.insert(t.FsDriverNo, &t);
    }
    rows.reserve(size_t(in.drivers->GetCount()));
    for (const TTTWDriver& d : *in.drivers) {
        TRowContext c = in.base;
        c.place = placeOfObject.value(d.FsObjectNo);
        c.vehicleName = plateOfObject.value(d.FsObjectNo);
        // Only a driver with a current activity code above 0 looks up a start time.
        if (in.currentStarts && d.FiCurrentWorktate > 0) {
            const auto it = in.currentStarts->constFind(d.FsDriverNo);
            if (it != in.currentStarts->constEnd())
                c.currentStart = it.value();
        }
        rows.push_back(BuildDriverRow(d, totalsOf.value(d.FsDriverNo), c));
    }
    return rows;
}

int CompareRows(const TDriverRow& a, const TDriverRow& b, int column) {
    // An unknown column compares as equal, which leaves the stable order unchanged.
    if (column < 0 || column >= kColumnCount)
        return 0;
    if (IsTextColumn(column)) {
        // QString::compare is case-sensitive here, comparing UTF-16 code units.
        const int c = a.text[size_t(column)].compare(b.text[size_t(column)]);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const double ka = a.key[size_t(column)], kb = b.key[size_t(column)];
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

bool MatchesFilter(const TTTWDriver& driver, const QString& filter) {
    // Matching ignores case by upper-casing both sides, looks for a substring in the number or the
    // name, and an empty filter matches every driver.
    const QString f = filter.trimmed().toUpper();
    return f.isEmpty() || driver.FsDriverNo.toUpper().contains(f) ||
           driver.FsName1.toUpper().contains(f);
}

int BarWidth(double valueDays, double scaleDays, int columnWidth) {
    // A zero, negative or NaN value or scale gives no bar. For example, 0.5 day on a 2/3-day scale
    // in a 120-pixel column gives 90.
    if (!(scaleDays > 0) || !(valueDays > 0) || columnWidth <= 0)
        return 0;
    return int(std::lround(valueDays / scaleDays * columnWidth));
}

} // namespace drv
