/*
 * Turns RTF bytes into a TDocument of paragraphs and formatted runs, and writes such a document
 * back as RTF. Reader walks the bytes once and keeps a stack of State copies, one per open brace,
 * so a group's formatting and destination are undone when it closes. Plain bytes and \'hh escapes
 * collect in m_bytes and are decoded as code page 1252 before any control word, brace or Unicode
 * character, so each stretch of text takes the format it was written in. Font entries fill
 * m_fonts, and once an entry ends the open states look their font names up again. Write emits a
 * font table of the families the runs use, then one \pard line per paragraph with each run in a
 * group of its own.
 */
#include "core/rtf.h"

#include "win1252.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace rtf {

// Formats are dropped; tabs and U+2028 stay in the text as characters.
QString TParagraph::text() const {
    QString t;
    for (const TRun& r : runs)
        t += r.text;
    return t;
}

// No trailing newline: one empty paragraph gives "" and two give "\n".
QString TDocument::text() const {
    QStringList lines;
    for (const TParagraph& p : paragraphs)
        lines.append(p.text());
    return lines.join(u'\n');
}

// Only the prefix is checked, so leading whitespace or a byte-order mark gives false.
bool IsRtf(const QByteArray& bytes) {
    return bytes.startsWith("{\\rtf");
}

namespace {

// Indents and sizes beyond any page: what a file says past them is clamped,
// so a hostile number cannot overflow the conversions downstream.
constexpr int kMaxTwips = 31680;     // 22 inches
// \fs is clamped to 2..3276 half-points: "\fs0" becomes 2 and "\fs99999" becomes 3276.
constexpr int kMaxHalfPoints = 3276; // the size limit of the rich-text controls
constexpr int kMinHalfPoints = 2;

// Where the characters read in a group go.
enum class Dest {
    Text, // characters go to the document
    FontTable,
    FontName, // inside one font entry: the characters are its name
    Skip,     // an unknown destination or one whose text is not the document's
    Numbering // {\*\pn ...}: skipped, but \pnlvlblt makes the paragraph a bullet
};

// Copied on each '{', so whatever a group changes is undone by its '}'.
struct State {
    Dest dest = Dest::Text;
    TCharFormat chars;
    int fontNumber = -1;
    TAlign align = TAlign::Left;
    int first = 0, left = 0, right = 0;
    bool bullet = false;
    int uc = 1; // bytes of fallback after \uN
};

// Single use, and it keeps a reference to the bytes, so they must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_in(bytes) {}

    // The first state stands outside every group; "{\rtf" pushes the document's state, giving a
    // stack of 2. Bare CR and LF are not text and are dropped, but a backslash before them goes to
    // Symbol and ends a paragraph.
    TDocument Run() {
        m_stack.push_back(State{});
        const qsizetype n = m_in.size();
        while (m_pos < n) {
            const char c = m_in[m_pos];
            if (c == '{') {
                ++m_pos;
                OpenGroup();
            } else if (c == '}') {
                ++m_pos;
                CloseGroup();
            } else if (c == '\\') {
                ControlAt();
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                Byte(uchar(c));
            }
        }
        // Either path appends a paragraph, so even empty input gives a document of one empty
        // paragraph.
        if (!m_ended) { // a document whose last brace is missing
            FlushBytes();
            EndParagraph();
        }
        return std::move(m_doc);
    }

private:
    State& Cur() { return m_stack.back(); }

    void OpenGroup() {
        FlushBytes();
        m_skipFallback = 0;
        State s = Cur();
        if (s.dest == Dest::FontName)
            s.dest = Dest::Skip; // a group inside a font entry ({\*\panose ...}) is no name
        m_stack.push_back(s);
        m_groupStart = true;
    }

    void CloseGroup() {
        FlushBytes();
        m_groupStart = false;
        m_skipFallback = 0;
        // Size 1 means only the state outside every group is left, as in "}abc".
        if (m_stack.size() <= 1)
            return; // an unbalanced brace: the outer state stays
        if (m_stack.size() == 2) {
            // The document's group ends: the text after the last \par is a
            // last paragraph (an empty one after a final \par), with the
            // paragraph properties in force; nothing after it is read.
            EndParagraph();
            m_ended = true;
            m_pos = m_in.size();
            return;
        }
        // Closing an entry group such as "{\f0 Arial;}" records that entry; closing the table
        // itself records a last entry written without a group.
        const Dest closing = m_stack.back().dest;
        m_stack.pop_back();
        if (closing == Dest::FontName || closing == Dest::FontTable)
            EndFontEntry();
    }

