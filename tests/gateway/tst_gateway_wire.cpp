// The map web service and the hosted gateway on the wire, against a peer
// that shares nothing with our gSOAP contracts: the requests the typed
// calls send are read back with an XML reader, and the answers are texts
// written by hand in the manner of the .NET services (gateway_fixtures.h).
//
// Requests: SOAP 1.2 envelope, action in the Content-Type, operation and
// parameters in their namespace and order, the fixed vehicle, the gateway
// session. Answers: routes with or without a polygon, geocoding, the
// gateway's list and error code, faults, broken transports, time-outs.
// Security: the session never goes in clear to another machine unless the
// deployment allows it, and no notice or error text ever holds the password.

#include "foreign_peer.h"
#include "gateway/gateway_fixtures.h"
#include "gateway_calls.h"
#include "gateway_settings.h"
#include "silent_server.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

using namespace tarv::gw;

namespace {

// ReadRequest compares the envelope and its Body with this namespace, so a request in any other
// envelope namespace leaves the operation unfound and fails the test.
const QString kSoap12Ns = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kTempuri = QStringLiteral("http://tempuri.org/");
// Settings() puts this into every call's session, and cleanupTestCase looks for it in every notice
// and error text the suite gathered.
const QString kPassword = QStringLiteral("Kq7-mot2passe-Zx");
// The map calls must post to this path and the reverse-geocode call to kGatewayPath; both
// endpoints share the peer's host, so the path is what tells them apart.
const QByteArray kMapPath = "/Carto/WS_GetMap.asmx";
const QByteArray kGatewayPath = "/VorpelOnline/WS_VorpelOnline.asmx";

// ---- The requests, read as any XML ---------------------------------------

struct XNode {
    // ns and name come from the reader with prefixes resolved; text joins all character chunks
    // found directly inside this element, whitespace between children included.
    QString ns, name, text;
    // Each node owns its children; the whole tree is owned by the root returned from ParseXml.
    std::vector<std::unique_ptr<XNode>> children;

    // Matches on local name only and returns the first match in document order, or nullptr. The
    // tests dereference the result only after childNames() has been compared, so a missing child
    // has already failed the test.
    const XNode* child(const QString& local) const {
        for (const auto& c : children)
            if (c->name == local)
                return c.get();
        return nullptr;
    }
    // Local names in document order, so comparing with an expected list checks presence, order and
    // duplicates at once.
    QStringList childNames() const {
        QStringList out;
        for (const auto& c : children)
            out << c->name;
        return out;
    }
    // Every element below this one outside `ns`, as {namespace}name.
    QStringList foreignElements(const QString& ns_) const {
        // Recursive: a child outside `ns_` is listed, and its own descendants are searched as
        // well. For example, an element Foo in no namespace under the operation gives "{}Foo".
        QStringList out;
        for (const auto& c : children) {
            if (c->ns != ns_)
                out << u'{' + c->ns + u'}' + c->name;
            out << c->foreignElements(ns_);
        }
        return out;
    }
    // Pre-order list that starts with this node's own name, so the envelope's root is included
    // when HasAnswerOnlyName scans it.
    QStringList allNames() const {
        QStringList out{name};
        for (const auto& c : children)
            out << c->allNames();
        return out;
    }
};

// Builds the tree with a stack of raw pointers to the open elements. Each new node is moved into
// its parent before its pointer is pushed; moving a unique_ptr does not move the node, so the
// pointers on the stack stay valid.
std::unique_ptr<XNode> ParseXml(const QByteArray& bytes) {
    QXmlStreamReader r(bytes);
    std::unique_ptr<XNode> root;
    std::vector<XNode*> stack;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto n = std::make_unique<XNode>();
            n->ns = r.namespaceUri().toString();
            n->name = r.name().toString();
            XNode* raw = n.get();
            // The first start element becomes the root; every later one hangs under the innermost
            // open element.
            if (stack.empty())
                root = std::move(n);
            else
                stack.back()->children.push_back(std::move(n));
            stack.push_back(raw);
        } else if (r.isCharacters() && !stack.empty()) {
            stack.back()->text += r.text();
        } else if (r.isEndElement()) {
            // On malformed input the reader reports an error and atEnd() turns true, so the loop
            // ends without popping past the stack.
            stack.pop_back();
        }
    }
    // Any parse error gives nullptr, so READ_REQUEST then fails on the missing operation instead
    // of reading a partial tree.
    return r.hasError() ? nullptr : std::move(root);
}

