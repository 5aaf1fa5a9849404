/*
 * Builds WEBFLEET request URLs from a login, an action and its parameters, sends them as HTTP GETs
 * and turns each reply into a TTTWResponse. Send starts a request and Receive reads the finished
 * reply, in that order. The blocking TTWCallWebfleet runs both around a local event loop, and each
 * typed operation hands the result to a parser reader and then to Finish, which traces any
 * failure. Every call reads the client's BaseUrl, ApiKey, TimeoutMs, OnTrace and OnCriticalError,
 * which the constructor fills from the deployment settings. Free helpers format track ranges,
 * times, message text and accents, mask secrets in traced text, compose the critical-error mail
 * and limit that mail to one per account and interval.
 */
#include "u_rms_tomtomwork.h"

#include "deployment_settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <memory>

namespace tarv {

namespace {

// Module name passed with every trace message through OnTrace.
const QString kModule = QStringLiteral("u_rms_tomtomwork");
const QString kMask = QStringLiteral("*****");

// Skipping an empty value means no "key=" pair is added at all, so an empty field never goes out
// as an empty parameter.
void AddIfSet(TTWebfleetClient::TParams& params, const QString& key, const QString& value) {
    if (!value.isEmpty())
        params.append({key, value});
}

// Insert and update send the same driver fields, in this order.
void AddDriverFields(TTWebfleetClient::TParams& p, const TTWDriverInput& d) {
    AddIfSet(p, QStringLiteral("driverno"), d.driverNo);
    AddIfSet(p, QStringLiteral("name"), d.name);
    AddIfSet(p, QStringLiteral("name2"), d.name2);
    AddIfSet(p, QStringLiteral("name3"), d.name3);
    AddIfSet(p, QStringLiteral("code"), d.code);
    AddIfSet(p, QStringLiteral("company"), d.company);
    AddIfSet(p, QStringLiteral("description"), d.description);
    AddIfSet(p, QStringLiteral("country"), d.country);
    AddIfSet(p, QStringLiteral("zip"), d.zip);
    AddIfSet(p, QStringLiteral("city"), d.city);
    AddIfSet(p, QStringLiteral("street"), d.street);
    AddIfSet(p, QStringLiteral("telmobile"), d.telMobile);
    AddIfSet(p, QStringLiteral("telprivate"), d.telPrivate);
    AddIfSet(p, QStringLiteral("pin"), d.pin);
    AddIfSet(p, QStringLiteral("email"), d.email);
    // The card country only goes out when a card number is set, and "FR" is used when it is empty.
    // For example, card id "X1" with no country sends dt_cardid=X1 and dt_cardcountry=FR, while an
    // empty card id sends neither, even if a country is given.
    if (!d.dtCardId.isEmpty()) {
        p.append({QStringLiteral("dt_cardid"), d.dtCardId});
        p.append({QStringLiteral("dt_cardcountry"),
                  d.dtCardCountry.isEmpty() ? QStringLiteral("FR") : d.dtCardCountry});
    }
    AddIfSet(p, QStringLiteral("rll_buttonid"), d.rllButtonId);
}

// Returns French text for the network errors listed below. Any other error gives an empty string,
// so Receive falls back to Qt's own error text with the secrets masked.
QString NetworkErrorText(QNetworkReply::NetworkError error, int timeoutMs) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connexion refusée par le serveur WEBFLEET");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Serveur WEBFLEET introuvable (vérifiez la connexion Internet)");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // what the transfer time-out ends with
        // Milliseconds are shown as seconds with up to three significant digits: 30000 gives "30",
        // 1500 gives "1.5" and 100 gives "0.1".
        return QStringLiteral("Le serveur WEBFLEET n'a pas répondu dans le délai de %1 s")
            .arg(timeoutMs / 1000.0, 0, 'g', 3);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Le serveur WEBFLEET a fermé la connexion avant la fin de la "
                              "réponse");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Échec de la connexion sécurisée au serveur WEBFLEET");
    default:
        return {};
    }
}

} // namespace

// Each block counts back from its "0" pattern. Code 3 gives "d-2", 10 gives "w-2", 13 gives "m-1"
// and 19 gives "wf-3". Code 20 or any negative code falls through to an empty string.
QString TTWRangePattern(int code) {
    if (code == 0)
        return QStringLiteral("ud");
    if (code >= 1 && code <= 7)
        return code == 1 ? QStringLiteral("d0") : QStringLiteral("d-%1").arg(code - 1);
    if (code >= 8 && code <= 11)
        return code == 8 ? QStringLiteral("w0") : QStringLiteral("w-%1").arg(code - 8);
    if (code >= 12 && code <= 15)
        return code == 12 ? QStringLiteral("m0") : QStringLiteral("m-%1").arg(code - 12);
    if (code >= 16 && code <= 19)
        return code == 16 ? QStringLiteral("wf0") : QStringLiteral("wf-%1").arg(code - 16);
    return {};
}

