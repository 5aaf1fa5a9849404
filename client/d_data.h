#pragma once

#include "tdatetime.h"
#include "u_MultiLangue.h"
#include "u_convert_data_type.h"
#include "u_drivers.h"
#include "u_rms_records.h"
#include "u_rms_services.h"
#include "u_rms_tomtomwork.h"
#include "u_rms_tomtomwork_type.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>
#include <QTimer>

#include <climits>
#include <functional>
#include <memory>
#include <optional>

// The client's central data module: paths, service endpoints, the session,
// the cached lists with their locks, the refresh timers and the language
// list. One instance, created before the main window.
class TdmData : public QObject {
    Q_OBJECT
public:
    // Every path derives from the folder of the program file (tarv::ProgramFile).
    explicit TdmData(QObject* parent = nullptr);
    ~TdmData() override;

    // Paths: the exchange folder, where requests are written and responses
    // expected, and the request agent with its backup copy.
    QString FsTempDir, REQ_IN, REQ_OUT, REQ_EXE, REQ_REF;
    QString FsProgramFile;

    // Trace: the main window routes these to its log.
    using TTraceEvent =
        std::function<void(QObject* sender, const QString& module, const QString& msg)>;
    TTraceEvent FOnTrace;
    void DoTrace(const QString& module, const QString& msg);

    // Languages.
    std::unique_ptr<tarv::TLangItemList> FLangItems;
    QStringList FslLangInFile;
    // Translates a window or frame under `section`; nothing without a list.
    void UpdateLanguage(const QString& section, QWidget* w);

    // Endpoints and the backend's services (one proxy per service).
    QString sBaseURL;
    QString sControlURL;
    tarv::TZazeServices Services;
    void InitWebServices();

    // Refresh timers, created disabled.
    QTimer TimerMsg, TimerLoc, TimerAlert, TimerEnt, TimerPln, TimerDriver, TimerInfraction,
        TimerMap;

    // Refresh state: each refresh runs under its "working" flag; a second
    // run while one waits for the agent (the wait keeps the event loop
    // going) returns at once.
    bool bIsLOCWorking = false, bIsMSGWorking = false, bIsPLNWorking = false, bIsENTWorking = false,
         bIsALERTWorking = false, bIsDRIVERWorking = false, bIsMAPDRIVERWorking = false,
         bIsInfractionWorking = false;
    int FiLoadTTWVehicleCounter = 0;

    // Locks of the cached lists (re-entrant on the main thread).
    QRecursiveMutex csLocationLock, csMessageLock, csEntretienLock, csAlertLock, csPlanningLock,
        csDriverLock, csMapDriverLock, csTTWVehicleLock, csInfractionLock;

    // Periods (local day numbers with fraction).
    tarv::TDateTime FdtPlanningFrom = 0, FdtPlanningTo = 0, FdtInfractionFrom = 0,
                    FdtInfractionTo = 0, FdtMessageFrom = 0, FdtMessageTo = 0, FdtMapDriver = 0,
                    FdtDriverFrom = 0, FdtDriverTo = 0, FdtAlertFrom = 0, FdtAlertTo = 0;

    // Message and alert cursors.
    int FiLastMsgIdLoaded = -1;
    int FiLastAlertIdLoaded = -1;
    tarv::TDateTime FdtLastMsgChange = 0;
    int FiNbNewMsg = 0;

    // Session: the texts typed on the login tab, then what the backend gave.
    QString sAccount, sLogin, sPwd;
    tarv::TRMSSession Session;
    tarv::TRMSUserData User;
    std::optional<tarv::TRMSAccountData> Account;
    tarv::TRMSArrayOfFleetUnit aFleets;
    std::vector<int> unitIds;
    bool bUnitLoaded = false;

    // Working-time and display options (ini file).
    bool FbCheckWorkingTimeDuration = false;
    int FiMaxWorkingTimeDuration = 30;
    bool bDisplaySynoptic = true;
    bool bDisplayfullVehiName = false;

    tarv::TTTWGeocodedAddress FDepotAddress;

    // Set once the close was confirmed: no refresh starts any more.
    bool bForceTermination = false;
    int iNbItems = 0;

    // Sign-in (the three typed texts are kept in sAccount/sLogin/sPwd by the
    // caller). 0 on success, the backend's status when it refused, -1 when a
    // call failed.
    int OpenSession(const QString& login, const QString& password);
    tarv::TRMSArrayOfId GetUnitsIdFromFleet(int fleetId);
    // The control service answers (never uses the session).
    bool IsServerAlive();
    // Signs in through the client service; the user id, or -1.
    int OpenSessionClient(const QString& login, const QString& password);

    // Mission sending profiles and operation types, read once after sign-in.
    tarv::TRMSArrayOfProfileSendingMission FProfilesSendingMission;
    tarv::TRMSArrayOfOperationType FOperationTypes;

