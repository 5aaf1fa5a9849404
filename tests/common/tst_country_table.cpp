// The fixed country table and its two lookups.

#include "country_table.h"

#include <QtTest>

using tarv::CountryDialCode;
using tarv::CountryRow;
using tarv::FindCountryRow;
using tarv::TCountryRow;

namespace {

// Checks the fixed country table through CountryDialCode, FindCountryRow and CountryRow, comparing
// whole rows as string lists built by this helper, which copies a row's cells in column order. A
// lookup that matches nothing, a bad column and an index outside the table all yield kEmptyRow,
// which is also what row 0 holds.
QStringList texts(const TCountryRow& row) {
    return QStringList(row.begin(), row.end());
}

// kCountryColumns empty strings.
const QStringList kEmptyRow(tarv::kCountryColumns, QString());

} // namespace

class TstCountryTable : public QObject {
    Q_OBJECT

private slots:
    void dialCode_data();
    void dialCode();
    void findRow_data();
    void findRow();
    void table();
};

// Codes match only in exact case. Lower case, empty and unknown codes give an empty dial code. The
// "as listed" rows pin the table's entries as they stand.
void TstCountryTable::dialCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("dial");

    QTest::newRow("France") << "F"
                            << "33";
    // CZ sits on two rows, and its lookup still yields one dial code.
    QTest::newRow("Czech code on two rows") << "CZ"
                                            << "420";
    // "FR" is the Faroe Islands' country code, not France's.
    QTest::newRow("Faroe Islands") << "FR"
                                   << "298";
    QTest::newRow("Monaco as listed") << "MC"
                                      << "331";
    QTest::newRow("Liechtenstein as listed") << "FL"
                                             << "411";
    QTest::newRow("Slovakia as listed") << "SR"
                                        << "422";
    QTest::newRow("lower case") << "f"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unknown") << "XX"
                             << "";
}

void TstCountryTable::dialCode() {
    QFETCH(QString, code);
    QFETCH(QString, dial);
    QCOMPARE(CountryDialCode(code), dial);
}

void TstCountryTable::findRow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("expected");

    // Columns in order: upper-case name, display name, code used by CountryDialCode, ISO 2, ISO 3,
    // dial code. The lookup columns below are indexes into this order.
    const QStringList france{"FRANCE", "France", "F", "FR", "FRA", "33"};
    QTest::newRow("ISO 2") << "FR" << 3 << france;
    QTest::newRow("ISO 3") << "FRA" << 4 << france;
    // Names match only with their exact accents and case. "Algerie" and "france" below find
    // nothing.
    QTest::newRow("name with accents")
        << QStringLiteral("Iles Féroé") << 1
        << QStringList{"ILES FEROE", QStringLiteral("Iles Féroé"), "FR", "FO", "FRO", "298"};
    // Two rows share "CZE": the first one in table order wins.
    QTest::newRow("first of two rows")
        << "CZE" << 4
        << QStringList{
               "BOHEME MORAVIE", QStringLiteral("Bohème Moravie"), "CZ", "CZ", "CZE", "420"};
    QTest::newRow("accent missing") << "Algerie" << 1 << kEmptyRow;
    QTest::newRow("case mismatch") << "france" << 1 << kEmptyRow;
    // Columns outside 0 to 5 find nothing, rather than reading out of range.
    QTest::newRow("column -1") << "FR" << -1 << kEmptyRow;
    QTest::newRow("column 6") << "FR" << 6 << kEmptyRow;
    QTest::newRow("empty text") << "" << 0 << kEmptyRow;
}

void TstCountryTable::findRow() {
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QStringList, expected);
    QCOMPARE(texts(FindCountryRow(text, column)), expected);
}

void TstCountryTable::table() {
    // 61 rows. Row 0 is empty, and every cell of rows 1 to 60 is filled.
    QCOMPARE(tarv::kCountryRows, 61);
    QCOMPARE(texts(CountryRow(0)), kEmptyRow);
    for (int r = 1; r < tarv::kCountryRows; ++r)
        for (int c = 0; c < tarv::kCountryColumns; ++c)
            QVERIFY2(!CountryRow(r)[c].isEmpty(),
                     qPrintable(QString("row %1 column %2").arg(r).arg(c)));
    // Row 60 is the table's last row.
    QCOMPARE(CountryRow(60)[1], QStringLiteral("Yougoslavie"));
    // Outside the table, the empty row.
    QCOMPARE(texts(CountryRow(-1)), kEmptyRow);
    QCOMPARE(texts(CountryRow(tarv::kCountryRows)), kEmptyRow);
}

// No application object is created, since nothing here needs one.
QTEST_APPLESS_MAIN(TstCountryTable)
#include "tst_country_table.moc"
