/*
 * Builds and wires the client's one data module. The constructor derives every path from the
 * program folder, prepares the exchange folder, configures the backend, gateway and WEBFLEET
 * client, then creates the feature stores and binds each one to a refresh kind of the scheduler.
 * Rule loads flow from the rules store through ApplyRules into the continuous-driving limits.
 * After sign-in, ActiveAutomaticRefresh reads the session lists and starts the periodic refreshes.
 * Closing goes through ForceTermination, then bIsReadyForTermination, then FreeTheUnit and the
 * destructor, which stops the scheduler and unregisters the global notice handlers.
 */
#include "data/d_data.h"

#include "core/client_settings.h"
#include "core/drivers.h"
#include "core/globals.h"
#include "core/lang.h"
#include "data/agent_files.h"
#include "data/alerts_store.h"
#include "data/infractions_store.h"
#include "data/drivers_store.h"
#include "data/rules_store.h"
#include "data/units_store.h"
#include "deployment_settings.h"
#include "paths.h"
#include "u_rms_convert.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>

#include <cmath>
#include <utility>

// Set by the constructor and cleared by the destructor, but only while it still points at the
// instance being destroyed.
TdmData* dmData = nullptr;

// FsProgramFile is set in the initializer list because the ini path and the language file below
// are both derived from it.
TdmData::TdmData(QObject* parent) : QObject(parent), FsProgramFile(tarv::ProgramFile()) {
    setObjectName(QStringLiteral("dmData"));
    dmData = this;
    // What the converters read past in an answer (an unknown alert type)
    // reaches the trace; they run on the backend's workers.
    tarv::SetWireNoticeHandler([self = QPointer<TdmData>(this)](const QString& text) {
        // The handler may run after the module is gone, so the weak pointer is checked first. The
        // queued call is posted to the module, so DoTrace runs on its thread, and Qt discards the
        // call if the module is destroyed before delivery.
        if (self)
            QMetaObject::invokeMethod(
                self, [self, text] { self->DoTrace(QStringLiteral("Backend"), text); },
                Qt::QueuedConnection);
    });
    // The gateway's notices (an error code instead of an address, plain
    // HTTP allowed by the deployment) come from the callers' workers.
    tarv::gw::SetGatewayNoticeHandler([self = QPointer<TdmData>(this)](const QString& text) {
        if (self)
            QMetaObject::invokeMethod(
                self, [self, text] { self->DoTrace(QStringLiteral("Passerelle"), text); },
                Qt::QueuedConnection);
    });

    const QString folder = tarv::ProgramFolder();
    FsTempDir = folder + QStringLiteral("TEMP/");
    // Requests are written to and responses read from the same exchange folder.
    REQ_IN = FsTempDir;
    REQ_OUT = FsTempDir;
    REQ_EXE = folder + QStringLiteral("vorpelthread");
    REQ_REF = folder + QStringLiteral("vth.dat");

    // Done once here, before AgentSetup can hand REQ_EXE to any request.
    RepairAgentProgram(REQ_EXE, REQ_REF);
    // mkpath also creates missing parent folders; the flag is false only when the folder neither
    // existed nor could be made.
    bTempDirReady = QDir(FsTempDir).exists() || QDir().mkpath(FsTempDir);

    // bDebugMode is read here, so its value at construction decides the backend path used for the
    // module's whole life.
    InitWebServices();

    // Parented to the module, so it is destroyed with it.
    Network = new QNetworkAccessManager(this);
    Webfleet.OnTrace = [this](const QString& module, const QString& msg) {
        DoTrace(module, msg);
    };
    CriticalErrorMailer = new tarv::TTWCriticalErrorMailer(this);
    connect(CriticalErrorMailer, &tarv::TTWCriticalErrorMailer::trace, this, &TdmData::DoTrace);
    // The calls copy the client: the hook reaches this module only while it
    // lives.
    QPointer<TdmData> self(this);
    Webfleet.OnCriticalError = [self](const QString& account, const QString& id,
                                      const QString& message) {
        if (self)
            self->CriticalErrorMailer->Report(account, id, message, self->Session.FUserId);
    };

    // Each store gets the module by reference for its data and as its QObject parent, so it is
    // destroyed with the module.
    Units = new data::TUnitsStore(*this, this);
    Drivers = new data::TDriversStore(*this, this);
    Alerts = new data::TAlertsStore(*this, this);
    Infractions = new data::TInfractionsStore(*this, this);
    Rules = new data::TRulesStore(*this, this);
    // Every load of the rules store, including the one adopted at sign-in, recomputes the driving
    // limits.
    connect(Rules, &data::TRulesStore::loaded, this,
            [this](std::shared_ptr<const data::TRulesSnapshot> s) { ApplyRules(s->rules); });
    // Each refresh kind drives one store; the pending stores stand in for views whose refresh
    // loads nothing yet.
    Refresh.Bind(data::rfLocations, Units);
    Refresh.Bind(data::rfDrivers, Drivers);
    Refresh.Bind(data::rfAlerts, Alerts);
    Refresh.Bind(data::rfMessages, &Messages);
    Refresh.Bind(data::rfEntretiens, &Entretiens);
    Refresh.Bind(data::rfPlanning, &Planning);
    Refresh.Bind(data::rfMapDrivers, &MapDrivers);
    Refresh.Bind(data::rfInfractions, Infractions);
    connect(&Refresh, &data::TRefreshScheduler::trace, this, &TdmData::DoTrace);

    bool valid = true;
    // valid is an out flag. The list is made current and its languages listed even when the file
    // was unreadable; only the error text is kept in that case.
    FLangItems =
        std::make_unique<tarv::TLangItemList>(tarv::ChangeFileExt(FsProgramFile, ".lng"), &valid);
    SetCurrentLanguage(FLangItems.get());
    FslLangInFile.clear();
    FLangItems->GetAvailableLangInFile(&FslLangInFile);
    if (!valid)
        FsLanguageError = FLangItems->GetLastErrorString();
}

