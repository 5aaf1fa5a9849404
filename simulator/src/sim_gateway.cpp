// The map web service and the hosted gateway as the simulator answers them.
#include "sim_gateway.h"

#include "sim_places.h"

#include "gatewsH.h"
#include "gatewsWS_VorpelOnlineSoapService.h"
#include "mapwsH.h"
#include "mapwsWS_GetMapSoapService.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

// Each contract's namespace table, as soapcpp2 wrote it, under a name of its
// own: the global name belongs to the backend's contract.
namespace zsim::mapns {
#include "WS_GetMapSoap.nsmap"
}
namespace zsim::gatens {
#include "WS_VorpelOnlineSoap.nsmap"
}

namespace zsim {

namespace {

// The route engine's scale: degrees x 100 000.
constexpr double kPtvScale = 100000.0;

// Roads between towns run about a third longer than the great circle
// between them (Lyon-Grenoble: 92 km straight, about 110 by the motorway,
// 120 by the national roads); one factor for every leg keeps the simulated
// distances plausible without a road network.
constexpr double kDetourFactor = 1.3;

// The polygon has a point about every kilometre, as the engine's polygons
// have on roads; beyond kMaxPolygonPoints the points spread out so that a
// request across a continent cannot make the answer grow without bound.
constexpr double kPointSpacingKm = 1.0;
constexpr int kMaxPolygonPoints = 5000;
// The client routes a driver's day, a few dozen stops at most.
constexpr int kMaxSteps = 100;

// Average speeds of the profiles over a whole route, motorway and towns
// together: a lorry is held to 90 km/h on motorways and 80 elsewhere.
struct TProfile {
    const char* name;
    double kmh;
};
// Route speeds in km/h, keyed by the profile text. ProfileSpeed matches the name exactly, so
// "TruckFast" is unknown.
constexpr TProfile kProfiles[] = {
    {"truckfast", 75.0},
    {"truckslow", 65.0},
    {"carfast", 95.0},
    {"carslow", 80.0},
};
constexpr double kRoutePolygonKmh = 75.0; // GetRouteInfoPolygon: truckfast

// A reverse geocoding finds a town within this distance of the position,
// none farther (at sea, in the mountains between two valleys).
constexpr double kReverseRadiusKm = 25.0;
// The gateway never lists more addresses than this, whatever was asked.
constexpr int kMaxAddresses = 10;

// The gateway's error codes, as the maker's service answers them.
constexpr int kGatewayBadRequest = 400;
constexpr int kGatewayRefused = 401;

// Answers a receiver fault, meaning the request may be well formed but the simulator does not
// serve the operation. Every stub of both services answers through here.
int NotServed(struct soap* soap) {
    return soap_receiver_fault(soap, "Opération non servie par le simulateur", nullptr);
}

// A way point in degrees, latitude first, as read from an XPoint.
struct TStep {
    double lat;
    double lon;
};

// Rejects NaN and infinities as well as out-of-range values. The poles and the antimeridian,
// exactly ±90 and ±180, are accepted.
bool OnEarth(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90 && std::abs(lon) <= 180;
}

// The way points of a route request, or a fault answered to the caller.
std::optional<std::vector<TStep>> ReadSteps(struct soap* soap, const mapws::gm__ArrayOfXPoint* a) {
    // A null array counts as no steps and gets the "at least two" fault. After any fault here the
    // callers return soap->error, which the fault call has set.
    const size_t count = a ? a->XPoint.size() : 0;
    if (count < 2) {
        soap_sender_fault(soap, "Au moins deux étapes sont nécessaires", nullptr);
        return std::nullopt;
    }
    if (count > size_t(kMaxSteps)) {
        soap_sender_fault(soap, "Trop d'étapes : 100 au plus", nullptr);
        return std::nullopt;
    }
    std::vector<TStep> steps;
    // One null or off-Earth point faults the whole request, and no partial route is built.
    for (const mapws::gm__XPoint* p : a->XPoint) {
        if (!p || !OnEarth(p->dLati, p->dLongi)) {
            soap_sender_fault(soap, "Étape hors des coordonnées terrestres", nullptr);
            return std::nullopt;
        }
        steps.push_back({p->dLati, p->dLongi});
    }
    return steps;
}

// Rounds and pins the value to 0..INT_MAX, so a route too long for an int reports the largest int.
int ClampToInt(double v) {
    return int(std::clamp(std::round(v), 0.0, double(std::numeric_limits<int>::max())));
}

// A rectangle corner in the engine's scaled units, with x for longitude and y for latitude.
mapws::xc__Point* CornerAt(struct soap* soap, double x, double y) {
    auto* corner = mapws::soap_new_xc__Point(soap);
    corner->point = mapws::soap_new_xc__PlainPoint(soap);
    corner->point->x = x;
    corner->point->y = y;
    return corner;
}

// The route through the steps at the profile's speed: great circles
// lengthened by the detour factor, a polygon along the legs and its
// bounding rectangle.
mapws::xr__Route* BuildRoute(struct soap* soap, const std::vector<TStep>& steps, double kmh) {
    // The leg lengths are kept so that the polygon loop can size each leg's share of points.
    std::vector<double> legs;
    double totalKm = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        legs.push_back(
            GreatCircleKm(steps[i - 1].lat, steps[i - 1].lon, steps[i].lat, steps[i].lon));
        totalKm += legs.back();
    }
    // Points are 1 km apart until the route passes 5000 km and spread wider beyond that; a 10 000
    // km route gets one point every 2 km.
    const double spacingKm = std::max(kPointSpacingKm, totalKm / kMaxPolygonPoints);

