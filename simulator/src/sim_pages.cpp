/*
 * Serves HTML pages and a posted sign-in form on gSOAP connections. WebPage maps a request path to
 * a fixed page built by Page, or to nullopt so the caller can handle the path some other way, and
 * SendHtml writes such a page as the HTTP response. InstallFormHandler puts ParseHeader in front
 * of the context's header parser and keeps the previous parser in a file-wide pointer. ParseHeader
 * sends form-encoded posts to HandleForm through gSOAP's form hook. InstallFormHandler must run
 * before the request headers are parsed, or forms reach the default parser.
 */
#include "sim_pages.h"

#include "soapH.h"

#include <QUrlQuery>

namespace zsim {

namespace {

// The title is escaped and fills both the title element and the heading. The body goes in as it
// is, so callers must escape any data they put into it.
QByteArray Page(const QString& title, const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;color:#1f3b57;margin:24px}"
                          "h1{font-size:20px}li{margin:6px 0}</style></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

// Holds the parser that was in place when InstallFormHandler first hooked a context. ParseHeader
// forwards every header it does not handle to this parser, so it must be set before ParseHeader
// runs.
int (*g_defaultParseHeader)(struct soap*, const char*, const char*) = nullptr;

// The platform's sign-in form: answers a page naming the account and user
// it received (the password is never echoed).
int HandleForm(struct soap* soap) {
    size_t length = 0;
    // A missing body is read as an empty form, which then fails the completeness check below.
    const char* form = soap_http_get_body(soap, &length);
    // Form encoding writes spaces as "+".
    const QUrlQuery query(QString::fromUtf8(form ? form : "", form ? qsizetype(length) : 0)
                              .replace(u'+', QStringLiteral("%20")));
    // Values are decoded and then HTML-escaped, because Page puts the body into the page without
    // escaping it.
    const auto field = [&](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toHtmlEscaped();
    };
    // The password is only tested for being non-empty. It is never decoded into the page.
    const bool complete = !field("account").isEmpty() && !field("username").isEmpty() &&
                          !query.queryItemValue(QStringLiteral("password")).isEmpty();
    const QByteArray html =
        complete ? Page(QStringLiteral("WEBFLEET (simulateur)"),
                        QStringLiteral("<p>Connecté au compte <b>%1</b> en tant que <b>%2</b>.</p>"
                                       "<p>Langue : %3</p>")
                            .arg(field("account"), field("username"), field("locale")))
                 : Page(QStringLiteral("WEBFLEET (simulateur)"),
                        QStringLiteral("<p>Identifiants incomplets.</p>"));
    return SendHtml(soap, html);
}

// soap_tag_cmp returns zero on a match, and its "*" pattern also accepts the form type with
// parameters such as "; charset=utf-8". Returning SOAP_FORM stops the header parse, and gSOAP then
// calls fform to answer the request.
int ParseHeader(struct soap* soap, const char* key, const char* val) {
    if (!soap_tag_cmp(key, "Content-Type") &&
        (!soap_tag_cmp(val, "application/x-www-form-urlencoded") ||
         !soap_tag_cmp(val, "application/x-www-form-urlencoded;*"))) {
        soap->fform = HandleForm;
        return soap->error = SOAP_FORM;
    }
    return g_defaultParseHeader(soap, key, val);
}

} // namespace

int SendHtml(struct soap* soap, const QByteArray& html) {
    // This must be set before soap_response, which writes the HTTP header with this content type.
    soap->http_content = "text/html; charset=utf-8";
    // If the header, the body or the end of the send fails, the socket is closed and its error
    // code is returned.
    if (soap_response(soap, SOAP_HTML) ||
        soap_send_raw(soap, html.constData(), size_t(html.size())) || soap_end_send(soap))
        return soap_closesock(soap);
    return SOAP_OK;
}

std::optional<QByteArray> WebPage(const QString& route) {
    if (route.startsWith(QLatin1String("/news/tv_pub_"))) {
        // Only this exact path gets English. Any other path under this prefix gets the French
        // page.
        const bool english = route == QLatin1String("/news/tv_pub_en.htm");
        return english ? Page(QStringLiteral("What's new"),
                              QStringLiteral("<ul><li>Drivers' working-time dashboard with "
                                             "its indicators.</li><li>Alerts and lone-worker "
                                             "alarms in real time.</li></ul>"))
                       : Page(QStringLiteral("Nouveautés"),
                              QStringLiteral("<ul><li>Tableau de bord des temps de travail des "
                                             "conducteurs avec ses indicateurs.</li>"
                                             "<li>Alertes et alarmes travailleur isolé en temps "
                                             "réel.</li><li>Suivi des positions de la flotte "
                                             "toutes les six minutes.</li></ul>"));
    }
    if (route == QLatin1String("/docs/nouveautes.html"))
        return Page(QStringLiteral("Notes de version"),
                    QStringLiteral("<p>Version de démonstration servie par le simulateur.</p>"));
    if (route == QLatin1String("/docs/aide.html"))
        return Page(QStringLiteral("Guide de l'utilisateur"),
                    QStringLiteral("<p>Connectez-vous avec le compte de démonstration, puis "
                                   "choisissez un onglet.</p>"));
    if (route == QLatin1String("/webfleet/"))
        return Page(QStringLiteral("WEBFLEET (simulateur)"), QStringLiteral("<p>Accueil.</p>"));
    return std::nullopt;
}

void InstallFormHandler(struct soap* soap) {
    // Without this check, a second call on the same context would save ParseHeader as its own
    // default, and it would then call itself forever.
    if (soap->fparsehdr != ParseHeader) {
        g_defaultParseHeader = soap->fparsehdr;
        soap->fparsehdr = ParseHeader;
    }
}

} // namespace zsim