QString TTWRangeTime(const QDateTime& time) {
    // Converting to UTC first makes 14:00 local time at UTC+2 come out as "...T12:00:00Z". Qt
    // returns an empty string for an invalid QDateTime.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString TTWRemoveAccents(const QString& text) {
    // lower and lowerPlain are parallel: the index of a character in one picks its replacement in
    // the other. Both hold 27 characters, and any edit must keep their lengths and order matched.
    static const QString lower = QStringLiteral("àáâãäåòóôõöøèéêëìíîïùúûüÿñç");
    static const QString lowerPlain = QStringLiteral("aaaaaaooooooeeeeiiiiuuuuync");
    // Each capital group maps to a single plain letter, so "Évreux" becomes "Evreux". Characters
    // in neither table are left unchanged.
    static const struct {
        QString from;
        QChar to;
    } upper[] = {
        {QStringLiteral("ÀÁÂÃÄÅ"), u'A'}, {QStringLiteral("ÒÓÔÕÖØ"), u'O'},
        {QStringLiteral("ÈÉÊË"), u'E'},   {QStringLiteral("ÌÍÎÏ"), u'I'},
        {QStringLiteral("ÙÚÛÜ"), u'U'},   {QStringLiteral("Ñ"), u'N'},
        {QStringLiteral("Ç"), u'C'},
    };
    QString out = text;
    // Each character is replaced in place by exactly one other, so the result is always as long as
    // the input.
    for (QChar& c : out) {
        const qsizetype i = lower.indexOf(c);
        if (i >= 0) {
            c = lowerPlain.at(i);
            continue;
        }
        for (const auto& u : upper) {
            if (u.from.contains(c)) {
                c = u.to;
                break;
            }
        }
    }
    return out;
}

QString TTWMessageText(const QString& text) {
    // Alternatives are tried left to right, so "\r\n" matches as one break before "\r" or "\n"
    // could. For example, "a\r\nb<BR/>c" becomes "a\r\nb\r\nc" rather than getting a doubled
    // break.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r|<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The copy is needed because replace modifies its string and text is const.
    return QString(text).replace(lineBreak, QStringLiteral("\r\n"));
}

