// Letters from arbitrary bytes, as the letter editor opens a file: read as
// RTF, and decoded as a plain-text letter. What must hold: the reader gives
// at least one paragraph, runs with text, adjacent runs in different
// formats, no paragraph end inside a run and sizes and indents a page can
// hold; the writer writes RTF that the reader reads back equal, and writes
// that again byte for byte; plain text has no CR left and saves and decodes
// back to itself (a line or paragraph separator saves as a line end).
#include "core/letter.h"
#include "core/rtf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s [%s]\n", what, qPrintable(detail));
    std::abort();
}

QString Shown(const QString& text) {
    QString s;
    for (const QChar c : text)
        s += c.unicode() < 0x20 || c.unicode() > 0x7e
                 ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                 : QString(c);
    return s;
}

QString Describe(const rtf::TRun& r) {
    return QStringLiteral("{%1/%2/%3%4%5 %6}")
        .arg(r.format.font)
        .arg(r.format.halfPoints)
        .arg(r.format.bold)
        .arg(r.format.italic)
        .arg(r.format.underline)
        .arg(Shown(r.text.left(80)));
}

QString Describe(const rtf::TParagraph& p) {
    return QStringLiteral("align %1 fi%2 li%3 ri%4 bullet %5, %6 run(s)")
        .arg(int(p.align))
        .arg(p.firstIndent)
        .arg(p.leftIndent)
        .arg(p.rightIndent)
        .arg(p.bullet)
        .arg(p.runs.size());
}

// Where two documents first differ, both sides shown.
QString FirstDifference(const rtf::TDocument& a, const rtf::TDocument& b) {
    if (a.paragraphs.size() != b.paragraphs.size())
        return QStringLiteral("%1 paragraphs, then %2")
            .arg(a.paragraphs.size())
            .arg(b.paragraphs.size());
    for (qsizetype i = 0; i < a.paragraphs.size(); ++i) {
        const rtf::TParagraph& pa = a.paragraphs[i];
        const rtf::TParagraph& pb = b.paragraphs[i];
        if (pa == pb)
            continue;
        QString s =
            QStringLiteral("paragraph %1: %2 / then %3").arg(i).arg(Describe(pa), Describe(pb));
        for (qsizetype r = 0; r < std::min(pa.runs.size(), pb.runs.size()); ++r)
            if (!(pa.runs[r] == pb.runs[r]))
                return s + QStringLiteral("; run %1: %2 / then %3")
                               .arg(r)
                               .arg(Describe(pa.runs[r]), Describe(pb.runs[r]));
        return s;
    }
    return QString();
}

// What the reader gives, whatever the bytes.
void CheckShape(const rtf::TDocument& d) {
    if (d.paragraphs.isEmpty())
        Fail("no paragraph");
    for (const rtf::TParagraph& p : d.paragraphs) {
        // 22 inches either way: more than any page, less than any overflow.
        for (const int twips : {p.firstIndent, p.leftIndent, p.rightIndent})
            if (twips < -31680 || twips > 31680)
                Fail("an indent beyond any page", Describe(p));
        for (qsizetype i = 0; i < p.runs.size(); ++i) {
            const rtf::TRun& r = p.runs[i];
            if (r.text.isEmpty())
                Fail("an empty run", Describe(p));
            if (i > 0 && p.runs[i - 1].format == r.format)
                Fail("two adjacent runs of one format", Describe(p));
            if (r.format.halfPoints <= 0)
                Fail("a size of no point", Describe(p));
            if (r.text.contains(u'\n') || r.text.contains(u'\r') ||
                r.text.contains(QChar::ParagraphSeparator))
                Fail("a paragraph end inside a run", Describe(p));
        }
    }
}

void CheckPlainText(const QByteArray& bytes) {
    const QString text = letter::DecodePlainText(bytes);
    if (text.contains(u'\r'))
        Fail("a CR left in plain text");
    // A text that is not valid UTF-16 (a lone surrogate from UTF-16 bytes)
    // cannot be saved as UTF-8 unchanged.
    if (!text.isValidUtf16())
        return;
    const QByteArray saved = letter::EncodePlainText(text);
    if (!saved.startsWith("\xef\xbb\xbf"))
        Fail("plain text saved without its byte-order mark");
    QString expected = text;
    expected.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    if (letter::DecodePlainText(saved) != expected)
        Fail("plain text saved does not decode back", text.left(200));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const rtf::TDocument d = rtf::Read(bytes);
    CheckShape(d);

    const QByteArray written = rtf::Write(d);
    if (!rtf::IsRtf(written))
        Fail("the writer wrote no RTF");
    const rtf::TDocument back = rtf::Read(written);
    if (!(back == d))
        Fail("a written document reads back otherwise", FirstDifference(d, back));
    if (rtf::Write(back) != written)
        Fail("a document read back is written otherwise");

    CheckPlainText(bytes);
    return 0;
}
