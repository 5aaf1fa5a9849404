#pragma once

// A client installation for a test: a program folder with the language file
// and the request agent beside the program file, the settings naming the
// simulator, and private folders for the user's configuration and the
// registry stand-in. Message boxes are caught, never shown.

#include <QStringList>
#include <QTemporaryDir>

class ClientInstall {
public:
    // `host`: the simulator's "http://127.0.0.1:<port>"; `extraSettings`:
    // more lines of "Tarvelinaro.settings".
    bool create(const QString& host, const QString& extraSettings = {});
    QString error() const { return m_error; }

    QString programFolder() const { return m_program.path() + u'/'; }
    // The user's configuration folder (XDG_CONFIG_HOME of the client and
    // the agents it starts).
    QString configFolder() const { return m_config.path(); }
    // The folder standing in for the machine's registry (system-scope
    // settings of the client and the agents).
    QString registryFolder() const { return m_registry.path(); }
    QString iniFile() const { return programFolder() + QStringLiteral("Tarvelinaro.ini"); }
    // Writes the client ini file.
    bool writeIni(const QString& text) const;

    // Texts of the message boxes shown since the last call.
    QStringList takeBoxes();
    // The texts caught so far (suites may read and clear them).
    QStringList& boxes() { return m_boxes; }

private:
    QTemporaryDir m_config, m_registry, m_program;
    QString m_error;
    QStringList m_boxes;
};
