// The backend contract: every service and operation the programs call, in
// RPC style with SOAP encoding. soapcpp2 turns this header into the client
// proxies and the simulator's service skeletons, so the wire form is fixed
// here and nowhere else. The record classes come from records.def through
// zaze_records.h.
//
// Conventions kept from the backend:
// - SOAP action = the service's namespace + "#" + the operation;
// - an output named index_ travels as "index", return_ as "return";
// - the "SA" operations return their records as a MIME attachment
//   ("items") beside the status.

//gsoap xsd schema namespace: http://www.w3.org/2001/XMLSchema

//gsoap uconst schema namespace: urn:u_rms_const
//gsoap uaddr schema namespace: urn:u_rms_address
//gsoap uacc schema namespace: urn:u_rms_account
//gsoap uuser schema namespace: urn:u_rms_user
//gsoap uunit schema namespace: urn:u_rms_unit
//gsoap uudet schema namespace: urn:u_rms_unitdetail
//gsoap ufleet schema namespace: urn:u_rms_fleet_unit
//gsoap ualert schema namespace: urn:u_rms_alert
//gsoap uope schema namespace: urn:u_rms_operation
//gsoap uopetype schema namespace: urn:u_rms_operation_type
//gsoap uopestat schema namespace: urn:u_rms_operation_status
//gsoap upsm schema namespace: urn:u_rms_profilesendingmission
//gsoap utrip schema namespace: urn:u_rms_trip
//gsoap utw schema namespace: urn:u_rms_tomtomwork_type

//gsoap zgen service name: ZAZEGeneralServices
//gsoap zgen service style: rpc
//gsoap zgen service encoding: encoded
//gsoap zgen service namespace: urn:GeneralServicesIntf-ZAZEGeneralServices
//gsoap zgen schema namespace: urn:GeneralServicesIntf-ZAZEGeneralServices
//gsoap zgen service method-action: GetConfigValue urn:GeneralServicesIntf-ZAZEGeneralServices#GetConfigValue

//gsoap zcon service name: ZAZEConnection
//gsoap zcon service style: rpc
//gsoap zcon service encoding: encoded
//gsoap zcon service namespace: urn:RMSConnectionIntf-ZAZEConnection
//gsoap zcon schema namespace: urn:RMSConnectionIntf-ZAZEConnection
//gsoap zcon service method-action: Login urn:RMSConnectionIntf-ZAZEConnection#Login
//gsoap zcon service method-action: AddJournalItem urn:RMSConnectionIntf-ZAZEConnection#AddJournalItem

//gsoap zuser service name: ZAZEUser
//gsoap zuser service style: rpc
//gsoap zuser service encoding: encoded
//gsoap zuser service namespace: urn:RMSUserIntf-ZAZEUser
//gsoap zuser schema namespace: urn:RMSUserIntf-ZAZEUser
//gsoap zuser service method-action: GetUser urn:RMSUserIntf-ZAZEUser#GetUser
//gsoap zuser service method-action: GetCurrentAccount urn:RMSUserIntf-ZAZEUser#GetCurrentAccount

//gsoap zorg service name: IRMSORGANIZATION
//gsoap zorg service style: rpc
//gsoap zorg service encoding: encoded
//gsoap zorg service namespace: urn:RMSORGANIZATIONIntf-IRMSORGANIZATION
//gsoap zorg schema namespace: urn:RMSORGANIZATIONIntf-IRMSORGANIZATION
//gsoap zorg service method-action: SetAccount urn:RMSORGANIZATIONIntf-IRMSORGANIZATION#SetAccount

//gsoap zunit service name: IRMSUNIT
//gsoap zunit service style: rpc
//gsoap zunit service encoding: encoded
//gsoap zunit service namespace: urn:RMSUNITIntf-IRMSUNIT
//gsoap zunit schema namespace: urn:RMSUNITIntf-IRMSUNIT
//gsoap zunit service method-action: GetFleetUnitsFromAccount urn:RMSUNITIntf-IRMSUNIT#GetFleetUnitsFromAccount
//gsoap zunit service method-action: GetUnitsIdFromFleetUnit urn:RMSUNITIntf-IRMSUNIT#GetUnitsIdFromFleetUnit
//gsoap zunit service method-action: GetUnitsDetail urn:RMSUNITIntf-IRMSUNIT#GetUnitsDetail
//gsoap zunit service method-action: GetEntretiens urn:RMSUNITIntf-IRMSUNIT#GetEntretiens

