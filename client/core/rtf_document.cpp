/*
 * Converts between the plain rich-text values (TDocument, TParagraph, TRun, TCharFormat) and a
 * QTextDocument, and replaces placeholders inside a loaded document. ToTextDocument walks the
 * paragraphs with one cursor, turning each plain format into Qt block and character formats
 * through the helpers above it. FromTextDocument walks blocks and fragments, turning Qt formats
 * back through PlainFormat and PlainAlign and merging neighbouring fragments that end up with
 * equal plain formats. FillPlaceholders relies on FindPlaceholders for each paragraph's matches
 * and edits the document in one undo step.
 */
#include "core/rtf_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace rtf {

namespace {

// The document's pixels are 4/3 per point, so a twip is 1/15 pixel.
constexpr double kTwipsPerPixel = 15.0;

// Twips to document pixels at 15 twips per pixel: 360 twips (a quarter inch) become 24 pixels.
double Pixels(int twips) {
    return twips / kTwipsPerPixel;
}

// Pixels back to twips, rounded to the nearest twip: 24.0 px gives 360, so indents written by
// Pixels come back unchanged.
int Twips(double pixels) {
    return qRound(pixels * kTwipsPerPixel);
}

// Sets weight, italic and underline explicitly in every case, so each run carries all three; the
// family is set only when a font is named, so a run without one follows the document's default
// font.
QTextCharFormat CharFormat(const TCharFormat& f) {
    QTextCharFormat c;
    if (!f.font.isEmpty())
        c.setFontFamilies(QStringList{f.font});
    // Half-points to points: 24 half-points give 12 pt.
    c.setFontPointSize(f.halfPoints / 2.0);
    c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.italic);
    c.setFontUnderline(f.underline);
    return c;
}

// Fills every field of the plain format, taking family and size from `defaultFont` when the
// fragment has none of its own.
TCharFormat PlainFormat(const QTextCharFormat& c, const QFont& defaultFont) {
    TCharFormat f;
    const QStringList families = c.fontFamilies().toStringList();
    f.font = !families.isEmpty() && !families.first().isEmpty() ? families.first()
                                                                : defaultFont.family();
    const double points =
        c.hasProperty(QTextFormat::FontPointSize) ? c.fontPointSize() : defaultFont.pointSizeF();
    // Half-points clamped to 2..3276: 10.5 pt gives 21, and a size of 0 still yields 1 pt.
    f.halfPoints = std::clamp(int(qRound(points * 2)), 2, 3276);
    // Any weight above Medium counts as bold, so DemiBold reads as bold too.
    f.bold = c.fontWeight() > QFont::Medium;
    f.italic = c.fontItalic();
    f.underline = c.fontUnderline();
    return f;
}

QTextBlockFormat BlockFormat(const TParagraph& p) {
    QTextBlockFormat b;
    switch (p.align) {
    case TAlign::Left:
        b.setAlignment(Qt::AlignLeft);
        break;
    case TAlign::Center:
        b.setAlignment(Qt::AlignHCenter);
        break;
    case TAlign::Right:
        b.setAlignment(Qt::AlignRight);
        break;
    case TAlign::Justify:
        b.setAlignment(Qt::AlignJustify);
        break;
    }
    // Left indent, first-line indent and right indent all pass through the same twip-to-pixel
    // conversion.
    b.setLeftMargin(Pixels(p.leftIndent));
    b.setTextIndent(Pixels(p.firstIndent));
    b.setRightMargin(Pixels(p.rightIndent));
    return b;
}

// Checked in this order, so a value with both the center and right bits reads as Center; Leading,
// Absolute or no horizontal bit fall through to Left.
TAlign PlainAlign(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return TAlign::Center;
    if (a & Qt::AlignJustify)
        return TAlign::Justify;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return TAlign::Right;
    return TAlign::Left;
}

// Text of a fragment without the marks of frames and embedded objects.
QString FragmentText(const QTextFragment& fragment) {
    QString t = fragment.text();
    t.removeIf([](QChar c) {
        return c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 ||
               c.unicode() == 0xFDD1 || c == QChar::ParagraphSeparator;
    });
    return t;
}

} // namespace

