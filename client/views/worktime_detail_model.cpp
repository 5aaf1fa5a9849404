/*
 * Answers the detail window's two tables from rows computed beforehand: activity rows carry their
 * cell texts, icon index, sort keys and highlight flag, anomaly rows their date, type,
 * description, icon and UTC time. Each data() picks what to return per role and column, draws
 * highlighted rows in red, and exposes a sort-key role that TDirectionalProxy sorts on. SetRows
 * swaps the whole list inside a model reset, so attached proxies and views re-read everything. The
 * anomaly pictures are painted once and kept for the life of the program.
 */
#include "views/worktime_detail_model.h"

#include "views/drivers_model.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

using namespace wtd;

namespace {

const QColor kRed(220, 0, 0);

// Both models use this for Qt::ForegroundRole on every column, so a highlighted row is red across
// its whole width.
QVariant TextColour(bool highlighted) {
    // Highlighted rows in red, the others in the window's own text colour.
    return highlighted ? kRed : QApplication::palette().color(QPalette::WindowText);
}

} // namespace

// ---- Activities ----------------------------------------------------------------

int TActivityModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children, so any valid parent gets zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TActivityModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kActivityColumns;
}

QVariant TActivityModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    // The bounds check above guarantees the row exists; `c` is trusted to be below
    // kActivityColumns because columnCount limits the view to that.
    const TActivityRow& r = m_rows[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The icon column shows only a picture, so it returns no text even if text[acIcon] holds
        // one.
        return c == acIcon ? QVariant() : QVariant(r.text[size_t(c)]);
    case Qt::DecorationRole:
        // An icon index below zero means no picture; an index past the shared list's end also
        // yields an empty icon, because QList::value returns a default-constructed value.
        if (c == acIcon && r.icon >= 0)
            return TDriversModel::ActivityIcons().value(r.icon);
        return {};
    case Qt::ToolTipRole:
        if (c == acIcon)
            return ActivityText(r.activity.FiWorkState);
        // Only text columns that actually hold text get a tooltip, which lets cut-off vehicle or
        // place names be read in full.
        if (IsActivityTextColumn(c) && !r.text[size_t(c)].isEmpty())
            return r.text[size_t(c)];
        return {};
    case Qt::ForegroundRole:
        return TextColour(r.highlighted);
    case Qt::TextAlignmentRole:
        return int((c == acDistance ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case kSortKeyRole:
        // Text columns sort on their text and the rest on the numeric key, so a duration of 9:00
        // sorts below 10:00 instead of after it as a string would.
        if (IsActivityTextColumn(c))
            return r.text[size_t(c)];
        return r.key[size_t(c)];
    default:
        return {};
    }
}

QVariant TActivityModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    static const QStringList captions{QString(),
                                      QStringLiteral("Durée"),
                                      QStringLiteral("Distance (km)"),
                                      QStringLiteral("Début"),
                                      QStringLiteral("Fin"),
                                      QStringLiteral("Véhicule"),
                                      QStringLiteral("Lieu")};
    // captions.value returns an empty string for any section past the seven captions.
    if (role == Qt::DisplayRole)
        return captions.value(section);
    if (role == Qt::TextAlignmentRole && section == acDistance)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && section == acIcon)
        return QStringLiteral("Activité");
    return {};
}

void TActivityModel::SetRows(std::vector<TActivityRow> rows) {
    // A reset rather than row inserts: the proxy drops its mapping and re-sorts the new rows with
    // the column and order it last used.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// ---- Anomalies -------------------------------------------------------------------

int TAnomalyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TAnomalyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

const QList<QIcon>& TAnomalyModel::Icons() {
    // Built on the first call only, with one picture per reference label in the same order, so an
    // anomaly row's icon index selects its label's picture.
    static const QList<QIcon> icons = [] {
        QList<QIcon> out;
        const QStringList& labels = AnomalyReferenceLabels();
        for (int i = 0; i < labels.size(); ++i) {
            QPixmap pm(14, 14);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // Infractions: a red disc with a white mark; alerts: a triangle
            // in the colour of their kind.
            if (i < 7) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(200, 30, 30));
                p.drawEllipse(QRectF(1, 1, 12, 12));
                p.setPen(QPen(Qt::white, 2));
                p.drawLine(QPointF(7, 3.5), QPointF(7, 8));
                p.drawPoint(QPointF(7, 10.5));
            } else {
                const QColor colour = i == 7   ? QColor(30, 110, 200)
                                      : i == 8 ? QColor(230, 140, 20)
                                               : QColor(130, 60, 170);
                p.setPen(colour.darker(140));
                p.setBrush(colour);
                const QPointF triangle[] = {{7, 1}, {13, 13}, {1, 13}};
                p.drawPolygon(triangle, 3);
            }
            // Painting must be ended before the pixmap is copied into the icon, otherwise the icon
            // could be taken while the painter still holds the pixmap.
            p.end();
            out.append(QIcon(pm));
        }
        return out;
    }();
    return icons;
}

QVariant TAnomalyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TAnomalyRow& r = m_rows[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case colDate:
            return r.date;
        case colType:
            return r.type;
        case colDescription:
            return r.description;
        default:
            return {};
        }
    case Qt::DecorationRole:
        return c == colIcon && r.icon >= 0 ? QVariant(Icons().value(r.icon)) : QVariant();
    case Qt::ToolTipRole:
        if (c == colIcon)
            return r.type;
        if (c == colDescription)
            return r.description;
        return {};
    case Qt::ForegroundRole:
        return TextColour(r.highlighted);
    case kSortKeyRole:
        switch (c) {
        case colIcon:
            return r.icon;
        case colDate:
            // The date column sorts on the UTC time rather than its displayed text, so entries
            // spanning two months keep their real order.
            return r.utc;
        case colType:
            return r.type;
        default:
            // The description column and any other column fall through to the description text.
            return r.description;
        }
    default:
        return {};
    }
}

QVariant TAnomalyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList captions{QString(), QStringLiteral("Date/heure"),
                                      QStringLiteral("Type"), QStringLiteral("Description")};
    return captions.value(section);
}

void TAnomalyModel::SetRows(std::vector<TAnomalyRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// ---- Sorting ---------------------------------------------------------------------

TDirectionalProxy::TDirectionalProxy(int sortKeyRole, QObject* parent)
    : QSortFilterProxyModel(parent) {
    setSortRole(sortKeyRole);
    // Case-sensitive comparison keeps text ordering independent of the locale's case folding.
    setSortCaseSensitivity(Qt::CaseSensitive);
    // With dynamic sorting the proxy re-sorts on its own after each SetRows reset, keeping the
    // column and order last chosen.
    setDynamicSortFilter(true);
}

void TDirectionalProxy::ClickColumn(int column) {
    // operator[] inserts 0 for a column never clicked, so the first click sets 1 (ascending), the
    // second -1 (descending), and so on; each column keeps its own value, so returning to a column
    // continues from where it was.
    int& direction = m_directions[column];
    direction = direction == 1 ? -1 : 1;
    sort(column, direction == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}