    // A control word or symbol at m_pos (on the backslash).
    void ControlAt() {
        const qsizetype n = m_in.size();
        ++m_pos;
        // A backslash at the very end of the input is dropped.
        if (m_pos >= n)
            return;
        const char c = m_in[m_pos];
        // Only the first control after '{' may open a destination; '\*' sets the flag again in
        // Symbol.
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        if (!IsAsciiLetter(c)) {
            ++m_pos;
            Symbol(c, groupStart);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < n && m_pos - start < 32 && IsAsciiLetter(m_in[m_pos]))
            ++m_pos;
        while (m_pos < n && IsAsciiLetter(m_in[m_pos]))
            ++m_pos; // a word past any known length: read whole, ignored below
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // '-' is a sign only when a digit follows it; in "\li-x" the '-' stays text.
        if (m_pos < n && m_in[m_pos] == '-' && m_pos + 1 < n && IsDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < n && IsDigit(m_in[m_pos])) {
            hasParam = true;
            // Digits past nine are consumed but not added, so the value stays below 10^9 and fits
            // an int: "\fs12345678901" gives 123456789, which is then clamped to 3276.
            if (param < 100000000)
                param = param * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        // Only one space is consumed; a second one is text.
        if (m_pos < n && m_in[m_pos] == ' ')
            ++m_pos; // the delimiting space belongs to the word
        const int value = int(negative ? -param : param);
        Word(word, hasParam, value, groupStart);
    }

    void Symbol(char c, bool groupStart) {
        if (m_skipFallback > 0 && c != '\'' && c != '*') {
            --m_skipFallback; // a symbol stands for one fallback character after \uN
            return;
        }
        // "\'hh" bytes join the plain bytes in the same buffer and decode together with them.
        if (c != '\'')
            FlushBytes();
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes go through Byte, so they are kept only in text and
            // font names.
            Byte(uchar(c));
            break;
        case '~':
            Char(u'\u00A0');
            break;
        case '_':
            Char(u'\u2011');
            break;
        case '-':
            break; // optional hyphen: shown only where a line breaks
        case '*':
            // "\*" counts only right after '{'; setting m_groupStart again lets the next word be
            // the destination.
            if (groupStart) {
                m_ignorable = true; // the next word names a destination to skip if unknown
                m_groupStart = true;
            }
            break;
        // A backslash before a line break is a paragraph mark, like \par.
        case '\r':
        case '\n':
            Paragraph();
            break;
        case '\'': {
            const qsizetype n = m_in.size();
            int v = 0, digits = 0;
            // At most two hex digits are read: "\'4" gives byte 0x04, later removed by FlushBytes,
            // and "\'zz" adds nothing and leaves "zz" as text.
            while (digits < 2 && m_pos < n && IsHex(m_in[m_pos])) {
                v = v * 16 + HexValue(m_in[m_pos]);
                ++m_pos;
                ++digits;
            }
            if (digits == 0)
                break;
            if (m_skipFallback > 0) {
                --m_skipFallback;
                break;
            }
            m_bytes.append(char(v));
            break;
        }
        default:
            break;
        }
    }

    // The flush comes before the fallback check, so text before a skipped word is still written
    // out.
    void Word(const QByteArray& w, bool hasParam, int v, bool groupStart) {
        FlushBytes(); // the text so far keeps the format it was written in
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        State& s = Cur();

        // A control word stands for one fallback character after \uN.
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }

        // Known destination words count without "\*"; after "\*" any word counts.
        if (groupStart && IsDestination(w, ignorable)) {
            Destination(w);
            return;
        }
        // Inside a {\*\pn} group only \pnlvlblt matters.
        if (s.dest == Dest::Numbering) {
            if (w == "pnlvlblt")
                SetBulletOfParagraph();
            return;
        }
        if (s.dest == Dest::Skip)
            return;
        // In the font table only \f starts an entry; the name's characters arrive through Byte and
        // Char.
        if (s.dest == Dest::FontTable || s.dest == Dest::FontName) {
            if (w == "f" && hasParam) {
                FlushBytes();
                EndFontEntry(); // a table of entries without groups: "\f0 Arial;\f1 ..."
                m_fontNumber = v;
                // In "{\fonttbl{\f0 Arial;}}" this is the entry group's own state; without entry
                // groups it is the table's state.
                s.dest = Dest::FontName;
            }
            return;
        }

