/*
 * Turns working-time alert records into the infractions tab's rows, cell texts and sort order,
 * builds the filter captions and a driver letter's list of infractions, and reads and rewrites the
 * regulation parameters text. BuildRows keeps the records whose label and prefix-free driver
 * number are both selected, and BuildRow formats each one through LocalDateText, ReferenceText and
 * ValueText. Each row keeps its raw dates and values beside the texts, so CompareRows can sort
 * those columns by number. TypeLabels is the shared table: its position is the icon index, and
 * TypeIndex and TypeItems both read it. The translated captions depend on the language list set
 * through SetCurrentLanguage.
 */
#include "core/infractions.h"

#include "core/drivers.h"
#include "core/lang.h"
#include "localtime.h"
#include "u_rms_tomtomwork_treatment.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <cmath>

using namespace tarv;

namespace infr {

// Built once, on the first call, as a function-local static. The order is part of the contract,
// because TypeIndex returns positions in this list and those positions are the icon indexes.
const QStringList& TypeLabels() {
    static const QStringList labels = {
        QStringLiteral("Conduite continue"),           QStringLiteral("Travail continu"),
        QStringLiteral("Temps de service journalier"), QStringLiteral("Conduite journalière"),
        QStringLiteral("Conduite hebdomadaire"),       QStringLiteral("Conduite à la quatorzaine"),
        QStringLiteral("Repos journalier minimum"),    QStringLiteral("Repos journalier réduit"),
        QStringLiteral("Amplitude de travail"),        QStringLiteral("Repos hebdomadaire"),
    };
    return labels;
}

int TypeIndex(const QString& label) {
    // indexOf returns -1 for a label that is not in the list, and the cast to int keeps that -1.
    return int(TypeLabels().indexOf(label));
}

QString DurationText(double days) {
    if (!std::isfinite(days) || days < 0)
        return {};
    // drv::DurationMinutes gives the whole minutes. For example, 1.0833 days gives 1560 minutes,
    // which splits into 1 whole day and 120 minutes and reads "1j 02:00".
    const qint64 minutes = drv::DurationMinutes(days);
    const qint64 wholeDays = minutes / 1440;
    const qint64 rest = minutes % 1440;
    const QString clock = QStringLiteral("%1:%2")
                              .arg(rest / 60, 2, 10, QChar(u'0'))
                              .arg(rest % 60, 2, 10, QChar(u'0'));
    return wholeDays > 0 ? QString::number(wholeDays) + QStringLiteral("j ") + clock : clock;
}

namespace {
// Clamping before truncation keeps the conversion to qint64 in range, and NaN or infinity gives 0.
// Truncation goes toward zero, so 2.9 gives 2 and -2.9 gives -2.
qint64 Count(double v) {
    return std::isfinite(v) ? qint64(std::trunc(std::clamp(v, -1e12, 1e12))) : 0;
}
} // namespace

QString ReferenceText(const TTWWorkingTimesAlert& i) {
    // Records of type kCountType hold a number of occurrences in FdValueref and FdValue, not a
    // duration in days.
    if (i.FiType == kCountType)
        return QString::number(Count(i.FdValueref)) + QStringLiteral(" fois maxi");
    return DurationText(i.FdValueref);
}

QString ValueText(const TTWWorkingTimesAlert& i) {
    if (i.FiType == kCountType)
        return QString::number(Count(i.FdValue)) + QStringLiteral(" fois");
    return DurationText(i.FdValue);
}

QString LocalDateText(TDateTime utc) {
    if (!std::isfinite(utc))
        return {};
    // Rounded to the second first: 10:59:59.9999 (a day fraction that is
    // not exact) reads 11:00.
    const double local = std::round(std::clamp(UtcToLocal(utc), -1e6, 1e7) * 86400.0) / 86400.0;
    // The value is already shifted to local time, so it is read as UTC and formatted without a
    // second time-zone shift.
    return FromTDateTime(local, Qt::UTC).toString(QStringLiteral("dd/MM HH:mm"));
}

QString DriverNumber(const TTWWorkingTimesAlert& i, const QString& account) {
    return drv::WithoutAccountPrefix(i.FsResCode, account);
}

TInfractionRow BuildRow(const TTWWorkingTimesAlert& i, const QString& account) {
    // The raw from, to, reference and value fields feed CompareRows. cells[0..6] hold the texts of
    // columns 1 to 7, since column 0 is the icon. The icon stays -1 when the label is not one of
    // the TypeLabels.
    TInfractionRow row;
    row.icon = TypeIndex(i.FsLabel);
    row.from = i.FdDateFrom;
    row.to = i.FdDateTo;
    row.reference = i.FdValueref;
    row.value = i.FdValue;
    row.driverNo = DriverNumber(i, account);
    row.driverName = i.FsResName;
    row.cells = {i.FsLabel,
                 i.FsResName,
                 LocalDateText(i.FdDateFrom),
                 LocalDateText(i.FdDateTo),
                 ReferenceText(i),
                 ValueText(i),
                 i.FsDescription};
    return row;
}

std::vector<TInfractionRow> BuildRows(const TTTWArrayOfWorkingTimesAlerts& infractions,
                                      const QStringList& drivers, const QStringList& types,
                                      const QString& account) {
    // The sets are built once, so each record's test is a hash lookup. An empty drivers or types
    // list yields no rows at all.
    const QSet<QString> driverSet(drivers.begin(), drivers.end());
    const QSet<QString> typeSet(types.begin(), types.end());
    std::vector<TInfractionRow> rows;
    for (const TTWWorkingTimesAlert& i : infractions) {
        if (!typeSet.contains(i.FsLabel) || !driverSet.contains(DriverNumber(i, account)))
            continue;
        rows.push_back(BuildRow(i, account));
    }
    return rows;
}

namespace {
template <typename T> int Order(const T& a, const T& b) {
    // Only operator< is used, so any ordered type works. Equal values give 0, and so does a pair
    // of doubles where either is NaN.
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

int CompareRows(const TInfractionRow& a, const TInfractionRow& b, int column) {
    // Columns 3 to 6 sort on raw numbers, because texts such as "dd/MM HH:mm" or "1j 02:00" would
    // not sort chronologically. Any other column c compares cells[c-1]: column 1 is the label, 2
    // the driver name and 7 the description. A cell outside the list compares as an empty string.
    switch (column) {
    case 0:
        return Order(a.icon, b.icon);
    case 3:
        return Order(a.from, b.from);
    case 4:
        return Order(a.to, b.to);
    case 5:
        return Order(a.reference, b.reference);
    case 6:
        return Order(a.value, b.value);
    default: {
        const int c = column - 1;
        const QString ta = c >= 0 && c < a.cells.size() ? a.cells[c] : QString();
        const QString tb = c >= 0 && c < b.cells.size() ? b.cells[c] : QString();
        // A case-sensitive QString compare orders by UTF-16 code units. The result is then brought
        // down to -1, 0 or 1.
        const int r = ta.compare(tb, Qt::CaseSensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    }
}

// ---- Filters ---------------------------------------------------------------

QStringList FilterKeys(const QList<TFilterItem>& items) {
    // When no item is selected the list is empty, and BuildRows then shows no rows.
    QStringList keys;
    for (const TFilterItem& i : items)
        if (i.selected)
            keys.append(i.key);
    return keys;
}

namespace {
QString FilterLabel(const QList<TFilterItem>& items, const QString& all, const QString& none) {
    QStringList captions;
    for (const TFilterItem& i : items)
        if (i.selected)
            captions.append(i.caption);
    // The "none" test comes first, so an empty item list gives `none` rather than `all`.
    if (captions.isEmpty())
        return none;
    if (captions.size() == items.size())
        return all;
    return captions.join(QStringLiteral(", "));
}
} // namespace

QString DriverFilterLabel(const QList<TFilterItem>& items) {
    return FilterLabel(items,
                       Lang(QStringLiteral("STR_EVERYBODY"), QStringLiteral("Tout le monde")),
                       Lang(QStringLiteral("STR_NO_RECIPIENT"), QStringLiteral("Aucun chauffeur")));
}

QString TypeFilterLabel(const QList<TFilterItem>& items) {
    return FilterLabel(items, QStringLiteral("Tous les types"), QStringLiteral("Aucun type"));
}

QString SelectedCountText(int count) {
    // Only counts above 1 take the plural, so 0 reads "0 sélectionné".
    return QString::number(count) + u' ' +
           (count > 1
                ? Lang(QStringLiteral("STR_SELECTED_MAL_SEVERAL"), QStringLiteral("sélectionnés"))
                : Lang(QStringLiteral("STR_SELECTED_MAL_1"), QStringLiteral("sélectionné")));
}

QList<TFilterItem> FollowDrivers(const QList<TFilterItem>& items,
                                 const QList<TFilterItem>& drivers) {
    // allSelected stays true for an empty list, so after an empty list every new driver comes in
    // selected. For example, old A (on) and B (off) with new drivers B and C give B off and C off.
    // A driver absent from `drivers` is dropped, and for a key repeated in `items` the last
    // entry's selection wins.
    bool allSelected = true;
    QHash<QString, bool> kept;
    for (const TFilterItem& i : items) {
        kept.insert(i.key, i.selected);
        allSelected = allSelected && i.selected;
    }
    QList<TFilterItem> next;
    for (TFilterItem d : drivers) {
        d.selected = kept.value(d.key, allSelected);
        next.append(d);
    }
    return next;
}

QList<TFilterItem> TypeItems() {
    QList<TFilterItem> items;
    for (const QString& label : TypeLabels())
        items.append(TFilterItem{label, label, true});
    return items;
}

// ---- Letter ----------------------------------------------------------------

QString LetterInfractionText(const TTTWArrayOfWorkingTimesAlerts& infractions,
                             const QString& driverNo, const QString& account) {
    QString text;
    for (const TTWWorkingTimesAlert& i : infractions) {
        // An empty driverNo gives empty text instead of matching the records whose number is
        // empty.
        if (driverNo.isEmpty() || DriverNumber(i, account) != driverNo)
            continue;
        text += QStringLiteral(
                    "- Type d'infraction : \"%1\" du %2 au %3, Norme : %4, Constaté : %5\r\n")
                    .arg(i.FsLabel, LocalDateText(i.FdDateFrom), LocalDateText(i.FdDateTo),
                         ReferenceText(i), ValueText(i));
        if (!i.FsDescription.isEmpty())
            text += QStringLiteral("   Détail : ") + i.FsDescription + QStringLiteral("\r\n");
    }
    return text;
}

QString LetterDate(QDate day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// ---- Regulation parameters -------------------------------------------------

TThresholds ReadThresholds(const QString& params) {
    const TTWWorkingTimeParams p = ParseWorkingTimeParams(params);
    // cj1 comes from the extended daily driving limit and cj2 from the normal one. Values the text
    // does not give are left to ParseWorkingTimeParams.
    TThresholds t;
    t.cc = p.maxContinuousDriving;
    t.tc = p.maxContinuousWork;
    t.cj1 = p.extendedDailyDriving;
    t.cj2 = p.dailyDriving;
    t.tj = p.dailyService;
    t.tjn = p.dailyServiceNight;
    t.arj = p.amplitudeRegularRest;
    t.arr = p.amplitudeReducedRest;
    return t;
}

QString WriteThresholds(const QString& params, const TThresholds& t) {
    // The keys the settings write, in the order a complete text has them.
    const QList<std::pair<QString, int>> keys = {
        {QStringLiteral("CC"), t.cc},   {QStringLiteral("P1"), 45},
        {QStringLiteral("P2"), 15},     {QStringLiteral("P3"), 30},
        {QStringLiteral("TC"), t.tc},   {QStringLiteral("CJ1"), t.cj1},
        {QStringLiteral("CJ2"), t.cj2}, {QStringLiteral("TJ"), t.tj},
        {QStringLiteral("TJN"), t.tjn}, {QStringLiteral("ARJ"), t.arj},
        {QStringLiteral("ARR"), t.arr}, {QStringLiteral("CH"), 2880},
    };
    // Only the eight thresholds are the dialog's to change; P1..P3 and CH
    // are written only when missing.
    const QStringList edited = {QStringLiteral("CC"),  QStringLiteral("TC"), QStringLiteral("CJ1"),
                                QStringLiteral("CJ2"), QStringLiteral("TJ"), QStringLiteral("TJN"),
                                QStringLiteral("ARJ"), QStringLiteral("ARR")};
    // Example: "CC=240;X=1;tj=700" becomes "CC=<cc>;X=1;TJ=<tj>". Then P1=45, P2=15, P3=30, TC,
    // CJ1, CJ2, TJN, ARJ, ARR and CH=2880 are appended in the table's order.
    QStringList out;
    QSet<QString> present;
    for (const QString& raw : params.split(u';')) {
        if (raw.trimmed().isEmpty())
            continue;
        // An item without '=' uses its whole text as the key, so a bare "CC" is also rewritten as
        // "CC=<value>".
        const qsizetype eq = raw.indexOf(u'=');
        const QString key = (eq < 0 ? raw : raw.left(eq)).trimmed().toUpper();
        const auto known =
            std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (known == keys.end()) {
            out.append(raw);
            continue;
        }
        present.insert(key);
        // A known key that is present but not edited (P1, P2, P3 or CH) keeps its raw text. A key
        // written twice is rewritten both times, and both copies stay.
        out.append(edited.contains(key) ? key + u'=' + QString::number(known->second) : raw);
    }
    for (const auto& [key, value] : keys)
        if (!present.contains(key))
            out.append(key + u'=' + QString::number(value));
    return out.join(u';');
}

} // namespace infr
