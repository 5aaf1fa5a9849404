// The mail sender against a real SMTP peer: smtp_sink.py (aiosmtpd) runs on
// a loopback port that it picks itself and stores every message it gets,
// with what Python's mail parser makes of it, so the checks below judge the
// message the way a mail reader would: MIME tree, decoded headers, envelope.
//
// Three sinks live for the whole suite: a plain one, one that offers
// STARTTLS with a certificate for 127.0.0.1, and one whose certificate names
// another host. The client side is driven through "Tarvelinaro.settings"
// next to a program file in a scratch folder: [Mail] Ports points at a sink
// (and at a closed port to exercise the fallback), [Mail] CaFile at the
// test's own certificate.

#include "applog.h"
#include "backend/smtp_sink.h"
#include "deployment_settings.h"
#include "paths.h"
#include "u_rms_const.h"
#include "u_rms_mail.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tarv;

namespace {

const QString kDefaultSender = QStringLiteral("noreply@tarvelinaro.test");
const QString kDefaultUser = QStringLiteral("mailer");
const QString kDefaultPassword = QStringLiteral("s3cret-relais");
const QString kAccountUser = QStringLiteral("compte");
const QString kAccountPassword = QStringLiteral("cpt-pass-77");

// Returns an empty array when the file cannot be opened, so a log file that was never written
// reads as no lines in sessionLog rather than as a failure.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the open succeeds and every byte is written; Truncate makes shorter content fully
// replace longer content left by an earlier row, as with the settings file rewritten before each
// send.
bool writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A value that is not an array yields an empty list, and items that are not strings become empty
// strings, so a missing JSON key compares equal to an expected empty QStringList.
QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& item : v.toArray())
        out.append(item.toString());
    return out;
}

// The arguments of SendMail, with the values of an ordinary support mail.
struct Mail {
    // Left false, these give the header rows their expected X-Priority starting with 3, importance
    // normal and no Disposition-Notification-To header.
    bool high = false;
    bool receipt = false;
    QString attachments;
    QString bcc;
    QString cc;
    QString to = QStringLiteral("client@exemple.fr");
    QString html = QStringLiteral("<p>Bonjour</p>");
    QString text = QStringLiteral("Bonjour");
    QString subject = QStringLiteral("Essai");
    QString replyTo;
    QString sender = QStringLiteral("flotte@transports.fr");
    QString senderName = QStringLiteral("Flotte");
    QString organisation;
    QString password;
    QString user;
    // Given explicitly here; serverAndPorts overrides it with blank or odd values to reach the
    // Server from the settings file or to be refused.
    QString server = QStringLiteral("127.0.0.1");

    // The error text is always collected into a local and copied out only when asked, so callers
    // that check just the code pass nothing; the return value is compared with the kMail
    // constants.
    int send(QString* error = nullptr) const {
        QString e;
        const int rc =
            SendMail(high, receipt, attachments, bcc, cc, to, html, text, subject, replyTo, sender,
                     senderName, organisation, password, user, server, e);
        if (error)
            *error = e;
        return rc;
    }

    // Rows of the data tables change one field by name.
    void set(const QString& field, const QString& value) {
        // Built once on first use; only the string fields are listed, and the keys match the
        // values of the "field" column in refusedMessages_data.
        static const QHash<QString, QString Mail::*> fields{
            {QStringLiteral("to"), &Mail::to},
            {QStringLiteral("cc"), &Mail::cc},
            {QStringLiteral("bcc"), &Mail::bcc},
            {QStringLiteral("subject"), &Mail::subject},
            {QStringLiteral("replyTo"), &Mail::replyTo},
            {QStringLiteral("sender"), &Mail::sender},
            {QStringLiteral("senderName"), &Mail::senderName},
            {QStringLiteral("organisation"), &Mail::organisation},
        };
        // On an unknown name QVERIFY2 records the failure and returns from set only; the calling
        // test goes on, but the row is already marked failed and nothing is assigned.
        QVERIFY2(fields.contains(field), qPrintable(field));
        // Assigns through the pointer to member, so one map serves every listed field.
        this->*fields.value(field) = value;
    }
};

using Settings = QMap<QString, QString>;

} // namespace

