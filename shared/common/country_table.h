#pragma once

#include <QString>

#include <array>

namespace tarv {

// The fixed country table of the address features: turns the country of an
// address into an international dialling code for the social-data export.
// Columns: 0 upper-case French name, 1 French name, 2 country code (the short
// form such as "F", "D", "GB"), 3 ISO 3166-1 alpha-2, 4 ISO 3166-1 alpha-3,
// 5 international dialling code. Row 0 is empty in every column, so a failed
// lookup yields empty texts rather than a missing row.
inline constexpr int kCountryRows = 61;
inline constexpr int kCountryColumns = 6;

using TCountryRow = std::array<QString, kCountryColumns>;

// Row `index` (0..kCountryRows-1); any other index gives row 0.
const TCountryRow& CountryRow(int index);

// First row whose text in `column` equals `text` exactly (letter case
// counts), searched from row 0; row 0 when none matches or when `column` is
// not 0..kCountryColumns-1. An empty text therefore matches row 0.
TCountryRow FindCountryRow(const QString& text, int column);

// Dialling code of the first row whose country code (column 2) is `code`;
// empty when the code is not in the table.
QString CountryDialCode(const QString& code);

} // namespace tarv
