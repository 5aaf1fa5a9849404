// Tab-separated files from arbitrary bytes, read as the programs read them
// (the file decoded by its byte-order mark or as Windows-1252, lines at any
// line end), with and without a header line checked against expected
// titles, then every field of the first lines read as text, integer,
// number and hours, conversion errors caught. What must hold: a line has
// one field more than separators, a field never holds the separator nor
// leading or trailing blanks.
#include "errors.h"
#include "fuzz_file.h"
#include "u_access_csv.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarv;

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s [%s]\n", what, qPrintable(detail));
    std::abort();
}

// Enough lines and fields to meet every form an input can take, without
// spending the run on the long ones.
constexpr int kLines = 16;
constexpr int kFields = 12;

void ReadFields(const TCSVAccess& csv) {
    for (int line = -1; line <= std::min(csv.LineCount(), kLines); ++line) {
        const int count = csv.GetFieldsCount(line);
        if (count != 1 + csv.GetLine(line).count(csv.FieldSeparator))
            Fail("a line has not one field more than separators", csv.GetLine(line));
        for (int f = -1; f <= std::min(count, kFields); ++f) {
            const QString s = csv.GetFieldAsString(line, f);
            if (s.contains(csv.FieldSeparator) || s != TrimControls(s))
                Fail("a field holds a separator or blanks at an end", s);
            (void)csv.GetFieldAsStringEx(line, f, QStringLiteral("défaut"));
            try {
                (void)csv.GetFieldAsInteger(line, f);
            } catch (const ConvertError&) {
            }
            try {
                (void)csv.GetFieldAsIntegerEx(line, f, -7);
            } catch (const ConvertError&) {
            }
            try {
                (void)csv.GetFieldAsFloat(line, f);
            } catch (const ConvertError&) {
            }
            try {
                (void)csv.GetFieldAsFloatEx(line, f, 2.5);
            } catch (const ConvertError&) {
            }
            try {
                (void)csv.GetFieldAsHour(line, f);
            } catch (const ConvertError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzzfile::WriteInput("fuzz_csv", data, size);
    {
        TCSVAccess csv;
        csv.FileName = path;
        csv.UseHeader = false;
        if (!csv.Open())
            Fail("a file without header was refused");
        ReadFields(csv);
    }
    {
        // A header checked against expected titles, then removed.
        TCSVAccess csv;
        csv.FileName = path;
        csv.CheckHeader = true;
        csv.Headers = {QStringLiteral("Code"), QStringLiteral("Nom"), QStringLiteral("Heures")};
        if (csv.Open())
            ReadFields(csv);
        else if (csv.LineCount() != 0)
            Fail("a refused header left lines behind");
    }
    return 0;
}
