// The backend's operations as the simulator answers them.
#include "sim_services.h"
#include "sim_attachments.h"
#include "sim_context.h"
#include "sim_worktime.h"

#include "tdatetime.h"
#include "u_rms_convert.h"

#include "soapH.h"
#include "soapIRMSADMINService.h"
#include "soapIRMSALERTService.h"
#include "soapIRMSOPERATIONService.h"
#include "soapIRMSORGANIZATIONService.h"
#include "soapIRMSTRACKINGExService.h"
#include "soapIRMSTRACKINGService.h"
#include "soapIRMSUNITService.h"
#include "soapZAZEClientService.h"
#include "soapZAZEConnectionService.h"
#include "soapZAZEControlService.h"
#include "soapZAZEGeneralServicesService.h"
#include "soapZAZEPlanningService.h"
#include "soapZAZEUserService.h"
#include "soapZAZE_MAPService.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

#include <limits>

namespace zsim {

namespace {

struct TCaller {
    int userId = 0;
    int accountId = 0;
};

std::optional<TCaller> Resolve(const uconst__TRMSSession* s) {
    if (!s)
        return std::nullopt;
    const auto user = Sim().store.SessionUser(s->SessionId);
    if (!user || *user != s->UserId)
        return std::nullopt;
    const auto u = Sim().store.User(*user);
    if (!u)
        return std::nullopt;
    return TCaller{u->FiID, u->FiAccountId};
}

int InvalidSession(struct soap* soap) {
    return soap_receiver_fault(soap, "Session invalide", nullptr);
}

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// Strips "<account>." from driver keys.
QString DriverNumber(const QString& key) {
    const qsizetype dot = key.indexOf(u'.');
    return dot < 0 ? key : key.mid(dot + 1);
}

// Status of a subscription for a WEBFLEET account that already has its
// account here.
constexpr int kAccountExists = 201;

// A WEBFLEET account already served: a customer's (its WEBFLEET account name
// is the account's sInfo4) or one subscribed before.
bool WebfleetAccountTaken(const QString& name) {
    const QString wanted = name.trimmed();
    QSqlQuery q(Sim().store.Db());
    q.exec(QStringLiteral("SELECT data FROM accounts UNION ALL SELECT data FROM subscriptions"));
    while (q.next()) {
        const QJsonObject o = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
        for (const char* key : {"sInfo4", "sTTWAccount"}) {
            const QString held = o.value(QLatin1String(key)).toString().trimmed();
            if (!held.isEmpty() && held.compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

xsd__base64Binary* AttachmentOf(struct soap* soap, const QByteArray& bytes) {
    auto* b = soap_new_xsd__base64Binary(soap);
    b->__size = int(bytes.size());
    b->__ptr =
        static_cast<unsigned char*>(soap_malloc(soap, size_t(bytes.size() ? bytes.size() : 1)));
    memcpy(b->__ptr, bytes.constData(), size_t(bytes.size()));
    b->id = soap_strdup(soap, "items");
    b->type = soap_strdup(soap, "application/octet-stream");
    b->options = nullptr;
    soap_set_mime(soap, nullptr, nullptr);
    return b;
}

#define TARV_SIM_SERVICE(Base)                                                                     \
    class Sim##Base : public Base##Service {                                                       \
    public:                                                                                        \
        explicit Sim##Base(struct soap* s) : Base##Service(s) {}                                   \
        Base##Service* copy() override { return nullptr; }

// ZAZEGeneralServices
TARV_SIM_SERVICE(ZAZEGeneralServices)
int GetConfigValue(const std::string& sKey, std::string& r) override {
    r = Sim().store.ConfigValue(Text(sKey)).toStdString();
    return SOAP_OK;
}
};

// ZAZEConnection
TARV_SIM_SERVICE(ZAZEConnection)
int Login(const std::string& sUser, const std::string& sPassword, zcon__LoginResponse& r) override {
    r.Session = soap_new_uconst__TRMSSession(soap);
    const QString login = Text(sUser);
    if (Sim().faults.refuseLogin || !Sim().store.CheckPassword(login, Text(sPassword))) {
        r.return_ = 1;
        return SOAP_OK;
    }
    const auto user = Sim().store.UserByLogin(login);
    r.Session->UserId = user->FiID;
    r.Session->SessionId = Sim().store.CreateSession(user->FiID);
    r.return_ = 0;
    return SOAP_OK;
}
int AddJournalItem(uconst__TRMSSession* Session, const std::string& sUser, const std::string& sKind,
                   const std::string& sDescr, zcon__AddJournalItemResponse& r) override {
    // The agent also reports what it could not do without a session: a
    // refused sign-in, a request that needs none. Those items come with no
    // session at all (id 0) and are kept; a session that is not known is
    // refused.
    const bool noSession = !Session || Session->SessionId == 0;
    if (!noSession && !Resolve(Session)) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    r.index_ = Sim().store.AddJournal(noSession ? 0 : Session->SessionId, Text(sUser), Text(sKind),
                                      Text(sDescr));
    r.return_ = 0;
    return SOAP_OK;
}
};

// ZAZEUser
TARV_SIM_SERVICE(ZAZEUser)
int GetUser(uconst__TRMSSession* Session, int idToSearch, zuser__GetUserResponse& r) override {
    const auto c = Resolve(Session);
    r.value = nullptr;
    if (!c) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    const auto u = Sim().store.User(idToSearch);
    if (!u || u->FiAccountId != c->accountId) {
        r.return_ = 1;
        return SOAP_OK;
    }
    r.value = tarv::ToWire(soap, *u);
    r.return_ = 0;
    return SOAP_OK;
}
int GetCurrentAccount(uconst__TRMSSession* Session, uacc__TRMSAccountData*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    const auto a = Sim().store.Account(c->accountId);
    r = a ? tarv::ToWire(soap, *a) : nullptr;
    return SOAP_OK;
}
}
;

// IRMSORGANIZATION
TARV_SIM_SERVICE(IRMSORGANIZATION)
int SetAccount(uconst__TRMSSession* Session, uacc__TRMSAccountData* value, int& r) override {
    const auto c = Resolve(Session);
    if (!c) {
        r = kInvalidSession;
        return SOAP_OK;
    }
    TRMSAccountData a = tarv::FromWire(value);
    // A user changes only the account he belongs to.
    if (!value || a.FiID != c->accountId) {
        r = 1;
        return SOAP_OK;
    }
    r = Sim().store.SaveAccount(a) ? 0 : 1;
    return SOAP_OK;
}
}
;

// IRMSUNIT
TARV_SIM_SERVICE(IRMSUNIT)
int GetFleetUnitsFromAccount(uconst__TRMSSession* Session, enc_TRMSArrayOfFleetUnit*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.Fleets(c->accountId));
    return SOAP_OK;
}
int GetUnitsIdFromFleetUnit(uconst__TRMSSession* Session, int FleetId,
                            enc_TRMSArrayOfId*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    TRMSArrayOfId ids;
    for (const auto& f : Sim().store.Fleets(c->accountId))
        if (f.FiID == FleetId)
            ids = Sim().store.UnitsOfFleet(FleetId);
    r = tarv::ToWireIds(soap, ids);
    return SOAP_OK;
}
int GetUnitsDetail(uconst__TRMSSession* Session, enc_TRMSArrayOfUnitDetail*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.UnitDetails(c->accountId));
    return SOAP_OK;
}
int GetEntretiens(uconst__TRMSSession* Session, enc_TRMSArrayOfEntretien*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.Entretiens(c->accountId));
    return SOAP_OK;
}
}
;

