/*
 * Keeps one lazily created DeploymentSettings behind a static pointer. Get builds it from the
 * settings file on the first call, and Reload replaces it. Each accessor reads one key of the ini
 * file, then trims slashes or spaces and applies its default.
 */
#include "deployment_settings.h"

#include <algorithm>

#include "inifile.h"
#include "paths.h"

#include <memory>

namespace tarv {

namespace {
std::unique_ptr<DeploymentSettings>& Instance() {
    static std::unique_ptr<DeploymentSettings> s;
    return s;
}
} // namespace

QString DeploymentSettings::FilePath() {
    return ProgramFolder() + "Tarvelinaro.settings";
}

// Callers get a reference to the held object. A later Reload deletes it, so references kept from
// earlier calls must not be used after that.
const DeploymentSettings& DeploymentSettings::Get() {
    if (!Instance())
        Reload();
    return *Instance();
}

void DeploymentSettings::Reload() {
    Instance().reset(new DeploymentSettings(FilePath()));
}

DeploymentSettings::DeploymentSettings(const QString& path)
    : m_ini(std::make_shared<IniFile>(path)) {}

QString DeploymentSettings::value(const QString& section, const QString& key,
                                  const QString& def) const {
    return m_ini->ReadString(section, key, def);
}

static QString WithoutTrailingSlash(QString s) {
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

QString DeploymentSettings::backendHost() const {
    return WithoutTrailingSlash(value("Backend", "Host", "http://127.0.0.1:8080"));
}

QString DeploymentSettings::controlHost() const {
    // Without a ControlHost key the backend host is used, with its trailing slashes already
    // removed.
    return WithoutTrailingSlash(value("Backend", "ControlHost", backendHost()));
}

namespace {
int Milliseconds(const DeploymentSettings& s, const char* key, int def) {
    bool ok = false;
    const int v = s.value(QStringLiteral("Backend"), QString::fromLatin1(key)).trimmed().toInt(&ok);
    // A missing or non-numeric value gives the default; "50" gives 100, and "2500" stays 2500.
    return ok ? std::max(v, 100) : def;
}
} // namespace

int DeploymentSettings::connectTimeoutMs() const {
    return Milliseconds(*this, "ConnectTimeoutMs", 10000);
}

int DeploymentSettings::answerTimeoutMs() const {
    return Milliseconds(*this, "AnswerTimeoutMs", 90000);
}

int DeploymentSettings::probeTimeoutMs() const {
    return Milliseconds(*this, "ProbeTimeoutMs", 5000);
}

QString DeploymentSettings::newsBaseUrl() const {
    return WithoutTrailingSlash(value("Documents", "NewsBaseUrl"));
}

QString DeploymentSettings::makerSiteUrl() const {
    return value("Documents", "MakerSite");
}

QString DeploymentSettings::supportAddress() const {
    return value("Mail", "SupportAddress").trimmed();
}

} // namespace tarv
