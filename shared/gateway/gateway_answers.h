#pragma once

// How the answers of both services are read once gSOAP has parsed them:
// shared by the typed calls and by the fuzz target that feeds the proxies
// hostile answers, so both read an answer the same way.

#include "gateway_calls.h"

#include "gatewsH.h"
#include "mapwsH.h"

#include <cmath>

namespace tarv::gw {

// An answer larger than this is no answer of these services (a route of a
// few thousand kilometres is well under a megabyte).
inline constexpr ULONG64 kMaxAnswerBytes = 32u << 20;

// The route engine's scale: degrees x 100 000.
inline constexpr double kPtvScale = 100000.0;

inline QString WireText(const std::string* s) {
    return s ? QString::fromStdString(*s) : QString();
}

// A point of the engine's scale, or none when it is no position on Earth.
inline std::optional<TGeoPoint> FromPtv(double x, double y) {
    const TGeoPoint p{y / kPtvScale, x / kPtvScale};
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::abs(p.lat) > 90 ||
        std::abs(p.lon) > 180)
        return std::nullopt;
    return p;
}

inline std::optional<TGeoPoint> CornerOf(const mapws::xc__Point* corner) {
    if (!corner || !corner->point)
        return std::nullopt;
    return FromPtv(corner->point->x, corner->point->y);
}

// info, polygon and totalRectangle; each may be missing without the others.
inline TRoute ReadRoute(const mapws::xr__Route* route) {
    TRoute r;
    if (!route)
        return r;
    if (route->info) {
        r.distanceM = route->info->distance;
        r.timeS = route->info->time;
    }
    if (route->polygon && route->polygon->lineString && route->polygon->lineString->wrappedPoints) {
        const auto& points = route->polygon->lineString->wrappedPoints->PlainPoint;
        r.polygon.reserve(points.size());
        for (const mapws::xc__PlainPoint* p : points)
            if (p)
                if (const auto g = FromPtv(p->x, p->y))
                    r.polygon.push_back(*g);
    }
    if (route->totalRectangle) {
        const auto lb = CornerOf(route->totalRectangle->leftBottom);
        const auto rt = CornerOf(route->totalRectangle->rightTop);
        if (lb && rt) {
            r.hasRectangle = true;
            r.leftBottom = *lb;
            r.rightTop = *rt;
        }
    }
    return r;
}

// A geocoding answer; none when the service found nothing (no answer, or
// an answer with neither place nor position).
inline std::optional<TMapAddress> ReadMapAddress(const mapws::gm__ResMapAddress* a) {
    if (!a)
        return std::nullopt;
    TMapAddress r{WireText(a->country),
                  WireText(a->zipcode),
                  WireText(a->city),
                  WireText(a->street),
                  {},
                  a->quality};
    const auto position = FromPtv(a->x, a->y);
    if (!position || (a->x == 0 && a->y == 0 && r.city.isEmpty() && r.zipcode.isEmpty()))
        return std::nullopt;
    r.position = *position;
    return r;
}

// The first address of a reverse-geocoding answer. A non-zero error code
// means the addresses of that answer are not to be trusted: none, and the
// code is told through *notice.
inline std::optional<TZknAddress>
ReadReverseGeocode(const gatews::vo__ZKN_USCOREReverseGeocodeResponse* r, QString* notice) {
    if (!r)
        return std::nullopt;
    if (r->iErrorCode != 0) {
        if (notice)
            *notice = QStringLiteral("Géocodage inverse : la passerelle répond le code %1 (%2)")
                          .arg(r->iErrorCode)
                          .arg(WireText(r->sError));
        return std::nullopt;
    }
    if (!r->adressesgeocoded)
        return std::nullopt;
    for (const auto* item : r->adressesgeocoded->ZKN_USCOREAddressReverseGeocoded) {
        if (!item || !item->address)
            return std::nullopt;
        const auto* a = item->address;
        return TZknAddress{WireText(a->sHouseNumber),  WireText(a->sStreet),
                           WireText(a->sCityDistrict), WireText(a->sCity),
                           WireText(a->sPostCode),     WireText(a->sState),
                           WireText(a->sCountry)};
    }
    return std::nullopt;
}

} // namespace tarv::gw
