#include "u_rms_mail.h"

#include "applog.h"
#include "deployment_settings.h"
#include "u_rms_const.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QMimeDatabase>
#include <QNetworkInterface>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <optional>

namespace tarv {

namespace {

// Lines of the session error log: type 1 (error); error id = the number
// that the text itself carries ("error 3" ...), else the result code, and 0
// for a failed account lookup.
constexpr int kLogType = 1;

const QString kMaker = QStringLiteral("Quobrantile");
const QString kNoReply = QStringLiteral("No reply");

const QString kErrNoInternet =
    QStringLiteral("Smtp sending message error: Not connected to internet");
const QString kErrConnection = QStringLiteral("Smtp connection error: ");
const QString kErrDisconnection = QStringLiteral("Smtp disconnection error: ");
const QString kErrSender =
    QStringLiteral("Smtp sending message error 1: Invalid expeditor address");
const QString kErrNoRecipient =
    QStringLiteral("Smtp sending message error 2: no valid addressee address");
const QString kErrTransfer = QStringLiteral("Smtp sending message error 7: ");
const QString kErrNotConnected =
    QStringLiteral("Smtp sending message error 8: Not connected to server");

// A slow or silent server must not hang the caller (the support form waits
// for the answer); the transfer itself may be long for big attachments, so
// it is bounded by a minimal throughput rather than a total time.
constexpr long kConnectTimeoutS = 20;
constexpr long kResponseTimeoutS = 60;
constexpr long kLowSpeedTimeS = 60;

// ---------------------------------------------------------------- settings

// The client's default mail settings. They belong to the installation (the
// maker's relay, its account), so they live in the deployment settings; a
// built-in password must never exist.
struct MailDefaults {
    QString server;
    QString user;
    QString password;
    QString senderAddress;
    QString caFile;
    QList<int> ports;
};

MailDefaults ReadMailDefaults() {
    const DeploymentSettings& s = DeploymentSettings::Get();
    const QString section = QStringLiteral("Mail");
    MailDefaults d;
    d.server = s.value(section, QStringLiteral("Server")).trimmed();
    d.user = s.value(section, QStringLiteral("User"));
    d.password = s.value(section, QStringLiteral("Password"));
    d.senderAddress = s.value(section, QStringLiteral("SenderAddress")).trimmed();
    d.caFile = s.value(section, QStringLiteral("CaFile")).trimmed();
    // The plain submission port first, then the message submission port.
    // Kept as a setting because some sites only open one of them.
    const QStringList ports =
        s.value(section, QStringLiteral("Ports"), QStringLiteral("25,587")).split(u',');
    for (const QString& p : ports) {
        bool ok = false;
        const int port = p.trimmed().toInt(&ok);
        if (ok && port > 0 && port < 65536)
            d.ports.append(port);
    }
    if (d.ports.isEmpty())
        d.ports = {25, 587};
    return d;
}

void Log(int userId, int errorId, const QString& text) {
    SessionLog(userId, kLogType, errorId, text);
}

// ------------------------------------------------------------- curl helpers

void EnsureCurlInitialised() {
    // Thread-safe once-only start; the library stays loaded for the process.
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)rc;
}

struct CurlEasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using CurlPtr = std::unique_ptr<CURL, CurlEasyDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;
using MimePtr = std::unique_ptr<curl_mime, MimeDeleter>;

bool Append(SlistPtr& list, const QByteArray& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    (void)list.release();
    list.reset(grown);
    return true;
}

// The answers to commands (NOOP) arrive through the write callback; they
// carry nothing we need.
size_t DiscardOutput(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The EHLO argument: this computer's name reduced to what a domain may hold.
QString EhloDomain() {
    QString name;
    for (const QChar c : QSysInfo::machineHostName())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
        else if (c == u'.' || c == u'-')
            name += c;
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

// smtp://host:port/ehlo-domain, or an empty array for a host name that
// would not survive in a URL. QUrl brackets IPv6 literals and converts
// international names to their ASCII form.
QByteArray SmtpUrl(QString host, int port) {
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPort(port);
    url.setPath(u'/' + EhloDomain());
    return url.toEncoded();
}

bool NonLoopbackInterfaceUp() {
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : all) {
        const auto flags = i.flags();
        // "Running" is the carrier: an interface that is up with its cable
        // out does not connect anything.
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

// ---------------------------------------------------------- header values

bool HasLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

bool IsPlainAscii(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// RFC 2047 encoded words (UTF-8, base64), each at most 39 bytes of text so
// that even the first line with its header name stays within 78 columns,
// cut only between whole characters; the words are folded onto
// continuation lines, which decoders join back without the spaces.
QByteArray EncodedWords(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    constexpr qsizetype kMaxChunk = 39;
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = qMin(start + kMaxChunk, utf8.size());
        // Step back over continuation bytes (10xxxxxx) so that a character
        // is never split between two words.
        while (end < utf8.size() && end > start + 1 && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end;
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    return words.join("\r\n ");
}

// Unstructured text (subject, organisation): as it is when it is short
// printable ASCII that no decoder could mistake for an encoded word.
QByteArray UnstructuredValue(const QString& text) {
    if (IsPlainAscii(text) && !text.contains(QLatin1String("=?")) && text.size() <= 900)
        return text.toLatin1();
    return EncodedWords(text);
}

// A display name: a quoted string when ASCII, encoded words otherwise.
QByteArray DisplayName(const QString& name) {
    if (IsPlainAscii(name) && !name.contains(QLatin1String("=?"))) {
        QByteArray quoted = name.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        return '"' + quoted + '"';
    }
    return EncodedWords(name);
}

QByteArray Mailbox(const QString& name, const QString& address) {
    if (name.trimmed().isEmpty())
        return '<' + address.toUtf8() + '>';
    return DisplayName(name.trimmed()) + " <" + address.toUtf8() + '>';
}

// Address list of a To or Cc header, folded between addresses.
QByteArray AddressList(const QByteArray& headerName, const QStringList& addresses) {
    QByteArray out = headerName + ": ";
    qsizetype lineLength = out.size();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QByteArray a = addresses[i].toUtf8();
        if (i > 0) {
            if (lineLength + a.size() + 2 > 76) {
                out += ",\r\n ";
                lineLength = 1;
            } else {
                out += ", ";
                lineLength += 2;
            }
        }
        out += a;
        lineLength += a.size();
    }
    return out;
}

// The envelope form of an entry: <address>.
QByteArray EnvelopeAddress(const QString& entry) {
    if (entry.startsWith(u'<') && entry.endsWith(u'>'))
        return entry.toUtf8();
    return '<' + entry.toUtf8() + '>';
}

QByteArray DateHeader() {
    const QDateTime now = QDateTime::currentDateTime();
    const int offsetMin = now.offsetFromUtc() / 60;
    const int absMin = qAbs(offsetMin);
    return "Date: " +
           QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           (offsetMin < 0 ? " -" : " +") + QByteArray::number(absMin / 60).rightJustified(2, '0') +
           QByteArray::number(absMin % 60).rightJustified(2, '0');
}

// The Content-Disposition of an attachment. A name that is not plain ASCII
// (accents, or control characters that could break the header) travels in
// the RFC 2231 form, percent-encoded UTF-8.
QByteArray AttachmentDisposition(const QString& fileName) {
    QByteArray out = "Content-Disposition: attachment; ";
    if (IsPlainAscii(fileName)) {
        QByteArray quoted = fileName.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        return out + "filename=\"" + quoted + '"';
    }
    return out + "filename*=UTF-8''" + fileName.toUtf8().toPercentEncoding();
}

// Bodies go out with CRLF line ends: the quoted-printable encoder treats
// only CRLF as a line break and would escape a bare LF.
QByteArray BodyBytes(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return t.toUtf8();
}

QString Scrub(QString text, const QString& secret) {
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("*****"));
    return text;
}

// Header injection: a line break in any header value would let the caller
// (or whoever filled a form field) add headers or recipients of their own.
// Such a message is refused as a whole before any connection: a line break
// in the sender address makes it an invalid sender (2103); anywhere else it
// is a refused message (2105). Returns 0 or the code, with the text.
int CheckLineBreaks(const MailMessage& m, QString* error) {
    if (HasLineBreak(m.senderAddress)) {
        *error = kErrSender;
        return kMailInvalidSender;
    }
    struct Field {
        const char* header;
        QStringList values;
    };
    const Field fields[] = {
        {"Subject", {m.subject}},  {"From", {m.senderName}}, {"Organization", {m.organisation}},
        {"Reply-To", {m.replyTo}}, {"To", m.recipients},     {"Cc", m.copies},
        {"Bcc", m.blindCopies},
    };
    for (const Field& f : fields) {
        for (const QString& v : f.values) {
            if (HasLineBreak(v)) {
                *error =
                    kErrTransfer + QStringLiteral("line break in the %1 header, message refused")
                                       .arg(QLatin1String(f.header));
                return kMailSendFailed;
            }
        }
    }
    return kMailOk;
}

bool IsValidAddress(const QString& entry) {
    return entry.indexOf(u'@') > 0;
}

// Keeps the valid entries; the others are returned in `bad`.
QStringList ValidEntries(const QStringList& entries, QStringList* bad) {
    QStringList good;
    for (const QString& e : entries) {
        if (IsValidAddress(e))
            good.append(e);
        else
            bad->append(e);
    }
    return good;
}

} // namespace

// ---------------------------------------------------------------- public

QStringList SplitMailList(const QString& list) {
    QString text = list;
    text.replace(u';', u',');
    QStringList out;
    for (const QString& part : text.split(u',')) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

bool IsLoopbackMailServer(const QString& server) {
    QString s = server.trimmed();
    if (s.startsWith(u'[') && s.endsWith(u']'))
        s = s.mid(1, s.size() - 2);
    if (s.isEmpty())
        return false;
    QHostAddress address;
    if (address.setAddress(s))
        return address.isLoopback();
    s = s.toLower();
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == u"localhost" || s.endsWith(QLatin1String(".localhost"));
}

// libcurl opens an SMTP session as part of a transfer and keeps it in the
// easy handle for the next transfer to the same server with the same
// credentials. ConnectSmtpServer therefore runs a NOOP transfer: it goes
// through greeting, EHLO, STARTTLS and login, so an unreachable server, a
// refused certificate or a refused login shows up here as a connection
// error, and the session it leaves open carries the message afterwards.
struct TRMSMailSmtp::Session {
    CurlPtr curl;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QString password; // only to scrub it from error texts

    QString errorText(CURLcode rc) const {
        QString text = QString::fromUtf8(errorBuffer).trimmed();
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(rc));
        return Scrub(text, password);
    }
};

TRMSMailSmtp::TRMSMailSmtp(int sessionUserId) : m_userId(sessionUserId) {}

TRMSMailSmtp::~TRMSMailSmtp() {
    DisconnectSmtpServer();
}

bool TRMSMailSmtp::isConnected() const {
    return m_session != nullptr;
}

int TRMSMailSmtp::fail(int code, const QString& text) {
    m_error = text;
    return code;
}

int TRMSMailSmtp::ConnectSmtpServer(const QString& server, const QString& user, SmtpAuthKind auth,
                                    const QString& password) {
    DisconnectSmtpServer();
    m_error.clear();
    const MailDefaults defaults = ReadMailDefaults();
    QString host = server.trimmed();
    if (host.isEmpty())
        host = defaults.server;

    // A missing or malformed server name is a settings fault that no
    // network would cure: reported as such even when offline.
    if (host.isEmpty())
        return fail(kMailUnreachable, kErrConnection + QStringLiteral("no mail server configured"));
    if (SmtpUrl(host, defaults.ports.first()).isEmpty())
        return fail(kMailUnreachable, kErrConnection + QStringLiteral("invalid server name"));
    // A server on this computer needs no network; for any other, no
    // interface but the loopback one means the mail cannot leave.
    if (!IsLoopbackMailServer(host) && !NonLoopbackInterfaceUp())
        return fail(kMailNoInternet, kErrNoInternet);

    EnsureCurlInitialised();
    QString lastError;
    for (const int port : defaults.ports) {
        auto session = std::make_unique<Session>();
        session->curl.reset(curl_easy_init());
        if (!session->curl)
            return fail(kMailUnreachable, kErrConnection + QStringLiteral("libcurl unavailable"));
        session->password = password;
        CURL* c = session->curl.get();
        const QByteArray url = SmtpUrl(host, port);
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, session->errorBuffer);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutS);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeS);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DiscardOutput);
        // STARTTLS whenever the server offers it; once started, the
        // certificate and the host name must check out or the session
        // ends there. Both checks are libcurl's defaults, set here anyway
        // so that the intent is written down next to the STARTTLS choice.
        // A password never crosses the network in clear: with credentials,
        // a remote server that does not offer STARTTLS is refused. A relay on
        // this machine may still take them without TLS.
        const bool credentials = auth == SmtpAuthKind::Default && !user.isEmpty();
        const bool requireTls = credentials && !IsLoopbackMailServer(host);
        curl_easy_setopt(c, CURLOPT_USE_SSL,
                         static_cast<long>(requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!defaults.caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(defaults.caFile).constData());
        if (auth == SmtpAuthKind::Default && !user.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.toUtf8().constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.toUtf8().constData());
        }
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
        const CURLcode rc = curl_easy_perform(c);
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
        if (rc == CURLE_OK) {
            m_session = std::move(session);
            return kMailOk;
        }
        lastError = session->errorText(rc);
    }
    return fail(kMailUnreachable, kErrConnection + lastError);
}