//gsoap zope service name: IRMSOPERATION
//gsoap zope service style: rpc
//gsoap zope service encoding: encoded
//gsoap zope service namespace: urn:RMSOPERATIONIntf-IRMSOPERATION
//gsoap zope schema namespace: urn:RMSOPERATIONIntf-IRMSOPERATION
//gsoap zope service method-action: GetProfilesSendingMission urn:RMSOPERATIONIntf-IRMSOPERATION#GetProfilesSendingMission
//gsoap zope service method-action: GetOperationTypesEx urn:RMSOPERATIONIntf-IRMSOPERATION#GetOperationTypesEx
//gsoap zope service method-action: GetOperationsWithCriteriaEx urn:RMSOPERATIONIntf-IRMSOPERATION#GetOperationsWithCriteriaEx
//gsoap zope service method-action: AddOperationEx urn:RMSOPERATIONIntf-IRMSOPERATION#AddOperationEx
//gsoap zope service method-action: SetProfileSendingMissionFromOperation urn:RMSOPERATIONIntf-IRMSOPERATION#SetProfileSendingMissionFromOperation

//gsoap zcli service name: ZAZEClient
//gsoap zcli service style: rpc
//gsoap zcli service encoding: encoded
//gsoap zcli service namespace: urn:RMSClientIntf-ZAZEClient
//gsoap zcli schema namespace: urn:RMSClientIntf-ZAZEClient
//gsoap zcli service method-action: LoginClient urn:RMSClientIntf-ZAZEClient#LoginClient

//gsoap zpln service name: ZAZEPlanning
//gsoap zpln service style: rpc
//gsoap zpln service encoding: encoded
//gsoap zpln service namespace: urn:RMSPlanningIntf-ZAZEPlanning
//gsoap zpln schema namespace: urn:RMSPlanningIntf-ZAZEPlanning
//gsoap zpln service method-action: XGetPlanningItems urn:RMSPlanningIntf-ZAZEPlanning#XGetPlanningItems
//gsoap zpln service method-action: XGetPlanningItemsSubContractors urn:RMSPlanningIntf-ZAZEPlanning#XGetPlanningItemsSubContractors
//gsoap zpln service method-action: XGetPlanningItemsNoDispatched urn:RMSPlanningIntf-ZAZEPlanning#XGetPlanningItemsNoDispatched

//gsoap ztrkx service name: IRMSTRACKINGEx
//gsoap ztrkx service style: rpc
//gsoap ztrkx service encoding: encoded
//gsoap ztrkx service namespace: urn:RMSTRACKINGExIntf-IRMSTRACKINGEx
//gsoap ztrkx schema namespace: urn:RMSTRACKINGExIntf-IRMSTRACKINGEx
//gsoap ztrkx service method-action: TTWGetWorkingTimeFromDrivers urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#TTWGetWorkingTimeFromDrivers
//gsoap ztrkx service method-action: TTWGetWorkingTimeFromDriversSA urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#TTWGetWorkingTimeFromDriversSA
//gsoap ztrkx service method-action: DoTTWGetDetailWorkingTimeFromDrivers urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#DoTTWGetDetailWorkingTimeFromDrivers
//gsoap ztrkx service method-action: DoTTWGetDetailWorkingTimeFromDriversSA urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#DoTTWGetDetailWorkingTimeFromDriversSA
//gsoap ztrkx service method-action: TTWGetWorkingTimesAlerts urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#TTWGetWorkingTimesAlerts
//gsoap ztrkx service method-action: TTWGetWorkingTimesAlertsSA urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#TTWGetWorkingTimesAlertsSA
//gsoap ztrkx service method-action: GetMessagesFromUnitsEx urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#GetMessagesFromUnitsEx
//gsoap ztrkx service method-action: GetDetailTripFromVehicle urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#GetDetailTripFromVehicle
//gsoap ztrkx service method-action: GetDetailTripFromVehicleSA urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#GetDetailTripFromVehicleSA
//gsoap ztrkx service method-action: GetUnReadMsg urn:RMSTRACKINGExIntf-IRMSTRACKINGEx#GetUnReadMsg

//gsoap zmap service name: ZAZE_MAP
//gsoap zmap service style: rpc
//gsoap zmap service encoding: encoded
//gsoap zmap service namespace: urn:RMS_MapIntf-ZAZE_MAP
//gsoap zmap schema namespace: urn:RMS_MapIntf-ZAZE_MAP
//gsoap zmap service method-action: GeocodeAddress urn:RMS_MapIntf-ZAZE_MAP#GeocodeAddress

