/*
 * Wraps the backend's SOAP proxies behind one class. A catalogue ties each interface name to its
 * URL path segment, and InitWebServices builds every endpoint from a base URL plus that segment.
 * Each operation converts its Qt arguments to wire form in the proxy's soap context, passes the
 * call's status to Check, and converts the answer back into records. CallScope then frees the
 * context, so every converted result is copied out before the function returns. The backend
 * proxies share the timeout and item-budget settings. The control proxy is set apart, with its own
 * address and timeouts.
 */
#include "u_rms_services.h"

#include "u_rms_answer.h"
#include "u_rms_convert.h"

#include "soapH.h"
#include "soapIRMSADMINProxy.h"
#include "soapIRMSALERTProxy.h"
#include "soapIRMSOPERATIONProxy.h"
#include "soapIRMSORGANIZATIONProxy.h"
#include "soapIRMSTRACKINGExProxy.h"
#include "soapIRMSTRACKINGProxy.h"
#include "soapIRMSUNITProxy.h"
#include "soapZAZEClientProxy.h"
#include "soapZAZEConnectionProxy.h"
#include "soapZAZEControlProxy.h"
#include "soapZAZEGeneralServicesProxy.h"
#include "soapZAZEPlanningProxy.h"
#include "soapZAZEUserProxy.h"
#include "soapZAZE_MAPProxy.h"

#include <QSet>

namespace tarv {

// Built once, on the first call. It holds one entry per interface, including ones with no proxy in
// Impl. Only IRMSTRACKINGEx has an agent segment, which InitWebServices uses instead of the
// ordinary segment when the object was built for an agent.
const std::vector<TServiceInfo>& ServiceCatalogue() {
    static const std::vector<TServiceInfo> k = {
        {"ZAZEGeneralServices", "HTTPRIOGeneralServ", "ZAZEGeneralServices", nullptr,
         "urn:GeneralServicesIntf-ZAZEGeneralServices"},
        {"ZAZEConnection", "HTTPRIOConnect", "ZAZEConnection", nullptr,
         "urn:RMSConnectionIntf-ZAZEConnection"},
        {"ZAZEUser", "HTTPRIOUser", "ZAZEUser", nullptr, "urn:RMSUserIntf-ZAZEUser"},
        {"IRMSMRESOURCE", "HTTPRIOMResource", "IRMSMResource", nullptr,
         "urn:RMSMRESOURCEIntf-IRMSMRESOURCE"},
        {"IRMSHRESOURCE", "HTTPRIOHResource", "IRMSHResource", nullptr,
         "urn:RMSHRESOURCEIntf-IRMSHRESOURCE"},
        {"IRMSORGANIZATION", "HTTPRIOOrganization", "ZAZEOrganization", nullptr,
         "urn:RMSORGANIZATIONIntf-IRMSORGANIZATION"},
        {"IRMSUNIT", "HTTPRIOUnit", "ZAZEUnit", nullptr, "urn:RMSUNITIntf-IRMSUNIT"},
        {"IRMSOPERATION", "HTTPRIOOperation", "ZAZEOperation", nullptr,
         "urn:RMSOPERATIONIntf-IRMSOPERATION"},
        {"IRMSSCENARIO", "HTTPRIOScenario", "ZAZEScenario", nullptr,
         "urn:RMSSCENARIOIntf-IRMSSCENARIO"},
        {"ZAZEClient", "HTTPRIOClient", "ZAZEClient", nullptr, "urn:RMSClientIntf-ZAZEClient"},
        {"ZAZEPlanning", "HTTPRIOPlanning", "ZAZEPlanning", nullptr,
         "urn:RMSPlanningIntf-ZAZEPlanning"},
        {"IRMSJOB", "HTTPRIOJob", "ZAZEJob", nullptr, "urn:RMSJOBIntf-IRMSJOB"},
        {"ZAZECalling", "HTTPRIOCalling", "ZAZECalling", nullptr, "urn:RMSCallingIntf-ZAZECalling"},
        {"IRMSTRACKINGEx", "HTTPRIOTrackingEx", "IRMStrackingEx", "ZAZETrackingEx",
         "urn:RMSTRACKINGExIntf-IRMSTRACKINGEx"},
        {"ZAZE_MAP", "HTTPRIOMap", "ZAZE_Map", nullptr, "urn:RMS_MapIntf-ZAZE_MAP"},
        {"IRMSADMIN", "HTTPRIOAdmin", "ZAZEAdmin", nullptr, "urn:RMSADMINIntf-IRMSADMIN"},
        {"IRMSTRACKING", "HTTPRIOTracking", "ZAZETracking", nullptr,
         "urn:RMSTRACKINGIntf-IRMSTRACKING"},
        {"IRMSALERT", "HTTPRIOAlert", "ZAZEAlert", nullptr, "urn:RMSALERTIntf-IRMSALERT"},
        {"ZAZEControl", "HTTPRIOCOntrol", "IRMSCONTROL", nullptr, "urn:RMSControlIntf-ZAZEControl"},
    };
    return k;
}

// The debug flag wins over agent. Each result ends with a slash, so a catalogue segment can be
// appended to it directly.
QString BackendPath(bool debug, bool agent) {
    if (debug)
        return QStringLiteral("/vorpel4dbg.exe/soap/");
    return agent ? QStringLiteral("/vorpel4brisalv5.exe/soap/")
                 : QStringLiteral("/vorpel4brisalv7.exe/soap/");
}

QString ControlPath() {
    return QStringLiteral("/ws_control_cgi.exe/soap/IRMSCONTROL");
}

namespace {

// Frees what a call allocated in the proxy's context once its result has been
// copied out, whatever happened.
template <class P> struct CallScope {
    // Held by reference. destroy() releases the context's deserialised data, so any pointer into r
    // is dead once the scope ends. A return expression is evaluated before locals are destroyed,
    // which is why `return FromWire(r)` still reads valid data.
    P& proxy;
    ~CallScope() { proxy.destroy(); }
};

} // namespace

// Holds one proxy per backend interface that has operations here, plus the control proxy. The
// proxies are members, so each keeps its soap context and endpoint for the object's lifetime.
struct TZazeServices::Impl {
    bool agent = false;
    ZAZEGeneralServicesProxy gen{kMode};
    ZAZEConnectionProxy con{kMode};
    ZAZEUserProxy user{kMode};
    IRMSORGANIZATIONProxy org{kMode};
    IRMSUNITProxy unit{kMode};
    IRMSOPERATIONProxy ope{kMode};
    ZAZEClientProxy cli{kMode};
    ZAZEPlanningProxy pln{kMode};
    IRMSTRACKINGExProxy trkx{kMode};
    ZAZE_MAPProxy map{kMode};
    IRMSADMINProxy adm{kMode};
    IRMSTRACKINGProxy trk{kMode};
    IRMSALERTProxy alert{kMode};
    // Left out of ForEachBackendProxy, so backend-wide endpoint and timeout changes do not reach
    // it. Its address comes only from the control URL.
    ZAZEControlProxy ctl{kMode};
    // Endpoint texts outlive the proxies' pointers to them.
    std::map<QString, std::string> urls;

