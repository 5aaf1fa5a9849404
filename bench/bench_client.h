#pragma once

// The client's data module in a scratch program folder, as a deployment
// lays it out: the agent beside the client as "vorpelthread", the language
// file, Tarvelinaro.settings pointing at the backend, the exchange folder
// TEMP/, and the password key in a scratch configuration folder. Message
// boxes are printed instead of shown.

#include "data/d_data.h"
#include "deployment_settings.h"
#include "paths.h"
#include "views/msgbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace bench {

class ScratchClient {
public:
    // `agent`: the program copied as the agent; `backendHost` goes to the
    // deployment settings (may be empty when no backend is called).
    ScratchClient(const QString& agent, const QString& backendHost) {
        if (!m_dir.isValid())
            Fail(QStringLiteral("no temporary folder"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        tarv::SetProgramFile(path(QStringLiteral("Tarvelinaro")));
        if (!QFile::copy(QStringLiteral(TARV_BENCH_LANGUAGE_FILE), path(QStringLiteral("Tarvelinaro.lng"))))
            Fail(QStringLiteral("cannot copy the language file"));
        const QString agentPath = path(QStringLiteral("vorpelthread"));
        if (!QFile::copy(agent, agentPath) ||
            !QFile::setPermissions(agentPath, QFile::permissions(agentPath) | QFile::ExeOwner))
            Fail(QStringLiteral("cannot install the agent ") + agent);
        QFile settings(path(QStringLiteral("Tarvelinaro.settings")));
        if (!settings.open(QIODevice::WriteOnly))
            Fail(QStringLiteral("cannot write the settings"));
        QTextStream(&settings) << "[Backend]\nHost=" << backendHost
                               << "\nControlHost=" << backendHost << "\n";
        settings.close();
        tarv::DeploymentSettings::Reload();
        SetMessageBoxHandler([](TBoxKind, const QString& title, const QString& text) {
            std::fprintf(stderr, "box: %s: %s\n", qPrintable(title), qPrintable(text));
            return false;
        });
        dm = std::make_unique<TdmData>();
    }
    ~ScratchClient() {
        dm.reset();
        SetMessageBoxHandler({});
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    [[noreturn]] static void Fail(const QString& why) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(why));
        std::exit(1);
    }

    std::unique_ptr<TdmData> dm;

private:
    QTemporaryDir m_dir;
};

} // namespace bench
