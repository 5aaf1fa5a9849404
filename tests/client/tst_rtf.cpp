// The letters' rich text without a window: the RTF reader on files written
// by hand from the format's rules (never by our own writer, so the two
// cannot share a misreading), the writer read back, the QTextDocument
// adapter, the filling of a letter's placeholders, the shipped template,
// and the plain side of the letter editor (file names, plain-text files,
// the ruler's geometry).

#include "core/letter.h"
#include "core/rtf.h"
#include "core/rtf_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using rtf::TAlign;
using rtf::TCharFormat;
using rtf::TDocument;
using rtf::TParagraph;
using rtf::TRun;

namespace rtf {

// Documents and runs as one line each, so a failed comparison shows where
// the two differ.
QString Describe(const TCharFormat& f) {
    // An empty font name shows as "-", so "no font" stays distinct from any named font. The flags
    // follow in the order b, i, u, e.g. "-/20/b" for a bold run of 20 half-points with no font.
    QString s =
        (f.font.isEmpty() ? QStringLiteral("-") : f.font) + u'/' + QString::number(f.halfPoints);
    if (f.bold)
        s += QStringLiteral("/b");
    if (f.italic)
        s += QStringLiteral("/i");
    if (f.underline)
        s += QStringLiteral("/u");
    return s;
}

QString Escaped(const QString& text) {
    QString s;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0xA0 ||
            c.unicode() > 0x7E)
            s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            s += c;
    }
    return s;
}

QString Describe(const TParagraph& p) {
    // The names follow TAlign's values in order: Left, Center, Right, Justify. The cast indexes
    // this array directly.
    static const char* const aligns[] = {"left", "center", "right", "justify"};
    // A bullet with a hanging indent reads "  [left fi-360 li720 ri0 bullet]", followed by one
    // {format "text"} per run.
    QString s = QStringLiteral("  [%1 fi%2 li%3 ri%4%5]")
                    .arg(QLatin1String(aligns[int(p.align)]))
                    .arg(p.firstIndent)
                    .arg(p.leftIndent)
                    .arg(p.rightIndent)
                    .arg(p.bullet ? QStringLiteral(" bullet") : QString());
    for (const TRun& r : p.runs)
        s += QStringLiteral(" {%1 \"%2\"}").arg(Describe(r.format), Escaped(r.text));
    return s;
}

QString Describe(const TDocument& d) {
    // The count comes first, so two documents that differ only by an empty trailing paragraph
    // already differ on the first line.
    QString s = QStringLiteral("%1 paragraph(s)").arg(d.paragraphs.size());
    for (const TParagraph& p : d.paragraphs)
        s += u'\n' + Describe(p);
    return s;
}

// These overloads in the rtf namespace are found by argument-dependent lookup when QCOMPARE prints
// two unequal values. QTest::toString returns a string that QTest frees after use.
char* toString(const TDocument& d) {
    return QTest::toString(Describe(d));
}
char* toString(const TParagraph& p) {
    return QTest::toString(Describe(p));
}
char* toString(const TRun& r) {
    return QTest::toString(Describe(r.format) + QStringLiteral(" \"") + Escaped(r.text) + u'"');
}

} // namespace rtf

// Lets the data tables carry documents, run lists and placeholder lists as columns.
Q_DECLARE_METATYPE(rtf::TDocument)
Q_DECLARE_METATYPE(QList<rtf::TRun>)
Q_DECLARE_METATYPE(QList<letter::TPlaceholder>)

namespace {

// A character format: font, size in half-points, and any of "b", "i", "u".
TCharFormat Fmt(const QString& font, int halfPoints = 24, QStringView style = {}) {
    // The size defaults to 24 half-points, which is 12 points. The style letters may come in any
    // order, so "ib" and "bi" give the same format.
    TCharFormat f;
    f.font = font;
    f.halfPoints = halfPoints;
    f.bold = style.contains(u'b');
    f.italic = style.contains(u'i');
    f.underline = style.contains(u'u');
    return f;
}

// Plain text in the first font at 24 half-points. This is what the reader gives for text in File's
// body before any format word, as the plain runs of the reader tables show.
const TCharFormat kArial = Fmt(QStringLiteral("Arial"));

TRun Run(const QString& text, const TCharFormat& format = kArial) {
    return TRun{text, format};
}

// Indents are in twips, as the reader gives them for \fi, \li and \ri.
TParagraph Para(const QList<TRun>& runs, TAlign align = TAlign::Left, int first = 0, int left = 0,
                int right = 0, bool bullet = false) {
    TParagraph p;
    p.align = align;
    p.firstIndent = first;
    p.leftIndent = left;
    p.rightIndent = right;
    p.bullet = bullet;
    p.runs = runs;
    return p;
}

// A left-aligned bullet paragraph. By default it has a first indent of -360 and a left indent of
// 720 twips, which is a hanging indent.
TParagraph Bullet(const QList<TRun>& runs, int first = -360, int left = 720) {
    return Para(runs, TAlign::Left, first, left, 0, true);
}

TDocument Doc(const QList<TParagraph>& paragraphs) {
    return TDocument{paragraphs};
}

// A paragraph's shape without its runs' formats: "center fi0 li720 ri0
// bullet|text", for the tables about paragraphs.
QString Shape(const TParagraph& p) {
    // Uses the same alignment names as Describe. The runs' formats are dropped and only the joined
    // text is kept, e.g. "center fi0 li720 ri0 bullet|un".
    static const char* const aligns[] = {"left", "center", "right", "justify"};
    return QStringLiteral("%1 fi%2 li%3 ri%4%5|%6")
        .arg(QLatin1String(aligns[int(p.align)]))
        .arg(p.firstIndent)
        .arg(p.leftIndent)
        .arg(p.rightIndent)
        .arg(p.bullet ? QStringLiteral(" bullet") : QString())
        .arg(p.text());
}

QStringList Shapes(const TDocument& d) {
    QStringList shapes;
    for (const TParagraph& p : d.paragraphs)
        shapes.append(Shape(p));
    return shapes;
}

// A file in WordPad's manner around `body`: code page 1252, a font table
// with a Symbol font for the bullets, no default font named. Fonts: f0
// Arial, f1 Symbol, f2 Times New Roman, f3 MS Sans Serif.
QByteArray File(const QByteArray& body) {
    // The body follows \pard\f0 and a space, so it starts in the first font with no size named;
    // the closing brace comes after it. The reader must ignore the CR LF line ends of the header.
    return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
           "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\froman\\fprq2 Times New Roman;}"
           "{\\f3\\fswiss MS Sans Serif;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
           "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0 " +
           body + "}\r\n";
}

// Converts through QTextDocument and back; the result equals the input only when the adapter loses
// nothing.
TDocument ViaQt(const TDocument& rich) {
    QTextDocument document;
    rtf::ToTextDocument(rich, &document);
    return rtf::FromTextDocument(document);
}

// The placeholders in their given order, with the values of a letter.
QList<letter::TPlaceholder> Values(const QStringList& keysAndValues) {
    // Keys and values alternate. A key left without a value is dropped, since the loop needs i + 1
    // inside the list.
    QList<letter::TPlaceholder> list;
    for (int i = 0; i + 1 < keysAndValues.size(); i += 2)
        list.append({keysAndValues[i], keysAndValues[i + 1]});
    return list;
}

// Depends on TARV_SOURCE_DIR. When it is unset, the path starts at /client and the template tests
// fail on opening the file.
QString TemplatePath() {
    return qEnvironmentVariable("TARV_SOURCE_DIR") +
           QStringLiteral("/client/resources/releve_infractions.rtf");
}

} // namespace

// The private slots run in the order they are declared here, group by group; each is defined
// further down.
class Tst_Rtf : public QObject {
    Q_OBJECT

private slots:
    // --- Reader, on hand-written files --------------------------------------
    void isRtf_data();
    void isRtf();
    void readCharacterFormats_data();
    void readCharacterFormats();
    void readFontTable_data();
    void readFontTable();
    void readParagraphs_data();
    void readParagraphs();
    void readText_data();
    void readText();
    void readWordPadFile();
    void readGarbage_data();
    void readGarbage();

    // --- Writer ---------------------------------------------------------------
    void writeThenRead_data();
    void writeThenRead();
    void writerMergesRuns();
    void writerBulletNotDoubled();
    void writerOutsideCodePage();
    void writeEmptyDocument();

    // --- QTextDocument adapter -------------------------------------------------
    void textDocumentRoundTrip_data();
    void textDocumentRoundTrip();
    void textDocumentStructure();
    void textDocumentUnnamedFont();

    // --- Placeholders ---------------------------------------------------------
    void placeholders();
    void fillPlaceholders_data();
    void fillPlaceholders();

    // --- The shipped template ---------------------------------------------------
    void shippedTemplate();
    void shippedTemplateFilled();

    // --- Letter names and plain-text files ----------------------------------------
    void filledLetterName_data();
    void filledLetterName();
    void filledLetterNameStaysInFolder_data();
    void filledLetterNameStaysInFolder();
    void safeFileNamePart_data();
    void safeFileNamePart();
    void editorTitle();
    void isTextFileName_data();
    void isTextFileName();
    void decodePlainText_data();
    void decodePlainText();
    void encodePlainText();

    // --- Ruler ------------------------------------------------------------------
    void rulerPlacement_data();
    void rulerPlacement();
    void rulerRelease_data();
    void rulerRelease();
    void rulerPlaceThenRelease();
    void rulerCaption();
};

