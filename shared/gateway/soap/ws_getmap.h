// The maker's map web service (route calculation, geocoding, map images):
// SOAP 1.2, document style, literal encoding. soapcpp2 generates it into
// the C++ namespace "mapws" so that it links beside the backend's contract.
//
// The service and its own records live in the toolkit's placeholder
// namespace; the route and geometry types come unchanged from the route
// engine behind the service, in that engine's namespaces, one per type
// group. Optional elements are pointers: an unset one is absent on the
// wire. Elements the programs never read are opaque (any content kept).

//gsoap xsd schema namespace: http://www.w3.org/2001/XMLSchema

//gsoap gm service name: WS_GetMapSoap
//gsoap gm service style: document
//gsoap gm service encoding: literal
//gsoap gm service namespace: http://tempuri.org/
//gsoap gm schema namespace: http://tempuri.org/
//gsoap gm schema elementForm: qualified
//gsoap gm schema attributeForm: unqualified

// Route types of the route engine.
//gsoap xr schema namespace: http://xroute.xserver.ptvag.com
//gsoap xr schema elementForm: qualified
// Geometry types of the route engine.
//gsoap xc schema namespace: http://common.xserver.ptvag.com
//gsoap xc schema elementForm: qualified

#import "stlvector.h"

// ---- Geometry (route engine) ----

class xc__PlainPoint {
public:
    double x; // longitude x 100 000
    double y; // latitude x 100 000
};

class xc__Point {
public:
    xc__PlainPoint* point 0;
};

class xc__BoundingRectangle {
public:
    xc__Point* leftBottom 0;
    xc__Point* rightTop 0;
};

class xc__ArrayOfPlainPoint {
public:
    std::vector<xc__PlainPoint*> PlainPoint 0;
};

class xc__PlainLineString {
public:
    xc__ArrayOfPlainPoint* wrappedPoints 0;
};

class xc__LineString {
public:
    std::string* wkb 0;
    std::string* wkt 0;
    std::string* kml 0;
    xc__PlainLineString* lineString 0;
};

// ---- Route (route engine) ----

class xr__Opaque {
public:
    std::vector<_XML> __any 0;
};

class xr__RouteInfo {
public:
    int cost;
    int distance; // metres
    int time;     // seconds
    xr__Opaque* wrappedTravelTrend 0;
};

class xr__Route {
public:
    std::string* binaryPathDesc 0;
    std::string* extSegments 0;
    xr__Opaque* wrappedBoundingRectangles 0;
    xr__Opaque* cenEmissions 0;
    xr__Opaque* dynamicInfo 0;
    xr__Opaque* emissions 0;
    xr__RouteInfo* info 0;
    xr__Opaque* wrappedManoeuvreGroup 0;
    xr__Opaque* wrappedManoeuvres 0;
    xr__Opaque* wrappedNodes 0;
    xc__LineString* polygon 0;
    xr__Opaque* wrappedSegments 0;
    xr__Opaque* wrappedStations 0;
    xr__Opaque* wrappedTexts 0;
    xc__BoundingRectangle* totalRectangle 0;
    xr__Opaque* vehicleRelatedEmissions 0;
};

// ---- The service's own records ----

class gm__XPoint {
public:
    double dLati;  // degrees
    double dLongi; // degrees
};

class gm__ArrayOfXPoint {
public:
    std::vector<gm__XPoint*> XPoint 0;
};

class gm__ResRouteInfo {
public:
    int iTime;
    int iDistance;
    int iResult;
    std::string* sErrorCode 0;
};

class gm__ResMapAddress {
public:
    std::string* country 0;
    std::string* zipcode 0;
    std::string* city 0;
    std::string* street 0;
    int x;
    int y;
    int quality;
};

class gm__Point {
public:
    int X;
    int Y;
};

// A map image; the programs draw their own maps and never read it.
class gm__ResMap {
public:
    std::vector<_XML> __any 0;
};

// A station drawn on a map image; never sent by the programs.
class gm__XRMSGeoPoint {
public:
    std::vector<_XML> __any 0;
};

class gm__ArrayOfXRMSGeoPoint {
public:
    std::vector<gm__XRMSGeoPoint*> XRMSGeoPoint 0;
};

class gm__ArrayOfAnyType {
public:
    std::vector<std::string*> anyType 0;
};

// ---- Operations, in the interface's order ----

//gsoap gm service method-action: calculateExtendedRoute http://tempuri.org/calculateExtendedRoute
int gm__calculateExtendedRoute(gm__ArrayOfXPoint* steps 0, std::string* profile 0, int weight,
                               int height, int width, int length, int axleload,
                               struct gm__calculateExtendedRouteResponse {
                                   xr__Route* calculateExtendedRouteResult 0;
                               } & r);

//gsoap gm service method-action: calculateExtendedRoute2 http://tempuri.org/calculateExtendedRoute2
int gm__calculateExtendedRoute2(gm__ArrayOfXPoint* steps 0, std::string* profile 0, bool allowToll,
                                struct gm__calculateExtendedRoute2Response {
                                    xr__Route* calculateExtendedRoute2Result 0;
                                } & r);

