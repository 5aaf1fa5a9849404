#pragma once

// The script calls that drive the map page, built as plain text, and the
// parsers of what the page hands back. Every call is "Name(a,b,...)" where
// each argument is a JSON value: numbers in the C locale whatever the
// process locale, coordinates with six decimals, texts and tour ids as JSON
// strings. What is drawn comes from fleet data, so nothing given here can
// leave its string and become script. Qt Core only: the frame that runs the
// calls lives in the views.

#include "gateway_calls.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gmap {

// One argument of a script call.
class TArg {
public:
    static TArg Int(qint64 value);
    // Degrees with six decimals.
    static TArg Coord(double value);
    // The shortest decimal form that reads back as the same double.
    static TArg Exact(double value);
    static TArg Text(const QString& value);
    // Any JSON value (objects of answers to the page).
    static TArg Json(const QJsonValue& value);

    // The argument as script text; none when a number is not finite.
    std::optional<QString> ToScript() const;

private:
    enum class Kind { Int, Coord, Exact, Text, Json };
    Kind m_kind = Kind::Int;
    qint64 m_int = 0;
    double m_double = 0;
    QString m_text;
    QJsonValue m_json;
};

// "Name(a,b,...)"; none when the name is not a plain identifier or an
// argument is a non-finite number (the call must then not be sent).
std::optional<QString> Call(const QString& name, const QList<TArg>& args = {});

// A JSON string literal of `text` that is also safe inside a script: every
// character stays inside the string (quotes, backslashes, line breaks,
// U+2028/U+2029, "<" and ">" are escaped).
QString JsonString(const QString& text);
// Any JSON value as script text; none when it holds a non-finite number.
std::optional<QString> JsonText(const QJsonValue& value);

// The 16 colours of tours and itineraries, "#RRGGBB"; index taken modulo 16.
QString TourColor(int index);
inline constexpr int kTourWidth = 3;
inline constexpr int kItiWidth = 8;

// The number of tours and itineraries drawn since their last clear; the
// next one is drawn in the colour of that number (modulo 16). Never below 0.
class TMapCounters {
public:
    int Tours() const { return m_tours; }
    int Itis() const { return m_itis; }
    int TourColorIndex() const { return m_tours % 16; }
    int ItiColorIndex() const { return m_itis % 16; }
    void TourDrawn() { ++m_tours; }
    void ItiDrawn() { ++m_itis; }
    void TourCleared() { m_tours = m_tours > 0 ? m_tours - 1 : 0; }
    void ItiCleared() { m_itis = m_itis > 0 ? m_itis - 1 : 0; }
    void ClearTours() { m_tours = 0; }
    void ClearItis() { m_itis = 0; }

private:
    int m_tours = 0;
    int m_itis = 0;
};

// -91 stands for "no position" throughout the system: a point is drawn only
// when its latitude is above it.
inline constexpr double kNoLatitude = -91;
inline constexpr double kNoLongitude = -181;
bool HasPosition(double lat);

// The text of an address search: trimmed, every CR and LF made a space,
// trimmed again ("  a\r\nb  " gives "a  b").
QString SearchText(const QString& text);

// What getBounds() wrote: "lat1;lon1;lat2;lon2/rest", the four in 1/100 000
// degree. An empty or unreadable first part leaves -91/-181/-91/-181.
struct TBounds {
    double lat1 = kNoLatitude;
    double lon1 = kNoLongitude;
    double lat2 = kNoLatitude;
    double lon2 = kNoLongitude;
    QString rest; // the text after the first "/"
};
TBounds ParseBounds(const QString& answer);
// getZoom()'s answer, trimmed; none when it is not an integer.
std::optional<int> ParseZoom(const QString& answer);

// The calls of the operations, in the order the frame sends them.
QStringList CenterBoundsCalls(int zoom, double lat1, double lon1, double lat2, double lon2);
QStringList CenterLLCalls(double lat, double lon, int zoom, bool showCenter);

// How a route answer is drawn as itinerary `id`: ClearITITour, NewITITour,
// its points, DrawITITour in the colour of the counters; with `markers`,
// then "DEPART" and "ARRIVEE" at the ends (when the polygon has a point)
// and the view fitted to the route's total rectangle. The counters follow
// the calls.
QStringList RoutePlan(const tarv::gw::TRoute& route, TMapCounters& counters,
                      const QString& id = QStringLiteral("0"), bool markers = true);

} // namespace gmap