    auto* points = mapws::soap_new_xc__ArrayOfPlainPoint(soap);
    // The extremes start at the opposite ends of double's range, so the first point added sets all
    // four.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    // Adds a point in scaled units and widens the bounding rectangle. Every polygon point goes
    // through here, so the rectangle covers the whole polygon.
    auto add = [&](double lat, double lon) {
        auto* p = mapws::soap_new_xc__PlainPoint(soap);
        p->x = std::round(lon * kPtvScale);
        p->y = std::round(lat * kPtvScale);
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
        points->PlainPoint.push_back(p);
    };
    add(steps.front().lat, steps.front().lon);
    for (size_t i = 1; i < steps.size(); ++i) {
        const TStep& from = steps[i - 1];
        const TStep& to = steps[i];
        // Each leg gets at least one point, its end. Points are placed linearly in latitude and
        // longitude, not along the great circle. Since max(1, ceil(x)) never exceeds x + 1, the
        // polygon holds at most kMaxPolygonPoints plus the number of legs, plus the first point.
        const int n = std::max(1, int(std::ceil(legs[i - 1] / spacingKm)));
        for (int k = 1; k <= n; ++k) {
            const double t = double(k) / n;
            add(from.lat + (to.lat - from.lat) * t, from.lon + (to.lon - from.lon) * t);
        }
    }

    auto* route = mapws::soap_new_xr__Route(soap);
    route->info = mapws::soap_new_xr__RouteInfo(soap);
    // Worked example: two steps 100 km apart at 75 km/h give 101 polygon points and 130 km of
    // road, so a distance of 130 000 m and a time of 6 240 s.
    const double roadKm = totalKm * kDetourFactor;
    route->info->distance = ClampToInt(roadKm * 1000);
    route->info->time = ClampToInt(roadKm / kmh * 3600);
    // The cost is simply the distance in metres.
    route->info->cost = route->info->distance;
    route->polygon = mapws::soap_new_xc__LineString(soap);
    route->polygon->lineString = mapws::soap_new_xc__PlainLineString(soap);
    route->polygon->lineString->wrappedPoints = points;
    route->totalRectangle = mapws::soap_new_xc__BoundingRectangle(soap);
    route->totalRectangle->leftBottom = CornerAt(soap, minX, minY);
    route->totalRectangle->rightTop = CornerAt(soap, maxX, maxY);
    return route;
}

// A null or unknown profile gives nullopt.
std::optional<double> ProfileSpeed(const std::string* profile) {
    if (profile)
        for (const TProfile& p : kProfiles)
            if (*profile == p.name)
                return p.kmh;
    return std::nullopt;
}

// Allocates one std::string in the soap context through the given gSOAP constructor, so it lives
// as long as the answer being built. Each service passes its own contract's constructor.
template <class New> std::string* Text(struct soap* soap, New make, const QString& text) {
    std::string* s = make(soap, -1);
    *s = text.toStdString();
    return s;
}

// ---- The map web service ----

class SimMapService : public mapws::WS_GetMapSoapService {
public:
    using WS_GetMapSoapService::WS_GetMapSoapService;
    WS_GetMapSoapService* copy() override { return nullptr; }

