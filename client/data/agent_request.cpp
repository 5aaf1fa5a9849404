#include "data/agent_request.h"

#include "localtime.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>

#include <cmath>

using namespace tarv;

namespace data {

TAgentRequest::TAgentRequest(TAgentSetup setup, TAgentQuery query, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_query(std::move(query)) {
    m_poll.setInterval(std::max(m_setup.pollMs, 10));
    m_deadline.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &TAgentRequest::Check);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // A response renamed into place at the last moment still counts.
        Check();
        if (!m_done)
            Fail(QStringLiteral("l'agent n'a pas répondu dans le délai de %1 s")
                     .arg(m_setup.waitLimitMs / 1000.0, 0, 'g', 3));
    });
}

TAgentRequest::~TAgentRequest() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Killed and left to end on its own, freed once it has: nothing
        // waits for it here (QProcess's own destructor would).
        QProcess* process = m_process;
        process->disconnect(this);
        process->setParent(nullptr);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    }
}

void TAgentRequest::Start() {
    m_elapsed.start();
    if (m_setup.account.isEmpty() || m_setup.user.isEmpty()) {
        // Not signed in, or signed in without the account being read: the
        // agent would ask as nobody, or for no account.
        QMetaObject::invokeMethod(
            this, [this] { Fail(QStringLiteral("pas de session ouverte")); }, Qt::QueuedConnection);
        return;
    }
    try {
        const QString name = NewRequestFileName(m_query.type, QDateTime::currentDateTime());
        m_requestPath = m_setup.exchangeDir + name;
        m_responsePath = ResponsePathOf(m_setup.exchangeDir + name);
        TRequest r;
        r.type = m_query.type;
        r.responsePath = m_responsePath;
        r.account = m_setup.account;
        r.user = m_setup.user;
        r.password = m_setup.password;
        r.debug = m_setup.debug;
        r.baseUrl = m_setup.baseUrl;
        r.params = m_query.params;
        // The exchange folder may have gone since the start (removed by
        // hand or by a cleaner of temporary folders): made again, or every
        // later request would fail until the client restarts.
        QDir().mkpath(m_setup.exchangeDir);
        WriteRequestFile(m_requestPath, r);
        if (m_setup.requestWritten)
            m_setup.requestWritten(QString());
    } catch (const std::exception& e) {
        const QString reason =
            QStringLiteral("écriture de la demande impossible : ") + QString::fromUtf8(e.what());
        if (m_setup.requestWritten)
            m_setup.requestWritten(QString::fromUtf8(e.what()));
        QMetaObject::invokeMethod(
            this, [this, reason] { Fail(reason); }, Qt::QueuedConnection);
        return;
    }

    m_process = new QProcess(this);
    // The agent's output is not read: it must never fill a pipe and block.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // An argument list, never a command line: the path cannot be mistaken
    // for anything else.
    m_process->setProgram(m_setup.agentProgram);
    m_process->setArguments({m_requestPath});
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { AgentExited(code, status); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            Fail(QStringLiteral("l'agent n'a pas pu être lancé (%1)").arg(m_setup.agentProgram));
    });
    if (m_setup.watchFolder) {
        m_watcher = new QFileSystemWatcher(this);
        m_watcher->addPath(m_setup.exchangeDir);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TAgentRequest::Check);
    }
    m_poll.start();
    m_deadline.start(m_setup.waitLimitMs);
    m_process->start();
}

void TAgentRequest::Check() {
    if (m_done || m_responsePath.isEmpty())
        return;
    const QFileInfo response(m_responsePath);
    if (!response.exists())
        return;
    // An empty response is either an empty list or the agent's "no result"
    // (a backend failure): only its exit tells which, and it exits right
    // after writing. Until then (or the wait limit) it is neither.
    if (response.size() == 0 && m_process && !m_exited)
        return;
    Settle();
    if (m_setup.trace && (m_query.type == TTARVELRequestType::srtGetDayWorkingTimes ||
                          m_query.type == TTARVELRequestType::srtGetDayWorkingTimesSA)) {
        const qint64 ms = m_elapsed.elapsed();
        m_setup.trace(QStringLiteral("daywt"), QStringLiteral("daywt:%1:%2")
                                                   .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
                                                   .arg(ms % 1000, 3, 10, QChar(u'0')));
    }
    emit arrived(m_responsePath);
}