// --- Reader ------------------------------------------------------------------

void Tst_Rtf::isRtf_data() {
    // IsRtf looks at the very first bytes: "{\rtf" must open the data. A byte-order mark or a
    // blank before it is refused, and four bytes are too few.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expected");
    QTest::newRow("header") << QByteArray("{\\rtf1\\ansi }") << true;
    QTest::newRow("bare opening") << QByteArray("{\\rtf") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut short") << QByteArray("{\\rt") << false;
    QTest::newRow("text") << QByteArray("Objet : relev\xe9") << false;
    QTest::newRow("byte-order mark first") << QByteArray("\xef\xbb\xbf{\\rtf1 }") << false;
    QTest::newRow("blank first") << QByteArray(" {\\rtf1 }") << false;
}

void Tst_Rtf::isRtf() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expected);
    QCOMPARE(rtf::IsRtf(bytes), expected);
}

void Tst_Rtf::readCharacterFormats_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<TRun>>("runs");
    // Each of these formats differs from kArial by one flag.
    const TCharFormat b = Fmt("Arial", 24, u"b");
    const TCharFormat i = Fmt("Arial", 24, u"i");
    const TCharFormat u = Fmt("Arial", 24, u"u");

    // \b alone turns bold on and \b0 turns it off; "a" and "c" stay in kArial.
    QTest::newRow("bold on, off") << QByteArray("a\\b b\\b0 c")
                                  << QList<TRun>{Run("a"), Run("b", b), Run("c")};
    QTest::newRow("bold \\b1") << QByteArray("\\b1 a\\b0 c") << QList<TRun>{Run("a", b), Run("c")};
    QTest::newRow("italic on, off")
        << QByteArray("\\i a\\i0 b") << QList<TRun>{Run("a", i), Run("b")};
    QTest::newRow("underline, \\ulnone")
        << QByteArray("\\ul a\\ulnone b") << QList<TRun>{Run("a", u), Run("b")};
    QTest::newRow("underline, \\ul0")
        << QByteArray("\\ul a\\ul0 b") << QList<TRun>{Run("a", u), Run("b")};
    // Font numbers index File's font table: f2 and f3 are its third and fourth entries, f0 its
    // first.
    QTest::newRow("fonts of the table")
        << QByteArray("\\f2 a\\f3 b\\f0 c")
        << QList<TRun>{Run("a", Fmt("Times New Roman")), Run("b", Fmt("MS Sans Serif")), Run("c")};
    // \fs counts half-points and keeps odd values, so \fs17 stays 17.
    QTest::newRow("sizes") << QByteArray("\\fs28 a\\fs20 b\\fs17 c")
                           << QList<TRun>{Run("a", Fmt("Arial", 28)), Run("b", Fmt("Arial", 20)),
                                          Run("c", Fmt("Arial", 17))};
    QTest::newRow("all at once") << QByteArray("\\f3\\fs16\\b\\i\\ul x")
                                 << QList<TRun>{Run("x", Fmt("MS Sans Serif", 16, u"biu"))};
    // A closing brace restores bold, italic, underline, font and size as they were at the matching
    // opening brace.
    QTest::newRow("group end restores")
        << QByteArray("a{\\b\\i\\ul\\f2\\fs40 b}c")
        << QList<TRun>{Run("a"), Run("b", Fmt("Times New Roman", 40, u"biu")), Run("c")};
    QTest::newRow("nested groups restore")
        << QByteArray("{\\b a{\\i b}c}d")
        << QList<TRun>{Run("a", b), Run("b", Fmt("Arial", 24, u"bi")), Run("c", b), Run("d")};
    // \plain clears every flag and sets the size back to 24 half-points; the font then comes from
    // \f0.
    QTest::newRow("\\plain resets")
        << QByteArray("\\f2\\fs28\\b\\i\\ul a\\plain\\f0 b")
        << QList<TRun>{Run("a", Fmt("Times New Roman", 28, u"biu")), Run("b")};
    // \pard resets only the paragraph format, so "b" is still bold. Only the last paragraph with
    // text is compared, so "a" is not checked.
    QTest::newRow("\\pard keeps character format")
        << QByteArray("\\b a\\par\\pard b") << QList<TRun>{Run("b", b)};
    // Empty groups, \b0 while bold is already off, and \i followed by \i0 all leave the format
    // unchanged, so the five letters read as one run.
    QTest::newRow("runs of one format merged")
        << QByteArray("a\\b0 b{}c{\\b0 d}\\i\\i0 e") << QList<TRun>{Run("abcde")};
}

// The runs of the last paragraph that holds text.
void Tst_Rtf::readCharacterFormats() {
    QFETCH(QByteArray, body);
    QFETCH(QList<TRun>, runs);
    const TDocument d = rtf::Read(File(body));
    QVERIFY(!d.paragraphs.isEmpty());
    QList<TRun> got;
    // Paragraphs without text are skipped, so a trailing empty paragraph does not hide the runs.
    for (const TParagraph& p : d.paragraphs)
        if (!p.text().isEmpty())
            got = p.runs;
    QCOMPARE(got, runs);
}

// These rows are whole files, not File's body, since each brings its own font table. The column
// lists the font of each run of the first paragraph, in order.
void Tst_Rtf::readFontTable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fonts"); // of each run of the first paragraph

    // Entries may sit in their own groups or follow one another in the table group. Either way,
    // each name ends at its semicolon.
    QTest::newRow("entries in groups")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                      "{\\f1\\fnil\\fcharset2 Symbol;}}\\f1 a\\f0 b}")
        << QStringList{"Symbol", "Arial"};
    QTest::newRow("entries without groups")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times New Roman;}"
                      "\\f1 a\\f0 b}")
        << QStringList{"Times New Roman", "Arial"};
    // The \*\panose and \*\falt groups inside the entry are not part of the name.
    QTest::newRow("panose and alternative name")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2"
                      "{\\*\\panose 02020603050405020304}Times New Roman{\\*\\falt Times};}}"
                      "\\f0 a}")
        << QStringList{"Times New Roman"};
    // \fN is a key, not a position, so f3 and f7 are found whatever their order in the table.
    QTest::newRow("numbers not in order")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f7 MS Sans Serif;}{\\f3 Arial;}}\\f3 a\\f7 b}")
        << QStringList{"Arial", "MS Sans Serif"};
    // \deffN names the font of text that names none, and \plain goes back to it.
    QTest::newRow("default font") << QByteArray(
                                         "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fswiss Arial;}"
                                         "{\\f1\\fmodern Courier New;}}a\\f0\\b b\\plain c}")
                                  << QStringList{"Courier New", "Arial", "Courier New"};
}

void Tst_Rtf::readFontTable() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fonts);
    const TDocument d = rtf::Read(bytes);
    // Exactly one paragraph: the font table makes no paragraph of its own.
    QCOMPARE(d.paragraphs.size(), 1);
    QStringList got;
    for (const TRun& r : d.paragraphs[0].runs)
        got.append(r.format.font);
    QCOMPARE(got, fonts);
    QCOMPARE(d.text().size(), fonts.size()); // one letter per run, no font name as text
}

// Paragraph shapes in the form Shape writes them.
void Tst_Rtf::readParagraphs_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("shapes");

    QTest::newRow("alignments")
        << QByteArray("\\pard\\ql a\\par\\pard\\qc b\\par\\pard\\qr c\\par\\pard\\qj d")
        << QStringList{"left fi0 li0 ri0|a", "center fi0 li0 ri0|b", "right fi0 li0 ri0|c",
                       "justify fi0 li0 ri0|d"};
    // Twips are kept as written, neither rounded nor converted.
    QTest::newRow("indents in twips")
        << QByteArray("\\pard\\li720\\fi-360\\ri360 a") << QStringList{"left fi-360 li720 ri360|a"};
    // Unrelated odd values are kept exactly, and a paragraph format given without \pard applies to
    // the first paragraph.
    QTest::newRow("odd indents") << QByteArray("\\li1\\fi725\\ri3 a")
                                 << QStringList{"left fi725 li1 ri3|a"};
    // Paragraph formats carry across \par until a \pard.
    QTest::newRow("format kept across \\par")
        << QByteArray("\\qc\\li100 a\\par b")
        << QStringList{"center fi0 li100 ri0|a", "center fi0 li100 ri0|b"};
    QTest::newRow("\\pard resets") << QByteArray("\\qr\\li100\\fi50\\ri30 a\\par\\pard b")
                                   << QStringList{"right fi50 li100 ri30|a", "left fi0 li0 ri0|b"};
    // The {\pntext...} group holds the bullet character and a tab as display text; the reader
    // drops it. The \*\pn group with \pnlvlblt makes the paragraph a bullet. The second item
    // repeats only the \pntext group and stays a bullet, since no \pard came between.
    QTest::newRow("WordPad bullets")
        << QByteArray("\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0"
                      "{\\pntxtb\\'B7}}\\fi-360\\li720 un\\par\r\n"
                      "{\\pntext\\f1\\'B7\\tab}deux\\par\r\n"
                      "\\pard trois")
        << QStringList{"left fi-360 li720 ri0 bullet|un", "left fi-360 li720 ri0 bullet|deux",
                       "left fi0 li0 ri0|trois"};
    // Without any \pntext group the bullet still holds until \pard. Here that \pard is followed by
    // \qc, so the second paragraph is centred.
    QTest::newRow("bullet ended by \\pard only")
        << QByteArray("{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}un\\par "
                      "\\pard\\qc deux")
        << QStringList{"left fi0 li0 ri0 bullet|un", "center fi0 li0 ri0|deux"};
    // Text after the last \par forms a final paragraph.
    QTest::newRow("text after the last \\par")
        << QByteArray("a\\par b") << QStringList{"left fi0 li0 ri0|a", "left fi0 li0 ri0|b"};
    // Each \par ends its paragraph and opens another. A file ending on \par therefore gets an
    // empty last paragraph, three paragraphs in all here.
    QTest::newRow("file ending on \\par")
        << QByteArray("a\\par b\\par ")
        << QStringList{"left fi0 li0 ri0|a", "left fi0 li0 ri0|b", "left fi0 li0 ri0|"};
    // Two \par give three empty paragraphs.
    QTest::newRow("empty paragraphs")
        << QByteArray("\\par\\par")
        << QStringList{"left fi0 li0 ri0|", "left fi0 li0 ri0|", "left fi0 li0 ri0|"};
    // An empty body still reads as one empty paragraph; a read document never has zero paragraphs.
    QTest::newRow("no text") << QByteArray() << QStringList{"left fi0 li0 ri0|"};
    // Line ends in the source are not text: "c\rd\ne" reads as "cde", and the CR LF after \par
    // adds nothing.
    QTest::newRow("CR and LF of the source ignored")
        << QByteArray("a\r\nb\\par\r\nc\rd\ne")
        << QStringList{"left fi0 li0 ri0|ab", "left fi0 li0 ri0|cde"};
    // \tab gives a tab and \line gives the line separator U+2028, both inside the same paragraph.
    QTest::newRow("\\tab and \\line inside a paragraph")
        << QByteArray("a\\tab b\\line c")
        << QStringList{QStringLiteral("left fi0 li0 ri0|a\tb\u2028c")};
}