TdmData::~TdmData() {
    // Stops the scheduler before the stores it drives are destroyed with the module.
    Refresh.Terminate();
    // Cleared before the member FLangItems is destroyed, so the current language never points at a
    // freed list.
    SetCurrentLanguage(nullptr);
    if (dmData == this) {
        dmData = nullptr;
        tarv::SetWireNoticeHandler(nullptr);
        tarv::gw::SetGatewayNoticeHandler(nullptr);
    }
}

// Keeps a copy of the rules and derives both limits from them and the account's FsInfo8; without
// an account, the limits come from a default-built TDrivingLimits.
void TdmData::ApplyRules(const tarv::TTWArrayOfWorkingTimesAlertConfig& rules) {
    FWorkingTimesAlertConfig = rules;
    const drv::TDrivingLimits limits =
        Account ? drv::DrivingPeriodLimits(FWorkingTimesAlertConfig, Account->FsInfo8)
                : drv::TDrivingLimits{};
    FiWorkingTimesAlertConfigDrivingPeriodWarningLimit = limits.warning;
    FiWorkingTimesAlertConfigDrivingPeriodAlertLimit = limits.alert;
}

void TdmData::SetAccountParams(const QString& params) {
    // Without a signed-in account there is nowhere to store the parameters, so the limits are left
    // unchanged.
    if (!Account)
        return;
    Account->FsInfo8 = params;
    // Re-applies the module's own copy, so only the limits move and the rules stay as last loaded.
    ApplyRules(FWorkingTimesAlertConfig);
}

void TdmData::LoadAllWorkingTimesAlertConfig() {
    // The result comes back through the store's loaded signal, which calls ApplyRules.
    Rules->Refresh();
}

bool TdmData::SaveDepotAddress(const tarv::TTTWGeocodedAddress& depot) {
    // Calls the global function of the same name; the in-memory depot changes only after the file
    // was written.
    if (!::SaveDepotAddress(IniFilePath(), depot))
        return false;
    FDepotAddress = depot;
    return true;
}

QString TdmData::IniFilePath() const {
    return tarv::ChangeFileExt(FsProgramFile, ".ini");
}

void TdmData::InitWebServices() {
    const tarv::DeploymentSettings& s = tarv::DeploymentSettings::Get();
    // The debug flag selects the backend path appended to the deployment's host.
    sBaseURL = s.backendHost() + tarv::BackendPath(bDebugMode, false);
    sControlURL = s.controlHost() + tarv::ControlPath();
    Backend.Configure(sBaseURL, sControlURL, data::DeploymentCallLimits());
    Gateway = tarv::gw::TGatewaySettings::FromDeployment();
}

