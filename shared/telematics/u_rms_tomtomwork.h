#pragma once

// The WEBFLEET.connect client: one HTTP GET per operation against
// <base URL>/extern, answered in semicolon-separated text. The client keeps
// no connection between calls. The typed operations block their caller in
// a local event loop (programs without a window); the client's interface
// thread sends with Send and reads with Receive instead. No failure is
// thrown: every operation returns its list or response with FsErrorId set
// ("-1" for failures on this side, WEBFLEET's own code otherwise).

#include "u_rms_tomtomwork_parse.h"
#include "u_rms_tomtomwork_type.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

#include <functional>
#include <utility>

namespace tarv {

// Who calls: the WEBFLEET account name, user name and password (the account
// record's fourth, fifth and sixth information fields, trimmed by the
// caller) and the answer language ("fr" when empty).
struct TTWLogin {
    QString account;
    QString username;
    QString password;
    QString lang;
};

// A driver as insertDriverExtern and updateDriverExtern take it. Only the
// fields that are not empty are sent; a card country goes only with a card
// number, "FR" when none is given.
struct TTWDriverInput {
    QString driverNo;
    QString name;
    QString name2;
    QString name3;
    QString code;
    QString company;
    QString description;
    QString country;
    QString zip;
    QString city;
    QString street;
    QString telMobile;
    QString telPrivate;
    QString pin;
    QString email;
    QString dtCardId;
    QString dtCardCountry;
    QString rllButtonId;
};

// Track ranges: 0 user defined (explicit from/to), 1-7 today back to six
// days ago, 8-11 the current week and the three before, 12-15 months,
// 16-19 floating weeks.
enum TTWRange : int {
    rpUserDefined = 0,
    rpToday = 1,
    rpCurrentWeek = 8,
    rpCurrentMonth = 12,
    rpFloatingWeek = 16,
};
// "ud", "d0", "d-1"... "wf-3"; empty for any other code.
QString TTWRangePattern(int code);
// A user-defined range bound as WEBFLEET reads it: UTC, "yyyy-mm-ddThh:nn:ssZ".
QString TTWRangeTime(const QDateTime& time);

// Street and city as geocodeAddress gets them: accented Latin letters
// replaced by their plain letter ("Pérouse" -> "Perouse").
QString TTWRemoveAccents(const QString& text);
// A text message's line breaks (CR LF, LF, CR, <br>, <br/> in any case) all
// become CR LF, which the terminal shows as a new line.
QString TTWMessageText(const QString& text);

// The password and the integrator key replaced by "*****" wherever they
// appear in `text` (raw or percent-encoded; secrets of four characters or
// more), and every "password=" or "apikey=" query value masked, so a URL or
// an error text can be traced.
QString TTWScrubSecrets(const QString& text, const QString& password, const QString& apiKey);

// One request: the action and its parameters (the credentials are added
// when it is sent).
struct TTWCall {
    QString action;
    QList<std::pair<QString, QString>> params;
};

// The notice of WEBFLEET's critical error "10000" to the maker's support:
// subject "[Erreur critique] " + the program file's name, and the code and
// WEBFLEET's text in both bodies (escaped in the HTML one).
struct TTWCriticalErrorNotice {
    QString subject;
    QString textBody;
    QString htmlBody;
};
TTWCriticalErrorNotice TTWCriticalErrorMail(const QString& programName, const QString& id,
                                            const QString& message);

// WEBFLEET answers "10000" to every call while its trouble lasts, and a
// refresh makes several calls a minute: one notice per WEBFLEET account and
// hour is enough for the support and keeps its mailbox usable. Times are
// milliseconds of a monotonic clock, so a change of the computer's clock
// neither repeats nor holds back a notice.
class TTWCriticalNoticeGate {
public:
    static constexpr qint64 kIntervalMs = 3600 * 1000;
    // True when `account` had no notice admitted during the interval before
    // `nowMs`; the notice is then counted as sent at `nowMs`.
    bool Admit(const QString& account, qint64 nowMs);

private:
    QHash<QString, qint64> m_last;
};

class TTWebfleetClient {
public:
    using TParams = QList<std::pair<QString, QString>>;
    // The WEBFLEET account of the call, then WEBFLEET's code and text.
    using TCriticalErrorFn =
        std::function<void(const QString& account, const QString& id, const QString& message)>;

    // Base URL, integrator key and time-out from the deployment settings:
    // [Webfleet] Url (default "https://csv.webfleet.com"), ApiKey and
    // TimeoutMs.
    TTWebfleetClient();

    QString BaseUrl;       // scheme and host, "https://" added when missing
    QString ApiKey;        // integrator key (8-4-4-4-12 hexadecimal digits)
    int TimeoutMs = 30000; // transfer time-out: no byte for this long ends the call
    TTWTraceFn OnTrace;    // module, message; secrets never reach it
    // WEBFLEET's critical error "10000": the client hooks its mail sender
    // here to warn the maker's support.
    TCriticalErrorFn OnCriticalError;

