// The map page's calls as text: numbers in the C locale whatever the
// locale, texts that stay inside their strings, the colour table and its
// counters, the -91 filter, the search text, the answers read back and the
// drawing of a route answer.

#include "core/map_calls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>

using namespace gmap;

// Registers TArg as a metatype so that QList<TArg> can be a QTest data column and be read back by
// QFETCH.
Q_DECLARE_METATYPE(gmap::TArg)

namespace {

// The one argument of "Name(arg)" read back as JSON.
QJsonValue ReadBack(const QString& call, const QString& name) {
    // Returns Undefined unless the text is exactly the name, an opening parenthesis, something,
    // and a closing parenthesis at the very end.
    if (!call.startsWith(name + u'(') || !call.endsWith(u')'))
        return QJsonValue(QJsonValue::Undefined);
    // Takes the text between the parentheses: for "f(\"a\")" (six characters, name of one) this is
    // mid(2, 3), that is "\"a\"".
    const QString inner = call.mid(name.size() + 1, call.size() - name.size() - 2);
    QJsonParseError err{};
    // Wrapping the argument in brackets lets a lone string or number parse as a JSON document. A
    // top-level comma would yield more than one element and be rejected just below.
    const QJsonDocument d = QJsonDocument::fromJson((u'[' + inner + u']').toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !d.isArray() || d.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return d.array().at(0);
}

// Builds a route with the given points and a fixed rectangle. CenterBounds in the route plans is
// expected with exactly these corners, bottom-left first.
tarv::gw::TRoute Route(std::vector<tarv::gw::TGeoPoint> polygon) {
    tarv::gw::TRoute r;
    r.polygon = std::move(polygon);
    r.hasRectangle = true;
    r.leftBottom = {45.1885, 4.8467};
    r.rightTop = {45.7485, 5.7245};
    return r;
}

} // namespace

class TstMapCalls : public QObject {
    Q_OBJECT

private slots:
    // The French locale makes any locale-dependent number formatting produce a comma, which the
    // expected strings would then fail to match.
    void initTestCase() {
        // A comma as decimal separator, for Qt and for the C library.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    }
    // Puts both the Qt default and the C library numeric locale back to C, so nothing run after
    // this class sees the comma.
    void cleanupTestCase() {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, "C");
    }

    void calls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<TArg>>("args");
        QTest::addColumn<QString>("expected");
        // Coord always writes six decimals and rounds: -4.1234567 becomes -4.123457, and 45.5
        // becomes 45.500000.
        QTest::newRow("coordinates, six decimals")
            << "InsertPointIntoTour"
            << QList<TArg>{TArg::Text("0"), TArg::Coord(45.5), TArg::Coord(-4.1234567)}
            << "InsertPointIntoTour(\"0\",45.500000,-4.123457)";
        // Exact writes the shortest form that reads back, so 45.75 stays 45.75 rather than
        // 45.750000.
        QTest::newRow("shortest form")
            << "GotoLatLng" << QList<TArg>{TArg::Exact(45.75), TArg::Exact(4.8467)}
            << "GotoLatLng(45.75,4.8467)";
        QTest::newRow("integers") << "setZoom" << QList<TArg>{TArg::Int(12)} << "setZoom(12)";
        QTest::newRow("no argument") << "ClearAllTours" << QList<TArg>{} << "ClearAllTours()";
        QTest::newRow("an id that tries to leave its string")
            << "NewTour" << QList<TArg>{TArg::Text("0');alert(1);//")}
            << "NewTour(\"0\\u0027);alert(1);//\")";
        // TourColor(0) is the first table entry, "#008000", and the width goes out as a plain
        // integer.
        QTest::newRow("a colour and a width")
            << "DrawTour" << QList<TArg>{TArg::Text("0"), TArg::Text(TourColor(0)), TArg::Int(3)}
            << "DrawTour(\"0\",\"#008000\",3)";
    }
    void calls() {
        QFETCH(QString, name);
        QFETCH(QList<TArg>, args);
        QFETCH(QString, expected);
        // Call answers an optional: a value when every argument could be written, nullopt
        // otherwise.
        QCOMPARE(Call(name, args), std::optional<QString>(expected));
    }