//gsoap zadm service name: IRMSADMIN
//gsoap zadm service style: rpc
//gsoap zadm service encoding: encoded
//gsoap zadm service namespace: urn:RMSADMINIntf-IRMSADMIN
//gsoap zadm schema namespace: urn:RMSADMINIntf-IRMSADMIN
//gsoap zadm service method-action: ExecuteQuery urn:RMSADMINIntf-IRMSADMIN#ExecuteQuery

//gsoap ztrk service name: IRMSTRACKING
//gsoap ztrk service style: rpc
//gsoap ztrk service encoding: encoded
//gsoap ztrk service namespace: urn:RMSTRACKINGIntf-IRMSTRACKING
//gsoap ztrk schema namespace: urn:RMSTRACKINGIntf-IRMSTRACKING
//gsoap ztrk service method-action: GetUnitsAndLastLocations urn:RMSTRACKINGIntf-IRMSTRACKING#GetUnitsAndLastLocations
//gsoap ztrk service method-action: TTWGetLastDetailWorkingTime urn:RMSTRACKINGIntf-IRMSTRACKING#TTWGetLastDetailWorkingTime
//gsoap ztrk service method-action: InsertMessagesEx urn:RMSTRACKINGIntf-IRMSTRACKING#InsertMessagesEx
//gsoap ztrk service method-action: SendMissionFromOperation urn:RMSTRACKINGIntf-IRMSTRACKING#SendMissionFromOperation
//gsoap ztrk service method-action: DeleteOperations urn:RMSTRACKINGIntf-IRMSTRACKING#DeleteOperations
//gsoap ztrk service method-action: BrisalSubscribe urn:RMSTRACKINGIntf-IRMSTRACKING#BrisalSubscribe
//gsoap ztrk service method-action: AddNewWebfleetUnit urn:RMSTRACKINGIntf-IRMSTRACKING#AddNewWebfleetUnit
//gsoap ztrk service method-action: ChangeDeviceCode urn:RMSTRACKINGIntf-IRMSTRACKING#ChangeDeviceCode
//gsoap ztrk service method-action: DeleteUnitAndGroupAndDetail urn:RMSTRACKINGIntf-IRMSTRACKING#DeleteUnitAndGroupAndDetail
//gsoap ztrk service method-action: GetUnits urn:RMSTRACKINGIntf-IRMSTRACKING#GetUnits

//gsoap zalert service name: IRMSALERT
//gsoap zalert service style: rpc
//gsoap zalert service encoding: encoded
//gsoap zalert service namespace: urn:RMSALERTIntf-IRMSALERT
//gsoap zalert schema namespace: urn:RMSALERTIntf-IRMSALERT
//gsoap zalert service method-action: GetAlertsUnacqByDateEx urn:RMSALERTIntf-IRMSALERT#GetAlertsUnacqByDateEx
//gsoap zalert service method-action: AcqAlert urn:RMSALERTIntf-IRMSALERT#AcqAlert
//gsoap zalert service method-action: TTWGetWorkingTimesAlertConfig urn:RMSALERTIntf-IRMSALERT#TTWGetWorkingTimesAlertConfig
//gsoap zalert service method-action: TTWSetWorkingTimesAlertConfig urn:RMSALERTIntf-IRMSALERT#TTWSetWorkingTimesAlertConfig
//gsoap zalert service method-action: GetNbAlertsByDateAndType urn:RMSALERTIntf-IRMSALERT#GetNbAlertsByDateAndType

//gsoap zctl service name: ZAZEControl
//gsoap zctl service style: rpc
//gsoap zctl service encoding: encoded
//gsoap zctl service namespace: urn:RMSControlIntf-ZAZEControl
//gsoap zctl schema namespace: urn:RMSControlIntf-ZAZEControl
//gsoap zctl service method-action: IsAlive urn:RMSControlIntf-ZAZEControl#IsAlive

typedef time_t xsd__dateTime;

// Attachment content: the packed records of the request exchange.
class xsd__base64Binary {
  public:
    unsigned char *__ptr;
    int __size;
    char *id;
    char *type;
    char *options;
};

// The alert type travels as its enumeration name ("atWarning", ...). It is
// read as text so that a name this program does not know yet costs one
// alert its type, not the whole answer; the converter maps it.
typedef std::string ualert__TRMSAlertType;