    // Visits the 13 backend proxies with the interface name, the soap context and a reference to
    // the endpoint pointer. Each name must match a catalogue interfaceName exactly, or
    // InitWebServices gives that proxy no endpoint.
    template <class F> void ForEachBackendProxy(F&& f) {
        f("ZAZEGeneralServices", gen.soap, gen.soap_endpoint);
        f("ZAZEConnection", con.soap, con.soap_endpoint);
        f("ZAZEUser", user.soap, user.soap_endpoint);
        f("IRMSORGANIZATION", org.soap, org.soap_endpoint);
        f("IRMSUNIT", unit.soap, unit.soap_endpoint);
        f("IRMSOPERATION", ope.soap, ope.soap_endpoint);
        f("ZAZEClient", cli.soap, cli.soap_endpoint);
        f("ZAZEPlanning", pln.soap, pln.soap_endpoint);
        f("IRMSTRACKINGEx", trkx.soap, trkx.soap_endpoint);
        f("ZAZE_MAP", map.soap, map.soap_endpoint);
        f("IRMSADMIN", adm.soap, adm.soap_endpoint);
        f("IRMSTRACKING", trk.soap, trk.soap_endpoint);
        f("IRMSALERT", alert.soap, alert.soap_endpoint);
    }

    // The string is stored in the map first, and the proxy then points at the stored copy.
    // Pointing at a temporary would leave the endpoint dangling. Replacing a map value moves its
    // buffer, so the pointer is re-taken on every call. TLS verification is added only for URLs
    // beginning with "https:", in any case.
    void SetEndpoint(struct soap* soap, const char*& endpoint, const QString& name,
                     const QString& url) {
        urls[name] = url.toStdString();
        endpoint = urls[name].c_str();
        if (url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
            UseVerifiedTls(soap);
    }
};

// InstallItemBudget is applied to all 14 contexts, the 13 backend proxies and then the control
// proxy, before any call can be made.
TZazeServices::TZazeServices(bool agent) : d(std::make_unique<Impl>()) {
    d->agent = agent;
    d->ForEachBackendProxy(
        [](const char*, struct soap* soap, const char*&) { InstallItemBudget(soap); });
    InstallItemBudget(d->ctl.soap);
}

TZazeServices::~TZazeServices() = default;

// Joins baseUrl and the segment with no separator, so baseUrl has to end with '/', as BackendPath
// results do. For an agent, IRMSTRACKINGEx gets "ZAZETrackingEx" instead of "IRMStrackingEx".
void TZazeServices::InitWebServices(const QString& baseUrl, const QString& controlUrl) {
    QSet<QString> proxied;
    d->ForEachBackendProxy([&](const char* name, struct soap* soap, const char*& endpoint) {
        const QString iface = QString::fromLatin1(name);
        proxied.insert(iface);
        for (const TServiceInfo& s : ServiceCatalogue()) {
            if (iface != QLatin1String(s.interfaceName))
                continue;
            // Selects the agent segment only when the object is for an agent and the entry has
            // one; otherwise the ordinary segment is used.
            const char* seg = (d->agent && s.agentSegment) ? s.agentSegment : s.segment;
            d->SetEndpoint(soap, endpoint, iface, baseUrl + QString::fromLatin1(seg));
        }
    });
    // The services configured without any of their operations called have
    // no proxy here; their addresses are composed all the same, so that every
    // interface of the catalogue has its URL.
    for (const TServiceInfo& s : ServiceCatalogue()) {
        // These URLs are only recorded for ProxyUrl; no context is touched, so no TLS setup
        // happens for them.
        const QString iface = QString::fromLatin1(s.interfaceName);
        // ZAZEControl is skipped because its address comes from controlUrl below, not from
        // baseUrl.
        if (proxied.contains(iface) || iface == QLatin1String("ZAZEControl"))
            continue;
        const char* seg = (d->agent && s.agentSegment) ? s.agentSegment : s.segment;
        d->urls[iface] = (baseUrl + QString::fromLatin1(seg)).toStdString();
    }
    // For an agent, or when controlUrl is empty, the control endpoint stays as it was. In that
    // case ProxyUrl("ZAZEControl") stays empty unless an earlier call set it.
    if (!d->agent && !controlUrl.isEmpty())
        d->SetEndpoint(d->ctl.soap, d->ctl.soap_endpoint, QStringLiteral("ZAZEControl"),
                       controlUrl);
}

// Returns an empty string for an unknown interface or one not yet set by InitWebServices.
QString TZazeServices::ProxyUrl(const QString& interfaceName) const {
    const auto it = d->urls.find(interfaceName);
    return it == d->urls.end() ? QString() : QString::fromStdString(it->second);
}

// Sets both receive and send limits to the same number of seconds, on backend proxies only.
void TZazeServices::SetReceiveTimeout(int seconds) {
    d->ForEachBackendProxy([&](const char*, struct soap* soap, const char*&) {
        soap->recv_timeout = seconds;
        soap->send_timeout = seconds;
    });
}

// The control proxy gets the connect value as its receive limit too, because a probe waits on
// both. Its send limit is left alone.
void TZazeServices::SetConnectTimeout(int seconds) {
    d->ForEachBackendProxy(
        [&](const char*, struct soap* soap, const char*&) { soap->connect_timeout = seconds; });
    d->ctl.soap->connect_timeout = seconds;
    d->ctl.soap->recv_timeout = seconds;
}

// Milliseconds are passed through SoapTimeout before being stored. The backend proxies get the
// answer limit for receive and send, and the control proxy gets the probe limit for all three.
void TZazeServices::SetTimeouts(int connectMs, int answerMs, int probeMs) {
    const int connect = SoapTimeout(connectMs), answer = SoapTimeout(answerMs);
    d->ForEachBackendProxy([&](const char*, struct soap* soap, const char*&) {
        soap->connect_timeout = connect;
        soap->recv_timeout = answer;
        soap->send_timeout = answer;
    });
    const int probe = SoapTimeout(probeMs);
    d->ctl.soap->connect_timeout = probe;
    d->ctl.soap->recv_timeout = probe;
    d->ctl.soap->send_timeout = probe;
}

// ZAZEConnection

int TZazeServices::Login(const QString& sUser, const QString& sPassword, TRMSSession& session) {
    // CallScope is declared before r, so r is destroyed first and the context is freed after it.
    // Every call below keeps that order.
    auto& p = d->con;
    CallScope<ZAZEConnectionProxy> scope{p};
    zcon__LoginResponse r;
    // The session is only filled after Check has been handed the call's status, so a failed call
    // never reads r.
    Check(p, p.Login(sUser.toStdString(), sPassword.toStdString(), r));
    session = FromWire(r.Session);
    return r.return_;
}

int TZazeServices::AddJournalItem(const TRMSSession& session, const QString& sUser,
                                  const QString& sKind, const QString& sDescr, int* index) {
    auto& p = d->con;
    CallScope<ZAZEConnectionProxy> scope{p};
    zcon__AddJournalItemResponse r;
    Check(p, p.AddJournalItem(ToWire(p.soap, session), sUser.toStdString(), sKind.toStdString(),
                              sDescr.toStdString(), r));
    // The index out-parameter is optional. With a null pointer, r.index_ is dropped and only the
    // return code is given back.
    if (index)
        *index = r.index_;
    return r.return_;
}

// ZAZEUser

int TZazeServices::GetUser(const TRMSSession& session, int idToSearch, TRMSUserData& value) {
    auto& p = d->user;
    CallScope<ZAZEUserProxy> scope{p};
    zuser__GetUserResponse r;
    Check(p, p.GetUser(ToWire(p.soap, session), idToSearch, r));
    value = FromWire(r.value);
    return r.return_;
}

std::optional<TRMSAccountData> TZazeServices::GetCurrentAccount(const TRMSSession& session) {
    auto& p = d->user;
    CallScope<ZAZEUserProxy> scope{p};
    uacc__TRMSAccountData* r = nullptr;
    // The answer comes as a pointer into the context. A null pointer becomes nullopt, which tells
    // "no account" apart from a failed call.
    Check(p, p.GetCurrentAccount(ToWire(p.soap, session), r));
    if (!r)
        return std::nullopt;
    return FromWire(r);
}

// Operations whose answer is one converted value follow one pattern.
#define TARV_SIMPLE_CALL(member, Proxy, ResultType, call)                                          \
    auto& p = d->member;                                                                           \
    CallScope<Proxy> scope{p};                                                                     \
    ResultType r{};                                                                                \
    Check(p, call);                                                                                \
    return FromWireResult(r);

namespace {
// The pointer overload hands the wire array or record to FromWire, which builds the Qt value
// before CallScope frees the source.
template <class T> auto FromWireResult(T* r) {
    return FromWire(r);
}
// Plain results need no conversion. r{} in the macro starts them at 0 or false, and pointer
// results at null.
inline int FromWireResult(int r) {
    return r;
}
inline bool FromWireResult(bool r) {
    return r;
}
// The wire text is read as UTF-8.
inline QString FromWireResult(const std::string& r) {
    return QString::fromStdString(r);
}
} // namespace

// IRMSUNIT

TRMSArrayOfFleetUnit TZazeServices::GetFleetUnitsFromAccount(const TRMSSession& s){
    // Same shape as the other simple calls: session converted, result pointer filled by the proxy,
    // then converted into the owning vector type.
    TARV_SIMPLE_CALL(unit, IRMSUNITProxy, enc_TRMSArrayOfFleetUnit*,
                     p.GetFleetUnitsFromAccount(ToWire(p.soap, s), r))}

TRMSArrayOfId TZazeServices::GetUnitsIdFromFleetUnit(const TRMSSession& s, int fleetId){
    // The fleet id is passed as it stands; the answer is a list of unit ids.
    TARV_SIMPLE_CALL(unit, IRMSUNITProxy, enc_TRMSArrayOfId*,
                     p.GetUnitsIdFromFleetUnit(ToWire(p.soap, s), fleetId, r))}

TRMSArrayOfUnitDetail TZazeServices::GetUnitsDetail(const TRMSSession& s){
    TARV_SIMPLE_CALL(unit, IRMSUNITProxy, enc_TRMSArrayOfUnitDetail*,
                     p.GetUnitsDetail(ToWire(p.soap, s), r))}

TRMSArrayOfEntretien TZazeServices::GetEntretiens(const TRMSSession& s){
    TARV_SIMPLE_CALL(unit, IRMSUNITProxy, enc_TRMSArrayOfEntretien*,
                     p.GetEntretiens(ToWire(p.soap, s), r))}

// IRMSTRACKING

TRMSArrayOfUnitLocation TZazeServices::GetUnitsAndLastLocations(const TRMSSession& s){
    TARV_SIMPLE_CALL(trk, IRMSTRACKINGProxy, enc_TRMSArrayOfUnitLocation*,
                     p.GetUnitsAndLastLocations(ToWire(p.soap, s), r))}

std::optional<TTTWWorkingTimes> TZazeServices::TTWGetLastDetailWorkingTime(const TRMSSession& s,
                                                                           const QString& no) {
    auto& p = d->trk;
    CallScope<IRMSTRACKINGProxy> scope{p};
    utw__TTTWWorkingTimes* r = nullptr;
    Check(p, p.TTWGetLastDetailWorkingTime(ToWire(p.soap, s), no.toStdString(), r));
    if (!r)
        return std::nullopt;
    return FromWire(r);
}

// Sent without a session. The messages are converted into the tracking proxy's context and freed
// with it.
int TZazeServices::InsertMessagesEx(const TRMSArrayOfMessages& msgs) {
    TARV_SIMPLE_CALL(trk, IRMSTRACKINGProxy, int, p.InsertMessagesEx(ToWire(p.soap, msgs), r))
}

int TZazeServices::SendMissionFromOperation(const TRMSSession& s, int iUnitId, int iMode,
                                            int iSendingProfile, const QString& sDestNumber,
                                            const QString& sTourLabel, const QString& sTourDescr,
                                            double dtFrom, double dtTo) {
    // dtFrom and dtTo are passed on as plain doubles, without conversion.
    TARV_SIMPLE_CALL(trk, IRMSTRACKINGProxy, int,
                     p.SendMissionFromOperation(ToWire(p.soap, s), iUnitId, iMode, iSendingProfile,
                                                sDestNumber.toStdString(), sTourLabel.toStdString(),
                                                sTourDescr.toStdString(), dtFrom, dtTo, r))
}

int TZazeServices::DeleteOperations(const TRMSSession& s, const TRMSArrayOfId& opeIds) {
    // The id list is converted with ToWireIds into the same context as the session, so both are
    // released together.
    TARV_SIMPLE_CALL(trk, IRMSTRACKINGProxy, int,
                     p.DeleteOperations(ToWire(p.soap, s), ToWireIds(p.soap, opeIds), r))
}

int TZazeServices::BrisalSubscribe(const TRMSSubscription& subscription) {
    TARV_SIMPLE_CALL(trk, IRMSTRACKINGProxy, int,
                     p.BrisalSubscribe(ToWire(p.soap, subscription), r))
}

int TZazeServices::AddNewWebfleetUnit(int accountId, const QString& sObjectNo, int* index) {
    auto& p = d->trk;
    CallScope<IRMSTRACKINGProxy> scope{p};
    ztrk__AddNewWebfleetUnitResponse r;
    // Takes no session, only the account id, and returns the new index in the same optional way as
    // AddJournalItem.
    Check(p, p.AddNewWebfleetUnit(accountId, sObjectNo.toStdString(), r));
    if (index)
        *index = r.index_;
    return r.return_;
}

int TZazeServices::ChangeDeviceCode(int unitId, const QString& code, const QString& name,
                                    const QString& immat) {
    TARV_SIMPLE_CALL(
        trk, IRMSTRACKINGProxy, int,
        p.ChangeDeviceCode(unitId, code.toStdString(), name.toStdString(), immat.toStdString(), r))
}

int TZazeServices::DeleteUnitAndGroupAndDetail(int unitId){
    // Only the unit id is sent; the int answer is returned unchanged.
    TARV_SIMPLE_CALL(trk, IRMSTRACKINGProxy, int, p.DeleteUnitAndGroupAndDetail(unitId, r))}

TRMSArrayOfUnit TZazeServices::GetUnits(){
    TARV_SIMPLE_CALL(trk, IRMSTRACKINGProxy, enc_TRMSArrayOfUnit*, p.GetUnits(r))}

// IRMSTRACKINGEx

TTTWArrayOfTotalWorkingTime TZazeServices::TTWGetWorkingTimeFromDrivers(
    const TRMSSession& s, double dtFrom, double dtTo, const TRMSArrayOfString& drivers) {
    // The driver list goes through ToWireStrings. This is the decoded form of the SA variant
    // below.
    TARV_SIMPLE_CALL(trkx, IRMSTRACKINGExProxy, enc_TTTWArrayOfTotalWorkingTime*,
                     p.TTWGetWorkingTimeFromDrivers(ToWire(p.soap, s), dtFrom, dtTo,
                                                    ToWireStrings(p.soap, drivers), r))
}

// The attachment operations answer a status and the packed records.
#define TARV_ATTACHMENT_CALL(member, Proxy, Response, call)                                        \
    auto& p = d->member;                                                                           \
    CallScope<Proxy> scope{p};                                                                     \
    Response r;                                                                                    \
    Check(p, ResolveByLocation(p.soap, call));                                                     \
    items = Attachment(r.items);                                                                   \
    return r.return_;

int TZazeServices::TTWGetWorkingTimeFromDriversSA(const TRMSSession& s, double dtFrom, double dtTo,
                                                  const TRMSArrayOfString& drivers,
                                                  QByteArray& items){
    // The answer carries no decoded records; the packed bytes come back in items, and the int
    // status is returned.
    TARV_ATTACHMENT_CALL(trkx, IRMSTRACKINGExProxy, ztrkx__TTWGetWorkingTimeFromDriversSAResponse,
                         p.TTWGetWorkingTimeFromDriversSA(ToWire(p.soap, s), dtFrom, dtTo,
                                                          ToWireStrings(p.soap, drivers), r))}

TTTWArrayOfWorkingTimes TZazeServices::DoTTWGetDetailWorkingTimeFromDrivers(
    const TRMSSession& s, const QString& no, const QString& like, double dtFrom, double dtTo) {
    TARV_SIMPLE_CALL(trkx, IRMSTRACKINGExProxy, enc_TTTWArrayOfWorkingTimes*,
                     p.DoTTWGetDetailWorkingTimeFromDrivers(ToWire(p.soap, s), no.toStdString(),
                                                            like.toStdString(), dtFrom, dtTo, r))
}

// Same arguments as DoTTWGetDetailWorkingTimeFromDrivers, answered as packed bytes in items
// instead of an array.
int TZazeServices::DoTTWGetDetailWorkingTimeFromDriversSA(const TRMSSession& s, const QString& no,
                                                          const QString& like, double dtFrom,
                                                          double dtTo,
                                                          QByteArray& items){TARV_ATTACHMENT_CALL(
    trkx, IRMSTRACKINGExProxy, ztrkx__DoTTWGetDetailWorkingTimeFromDriversSAResponse,
    p.DoTTWGetDetailWorkingTimeFromDriversSA(ToWire(p.soap, s), no.toStdString(),
                                             like.toStdString(), dtFrom, dtTo, r))}

TTTWArrayOfWorkingTimesAlerts TZazeServices::TTWGetWorkingTimesAlerts(
    const TRMSSession& s, int accountId, const TRMSArrayOfString& drivers, double dtFrom,
    double dtTo) {
    TARV_SIMPLE_CALL(trkx, IRMSTRACKINGExProxy, enc_TTTWArrayOfWorkingTimesAlerts*,
                     p.TTWGetWorkingTimesAlerts(ToWire(p.soap, s), accountId,
                                                ToWireStrings(p.soap, drivers), dtFrom, dtTo, r))
}

int TZazeServices::TTWGetWorkingTimesAlertsSA(const TRMSSession& s, int accountId,
                                              const TRMSArrayOfString& drivers, double dtFrom,
                                              double dtTo, QByteArray& items){
    TARV_ATTACHMENT_CALL(trkx, IRMSTRACKINGExProxy, ztrkx__TTWGetWorkingTimesAlertsSAResponse,
                         p.TTWGetWorkingTimesAlertsSA(ToWire(p.soap, s), accountId,
                                                      ToWireStrings(p.soap, drivers), dtFrom, dtTo,
                                                      r))}

TRMSArrayOfMessages TZazeServices::GetMessagesFromUnitsEx(const TRMSSession& s,
                                                          const TRMSArrayOfId& ids, double dtFrom,
                                                          double dtTo, int iNbMaxMsg,
                                                          double dtLastModif,
                                                          const TRMSArrayOfId& statusIds){
    // Two id lists travel: unit ids and status ids. Each is converted separately into the same
    // context.
    TARV_SIMPLE_CALL(trkx, IRMSTRACKINGExProxy, enc_TRMSArrayOfMessages*,
                     p.GetMessagesFromUnitsEx(ToWire(p.soap, s), ToWireIds(p.soap, ids), dtFrom,
                                              dtTo, iNbMaxMsg, dtLastModif,
                                              ToWireIds(p.soap, statusIds), r))}

TRMSArrayOfTrip TZazeServices::GetDetailTripFromVehicle(const TRMSSession& s,
                                                        const TRMSArrayOfId& vehiIds, double dtFrom,
                                                        double dtTo) {
    TARV_SIMPLE_CALL(
        trkx, IRMSTRACKINGExProxy, enc_TRMSArrayOfTrip*,
        p.GetDetailTripFromVehicle(ToWire(p.soap, s), ToWireIds(p.soap, vehiIds), dtFrom, dtTo, r))
}

int TZazeServices::GetDetailTripFromVehicleSA(const TRMSSession& s, const TRMSArrayOfId& vehiIds,
                                              double dtFrom, double dtTo, QByteArray& items) {
    // Same vehicle ids and period as GetDetailTripFromVehicle, answered as packed bytes.
    TARV_ATTACHMENT_CALL(trkx, IRMSTRACKINGExProxy, ztrkx__GetDetailTripFromVehicleSAResponse,
                         p.GetDetailTripFromVehicleSA(ToWire(p.soap, s), ToWireIds(p.soap, vehiIds),
                                                      dtFrom, dtTo, r))
}

int TZazeServices::GetUnReadMsg(const TRMSSession& s, double dtFrom, double dtTo,
                                const QString& sDriverNo){
    TARV_SIMPLE_CALL(trkx, IRMSTRACKINGExProxy, int,
                     p.GetUnReadMsg(ToWire(p.soap, s), dtFrom, dtTo, sDriverNo.toStdString(), r))}

// IRMSALERT

TRMSArrayOfAlert TZazeServices::GetAlertsUnacqByDateEx(const TRMSSession& s, double dtBegin,
                                                       double dtEnd) {
    // The period bounds are passed as doubles; the answer is turned into owned alert records.
    TARV_SIMPLE_CALL(alert, IRMSALERTProxy, enc_TRMSArrayOfAlert*,
                     p.GetAlertsUnacqByDateEx(ToWire(p.soap, s), dtBegin, dtEnd, r))
}

int TZazeServices::AcqAlert(const TRMSSession& s, int alertId){
    // Takes the alert id with the session and returns the server's int answer.
    TARV_SIMPLE_CALL(alert, IRMSALERTProxy, int, p.AcqAlert(ToWire(p.soap, s), alertId, r))}

TTWArrayOfWorkingTimesAlertConfig TZazeServices::TTWGetWorkingTimesAlertConfig(int accountId,
                                                                               bool onlyActive) {
    // Sent without a session: the account id and the onlyActive flag are the only arguments.
    TARV_SIMPLE_CALL(alert, IRMSALERTProxy, enc_TTWArrayOfWorkingTimesAlertConfig*,
                     p.TTWGetWorkingTimesAlertConfig(accountId, onlyActive, r))
}

int TZazeServices::TTWSetWorkingTimesAlertConfig(const TTWWorkingTimesAlertConfig& value) {
    // The configuration record is converted to wire form into the alert proxy's context.
    TARV_SIMPLE_CALL(alert, IRMSALERTProxy, int,
                     p.TTWSetWorkingTimesAlertConfig(ToWire(p.soap, value), r))
}

int TZazeServices::GetNbAlertsByDateAndType(int accountId, double dtBegin, double dtEnd, int iType,
                                            const QString& sLike){
    // iType is sent as a plain int, not as TRMSAlertType.
    TARV_SIMPLE_CALL(alert, IRMSALERTProxy, int,
                     p.GetNbAlertsByDateAndType(accountId, dtBegin, dtEnd, iType,
                                                sLike.toStdString(), r))}

// IRMSOPERATION

TRMSArrayOfProfileSendingMission TZazeServices::GetProfilesSendingMission(const TRMSSession& s){
    TARV_SIMPLE_CALL(ope, IRMSOPERATIONProxy, enc_TRMSArrayOfProfileSendingMission*,
                     p.GetProfilesSendingMission(ToWire(p.soap, s), r))}

TRMSArrayOfOperationType TZazeServices::GetOperationTypesEx(const TRMSSession& s){
    TARV_SIMPLE_CALL(ope, IRMSOPERATIONProxy, enc_TRMSArrayOfOperationType*,
                     p.GetOperationTypesEx(ToWire(p.soap, s), r))}

TRMSArrayOfOperation TZazeServices::GetOperationsWithCriteriaEx(const TRMSSession& s,
                                                                const QString& sCriteria) {
    TARV_SIMPLE_CALL(ope, IRMSOPERATIONProxy, enc_TRMSArrayOfOperation*,
                     p.GetOperationsWithCriteriaEx(ToWire(p.soap, s), sCriteria.toStdString(), r))
}

int TZazeServices::AddOperationEx(const TRMSSession& s, const TRMSOperationData& value,
                                  int* index) {
    auto& p = d->ope;
    CallScope<IRMSOPERATIONProxy> scope{p};
    zope__AddOperationExResponse r;
    // Session and operation record are both converted into the operation proxy's context. The
    // returned index is optional, as for AddJournalItem.
    Check(p, p.AddOperationEx(ToWire(p.soap, s), ToWire(p.soap, value), r));
    if (index)
        *index = r.index_;
    return r.return_;
}

int TZazeServices::SetProfileSendingMissionFromOperation(const TRMSSession& s, int opeId,
                                                         int psmId) {
    TARV_SIMPLE_CALL(ope, IRMSOPERATIONProxy, int,
                     p.SetProfileSendingMissionFromOperation(ToWire(p.soap, s), opeId, psmId, r))
}

// ZAZEPlanning

int TZazeServices::XGetPlanningItems(const TRMSSession& s, int sceId, double dtFrom, double dtTo,
                                     const TRMSArrayOfId& unitIds, QByteArray& items) {
    // Scenario id, period and unit ids in; the planning items come back packed in items.
    TARV_ATTACHMENT_CALL(
        pln, ZAZEPlanningProxy, zpln__XGetPlanningItemsResponse,
        p.XGetPlanningItems(ToWire(p.soap, s), sceId, dtFrom, dtTo, ToWireIds(p.soap, unitIds), r))
}

int TZazeServices::XGetPlanningItemsSubContractors(const TRMSSession& s, int groupId,
                                                   QByteArray& items) {
    TARV_ATTACHMENT_CALL(pln, ZAZEPlanningProxy, zpln__XGetPlanningItemsSubContractorsResponse,
                         p.XGetPlanningItemsSubContractors(ToWire(p.soap, s), groupId, r))
}

int TZazeServices::XGetPlanningItemsNoDispatched(const TRMSSession& s, int groupId,
                                                 QByteArray& items){
    TARV_ATTACHMENT_CALL(pln, ZAZEPlanningProxy, zpln__XGetPlanningItemsNoDispatchedResponse,
                         p.XGetPlanningItemsNoDispatched(ToWire(p.soap, s), groupId, r))}

// Single operations of the other services

QString TZazeServices::GetConfigValue(const QString& sKey) {
    // The string result is read through the std::string overload of FromWireResult.
    TARV_SIMPLE_CALL(gen, ZAZEGeneralServicesProxy, std::string,
                     p.GetConfigValue(sKey.toStdString(), r))
}

int TZazeServices::SetAccount(const TRMSSession& s, const TRMSAccountData& value) {
    TARV_SIMPLE_CALL(org, IRMSORGANIZATIONProxy, int,
                     p.SetAccount(ToWire(p.soap, s), ToWire(p.soap, value), r))
}

int TZazeServices::ExecuteQuery(const TRMSSession& s, const QString& sValue){
    // The query text is sent as given, and the int answer is returned.
    TARV_SIMPLE_CALL(adm, IRMSADMINProxy, int,
                     p.ExecuteQuery(ToWire(p.soap, s), sValue.toStdString(), r))}

std::optional<TRMSAddressData> TZazeServices::GeocodeAddress(const QString& sAddress,
                                                             const QString& sZipCode,
                                                             const QString& sCity,
                                                             const QString& sCountry) {
    auto& p = d->map;
    CallScope<ZAZE_MAPProxy> scope{p};
    uaddr__TRMSAddressData* r = nullptr;
    // Four text fields in. A null answer becomes nullopt rather than an empty address.
    Check(p, p.GeocodeAddress(sAddress.toStdString(), sZipCode.toStdString(), sCity.toStdString(),
                              sCountry.toStdString(), r));
    if (!r)
        return std::nullopt;
    return FromWire(r);
}

std::optional<TRMSSession> TZazeServices::LoginClient(const QString& sUser,
                                                      const QString& sPassword) {
    auto& p = d->cli;
    CallScope<ZAZEClientProxy> scope{p};
    uconst__TRMSSession* r = nullptr;
    // A null session pointer becomes nullopt, which the caller can tell apart from a session with
    // zero ids.
    Check(p, p.LoginClient(sUser.toStdString(), sPassword.toStdString(), r));
    if (!r)
        return std::nullopt;
    return FromWire(r);
}

bool TZazeServices::IsAlive() {
    // Goes through the control proxy, so it uses the probe timeouts from SetTimeouts and the
    // endpoint set from controlUrl, not the backend base URL.
    TARV_SIMPLE_CALL(ctl, ZAZEControlProxy, bool, p.IsAlive(r))
}

} // namespace tarv