    void nonFiniteNumbersAreNeverSent_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteNumbersAreNeverSent() {
        QFETCH(double, value);
        // A non-finite value in any position makes the whole call nullopt, for Exact and for Coord
        // arguments alike.
        QCOMPARE(Call("GotoLatLng", {TArg::Exact(value), TArg::Exact(4)}), std::nullopt);
        QCOMPARE(Call("CenterBounds",
                      {TArg::Coord(1), TArg::Coord(value), TArg::Coord(2), TArg::Coord(3)}),
                 std::nullopt);
        // The helpers that build several calls return an empty list rather than a partial one when
        // a coordinate is not finite.
        QVERIFY(CenterBoundsCalls(12, value, 1, 2, 3).isEmpty());
        QVERIFY(CenterLLCalls(value, 1, 12, true).isEmpty());
    }

    void nameMustBeAnIdentifier() {
        // A name holding parentheses or a semicolon is refused, as is the empty name.
        QCOMPARE(Call("alert(1);f"), std::nullopt);
        QCOMPARE(Call(""), std::nullopt);
    }

    // Every label reaches the page as the same text, one string literal.
    void labelsStayInsideTheirString_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("quotes") << QString::fromUtf8("l'adresse \"ici\"");
        QTest::newRow("backslash") << QStringLiteral("C:\\temp\\");
        QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc");
        // U+2028 and U+2029 end a line in JavaScript source, so they must not appear raw inside a
        // literal.
        QTest::newRow("U+2028") << (QStringLiteral("a") + QChar(0x2028) + QChar(0x2029) + u'b');
        QTest::newRow("script end") << QStringLiteral("</script><script>alert(1)</script>");
        QTest::newRow("template") << QStringLiteral("${x}`");
        QTest::newRow("markup") << QStringLiteral("<img src=x onerror=\"window.pwned=1\">");
        QTest::newRow("all") << (QStringLiteral("'\"\\\n") + QChar(0x2028) +
                                 QStringLiteral(
                                     "</script>${x}<img src=x onerror=\"window.pwned=1\">"));
        // Non-ASCII text must come back unchanged, not merely be accepted.
        QTest::newRow("accents") << QString::fromUtf8("Gare Saint-Étienne – quai n°2");
    }
    void labelsStayInsideTheirString() {
        QFETCH(QString, label);
        const auto call =
            Call("PutStartMarker", {TArg::Coord(45), TArg::Coord(5), TArg::Text(label)});
        QVERIFY(call);
        const QString literal = JsonString(label);
        // The label is the last argument, and Call writes it exactly as JsonString does.
        QVERIFY(call->endsWith(u',' + literal + u')'));
        // None of these characters may stay raw in the literal: each must have been escaped.
        for (const QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029), QChar(u'<'),
                              QChar(u'\''), QChar(u'`')})
            QVERIFY(!literal.contains(c));
        // Parsing the literal as JSON gives back the original label, so the escaping loses
        // nothing.
        QCOMPARE(ReadBack("f(" + literal + ")", "f").toString(), label);
    }

    void jsonAnswers() {
        const QJsonObject hit{
            {"found", true}, {"lat", 45.76}, {"lon", 4.83}, {"label", "<b>Lyon</b>"}};
        const auto call = Call("GeocodeAnswer", {TArg::Int(7), TArg::Json(hit)});
        QVERIFY(call);
        QVERIFY(call->startsWith("GeocodeAnswer(7,{"));
        // The '<' of "<b>Lyon</b>" is escaped in the output even inside a JSON object.
        QVERIFY(!call->contains(u'<'));
        // "GeocodeAnswer(7," is 16 characters, so mid(16, size - 17) is the object without its
        // closing parenthesis.
        const QString obj = call->mid(16, call->size() - 17);
        QCOMPARE(QJsonDocument::fromJson(obj.toUtf8()).object(), hit);
        // JsonText refuses a document holding NaN instead of writing something JSON cannot carry.
        QCOMPARE(JsonText(QJsonArray{1.5, std::numeric_limits<double>::quiet_NaN()}), std::nullopt);
    }

    void frenchLocaleStillWritesAPoint() {
        // Confirms the French default is really in force, so the point in the next lines is not
        // just the C default.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        const QStringList calls = CenterBoundsCalls(0, 45.1, 4.2, 46.3, 5.4);
        QCOMPARE(calls, QStringList{"CenterBounds(45.100000,4.200000,46.300000,5.400000)"});
        // With zoom 0 and no marker, CenterLLCalls gives only the move, in the shortest form, with
        // a point despite the French locale.
        QCOMPARE(CenterLLCalls(45.25, -0.5, 0, false), QStringList{"GotoLatLng(45.25,-0.5)"});
    }

    void centerBounds_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QStringList>("expected");
        const QString cb = "CenterBounds(45.000000,4.000000,46.000000,5.000000)";
        // Zoom 0 adds no setZoom. Any other zoom appends setZoom after CenterBounds, so the zoom
        // wins over the fit.
        QTest::newRow("zoom 0: one call") << 0 << QStringList{cb};
        QTest::newRow("zoom 12: two") << 12 << QStringList{cb, "setZoom(12)"};
    }
    void centerBounds() {
        QFETCH(int, zoom);
        QFETCH(QStringList, expected);
        QCOMPARE(CenterBoundsCalls(zoom, 45, 4, 46, 5), expected);
    }

    void centerLL_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("showCenter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no zoom, no marker") << 0 << false << QStringList{"GotoLatLng(45.5,4.25)"};
        // With a zoom and a marker, setZoom comes first, and SetMarkerAlone replaces GotoLatLng as
        // the call that places the point.
        QTest::newRow("zoom and marker")
            << 10 << true << QStringList{"setZoom(10)", "SetMarkerAlone(45.5,4.25)"};
    }
    void centerLL() {
        QFETCH(int, zoom);
        QFETCH(bool, showCenter);
        QFETCH(QStringList, expected);
        QCOMPARE(CenterLLCalls(45.5, 4.25, zoom, showCenter), expected);
    }

    void positionFilter_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<bool>("drawn");
        // The rows check -91 and -120 as no position, -90.5 and 45 as positions.
        QTest::newRow("-91 is no position") << -91.0 << false;
        QTest::newRow("below") << -120.0 << false;
        QTest::newRow("-90.5 is drawn") << -90.5 << true;
        QTest::newRow("a real one") << 45.0 << true;
    }
    void positionFilter() {
        QFETCH(double, lat);
        QFETCH(bool, drawn);
        QCOMPARE(HasPosition(lat), drawn);
        TMapCounters c;
        // A route of one point at this latitude inserts that point only when it counts as a
        // position.
        const QStringList plan = RoutePlan(Route({{lat, 5}}), c, "0", false);
        QCOMPARE(plan.filter("InsertPointIntoITITour").size(), drawn ? 1 : 0);
    }

    void colourTable() {
        const QStringList expected = {
            "#008000", "#C0DCC0", "#FFD72D", "#0000FF", "#800080", "#00FFFF", "#808080", "#A6CAF0",
            "#FFFFFF", "#FF00FF", "#00FF00", "#808000", "#000080", "#808080", "#C0C0C0", "#008080"};
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(TourColor(i), expected[i]);
            // Index i + 16 gives the same colour as i, so the table repeats every 16 tours.
            QCOMPARE(TourColor(i + 16), expected[i]);
        }
    }

    void counters() {
        TMapCounters c;
        for (int i = 0; i < 16; ++i)
            c.TourDrawn();
        QCOMPARE(c.Tours(), 16);
        // Sixteen tours drawn give colour index 0, since 16 wraps round a table of 16.
        QCOMPARE(c.TourColorIndex(), 0); // the 17th tour starts the table again
        c.ClearTours();
        QCOMPARE(c.TourColorIndex(), 0);
        // Clearing a tour or an itinerary when none are counted leaves the counts at 0.
        c.TourCleared();
        c.ItiCleared();
        QCOMPARE(c.Tours(), 0);
        QCOMPARE(c.Itis(), 0);
        c.ItiDrawn();
        c.ItiDrawn();
        c.ItiCleared();
        // Two itineraries drawn and one cleared leave the itinerary colour index at 1.
        QCOMPARE(c.ItiColorIndex(), 1);
        c.ClearItis();
        QCOMPARE(c.Itis(), 0);
    }

    // The first itinerary after a clear: colour 0, width 8.
    void firstItineraryAfterAClear() {
        TMapCounters c;
        c.ItiDrawn();
        // ClearItis resets the itinerary count, so the next plan starts the colour table again.
        c.ClearItis();
        const QStringList plan = RoutePlan(Route({{45, 5}}), c, "0", false);
        QCOMPARE(plan.filter("DrawITITour"), QStringList{"DrawITITour(\"0\",\"#008000\",8)"});
        // RoutePlan itself counts the itinerary it draws in the given counters.
        QCOMPARE(c.Itis(), 1);
    }

    void searchText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // CR and LF each become one blank and the ends are trimmed: "  a\r\nb  " gives "a" plus
        // two blanks plus "b".
        QTest::newRow("blanks and CR LF") << "  a\r\nb  "
                                          << "a  b";
        QTest::newRow("plain") << "Lyon"
                               << "Lyon";
        QTest::newRow("only blanks") << " \r\n "
                                     << "";
        QTest::newRow("line feed at the end") << "Grenoble\n"
                                              << "Grenoble";
    }
    void searchText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SearchText(text), expected);
    }

    void bounds_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("rest");
        // The values any unreadable first part yields, each one below its range: -91 for a
        // latitude, -181 for a longitude.
        const QList<double> none{-91, -181, -91, -181};
        QTest::newRow("four values")
            << "4570000;480000;4580000;500000/" << QList<double>{45.7, 4.8, 45.8, 5.0} << "";
        QTest::newRow("negative, with a rest")
            << "-2150000;-4712345;-2140000;-4700000/x;y"
            << QList<double>{-21.5, -47.12345, -21.4, -47.0} << "x;y";
        QTest::newRow("empty answer") << "" << none << "";
        // The rest after '/' is kept even when the part before it is empty.
        QTest::newRow("empty first part") << "/reste" << none << "reste";
        QTest::newRow("not numbers") << "a;b;c;d/" << none << "";
        // Three values are not enough: all four fall back to the no-bounds values.
        QTest::newRow("three values") << "1;2;3/" << none << "";
    }
    void bounds() {
        QFETCH(QString, answer);
        QFETCH(QList<double>, values);
        QFETCH(QString, rest);
        const TBounds b = ParseBounds(answer);
        QCOMPARE(QList<double>({b.lat1, b.lon1, b.lat2, b.lon2}), values);
        QCOMPARE(b.rest, rest);
    }

    void zoom_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("zoom");
        QTest::newRow("plain") << "12" << 12;
        // Blanks and a line feed around the number are ignored.
        QTest::newRow("blanks") << " 7 \n" << 7;
        QTest::newRow("empty") << "" << -1;
        // An empty answer or one that is not a number gives nullopt, shown here as -1 through
        // value_or.
        QTest::newRow("not a number") << "douze" << -1;
    }
    void zoom() {
        QFETCH(QString, answer);
        QFETCH(int, zoom);
        QCOMPARE(ParseZoom(answer).value_or(-1), zoom);
    }

    void routePlan() {
        TMapCounters c;
        const QStringList plan =
            RoutePlan(Route({{45.7485, 4.8467}, {45.5, 5.2}, {45.1885, 5.7245}}), c);
        // Order of the plan: clear and new, one insert per point in polygon order, the draw in
        // colour 0 with width 8, start marker on the first point, arrival on the last, then the
        // fit to the route's rectangle.
        const QStringList expected = {"ClearITITour(\"0\")",
                                      "NewITITour(\"0\")",
                                      "InsertPointIntoITITour(\"0\",45.748500,4.846700)",
                                      "InsertPointIntoITITour(\"0\",45.500000,5.200000)",
                                      "InsertPointIntoITITour(\"0\",45.188500,5.724500)",
                                      "DrawITITour(\"0\",\"#008000\",8)",
                                      "PutITIStart(45.748500,4.846700,\"DEPART\")",
                                      "PutITIArrival(45.188500,5.724500,\"ARRIVEE\")",
                                      "CenterBounds(45.188500,4.846700,45.748500,5.724500)"};
        QCOMPARE(plan, expected);
        QCOMPARE(c.Itis(), 1);
    }

    void emptyPolygonStillFitsTheView() {
        TMapCounters c;
        const QStringList plan = RoutePlan(Route({}), c);
        // With no points there are no inserts and no start or arrival markers. The draw and the
        // fit to the rectangle still happen.
        QCOMPARE(plan, (QStringList{"ClearITITour(\"0\")", "NewITITour(\"0\")",
                                    "DrawITITour(\"0\",\"#008000\",8)",
                                    "CenterBounds(45.188500,4.846700,45.748500,5.724500)"}));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// lives in this .cpp file.
QTEST_GUILESS_MAIN(TstMapCalls)
#include "tst_map_calls.moc"
