#pragma once

// The backend's services as both programs reach them: the catalogue of
// interfaces with their URL segments and namespaces, and TZazeServices, one
// proxy per service with a typed method per operation the programs call.
// Transport errors and SOAP faults are thrown as ESoapFault; statuses are
// returned as they come (0 = success).

#include "errors.h"
#include "u_rms_records.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace tarv {

struct TServiceInfo {
    const char* interfaceName;
    const char* proxyName;
    const char* segment;      // URL segment after the base URL
    const char* agentSegment; // the agent's segment where it differs
    const char* ns;           // registration namespace
};

// Every service of the backend, in catalogue order.
const std::vector<TServiceInfo>& ServiceCatalogue();

// Path after the backend host: debug or production, client or agent.
QString BackendPath(bool debug, bool agent);
// Path of the control service after the control host.
QString ControlPath();

class ESoapFault : public Error {
public:
    using Error::Error;
};

class TZazeServices {
public:
    // The agent addresses the tracking extension under its own segment and
    // has no control service.
    explicit TZazeServices(bool agent = false);
    ~TZazeServices();
    TZazeServices(const TZazeServices&) = delete;
    TZazeServices& operator=(const TZazeServices&) = delete;

    // Every proxy gets baseUrl + its segment; the control proxy controlUrl.
    void InitWebServices(const QString& baseUrl, const QString& controlUrl = QString());
    QString ProxyUrl(const QString& interfaceName) const;
    // Receive time-out of every proxy but the control proxy (0 = none).
    void SetReceiveTimeout(int seconds);
    void SetConnectTimeout(int seconds);
    // Every limit at once, in milliseconds: connecting, sending and
    // receiving on the backend proxies; the control proxy (the connection
    // probe) gets `probeMs` for all three.
    void SetTimeouts(int connectMs, int answerMs, int probeMs);

