#include "test_certificate.h"

#include <QProcess>
#include <QStandardPaths>

QString MakeCertificate(const QString& stem) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return QStringLiteral("openssl is missing");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(openssl,
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "2", "-subj", "/CN=Tarvelinaro test", "-addext",
             "subjectAltName=IP:127.0.0.1", "-keyout", stem + ".key", "-out", stem + ".crt"});
    // Not finishing within 30 seconds counts as a failure, like a non-zero exit code.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("openssl: ") + QString::fromLocal8Bit(p.readAll());
    return QString();
}
