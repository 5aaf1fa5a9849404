#include "worktime_types.h"

#include <QStringList>

namespace zsim {

TActivityKind KindOfCode(int code) {
    switch (code) {
    case 2:
    case 20:
        return TActivityKind::Rest;
    case 3:
    case 30:
        return TActivityKind::Availability;
    case 4:
    case 40:
    case 6:
    case 60:
        return TActivityKind::Work;
    case 5:
    case 50:
        return TActivityKind::Driving;
    default:
        return TActivityKind::NoCard;
    }
}

TRegulation ParseRegulation(const QString& text) {
    TRegulation r;
    const struct {
        const char* key;
        int TRegulation::*field;
    } keys[] = {
        {"P1", &TRegulation::fullBreak},
        {"P2", &TRegulation::splitBreakFirst},
        {"P3", &TRegulation::splitBreakSecond},
        {"CC", &TRegulation::maxContinuousDriving},
        {"PT", &TRegulation::workBreak},
        {"TC", &TRegulation::maxContinuousWork},
        {"CJ2", &TRegulation::dailyDriving},
        {"CJ1", &TRegulation::extendedDailyDriving},
        {"NCJE", &TRegulation::extendedDrivingsPerWeek},
        {"DHN", &TRegulation::nightStart},
        {"FHN", &TRegulation::nightEnd},
        {"TJN", &TRegulation::dailyServiceNight},
        {"TJ", &TRegulation::dailyService},
        {"RJF1", &TRegulation::splitRestFirst},
        {"RJF2", &TRegulation::splitRestSecond},
        {"RJ", &TRegulation::dailyRest},
        {"RR", &TRegulation::reducedDailyRest},
        {"NRR", &TRegulation::reducedRestsAllowed},
        {"ARJ", &TRegulation::amplitudeRegularRest},
        {"ARR", &TRegulation::amplitudeReducedRest},
        {"CH", &TRegulation::weeklyDriving},
    };
    for (const QString& element : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = element.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = element.left(eq).trimmed().toUpper();
        bool ok = false;
        const int value = element.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok || value < 0)
            continue;
        for (const auto& k : keys) {
            if (key == QLatin1String(k.key)) {
                r.*(k.field) = value;
                break;
            }
        }
    }
    return r;
}

QString InfractionLabel(int type) {
    // The client matches these texts exactly against its list of infraction
    // types; the weekly rest is not in that list (it only has a settings
    // panel), so the client's type filter hides it.
    switch (type) {
    case itContinuousDriving:
        return QStringLiteral("Conduite continue");
    case itContinuousWork:
        return QStringLiteral("Travail continu");
    case itAmplitude:
        return QStringLiteral("Amplitude de travail");
    case itDailyService:
        return QStringLiteral("Temps de service journalier");
    case itDailyRestMinimum:
        return QStringLiteral("Repos journalier minimum");
    case itReducedDailyRests:
        return QStringLiteral("Repos journalier réduit");
    case itDailyDriving:
        return QStringLiteral("Conduite journalière");
    case itWeeklyDriving:
        return QStringLiteral("Conduite hebdomadaire");
    case itFortnightDriving:
        return QStringLiteral("Conduite à la quatorzaine");
    case itWeeklyRest:
        return QStringLiteral("Repos hebdomadaire");
    default:
        return QString();
    }
}

int RuleTypeOfInfraction(int type) {
    return (type == itDailyRestMinimum || type == itReducedDailyRests) ? int(itAmplitude) : type;
}

} // namespace zsim
