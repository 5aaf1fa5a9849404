/*
 * Reads a whole separator-delimited text file into Lines, lets the registered access types pull
 * typed fields out of it or append lines and fields, then writes it back. Open loads the file,
 * records its encoding, and with UseHeader optionally checks the title line before removing it.
 * Read runs LoadAll on every access type, and Load wraps Open and Read so that Close runs on every
 * exit. Update empties the lines, writes the headers, lets each type append through UpdateAll,
 * then Save picks an encoding and writes. FHasField runs parallel to Lines and is rebuilt whenever
 * their sizes differ.
 */
#include "u_access_csv.h"

#include "errors.h"
#include "win1252.h"

#include <QLocale>

namespace tarv {

// Every code unit up to and including space counts as a control, so tabs, line ends and NUL go
// too; " \t42\r" gives "42".
QString TrimControls(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

// "$1F" and "0x1f" both give 31, and " 42 " gives 42. The error message quotes the untrimmed
// input.
int StrToInt(const QString& s) {
    const QString t = TrimControls(s);
    bool ok = false;
    int v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(s));
    return v;
}

namespace {

// Returns nullopt instead of throwing, so toFloat can try a second spelling before it reports an
// error.
std::optional<double> ParseFloat(const QString& s) {
    // No thousands separators: with "." as decimal separator, "1,500" is an
    // error, not 1500.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(TrimControls(s), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

// Only a size mismatch triggers a rebuild. An empty line is then taken to hold no field, so the
// next AddField on it writes no leading separator.
void TCSVAccess::syncFieldFlags() {
    // Lines edited directly lose their flags; a non-empty line holds a field.
    if (FHasField.size() != size_t(Lines.size())) {
        FHasField.assign(size_t(Lines.size()), false);
        for (qsizetype i = 0; i < Lines.size(); ++i)
            FHasField[size_t(i)] = !Lines[i].isEmpty();
    }
}

bool TCSVAccess::Open() {
    TextEncoding detected = TextEncoding::Ansi;
    Lines = ReadTextFileLines(FileName, &detected);
    FHasField.clear();
    SaveEncoding.reset();
    // Without a byte-order mark SaveEncoding stays empty, and Save chooses the encoding from the
    // content.
    if (detected != TextEncoding::Ansi)
        SaveEncoding = detected;
    if (!UseHeader)
        return true;
    if (CheckHeader) {
        // Extra fields beyond Headers are allowed. Each title is compared trimmed and
        // case-insensitively.
        bool valid = !Lines.isEmpty() && GetFieldsCount(0) >= Headers.size();
        for (int i = 0; valid && i < Headers.size(); ++i)
            valid =
                GetFieldAsString(0, i).compare(TrimControls(Headers[i]), Qt::CaseInsensitive) == 0;
        if (!valid) {
            // A rejected header empties Lines, so a caller that ignores the false result reads
            // nothing.
            Close();
            return false;
        }
    }
    if (!Lines.isEmpty())
        Lines.removeFirst();
    return true;
}

void TCSVAccess::Close() {
    Lines.clear();
    FHasField.clear();
}

void TCSVAccess::Read() {
    for (int i = 0; i < Count(); ++i)
        AccessType(i)->LoadAll();
}

void TCSVAccess::Load() {
    try {
        Open();
        Read();
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

void TCSVAccess::Update() {
    try {
        // Update rewrites the file from scratch: the lines read earlier are dropped, while
        // SaveEncoding survives because Close leaves it alone.
        Close();
        AddHeaders();
        for (int i = 0; i < Count(); ++i)
            AccessType(i)->UpdateAll();
    } catch (...) {
        Close();
        throw;
    }
    Save();
}

void TCSVAccess::Save() {
    TextEncoding enc = TextEncoding::Ansi;
    if (SaveEncoding) {
        enc = *SaveEncoding;
    } else {
        for (const QString& l : std::as_const(Lines))
            if (!IsWin1252Representable(l)) {
                enc = TextEncoding::Utf8;
                break;
            }
    }
    // The copy is needed because Close empties Lines before the write.
    const QStringList lines = Lines;
    Close();
    WriteTextFileLines(FileName, lines, enc);
}

int TCSVAccess::AddLine(const QString& text) {
    syncFieldFlags();
    Lines.append(text);
    FHasField.push_back(!text.isEmpty());
    return int(Lines.size() - 1);
}

void TCSVAccess::DeleteLine(int index) {
    syncFieldFlags();
    if (index < 0 || index >= Lines.size())
        return;
    Lines.removeAt(index);
    FHasField.erase(FHasField.begin() + index);
}

void TCSVAccess::AddField(int line, const QString& value) {
    syncFieldFlags();
    if (line < 0 || line >= Lines.size())
        return;
    QString& l = Lines[line];
    // A line can be empty and still hold one empty field. After AddField(l, "") and AddField(l,
    // "x") the line reads "\tx", not "x".
    if (!l.isEmpty() || FHasField[size_t(line)])
        l += FieldSeparator;
    l += value;
    FHasField[size_t(line)] = true;
}

void TCSVAccess::AddField(int line, int value) {
    AddField(line, QString::number(value));
}

void TCSVAccess::AddField(int line, double value) {
    QString s = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    // The number is formatted by the C locale, then the process separator is swapped for the
    // file's.
    s.replace(ProcessDecimalSeparator(), AccessDecimalSeparator);
    AddField(line, s);
}

void TCSVAccess::AddHeaders() {
    if (!UseHeader)
        return;
    const int l = AddLine();
    for (const QString& h : std::as_const(Headers))
        AddField(l, h);
}

QString TCSVAccess::GetLine(int index) const {
    return index >= 0 && index < Lines.size() ? Lines[index] : QString();
}

int TCSVAccess::GetFieldsCount(int line) const {
    // The count is separators plus one, so an empty or missing line still counts one field.
    return 1 + int(GetLine(line).count(FieldSeparator));
}

// Skips n separators from the start of the line. If the line has fewer, or the field between two
// separators is empty, def is returned. For "a\t\tc", n=1 finds start=2 and end=2, so the result
// is def. The result, def included, is always trimmed.
QString TCSVAccess::field(int line, int n, const QString& def) const {
    QString result = def;
    if (line >= 0 && line < Lines.size() && n >= 0) {
        const QString& l = Lines[line];
        qsizetype start = 0;
        int index = 0;
        while (index < n) {
            const qsizetype sep = l.indexOf(FieldSeparator, start);
            if (sep < 0)
                break;
            start = sep + 1;
            ++index;
        }
        if (index == n) {
            qsizetype end = l.indexOf(FieldSeparator, start);
            if (end < 0)
                end = l.size();
            // Emptiness is tested before trimming: a field of spaces is an
            // empty text, not the default.
            if (end > start)
                result = l.mid(start, end - start);
        }
    }
    return TrimControls(result);
}

QString TCSVAccess::GetFieldAsString(int line, int f) const {
    return field(line, f, QString());
}

QString TCSVAccess::GetFieldAsStringEx(int line, int f, const QString& def) const {
    return field(line, f, def);
}

int TCSVAccess::GetFieldAsInteger(int line, int f) const {
    return GetFieldAsIntegerEx(line, f, 0);
}

int TCSVAccess::GetFieldAsIntegerEx(int line, int f, int def) const {
    // The default goes through text so that a missing field parses back to it. A field of spaces
    // trims to "" and throws ConvertError instead.
    return StrToInt(field(line, f, QString::number(def)));
}

double TCSVAccess::toFloat(int line, int f, double def) const {
    QString defText = QLocale::c().toString(def, 'g', QLocale::FloatingPointShortest);
    defText.replace(ProcessDecimalSeparator(), AccessDecimalSeparator);
    // Both def and the field are written with the file's separator. The first attempt maps that
    // separator back to the process one.
    const QString raw = field(line, f, defText);
    QString s = raw;
    s.replace(AccessDecimalSeparator, ProcessDecimalSeparator());
    if (auto v = ParseFloat(s))
        return *v;
    // The second attempt accepts a '.' written by another program when the file's own separator
    // did not parse.
    s = raw;
    s.replace(u'.', ProcessDecimalSeparator());
    if (auto v = ParseFloat(s))
        return *v;
    throw ConvertError(QStringLiteral("'%1' n'est pas une valeur numérique correcte").arg(raw));
}

double TCSVAccess::GetFieldAsFloat(int line, int f) const {
    return toFloat(line, f, 0.0);
}

double TCSVAccess::GetFieldAsFloatEx(int line, int f, double def) const {
    return toFloat(line, f, def);
}

THour TCSVAccess::GetFieldAsHour(int line, int f) const {
    return GetFieldAsHourEx(line, f, {});
}

THour TCSVAccess::GetFieldAsHourEx(int line, int f, const THour& def) const {
    const QString s = field(line, f, QString());
    // Only an empty or missing field gives def. Any text is parsed, and StrToInt throws on a bad
    // part.
    if (s.isEmpty())
        return def;
    THour h;
    h.IsEmpty = false;
    const qsizetype colon = s.indexOf(u':');
    // "90" gives 0 hours 90 minutes, and "8:30" gives 8 hours 30 minutes. Minutes are not
    // normalised.
    if (colon < 0) {
        h.Minutes = StrToInt(s);
    } else {
        h.Hours = StrToInt(s.left(colon));
        h.Minutes = StrToInt(s.mid(colon + 1));
    }
    return h;
}

} // namespace tarv
