/*
 * Builds deterministic benchmark records and encoded responses from an integer index. Totals and
 * Location fill every field by indexing the fixed name, street, town and activity tables with
 * modulo arithmetic on the index, so a given index always yields the same record. Response calls
 * such a maker for indices 0 to count-1 and appends the encoded result slice by slice. No state is
 * shared between calls.
 */
#pragma once

// Varied records for the benchmarks, as the backend fills them: French
// names and addresses with accents, positions around France, working-time
// totals of plausible size, one driver in 25 with an error text. The same
// index always gives the same record.

#include "u_convert_data_type.h"
#include "u_rms_records.h"

#include <QString>

#include <array>

namespace bench {

// Each table is indexed modulo its size, so any non-negative index picks an entry.
inline const std::array<const char*, 12> kFirstNames = {
    "Jean", "Marie", "Loïc", "Hélène", "François", "Zoé", "Benoît", "Céline", "Jérôme", "Anaïs",
    "Gaëtan", "Éloïse"};
inline const std::array<const char*, 12> kLastNames = {
    "Durand", "Lefèvre", "Moreau", "Girard", "Bérenger", "Rousseau", "Lemaître", "Faucher",
    "Peyrac", "Duchêne", "Gauthier", "Clément"};
inline const std::array<const char*, 8> kStreets = {
    "rue de la République", "avenue Jean Jaurès", "boulevard Gambetta", "chemin des Écoliers",
    "route de Nîmes", "place du Marché", "allée des Châtaigniers", "quai Saint-Étienne"};
inline const std::array<const char*, 8> kTowns = {
    "Montpellier", "Béziers", "Nîmes", "Alès", "Sète", "Lunel", "Perpignan", "Carcassonne"};
inline const std::array<const char*, 4> kActivities = {"Conduite", "Travail", "Disponibilité",
                                                       "Repos"};

// The tables hold UTF-8 literals with accents, so they are converted explicitly rather than as
// Latin-1.
inline QString U(const char* s) { return QString::fromUtf8(s); }

inline tarv::TTWTotalWorkingTime Totals(int i) {
    tarv::TTWTotalWorkingTime t;
    // Group number cycles 1 to 3 and the padded number follows the index: i=4 gives "2.001005".
    t.FsDriverNo = QStringLiteral("%1.%2").arg(1 + i % 3).arg(1001 + i, 6, 10, QChar(u'0'));
    t.FsDriverName = U(kFirstNames[i % 12]) + u' ' + U(kLastNames[(i / 12) % 12]);
    // Times are fractions of a day unit, so h is one hour and 10.5 * h is ten and a half hours.
    const double h = 1.0 / 24;
    t.FdPause = (0.75 + (i % 7) * 0.1) * h;
    t.FdDriving = (4 + (i % 9) * 0.5) * h;
    t.FdWorking = (1.5 + (i % 5) * 0.25) * h;
    t.FdStandBy = (i % 4) * 0.2 * h;
    t.FdDrivingNight = (i % 11 == 0) ? 1.5 * h : 0;
    t.FdWorkingNight = (i % 13 == 0) ? 0.5 * h : 0;
    t.FdStandByNight = 0;
    t.FiMileage = 180 + (i * 37) % 600;
    const double day = 45352 + (i % 30);
    t.FdtStartTime = day + (5 + i % 4) * h;
    t.FdtEndTime = t.FdtStartTime + 10.5 * h;
    t.FdtNightStartTime = (i % 11 == 0) ? day + 21 * h : 0;
    t.FdtLastDrivingStartTime = t.FdtStartTime + 6 * h;
    t.FdtLastWorkStartTime = t.FdtStartTime + 9 * h;
    t.FdServiceCurrentMonth = 120 + (i % 40);
    t.FdServiceCurrentweek = 30 + (i % 15);
    t.FdDrivingPeriod = 2.5 * h;
    t.FdWorkingPeriod = 4 * h;
    t.FiNb10hWeek = i % 3;
    t.FiNbShortedNightWeek = i % 2;
    // Indices 0, 25, 50 and so on carry an error code and text; the rest keep the record's
    // defaults.
    if (i % 25 == 0) {
        t.FiError = 2;
        t.FsError = QStringLiteral("Données chronotachygraphe incomplètes pour la période demandée");
    }
    return t;
}

inline tarv::TRMSUnitLocationData Location(int i) {
    tarv::TRMSUnitLocationData l;
    l.FiUnitID = 5000 + i;
    l.FsCode = QStringLiteral("VEH-%1").arg(i, 6, 10, QChar(u'0'));
    l.FsName = QStringLiteral("Renault T480 %1 ").arg(i % 97) + U(kTowns[i % 8]);
    l.FiType = 1 + i % 3;
    l.FsActivity = U(kActivities[i % 4]);
    l.FiResId = 1001 + i % 30;
    l.FsResCode = QString::number(1001 + i % 30);
    l.FsResName = U(kFirstNames[i % 12]) + u' ' + U(kLastNames[(i / 7) % 12]);
    // The index modulo 86400 spreads records over one day as a fraction of it.
    l.Fdt = 45352 + (i % 86400) / 86400.0;
    l.FdLati = 43.2 + (i % 1000) * 0.001;
    l.FdLongi = 2.9 + (i % 1700) * 0.001;
    // The coordinates scaled by a million and truncated to int.
    l.FX = int(l.FdLongi * 1e6);
    l.FY = int(l.FdLati * 1e6);
    l.FiSpeed = (i * 7) % 110;
    l.FiStatus = i % 5;
    l.FiSocialStatus = i % 4;
    l.FsAddress = QStringLiteral("%1 ").arg(1 + i % 180) + U(kStreets[i % 8]);
    l.FsZipCode = QStringLiteral("%1").arg(30000 + (i * 13) % 4000);
    l.FsLocality = U(kTowns[(i / 3) % 8]);
    l.FsCountry = QStringLiteral("France");
    l.FiDisponibility = i % 2;
    l.FiPrivacy = 0;
    l.FiAlarm = i % 50 == 0;
    return l;
}

// A response of `count` records made from `make`, encoded in slices so the
// records themselves never all live at once.
template <class D, class Make> QByteArray Response(int count, Make make) {
    QByteArray out;
    // Reserves the packed size of every record up front so appending slices does not reallocate.
    out.reserve(qsizetype(count) * tarv::PackedRecordFor<D>::type::kSize);
    std::vector<D> slice;
    for (int i = 0; i < count;) {
        slice.clear();
        // Slices hold at most 1000 records: count 2500 is made as 1000, 1000 and 500.
        for (int k = 0; k < 1000 && i < count; ++k, ++i)
            slice.push_back(make(i));
        out += tarv::EncodeResponse(slice);
    }
    return out;
}

} // namespace bench