    // Units and their last locations, shared by most views. Codes are kept
    // without their account prefix (the text after the first ".").
    tarv::TRMSArrayOfUnitLocation FUnitsAndLocations;
    tarv::TRMSArrayOfUnitDetail FUnitsDetail;
    int GetCountLocations();
    std::optional<tarv::TRMSUnitLocationData> GetLocationByIndex(int i);
    std::optional<tarv::TRMSUnitLocationData> GetUnitAndLocationByIndex(int i);
    std::optional<tarv::TRMSUnitLocationData> GetUnitAndLocationByUnitId(int unitId);
    std::optional<tarv::TRMSUnitLocationData> GetUnitAndLocationByCode(const QString& sCode);
    std::optional<tarv::TRMSUnitDetailData> GetUnitDetailByUnitId(int unitId);
    std::optional<tarv::TRMSUnitDetailData> GetUnitDetailByCode(const QString& sCode);

    // Timer handlers: each may also be called directly. They return at once
    // while their refresh runs or once termination was asked.
    void TimerLocTimer();
    void TimerMsgTimer();
    void TimerEntTimer();
    void TimerAlertTimer();
    void TimerPlnTimer();
    void TimerDriverTimer();
    void TimerMapTimer();
    void TimerInfractionTimer();
    // Immediate refreshes asked by the views.
    void DoGetLocations() { TimerLocTimer(); }
    void DoGetMessages() { TimerMsgTimer(); }
    void DoGetEntretien() { TimerEntTimer(); }
    void DoGetAlerts() { TimerAlertTimer(); }
    void DoGetPlanning() { TimerPlnTimer(); }
    void DoGetInfraction() { TimerInfractionTimer(); }
    void DoGetDriver();    // under its flag, the timer untouched
    void DoGetMapDriver(); // likewise
    // Starts the periodic refresh after sign-in.
    void ActiveAutomaticRefresh();

    // The refreshes. Each fetches its data, replaces its list under its lock
    // and emits its ready signal; a failed fetch keeps the previous list.
    void LoadLocations();
    void LoadMessages();
    void LoadEntretiens();
    void LoadAlerts();
    void LoadPlanning();
    void LoadDrivers();
    void LoadMapDrivers();
    void LoadInfractions();
    // The account's working-time alert configuration (after sign-in).
    void LoadAllWorkingTimesAlertConfig();

    // Called with the module name at the start of every refresh run (tests
    // watch the order and re-enter from it).
    std::function<void(const QString& refresh)> FOnRefreshRun;

    void ForceTermination();
    // True when none of the refreshes is running.
    bool bIsReadyForTermination() const;

    // Empties and removes the exchange folder and frees the language list.
    void FreeTheUnit();

    // Heavy requests through the request agent: each writes a request file,
    // starts vorpelthread and waits (keeping the window alive) for its
    // response file. Every one answers an empty list on any failure.
    tarv::TRMSArrayOfUnitLocation GetMULTITHREADUnitsAndLastLocations();
    tarv::TTTWArrayOfTotalWorkingTime GetMULTITHREADWorkingTime(const QStringList& drivers,
                                                                tarv::TDateTime dtDay);
    tarv::TTTWArrayOfWorkingTimes GetMULTITHREADDetailWorkingTime(const QString& sDriver,
                                                                  const QString& sLikeDriver,
                                                                  tarv::TDateTime dtFrom,
                                                                  tarv::TDateTime dtTo);
    tarv::TRMSArrayOfMessages GetMULTITHREADMessages(const std::vector<int>& unitIds, int iNbMax,
                                                     const std::vector<int>& statusIds,
                                                     tarv::TDateTime dtLastChange,
                                                     tarv::TDateTime dtTo, tarv::TDateTime dtFrom);
    tarv::TRMSArrayOfAlert GetMULTITHREADAlerts(tarv::TDateTime dtFrom, tarv::TDateTime dtTo);
    tarv::TRMSArrayOfEntretien GetMULTITHREADEntretiens();
    tarv::TTTWArrayOfWorkingTimesAlerts GetMULTITHREADWorkingTimesAlerts(int accountId,
                                                                         const QString& sDriversNo,
                                                                         tarv::TDateTime dtFrom,
                                                                         tarv::TDateTime dtTo);
    tarv::TRMSArrayOfOperation GetMULTITHREADPlanning(const QString& sCriteria);

    // False after an agent query whose response did not arrive or could not
    // be read (an empty list then means "unknown", not "none").
    bool FbLastAgentQueryOk = true;

    // Writes the request, starts the agent and waits; true when the response
    // file arrived.
    bool RunAgentRequest(tarv::TTARVELRequestType type, const QString& requestPath,
                         const QString& responsePath, const QStringList& params);
    void WriteRequestFile(tarv::TTARVELRequestType type, const QString& requestPath,
                          const QString& responsePath, const QStringList& params);

    // How long to wait for the agent, and how often to look for its answer
    // besides watching the exchange folder.
    int FiAgentWaitLimitMs = 120000;
    int FiAgentPollMs = 100;
    // The exchange folder is watched so that a response is read as soon as
    // it is renamed into place; without the watcher only the poll finds it.
    bool bWatchExchangeFolder = true;

