// WEBFLEET's critical error "10000" reaches the maker's support by mail,
// through the client's data module as the views call WEBFLEET: the calls go
// to a small HTTP responder on 127.0.0.1 that answers "10000,...", and the
// mail to smtp_sink.py on another loopback port, named with the support
// mailbox in the installation's deployment settings. The call's answer
// never waits for the mail; the mail's outcome comes back as a signal.

#include "backend/smtp_sink.h"
#include "client_install.h"
#include "data/d_data.h"
#include "data/webfleet_calls.h"
#include "deployment_settings.h"
#include "http_responder.h"
#include "u_rms_tomtomwork_notice.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarv;

namespace {

const QString kSupport = QStringLiteral("support@quobrantile.test");
const QString kFailure = QStringLiteral("Base de données indisponible");

QStringList Strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& item : v.toArray())
        out.append(item.toString());
    return out;
}

} // namespace

class Tst_webfleetNotice : public QObject {
    Q_OBJECT

    QTemporaryDir m_sinkDir;
    std::unique_ptr<SmtpSink> m_sink;
    HttpResponder m_webfleet;
    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;

    // The deployment settings: WEBFLEET at the responder, mail to the sink,
    // and the support mailbox unless `withSupport` is false.
    QString settings(bool withSupport) const {
        return QStringLiteral("[Webfleet]\nUrl=%1\n[Mail]\nServer=127.0.0.1\nPorts=%2\n"
                              "SenderAddress=noreply@tarvelinaro.test\n%3")
            .arg(m_webfleet.baseUrl())
            .arg(m_sink->port())
            .arg(withSupport ? QStringLiteral("SupportAddress=") + kSupport + u'\n' : QString());
    }

    // One WEBFLEET call of the client for the WEBFLEET account `account`,
    // waited for here; answers its error code.
    QString callAs(const QString& account) {
        TRMSAccountData a;
        a.FsName = QStringLiteral("Transdelmas");
        a.FsInfo4 = account;
        a.FsInfo5 = QStringLiteral("exploit");
        a.FsInfo6 = QStringLiteral("mot-de-passe");
        m_dm->Account = a;
        std::optional<QString> code;
        data::CallWebfleet(m_dm->Webfleet, *m_dm->Network, m_dm->WebfleetLogin(),
                           TTWebfleetClient::ShowDriverGroupCall(QString()), m_dm.get(),
                           [&](const TTTWResponse& r) { code = r.FsErrorId; });
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(code.has_value(), 30000);
        }();
        return code.value_or(QStringLiteral("(no answer)"));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_sinkDir.isValid());
        const QString python = PythonWithAiosmtpd();
        QVERIFY2(!python.isEmpty(),
                 "python3 with aiosmtpd is missing (scripts/setup.sh installs it)");
        m_sink = std::make_unique<SmtpSink>(m_sinkDir.filePath(QStringLiteral("sink")));
        const QString error = m_sink->start(python, SmtpSinkScript(), {});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_webfleet.body = "10000," + kFailure.toUtf8();

        // No backend is reached here.
        QVERIFY2(m_install.create(QStringLiteral("http://127.0.0.1:9"), settings(true)),
                 qPrintable(m_install.error()));
        m_dm = std::make_unique<TdmData>();
    }

    void cleanupTestCase() { m_dm.reset(); }

    // One notice an hour per WEBFLEET account: the second 10000 of an
    // account within the hour sends nothing, another account gets its own.
    void oncePerAccountAndHour() {
        m_sink->clear();
        QSignalSpy finished(m_dm->CriticalErrorMailer, &TTWCriticalErrorMailer::finished);
        QSignalSpy held(m_dm->CriticalErrorMailer, &TTWCriticalErrorMailer::held);

        QCOMPARE(callAs(QStringLiteral("flotte-ouest")), QStringLiteral("10000"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120000);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("flotte-ouest"));
        QCOMPARE(finished.at(0).at(1).toInt(), 0);

        QCOMPARE(callAs(QStringLiteral("flotte-ouest")), QStringLiteral("10000"));
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.at(0).at(0).toString(), QStringLiteral("flotte-ouest"));

        QCOMPARE(callAs(QStringLiteral("flotte-est")), QStringLiteral("10000"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 120000);
        QCOMPARE(finished.at(1).at(0).toString(), QStringLiteral("flotte-est"));
        QCOMPARE(finished.at(1).at(1).toInt(), 0);
        QCOMPARE(held.size(), 1);

        const QList<QJsonObject> mails = m_sink->messages();
        QCOMPARE(mails.size(), 2);
        for (const QJsonObject& mail : mails) {
            QCOMPARE(Strings(mail["rcpt_tos"]), QStringList{kSupport});
            QCOMPARE(Strings(mail["headers"].toObject()["subject"]),
                     QStringList{QStringLiteral("[Erreur critique] Tarvelinaro")});
            QStringList bodies;
            for (const QJsonValue& part : mail["parts"].toArray())
                bodies.append(part.toObject()["text"].toString().trimmed());
            QCOMPARE(bodies,
                     (QStringList{QStringLiteral("ErrorCode=10000, Detail=") + kFailure,
                                  QStringLiteral("ErrorCode=10000<BR> Detail=") + kFailure}));
        }
    }

    // Without a support mailbox in the settings nothing is sent.
    void noSupportMailbox() {
        m_sink->clear();
        QFile f(DeploymentSettings::FilePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(settings(false).toUtf8());
        f.close();
        DeploymentSettings::Reload();
        const auto restore = qScopeGuard([&] {
            QFile back(DeploymentSettings::FilePath());
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(settings(true).toUtf8());
            back.close();
            DeploymentSettings::Reload();
        });
        QSignalSpy finished(m_dm->CriticalErrorMailer, &TTWCriticalErrorMailer::finished);
        QSignalSpy held(m_dm->CriticalErrorMailer, &TTWCriticalErrorMailer::held);

        QCOMPARE(callAs(QStringLiteral("flotte-sud")), QStringLiteral("10000"));
        QCOMPARE(held.size(), 1);
        QVERIFY2(held.at(0).at(1).toString().contains(QStringLiteral("adresse de support")),
                 qPrintable(held.at(0).at(1).toString()));
        QCOMPARE(finished.size(), 0);
        QVERIFY(m_sink->messages().isEmpty());
    }
};

QTEST_MAIN(Tst_webfleetNotice)
#include "tst_webfleet_notice.moc"
