#pragma once

// The plain side of the letter editor: the name of a filled letter, the
// texts put into its placeholders, how a text file is decoded, and the
// ruler's geometry.

#include <QByteArray>
#include <QList>
#include <QString>

namespace letter {

// The file of a letter filled from `templatePath` for `driverName`: in the
// template's folder, its name without its own extension, "_", the driver's
// name made safe for a file name (no folder separator, no character
// Windows refuses, no leading or trailing dot or space), and ".rtf".
// "C:/Modeles/releve.RTF" for "Jean Martin" gives
// "C:/Modeles/releve_Jean Martin.rtf".
QString FilledLetterName(const QString& templatePath, const QString& driverName);

// A name safe as part of a file name: '/', '\\', ':', '*', '?', '"', '<',
// '>', '|' and control characters become '_', a run of dots becomes one
// '_' when it is two dots or more, and dots and spaces are trimmed at both
// ends. Never empty ("_" for nothing left).
QString SafeFileNamePart(const QString& name);

// The six placeholders of a letter template and their values.
struct TLetterFields {
    QString civility;    // [CIVILITE]
    QString driver;      // [CHAUFFEUR]
    QString issued;      // [DATE_EMISSION]
    QString start;       // [DEBUT]
    QString end;         // [FIN]
    QString infractions; // [INFRACTIONS], may hold several lines
};
struct TPlaceholder {
    QString key;   // "[CIVILITE]"
    QString value; // plain text, '\n' between lines
};
QList<TPlaceholder> Placeholders(const TLetterFields& fields);

// The window title of a document: its file name without folder, " - ",
// the application title.
QString EditorTitle(const QString& fileName, const QString& applicationTitle);

// The name of a new document.
QString UntitledName(); // "Sans nom"

// True for a name saved as plain text: it ends in ".txt" in any case.
bool IsTextFileName(const QString& fileName);

// The text of a file that is not RTF: by its byte-order mark; without one,
// UTF-8 when the bytes are valid UTF-8, else Windows-1252. Line ends become
// '\n'.
QString DecodePlainText(const QByteArray& bytes);

// Plain text as it is saved: UTF-8 with its byte-order mark, CR LF line ends.
QByteArray EncodePlainText(const QString& text);

// The ruler, in pixels at 4/3 pixels per point. Indents are in points as
// the editor's paragraph gives them: `first` is the first line's indent
// from the text's left edge, `left` that of the other lines relative to the
// first line, `right` the right indent.
namespace ruler {
inline constexpr double kPixelsPerPoint = 4.0 / 3.0;
int FirstMarkerLeft(int first);
int LeftMarkerLeft(int left, int first);
int RightMarkerLeft(int right, int rulerWidth);
// The indents read back from a marker released at `markerLeft`;
// `halfWidth` is half the marker's width.
int FirstIndentAt(int markerLeft, int halfWidth);
int LeftIndentAt(int markerLeft, int halfWidth, int first);
int RightIndentAt(int markerLeft, int halfWidth, int rulerWidth);
// The ruler's caption: 100 pairs of a tab and "|", a mark on each default
// tab stop.
QString Caption();
} // namespace ruler

// The editor's tab distance: 36 pt, 48 px.
inline constexpr int kTabStopPoints = 36;

} // namespace letter
