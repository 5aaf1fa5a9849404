#pragma once

// The plain side of "Configuration des infractions": the account's
// infraction rules (types 0, 1, 2, 3, 6, 7, 8 and 9) turned into the
// dialog's panels and back, the order they are stored in, the regulation
// thresholds the panels show, and the minutes of the time pickers.

#include "core/infractions.h"
#include "u_rms_records.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

namespace infr {

// Rule types of the infraction settings.
inline constexpr int kContinuousDriving = 0;
inline constexpr int kContinuousWork = 1;
inline constexpr int kDailyAmplitude = 2; // amplitude and daily rest
inline constexpr int kDailyService = 3;
inline constexpr int kDailyDriving = 6;
inline constexpr int kWeeklyDriving = 7;
inline constexpr int kFortnightDriving = 8;
inline constexpr int kWeeklyRest = 9;

// The panels in the dialog's order: 0, 1, 6, 2, 3, 7, 8, 9.
const QList<int>& PanelTypes();
// The order the rules are stored in: 0, 1, 6, 2, 3, then 9, 7, 8.
const QList<int>& SaveOrder();
// The panel's title, also the rule's name in a save report ("Conduite
// continue"...); empty for a type that has no panel.
QString PanelTitle(int type);
// Types with a warning time ("Prévenir", "Notifier"): 0, 1, 2, 3 and 6;
// of those, 2, 3 and 6 have a second one.
bool HasWarning(int type);
bool HasSecondWarning(int type);

// What a panel shows. Types 7, 8 and 9 only use `detect`.
struct TInfractionPanel {
    bool detect = false; // "Détecter les infractions"
    bool warn = false;   // "Prévenir le chauffeur au bout de"
    bool notify = false; // "Notifier le chauffeur", never without `detect`
    int warnMinutes = 0;
    int secondWarnMinutes = 0;
    bool operator==(const TInfractionPanel&) const = default;
};
// A type the account has no rule of: nothing ticked, the default warning
// times (continuous driving 4:00, continuous work 5:30, daily driving 8:30
// then 9:30, amplitude 12:30 for a normal rest and 14:30 for a reduced one,
// daily service 9:30 then 11:00).
TInfractionPanel DefaultPanel(int type);
TInfractionPanel PanelOf(int type, const std::optional<tarv::TTWWorkingTimesAlertConfig>& rule);
// The panel written into its rule (of the rule's own type): for the types
// with warnings, value 1 and value 2 (0 without a second warning), the
// driver's warning and the warning record from "Prévenir", the alert record
// from "Détecter", the driver's alert from "Notifier"; for 7, 8 and 9 only
// the alert record, every other flag and both values cleared. Fields the
// dialog does not show stay as they are.
void ApplyPanel(tarv::TTWWorkingTimesAlertConfig& rule, const TInfractionPanel& panel);

// The rules a save stores, in SaveOrder: each from the account's rule of its
// type as loaded (or a new rule of `accountId`, identifier -1), with its
// panel applied; a type missing from `panels` keeps its default panel.
QList<tarv::TTWWorkingTimesAlertConfig>
RulesToStore(const tarv::TTWArrayOfWorkingTimesAlertConfig& loaded,
             const QMap<int, TInfractionPanel>& panels, int accountId);

// ---- Time pickers ----------------------------------------------------------

// The minutes of a picker's time of day, rounded to the nearest minute (30
// seconds go up); 0 for an invalid time.
int RoundedMinutes(const QTime& t);
// The time of day a picker shows for minutes, clamped to 00:00..23:59.
QTime PickerTime(int minutes);

// ---- Thresholds ------------------------------------------------------------

// The eight thresholds by their parameter key, in the order the panels show
// them: CC, TC, CJ1, CJ2, TJ, TJN, ARJ, ARR.
struct TThresholdField {
    const char* key;
    int TThresholds::*value;
};
const std::array<TThresholdField, 8>& ThresholdFields();

} // namespace infr
