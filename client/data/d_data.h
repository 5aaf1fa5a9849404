#pragma once

#include "data/agent_request.h"
#include "data/backend.h"
#include "data/refresh.h"
#include "gateway_settings.h"
#include "tdatetime.h"
#include "u_MultiLangue.h"
#include "u_rms_records.h"
#include "u_rms_tomtomwork.h"
#include "u_rms_tomtomwork_notice.h"
#include "u_rms_tomtomwork_type.h"

#include <QObject>
#include <QStringList>

#include <climits>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace data {
class TRulesStore;
class TUnitsStore;
class TDriversStore;
class TAlertsStore;
class TInfractionsStore;
} // namespace data

// The client's data module: paths, settings, the session and the feature
// stores with the scheduler that refreshes them. One instance, created
// before the main window. It shows nothing: failures reach the window as
// results and signals, never as message boxes.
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
    // False when the exchange folder could not be made (the window warns).
    bool bTempDirReady = true;

    // Trace: the main window routes these to its log.
    using TTraceEvent =
        std::function<void(QObject* sender, const QString& module, const QString& msg)>;
    TTraceEvent FOnTrace;
    void DoTrace(const QString& module, const QString& msg);
    // Takes a load of the rules: the data module's copy and the limits.
    void ApplyRules(const tarv::TTWArrayOfWorkingTimesAlertConfig& rules);
    // The account's regulation parameters (FsInfo8) just stored on the
    // backend: the account held since sign-in takes them, and the limits
    // derived from them follow.
    void SetAccountParams(const QString& params);

    // Languages; FsLanguageError is set when the file was unreadable.
    std::unique_ptr<tarv::TLangItemList> FLangItems;
    QStringList FslLangInFile;
    QString FsLanguageError;

    // Endpoints and the backend calls (off the interface thread, with the
    // limits of the deployment settings).
    QString sBaseURL;
    QString sControlURL;
    data::TBackend Backend;
    void InitWebServices();

    // Session: the texts typed on the login tab, then what the backend gave.
    QString sAccount, sLogin, sPwd;
    tarv::TRMSSession Session;
    tarv::TRMSUserData User;
    std::optional<tarv::TRMSAccountData> Account;
    tarv::TRMSArrayOfFleetUnit aFleets;
    // The account's working-time rules and the continuous-driving limits
    // (minutes) that colour the "CC" column.
    // The account's rules as last loaded (Rules), and the continuous-driving
    // limits derived from them: changed only by a load of the rules store.
    tarv::TTWArrayOfWorkingTimesAlertConfig FWorkingTimesAlertConfig;
    int FiWorkingTimesAlertConfigDrivingPeriodWarningLimit = INT_MAX;
    int FiWorkingTimesAlertConfigDrivingPeriodAlertLimit = INT_MAX;
    // Mission sending profiles and operation types, read once after sign-in.
    tarv::TRMSArrayOfProfileSendingMission FProfilesSendingMission;
    tarv::TRMSArrayOfOperationType FOperationTypes;
    tarv::TDateTime FdtPlanningFrom = 0, FdtPlanningTo = 0;

    // Working-time and display options (ini file).
    bool FbCheckWorkingTimeDuration = false;
    int FiMaxWorkingTimeDuration = 30;
    bool bDisplaySynoptic = true;
    bool bDisplayfullVehiName = false;
    tarv::TTTWGeocodedAddress FDepotAddress;
    // Writes the depot into the DEPOT section of the client ini file (all
    // its keys in one save) and, only once written, makes it the depot.
    // False when the file could not be written.
    bool SaveDepotAddress(const tarv::TTTWGeocodedAddress& depot);
    // The client ini file: the program file with ".ini".
    QString IniFilePath() const;

    // Sign-in: Login, GetUser, then the account, its fleets and its
    // working-time rules, all on a worker; `done` gets 0 on success, the
    // backend's status when it refused, -1 when a call failed. A newer
    // sign-in or CancelSignIn drops the answer of the one in progress.
    struct TSignInOutcome {
        int status = -1;
        bool timedOut = false;
        bool cancelled = false;
        QString error;
    };
    void OpenSession(const QString& login, const QString& password,
                     std::function<void(const TSignInOutcome&)> done);
    void CancelSignIn();
    bool SigningIn() const { return m_signingIn; }
    // One probe of the control service (never uses the session): alive or
    // not, and how long it took.
    void ProbeServer(QObject* receiver, std::function<void(bool alive, qint64 ms)> done);

    // Heavy requests through the request agent, as the signed-in user.
    data::TAgentSetup AgentSetup();
    int FiAgentWaitLimitMs = 120000;
    int FiAgentPollMs = 100;
    bool bWatchExchangeFolder = true;

    // WEBFLEET.connect ([Webfleet] Url and ApiKey of the deployment
    // settings), driven by replies on this thread's network manager, and
    // the account's WEBFLEET login (information fields 4, 5 and 6, trimmed).
    tarv::TTWebfleetClient Webfleet;
    QNetworkAccessManager* Network = nullptr;
    tarv::TTWLogin WebfleetLogin() const;
    // WEBFLEET's critical errors, mailed to the maker's support (at most
    // once an hour per WEBFLEET account, never waited for).
    tarv::TTWCriticalErrorMailer* CriticalErrorMailer = nullptr;

    // The map web service and the hosted gateway ([Gateway] of the
    // deployment settings): routes, geocoding and reverse geocoding. Their
    // calls block, so they run off this thread (Backend.Call, or the
    // export's own worker), with a copy of these settings.
    tarv::gw::TGatewaySettings Gateway;

    // The feature stores and their scheduler.
    data::TRefreshScheduler Refresh;
    data::TUnitsStore* Units = nullptr;
    data::TDriversStore* Drivers = nullptr;
    data::TAlertsStore* Alerts = nullptr;
    data::TInfractionsStore* Infractions = nullptr;
    // The account's working-time and alert rules (settings dialogs).
    data::TRulesStore* Rules = nullptr;
    // Loads the rules again (after the infraction settings close).
    void LoadAllWorkingTimesAlertConfig();
    // Views not built yet: their refreshes run and load nothing.
    data::TPendingStore Messages, Entretiens, Planning, MapDrivers;

    // The timer handlers, also called directly by the views.
    void TimerLocTimer() { Refresh.Tick(data::rfLocations); }
    void TimerMsgTimer() { Refresh.Tick(data::rfMessages); }
    void TimerEntTimer() { Refresh.Tick(data::rfEntretiens); }
    void TimerAlertTimer() { Refresh.Tick(data::rfAlerts); }
    void TimerPlnTimer() { Refresh.Tick(data::rfPlanning); }
    void TimerDriverTimer() { Refresh.Tick(data::rfDrivers); }
    void TimerMapTimer() { Refresh.Tick(data::rfMapDrivers); }
    void TimerInfractionTimer() { Refresh.Tick(data::rfInfractions); }
    void DoGetLocations() { TimerLocTimer(); }
    void DoGetAlerts() { TimerAlertTimer(); }
    void DoGetDriver() { Refresh.RunNow(data::rfDrivers); }
    void DoGetMapDriver() { Refresh.RunNow(data::rfMapDrivers); }
    // After sign-in: the planning window, the session lists, the timers.
    void ActiveAutomaticRefresh();

    // Set once the close was confirmed: no refresh starts any more and the
    // requests in progress are dropped.
    bool bForceTermination = false;
    void ForceTermination();
    bool bIsReadyForTermination() const;

    // Empties and removes the exchange folder and frees the language list.
    void FreeTheUnit();

signals:
    // A request file could not be written into the exchange folder (full
    // disk, no right to write): every view keeps its old figures until one
    // can be written again. Emitted when that starts, not at every request.
    void exchangeUnwritable(const QString& error);

private:
    bool m_exchangeWritable = true;
    int m_signInGeneration = 0;
    bool m_signingIn = false;
};

// The one data module of the client (null before creation).
extern TdmData* dmData;
