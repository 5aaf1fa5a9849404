/*
 * Runs the simulator program named by an environment variable as a child process, on a port it
 * picks itself and with a temporary data folder. The port is learnt from the process's standard
 * output, and the URLs the tests use are built from it. The process is stopped on destruction.
 * start must succeed before host, baseUrl, controlUrl or admin give a usable address, since the
 * port stays 0 until then.
 */
#include "sim_process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

SimProcess::SimProcess(const QStringList& extraArgs) : m_args(extraArgs) {}

SimProcess::~SimProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        // It is asked to end first and killed only if it is still running after five seconds.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool SimProcess::start(int timeoutMs) {
    const QString program = qEnvironmentVariable("TARV_SIM_PROGRAM");
    if (program.isEmpty()) {
        m_error = QStringLiteral("TARV_SIM_PROGRAM is not set");
        return false;
    }
    m_process.setProgram(program);
    // Port 0 lets the simulator choose a free port. The caller's extra arguments follow the fixed
    // ones.
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                       QStringLiteral("--data"), m_data.path()} +
                           m_args);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression re(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // A quiet half second ends the wait only if the process has exited. Otherwise polling goes
        // on until timeoutMs.
        if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning)
            break;
        // Output is accumulated because the port line may arrive split across reads. The whole
        // text is matched again each round.
        out += m_process.readAllStandardOutput();
        const auto m = re.match(QString::fromUtf8(out));
        if (m.hasMatch()) {
            m_port = m.captured(1).toInt();
            return true;
        }
    }
    m_error = QStringLiteral("zaze-sim did not report its port: ") +
              QString::fromUtf8(out + m_process.readAllStandardError());
    return false;
}

QString SimProcess::host() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString SimProcess::baseUrl(bool debug) const {
    return host() + (debug ? QStringLiteral("/vorpel4dbg.exe/soap/")
                           : QStringLiteral("/vorpel4brisalv7.exe/soap/"));
}

QString SimProcess::controlUrl() const {
    return host() + QStringLiteral("/ws_control_cgi.exe/soap/IRMSCONTROL");
}

QByteArray SimProcess::admin(const QString& query) const {
    QNetworkAccessManager nam;
    QNetworkReply* reply =
        nam.get(QNetworkRequest(QUrl(host() + QStringLiteral("/admin?") + query)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The ten-second timer ends the loop even if no answer comes. The body read then is whatever
    // arrived, possibly empty.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}
