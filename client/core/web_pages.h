#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Pages of the embedded browsers, built in memory (never written to disk).

// The WEBFLEET sign-in page: shows `launchingText` and posts a hidden form
// to `action` one second after loading. Every value is HTML-escaped.
QString BuildWebfleetLoginPage(const QString& action, const QString& launchingText,
                               const QList<QPair<QString, QString>>& fields);

// The addresses the login tab's news browser tries in turn: the page of the
// language, the same page once more, the default page, then a blank page.
// Empty without a news folder.
QStringList NewsPageChain(const QString& newsBaseUrl, const QString& languageCode);
