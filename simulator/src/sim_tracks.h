#pragma once

// GPS tracks of the demo vehicles, made up from the stored driving
// activities: a point every few minutes on the way from the activity's start
// to its end. The same activity always gives the same points, whatever range
// is asked.

#include "sim_store.h"

#include <QList>
#include <QString>

#include <optional>

namespace zsim {

struct TTrackPoint {
    double posTime = 0;     // UTC day serial
    double receiveTime = 0; // a few seconds later
    double latitude = 0, longitude = 0;
    int speed = 0;          // km/h
    int course = 0;         // degrees, 0 = north
    int roadType = 0;       // 1 motorway, 2 main road, 4 town
    int roadSpeedLimit = 0; // km/h
    double fuelUsage = 0;   // litres since the drive began
};

struct TTrackRange {
    double from = 0, to = 0; // UTC day serials, [from, to)
};

// Minutes between two points of a drive.
inline constexpr int kTrackStepMinutes = 3;

// The range of a pattern at `nowUtc`, on French local days: "d0" today,
// "d-1" … "d-6" the days before, "w0" … "w-3" calendar weeks from Monday,
// "m0" … "m-3" calendar months, "wf0" … "wf-3" floating weeks (the seven
// days up to now, then the seven before...). Nothing for any other text.
std::optional<TTrackRange> TrackRangeOfPattern(const QString& pattern, double nowUtc);

// Points of the drives that fall in the range and are not in the future. A
// drive still under way heads for `currentLat/Lon` (the vehicle's last known
// position, -91/-181 when none) as if it were to last 4 h 30.
QList<TTrackPoint> TrackPoints(const std::vector<TStoredActivity>& drives, TTrackRange range,
                               double nowUtc, double currentLat, double currentLon);

} // namespace zsim