void Tst_Rtf::readParagraphs() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, shapes);
    QCOMPARE(Shapes(rtf::Read(File(body))), shapes);
}

// Text as read, with paragraphs joined by "\n".
void Tst_Rtf::readText_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    // \'hh is a byte of code page 1252 written in hexadecimal, in either case.
    QTest::newRow("\\'e9") << QByteArray("\\'e9t\\'e9") << QStringLiteral("été");
    QTest::newRow("\\'E9 in capitals") << QByteArray("\\'E9") << QStringLiteral("é");
    QTest::newRow("\\'80 is the euro sign") << QByteArray("\\'80") << QStringLiteral("€");
    QTest::newRow("\\'9c\\'b0") << QByteArray("\\'9c\\'b0") << QStringLiteral("œ°");
    // Raw bytes above 0x7F are read in the same code page as \'hh.
    QTest::newRow("raw 1252 bytes") << QByteArray("\xe9t\xe9 \x80") << QStringLiteral("été €");
    QTest::newRow("\\u8364? under \\uc1") << QByteArray("\\uc1\\u8364?x") << QStringLiteral("€x");
    QTest::newRow("\\u8364? under the default \\uc")
        << QByteArray("\\u8364?x") << QStringLiteral("€x");
    // A \'hh escape counts as one fallback character.
    QTest::newRow("\\uc1 fallback as an escape")
        << QByteArray("\\u8364\\'80x") << QStringLiteral("€x");
    QTest::newRow("\\uc2 with two fallback bytes")
        << QByteArray("\\uc2\\u8364\\'80\\'80x") << QStringLiteral("€x");
    QTest::newRow("\\uc0 without fallback") << QByteArray("\\uc0\\u8364 x") << QStringLiteral("€x");
    QTest::newRow("\\uc scoped to its group")
        << QByteArray("{\\uc2\\u8364??}\\u8364?x") << QStringLiteral("€€x");
    // A negative value is taken as 65536 plus the value: -3913 + 65536 = 61623, which is 0xF0B7.
    QTest::newRow("negative \\u") << QByteArray("\\u-3913?") << QStringLiteral("\uf0b7");
    QTest::newRow("surrogate pair as two \\u")
        << QByteArray("\\u-10179?\\u-8704?") << QStringLiteral("😀");
    QTest::newRow("\\u in a word") << QByteArray("\\u233?t\\u233?") << QStringLiteral("été");
    // \~ is the no-break space.
    QTest::newRow("\\~") << QByteArray("a\\~b") << QStringLiteral("a\u00a0b");
    QTest::newRow("escaped characters") << QByteArray("a\\\\b\\{c\\}") << QStringLiteral("a\\b{c}");
    // One space after a control word ends the word and is dropped.
    QTest::newRow("space ends a control word") << QByteArray("\\b bold") << QStringLiteral("bold");
    // The second space is text.
    QTest::newRow("only one space ends it") << QByteArray("\\fs20  two") << QStringLiteral(" two");
    // A control symbol such as \{ takes no delimiter, so the space after it stays.
    QTest::newRow("control symbol keeps its space") << QByteArray("\\{ x") << QStringLiteral("{ x");
    // The space ends the parameter of \fs20, so the digits after it are text, not more parameter.
    QTest::newRow("digit after a parameter's space")
        << QByteArray("\\fs20 20 pt") << QStringLiteral("20 pt");
    // Unknown control words are dropped together with their parameters.
    QTest::newRow("unknown control words ignored")
        << QByteArray("\\foo12 x\\bar y\\lang1036 z") << QStringLiteral("xyz");
    // A \* group is skipped whole, nested groups included, whatever word follows the \*.
    QTest::newRow("\\*\\generator skipped")
        << QByteArray("{\\*\\generator Msftedit 5.41;}x") << QStringLiteral("x");
    QTest::newRow("unknown \\* group skipped")
        << QByteArray("{\\*\\foo {\\bar baz} qux}x") << QStringLiteral("x");
    // Picture data in hex gives no text, even when it runs across line ends.
    QTest::newRow("\\pict skipped")
        << QByteArray("{\\pict\\wmetafile8\\picw100\\pich100 0102abcd\r\nef01}x")
        << QStringLiteral("x");
    // Both picture groups are skipped.
    QTest::newRow("WordPad picture skipped")
        << QByteArray("{\\*\\shppict{\\pict\\pngblip 89504e47}}"
                      "{\\nonshppict{\\pict\\wmetafile8 0102}}x")
        << QStringLiteral("x");
    // Document information, the colour table and the style sheet give no text.
    QTest::newRow("\\info skipped")
        << QByteArray("{\\info{\\title Titre}{\\author Moi}{\\creatim\\yr2024\\mo3}}x")
        << QStringLiteral("x");
    QTest::newRow("\\colortbl skipped")
        << QByteArray("{\\colortbl ;\\red255\\green0\\blue0;}x") << QStringLiteral("x");
    QTest::newRow("\\stylesheet skipped")
        << QByteArray("{\\stylesheet{ Normal;}{\\s1 heading 1;}}x") << QStringLiteral("x");
    // A font table inside the body, after the header's, is skipped too; its names do not become
    // text.
    QTest::newRow("second font table skipped")
        << QByteArray("{\\fonttbl{\\f9 Wingdings;}}x") << QStringLiteral("x");
    QTest::newRow("paragraphs joined") << QByteArray("a\\par b") << QStringLiteral("a\nb");
}

void Tst_Rtf::readText() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(rtf::Read(File(body)).text(), text);
}

// A whole file as WordPad writes one: title, formats, a bulleted list and
// its trailing empty paragraphs.
void Tst_Rtf::readWordPadFile() {
    const QByteArray file =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 "
        "Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang1036\\b\\f0"
        "\\fs28 Titre\\par\r\n"
        "\\pard\\b0\\fs20 Texte \\i italique\\i0  et \\ul soulign\\'e9\\ulnone .\\par\r\n"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
        "\\fi-720\\li720 un\\par\r\n"
        "{\\pntext\\f1\\'B7\\tab}deux\\par\r\n"
        "\\pard\\par\r\n"
        "}\r\n";
    const TCharFormat small = Fmt("Arial", 20);
    // Character formats carry across \par and \pard, so the title's bold and 28 half-points last
    // until \b0\fs20. "\i0  et" keeps one of its two spaces. The \par that ends "deux" opens a
    // paragraph, and "\pard\par" closes it and opens another, which gives the two empty paragraphs
    // at the end.
    const TDocument expected = Doc({
        Para({Run("Titre", Fmt("Arial", 28, u"b"))}, TAlign::Center),
        Para({Run("Texte ", small), Run("italique", Fmt("Arial", 20, u"i")), Run(" et ", small),
              Run("souligné", Fmt("Arial", 20, u"u")), Run(".", small)}),
        Bullet({Run("un", small)}, -720, 720),
        Bullet({Run("deux", small)}, -720, 720),
        Para({}),
        Para({}),
    });
    QCOMPARE(rtf::Read(file), expected);
}

