#pragma once

#include "textfile.h"
#include "u_access.h"

#include <QStringList>

#include <optional>

namespace tarv {

// Hours and minutes of a field written "h:m" (or minutes alone).
struct THour {
    int Hours = 0;
    int Minutes = 0;
    bool IsEmpty = true;
    bool operator==(const THour&) const = default;
};

// Reader and writer of separator-delimited text tables held in memory line
// by line; fields are cut out of the lines on demand. There is no quoting:
// a separator always ends a field.
class TCSVAccess : public TAccessManager {
public:
    TCSVAccess() = default;

    QString FileName;
    QChar FieldSeparator = u'\t';
    bool UseHeader = true;
    bool CheckHeader = false;
    QStringList Headers;
    QStringList Lines;

    int LineCount() const { return int(Lines.size()); }

    // Reads the file (throws FileError when it cannot be read). With
    // UseHeader the title line is checked when asked, then removed.
    bool Open();
    void Close();
    void Load() override;
    void Read();
    void Update() override;
    // Writes the lines to FileName through a temporary file, then drops them
    // (also on failure, which throws FileError and leaves the file intact).
    void Save();

    // Encoding used by Save. Open keeps the file's own encoding when it had
    // a byte-order mark; otherwise Save writes the ANSI code page when every
    // character fits and UTF-8 with a byte-order mark when one does not, so
    // no text is ever lost.
    std::optional<TextEncoding> SaveEncoding;

    int AddLine(const QString& text = QString());
    void DeleteLine(int index);
    void AddField(int line, const QString& value);
    void AddField(int line, int value);
    void AddField(int line, double value);
    void AddHeaders();

    QString GetLine(int index) const;
    int GetFieldsCount(int line) const;

    QString GetFieldAsString(int line, int field) const;
    QString GetFieldAsStringEx(int line, int field, const QString& def) const;
    int GetFieldAsInteger(int line, int field) const;
    int GetFieldAsIntegerEx(int line, int field, int def) const;
    double GetFieldAsFloat(int line, int field) const;
    double GetFieldAsFloatEx(int line, int field, double def) const;
    THour GetFieldAsHour(int line, int field) const;
    THour GetFieldAsHourEx(int line, int field, const THour& def) const;

protected:
    QString ClassName() const override { return QStringLiteral("TCSVAccess"); }

private:
    QString field(int line, int field, const QString& def) const;
    double toFloat(int line, int field, double def) const;
    // Lines that already hold a field, even an empty one: without it an empty
    // first value would be swallowed by the next AddField.
    std::vector<bool> FHasField;
    void syncFieldFlags();
};

// Trims leading and trailing spaces and control characters.
QString TrimControls(const QString& s);

// Decimal integer conversion with a sign; "$" or "0x" selects hexadecimal.
// Throws ConvertError.
int StrToInt(const QString& s);

} // namespace tarv
