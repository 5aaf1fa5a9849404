/*
 * Maps WEBFLEET activity codes to activity kinds, language identifiers and French fallback texts,
 * and tests how long a period lasts. It also converts the regulation parameters between their
 * struct and the "KEY=value;" text. One table, kParamKeys, binds each text key to a pointer to a
 * TTWWorkingTimeParams field. FindKey searches that table, and Value, SetValue, Has,
 * ReadWorkingTimeParams and FormatWorkingTimeParams all go through it, so a new parameter needs
 * one field and one table row. ParseWorkingTimeParams is ReadWorkingTimeParams without the list of
 * keys that were read.
 */
#include "u_rms_tomtomwork_treatment.h"

#include "u_rms_records.h"

#include <QStringList>

#include <cmath>
#include <iterator>

namespace tarv {

// Each kind accepts a code and ten times that code, and 6 and 60 join 4 and 40 as Work. Any other
// code, including 0 and negatives, gives None.
TTWActivityKind ActivityKind(int code) {
    switch (code) {
    case 2:
    case 20:
        return TTWActivityKind::Pause;
    case 3:
    case 30:
        return TTWActivityKind::Dispo;
    case 4:
    case 40:
    case 6:
    case 60:
        return TTWActivityKind::Work;
    case 5:
    case 50:
        return TTWActivityKind::Drive;
    default:
        return TTWActivityKind::None;
    }
}

// Both text functions go through ActivityKind, so they always agree with it. None leaves the
// switch and reaches the final return, which also covers any value outside the enum.
QString ActivityLangId(int code) {
    switch (ActivityKind(code)) {
    case TTWActivityKind::Pause:
        return QStringLiteral("STR_ACTIVITY_PAUSE");
    case TTWActivityKind::Dispo:
        return QStringLiteral("STR_ACTIVITY_DISPO");
    case TTWActivityKind::Work:
        return QStringLiteral("STR_ACTIVITY_WORK");
    case TTWActivityKind::Drive:
        return QStringLiteral("STR_ACTIVITY_DRIVE");
    case TTWActivityKind::None:
        break;
    }
    return QStringLiteral("STR_ACTIVITY_NONE");
}

QString ActivityDefaultText(int code) {
    switch (ActivityKind(code)) {
    case TTWActivityKind::Pause:
        return QStringLiteral("Repos");
    case TTWActivityKind::Dispo:
        return QStringLiteral("DISPO");
    case TTWActivityKind::Work:
        return QStringLiteral("Travail");
    case TTWActivityKind::Drive:
        return QStringLiteral("Conduite");
    case TTWActivityKind::None:
        break;
    }
    return QStringLiteral("Pas d'activite");
}

bool IsLongWorkPeriod(const TTTWWorkingTimes& activity) {
    switch (activity.FiWorkState) {
    case 1:
    case 2:
    case 10:
    case 20:
        break;
    default:
        return false;
    }
    // The times are day counts, so the difference times 86 400 000 gives milliseconds, rounded to
    // the nearest whole one. From 08:00 to 16:30 is 0.3541666… day, which gives 30 600 000 ms;
    // that equals the limit, so the period is not long, and one more millisecond would make it
    // long.
    constexpr double kMsPerDay = 86400000.0;
    constexpr long long kLimitMs = 510LL * 60 * 1000; // 8 h 30
    const long long lengthMs =
        std::llround((activity.FdtEndTime - activity.FdtStartTime) * kMsPerDay);
    return lengthMs > kLimitMs;
}

// A null pointer is never long; otherwise the reference overload decides.
bool IsLongWorkPeriod(const TTTWWorkingTimes* activity) {
    return activity && IsLongWorkPeriod(*activity);
}

namespace {

// Binds a text key to a pointer to one int field, so a single table drives lookup, reading and
// writing.
struct ParamKey {
    const char* key;
    int TTWWorkingTimeParams::*field;
};

// The table order is the output order of FormatWorkingTimeParams. Keys are stored in upper case
// because FindKey compares them with the upper-cased input.
const ParamKey kParamKeys[] = {
    {"P1", &TTWWorkingTimeParams::fullBreak},
    {"P2", &TTWWorkingTimeParams::splitBreakFirst},
    {"P3", &TTWWorkingTimeParams::splitBreakSecond},
    {"CC", &TTWWorkingTimeParams::maxContinuousDriving},
    {"PT", &TTWWorkingTimeParams::workBreak},
    {"TC", &TTWWorkingTimeParams::maxContinuousWork},
    {"CJ2", &TTWWorkingTimeParams::dailyDriving},
    {"CJ1", &TTWWorkingTimeParams::extendedDailyDriving},
    {"NCJE", &TTWWorkingTimeParams::extendedDrivingsPerWeek},
    {"DHN", &TTWWorkingTimeParams::nightStart},
    {"FHN", &TTWWorkingTimeParams::nightEnd},
    {"TJN", &TTWWorkingTimeParams::dailyServiceNight},
    {"TJ", &TTWWorkingTimeParams::dailyService},
    {"RJF1", &TTWWorkingTimeParams::splitRestFirst},
    {"RJF2", &TTWWorkingTimeParams::splitRestSecond},
    {"RJ", &TTWWorkingTimeParams::dailyRest},
    {"RR", &TTWWorkingTimeParams::reducedDailyRest},
    {"NRR", &TTWWorkingTimeParams::reducedRestsAllowed},
    {"ARJ", &TTWWorkingTimeParams::amplitudeRegularRest},
    {"ARR", &TTWWorkingTimeParams::amplitudeReducedRest},
    {"CH", &TTWWorkingTimeParams::weeklyDriving},
};

// Trims and upper-cases the key, then scans the table in order. " cc " finds CC, while an unknown
// or empty key gives nullptr.
const ParamKey* FindKey(const QString& key) {
    const QString upper = key.trimmed().toUpper();
    for (const ParamKey& k : kParamKeys) {
        if (upper == QLatin1String(k.key))
            return &k;
    }
    return nullptr;
}

} // namespace

int TTWWorkingTimeParams::Value(const QString& key) const {
    const ParamKey* k = FindKey(key);
    return k ? this->*(k->field) : -1;
}

// Stores any int, negatives included; only the reader and the formatter treat negative values as
// absent.
bool TTWWorkingTimeParams::SetValue(const QString& key, int value) {
    const ParamKey* k = FindKey(key);
    if (!k)
        return false;
    this->*(k->field) = value;
    return true;
}

TTWWorkingTimeParams ParseWorkingTimeParams(const QString& text) {
    return ReadWorkingTimeParams(text).params;
}

// The key is first turned into its table spelling, so "cc" finds the "CC" that
// ReadWorkingTimeParams stored.
bool TTWWorkingTimeParamsRead::Has(const QString& key) const {
    const ParamKey* k = FindKey(key);
    return k && keys.contains(QLatin1String(k->key));
}

// Starts from the defaults. A later element for the same key overwrites the value, while keys
// keeps the key at its first position. For "cc=300; CC = 250;X=1;PT=-5", maxContinuousDriving ends
// at 250 and keys holds only "CC"; X is unknown, and PT keeps its default because -5 is refused.
TTWWorkingTimeParamsRead ReadWorkingTimeParams(const QString& text) {
    TTWWorkingTimeParamsRead read;
    for (const QString& element : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = element.indexOf(u'=');
        // An element with no '=' (index -1) or with an empty key ('=' first, index 0) is skipped.
        if (eq <= 0)
            continue;
        const ParamKey* k = FindKey(element.left(eq));
        if (!k)
            continue;
        bool ok = false;
        const int value = element.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok || value < 0)
            continue;
        read.params.*(k->field) = value;
        const QString key = QLatin1String(k->key);
        if (!read.keys.contains(key))
            read.keys.append(key);
    }
    return read;
}

// Negative fields are left out, so weeklyDriving at its default of -1 writes no CH, and the
// defaults alone give twenty "KEY=value;" elements.
QString FormatWorkingTimeParams(const TTWWorkingTimeParams& params) {
    QString out;
    for (const ParamKey& k : kParamKeys) {
        const int value = params.*(k.field);
        if (value < 0)
            continue;
        out += QLatin1String(k.key) + u'=' + QString::number(value) + u';';
    }
    return out;
}

} // namespace tarv