QString TTWScrubSecrets(const QString& text, const QString& password, const QString& apiKey) {
    QString out = text;
    // The secret itself, raw and encoded. One to three characters would mask
    // unrelated words; the parameter rule below still hides them in a URL.
    for (const QString& secret : {password, apiKey}) {
        // Example: with the three-character password "abc", a word like "abcde" is left alone in
        // free text, but "password=abc" is still masked by the parameter rule.
        if (secret.size() < 4)
            continue;
        // The percent-encoded form is masked as well, because a URL traced with FullyEncoded holds
        // the secret encoded. For example, "a+b&c" appears there as "a%2Bb%26c".
        out.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), kMask);
        out.replace(secret, kMask);
    }
    // Whatever is left after "password=" or "apikey=" up to the next
    // parameter or blank.
    static const QRegularExpression param(QStringLiteral("\\b(password|apikey)=[^&\\s]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    // "\\1" keeps the key as it was written, so "PASSWORD=x&y=1" becomes "PASSWORD=*****&y=1". The
    // leading \b stops the rule from matching inside a longer word such as "xpassword=".
    out.replace(param, QStringLiteral("\\1=") + kMask);
    return out;
}

// textBody carries the id and message unchanged. htmlBody escapes them, so a message "<b>" arrives
// as "&lt;b&gt;", and the two parts are joined by <BR>.
TTWCriticalErrorNotice TTWCriticalErrorMail(const QString& programName, const QString& id,
                                            const QString& message) {
    TTWCriticalErrorNotice n;
    n.subject = QStringLiteral("[Erreur critique] ") + programName;
    n.textBody = QStringLiteral("ErrorCode=") + id + QStringLiteral(", Detail=") + message;
    // WEBFLEET's text goes into markup: escaped, it stays text.
    n.htmlBody = QStringLiteral("ErrorCode=") + id.toHtmlEscaped() +
                 QStringLiteral("<BR> Detail=") + message.toHtmlEscaped();
    return n;
}

// The first call for an account is always admitted. A rejected call does not update the stored
// time, so the interval counts from the last admitted notice: admitted at 0, refused at 1800000,
// admitted again at 3600000 because the difference is no longer below kIntervalMs. Account names
// are compared exactly, so "ACME" and "acme" count separately.
bool TTWCriticalNoticeGate::Admit(const QString& account, qint64 nowMs) {
    const auto it = m_last.constFind(account);
    if (it != m_last.cend() && nowMs - *it < kIntervalMs)
        return false;
    m_last.insert(account, nowMs);
    return true;
}

// TimeoutMs keeps its default unless the setting parses as an integer of at least 100. A value
// such as "abc" or "50" is ignored.
TTWebfleetClient::TTWebfleetClient() {
    const DeploymentSettings& settings = DeploymentSettings::Get();
    BaseUrl = settings.value(QStringLiteral("Webfleet"), QStringLiteral("Url"),
                             QStringLiteral("https://csv.webfleet.com"));
    ApiKey = settings.value(QStringLiteral("Webfleet"), QStringLiteral("ApiKey"));
    bool ok = false;
    const int timeout =
        settings.value(QStringLiteral("Webfleet"), QStringLiteral("TimeoutMs")).toInt(&ok);
    if (ok && timeout >= 100)
        TimeoutMs = timeout;
}

// Without an OnTrace hook, tracing does nothing.
void TTWebfleetClient::Trace(const QString& msg) const {
    if (OnTrace)
        OnTrace(kModule, msg);
}

QUrl TTWebfleetClient::BuildUrl(const TTWLogin& login, const QString& action,
                                const TParams& params) const {
    QString base = BaseUrl.trimmed();
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("https://"));
    while (base.endsWith(u'/'))
        base.chop(1);

    // Credentials, language and action come first, then the caller's parameters in their order,
    // then useISO8601 last. The query keeps this order. Keys are not deduplicated, so a caller
    // parameter named "account" goes out next to the login's.
    TParams all{
        {QStringLiteral("account"), login.account},
        {QStringLiteral("username"), login.username},
        {QStringLiteral("password"), login.password},
        {QStringLiteral("apikey"), ApiKey},
        {QStringLiteral("lang"), login.lang.isEmpty() ? QStringLiteral("fr") : login.lang},
        {QStringLiteral("action"), action},
    };
    all += params;
    all.append({QStringLiteral("useISO8601"), QStringLiteral("true")});

    // QUrlQuery leaves "+" and a few delimiters as they are; encoding each
    // value first makes every byte reach WEBFLEET as typed.
    QUrlQuery query;
    // Only values are pre-encoded and keys go in as written. QUrlQuery then leaves the "%XX"
    // sequences alone, so "a+b&c" goes out as "a%2Bb%26c".
    for (const auto& [key, value] : all)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QUrl url(base + QStringLiteral("/extern"));
    url.setQuery(query);
    return url;
}

QNetworkReply* TTWebfleetClient::Send(QNetworkAccessManager& manager, const TTWLogin& login,
                                      const TTWCall& call) const {
    const QUrl url = BuildUrl(login, call.action, call.params);
    // The traced URL passes through TTWScrubSecrets with the login password and the ApiKey, so
    // neither reaches OnTrace.
    Trace(QStringLiteral("TTWHttpCallUrl: ") +
          TTWScrubSecrets(url.toString(QUrl::FullyEncoded), login.password, ApiKey));
    QNetworkRequest request(url);
    // These headers and the two cache attributes make every call go to the network and keep its
    // answer out of any cache.
    request.setRawHeader("Accept-Charset", "utf-8");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // If no data arrives for TimeoutMs, Qt aborts the transfer. The reply then ends with
    // OperationCanceledError, which NetworkErrorText reports as a time-out.
    request.setTransferTimeout(TimeoutMs);
    return manager.get(request);
}