    // Only the steps and the profile are used; the five integer options are ignored.
    int calculateExtendedRoute(mapws::gm__ArrayOfXPoint* steps, std::string* profile, int, int, int,
                               int, int, mapws::gm__calculateExtendedRouteResponse& r) override {
        // The profile is checked before the steps, so a request that is wrong in both answers the
        // profile fault.
        const auto kmh = ProfileSpeed(profile);
        if (!kmh)
            return soap_sender_fault(soap, "Profil de route inconnu", nullptr);
        const auto points = ReadSteps(soap, steps);
        if (!points)
            return soap->error;
        // The route and all its parts are allocated in the soap context, which owns them.
        r.calculateExtendedRouteResult = BuildRoute(soap, *points, *kmh);
        return SOAP_OK;
    }

    // Builds the same route as calculateExtendedRoute, with no profile to read, at the fixed
    // kRoutePolygonKmh speed.
    int GetRouteInfoPolygon(mapws::gm__ArrayOfXPoint* steps,
                            mapws::gm__GetRouteInfoPolygonResponse& r) override {
        const auto points = ReadSteps(soap, steps);
        if (!points)
            return soap->error;
        r.GetRouteInfoPolygonResult = BuildRoute(soap, *points, kRoutePolygonKmh);
        return SOAP_OK;
    }

    // The client sends free text as the street and leaves the rest empty;
    // every field is searched, so a structured request is found as well.
    int GeocodeEx(std::string* country, std::string* state, std::string* postCode,
                  std::string* city, std::string* cityDistrict, std::string* street,
                  std::string* houseNumber, int, mapws::gm__GeocodeExResponse& r) override {
        // Null fields are skipped and the rest are joined with spaces, house number first and
        // country last.
        QStringList texts;
        for (const std::string* s :
             {houseNumber, street, cityDistrict, postCode, city, state, country})
            if (s)
                texts << QString::fromStdString(*s);
        auto* a = mapws::soap_new_gm__ResMapAddress(soap);
        r.GeocodeExResult = a;
        const TTown* town = FindTownInText(texts.join(u' '));
        if (!town)
            return SOAP_OK; // no texts, x = y = 0, quality 0: nothing found
        a->country = Text(soap, mapws::soap_new_std__string, town->country);
        a->zipcode = Text(soap, mapws::soap_new_std__string, town->place.zip);
        a->city = Text(soap, mapws::soap_new_std__string, town->place.city);
        a->street = Text(soap, mapws::soap_new_std__string, town->place.street);
        // Coordinates go back in the engine's scale, x from longitude and y from latitude, rounded
        // to whole units: a longitude of 4.85 gives an x of 485 000.
        a->x = int(std::lround(town->place.lon * kPtvScale));
        a->y = int(std::lround(town->place.lat * kPtvScale));
        a->quality = 100;
        return SOAP_OK;
    }