// IRMSOPERATION
TARV_SIM_SERVICE(IRMSOPERATION)
int GetProfilesSendingMission(uconst__TRMSSession* Session,
                              enc_TRMSArrayOfProfileSendingMission*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.Profiles(c->accountId));
    return SOAP_OK;
}
int GetOperationTypesEx(uconst__TRMSSession* Session, enc_TRMSArrayOfOperationType*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.OperationTypes(c->accountId));
    return SOAP_OK;
}
int GetOperationsWithCriteriaEx(uconst__TRMSSession* Session, const std::string& sCriteria,
                                enc_TRMSArrayOfOperation*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    const TOperationCriteria crit = ParseOperationCriteria(Text(sCriteria));
    TRMSArrayOfOperation ops;
    // OPEBEGIN BETWEEN from AND to: selected by their start alone, both
    // bounds included, whatever their end.
    if (crit.valid)
        for (auto& o : Sim().store.Operations(c->accountId, std::numeric_limits<double>::lowest(),
                                              crit.to + 1, 0))
            if (o.FdtBegin >= crit.from && o.FdtBegin <= crit.to &&
                std::find(crit.unitIds.begin(), crit.unitIds.end(), o.FUnittId) !=
                    crit.unitIds.end())
                ops.push_back(o);
    // Newest first, as the board asks.
    std::reverse(ops.begin(), ops.end());
    r = tarv::ToWire(soap, ops);
    return SOAP_OK;
}
int AddOperationEx(uconst__TRMSSession* Session, uope__TRMSOperationData* value,
                   zope__AddOperationExResponse& r) override {
    const auto c = Resolve(Session);
    r.index_ = -1;
    if (!c || !value) {
        r.return_ = c ? 1 : kInvalidSession;
        return SOAP_OK;
    }
    r.index_ = Sim().store.AddOperation(tarv::FromWire(value), c->accountId, c->userId);
    r.return_ = r.index_ > 0 ? 0 : 1;
    return SOAP_OK;
}
int SetProfileSendingMissionFromOperation(uconst__TRMSSession* Session, int opeid, int psmid,
                                          int& r) override {
    const auto c = Resolve(Session);
    r = !c ? kInvalidSession : (Sim().store.SetOperationProfile(opeid, psmid) ? 0 : 1);
    return SOAP_OK;
}
}
;

