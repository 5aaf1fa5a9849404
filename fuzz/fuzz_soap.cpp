// The backend's answers from arbitrary bytes, read as the programs read
// them. The first byte chooses the answer and how it arrives (see
// fuzz_soap_answers.h); the rest is the HTTP response the proxy receives:
// status line and head, then the envelope, or a multipart/related body
// with the envelope and its attachments. No socket: the proxy's context
// reads from the input. The answer goes through the generated receive
// function, the fault check, the resolution of attachments named by
// Content-Location, then the conversion into the domain records, and the
// records the agent passes on are packed as it packs them.
#include "fuzz_feed.h"
#include "fuzz_soap_answers.h"
#include "u_convert_data_type.h"
#include "u_rms_answer.h"
#include "u_rms_convert.h"

#include "soapIRMSALERTProxy.h"
#include "soapIRMSOPERATIONProxy.h"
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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace tarv;
using fuzzsoap::Answer;

namespace {

using fuzzfeed::Fail;
using fuzzfeed::g_verbose;
using fuzzfeed::Input;
using fuzzfeed::Receive;

template <class D>
concept Packed = requires {
    typename PackedRecordFor<D>::type;
};

// The records the agent passes on are packed into its response file.
template <class D> void Use(const std::vector<D>& items) {
    if constexpr (Packed<D>) {
        const QByteArray bytes = EncodeResponse(items);
        if (DecodeResponse<D>(bytes).size() != items.size())
            Fail("packed records read back in another number");
    }
}
template <class T> void Use(const std::optional<T>&) {}
template <class T> void Use(const T&) {}

template <class T> auto Converted(T* w) {
    return FromWire(w);
}
inline int Converted(int v) {
    return v;
}
inline bool Converted(bool v) {
    return v;
}
inline QString Converted(const std::string& v) {
    return FromWireText(v);
}

// The attachment as the agent writes it: the packed records of type D.
template <class D> void UseAttachment(const xsd__base64Binary* items) {
    const QByteArray bytes = Attachment(items);
    if (items && bytes.isNull())
        Fail("an attachment that is there reads as a missing one");
    (void)DecodeResponse<D>(bytes);
}

// One answer read by proxy P into R, as the services read it.
template <class P, class R, class Recv, class Then>
void Read(Input& in, bool attachments, Recv recv, Then then) {
    P proxy(kMode);
    InstallItemBudget(proxy.soap);
    proxy.soap->user = &in;
    proxy.soap->frecv = Receive;
    R r{};
    try {
        int rc = recv(proxy, r);
        if (attachments)
            rc = ResolveByLocation(proxy.soap, rc);
        Check(proxy, rc);
        then(r);
        if (g_verbose)
            std::fprintf(stderr, "answer read\n");
    } catch (const ESoapFault& e) {
        if (g_verbose)
            std::fprintf(stderr, "fault: %s\n", qPrintable(e.message()));
    }
    proxy.destroy();
}

// An answer whose result is one value converted as a whole.
#define FUZZ_VALUE(Proxy, Result, Op)                                                              \
    case Answer::Op:                                                                               \
        Read<Proxy, Result>(                                                                       \
            in, false, [](Proxy& p, Result& r) { return p.recv_##Op(r); },                         \
            [](Result& r) { Use(Converted(r)); });                                                 \
        break;

// An answer of a status and nested values.
#define FUZZ_RESPONSE(Proxy, Response, Op, then)                                                   \
    case Answer::Op:                                                                               \
        Read<Proxy, Response>(                                                                     \
            in, false, [](Proxy& p, Response& r) { return p.recv_##Op(r); },                       \
            [](Response & r) then);                                                                \
        break;

// An "SA" answer: a status and the packed records of type D attached.
#define FUZZ_ATTACHMENT(Proxy, Response, Op, D)                                                    \
    case Answer::Op:                                                                               \
        Read<Proxy, Response>(                                                                     \
            in, true, [](Proxy& p, Response& r) { return p.recv_##Op(r); },                        \
            [](Response& r) { UseAttachment<D>(r.items); });                                       \
        break;

void ReadAnswer(Answer answer, Input& in) {
    switch (answer) {
        FUZZ_RESPONSE(ZAZEConnectionProxy, zcon__LoginResponse, Login,
                      { (void)FromWire(r.Session); })
        FUZZ_RESPONSE(ZAZEConnectionProxy, zcon__AddJournalItemResponse, AddJournalItem,
                      { (void)r.index_; })
        FUZZ_RESPONSE(ZAZEUserProxy, zuser__GetUserResponse, GetUser, { (void)FromWire(r.value); })
        FUZZ_VALUE(ZAZEUserProxy, uacc__TRMSAccountData*, GetCurrentAccount)
        FUZZ_VALUE(IRMSUNITProxy, enc_TRMSArrayOfFleetUnit*, GetFleetUnitsFromAccount)
        FUZZ_VALUE(IRMSUNITProxy, enc_TRMSArrayOfId*, GetUnitsIdFromFleetUnit)
        FUZZ_VALUE(IRMSUNITProxy, enc_TRMSArrayOfUnitDetail*, GetUnitsDetail)
        FUZZ_VALUE(IRMSUNITProxy, enc_TRMSArrayOfEntretien*, GetEntretiens)
        FUZZ_VALUE(IRMSTRACKINGProxy, enc_TRMSArrayOfUnitLocation*, GetUnitsAndLastLocations)
        FUZZ_VALUE(IRMSTRACKINGProxy, utw__TTTWWorkingTimes*, TTWGetLastDetailWorkingTime)
        FUZZ_VALUE(IRMSTRACKINGProxy, enc_TRMSArrayOfUnit*, GetUnits)
        FUZZ_VALUE(IRMSTRACKINGExProxy, enc_TTTWArrayOfTotalWorkingTime*,
                   TTWGetWorkingTimeFromDrivers)
        FUZZ_ATTACHMENT(IRMSTRACKINGExProxy, ztrkx__TTWGetWorkingTimeFromDriversSAResponse,
                        TTWGetWorkingTimeFromDriversSA, TTWTotalWorkingTime)
        FUZZ_VALUE(IRMSTRACKINGExProxy, enc_TTTWArrayOfWorkingTimes*,
                   DoTTWGetDetailWorkingTimeFromDrivers)
        FUZZ_ATTACHMENT(IRMSTRACKINGExProxy, ztrkx__DoTTWGetDetailWorkingTimeFromDriversSAResponse,
                        DoTTWGetDetailWorkingTimeFromDriversSA, TTTWWorkingTimes)
        FUZZ_VALUE(IRMSTRACKINGExProxy, enc_TTTWArrayOfWorkingTimesAlerts*,
                   TTWGetWorkingTimesAlerts)
        FUZZ_ATTACHMENT(IRMSTRACKINGExProxy, ztrkx__TTWGetWorkingTimesAlertsSAResponse,
                        TTWGetWorkingTimesAlertsSA, TTWWorkingTimesAlert)
        FUZZ_VALUE(IRMSTRACKINGExProxy, enc_TRMSArrayOfMessages*, GetMessagesFromUnitsEx)
        FUZZ_VALUE(IRMSTRACKINGExProxy, enc_TRMSArrayOfTrip*, GetDetailTripFromVehicle)
        FUZZ_ATTACHMENT(IRMSTRACKINGExProxy, ztrkx__GetDetailTripFromVehicleSAResponse,
                        GetDetailTripFromVehicleSA, TRMSTripData)
        FUZZ_VALUE(IRMSTRACKINGExProxy, int, GetUnReadMsg)
        FUZZ_VALUE(IRMSALERTProxy, enc_TRMSArrayOfAlert*, GetAlertsUnacqByDateEx)
        FUZZ_VALUE(IRMSALERTProxy, int, AcqAlert)
        FUZZ_VALUE(IRMSALERTProxy, enc_TTWArrayOfWorkingTimesAlertConfig*,
                   TTWGetWorkingTimesAlertConfig)
        FUZZ_VALUE(IRMSOPERATIONProxy, enc_TRMSArrayOfProfileSendingMission*,
                   GetProfilesSendingMission)
        FUZZ_VALUE(IRMSOPERATIONProxy, enc_TRMSArrayOfOperationType*, GetOperationTypesEx)
        FUZZ_VALUE(IRMSOPERATIONProxy, enc_TRMSArrayOfOperation*, GetOperationsWithCriteriaEx)
        FUZZ_RESPONSE(IRMSOPERATIONProxy, zope__AddOperationExResponse, AddOperationEx,
                      { (void)r.index_; })
        FUZZ_ATTACHMENT(ZAZEPlanningProxy, zpln__XGetPlanningItemsResponse, XGetPlanningItems,
                        TRMSOperationData)
        FUZZ_VALUE(ZAZEGeneralServicesProxy, std::string, GetConfigValue)
        FUZZ_VALUE(ZAZE_MAPProxy, uaddr__TRMSAddressData*, GeocodeAddress)
        FUZZ_VALUE(ZAZEClientProxy, uconst__TRMSSession*, LoginClient)
        FUZZ_VALUE(ZAZEControlProxy, bool, IsAlive)
    case Answer::Count:
        break;
    }
}

} // namespace

// gSOAP's runtime (Debian's library, not built here) copies a node's id
// onto itself with strncpy when one multi-reference id names two nodes:
// source and target are the same bytes, so nothing changes, but ASan
// reports the overlap. Only that function's calls are let through.
extern "C" const char* __asan_default_suppressions() {
    return "interceptor_via_fun:soap_id_enter\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An unknown alert type is reported on every such answer; the report
    // itself is not under test.
    SetWireNoticeHandler([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const unsigned selector = data[0];
    Input in{reinterpret_cast<const char*>(data) + 1, size - 1};
    in.piece = fuzzsoap::kPieces[(selector / fuzzsoap::kAnswerCount) % 4];
    ReadAnswer(Answer(selector % fuzzsoap::kAnswerCount), in);
    return 0;
}
