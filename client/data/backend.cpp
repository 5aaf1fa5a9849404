#include "data/backend.h"

#include "deployment_settings.h"

#include <QAtomicInt>

namespace data {

TCallLimits DeploymentCallLimits() {
    const tarv::DeploymentSettings& s = tarv::DeploymentSettings::Get();
    return {s.connectTimeoutMs(), s.answerTimeoutMs(), s.probeTimeoutMs()};
}

bool IsTimeoutError(const QString& error) {
    // gSOAP reports its limits as "Timeout" (connect) or as an interrupted
    // transfer with errno ETIMEDOUT/EAGAIN.
    return error.contains(QLatin1String("Timeout"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("timed out"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("Resource temporarily unavailable"));
}

tarv::TZazeServices& WorkerServices(const TBackendConfig& config) {
    thread_local std::unique_ptr<tarv::TZazeServices> services;
    thread_local int version = -1;
    if (!services || version != config.version) {
        services = std::make_unique<tarv::TZazeServices>();
        services->InitWebServices(config.baseUrl, config.controlUrl);
        services->SetTimeouts(config.limits.connectMs, config.limits.answerMs,
                              config.limits.probeMs);
        version = config.version;
    }
    return *services;
}

namespace {
QAtomicInt gConfigVersion;
}

TBackend::TBackend(QObject* parent)
    : QObject(parent), m_config(std::make_shared<TBackendConfig>()), m_pool(new QThreadPool) {
    // Enough for every refresh, the probe and a sign-in to wait at once on
    // a slow backend.
    m_pool->setMaxThreadCount(12);
}

void TBackend::Configure(const QString& baseUrl, const QString& controlUrl,
                         const TCallLimits& limits) {
    auto c = std::make_shared<TBackendConfig>();
    c->baseUrl = baseUrl;
    c->controlUrl = controlUrl;
    c->limits = limits;
    c->version = gConfigVersion.fetchAndAddRelaxed(1) + 1;
    m_config = std::move(c);
}

} // namespace data
