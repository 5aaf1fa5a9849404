/*
 * Replaces the captions of a widget tree with those of a language list. Each caption is looked up
 * as "section.objectName", with the current text as the fallback. TranslateWindow handles the
 * window title and the menu and context-menu actions, then hands the central widget (for a main
 * window) or the widget itself to TranslateContents. TranslateContents visits direct children
 * through TranslateControl, which calls it back for tab pages, group boxes and panels, so the two
 * recurse together. ApplyQtTranslations keeps one installed QTranslator for Qt's own texts in
 * static state and swaps it when the language code changes.
 */
#include "views/translate.h"

#include "core/lang.h"
#include "u_MultiLangue.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTranslator>

namespace {

const char* const kPanelProperty = "tarvPanel";

// For example, section "Main" and widget "btnOk" give "Main.btnOk".
QString Key(const QString& section, const QWidget* w) {
    return section + u'.' + w->objectName();
}

void TranslateActions(const tarv::TLangItemList& list, const QString& section,
                      const QList<QAction*>& actions) {
    for (QAction* a : actions) {
        // An action without a name has no key and keeps its text.
        if (a->objectName().isEmpty())
            continue;
        a->setText(list.GetItemLabelById(section + u'.' + a->objectName(), a->text()));
    }
}

bool IsPanel(const QWidget* w) {
    const QMetaObject* mo = w->metaObject();
    // This compares the exact meta object, so a subclass of QWidget or QFrame (a scroll area, for
    // instance) is a panel only when marked with the property.
    return mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject ||
           w->property(kPanelProperty).toBool();
}

void TranslateContents(const tarv::TLangItemList& list, const QString& section, QWidget* parent);

void TranslateControl(const tarv::TLangItemList& list, const QString& s, QWidget* w) {
    // With no name there is no key, and a nameless group, tab widget or panel is not walked into
    // either.
    if (w->objectName().isEmpty())
        return;
    const QString p = Key(s, w);
    if (auto* pager = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < pager->count(); ++i) {
            QWidget* page = pager->widget(i);
            // Pages are walked even without a name; only their tab text and hint need one.
            TranslateContents(list, s, page);
            if (page->objectName().isEmpty())
                continue;
            const QString pp = Key(s, page);
            pager->setTabText(i, list.GetItemLabelById(pp, pager->tabText(i)));
            pager->setTabToolTip(i, list.GetItemLabelById(pp + ".HINT", pager->tabToolTip(i)));
        }
        pager->setToolTip(list.GetItemLabelById(p + ".HINT", pager->toolTip()));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        TranslateContents(list, s, group);
        group->setTitle(list.GetItemLabelById(p, group->title()));
    } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        b->setText(list.GetItemLabelById(p, b->text()));
        b->setToolTip(list.GetItemLabelById(p + ".HINT", b->toolTip()));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(list.GetItemLabelById(p, label->text()));
    } else if (IsPanel(w)) {
        TranslateContents(list, s, w);
    }
}

void TranslateContents(const tarv::TLangItemList& list, const QString& section, QWidget* parent) {
    // Direct children only: deeper widgets are reached through the recursion, so anything inside
    // an unrecognised widget is never visited.
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w->isWindow())
            continue; // dialogs are translated when they open
        try {
            TranslateControl(list, section, w);
        } catch (...) {
            // one control that fails does not stop the walk
        }
    }
}

} // namespace

void MarkAsPanel(QWidget* w) {
    w->setProperty(kPanelProperty, true);
}

void TranslateWindow(const tarv::TLangItemList& list, const QString& section, QWidget* w) {
    if (!w)
        return;
    // The title key carries no section, only "<window name>.CAPTION".
    if (w->isWindow() && !w->objectName().isEmpty())
        w->setWindowTitle(list.GetItemLabelById(w->objectName() + ".CAPTION", w->windowTitle()));
    if (auto* mw = qobject_cast<QMainWindow*>(w); mw && mw->menuWidget()) {
        if (auto* bar = qobject_cast<QMenuBar*>(mw->menuWidget()))
            TranslateActions(list, section, bar->actions());
    }
    // A widget's own actions are translated only when it shows them as its context menu.
    if (w->contextMenuPolicy() == Qt::ActionsContextMenu)
        TranslateActions(list, section, w->actions());
    if (auto* mw = qobject_cast<QMainWindow*>(w)) {
        if (mw->centralWidget())
            TranslateContents(list, section, mw->centralWidget());
        // A main window's other children, such as tool bars or docks, are not walked; only its
        // central widget is.
        return;
    }
    TranslateContents(list, section, w);
}

QString InterfaceLanguageCode() {
    // The same code the WEBFLEET pages are opened with.
    return Lang(QStringLiteral("STR_WEBFLEET_LANGUAGE"), QStringLiteral("fr_FR"));
}

bool ApplyQtTranslations(const QString& languageCode) {
    static QPointer<QTranslator> installed;
    static QString installedCode;
    if (!QCoreApplication::instance())
        return false;
    // Same code and the translator still alive (the QPointer turns null if it was deleted), so
    // there is nothing to do.
    if (installed && installedCode == languageCode)
        return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // The code is cleared before loading, so a failed load leaves nothing recorded and the
    // previous translator already removed.
    installedCode.clear();
    // Parented to the application, so the application frees it if it is never deleted here.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Tries qtbase_fr_FR.qm, then qtbase_fr.qm.
    if (!translator->load(QLocale(languageCode), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Returns false with no Qt translation installed, and Qt's English texts stay.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    installedCode = languageCode;
    return true;
}