// Malformed input of many kinds: unbalanced braces, cut-off escapes, bad hex digits, numbers past
// the int range, an unknown font number, a \bin longer than the data, raw bytes, 200000 unclosed
// braces and 5000 paragraphs.
void Tst_Rtf::readGarbage_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("braces closed too often") << QByteArray("{\\rtf1 a}}} b}");
    QTest::newRow("braces never closed") << QByteArray("{\\rtf1 {{{\\b a");
    QTest::newRow("only closing braces") << QByteArray("}}}}");
    QTest::newRow("truncated \\'4") << QByteArray("{\\rtf1 a\\'4");
    QTest::newRow("truncated \\'") << QByteArray("{\\rtf1 a\\'");
    QTest::newRow("bad hex digits") << QByteArray("{\\rtf1 a\\'zzb\\'4g}");
    QTest::newRow("trailing backslash") << QByteArray("{\\rtf1 a\\");
    QTest::newRow("truncated \\u") << QByteArray("{\\rtf1 \\u");
    QTest::newRow("\\u without fallback at the end") << QByteArray("{\\rtf1 \\uc5\\u8364");
    QTest::newRow("huge numbers") << QByteArray(
        "{\\rtf1 \\u-99999999999? \\fs99999999999 a\\li-2147483649\\fi2147483648 "
        "\\ri99999999999999999999 b\\uc99999999999 \\u65 c\\f99999999999 d}");
    QTest::newRow("zero and negative sizes") << QByteArray("{\\rtf1 \\fs0 a\\fs-4 b}");
    QTest::newRow("unknown font number") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f5 a}");
    QTest::newRow("font table never closed") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial");
    QTest::newRow("\\* at the end") << QByteArray("{\\rtf1 {\\*");
    QTest::newRow("binary data") << QByteArray("{\\rtf1 {\\pict\\bin99999 ab}} c");
    QTest::newRow("plain text") << QByteArray("Objet : relev\xe9\r\nligne 2\r\n");
    // The length is given so that the embedded NUL bytes stay in the data.
    QTest::newRow("control bytes") << QByteArray("\x00\xff\xfe{\\}\\'\x00\x01\\\x00", 12);
    // 200000 opening braces, none of them closed.
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "a";
    QTest::newRow("many paragraphs") << QByteArray("{\\rtf1 ") + QByteArray("\\par").repeated(5000);
    QTest::newRow("control characters as \\u")
        << QByteArray("{\\rtf1 a\\u0?b\\u1?c\\u10?d\\u13?e\\u9?f}");
    QTest::newRow("control characters in a font name")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 A\\tab r\\u10?ial\\'0d;}}\\f0 a}");
}

// Any bytes give a document, one the writer writes back unchanged.
void Tst_Rtf::readGarbage() {
    // Two checks: the document has at least one paragraph, and whatever the reader makes of the
    // bytes, writing it and reading it again gives the same document.
    QFETCH(QByteArray, bytes);
    const TDocument d = rtf::Read(bytes);
    QVERIFY(!d.paragraphs.isEmpty());
    QCOMPARE(rtf::Read(rtf::Write(d)), d);
}

// --- Writer --------------------------------------------------------------------

void Tst_Rtf::writeThenRead_data() {
    // Documents that must come back unchanged from Write followed by Read.
    QTest::addColumn<TDocument>("document");

    // A run with no font named must stay without one, not take the previous run's font.
    QTest::newRow("every attribute") << Doc({Para({
        Run("plain "),
        Run("bold ", Fmt("Arial", 24, u"b")),
        Run("italic ", Fmt("Arial", 24, u"i")),
        Run("underlined ", Fmt("Arial", 24, u"u")),
        Run("all three ", Fmt("MS Sans Serif", 21, u"biu")),
        Run("large ", Fmt("Times New Roman", 40)),
        Run("tiny ", Fmt("Times New Roman", 2)),
        Run("no font named", Fmt(QString(), 24)),
        Run(" bold, no font", Fmt(QString(), 20, u"b")),
    })});
    QTest::newRow("alignments") << Doc(
        {Para({Run("l")}, TAlign::Left), Para({Run("c")}, TAlign::Center),
         Para({Run("r")}, TAlign::Right), Para({Run("j")}, TAlign::Justify)});
    // Indents of one twip, negative first indents and a right indent on its own are all kept
    // exactly.
    QTest::newRow("indents to the twip") << Doc(
        {Para({Run("a")}, TAlign::Left, 1, 725, 3), Para({Run("b")}, TAlign::Justify, -360, 720, 0),
         Para({Run("c")}, TAlign::Left, 0, 0, 1), Para({Run("d")}, TAlign::Right, -1, 1, 725),
         Para({Run("e")}, TAlign::Center, 567, 0, 1134), Para({Run("f")}, TAlign::Left, -15, 0, 0),
         Para({Run("g")})});
    // A hanging indent without the flag is not a bullet, and a bullet with zero indents stays a
    // bullet.
    QTest::newRow("bullets") << Doc(
        {Bullet({Run("un")}), Bullet({Run("deux", Fmt("Arial", 20, u"b"))}),
         Para({Run("sans puce")}, TAlign::Left, -360, 720), Bullet({Run("trois")}, 0, 0),
         Para({Run("centré")}, TAlign::Center)});
    // Tabs and line separators alone in a run or between other characters, in plain and in bold.
    QTest::newRow("tabs and line breaks")
        << Doc({Para({Run(QStringLiteral("a\tb\u2028c"))}), Para({Run(QStringLiteral("\t"))}),
                Para({Run(QStringLiteral("\u2028"))}),
                Para({Run(QStringLiteral("\t\u2028\t"), Fmt("Arial", 24, u"b"))})});
    // Characters outside code page 1252 next to 1252 characters in italic. Among them are one past
    // 16 bits and one in the private-use range.
    QTest::newRow("outside code page 1252") << Doc({Para({
        Run(QStringLiteral("Łódź € 😀 ő ✓ 中文 \uf0b7 ")),
        Run(QStringLiteral("é à ç œ Ÿ – « » ° \u00a0"), Fmt("Arial", 24, u"i")),
    })});
    // Text that looks like RTF syntax must be escaped, so that it reads back as text.
    QTest::newRow("braces and backslashes")
        << Doc({Para({Run(QStringLiteral("{a}\\b\\par c\\'e9 \\u8364? }{"))})});
    // Each run starts with something a control word could swallow. A digit right after a format
    // change must not become a parameter, a leading space must not be taken as a delimiter, and
    // two spaces must stay two.
    QTest::newRow("text against control words") << Doc({Para({
        Run("x"),
        Run("12", Fmt("Arial", 24, u"b")),
        Run(" 3", Fmt("Arial", 24, u"i")),
        Run("a b", Fmt("Arial", 20)),
        Run("  two spaces ", Fmt("Times New Roman", 20)),
        Run(";", Fmt("MS Sans Serif", 20)),
    })});
    // Empty paragraphs keep their formats even without runs.
    QTest::newRow("empty paragraphs")
        << Doc({Para({}), Para({Run("a")}), Para({}, TAlign::Center, 0, 720, 0), Para({})});
    QTest::newRow("one empty paragraph") << Doc({Para({})});
    // Font names with spaces and accented letters.
    QTest::newRow("font names with blanks and accents") << Doc({Para({
        Run("a", Fmt("Segoe UI Semibold")),
        Run("b", Fmt(QStringLiteral("Police élégante"))),
    })});
}

void Tst_Rtf::writeThenRead() {
    QFETCH(TDocument, document);
    // The output is itself recognised by IsRtf.
    const QByteArray bytes = rtf::Write(document);
    QVERIFY(rtf::IsRtf(bytes));
    QCOMPARE(rtf::Read(bytes), document);
}

// Neighbouring runs of one format come back as one run: "ab" with "cd" and "e" with "f" give two
// runs.
void Tst_Rtf::writerMergesRuns() {
    const TDocument split = Doc({Para({Run("ab"), Run("cd"), Run("e", Fmt("Arial", 24, u"b")),
                                       Run("f", Fmt("Arial", 24, u"b"))})});
    const TDocument merged = Doc({Para({Run("abcd"), Run("ef", Fmt("Arial", 24, u"b"))})});
    QCOMPARE(rtf::Read(rtf::Write(split)), merged);
}

// The written list carries both the bullet's numbering group and its
// {\pntext} text, and reading that gives the bullet once, as a format.
void Tst_Rtf::writerBulletNotDoubled() {
    const TDocument d = Doc({Bullet({Run("un")}), Bullet({Run("deux")})});
    const QByteArray bytes = rtf::Write(d);
    QVERIFY2(bytes.contains("\\pntext"), bytes.constData());
    QVERIFY2(bytes.contains("\\pnlvlblt"), bytes.constData());
    const TDocument back = rtf::Read(bytes);
    // The bullet's display text is not read as characters, so the text holds only the words.
    QCOMPARE(back.text(), QStringLiteral("un\ndeux"));
    QCOMPARE(back, d);
}

void Tst_Rtf::writerOutsideCodePage() {
    const QByteArray bytes = rtf::Write(Doc({Para({Run(QStringLiteral("Ł"))})}));
    QVERIFY2(bytes.contains("\\ansicpg1252"), bytes.constData());
    QVERIFY2(bytes.contains("\\u321?"), bytes.constData());
}

// A document with no paragraphs writes a file that reads back as one empty paragraph, so here
// Read(Write(d)) differs from d.
void Tst_Rtf::writeEmptyDocument() {
    const QByteArray bytes = rtf::Write(TDocument{});
    QVERIFY(rtf::IsRtf(bytes));
    const TDocument back = rtf::Read(bytes);
    QCOMPARE(back.paragraphs.size(), 1);
    QCOMPARE(back.text(), QString());
}