// A request of `operation` as the .NET service expects it: posted to the
// endpoint's own path, SOAP 1.2, the action in the Content-Type (and in a
// SOAPAction header only if it agrees), one operation element in the
// service's namespace. Returns that element's tree (the envelope's root),
// and the operation element through *op; fails the test otherwise.
std::unique_ptr<XNode> ReadRequest(const ForeignPeer::Request& request, const QByteArray& path,
                                   const QString& operation, const XNode** op) {
    *op = nullptr;
    // QCOMPARE and QVERIFY2 return from the function they are in, which must return void; the
    // lambda gives them one. A failure recorded here is seen afterwards by
    // QTest::currentTestFailed in READ_REQUEST.
    [&] {
        QCOMPARE(request.path, path);
        // application/soap+xml is the SOAP 1.2 media type; the charset check lowercases first, so
        // "UTF-8" passes too.
        QVERIFY2(request.contentType.startsWith("application/soap+xml"), request.contentType);
        QVERIFY2(request.contentType.toLower().contains("charset=utf-8"), request.contentType);
        const QString action = kTempuri + operation;
        QVERIFY2(request.contentType.contains("action=\"" + action.toUtf8() + '"'),
                 request.contentType);
        // The SOAPAction header is optional; when sent, it must equal the action in the
        // Content-Type exactly.
        if (!request.soapAction.isEmpty())
            QCOMPARE(QString::fromUtf8(request.soapAction), action);
    }();
    auto root = ParseXml(request.body);
    if (!root)
        return nullptr;
    // The tree is still returned with *op left null, so the macro fails with its own message
    // rather than crashing.
    if (root->ns != kSoap12Ns || root->name != QLatin1String("Envelope"))
        return root;
    const XNode* body = root->child(QStringLiteral("Body"));
    // Only the Body is inspected: it must hold exactly one element, so two operations, or any
    // extra element beside the operation, leave *op null.
    if (!body || body->ns != kSoap12Ns || body->children.size() != 1)
        return root;
    const XNode* o = body->children.front().get();
    // The name alone is not enough: an operation element in another namespace also leaves *op
    // null.
    if (o->ns == kTempuri && o->name == operation)
        *op = o;
    return root;
}

// Declares `op` and `var` in the calling test, returns from it when ReadRequest already recorded a
// failure, and then requires the operation element. It can only be used in void test functions.
#define READ_REQUEST(var, op, request, path, operation)                                            \
    const XNode* op = nullptr;                                                                     \
    const auto var = ReadRequest(request, path, operation, &op);                                   \
    if (QTest::currentTestFailed())                                                                \
        return;                                                                                    \
    QVERIFY2(op, "no SOAP 1.2 envelope holding the operation alone")

// Names that only answers hold; a request carrying one would be a record of
// the wrong direction written by the serialiser.
bool HasAnswerOnlyName(const XNode& n) {
    // Scans every name in the tree, the envelope's included; the listed names are the ones the
    // reverse-geocode answer fixtures use.
    for (const QString& name : n.allNames())
        if (name.endsWith(QLatin1String("Response")) || name.endsWith(QLatin1String("Result")) ||
            name == QLatin1String("adressesgeocoded") ||
            name == QLatin1String("ZKN_AddressReverseGeocoded") ||
            name == QLatin1String("address") || name == QLatin1String("score"))
            return true;
    return false;
}

// ---- The calls under test ---------------------------------------------------

enum class Call { Route, Polygon, Geocode, Reverse };

// Paris, Dijon and Lyon as latitude, longitude. The route requests must carry these exact doubles,
// while routeAnswer expects the points read back from the answer, which are not all the same.
const std::vector<TGeoPoint> kSteps{{48.8566, 2.3522}, {47.322, 5.0415}, {45.764, 4.8357}};

// ForeignPeer chooses its answer by this name, and failure_data uses it to label rows; the final
// return is reached only by a value outside the enum.
QByteArray OperationOf(Call c) {
    switch (c) {
    case Call::Route:
        return "calculateExtendedRoute";
    case Call::Polygon:
        return "GetRouteInfoPolygon";
    case Call::Geocode:
        return "GeocodeEx";
    case Call::Reverse:
        return "ZKNReverseGeocode";
    }
    return {};
}

// Results are discarded: callers only look at the request sent or at the error thrown.
void Invoke(Call c, const TGatewaySettings& s) {
    switch (c) {
    case Call::Route:
        CalculateRoute(s, kSteps, RouteProfile(true, true));
        break;
    case Call::Polygon:
        RoutePolygon(s, kSteps);
        break;
    case Call::Geocode:
        GeocodeText(s, QStringLiteral("Lyon"));
        break;
    case Call::Reverse:
        ReverseGeocode(s, 45.764, 4.8357);
        break;
    }
}