// ZAZEClient
TARV_SIM_SERVICE(ZAZEClient)
int LoginClient(const std::string& sUser, const std::string& sPassword,
                uconst__TRMSSession*& r) override {
    const QString login = Text(sUser);
    if (!Sim().store.CheckPassword(login, Text(sPassword)))
        return soap_sender_fault(soap, "Identifiants refusés", nullptr);
    const auto user = Sim().store.UserByLogin(login);
    r = soap_new_uconst__TRMSSession(soap);
    r->UserId = user->FiID;
    r->SessionId = Sim().store.CreateSession(user->FiID);
    return SOAP_OK;
}
}
;

// ZAZEPlanning: the planning items travel as packed operation records.
TARV_SIM_SERVICE(ZAZEPlanning)
int XGetPlanningItems(uconst__TRMSSession* Session, int /*SceId*/, double dtFrom, double dtTo,
                      enc_TRMSArrayOfId* UnitIds, zpln__XGetPlanningItemsResponse& r) override {
    const auto c = Resolve(Session);
    r.items = nullptr;
    if (!c) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    TRMSArrayOfOperation ops;
    const TRMSArrayOfId units = tarv::FromWire(UnitIds);
    for (auto& o : Sim().store.Operations(c->accountId, dtFrom, dtTo, 0))
        if (units.empty() || std::find(units.begin(), units.end(), o.FUnittId) != units.end())
            ops.push_back(o);
    r.items = AttachmentOf(soap, PackOperations(ops));
    r.return_ = 0;
    return SOAP_OK;
}
int XGetPlanningItemsSubContractors(uconst__TRMSSession* Session, int /*iGroupId*/,
                                    zpln__XGetPlanningItemsSubContractorsResponse& r) override {
    // The demo account has no subcontractors.
    r.return_ = Resolve(Session) ? 0 : kInvalidSession;
    r.items = AttachmentOf(soap, QByteArray());
    return SOAP_OK;
}
int XGetPlanningItemsNoDispatched(uconst__TRMSSession* Session, int /*iGroupId*/,
                                  zpln__XGetPlanningItemsNoDispatchedResponse& r) override {
    const auto c = Resolve(Session);
    r.items = nullptr;
    if (!c) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    TRMSArrayOfOperation ops;
    for (auto& o : Sim().store.Operations(c->accountId, 0, 1e6, 0))
        if (o.FUnittId <= 0)
            ops.push_back(o);
    r.items = AttachmentOf(soap, PackOperations(ops));
    r.return_ = 0;
    return SOAP_OK;
}
}
;

