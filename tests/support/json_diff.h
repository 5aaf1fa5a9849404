#pragma once

// Comparing records through their JSON form, for suites that check what
// travelled against what the backend answered.

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// A JSON value as compact text.
QString JsonText(const QJsonValue& v);

// The elements in which two JSON objects differ, nested objects included,
// as "path: a / b"; numbers may differ by `tolerance`.
QStringList DifferencesOf(const QJsonObject& a, const QJsonObject& b, double tolerance,
                          const QString& path = QString());
