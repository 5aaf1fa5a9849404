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
