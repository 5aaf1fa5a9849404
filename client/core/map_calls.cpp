/*
 * Builds the script call texts sent to the map page and parses the page's answers. TArg records
 * each argument's kind, Call checks the function name and joins the arguments' literal forms, and
 * JsonString and JsonText write escaped literals. CenterBoundsCalls, CenterLLCalls and RoutePlan
 * return ordered lists of calls. A call that cannot be written is left out, and when it is the
 * main centring call the list ends up empty. RoutePlan also moves the TMapCounters it is given,
 * which chooses each route's colour.
 */
#include "core/map_calls.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace gmap {

namespace {

// QString::number always writes the C locale's form ("." and no group
// separator), whatever the default QLocale or the C library's locale.
QString Fixed6(double v) {
    // Six fixed decimals, so 48.8566 becomes "48.856600".
    return QString::number(v, 'f', 6);
}

QString Shortest(double v) {
    // The shortest text that reads back to the same double, so 0.1 becomes "0.1".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString Hex4(char16_t c) {
    return QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
}

} // namespace

TArg TArg::Int(qint64 value) {
    TArg a;
    a.m_kind = Kind::Int;
    a.m_int = value;
    return a;
}

TArg TArg::Coord(double value) {
    TArg a;
    a.m_kind = Kind::Coord;
    a.m_double = value;
    return a;
}

TArg TArg::Exact(double value) {
    TArg a;
    a.m_kind = Kind::Exact;
    a.m_double = value;
    return a;
}

TArg TArg::Text(const QString& value) {
    TArg a;
    a.m_kind = Kind::Text;
    a.m_text = value;
    return a;
}

TArg TArg::Json(const QJsonValue& value) {
    TArg a;
    a.m_kind = Kind::Json;
    a.m_json = value;
    return a;
}

std::optional<QString> TArg::ToScript() const {
    // Only Coord and Exact with a non-finite value, or Json holding one, give nullopt; Int and
    // Text always produce text. The final return is reached only for a kind outside the enum.
    switch (m_kind) {
    case Kind::Int:
        return QString::number(m_int);
    case Kind::Coord:
        if (!std::isfinite(m_double))
            return std::nullopt;
        return Fixed6(m_double);
    case Kind::Exact:
        if (!std::isfinite(m_double))
            return std::nullopt;
        return Shortest(m_double);
    case Kind::Text:
        return JsonString(m_text);
    case Kind::Json:
        return JsonText(m_json);
    }
    return std::nullopt;
}

std::optional<QString> Call(const QString& name, const QList<TArg>& args) {
    // A plain identifier is required so the name cannot carry other script. Example:
    // Call("setZoom", {TArg::Int(12)}) gives "setZoom(12)", and one unwritable argument makes the
    // whole call nullopt.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        return std::nullopt;
    QString s = name + u'(';
    for (qsizetype i = 0; i < args.size(); ++i) {
        const std::optional<QString> a = args[i].ToScript();
        if (!a)
            return std::nullopt;
        if (i > 0)
            s += u',';
        s += *a;
    }
    s += u')';
    return s;
}

QString JsonString(const QString& text) {
    QString s;
    s.reserve(text.size() + 2);
    s += u'"';
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'"':
            s += QStringLiteral("\\\"");
            break;
        case u'\\':
            s += QStringLiteral("\\\\");
            break;
        case u'\n':
            s += QStringLiteral("\\n");
            break;
        case u'\r':
            s += QStringLiteral("\\r");
            break;
        case u'\t':
            s += QStringLiteral("\\t");
            break;
        // Line terminators for older script engines, and the characters of
        // markup: escaped so the literal stays one harmless token anywhere.
        case 0x2028:
        case 0x2029:
        case u'<':
        case u'>':
        case u'&':
        case u'\'':
        case u'`':
            s += Hex4(c);
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                s += Hex4(c);
            else
                s += qc;
        }
    }
    s += u'"';
    return s;
}

std::optional<QString> JsonText(const QJsonValue& value) {
    switch (value.type()) {
    // Undefined is written as null, as Null is. A non-finite number anywhere inside an array or
    // object makes the whole value nullopt.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return Shortest(d);
    }
    case QJsonValue::String:
        return JsonString(value.toString());
    case QJsonValue::Array: {
        QString s = QStringLiteral("[");
        const QJsonArray a = value.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            const auto v = JsonText(a.at(i));
            if (!v)
                return std::nullopt;
            if (i > 0)
                s += u',';
            s += *v;
        }
        return s + u']';
    }
    case QJsonValue::Object: {
        QString s = QStringLiteral("{");
        const QJsonObject o = value.toObject();
        bool first = true;
        // Members are written in QJsonObject's iteration order, each key escaped through
        // JsonString.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const auto v = JsonText(it.value());
            if (!v)
                return std::nullopt;
            if (!first)
                s += u',';
            first = false;
            s += JsonString(it.key()) + u':' + *v;
        }
        return s + u'}';
    }
    }
    return std::nullopt;
}

QString TourColor(int index) {
    static const std::array<const char*, 16> colors = {
        "#008000", "#C0DCC0", "#FFD72D", "#0000FF", "#800080", "#00FFFF", "#808080", "#A6CAF0",
        "#FFFFFF", "#FF00FF", "#00FF00", "#808000", "#000080", "#808080", "#C0C0C0", "#008080"};
    // The double modulo wraps negative indexes as well: -1 gives 15 ("#008080") and 17 gives 1.
    const int i = ((index % 16) + 16) % 16;
    return QString::fromLatin1(colors[static_cast<size_t>(i)]);
}

