// The maker's hosted gateway (geocoding, reverse geocoding, routes, and
// orders and messages on the telematics platform on behalf of the maker's
// products): SOAP 1.2, document style, literal encoding. soapcpp2 generates
// it into the C++ namespace "gatews" so that it links beside the backend's
// contract and the map service's.
//
// Every operation takes one request record and answers the matching
// response record in an element named after the operation + "Result".
// Optional elements are pointers: an unset one is absent on the wire. The
// records whose contents the programs never fill or read (orders,
// locations, credits, geocoding and route requests) are opaque: their
// content is kept as it came, and none of their fields is assumed.

//gsoap xsd schema namespace: http://www.w3.org/2001/XMLSchema

//gsoap vo service name: WS_VorpelOnlineSoap
//gsoap vo service style: document
//gsoap vo service encoding: literal
//gsoap vo service namespace: http://tempuri.org/
//gsoap vo schema namespace: http://tempuri.org/
//gsoap vo schema elementForm: qualified
//gsoap vo schema attributeForm: unqualified

#import "stlvector.h"

// ---- Records the programs fill or read ----

class vo__ZKN_USCORESession {
public:
    std::string* sAccount 0;
    std::string* sCode 0;
    std::string* sPassword 0;
};

class vo__ZKN_USCORECoordinates {
public:
    double dLatitude;  // degrees
    double dLongitude; // degrees
};

class vo__ZKN_USCOREReverseGeocodeParam {
public:
    int iTimeOut; // milliseconds
    int iNbMaxResponses;
};

class vo__ZKN_USCOREReverseGeocodeRequest {
public:
    vo__ZKN_USCORESession* session 0;
    vo__ZKN_USCORECoordinates* coordinates 0;
    vo__ZKN_USCOREReverseGeocodeParam* param 0;
};

class vo__ZKN_USCOREAddress {
public:
    std::string* sHouseNumber 0;
    std::string* sStreet 0;
    std::string* sCityDistrict 0;
    std::string* sCity 0;
    std::string* sPostCode 0;
    std::string* sState 0;
    std::string* sCountry 0;
};

class vo__ZKN_USCOREAddressReverseGeocoded {
public:
    vo__ZKN_USCOREAddress* address 0;
    vo__ZKN_USCORECoordinates* coordinates 0;
    int score;
};

class vo__ArrayOfZKN_USCOREAddressReverseGeocoded {
public:
    std::vector<vo__ZKN_USCOREAddressReverseGeocoded*> ZKN_USCOREAddressReverseGeocoded 0;
};

// The answer's list is spelled "adressesgeocoded" on the wire.
class vo__ZKN_USCOREReverseGeocodeResponse {
public:
    std::string* sError 0;
    int iErrorCode;
    vo__ArrayOfZKN_USCOREAddressReverseGeocoded* adressesgeocoded 0;
};

class vo__ResRouteInfo {
public:
    int iTime;
    int iDistance;
    int iResult;
    std::string* sErrorCode 0;
};

// ---- Opaque records ----