    // The request URL; every value is percent-encoded on its own, so "+",
    // "&", "=", "%", "#", ";" and spaces reach WEBFLEET unchanged.
    QUrl BuildUrl(const TTWLogin& login, const QString& action, const TParams& params) const;
    // GET and parse (TTWHttpCallUrl), blocking its caller in a local event
    // loop: for programs without a window. The client's interface thread
    // uses Send and Receive instead, driven by the reply's signal.
    TTTWResponse TTWCallWebfleet(const TTWLogin& login, const QString& action,
                                 const TParams& params) const;
    TTTWResponse TTWCallWebfleet(const TTWLogin& login, const TTWCall& call) const;

    // Starts the GET of `call` on `manager` (the caller's thread), its URL
    // traced without secrets; the transfer time-out ends a silent server.
    QNetworkReply* Send(QNetworkAccessManager& manager, const TTWLogin& login,
                        const TTWCall& call) const;
    // The answer of a finished reply: the HTTP status, the network error or
    // the parsed text, WEBFLEET's critical error reported.
    TTTWResponse Receive(QNetworkReply& reply, const TTWLogin& login, const TTWCall& call) const;
    // A typed list's failure, traced under the operation's name.
    template <class List> List Finish(const QString& operation, List list) const {
        if (!list.Succeeded())
            Trace(operation + QStringLiteral(" error: ") + list.FsErrorId + u',' +
                  list.FsErrorString);
        return list;
    }

    // The requests of the operations the client drives by their replies;
    // the typed operations below send the same.
    static TTWCall ShowDriverCall(const QString& filter, const QString& driverNo);
    static TTWCall ShowDriverGroupCall(const QString& driverGroupName);
    static TTWCall ShowDriverGroupDriversCall(const QString& driverNo,
                                              const QString& driverGroupName);
    static TTWCall ShowVehicleCall(const QString& filter, const QString& objectGroupName);
    static TTWCall UpdateDriverCall(const QString& oldDriverNo, const TTWDriverInput& driver);
    // Only the parts that are not empty are sent, so an empty description
    // never wipes the tagged values kept in it, and the driver's other
    // fields are never written back from a stale copy.
    static TTWCall UpdateDriverAddressCall(const QString& driverNo, const QString& description,
                                           const QString& country, const QString& zip,
                                           const QString& city, const QString& street);
    // No house number is sent; street and city lose their accents; provider
    // -1 and -3 are sent as 2.
    static TTWCall GeocodeAddressCall(const QString& street, const QString& zip,
                                      const QString& city, const QString& country, int provider);

    TTTWObjectLightList TTWShowObjectLight(const TTWLogin& login, const QString& filter,
                                           const QString& objectGroupName) const;
    TTTWObjectList TTWShowObject(const TTWLogin& login, const QString& filter,
                                 const QString& objectGroupName) const;
    TTTWDriverList TTWShowDriver(const TTWLogin& login, const QString& filter,
                                 const QString& driverNo) const;
    TTTWDriverGroupList TTWShowDriverGroup(const TTWLogin& login,
                                           const QString& driverGroupName) const;
    // Either filter may be empty (then sent empty).
    TTTWDriverGroupDriverList TTWShowDriverGroupDrivers(const TTWLogin& login,
                                                        const QString& driverNo,
                                                        const QString& driverGroupName) const;
    TTTWResponse TTWAttachDriverToGroup(const TTWLogin& login, const QString& driverNo,
                                        const QString& driverGroupName) const;
    TTTWVehicleList TTWShowVehicle(const TTWLogin& login, const QString& filter,
                                   const QString& objectGroupName) const;
    TTTWResponse TTWInsertDriver(const TTWLogin& login, const TTWDriverInput& driver) const;
    TTTWResponse TTWUpdateDriver(const TTWLogin& login, const QString& oldDriverNo,
                                 const TTWDriverInput& driver) const;
    TTTWResponse TTWUpdateDriverAddress(const TTWLogin& login, const QString& driverNo,
                                        const QString& description, const QString& country,
                                        const QString& zip, const QString& city,
                                        const QString& street) const;
    TTTWResponse TTWSendTextMessage(const TTWLogin& login, const QString& objectNo,
                                    const QString& text) const;
    TTTWGeocodedAddressList TTWGeocodeAddressExtern(const TTWLogin& login,
                                                    const QString& streetNumber,
                                                    const QString& street, const QString& zip,
                                                    const QString& city,
                                                    const QString& country) const;
    TTTWGeocodedAddressList TTWGeocodeAddress(const TTWLogin& login, const QString& street,
                                              const QString& zip, const QString& city,
                                              const QString& country, int provider) const;
    // `from` and `to` are only sent for rpUserDefined; a range code without
    // pattern sends no range at all.
    TTTWTracksList TTWShowTracks(const TTWLogin& login, const QString& objectNo, int rangeCode,
                                 const QDateTime& from = {}, const QDateTime& to = {}) const;

    void Trace(const QString& msg) const;
};

} // namespace tarv