int TRMSMailSmtp::SendSmtpMail(const MailMessage& message) {
    m_error.clear();
    const MailDefaults defaults = ReadMailDefaults();
    MailMessage m = message;
    m.senderAddress = m.senderAddress.trimmed();
    m.replyTo = m.replyTo.trimmed();
    if (m.organisation.trimmed().isEmpty())
        m.organisation = kMaker;
    if (m.senderName.trimmed().isEmpty())
        m.senderName = kNoReply;
    if (m.senderAddress.isEmpty())
        m.senderAddress = defaults.senderAddress;
    if (m.replyTo.isEmpty())
        m.replyTo = defaults.senderAddress;

    QString error;
    if (const int rc = CheckLineBreaks(m, &error))
        return fail(rc, error);
    if (!IsValidAddress(m.senderAddress))
        return fail(kMailInvalidSender, kErrSender);
    if (m.recipients.isEmpty() && m.copies.isEmpty() && m.blindCopies.isEmpty())
        return fail(kMailNoRecipient, kErrNoRecipient);
    if (!m_session)
        return fail(kMailNotConnected, kErrNotConnected);

    // Bad entries are skipped, one log line per list.
    QStringList bad;
    const QStringList to = ValidEntries(m.recipients, &bad);
    if (!bad.isEmpty()) {
        QStringList parts;
        for (const QString& e : bad)
            parts.append(e + QStringLiteral(" Invalid recipient address (") + e + u')');
        Log(m_userId, 3,
            QStringLiteral("Smtp recipient error 3: ") + parts.join(QStringLiteral(", ")));
    }
    bad.clear();
    const QStringList cc = ValidEntries(m.copies, &bad);
    if (!bad.isEmpty())
        Log(m_userId, 4,
            QStringLiteral("Smtp Cc error 4: ") +
                bad.join(QStringLiteral(" Invalid recipient address, ")) +
                QStringLiteral(" Invalid recipient address"));
    bad.clear();
    const QStringList bcc = ValidEntries(m.blindCopies, &bad);
    if (!bad.isEmpty())
        Log(m_userId, 5,
            QStringLiteral("Smtp Ccc error 5: ") +
                bad.join(QStringLiteral(" Invalid recipient address, ")) +
                QStringLiteral(" Invalid recipient address"));

    QStringList files;
    QStringList missing;
    for (const QString& a : m.attachments) {
        if (QFileInfo(a).isFile())
            files.append(a);
        else
            missing.append(a + QStringLiteral(" file don't exist"));
    }
    if (!missing.isEmpty())
        Log(m_userId, 6,
            QStringLiteral("Smtp attachment error 6: ") + missing.join(QStringLiteral(", ")));

    auto transferFailed = [this](const QString& why) {
        const QString text = kErrTransfer + why;
        Log(m_userId, 7, text);
        return fail(kMailSendFailed, text);
    };

    // Lists that held only bad entries: the server would take a MAIL
    // transaction without RCPT for a plain command, and report success.
    if (to.isEmpty() && cc.isEmpty() && bcc.isEmpty())
        return transferFailed(QStringLiteral("no valid recipient address"));

    CURL* c = m_session->curl.get();

    SlistPtr envelope;
    for (const QStringList* list : {&to, &cc, &bcc})
        for (const QString& a : *list)
            if (!Append(envelope, EnvelopeAddress(a)))
                return transferFailed(QStringLiteral("out of memory"));

    const QByteArray from = Mailbox(m.senderName, m.senderAddress);
    QList<QByteArray> headerLines;
    headerLines << DateHeader() << "From: " + from << "Reply-To: " + Mailbox({}, m.replyTo);
    if (!to.isEmpty())
        headerLines << AddressList("To", to);
    if (!cc.isEmpty())
        headerLines << AddressList("Cc", cc);
    // Blind copies appear in the envelope only.
    headerLines << "Subject: " + UnstructuredValue(m.subject)
                << "Organization: " + UnstructuredValue(m.organisation);
    const QString domain = m.senderAddress.mid(m.senderAddress.lastIndexOf(u'@') + 1);
    headerLines << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
                       '@' + QUrl::toAce(domain) + '>';
    if (m.highPriority)
        headerLines << "X-Priority: 1 (Highest)"
                    << "Importance: high";
    else
        headerLines << "X-Priority: 3 (Normal)"
                    << "Importance: normal";
    if (m.receiptNote)
        headerLines << "Disposition-Notification-To: " + from;
    SlistPtr headers;
    for (const QByteArray& h : headerLines)
        if (!Append(headers, h))
            return transferFailed(QStringLiteral("out of memory"));

    // multipart/mixed (the top level that libcurl gives a mail) holding a
    // multipart/alternative with the plain and the HTML text, then the
    // attachments. A body that is blank after trimming is left out; with
    // neither, the alternative part goes too, since an empty multipart is
    // not valid MIME.
    MimePtr mime(curl_mime_init(c));
    if (!mime)
        return transferFailed(QStringLiteral("out of memory"));
    const QString text = m.textBody.trimmed();
    const QString html = m.htmlBody.trimmed();
    if (!text.isEmpty() || !html.isEmpty()) {
        curl_mime* alternative = curl_mime_init(c);
        auto addText = [alternative](const QString& body, const char* type) {
            curl_mimepart* part = curl_mime_addpart(alternative);
            const QByteArray bytes = BodyBytes(body);
            curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
            curl_mime_type(part, type);
            curl_mime_encoder(part, "quoted-printable");
        };
        if (!text.isEmpty())
            addText(text, "text/plain; charset=UTF-8");
        if (!html.isEmpty())
            addText(html, "text/html; charset=UTF-8");
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_subparts(part, alternative); // the part owns it from here
        curl_mime_type(part, "multipart/alternative");
    }
    QMimeDatabase mimeTypes;
    for (const QString& file : files) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, QFile::encodeName(file).constData()) != CURLE_OK)
            return transferFailed(file + QStringLiteral(" cannot be read"));
        const QByteArray type =
            mimeTypes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toLatin1();
        curl_mime_type(part, type.constData());
        curl_mime_encoder(part, "base64");
        const QByteArray disposition = AttachmentDisposition(QFileInfo(file).fileName());
        curl_slist* partHeaders = curl_slist_append(nullptr, disposition.constData());
        curl_mime_headers(part, partHeaders, 1);
    }

    const QByteArray mailFrom = EnvelopeAddress(m.senderAddress);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, envelope.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    m_session->errorBuffer[0] = '\0';
    const CURLcode rc = curl_easy_perform(c);
    // The lists and the message die with this function; the handle (and
    // its session) lives on, so it must not keep pointers to them.
    curl_easy_setopt(c, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    if (rc != CURLE_OK)
        return transferFailed(m_session->errorText(rc));
    return kMailOk;
}

