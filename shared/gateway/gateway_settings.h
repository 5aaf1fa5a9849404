#pragma once

#include <QString>

#include <functional>

namespace tarv::gw {

// Where the map web service and the hosted gateway are, the gateway's
// session and the time-outs: deployment settings, section [Gateway] of
// "Tarvelinaro.settings". Read on the interface thread and handed to the
// worker that calls, by value.
struct TGatewaySettings {
    QString mapUrl;     // MapUrl: the map web service's endpoint
    QString gatewayUrl; // GatewayUrl: the hosted gateway's endpoint
    QString account;    // Account, Code, Password: the gateway session
    QString code;
    QString password;             // never traced, never written anywhere else
    int routeTimeoutMs = 30000;   // RouteTimeoutMs: a whole map service call
    int gatewayTimeoutMs = 15000; // TimeoutMs: a whole gateway call
    // AllowPlainHttp=1: the gateway session may travel over plain HTTP to a
    // host other than this machine (a warning is traced once).
    bool allowPlainHttp = false;

    static TGatewaySettings FromDeployment();
};

// Why the gateway session may not be sent to url, in French; empty when it
// may: over HTTPS (the certificate is checked), to this machine, or over
// plain HTTP when the deployment allows it.
QString CredentialRefusal(const QString& url, bool allowPlainHttp);

// Where the calls report what the user does not see but an administrator
// should: a gateway answering an error code, credentials allowed over plain
// HTTP. The client sends these to its trace; never a password.
void SetGatewayNoticeHandler(std::function<void(const QString&)> handler);
void GatewayNotice(const QString& text);

} // namespace tarv::gw
