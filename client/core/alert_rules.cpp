#include "core/alert_rules.h"

#include <algorithm>

namespace rules {

using tarv::TTWArrayOfWorkingTimesAlertConfig;
using tarv::TTWWorkingTimesAlertConfig;

namespace {

// Weekday digits: Monday first, "1" for a watched day, "9" for the others.
constexpr int kWatchedDigit = 1;
constexpr int kUnwatchedDigit = 9;
constexpr int kLastMinuteOfDay = 23 * 60 + 59;
constexpr int kMaxDurationMinutes = 1440;
constexpr int kSectorLevels = 3;

const QString& LineBreakTag() {
    static const QString k = QStringLiteral("<br>");
    return k;
}

// One "@", something before it, and a domain with a "." between two
// non-empty parts: enough to catch a typing slip, the mail server judges
// the rest.
bool LooksLikeAddress(const QString& item) {
    const qsizetype at = item.indexOf(u'@');
    if (at <= 0 || item.indexOf(u'@', at + 1) >= 0)
        return false;
    const QString domain = item.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    return dot > 0 && !domain.endsWith(u'.');
}

} // namespace

std::optional<TTWWorkingTimesAlertConfig> FirstRule(const TTWArrayOfWorkingTimesAlertConfig& rules,
                                                    int type) {
    const auto it = std::find_if(rules.begin(), rules.end(),
                                 [type](const auto& r) { return r.FiType == type; });
    if (it == rules.end())
        return std::nullopt;
    return *it;
}

TTWWorkingTimesAlertConfig RuleToStore(const std::optional<TTWWorkingTimesAlertConfig>& loaded,
                                       int type, int accountId) {
    // The loaded rule is the base so that what the dialog never shows (last
    // processing time, SMS flags, values of other clients) survives a save.
    if (loaded)
        return *loaded;
    TTWWorkingTimesAlertConfig rule;
    rule.FiID = kNoRuleId;
    rule.FiAccountId = accountId;
    rule.FiType = type;
    rule.FsDesc.clear();
    rule.FbPushWarningToDriver = rule.FbPushAlertToDriver = false;
    rule.FbPushWarningToDb = rule.FbPushAlertToDb = false;
    rule.FbPushWarningToSms = rule.FbPushAlertToSms = false;
    rule.FiValue1 = rule.FiValue2 = rule.FiValue3 = rule.FiValue4 = rule.FiValue5 = 0;
    rule.FiValue6 = rule.FiValue7 = rule.FiValue8 = rule.FiValue9 = rule.FiValue10 = 0;
    for (QString* s :
         {&rule.FsValue1, &rule.FsValue2, &rule.FsValue3, &rule.FsValue4, &rule.FsValue5,
          &rule.FsValue6, &rule.FsValue7, &rule.FsValue8, &rule.FsValue9, &rule.FsValue10})
        s->clear();
    rule.FdtLastTreatment = 0;
    return rule;
}

// ---- Reports ----------------------------------------------------------------------------

TReportPanel ReportPanelOf(const std::optional<TTWWorkingTimesAlertConfig>& rule) {
    if (!rule)
        return {};
    return {rule->FbPushWarningToDriver, rule->FsDesc};
}

void ApplyReportPanel(TTWWorkingTimesAlertConfig& rule, const TReportPanel& panel) {
    // A report is only mailed: the backend reads the active flag and the
    // addresses, and any other flag left on would make it push alerts too.
    rule.FbPushWarningToDriver = panel.active;
    rule.FbPushAlertToDriver = false;
    rule.FbPushWarningToDb = rule.FbPushAlertToDb = false;
    rule.FbPushWarningToSms = rule.FbPushAlertToSms = false;
    rule.FiValue1 = 0;
    rule.FsDesc = panel.addresses;
}

std::optional<QString> ReportAddressesError(const TReportPanel& panel) {
    if (panel.addresses.size() > kMaxReportAddresses)
        return QStringLiteral("La liste d'adresses dépasse %1 caractères.")
            .arg(kMaxReportAddresses);
    int count = 0;
    for (const QString& part : panel.addresses.split(u';')) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        if (!LooksLikeAddress(item))
            return QStringLiteral("« %1 » n'est pas une adresse e-mail valide.").arg(item);
        ++count;
    }
    if (panel.active && count == 0)
        return QStringLiteral("Indiquez au moins une adresse e-mail pour envoyer le rapport.");
    return std::nullopt;
}

// ---- Navigation -------------------------------------------------------------------------

const QList<int>& NavigationDistances() {
    static const QList<int> k{10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500};
    return k;
}

TNavigationPanel NavigationPanelOf(const std::optional<TTWWorkingTimesAlertConfig>& rule) {
    TNavigationPanel panel;
    panel.active = rule && rule->FbPushWarningToDriver;
    panel.distances = NavigationDistances();
    // A distance chosen elsewhere (another client, an older list) is offered
    // as it is rather than replaced by the default on the next save; zero or
    // less is no distance at all.
    const int km = rule && rule->FiValue1 > 0 ? rule->FiValue1 : kDefaultNavigationKm;
    const auto at = std::lower_bound(panel.distances.begin(), panel.distances.end(), km);
    panel.selected = int(at - panel.distances.begin());
    if (at == panel.distances.end() || *at != km)
        panel.distances.insert(panel.selected, km);
    return panel;
}

