#pragma once

#include <QString>

#include <functional>

// Message boxes of the client. The text is the message, then a blank line
// and the detail when one is given; the title is the application title,
// " - " and the kind's word.
void ErrorBox(const QString& message, const QString& detail = QString());
void InfoBox(const QString& message, const QString& detail = QString());
bool ConfirmBox(const QString& message, const QString& detail = QString());
// A box with no title word, shown before the language list exists.
void PlainBox(const QString& message);

enum class TBoxKind { Plain, Error, Info, Confirm };

// Replaces the boxes (tests answer them without a window). Returns the
// answer of a confirmation; ignored otherwise. An empty handler restores
// the real boxes.
using TBoxHandler = std::function<bool(TBoxKind kind, const QString& title, const QString& text)>;
void SetMessageBoxHandler(TBoxHandler handler);

QString BoxText(const QString& message, const QString& detail);
QString BoxTitle(TBoxKind kind);