TTTWResponse TTWebfleetClient::Receive(QNetworkReply& reply, const TTWLogin& login,
                                       const TTWCall& call) const {
    QString error;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The HTTP status is checked before the network error, because a reply with a non-200 status
    // also carries a network error. For example, 503 with reason "Service Unavailable" gives
    // "...statut HTTP 503 (Service Unavailable)". With no status at all, as when the host is not
    // found, only the network branch applies.
    if (status.isValid() && status.toInt() != 200) {
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        error = QStringLiteral("Le serveur WEBFLEET a répondu par le statut HTTP %1%2")
                    .arg(status.toInt())
                    .arg(reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')');
    } else if (reply.error() != QNetworkReply::NoError) {
        error = NetworkErrorText(reply.error(), TimeoutMs);
        if (error.isEmpty()) {
            // Qt's own text names the URL: mask the secrets in every form.
            error = QStringLiteral("Erreur réseau en appelant WEBFLEET : ") +
                    TTWScrubSecrets(reply.errorString(), login.password, ApiKey);
        }
    }
    // A transport failure never reaches the parser. The response holds only kTTWLocalError and the
    // French text.
    if (!error.isEmpty()) {
        TTTWResponse r;
        r.FsErrorId = kTTWLocalError;
        r.FsErrorString = error;
        Trace(QStringLiteral("TTWHttpCallUrl/HTTP call error: ") + call.action +
              QStringLiteral(": ") + error);
        return r;
    }

    // Only a transport-level success is parsed here. OnCriticalError is called on every critical
    // answer; limiting how often a notice goes out, as TTWCriticalNoticeGate does, is left to the
    // hook.
    TTTWResponse r = TTWParseResponse(reply.readAll());
    if (r.FsErrorId == kTTWCriticalError) {
        Trace(QStringLiteral("TTWHttpCallUrl/critical error: ") + r.FsErrorString);
        if (OnCriticalError)
            OnCriticalError(login.account, r.FsErrorId, r.FsErrorString);
    } else if (r.FsErrorId == kTTWLocalError) {
        Trace(QStringLiteral("TTWHttpCallUrl/Format response error: ") + r.FsErrorString);
    }
    return r;
}

