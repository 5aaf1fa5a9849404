#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTime>

// What the connection indicator shows after one probe of the control
// service.
struct TConnectionIndicator {
    QColor colour;
    QString hint;
};

// A probe that answered after `delayMs` milliseconds.
TConnectionIndicator IndicatorForDelay(qint64 delayMs);
// A probe that failed at `attempt` (local time).
TConnectionIndicator IndicatorForFailure(const QTime& attempt);

// What a view says over figures kept from an earlier load when the last
// load failed: "Données de 10:42 — la mise à jour a échoué" (the date too
// when they are from another day than `now`); empty when the figures are
// current or none was ever loaded.
QString StaleDataText(bool stale, const QDateTime& lastSuccess, const QDateTime& now);
