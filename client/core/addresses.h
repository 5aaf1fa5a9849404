#pragma once

// The plain side of the address dialog (drivers' homes, the company's
// depot): its country list, the texts of a geocoding hit, and what an
// accepted hit writes back.

#include "u_rms_tomtomwork_type.h"

#include <QList>
#include <QString>

namespace addr {

// One entry of the dialog's country list: its caption and the code sent to
// WEBFLEET and stored (ISO 3166-1 alpha-2, or a code kept as it came).
struct TCountryEntry {
    QString name;
    QString code;
    bool operator==(const TCountryEntry&) const = default;
};

// The eight countries of the list, by index: Allemagne "DE", Belgique "BE",
// Espagne "ES", France "FR", Italie "IT", Pays-Bas "NL", Portugal "PT",
// Royaume-Uni "GB".
const QList<TCountryEntry>& BaseCountries();
inline constexpr int kFranceIndex = 3;

// The list opened on a stored country code, and the entry selected. The
// code is looked up as an ISO 2 code first, then as the short country code
// ("F" is France, "A" Austria). A country of the table outside the eight is
// added under its table name and sent as its ISO 2 code; a code the table
// does not know is added and sent as it is. Only an empty code means
// France: a stored country is never silently turned into France.
struct TCountryChoice {
    QList<TCountryEntry> entries;
    int selected = kFranceIndex;
};
TCountryChoice CountryChoice(const QString& storedCode);

// The code of entry `index`; "FR" for an index outside the list.
QString CountryCodeAt(const TCountryChoice& choice, int index);

// The street written back for a hit: "12, Rue de la République" when it has
// a house number, its street alone otherwise.
QString StreetText(const tarv::TTTWGeocodedAddress& hit);
// The dialog's result lines: number + " " (only with a number) + street;
// city + " (" + country + "-" + zip code + ")".
QString GeocodedAddressLine(const tarv::TTTWGeocodedAddress& hit);
QString GeocodedCityLine(const tarv::TTTWGeocodedAddress& hit);

// The depot after accepting a hit: street (with the hit's number, so the
// number field is emptied), zip code, city, country and position.
tarv::TTTWGeocodedAddress DepotFromHit(const tarv::TTTWGeocodedAddress& hit);

} // namespace addr

namespace addr {
// A driver's home as his record holds it: street, zip code, city and
// country, and the position of his description's home tags (-91/-181 when
// he has none).
tarv::TTTWGeocodedAddress HomeAddressOf(const tarv::TTTWDriver& driver);
} // namespace addr
