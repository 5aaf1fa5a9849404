/*
 * Holds the country table as UTF-16 literals and turns it into an array of QString rows on first
 * use. Lookups go by row index, by exact text in one column, or from country code to dialling
 * code. Each failed lookup falls back to row 0, whose texts are all empty, so callers always get a
 * row and read an empty string from it. CountryRow hands out references into the one table, while
 * FindCountryRow returns copies.
 */
#include "country_table.h"

namespace tarv {

namespace {

// The values the social-data export has always written, odd ones included:
// Monaco 331, Liechtenstein 411, Slovakia 422, San Marino 391 and Vatican 392
// are not today's dialling codes, and "CZ", "7" and "381" each appear on two
// rows (a lookup takes the first). They stay as they are so that the exported
// files do not change.
constexpr const char16_t* kCountryTexts[kCountryRows][kCountryColumns] = {
    {u"", u"", u"", u"", u"", u""},                                                // 0
    {u"ALBANIE", u"Albanie", u"AL", u"AL", u"ALB", u"355"},                        // 1
    {u"ALGERIE", u"Algérie", u"DZ", u"DZ", u"DZA", u"213"},                        // 2
    {u"ALLEMAGNE", u"Allemagne", u"D", u"DE", u"DEU", u"49"},                      // 3
    {u"ANDORRE", u"Andorre", u"AND", u"AD", u"AND", u"376"},                       // 4
    {u"ARMENIE", u"Arménie", u"ARM", u"AM", u"ARM", u"374"},                       // 5
    {u"AUTRICHE", u"Autriche", u"A", u"AT", u"AUT", u"43"},                        // 6
    {u"AZERBAIDJAN", u"Azerbaïdjan", u"ASE", u"AZ", u"AZE", u"994"},               // 7
    {u"BIELORUSSIE", u"Biélorussie", u"BER", u"BY", u"BLR", u"375"},               // 8
    {u"BELGIQUE", u"Belgique", u"B", u"BE", u"BEL", u"32"},                        // 9
    {u"BOSNIE HERZEGOVINE", u"Bosnie Herzégovine", u"BIH", u"BA", u"BIH", u"387"}, // 10
    {u"BULGARIE", u"Bulgarie", u"BG", u"BG", u"BGR", u"359"},                      // 11
    {u"CHYPRE", u"Chypre", u"KPR", u"CY", u"CYP", u"357"},                         // 12
    {u"CROATIE", u"Croatie", u"HR", u"HR", u"HRV", u"385"},                        // 13
    {u"DANEMARK", u"Danemark", u"DK", u"DK", u"DNK", u"45"},                       // 14
    {u"ESPAGNE", u"Espagne", u"E", u"ES", u"ESP", u"34"},                          // 15
    {u"ESTONIE", u"Estonie", u"EW", u"EE", u"EST", u"372"},                        // 16
    {u"FINLANDE", u"Finlande", u"SF", u"FI", u"FIN", u"358"},                      // 17
    {u"FRANCE", u"France", u"F", u"FR", u"FRA", u"33"},                            // 18
    {u"GEORGIE", u"Géorgie", u"GRU", u"GE", u"GEO", u"995"},                       // 19
    {u"GIBRALTAR", u"Gibraltar", u"GI", u"GI", u"GIB", u"350"},                    // 20
    {u"GRANDE BRETAGNE", u"Grande-Bretagne", u"GB", u"GB", u"GBR", u"44"},         // 21
    {u"GRECE", u"Grèce", u"GR", u"GR", u"GRC", u"30"},                             // 22
    {u"HONGRIE", u"Hongrie", u"H", u"HU", u"HUN", u"36"},                          // 23
    {u"ILES FEROE", u"Iles Féroé", u"FR", u"FO", u"FRO", u"298"},                  // 24
    {u"IRLANDE", u"Irlande", u"IRL", u"IE", u"IRL", u"353"},                       // 25
    {u"ISLANDE", u"Islande", u"IS", u"IS", u"ISL", u"354"},                        // 26
    {u"ITALIE", u"Italie", u"I", u"IT", u"ITA", u"39"},                            // 27
    {u"KAZAKHSTAN", u"Kazakhstan", u"KZ", u"KZ", u"KAZ", u"7"},                    // 28
    {u"KIRGHIZISTAN", u"Kirghizistan", u"KG", u"KG", u"KGZ", u"996"},              // 29
    {u"LETTONIE", u"Lettonie", u"LR", u"LV", u"LVA", u"371"},                      // 30
    {u"LIECHTENSTEIN", u"Liechtenstein", u"FL", u"LI", u"LIE", u"411"},            // 31
    {u"LITUANIE", u"Lituanie", u"LT", u"LT", u"LTU", u"370"},                      // 32
    {u"LUXEMBOURG", u"Luxembourg", u"L", u"LU", u"LUX", u"352"},                   // 33
    {u"MACEDOINE", u"Macédoine", u"MK", u"MK", u"MKD", u"389"},                    // 34
    {u"MALTE", u"Malte", u"M", u"MT", u"MLT", u"356"},                             // 35
    {u"MAROC", u"Maroc", u"MA", u"MA", u"MAR", u"212"},                            // 36
    {u"MOLDAVIE", u"Moldavie", u"MOL", u"MD", u"MDA", u"373"},                     // 37
    {u"MONACO", u"Monaco", u"MC", u"MC", u"MCO", u"331"},                          // 38
    {u"MONTENEGRO", u"Monténégro", u"ME", u"ME", u"MNE", u"382"},                  // 39
    {u"NORVEGE", u"Norvège", u"N", u"NO", u"NOR", u"47"},                          // 40
    {u"OUZBEKISTAN", u"Ouzbékistan", u"UZ", u"UZ", u"UZB", u"998"},                // 41
    {u"PAYS-BAS", u"Pays-Bas", u"NL", u"NL", u"NLD", u"31"},                       // 42
    {u"POLOGNE", u"Pologne", u"PL", u"PL", u"POL", u"48"},                         // 43
    {u"PORTUGAL", u"Portugal", u"P", u"PT", u"PRT", u"351"},                       // 44
    {u"ROUMANIE", u"Roumanie", u"R", u"RO", u"ROU", u"40"},                        // 45
    {u"RUSSIE", u"Russie", u"ROS", u"RU", u"RUS", u"7"},                           // 46
    {u"SAN MARIN", u"San Marin", u"RSM", u"SM", u"SMR", u"391"},                   // 47
    {u"SERBIE", u"Serbie", u"RS", u"RS", u"SRB", u"381"},                          // 48
    {u"SLOVAQUIE", u"Slovaquie", u"SR", u"SK", u"SVK", u"422"},                    // 49
    {u"SLOVENIE", u"Slovénie", u"SLO", u"SI", u"SVN", u"386"},                     // 50
    {u"SUEDE", u"Suède", u"S", u"SE", u"SWE", u"46"},                              // 51
    {u"SUISSE", u"Suisse", u"CH", u"CH", u"CHE", u"41"},                           // 52
    {u"BOHEME MORAVIE", u"Bohème Moravie", u"CZ", u"CZ", u"CZE", u"420"},          // 53
    {u"REPUBLIQUE TCHEQUE", u"République tchèque", u"CZ", u"CZ", u"CZE", u"420"},  // 54
    {u"TUNISIE", u"Tunisie", u"TN", u"TN", u"TUN", u"216"},                        // 55
    {u"TURKMENISTAN", u"Turkménistan", u"TM", u"TM", u"TKM", u"993"},              // 56
    {u"TURQUIE", u"Turquie", u"TR", u"TR", u"TUR", u"90"},                         // 57
    {u"UKRAINE", u"Ukraine", u"UKR", u"UA", u"UKR", u"380"},                       // 58
    {u"VATICAN", u"Vatican", u"V", u"VA", u"VAT", u"392"},                         // 59
    {u"YOUGOSLAVIE", u"Yougoslavie", u"YU", u"YU", u"YUG", u"381"},                // 60
};

// Returns a reference into the single static array, so rows handed out by CountryRow stay valid
// for the rest of the program.
const std::array<TCountryRow, kCountryRows>& Table() {
    // Built once, on first use; static initialisation is thread-safe.
    static const std::array<TCountryRow, kCountryRows> table = [] {
        std::array<TCountryRow, kCountryRows> rows;
        // Each literal ends with a terminator, so fromUtf16 without a length reads it whole.
        // Accented names such as "Algérie" keep their letters because the source texts are already
        // UTF-16.
        for (int r = 0; r < kCountryRows; ++r)
            for (int c = 0; c < kCountryColumns; ++c)
                rows[r][c] = QString::fromUtf16(kCountryTexts[r][c]);
        return rows;
    }();
    return table;
}

// Column of the short country code that CountryDialCode searches, for example "F" for France or
// "D" for Germany.
constexpr int kCodeColumn = 2;
// Column of the dialling code returned, for example "33" on the France row.
constexpr int kDialCodeColumn = 5;

} // namespace

const TCountryRow& CountryRow(int index) {
    // Clamping: -1, or 61 (one past the last row), both give row 0, the empty row, instead of
    // reading outside the array.
    if (index < 0 || index >= kCountryRows)
        index = 0;
    // The first call of any lookup builds the table here.
    return Table()[index];
}

// Returns a copy, unlike CountryRow. The search starts at row 0, which matches only an empty text.
TCountryRow FindCountryRow(const QString& text, int column) {
    // An invalid column returns the empty row without searching.
    if (column < 0 || column >= kCountryColumns)
        return CountryRow(0);
    // A linear scan of the 61 rows where the first match wins: "7" in column 5 gives Kazakhstan
    // (row 28), never Russia (row 46), and "CZ" in column 2 gives row 53, not row 54.
    for (const TCountryRow& row : Table())
        if (row[column] == text)
            return row;
    // The comparison is exact, so texts such as "f" or " F" match no row and end here.
    return CountryRow(0);
}

// Worked examples: "F" finds row 18 and gives "33"; "GB" gives "44"; "FR" matches the Faroe
// Islands row 24 in this column and gives "298", not France's code; an unknown code such as "XX"
// gives an empty string.
QString CountryDialCode(const QString& code) {
    return FindCountryRow(code, kCodeColumn)[kDialCodeColumn];
}

} // namespace tarv