// --- QTextDocument adapter ------------------------------------------------------

void Tst_Rtf::textDocumentRoundTrip_data() {
    // Documents that the QTextDocument adapter must carry both ways unchanged.
    QTest::addColumn<TDocument>("document");

    QTest::newRow("every attribute") << Doc({Para({
        Run("plain "),
        Run("bold ", Fmt("Arial", 24, u"b")),
        Run("italic ", Fmt("Arial", 24, u"i")),
        Run("underlined ", Fmt("Arial", 24, u"u")),
        Run("all three ", Fmt("Times New Roman", 21, u"biu")),
        Run("large", Fmt("Arial", 40)),
    })});
    // A font name the system may lack comes back as written, not as a substituted family.
    QTest::newRow("a font not installed keeps its name")
        << Doc({Para({Run("Quobrantile", Fmt("MS Sans Serif", 20)),
                      Run(" Transports", Fmt("Police Imaginaire Tarvelinaro", 17, u"b"))})});
    QTest::newRow("alignments") << Doc(
        {Para({Run("l")}, TAlign::Left), Para({Run("c")}, TAlign::Center),
         Para({Run("r")}, TAlign::Right), Para({Run("j")}, TAlign::Justify)});
    QTest::newRow("indents to the twip") << Doc({Para({Run("a")}, TAlign::Left, 1, 725, 3),
                                                 Para({Run("b")}, TAlign::Justify, -360, 720, 0),
                                                 Para({Run("c")}, TAlign::Right, -1, 1, 725),
                                                 Para({Run("d")}, TAlign::Center, 567, 0, 1134)});
    // Bullets with their own indents, with a hanging-indent paragraph between them that is not a
    // bullet.
    QTest::newRow("bullets") << Doc({Para({Run("avant")}), Bullet({Run("un")}),
                                     Bullet({Run("deux", Fmt("Arial", 20, u"b"))}, -285, 1134),
                                     Para({Run("entre")}, TAlign::Left, -360, 720),
                                     Bullet({Run("trois")}, 0, 0)});
    // A tab, a line separator, a character past 16 bits and RTF's own syntax characters, all in
    // one run.
    QTest::newRow("tabs, line breaks, characters")
        << Doc({Para({Run(QStringLiteral("a\tb\u2028c Ł€😀 {\\}"))})});
    QTest::newRow("empty paragraph between")
        << Doc({Para({Run("a")}), Para({}), Para({Run("b")}, TAlign::Center, 0, 720, 0)});
}

void Tst_Rtf::textDocumentRoundTrip() {
    QFETCH(TDocument, document);
    QCOMPARE(ViaQt(document), document);
}

// What the display sees: blocks, pixel indents at 4/3 px per point (a
// twip is 1/15 px), a disc list for bullets, the family names as written.
void Tst_Rtf::textDocumentStructure() {
    // Worked numbers: 28 half-points are 14 points. Twips divide by 15, so 150, 300 and 450 give a
    // text indent of 10, a left margin of 20 and a right margin of 30.
    const TDocument rich = Doc({
        Para({Run("Titre", Fmt("MS Sans Serif", 28, u"b"))}, TAlign::Center),
        Bullet({Run("un")}, -360, 720),
        Para({Run("fin")}, TAlign::Right, 150, 300, 450),
    });
    QTextDocument document;
    rtf::ToTextDocument(rich, &document);
    QCOMPARE(document.blockCount(), 3);
    QCOMPARE(document.toPlainText(), QStringLiteral("Titre\nun\nfin"));

    const QTextBlock title = document.firstBlock();
    QVERIFY(title.blockFormat().alignment() & Qt::AlignHCenter);
    QVERIFY(!title.textList());
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    // The family is checked against the name as written in the run.
    QVERIFY(titleFormat.fontFamilies().toStringList().contains(QStringLiteral("MS Sans Serif")));
    QCOMPARE(titleFormat.fontPointSize(), 14.0);
    // Bold may come as any weight from Bold upward.
    QVERIFY(titleFormat.fontWeight() >= QFont::Bold);

    const QTextBlock item = title.next();
    QVERIFY(item.textList());
    QCOMPARE(item.textList()->format().style(), QTextListFormat::ListDisc);

    const QTextBlock last = item.next();
    QVERIFY(last.blockFormat().alignment() & Qt::AlignRight);
    QCOMPARE(last.blockFormat().leftMargin(), 20.0);
    QCOMPARE(last.blockFormat().textIndent(), 10.0);
    QCOMPARE(last.blockFormat().rightMargin(), 30.0);
}

// A run that names no font shows in the document's default family.
void Tst_Rtf::textDocumentUnnamedFont() {
    // The run's unnamed font reads back as the document's default family, so this round trip does
    // not return its input.
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    rtf::ToTextDocument(Doc({Para({Run("a", Fmt(QString(), 24))})}), &document);
    const TDocument back = rtf::FromTextDocument(document);
    QCOMPARE(back.paragraphs.size(), 1);
    QCOMPARE(back.paragraphs[0].runs.size(), 1);
    QCOMPARE(back.paragraphs[0].runs[0].format.font, QStringLiteral("MS Sans Serif"));
}

// --- Placeholders --------------------------------------------------------------

void Tst_Rtf::placeholders() {
    // The six keys, bracketed and in capitals, each followed by its field's value. The order is
    // fixed: civility, driver, issue date, start, end, infractions.
    letter::TLetterFields f;
    f.civility = QStringLiteral("Monsieur");
    f.driver = QStringLiteral("Jean Martin");
    f.issued = QStringLiteral("15/03/2024");
    f.start = QStringLiteral("01/03/2024");
    f.end = QStringLiteral("14/03/2024");
    f.infractions = QStringLiteral("Conduite continue : 5 h 10\nRepos journalier : 8 h 00");
    const QList<letter::TPlaceholder> list = letter::Placeholders(f);
    QStringList got;
    for (const letter::TPlaceholder& p : list)
        got << p.key << p.value;
    QCOMPARE(got, (QStringList{"[CIVILITE]", f.civility, "[CHAUFFEUR]", f.driver, "[DATE_EMISSION]",
                               f.issued, "[DEBUT]", f.start, "[FIN]", f.end, "[INFRACTIONS]",
                               f.infractions}));
}

