/*
 * Runs the blocking SOAP calls of the map service and the gateway. Each call builds its own proxy
 * and lets Prepare set the time-outs, the answer size limit and TLS. A scope guard then frees the
 * context's data on every exit. Requests are allocated inside that context, and each answer is
 * read into the client's own records before the guard runs. Transport errors and SOAP faults
 * become EGatewayError with a French text from ServiceError; only GeocodeInverse catches them and
 * turns them into a notice.
 */
#include "gateway_calls.h"

#include "gateway_answers.h"

#include "u_rms_answer.h"

#include "gatewsWS_VorpelOnlineSoapProxy.h"
#include "mapwsWS_GetMapSoapProxy.h"

namespace tarv::gw {

namespace {

// Gives a proxy's context its endpoint and its limits. The whole call,
// connection included, ends within timeoutMs.
void Prepare(struct soap* soap, const std::string& endpoint, int timeoutMs) {
    // One value from SoapTimeout bounds connecting, each send, each receive and the whole transfer
    // alike.
    const int t = SoapTimeout(timeoutMs);
    soap->connect_timeout = t;
    soap->send_timeout = t;
    soap->recv_timeout = t;
    soap->transfer_timeout = t;
    // Caps the length of an answer this context will read at kMaxAnswerBytes.
    soap->recv_maxlength = kMaxAnswerBytes;
    // The scheme test ignores case, so "HTTPS:" also gets verified TLS, while plain http endpoints
    // skip it; a TLS setup failure throws before any connection is tried.
    if (QString::fromStdString(endpoint).startsWith(QLatin1String("https:"), Qt::CaseInsensitive)) {
        if (!UseVerifiedTls(soap))
            throw EGatewayError(QStringLiteral("Connexion sécurisée impossible"));
    }
}

// The server's own fault text, or what went wrong on the way, in French.
QString ServiceError(struct soap* soap, int rc, const QString& service) {
    QString text;
    // Codes from 100 to 599 are read as HTTP statuses, e.g. rc 503 gives "le serveur répond
    // l'erreur HTTP 503".
    if (rc == SOAP_EOF)
        text = QStringLiteral("pas de réponse dans le délai, ou connexion interrompue");
    else if (rc == SOAP_TCP_ERROR)
        text = QStringLiteral("connexion impossible");
    else if (rc == SOAP_SSL_ERROR)
        text = QStringLiteral("connexion sécurisée impossible (certificat refusé ?)");
    else if (rc >= 100 && rc < 600)
        text = QStringLiteral("le serveur répond l'erreur HTTP %1").arg(rc);
    else {
        // soap_set_fault fills the fault fields from the error code so soap_fault_string has text
        // to give; a blank one still falls back to the bare code.
        soap_set_fault(soap);
        text = QString::fromUtf8(soap_fault_string(soap)).trimmed();
        if (text.isEmpty())
            text = QStringLiteral("erreur SOAP %1").arg(rc);
    }
    return QStringLiteral("%1 : %2").arg(service, text);
}

// Trims the configured address; an empty or blank one throws, naming the service, before any proxy
// is made.
std::string Endpoint(const QString& url, const QString& service) {
    if (url.trimmed().isEmpty())
        throw EGatewayError(QStringLiteral("%1 : adresse non configurée").arg(service));
    return url.trimmed().toStdString();
}

// One call of the map service, in a context of its own, freed after it.
template <class Call> auto OnMapService(const TGatewaySettings& s, Call&& call) {
    const QString service = QStringLiteral("Service de cartographie");
    const std::string endpoint = Endpoint(s.mapUrl, service);
    mapws::WS_GetMapSoapProxy proxy(endpoint.c_str(), kMode);
    Prepare(proxy.soap, endpoint, s.routeTimeoutMs);
    // From here on, destroy runs on any exit, returned or thrown, freeing everything allocated in
    // the context.
    struct Scope {
        mapws::WS_GetMapSoapProxy& p;
        ~Scope() { p.destroy(); }
    } scope{proxy};
    // The call gets the proxy and a check that throws on any code but SOAP_OK; its result, in the
    // client's own types, is built before Scope's destructor frees the answer.
    return call(proxy, [&](int rc) {
        if (rc != SOAP_OK)
            throw EGatewayError(ServiceError(proxy.soap, rc, service));
    });
}

// Builds the way points in the given context, in their order, so destroy frees them with the rest;
// an empty list gives an empty array.
mapws::gm__ArrayOfXPoint* Steps(struct soap* soap, const std::vector<TGeoPoint>& steps) {
    auto* a = mapws::soap_new_gm__ArrayOfXPoint(soap);
    for (const TGeoPoint& p : steps) {
        auto* x = mapws::soap_new_gm__XPoint(soap);
        x->dLati = p.lat;
        x->dLongi = p.lon;
        a->XPoint.push_back(x);
    }
    return a;
}

} // namespace

// E.g. truck = true, fast = false gives "truckslow".
QString RouteProfile(bool truck, bool fast) {
    return QString::fromLatin1(truck ? "truck" : "car") +
           QString::fromLatin1(fast ? "fast" : "slow");
}

TRoute CalculateRoute(const TGatewaySettings& settings, const std::vector<TGeoPoint>& steps,
                      const QString& profile) {
    return OnMapService(settings, [&](mapws::WS_GetMapSoapProxy& p, auto check) {
        // A named local because the proxy takes the profile by pointer; it outlives the call.
        std::string name = profile.toStdString();
        mapws::gm__calculateExtendedRouteResponse r;
        check(
            p.calculateExtendedRoute(Steps(p.soap, steps), &name, 44000, 2500, 2200, 12000, 0, r));
        return ReadRoute(r.calculateExtendedRouteResult);
    });
}

TRoute RoutePolygon(const TGatewaySettings& settings, const std::vector<TGeoPoint>& steps) {
    return OnMapService(settings, [&](mapws::WS_GetMapSoapProxy& p, auto check) {
        mapws::gm__GetRouteInfoPolygonResponse r;
        check(p.GetRouteInfoPolygon(Steps(p.soap, steps), r));
        return ReadRoute(r.GetRouteInfoPolygonResult);
    });
}

std::optional<TMapAddress> GeocodeText(const TGatewaySettings& settings, const QString& text) {
    return OnMapService(settings, [&](mapws::WS_GetMapSoapProxy& p, auto check) {
        // One empty string serves for all six unused address fields; the whole trimmed text goes
        // as the street.
        std::string street = text.trimmed().toStdString(), empty;
        mapws::gm__GeocodeExResponse r;
        // The service's own Timeout argument gets the same routeTimeoutMs that bounds the whole
        // call.
        check(p.GeocodeEx(&empty, &empty, &empty, &empty, &empty, &street, &empty,
                          settings.routeTimeoutMs, r));
        return ReadMapAddress(r.GeocodeExResult);
    });
}

std::optional<TZknAddress> ReverseGeocode(const TGatewaySettings& settings, double lat,
                                          double lon) {
    const QString service = QStringLiteral("Passerelle");
    const std::string endpoint = Endpoint(settings.gatewayUrl, service);
    // Checked before any proxy exists, so the session is never sent to a refused address.
    if (const QString refusal = CredentialRefusal(settings.gatewayUrl, settings.allowPlainHttp);
        !refusal.isEmpty())
        throw EGatewayError(refusal);
    gatews::WS_VorpelOnlineSoapProxy proxy(endpoint.c_str(), kMode);
    Prepare(proxy.soap, endpoint, settings.gatewayTimeoutMs);
    struct Scope {
        gatews::WS_VorpelOnlineSoapProxy& p;
        ~Scope() { p.destroy(); }
    } scope{proxy};
    struct soap* soap = proxy.soap;

    // The whole request, credentials included, lives in the context and is freed by destroy.
    auto* request = gatews::soap_new_vo__ZKN_USCOREReverseGeocodeRequest(soap);
    request->session = gatews::soap_new_vo__ZKN_USCORESession(soap);
    request->session->sAccount = gatews::soap_new_std__string(soap);
    *request->session->sAccount = settings.account.toStdString();
    request->session->sCode = gatews::soap_new_std__string(soap);
    *request->session->sCode = settings.code.toStdString();
    request->session->sPassword = gatews::soap_new_std__string(soap);
    *request->session->sPassword = settings.password.toStdString();
    request->coordinates = gatews::soap_new_vo__ZKN_USCORECoordinates(soap);
    request->coordinates->dLatitude = lat;
    request->coordinates->dLongitude = lon;
    request->param = gatews::soap_new_vo__ZKN_USCOREReverseGeocodeParam(soap);
    // Asks the gateway for one address within 10000 ms; the call itself stays bounded by
    // gatewayTimeoutMs.
    request->param->iTimeOut = 10000;
    request->param->iNbMaxResponses = 1;

    gatews::vo__ZKNReverseGeocodeResponse r;
    if (const int rc = proxy.ZKNReverseGeocode(request, r); rc != SOAP_OK)
        throw EGatewayError(ServiceError(soap, rc, service));
    QString notice;
    // A notice left by ReadReverseGeocode is traced, not thrown, and the address may then be none.
    auto address = ReadReverseGeocode(r.ZKNReverseGeocodeResult, &notice);
    if (!notice.isEmpty())
        GatewayNotice(notice);
    return address;
}

std::optional<TZknAddress> GeocodeInverse(const TGatewaySettings& settings, double lat,
                                          double lon) {
    // Negated comparisons make NaN give none too; e.g. latitude -91 gives none, -90.5 calls the
    // gateway.
    if (!(lat > -91) || !(lon > -181))
        return std::nullopt;
    try {
        return ReverseGeocode(settings, lat, lon);
    } catch (const EGatewayError& e) {
        GatewayNotice(QStringLiteral("Géocodage inverse impossible : %1").arg(e.message()));
        return std::nullopt;
    }
}

} // namespace tarv::gw