    // ZAZEConnection
    int Login(const QString& sUser, const QString& sPassword, TRMSSession& session);
    int AddJournalItem(const TRMSSession& session, const QString& sUser, const QString& sKind,
                       const QString& sDescr, int* index = nullptr);
    // ZAZEUser
    int GetUser(const TRMSSession& session, int idToSearch, TRMSUserData& value);
    std::optional<TRMSAccountData> GetCurrentAccount(const TRMSSession& session);
    // IRMSUNIT
    TRMSArrayOfFleetUnit GetFleetUnitsFromAccount(const TRMSSession& session);
    TRMSArrayOfId GetUnitsIdFromFleetUnit(const TRMSSession& session, int fleetId);
    TRMSArrayOfUnitDetail GetUnitsDetail(const TRMSSession& session);
    TRMSArrayOfEntretien GetEntretiens(const TRMSSession& session);
    // IRMSTRACKING
    TRMSArrayOfUnitLocation GetUnitsAndLastLocations(const TRMSSession& session);
    std::optional<TTTWWorkingTimes> TTWGetLastDetailWorkingTime(const TRMSSession& session,
                                                                const QString& sDriverNo);
    int InsertMessagesEx(const TRMSArrayOfMessages& msgs);
    int SendMissionFromOperation(const TRMSSession& session, int iUnitId, int iMode,
                                 int iSendingProfile, const QString& sDestNumber,
                                 const QString& sTourLabel, const QString& sTourDescr,
                                 double dtFrom, double dtTo);
    int DeleteOperations(const TRMSSession& session, const TRMSArrayOfId& opeIds);
    int BrisalSubscribe(const TRMSSubscription& subscription);
    int AddNewWebfleetUnit(int accountId, const QString& sObjectNo, int* index = nullptr);
    int ChangeDeviceCode(int unitId, const QString& sNewDeviceCode, const QString& sNewName,
                         const QString& sNewImmat);
    int DeleteUnitAndGroupAndDetail(int unitId);
    TRMSArrayOfUnit GetUnits();
    // IRMSTRACKINGEx
    TTTWArrayOfTotalWorkingTime TTWGetWorkingTimeFromDrivers(const TRMSSession& session,
                                                             double dtFrom, double dtTo,
                                                             const TRMSArrayOfString& drivers);
    int TTWGetWorkingTimeFromDriversSA(const TRMSSession& session, double dtFrom, double dtTo,
                                       const TRMSArrayOfString& drivers, QByteArray& items);
    TTTWArrayOfWorkingTimes DoTTWGetDetailWorkingTimeFromDrivers(const TRMSSession& session,
                                                                 const QString& sDriversNo,
                                                                 const QString& sLikeDriversNo,
                                                                 double dtFrom, double dtTo);
    int DoTTWGetDetailWorkingTimeFromDriversSA(const TRMSSession& session,
                                               const QString& sDriversNo,
                                               const QString& sLikeDriversNo, double dtFrom,
                                               double dtTo, QByteArray& items);
    TTTWArrayOfWorkingTimesAlerts TTWGetWorkingTimesAlerts(const TRMSSession& session,
                                                           int accountId,
                                                           const TRMSArrayOfString& driversNo,
                                                           double dtFrom, double dtTo);
    int TTWGetWorkingTimesAlertsSA(const TRMSSession& session, int accountId,
                                   const TRMSArrayOfString& driversNo, double dtFrom, double dtTo,
                                   QByteArray& items);
    TRMSArrayOfMessages GetMessagesFromUnitsEx(const TRMSSession& session, const TRMSArrayOfId& ids,
                                               double dtFrom, double dtTo, int iNbMaxMsg,
                                               double dtLastModif, const TRMSArrayOfId& statusIds);
    TRMSArrayOfTrip GetDetailTripFromVehicle(const TRMSSession& session,
                                             const TRMSArrayOfId& vehiIds, double dtFrom,
                                             double dtTo);
    int GetDetailTripFromVehicleSA(const TRMSSession& session, const TRMSArrayOfId& vehiIds,
                                   double dtFrom, double dtTo, QByteArray& items);
    int GetUnReadMsg(const TRMSSession& session, double dtFrom, double dtTo,
                     const QString& sDriverNo);
    // IRMSALERT
    TRMSArrayOfAlert GetAlertsUnacqByDateEx(const TRMSSession& session, double dtBegin,
                                            double dtEnd);
    int AcqAlert(const TRMSSession& session, int alertId);
    TTWArrayOfWorkingTimesAlertConfig TTWGetWorkingTimesAlertConfig(int accountId,
                                                                    bool bOnlyActiveOnes);
    int TTWSetWorkingTimesAlertConfig(const TTWWorkingTimesAlertConfig& value);
    int GetNbAlertsByDateAndType(int accountId, double dtBegin, double dtEnd, int iType,
                                 const QString& sLike);
    // IRMSOPERATION
    TRMSArrayOfProfileSendingMission GetProfilesSendingMission(const TRMSSession& session);
    TRMSArrayOfOperationType GetOperationTypesEx(const TRMSSession& session);
    TRMSArrayOfOperation GetOperationsWithCriteriaEx(const TRMSSession& session,
                                                     const QString& sCriteria);
    int AddOperationEx(const TRMSSession& session, const TRMSOperationData& value,
                       int* index = nullptr);
    int SetProfileSendingMissionFromOperation(const TRMSSession& session, int opeId, int psmId);
    // ZAZEPlanning
    int XGetPlanningItems(const TRMSSession& session, int sceId, double dtFrom, double dtTo,
                          const TRMSArrayOfId& unitIds, QByteArray& items);
    int XGetPlanningItemsSubContractors(const TRMSSession& session, int groupId, QByteArray& items);
    int XGetPlanningItemsNoDispatched(const TRMSSession& session, int groupId, QByteArray& items);
    // ZAZEGeneralServices
    QString GetConfigValue(const QString& sKey);
    // IRMSORGANIZATION
    int SetAccount(const TRMSSession& session, const TRMSAccountData& value);
    // IRMSADMIN
    int ExecuteQuery(const TRMSSession& session, const QString& sValue);
    // ZAZE_MAP
    std::optional<TRMSAddressData> GeocodeAddress(const QString& sAddress, const QString& sZipCode,
                                                  const QString& sCity, const QString& sCountry);
    // ZAZEClient
    std::optional<TRMSSession> LoginClient(const QString& sUser, const QString& sPassword);
    // ZAZEControl
    bool IsAlive();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarv
