/*
 * Computes the letter editor's file names and window titles, the placeholder table, plain-text
 * decoding and encoding, and the ruler's conversions between points and pixels. FilledLetterName
 * relies on SafeFileNamePart for the driver's part of the name. DecodePlainText turns every line
 * end into '\n' for editing, and EncodePlainText writes '\n' back as CR LF. Each ruler function
 * that places a marker has a matching function that reads an indent back, exact up to integer
 * truncation. No state is shared.
 */
#include "core/letter.h"

#include "textfile.h"
#include "win1252.h"

#include <QFileInfo>

#include <algorithm>

namespace letter {

QString SafeFileNamePart(const QString& name) {
    QString out;
    out.reserve(name.size());
    // Example: "a..b/c." gives "a_b_c". The dot run becomes one '_', '/' becomes '_', and the
    // trailing dot is trimmed.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) {
            out += u'_';
        } else if (c == u'.' && i + 1 < name.size() && name[i + 1] == u'.') {
            // ".." and longer runs: one '_', so no name part reads as a parent folder
            while (i + 1 < name.size() && name[i + 1] == u'.')
                ++i;
            out += u'_';
        } else {
            out += c;
        }
    }
    // Trimming runs after replacement, so a name made only of dots and spaces ends up empty and
    // becomes "_".
    qsizetype b = 0, e = out.size();
    while (b < e && (out[b] == u'.' || out[b] == u' '))
        ++b;
    while (e > b && (out[e - 1] == u'.' || out[e - 1] == u' '))
        --e;
    out = out.mid(b, e - b);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString FilledLetterName(const QString& templatePath, const QString& driverName) {
    // The folder ends at the last separator of either kind; the template's
    // own extension only is replaced: a folder or a name holding ".rtf"
    // elsewhere keeps it.
    const qsizetype cut = std::max(templatePath.lastIndexOf(u'/'), templatePath.lastIndexOf(u'\\'));
    // With no separator, cut is -1, so the whole path is the base and the folder part is empty.
    QString base = templatePath.mid(cut + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    // Because the test is dot > 0, a name beginning with a dot, such as ".rtf", keeps that text as
    // its base.
    if (dot > 0)
        base.truncate(dot);
    return templatePath.left(cut + 1) + base + u'_' + SafeFileNamePart(driverName) +
           QStringLiteral(".rtf");
}

QList<TPlaceholder> Placeholders(const TLetterFields& f) {
    return {
        {QStringLiteral("[CIVILITE]"), f.civility},
        {QStringLiteral("[CHAUFFEUR]"), f.driver},
        {QStringLiteral("[DATE_EMISSION]"), f.issued},
        {QStringLiteral("[DEBUT]"), f.start},
        {QStringLiteral("[FIN]"), f.end},
        {QStringLiteral("[INFRACTIONS]"), f.infractions},
    };
}

QString EditorTitle(const QString& fileName, const QString& applicationTitle) {
    return QFileInfo(fileName).fileName() + QStringLiteral(" - ") + applicationTitle;
}

QString UntitledName() {
    return QStringLiteral("Sans nom");
}

bool IsTextFileName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

QString DecodePlainText(const QByteArray& bytes) {
    tarv::TextEncoding encoding = tarv::TextEncoding::Ansi;
    // DecodeText reports the encoding it chose. Strict UTF-8 is tried only when it reports Ansi,
    // so bytes that are valid UTF-8 win over Windows-1252.
    QString text = tarv::DecodeText(bytes, &encoding);
    if (encoding == tarv::TextEncoding::Ansi)
        if (std::optional<QString> utf8 = tarv::DecodeStrictUtf8(bytes))
            text = *utf8;
    // CR LF is collapsed first, so it becomes one '\n', and only then is a lone CR converted.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray EncodePlainText(const QString& text) {
    QString t = text;
    // Collapsing CR LF first keeps existing CR LF pairs from being written as CR CR LF. The
    // Unicode line and paragraph separators are also saved as line ends.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar(u'\u2028'), u'\n');
    t.replace(QChar(u'\u2029'), u'\n');
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return tarv::EncodeText(t, tarv::TextEncoding::Utf8);
}

namespace ruler {

// In integers: C++ division truncates toward zero, as the ruler's rule
// does, and no rounding of 4/3 can move a result by one.
int FirstMarkerLeft(int first) {
    // Example: a first-line indent of 36 pt gives 144 / 3 + 2 = 50 px. With a half width of 4,
    // FirstIndentAt(50, 4) gives (50 + 4 - 6) * 3 / 4 = 36 pt back.
    return first * 4 / 3 + 2;
}

int LeftMarkerLeft(int left, int first) {
    return (left + first) * 4 / 3 + 2;
}

int RightMarkerLeft(int right, int rulerWidth) {
    // Example: a right indent of 0 on a 600 px ruler gives 600 - 8 - 6 = 586. RightIndentAt(586,
    // 4, 600) gives 16 * 3 / 4 - 12 = 0 back.
    return rulerWidth - (right + 6) * 4 / 3 - 6;
}

int FirstIndentAt(int markerLeft, int halfWidth) {
    return (markerLeft + halfWidth - 6) * 3 / 4;
}

int LeftIndentAt(int markerLeft, int halfWidth, int first) {
    // This mirrors LeftMarkerLeft: the pixel position is converted to points, then `first` is
    // subtracted, because `left` is relative to the first line.
    return (markerLeft + halfWidth - 6) * 3 / 4 - first;
}

int RightIndentAt(int markerLeft, int halfWidth, int rulerWidth) {
    return (rulerWidth + halfWidth - markerLeft - 2) * 3 / 4 - 12;
}

QString Caption() {
    return QStringLiteral("\t|").repeated(100);
}

} // namespace ruler

} // namespace letter
