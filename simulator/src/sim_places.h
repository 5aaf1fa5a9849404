#pragma once

#include <QString>

#include <vector>

namespace zsim {

// Towns of the demo fleet's territory, with the coordinates of their centre.
struct TPlace {
    QString city;
    QString zip;
    QString street;
    double lat;
    double lon;
};

const std::vector<TPlace>& DemoPlaces();
// By city name (accents and case ignored) or postcode; null when unknown.
const TPlace* FindPlace(const QString& city, const QString& zip);

// A town the simulated map services know: a place and its country in the
// short form of the country table ("F", "CH", "I"), as the maker's services
// write it.
struct TTown {
    TPlace place;
    QString country;
};

// Towns across the borders of the demo's territory, for the map services
// only (the seeding keeps to DemoPlaces()).
const std::vector<TTown>& BorderTowns();
// The map services' gazetteer: the demo places (all in France), then the
// towns across the borders.
const std::vector<TTown>& Gazetteer();

// Great-circle distance in kilometres between two positions in degrees.
double GreatCircleKm(double lat1, double lon1, double lat2, double lon2);

struct TTownDistance {
    const TTown* town;
    double km;
};
// The gazetteer's towns within radiusKm of a position, nearest first.
std::vector<TTownDistance> TownsNear(double lat, double lon, double radiusKm);

// The town a free text names, by postcode or by name as whole words
// (accents, case and punctuation ignored); a postcode wins over a name, and
// among names the one written last (an address ends with its town). Null
// when the text names none.
const TTown* FindTownInText(const QString& text);

} // namespace zsim
