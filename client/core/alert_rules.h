#pragma once

// The plain side of the two settings dialogs ("Configuration des temps de
// travail", "Configuration des alertes"): the account's rules turned into
// what the panels show and back, and the checks of what the user typed.

#include "u_rms_records.h"
#include "u_rms_tomtomwork_type.h"

#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

namespace rules {

// Rule types stored by these dialogs.
inline constexpr int kDailyReport = 10;
inline constexpr int kNavigation = 11;
inline constexpr int kMonthlyReport = 13;
inline constexpr int kLongStop = 14;
inline constexpr int kSectorEntry = 17;
inline constexpr int kNoRuleId = -1;

// The first rule of `type`, or none.
std::optional<tarv::TTWWorkingTimesAlertConfig>
FirstRule(const tarv::TTWArrayOfWorkingTimesAlertConfig& rules, int type);

// A rule to store: the one loaded (every field the dialog does not show
// kept: last processing time, SMS flags, unused values), or, when there was
// none, an empty rule of `type` for `accountId` with identifier -1.
tarv::TTWWorkingTimesAlertConfig
RuleToStore(const std::optional<tarv::TTWWorkingTimesAlertConfig>& loaded, int type, int accountId);

// ---- Reports (types 10 and 13) ----
struct TReportPanel {
    bool active = false;
    QString addresses; // ";"-separated
    bool operator==(const TReportPanel&) const = default;
};
TReportPanel ReportPanelOf(const std::optional<tarv::TTWWorkingTimesAlertConfig>& rule);
// The report rule: active flag and addresses; every other flag false and
// value 1 = 0.
void ApplyReportPanel(tarv::TTWWorkingTimesAlertConfig& rule, const TReportPanel& panel);
// Why the addresses cannot be stored ("field" named by the caller), or
// none: a ticked report needs at least one address; each non-empty item
// between ";", trimmed, holds one "@" with something before it and a "."
// inside what follows it ("a@b.c", not "@b.c" nor "a@b."); the whole text is
// at most 255 characters.
std::optional<QString> ReportAddressesError(const TReportPanel& panel);
inline constexpr int kMaxReportAddresses = 255;

// ---- Navigation (type 11) ----
// The distances offered, in km, and the default (50), also shown for a
// stored distance of zero or less.
const QList<int>& NavigationDistances();
inline constexpr int kDefaultNavigationKm = 50;
struct TNavigationPanel {
    bool active = false;
    QList<int> distances; // the offered list, a stored distance missing from it added in order
    int selected = 0;     // index in `distances`
    bool operator==(const TNavigationPanel&) const = default;
};
TNavigationPanel NavigationPanelOf(const std::optional<tarv::TTWWorkingTimesAlertConfig>& rule);
void ApplyNavigationPanel(tarv::TTWWorkingTimesAlertConfig& rule, const TNavigationPanel& panel);

// ---- Long stop (type 14) ----
// Weekdays: 7 digits from Monday to Sunday, "1" watched, "9" not watched
// (1919991 watches Monday, Wednesday and Sunday).
using TWeekdays = std::array<bool, 7>;
int WeekdayDigits(const TWeekdays& days);
// A digit other than "1" (or a number that is not 7 digits) is a day not
// watched.
TWeekdays WeekdaysOf(int digits);
// Minutes after midnight of a time, truncated (seconds dropped), and back.
int MinutesOfTime(const QTime& t);
QTime TimeOfMinutes(int minutes); // clamped to 00:00..23:59
struct TStopPanel {
    bool active = false;
    int minutes = 0;
    QTime from = QTime(6, 0);
    QTime to = QTime(19, 0);
    TWeekdays days{};
    bool operator==(const TStopPanel&) const = default;
};
TStopPanel StopPanelOf(const std::optional<tarv::TTWWorkingTimesAlertConfig>& rule);
void ApplyStopPanel(tarv::TTWWorkingTimesAlertConfig& rule, const TStopPanel& panel);

// ---- Sector entry (type 17) ----
inline constexpr int kMaxSectorMessage = 250;
// The stored message with "<br>" turned back into line breaks.
QString MessageText(const QString& stored);
// The typed lines, each trimmed, joined by "<br>".
QString StoredMessage(const QString& text);
struct TSectorPanel {
    bool active = false;
    int level = 0; // 0..2, "Alarme 1".."Alarme 3"; a stored value outside selects 0
    bool sendMessage = false;
    QString message; // as shown, with line breaks
    bool operator==(const TSectorPanel&) const = default;
};
TSectorPanel SectorPanelOf(const std::optional<tarv::TTWWorkingTimesAlertConfig>& rule);
void ApplySectorPanel(tarv::TTWWorkingTimesAlertConfig& rule, const TSectorPanel& panel);
// The length the stored message would have (what the counter shows, and
// what must not pass kMaxSectorMessage).
int StoredMessageLength(const QString& text);

// ---- Display options ----
// Why the minutes of "Mettre en évidence…" cannot be stored, or none: when
// the box is ticked they must be a whole number of 1 to 1440.
std::optional<QString> DurationMinutesError(bool ticked, const QString& text);

// ---- Depot ----
// number + " " (with a number), then street + ", " + city + " (" + country
// + "-" + zip code + ")" (the country and its "-" left out when there is
// none); "Aucune adresse de dépôt" when the depot misses its street, its zip
// code or its city.
QString DepotText(const tarv::TTTWGeocodedAddress& depot);

} // namespace rules