        // The paragraph takes the paragraph properties in force at this point.
        if (w == "par") {
            Paragraph();
        } else if (w == "pard") {
            s.align = TAlign::Left;
            s.first = s.left = s.right = 0;
            s.bullet = false;
        } else if (w == "plain") {
            s.chars = TCharFormat{};
            s.fontNumber = -1;
            s.chars.font = FontName(-1);
        } else if (w == "b") {
            s.chars.bold = !hasParam || v != 0;
        } else if (w == "i") {
            s.chars.italic = !hasParam || v != 0;
        } else if (w == "ul") {
            s.chars.underline = !hasParam || v != 0;
        } else if (w == "ulnone") {
            s.chars.underline = false;
        } else if (w == "f" && hasParam) {
            s.fontNumber = v;
            s.chars.font = FontName(v);
        } else if (w == "fs" && hasParam) {
            s.chars.halfPoints = std::clamp(v, kMinHalfPoints, kMaxHalfPoints);
        } else if (w == "ql") {
            s.align = TAlign::Left;
        } else if (w == "qc") {
            s.align = TAlign::Center;
        } else if (w == "qr") {
            s.align = TAlign::Right;
        } else if (w == "qj") {
            s.align = TAlign::Justify;
        } else if (w == "fi" && hasParam) {
            // Indents are clamped to ±31680 twips.
            s.first = std::clamp(v, -kMaxTwips, kMaxTwips);
        } else if (w == "li" && hasParam) {
            s.left = std::clamp(v, -kMaxTwips, kMaxTwips);
        } else if (w == "ri" && hasParam) {
            s.right = std::clamp(v, -kMaxTwips, kMaxTwips);
        } else if (w == "uc" && hasParam) {
            s.uc = std::clamp(v, 0, 10);
        } else if (w == "u" && hasParam) {
            const QChar c(ushort(v < 0 ? v + 65536 : v));
            // Control characters other than the tab have no place in a letter.
            if (c.unicode() >= 0x20 || c == u'\t')
                Char(c);
            m_skipFallback = Cur().uc;
        } else if (w == "deff" && hasParam) {
            m_defaultFont = v;
        } else if (w == "tab") {
            Char(u'\t');
        } else if (w == "line") {
            Char(kLineBreak);
        } else if (w == "emdash") {
            Char(u'\u2014');
        } else if (w == "endash") {
            Char(u'\u2013');
        } else if (w == "bullet") {
            Char(u'\u2022');
        } else if (w == "lquote") {
            Char(u'\u2018');
        } else if (w == "rquote") {
            Char(u'\u2019');
        } else if (w == "ldblquote") {
            Char(u'\u201C');
        } else if (w == "rdblquote") {
            Char(u'\u201D');
        } else if (w == "bin" && hasParam) {
            // Skips N raw binary bytes, taking a negative N as 0 and stopping at the end of the
            // input.
            m_pos = std::min(m_in.size(), m_pos + qsizetype(std::max(v, 0)));
        }
    }

    // The words listed here are skipped unless Destination treats them itself (fonttbl, pn).
    static bool IsDestination(const QByteArray& w, bool ignorable) {
        static const QList<QByteArray> known = {"fonttbl",
                                                "colortbl",
                                                "stylesheet",
                                                "info",
                                                "pict",
                                                "object",
                                                "header",
                                                "footer",
                                                "headerl",
                                                "headerr",
                                                "headerf",
                                                "footerl",
                                                "footerr",
                                                "footerf",
                                                "pntext",
                                                "listtext",
                                                "pn",
                                                "listtable",
                                                "listoverridetable",
                                                "revtbl",
                                                "footnote",
                                                "fldinst",
                                                "xe",
                                                "tc",
                                                "filetbl",
                                                "rsidtbl",
                                                "generator",
                                                "themedata",
                                                "colorschememapping",
                                                "latentstyles",
                                                "datastore"};
        return ignorable || known.contains(w);
    }

    // A group that is already skipped stays skipped, so a table nested in a header is not read.
    // \pn records the stack index of its own state.
    void Destination(const QByteArray& w) {
        FlushBytes();
        State& s = Cur();
        if (s.dest == Dest::Skip)
            return;
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
        } else if (w == "pn") {
            s.dest = Dest::Numbering;
            m_numberingDepth = int(m_stack.size()) - 1;
        } else {
            s.dest = Dest::Skip;
        }
    }

    // The paragraph around a {\*\pn ...} group is a bulleted one.
    void SetBulletOfParagraph() {
        // For "{\rtf1{\*\pn\pnlvlblt}...", the pn state has index 2 and the document's state index
        // 1. The bullet is set there, so it outlasts the pn group's close.
        const int outer = m_numberingDepth - 1;
        if (outer >= 0 && outer < int(m_stack.size()) && m_stack[outer].dest == Dest::Text)
            m_stack[outer].bullet = true;
    }

    // Bytes outside text and font names are dropped; a byte counts as one fallback character.
    void Byte(uchar b) {
        const Dest d = Cur().dest;
        if (d != Dest::Text && d != Dest::FontName)
            return;
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        m_bytes.append(char(b));
    }

    void Char(QChar c) {
        // The flush keeps pending bytes ahead of c in order.
        FlushBytes();
        const Dest d = Cur().dest;
        if (d == Dest::Text)
            Append(QString(c));
        else if (d == Dest::FontName)
            m_fontName += c;
    }

    // Raw line breaks are removed with the other control characters, so no stray CR or LF reaches
    // a run.
    void FlushBytes() {
        if (m_bytes.isEmpty())
            return;
        QString text = tarv::DecodeWin1252(m_bytes);
        m_bytes.clear();
        // Control characters other than the tab have no place in a letter.
        text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
        if (text.isEmpty())
            return;
        const Dest d = Cur().dest;
        if (d == Dest::Text)
            Append(text);
        else if (d == Dest::FontName)
            m_fontName += text;
    }

    // "{\b a}{\b b}" gives a single bold run "ab", keeping the merge rule of TDocument.
    void Append(const QString& text) {
        const TCharFormat& f = Cur().chars;
        if (!m_para.runs.isEmpty() && m_para.runs.last().format == f)
            m_para.runs.last().text += text;
        else
            m_para.runs.append(TRun{text, f});
    }

    // With no entry open (m_fontNumber -1) this does nothing, so closing the table after grouped
    // entries adds nothing. The name is cut at its first ';' and trimmed ("Times New Roman;" gives
    // "Times New Roman"); a repeated number replaces the earlier name.
    void EndFontEntry() {
        if (m_fontNumber < 0)
            return;
        QString name = m_fontName;
        m_fontName.clear();
        const qsizetype semi = name.indexOf(u';');
        if (semi >= 0)
            name.truncate(semi);
        name.removeIf([](QChar c) { return c.unicode() < 0x20 || c == kLineBreak; });
        m_fonts.insert(m_fontNumber, name.trimmed());
        m_fontNumber = -1;
        // The states opened before the table closed follow what it names.
        for (State& s : m_stack)
            s.chars.font = FontName(s.fontNumber);
    }

    // The family of font `number`; -1 is the document's default font (\deff).
    QString FontName(int number) const {
        // An unknown number gives an empty family.
        return m_fonts.value(number < 0 ? m_defaultFont : number);
    }

    // A \par inside a skipped group, such as a header, ends no paragraph.
    void Paragraph() {
        FlushBytes();
        if (Cur().dest != Dest::Text)
            return;
        EndParagraph();
    }

    // Properties are taken at the paragraph's end, so a \qc anywhere before \par centres the whole
    // paragraph.
    void EndParagraph() {
        const State& s = Cur();
        m_para.align = s.align;
        m_para.firstIndent = s.first;
        m_para.leftIndent = s.left;
        m_para.rightIndent = s.right;
        m_para.bullet = s.bullet;
        m_doc.paragraphs.append(m_para);
        m_para = TParagraph{};
    }

    static bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsHex(char c) {
        return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static int HexValue(char c) {
        if (IsDigit(c))
            return c - '0';
        // OR-ing 0x20 lowercases a letter before subtracting 'a'.
        return (c | 0x20) - 'a' + 10;
    }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    std::vector<State> m_stack;
    QByteArray m_bytes; // \'hh and plain bytes not decoded yet
    bool m_groupStart = false;
    bool m_ignorable = false;
    bool m_ended = false;
    int m_skipFallback = 0;
    int m_numberingDepth = 0;
    QHash<int, QString> m_fonts;
    // Without \deff, font 0 is the default.
    int m_defaultFont = 0;
    // -1 while no font entry is open.
    int m_fontNumber = -1;
    QString m_fontName;
    TParagraph m_para;
    TDocument m_doc;
};

