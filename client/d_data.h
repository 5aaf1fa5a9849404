#pragma once

#include "tdatetime.h"
#include "u_MultiLangue.h"
#include "u_convert_data_type.h"
#include "u_rms_records.h"
#include "u_rms_services.h"
#include "u_rms_tomtomwork_type.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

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

    // Refresh state.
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

private:
    void DataModuleCreate();
    template <class D>
    std::vector<D> AgentQuery(const char* operation, tarv::TTARVELRequestType type,
                              const QStringList& params);
};

// The one data module of the client (null before creation).
extern TdmData* dmData;
