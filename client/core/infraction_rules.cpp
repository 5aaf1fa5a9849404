/*
 * Maps working-time alert rules to and from the panels of the infraction dialog. PanelOf turns a
 * loaded rule, or the defaults when there is none, into a panel. ApplyPanel writes a panel back
 * into a rule. RulesToStore builds one rule per type in SaveOrder, starting from
 * rules::RuleToStore of rules::FirstRule, so that fields the dialog does not show are kept. The
 * rest converts minutes to and from time pickers and lists the threshold codes with their
 * TThresholds members.
 */
#include "core/infraction_rules.h"

#include "core/alert_rules.h"

#include <algorithm>

namespace infr {

using tarv::TTWArrayOfWorkingTimesAlertConfig;
using tarv::TTWWorkingTimesAlertConfig;

namespace {

// 1439, the last minute a QTime can hold; PickerTime clamps to it because QTime(24, 0) is invalid.
constexpr int kLastMinuteOfDay = 23 * 60 + 59;

constexpr int Hm(int hours, int minutes) {
    return hours * 60 + minutes;
}

} // namespace

const QList<int>& PanelTypes() {
    static const QList<int> k{kContinuousDriving, kContinuousWork, kDailyDriving,
                              kDailyAmplitude,    kDailyService,   kWeeklyDriving,
                              kFortnightDriving,  kWeeklyRest};
    return k;
}

// The same eight types as PanelTypes, but weekly rest comes before weekly and fortnight driving,
// and RulesToStore emits rules in this order.
const QList<int>& SaveOrder() {
    static const QList<int> k{kContinuousDriving, kContinuousWork,  kDailyDriving,
                              kDailyAmplitude,    kDailyService,    kWeeklyRest,
                              kWeeklyDriving,     kFortnightDriving};
    return k;
}

// An unknown type gets an empty title.
QString PanelTitle(int type) {
    switch (type) {
    case kContinuousDriving:
        return QStringLiteral("Conduite continue");
    case kContinuousWork:
        return QStringLiteral("Travail continu");
    case kDailyDriving:
        return QStringLiteral("Conduite journalière");
    case kDailyAmplitude:
        return QStringLiteral("Amplitude journalière et repos journalier");
    case kDailyService:
        return QStringLiteral("Temps de service journalier");
    case kWeeklyDriving:
        return QStringLiteral("Conduite hebdomadaire");
    case kFortnightDriving:
        return QStringLiteral("Conduite à la quatorzaine");
    case kWeeklyRest:
        return QStringLiteral("Repos hebdomadaire");
    default:
        return QString();
    }
}

// Weekly driving, fortnight driving and weekly rest have no warning time; the three daily types
// also have a second one.
bool HasWarning(int type) {
    return type == kContinuousDriving || type == kContinuousWork || HasSecondWarning(type);
}

bool HasSecondWarning(int type) {
    return type == kDailyDriving || type == kDailyAmplitude || type == kDailyService;
}

// Only the warning times are set here; the flags keep the defaults of TInfractionPanel. For
// example, daily driving warns at 510 and 570 minutes.
TInfractionPanel DefaultPanel(int type) {
    TInfractionPanel p;
    switch (type) {
    case kContinuousDriving:
        p.warnMinutes = Hm(4, 0);
        break;
    case kContinuousWork:
        p.warnMinutes = Hm(5, 30);
        break;
    case kDailyDriving:
        p.warnMinutes = Hm(8, 30);
        p.secondWarnMinutes = Hm(9, 30);
        break;
    case kDailyAmplitude:
        p.warnMinutes = Hm(12, 30);
        p.secondWarnMinutes = Hm(14, 30);
        break;
    case kDailyService:
        p.warnMinutes = Hm(9, 30);
        p.secondWarnMinutes = Hm(11, 0);
        break;
    default:
        break;
    }
    return p;
}

TInfractionPanel PanelOf(int type, const std::optional<TTWWorkingTimesAlertConfig>& rule) {
    if (!rule)
        return DefaultPanel(type);
    TInfractionPanel p;
    p.detect = rule->FbPushAlertToDb;
    // For types without a warning, the panel carries only the detection flag.
    if (!HasWarning(type))
        return p;
    p.warn = rule->FbPushWarningToDriver;
    // "Notifier" is offered only with detection: a rule that notifies
    // without detecting shows, and is stored again, without it.
    p.notify = p.detect && rule->FbPushAlertToDriver;
    p.warnMinutes = rule->FiValue1;
    // Value 2 is read only for the daily types, so other types show 0.
    p.secondWarnMinutes = HasSecondWarning(type) ? rule->FiValue2 : 0;
    return p;
}

void ApplyPanel(TTWWorkingTimesAlertConfig& rule, const TInfractionPanel& panel) {
    if (HasWarning(rule.FiType)) {
        rule.FiValue1 = panel.warnMinutes;
        rule.FiValue2 = HasSecondWarning(rule.FiType) ? panel.secondWarnMinutes : 0;
        // One warning flag drives both the driver and the database warning, and the driver alert
        // needs detection as well, which matches PanelOf.
        rule.FbPushWarningToDriver = panel.warn;
        rule.FbPushWarningToDb = panel.warn;
        rule.FbPushAlertToDb = panel.detect;
        rule.FbPushAlertToDriver = panel.detect && panel.notify;
        return;
    }
    // The weekly and fortnightly rules only record infractions: no time to
    // warn at, nothing sent to the driver.
    rule.FiValue1 = rule.FiValue2 = 0;
    rule.FbPushWarningToDriver = rule.FbPushWarningToDb = rule.FbPushAlertToDriver = false;
    rule.FbPushAlertToDb = panel.detect;
}

QList<TTWWorkingTimesAlertConfig> RulesToStore(const TTWArrayOfWorkingTimesAlertConfig& loaded,
                                               const QMap<int, TInfractionPanel>& panels,
                                               int accountId) {
    QList<TTWWorkingTimesAlertConfig> out;
    for (int type : SaveOrder()) {
        // The loaded rule is the base, so that what the dialog does not show
        // (last processing time, SMS flags, other values) survives the save.
        TTWWorkingTimesAlertConfig rule =
            rules::RuleToStore(rules::FirstRule(loaded, type), type, accountId);
        // A type that is missing from panels is stored with its default panel.
        ApplyPanel(rule, panels.value(type, DefaultPanel(type)));
        out.append(rule);
    }
    return out;
}

// ---- Time pickers ----------------------------------------------------------

int RoundedMinutes(const QTime& t) {
    // An invalid time counts as 0 minutes.
    if (!t.isValid())
        return 0;
    // Rounds to the nearest minute, halves up: 08:29:30 is 30570000 ms, plus 30000 and divided by
    // 60000, which gives 510.
    return (t.msecsSinceStartOfDay() + 30000) / 60000;
}

QTime PickerTime(int minutes) {
    // Out-of-range minutes are clamped, so -5 gives 00:00 and 1500 gives 23:59.
    const int m = std::clamp(minutes, 0, kLastMinuteOfDay);
    return QTime(m / 60, m % 60);
}

// ---- Thresholds ------------------------------------------------------------

const std::array<TThresholdField, 8>& ThresholdFields() {
    // Built once on first call; each threshold code is paired with the member it fills.
    static const std::array<TThresholdField, 8> k{{
        {"CC", &TThresholds::cc},
        {"TC", &TThresholds::tc},
        {"CJ1", &TThresholds::cj1},
        {"CJ2", &TThresholds::cj2},
        {"TJ", &TThresholds::tj},
        {"TJN", &TThresholds::tjn},
        {"ARJ", &TThresholds::arj},
        {"ARR", &TThresholds::arr},
    }};
    return k;
}

} // namespace infr