// Arrays are SOAP-encoded (SOAP-ENC:Array with SOAP-ENC:arrayType), as the
// RPC/encoded contract wants: soapcpp2 encodes a __ptr/__size class that way
// only when its name has no namespace prefix, hence the enc_ names (the
// record arrays are declared the same way in zaze_records.gsoap.in).
class enc_TRMSArrayOfId { public: int *__ptr; int __size; };
class enc_TRMSArrayOfString { public: std::string *__ptr; int __size; };
class enc_TRMSArrayOfFloat { public: double *__ptr; int __size; };

#import "zaze_records.h"

// ZAZEGeneralServices
int zgen__GetConfigValue(std::string sKey, std::string &return_);

// ZAZEConnection
int zcon__Login(std::string sUser, std::string sPassword, struct zcon__LoginResponse { int return_; uconst__TRMSSession *Session; } &r);
int zcon__AddJournalItem(uconst__TRMSSession *Session, std::string sUser, std::string sKind, std::string sDescr, struct zcon__AddJournalItemResponse { int return_; int index_; } &r);

// ZAZEUser
int zuser__GetUser(uconst__TRMSSession *Session, int idToSearch, struct zuser__GetUserResponse { int return_; uuser__TRMSUserData *value; } &r);
int zuser__GetCurrentAccount(uconst__TRMSSession *Session, uacc__TRMSAccountData *&return_);

// IRMSORGANIZATION
int zorg__SetAccount(uconst__TRMSSession *Session, uacc__TRMSAccountData *value, int &return_);

// IRMSUNIT
int zunit__GetFleetUnitsFromAccount(uconst__TRMSSession *Session, enc_TRMSArrayOfFleetUnit *&return_);
int zunit__GetUnitsIdFromFleetUnit(uconst__TRMSSession *Session, int FleetId, enc_TRMSArrayOfId *&return_);
int zunit__GetUnitsDetail(uconst__TRMSSession *Session, enc_TRMSArrayOfUnitDetail *&return_);
int zunit__GetEntretiens(uconst__TRMSSession *Session, enc_TRMSArrayOfEntretien *&return_);

// IRMSOPERATION
int zope__GetProfilesSendingMission(uconst__TRMSSession *Session, enc_TRMSArrayOfProfileSendingMission *&return_);
int zope__GetOperationTypesEx(uconst__TRMSSession *Session, enc_TRMSArrayOfOperationType *&return_);
int zope__GetOperationsWithCriteriaEx(uconst__TRMSSession *Session, std::string sCriteria, enc_TRMSArrayOfOperation *&return_);
int zope__AddOperationEx(uconst__TRMSSession *Session, uope__TRMSOperationData *value, struct zope__AddOperationExResponse { int return_; int index_; } &r);
int zope__SetProfileSendingMissionFromOperation(uconst__TRMSSession *Session, int opeid, int psmid, int &return_);

// ZAZEClient
int zcli__LoginClient(std::string sUser, std::string sPassword, uconst__TRMSSession *&return_);

// ZAZEPlanning
int zpln__XGetPlanningItems(uconst__TRMSSession *Session, int SceId, double dtFrom, double dtTo, enc_TRMSArrayOfId *UnitIds, struct zpln__XGetPlanningItemsResponse { int return_; xsd__base64Binary *items; } &r);
int zpln__XGetPlanningItemsSubContractors(uconst__TRMSSession *Session, int iGroupId, struct zpln__XGetPlanningItemsSubContractorsResponse { int return_; xsd__base64Binary *items; } &r);
int zpln__XGetPlanningItemsNoDispatched(uconst__TRMSSession *Session, int iGroupId, struct zpln__XGetPlanningItemsNoDispatchedResponse { int return_; xsd__base64Binary *items; } &r);