// --- writer ---------------------------------------------------------------

void AppendEscaped(QByteArray& out, const QString& text) {
    // One UTF-16 unit at a time. CR and LF are written as \line, like U+2028, so rereading splits
    // no paragraph.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == kLineBreak) {
            out += "\\line ";
        } else if (u == u'\u00A0') {
            out += "\\~";
        } else if (u == u'\r' || u == u'\n') {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0xA0 && tarv::IsWin1252Representable(QStringView(&c, 1))) {
            out += QByteArray("\\'") + tarv::EncodeWin1252(QStringView(&c, 1)).toHex();
        } else if (u >= 0x80 && u < 0xA0 && tarv::IsWin1252Representable(QStringView(&c, 1))) {
            out += QByteArray("\\'") + tarv::EncodeWin1252(QStringView(&c, 1)).toHex();
        } else if (u < 0x20) {
            // control characters have no place in a letter
        } else {
            // \uN takes a signed 16-bit number; '?' for readers without Unicode.
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
}

} // namespace

// The temporary Reader's reference to the bytes lasts for the whole expression.
TDocument Read(const QByteArray& bytes) {
    return Reader(bytes).Run();
}

QByteArray Write(const TDocument& document) {
    // The font table: every family the runs name, in order of first use;
    // Symbol last, for the bullets' {\pntext} character.
    QStringList fonts;
    for (const TParagraph& p : document.paragraphs)
        for (const TRun& r : p.runs)
            if (!fonts.contains(r.format.font))
                fonts.append(r.format.font);
    // With no runs, one empty family keeps entry \f0 present, so \deff0 names an entry.
    if (fonts.isEmpty())
        fonts.append(QString());
    // Symbol gets the index after every family in the list.
    const int symbol = int(fonts.size());

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "{\\f" + QByteArray::number(symbol) + "\\fnil\\fcharset2 Symbol;}}\r\n";
    out += "\\viewkind4\\uc1\r\n";

    for (int pi = 0; pi < document.paragraphs.size(); ++pi) {
        const TParagraph& p = document.paragraphs[pi];
        // Each paragraph starts with \pard, so nothing carries over; left alignment and zero
        // indents are what \pard sets, so they are not written.
        out += "\\pard";
        switch (p.align) {
        case TAlign::Left:
            break;
        case TAlign::Center:
            out += "\\qc";
            break;
        case TAlign::Right:
            out += "\\qr";
            break;
        case TAlign::Justify:
            out += "\\qj";
            break;
        }
        if (p.firstIndent != 0)
            out += "\\fi" + QByteArray::number(p.firstIndent);
        if (p.leftIndent != 0)
            out += "\\li" + QByteArray::number(p.leftIndent);
        if (p.rightIndent != 0)
            out += "\\ri" + QByteArray::number(p.rightIndent);
        // The reader skips {\pntext} as a destination and takes the bullet from \pnlvlblt inside
        // {\*\pn}.
        if (p.bullet) {
            const QByteArray f = QByteArray::number(symbol);
            out += "{\\pntext\\f" + f + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f +
                   "\\pnindent0{\\pntxtb\\'B7}}";
        }
        // Every run is a group of its own, so no space has to end the words
        // above (after a group's brace a space would be text).
        for (const TRun& r : p.runs) {
            // A paragraph with only empty runs reads back with no runs.
            if (r.text.isEmpty())
                continue;
            // Each run's family was added to the list above, so indexOf finds it. Bold, italic and
            // underline are written only when on, since each group starts from the paragraph's
            // state.
            out += "{\\f" + QByteArray::number(fonts.indexOf(r.format.font)) + "\\fs" +
                   QByteArray::number(r.format.halfPoints);
            if (r.format.bold)
                out += "\\b";
            if (r.format.italic)
                out += "\\i";
            if (r.format.underline)
                out += "\\ul";
            out += ' ';
            AppendEscaped(out, r.text);
            out += '}';
        }
        // \par goes only between paragraphs: the reader turns the text after the last \par into a
        // last paragraph, so a trailing \par would add an empty one.
        if (pi + 1 < document.paragraphs.size())
            out += "\\par\r\n";
    }
    // Closes the {\rtf1 group.
    out += "}\r\n";
    return out;
}

} // namespace rtf