// IRMSTRACKINGEx
TARV_SIM_SERVICE(IRMSTRACKINGEx)
int TTWGetWorkingTimeFromDrivers(uconst__TRMSSession* Session, double dtFrom, double dtTo,
                                 enc_TRMSArrayOfString* Drivers,
                                 enc_TTTWArrayOfTotalWorkingTime*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(
        soap, TotalsForDrivers(Sim().store, c->accountId, tarv::FromWire(Drivers), dtFrom, dtTo));
    return SOAP_OK;
}
int TTWGetWorkingTimeFromDriversSA(uconst__TRMSSession* Session, double dtFrom, double dtTo,
                                   enc_TRMSArrayOfString* Drivers,
                                   ztrkx__TTWGetWorkingTimeFromDriversSAResponse& r) override {
    const auto c = Resolve(Session);
    r.items = nullptr;
    if (!c) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    r.items =
        AttachmentOf(soap, PackTotals(TotalsForDrivers(Sim().store, c->accountId,
                                                       tarv::FromWire(Drivers), dtFrom, dtTo)));
    r.return_ = 0;
    return SOAP_OK;
}
int DoTTWGetDetailWorkingTimeFromDrivers(uconst__TRMSSession* Session,
                                         const std::string& sDriversNo,
                                         const std::string& sLikeDriversNo, double dtFrom,
                                         double dtTo, enc_TTTWArrayOfWorkingTimes*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap,
                     DetailForDrivers(Sim().store, c->accountId, DriverNumber(Text(sDriversNo)),
                                      Text(sLikeDriversNo), dtFrom, dtTo));
    return SOAP_OK;
}
int DoTTWGetDetailWorkingTimeFromDriversSA(
    uconst__TRMSSession* Session, const std::string& sDriversNo, const std::string& sLikeDriversNo,
    double dtFrom, double dtTo, ztrkx__DoTTWGetDetailWorkingTimeFromDriversSAResponse& r) override {
    const auto c = Resolve(Session);
    r.items = nullptr;
    if (!c) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    r.items = AttachmentOf(soap, PackActivities(DetailForDrivers(
                                     Sim().store, c->accountId, DriverNumber(Text(sDriversNo)),
                                     Text(sLikeDriversNo), dtFrom, dtTo)));
    r.return_ = 0;
    return SOAP_OK;
}
int TTWGetWorkingTimesAlerts(uconst__TRMSSession* Session, int AccountID,
                             enc_TRMSArrayOfString* DriversNo, double dtFrom, double dtTo,
                             enc_TTTWArrayOfWorkingTimesAlerts*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    // Another account's infractions are not the caller's to read.
    const int account = (AccountID == 0 || AccountID == c->accountId) ? c->accountId : -1;
    r = tarv::ToWire(soap, account < 0
                               ? TTTWArrayOfWorkingTimesAlerts{}
                               : InfractionsForDrivers(Sim().store, account,
                                                       tarv::FromWire(DriversNo), dtFrom, dtTo));
    return SOAP_OK;
}
int TTWGetWorkingTimesAlertsSA(uconst__TRMSSession* Session, int AccountID,
                               enc_TRMSArrayOfString* DriversNo, double dtFrom, double dtTo,
                               ztrkx__TTWGetWorkingTimesAlertsSAResponse& r) override {
    const auto c = Resolve(Session);
    r.items = nullptr;
    if (!c) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    const int account = (AccountID == 0 || AccountID == c->accountId) ? c->accountId : -1;
    r.items = AttachmentOf(
        soap, PackInfractions(account < 0 ? TTTWArrayOfWorkingTimesAlerts{}
                                          : InfractionsForDrivers(Sim().store, account,
                                                                  tarv::FromWire(DriversNo), dtFrom,
                                                                  dtTo)));
    r.return_ = 0;
    return SOAP_OK;
}
int GetMessagesFromUnitsEx(uconst__TRMSSession* Session, enc_TRMSArrayOfId* ids, double dtFrom,
                           double dtTo, int iNbMaxMsg, double dtLastModif,
                           enc_TRMSArrayOfId* StatusIds, enc_TRMSArrayOfMessages*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.Messages(tarv::FromWire(ids), dtFrom, dtTo, iNbMaxMsg,
                                                dtLastModif, tarv::FromWire(StatusIds)));
    return SOAP_OK;
}
int GetDetailTripFromVehicle(uconst__TRMSSession* Session, enc_TRMSArrayOfId* aVehiIds,
                             double dtFrom, double dtTo, enc_TRMSArrayOfTrip*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.Trips(tarv::FromWire(aVehiIds), dtFrom, dtTo));
    return SOAP_OK;
}
int GetDetailTripFromVehicleSA(uconst__TRMSSession* Session, enc_TRMSArrayOfId* aVehiIds,
                               double dtFrom, double dtTo,
                               ztrkx__GetDetailTripFromVehicleSAResponse& r) override {
    const auto c = Resolve(Session);
    r.items = nullptr;
    if (!c) {
        r.return_ = kInvalidSession;
        return SOAP_OK;
    }
    r.items =
        AttachmentOf(soap, PackTrips(Sim().store.Trips(tarv::FromWire(aVehiIds), dtFrom, dtTo)));
    r.return_ = 0;
    return SOAP_OK;
}
int GetUnReadMsg(uconst__TRMSSession* Session, double dtFrom, double dtTo,
                 const std::string& sDriverNo, int& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = Sim().store.CountUnreadMessages(Text(sDriverNo), dtFrom, dtTo);
    return SOAP_OK;
}
}
;

