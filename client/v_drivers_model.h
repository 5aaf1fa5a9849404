#pragma once

// The drivers list's table model and the delegate that draws the activity
// bar. Rows are computed once per refresh (drv::BuildDriverRow); the model
// answers from them, so thousands of drivers stay fluid.

#include "u_drivers.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStyledItemDelegate>

#include <vector>

class TDriversModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDriversModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable sort by the column's values (numbers by value, names and
    // places as text); the rows' selection follows them.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // New rows, in the given order (the list is rebuilt).
    void SetRows(std::vector<drv::TDriverRow> rows);
    // New values for the same drivers: each row takes the values of its
    // driver (by number) and the current sort is applied again.
    void UpdateRows(std::vector<drv::TDriverRow> rows);
    // True when `numbers` are exactly the drivers of the rows.
    bool HasSameDrivers(const std::vector<drv::TDriverRow>& rows) const;

    const drv::TDriverRow* Row(int row) const;
    int RowOfDriver(const QString& driverNo) const;
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // The five activity pictures (work, availability, rest, driving, none).
    static const QList<QIcon>& ActivityIcons();
    static QStringList Captions();

private:
    std::vector<drv::TDriverRow> m_rows;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Column 25: the period's driving, work and availability as three bars
// from the left edge, on a scale of two thirds of the period. Every other
// cell is drawn as usual (its background colour comes from the model).
class TDriversDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDriversDelegate(QObject* parent = nullptr);
    bool bDisplaySynoptic = true;
    double dScaleDays = 2.0 / 3.0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void PaintTextCell(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
};