// Qt Test runs each private slot in declaration order, calling init before and cleanup after every
// data row; the scratch folder, the three sinks, the certificates and the closed port are made
// once in initTestCase and shared by all rows.
class Tst_mail : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Every sink keeps the messages it received until clear, which init calls before each row.
    std::unique_ptr<SmtpSink> m_plain;     // no STARTTLS, no AUTH
    std::unique_ptr<SmtpSink> m_tls;       // STARTTLS for 127.0.0.1, AUTH after it
    std::unique_ptr<SmtpSink> m_wrongName; // STARTTLS, certificate of another host
    QString m_goodCert;
    QString m_wrongCert;
    // A loopback port that initTestCase reserves and releases at once; zero until then. ports()
    // and the refusal rows use it where a connection must fail.
    int m_closedPort = 0;

    // Joins a name inside the scratch folder; m_dir is null until initTestCase runs, so no helper
    // may be used earlier.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Sits in the same folder as the program file set in initTestCase; init deletes it so each row
    // sees only its own log lines.
    QString logFile() const { return path(QStringLiteral("Tarvelinaro.LOG")); }

    // Replaces the [Mail] section of the deployment settings.
    void writeSettings(const Settings& mail) {
        // QMap iterates in key order, so the same map always gives the same file; each pair
        // becomes one "key=value" line with the value written as it is, and an empty value still
        // writes "key=".
        QByteArray text = "[Mail]\n";
        for (auto it = mail.begin(); it != mail.end(); ++it)
            text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
        // DeploymentSettings::Reload follows the write so that the next send reads these values
        // and not the ones of the previous row.
        QVERIFY(writeFile(DeploymentSettings::FilePath(), text));
        DeploymentSettings::Reload();
    }

    // Settings that send to `sink` only, with the given changes.
    Settings settingsFor(const SmtpSink& sink, const Settings& changes = {}) const {
        // Base settings send to the given sink only; each change replaces or adds a key, e.g.
        // {"Ports", "closed,tls"} after ports() replaces the single sink port and {"CaFile", path}
        // adds a key.
        Settings s{{QStringLiteral("Server"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("SenderAddress"), kDefaultSender},
                   {QStringLiteral("Ports"), QString::number(sink.port())}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            s.insert(it.key(), it.value());
        return s;
    }

    // Texts of the session error log file, without stamp and program file.
    QStringList sessionLog() const {
        QStringList out;
        // Splits on LF and keeps what follows the first ']' of each line; lines with no ']' are
        // dropped, among them the empty piece after the final newline. A line "x]Smtp Cc error 4:
        // ..." gives "Smtp Cc error 4: ...".
        for (const QString& line : QString::fromUtf8(readAll(logFile())).split(u'\n')) {
            const qsizetype end = line.indexOf(u']');
            if (end >= 0)
                out.append(line.mid(end + 1));
        }
        return out;
    }

    // Turns a layout of words into a port list; "closed,sink" with a closed port of 40001 and a
    // plain sink on 40002 gives "40001,40002". The replaced words do not occur inside one another,
    // so the order of replacements does not change the result.
    QString ports(const QString& layout) const {
        QString s = layout;
        s.replace(QLatin1String("closed"), QString::number(m_closedPort));
        s.replace(QLatin1String("tls"), QString::number(m_tls->port()));
        s.replace(QLatin1String("sink"), QString::number(m_plain->port()));
        return s;
    }

    // Any name other than "tls" or "wrongName" selects the plain sink, which is how the "plain"
    // row of startTls reaches m_plain.
    SmtpSink& sinkNamed(const QString& name) const {
        if (name == u"tls")
            return *m_tls;
        if (name == u"wrongName")
            return *m_wrongName;
        return *m_plain;
    }

    static bool makeCertificate(const QString& stem, const QString& altNames);
    void createBackendDatabase(const QString& file, bool readableAccounts);

private slots:
    // initTestCase runs once before every other slot, init and cleanup wrap each data row, and
    // cleanupTestCase runs last.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void bodyAndAttachments_data();
    void bodyAndAttachments();
    void headers_data();
    void headers();
    void recipientLists_data();
    void recipientLists();
    void refusedMessages_data();
    void refusedMessages();
    void serverAndPorts_data();
    void serverAndPorts();
    void startTls_data();
    void startTls();
    void connectionLifecycle();
    void accountSettings_data();
    void accountSettings();
    void loopbackServers_data();
    void loopbackServers();
};

// A self-signed certificate and its key: <stem>.crt, <stem>.key.
bool Tst_mail::makeCertificate(const QString& stem, const QString& altNames) {
    // Looks openssl up on PATH; when it is absent, the function returns false and the first
    // QVERIFY2 in initTestCase stops the suite with its message.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return false;
    QProcess p;
    // Merged channels put the error output into readAll, so the warning shows what openssl printed
    // when it fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Makes a P-256 EC key without a passphrase (-nodes), a self-signed certificate valid for two
    // days and a subjectAltName taken from altNames; the key and certificate go to <stem>.key and
    // <stem>.crt.
    p.start(openssl,
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "2", "-subj", "/CN=Tarvelinaro test", "-addext", "subjectAltName=" + altNames,
             "-keyout", stem + ".key", "-out", stem + ".crt"});
    // A timeout after 30 seconds and a nonzero exit code are both treated as failure.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << p.readAll();
        return false;
    }
    return true;
}

void Tst_mail::initTestCase() {
    // The temporary folder is removed when m_dir is destroyed, which happens only with the test
    // object, so everything written there lasts the whole suite.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // With the program file in the scratch folder, the settings file and the session log land
    // there too and never touch real installation files.
    SetProgramFile(path(QStringLiteral("Tarvelinaro")));
    // Starts with no connection string; accountSettings sets one per row and cleanup clears it
    // again after every row.
    SetConnectionString(QString());

    m_goodCert = path(QStringLiteral("loopback.crt"));
    m_wrongCert = path(QStringLiteral("elsewhere.crt"));
    QVERIFY2(makeCertificate(path(QStringLiteral("loopback")),
                             QStringLiteral("IP:127.0.0.1,DNS:localhost")),
             "openssl could not make the test certificate");
    QVERIFY(makeCertificate(path(QStringLiteral("elsewhere")),
                            QStringLiteral("DNS:mail.elsewhere.example")));

    // An empty result means no interpreter with aiosmtpd was found; the suite cannot run without
    // one.
    const QString python = PythonWithAiosmtpd();
    QVERIFY2(!python.isEmpty(), "python3 with aiosmtpd is missing (scripts/setup.sh installs it)");
    const QString script = SmtpSinkScript();
    QVERIFY2(QFile::exists(script), "smtp_sink.py not found");

    // Each sink gets its own folder under the scratch directory, where it stores the messages it
    // receives.
    m_plain = std::make_unique<SmtpSink>(path(QStringLiteral("sink-plain")));
    m_tls = std::make_unique<SmtpSink>(path(QStringLiteral("sink-tls")));
    m_wrongName = std::make_unique<SmtpSink>(path(QStringLiteral("sink-wrongname")));
    // Two --auth user:password pairs, passed to both TLS sinks, so a login with either the default
    // or the account credentials is accepted; the plain sink gets neither and offers no AUTH.
    const QStringList logins{QStringLiteral("--auth"), kDefaultUser + u':' + kDefaultPassword,
                             QStringLiteral("--auth"), kAccountUser + u':' + kAccountPassword};
    // start returns an empty string on success and otherwise a text that becomes the failure
    // message.
    QString error = m_plain->start(python, script, {});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_tls->start(python, script,
                         QStringList{"--cert", m_goodCert, "--key", path("loopback.key")} + logins);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_wrongName->start(python, script,
                               QStringList{"--cert", m_wrongCert, "--key", path("elsewhere.key")} +
                                   logins);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // A port that was free a moment ago and that nobody listens on.
    QTcpServer probe;
    // Listening on port 0 lets the system pick a free loopback port; closing the server frees it
    // again, and nothing in the suite listens there afterwards.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_closedPort = probe.serverPort();
    probe.close();
}