// Each row gives a document, the values to put in, the document expected after filling, and how
// many placeholders were replaced.
void Tst_Rtf::fillPlaceholders_data() {
    QTest::addColumn<TDocument>("document");
    QTest::addColumn<QList<letter::TPlaceholder>>("values");
    QTest::addColumn<TDocument>("expected");
    QTest::addColumn<int>("count");
    const TCharFormat b = Fmt("Arial", 24, u"b");
    const TCharFormat i = Fmt("Arial", 24, u"i");

    letter::TLetterFields f;
    f.civility = QStringLiteral("Monsieur");
    f.driver = QStringLiteral("Jean Martin");
    f.issued = QStringLiteral("15/03/2024");
    f.start = QStringLiteral("01/03/2024");
    f.end = QStringLiteral("14/03/2024");
    f.infractions = QStringLiteral("Conduite continue : 5 h 10");
    // Every key appears once, two of them in the first paragraph, so there are six replacements;
    // the infractions paragraph keeps its indent.
    QTest::newRow("all six")
        << Doc({Para({Run("[CIVILITE] [CHAUFFEUR]")}), Para({Run("Le [DATE_EMISSION]")}),
                Para({Run("du [DEBUT] au [FIN] :")}),
                Para({Run("[INFRACTIONS]")}, TAlign::Left, 0, 1134)})
        << letter::Placeholders(f)
        << Doc({Para({Run("Monsieur Jean Martin")}), Para({Run("Le 15/03/2024")}),
                Para({Run("du 01/03/2024 au 14/03/2024 :")}),
                Para({Run("Conduite continue : 5 h 10")}, TAlign::Left, 0, 1134)})
        << 6;
    // Keys match in any case and every occurrence counts: three in the first paragraph plus one in
    // the second make 4.
    QTest::newRow("any case, every occurrence")
        << Doc({Para({Run("[civilite], [Civilite] et [CIVILITE]")}), Para({Run("[CiViLiTe]")})})
        << Values({"[CIVILITE]", "Madame"})
        << Doc({Para({Run("Madame, Madame et Madame")}), Para({Run("Madame")})}) << 4;
    // A key split over two runs is still found. The value takes the format of the run holding the
    // "[", plain here, and the bold run keeps only " !".
    QTest::newRow("across two runs") << Doc({Para({Run("Cher [CHAUF"), Run("FEUR] !", b)})})
                                     << Values({"[CHAUFFEUR]", "Jean Martin"})
                                     << Doc({Para({Run("Cher Jean Martin"), Run(" !", b)})}) << 1;
    // The "[" is bold, so the whole value is bold; what follows the key stays italic.
    QTest::newRow("in the format of its first character")
        << Doc({Para({Run("x "), Run("[", b), Run("CHAUFFEUR] y", i)})})
        << Values({"[CHAUFFEUR]", "Jean"}) << Doc({Para({Run("x "), Run("Jean", b), Run(" y", i)})})
        << 1;
    // A key over four runs takes the plain format of "[D", and the value then joins "]." in one
    // plain run.
    QTest::newRow("across several runs")
        << Doc({Para({Run("[D"), Run("EB", i), Run("UT", b), Run("]."), Run("fin", i)})})
        << Values({"[DEBUT]", "01/03/2024"}) << Doc({Para({Run("01/03/2024."), Run("fin", i)})})
        << 1;
    // Inserted text is never searched again. The civility's value "[CHAUFFEUR]" stays as text,
    // while the driver key in the original text gets its own value: 2 replacements.
    QTest::newRow("a value is not searched again")
        << Doc({Para({Run("[CIVILITE] [CHAUFFEUR]")})})
        << Values({"[CIVILITE]", "[CHAUFFEUR]", "[CHAUFFEUR]", "[CIVILITE] Martin"})
        << Doc({Para({Run("[CHAUFFEUR] [CIVILITE] Martin")})}) << 2;
    // A value holding its own key does not loop: one replacement.
    QTest::newRow("a value holding its own placeholder")
        << Doc({Para({Run("[CHAUFFEUR]")})}) << Values({"[CHAUFFEUR]", "[chauffeur][CHAUFFEUR]"})
        << Doc({Para({Run("[chauffeur][CHAUFFEUR]")})}) << 1;
    // Each line of a multi-line value becomes its own paragraph. Each takes the placeholder
    // paragraph's alignment and indents and the placeholder's character format.
    QTest::newRow("lines become paragraphs of the same format")
        << Doc({Para({Run("avant")}),
                Para({Run("[INFRACTIONS]", i)}, TAlign::Justify, -360, 1134, 567),
                Para({Run("après")})})
        << Values({"[INFRACTIONS]", "un\ndeux\ntrois"})
        << Doc({Para({Run("avant")}), Para({Run("un", i)}, TAlign::Justify, -360, 1134, 567),
                Para({Run("deux", i)}, TAlign::Justify, -360, 1134, 567),
                Para({Run("trois", i)}, TAlign::Justify, -360, 1134, 567), Para({Run("après")})})
        << 1;
    // Text before the key stays in the first paragraph and text after it moves to the last; both
    // paragraphs keep the alignment.
    QTest::newRow("lines amid text")
        << Doc({Para({Run("du "), Run("[INFRACTIONS]", b), Run(" fin")}, TAlign::Center)})
        << Values({"[INFRACTIONS]", "a\nb"})
        << Doc({Para({Run("du "), Run("a", b)}, TAlign::Center),
                Para({Run("b", b), Run(" fin")}, TAlign::Center)})
        << 1;
    // An empty value removes the key, so the spaces on either side of it meet.
    QTest::newRow("empty value") << Doc({Para({Run("du [DEBUT] au [FIN].")})})
                                 << Values({"[DEBUT]", "", "[FIN]", ""})
                                 << Doc({Para({Run("du  au .")})}) << 2;
    // Two keys with nothing between them both match.
    QTest::newRow("side by side") << Doc({Para({Run("[DEBUT][FIN]")})})
                                  << Values({"[DEBUT]", "01", "[FIN]", "02"})
                                  << Doc({Para({Run("0102")})}) << 2;
    // Unknown keys, unclosed brackets and an empty bracket pair are left untouched: 0
    // replacements.
    QTest::newRow("brackets that are no placeholder")
        << Doc({Para({Run("[AUTRE] [CHAUFFEUR [FIN [] CHAUFFEUR]")})})
        << Values({"[CHAUFFEUR]", "x", "[FIN]", "y"})
        << Doc({Para({Run("[AUTRE] [CHAUFFEUR [FIN [] CHAUFFEUR]")})}) << 0;
    // A match never spans a paragraph end.
    QTest::newRow("never across paragraphs")
        << Doc({Para({Run("[CHAUF")}), Para({Run("FEUR]")})}) << Values({"[CHAUFFEUR]", "x"})
        << Doc({Para({Run("[CHAUF")}), Para({Run("FEUR]")})}) << 0;
}

// Filling works on a QTextDocument and returns the number of replacements; the result is compared
// after reading it back.
void Tst_Rtf::fillPlaceholders() {
    QFETCH(TDocument, document);
    QFETCH(QList<letter::TPlaceholder>, values);
    QFETCH(TDocument, expected);
    QFETCH(int, count);
    QTextDocument qt;
    rtf::ToTextDocument(document, &qt);
    QCOMPARE(rtf::FillPlaceholders(&qt, values), count);
    QCOMPARE(rtf::FromTextDocument(qt), expected);
}

// --- The shipped template ----------------------------------------------------------

