#include "core/travel_allowances.h"

#include <QStringList>

#include <cmath>

namespace travel {

namespace {

// The allowance whose switch or rate is `key` (case counts: the account's
// text is written by our own settings), or none. `isRate` tells which.
TAllowance* FindAllowance(TTravelParams& params, const QString& key, bool& isRate) {
    for (TAllowance& a : params.allowances) {
        if (key == QLatin1String(a.switchKey)) {
            isRate = false;
            return &a;
        }
        if (key == QLatin1String(a.rateKey)) {
            isRate = true;
            return &a;
        }
    }
    return nullptr;
}

} // namespace

TTravelParams DefaultTravelParams() {
    TTravelParams params;
    params.allowances = {
        {"A_IR", "T_IR", QStringLiteral("Repas"), 1, 13.06},
        {"A_IRU", "T_IRU", QStringLiteral("Repas unique"), 1, 8.04},
        {"A_IRUN", "T_IRUN", QStringLiteral("Repas unique nuit"), 1, 7.82},
        {"A_ISPE", "T_ISPE", QStringLiteral("Spéciale"), 1, 3.54},
        {"A_ICC", "T_ICC", QStringLiteral("Casse-croûte"), 1, 7.08},
        {"A_IGD1", "T_IGD1", QStringLiteral("Grand déplacement 1 repas"), 1, 41.76},
        {"A_IGD2", "T_IGD2", QStringLiteral("Grand déplacement 2 repas"), 1, 54.83},
        {"A_MAJE", "T_MAJE", QStringLiteral("Majoration déplacements à l'étranger"), 1, 0.18},
    };
    return params;
}

TTravelParams ReadTravelParams(const QString& info9) {
    TTravelParams params = DefaultTravelParams();
    // QString's conversions read "." whatever the machine's locale and accept
    // no group separator (so "14,50" is refused, not read as 1450), without
    // touching the C library's locale: setlocale is process-wide and other
    // threads format numbers meanwhile.
    for (const QString& part : info9.trimmed().split(u';')) {
        const QString item = part.trimmed();
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = item.left(eq).trimmed();
        const QString value = item.mid(eq + 1).trimmed();
        if (value.isEmpty())
            continue;
        bool isRate = false;
        TAllowance* allowance = FindAllowance(params, key, isRate);
        if (!allowance)
            continue;
        bool ok = false;
        if (isRate) {
            const double rate = value.toDouble(&ok);
            // A damaged rate keeps the default rather than pay nothing or
            // an infinite amount.
            if (ok && std::isfinite(rate) && rate >= 0)
                allowance->rate = rate;
        } else {
            const int active = value.toInt(&ok);
            if (ok)
                allowance->active = active;
        }
    }
    return params;
}

QString RateText(double rate) {
    return QString::number(rate, 'f', 2) + QStringLiteral(" €");
}

QString IncreaseText(double fraction) {
    // Rounded to a hundredth of a percent so that 0.18 reads "18", not the
    // binary neighbour of 18.
    const double percent = std::round(fraction * 10000.0) / 100.0;
    return QString::number(percent, 'g', 12) + QStringLiteral(" %");
}

} // namespace travel
