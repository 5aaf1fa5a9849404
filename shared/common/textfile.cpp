/*
 * Converts between file bytes and lines of text: a byte-order mark picks UTF-8 or UTF-16 on read,
 * and its absence means Windows-1252. The writers put the same mark back, so a file that is read
 * and rewritten keeps its encoding. Reading splits on any line break; writing joins lines with CR
 * LF, goes through a QSaveFile and raises FileError on any failure.
 */
#include "textfile.h"

#include "errors.h"
#include "win1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace tarv {

QString DecodeText(const QByteArray& bytes, TextEncoding* detected) {
    TextEncoding enc = TextEncoding::Ansi;
    qsizetype skip = 0;
    // UTF-8's three-byte mark is tested first, and the mark bytes are skipped so the first line
    // does not begin with U+FEFF.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        enc = TextEncoding::Utf8;
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        enc = TextEncoding::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        enc = TextEncoding::Utf16BE;
        skip = 2;
    }
    if (detected)
        *detected = enc;
    const QByteArrayView body = QByteArrayView(bytes).sliced(skip);
    switch (enc) {
    case TextEncoding::Utf8:
        return QString::fromUtf8(body);
    case TextEncoding::Utf16LE: {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec.decode(body);
    }
    case TextEncoding::Utf16BE: {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec.decode(body);
    }
    case TextEncoding::Ansi:
        break;
    }
    return DecodeWin1252(body);
}

std::optional<QString> DecodeStrictUtf8(const QByteArray& bytes) {
    const QString decoded = QString::fromUtf8(bytes);
    // Invalid sequences decode to replacement characters the bytes did not hold.
    if (decoded.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        return std::nullopt;
    return decoded;
}

// Example: "a\r\nb\n\nc\r" gives "a", "b", "", "c". The CR LF pair counts as one break, the final
// CR opens nothing, and empty text gives no lines.
QStringList SplitLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList ReadTextFileLines(const QString& path, TextEncoding* detected) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Impossible d'ouvrir le fichier '%1' : %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // readAll() returns whatever it got without failing, so a read error shows only through
    // error().
    if (f.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("Impossible de lire le fichier '%1' : %2").arg(path, f.errorString()));
    return SplitLines(DecodeText(bytes, detected));
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
    // Each encoded form carries the mark DecodeText looks for; Ansi carries none, which DecodeText
    // reads back as Windows-1252.
    switch (encoding) {
    case TextEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc.encode(text));
    }
    case TextEncoding::Ansi:
        break;
    }
    return EncodeWin1252(text);
}

void WriteTextFileLines(const QString& path, const QStringList& lines, TextEncoding encoding) {
    QString text;
    // Every line, the last one included, ends with CR LF; SplitLines drops that final break, so
    // reading the file back gives the same lines.
    for (const QString& l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    WriteFileAtomic(path, EncodeText(text, encoding));
}

void WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    // When any step fails, the QSaveFile is destroyed without being committed, so its temporary
    // file is discarded and the target stays as it was.
    QSaveFile f(path);
    // Flushed explicitly: commit() does not notice a write that fails while
    // its buffer is flushed (disk full, size limit) and would then replace
    // the target with a truncated file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush() ||
        !f.commit())
        throw FileError(
            QStringLiteral("Impossible d'écrire le fichier '%1' : %2").arg(path, f.errorString()));
}

} // namespace tarv
