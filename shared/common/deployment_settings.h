#pragma once

#include <QString>

#include <memory>

namespace tarv {
class IniFile;
}

namespace tarv {

// Deployment settings: the addresses of the outside services and the other
// values an installation fixes once, read from "Tarvelinaro.settings" next
// to the program (ini format). Secrets in it are never traced.
class DeploymentSettings {
public:
    // The file next to the program file, read on first use; Reload reads it
    // again (tests rewrite it).
    static const DeploymentSettings& Get();
    static void Reload();
    static QString FilePath();

    QString value(const QString& section, const QString& key, const QString& def = {}) const;

    // Backend SOAP host, for example "http://127.0.0.1:8080".
    QString backendHost() const;
    // Host of the control service probed by the connection indicator.
    QString controlHost() const;
    // Time-outs of every backend call, in milliseconds ([Backend]
    // ConnectTimeoutMs, AnswerTimeoutMs, ProbeTimeoutMs): connecting, then
    // sending and receiving an answer; the connection probe has its own,
    // shorter limit. Values below 100 ms are taken as 100 ms.
    int connectTimeoutMs() const;
    int answerTimeoutMs() const;
    int probeTimeoutMs() const;
    // Folder of the maker's news pages ("tv_pub_%s.htm" lives there).
    QString newsBaseUrl() const;
    // The maker's web site, opened by the login tab's button.
    QString makerSiteUrl() const;
    // The maker's support mailbox ([Mail] SupportAddress), which gets the
    // support requests and the notices of WEBFLEET's critical errors; empty
    // when the installation names none (nothing is then sent to it).
    QString supportAddress() const;

private:
    explicit DeploymentSettings(const QString& path);
    std::shared_ptr<const IniFile> m_ini;
};

} // namespace tarv
