/*
 * Turns JSON values into compact text and lists where two objects differ. It walks nested objects
 * recursively and lets numbers differ within a tolerance. Each difference comes out as a dotted
 * key path followed by both values.
 */
#include "json_diff.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

QString JsonText(const QJsonValue& v) {
    // A document can only hold an object or an array, so the value is wrapped in a one-element
    // array and the brackets are cut off: [3] becomes 3.
    const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QStringList DifferencesOf(const QJsonObject& a, const QJsonObject& b, double tolerance,
                          const QString& path) {
    // Keys from both sides are merged. A key missing on one side compares an undefined value with
    // the other side and is reported.
    QStringList keys = a.keys();
    for (const QString& k : b.keys())
        if (!keys.contains(k))
            keys.append(k);
    QStringList out;
    for (const QString& k : keys) {
        const QJsonValue va = a.value(k);
        const QJsonValue vb = b.value(k);
        if (va.isObject() && vb.isObject()) {
            out += DifferencesOf(va.toObject(), vb.toObject(), tolerance, path + k + u'.');
            continue;
        }
        if (va.isDouble() && vb.isDouble() && std::abs(va.toDouble() - vb.toDouble()) <= tolerance)
            continue;
        if (va != vb)
            out.append(QStringLiteral("%1: %2 / %3").arg(path + k, JsonText(va), JsonText(vb)));
    }
    return out;
}