    // The map operations from here on are not simulated; each answers NotServed's receiver fault.
    int calculateExtendedRoute2(mapws::gm__ArrayOfXPoint*, std::string*, bool,
                                mapws::gm__calculateExtendedRoute2Response&) override {
        return NotServed(soap);
    }
    int GetRouteInfoRoadBook(mapws::gm__ArrayOfXPoint*,
                             mapws::gm__GetRouteInfoRoadBookResponse&) override {
        return NotServed(soap);
    }
    int GetRouteInfoEx(double, double, double, double,
                       mapws::gm__GetRouteInfoExResponse&) override {
        return NotServed(soap);
    }
    int GetRouteInfoWithProfile(int, int, double, double, double, double,
                                mapws::gm__GetRouteInfoWithProfileResponse&) override {
        return NotServed(soap);
    }
    int ReverseGeocodeXY(int, int, int, mapws::gm__ReverseGeocodeXYResponse&) override {
        return NotServed(soap);
    }
    int ReverseGeocodeEx(mapws::gm__Point*, int, mapws::gm__ReverseGeocodeExResponse&) override {
        return NotServed(soap);
    }
    int ReverseGeocodeEx_USCOREOld(mapws::gm__Point*, int,
                                   mapws::gm__ReverseGeocodeEx_USCOREOldResponse&) override {
        return NotServed(soap);
    }
    int GeocodeMulti(std::string*, std::string*, std::string*, std::string*, std::string*,
                     std::string*, std::string*, int, mapws::gm__GeocodeMultiResponse&) override {
        return NotServed(soap);
    }
    int MapLoad(int, int, int, int, int, int, std::string*, mapws::gm__MapLoadResponse&) override {
        return NotServed(soap);
    }
    int MapLoadWithPOI(int, int, int, int, int, int, mapws::gm__ArrayOfXRMSGeoPoint*, std::string*,
                       bool, bool, bool, bool, bool, mapws::gm__MapLoadWithPOIResponse&) override {
        return NotServed(soap);
    }
    int ActiveTimerCarto(bool, mapws::gm__ActiveTimerCartoResponse&) override {
        return NotServed(soap);
    }
    int GetActiveTimerCarto(mapws::gm__GetActiveTimerCartoResponse&) override {
        return NotServed(soap);
    }
};

// ---- The hosted gateway ----

bool Same(const std::string* given, const char* expected) {
    return given && *given == expected;
}

// All three credentials must be present and equal to the fixed gateway values, and Same treats a
// null field as a mismatch.
bool SessionAccepted(const gatews::vo__ZKN_USCORESession* s) {
    return s && Same(s->sAccount, kGatewayAccount) && Same(s->sCode, kGatewayCode) &&
           Same(s->sPassword, kGatewayPassword);
}

// A number the same position always gets, so that a test or a demo sees
// the same address twice.
int HouseNumber(double lat, double lon) {
    // The result depends only on the rounded position and lies within 1..120. For example,
    // latitude 45.75 and longitude 4.85 give a = 457 500 and b = 48 500. Then 457 500×31 + 48
    // 500×17 = 15 007 000, whose remainder modulo 120 is 40, so the house number is 41.
    const auto a = std::llabs(std::llround(lat * 10000));
    const auto b = std::llabs(std::llround(lon * 10000));
    return int((a * 31 + b * 17) % 120) + 1;
}

class SimGatewayService : public gatews::WS_VorpelOnlineSoapService {
public:
    using WS_VorpelOnlineSoapService::WS_VorpelOnlineSoapService;
    WS_VorpelOnlineSoapService* copy() override { return nullptr; }

