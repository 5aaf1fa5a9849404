#pragma once

// The drivers list's table model and the delegate that draws the activity
// bar. Rows are computed once per refresh (drv::BuildDriverRow); the model
// answers from them, so thousands of drivers stay fluid.

#include "core/drivers.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QIcon>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <optional>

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

    // What the proxy sorts by: the number behind a numeric column, the text
    // of a text column (name, vehicle, place).
    static constexpr int kSortKeyRole = Qt::UserRole + 1;
    // The row's driver number.
    static constexpr int kDriverNoRole = Qt::UserRole + 2;

    // New rows, in the given order (the list is rebuilt).
    void SetRows(std::vector<drv::TDriverRow> rows);
    // New values for the same drivers: each row takes the values of its
    // driver (by number); the proxy sorts again.
    void UpdateRows(std::vector<drv::TDriverRow> rows);
    // True when `numbers` are exactly the drivers of the rows.
    bool HasSameDrivers(const std::vector<drv::TDriverRow>& rows) const;

    const drv::TDriverRow* Row(int row) const;
    int RowOfDriver(const QString& driverNo) const;

    // The five activity pictures (work, availability, rest, driving, none).
    static const QList<QIcon>& ActivityIcons();
    static QStringList Captions();
    // The widest texts a column can plausibly show (several when the widest
    // depends on the font, as "+" against "-"): the longest durations of a
    // month, of a week, of a period, 100 %, a month's kilometres, and for
    // names and places a long sample. `fullVehicleName` adds the vehicle's
    // name after its number.
    static QStringList WidestTexts(int column, bool fullVehicleName);

private:
    std::vector<drv::TDriverRow> m_rows;
};

// Sorting and filtering of the drivers list: the sort-key role, the typed
// filter on number and first name, and the members of a chosen group.
class TDriversProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TDriversProxy(QObject* parent = nullptr);
    void SetFilterText(const QString& text);
    // The drivers of the chosen group; none shows every driver.
    void SetGroup(std::optional<QSet<QString>> members);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_filter; // upper-cased, trimmed
    std::optional<QSet<QString>> m_group;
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

    // The width a column of `view` needs to show `text` whole in one of
    // these cells: the style's item margins, the grid line, and the icon
    // when `withIcon`.
    static int CellWidth(const QAbstractItemView* view, const QString& text, bool withIcon = false);
    // The text a cell of `option.rect` shows: its whole text, or the text cut
    // with "…" when the cell is too narrow for it.
    QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    void PaintTextCell(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    // Where the text of a prepared option is written.
    static QRect TextRect(const QStyleOptionViewItem& opt);
};