bool HasPosition(double lat) {
    // A latitude at or below kNoLatitude counts as having no position, and NaN fails the
    // comparison too.
    return lat > kNoLatitude;
}

QString SearchText(const QString& text) {
    QString s = text.trimmed();
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s.trimmed();
}

// The answer is "<head>/<rest>", where the head holds four integers separated by ';', each divided
// by 100000. Example: "4885660;235220;4890000;240000/x" gives lat1 48.8566 and lon1 2.3522, with
// rest "x". A malformed head leaves the coordinates at their defaults, but `rest` is still set.
TBounds ParseBounds(const QString& answer) {
    TBounds b;
    const qsizetype slash = answer.indexOf(u'/');
    const QString head = slash < 0 ? answer : answer.left(slash);
    b.rest = slash < 0 ? QString() : answer.mid(slash + 1);
    if (head.trimmed().isEmpty())
        return b;
    const QStringList parts = head.split(u';');
    if (parts.size() != 4)
        return b;
    std::array<double, 4> v{};
    for (size_t i = 0; i < 4; ++i) {
        bool ok = false;
        const qlonglong n = parts[static_cast<qsizetype>(i)].trimmed().toLongLong(&ok);
        if (!ok)
            return b;
        v[i] = static_cast<double>(n) / 100000.0;
    }
    b.lat1 = v[0];
    b.lon1 = v[1];
    b.lat2 = v[2];
    b.lon2 = v[3];
    return b;
}

std::optional<int> ParseZoom(const QString& answer) {
    bool ok = false;
    // Surrounding spaces are trimmed first; any other non-numeric text gives nullopt.
    const int z = answer.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return z;
}

namespace {
void Add(QStringList& calls, const std::optional<QString>& call) {
    if (call)
        calls << *call;
}
} // namespace

QStringList CenterBoundsCalls(int zoom, double lat1, double lon1, double lat2, double lon2) {
    QStringList calls;
    const auto c = Call(QStringLiteral("CenterBounds"), {TArg::Coord(lat1), TArg::Coord(lon1),
                                                         TArg::Coord(lat2), TArg::Coord(lon2)});
    // A non-finite corner means no calls at all. A zoom of 0 means no setZoom call.
    if (!c)
        return calls;
    calls << *c;
    if (zoom != 0)
        Add(calls, Call(QStringLiteral("setZoom"), {TArg::Int(zoom)}));
    return calls;
}

QStringList CenterLLCalls(double lat, double lon, int zoom, bool showCenter) {
    QStringList calls;
    const auto c =
        Call(showCenter ? QStringLiteral("SetMarkerAlone") : QStringLiteral("GotoLatLng"),
             {TArg::Exact(lat), TArg::Exact(lon)});
    if (!c)
        return calls;
    // Here setZoom goes before the centring call, unlike in CenterBoundsCalls, and any zoom at or
    // below 0 skips it. Exact writes the coordinates in shortest form rather than with six
    // decimals.
    if (zoom > 0)
        Add(calls, Call(QStringLiteral("setZoom"), {TArg::Int(zoom)}));
    calls << *c;
    return calls;
}

QStringList RoutePlan(const tarv::gw::TRoute& route, TMapCounters& counters, const QString& id,
                      bool markers) {
    QStringList calls;
    // The order is clear, new, the points, then draw, followed by the optional markers and
    // centring. Points without a position are left out of the line. ItiCleared follows the clear,
    // and ItiDrawn is called only after the colour has been read from ItiColorIndex.
    Add(calls, Call(QStringLiteral("ClearITITour"), {TArg::Text(id)}));
    counters.ItiCleared();
    Add(calls, Call(QStringLiteral("NewITITour"), {TArg::Text(id)}));
    for (const tarv::gw::TGeoPoint& p : route.polygon) {
        if (HasPosition(p.lat))
            Add(calls, Call(QStringLiteral("InsertPointIntoITITour"),
                            {TArg::Text(id), TArg::Coord(p.lat), TArg::Coord(p.lon)}));
    }
    Add(calls, Call(QStringLiteral("DrawITITour"),
                    {TArg::Text(id), TArg::Text(TourColor(counters.ItiColorIndex())),
                     TArg::Int(kItiWidth)}));
    counters.ItiDrawn();
    if (!markers)
        return calls;
    // The start and arrival markers use the polygon's first and last points. An empty polygon
    // gives no markers.
    if (!route.polygon.empty()) {
        const auto& first = route.polygon.front();
        const auto& last = route.polygon.back();
        Add(calls,
            Call(QStringLiteral("PutITIStart"), {TArg::Coord(first.lat), TArg::Coord(first.lon),
                                                 TArg::Text(QStringLiteral("DEPART"))}));
        Add(calls,
            Call(QStringLiteral("PutITIArrival"), {TArg::Coord(last.lat), TArg::Coord(last.lon),
                                                   TArg::Text(QStringLiteral("ARRIVEE"))}));
    }
    if (route.hasRectangle)
        calls << CenterBoundsCalls(0, route.leftBottom.lat, route.leftBottom.lon,
                                   route.rightTop.lat, route.rightTop.lon);
    return calls;
}

} // namespace gmap