// ZAZE_MAP: a small gazetteer of the demo's towns.
TARV_SIM_SERVICE(ZAZE_MAP)
int GeocodeAddress(const std::string& sAddress, const std::string& sZipCode,
                   const std::string& sCity, const std::string& sCountry,
                   uaddr__TRMSAddressData*& r) override {
    r = tarv::ToWire(
        soap, GeocodeDemoAddress(Text(sAddress), Text(sZipCode), Text(sCity), Text(sCountry)));
    return SOAP_OK;
}
}
;

// IRMSADMIN: only the maintenance editors' updates are accepted.
TARV_SIM_SERVICE(IRMSADMIN)
int ExecuteQuery(uconst__TRMSSession* session, const std::string& sValue, int& r) override {
    const auto c = Resolve(session);
    if (!c) {
        r = kInvalidSession;
        return SOAP_OK;
    }
    r = ExecuteMaintenanceUpdate(Sim().store, c->accountId, Text(sValue)) ? 0 : 1;
    return SOAP_OK;
}
}
;

// IRMSTRACKING
TARV_SIM_SERVICE(IRMSTRACKING)
int GetUnitsAndLastLocations(uconst__TRMSSession* Session,
                             enc_TRMSArrayOfUnitLocation*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.Locations(c->accountId));
    return SOAP_OK;
}
int TTWGetLastDetailWorkingTime(uconst__TRMSSession* Session, const std::string& sDriverNo,
                                utw__TTTWWorkingTimes*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    const auto a = LastActivity(Sim().store, c->accountId, DriverNumber(Text(sDriverNo)));
    r = a ? tarv::ToWire(soap, *a) : nullptr;
    return SOAP_OK;
}
int InsertMessagesEx(enc_TRMSArrayOfMessages* msgs, int& r) override {
    const double now = tarv::ToTDateTime(QDateTime::currentDateTimeUtc());
    for (TRMSMessageData m : tarv::FromWire(msgs)) {
        if (m.FiStatusId < 0)
            m.FiStatusId = 0; // new: waiting to be sent
        if (m.FdDate == 0)
            m.FdDate = now;
        m.FdLastDate = now;
        Sim().store.InsertMessage(m);
    }
    r = 0;
    return SOAP_OK;
}
int SendMissionFromOperation(uconst__TRMSSession* Session, int iUnitId, int /*iMode*/,
                             int /*iSendingProfile*/, const std::string& /*sDestNumber*/,
                             const std::string& sTourLabel, const std::string& sTourDescr,
                             double /*dtFrom*/, double /*dtTo*/, int& r) override {
    const auto c = Resolve(Session);
    if (!c) {
        r = kInvalidSession;
        return SOAP_OK;
    }
    // The mission reaches the cab as a message to the vehicle.
    TRMSMessageData m;
    m.FiUnitId = iUnitId;
    m.FiUserId = c->userId;
    m.FiStatusId = 0;
    m.FiCommandId = 2;
    m.FsMsg = Text(sTourLabel) + QStringLiteral("<br>") + Text(sTourDescr);
    m.FdDate = m.FdLastDate = tarv::ToTDateTime(QDateTime::currentDateTimeUtc());
    Sim().store.InsertMessage(m);
    r = 0;
    return SOAP_OK;
}
int DeleteOperations(uconst__TRMSSession* Session, enc_TRMSArrayOfId* opeIds, int& r) override {
    const auto c = Resolve(Session);
    if (!c) {
        r = kInvalidSession;
        return SOAP_OK;
    }
    Sim().store.DeleteOperations(tarv::FromWire(opeIds), c->accountId);
    r = 0;
    return SOAP_OK;
}
int BrisalSubscribe(uconst__TRMSSubscription* subscription, int& r) override {
    const TRMSSubscription s = tarv::FromWire(subscription);
    if (s.FsEmail.isEmpty() || s.FsTTWAccount.isEmpty()) {
        r = 1;
        return SOAP_OK;
    }
    // A WEBFLEET account already served is refused with the status the
    // subscription form tells apart.
    r = WebfleetAccountTaken(s.FsTTWAccount) ? kAccountExists
                                             : (Sim().store.Subscribe(s) > 0 ? 0 : 1);
    return SOAP_OK;
}
int AddNewWebfleetUnit(int AccountId, const std::string& sObjectNo,
                       ztrk__AddNewWebfleetUnitResponse& r) override {
    r.index_ = Sim().store.AddWebfleetUnit(AccountId, Text(sObjectNo));
    r.return_ = r.index_ > 0 ? 0 : 1;
    return SOAP_OK;
}
int ChangeDeviceCode(int unitId, const std::string& sNewDeviceCode, const std::string& sNewName,
                     const std::string& sNewImmat, int& r) override {
    r = Sim().store.ChangeDeviceCode(unitId, Text(sNewDeviceCode), Text(sNewName), Text(sNewImmat))
            ? 0
            : 1;
    return SOAP_OK;
}
int DeleteUnitAndGroupAndDetail(int UnitId, int& r) override {
    r = Sim().store.DeleteUnit(UnitId) ? 0 : 1;
    return SOAP_OK;
}
int GetUnits(enc_TRMSArrayOfUnit*& r) override {
    r = tarv::ToWire(soap, Sim().store.Units(1));
    return SOAP_OK;
}
}
;