void Tst_mail::init() {
    // Clearing all three sinks makes every message count in a row belong to that row alone.
    m_plain->clear();
    m_tls->clear();
    m_wrongName->clear();
    QFile::remove(logFile());
    // Each row starts from settings that name the plain sink only; rows that need another sink,
    // port list or CaFile rewrite them.
    writeSettings(settingsFor(*m_plain));
}

void Tst_mail::cleanup() {
    // Clears the connection string and the session log database after every row, so a database set
    // by an accountSettings row does not carry into the next one.
    SetConnectionString(QString());
    ResetSessionLogDatabase();
}

void Tst_mail::cleanupTestCase() {
    // Stops the sinks at the end of the suite, before the temporary folder they write into is
    // removed along with the test object.
    m_plain.reset();
    m_tls.reset();
    m_wrongName.reset();
}

// ---------------------------------------------------------------- message

void Tst_mail::bodyAndAttachments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // "shape" is the MIME tree as the sink prints it, type(child,child,...); "files" lists
    // attachment names in the expected order; an empty "logLine" means no log line at all.
    QTest::addColumn<QString>("attachments"); // "%F/" stands for the files folder
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("logLine");

    // The alternative part that carries both bodies, plain text first and then HTML.
    const QString alt2 = QStringLiteral("multipart/alternative(text/plain,text/html)");
    QTest::newRow("text and html") << "Bonjour,\nvotre relevé d'activité est prêt.\n"
                                   << "<p>Relevé <b>prêt</b></p>" << QString()
                                   << "multipart/mixed(" + alt2 + ")" << QStringList() << QString();
    // An HTML body made only of blanks, CR and LF is expected to leave no text/html part, while
    // the alternative wrapper stays.
    QTest::newRow("html of blanks only")
        << "Texte seul"
        << " \r\n\t " << QString() << "multipart/mixed(multipart/alternative(text/plain))"
        << QStringList() << QString();
    QTest::newRow("text of blanks only")
        << "   "
        << "<p>HTML seul</p>" << QString() << "multipart/mixed(multipart/alternative(text/html))"
        << QStringList() << QString();
    // A ';' with spaces around it and a ',' both separate attachments; the parts keep the order in
    // which the files are listed.
    QTest::newRow("attachments after the bodies, separators mixed")
        << "Voir pièces jointes"
        << "<p>Voir pièces jointes</p>"
        << "%F/rapport.pdf ; %F/notes.txt"
        << "multipart/mixed(" + alt2 + ",application/pdf,text/plain)"
        << QStringList{"rapport.pdf", "notes.txt"} << QString();
    QTest::newRow("accented attachment name")
        << "Export" << QString() << "%F/relevé d'été.csv"
        << "multipart/mixed(multipart/alternative(text/plain),text/csv)"
        << QStringList{"relevé d'été.csv"} << QString();
    // The message is still sent with the file that exists; the missing one is left out and
    // reported in the session log with its full path once %F is replaced.
    QTest::newRow("missing attachment skipped and reported")
        << "Export"
        << "<p>Export</p>"
        << "%F/rapport.pdf,%F/absent.pdf"
        << "multipart/mixed(" + alt2 + ",application/pdf)" << QStringList{"rapport.pdf"}
        << "Smtp attachment error 6: %F/absent.pdf file don't exist";
}

void Tst_mail::bodyAndAttachments() {
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, attachments);
    QFETCH(QString, shape);
    QFETCH(QStringList, files);
    QFETCH(QString, logLine);

    const QString folder = path(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(folder));
    // Binary content with every byte value, and text with accents.
    QByteArray pdf = "%PDF-1.4\n";
    for (int i = 0; i < 256; ++i)
        pdf += char(i);
    QVERIFY(writeFile(folder + "/rapport.pdf", pdf));
    QVERIFY(writeFile(folder + "/notes.txt", "première ligne\r\nseconde ligne\r\n"));
    QVERIFY(
        writeFile(folder + QStringLiteral("/relevé d'été.csv"), "véhicule;km\r\nAB-123-CD;42\r\n"));

    Mail mail;
    mail.text = text;
    mail.html = html;
    // attachments is the row's local copy from QFETCH, so replacing %F in place does not touch the
    // data table.
    mail.attachments = attachments.replace(QLatin1String("%F"), folder);
    QString error;
    // Success is expected even in the missing-attachment row: the skipped file shows up only in
    // the log.
    QCOMPARE(mail.send(&error), int(kMailOk));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QList<QJsonObject> received = m_plain->messages();
    QCOMPARE(received.size(), 1);
    const QJsonObject msg = received.first();
    QCOMPARE(msg["shape"].toString(), shape);
    // An empty defect list means the Python parser found nothing malformed in the message
    // structure.
    QCOMPARE(strings(msg["defects"]), QStringList());

    // Line endings may change between CRLF and LF in transit, so both sides are normalised before
    // the bodies are compared.
    auto lf = [](QString s) {
        return s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    };
    QStringList attached;
    // Each leaf part is judged by kind: one with a filename is an attachment whose base64 data
    // must decode to the file's bytes; text/plain and text/html must be UTF-8 and match the
    // trimmed body; any other leaf fails the row.
    for (const QJsonValue& v : msg["parts"].toArray()) {
        const QJsonObject part = v.toObject();
        const QString type = part["type"].toString();
        if (part["filename"].isString()) {
            const QString name = part["filename"].toString();
            attached.append(name);
            QCOMPARE(part["disposition"].toString(), QStringLiteral("attachment"));
            QCOMPARE(QByteArray::fromBase64(part["data"].toString().toLatin1()),
                     readAll(folder + u'/' + name));
        } else if (type == u"text/plain") {
            QCOMPARE(part["charset"].toString().toLower(), QStringLiteral("utf-8"));
            // The expected body is trimmed, so "Bonjour,\nvotre relevé d'activité est prêt.\n"
            // must arrive without its final newline.
            QCOMPARE(lf(part["text"].toString()), lf(text.trimmed()));
        } else if (type == u"text/html") {
            QCOMPARE(part["charset"].toString().toLower(), QStringLiteral("utf-8"));
            QCOMPARE(lf(part["text"].toString()), lf(html.trimmed()));
        } else {
            QFAIL(qPrintable("unexpected part " + type));
        }
    }
    // Comparing lists also checks order and count, so a skipped file must leave no part and no
    // duplicate may appear.
    QCOMPARE(attached, files);
    if (logLine.isEmpty())
        QCOMPARE(sessionLog(), QStringList());
    else
        QVERIFY2(sessionLog().contains(logLine.replace(QLatin1String("%F"), folder)),
                 qPrintable(sessionLog().join(u'\n')));
}

