#include "worktime_types.h"

#include "u_rms_tomtomwork_treatment.h"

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
    // The text is read by the client's own parser, so that the simulator
    // and the client always agree on what an account's parameters say.
    const tarv::TTWWorkingTimeParams p = tarv::ParseWorkingTimeParams(text);
    TRegulation r;
    r.fullBreak = p.fullBreak;
    r.splitBreakFirst = p.splitBreakFirst;
    r.splitBreakSecond = p.splitBreakSecond;
    r.maxContinuousDriving = p.maxContinuousDriving;
    r.workBreak = p.workBreak;
    r.maxContinuousWork = p.maxContinuousWork;
    r.dailyDriving = p.dailyDriving;
    r.extendedDailyDriving = p.extendedDailyDriving;
    r.extendedDrivingsPerWeek = p.extendedDrivingsPerWeek;
    r.nightStart = p.nightStart;
    r.nightEnd = p.nightEnd;
    r.dailyServiceNight = p.dailyServiceNight;
    r.dailyService = p.dailyService;
    r.splitRestFirst = p.splitRestFirst;
    r.splitRestSecond = p.splitRestSecond;
    r.dailyRest = p.dailyRest;
    r.reducedDailyRest = p.reducedDailyRest;
    r.reducedRestsAllowed = p.reducedRestsAllowed;
    r.amplitudeRegularRest = p.amplitudeRegularRest;
    r.amplitudeReducedRest = p.amplitudeReducedRest;
    // Weekly driving is not in the client's start-up set: the regulation's
    // value applies unless the text gives one.
    if (p.weeklyDriving >= 0)
        r.weeklyDriving = p.weeklyDriving;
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
