/*
 * Reads three narrow SQL-like texts for the simulator: a WHERE clause over operations becomes
 * criteria, an address is located among the demo places, and a maintenance UPDATE becomes column
 * writes in the store. Each text must match one fixed case-insensitive pattern as a whole, or it
 * is refused.
 */
#include "sim_attachments.h"

#include "sim_places.h"

#include <QRegularExpression>

#include <map>

namespace zsim {

// Bounds are integers only, and the ORDER BY clause is matched but not kept. Example: "(OPEUNITID
// IN (101, 102)) AND (OPEBEGIN BETWEEN 45000 AND 45001)" gives units 101 and 102, from 45000, to
// 45001.
TOperationCriteria ParseOperationCriteria(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral(
            R"(^\s*\(OPEUNITID IN \(([-\d,\s]*)\)\)\s+AND\s+\(OPEBEGIN BETWEEN\s+(-?\d+)\s+AND\s+(-?\d+)\)\s*(ORDER BY OPEBEGIN( DESC| ASC)?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    TOperationCriteria c;
    const auto m = re.match(text);
    if (!m.hasMatch())
        return c;
    // Non-integer pieces such as a lone "-" are dropped, and an empty list still gives valid
    // criteria with no units.
    for (const QString& part : m.captured(1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            c.unitIds.push_back(id);
    }
    c.from = m.captured(2).toDouble();
    c.to = m.captured(3).toDouble(); // BETWEEN includes both bounds
    c.valid = true;
    return c;
}

TRMSAddressData GeocodeDemoAddress(const QString& address, const QString& zip, const QString& city,
                                   const QString& country) {
    TRMSAddressData a;
    a.FsAddress1 = address.isEmpty() ? QStringLiteral(" ") : address;
    a.FsZipCode = zip.isEmpty() ? QStringLiteral(" ") : zip;
    a.FsLocality = city.isEmpty() ? QStringLiteral(" ") : city;
    a.FsCountry = country.isEmpty() ? QStringLiteral("F") : country;
    // The lookup uses the caller's raw city and zip. A match replaces them with the place's own,
    // and sets quality 3 without a street or 5 with one.
    if (const TPlace* p = FindPlace(city, zip)) {
        a.FdLati = p->lat;
        a.FdLongi = p->lon;
        a.FsStatus = QStringLiteral("G");
        a.FiQualityGeo = address.trimmed().isEmpty() ? 3 : 5;
        a.FsZipCode = p->zip;
        a.FsLocality = p->city;
    }
    return a;
}

bool ExecuteMaintenanceUpdate(SimStore& store, int accountId, const QString& statement) {
    static const std::map<QString, QString> kColumns = {
        {QStringLiteral("UNITCTKMNEXT"), QStringLiteral("dCTLastDate")},
        {QStringLiteral("UNITCTKMPERIOD"), QStringLiteral("iCTPeriod")},
        {QStringLiteral("UNITREVKMNEXT"), QStringLiteral("dREVLastDate")},
        {QStringLiteral("UNITREVKMPERIOD"), QStringLiteral("iREVPeriod")},
        {QStringLiteral("UNITLLDDTBEGIN"), QStringLiteral("dLLDBegin")},
        {QStringLiteral("UNITLLDDTEND"), QStringLiteral("dLLDEnd")},
        {QStringLiteral("UNITLLDKMINIT"), QStringLiteral("dLLDKMInit")},
        {QStringLiteral("UNITLLDKMCONTRAT"), QStringLiteral("dLLDKMMax")},
    };
    static const QRegularExpression whole(
        QStringLiteral(
            R"(^\s*UPDATE\s+TBUNITEX\s+SET\s+(.+?)\s+WHERE\s+UNITID\s*=\s*(-?\d+)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(
        QStringLiteral(R"(^\s*([A-Za-z]+)\s*=\s*(-?\d+)\s*$)"));
    const auto m = whole.match(statement);
    if (!m.hasMatch())
        return false;
    std::vector<std::pair<QString, double>> values;
    // Every assignment is checked before any write, so one unknown column or non-integer value
    // refuses the whole statement.
    for (const QString& part : m.captured(1).split(u',')) {
        const auto a = assignment.match(part);
        if (!a.hasMatch())
            return false;
        const auto col = kColumns.find(a.captured(1).toUpper());
        if (col == kColumns.end())
            return false;
        values.emplace_back(col->second, a.captured(2).toDouble());
    }
    const int unitId = m.captured(2).toInt();
    bool owned = false;
    // The unit must appear among the account's maintenance rows.
    for (const auto& e : store.Entretiens(accountId))
        owned = owned || e.FiUnitId == unitId;
    if (!owned)
        return false;
    // Writes follow the statement's order and stop at the first failure.
    for (const auto& [element, value] : values)
        if (!store.UpdateEntretienColumn(unitId, element, value))
            return false;
    return true;
}

} // namespace zsim
