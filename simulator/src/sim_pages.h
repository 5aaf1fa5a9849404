#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct soap;

namespace zsim {

// Stand-ins for the maker's web pages (news, release notes, user guide) and
// for the telematics platform's web application, so that the client's
// embedded browsers show something real in a demo.
std::optional<QByteArray> WebPage(const QString& route);

// Answers an HTML page on the connection.
int SendHtml(struct soap* soap, const QByteArray& html);

// Installs the handler of posted HTML forms (the web application's sign-in)
// on a connection before it is served.
void InstallFormHandler(struct soap* soap);

} // namespace zsim
