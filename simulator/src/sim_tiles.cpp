#include "sim_tiles.h"

#include "sim_places.h"

#include "soapH.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace zsim {

namespace {

const QColor kGround(0xEE, 0xF1, 0xEA);
const QColor kGraticule(0xCC, 0xD4, 0xC6);
const QColor kTownDot(0xB0, 0x3A, 0x2E);
const QColor kTownText(0x2F, 0x3B, 0x33);

// Beyond this latitude the projection's square world ends.
constexpr double kMaxLat = 85.0511287798066;
// Below this zoom the towns crowd too much for their names to help.
constexpr int kFirstNamedZoom = 4;

// World pixels at a zoom whose world is `world` pixels wide, from the
// north-west corner.
double WorldX(double lon, double world) {
    return (lon + 180.0) / 360.0 * world;
}
double WorldY(double lat, double world) {
    const double s = std::sin(std::clamp(lat, -kMaxLat, kMaxLat) * M_PI / 180.0);
    return (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * world;
}
double LonAt(double x, double world) {
    return x / world * 360.0 - 180.0;
}
double LatAt(double y, double world) {
    return std::atan(std::sinh(M_PI * (1 - 2 * y / world))) * 180.0 / M_PI;
}

// The graticule's spacing in degrees for a tile `tileDegrees` wide: the
// widest that still puts three lines or more across it, so that every zoom
// shows a few.
double GraticuleStep(double tileDegrees) {
    static constexpr double kSteps[] = {90,   45,   30,   15,   10,   5,    2,
                                        1,    0.5,  0.2,  0.1,  0.05, 0.02, 0.01,
                                        5e-3, 2e-3, 1e-3, 5e-4, 2e-4, 1e-4, 5e-5};
    for (const double step : kSteps)
        if (tileDegrees / step >= 3)
            return step;
    return kSteps[std::size(kSteps) - 1];
}

// One line for every multiple of `step` in [from, to), at the pixel the
// projection gives, so that a line on the border between two tiles is
// drawn once.
template <typename ToPixel>
void DrawLines(QPainter& p, double from, double to, double step, bool vertical, ToPixel toPixel) {
    // Multiples counted as whole numbers: no drift from adding steps.
    const auto first = static_cast<long long>(std::ceil(std::min(from, to) / step));
    const auto last = static_cast<long long>(std::floor(std::max(from, to) / step));
    for (long long k = first; k <= last; ++k) {
        const double pixel = std::floor(toPixel(double(k) * step));
        if (pixel < 0 || pixel >= kTileSize)
            continue;
        const int at = int(pixel);
        if (vertical)
            p.drawLine(at, 0, at, kTileSize - 1);
        else
            p.drawLine(0, at, kTileSize - 1, at);
    }
}

struct TTownMark {
    QString name;
    QPointF at;   // world pixels
    QRectF label; // world pixels, empty when the name is not shown
    QPointF baseline;
};

// The towns' dots and names over the whole world at one zoom, so that
// every tile makes the same choices and a name cut by a tile's border goes
// on in the next one. Names are kept in the gazetteer's order (the demo's
// main places first) and one that would overlap a name already kept is
// left out.
std::vector<TTownMark> TownMarks(int z, const QFont* font) {
    const double world = double(kTileSize) * double(1 << z);
    std::vector<TTownMark> marks;
    std::vector<QRectF> taken;
    for (const TTown& town : Gazetteer()) {
        TTownMark m;
        m.name = town.place.city;
        m.at = QPointF(WorldX(town.place.lon, world), WorldY(town.place.lat, world));
        if (font && z >= kFirstNamedZoom) {
            const QFontMetricsF metrics(*font);
            m.baseline = m.at + QPointF(7, (metrics.ascent() - metrics.descent()) / 2);
            const QRectF label(m.baseline.x(), m.baseline.y() - metrics.ascent(),
                               metrics.horizontalAdvance(m.name),
                               metrics.ascent() + metrics.descent());
            const QRectF room = label.adjusted(-3, -2, 3, 2);
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const QRectF& r) { return r.intersects(room); })) {
                taken.push_back(room);
                m.label = label;
            }
        }
        marks.push_back(m);
    }
    return marks;
}

