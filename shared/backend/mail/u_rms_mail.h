#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tarv {

// Result codes of the mail sender. Every failure is one of these codes plus
// an error text; nothing is thrown to the caller.
enum MailResult : int {
    kMailOk = 0,
    kMailNoInternet = 2100,       // the computer has no network to reach the server
    kMailUnreachable = 2101,      // neither port answered, TLS or login refused
    kMailDisconnectFailed = 2102, // closing the connection failed
    kMailInvalidSender = 2103,    // sender address unusable
    kMailNoRecipient = 2104,      // all three recipient lists empty
    kMailSendFailed = 2105,       // the server refused or the transfer failed
    kMailNotConnected = 2106,     // SendSmtpMail without an open connection
};

// "Default" logs in with user name and password (when a user name is given);
// "None" never authenticates.
enum class SmtpAuthKind { None, Default };

// One message as SendSmtpMail takes it: the lists are already split into
// entries (see SplitMailList).
struct MailMessage {
    bool highPriority = false;
    bool receiptNote = false;
    QString organisation;
    QString senderName;
    QString senderAddress;
    QString replyTo;
    QString subject;
    QString textBody;
    QString htmlBody;
    QStringList recipients;
    QStringList copies;
    QStringList blindCopies;
    QStringList attachments;
};

// The SMTP client: one connection to one server, and the text of the last
// error. Not copyable; one instance per thread.
class TRMSMailSmtp {
public:
    // `sessionUserId` goes with the lines written to the session error log.
    explicit TRMSMailSmtp(int sessionUserId = 0);
    ~TRMSMailSmtp();
    TRMSMailSmtp(const TRMSMailSmtp&) = delete;
    TRMSMailSmtp& operator=(const TRMSMailSmtp&) = delete;

    // Opens the session (greeting, STARTTLS when offered, login) on the
    // ports of the [Mail] Ports setting in turn, 25 then 587 by default. An
    // empty server takes the [Mail] Server setting. 0, 2100 or 2101.
    int ConnectSmtpServer(const QString& server, const QString& user, SmtpAuthKind auth,
                          const QString& password);
    // Fills the empty organisation, sender and reply-to fields, checks the
    // addresses and transfers the message over the open connection.
    // 0, 2103, 2104, 2105 or 2106.
    int SendSmtpMail(const MailMessage& message);
    // Ends the session when one is open (QUIT). 0 or 2102.
    int DisconnectSmtpServer();

    bool isConnected() const;
    const QString& lastError() const { return m_error; }

private:
    int fail(int code, const QString& text);

    struct Session;
    std::unique_ptr<Session> m_session;
    QString m_error;
    int m_userId = 0;
};

// Splits an address or attachment list: ";" and "," both separate entries,
// surrounding spaces are dropped and empty entries ignored.
QStringList SplitMailList(const QString& list);

// True for a server name that designates this computer ("localhost", any
// 127.x.y.z, ::1); such a server is reachable without a network.
bool IsLoopbackMailServer(const QString& server);

// Sends one message: connect, send, disconnect. The lists are texts whose
// entries are separated by ";" or ",". Returns the result code and, on
// failure, the error text in `errorText`.
int SendMail(bool highPriority, bool receiptNote, const QString& attachments,
             const QString& blindCopies, const QString& copies, const QString& recipients,
             const QString& htmlBody, const QString& textBody, const QString& subject,
             const QString& replyTo, const QString& senderAddress, const QString& senderName,
             const QString& organisation, const QString& password, const QString& user,
             const QString& server, QString& errorText, int sessionUserId = 0);

// SendMail for the signed-in user: each empty server, user, password, sender
// name, sender address and reply-to address is taken from the user's account
// in the backend database, then from the client's default mail settings.
// `errorText`, when given, receives the error text of a failure.
int SendAccountMail(int sessionUserId, bool highPriority, bool receiptNote, const QString& server,
                    const QString& user, const QString& password, const QString& organisation,
                    const QString& senderName, const QString& senderAddress, const QString& replyTo,
                    const QString& subject, const QString& textBody, const QString& htmlBody,
                    const QString& recipients, const QString& copies, const QString& blindCopies,
                    const QString& attachments, QString* errorText = nullptr);

} // namespace tarv
