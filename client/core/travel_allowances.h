#pragma once

// The travel-expense parameters of the account: an on/off switch and a rate
// per allowance, and the abroad increase, read from the account's FsInfo9
// ("KEY=value;..."). Shown by the working-time settings; used by the travel
// expenses.

#include <QList>
#include <QString>

namespace travel {

struct TAllowance {
    const char* switchKey; // "A_IR"
    const char* rateKey;   // "T_IR"
    QString label;         // "Repas"
    int active = 1;        // active when > 0
    double rate = 0;       // euros; for "A_MAJE" a fraction (0.18 = 18 %)
};

struct TTravelParams {
    // Repas, Repas unique, Repas unique nuit, Spéciale, Casse-croûte,
    // Grand déplacement 1 repas, Grand déplacement 2 repas, then the abroad
    // increase (A_MAJE/T_MAJE).
    QList<TAllowance> allowances;
    const TAllowance& abroad() const { return allowances.last(); }
};

// The defaults: every switch 1, the rates 13.06, 8.04, 7.82, 3.54, 7.08,
// 41.76, 54.83 and 0.18.
TTravelParams DefaultTravelParams();
// The defaults, then each item of `info9` (split at ";", trimmed, split at
// the first "="): a known key (case counts) with a value that converts
// (integer switch, decimal rate with "." as separator) replaces its
// parameter; anything else leaves it as it was. The program's decimal
// separator is never touched.
TTravelParams ReadTravelParams(const QString& info9);

// "13.06 €" for a rate; "18 %" for the abroad increase.
QString RateText(double rate);
QString IncreaseText(double fraction);

} // namespace travel