    // Alerts: the unacknowledged alerts of the period (FdtAlertFrom..To),
    // replaced by LoadAlerts under csAlertLock and read under it.
    tarv::TRMSArrayOfAlert FaAlerts;
    int GetCountAlerts(); // -1 when the list cannot be read
    std::optional<tarv::TRMSAlertData> GetAlertByIndex(int i);
    tarv::TRMSArrayOfAlert GetAlerts(); // a copy, taken under the lock
    // Acknowledges an alert at the backend: 0 done; its status when it
    // refused; 1 when the call failed.
    int AcqAlert(int iAlertID);

    // Drivers dashboard
    // The WEBFLEET.connect client ([Webfleet] Url and ApiKey of the
    // deployment settings) and the account's WEBFLEET login (information
    // fields 4, 5 and 6 of the account, trimmed).
    tarv::TTWebfleetClient Webfleet;
    tarv::TTWLogin WebfleetLogin() const;
    // The account's drivers in WEBFLEET's order, their totals over
    // FdtDriverFrom..FdtDriverTo (numbers without the account prefix), and
    // both paired by driver number, sorted by service time. csDriverLock.
    tarv::TTTWDriverList FTTWDrivers;
    tarv::TTTWArrayOfTotalWorkingTime FDayWorkingTimes;
    std::vector<drv::TDriverMemory> FDriversMemory;
    bool FbDriversLoaded = false;
    // The period the totals were read for (a failed read keeps them only
    // for the same period).
    tarv::TDateTime FdtTotalsFrom = -1, FdtTotalsTo = -1;
    // The account's WEBFLEET vehicles (csTTWVehicleLock), read on the first
    // drivers refresh and then on every tenth.
    tarv::TTTWVehicleList FTTWVehicles;
    bool FbTTWVehiclesLoaded = false;
    void LoadTTWVehicles();
    // The account's working-time rules and the continuous-driving limits
    // (minutes) that colour the "CC" column.
    tarv::TTWArrayOfWorkingTimesAlertConfig FWorkingTimesAlertConfig;
    int FiWorkingTimesAlertConfigDrivingPeriodWarningLimit = INT_MAX;
    int FiWorkingTimesAlertConfigDrivingPeriodAlertLimit = INT_MAX;

    int GetCountDrivers();
    std::optional<tarv::TTTWDriver> GetDriverByIndex(int i);
    std::optional<tarv::TTTWDriver> GetDriverByNo(const QString& driverNo);
    int GetDriverIndexByNo(const QString& driverNo);
    std::optional<tarv::TTTWDriver> GetDriverByObjectNo(const QString& objectNo);
    // The driver of the i-th entry by service time.
    std::optional<tarv::TTTWDriver> GetDriverByTimeService(bool lock, int i);
    // A copy of the driver's totals, or none.
    std::optional<tarv::TTWTotalWorkingTime> GetDriverDayWorkingTime(bool lock,
                                                                     const QString& driverNo);
    // Contract hours as a duration in days (hours / 24).
    double GetContractHoursFromDriver(const tarv::TTTWDriver& driver) const;
    // Rewrites the driver's contract tag and pushes the driver to WEBFLEET;
    // on a refusal the local description is left as WEBFLEET has it and
    // the error id and text are answered.
    bool SetContractHoursToDriver(const QString& driverNo, int hours, QString* errorId = nullptr,
                                  QString* errorText = nullptr);
    tarv::TTTWGeocodedAddress GetAddDomFromDriver(const tarv::TTTWDriver& driver) const;
    bool SetAddDomToDriver(const QString& driverNo, double longitude, double latitude,
                           QString* errorId = nullptr, QString* errorText = nullptr);
    void UpdateDriver(const tarv::TTTWDriver& driver, QString& errorId, QString& errorText);
    void UpdateDriverAddress(const tarv::TTTWDriver& driver, QString& errorId, QString& errorText);
    std::optional<tarv::TTTWVehicle> GetTTWVehicleByCode(const QString& objectNo);
    QString GetTTWImmatByCode(const QString& objectNo);

signals:
    // The ready messages of the refreshes, connected queued to the main window.
    void locationsReady();   // positions: at least one newer position
    void messagesReady();    // messages
    void entretiensReady();  // maintenance
    void alertsReady();      // alerts
    void planningReady();    // planning
    void driversReady();     // drivers' working times
    void mapDriversReady();  // map drivers
    void infractionsReady(); // infractions

private:
    void DataModuleCreate();
    // The shared pattern of every timer handler; `timer` may be null
    // (immediate refreshes that leave the timer alone).
    void RunRefresh(bool& working, QTimer* timer, const QString& module, bool restartTimer,
                    void (TdmData::*refresh)());
    template <class D>
    std::vector<D> AgentQuery(const char* operation, tarv::TTARVELRequestType type,
                              const QStringList& params);
};

// The one data module of the client (null before creation).
extern TdmData* dmData;
