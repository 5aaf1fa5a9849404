#pragma once

// Plain computations of the infractions tab: the type labels and their
// icons, the rows and cell texts of the list, its sort order, the filter
// labels, the text of a letter to a driver, and the regulation parameters
// text written by the infraction settings. No widget here.

#include "tdatetime.h"
#include "u_rms_records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace infr {

// The infraction labels in the order of the type filter, which is also the
// icon index: "Conduite continue", "Travail continu", "Temps de service
// journalier", "Conduite journalière", "Conduite hebdomadaire", "Conduite à
// la quatorzaine", "Repos journalier minimum", "Repos journalier réduit",
// "Amplitude de travail", and "Repos hebdomadaire" (weekly-rest
// infractions, which have a settings panel of their own).
const QStringList& TypeLabels();
// The icon index of a label, -1 for a label not in the list.
int TypeIndex(const QString& label);

// Infractions of this type carry counts, not durations.
inline constexpr int kCountType = 5;

// A duration in days as the tab writes it: "HH:nn" below one day, whole
// days + "j " + "HH:nn" from one day on ("1j 02:00"); whole minutes,
// rounded. Empty for a negative or not finite value.
QString DurationText(double days);
// "Référence" and "Infraction": durations, or for a count "2 fois maxi" and
// "3 fois".
QString ReferenceText(const tarv::TTWWorkingTimesAlert& i);
QString ValueText(const tarv::TTWWorkingTimesAlert& i);
// "DD/MM HH:nn" of a UTC instant, in local time.
QString LocalDateText(tarv::TDateTime utc);

// The driver number of an infraction, without the account's prefix
// ("<account>.").
QString DriverNumber(const tarv::TTWWorkingTimesAlert& i, const QString& account);

inline constexpr int kColumns = 8; // the icon, then seven texts

struct TInfractionRow {
    int icon = -1;
    QStringList cells; // "Type", "Chauffeur", "Début", "Fin", "Référence", "Infraction", "Détail"
    tarv::TDateTime from = 0, to = 0;
    double reference = 0, value = 0;
    QString driverNo; // without the account prefix
    QString driverName;
};

TInfractionRow BuildRow(const tarv::TTWWorkingTimesAlert& i, const QString& account);

// The rows of the infractions whose driver number is in `drivers` and whose
// label is in `types`, in the records' order.
std::vector<TInfractionRow> BuildRows(const tarv::TTTWArrayOfWorkingTimesAlerts& infractions,
                                      const QStringList& drivers, const QStringList& types,
                                      const QString& account);

// Ascending order on a column: 0 the icon, 3 the start, 4 the end, 5 the
// reference, 6 the value, any other the cell's text (case-sensitive).
int CompareRows(const TInfractionRow& a, const TInfractionRow& b, int column);

// ---- Filters ---------------------------------------------------------------

// One entry of a filter list.
struct TFilterItem {
    QString key;     // a driver's number, a type's label
    QString caption; // a driver's name, a type's label
    bool selected = true;
    bool operator==(const TFilterItem&) const = default;
};

// What a filter lets through: every key when all are selected, else the
// selected keys in list order.
QStringList FilterKeys(const QList<TFilterItem>& items);
// "Tout le monde" / "Tous les types" when all are selected, the selected
// captions joined by ", ", "Aucun chauffeur" / "Aucun type" when none.
QString DriverFilterLabel(const QList<TFilterItem>& items);
QString TypeFilterLabel(const QList<TFilterItem>& items);
// "0 sélectionné", "1 sélectionné", "2 sélectionnés".
QString SelectedCountText(int count);

// The driver list after the WEBFLEET drivers changed: one entry per driver
// in the new order, keeping each driver's selection by number; a driver
// new to the list is selected when every entry was selected, else not.
QList<TFilterItem> FollowDrivers(const QList<TFilterItem>& items,
                                 const QList<TFilterItem>& drivers);

// The type list, every type selected.
QList<TFilterItem> TypeItems();

// ---- Letter ----------------------------------------------------------------

// The letter's list of a driver's infractions, from every infraction held
// for his number: per infraction
//   - Type d'infraction : "<label>" du <DD/MM HH:nn> au <DD/MM HH:nn>, Norme : <ref>, Constaté :
//   <value>
// ended by CR LF, dates in local time, and "   Détail : <description>" + CR LF
// only when there is a description.
QString LetterInfractionText(const tarv::TTTWArrayOfWorkingTimesAlerts& infractions,
                             const QString& driverNo, const QString& account);
// "DD/MM/YYYY".
QString LetterDate(QDate day);

// ---- Regulation parameters -------------------------------------------------

// The eight thresholds the settings edit, in minutes.
struct TThresholds {
    int cc = 270, tc = 360, cj1 = 600, cj2 = 540, tj = 720, tjn = 600, arj = 780, arr = 900;
    bool operator==(const TThresholds&) const = default;
};
// The thresholds of an account's parameters text; a key the text does not
// give has the regulation's default.
TThresholds ReadThresholds(const QString& params);
// The text with the eight thresholds written: each key replaced in place,
// keys missing appended in the order CC, P1, P2, P3, TC, CJ1, CJ2, TJ,
// TJN, ARJ, ARR, CH (P1=45, P2=15, P3=30, CH=2880), other items kept as
// written (even ones that do not read), empty items dropped.
QString WriteThresholds(const QString& params, const TThresholds& t);

} // namespace infr