void Tst_mail::headers_data() {
    // Input columns come first, then the expected results; "priority" is compared with only the
    // first character of X-Priority.
    QTest::addColumn<bool>("high");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("organisation");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("replyTo");
    QTest::addColumn<QString>("fromAddress");
    QTest::addColumn<QString>("fromName");
    QTest::addColumn<QString>("organisationHeader");
    QTest::addColumn<QString>("replyToHeader");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("importance");

    // Long enough to need several encoded words on folded lines.
    const QString longSubject = QStringLiteral(
        "Relevé d'activité – semaine 12 : véhicules à l'arrêt prolongé depuis plus de "
        "quarante-huit heures, contrôle technique échu « urgent »");
    QTest::newRow("high priority, receipt, accented French")
        << true << true << "exploitation@transports-eclair.fr"
        << "Équipe Flotte Sud"
        << "Société des Transports Éclair" << longSubject << "reponses@transports-eclair.fr"
        << "exploitation@transports-eclair.fr"
        << "Équipe Flotte Sud"
        << "Société des Transports Éclair"
        << "reponses@transports-eclair.fr"
        << "1"
        << "high";
    // An empty sender name is expected to become "No reply", an empty organisation a fixed
    // default, and an empty reply-to the default sender address from the settings.
    QTest::newRow("normal priority, empty fields take the defaults")
        << false << false << "flotte@transports.fr"
        << ""
        << ""
        << "Plain subject"
        << ""
        << "flotte@transports.fr"
        << "No reply"
        << "Quobrantile" << kDefaultSender << "3"
        << "normal";
    // A sender made only of blanks counts as empty: the default sender is expected both in From
    // and in the envelope, while the given name is kept.
    QTest::newRow("empty sender address takes the default")
        << false << true << "  "
        << "Flotte"
        << "Transports"
        << "Objet"
        << "retour@transports.fr" << kDefaultSender << "Flotte"
        << "Transports"
        << "retour@transports.fr"
        << "3"
        << "normal";
    // Quotes and a backslash in a plain ASCII name must be quoted so that the parser gives back
    // the very same name.
    QTest::newRow("quotes and backslash in an ASCII name") << false << false << "chef@transports.fr"
                                                           << R"(Dupont "Le Chef" \ Nord)"
                                                           << "Org"
                                                           << "Objet"
                                                           << ""
                                                           << "chef@transports.fr"
                                                           << R"(Dupont "Le Chef" \ Nord)"
                                                           << "Org" << kDefaultSender << "3"
                                                           << "normal";
    // The name and subject are already shaped like an encoded word; the parser must return them
    // unchanged, so the sender has to encode them rather than pass them through.
    QTest::newRow("text that looks like an encoded word stays literal")
        << false << false << "a@transports.fr"
        << "=?UTF-8?B?SGFjaw==?="
        << "Org"
        << "=?UTF-8?B?SGFjaw==?= stays literal"
        << ""
        << "a@transports.fr"
        << "=?UTF-8?B?SGFjaw==?="
        << "Org" << kDefaultSender << "3"
        << "normal";
}

void Tst_mail::headers() {
    QFETCH(bool, high);
    QFETCH(bool, receipt);
    QFETCH(QString, sender);
    QFETCH(QString, senderName);
    QFETCH(QString, organisation);
    QFETCH(QString, subject);
    QFETCH(QString, replyTo);
    QFETCH(QString, fromAddress);
    QFETCH(QString, fromName);
    QFETCH(QString, organisationHeader);
    QFETCH(QString, replyToHeader);
    QFETCH(QString, priority);
    QFETCH(QString, importance);

    Mail mail;
    mail.high = high;
    mail.receipt = receipt;
    mail.sender = sender;
    mail.senderName = senderName;
    mail.organisation = organisation;
    mail.subject = subject;
    mail.replyTo = replyTo;
    QString error;
    QCOMPARE(mail.send(&error), int(kMailOk));

    const QList<QJsonObject> received = m_plain->messages();
    QCOMPARE(received.size(), 1);
    const QJsonObject msg = received.first();
    const QJsonObject headers = msg["headers"].toObject();
    const QJsonObject addresses = msg["addresses"].toObject();
    // header gives every value of a header, so a duplicate would show up as a longer list; mailbox
    // gives [name, address] only when exactly one mailbox is present, otherwise an empty list.
    auto header = [&](const char* name) {
        return strings(headers[QLatin1String(name)]);
    };
    auto mailbox = [&](const char* name) {
        const QJsonArray list = addresses[QLatin1String(name)].toArray();
        return list.size() == 1 ? strings(list.first()) : QStringList();
    };

    // Headers travel as 7-bit text; accents only through RFC 2047.
    QVERIFY(msg["header_ascii"].toBool());
    QCOMPARE(strings(msg["defects"]), QStringList());
    // A one-element list: exactly one Subject header, whose decoded value equals the input.
    QCOMPARE(header("subject"), QStringList{subject});
    QCOMPARE(header("organization"), QStringList{organisationHeader});
    QCOMPARE(mailbox("from"), (QStringList{fromName, fromAddress}));
    // The envelope sender (MAIL FROM) must be the same address as in From.
    QCOMPARE(msg["mail_from"].toString(), fromAddress);
    // value(1) is the address of the single Reply-To mailbox; it is empty when there is none or
    // more than one, so such a case fails against the expected address.
    QCOMPARE(mailbox("reply-to").value(1), replyToHeader);
    QCOMPARE(header("x-priority").value(0).left(1), priority);
    QCOMPARE(header("importance"), QStringList{importance});
    QCOMPARE(header("mime-version"), QStringList{"1.0"});
    // Exactly one Date header is required; its value is not checked.
    QCOMPARE(header("date").size(), 1);
    // With a receipt, the notification goes to the From address; without one the header must be
    // absent altogether.
    if (receipt)
        QCOMPARE(mailbox("disposition-notification-to").value(1), fromAddress);
    else
        QVERIFY(!headers.contains(QLatin1String("disposition-notification-to")));
}

