/*
 * Builds the simulator's working-time answers (totals, activity detail, last activity and
 * infractions) from the tachograph activities in SimStore. Each entry point reads the account's
 * regulation and drivers from the store, turns the stored JSON records into TActivity values for
 * ComputeTotals or DetectInfractions, and copies their results into the wire record types. Driver
 * keys may carry a prefix before the first dot, which is dropped to get the driver number. "Now"
 * is read from the UTC clock on every call, so the same request can answer differently as time
 * passes.
 */
#include "sim_worktime.h"

#include "sim_seed.h"
#include "worktime_infractions.h"
#include "worktime_localtime.h"
#include "worktime_totals.h"

#include "u_rms_json.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace zsim {

namespace {

// How far before a period the rules need to look: the current month and two
// full weeks of history.
constexpr double kHistoryDays = 35;

// The current UTC time as a day serial, the unit of every from, to and now here.
double NowUtc() {
    return tarv::ToTDateTime(QDateTime::currentDateTimeUtc());
}

// The account's regulation is parsed from its FsInfo8 text; an unknown account is parsed from an
// empty string.
TRegulation Rules(SimStore& store, int accountId) {
    const auto a = store.Account(accountId);
    return ParseRegulation(a ? a->FsInfo8 : QString());
}

// Cuts only up to the first dot: "12.D7" gives "D7", "a.b.c" gives "b.c", and a key without a dot
// stays whole.
QString Unprefixed(const QString& key) {
    const qsizetype dot = key.indexOf(u'.');
    return dot < 0 ? key : key.mid(dot + 1);
}

TActivity ToActivity(const TStoredActivity& s) {
    // Id, times and code come from the stored columns; names, odometers and positions come from
    // the JSON record kept with them.
    const TTTWWorkingTimes w = tarv::RecordFromJson<TTTWWorkingTimes>(s.data);
    TActivity a;
    a.driverNo = s.driverNo;
    a.driverName = w.FsDriverName;
    a.objectNo = w.FsObjectNo;
    a.objectName = w.FsObjectName;
    a.id = s.id;
    a.start = s.start;
    a.end = s.end;
    a.code = s.code;
    a.startOdometer = w.FiStartOdometer / 1000; // metres on the wire, km for the rules
    a.endOdometer = w.FiEndOdometer / 1000;
    a.startLat = w.FdStartLatitude;
    a.startLon = w.FdStartLongitude;
    a.endLat = w.FdEndLatitude;
    a.endLon = w.FdEndLongitude;
    a.startPlace = w.FsStartPosText;
    a.endPlace = w.FsEndPosText;
    return a;
}

// Gets the activities of one driver only, through a one-number list.
QList<TActivity> DriverActivities(SimStore& store, const QString& no, double from, double to) {
    QList<TActivity> r;
    for (const TStoredActivity& s : store.Activities({no}, from, to))
        r.append(ToActivity(s));
    return r;
}

// Scans the account's drivers on each call, so each checked number costs one store look-up.
bool KnownDriver(SimStore& store, int accountId, const QString& no) {
    for (const auto& d : store.Drivers(accountId))
        if (d.first == no)
            return true;
    return false;
}

// Ids of the account's rules by type, and of its units by object number.
QHash<int, int> RuleIds(SimStore& store, int accountId) {
    // With several configs of one type, QHash::insert keeps the last one seen.
    QHash<int, int> ids;
    for (const auto& c : store.WtConfigs(accountId, false))
        ids.insert(c.FiType, c.FiID);
    return ids;
}

// Keyed by device code without its prefix, the form an infraction's objectNo is looked up in; a
// repeated code keeps the last unit.
QHash<QString, int> UnitIds(SimStore& store, int accountId) {
    QHash<QString, int> ids;
    for (const auto& d : store.UnitDetails(accountId))
        ids.insert(Unprefixed(d.FsDeviceCode), d.FiUnitId);
    return ids;
}

// SQL LIKE pattern as a regular expression: % any run, _ one character.
QRegularExpression LikeToRegex(const QString& like) {
    // Every other character is escaped, so "D_%" becomes "D..*", anchored and case-insensitive: it
    // matches "d7" and "D7X" but not "D".
    QString re;
    for (QChar c : like) {
        if (c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

TTTWArrayOfTotalWorkingTime TotalsForDrivers(SimStore& store, int accountId,
                                             const QStringList& driverKeys, double from,
                                             double to) {
    TTTWArrayOfTotalWorkingTime result;
    const double now = NowUtc();
    const TRegulation rules = Rules(store, accountId);
    // Starts from the earlier of the period's start and now: with from = 100 and now = 90 the
    // activities are read from day 55.
    const double historyFrom = std::min(from, now) - kHistoryDays;
    // One look-up of the account's drivers and one computation per driver,
    // however many times a key is asked for.
    QSet<QString> known;
    for (const auto& d : store.Drivers(accountId))
        known.insert(d.first);
    QHash<QString, TTWTotalWorkingTime> computed;
    for (const QString& key : driverKeys) {
        const QString no = Unprefixed(key);
        TTWTotalWorkingTime t;
        // An unknown number gets an error record that echoes the key as asked, prefix included.
        if (!known.contains(no)) {
            t.FsDriverNo = key;
            t.FiError = 1;
            t.FsError = QStringLiteral("Conducteur inconnu");
            result.push_back(t);
            continue;
        }
        // A repeated number reuses the first result, with only the echoed key replaced.
        if (const auto it = computed.constFind(no); it != computed.cend()) {
            t = *it;
            t.FsDriverNo = key;
            result.push_back(t);
            continue;
        }
        t.FsDriverNo = key;
        // Activities are read up to now even for a past period, so that the totals can count what
        // runs up to the present.
        const QList<TActivity> acts = DriverActivities(store, no, historyFrom, std::max(to, now));
        const TTotalWorkingTime c = ComputeTotals(acts, from, to, now, rules);
        t.FsDriverName = c.driverName;
        t.FdPause = c.pause;
        t.FdDriving = c.driving;
        t.FdWorking = c.working;
        t.FdStandBy = c.standBy;
        t.FdDrivingNight = c.drivingNight;
        t.FdWorkingNight = c.workingNight;
        t.FdStandByNight = c.standByNight;
        t.FiMileage = c.mileage;
        t.FdtNightStartTime = c.nightStartTime;
        t.FdtStartTime = c.startTime;
        t.FdtEndTime = c.endTime;
        t.FdtLastDrivingStartTime = c.lastDrivingStartTime;
        t.FdtLastWorkStartTime = c.lastWorkStartTime;
        t.FdServiceCurrentMonth = c.serviceCurrentMonth;
        t.FdServiceCurrentweek = c.serviceCurrentWeek;
        t.FdDrivingPeriod = c.drivingPeriod;
        t.FdWorkingPeriod = c.workingPeriod;
        t.FiNb10hWeek = c.nb10hWeek;
        t.FiNbShortedNightWeek = c.nbShortedNightWeek;
        t.FiError = c.error;
        t.FsError = c.errorText;
        computed.insert(no, t);
        result.push_back(t);
    }
    return result;
}

TTTWArrayOfWorkingTimes DetailForDrivers(SimStore& store, int accountId, const QString& driverNo,
                                         const QString& likePattern, double from, double to) {
    // A driver number takes precedence over the pattern; with neither given the result is empty.
    QStringList numbers;
    if (!driverNo.isEmpty()) {
        numbers.append(driverNo);
    } else if (!likePattern.isEmpty()) {
        // The pattern loses its prefix like a key does and is matched against bare driver numbers.
        const QRegularExpression re = LikeToRegex(Unprefixed(likePattern));
        for (const auto& d : store.Drivers(accountId))
            if (re.match(d.first).hasMatch())
                numbers.append(d.first);
    }
    TTTWArrayOfWorkingTimes result;
    for (const QString& no : numbers) {
        // A number that is not one of the account's drivers adds nothing.
        if (!KnownDriver(store, accountId, no))
            continue;
        for (const TStoredActivity& s : store.Activities({no}, from, to))
            result.push_back(tarv::RecordFromJson<TTTWWorkingTimes>(s.data));
    }
    // Newest first; std::sort is not stable, so records with equal start times may come in any
    // order.
    std::sort(result.begin(), result.end(),
              [](const auto& a, const auto& b) { return a.FdtStartTime > b.FdtStartTime; });
    return result;
}

std::optional<TTTWWorkingTimes> LastActivity(SimStore& store, int accountId,
                                             const QString& driverNo) {
    if (!KnownDriver(store, accountId, driverNo))
        return std::nullopt;
    const double now = NowUtc();
    // Only the last seven days are read, and the record taken is the last one the store returns.
    const auto acts = store.Activities({driverNo}, now - 7, now);
    if (acts.empty())
        return std::nullopt;
    return tarv::RecordFromJson<TTTWWorkingTimes>(acts.back().data);
}

TTTWArrayOfWorkingTimesAlerts InfractionsForDrivers(SimStore& store, int accountId,
                                                    const QStringList& driverKeys, double from,
                                                    double to) {
    TTTWArrayOfWorkingTimesAlerts result;
    const double now = NowUtc();
    const TRegulation rules = Rules(store, accountId);
    const QHash<int, int> ruleIds = RuleIds(store, accountId);
    const QHash<QString, int> unitIds = UnitIds(store, accountId);
    QStringList numbers;
    for (const QString& key : driverKeys)
        numbers.append(Unprefixed(key));
    // No keys means every driver of the account.
    if (numbers.isEmpty())
        for (const auto& d : store.Drivers(accountId))
            numbers.append(d.first);
    // Ids run from 1 across all drivers of this call only, so they differ from one call to the
    // next.
    int nextId = 1;
    for (const QString& no : numbers) {
        if (!KnownDriver(store, accountId, no))
            continue;
        // Up to now, not just to the period's end: a rest that straddles
        // the end is judged by its whole length, not as one still running.
        const QList<TActivity> acts =
            DriverActivities(store, no, from - kHistoryDays / 2, std::max(to, now));
        for (const TWorkingTimeAlert& a : DetectInfractions(acts, from, to, now, rules)) {
            TTWWorkingTimesAlert w;
            w.FiID = nextId++;
            w.FiAccountId = accountId;
            // 0 stands for no rule of that type configured, and below for no unit with that object
            // number.
            w.FiAlertConfigId = ruleIds.value(RuleTypeOfInfraction(a.type), 0);
            w.FiType = a.type;
            w.FsLabel = a.label;
            w.FiUnitId = unitIds.value(a.objectNo, 0);
            w.FsResCode = a.resCode;
            w.FsResName = a.resName;
            w.FdSendingDate = a.sendingDate;
            w.FdDateFrom = a.dateFrom;
            w.FdDateTo = a.dateTo;
            w.FsDescription = a.description;
            w.FdValue = a.value;
            w.FdValueref = a.valueRef;
            w.FiIsSentToDriver = a.isSentToDriver;
            w.FiIsAlert = a.isAlert;
            w.FiIsAlertClosed = a.isAlertClosed;
            result.push_back(w);
        }
    }
    return result;
}

} // namespace zsim