    int ZKNReverseGeocode(gatews::vo__ZKN_USCOREReverseGeocodeRequest* request,
                          gatews::vo__ZKNReverseGeocodeResponse& r) override {
        // The answer object is attached to r first, so a refusal still returns a result whose
        // error fields the client can read.
        auto* answer = gatews::soap_new_vo__ZKN_USCOREReverseGeocodeResponse(soap);
        r.ZKNReverseGeocodeResult = answer;
        // Gateway errors travel inside a normal answer returned with SOAP_OK, not as SOAP faults,
        // and the address list then stays unset.
        auto refuse = [&](int code, const QString& text) {
            answer->iErrorCode = code;
            answer->sError = Text(soap, gatews::soap_new_std__string, text);
            return SOAP_OK;
        };
        // A null request gets the same refusal as wrong credentials, 401.
        if (!request || !SessionAccepted(request->session))
            return refuse(kGatewayRefused,
                          QStringLiteral("Session refusée : compte, code ou mot de passe inconnu"));
        const gatews::vo__ZKN_USCORECoordinates* at = request->coordinates;
        // Coordinates are checked after the session, so bad credentials take precedence over bad
        // coordinates.
        if (!at || !OnEarth(at->dLatitude, at->dLongitude))
            return refuse(kGatewayBadRequest, QStringLiteral("Coordonnées absentes ou invalides"));
        // Without param, or with a count of zero or less, one address is listed; counts above
        // kMaxAddresses are cut. So 0 gives 1, 3 gives 3 and 25 gives 10.
        const int asked = request->param ? request->param->iNbMaxResponses : 0;
        const size_t cap = size_t(asked > 0 ? std::min(asked, kMaxAddresses) : 1);

        answer->adressesgeocoded =
            gatews::soap_new_vo__ArrayOfZKN_USCOREAddressReverseGeocoded(soap);
        auto& list = answer->adressesgeocoded->ZKN_USCOREAddressReverseGeocoded;
        // Towns are taken in the order TownsNear returns them, and the cap is checked before each
        // one, so at most cap towns are listed.
        for (const TTownDistance& near :
             TownsNear(at->dLatitude, at->dLongitude, kReverseRadiusKm)) {
            if (list.size() >= cap)
                break;
            const TTown& town = *near.town;
            auto* item = gatews::soap_new_vo__ZKN_USCOREAddressReverseGeocoded(soap);
            auto* a = gatews::soap_new_vo__ZKN_USCOREAddress(soap);
            // The house number comes from the asked position, while the street, town and
            // coordinates are the town's. Every address in one answer therefore carries the same
            // number.
            a->sHouseNumber = Text(soap, gatews::soap_new_std__string,
                                   QString::number(HouseNumber(at->dLatitude, at->dLongitude)));
            a->sStreet = Text(soap, gatews::soap_new_std__string, town.place.street);
            a->sCity = Text(soap, gatews::soap_new_std__string, town.place.city);
            a->sPostCode = Text(soap, gatews::soap_new_std__string, town.place.zip);
            a->sCountry = Text(soap, gatews::soap_new_std__string, town.country);
            item->address = a;
            item->coordinates = gatews::soap_new_vo__ZKN_USCORECoordinates(soap);
            item->coordinates->dLatitude = town.place.lat;
            item->coordinates->dLongitude = town.place.lon;
            // The score drops one point per kilometre and stops at 0: a town 12.4 km away scores
            // 88.
            item->score = std::max(0, 100 - int(std::lround(near.km)));
            list.push_back(item);
        }
        return SOAP_OK;
    }