// An absolute tolerance in degrees, wide enough to absorb rounding when the engine's integers are
// divided by 100 000.
bool Near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

} // namespace

// One ForeignPeer serves the whole suite; init() empties its request log and the notice list
// before each test function, so every check sees only its own traffic.
class Tst_GatewayWire : public QObject {
    Q_OBJECT

    std::unique_ptr<ForeignPeer> m_peer;
    // Guards m_notices and the handler's appends to m_seen; TakeNotices takes the same lock.
    QMutex m_lock;
    QStringList m_notices;
    // Every notice and error text of the suite, checked for the password.
    QStringList m_seen;

    // A fresh copy for each call: both endpoints on the peer's host with different paths and 5000
    // ms time-outs. Tests change fields on their own copy.
    TGatewaySettings Settings() const {
        TGatewaySettings s;
        s.mapUrl = m_peer->host() + QString::fromLatin1(kMapPath);
        s.gatewayUrl = m_peer->host() + QString::fromLatin1(kGatewayPath);
        s.account = QStringLiteral("TRANSPORTS-DURAND");
        s.code = QStringLiteral("C-0421");
        s.password = kPassword;
        s.routeTimeoutMs = 5000;
        s.gatewayTimeoutMs = 5000;
        return s;
    }

    // Returns the notices gathered so far and leaves an empty list behind, in one step under the
    // lock.
    QStringList TakeNotices() {
        QMutexLocker guard(&m_lock);
        return std::exchange(m_notices, {});
    }

    // The error text of a call that must fail with EGatewayError.
    template <class F> std::optional<QString> ErrorOf(F&& f) {
        // Only EGatewayError is caught; any other exception escapes to QtTest. A call that returns
        // normally gives nullopt, which QVERIFY(error) then reports.
        try {
            f();
        } catch (const EGatewayError& e) {
            m_seen << e.message();
            return e.message();
        }
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        m_peer = std::make_unique<ForeignPeer>();
        // Every notice goes both to the per-test list and to m_seen for the password scan at the
        // end.
        SetGatewayNoticeHandler([this](const QString& text) {
            QMutexLocker guard(&m_lock);
            m_notices << text;
            m_seen << text;
        });
    }

    void init() {
        m_peer->clearRequests();
        // Drops notices left by the previous test function.
        TakeNotices();
    }

    void cleanupTestCase() {
        // Removed first, so no later notice reaches this object during teardown.
        SetGatewayNoticeHandler(nullptr);
        // The check below must have had something to look at.
        QVERIFY(m_seen.size() >= 10);
        for (const QString& text : std::as_const(m_seen))
            QVERIFY2(!text.contains(kPassword), qPrintable(text));
        // The peer goes last, once nothing can call it any more.
        m_peer.reset();
    }

    // ---- Requests -----------------------------------------------------------