//gsoap gm service method-action: GetRouteInfoPolygon http://tempuri.org/GetRouteInfoPolygon
int gm__GetRouteInfoPolygon(gm__ArrayOfXPoint* steps 0, struct gm__GetRouteInfoPolygonResponse {
    xr__Route* GetRouteInfoPolygonResult 0;
} & r);

//gsoap gm service method-action: GetRouteInfoRoadBook http://tempuri.org/GetRouteInfoRoadBook
int gm__GetRouteInfoRoadBook(gm__ArrayOfXPoint* steps 0, struct gm__GetRouteInfoRoadBookResponse {
    xr__Route* GetRouteInfoRoadBookResult 0;
} & r);

//gsoap gm service method-action: GetRouteInfoEx http://tempuri.org/GetRouteInfoEx
int gm__GetRouteInfoEx(double dLatiFrom, double dLongiFrom, double dLatiTo, double dLongiTo,
                       struct gm__GetRouteInfoExResponse {
                           gm__ResRouteInfo* GetRouteInfoExResult 0;
                       } & r);

//gsoap gm service method-action: GetRouteInfoWithProfile http://tempuri.org/GetRouteInfoWithProfile
int gm__GetRouteInfoWithProfile(int IsTruck, int IsFast, double dLatiFrom, double dLongiFrom,
                                double dLatiTo, double dLongiTo,
                                struct gm__GetRouteInfoWithProfileResponse {
                                    gm__ResRouteInfo* GetRouteInfoWithProfileResult 0;
                                } & r);

//gsoap gm service method-action: ReverseGeocodeXY http://tempuri.org/ReverseGeocodeXY
int gm__ReverseGeocodeXY(int X, int Y, int iRef, struct gm__ReverseGeocodeXYResponse {
    gm__ResMapAddress* ReverseGeocodeXYResult 0;
} & r);

//gsoap gm service method-action: ReverseGeocodeEx http://tempuri.org/ReverseGeocodeEx
int gm__ReverseGeocodeEx(gm__Point* p 0, int Timeout, struct gm__ReverseGeocodeExResponse {
    gm__ResMapAddress* ReverseGeocodeExResult 0;
} & r);

//gsoap gm service method-action: ReverseGeocodeEx_Old http://tempuri.org/ReverseGeocodeEx_Old
int gm__ReverseGeocodeEx_USCOREOld(gm__Point* p 0, int Timeout,
                                   struct gm__ReverseGeocodeEx_USCOREOldResponse {
                                       gm__ResMapAddress* ReverseGeocodeEx_USCOREOldResult 0;
                                   } & r);

//gsoap gm service method-action: GeocodeMulti http://tempuri.org/GeocodeMulti
int gm__GeocodeMulti(std::string* Country 0, std::string* State 0, std::string* PostCode 0,
                     std::string* City 0, std::string* CityDistrict 0, std::string* Street 0,
                     std::string* HouseNumber 0, int Timeout, struct gm__GeocodeMultiResponse {
                         gm__ArrayOfAnyType* GeocodeMultiResult 0;
                     } & r);

//gsoap gm service method-action: MapLoad http://tempuri.org/MapLoad
int gm__MapLoad(int width, int height, int leftMap, int rightMap, int topMap, int bottomMap,
                std::string* ImageFormat 0, struct gm__MapLoadResponse {
                    gm__ResMap* MapLoadResult 0;
                } & r);

//gsoap gm service method-action: MapLoadWithPOI http://tempuri.org/MapLoadWithPOI
int gm__MapLoadWithPOI(int width, int height, int leftMap, int rightMap, int topMap, int bottomMap,
                       gm__ArrayOfXRMSGeoPoint* Stations 0, std::string* ImageFormat 0,
                       bool bDisplayStops, bool bDisplayMoves, bool bDisplayRoute,
                       bool bDisplayTexts, bool bCenterAllObjects,
                       struct gm__MapLoadWithPOIResponse {
                           gm__ResMap* MapLoadWithPOIResult 0;
                       } & r);

//gsoap gm service method-action: ActiveTimerCarto http://tempuri.org/ActiveTimerCarto
int gm__ActiveTimerCarto(bool bActive, struct gm__ActiveTimerCartoResponse {} & r);

//gsoap gm service method-action: GeocodeEx http://tempuri.org/GeocodeEx
int gm__GeocodeEx(std::string* Country 0, std::string* State 0, std::string* PostCode 0,
                  std::string* City 0, std::string* CityDistrict 0, std::string* Street 0,
                  std::string* HouseNumber 0, int Timeout, struct gm__GeocodeExResponse {
                      gm__ResMapAddress* GeocodeExResult 0;
                  } & r);

//gsoap gm service method-action: GetActiveTimerCarto http://tempuri.org/GetActiveTimerCarto
int gm__GetActiveTimerCarto(struct gm__GetActiveTimerCartoResponse {
    bool GetActiveTimerCartoResult;
} & r);
