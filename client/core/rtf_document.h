#pragma once

// Rich text between its plain form (rtf.h) and the QTextDocument the letter
// editor edits, and the filling of a letter's placeholders in a loaded
// document. Qt Gui without widgets.

#include "core/letter.h"
#include "core/rtf.h"

#include <QFont>
#include <QList>

class QTextDocument;

namespace rtf {

// Replaces the document's content. Indents go from twips to the document's
// pixels at 4/3 pixels per point; a bulleted paragraph is an item of a disc
// list. A font name not installed keeps its name (the display substitutes
// an installed font); a run naming no font follows the document's default.
void ToTextDocument(const TDocument& rich, QTextDocument* document);

// The document as plain values; indents come back to the twip. Text with
// no font family or size of its own takes the document's default font's.
TDocument FromTextDocument(const QTextDocument& document);

// Replaces every occurrence of each placeholder, in any letter case, in one
// pass over each paragraph: a placeholder may span several format runs, a
// value is never searched again. A value goes in as plain text in the
// character format of the placeholder's first character; each '\n' of it
// starts a new paragraph with the placeholder's paragraph format. Returns
// the number of replacements.
int FillPlaceholders(QTextDocument* document, const QList<letter::TPlaceholder>& placeholders);

} // namespace rtf
