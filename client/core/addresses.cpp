/*
 * Builds the address dialog's country list and turns geocoding hits and driver records into
 * address records. CountryChoice copies the eight base countries and resolves the stored code
 * through the country table. It then either selects the matching base entry or appends the
 * resolved one and selects it, and CountryCodeAt reads the choice back. The text helpers format a
 * hit for display, DepotFromHit folds the house number into the street, and HomeAddressOf takes
 * the position from the driver's description.
 */
#include "core/addresses.h"

#include "country_table.h"

namespace addr {

namespace {
// Cells of a country table row: the caption, the short country code and the ISO 2 code.
constexpr int kNameColumn = 1, kCodeColumn = 2, kIso2Column = 3;
} // namespace

const QList<TCountryEntry>& BaseCountries() {
    static const QList<TCountryEntry> k{
        {QStringLiteral("Allemagne"), QStringLiteral("DE")},
        {QStringLiteral("Belgique"), QStringLiteral("BE")},
        {QStringLiteral("Espagne"), QStringLiteral("ES")},
        {QStringLiteral("France"), QStringLiteral("FR")},
        {QStringLiteral("Italie"), QStringLiteral("IT")},
        {QStringLiteral("Pays-Bas"), QStringLiteral("NL")},
        {QStringLiteral("Portugal"), QStringLiteral("PT")},
        {QStringLiteral("Royaume-Uni"), QStringLiteral("GB")},
    };
    return k;
}

TCountryChoice CountryChoice(const QString& storedCode) {
    TCountryChoice c{BaseCountries(), kFranceIndex};
    const QString code = storedCode.trimmed();
    if (code.isEmpty())
        return c;
    tarv::TCountryRow row = tarv::FindCountryRow(code, kIso2Column);
    // An empty ISO 2 cell means the first lookup found no row.
    if (row[kIso2Column].isEmpty())
        row = tarv::FindCountryRow(code, kCodeColumn);
    const bool known = !row[kIso2Column].isEmpty();
    const TCountryEntry entry =
        known ? TCountryEntry{row[kNameColumn], row[kIso2Column]} : TCountryEntry{code, code};
    // Matching by code keeps a base country from appearing twice: a stored code that resolves to
    // "DE" selects index 0.
    for (int i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].code == entry.code) {
            c.selected = i;
            return c;
        }
    c.entries.append(entry);
    c.selected = int(c.entries.size()) - 1;
    return c;
}

QString CountryCodeAt(const TCountryChoice& choice, int index) {
    if (index < 0 || index >= choice.entries.size())
        return BaseCountries()[kFranceIndex].code;
    return choice.entries[index].code;
}

QString StreetText(const tarv::TTTWGeocodedAddress& hit) {
    return hit.FsAddrNr.isEmpty() ? hit.FsAddrStreet
                                  : hit.FsAddrNr + QStringLiteral(", ") + hit.FsAddrStreet;
}

QString GeocodedAddressLine(const tarv::TTTWGeocodedAddress& hit) {
    return hit.FsAddrNr.isEmpty() ? hit.FsAddrStreet : hit.FsAddrNr + u' ' + hit.FsAddrStreet;
}

QString GeocodedCityLine(const tarv::TTTWGeocodedAddress& hit) {
    return QStringLiteral("%1 (%2-%3)").arg(hit.FsAddrCity, hit.FsAddrCountry, hit.FsAddrZipCode);
}

tarv::TTTWGeocodedAddress DepotFromHit(const tarv::TTTWGeocodedAddress& hit) {
    tarv::TTTWGeocodedAddress d;
    d.FsAddrStreet = StreetText(hit);
    d.FsAddrZipCode = hit.FsAddrZipCode;
    d.FsAddrCity = hit.FsAddrCity;
    d.FsAddrCountry = hit.FsAddrCountry;
    d.FdLatitude = hit.FdLatitude;
    d.FdLongitude = hit.FdLongitude;
    return d;
}

} // namespace addr

#include "core/drivers.h"

namespace addr {
tarv::TTTWGeocodedAddress HomeAddressOf(const tarv::TTTWDriver& driver) {
    tarv::TTTWGeocodedAddress a;
    a.FsAddrStreet = driver.FsStreet;
    a.FsAddrZipCode = driver.FsZip;
    a.FsAddrCity = driver.FsCity;
    // The driver record's state field is what the address takes as its country.
    a.FsAddrCountry = driver.FsState;
    a.FdLatitude = drv::HomeLatitude(driver.FsDescription);
    a.FdLongitude = drv::HomeLongitude(driver.FsDescription);
    return a;
}
} // namespace addr