void ApplyNavigationPanel(TTWWorkingTimesAlertConfig& rule, const TNavigationPanel& panel) {
    rule.FbPushWarningToDriver = panel.active;
    rule.FiValue1 = panel.selected >= 0 && panel.selected < panel.distances.size()
                        ? panel.distances[panel.selected]
                        : kDefaultNavigationKm;
}

// ---- Long stop --------------------------------------------------------------------------

int WeekdayDigits(const TWeekdays& days) {
    int digits = 0;
    for (const bool watched : days)
        digits = digits * 10 + (watched ? kWatchedDigit : kUnwatchedDigit);
    return digits;
}

TWeekdays WeekdaysOf(int digits) {
    TWeekdays days{};
    // 0 is a rule never set; anything but seven digits says nothing either.
    if (digits < 1000000 || digits > 9999999)
        return days;
    for (int i = 6; i >= 0; --i) {
        days[i] = digits % 10 == kWatchedDigit;
        digits /= 10;
    }
    return days;
}

int MinutesOfTime(const QTime& t) {
    return t.isValid() ? t.hour() * 60 + t.minute() : 0;
}

QTime TimeOfMinutes(int minutes) {
    const int m = std::clamp(minutes, 0, kLastMinuteOfDay);
    return QTime(m / 60, m % 60);
}

TStopPanel StopPanelOf(const std::optional<TTWWorkingTimesAlertConfig>& rule) {
    TStopPanel panel;
    if (!rule)
        return panel;
    panel.active = rule->FbPushWarningToDriver;
    panel.minutes = rule->FiValue1;
    panel.from = TimeOfMinutes(rule->FiValue2);
    panel.to = TimeOfMinutes(rule->FiValue3);
    panel.days = WeekdaysOf(rule->FiValue4);
    return panel;
}

void ApplyStopPanel(TTWWorkingTimesAlertConfig& rule, const TStopPanel& panel) {
    rule.FbPushWarningToDriver = panel.active;
    rule.FiValue1 = panel.minutes;
    rule.FiValue2 = MinutesOfTime(panel.from);
    rule.FiValue3 = MinutesOfTime(panel.to);
    rule.FiValue4 = WeekdayDigits(panel.days);
}

// ---- Sector entry -----------------------------------------------------------------------

QString MessageText(const QString& stored) {
    QString text = stored;
    return text.replace(LineBreakTag(), QStringLiteral("\n"), Qt::CaseInsensitive);
}

QString StoredMessage(const QString& text) {
    // Split at "\n" only: a "\r" left by a pasted Windows line goes with the
    // trimming.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(LineBreakTag());
}

TSectorPanel SectorPanelOf(const std::optional<TTWWorkingTimesAlertConfig>& rule) {
    TSectorPanel panel;
    if (!rule)
        return panel;
    panel.active = rule->FbPushWarningToDriver;
    panel.level = rule->FiValue1 >= 0 && rule->FiValue1 < kSectorLevels ? rule->FiValue1 : 0;
    panel.sendMessage = rule->FbPushAlertToDriver;
    // Shown whole even past the limit: the user shortens it himself, the
    // dialog refuses to store it until then.
    panel.message = MessageText(rule->FsValue1);
    return panel;
}

void ApplySectorPanel(TTWWorkingTimesAlertConfig& rule, const TSectorPanel& panel) {
    rule.FbPushWarningToDriver = panel.active;
    rule.FiValue1 = panel.level >= 0 && panel.level < kSectorLevels ? panel.level : 0;
    rule.FbPushAlertToDriver = panel.sendMessage;
    // Not cut here: cutting could split a "<br>"; the length is checked with
    // StoredMessageLength before anything is stored.
    rule.FsValue1 = StoredMessage(panel.message);
}

int StoredMessageLength(const QString& text) {
    return int(StoredMessage(text).size());
}

// ---- Display options --------------------------------------------------------------------

std::optional<QString> DurationMinutesError(bool ticked, const QString& text) {
    if (!ticked)
        return std::nullopt;
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    if (ok && minutes >= 1 && minutes <= kMaxDurationMinutes)
        return std::nullopt;
    return QStringLiteral("« Mettre en évidence les phases de travail en cours » : indiquez un "
                          "nombre entier de minutes entre 1 et %1.")
        .arg(kMaxDurationMinutes);
}

// ---- Depot ------------------------------------------------------------------------------

QString DepotText(const tarv::TTTWGeocodedAddress& depot) {
    const QString number = depot.FsAddrNr.trimmed();
    const QString street = depot.FsAddrStreet.trimmed();
    const QString zip = depot.FsAddrZipCode.trimmed();
    const QString city = depot.FsAddrCity.trimmed();
    const QString country = depot.FsAddrCountry.trimmed();
    // Any of street, zip code or city missing is no usable depot: a half
    // address would read as if the depot were set.
    if (street.isEmpty() || zip.isEmpty() || city.isEmpty())
        return QStringLiteral("Aucune adresse de dépôt");
    QString text = number.isEmpty() ? QString() : number + u' ';
    text += street + QStringLiteral(", ") + city + QStringLiteral(" (");
    if (!country.isEmpty())
        text += country + u'-';
    return text + zip + u')';
}

} // namespace rules