class vo__ZKN_USCORECredits {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCOREGeocodeRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCOREGeocodeParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCOREGeocodeResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCOREAddressGeocoded {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORECalculateRouteRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORECalculateRouteParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORECalculateRouteResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORELocation {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendMessageRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendMessageParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendMessageResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendOrderRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendOrderParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendOrderResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendItineraryOrderRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendItineraryOrderParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWSendItineraryOrderResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWUpdateOrderRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWUpdateOrderParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWUpdateOrderResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWCancelOrderRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWCancelOrderParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWCancelOrderResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWDeleteOrderRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWDeleteOrderParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWDeleteOrderResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWReassignOrderRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWReassignOrderParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWReassignOrderResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWGetLocationRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWGetLocationParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWGetLocationResponse {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWGetLocationFromAllVehiclesRequest {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWGetLocationFromAllVehiclesParam {
public:
    std::vector<_XML> __any 0;
};

class vo__ZKN_USCORETTWGetLocationFromAllVehiclesResponse {
public:
    std::vector<_XML> __any 0;
};

// ---- Operations, in the interface's order ----

//gsoap vo service method-action: ZKNGetCredits http://tempuri.org/ZKNGetCredits
int vo__ZKNGetCredits(vo__ZKN_USCORESession* session 0, struct vo__ZKNGetCreditsResponse {
    vo__ZKN_USCORECredits* ZKNGetCreditsResult 0;
} & r);

//gsoap vo service method-action: ZKNGeocode http://tempuri.org/ZKNGeocode
int vo__ZKNGeocode(vo__ZKN_USCOREGeocodeRequest* request 0, struct vo__ZKNGeocodeResponse {
    vo__ZKN_USCOREGeocodeResponse* ZKNGeocodeResult 0;
} & r);

//gsoap vo service method-action: ZKNReverseGeocode http://tempuri.org/ZKNReverseGeocode
int vo__ZKNReverseGeocode(vo__ZKN_USCOREReverseGeocodeRequest* request 0, struct vo__ZKNReverseGeocodeResponse {
    vo__ZKN_USCOREReverseGeocodeResponse* ZKNReverseGeocodeResult 0;
} & r);

//gsoap vo service method-action: ZKNCalculateRoute http://tempuri.org/ZKNCalculateRoute
int vo__ZKNCalculateRoute(vo__ZKN_USCORECalculateRouteRequest* request 0, struct vo__ZKNCalculateRouteResponse {
    vo__ZKN_USCORECalculateRouteResponse* ZKNCalculateRouteResult 0;
} & r);

//gsoap vo service method-action: GetRouteInfoWithProfile http://tempuri.org/GetRouteInfoWithProfile
int vo__GetRouteInfoWithProfile(int IsTruck, int IsFast, double dLatiFrom, double dLongiFrom, double dLatiTo, double dLongiTo, struct vo__GetRouteInfoWithProfileResponse {
    vo__ResRouteInfo* GetRouteInfoWithProfileResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWGeocode http://tempuri.org/ZKNTTWGeocode
int vo__ZKNTTWGeocode(vo__ZKN_USCOREGeocodeRequest* request 0, struct vo__ZKNTTWGeocodeResponse {
    vo__ZKN_USCOREGeocodeResponse* ZKNTTWGeocodeResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWSendMessage http://tempuri.org/ZKNTTWSendMessage
int vo__ZKNTTWSendMessage(vo__ZKN_USCORETTWSendMessageRequest* request 0, struct vo__ZKNTTWSendMessageResponse {
    vo__ZKN_USCORETTWSendMessageResponse* ZKNTTWSendMessageResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWSendOrder http://tempuri.org/ZKNTTWSendOrder
int vo__ZKNTTWSendOrder(vo__ZKN_USCORETTWSendOrderRequest* request 0, struct vo__ZKNTTWSendOrderResponse {
    vo__ZKN_USCORETTWSendOrderResponse* ZKNTTWSendOrderResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWSendItineraryOrder http://tempuri.org/ZKNTTWSendItineraryOrder
int vo__ZKNTTWSendItineraryOrder(vo__ZKN_USCORETTWSendItineraryOrderRequest* request 0, struct vo__ZKNTTWSendItineraryOrderResponse {
    vo__ZKN_USCORETTWSendItineraryOrderResponse* ZKNTTWSendItineraryOrderResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWUpdateOrder http://tempuri.org/ZKNTTWUpdateOrder
int vo__ZKNTTWUpdateOrder(vo__ZKN_USCORETTWUpdateOrderRequest* request 0, struct vo__ZKNTTWUpdateOrderResponse {
    vo__ZKN_USCORETTWUpdateOrderResponse* ZKNTTWUpdateOrderResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWCancelOrder http://tempuri.org/ZKNTTWCancelOrder
int vo__ZKNTTWCancelOrder(vo__ZKN_USCORETTWCancelOrderRequest* request 0, struct vo__ZKNTTWCancelOrderResponse {
    vo__ZKN_USCORETTWCancelOrderResponse* ZKNTTWCancelOrderResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWDeleteOrder http://tempuri.org/ZKNTTWDeleteOrder
int vo__ZKNTTWDeleteOrder(vo__ZKN_USCORETTWDeleteOrderRequest* request 0, struct vo__ZKNTTWDeleteOrderResponse {
    vo__ZKN_USCORETTWDeleteOrderResponse* ZKNTTWDeleteOrderResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWReassignOrder http://tempuri.org/ZKNTTWReassignOrder
int vo__ZKNTTWReassignOrder(vo__ZKN_USCORETTWReassignOrderRequest* request 0, struct vo__ZKNTTWReassignOrderResponse {
    vo__ZKN_USCORETTWReassignOrderResponse* ZKNTTWReassignOrderResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWGetLocation http://tempuri.org/ZKNTTWGetLocation
int vo__ZKNTTWGetLocation(vo__ZKN_USCORETTWGetLocationRequest* request 0, struct vo__ZKNTTWGetLocationResponse {
    vo__ZKN_USCORETTWGetLocationResponse* ZKNTTWGetLocationResult 0;
} & r);

//gsoap vo service method-action: ZKNTTWGetLocationFromAllVehicles http://tempuri.org/ZKNTTWGetLocationFromAllVehicles
int vo__ZKNTTWGetLocationFromAllVehicles(vo__ZKN_USCORETTWGetLocationFromAllVehiclesRequest* request 0, struct vo__ZKNTTWGetLocationFromAllVehiclesResponse {
    vo__ZKN_USCORETTWGetLocationFromAllVehiclesResponse* ZKNTTWGetLocationFromAllVehiclesResult 0;
} & r);

//gsoap vo service method-action: TTWUpdateVehicleLocation http://tempuri.org/TTWUpdateVehicleLocation
int vo__TTWUpdateVehicleLocation(std::string* sAccount 0, std::string* sVehicleId 0, std::string* sCreationDate 0, std::string* sAddress 0, std::string* sZipCode 0, std::string* sCity 0, std::string* sCountry 0, double dLatitude, double dLongitude, std::string* sDriverId 0, std::string* sDriverName 0, int iIgnition, int iTripMode, int iWorkStatus, int iOdometer, int iMsgType, std::string* sMsgText 0, int iMsgUserStatus, std::string* sMsgUserText 0, struct vo__TTWUpdateVehicleLocationResponse {
    std::string* TTWUpdateVehicleLocationResult 0;
} & r);
