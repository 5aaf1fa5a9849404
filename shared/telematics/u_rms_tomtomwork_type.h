#pragma once

#include <QString>

namespace tarv {

// Latitude and longitude that stand for "no position" everywhere.
inline constexpr double kNoLatitude = -91.0;
inline constexpr double kNoLongitude = -181.0;

// A postal address with its position, as WEBFLEET geocodes it; also the
// depot and the drivers' home addresses.
struct TTTWGeocodedAddress {
    QString FsAddrNr;
    QString FsAddrStreet;
    QString FsAddrZipCode;
    QString FsAddrCity;
    QString FsAddrCountry;
    QString FsPosText;
    QString FsFormattedLatitude;
    QString FsFormattedLongitude;
    double FdLatitude = kNoLatitude;
    double FdLongitude = kNoLongitude;

    bool HasPosition() const { return FdLatitude > kNoLatitude; }
};

} // namespace tarv