void Tst_mail::recipientLists_data() {
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("bcc");
    QTest::addColumn<QStringList>("envelope");
    QTest::addColumn<QStringList>("toHeader");
    QTest::addColumn<QStringList>("ccHeader");
    // Expected session log lines after empty lines are removed, in the order written.
    QTest::addColumn<QStringList>("log");

    // ';' and a ',' with blanks on both sides are both separators; every address reaches the
    // envelope and the To header in order.
    QTest::newRow("semicolon and spaced comma")
        << "a@exemple.fr;b@exemple.fr , c@exemple.fr"
        << ""
        << "" << QStringList{"a@exemple.fr", "b@exemple.fr", "c@exemple.fr"}
        << QStringList{"a@exemple.fr", "b@exemple.fr", "c@exemple.fr"} << QStringList()
        << QStringList();
    QTest::newRow("copies and blind copies")
        << "a@exemple.fr"
        << "b@exemple.fr; c@exemple.fr"
        << "cache@exemple.fr"
        << QStringList{"a@exemple.fr", "b@exemple.fr", "c@exemple.fr", "cache@exemple.fr"}
        << QStringList{"a@exemple.fr"} << QStringList{"b@exemple.fr", "c@exemple.fr"}
        << QStringList();
    QTest::newRow("only copies given") << ""
                                       << "b@exemple.fr"
                                       << "" << QStringList{"b@exemple.fr"} << QStringList()
                                       << QStringList{"b@exemple.fr"} << QStringList();
    // Bad entries are skipped and the message goes out with the good ones; each list gets one log
    // line joining all of its bad entries, with its own label and number (3 for To, 4 for Cc, 5
    // for the blind list). "@ " is reported trimmed to "@".
    QTest::newRow("bad entries skipped and reported, one line per list")
        << "nobody;@exemple.fr;ok@exemple.fr"
        << "sans-arobase, autre"
        << "@ ; cache@exemple.fr" << QStringList{"ok@exemple.fr", "cache@exemple.fr"}
        << QStringList{"ok@exemple.fr"} << QStringList()
        << QStringList{"Smtp recipient error 3: nobody Invalid recipient address (nobody), "
                       "@exemple.fr Invalid recipient address (@exemple.fr)",
                       "Smtp Cc error 4: sans-arobase Invalid recipient address, autre Invalid "
                       "recipient address",
                       "Smtp Ccc error 5: @ Invalid recipient address"};
    // Fourteen long addresses joined by ';' make a To header too long for one line, so it must be
    // folded and still parse back into all fourteen.
    QStringList many;
    for (int i = 1; i <= 14; ++i)
        many << QStringLiteral("conducteur.numero%1@transports-exemple.fr").arg(i);
    QTest::newRow("long list folded") << many.join(u';') << ""
                                      << "" << many << many << QStringList() << QStringList();
}

void Tst_mail::recipientLists() {
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QString, bcc);
    QFETCH(QStringList, envelope);
    QFETCH(QStringList, toHeader);
    QFETCH(QStringList, ccHeader);
    QFETCH(QStringList, log);

    Mail mail;
    mail.to = to;
    mail.cc = cc;
    mail.bcc = bcc;
    QString error;
    QCOMPARE(mail.send(&error), int(kMailOk));

    const QList<QJsonObject> received = m_plain->messages();
    QCOMPARE(received.size(), 1);
    const QJsonObject msg = received.first();
    // The envelope lists To, then Cc, then blind copies, in their given order.
    QCOMPARE(strings(msg["rcpt_tos"]), envelope);
    auto listed = [&](const char* name) {
        QStringList out;
        // Element 1 of each [name, address] pair is the address.
        for (const QJsonValue& v : msg["addresses"].toObject()[QLatin1String(name)].toArray())
            out.append(v.toArray().at(1).toString());
        return out;
    };
    QCOMPARE(listed("to"), toHeader);
    QCOMPARE(listed("cc"), ccHeader);
    // Blind copies are in the envelope only.
    QVERIFY(!msg["headers"].toObject().contains(QLatin1String("bcc")));
    for (const QString& hidden : envelope.mid(toHeader.size() + ccHeader.size()))
        QVERIFY2(!m_plain->rawMessages().contains(hidden.toUtf8()), qPrintable(hidden));

    // removeAll drops lines that held only a bracketed prefix, so they cannot break the
    // comparison.
    QStringList logged = sessionLog();
    logged.removeAll(QString());
    QCOMPARE(logged, log);
}

