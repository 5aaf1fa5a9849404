/*
 * Builds the client's one data module and sets its defaults: the global pointer, the periods, the
 * exchange and agent paths, the stopped refresh timers, the web service endpoints and the language
 * list. The constructor does all of this in DataModuleCreate, so every member is ready once
 * construction returns. The destructor and FreeTheUnit both unhook the current language before the
 * list goes. bIsReadyForTermination reads the refreshes' working flags, which the timer handlers
 * set.
 */
#include "d_data.h"

#include "deployment_settings.h"
#include "paths.h"
#include "u_agent_files.h"
#include "u_globals.h"
#include "u_lang.h"
#include "u_msgbox.h"
#include "u_translate.h"

#include <QDir>
#include <QFileInfo>

TdmData* dmData = nullptr;

TdmData::TdmData(QObject* parent) : QObject(parent), FsProgramFile(tarv::ProgramFile()) {
    setObjectName(QStringLiteral("dmData"));
    // The global is set before DataModuleCreate runs, so code called from there can already reach
    // the module through dmData.
    dmData = this;
    DataModuleCreate();
}

TdmData::~TdmData() {
    // The language list is a member and is destroyed only after this body, so it is unhooked first
    // and no current language points at a freed list.
    SetCurrentLanguage(nullptr);
    // Only clears the global when it still names this instance; a later module that took it over
    // keeps it.
    if (dmData == this)
        dmData = nullptr;
}

void TdmData::DataModuleCreate() {
    bUnitLoaded = false;
    bForceTermination = false;
    FbCheckWorkingTimeDuration = false;
    const tarv::TDateTime now = tarv::Now();
    // TDateTime counts days, so now - 1 makes the infraction and message periods cover the last 24
    // hours.
    FdtInfractionFrom = now - 1;
    FdtInfractionTo = now;
    FdtMessageFrom = now - 1;
    FdtMessageTo = now;

    const QString folder = tarv::ProgramFolder();
    FsTempDir = folder + QStringLiteral("TEMP/");
    REQ_IN = FsTempDir;
    REQ_OUT = FsTempDir;
    REQ_EXE = folder + QStringLiteral("vorpelthread");
    REQ_REF = folder + QStringLiteral("vth.dat");

    RepairAgentProgram(REQ_EXE, REQ_REF);

    bool created = true;
    // Any exception from the check or from mkpath counts as a failed creation.
    try {
        if (!QDir(FsTempDir).exists())
            created = QDir().mkpath(FsTempDir);
    } catch (...) {
        created = false;
    }
    if (!created) {
        // The language list is not loaded yet: the French text is shown.
        PlainBox(QStringLiteral(
            "Vous n'avez pas tous les droits sur le répertoire d'installation de "
            "l'application. Certaines fonctionnalités du logiciel ne fonctionneront pas "
            "correctement. Contactez votre administrateur réseau afin d'étendre vos droits."));
    }

    sAccount.clear();
    sLogin.clear();
    sPwd.clear();
    FiLastMsgIdLoaded = -1;
    FdtLastMsgChange = 0;
    FiLastAlertIdLoaded = -1;
    FiNbNewMsg = 0;
    FiLoadTTWVehicleCounter = 0;

    struct TimerDef {
        QTimer* timer;
        int interval;
    };
    // Intervals in milliseconds: 360000 is 6 minutes, 300000 is 5, 1200000 is 20 and 600000 is 10.
    // Each timer is stopped here and only runs once ActiveAutomaticRefresh starts it.
    for (const TimerDef& t : {TimerDef{&TimerLoc, 360000}, TimerDef{&TimerMsg, 300000},
                              TimerDef{&TimerEnt, 1200000}, TimerDef{&TimerAlert, 300000},
                              TimerDef{&TimerPln, 360000}, TimerDef{&TimerDriver, 300000},
                              TimerDef{&TimerMap, 300000}, TimerDef{&TimerInfraction, 600000}}) {
        t.timer->setInterval(t.interval);
        t.timer->stop();
    }

    InitWebServices();

    bool valid = true;
    // The language file is the program file with its extension changed to ".lng". An invalid file
    // still gets installed; only its error is shown.
    FLangItems =
        std::make_unique<tarv::TLangItemList>(tarv::ChangeFileExt(FsProgramFile, ".lng"), &valid);
    SetCurrentLanguage(FLangItems.get());
    FslLangInFile.clear();
    FLangItems->GetAvailableLangInFile(&FslLangInFile);
    if (!valid)
        PlainBox(FLangItems->GetLastErrorString());
}

void TdmData::InitWebServices() {
    const tarv::DeploymentSettings& s = tarv::DeploymentSettings::Get();
    sBaseURL = s.backendHost() + tarv::BackendPath(bDebugMode, false);
    sControlURL = s.controlHost() + tarv::ControlPath();
    Services.InitWebServices(sBaseURL, sControlURL);
}

void TdmData::DoTrace(const QString& module, const QString& msg) {
    if (FOnTrace)
        FOnTrace(this, module, msg);
}

void TdmData::UpdateLanguage(const QString& section, QWidget* w) {
    if (FLangItems)
        TranslateWindow(*FLangItems, section, w);
}

void TdmData::ForceTermination() {
    bForceTermination = true;
}

bool TdmData::bIsReadyForTermination() const {
    return !bIsLOCWorking && !bIsMSGWorking && !bIsPLNWorking && !bIsENTWorking &&
           !bIsALERTWorking && !bIsDRIVERWorking && !bIsMAPDRIVERWorking;
}

void TdmData::FreeTheUnit() {
    DoTrace(QStringLiteral("FreeTheUnit"), QStringLiteral("BEGIN"));
    // The exchange folder is removed while traces can still be written through FOnTrace.
    EmptyAndRemoveFolder(FsTempDir);
    SetCurrentLanguage(nullptr);
    FLangItems.reset();
    DoTrace(QStringLiteral("FreeTheUnit"), QStringLiteral("PLUS DE TRAITEMENT EN COURS"));
    DoTrace(QStringLiteral("FreeTheUnit"), QStringLiteral("END"));
}
