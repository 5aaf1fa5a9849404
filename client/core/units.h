#pragma once

#include "tdatetime.h"
#include "u_rms_records.h"

#include <QString>
#include <QStringList>

// Plain helpers of the units-and-locations store.

// Keeps what follows the first "." of a code that carries its account
// prefix; a code without "." becomes empty.
QString CutAtFirstDot(const QString& code);

// The latest fix time of the list (0 when it is empty).
tarv::TDateTime LatestFix(const tarv::TRMSArrayOfUnitLocation& units);

// True when at least one unit of a non-empty list has a fix newer than
// `previousLatest`.
bool HasNewerFix(const tarv::TRMSArrayOfUnitLocation& units, tarv::TDateTime previousLatest);

// The vehicles tab's cells of a unit: caption (name), status, name, and
// country + " " + zip code + "-" + locality.
QStringList VehicleRowTexts(const tarv::TRMSUnitLocationData& unit);