void TdmData::DoTrace(const QString& module, const QString& msg) {
    if (FOnTrace)
        FOnTrace(this, module, msg);
}

data::TAgentSetup TdmData::AgentSetup() {
    data::TAgentSetup s;
    // The setup holds copies of the current values, so a later sign-in does not change a setup
    // already handed out.
    s.exchangeDir = REQ_OUT;
    s.agentProgram = REQ_EXE;
    s.account = Account ? Account->FsName : QString();
    s.user = User.FsLogin;
    s.password = User.FsPassword;
    s.baseUrl = sBaseURL;
    s.debug = bDebugMode;
    s.waitLimitMs = FiAgentWaitLimitMs;
    s.pollMs = FiAgentPollMs;
    s.watchFolder = bWatchExchangeFolder;
    QPointer<TdmData> self(this);
    s.trace = [self](const QString& module, const QString& msg) {
        if (self)
            self->DoTrace(module, msg);
    };
    s.requestWritten = [self](const QString& error) {
        if (!self)
            return;
        // Records whether this write succeeded and returns the previous state. The signal fires
        // only on a change from writable to failing: for example, three failures in a row emit
        // once, and a success in between re-arms it.
        const bool wasWritable = std::exchange(self->m_exchangeWritable, error.isEmpty());
        if (wasWritable && !error.isEmpty())
            emit self->exchangeUnwritable(error);
    };
    return s;
}

tarv::TTWLogin TdmData::WebfleetLogin() const {
    tarv::TTWLogin login;
    if (Account) {
        login.account = Account->FsInfo4.trimmed();
        login.username = Account->FsInfo5.trimmed();
        login.password = Account->FsInfo6.trimmed();
    }
    // The language sent to WEBFLEET is always French, whatever the interface language.
    login.lang = QStringLiteral("fr");
    return login;
}

void TdmData::ActiveAutomaticRefresh() {
    // A TDateTime keeps days in its integer part, so the window runs from today's midnight to
    // tomorrow's, for example 45000.75 giving 45000 to 45001.
    const double today = std::trunc(tarv::Now());
    FdtPlanningFrom = today;
    FdtPlanningTo = today + 1;
    struct TLists {
        tarv::TRMSArrayOfProfileSendingMission profiles;
        tarv::TRMSArrayOfOperationType types;
    };
    // The worker gets a copy of the session taken now, not the member that a later sign-in could
    // replace.
    const tarv::TRMSSession session = Session;
    Backend.Call(
        this,
        [session](tarv::TZazeServices& s) {
            TLists l;
            l.profiles = s.GetProfilesSendingMission(session);
            l.types = s.GetOperationTypesEx(session);
            return l;
        },
        std::function<void(data::TCallResult<TLists>)>([this](data::TCallResult<TLists> r) {
            // On failure, the profiles and operation types keep whatever they held before.
            if (!r.ok()) {
                DoTrace(QStringLiteral("ActiveAutomaticRefresh"),
                        QStringLiteral("Erreur: ") + r.error);
                return;
            }
            FProfilesSendingMission = std::move(r.value->profiles);
            FOperationTypes = std::move(r.value->types);
        }));
    // The periodic refreshes start at once, without waiting for the lists above.
    Refresh.StartPeriodic();
}

void TdmData::ForceTermination() {
    // The flag is set before the sign-in is cancelled and the scheduler stopped.
    bForceTermination = true;
    CancelSignIn();
    Refresh.Terminate();
}

bool TdmData::bIsReadyForTermination() const {
    return Refresh.ReadyForTermination();
}

void TdmData::FreeTheUnit() {
    DoTrace(QStringLiteral("FreeTheUnit"), QStringLiteral("BEGIN"));
    // Any request or response files still in the exchange folder are removed together with the
    // folder.
    EmptyAndRemoveFolder(FsTempDir);
    // The current language is cleared before the list it points to is freed.
    SetCurrentLanguage(nullptr);
    FLangItems.reset();
    DoTrace(QStringLiteral("FreeTheUnit"), QStringLiteral("PLUS DE TRAITEMENT EN COURS"));
    DoTrace(QStringLiteral("FreeTheUnit"), QStringLiteral("END"));
}
