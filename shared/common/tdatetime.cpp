#include "tdatetime.h"

#include <cmath>

namespace tarv {

namespace {
constexpr qint64 kMsPerDay = 86400000;
const QDate kEpoch(1899, 12, 30);
constexpr double kMinDays = -693594; // 31 Dec 0000, excluded
constexpr double kMaxDays = 2958466; // 1 Jan 10000, excluded
} // namespace

TDateTime ToTDateTime(const QDateTime& dt) {
    const qint64 days = kEpoch.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / double(kMsPerDay);
    // Before the epoch the fraction still counts forward from midnight, but
    // the whole part is negative: -1.25 is 29 Dec 1899 06:00.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime FromTDateTime(TDateTime value, Qt::TimeSpec spec) {
    // Only the years 1 to 9999 are dates (0001-01-01 is -693593): anything
    // else, NaN and infinities included, read from a damaged file or typed
    // into a request, is no date rather than an overflowing conversion.
    if (!(value > kMinDays && value < kMaxDays))
        return QDateTime();
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), spec);
}

TDateTime Now() {
    return ToTDateTime(QDateTime::currentDateTime());
}

} // namespace tarv