// Clears the document and rebuilds it as a single undo step. With no paragraphs, the document
// stays as it is after clear().
void ToTextDocument(const TDocument& rich, QTextDocument* document) {
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextList* list = nullptr; // consecutive bulleted paragraphs form one list
    bool first = true;
    for (const TParagraph& p : rich.paragraphs) {
        // The first run's format also becomes the block's character format, so an empty paragraph
        // keeps its size and font.
        const QTextCharFormat blockChars =
            CharFormat(p.runs.isEmpty() ? TCharFormat{} : p.runs.first().format);
        // The cleared document already has one empty block, so the first paragraph formats that
        // block instead of inserting another.
        if (first)
            cursor.setBlockFormat(BlockFormat(p));
        else
            cursor.insertBlock(BlockFormat(p), blockChars);
        cursor.setBlockCharFormat(blockChars);
        first = false;
        // Consecutive bulleted paragraphs join one list, and any plain paragraph ends it: bullet,
        // bullet, plain, bullet gives two lists.
        if (p.bullet) {
            if (list) {
                list->add(cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(0); // the paragraph's own indents place it
                list = cursor.createList(lf);
            }
        } else {
            list = nullptr;
        }
        for (const TRun& r : p.runs)
            cursor.insertText(r.text, CharFormat(r.format));
    }
    cursor.endEditBlock();
}

// Reads every block. Fragments left empty once marks are removed are dropped, and a neighbouring
// fragment with an equal plain format is appended to the previous run. Fragments that differ only
// in properties TCharFormat doesn't keep therefore become one run.
TDocument FromTextDocument(const QTextDocument& document) {
    TDocument rich;
    const QFont defaultFont = document.defaultFont();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        TParagraph p;
        p.align = PlainAlign(b.alignment());
        p.leftIndent = Twips(b.leftMargin());
        p.firstIndent = Twips(b.textIndent());
        p.rightIndent = Twips(b.rightMargin());
        p.bullet = block.textList() != nullptr;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString text = FragmentText(fragment);
            if (text.isEmpty())
                continue;
            const TCharFormat f = PlainFormat(fragment.charFormat(), defaultFont);
            if (!p.runs.isEmpty() && p.runs.last().format == f)
                p.runs.last().text += text;
            else
                p.runs.append(TRun{text, f});
        }
        rich.paragraphs.append(p);
    }
    // The result holds at least one paragraph.
    if (rich.paragraphs.isEmpty())
        rich.paragraphs.append(TParagraph{});
    return rich;
}

namespace {

// One found placeholder: its offset in the paragraph text (-1 when none was found), its key
// length, and the value that replaces it.
struct TMatch {
    qsizetype position = -1;
    qsizetype length = 0;
    QString value;
};

// The placeholders of one paragraph's text, left to right, none inside
// another; where two start together the longer wins.
QList<TMatch> FindPlaceholders(const QString& text, const QList<letter::TPlaceholder>& keys) {
    QList<TMatch> matches;
    qsizetype from = 0;
    while (from < text.size()) {
        TMatch best;
        for (const letter::TPlaceholder& k : keys) {
            // An empty key would match at `from` with length 0, so the search would never move
            // forward.
            if (k.key.isEmpty())
                continue;
            const qsizetype at = text.indexOf(k.key, from, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            // The earliest match wins, and a tie goes to the longer key. With keys "AB" and "ABC"
            // in "xABCy", both match at 1, "ABC" is taken, and the search resumes at 4.
            if (best.position < 0 || at < best.position ||
                (at == best.position && k.key.size() > best.length))
                best = TMatch{at, k.key.size(), k.value};
        }
        if (best.position < 0)
            break;
        matches.append(best);
        from = best.position + best.length;
    }
    return matches;
}

} // namespace

// Goes paragraph by paragraph. Inserted values can add paragraphs, so the next paragraph is found
// again by its distance from the document's end.
int FillPlaceholders(QTextDocument* document, const QList<letter::TPlaceholder>& placeholders) {
    int replaced = 0;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextBlock block = document->begin();
    while (block.isValid()) {
        // Characters after this paragraph: unchanged by what is done inside
        // it, so they find the next paragraph once values added paragraphs.
        const int after = document->characterCount() - (block.position() + block.length());
        const QList<TMatch> matches = FindPlaceholders(block.text(), placeholders);
        const QTextBlockFormat blockFormat = block.blockFormat();
        // Works from the last match to the first, so edits further right never shift the offsets
        // of the matches still to be replaced.
        for (qsizetype i = matches.size() - 1; i >= 0; --i) {
            const TMatch& m = matches[i];
            const int start = block.position() + int(m.position);
            QTextCursor probe(document);
            // Placing the probe one past the start yields the format of the placeholder's first
            // character.
            probe.setPosition(start + 1); // the format of the character before the cursor
            const QTextCharFormat format = probe.charFormat();
            cursor.setPosition(start);
            cursor.setPosition(start + int(m.length), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            QString value = m.value;
            // "\r\n" is turned into "\n" before a lone '\r' is, so Windows line ends give one
            // break, not two. "a\r\nb" becomes lines "a" and "b".
            value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            value.replace(u'\r', u'\n');
            value.replace(QChar::ParagraphSeparator, u'\n');
            // An empty value splits into one empty line, so the placeholder is only removed.
            const QStringList lines = value.split(u'\n');
            for (qsizetype l = 0; l < lines.size(); ++l) {
                if (l > 0)
                    cursor.insertBlock(blockFormat, format);
                cursor.insertText(lines[l], format);
            }
            ++replaced;
        }
        // Example: in a 30-character document, a paragraph at 0 with length 10 leaves after = 20.
        // If its values add 5 characters, the count becomes 35 and the next paragraph starts at
        // 15.
        const int next = document->characterCount() - after;
        // For the last paragraph `after` is 0, so `next` equals the count and the loop ends.
        if (next >= document->characterCount())
            break;
        block = document->findBlock(next);
    }
    cursor.endEditBlock();
    return replaced;
}

} // namespace rtf
