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

} // namespace zsim
