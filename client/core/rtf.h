#pragma once

// Rich text of the letters, as plain values: the RTF subset the letter
// editor writes and its templates use (fonts, sizes, bold, italic,
// underline, alignment, indents, bullets, tabs and line breaks, `\'hh` and
// `\uN` escapes). The reader never fails: a control word it does not know is
// ignored and a group it does not know is skipped, so any bytes give a
// document. Qt Core only, so the reader can be fuzzed alone.

#include <QByteArray>
#include <QList>
#include <QString>

namespace rtf {

// Characters of a run's text with a meaning of their own: a tab (\tab) is
// '\t', a line break inside the paragraph (\line) is U+2028, as in
// QTextDocument. Paragraph ends are not characters: they end a TParagraph.
inline constexpr char16_t kLineBreak = u'\u2028';

struct TCharFormat {
    QString font;        // family name as the file's font table gives it; "" = none named
    int halfPoints = 24; // \fs: size in half-points (RTF's default, 12 pt)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TCharFormat&) const = default;
};

struct TRun {
    QString text;
    TCharFormat format;
    bool operator==(const TRun&) const = default;
};

enum class TAlign { Left, Center, Right, Justify };

// Indents in twips (1/20 pt), as RTF has them: `leftIndent` (\li) for every
// line, `firstIndent` (\fi) of the first line relative to it (negative for a
// hanging first line), `rightIndent` (\ri).
struct TParagraph {
    TAlign align = TAlign::Left;
    int firstIndent = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    bool bullet = false;
    QList<TRun> runs;
    QString text() const;
    bool operator==(const TParagraph&) const = default;
};

// At least one paragraph. Adjacent runs of one format are merged.
struct TDocument {
    QList<TParagraph> paragraphs;
    QString text() const; // paragraphs joined by '\n'
    bool operator==(const TDocument&) const = default;
};

// True when the bytes are RTF: they start with "{\rtf".
bool IsRtf(const QByteArray& bytes);

// Reads any bytes. Text after the last \par is a last paragraph (an empty
// one when the file ends on \par, as a rich-text control shows it).
TDocument Read(const QByteArray& bytes);

// Writes a document the reader reads back equal (ANSI code page 1252, other
// characters as \uN with a '?' fallback). Bulleted paragraphs carry both the
// bullet's numbering group and its {\pntext} text, so older readers show
// the bullet too.
QByteArray Write(const TDocument& document);

} // namespace rtf