// IRMSALERT
TARV_SIM_SERVICE(IRMSALERT)
int GetAlertsUnacqByDateEx(uconst__TRMSSession* Session, double dtBegin, double dtEnd,
                           enc_TRMSArrayOfAlert*& r) override {
    const auto c = Resolve(Session);
    if (!c)
        return InvalidSession(soap);
    r = tarv::ToWire(soap, Sim().store.UnackedAlerts(c->accountId, dtBegin, dtEnd));
    return SOAP_OK;
}
int AcqAlert(uconst__TRMSSession* Session, int AlertId, int& r) override {
    const auto c = Resolve(Session);
    if (!c) {
        r = kInvalidSession;
        return SOAP_OK;
    }
    r = Sim().store.AckAlert(AlertId, c->userId, tarv::ToTDateTime(QDateTime::currentDateTimeUtc()))
            ? 0
            : 1;
    return SOAP_OK;
}
// The two rule operations carry no session: the account is the one named
// by the call (the record's for a save), and a save reaches that account's
// rules only.
int TTWGetWorkingTimesAlertConfig(int AccountID, bool bOnlyActiveOnes,
                                  enc_TTWArrayOfWorkingTimesAlertConfig*& r) override {
    r = tarv::ToWire(soap, Sim().store.WtConfigs(AccountID, bOnlyActiveOnes));
    return SOAP_OK;
}
// The answer is a status, as for the other saves: 0 stored, 1 refused (no
// record, an unknown account, an identifier that is neither -1 nor one of
// the account's rules). A rule added gets its identifier from the next read.
int TTWSetWorkingTimesAlertConfig(utw__TTWWorkingTimesAlertConfig* value, int& r) override {
    if (!value || !Sim().store.Account(value->iAccountId)) {
        r = 1;
        return SOAP_OK;
    }
    r = Sim().store.SaveWtConfig(tarv::FromWire(value)) > 0 ? 0 : 1;
    return SOAP_OK;
}
int GetNbAlertsByDateAndType(int iAccountId, double dtBegin, double dtEnd, int iType,
                             const std::string& sLike, int& r) override {
    r = Sim().store.CountAlerts(iAccountId, dtBegin, dtEnd, iType, Text(sLike));
    return SOAP_OK;
}
}
;

