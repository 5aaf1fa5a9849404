#pragma once

#include <QColor>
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
