#pragma once

#include <QDateTime>

namespace tarv {

// Date-times as the backend and the exchange files carry them: days since
// 30 December 1899, the time of day as the fraction (1 hour = 1/24).
using TDateTime = double;

TDateTime ToTDateTime(const QDateTime& dt);
QDateTime FromTDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);

// The current local date and time.
TDateTime Now();

} // namespace tarv
