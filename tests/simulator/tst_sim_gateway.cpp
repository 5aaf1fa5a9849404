// The simulator's map web service and hosted gateway, through the client's
// typed calls: routes per profile, the route polygon, reverse geocoding
// with its country's short form and its refusals, free-text geocoding, the
// fault switches and a delay beyond the calls' time-out, an operation not
// served, and the backend served by the same loop between two of them.

#include "country_table.h"
#include "gateway_calls.h"
#include "sim_process.h"
#include "u_rms_services.h"

#include "gatewsWS_VorpelOnlineSoapProxy.h"
#include "mapwsWS_GetMapSoapProxy.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tarv;
using namespace tarv::gw;

namespace {

// Four fixed stops as latitude then longitude in degrees: Lyon and Grenoble bound the routes,
// Valence is the way point between them, and Marseille is the town the at-sea rows must stay more
// than 25 km from.
const TGeoPoint kLyon{45.7485, 4.8467};
const TGeoPoint kValence{44.9334, 4.8924};
const TGeoPoint kGrenoble{45.1885, 5.7245};
const TGeoPoint kMarseille{43.3442, 5.3630};

// Haversine distance in kilometres on a sphere of radius 6371 km: h is the squared half-chord
// term, and 2·asin(√h) is the central angle. Equal points give h = 0, so 0 km.
double Km(const TGeoPoint& a, const TGeoPoint& b) {
    constexpr double kRad = M_PI / 180.0;
    const double s1 = std::sin((b.lat - a.lat) * kRad / 2);
    const double s2 = std::sin((b.lon - a.lon) * kRad / 2);
    const double h = s1 * s1 + std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * s2 * s2;
    return 2 * 6371.0 * std::asin(std::sqrt(h));
}

// Inclusive box test from leftBottom to rightTop, so a point lying exactly on an edge still counts
// as inside.
bool Holds(const TRoute& r, const TGeoPoint& p) {
    return r.leftBottom.lat <= p.lat && p.lat <= r.rightTop.lat && r.leftBottom.lon <= p.lon &&
           p.lon <= r.rightTop.lon;
}

} // namespace

// The tests share one simulator process started in initTestCase, and every test uses m_settings.
// Notices from the client arrive through the handler and are emptied before each test, so every
// test sees only its own.
class TstSimGateway : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    // Filled once in initTestCase. Tests that change the password or the time-outs work on a copy,
    // so later tests still get the right ones.
    TGatewaySettings m_settings;
    // Filled by the handler set in initTestCase and emptied by init, so its size counts the
    // notices of the current test only.
    QStringList m_notices;

    // Always the same two stops, Lyon then Grenoble, so the route tests differ only by profile and
    // their distances and times can be compared.
    TRoute route(const QString& profile) {
        return CalculateRoute(m_settings, {kLyon, kGrenoble}, profile);
    }

