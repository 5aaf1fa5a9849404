#pragma once

#include <QString>

class QWidget;

namespace tarv {
class TLangItemList;
}

// Marks a custom container widget as a panel whose contents are translated
// (plain QWidget, QFrame and QGroupBox containers are panels already).
void MarkAsPanel(QWidget* w);

// Translates a window or frame: its title under "<name>.CAPTION", its menu
// actions, and every caption and hint of the controls it holds, each under
// "<section>.<control name>" (and ".HINT"). Panels and tab pages are walked
// into with the same section; inputs, lists and scroll areas are neither
// translated nor walked into. A missing key leaves the text as it is.
void TranslateWindow(const tarv::TLangItemList& list, const QString& section, QWidget* w);

// Qt's own texts (the standard buttons of message and input boxes, the file
// dialogs) follow the interface language: the Qt translation of the
// language code ("fr_FR": qtbase_fr) is loaded from Qt's translations folder
// and the previous one removed. Without a translation for the code, Qt's
// English texts stay. Answers whether a translation is installed.
bool ApplyQtTranslations(const QString& languageCode);
// The language code of the selected interface language ("fr_FR" when the
// language file gives none).
QString InterfaceLanguageCode();
