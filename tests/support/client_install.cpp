/*
 * Builds a throwaway client installation in three temporary folders and points the running process
 * at them. The configuration folder is exported as XDG_CONFIG_HOME, and system-scope QSettings of
 * both formats are redirected to the registry folder. create then copies the language file and,
 * optionally, the agent into the program folder. It writes the settings file naming the host,
 * reloads the deployment settings and installs a message-box handler that only records texts. The
 * caught texts pile up in m_boxes until takeBoxes or the suite clears them.
 */
#include "client_install.h"

#include "deployment_settings.h"
#include "paths.h"
#include "views/msgbox.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

bool ClientInstall::create(const QString& host, const QString& extraSettings) {
    if (!m_config.isValid() || !m_registry.isValid() || !m_program.isValid()) {
        m_error = QStringLiteral("temporary folders");
        return false;
    }
    // Before anything reads them: agents started later inherit the folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // Both the native and the ini format are redirected, so system-scope settings land in the
    // registry folder whichever format the reader uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_registry.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_registry.path());

    tarv::SetProgramFile(programFolder() + QStringLiteral("Tarvelinaro"));
    const QString lng = qEnvironmentVariable("TARV_SOURCE_DIR") + "/client/Tarvelinaro.lng";
    if (!QFile::copy(lng, programFolder() + QStringLiteral("Tarvelinaro.lng"))) {
        m_error = QStringLiteral("language file ") + lng;
        return false;
    }
    const QString agent = qEnvironmentVariable("TARV_AGENT_PROGRAM");
    // With TARV_AGENT_PROGRAM unset no agent is copied and create still succeeds.
    if (!agent.isEmpty()) {
        const QString path = programFolder() + QStringLiteral("vorpelthread");
        // Owner execute is added to whatever permissions the copy ended up with.
        if (!QFile::copy(agent, path) ||
            !QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner)) {
            m_error = QStringLiteral("agent ") + agent;
            return false;
        }
    }
    QFile settings(programFolder() + QStringLiteral("Tarvelinaro.settings"));
    if (!settings.open(QIODevice::WriteOnly)) {
        m_error = settings.errorString();
        return false;
    }
    QString text =
        QStringLiteral("[Backend]\nHost=%1\nControlHost=%1\n%2\n").arg(host, extraSettings);
    // WEBFLEET goes to the same loopback host unless the suite says
    // otherwise: a test never reaches the outside platform.
    if (!extraSettings.contains(QLatin1String("[Webfleet]")))
        text += QStringLiteral("[Webfleet]\nUrl=%1\n").arg(host);
    settings.write(text.toUtf8());
    settings.close();
    // The file is closed before the reload so the reload sees the whole text.
    tarv::DeploymentSettings::Reload();
    SetMessageBoxHandler([this](TBoxKind, const QString&, const QString& text) {
        m_boxes.append(text);
        return false;
    });
    return true;
}

bool ClientInstall::writeIni(const QString& text) const {
    QFile f(iniFile());
    // Truncate drops any earlier ini text; false comes only from a failed open or a negative write
    // result.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.toUtf8()) >= 0;
}

QStringList ClientInstall::takeBoxes() {
    // Each caught text is returned once: the list is handed over and left empty.
    return std::exchange(m_boxes, {});
}