void TAgentRequest::AgentExited(int exitCode, QProcess::ExitStatus status) {
    m_exited = true;
    const QFileInfo response(m_responsePath);
    // An empty response is an empty list only from an agent that ended
    // well; with its "no result" code, or from one that crashed, it is a
    // failure.
    if (!m_done && response.exists() && response.size() == 0 &&
        (status != QProcess::NormalExit || exitCode != 0)) {
        QFile::remove(m_responsePath);
        if (status == QProcess::NormalExit && exitCode == kAgentExitNoResult)
            Fail(QStringLiteral("le serveur n'a pas donné de résultat (voir le journal de "
                                "l'agent)"));
        else
            Fail(QStringLiteral("l'agent s'est arrêté sans réponse complète (code %1)")
                     .arg(exitCode));
        return;
    }
    // The response is renamed into place before the agent exits: look once
    // more, then the agent has ended without answering.
    Check();
    if (!m_done)
        Fail(QStringLiteral("l'agent s'est arrêté sans réponse (code %1)").arg(exitCode));
}

void TAgentRequest::Fail(const QString& reason) {
    if (m_done)
        return;
    Settle();
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
    if (m_setup.trace)
        m_setup.trace(m_query.operation, QStringLiteral("Erreur: ") + reason);
    emit failed(reason);
    deleteLater();
}

void TAgentRequest::Settle() {
    m_done = true;
    m_poll.stop();
    m_deadline.stop();
    if (m_watcher)
        m_watcher->removePath(m_setup.exchangeDir);
    // The agent ends on its own after its response; one that lingers is
    // stopped. (The request is freed by whoever reads its response, or
    // with its parent.)
    if (m_process && m_process->state() != QProcess::NotRunning)
        QTimer::singleShot(5000, m_process, [p = m_process] {
            if (p->state() != QProcess::NotRunning)
                p->kill();
        });
}

void TAgentRequest::Cancel() {
    // Freed now: a response being decoded is dropped with it.
    deleteLater();
    if (m_done)
        return;
    m_done = true;
    m_poll.stop();
    m_deadline.stop();
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

// ---- The client's requests ----------------------------------------------

TAgentQuery UnitsAndLastLocationsQuery() {
    return {TTARVELRequestType::srtGetLocations,
            {},
            QStringLiteral("GetMULTITHREADUnitsAndLastLocations")};
}

TAgentQuery WorkingTimeQuery(const QStringList& drivers, double fromDay, double toDay,
                             bool attachment) {
    const tarv::TUtcPeriod period = tarv::LocalDaysToUtc(fromDay, toDay);
    return {attachment ? TTARVELRequestType::srtGetDayWorkingTimesSA
                       : TTARVELRequestType::srtGetDayWorkingTimes,
            {FormatRequestList(drivers), FormatRequestNumber(period.from),
             FormatRequestNumber(period.to)},
            QStringLiteral("GetMULTITHREADWorkingTime")};
}

TAgentQuery DetailWorkingTimeQuery(const QString& driver, const QString& likeDriver, double from,
                                   double to) {
    return {TTARVELRequestType::srtGetDetailWorkingTimesSA,
            {driver, FormatRequestNumber(from), FormatRequestNumber(to), likeDriver},
            QStringLiteral("GetMULTITHREADDetailWorkingTime")};
}

TAgentQuery MessagesQuery(const std::vector<int>& unitIds, int maxCount,
                          const std::vector<int>& statusIds, double lastChange, double to,
                          double from) {
    return {TTARVELRequestType::srtGetMessages,
            {FormatRequestIds(unitIds), FormatRequestNumber(from), FormatRequestNumber(to),
             QString::number(maxCount), FormatRequestNumber(lastChange),
             FormatRequestIds(statusIds)},
            QStringLiteral("GetMULTITHREADMessages")};
}

TAgentQuery AlertsQuery(double from, double to) {
    return {TTARVELRequestType::srtGetAlerts,
            {FormatRequestNumber(from), FormatRequestNumber(to)},
            QStringLiteral("GetMULTITHREADAlerts")};
}

TAgentQuery EntretiensQuery() {
    return {TTARVELRequestType::srtGetEntretien, {}, QStringLiteral("GetMULTITHREADEntretiens")};
}

TAgentQuery WorkingTimesAlertsQuery(int accountId, const QString& driversNo, double from,
                                    double to) {
    return {
        TTARVELRequestType::srtGetWorkingTimesAlerts,
        {driversNo, QString::number(accountId), FormatRequestNumber(from), FormatRequestNumber(to)},
        QStringLiteral("GetMULTITHREADWorkingTimesAlerts")};
}

TAgentQuery PlanningQuery(const QString& criteria) {
    return {
        TTARVELRequestType::srtGetPlanning, {criteria}, QStringLiteral("GetMULTITHREADPlanning")};
}

} // namespace data