TTTWResponse TTWebfleetClient::TTWCallWebfleet(const TTWLogin& login, const TTWCall& call) const {
    // A new manager per call means nothing is kept between calls. reply is declared after manager,
    // so the unique_ptr deletes the reply before the manager is destroyed.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(Send(manager, login, call));
    // A reply that is already finished skips the loop, because its finished signal would not come
    // again and the loop would never quit.
    if (!reply->isFinished()) {
        // The blocking form is for the agent and tools without a window;
        // the client drives its calls by their replies (Send/Receive).
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // User input is held back while waiting, but network and timer events still run, so the
        // reply and its transfer time-out can complete.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return Receive(*reply, login, call);
}

TTTWResponse TTWebfleetClient::TTWCallWebfleet(const TTWLogin& login, const QString& action,
                                               const TParams& params) const {
    return TTWCallWebfleet(login, TTWCall{action, params});
}

// Both the filter and the driver number always go out, even when empty.
TTWCall TTWebfleetClient::ShowDriverCall(const QString& filter, const QString& driverNo) {
    return {QStringLiteral("showDriverReportExtern"),
            {{QStringLiteral("filterstring"), filter}, {QStringLiteral("driverno"), driverNo}}};
}

TTWCall TTWebfleetClient::ShowDriverGroupCall(const QString& driverGroupName) {
    return {QStringLiteral("showDriverGroups"),
            {{QStringLiteral("drivergroupname"), driverGroupName}}};
}

TTWCall TTWebfleetClient::ShowDriverGroupDriversCall(const QString& driverNo,
                                                     const QString& driverGroupName) {
    // Both filters always go out, empty when not used: WEBFLEET reads an
    // empty one as "any".
    return {QStringLiteral("showDriverGroupDrivers"),
            {{QStringLiteral("driverno"), driverNo},
             {QStringLiteral("drivergroupname"), driverGroupName}}};
}

// The filter and the object group always go out, even when empty.
TTWCall TTWebfleetClient::ShowVehicleCall(const QString& filter, const QString& objectGroupName) {
    return {QStringLiteral("showVehicleReportExtern"),
            {{QStringLiteral("filterstring"), filter},
             {QStringLiteral("objectgroupname"), objectGroupName}}};
}

TTWCall TTWebfleetClient::UpdateDriverCall(const QString& oldDriverNo,
                                           const TTWDriverInput& driver) {
    // driverno_old always goes first, even when empty, followed by only the non-empty driver
    // fields from AddDriverFields.
    TParams p{{QStringLiteral("driverno_old"), oldDriverNo}};
    AddDriverFields(p, driver);
    return {QStringLiteral("updateDriverExtern"), p};
}

// Sends the same request as TTWShowObject. Only the reader differs: here it is
// TTWReadObjectsLight.
TTTWObjectLightList TTWebfleetClient::TTWShowObjectLight(const TTWLogin& login,
                                                         const QString& filter,
                                                         const QString& objectGroupName) const {
    const TTTWResponse r = TTWCallWebfleet(login, QStringLiteral("showObjectReportExtern"),
                                           {{QStringLiteral("filterstring"), filter},
                                            {QStringLiteral("objectgroupname"), objectGroupName}});
    return Finish(QStringLiteral("TTWShowObjectLight"), TTWReadObjectsLight(r, OnTrace));
}

TTTWObjectList TTWebfleetClient::TTWShowObject(const TTWLogin& login, const QString& filter,
                                               const QString& objectGroupName) const {
    const TTTWResponse r = TTWCallWebfleet(login, QStringLiteral("showObjectReportExtern"),
                                           {{QStringLiteral("filterstring"), filter},
                                            {QStringLiteral("objectgroupname"), objectGroupName}});
    return Finish(QStringLiteral("TTWShowObject"), TTWReadObjects(r, OnTrace));
}

TTTWDriverList TTWebfleetClient::TTWShowDriver(const TTWLogin& login, const QString& filter,
                                               const QString& driverNo) const {
    const TTTWResponse r = TTWCallWebfleet(login, ShowDriverCall(filter, driverNo));
    return Finish(QStringLiteral("TTWShowDriver"), TTWReadDrivers(r, OnTrace));
}

TTTWDriverGroupList TTWebfleetClient::TTWShowDriverGroup(const TTWLogin& login,
                                                         const QString& driverGroupName) const {
    const TTTWResponse r = TTWCallWebfleet(login, ShowDriverGroupCall(driverGroupName));
    return Finish(QStringLiteral("TTWShowDriverGroup"), TTWReadDriverGroups(r, OnTrace));
}

TTTWDriverGroupDriverList
TTWebfleetClient::TTWShowDriverGroupDrivers(const TTWLogin& login, const QString& driverNo,
                                            const QString& driverGroupName) const {
    const TTTWResponse r =
        TTWCallWebfleet(login, ShowDriverGroupDriversCall(driverNo, driverGroupName));
    return Finish(QStringLiteral("TTWShowDriverGroupDrivers"),
                  TTWReadDriverGroupDrivers(r, OnTrace));
}

TTTWResponse TTWebfleetClient::TTWAttachDriverToGroup(const TTWLogin& login,
                                                      const QString& driverNo,
                                                      const QString& driverGroupName) const {
    const TTTWResponse r = TTWCallWebfleet(login, QStringLiteral("attachDriverToGroup"),
                                           {{QStringLiteral("driverno"), driverNo},
                                            {QStringLiteral("drivergroupname"), driverGroupName}});
    // A failed response is traced under the operation's name and returned unchanged.
    return Finish(QStringLiteral("TTWAttachDriverToGroup"), r);
}

TTTWVehicleList TTWebfleetClient::TTWShowVehicle(const TTWLogin& login, const QString& filter,
                                                 const QString& objectGroupName) const {
    const TTTWResponse r = TTWCallWebfleet(login, ShowVehicleCall(filter, objectGroupName));
    return Finish(QStringLiteral("TTWShowVehicle"), TTWReadVehicles(r, OnTrace));
}

TTTWResponse TTWebfleetClient::TTWInsertDriver(const TTWLogin& login,
                                               const TTWDriverInput& driver) const {
    TParams p;
    // Insert sends only the driver fields, without the driverno_old pair that the update adds.
    AddDriverFields(p, driver);
    return Finish(QStringLiteral("TTWInsertDriver"),
                  TTWCallWebfleet(login, QStringLiteral("insertDriverExtern"), p));
}

TTTWResponse TTWebfleetClient::TTWUpdateDriver(const TTWLogin& login, const QString& oldDriverNo,
                                               const TTWDriverInput& driver) const {
    return Finish(QStringLiteral("TTWUpdateDriver"),
                  TTWCallWebfleet(login, UpdateDriverCall(oldDriverNo, driver)));
}

TTWCall TTWebfleetClient::UpdateDriverAddressCall(const QString& driverNo,
                                                  const QString& description,
                                                  const QString& country, const QString& zip,
                                                  const QString& city, const QString& street) {
    // Uses the same action as UpdateDriverCall, but the driver is given as driverno and
    // driverno_old is never sent.
    TParams p{{QStringLiteral("driverno"), driverNo}};
    AddIfSet(p, QStringLiteral("description"), description);
    AddIfSet(p, QStringLiteral("country"), country);
    AddIfSet(p, QStringLiteral("zip"), zip);
    AddIfSet(p, QStringLiteral("city"), city);
    AddIfSet(p, QStringLiteral("street"), street);
    return {QStringLiteral("updateDriverExtern"), p};
}

TTTWResponse TTWebfleetClient::TTWUpdateDriverAddress(
    const TTWLogin& login, const QString& driverNo, const QString& description,
    const QString& country, const QString& zip, const QString& city, const QString& street) const {
    return Finish(QStringLiteral("TTWUpdateDriverAddress"),
                  TTWCallWebfleet(login, UpdateDriverAddressCall(driverNo, description, country,
                                                                 zip, city, street)));
}

TTTWResponse TTWebfleetClient::TTWSendTextMessage(const TTWLogin& login, const QString& objectNo,
                                                  const QString& text) const {
    const TTTWResponse r = TTWCallWebfleet(login, QStringLiteral("sendTextMessageExtern"),
                                           {{QStringLiteral("objectno"), objectNo},
                                            {QStringLiteral("messagetext"), TTWMessageText(text)}});
    return Finish(QStringLiteral("TTWSendTextMessage"), r);
}

TTTWGeocodedAddressList
TTWebfleetClient::TTWGeocodeAddressExtern(const TTWLogin& login, const QString& streetNumber,
                                          const QString& street, const QString& zip,
                                          const QString& city, const QString& country) const {
    // All five parts always go out, even when empty, and keep their accents, unlike
    // GeocodeAddressCall, which also sends no house number.
    const TTTWResponse r = TTWCallWebfleet(login, QStringLiteral("geocodeAddressExtern"),
                                           {{QStringLiteral("addrstreetnumber"), streetNumber},
                                            {QStringLiteral("addrstreet"), street},
                                            {QStringLiteral("addrzip"), zip},
                                            {QStringLiteral("addrcity"), city},
                                            {QStringLiteral("addrcountry"), country}});
    return Finish(QStringLiteral("TTWGeocodeAddressExtern"), TTWReadGeocodedAddresses(r, OnTrace));
}

TTWCall TTWebfleetClient::GeocodeAddressCall(const QString& street, const QString& zip,
                                             const QString& city, const QString& country,
                                             int provider) {
    // Only -1 and -3 are rewritten. Any other provider, for example 0, is sent as given, here "0".
    const int sentProvider = (provider == -1 || provider == -3) ? 2 : provider;
    return {QStringLiteral("geocodeAddress"),
            {{QStringLiteral("addrstreet"), TTWRemoveAccents(street)},
             {QStringLiteral("addrzip"), zip},
             {QStringLiteral("addrcity"), TTWRemoveAccents(city)},
             {QStringLiteral("addrcountry"), country},
             {QStringLiteral("provider"), QString::number(sentProvider)}}};
}

TTTWGeocodedAddressList TTWebfleetClient::TTWGeocodeAddress(const TTWLogin& login,
                                                            const QString& street,
                                                            const QString& zip, const QString& city,
                                                            const QString& country,
                                                            int provider) const {
    const TTTWResponse r =
        TTWCallWebfleet(login, GeocodeAddressCall(street, zip, city, country, provider));
    return Finish(QStringLiteral("TTWGeocodeAddress"), TTWReadGeocodedAddresses(r, OnTrace));
}

TTTWTracksList TTWebfleetClient::TTWShowTracks(const TTWLogin& login, const QString& objectNo,
                                               int rangeCode, const QDateTime& from,
                                               const QDateTime& to) const {
    // Example: code 0 sends range_pattern "ud" with both bounds, code 9 sends only "w-1", and code
    // 25 sends no range parameter at all.
    TParams p{{QStringLiteral("objectno"), objectNo}};
    const QString pattern = TTWRangePattern(rangeCode);
    if (rangeCode == rpUserDefined) {
        p.append({QStringLiteral("range_pattern"), pattern});
        // With the default arguments, from and to are invalid and the bounds go out empty.
        p.append({QStringLiteral("rangefrom_string"), TTWRangeTime(from)});
        p.append({QStringLiteral("rangeto_string"), TTWRangeTime(to)});
    } else if (!pattern.isEmpty()) {
        p.append({QStringLiteral("range_pattern"), pattern});
    }
    const TTTWResponse r = TTWCallWebfleet(login, QStringLiteral("showTracks"), p);
    return Finish(QStringLiteral("TTWShowTracks"), TTWReadTracks(r, OnTrace));
}

} // namespace tarv