// libcurl ends the session (QUIT) and closes the socket when the handle is
// cleaned up and reports nothing back, so a disconnection cannot fail here;
// 2102 stays the answer of the interface for a failing close.
int TRMSMailSmtp::DisconnectSmtpServer() {
    m_session.reset();
    return kMailOk;
}

// ----------------------------------------------------------- SendMail

int SendMail(bool highPriority, bool receiptNote, const QString& attachments,
             const QString& blindCopies, const QString& copies, const QString& recipients,
             const QString& htmlBody, const QString& textBody, const QString& subject,
             const QString& replyTo, const QString& senderAddress, const QString& senderName,
             const QString& organisation, const QString& password, const QString& user,
             const QString& server, QString& errorText, int sessionUserId) {
    errorText.clear();
    MailMessage m;
    m.highPriority = highPriority;
    m.receiptNote = receiptNote;
    m.organisation = organisation;
    m.senderName = senderName;
    m.senderAddress = senderAddress;
    m.replyTo = replyTo;
    m.subject = subject;
    m.textBody = textBody;
    m.htmlBody = htmlBody;
    m.recipients = SplitMailList(recipients);
    m.copies = SplitMailList(copies);
    m.blindCopies = SplitMailList(blindCopies);
    m.attachments = SplitMailList(attachments);

    auto sendFailed = [&](int code, const QString& text) {
        errorText = text;
        Log(sessionUserId, code, QStringLiteral("SendSmtpMail failed: ") + text);
        return code;
    };

    // A message with a header injection never reaches a server.
    QString error;
    if (const int rc = CheckLineBreaks(m, &error))
        return sendFailed(rc, error);

    TRMSMailSmtp smtp(sessionUserId);
    int rc = smtp.ConnectSmtpServer(server, user, SmtpAuthKind::Default, password);
    if (rc != kMailOk) {
        errorText = smtp.lastError();
        // The callers (support form) show nothing; the log is where a
        // failed mail can be found again.
        Log(sessionUserId, rc, errorText);
        return rc;
    }
    rc = smtp.SendSmtpMail(m);
    if (rc != kMailOk)
        sendFailed(rc, smtp.lastError());
    const int closed = smtp.DisconnectSmtpServer();
    if (closed != kMailOk && rc == kMailOk) {
        rc = closed;
        errorText = kErrDisconnection + smtp.lastError();
    }
    return rc;
}

