/*
 * Converts each record to and from a QJsonObject, driven by the same field lists as the wire
 * converters; the keys are the field names without the F prefix. J turns a field into a JSON
 * value, S reads a field back only when its key is present, and nested records become nested
 * objects.
 */
#include "u_rms_json.h"

namespace tarv {

namespace {
QJsonValue J(int v) {
    return v;
}
QJsonValue J(double v) {
    return v;
}
QJsonValue J(bool v) {
    return v;
}
QJsonValue J(const QString& v) {
    return v;
}
QJsonValue J(const QDateTime& v) {
    // An invalid date becomes an empty string, which S reads back as an invalid date.
    return v.isValid() ? v.toUTC().toString(Qt::ISODate) : QString();
}
QJsonValue J(TRMSAlertType v) {
    return AlertTypeName(v);
}

// Absent keys leave the record's own value.
void S(const QJsonValue& j, int& v) {
    // A key that is present with another type gives Qt's default for that conversion, such as 0 or
    // false.
    if (!j.isUndefined())
        v = j.toInt();
}
void S(const QJsonValue& j, double& v) {
    if (!j.isUndefined())
        v = j.toDouble();
}
void S(const QJsonValue& j, bool& v) {
    if (!j.isUndefined())
        v = j.toBool();
}
void S(const QJsonValue& j, QString& v) {
    if (!j.isUndefined())
        v = j.toString();
}
void S(const QJsonValue& j, QDateTime& v) {
    if (!j.isUndefined())
        v = QDateTime::fromString(j.toString(), Qt::ISODate);
}
void S(const QJsonValue& j, TRMSAlertType& v) {
    // Unlike the wire reader, this one neither reports an unknown name nor tries it as a number.
    if (!j.isUndefined())
        v = AlertTypeFromName(j.toString());
}
} // namespace

#define TARV_JSON_OUT_FIELD(t, n, d) o.insert(QStringLiteral(#n), J(v.F##n));
#define TARV_JSON_OUT_NESTED(p, T, n) o.insert(QStringLiteral(#n), ToJson(v.F##n));
#define TARV_JSON_IN_FIELD(t, n, d) S(o.value(QStringLiteral(#n)), v.F##n);
// A nested value that is not an object reads as an empty object, so the nested record keeps all
// its fields.
#define TARV_JSON_IN_NESTED(p, T, n)                                                               \
    if (o.contains(QStringLiteral(#n)))                                                            \
        FromJson(o.value(QStringLiteral(#n)).toObject(), v.F##n);
// FromJson fills the caller's record in place, so the record's own values survive any absent keys.
#define TARV_JSON_RECORD(p, T)                                                                     \
    QJsonObject ToJson(const T& v) {                                                               \
        QJsonObject o;                                                                             \
        TARV_RECORD_##T(TARV_JSON_OUT_FIELD, TARV_JSON_OUT_NESTED) return o;                       \
    }                                                                                              \
    void FromJson(const QJsonObject& o, T& v) {                                                    \
        TARV_RECORD_##T(TARV_JSON_IN_FIELD, TARV_JSON_IN_NESTED)                                   \
    }
TARV_ALL_RECORDS(TARV_JSON_RECORD)

} // namespace tarv
