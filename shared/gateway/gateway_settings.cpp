/*
 * Reads the [Gateway] deployment settings into TGatewaySettings and decides whether the gateway
 * session may be sent to an address. It also routes notices to one process-wide handler. That
 * handler sits behind a mutex, so worker threads sending notices and a handler change do not race.
 */
#include "gateway_settings.h"

#include "deployment_settings.h"

#include <QHostAddress>
#include <QMutex>
#include <QUrl>

#include <atomic>

namespace tarv::gw {

namespace {

// Unset, non-numeric, zero or negative values give def; positive ones are raised to at least 100,
// e.g. "50" gives 100 and "2000" stays 2000.
int Milliseconds(const DeploymentSettings& s, const char* key, int def) {
    bool ok = false;
    const int v = s.value(QStringLiteral("Gateway"), QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok && v > 0 ? std::max(v, 100) : def;
}

QMutex g_noticeMutex;
std::function<void(const QString&)> g_notice;

bool IsLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

TGatewaySettings TGatewaySettings::FromDeployment() {
    const DeploymentSettings& s = DeploymentSettings::Get();
    const QString g = QStringLiteral("Gateway");
    TGatewaySettings r;
    r.mapUrl = s.value(g, QStringLiteral("MapUrl")).trimmed();
    // The addresses are trimmed, but the account, code and password are taken exactly as written.
    r.gatewayUrl = s.value(g, QStringLiteral("GatewayUrl")).trimmed();
    r.account = s.value(g, QStringLiteral("Account"));
    r.code = s.value(g, QStringLiteral("Code"));
    r.password = s.value(g, QStringLiteral("Password"));
    r.routeTimeoutMs = Milliseconds(s, "RouteTimeoutMs", r.routeTimeoutMs);
    r.gatewayTimeoutMs = Milliseconds(s, "TimeoutMs", r.gatewayTimeoutMs);
    // Only "1", spaces aside, turns it on.
    r.allowPlainHttp = s.value(g, QStringLiteral("AllowPlainHttp")).trimmed() == QLatin1String("1");
    return r;
}

QString CredentialRefusal(const QString& url, bool allowPlainHttp) {
    const QUrl u(url);
    // Not repeated: an address that does not parse may hold a password.
    if (!u.isValid())
        return QStringLiteral("Adresse de la passerelle non valide");
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme != QLatin1String("http") || u.host().isEmpty())
        return QStringLiteral("Adresse de la passerelle non valide : %1")
            .arg(u.toDisplayString(QUrl::RemoveUserInfo));
    if (IsLoopback(u.host()))
        return {};
    // The warning names only the host and is given once per process; the atomic exchange lets just
    // the first caller through, even across threads.
    if (allowPlainHttp) {
        // Allowed by the deployment, but worth an administrator's eye.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            GatewayNotice(QStringLiteral("Attention : les identifiants de la passerelle sont "
                                         "envoyés sans chiffrement à %1 (AllowPlainHttp=1)")
                              .arg(u.host()));
        return {};
    }
    // Shows the scheme and host only, with user info, path and query removed.
    return QStringLiteral("Les identifiants de la passerelle ne sont envoyés qu'en HTTPS : "
                          "l'adresse %1 est refusée")
        .arg(u.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery));
}

// An empty function turns notices off.
void SetGatewayNoticeHandler(std::function<void(const QString&)> handler) {
    QMutexLocker lock(&g_noticeMutex);
    g_notice = std::move(handler);
}

void GatewayNotice(const QString& text) {
    // The handler runs while the non-recursive lock is held, so it must not call GatewayNotice or
    // SetGatewayNoticeHandler itself.
    QMutexLocker lock(&g_noticeMutex);
    if (g_notice)
        g_notice(text);
}

} // namespace tarv::gw
