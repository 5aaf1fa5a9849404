#pragma once

// The two lists of the driver detail window: his activities and his
// anomalies (infractions and alerts). Rows are computed by the plain
// functions of core/worktime_detail; the models answer from them and the
// proxy sorts by their keys, one direction kept per column.

#include "core/worktime_detail.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QSortFilterProxyModel>

#include <vector>

class TActivityModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int kSortKeyRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void SetRows(std::vector<wtd::TActivityRow> rows);
    const std::vector<wtd::TActivityRow>& Rows() const { return m_rows; }

private:
    std::vector<wtd::TActivityRow> m_rows;
};

class TAnomalyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int kSortKeyRole = Qt::UserRole + 1;
    enum { colIcon = 0, colDate, colType, colDescription, kColumns };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void SetRows(std::vector<wtd::TAnomalyRow> rows);
    const std::vector<wtd::TAnomalyRow>& Rows() const { return m_rows; }
    // The pictures of the reference labels, in their order.
    static const QList<QIcon>& Icons();

private:
    std::vector<wtd::TAnomalyRow> m_rows;
};

// Sorts by the models' sort-key role (numbers as numbers, texts
// case-sensitively) and keeps one direction per column: a click on a
// column flips that column's own direction.
class TDirectionalProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TDirectionalProxy(int sortKeyRole, QObject* parent = nullptr);
    // The header's click: flips the column's direction and sorts by it.
    void ClickColumn(int column);
    int Direction(int column) const { return m_directions.value(column, 0); }

private:
    QHash<int, int> m_directions;
};