    void routeRequest_data() {
        // polygonOnly rows ignore truck and fast; profile is the expected text, for example truck
        // and fast give "truckfast", and car and slow give "carslow".
        QTest::addColumn<bool>("polygonOnly");
        QTest::addColumn<bool>("truck");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QString>("profile");
        QTest::newRow("calculateExtendedRoute, truck") << false << true << true << "truckfast";
        QTest::newRow("calculateExtendedRoute, car") << false << false << false << "carslow";
        QTest::newRow("GetRouteInfoPolygon") << true << false << false << "";
    }
    void routeRequest() {
        QFETCH(bool, polygonOnly);
        QFETCH(bool, truck);
        QFETCH(bool, fast);
        QFETCH(QString, profile);
        const QString operation = polygonOnly ? QStringLiteral("GetRouteInfoPolygon")
                                              : QStringLiteral("calculateExtendedRoute");
        // A full route as the answer, so the call completes and the request is the only thing
        // under test.
        m_peer->setAnswer(operation.toUtf8(), ForeignPeer::Xml12(gwfixtures::RouteAnswer(
                                                  operation.toUtf8(), gwfixtures::FullRoute())));
        if (polygonOnly)
            RoutePolygon(Settings(), kSteps);
        else
            CalculateRoute(Settings(), kSteps, RouteProfile(truck, fast));

        // Exactly one request: the call neither retries nor sends a second operation.
        QCOMPARE(m_peer->requests().size(), 1);
        READ_REQUEST(root, op, m_peer->requests().front(), kMapPath, operation);
        QVERIFY(!HasAnswerOnlyName(*root));
        // Everything of the call in the service's own namespace, nothing more
        // than the operation's parameters, in their order.
        QCOMPARE(op->foreignElements(kTempuri), QStringList());
        // GetRouteInfoPolygon takes only the steps; calculateExtendedRoute adds the profile and
        // the vehicle's five measures, in this order.
        const QStringList expected = polygonOnly
                                         ? QStringList{"steps"}
                                         : QStringList{"steps", "profile", "weight",  "height",
                                                       "width", "length",  "axleload"};
        QCOMPARE(op->childNames(), expected);

        const XNode* steps = op->child(QStringLiteral("steps"));
        // One XPoint per step, in order, in plain degrees rather than the engine's scale. The
        // exact comparisons require the doubles to survive serialisation unchanged.
        QCOMPARE(steps->children.size(), kSteps.size());
        for (size_t i = 0; i < kSteps.size(); ++i) {
            const XNode& p = *steps->children[i];
            QCOMPARE(p.name, QStringLiteral("XPoint"));
            QCOMPARE(p.childNames(), (QStringList{"dLati", "dLongi"}));
            QCOMPARE(p.child(QStringLiteral("dLati"))->text.toDouble(), kSteps[i].lat);
            QCOMPARE(p.child(QStringLiteral("dLongi"))->text.toDouble(), kSteps[i].lon);
        }
        if (polygonOnly)
            return;
        QCOMPARE(op->child(QStringLiteral("profile"))->text, profile);
        // The vehicle the client always states: 44 t, 2.5 m, 2.2 m, 12 m.
        const std::pair<const char*, int> vehicle[] = {{"weight", 44000},
                                                       {"height", 2500},
                                                       {"width", 2200},
                                                       {"length", 12000},
                                                       {"axleload", 0}};
        // trimmed() allows whitespace around the number; axleload is stated as 0.
        for (const auto& [name, value] : vehicle)
            QCOMPARE(op->child(QString::fromLatin1(name))->text.trimmed(), QString::number(value));
    }

    void geocodeRequest() {
        // The answer's content does not matter here; it only lets the call complete.
        m_peer->setAnswer("GeocodeEx", ForeignPeer::Xml12(gwfixtures::kGeocodeFound));
        // Outside text that looks like markup stays text.
        const QString text = QStringLiteral("  12 rue d'Alsace & Lorraine <Est></Street>  ");
        // Only Street carries the text; the other address fields are sent empty.
        GeocodeText(Settings(), text);

        QCOMPARE(m_peer->requests().size(), 1);
        READ_REQUEST(root, op, m_peer->requests().front(), kMapPath, "GeocodeEx");
        QVERIFY(!HasAnswerOnlyName(*root));
        QCOMPARE(op->foreignElements(kTempuri), QStringList());
        // Eight parameters in this order. Timeout carries the route time-out of the settings.
        QCOMPARE(op->childNames(),
                 (QStringList{"Country", "State", "PostCode", "City", "CityDistrict", "Street",
                              "HouseNumber", "Timeout"}));
        for (const auto& c : op->children) {
            // No child elements: the markup-like parts of the text must reach the service as
            // escaped characters, not as elements.
            QVERIFY2(c->children.empty(), qPrintable(c->name));
            // The outer spaces are removed, while & and < come back literally because the reader
            // unescapes them.
            if (c->name == QLatin1String("Street"))
                QCOMPARE(c->text, text.trimmed());
            else if (c->name == QLatin1String("Timeout"))
                QCOMPARE(c->text.toInt(), Settings().routeTimeoutMs);
            else
                QVERIFY2(c->text.isEmpty(), qPrintable(c->name + u'=' + c->text));
        }
    }

