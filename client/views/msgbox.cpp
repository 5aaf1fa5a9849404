/*
 * Shows the client's message boxes through a single function, Show. Show builds the title from the
 * box kind, then either passes kind, title and text to an installed handler or opens a modal
 * QMessageBox over the active window. The handler is a function-local static set by
 * SetMessageBoxHandler, and an empty std::function falls through to the real box. Error, Info and
 * Confirm boxes join message and detail with BoxText, while PlainBox passes its message as it is.
 */
#include "views/msgbox.h"

#include "core/globals.h"
#include "core/lang.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
TBoxHandler& Handler() {
    static TBoxHandler h;
    return h;
}

bool Show(TBoxKind kind, const QString& text) {
    const QString title = BoxTitle(kind);
    // A set handler answers instead of any window, and its return value is what Show returns.
    if (Handler())
        return Handler()(kind, title, text);
    QMessageBox box(kind == TBoxKind::Error     ? QMessageBox::Critical
                    : kind == TBoxKind::Confirm ? QMessageBox::Question
                                                : QMessageBox::Information,
                    title, text, QMessageBox::NoButton, QApplication::activeWindow());
    if (kind == TBoxKind::Confirm) {
        QPushButton* yes = box.addButton(Lang("MsgBox.Yes", "Oui"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(Lang("MsgBox.No", "Non"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Escape or closing the window counts as "no", so only an explicit click on "yes" returns
        // true.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    box.addButton(Lang("MsgBox.OK", "OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}
} // namespace

void SetMessageBoxHandler(TBoxHandler handler) {
    Handler() = std::move(handler);
}

// For example, ("A", "B") gives "A\n\nB", ("", "B") gives "B", and two empty strings give an empty
// text.
QString BoxText(const QString& message, const QString& detail) {
    if (!message.isEmpty() && !detail.isEmpty())
        return message + QStringLiteral("\n\n") + detail;
    return message.isEmpty() ? detail : message;
}

QString BoxTitle(TBoxKind kind) {
    const QString app = QString::fromLatin1(kApplicationTitle);
    switch (kind) {
    case TBoxKind::Error:
        return app + QStringLiteral(" - Erreur");
    case TBoxKind::Info:
        return app + QStringLiteral(" - Information");
    case TBoxKind::Confirm:
        return app + QStringLiteral(" - Confirmation");
    // Plain gets the bare application title, with no kind word.
    case TBoxKind::Plain:
        break;
    }
    return app;
}

void ErrorBox(const QString& message, const QString& detail) {
    Show(TBoxKind::Error, BoxText(message, detail));
}

void InfoBox(const QString& message, const QString& detail) {
    Show(TBoxKind::Info, BoxText(message, detail));
}

bool ConfirmBox(const QString& message, const QString& detail) {
    return Show(TBoxKind::Confirm, BoxText(message, detail));
}

void PlainBox(const QString& message) {
    Show(TBoxKind::Plain, message);
}
