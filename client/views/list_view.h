#pragma once

// The parts every tab's list is made of: a read-only table, one whole row
// selected at a time, over a proxy that sorts by the model's sort-key role
// (the tab sorts it on a header click), and the loading panel shown over it
// while a load runs.

#include <QString>

#include <initializer_list>

class QAbstractItemModel;
class QLabel;
class QObject;
class QSortFilterProxyModel;
class QTableView;
class QWidget;

QSortFilterProxyModel* SortingProxy(QAbstractItemModel* source, int sortRole, QObject* parent);
QTableView* TabListView(const QString& name, QAbstractItemModel* model,
                        std::initializer_list<int> widths, QWidget* parent);
// "Chargement en cours. Veuillez patienter ...", hidden until shown.
QLabel* LoadingPanel(const QString& name, QTableView* list);
void ShowLoadingPanel(QLabel* panel);