// Refused before anything is delivered: the result code, the error text and
// the "SendSmtpMail failed" line of the session error log.
void Tst_mail::refusedMessages_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // When false the settings name the closed port, so the expected code shows the refusal came
    // before any connection attempt, which would otherwise end with kMailUnreachable.
    QTest::addColumn<bool>("serverUp"); // false: nothing listens, the refusal comes first
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");

    const QString badSender =
        QStringLiteral("Smtp sending message error 1: Invalid expeditor address");
    const QString noRecipient =
        QStringLiteral("Smtp sending message error 2: no valid addressee address");
    const QString lineBreak = QStringLiteral("Smtp sending message error 7: line break in the %1 "
                                             "header, message refused");

    QTest::newRow("sender without at sign")
        << "sender"
        << "flotte.transports.fr" << true << int(kMailInvalidSender) << badSender;
    QTest::newRow("sender starting with at sign")
        << "sender"
        << "@transports.fr" << true << int(kMailInvalidSender) << badSender;
    QTest::newRow("no recipient in any list") << "to"
                                              << "" << true << int(kMailNoRecipient) << noRecipient;
    QTest::newRow("separators only") << "to"
                                     << " ; , " << true << int(kMailNoRecipient) << noRecipient;
    // A list that has entries which all fail is told apart from an empty one: kMailSendFailed with
    // error 7 here, kMailNoRecipient for an empty or separator-only list.
    QTest::newRow("every entry invalid")
        << "to"
        << "personne;nobody" << true << int(kMailSendFailed)
        << "Smtp sending message error 7: no valid recipient address";

    // CR LF, a lone LF and a lone CR are each refused, and the error names the header the value
    // was meant for.
    QTest::newRow("CR LF in subject") << "subject"
                                      << "Relevé\r\nBcc: espion@evil.test" << false
                                      << int(kMailSendFailed) << lineBreak.arg("Subject");
    QTest::newRow("LF in sender name")
        << "senderName"
        << "Flotte\nX-Spam: no" << false << int(kMailSendFailed) << lineBreak.arg("From");
    QTest::newRow("CR in organisation") << "organisation"
                                        << "Transports\rBcc: e@evil.test" << false
                                        << int(kMailSendFailed) << lineBreak.arg("Organization");
    QTest::newRow("LF in reply-to") << "replyTo"
                                    << "r@transports.fr\nBcc: e@evil.test" << false
                                    << int(kMailSendFailed) << lineBreak.arg("Reply-To");
    QTest::newRow("LF in a recipient") << "to"
                                       << "client@exemple.fr\nBcc: e@evil.test" << false
                                       << int(kMailSendFailed) << lineBreak.arg("To");
    QTest::newRow("LF in a copy") << "cc"
                                  << "ok@exemple.fr; c@x.fr\nTo: e@evil.test" << false
                                  << int(kMailSendFailed) << lineBreak.arg("Cc");
    // A line break in the sender address gives the invalid-sender result, not the line-break
    // error: the address check is expected to come first.
    QTest::newRow("CR LF in sender address") << "sender"
                                             << "flotte@transports.fr\r\nBcc: e@evil.test" << false
                                             << int(kMailInvalidSender) << badSender;
}

void Tst_mail::refusedMessages() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, serverUp);
    QFETCH(int, code);
    QFETCH(QString, error);

    // Only the line-break rows point at the closed port; the others keep the plain sink from init.
    if (!serverUp)
        writeSettings(settingsFor(*m_plain, {{"Ports", QString::number(m_closedPort)}}));
    Mail mail;
    // Only the named field changes; every other argument keeps the ordinary values of Mail.
    mail.set(field, value);
    QString text;
    QCOMPARE(mail.send(&text), code);
    QCOMPARE(text, error);
    QCOMPARE(m_plain->messages().size(), 0);
    // Each refusal must also appear in the session log as "SendSmtpMail failed: " followed by the
    // same error text.
    QVERIFY2(sessionLog().contains("SendSmtpMail failed: " + error),
             qPrintable(sessionLog().join(u'\n')));
}

// ------------------------------------------------------------- connection

void Tst_mail::serverAndPorts_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("defaultServer");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<int>("code");

    // The port list is tried in order: the closed port fails and the plain sink on the next port
    // takes the message.
    QTest::newRow("first port closed, second answers") << "127.0.0.1"
                                                       << ""
                                                       << "closed,sink" << int(kMailOk);
    // A server made of blanks is expected to fall back to the Server key of the settings.
    QTest::newRow("blank server takes the default server") << "  "
                                                           << "127.0.0.1"
                                                           << "closed,sink" << int(kMailOk);
    QTest::newRow("server by loopback name") << "localhost"
                                             << ""
                                             << "sink" << int(kMailOk);
    // With every port closed the result is kMailUnreachable and nothing is delivered.
    QTest::newRow("both ports closed") << "127.0.0.1"
                                       << "127.0.0.1"
                                       << "closed,closed" << int(kMailUnreachable);
    QTest::newRow("no server at all") << ""
                                      << ""
                                      << "sink" << int(kMailUnreachable);
    // A server name with '/' and '?' is refused as unreachable even though the sink port in the
    // settings is listening.
    QTest::newRow("server name unfit for a URL") << "127.0.0.1/evil?x"
                                                 << ""
                                                 << "sink" << int(kMailUnreachable);
}

void Tst_mail::serverAndPorts() {
    QFETCH(QString, server);
    QFETCH(QString, defaultServer);
    QFETCH(QString, ports);
    QFETCH(int, code);

    // this-> is needed because the fetched local variable named ports hides the member function.
    writeSettings(
        settingsFor(*m_plain, {{"Server", defaultServer}, {"Ports", this->ports(ports)}}));
    Mail mail;
    mail.server = server;
    QString error;
    QCOMPARE(mail.send(&error), code);
    if (code == kMailOk) {
        QCOMPARE(m_plain->messages().size(), 1);
    } else {
        QCOMPARE(m_plain->messages().size(), 0);
        // The prefix is 23 characters long, so size() > 23 requires some detail after it, not just
        // the bare prefix.
        QVERIFY2(error.startsWith(QLatin1String("Smtp connection error: ")) && error.size() > 23,
                 qPrintable(error));
    }
}

void Tst_mail::startTls_data() {
    // "sink" selects a sink through sinkNamed; "caFile" is "good", "wrong" or empty; "tls" and
    // "login" are what the sink must report for a delivered message.
    QTest::addColumn<QString>("sink");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("login");

    QTest::newRow("offered, trusted, login")
        << "tls"
        << "good" << kDefaultUser << kDefaultPassword << int(kMailOk) << true << kDefaultUser;
    QTest::newRow("offered, trusted, no login") << "tls"
                                                << "good"
                                                << ""
                                                << "" << int(kMailOk) << true << QString();
    // With no CaFile the self-signed test certificate is not trusted; the session must fail rather
    // than fall back to plain text.
    QTest::newRow("certificate not trusted")
        << "tls"
        << "" << kDefaultUser << kDefaultPassword << int(kMailUnreachable) << false << QString();
    // The certificate is trusted but names another host, and this alone must make the session
    // fail.
    QTest::newRow("trusted certificate of another host")
        << "wrongName"
        << "wrong" << kDefaultUser << kDefaultPassword << int(kMailUnreachable) << false
        << QString();
    // A wrong password gives kMailUnreachable and nothing is delivered.
    QTest::newRow("login refused") << "tls"
                                   << "good" << kDefaultUser << "mauvais-secret-42"
                                   << int(kMailUnreachable) << false << QString();
    // The plain sink offers no STARTTLS, so the session goes on unencrypted and without a login.
    QTest::newRow("not offered: plain session") << "plain"
                                                << "good"
                                                << ""
                                                << "" << int(kMailOk) << false << QString();
}