// IRMSTRACKINGEx
int ztrkx__TTWGetWorkingTimeFromDrivers(uconst__TRMSSession *Session, double dtFrom, double dtTo, enc_TRMSArrayOfString *Drivers, enc_TTTWArrayOfTotalWorkingTime *&return_);
int ztrkx__TTWGetWorkingTimeFromDriversSA(uconst__TRMSSession *Session, double dtFrom, double dtTo, enc_TRMSArrayOfString *Drivers, struct ztrkx__TTWGetWorkingTimeFromDriversSAResponse { int return_; xsd__base64Binary *items; } &r);
int ztrkx__DoTTWGetDetailWorkingTimeFromDrivers(uconst__TRMSSession *Session, std::string sDriversNo, std::string sLikeDriversNo, double dtFrom, double dtTo, enc_TTTWArrayOfWorkingTimes *&return_);
int ztrkx__DoTTWGetDetailWorkingTimeFromDriversSA(uconst__TRMSSession *Session, std::string sDriversNo, std::string sLikeDriversNo, double dtFrom, double dtTo, struct ztrkx__DoTTWGetDetailWorkingTimeFromDriversSAResponse { int return_; xsd__base64Binary *items; } &r);
int ztrkx__TTWGetWorkingTimesAlerts(uconst__TRMSSession *Session, int AccountID, enc_TRMSArrayOfString *DriversNo, double dtFrom, double dtTo, enc_TTTWArrayOfWorkingTimesAlerts *&return_);
int ztrkx__TTWGetWorkingTimesAlertsSA(uconst__TRMSSession *Session, int AccountID, enc_TRMSArrayOfString *DriversNo, double dtFrom, double dtTo, struct ztrkx__TTWGetWorkingTimesAlertsSAResponse { int return_; xsd__base64Binary *items; } &r);
int ztrkx__GetMessagesFromUnitsEx(uconst__TRMSSession *Session, enc_TRMSArrayOfId *ids, double dtFrom, double dtTo, int iNbMaxMsg, double dtLastModif, enc_TRMSArrayOfId *StatusIds, enc_TRMSArrayOfMessages *&return_);
int ztrkx__GetDetailTripFromVehicle(uconst__TRMSSession *Session, enc_TRMSArrayOfId *aVehiIds, double dtFrom, double dtTo, enc_TRMSArrayOfTrip *&return_);
int ztrkx__GetDetailTripFromVehicleSA(uconst__TRMSSession *Session, enc_TRMSArrayOfId *aVehiIds, double dtFrom, double dtTo, struct ztrkx__GetDetailTripFromVehicleSAResponse { int return_; xsd__base64Binary *items; } &r);
int ztrkx__GetUnReadMsg(uconst__TRMSSession *Session, double dtFrom, double dtTo, std::string sDriverNo, int &return_);

// ZAZE_MAP
int zmap__GeocodeAddress(std::string sAddress, std::string sZipCode, std::string sCity, std::string sCountry, uaddr__TRMSAddressData *&return_);

// IRMSADMIN
int zadm__ExecuteQuery(uconst__TRMSSession *session, std::string sValue, int &return_);

// IRMSTRACKING
int ztrk__GetUnitsAndLastLocations(uconst__TRMSSession *Session, enc_TRMSArrayOfUnitLocation *&return_);
int ztrk__TTWGetLastDetailWorkingTime(uconst__TRMSSession *Session, std::string sDriverNo, utw__TTTWWorkingTimes *&return_);
int ztrk__InsertMessagesEx(enc_TRMSArrayOfMessages *msgs, int &return_);
int ztrk__SendMissionFromOperation(uconst__TRMSSession *Session, int iUnitId, int iMode, int iSendingProfile, std::string sDestNumber, std::string sTourLabel, std::string sTourDescr, double dtFrom, double dtTo, int &return_);
int ztrk__DeleteOperations(uconst__TRMSSession *Session, enc_TRMSArrayOfId *opeIds, int &return_);
int ztrk__BrisalSubscribe(uconst__TRMSSubscription *subscription, int &return_);
int ztrk__AddNewWebfleetUnit(int AccountId, std::string sObjectNo, struct ztrk__AddNewWebfleetUnitResponse { int return_; int index_; } &r);
int ztrk__ChangeDeviceCode(int unitId, std::string sNewDeviceCode, std::string sNewName, std::string sNewImmat, int &return_);
int ztrk__DeleteUnitAndGroupAndDetail(int UnitId, int &return_);
int ztrk__GetUnits(enc_TRMSArrayOfUnit *&return_);

// IRMSALERT
int zalert__GetAlertsUnacqByDateEx(uconst__TRMSSession *Session, double dtBegin, double dtEnd, enc_TRMSArrayOfAlert *&return_);
int zalert__AcqAlert(uconst__TRMSSession *Session, int AlertId, int &return_);
int zalert__TTWGetWorkingTimesAlertConfig(int AccountID, bool bOnlyActiveOnes, enc_TTWArrayOfWorkingTimesAlertConfig *&return_);
int zalert__TTWSetWorkingTimesAlertConfig(utw__TTWWorkingTimesAlertConfig *value, int &return_);
int zalert__GetNbAlertsByDateAndType(int iAccountId, double dtBegin, double dtEnd, int iType, std::string sLike, int &return_);

// ZAZEControl
int zctl__IsAlive(bool &return_);
