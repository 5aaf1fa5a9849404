/*
 * Builds browser content as strings: a self-submitting WEBFLEET sign-in page and the ordered list
 * of news addresses to try.
 */
#include "core/web_pages.h"

QString BuildWebfleetLoginPage(const QString& action, const QString& launchingText,
                               const QList<QPair<QString, QString>>& fields) {
    QString inputs;
    // Each field becomes a hidden input; names and values are escaped so quotes or angle brackets
    // can't break the markup.
    for (const auto& [name, value] : fields)
        inputs += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
                      .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    // The three arguments are substituted in a single pass, so a "%2" inside the launching text
    // stays literal and is not replaced by the action.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                          "<script>window.onload = function () {\n"
                          "  setTimeout(function () { document.forms[0].submit(); }, 1000);\n"
                          "};</script></head>\n"
                          "<body style=\"font-family: sans-serif; color: #1f3b57\">\n"
                          "<p>%1</p>\n"
                          "<form method=\"post\" action=\"%2\" style=\"display:none\">\n%3"
                          "</form></body></html>\n")
        .arg(launchingText.toHtmlEscaped(), action.toHtmlEscaped(), inputs);
}

QStringList NewsPageChain(const QString& newsBaseUrl, const QString& languageCode) {
    if (newsBaseUrl.isEmpty())
        return {};
    // The language code is lowercased: "FR" gives "<base>/tv_pub_fr.htm".
    const QString page = newsBaseUrl + QStringLiteral("/tv_pub_%1.htm").arg(languageCode.toLower());
    return {page, page, newsBaseUrl + QStringLiteral("/tv_pub_default.htm"),
            QStringLiteral("about:blank")};
}