// ZAZEControl
TARV_SIM_SERVICE(ZAZEControl)
int IsAlive(bool& r) override {
    r = true;
    return SOAP_OK;
}
}
;

#undef TARV_SIM_SERVICE

} // namespace

struct TSimServices::Impl {
    SimZAZEGeneralServices gen;
    SimZAZEConnection con;
    SimZAZEUser user;
    SimIRMSORGANIZATION org;
    SimIRMSUNIT unit;
    SimIRMSOPERATION ope;
    SimZAZEClient cli;
    SimZAZEPlanning pln;
    SimIRMSTRACKINGEx trkx;
    SimZAZE_MAP map;
    SimIRMSADMIN adm;
    SimIRMSTRACKING trk;
    SimIRMSALERT alert;
    SimZAZEControl ctl;
    explicit Impl(struct soap* s)
        : gen(s), con(s), user(s), org(s), unit(s), ope(s), cli(s), pln(s), trkx(s), map(s), adm(s),
          trk(s), alert(s), ctl(s) {}
};

TSimServices::TSimServices(struct soap* soap) : d(std::make_unique<Impl>(soap)) {}
TSimServices::~TSimServices() = default;

int TSimServices::Dispatch(struct soap* soap, bool controlOnly) {
    if (controlOnly)
        return d->ctl.dispatch(soap);
    int rc = SOAP_NO_METHOD;
    auto tryService = [&](auto& svc) {
        if (rc == SOAP_NO_METHOD)
            rc = svc.dispatch(soap);
    };
    tryService(d->con);
    tryService(d->user);
    tryService(d->unit);
    tryService(d->trk);
    tryService(d->trkx);
    tryService(d->alert);
    tryService(d->ope);
    tryService(d->pln);
    tryService(d->gen);
    tryService(d->org);
    tryService(d->adm);
    tryService(d->map);
    tryService(d->cli);
    tryService(d->ctl);
    return rc;
}

} // namespace zsim
