#pragma once

// The client's data module in a scratch program folder, as a deployment
// lays it out: the agent beside the client as "vorpelthread", the language
// file, Tarvelinaro.settings pointing at the backend, the exchange folder
// TEMP/, and the password key in a scratch configuration folder. Message
// boxes are printed instead of shown. Also the wait for one agent query,
// which a benchmark does where the client never would.

#include "data/agent_request.h"
#include "data/d_data.h"
#include "deployment_settings.h"
#include "paths.h"
#include "views/msgbox.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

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
        if (!QFile::copy(QStringLiteral(TARV_BENCH_LANGUAGE_FILE),
                         path(QStringLiteral("Tarvelinaro.lng"))))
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

// Runs `query` through the agent as the client's stores do (the data
// module's setup, the data module as receiver) and waits for its result
// with an event loop; the result arrives as the client's would, decoded on
// a worker. A result that has not come well after the agent's wait limit
// ends the program.
template <class D>
data::TCallResult<std::vector<D>> AgentWait(TdmData& dm, const data::TAgentQuery& query) {
    auto result = std::make_shared<std::optional<data::TCallResult<std::vector<D>>>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QPointer<data::TAgentRequest> request = data::QueryAgent<D>(
        dm.AgentSetup(), query, &dm, [result, waiting](data::TCallResult<std::vector<D>> r) {
            *result = std::move(r);
            if (waiting)
                waiting->quit();
        });
    QTimer::singleShot(dm.FiAgentWaitLimitMs + 30000, &loop, &QEventLoop::quit);
    if (!result->has_value())
        loop.exec();
    if (!result->has_value()) {
        if (request)
            request->Cancel();
        ScratchClient::Fail(QStringLiteral("no result from the agent"));
    }
    return std::move(**result);
}

} // namespace bench
