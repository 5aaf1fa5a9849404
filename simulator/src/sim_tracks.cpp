/*
 * Makes up GPS track points for the demo vehicles from their stored driving activities, and turns
 * the text range patterns into UTC intervals. TrackRangeOfPattern yields the [from, to) interval
 * that a caller passes, with the drives, to TrackPoints. TrackPoints lays each drive along a
 * slightly bent line (TLeg) from its recorded start to its end, or to the vehicle's current
 * position. It samples that line every kTrackStepMinutes and draws its small variations from Mix,
 * keyed on the drive id and the step index, so a point's values do not depend on the range asked.
 * The points of all drives come back merged and sorted by position time.
 */
#include "sim_tracks.h"

#include "u_rms_json.h"
#include "worktime_localtime.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace zsim {

namespace {

// Durations as fractions of a day, because all times here are day serials.
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kLitresPerKm = 0.32;
// A drive still running is laid out over this many hours.
constexpr double kRunningDriveHours = 4.5;

// A small mixing function: the same drive and point always draw the same
// variations.
quint32 Mix(quint32 a, quint32 b) {
    // Every output bit depends on both inputs, so consecutive step indices of one drive give
    // unrelated draws.
    quint32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

bool ValidPosition(double lat, double lon) {
    return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

// Flat-earth approximation on a 6371 km sphere. It is enough for the short legs here and feeds
// only the fallback distance.
double DistanceKm(double lat0, double lon0, double lat1, double lon1) {
    const double x = qDegreesToRadians(lon1 - lon0) * std::cos(qDegreesToRadians(lat0 + lat1) / 2);
    const double y = qDegreesToRadians(lat1 - lat0);
    return std::sqrt(x * x + y * y) * 6371.0;
}

// One drive as a line from start to end, slightly bent so that tracks do not
// look ruled.
struct TLeg {
    double lat0, lon0, lat1, lon1;
    double bend; // side offset at mid-way, as a share of the length

    // Moves the fraction f of the way along the leg, then sideways by bend × sin(πf). The offset
    // is therefore zero at both ends and largest mid-way, where it is 6% of the length for a bend
    // of 0.06. Longitudes are scaled by cos(latitude) so the side step is square to the line on
    // the ground.
    void At(double f, double* lat, double* lon) const {
        const double scale = std::cos(qDegreesToRadians((lat0 + lat1) / 2));
        const double dx = (lon1 - lon0) * scale, dy = lat1 - lat0;
        const double side = bend * std::sin(M_PI * f);
        *lat = lat0 + dy * f + dx * side;
        *lon = lon0 + (dx * f - dy * side) / (scale > 0 ? scale : 1);
    }
    // Heading from two points 1% before and after f, clamped to the leg so the ends still get a
    // direction. atan2(east, north) gives 0 for north and 90 for east, and negatives are wrapped:
    // -90 becomes 270.
    int Course(double f) const {
        double la0, lo0, la1, lo1;
        At(std::max(0.0, f - 0.01), &la0, &lo0);
        At(std::min(1.0, f + 0.01), &la1, &lo1);
        const double scale = std::cos(qDegreesToRadians(la0));
        const double degrees = qRadiansToDegrees(std::atan2((lo1 - lo0) * scale, la1 - la0));
        return (int(std::lround(degrees)) + 360) % 360;
    }
};

} // namespace

// Accepts a suffix only when it is "0" or a negative integer, and turns it into a positive k.
// "d-2" gives k = 2, "d3" is refused, and "d-0" is refused because it is neither "0" nor below
// zero.
std::optional<TTrackRange> TrackRangeOfPattern(const QString& pattern, double nowUtc) {
    const auto number = [&](int prefix, int* k) {
        bool ok = false;
        const int n = pattern.mid(prefix).toInt(&ok);
        *k = -n;
        return ok && n <= 0 && (pattern.mid(prefix) == QLatin1String("0") || n < 0);
    };
    // The local calendar day containing now. Each calendar range runs from a local midnight to
    // another, converted back to UTC.
    const QDate today = DateOfDay(std::floor(UtcToLocal(nowUtc)));
    const auto localDays = [](QDate first, QDate end) {
        return TTrackRange{LocalToUtc(DayNumber(first)), LocalToUtc(DayNumber(end))};
    };
    int k = 0;
    // Tested before the plain "w", since "wf0" also starts with 'w'.
    if (pattern.startsWith(QLatin1String("wf"))) {
        if (!number(2, &k) || k > 3)
            return std::nullopt;
        // Floating weeks ignore the calendar: "wf-1" is the seven days ending exactly one week
        // before now.
        return TTrackRange{nowUtc - 7.0 * (k + 1), nowUtc - 7.0 * k};
    }
    if (pattern.startsWith(u'd')) {
        if (!number(1, &k) || k > 6)
            return std::nullopt;
        return localDays(today.addDays(-k), today.addDays(1 - k));
    }
    if (pattern.startsWith(u'w')) {
        if (!number(1, &k) || k > 3)
            return std::nullopt;
        // dayOfWeek is 1 for Monday. On a Wednesday (3) with k = 0, this goes back 2 days, to
        // Monday.
        const QDate monday = today.addDays(1 - today.dayOfWeek() - 7 * k);
        return localDays(monday, monday.addDays(7));
    }
    if (pattern.startsWith(u'm')) {
        if (!number(1, &k) || k > 3)
            return std::nullopt;
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-k);
        return localDays(first, first.addMonths(1));
    }
    return std::nullopt;
}

// Drives whose start position is missing, or whose end is not after their start, yield no point.
QList<TTrackPoint> TrackPoints(const std::vector<TStoredActivity>& drives, TTrackRange range,
                               double nowUtc, double currentLat, double currentLon) {
    QList<TTrackPoint> points;
    for (const TStoredActivity& drive : drives) {
        const TTTWWorkingTimes w = tarv::RecordFromJson<TTTWWorkingTimes>(drive.data);
        // An end of 0 or an end in the future both mean the drive is under way.
        const bool running = drive.end == 0 || drive.end > nowUtc;
        const double start = drive.start;
        // A drive under way is laid out as one of the longest allowed, so its
        // points stay where they are while new ones are added.
        const double end = running ? start + kRunningDriveHours / 24.0 : drive.end;
        if (end <= start || !ValidPosition(w.FdStartLatitude, w.FdStartLongitude))
            continue;
        TLeg leg{w.FdStartLatitude, w.FdStartLongitude, w.FdEndLatitude, w.FdEndLongitude,
                 (drive.id % 2 ? 0.06 : -0.06)};
        // The -91/-181 "unknown" position fails ValidPosition, so such a leg ends where it began.
        if (running || !ValidPosition(leg.lat1, leg.lon1)) {
            const bool known = ValidPosition(currentLat, currentLon);
            leg.lat1 = known ? currentLat : leg.lat0;
            leg.lon1 = known ? currentLon : leg.lon0;
        }
        const double hours = (end - start) * 24;
        // The odometer difference is divided by 1000 to give km. A running drive, or a zero or
        // negative reading, falls back to the straight distance plus 25%.
        double km = (w.FiEndOdometer - w.FiStartOdometer) / 1000.0;
        if (running || km <= 0)
            km = DistanceKm(leg.lat0, leg.lon0, leg.lat1, leg.lon1) * 1.25;
        const double average = km / hours;
        // One hour gives 60 / 3 = 20 steps and 21 points. Ten minutes gives ceil(3.33) = 4, so
        // points fall at 0, 3, 6 and 9 minutes, then at 10 minutes for the arrival. The 1e-9 keeps
        // an exact multiple from gaining a step through rounding.
        const int steps = int(std::ceil((end - start) / (kTrackStepMinutes * kMinute) - 1e-9));
        for (int i = 0; i <= steps; ++i) {
            // The last point of a finished drive is the arrival itself.
            const double t = i == steps ? end : start + i * kTrackStepMinutes * kMinute;
            // Points in the future are dropped, which is how a running drive grows as time passes.
            if (t < range.from || t >= range.to || t > nowUtc)
                continue;
            const double f = (t - start) / (end - start);
            const quint32 draw = Mix(quint32(drive.id), quint32(i));
            TTrackPoint p;
            p.posTime = t;
            // Arrives between 4 and 43 seconds after the fix.
            p.receiveTime = t + (4 + draw % 40) * kSecond;
            leg.At(f, &p.latitude, &p.longitude);
            p.course = leg.Course(f);
            // draw >> 8 leaves at most 24 bits, so the int stays non-negative and the wobble is -4
            // to +4.
            const int wobble = int(draw >> 8) % 9 - 4;
            // The first and last 8% of a drive are in town, standing still at departure and
            // arrival.
            if (f < 0.08 || f > 0.92) {
                p.roadType = 4;
                p.roadSpeedLimit = 50;
                p.speed = (i == 0 || i == steps) ? 0 : 32 + wobble;
            } else if (average >= 58) {
                p.roadType = 1;
                p.roadSpeedLimit = 130;
                p.speed = 84 + wobble;
            } else {
                p.roadType = 2;
                p.roadSpeedLimit = 80;
                // The middle of the drive follows the average speed. An average of 50 km/h gives
                // 57.5, rounded to 58, within 45 to 76, plus the wobble.
                p.speed = int(std::lround(std::clamp(average * 1.15, 45.0, 76.0))) + wobble;
            }
            // Fuel used grows with the distance covered. For 100 km at half-way, 100 × 0.5 × 0.32
            // = 16.0 litres, kept to one decimal.
            p.fuelUsage = std::round(km * f * kLitresPerKm * 10) / 10;
            points.append(p);
        }
    }
    std::sort(points.begin(), points.end(),
              [](const TTrackPoint& a, const TTrackPoint& b) { return a.posTime < b.posTime; });
    // A drive that follows another without a stop starts where the other
    // arrived: one point is enough.
    points.erase(std::unique(points.begin(), points.end(),
                             [](const TTrackPoint& a, const TTrackPoint& b) {
                                 // Neighbours less than half a second apart count as the same
                                 // instant. std::unique keeps the first of each run in sorted
                                 // order.
                                 return std::abs(a.posTime - b.posTime) < 0.5 * kSecond;
                             }),
                 points.end());
    return points;
}

} // namespace zsim
