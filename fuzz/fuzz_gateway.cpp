// The map service's and the hosted gateway's answers from arbitrary bytes,
// read as the typed calls read them. The first byte chooses the answer and
// how it arrives (see fuzz_gateway_answers.h); the rest is the HTTP
// response the proxy receives: status line and head, then a SOAP 1.2
// envelope. No socket: the proxy's context reads from the input, with the
// limits the calls give it. The answer goes through the generated receive
// function, the fault text the calls would report, then the reader of
// gateway_answers.h. What must hold:
// - every point of a route's polygon and its rectangle's corners is a
//   finite position within -90..90 and -180..180, and the polygon has no
//   more points than the answer carried;
// - a geocoded address is such a position;
// - a reverse-geocoding answer with a non-zero error code gives no address
//   and tells its code; one with a zero code tells nothing.
#include "fuzz_feed.h"
#include "fuzz_gateway_answers.h"
#include "gateway_answers.h"
#include "u_rms_answer.h"

#include "gatewsWS_VorpelOnlineSoapProxy.h"
#include "mapwsWS_GetMapSoapProxy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tarv;
using fuzzgw::Answer;

namespace {

using fuzzfeed::Fail;
using fuzzfeed::g_verbose;
using fuzzfeed::Input;
using fuzzfeed::Receive;

bool OnEarth(const gw::TGeoPoint& p) {
    return std::isfinite(p.lat) && std::isfinite(p.lon) && std::fabs(p.lat) <= 90 &&
           std::fabs(p.lon) <= 180;
}

void CheckRoute(const mapws::xr__Route* wire) {
    const gw::TRoute route = gw::ReadRoute(wire);
    size_t carried = 0;
    if (wire && wire->polygon && wire->polygon->lineString &&
        wire->polygon->lineString->wrappedPoints)
        carried = wire->polygon->lineString->wrappedPoints->PlainPoint.size();
    if (route.polygon.size() > carried)
        Fail("a polygon read with more points than the answer carried");
    for (const gw::TGeoPoint& p : route.polygon)
        if (!OnEarth(p))
            Fail("a polygon point read off the Earth");
    if (route.hasRectangle && (!OnEarth(route.leftBottom) || !OnEarth(route.rightTop)))
        Fail("a rectangle corner read off the Earth");
    if (g_verbose)
        std::fprintf(stderr, "route: %zu of %zu points, %d m, %d s, rectangle %s\n",
                     route.polygon.size(), carried, route.distanceM, route.timeS,
                     route.hasRectangle ? "yes" : "no");
}

void CheckAddress(const mapws::gm__ResMapAddress* wire) {
    const auto address = gw::ReadMapAddress(wire);
    if (address && !OnEarth(address->position))
        Fail("a geocoded address read off the Earth");
    if (g_verbose)
        std::fprintf(stderr, "address: %s\n",
                     address ? qPrintable(address->city + QLatin1Char(' ') + address->street)
                             : "none");
}

void CheckReverse(const gatews::vo__ZKN_USCOREReverseGeocodeResponse* wire) {
    QString notice;
    const auto address = gw::ReadReverseGeocode(wire, &notice);
    if (wire && wire->iErrorCode != 0) {
        if (address)
            Fail("an address read from an answer with an error code");
        if (notice.isEmpty())
            Fail("an error code read without a notice");
    } else if (!notice.isEmpty()) {
        Fail("a notice for an answer without an error code");
    }
    if (g_verbose)
        std::fprintf(stderr, "reverse: %s%s\n",
                     address ? qPrintable(address->city + QLatin1Char(' ') + address->street)
                             : "none",
                     notice.isEmpty() ? "" : qPrintable(QLatin1String(", ") + notice));
}

// One answer read by proxy P into R, as the calls read it; a failed call's
// fault text is read as the calls read it for their error.
template <class P, class R, class Recv, class Then> void Read(Input& in, Recv recv, Then then) {
    P proxy(kMode);
    // The typed calls' own limit on an answer; they leave gSOAP's default
    // limit on the items of one array.
    proxy.soap->recv_maxlength = gw::kMaxAnswerBytes;
    proxy.soap->user = &in;
    proxy.soap->frecv = Receive;
    R r;
    const int rc = recv(proxy, r);
    if (rc == SOAP_OK) {
        then(r);
    } else {
        soap_set_fault(proxy.soap);
        const QString text = QString::fromUtf8(::soap_fault_string(proxy.soap)).trimmed();
        if (g_verbose)
            std::fprintf(stderr, "error %d: %s\n", rc, qPrintable(text));
    }
    proxy.destroy();
}

void ReadAnswer(Answer answer, Input& in) {
    using Map = mapws::WS_GetMapSoapProxy;
    using Gate = gatews::WS_VorpelOnlineSoapProxy;
    switch (answer) {
    case Answer::CalculateExtendedRoute:
        Read<Map, mapws::gm__calculateExtendedRouteResponse>(
            in, [](Map& p, auto& r) { return p.recv_calculateExtendedRoute(r); },
            [](auto& r) { CheckRoute(r.calculateExtendedRouteResult); });
        break;
    case Answer::GetRouteInfoPolygon:
        Read<Map, mapws::gm__GetRouteInfoPolygonResponse>(
            in, [](Map& p, auto& r) { return p.recv_GetRouteInfoPolygon(r); },
            [](auto& r) { CheckRoute(r.GetRouteInfoPolygonResult); });
        break;
    case Answer::GeocodeEx:
        Read<Map, mapws::gm__GeocodeExResponse>(
            in, [](Map& p, auto& r) { return p.recv_GeocodeEx(r); },
            [](auto& r) { CheckAddress(r.GeocodeExResult); });
        break;
    case Answer::ZKNReverseGeocode:
        Read<Gate, gatews::vo__ZKNReverseGeocodeResponse>(
            in, [](Gate& p, auto& r) { return p.recv_ZKNReverseGeocode(r); },
            [](auto& r) { CheckReverse(r.ZKNReverseGeocodeResult); });
        break;
    case Answer::Count:
        break;
    }
}

} // namespace

// gSOAP's runtime (Debian's library, not built here) copies a node's id
// onto itself with strncpy when one id names two nodes: source and target
// are the same bytes, so nothing changes, but ASan reports the overlap.
// Only that function's calls are let through.
extern "C" const char* __asan_default_suppressions() {
    return "interceptor_via_fun:soap_id_enter\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const unsigned selector = data[0];
    Input in{reinterpret_cast<const char*>(data) + 1, size - 1};
    in.piece = fuzzgw::kPieces[(selector / fuzzgw::kAnswerCount) % 4];
    ReadAnswer(Answer(selector % fuzzgw::kAnswerCount), in);
    return 0;
}