// Written by hand in code page 1252 escapes, every placeholder whole in one
// run, the formats a letter uses.
void Tst_Rtf::shippedTemplate() {
    QFile file(TemplatePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY(rtf::IsRtf(bytes));
    // Every byte must be below 0x80.
    for (const char c : bytes)
        QVERIFY2(uchar(c) < 0x80, "the template is 7-bit: accents as \\'hh");
    QVERIFY(bytes.contains("\\ansicpg1252"));

    const TDocument d = rtf::Read(bytes);
    // Each key must appear whole within a single run, checked run by run.
    for (const char* key :
         {"[CIVILITE]", "[CHAUFFEUR]", "[DATE_EMISSION]", "[DEBUT]", "[FIN]", "[INFRACTIONS]"}) {
        bool whole = false;
        for (const TParagraph& p : d.paragraphs)
            for (const TRun& r : p.runs)
                whole = whole || r.text.contains(QLatin1String(key));
        QVERIFY2(whole, key);
    }
    const QString text = d.text();
    QVERIFY(text.contains(QStringLiteral("Quobrantile Transports")));
    QVERIFY(text.contains(QStringLiteral("Le [DATE_EMISSION]")));
    QVERIFY(text.contains(QStringLiteral("[CIVILITE] [CHAUFFEUR]")));
    QVERIFY(text.contains(QStringLiteral("\n[CIVILITE],\n")));
    QVERIFY(text.contains(QStringLiteral("(CE) n° 561/2006")));
    QVERIFY(text.contains(QStringLiteral("Le responsable d'exploitation")));
    // If the reader kept the bullet's \pntext text, it would show up as U+00B7 or U+F0B7.
    QVERIFY(!text.contains(QChar(0xB7)) && !text.contains(QChar(0xF0B7))); // no doubled bullet

    bool boldObject = false;
    int centred = 0;
    int bullets = 0;
    int indentedInfractions = 0;
    QStringList fonts;
    for (const TParagraph& p : d.paragraphs) {
        for (const TRun& r : p.runs) {
            // The subject line must be one bold run of exactly this text.
            boldObject = boldObject || (r.format.bold &&
                                        r.text == QStringLiteral("Objet : relevé des infractions "
                                                                 "à la réglementation sociale "
                                                                 "européenne"));
            if (!fonts.contains(r.format.font))
                fonts.append(r.format.font);
        }
        // A bool adds as 0 or 1, so exactly one non-empty paragraph must be centred.
        centred += p.align == TAlign::Center && !p.text().isEmpty();
        bullets += p.bullet;
        // The [INFRACTIONS] paragraph must be indented; the filled lines take that indent, as
        // shippedTemplateFilled checks.
        indentedInfractions += p.text() == QStringLiteral("[INFRACTIONS]") && p.leftIndent > 0;
    }
    QVERIFY(boldObject);
    QCOMPARE(centred, 1);
    QVERIFY(bullets >= 2);
    QCOMPARE(indentedInfractions, 1);
    QVERIFY2(fonts.contains(QStringLiteral("Arial")), qPrintable(fonts.join(u',')));
    QVERIFY2(fonts.contains(QStringLiteral("MS Sans Serif")), qPrintable(fonts.join(u',')));

    // The editor saves it back as it was read.
    QCOMPARE(rtf::Read(rtf::Write(d)), d);
}

// Filled the way the infractions tab fills it: every placeholder gone, the
// infractions in paragraphs of their own placed as the placeholder was.
void Tst_Rtf::shippedTemplateFilled() {
    QFile file(TemplatePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QTextDocument document;
    rtf::ToTextDocument(rtf::Read(file.readAll()), &document);

    letter::TLetterFields f;
    f.civility = QStringLiteral("Monsieur");
    f.driver = QStringLiteral("Jean Martin");
    f.issued = QStringLiteral("15/03/2024");
    f.start = QStringLiteral("01/03/2024");
    f.end = QStringLiteral("14/03/2024");
    f.infractions = QStringLiteral("04/03/2024 : conduite continue de 5 h 10\n"
                                   "07/03/2024 : repos journalier de 8 h 00");
    // [CIVILITE] three times (address, salutation, closing), the others once.
    QCOMPARE(rtf::FillPlaceholders(&document, letter::Placeholders(f)), 8);

    const TDocument d = rtf::FromTextDocument(document);
    const QString text = d.text();
    QVERIFY2(!text.contains(u'['), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Monsieur Jean Martin\n")));
    QVERIFY(text.contains(QStringLiteral("\nMonsieur,\n")));
    QVERIFY(text.contains(QStringLiteral("du 01/03/2024 au 14/03/2024")));
    int infractionParagraphs = 0;
    // A paragraph that starts with "0" and holds " : " is taken as an infraction line. Each must
    // carry the placeholder's left indent, and the two lines give 2.
    for (const TParagraph& p : d.paragraphs)
        if (p.text().startsWith(QStringLiteral("0")) && p.text().contains(QStringLiteral(" : ")))
            infractionParagraphs += p.leftIndent > 0;
    QCOMPARE(infractionParagraphs, 2);
}

// --- Letter names and plain-text files ------------------------------------------------

void Tst_Rtf::filledLetterName_data() {
    // The result is the template's path without its last extension, whatever it is and in any
    // case, then "_", the safe form of the name, and ".rtf" in lower case. Dots in folder names
    // are not extensions.
    QTest::addColumn<QString>("templatePath");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("expected");
    const QString jm = QStringLiteral("Jean Martin");

    QTest::newRow(".RTF") << "C:/Modeles/releve.RTF" << jm << "C:/Modeles/releve_Jean Martin.rtf";
    QTest::newRow(".rtf") << "C:/Modeles/releve.rtf" << jm << "C:/Modeles/releve_Jean Martin.rtf";
    QTest::newRow(".Rtf") << "/opt/tarvelinaro/releve.Rtf" << jm
                          << "/opt/tarvelinaro/releve_Jean Martin.rtf";
    QTest::newRow("no extension") << "C:/Modeles/releve" << jm
                                  << "C:/Modeles/releve_Jean Martin.rtf";
    QTest::newRow("other extension")
        << "/opt/t/modele.doc" << jm << "/opt/t/modele_Jean Martin.rtf";
    // Only the last extension goes, so modele.rtf.rtf keeps modele.rtf.
    QTest::newRow("only its own extension")
        << "/opt/t/modele.rtf.rtf" << jm << "/opt/t/modele.rtf_Jean Martin.rtf";
    QTest::newRow("dotted folder")
        << "C:/a.rtf.d/releve.rtf" << jm << "C:/a.rtf.d/releve_Jean Martin.rtf";
    QTest::newRow("dotted folder, no extension")
        << "C:/a.rtf.d/releve" << jm << "C:/a.rtf.d/releve_Jean Martin.rtf";
    QTest::newRow("accents") << QStringLiteral("/opt/t/relevé.rtf") << QStringLiteral("Zoé Lefèvre")
                             << QStringLiteral("/opt/t/relevé_Zoé Lefèvre.rtf");
    // An empty name becomes "_", hence two underscores in a row.
    QTest::newRow("empty name") << "C:/Modeles/releve.rtf"
                                << ""
                                << "C:/Modeles/releve__.rtf";
    QTest::newRow("slash") << "C:/Modeles/releve.rtf"
                           << "Jean/Martin"
                           << "C:/Modeles/releve_Jean_Martin.rtf";
    QTest::newRow("backslash") << "C:/Modeles/releve.rtf"
                               << "Jean\\Martin"
                               << "C:/Modeles/releve_Jean_Martin.rtf";
    QTest::newRow("colon") << "C:/Modeles/releve.rtf"
                           << "C:Martin"
                           << "C:/Modeles/releve_C_Martin.rtf";
    // In "a/../b", each separator and the dot pair become "_", three in a row.
    QTest::newRow("dots between separators") << "C:/Modeles/releve.rtf"
                                             << "a/../b"
                                             << "C:/Modeles/releve_a___b.rtf";
    // Blanks and the dot at both ends are trimmed.
    QTest::newRow("blanks and dots at the ends") << "C:/Modeles/releve.rtf"
                                                 << " Jean Martin. "
                                                 << "C:/Modeles/releve_Jean Martin.rtf";
    // A path written with Windows separators keeps them, on every system.
    QTest::newRow("backslashes") << "C:\\Modeles\\releve.RTF" << jm
                                 << "C:\\Modeles\\releve_Jean Martin.rtf";
    QTest::newRow("backslashes, dotted folder")
        << "C:\\a.rtf.d\\releve" << jm << "C:\\a.rtf.d\\releve_Jean Martin.rtf";
}

void Tst_Rtf::filledLetterName() {
    QFETCH(QString, templatePath);
    QFETCH(QString, driver);
    QFETCH(QString, expected);
    QCOMPARE(letter::FilledLetterName(templatePath, driver), expected);
}

// Names that try to climb out of the folder, name a root or a drive, or hold reserved or control
// characters. The row names show tab and newline as \t and \n.
void Tst_Rtf::filledLetterNameStaysInFolder_data() {
    QTest::addColumn<QString>("driver");
    for (const char* name :
         {"../../etc/passwd", "..", ".", "/", "\\..\\..\\Windows\\win.ini", "C:\\Windows\\x",
          "..Jean", "Jean..", ". . .", "/abs/path", "~/x", "  ../  ", "a/./b", "....//....//",
          "CON", "x:\\y", "\"<>|*?", "a\tb\nc"})
        QTest::newRow(QByteArray(name).replace('\t', "\\t").replace('\n', "\\n").constData())
            << QString::fromLatin1(name);
}

void Tst_Rtf::filledLetterNameStaysInFolder() {
    QFETCH(QString, driver);
    for (const QString& templatePath :
         {QStringLiteral("C:/Modeles/releve.RTF"), QStringLiteral("/opt/tarvelinaro/releve"),
          QStringLiteral("/opt/a.rtf.d/releve.rtf")}) {
        const QString name = letter::FilledLetterName(templatePath, driver);
        const QFileInfo info(name);
        // The file stays in the template's folder.
        QCOMPARE(info.path(), QFileInfo(templatePath).path());
        // cleanPath leaves the name unchanged, so no "..", "." or doubled separator remains.
        QCOMPARE(QDir::cleanPath(name), name);
        const QString file = info.fileName();
        QVERIFY2(file.startsWith(QStringLiteral("releve_")) &&
                     file.endsWith(QStringLiteral(".rtf")),
                 qPrintable(file));
        // 7 is the length of "releve_", and 11 adds the four characters of ".rtf", so part is what
        // lies between them.
        const QString part = file.mid(7, file.size() - 11);
        QCOMPARE(part, letter::SafeFileNamePart(driver));
    }
}

void Tst_Rtf::safeFileNamePart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Jean Martin"
                           << "Jean Martin";
    QTest::newRow("accents and hyphen")
        << QStringLiteral("Zoé Durand-Lefèvre") << QStringLiteral("Zoé Durand-Lefèvre");
    QTest::newRow("one dot kept") << "J. Martin"
                                  << "J. Martin";
    QTest::newRow("slash") << "a/b"
                           << "a_b";
    QTest::newRow("backslash") << "a\\b"
                               << "a_b";
    QTest::newRow("colon") << "C:x"
                           << "C_x";
    QTest::newRow("refused characters") << "a*b?c\"d<e>f|g"
                                        << "a_b_c_d_e_f_g";
    QTest::newRow("control characters") << "a\tb\nc\x01"
                                           "d"
                                        << "a_b_c_d";
    QTest::newRow("two dots") << "a..b"
                              << "a_b";
    QTest::newRow("three dots") << "a...b"
                                << "a_b";
    // Three "_": one for each slash and one for the dot pair.
    QTest::newRow("dots between separators") << "a/../b"
                                             << "a___b";
    QTest::newRow("blanks trimmed") << "  Jean Martin "
                                    << "Jean Martin";
    QTest::newRow("leading dot") << ".cache"
                                 << "cache";
    QTest::newRow("trailing dot") << "Martin."
                                  << "Martin";
    QTest::newRow("empty") << ""
                           << "_";
    QTest::newRow("only dots") << "..."
                               << "_";
    // Trimming leaves nothing, so the result is "_".
    QTest::newRow("only blanks and dots") << " . "
                                          << "_";
}

void Tst_Rtf::safeFileNamePart() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString safe = letter::SafeFileNamePart(name);
    QCOMPARE(safe, expected);
    // Whatever the name, what is left is one plain part of a file name.
    QVERIFY(!safe.isEmpty());
    QVERIFY(!safe.contains(QStringLiteral("..")));
    for (const QChar c : safe)
        QVERIFY2(!QStringLiteral("/\\:*?\"<>|").contains(c) && c.unicode() >= 0x20,
                 qPrintable(safe));
    QVERIFY(!safe.startsWith(u'.') && !safe.endsWith(u'.'));
    QVERIFY(!safe.startsWith(u' ') && !safe.endsWith(u' '));
}

// The title is the file name without its folder, then " - " and the program's name; the untitled
// name is used as it is.
void Tst_Rtf::editorTitle() {
    QCOMPARE(letter::UntitledName(), QStringLiteral("Sans nom"));
    QCOMPARE(letter::EditorTitle(QStringLiteral("C:/Modeles/releve_Jean Martin.rtf"),
                                 QStringLiteral("Tarvelinaro")),
             QStringLiteral("releve_Jean Martin.rtf - Tarvelinaro"));
    QCOMPARE(letter::EditorTitle(letter::UntitledName(), QStringLiteral("Tarvelinaro")),
             QStringLiteral("Sans nom - Tarvelinaro"));
}

// Only a last extension of .txt counts, in any case.
void Tst_Rtf::isTextFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow(".txt") << "/tmp/lettre.txt" << true;
    QTest::newRow(".TXT") << "C:/Lettres/LETTRE.TXT" << true;
    QTest::newRow(".Txt") << "lettre.Txt" << true;
    QTest::newRow(".rtf") << "lettre.rtf" << false;
    QTest::newRow(".txt.rtf") << "lettre.txt.rtf" << false;
    QTest::newRow("no dot") << "lettretxt" << false;
    QTest::newRow("no extension") << "lettre" << false;
    QTest::newRow("Sans nom") << "Sans nom" << false;
}

void Tst_Rtf::isTextFileName() {
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(letter::IsTextFileName(name), expected);
}

