#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarv {

enum class TextEncoding {
    Ansi,    // Windows-1252, no byte-order mark
    Utf8,    // with byte-order mark
    Utf16LE, // with byte-order mark
    Utf16BE, // with byte-order mark
};

// Decodes a whole file's bytes: a byte-order mark selects UTF-8 or UTF-16,
// otherwise the bytes are Windows-1252. `detected` receives the choice.
QString DecodeText(const QByteArray& bytes, TextEncoding* detected = nullptr);

// The text of UTF-8 bytes, or nothing when they are not valid UTF-8.
std::optional<QString> DecodeStrictUtf8(const QByteArray& bytes);

// Splits at CR LF, LF or CR. A final line break does not open an empty line.
QStringList SplitLines(const QString& text);

// Reads a text file whole into lines. Throws FileError when the file is
// missing or unreadable.
QStringList ReadTextFileLines(const QString& path, TextEncoding* detected = nullptr);

// Encodes `text` with its byte-order mark (none for Ansi).
QByteArray EncodeText(const QString& text, TextEncoding encoding);

// Writes `lines`, each ended by CR LF, to `path` through a temporary file
// that replaces the target only once everything is written, so a failure
// never leaves a truncated file. Throws FileError on failure.
void WriteTextFileLines(const QString& path, const QStringList& lines, TextEncoding encoding);

// Writes `bytes` to `path` the same way: the old file stays whole until the
// new one is complete. Throws FileError on failure.
void WriteFileAtomic(const QString& path, const QByteArray& bytes);

} // namespace tarv