void Tst_mail::startTls() {
    QFETCH(QString, sink);
    QFETCH(QString, caFile);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, code);
    QFETCH(bool, tls);
    QFETCH(QString, login);

    const SmtpSink& server = sinkNamed(sink);
    // Maps the row's key to a certificate path; an empty key writes an empty CaFile value.
    const QString ca = caFile == u"good" ? m_goodCert : caFile == u"wrong" ? m_wrongCert : "";
    writeSettings(settingsFor(server, {{"CaFile", ca}}));
    Mail mail;
    mail.user = user;
    mail.password = password;
    QString error;
    QCOMPARE(mail.send(&error), code);

    const QList<QJsonObject> received = server.messages();
    if (code != kMailOk) {
        QCOMPARE(received.size(), 0);
        QVERIFY2(error.startsWith(QLatin1String("Smtp connection error: ")), qPrintable(error));
    } else {
        QCOMPARE(received.size(), 1);
        // The sink records whether the session switched to TLS and which user logged in, empty
        // when none did.
        QCOMPARE(received.first()["tls"].toBool(), tls);
        QCOMPARE(received.first()["login"].toString(), login);
    }
    // In every row with a password, including a refused login, it must appear neither in the error
    // text nor in the log file.
    if (!password.isEmpty()) {
        QVERIFY2(!error.contains(password), qPrintable(error));
        QVERIFY(!readAll(logFile()).contains(password.toUtf8()));
    }
}

// TRMSMailSmtp on its own: the states around one connection.
void Tst_mail::connectionLifecycle() {
    // The smallest message: sender, one recipient and a plain text body.
    MailMessage message;
    message.senderAddress = QStringLiteral("flotte@transports.fr");
    message.recipients = QStringList{QStringLiteral("client@exemple.fr")};
    message.textBody = QStringLiteral("Premier");

    TRMSMailSmtp smtp;
    // Sending before any connection fails with error 8 and leaves the object usable.
    QCOMPARE(smtp.SendSmtpMail(message), int(kMailNotConnected));
    QCOMPARE(smtp.lastError(),
             QStringLiteral("Smtp sending message error 8: Not connected to server"));
    // Disconnecting when not connected still returns kMailOk.
    QCOMPARE(smtp.DisconnectSmtpServer(), int(kMailOk));

    // The address checks come before the connection check.
    MailMessage badSender = message;
    badSender.senderAddress = QStringLiteral("nobody");
    // An invalid sender is reported even without a connection, proving the address check runs
    // before the connection check.
    QCOMPARE(smtp.SendSmtpMail(badSender), int(kMailInvalidSender));

    // The ports come from the settings written by init, which name only the plain sink.
    QCOMPARE(smtp.ConnectSmtpServer(QStringLiteral("127.0.0.1"), QString(), SmtpAuthKind::Default,
                                    QString()),
             int(kMailOk));
    QVERIFY(smtp.isConnected());
    QCOMPARE(smtp.SendSmtpMail(message), int(kMailOk));
    message.textBody = QStringLiteral("Second");
    // A second send reuses the open connection; both messages must arrive, checked in order below.
    QCOMPARE(smtp.SendSmtpMail(message), int(kMailOk));
    QCOMPARE(smtp.DisconnectSmtpServer(), int(kMailOk));
    QVERIFY(!smtp.isConnected());
    // After a disconnect the object is back to the unconnected state.
    QCOMPARE(smtp.SendSmtpMail(message), int(kMailNotConnected));

    QStringList bodies;
    for (const QJsonObject& msg : m_plain->messages())
        bodies.append(msg["parts"].toArray().at(0).toObject()["text"].toString());
    QCOMPARE(bodies, (QStringList{"Premier", "Second"}));
}

// ---------------------------------------------------------------- account

