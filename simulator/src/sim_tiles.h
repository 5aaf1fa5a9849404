#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct soap;

namespace zsim {

// The background map the client's map page shows against the simulator:
// square tiles of 256 pixels in the usual web numbering (zoom z, column x
// from the west, row y from the north, Mercator projection), drawn on
// demand: a light ground, a graticule and the gazetteer's towns. No map
// data is needed, so the demo runs offline.
inline constexpr int kTileSize = 256;
inline constexpr int kMaxTileZoom = 20;

// The PNG image of "/tiles/<z>/<x>/<y>.png"; nothing when the route is not
// a tile or names one outside the map (the caller answers 404).
std::optional<QByteArray> MapTile(const QString& route);

// Answers a tile's PNG on the connection, with a cache lifetime: a tile
// never changes while the simulator runs.
int SendTile(struct soap* soap, const QByteArray& png);

} // namespace zsim
