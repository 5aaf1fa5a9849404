#pragma once

// The loopback SMTP peer of the mail suites (smtp_sink.py, on aiosmtpd): a
// process that picks its own port, announces it, and stores every message
// it receives with what Python's mail parser makes of it.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

inline QByteArray ReadSinkFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Debian's interpreter carries python3-aiosmtpd; a python3 earlier in PATH
// (a virtual environment) may not.
inline QString PythonWithAiosmtpd() {
    const QStringList candidates{
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")}),
        QStandardPaths::findExecutable(QStringLiteral("python3"))};
    for (const QString& python : candidates) {
        if (python.isEmpty())
            continue;
        if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}) ==
            0)
            return python;
    }
    return QString();
}

// The sink's script, beside this header in the sources.
inline QString SmtpSinkScript() {
    return qEnvironmentVariable("TARV_SOURCE_DIR") + QStringLiteral("/tests/backend/smtp_sink.py");
}

// One SMTP sink process and the folder it stores messages in.
class SmtpSink {
public:
    SmtpSink(const QString& folder) : m_folder(folder) {}
    ~SmtpSink() {
        m_process.closeWriteChannel(); // the sink stops at end of input
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Starts the sink and reads the port it announces; the error text
    // (its standard error) otherwise.
    QString start(const QString& python, const QString& script, const QStringList& options) {
        QDir().mkpath(m_folder);
        m_process.setProgram(python);
        m_process.setArguments(QStringList{script, QStringLiteral("--out"), m_folder} + options);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return m_process.errorString();
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return QString::fromUtf8(m_process.readAllStandardError());
        const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
        m_port = words.size() == 2 && words[0] == "PORT" ? words[1].toInt() : 0;
        return m_port > 0 ? QString() : QStringLiteral("no port announced");
    }

    int port() const { return m_port; }

    void clear() const {
        QDir dir(m_folder);
        for (const QString& f : dir.entryList(QDir::Files))
            dir.remove(f);
    }

    // The summaries of the messages received since the last clear, oldest first.
    QList<QJsonObject> messages() const {
        QList<QJsonObject> out;
        QDir dir(m_folder);
        for (const QString& f : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            out.append(QJsonDocument::fromJson(ReadSinkFile(dir.filePath(f))).object());
        return out;
    }

    // The raw data of the messages received since the last clear.
    QByteArray rawMessages() const {
        QByteArray out;
        QDir dir(m_folder);
        for (const QString& f : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
            out += ReadSinkFile(dir.filePath(f));
        return out;
    }

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};