    // The gateway operations from here on are not simulated either; each answers NotServed's
    // receiver fault.
    int ZKNGetCredits(gatews::vo__ZKN_USCORESession*, gatews::vo__ZKNGetCreditsResponse&) override {
        return NotServed(soap);
    }
    int ZKNGeocode(gatews::vo__ZKN_USCOREGeocodeRequest*,
                   gatews::vo__ZKNGeocodeResponse&) override {
        return NotServed(soap);
    }
    int ZKNCalculateRoute(gatews::vo__ZKN_USCORECalculateRouteRequest*,
                          gatews::vo__ZKNCalculateRouteResponse&) override {
        return NotServed(soap);
    }
    int GetRouteInfoWithProfile(int, int, double, double, double, double,
                                gatews::vo__GetRouteInfoWithProfileResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWGeocode(gatews::vo__ZKN_USCOREGeocodeRequest*,
                      gatews::vo__ZKNTTWGeocodeResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWSendMessage(gatews::vo__ZKN_USCORETTWSendMessageRequest*,
                          gatews::vo__ZKNTTWSendMessageResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWSendOrder(gatews::vo__ZKN_USCORETTWSendOrderRequest*,
                        gatews::vo__ZKNTTWSendOrderResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWSendItineraryOrder(gatews::vo__ZKN_USCORETTWSendItineraryOrderRequest*,
                                 gatews::vo__ZKNTTWSendItineraryOrderResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWUpdateOrder(gatews::vo__ZKN_USCORETTWUpdateOrderRequest*,
                          gatews::vo__ZKNTTWUpdateOrderResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWCancelOrder(gatews::vo__ZKN_USCORETTWCancelOrderRequest*,
                          gatews::vo__ZKNTTWCancelOrderResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWDeleteOrder(gatews::vo__ZKN_USCORETTWDeleteOrderRequest*,
                          gatews::vo__ZKNTTWDeleteOrderResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWReassignOrder(gatews::vo__ZKN_USCORETTWReassignOrderRequest*,
                            gatews::vo__ZKNTTWReassignOrderResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWGetLocation(gatews::vo__ZKN_USCORETTWGetLocationRequest*,
                          gatews::vo__ZKNTTWGetLocationResponse&) override {
        return NotServed(soap);
    }
    int ZKNTTWGetLocationFromAllVehicles(
        gatews::vo__ZKN_USCORETTWGetLocationFromAllVehiclesRequest*,
        gatews::vo__ZKNTTWGetLocationFromAllVehiclesResponse&) override {
        return NotServed(soap);
    }
    int TTWUpdateVehicleLocation(std::string*, std::string*, std::string*, std::string*,
                                 std::string*, std::string*, std::string*, double, double,
                                 std::string*, std::string*, int, int, int, int, int, std::string*,
                                 int, std::string*,
                                 gatews::vo__TTWUpdateVehicleLocationResponse&) override {
        return NotServed(soap);
    }
};

// Compares the path up to any query string, case-insensitively and over its whole length. The
// served path followed by "?wsdl" matches, but a longer path that merely starts with it does not.
bool IsPath(const char* path, const char* served) {
    if (!path)
        return false;
    const char* query = std::strchr(path, '?');
    const size_t length = query ? size_t(query - path) : std::strlen(path);
    return length == std::strlen(served) && strncasecmp(path, served, length) == 0;
}

} // namespace

// Both services are built on the same soap context, and selected records which one the last Select
// chose for Dispatch.
struct TSimGateway::Impl {
    SimMapService map;
    SimGatewayService gateway;
    enum class TService { None, Map, Gateway } selected = TService::None;
    explicit Impl(struct soap* s) : map(s), gateway(s) {}
};

TSimGateway::TSimGateway(struct soap* soap) {
    // The generated constructors give the shared context their own table.
    const Namespace* backend = soap->namespaces;
    d = std::make_unique<Impl>(soap);
    // Restoring the backend's table leaves the shared context parsing backend calls until Select
    // switches it.
    soap_set_namespaces(soap, backend);
}

TSimGateway::~TSimGateway() = default;

// Must run for each request before Dispatch. It clears the previous choice, then installs the
// chosen contract's namespace table so the request parses under it. An unmatched path returns
// false and leaves the namespace table as it was.
bool TSimGateway::Select(struct soap* soap) {
    d->selected = Impl::TService::None;
    if (IsPath(soap->path, kMapServicePath)) {
        d->selected = Impl::TService::Map;
        soap_set_namespaces(soap, mapns::namespaces);
    } else if (IsPath(soap->path, kGatewayPath)) {
        d->selected = Impl::TService::Gateway;
        soap_set_namespaces(soap, gatens::namespaces);
    }
    return d->selected != Impl::TService::None;
}

// Without a successful Select, selected is None and the call sets and returns SOAP_NO_METHOD.
int TSimGateway::Dispatch(struct soap* soap) {
    switch (d->selected) {
    case Impl::TService::Map:
        return d->map.dispatch(soap);
    case Impl::TService::Gateway:
        return d->gateway.dispatch(soap);
    case Impl::TService::None:
        break;
    }
    return soap->error = SOAP_NO_METHOD;
}

} // namespace zsim