    void reverseGeocodeRequest_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("with a code") << "C-0421";
        // An empty code is still stated: the element is there, empty.
        QTest::newRow("empty code") << "";
    }
    void reverseGeocodeRequest() {
        QFETCH(QString, code);
        // An empty error, code 0 and an empty address list; the answer only has to let the call
        // end.
        m_peer->setAnswer("ZKNReverseGeocode",
                          ForeignPeer::Xml12(gwfixtures::ZknAnswer("", 0, "")));
        TGatewaySettings s = Settings();
        s.code = code;
        // A negative longitude, so the sign must survive serialisation.
        ReverseGeocode(s, 45.764, -0.5678);

        QCOMPARE(m_peer->requests().size(), 1);
        READ_REQUEST(root, op, m_peer->requests().front(), kGatewayPath, "ZKNReverseGeocode");
        QVERIFY(!HasAnswerOnlyName(*root));
        QCOMPARE(op->foreignElements(kTempuri), QStringList());
        // All parameters sit inside one wrapper element, in the order session, coordinates, param.
        QCOMPARE(op->childNames(), QStringList{"request"});
        const XNode* request = op->child(QStringLiteral("request"));
        QCOMPARE(request->childNames(), (QStringList{"session", "coordinates", "param"}));

        const XNode* session = request->child(QStringLiteral("session"));
        QCOMPARE(session->childNames(), (QStringList{"sAccount", "sCode", "sPassword"}));
        QCOMPARE(session->child(QStringLiteral("sAccount"))->text, s.account);
        QCOMPARE(session->child(QStringLiteral("sCode"))->text, code);
        // The session password travels in the body, which is why the endpoint rules in
        // refusedEndpoint and plainHttpAllowed matter.
        QCOMPARE(session->child(QStringLiteral("sPassword"))->text, kPassword);

        const XNode* coordinates = request->child(QStringLiteral("coordinates"));
        QCOMPARE(coordinates->childNames(), (QStringList{"dLatitude", "dLongitude"}));
        QCOMPARE(coordinates->child(QStringLiteral("dLatitude"))->text.toDouble(), 45.764);
        QCOMPARE(coordinates->child(QStringLiteral("dLongitude"))->text.toDouble(), -0.5678);

        const XNode* param = request->child(QStringLiteral("param"));
        QCOMPARE(param->childNames(), (QStringList{"iTimeOut", "iNbMaxResponses"}));
        // 10000 while Settings() gives a 5000 ms gateway time-out: the value sent does not follow
        // that setting.
        QCOMPARE(param->child(QStringLiteral("iTimeOut"))->text.trimmed(), QStringLiteral("10000"));
        QCOMPARE(param->child(QStringLiteral("iNbMaxResponses"))->text.trimmed(),
                 QStringLiteral("1"));
    }

    // ---- Answers ------------------------------------------------------------

    void routeAnswer_data() {
        // Each row gives the answer's route part and what the call must make of it.
        QTest::addColumn<bool>("polygonOnly");
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<int>("points"); // 3: Paris, Dijon, Lyon; 2: Paris, Lyon
        QTest::addColumn<bool>("rectangle");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("time");
        // Polygon points 235220, 4885660 in the engine's scale become longitude 2.3522 and
        // latitude 48.8566 after division by 100 000.
        QTest::newRow("full route")
            << false << gwfixtures::FullRoute() << 3 << true << 465123 << 16820;
        QTest::newRow("full polygon")
            << true << gwfixtures::FullRoute() << 3 << true << 465123 << 16820;
        // Without a polygon the route still carries its info and rectangle: no points, but
        // distance, time and bounds.
        QTest::newRow("no polygon")
            << false << gwfixtures::RouteWithoutPolygon() << 0 << true << 465123 << 16820;
        // The middle point's y of -9100000 gives latitude -91 and is dropped, leaving Paris and
        // Lyon. That fixture has no info and no rectangle, so those come back as zero and false.
        QTest::newRow("point off Earth dropped")
            << true << QByteArray(gwfixtures::kRoutePolygonOffEarth) << 2 << false << 0 << 0;
        // An empty Result element: every field keeps its default.
        QTest::newRow("empty route") << false << QByteArray() << 0 << false << 0 << 0;
    }
    void routeAnswer() {
        QFETCH(bool, polygonOnly);
        QFETCH(QByteArray, route);
        QFETCH(int, points);
        QFETCH(bool, rectangle);
        QFETCH(int, distance);
        QFETCH(int, time);
        // Selects both the call and the response element the answer is wrapped in.
        const QByteArray operation = polygonOnly ? "GetRouteInfoPolygon" : "calculateExtendedRoute";
        m_peer->setAnswer(operation, ForeignPeer::Xml12(gwfixtures::RouteAnswer(operation, route)));
        const TRoute r = polygonOnly ? RoutePolygon(Settings(), kSteps)
                                     : CalculateRoute(Settings(), kSteps, RouteProfile(true, true));

        // Dijon's latitude here is 4732200.5 / 100 000 = 47.322005, taken from the answer's
        // polygon, not the 47.322 of kSteps.
        const TGeoPoint paris{48.8566, 2.3522}, dijon{47.322005, 5.0415}, lyon{45.764, 4.8357};
        const std::vector<TGeoPoint> expected = points == 3   ? std::vector{paris, dijon, lyon}
                                                : points == 2 ? std::vector{paris, lyon}
                                                              : std::vector<TGeoPoint>{};
        QCOMPARE(r.polygon.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(Near(r.polygon[i].lat, expected[i].lat) &&
                         Near(r.polygon[i].lon, expected[i].lon),
                     qPrintable(QStringLiteral("%1: %2,%3")
                                    .arg(i)
                                    .arg(r.polygon[i].lat, 0, 'f', 7)
                                    .arg(r.polygon[i].lon, 0, 'f', 7)));
        // The rectangle's corners come from the answer: left-bottom x 235220, y 4576400 gives
        // latitude 45.764, longitude 2.3522.
        QCOMPARE(r.hasRectangle, rectangle);
        if (rectangle) {
            QVERIFY(Near(r.leftBottom.lat, 45.764) && Near(r.leftBottom.lon, 2.3522));
            QVERIFY(Near(r.rightTop.lat, 48.8566) && Near(r.rightTop.lon, 5.0415));
        }
        // The distance and time of the answer's info come back unchanged: 465123 and 16820 for the
        // full fixtures.
        QCOMPARE(r.distanceM, distance);
        QCOMPARE(r.timeS, time);
    }

    void geocodeAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("found");
        QTest::newRow("found") << QByteArray(gwfixtures::kGeocodeFound) << true;
        // Every field empty and x, y and quality at 0: the call must report no result.
        QTest::newRow("nothing found") << QByteArray(gwfixtures::kGeocodeNothing) << false;
    }
    void geocodeAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, found);
        m_peer->setAnswer("GeocodeEx", ForeignPeer::Xml12(answer));
        const auto a = GeocodeText(Settings(), QStringLiteral("rue de la République, Lyon"));
        QCOMPARE(a.has_value(), found);
        if (!found)
            return;
        QCOMPARE(a->country, QStringLiteral("F"));
        QCOMPARE(a->zipcode, QStringLiteral("69002"));
        QCOMPARE(a->city, QStringLiteral("Lyon"));
        QCOMPARE(a->street, QStringLiteral("Rue de la République"));
        // x 483570 and y 4576400 give longitude 4.8357 and latitude 45.764.
        QVERIFY(Near(a->position.lat, 45.764) && Near(a->position.lon, 4.8357));
        QCOMPARE(a->quality, 95);
    }

    void reverseGeocodeAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        // An empty city means the call must return no address; an empty notice means no notice at
        // all.
        QTest::addColumn<QString>("city"); // empty: no address
        QTest::addColumn<QString>("notice");
        const QByteArray two =
            QByteArray(gwfixtures::kZknAddressLyon) + gwfixtures::kZknAddressVilleurbanne;
        // A null error makes ZknAnswer write a nil sError; of the two addresses, only the first,
        // Lyon, must come back.
        QTest::newRow("first of two") << gwfixtures::ZknAnswer(QByteArray(), 0, two) << "Lyon"
                                      << "";
        // "" converts to an empty but not null QByteArray, so the list element is written with
        // nothing inside it.
        QTest::newRow("empty list") << gwfixtures::ZknAnswer("", 0, "") << ""
                                    << "";
        // A null QByteArray makes ZknAnswer leave out the list element altogether.
        QTest::newRow("no list") << gwfixtures::ZknAnswer("", 0, QByteArray()) << ""
                                 << "";
        // Addresses beside an error code are not to be trusted.
        QTest::newRow("error code") << gwfixtures::ZknAnswer("Crédit épuisé", 12, two) << ""
                                    << "code 12 (Crédit épuisé)";
    }
    void reverseGeocodeAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, city);
        QFETCH(QString, notice);
        m_peer->setAnswer("ZKNReverseGeocode", ForeignPeer::Xml12(answer));
        const auto a = ReverseGeocode(Settings(), 45.764, 4.8357);
        // An address is expected exactly in the rows that name a city.
        QCOMPARE(a.has_value(), !city.isEmpty());
        if (a) {
            // Fields of the Lyon fixture, the first address of the two.
            const TZknAddress expected{"12",
                                       "Rue de la République",
                                       "2e Arrondissement",
                                       "Lyon",
                                       "69002",
                                       "Auvergne-Rhône-Alpes",
                                       "France"};
            QCOMPARE(a->houseNumber, expected.houseNumber);
            QCOMPARE(a->street, expected.street);
            QCOMPARE(a->cityDistrict, expected.cityDistrict);
            QCOMPARE(a->city, expected.city);
            QCOMPARE(a->postCode, expected.postCode);
            QCOMPARE(a->state, expected.state);
            QCOMPARE(a->country, expected.country);
        }
        // The notices this one call produced, compared row by row.
        const QStringList notices = TakeNotices();
        if (notice.isEmpty()) {
            QCOMPARE(notices, QStringList());
        } else {
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices.front().contains(notice), qPrintable(notices.front()));
        }
    }

    // Faults and broken transports, on every call.
    void failure_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Three rows for each of the four calls, twelve in all.
        for (const Call c : {Call::Route, Call::Polygon, Call::Geocode, Call::Reverse}) {
            const QByteArray op = OperationOf(c);
            // Fault12 gives the status and body a SOAP 1.2 fault is sent with; the row copies
            // both.
            const ForeignPeer::Answer fault =
                ForeignPeer::Fault12("Le calcul a échoué : aucune route entre ces points");
            QTest::addRow("%s: SOAP 1.2 fault", op.constData())
                << int(c) << fault.status << fault.body
                << "Le calcul a échoué : aucune route entre ces points";
            QTest::addRow("%s: HTTP 500 without body", op.constData())
                << int(c) << 500 << QByteArray() << "HTTP 500";
            // Status 0 with no body is the row named for a closed connection; the expected text is
            // the client's wording for it.
            QTest::addRow("%s: connection closed", op.constData())
                << int(c) << 0 << QByteArray() << "connexion interrompue";
        }
    }
    void failure() {
        QFETCH(int, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // Starts from an XML answer and overwrites its status and body with the row's, keeping the
        // rest of what Xml12 sets.
        ForeignPeer::Answer answer = ForeignPeer::Xml12({});
        answer.status = status;
        answer.body = body;
        m_peer->setAnswer(OperationOf(Call(call)), answer);
        const auto error = ErrorOf([&] { Invoke(Call(call), Settings()); });
        QVERIFY(error);
        QCOMPARE(m_peer->requests().size(), 1);
        // The message names the service: the reverse-geocode call goes to the gateway, the other
        // three to the map service.
        const QString service = Call(call) == Call::Reverse
                                    ? QStringLiteral("Passerelle : ")
                                    : QStringLiteral("Service de cartographie : ");
        QVERIFY2(error->startsWith(service), qPrintable(*error));
        // The prefix must be followed by something more than itself.
        QVERIFY2(error->size() > service.size(), qPrintable(*error));
        QVERIFY2(error->contains(text), qPrintable(*error));
    }

    // The export's form: no call outside the world's bounds, none on failure.
    void geocodeInverse_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<bool>("called");
        // -91 is refused while -90.5 in the last row is called, and -181 is refused while -180.5
        // is called.
        QTest::newRow("latitude -91") << -91.0 << 4.8357 << false;
        QTest::newRow("longitude -181") << 45.764 << -181.0 << false;
        QTest::newRow("far below") << -1000.0 << -1000.0 << false;
        // A NaN latitude is refused as well.
        QTest::newRow("not a number") << std::nan("") << 4.8357 << false;
        QTest::newRow("just inside") << -90.5 << -180.5 << true;
    }
    void geocodeInverse() {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(bool, called);
        m_peer->setAnswer("ZKNReverseGeocode",
                          ForeignPeer::Xml12(gwfixtures::ZknAnswer(
                              "", 0, QByteArray(gwfixtures::kZknAddressLyon))));
        // Returns an optional instead of throwing; none of these rows may produce a notice.
        const auto a = GeocodeInverse(Settings(), lat, lon);
        QCOMPARE(m_peer->requests().size(), called ? 1 : 0);
        QCOMPARE(a.has_value(), called);
        QCOMPARE(TakeNotices(), QStringList());
    }

    void geocodeInverseFailure() {
        // A fault becomes no result and exactly one notice quoting the fault's text.
        m_peer->setAnswer("ZKNReverseGeocode", ForeignPeer::Fault12("Session expirée"));
        QVERIFY(!GeocodeInverse(Settings(), 45.764, 4.8357));
        const QStringList notices = TakeNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.front().contains(QStringLiteral("Session expirée")),
                 qPrintable(notices.front()));
    }

    // ---- Security -------------------------------------------------------------

    void refusedEndpoint_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        // The peer's port, so that rows aiming at this machine would show up in the peer's request
        // log if a call went out.
        const QString port = QString::number(QUrl(m_peer->host()).port());
        QTest::newRow("plain HTTP to another machine")
            << "http://192.0.2.1/VorpelOnline/WS_VorpelOnline.asmx"
            << "HTTPS";
        QTest::newRow("password in the address")
            << "http://compte:" + kPassword + "@192.0.2.1/ws.asmx"
            << "HTTPS";
        // Linux connects 0.0.0.0 to this machine's loopback, so this address
        // reaches the peer: a call that went out would be seen there.
        QTest::newRow("any address, this machine's port")
            << "http://0.0.0.0:" + port + QString::fromLatin1(kGatewayPath) << "HTTPS";
        // Refused, whatever its text says; the password is never shown.
        QTest::newRow("password in a malformed address")
            << "http://compte:" + kPassword + "@192.0.2.1:99999/ws.asmx"
            << "non valide";
        // An empty address is reported as not configured.
        QTest::newRow("not configured") << ""
                                        << "non configurée";
        QTest::newRow("not HTTP") << "ftp://127.0.0.1:" + port + "/ws.asmx"
                                  << "non valide";
        QTest::newRow("no host") << "http:///ws.asmx"
                                 << "non valide";
    }
    void refusedEndpoint() {
        QFETCH(QString, url);
        QFETCH(QString, text);
        TGatewaySettings s = Settings();
        s.gatewayUrl = url;
        // Short, so a row that did try to connect would still end quickly.
        s.gatewayTimeoutMs = 300;
        const auto error = ErrorOf([&] { ReverseGeocode(s, 45.764, 4.8357); });
        QVERIFY(error);
        QVERIFY2(error->contains(text), qPrintable(*error));
        // No request reached the peer: the address is refused before any connection is made.
        QCOMPARE(m_peer->requests().size(), 0);
        QCOMPARE(TakeNotices(), QStringList());
        // The export's form turns the refusal into none, told to the trace.
        QVERIFY(!GeocodeInverse(s, 45.764, 4.8357));
        QCOMPARE(m_peer->requests().size(), 0);
        QCOMPARE(TakeNotices().size(), 1);
    }

    // AllowPlainHttp=1: the session goes to another address in clear, and
    // an administrator is told once. 0.0.0.0 counts as another machine, yet
    // reaches the peer, which shows the call really went out.
    void plainHttpAllowed() {
        // With plain HTTP allowed the call completes and returns the Lyon address.
        m_peer->setAnswer("ZKNReverseGeocode",
                          ForeignPeer::Xml12(gwfixtures::ZknAnswer(
                              "", 0, QByteArray(gwfixtures::kZknAddressLyon))));
        TGatewaySettings s = Settings();
        s.allowPlainHttp = true;
        s.gatewayUrl = QStringLiteral("http://0.0.0.0:%1").arg(QUrl(m_peer->host()).port()) +
                       QString::fromLatin1(kGatewayPath);
        // Two calls but one notice in the end: the second call adds no warning.
        for (int i = 0; i < 2; ++i) {
            const auto a = ReverseGeocode(s, 45.764, 4.8357);
            QVERIFY(a);
            QCOMPARE(a->city, QStringLiteral("Lyon"));
        }
        // Both calls reached the peer.
        QCOMPARE(m_peer->requests().size(), 2);
        const QStringList notices = TakeNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.front().contains(QStringLiteral("sans chiffrement")) &&
                     notices.front().contains(QStringLiteral("0.0.0.0")),
                 qPrintable(notices.front()));
    }

    // ---- Time-out ---------------------------------------------------------------

    void silentServer_data() {
        // Selects which of the two endpoints is sent to the silent server.
        QTest::addColumn<int>("call");
        QTest::newRow("map service") << int(Call::Route);
        QTest::newRow("gateway") << int(Call::Reverse);
    }
    void silentServer() {
        QFETCH(int, call);
        // For this test both endpoints point at silent's host instead of the peer.
        SilentServer silent;
        TGatewaySettings s = Settings();
        s.mapUrl = silent.host() + QString::fromLatin1(kMapPath);
        s.gatewayUrl = silent.host() + QString::fromLatin1(kGatewayPath);
        // 500 ms time-outs; the elapsed-time check allows 3000 ms, six times that.
        s.routeTimeoutMs = 500;
        s.gatewayTimeoutMs = 500;
        QElapsedTimer clock;
        clock.start();
        const auto error = ErrorOf([&] { Invoke(Call(call), s); });
        QVERIFY(error);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The error must name the time-out rather than some other failure.
        QVERIFY2(error->contains(QStringLiteral("délai")), qPrintable(*error));
    }
};

// The suite runs with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(Tst_GatewayWire)
#include "tst_gateway_wire.moc"
