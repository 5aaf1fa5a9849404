/*
 * Builds the pieces of a tab's list. SortingProxy wraps a model in a proxy that sorts on a chosen
 * role, and TabListView sets up a read-only table over it, one whole row selected at a time.
 * LoadingPanel places a notice, hidden at first, on the table's viewport, and ShowLoadingPanel
 * brings it up.
 */
#include "views/list_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>

QSortFilterProxyModel* SortingProxy(QAbstractItemModel* source, int sortRole, QObject* parent) {
    auto* proxy = new QSortFilterProxyModel(parent);
    proxy->setSourceModel(source);
    proxy->setSortRole(sortRole);
    // Case-sensitive, so text sort keys compare by their exact characters.
    proxy->setSortCaseSensitivity(Qt::CaseSensitive);
    return proxy;
}

QTableView* TabListView(const QString& name, QAbstractItemModel* model,
                        std::initializer_list<int> widths, QWidget* parent) {
    auto* list = new QTableView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAlternatingRowColors(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // Hidden until the owning tab sorts and turns it on.
    header->setSortIndicatorShown(false);
    int c = 0;
    // Widths are applied in column order starting at column 0.
    for (int w : widths)
        list->setColumnWidth(c++, w);
    return list;
}

QLabel* LoadingPanel(const QString& name, QTableView* list) {
    auto* panel =
        new QLabel(QStringLiteral("Chargement en cours. Veuillez patienter ..."), list->viewport());
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
    panel->setStyleSheet(QStringLiteral(
        "background: #FFFFFF; border: 1px solid #A0A0A0; padding: 12px; font-weight: bold;"));
    panel->adjustSize();
    panel->move(20, 20);
    panel->hide();
    return panel;
}

void ShowLoadingPanel(QLabel* panel) {
    // The label is resized to fit its text before showing, and raise puts it above the table's
    // rows.
    panel->adjustSize();
    panel->raise();
    panel->show();
}
