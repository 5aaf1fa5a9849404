#pragma once

// The typed calls of the map web service and the hosted gateway. Each is a
// blocking function with a gSOAP context of its own, made for a worker
// thread (the client runs them through its asynchronous calls, never on the
// interface thread). Every call ends within the time-out of its settings.

#include "errors.h"
#include "gateway_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarv::gw {

// A transport error, a SOAP fault or a refused endpoint, with a readable
// French text (the server's own fault text when it gave one).
class EGatewayError : public Error {
public:
    using Error::Error;
};

struct TGeoPoint {
    double lat = 0; // degrees
    double lon = 0; // degrees
    bool operator==(const TGeoPoint&) const = default;
};

// What the client reads of a route: the polygon and the total rectangle in
// degrees, the distance and the time.
struct TRoute {
    std::vector<TGeoPoint> polygon;
    bool hasRectangle = false;
    TGeoPoint leftBottom;
    TGeoPoint rightTop;
    int distanceM = 0;
    int timeS = 0;
};

// The route profiles: "truckfast", "truckslow", "carfast", "carslow".
QString RouteProfile(bool truck, bool fast);

// calculateExtendedRoute: the way points in travel order, a profile, and
// the vehicle the client always states (44 t, 2.5 m high, 2.2 m wide, 12 m
// long, no axle load).
TRoute CalculateRoute(const TGatewaySettings& settings, const std::vector<TGeoPoint>& steps,
                      const QString& profile);
// GetRouteInfoPolygon: the polygon through the way points.
TRoute RoutePolygon(const TGatewaySettings& settings, const std::vector<TGeoPoint>& steps);

// An address found by the map service's geocoding.
struct TMapAddress {
    QString country;
    QString zipcode;
    QString city;
    QString street;
    TGeoPoint position;
    int quality = 0;
};

// GeocodeEx with free text (the map search): the text goes as the street,
// the other fields empty. None when the service found nothing.
std::optional<TMapAddress> GeocodeText(const TGatewaySettings& settings, const QString& text);

// An address of the gateway's reverse geocoding (ZKN_Address).
struct TZknAddress {
    QString houseNumber;
    QString street;
    QString cityDistrict;
    QString city;
    QString postCode;
    QString state;
    QString country;
};

// ZKNReverseGeocode of one position: the first address of the answer, none
// when the list is empty or the gateway answered an error code (traced).
// Throws EGatewayError on a fault, a transport error or a refused endpoint.
std::optional<TZknAddress> ReverseGeocode(const TGatewaySettings& settings, double lat, double lon);

// The export's form: none below latitude -91 or longitude -181 (no call),
// and none for any failure, which is traced.
std::optional<TZknAddress> GeocodeInverse(const TGatewaySettings& settings, double lat, double lon);

} // namespace tarv::gw