// ----------------------------------------------------- SendAccountMail

namespace {

struct AccountMailSettings {
    QString host;
    QString user;
    QString password;
    QString senderName;
    QString senderEmail;
};

// The mail settings of the user's account in the backend database, none
// without a connection string, a user row, an account or on a database
// error. Integers only reach the statements, as bound parameters.
std::optional<AccountMailSettings> ReadAccountMailSettings(int userId) {
    const QString cs = ConnectionString();
    if (cs.isEmpty())
        return std::nullopt;
    const ConnectionSettings settings = ParseConnectionString(cs);
    // A connection of our own, named uniquely: connections belong to the
    // thread that opens them, and the mail may be sent from a worker.
    const QString name =
        QStringLiteral("tarv_mail_account_") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<AccountMailSettings> result;
    QString accountError;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, name);
        db.setDatabaseName(settings.database);
        if (!settings.host.isEmpty())
            db.setHostName(settings.host);
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        if (db.open()) {
            int accountId = 0;
            {
                QSqlQuery q(db);
                if (q.prepare(
                        QStringLiteral("SELECT USERCOMPTEID FROM TBUSER WHERE USERID = :id"))) {
                    q.bindValue(QStringLiteral(":id"), userId);
                    if (q.exec() && q.next())
                        accountId = q.value(0).toInt();
                }
            }
            if (accountId > 0) {
                QSqlQuery q(db);
                bool ok = q.prepare(QStringLiteral(
                    "SELECT ACCSMTPHOST, ACCSMTPUSER, ACCSMTPPWD, ACCEMAILSENDERNAME, "
                    "ACCEMAILSENDERADD FROM TBACCOUNT WHERE ACCID = :id"));
                if (ok) {
                    q.bindValue(QStringLiteral(":id"), accountId);
                    ok = q.exec();
                }
                if (!ok) {
                    accountError = q.lastError().text();
                } else if (q.next()) {
                    result = AccountMailSettings{q.value(0).toString(), q.value(1).toString(),
                                                 q.value(2).toString(), q.value(3).toString(),
                                                 q.value(4).toString()};
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!accountError.isEmpty())
        Log(userId, 0, QStringLiteral("TRMSAccount load error: ") + accountError);
    return result;
}

} // namespace

int SendAccountMail(int sessionUserId, bool highPriority, bool receiptNote, const QString& server,
                    const QString& user, const QString& password, const QString& organisation,
                    const QString& senderName, const QString& senderAddress, const QString& replyTo,
                    const QString& subject, const QString& textBody, const QString& htmlBody,
                    const QString& recipients, const QString& copies, const QString& blindCopies,
                    const QString& attachments, QString* errorText) {
    QString host = server.trimmed();
    QString login = user.trimmed();
    QString secret = password;
    QString name = senderName.trimmed();
    QString address = senderAddress.trimmed();
    QString reply = replyTo.trimmed();

    if (host.isEmpty() || login.isEmpty() || secret.isEmpty() || name.isEmpty() ||
        address.isEmpty() || reply.isEmpty()) {
        if (const auto account = ReadAccountMailSettings(sessionUserId)) {
            if (host.isEmpty())
                host = account->host.trimmed();
            if (login.isEmpty())
                login = account->user.trimmed();
            if (secret.isEmpty())
                secret = account->password;
            if (name.isEmpty())
                name = account->senderName.trimmed();
            if (address.isEmpty())
                address = account->senderEmail.trimmed();
            if (reply.isEmpty())
                reply = account->senderEmail.trimmed();
        }
    }
    const MailDefaults defaults = ReadMailDefaults();
    if (host.isEmpty())
        host = defaults.server;
    if (login.isEmpty())
        login = defaults.user;
    if (secret.isEmpty())
        secret = defaults.password;
    if (name.isEmpty())
        name = kNoReply;
    if (address.isEmpty())
        address = defaults.senderAddress;
    if (reply.isEmpty())
        reply = defaults.senderAddress;

    QString error;
    const int rc = SendMail(highPriority, receiptNote, attachments, blindCopies, copies, recipients,
                            htmlBody, textBody, subject, reply, address, name, organisation, secret,
                            login, host, error, sessionUserId);
    if (errorText)
        *errorText = error;
    return rc;
}

} // namespace tarv