QImage RenderTile(int z, int x, int y) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(kGround);
    QPainter p(&image);

    const double world = double(kTileSize) * double(1 << z);
    // The tile's corner in world pixels. Everything is drawn in the tile's
    // own pixels, computed in double: world pixels run past the painter's
    // fixed-point range at the deepest zooms.
    const QPointF corner(double(x) * kTileSize, double(y) * kTileSize);

    const double west = LonAt(corner.x(), world);
    const double east = LonAt(corner.x() + kTileSize, world);
    const double north = LatAt(corner.y(), world);
    const double south = LatAt(corner.y() + kTileSize, world);
    const double step = GraticuleStep(east - west);
    p.setPen(QPen(kGraticule, 0));
    DrawLines(p, west, east, step, true,
              [&](double lon) { return WorldX(lon, world) - corner.x(); });
    DrawLines(p, south, north, step, false,
              [&](double lat) { return WorldY(lat, world) - corner.y(); });

    // Names need the font database, which only a GUI application has;
    // without one the towns are dots alone.
    std::optional<QFont> font;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        font.emplace();
        font->setStyleHint(QFont::SansSerif);
        font->setPixelSize(z >= 8 ? 12 : 11);
    }
    const double radius = z >= 6 ? 4.0 : 2.5;
    const QRectF tile(corner, QSizeF(kTileSize, kTileSize));
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<TTownMark> marks = TownMarks(z, font ? &*font : nullptr);
    const auto dotOf = [&](const TTownMark& m) {
        return QRectF(m.at - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    };
    // Dots first, the main places last so that they stay on top of their
    // suburbs; then the names over every dot.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(kTownDot);
    for (auto m = marks.rbegin(); m != marks.rend(); ++m)
        if (dotOf(*m).adjusted(-1, -1, 1, 1).intersects(tile))
            p.drawEllipse(dotOf(*m).translated(-corner));
    for (const TTownMark& m : marks) {
        if (m.label.isEmpty() || !m.label.adjusted(-2, -2, 2, 2).intersects(tile))
            continue;
        QPainterPath text;
        text.addText(m.baseline - corner, *font, m.name);
        // A light halo keeps the name readable across the graticule.
        p.strokePath(text, QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(text, kTownText);
    }
    p.end();
    return image;
}

// A tile's number: plain decimal digits only (no sign, no spaces), short
// enough that it cannot overflow.
std::optional<int> TileNumber(QStringView s) {
    if (s.isEmpty() || s.size() > 7)
        return std::nullopt;
    int v = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

} // namespace

std::optional<QByteArray> MapTile(const QString& route) {
    static const QLatin1String kPrefix("/tiles/");
    static const QLatin1String kSuffix(".png");
    if (!route.startsWith(kPrefix) || !route.endsWith(kSuffix))
        return std::nullopt;
    const QList<QStringView> parts =
        QStringView(route).mid(kPrefix.size()).chopped(kSuffix.size()).split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<int> z = TileNumber(parts[0]);
    const std::optional<int> x = TileNumber(parts[1]);
    const std::optional<int> y = TileNumber(parts[2]);
    if (!z || !x || !y || *z > kMaxTileZoom || *x >= (1 << *z) || *y >= (1 << *z))
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!RenderTile(*z, *x, *y).save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

int SendTile(struct soap* soap, const QByteArray& png) {
    soap->http_content = "image/png";
    // Once: the context serves every later request too.
    soap->http_extra_header = "Cache-Control: public, max-age=86400";
    const bool failed = soap_response(soap, SOAP_FILE) ||
                        soap_send_raw(soap, png.constData(), size_t(png.size())) ||
                        soap_end_send(soap);
    soap->http_extra_header = nullptr;
    return failed ? soap_closesock(soap) : SOAP_OK;
}

} // namespace zsim
