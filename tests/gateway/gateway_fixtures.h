#pragma once

// Answers of the map web service and the hosted gateway as a .NET service
// writes them, typed by hand: default namespace declarations, prefixes of
// their own ("a:", "b:", "t:"), elements our contract never names inside
// the opaque parts of a route, and nil elements. Never produced by our
// serialisers, which would only agree with themselves.

#include <QByteArray>

namespace gwfixtures {

// The answer element of a map service operation holding a route engine's
// Route whose children are `route`; "a:" is the route namespace, "b:" the
// geometry namespace.
inline QByteArray RouteAnswer(const QByteArray& operation, const QByteArray& route) {
    return "<" + operation + "Response xmlns=\"http://tempuri.org/\"><" + operation +
           "Result xmlns:a=\"http://xroute.xserver.ptvag.com\" "
           "xmlns:b=\"http://common.xserver.ptvag.com\">" +
           route + "</" + operation + "Result></" + operation + "Response>";
}

// Paris -> Dijon -> Lyon, in the engine's scale (degrees x 100 000).
inline constexpr char kRouteInfo[] =
    // A default namespace declared again on the way, as some writers do.
    "<info xmlns=\"http://xroute.xserver.ptvag.com\"><cost>46310</cost>"
    "<distance>465123</distance><time>16820</time>"
    "<wrappedTravelTrend><TravelTrend><hour>7</hour></TravelTrend></wrappedTravelTrend>"
    "</info>";

inline constexpr char kRoutePolygon[] =
    "<a:polygon><b:kml xsi:nil=\"true\"/>"
    "<b:lineString><b:wrappedPoints>"
    "<b:PlainPoint><b:x>235220</b:x><b:y>4885660</b:y></b:PlainPoint>"
    "<b:PlainPoint><b:y>4732200.5</b:y><b:x>504150</b:x></b:PlainPoint>"
    "<b:PlainPoint><b:x>483570</b:x><b:y>4576400</b:y></b:PlainPoint>"
    "</b:wrappedPoints></b:lineString></a:polygon>";

inline constexpr char kRouteRectangle[] =
    "<a:totalRectangle>"
    "<b:leftBottom><b:point><b:x>235220</b:x><b:y>4576400</b:y></b:point></b:leftBottom>"
    "<b:rightTop><b:point><b:x>504150</b:x><b:y>4885660</b:y></b:point></b:rightTop>"
    "</a:totalRectangle>";

// What the engine adds around the parts the client reads: opaque lists
// with elements of its own, and an element of a newer engine version.
inline constexpr char kRouteExtras[] =
    "<a:binaryPathDesc>AAECAwQ=</a:binaryPathDesc>"
    "<a:wrappedBoundingRectangles><b:BoundingRectangle><b:leftBottom><b:point><b:x>1</b:x>"
    "<b:y>2</b:y></b:point></b:leftBottom></b:BoundingRectangle></a:wrappedBoundingRectangles>"
    "<a:wrappedManoeuvres><a:Manoeuvre><a:turnWeight>3</a:turnWeight>"
    "<a:manoeuvreDesc>Tourner à droite</a:manoeuvreDesc></a:Manoeuvre></a:wrappedManoeuvres>"
    "<a:wrappedStations><a:Station><a:index>0</a:index></a:Station></a:wrappedStations>"
    "<a:uniqueId>f3c1e2d0-routes-v2</a:uniqueId>";

inline QByteArray FullRoute() {
    return QByteArray(kRouteExtras) + kRouteInfo + kRoutePolygon +
           "<a:wrappedSegments><a:Segment/></a:wrappedSegments>" + kRouteRectangle;
}

inline QByteArray RouteWithoutPolygon() {
    return QByteArray(kRouteExtras) + kRouteInfo + kRouteRectangle;
}

// A point south of the South Pole among good ones: the engine's scale
// read as degrees would put it there.
inline constexpr char kRoutePolygonOffEarth[] =
    "<a:polygon><b:lineString><b:wrappedPoints>"
    "<b:PlainPoint><b:x>235220</b:x><b:y>4885660</b:y></b:PlainPoint>"
    "<b:PlainPoint><b:x>483570</b:x><b:y>-9100000</b:y></b:PlainPoint>"
    "<b:PlainPoint><b:x>483570</b:x><b:y>4576400</b:y></b:PlainPoint>"
    "</b:wrappedPoints></b:lineString></a:polygon>";

// GeocodeEx: Lyon's Rue de la République, then an answer that found nothing.
inline constexpr char kGeocodeFound[] =
    "<GeocodeExResponse xmlns=\"http://tempuri.org/\"><GeocodeExResult>"
    "<country>F</country><zipcode>69002</zipcode><city>Lyon</city>"
    "<street>Rue de la République</street><x>483570</x><y>4576400</y>"
    "<quality>95</quality><matchLevel>street</matchLevel></GeocodeExResult></GeocodeExResponse>";

inline constexpr char kGeocodeNothing[] =
    "<GeocodeExResponse xmlns=\"http://tempuri.org/\"><GeocodeExResult>"
    "<country/><zipcode/><city/><street/><x>0</x><y>0</y><quality>0</quality>"
    "</GeocodeExResult></GeocodeExResponse>";

// ZKNReverseGeocode answers, with the service's own spelling
// "adressesgeocoded".
inline constexpr char kZknAddressLyon[] =
    "<t:ZKN_AddressReverseGeocoded><t:address>"
    "<t:sHouseNumber>12</t:sHouseNumber><t:sStreet>Rue de la République</t:sStreet>"
    "<t:sCityDistrict>2e Arrondissement</t:sCityDistrict><t:sCity>Lyon</t:sCity>"
    "<t:sPostCode>69002</t:sPostCode><t:sState>Auvergne-Rhône-Alpes</t:sState>"
    "<t:sCountry>France</t:sCountry></t:address>"
    "<t:coordinates><t:dLatitude>45.76401</t:dLatitude><t:dLongitude>4.83569</t:dLongitude>"
    "</t:coordinates><t:score>98</t:score></t:ZKN_AddressReverseGeocoded>";

inline constexpr char kZknAddressVilleurbanne[] =
    "<t:ZKN_AddressReverseGeocoded><t:address>"
    "<t:sHouseNumber>3</t:sHouseNumber><t:sStreet>Cours Émile-Zola</t:sStreet>"
    "<t:sCityDistrict/><t:sCity>Villeurbanne</t:sCity><t:sPostCode>69100</t:sPostCode>"
    "<t:sState>Auvergne-Rhône-Alpes</t:sState><t:sCountry>France</t:sCountry></t:address>"
    "<t:coordinates><t:dLatitude>45.7706</t:dLatitude><t:dLongitude>4.8803</t:dLongitude>"
    "</t:coordinates><t:score>61</t:score></t:ZKN_AddressReverseGeocoded>";

inline QByteArray ZknAnswer(const QByteArray& error, int code, const QByteArray& addresses) {
    return "<t:ZKNReverseGeocodeResponse xmlns:t=\"http://tempuri.org/\">"
           "<t:ZKNReverseGeocodeResult>" +
           (error.isNull() ? QByteArray("<t:sError xsi:nil=\"true\"/>")
                           : "<t:sError>" + error + "</t:sError>") +
           "<t:iErrorCode>" + QByteArray::number(code) + "</t:iErrorCode>" +
           (addresses.isNull() ? QByteArray()
                               : "<t:adressesgeocoded>" + addresses + "</t:adressesgeocoded>") +
           "<t:dtServer>2024-03-15T10:30:00+01:00</t:dtServer>"
           "</t:ZKNReverseGeocodeResult></t:ZKNReverseGeocodeResponse>";
}

} // namespace gwfixtures