void Tst_mail::createBackendDatabase(const QString& file, bool readableAccounts) {
    // Removing the file first makes each row start from a fresh database.
    QFile::remove(file);
    {
        // A named connection keeps the default one free; the inner block destroys db and q before
        // removeDatabase, which Qt needs so the connection is no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_mail_setup");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // User 1 points to account 10, which exists; user 2 to 0 and user 3 to 99, neither of
        // which has a row. The unreadable variant lacks the SMTP login and sender columns, and
        // TBS_LOG receives logged errors.
        const QStringList statements{
            "CREATE TABLE TBUSER (USERID INTEGER, USERCOMPTEID INTEGER)",
            "INSERT INTO TBUSER VALUES (1, 10), (2, 0), (3, 99)",
            readableAccounts
                ? "CREATE TABLE TBACCOUNT (ACCID INTEGER, ACCNAME TEXT, ACCSMTPHOST TEXT, "
                  "ACCSMTPUSER TEXT, ACCSMTPPWD TEXT, ACCEMAILSENDERNAME TEXT, "
                  "ACCEMAILSENDERADD TEXT)"
                : "CREATE TABLE TBACCOUNT (ACCID INTEGER, ACCNAME TEXT, ACCSMTPHOST TEXT)",
            readableAccounts
                ? "INSERT INTO TBACCOUNT VALUES (10, 'Martin', '127.0.0.1', '" + kAccountUser +
                      "', '" + kAccountPassword + "', 'Transports Martin', 'flotte@martin.fr')"
                : "INSERT INTO TBACCOUNT VALUES (10, 'Martin', '127.0.0.1')",
            "CREATE TABLE TBS_LOG (LOGDATETIME TEXT, LOGUSERID INTEGER, LOGTYPE INTEGER, "
            "LOGERRORID INTEGER, LOGERRORDETAIL TEXT)",
        };
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("tst_mail_setup");
}

void Tst_mail::accountSettings_data() {
    QTest::addColumn<QString>("database"); // "good", "unreadable" (columns missing), "none"
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("defaultServer");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("fromName");
    QTest::addColumn<QString>("fromAddress");
    QTest::addColumn<QString>("replyTo");
    QTest::addColumn<bool>("accountErrorLogged");

    // Nothing listens on 127.0.0.2: a row that expects the account's server
    // would fail if the default one were taken.
    QTest::newRow("account settings fill the blanks")
        << "good" << 1 << ""
        << "127.0.0.2" << kAccountUser << "Transports Martin"
        << "flotte@martin.fr"
        << "flotte@martin.fr" << false;
    // A given sender name wins, while the address still comes from the account.
    QTest::newRow("given values win over the account")
        << "good" << 1 << "Support Tarvelinaro"
        << "127.0.0.2" << kAccountUser << "Support Tarvelinaro"
        << "flotte@martin.fr"
        << "flotte@martin.fr" << false;
    // User 2 has no account: the default login, "No reply" and the default sender, as both From
    // and Reply-To, are expected.
    QTest::newRow("user without account: defaults")
        << "good" << 2 << ""
        << "127.0.0.1" << kDefaultUser << "No reply" << kDefaultSender << kDefaultSender << false;
    QTest::newRow("account row missing: defaults")
        << "good" << 3 << ""
        << "127.0.0.1" << kDefaultUser << "No reply" << kDefaultSender << kDefaultSender << false;
    QTest::newRow("unknown user: defaults")
        << "good" << 42 << ""
        << "127.0.0.1" << kDefaultUser << "No reply" << kDefaultSender << kDefaultSender << false;
    // With the account columns missing, defaults are used and an error mentioning TRMSAccount is
    // logged for this user.
    QTest::newRow("account unreadable: defaults, error logged")
        << "unreadable" << 1 << ""
        << "127.0.0.1" << kDefaultUser << "No reply" << kDefaultSender << kDefaultSender << true;
    // The connection string stays empty from cleanup, so there is no database and no log table to
    // check.
    QTest::newRow("no connection string: defaults")
        << "none" << 1 << ""
        << "127.0.0.1" << kDefaultUser << "No reply" << kDefaultSender << kDefaultSender << false;
}

void Tst_mail::accountSettings() {
    QFETCH(QString, database);
    QFETCH(int, userId);
    QFETCH(QString, senderName);
    QFETCH(QString, defaultServer);
    QFETCH(QString, login);
    QFETCH(QString, fromName);
    QFETCH(QString, fromAddress);
    QFETCH(QString, replyTo);
    QFETCH(bool, accountErrorLogged);

    const QString dbFile = path(QStringLiteral("backend.db"));
    if (database != u"none") {
        createBackendDatabase(dbFile, database == u"good");
        // The string names the Qt driver and the SQLite file path.
        SetConnectionString("Provider=QSQLITE;Data Source=" + dbFile);
    }
    // Called once the row's connection string is set, so the session log database of this row uses
    // it; cleanup calls it again afterwards.
    ResetSessionLogDatabase();
    // The default server goes first on the closed port, as on a site where
    // port 25 is blocked.
    writeSettings(settingsFor(*m_tls, {{"Server", defaultServer},
                                       {"Ports", ports("closed,tls")},
                                       {"User", kDefaultUser},
                                       {"Password", kDefaultPassword},
                                       {"CaFile", m_goodCert}}));

    QString error;
    // Only the user id, sender name, subject, bodies and one address are given; the blanks are
    // left for the account row or the deployment settings to fill, as each row expects.
    const int rc = SendAccountMail(userId, false, false, "", "", "", "", senderName, "", "",
                                   QStringLiteral("Demande de support"), "Texte", "<p>Texte</p>",
                                   QStringLiteral("support@quobrantile.test"), "", "", "", &error);
    QCOMPARE(rc, int(kMailOk));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QList<QJsonObject> received = m_tls->messages();
    QCOMPARE(received.size(), 1);
    const QJsonObject msg = received.first();
    // The login shows which credentials were used, and so whether the account or the settings
    // supplied them.
    QCOMPARE(msg["login"].toString(), login);
    const QJsonObject addresses = msg["addresses"].toObject();
    QCOMPARE(strings(addresses["from"].toArray().at(0)), (QStringList{fromName, fromAddress}));
    QCOMPARE(addresses["reply-to"].toArray().at(0).toArray().at(1).toString(), replyTo);

    // Looks for a TBS_LOG row whose detail mentions TRMSAccount for this user; a separate
    // connection name and scope are closed before removeDatabase.
    if (database != u"none") {
        bool logged = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_mail_check");
            db.setDatabaseName(dbFile);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT LOGERRORDETAIL FROM TBS_LOG WHERE LOGERRORDETAIL LIKE "
                           "'%TRMSAccount%' AND LOGUSERID = " +
                           QString::number(userId)));
            logged = q.next();
        }
        QSqlDatabase::removeDatabase("tst_mail_check");
        QCOMPARE(logged, accountErrorLogged);
    }
}

void Tst_mail::loopbackServers_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("loopback");

    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("other 127 address") << "127.8.9.10" << true;
    // Surrounding blanks, letter case and a final dot must not change the result.
    QTest::newRow("localhost, any case, final dot") << " LocalHost. " << true;
    QTest::newRow("name under .localhost") << "mail.localhost" << true;
    // IPv6 loopback counts both bare and in brackets.
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("[::1]") << "[::1]" << true;
    QTest::newRow("private address") << "10.0.0.1" << false;
    QTest::newRow("host name") << "smtp.exemple.fr" << false;
    // localhost only as the first label of another domain is not loopback, unlike a name ending in
    // .localhost.
    QTest::newRow("localhost as a prefix") << "localhost.exemple.fr" << false;
    QTest::newRow("empty") << "" << false;
}

// A loopback server counts as reachable even without any network.
void Tst_mail::loopbackServers() {
    QFETCH(QString, server);
    QFETCH(bool, loopback);
    QCOMPARE(IsLoopbackMailServer(server), loopback);
}

// Runs with a QCoreApplication and no GUI; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(Tst_mail)
#include "tst_mail.moc"
