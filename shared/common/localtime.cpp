#include "localtime.h"

#include <QDateTime>

#include <cmath>

namespace tarv {

namespace {

const QDate kEpoch(1899, 12, 30);

QDate LastSunday(int year, int month) {
    const QDate last(year, month, QDate(year, month, 1).daysInMonth());
    // dayOfWeek: Monday 1 ... Sunday 7.
    return last.addDays(-(last.dayOfWeek() % 7));
}

// Summer time when the instant, read on its own clock, lies between the two
// switch days at 00:00 of that same clock.
bool IsSummer(TDateTime instant) {
    // Lists convert thousands of times of the same year in a row: the
    // year's bounds and switch days are kept from the previous call.
    struct TYear {
        TDateTime first = 1, next = 0, summer = 0, winter = 0;
    };
    thread_local TYear y;
    if (!(instant >= y.first && instant < y.next)) {
        const int year = DateOfDay(instant).year();
        const QDate january(year, 1, 1);
        y.first = DayNumber(january);
        y.next = y.first + january.daysInYear();
        y.summer = DayNumber(LastSunday(year, 3));
        y.winter = DayNumber(LastSunday(year, 10));
    }
    return instant >= y.summer && instant < y.winter;
}

} // namespace

TDateTime DayNumber(QDate date) {
    return TDateTime(kEpoch.daysTo(date));
}

QDate DateOfDay(TDateTime day) {
    return kEpoch.addDays(qint64(std::floor(day)));
}

int LocalOffsetHours(TDateTime utc) {
    return IsSummer(utc) ? 2 : 1;
}

TDateTime UtcToLocal(TDateTime utc) {
    return utc + LocalOffsetHours(utc) / 24.0;
}

TDateTime LocalToUtc(TDateTime local) {
    return local - (IsSummer(local) ? 2 : 1) / 24.0;
}

QDate LocalToday() {
    return DateOfDay(std::floor(UtcToLocal(ToTDateTime(QDateTime::currentDateTimeUtc()))));
}

TUtcPeriod LocalDaysToUtc(TDateTime fromDay, TDateTime toDay) {
    return {LocalToUtc(std::floor(fromDay)), LocalToUtc(std::floor(toDay) + 1)};
}

} // namespace tarv