private slots:
    void initTestCase() {
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        // The map service and the gateway have different paths on the same host, so one process
        // answers both.
        m_settings.mapUrl = m_sim->host() + QStringLiteral("/WS_GetMap.asmx");
        m_settings.gatewayUrl = m_sim->host() + QStringLiteral("/WS_VorpelOnline.asmx");
        // The simulator's own gateway credentials. Tests that expect a refusal replace only the
        // password, on a copy.
        m_settings.account = QString::fromLatin1(kSimGatewayAccount);
        m_settings.code = QString::fromLatin1(kSimGatewayCode);
        m_settings.password = QString::fromLatin1(kSimGatewayPassword);
        // Generous limits for normal calls. delayBeyondTimeOut lowers them to 500 ms on its own
        // copy.
        m_settings.routeTimeoutMs = 20000;
        m_settings.gatewayTimeoutMs = 20000;
        // The lambda captures this; cleanupTestCase removes it so it cannot outlive the test
        // object.
        SetGatewayNoticeHandler([this](const QString& text) { m_notices << text; });
    }

    void cleanupTestCase() { SetGatewayNoticeHandler(nullptr); }

    void init() { m_notices.clear(); }

    // Every switch off again. The simulator serves one request at a time,
    // so this also waits for a delayed request to be done with.
    void cleanup() {
        // Only the first 15 bytes are compared, which are the reset delay and fault state;
        // anything the answer adds after them is ignored.
        QCOMPARE(m_sim->admin(QStringLiteral("delay=0&fault=0&faultop=")).left(15),
                 QByteArray("delay=0 fault=0"));
    }

    void routeLyonGrenoble_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<double>("minKmh");
        QTest::addColumn<double>("maxKmh");
        // Lorries average well under 90 km/h, cars above them.
        QTest::newRow("truckfast") << RouteProfile(true, true) << 50.0 << 90.0;
        QTest::newRow("truckslow") << RouteProfile(true, false) << 50.0 << 90.0;
        QTest::newRow("carfast") << RouteProfile(false, true) << 70.0 << 130.0;
        QTest::newRow("carslow") << RouteProfile(false, false) << 70.0 << 130.0;
    }
    void routeLyonGrenoble() {
        QFETCH(QString, profile);
        QFETCH(double, minKmh);
        QFETCH(double, maxKmh);
        const TRoute r = route(profile);
        // Great circle about 92 km: a road route is longer, not absurdly so.
        QVERIFY2(r.distanceM > 100000 && r.distanceM < 160000,
                 qPrintable(QString::number(r.distanceM)));
        QVERIFY(r.timeS > 0);
        // Average speed in km/h. For example, 130000 m in 6000 s gives 130 / (6000 / 3600) = 78
        // km/h, inside the truck bounds of 50 to 90.
        const double kmh = r.distanceM / 1000.0 / (r.timeS / 3600.0);
        QVERIFY2(kmh >= minKmh && kmh <= maxKmh, qPrintable(QString::number(kmh)));
        // A point about every kilometre, from Lyon to Grenoble.
        QVERIFY2(r.polygon.size() > 50, qPrintable(QString::number(r.polygon.size())));
        // The polygon must begin and end within 2 km of the requested stops.
        QVERIFY(Km(r.polygon.front(), kLyon) < 2);
        QVERIFY(Km(r.polygon.back(), kGrenoble) < 2);
        // Starts at 1 because each point is compared with the one before it; a step of 5 km or
        // more would mean a gap in the line.
        for (size_t i = 1; i < r.polygon.size(); ++i)
            QVERIFY(Km(r.polygon[i - 1], r.polygon[i]) < 5);
        // The rectangle must hold both stops and every polygon point, not just the ends.
        QVERIFY(r.hasRectangle);
        QVERIFY(Holds(r, kLyon) && Holds(r, kGrenoble));
        for (const TGeoPoint& p : r.polygon)
            QVERIFY(Holds(r, p));
    }

    // Same road, so the time alone tells the profiles apart.
    void trucksTakeLongerThanCars() {
        // Four separate requests over the same stops. Times are truncated to whole seconds by the
        // int.
        const int truckFast = route(RouteProfile(true, true)).timeS;
        const int truckSlow = route(RouteProfile(true, false)).timeS;
        const int carFast = route(RouteProfile(false, true)).timeS;
        const int carSlow = route(RouteProfile(false, false)).timeS;
        QVERIFY(truckFast > carFast);
        QVERIFY(truckSlow > carSlow);
        // Within each vehicle kind, the slow profile must take longer than the fast one.
        QVERIFY(truckSlow > truckFast);
        QVERIFY(carSlow > carFast);
    }

    // Through a way point: the polygon passes it, and the route is longer
    // than the direct one.
    void routePolygonThroughWayPoint() {
        // No profile is passed here; the three points make Valence a way point.
        const TRoute r = RoutePolygon(m_settings, {kLyon, kValence, kGrenoble});
        QVERIFY(r.polygon.size() > 100);
        QVERIFY(Km(r.polygon.front(), kLyon) < 2);
        QVERIFY(Km(r.polygon.back(), kGrenoble) < 2);
        // Starts far above any distance on Earth, so the first point always replaces it.
        double nearest = 1e9;
        for (const TGeoPoint& p : r.polygon)
            nearest = std::min(nearest, Km(p, kValence));
        QVERIFY(nearest < 1);
        // Compared with the direct truckfast route, which has no way point.
        QVERIFY(r.distanceM > route(RouteProfile(true, true)).distanceM);
        QVERIFY(r.hasRectangle && Holds(r, kValence));
    }

    void routeRefused_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one step") << 1 << QStringLiteral("truckfast")
                                  << QStringLiteral("Au moins deux étapes sont nécessaires");
        QTest::newRow("too many steps")
            << 101 << QStringLiteral("truckfast") << QStringLiteral("Trop d'étapes");
        QTest::newRow("unknown profile")
            << 2 << QStringLiteral("bicycle") << QStringLiteral("Profil de route inconnu");
    }
    void routeRefused() {
        QFETCH(int, steps);
        QFETCH(QString, profile);
        QFETCH(QString, reason);
        // Each point is 0.01° of latitude (about 1.1 km) north of the one before, so the steps are
        // distinct and only their count or the profile can cause the refusal.
        std::vector<TGeoPoint> points;
        for (int i = 0; i < steps; ++i)
            points.push_back({kLyon.lat + i * 0.01, kLyon.lon});
        // The call must throw. Returning normally reaches QFAIL, and the exception's message must
        // contain the row's French reason.
        try {
            CalculateRoute(m_settings, points, profile);
            QFAIL("no error");
        } catch (const EGatewayError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void reverseGeocode_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("dial");
        QTest::newRow("near Annecy") << 45.92 << 6.15 << QStringLiteral("Annecy")
                                     << QStringLiteral("F") << QStringLiteral("33");
        QTest::newRow("near Genève") << 46.19 << 6.15 << QStringLiteral("Genève")
                                     << QStringLiteral("CH") << QStringLiteral("41");
        QTest::newRow("near Aoste") << 45.75 << 7.30 << QStringLiteral("Aoste")
                                    << QStringLiteral("I") << QStringLiteral("39");
    }
    void reverseGeocode() {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QString, dial);
        const auto a = ReverseGeocode(m_settings, lat, lon);
        QVERIFY(a);
        QCOMPARE(a->city, city);
        QCOMPARE(a->country, country);
        // The short form maps to a dialling code, for example "CH" gives "41".
        QCOMPARE(CountryDialCode(a->country), dial);
        QVERIFY(!a->street.isEmpty() && !a->postCode.isEmpty());
        const int number = a->houseNumber.toInt();
        // toInt yields 0 for text that is not a number, so a missing or non-numeric house number
        // fails the 1 to 120 range.
        QVERIFY(number >= 1 && number <= 120);
        // The export's form reads the same address, the same number again.
        const auto again = GeocodeInverse(m_settings, lat, lon);
        QVERIFY(again);
        QCOMPARE(again->city, city);
        QCOMPARE(again->houseNumber, a->houseNumber);
        // A successful lookup through both forms must raise no notice.
        QVERIFY(m_notices.isEmpty());
    }

    // At sea (Marseille, the nearest town, is farther than the service
    // looks) and with a wrong session, no address; the refusal is told,
    // with its code and never the password.
    void reverseGeocodeFindsNothing_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("notice");
        QTest::newRow("at sea") << 43.0 << 5.0 << QString::fromLatin1(kSimGatewayPassword)
                                << QString();
        QTest::newRow("wrong password")
            << 45.92 << 6.15 << QStringLiteral("mauvais-secret") << QStringLiteral("401");
        QTest::newRow("no password") << 45.92 << 6.15 << QString() << QStringLiteral("401");
    }
    void reverseGeocodeFindsNothing() {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, password);
        QFETCH(QString, notice);
        // A precondition on the rows themselves. The password rows use the Annecy point, which is
        // also well away from Marseille.
        QVERIFY(Km({lat, lon}, kMarseille) > 25);
        // A copy, so m_settings keeps the working password for later tests.
        TGatewaySettings s = m_settings;
        s.password = password;
        QVERIFY(!ReverseGeocode(s, lat, lon));
        QVERIFY(!GeocodeInverse(s, lat, lon));
        if (notice.isEmpty()) {
            QVERIFY2(m_notices.isEmpty(), qPrintable(m_notices.join(u'\n')));
        } else {
            // One notice per refused call (ReverseGeocode and GeocodeInverse). Only the first is
            // checked for the code.
            QCOMPARE(m_notices.size(), 2);
            QVERIFY2(m_notices.front().contains(notice), qPrintable(m_notices.front()));
        }
        // An empty password is skipped because every string contains the empty string.
        for (const QString& n : std::as_const(m_notices))
            QVERIFY(password.isEmpty() || !n.contains(password));
    }

    void geocodeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("country");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("address with postcode")
            << QStringLiteral("12 rue X, 74000 ANNECY") << QStringLiteral("Annecy")
            << QStringLiteral("74000") << QStringLiteral("F") << 45.8992 << 6.1294;
        QTest::newRow("town without accent or capital")
            << QStringLiteral("genève") << QStringLiteral("Genève") << QStringLiteral("1201")
            << QStringLiteral("CH") << 46.2044 << 6.1432;
        QTest::newRow("town named last")
            << QStringLiteral("AVENUE DE GENEVE - ANNECY") << QStringLiteral("Annecy")
            << QStringLiteral("74000") << QStringLiteral("F") << 45.8992 << 6.1294;
        QTest::newRow("hyphenated town")
            << QStringLiteral("saint etienne") << QStringLiteral("Saint-Étienne")
            << QStringLiteral("42000") << QStringLiteral("F") << 45.4397 << 4.3872;
    }
    void geocodeText() {
        QFETCH(QString, text);
        QFETCH(QString, city);
        QFETCH(QString, zip);
        QFETCH(QString, country);
        QFETCH(double, lat);
        QFETCH(double, lon);
        // Matching must find the city regardless of case, accents or hyphens, with full quality
        // and a position within 10 m of the expected one.
        const auto a = GeocodeText(m_settings, text);
        QVERIFY(a);
        QCOMPARE(a->city, city);
        QCOMPARE(a->zipcode, zip);
        QCOMPARE(a->country, country);
        QVERIFY(!a->street.isEmpty());
        QCOMPARE(a->quality, 100);
        QVERIFY(Km(a->position, {lat, lon}) < 0.01);
    }

    void geocodeUnknownText() {
        // Neither an unknown address nor empty text may throw; both just yield no result.
        QVERIFY(!GeocodeText(m_settings, QStringLiteral("Zzyzx Road, 99999 Nulle-Part")));
        QVERIFY(!GeocodeText(m_settings, QString()));
    }

    // The switches set for the backend fault these services too; the fault
    // of one operation leaves the others answering.
    void faultSwitches_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("othersAnswer");
        QTest::newRow("one operation") << QStringLiteral("faultop=calculateExtendedRoute") << true;
        QTest::newRow("every call") << QStringLiteral("fault=1") << false;
    }
    void faultSwitches() {
        QFETCH(QString, query);
        QFETCH(bool, othersAnswer);
        // The switch stays on until cleanup resets it after the test.
        m_sim->admin(query);
        try {
            // Under either switch the route call must throw, with "simulée" in the message.
            route(RouteProfile(true, true));
            QFAIL("no error");
        } catch (const EGatewayError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("simulée")), qPrintable(e.message()));
        }
        // With only one operation faulted, geocoding still answers. With fault=1, every gateway
        // call throws too.
        if (othersAnswer) {
            QVERIFY(GeocodeText(m_settings, QStringLiteral("Grenoble")));
            QVERIFY(ReverseGeocode(m_settings, 45.92, 6.15));
        } else {
            QVERIFY_THROWS_EXCEPTION(EGatewayError,
                                     GeocodeText(m_settings, QStringLiteral("Grenoble")));
            QVERIFY_THROWS_EXCEPTION(EGatewayError, ReverseGeocode(m_settings, 45.92, 6.15));
        }
    }

    // An answer later than the time-out: the call gives up on time.
    void delayBeyondTimeOut_data() {
        QTest::addColumn<bool>("map");
        QTest::newRow("map service") << true;
        QTest::newRow("gateway") << false;
    }
    void delayBeyondTimeOut() {
        QFETCH(bool, map);
        TGatewaySettings s = m_settings;
        // Both limits are set because a row uses either the map service or the gateway. The 3000
        // ms delay is far past the 500 ms limit.
        s.routeTimeoutMs = 500;
        s.gatewayTimeoutMs = 500;
        m_sim->admin(QStringLiteral("delay=3000"));
        QElapsedTimer t;
        t.start();
        if (map)
            QVERIFY_THROWS_EXCEPTION(
                EGatewayError, CalculateRoute(s, {kLyon, kGrenoble}, RouteProfile(true, true)));
        else
            QVERIFY_THROWS_EXCEPTION(EGatewayError, ReverseGeocode(s, 45.92, 6.15));
        // The 2500 ms bound sits above the time-out and below the delay, so passing shows the call
        // stopped waiting before the answer came. cleanup then waits for the delayed request to
        // finish.
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
    }

    void unservedOperation() {
        const std::string mapUrl = m_settings.mapUrl.toStdString();
        // A raw SOAP proxy goes around the typed calls to reach an operation they don't use.
        // SOAP_C_UTFSTRING keeps strings in UTF-8, which is why the fault text is read with
        // fromUtf8.
        mapws::WS_GetMapSoapProxy map(mapUrl.c_str(), SOAP_C_UTFSTRING);
        mapws::gm__MapLoadResponse image;
        // A receiver fault: the service, not the request, is at fault.
        QCOMPARE(map.MapLoad(800, 600, 480000, 490000, 4580000, 4570000, nullptr, image),
                 SOAP_SVR_FAULT);
        QVERIFY2(QString::fromUtf8(soap_fault_string(map.soap))
                     .contains(QStringLiteral("Opération non servie par le simulateur")),
                 soap_fault_string(map.soap));
        // Frees the data held by the proxy's SOAP context before the second proxy is built.
        map.destroy();

        const std::string gatewayUrl = m_settings.gatewayUrl.toStdString();
        gatews::WS_VorpelOnlineSoapProxy gateway(gatewayUrl.c_str(), SOAP_C_UTFSTRING);
        gatews::vo__ZKNGetCreditsResponse credits;
        // Called with a null request; the operation must still be refused as a receiver fault.
        QCOMPARE(gateway.ZKNGetCredits(nullptr, credits), SOAP_SVR_FAULT);
        QVERIFY(QString::fromUtf8(soap_fault_string(gateway.soap))
                    .contains(QStringLiteral("non servie")));
        gateway.destroy();
    }

    // One context serves everything: the backend reads its own envelopes
    // between two calls of the other contracts.
    void backendBetweenGatewayCalls() {
        // Gateway, backend login, gateway, backend login: this interleaving makes each contract be
        // served right after the other on the same loop.
        QVERIFY(ReverseGeocode(m_settings, 45.92, 6.15));
        TZazeServices backend;
        backend.InitWebServices(m_sim->baseUrl(), m_sim->controlUrl());
        TRMSSession session;
        QCOMPARE(backend.Login(QStringLiteral("demo"), QStringLiteral("demo"), session), 0);
        QVERIFY(GeocodeText(m_settings, QStringLiteral("Lyon")));
        QCOMPARE(backend.Login(QStringLiteral("demo"), QStringLiteral("demo"), session), 0);
    }
};

// The test runs without a GUI application, under the Qt Test entry point.
QTEST_GUILESS_MAIN(TstSimGateway)
#include "tst_sim_gateway.moc"