void Tst_Rtf::decodePlainText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString ete = QStringLiteral("été €");
    QByteArray utf16le("\xff\xfe");
    QByteArray utf16be("\xfe\xff");
    // Every character of "été €" fits in one 16-bit unit, so each adds two bytes in the order of
    // its endianness after the byte-order mark.
    for (const QChar c : ete) {
        const char low = char(c.unicode() & 0xff);
        const char high = char(c.unicode() >> 8);
        utf16le += low;
        utf16le += high;
        utf16be += high;
        utf16be += low;
    }

    // A byte-order mark picks the encoding and is not part of the text.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf") + ete.toUtf8() << ete;
    QTest::newRow("UTF-16LE with BOM") << utf16le << ete;
    QTest::newRow("UTF-16BE with BOM") << utf16be << ete;
    // Without a mark, bytes that are valid UTF-8 are read as UTF-8.
    QTest::newRow("UTF-8 without BOM") << ete.toUtf8() << ete;
    // Bytes that are not valid UTF-8 are read as code page 1252.
    QTest::newRow("Windows-1252") << QByteArray("\xe9t\xe9 \x80") << ete;
    // One valid UTF-8 pair is not enough. The lone \xe9 makes the whole text 1252, so the pair
    // reads as two characters.
    QTest::newRow("Windows-1252 looking like UTF-8 once")
        << QByteArray("caf\xc3\xa9 \xe9") << QStringLiteral("cafÃ© é");
    QTest::newRow("ASCII") << QByteArray("lettre") << QStringLiteral("lettre");
    // CR LF and a lone CR both become LF.
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("CR alone") << QByteArray("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("LF") << QByteArray("a\n\nb") << QStringLiteral("a\n\nb");
    // The length is given so that the NUL bytes of UTF-16 stay in the data; line ends are
    // converted in UTF-16 too.
    QTest::newRow("CR LF in UTF-16") << QByteArray("\xff\xfe"
                                                   "a\0\r\0\n\0b\0",
                                                   10)
                                     << QStringLiteral("a\nb");
    QTest::newRow("empty") << QByteArray() << QString();
}

void Tst_Rtf::decodePlainText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(letter::DecodePlainText(bytes), text);
}

// Writes UTF-8 with a byte-order mark and turns each LF into CR LF; an empty text gives the mark
// alone. Decoding what was encoded gives the text back, LFs and characters past 16 bits included.
void Tst_Rtf::encodePlainText() {
    QCOMPARE(letter::EncodePlainText(QStringLiteral("été\nligne 2")),
             QByteArray("\xef\xbb\xbf\xc3\xa9t\xc3\xa9\r\nligne 2"));
    QCOMPARE(letter::EncodePlainText(QString()), QByteArray("\xef\xbb\xbf"));
    for (const QString& text :
         {QStringLiteral("a\n\nb\n"), QStringLiteral("Łódź 😀\n€"), QStringLiteral("\n")})
        QCOMPARE(letter::DecodePlainText(letter::EncodePlainText(text)), text);
}

// --- Ruler --------------------------------------------------------------------------

// Markers placed from a paragraph's indents (points), on a ruler 600 px wide.
void Tst_Rtf::rulerPlacement_data() {
    // Worked numbers: 36 points are 48 px at 4/3 px per point, and the "none" row puts a zero
    // indent at 2 px, so 36 points give 50. The right marker of a 600-px ruler rests at 586, so 36
    // points place it at 538. Pixels are truncated toward zero: 10 points are 13.33 px, giving 15,
    // and -1 point is -1.33 px, giving 1.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("firstMarker");
    QTest::addColumn<int>("leftMarker");
    QTest::addColumn<int>("rightMarker");
    QTest::newRow("none") << 0 << 0 << 0 << 2 << 2 << 586;
    QTest::newRow("one tab stop") << 36 << 0 << 36 << 50 << 50 << 538;
    // The left marker follows left + first: 10 - 10 = 0 points puts it at rest, at 2.
    QTest::newRow("hanging") << 10 << -10 << 10 << 15 << 2 << 573;
    QTest::newRow("negative first") << -10 << 20 << -6 << -11 << 15 << 594;
    QTest::newRow("one point") << 1 << 1 << 1 << 3 << 4 << 585;
    // 18 + 72 = 90 points are 120 px, so the left marker sits at 122.
    QTest::newRow("inch and a quarter") << 72 << 18 << 72 << 98 << 122 << 490;
    QTest::newRow("small negatives") << -1 << 0 << -10 << 1 << 1 << 599;
    QTest::newRow("two points") << 2 << 5 << 2 << 4 << 11 << 584;
    // Values beyond the ruler are not clamped: the right marker goes to -747.
    QTest::newRow("wider than the ruler") << 500 << -100 << 1000 << 668 << 535 << -747;
}

void Tst_Rtf::rulerPlacement() {
    QFETCH(int, first);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, firstMarker);
    QFETCH(int, leftMarker);
    QFETCH(int, rightMarker);
    QCOMPARE(letter::ruler::FirstMarkerLeft(first), firstMarker);
    QCOMPARE(letter::ruler::LeftMarkerLeft(left, first), leftMarker);
    QCOMPARE(letter::ruler::RightMarkerLeft(right, 600), rightMarker);
}

// Indents read back from a marker released at a position, ruler 600 px.
void Tst_Rtf::rulerRelease_data() {
    QTest::addColumn<int>("markerLeft");
    QTest::addColumn<int>("halfWidth");
    QTest::addColumn<int>("first"); // for the left indent
    QTest::addColumn<int>("firstIndent");
    QTest::addColumn<int>("leftIndent");
    QTest::addColumn<int>("rightIndent");
    QTest::newRow("one tab stop") << 50 << 4 << 36 << 36 << 0 << 402;
    QTest::newRow("between points") << 15 << 4 << 9 << 9 << 0 << 428;
    QTest::newRow("left of the ruler") << -11 << 4 << -10 << -9 << 1 << 447;
    QTest::newRow("no half width") << 0 << 0 << 0 << -4 << -4 << 436;
    QTest::newRow("right marker") << 573 << 4 << 0 << 428 << 428 << 9;
    QTest::newRow("right marker at rest") << 586 << 4 << 0 << 438 << 438 << 0;
    QTest::newRow("right edge") << 599 << 4 << 0 << 447 << 447 << -10;
    QTest::newRow("wide marker") << 600 << 10 << 0 << 453 << 453 << -6;
    QTest::newRow("beyond the ruler") << 700 << 4 << 0 << 523 << 523 << -85;
    // Between pixels 3 and 4, the reading steps from 0 to 1 point.
    QTest::newRow("a point is lost") << 3 << 4 << 1 << 0 << -1 << 437;
    QTest::newRow("a point is kept") << 4 << 4 << 1 << 1 << 0 << 436;
}

void Tst_Rtf::rulerRelease() {
    QFETCH(int, markerLeft);
    QFETCH(int, halfWidth);
    QFETCH(int, first);
    QFETCH(int, firstIndent);
    QFETCH(int, leftIndent);
    QFETCH(int, rightIndent);
    QCOMPARE(letter::ruler::FirstIndentAt(markerLeft, halfWidth), firstIndent);
    QCOMPARE(letter::ruler::LeftIndentAt(markerLeft, halfWidth, first), leftIndent);
    QCOMPARE(letter::ruler::RightIndentAt(markerLeft, halfWidth, 600), rightIndent);
}

// A marker of half width 4 released where it was placed gives its indent
// back when the indent falls on a whole pixel (every 3 points: 4 px); in
// between, the pixel's truncation costs at most one point, never more.
void Tst_Rtf::rulerPlaceThenRelease() {
    using namespace letter::ruler;
    for (int first = 0; first <= 400; ++first) {
        const int back = FirstIndentAt(FirstMarkerLeft(first), 4);
        if (first % 3 == 0)
            QCOMPARE(back, first);
        else
            QVERIFY2(back == first || back == first - 1, qPrintable(QString::number(first)));
    }
    // left starts at -first, so left + first, where the marker sits, is never negative.
    for (const int first : {0, 3, 10, 36, 72})
        for (int left = -first; left <= 300; ++left) {
            const int back = LeftIndentAt(LeftMarkerLeft(left, first), 4, first);
            if ((left + first) % 3 == 0)
                QCOMPARE(back, left);
            else
                QVERIFY2(back == left || back == left - 1, qPrintable(QString::number(left)));
        }
    // A second ruler width, 793 px, shows that the right marker's round trip does not depend on
    // 600.
    for (const int width : {600, 793})
        for (int right = 0; right <= 300; ++right) {
            const int back = RightIndentAt(RightMarkerLeft(right, width), 4, width);
            if (right % 3 == 0)
                QCOMPARE(back, right);
            else
                QVERIFY2(back == right || back == right - 1, qPrintable(QString::number(right)));
        }
}

// One tab stop, 36 points at 4/3 px per point, is exactly 48 px. The caption holds 100 tab stops,
// each a tab and a bar.
void Tst_Rtf::rulerCaption() {
    QCOMPARE(letter::ruler::Caption(), QStringLiteral("\t|").repeated(100));
    QCOMPARE(letter::kTabStopPoints * letter::ruler::kPixelsPerPoint, 48.0);
}

// Builds the application object and runs every private slot in the order declared above.
QTEST_MAIN(Tst_Rtf)
#include "tst_rtf.moc"
