/*
 * Provides the drivers list: a flat table model holding one TDriverRow per driver, a sort/filter
 * proxy over it, and a delegate that paints its cells. SetRows replaces every row with a model
 * reset. UpdateRows refreshes values in place and keeps each row where it is; HasSameDrivers tells
 * whether a new list holds exactly the current driver numbers. The proxy sorts on kSortKeyRole and
 * filters by group and by text. The delegate maps each proxy index back to its source row to draw
 * the activity bars of colBar; Captions, WidestTexts and CellWidth give the headings and the
 * sample texts a caller can size columns from.
 */
#include "views/drivers_model.h"

#include <QApplication>

#include "core/lang.h"
#include "u_rms_tomtomwork_treatment.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

using namespace drv;

namespace {

// Explanations shown over the abbreviated captions.
QString HeaderTip(int column) {
    // Only the columns with abbreviated captions have a tip. Any other column returns an empty
    // string, which headerData turns into no tooltip at all.
    switch (column) {
    case colDrivingPeriod:
        return QStringLiteral("Conduite continue");
    case colContract:
        return QStringLiteral("Contrat horaire mensuel");
    case colMonthService:
        return QStringLiteral("Temps de Service Mensuel");
    case colRemaining:
        return QStringLiteral("Temps de Service Restant");
    case colWeekService:
        return QStringLiteral("Temps de Service Hebdomadaire");
    case colNb10h:
        return QStringLiteral("Nombre d'exceptions de temps de conduite journalière");
    case colReducedRests:
        return QStringLiteral("Nombre de Repos Réduits");
    case colDrivingRatio:
        return QStringLiteral("Ratio Temps de Conduite sur Temps de Service");
    case colStandByRatio:
        return QStringLiteral("Ratio Temps de mise à Disposition sur Temps de Service");
    case colServiceRatio:
        return QStringLiteral("Ratio Temps de Service / Amplitude");
    default:
        return QString();
    }
}

// Used by both data and headerData, so each caption lines up with its cells: icon, name, place and
// bar columns are left-aligned, all others centred.
bool LeftAligned(int column) {
    return column == colIcon || column == colName || column == colPlace || column == colBar;
}

// Cell backgrounds returned for Qt::BackgroundRole: red for an exceeded value, yellow for a
// driving warning.
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

} // namespace

TDriversModel::TDriversModel(QObject* parent) : QAbstractTableModel(parent) {}

// The table is flat, so a valid parent has no children.
int TDriversModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TDriversModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// One caption per column, in column order, 26 in all; the icon and bar columns have none.
// headerData reads the list with value(), so a column past its end would get an empty caption.
QStringList TDriversModel::Captions() {
    return {QString(),
            QStringLiteral("Depuis"),
            QStringLiteral("CC"),
            QStringLiteral("Chauffeur"),
            QStringLiteral("Véhicule actuel"),
            QStringLiteral("Contrat"),
            QStringLiteral("TSM"),
            QStringLiteral("TSR"),
            QStringLiteral("TSH"),
            QStringLiteral("10H"),
            QStringLiteral("RR"),
            QStringLiteral("Tps service"),
            QStringLiteral("Tps service (nuit)"),
            QStringLiteral("Conduite"),
            QStringLiteral("Travail"),
            QStringLiteral("Dispo"),
            QStringLiteral("Repos"),
            QStringLiteral("TC/TS"),
            QStringLiteral("TD/TS"),
            QStringLiteral("TS/A"),
            QStringLiteral("Amplitude"),
            QStringLiteral("Prise service"),
            QStringLiteral("Fin service"),
            QStringLiteral("KM"),
            QStringLiteral("Adresse actuelle"),
            QString()};
}

QStringList TDriversModel::WidestTexts(int column, bool fullVehicleName) {
    // Durations are held in 16 bits of minutes: 1092:15 is the longest any
    // period's total can show; a month has at most 744 hours, a week 168.
    switch (column) {
    case colSince:
    case colDrivingPeriod:
        return {QStringLiteral("99:59")};
    case colName:
        return {QStringLiteral("Jean-Baptiste Chevalier")};
    case colVehicle:
        return {fullVehicleName ? QStringLiteral("025-Mercedes Actros 1845")
                                : QStringLiteral("0000")};
    case colContract:
    case colMonthService:
        return {QStringLiteral("744:00")};
    case colRemaining:
        return {QStringLiteral("+744:00"), QStringLiteral("-744:00")};
    case colWeekService:
        return {QStringLiteral("168:00")};
    case colNb10h:
    case colReducedRests:
        return {QStringLiteral("99")};
    case colService:
    case colServiceNight:
    case colDriving:
    case colWorking:
    case colStandBy:
    case colPause:
        return {QStringLiteral("1092:15")};
    case colDrivingRatio:
    case colStandByRatio:
    case colServiceRatio:
        return {QStringLiteral("100 %")};
    case colAmplitude:
    case colStart:
    case colEnd:
        return {QStringLiteral("23:59")};
    case colKm:
        return {QStringLiteral("99999 km")}; // a month at 3,000 km a day
    case colPlace:
        return {QStringLiteral("69400-Villefranche-sur-Saône")};
    default:
        return {};
    }
}

// Built once, on the first call, by the static local's initializer. A row's icon field indexes
// this list, so index 0 is code 4 (work) and index 4 is code 1 (no card).
const QList<QIcon>& TDriversModel::ActivityIcons() {
    static const QList<QIcon> icons = [] {
        QList<QIcon> out;
        // One code per picture: work, availability, rest, driving, no card.
        for (int code : {4, 3, 2, 5, 1}) {
            // The 11-pixel circle is inset by 1.5 in a 14×14 transparent pixmap, so its
            // antialiased outline stays inside the picture.
            QPixmap pm(14, 14);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(ActivityColor(code).darker(160));
            p.setBrush(ActivityColor(code));
            p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
            p.end();
            out.append(QIcon(pm));
        }
        return out;
    }();
    return icons;
}

QVariant TDriversModel::data(const QModelIndex& index, int role) const {
    // A row past the end, for instance while a reset is under way, yields an empty QVariant for
    // every role.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TDriverRow& r = m_rows[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // colBar has no text; the delegate draws its bars instead.
        return c == colBar ? QVariant() : QVariant(r.text[size_t(c)]);
    case Qt::DecorationRole:
        if (c == colIcon)
            return ActivityIcons().value(r.icon);
        return {};
    case Qt::ToolTipRole:
        // Both the icon and the bar stand for the current activity, so they share its translated
        // name, with the built-in text as fallback.
        if (c == colIcon || c == colBar)
            return Lang(tarv::ActivityLangId(r.code), tarv::ActivityDefaultText(r.code));
        // A name or place longer than its column is cut: the tip shows it whole.
        if (IsTextColumn(c) && !r.text[size_t(c)].isEmpty())
            return r.text[size_t(c)];
        return {};
    case Qt::TextAlignmentRole:
        return int((LeftAligned(c) ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    // Text columns sort by their shown text. Other columns sort by the row's key for that column
    // rather than by the formatted text.
    case kSortKeyRole:
        if (IsTextColumn(c))
            return r.text[size_t(c)];
        return r.key[size_t(c)];
    case kDriverNoRole:
        return r.driverNo;
    case Qt::BackgroundRole:
        // Only three columns ever get a colour; an alert on colDrivingPeriod is checked before the
        // warning, so an alert is always red.
        if (c == colSince && r.sinceOver)
            return kRed;
        if (c == colDrivingPeriod && r.drivingAlarm == TAlarm::Alert)
            return kRed;
        if (c == colDrivingPeriod && r.drivingAlarm == TAlarm::Warning)
            return kYellow;
        if (c == colRemaining && r.remainingOver)
            return kRed;
        return {};
    default:
        return {};
    }
}

QVariant TDriversModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Captions().value(section);
    if (role == Qt::ToolTipRole) {
        const QString tip = HeaderTip(section);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role == Qt::TextAlignmentRole)
        return int((LeftAligned(section) ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    return {};
}

// A full reset: views and the proxy drop every index they hold and re-read all rows.
void TDriversModel::SetRows(std::vector<TDriverRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Compares the two lists as multisets of driver numbers, ignoring order. Each current number is
// counted, then each new one is decremented; with equal sizes, no count going negative means an
// exact match. Example: old {A, A, B}, new {A, B, B} gives A:2, B:1, then A→1, B→0, B→-1, so the
// result is false.
bool TDriversModel::HasSameDrivers(const std::vector<TDriverRow>& rows) const {
    if (rows.size() != m_rows.size())
        return false;
    QHash<QString, int> count;
    count.reserve(qsizetype(rows.size()));
    for (const TDriverRow& r : m_rows)
        ++count[r.driverNo];
    for (const TDriverRow& r : rows)
        if (--count[r.driverNo] < 0)
            return false;
    return true;
}

// Current rows whose number is absent from `rows` keep their old values, and new rows with no
// current match are dropped. If a number appears twice in `rows`, insert overwrites it, so the
// later entry is used.
void TDriversModel::UpdateRows(std::vector<TDriverRow> rows) {
    // Each row keeps its place and takes its own driver's values, whatever
    // order the new values come in.
    QHash<QString, size_t> byNo;
    byNo.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        byNo.insert(rows[i].driverNo, i);
    for (TDriverRow& r : m_rows) {
        const auto it = byNo.constFind(r.driverNo);
        if (it != byNo.constEnd())
            r = rows[it.value()]; // copied: a number listed twice fills both rows
    }
    // One signal covers the whole table. It is skipped when empty, since index(-1, …) would be
    // invalid.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, kColumnCount - 1));
}

const TDriverRow* TDriversModel::Row(int row) const {
    // nullptr for any row outside the model.
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

// Linear search returning the first row with that number, or -1.
int TDriversModel::RowOfDriver(const QString& driverNo) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].driverNo == driverNo)
            return int(i);
    return -1;
}

// With a dynamic sort and filter, the dataChanged from UpdateRows re-sorts and re-filters without
// any call from outside.
TDriversProxy::TDriversProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(TDriversModel::kSortKeyRole);
    setSortCaseSensitivity(Qt::CaseSensitive);
    setDynamicSortFilter(true);
}

void TDriversProxy::SetFilterText(const QString& text) {
    // Both sides are upper-cased, so matching ignores case. An unchanged filter skips the
    // re-filter.
    const QString f = text.trimmed().toUpper();
    if (f == m_filter)
        return;
    m_filter = f;
    invalidateRowsFilter();
}

// std::nullopt shows every driver; an empty set hides them all.
void TDriversProxy::SetGroup(std::optional<QSet<QString>> members) {
    m_group = std::move(members);
    invalidateRowsFilter();
}

// A row passes when it belongs to the group, if one is set, and when the filter is empty or is a
// substring of its driver number or of name1.
bool TDriversProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* model = qobject_cast<const TDriversModel*>(sourceModel());
    const TDriverRow* row = model ? model->Row(sourceRow) : nullptr;
    if (!row)
        return false;
    if (m_group && !m_group->contains(row->driverNo))
        return false;
    return m_filter.isEmpty() || row->driverNo.toUpper().contains(m_filter) ||
           row->name1.toUpper().contains(m_filter);
}

TDriversDelegate::TDriversDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Measures a cell through the same style call the view uses, with the view's font, centring and
// eliding. Without a view it returns 0.
int TDriversDelegate::CellWidth(const QAbstractItemView* view, const QString& text, bool withIcon) {
    if (!view)
        return 0;
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    opt.font = view->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.text = text;
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = Qt::AlignCenter;
    opt.textElideMode = Qt::ElideRight;
    if (withIcon) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    }
    // The size the style gives a one-line item is the text with the margins
    // this delegate leaves on both sides; one pixel more for the grid line
    // and one for the rounding of the text's advance.
    const QSize size =
        view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), view);
    return size.width() + 2;
}

// The style's text rectangle narrowed by the focus-frame margin plus one pixel on each side.
// ShownText and PaintTextCell both use it, so the eliding computed here matches what is drawn.
QRect TDriversDelegate::TextRect(const QStyleOptionViewItem& opt) {
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
        .adjusted(margin, 0, -margin, 0);
}

// Returns the cell's text as PaintTextCell draws it: elided with the cell's elide mode to the
// width of TextRect.
QString TDriversDelegate::ShownText(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return opt.fontMetrics.elidedText(opt.text, opt.textElideMode, TextRect(opt).width());
}

// A one-line cell: the style's background (selection, model colour) and
// icon, then the text drawn directly. The style's own text drawing lays the
// text out for word wrapping, which on a full screen of a 26-column list
// costs more than everything else of a refresh.
void TDriversDelegate::PaintTextCell(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The state is saved and restored so pen and font changes do not leak into the next cell.
    painter->save();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (opt.features & QStyleOptionViewItem::HasDecoration) {
        const QRect iconRect =
            style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
        // Disabled takes precedence over selected, which takes precedence over normal.
        const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled)   ? QIcon::Disabled
                                 : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                        : QIcon::Normal;
        opt.icon.paint(painter, iconRect, opt.decorationAlignment, mode, QIcon::Off);
    }
    if (!opt.text.isEmpty()) {
        const QRect textRect = TextRect(opt);
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        // Selected cells use the highlighted text colour, so the text stays readable on the
        // selection background.
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected)
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        painter->setFont(opt.font);
        const QString text =
            opt.fontMetrics.elidedText(opt.text, opt.textElideMode, textRect.width());
        // TextSingleLine keeps any line break in the text from wrapping it.
        painter->drawText(textRect, int(opt.displayAlignment) | Qt::TextSingleLine, text);
    }
    painter->restore();
}

void TDriversDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The view shows the proxy: the row is found through its source.
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model());
    const QModelIndex source = proxy ? proxy->mapToSource(index) : index;
    const auto* model = qobject_cast<const TDriversModel*>(source.model());
    const TDriverRow* row = model ? model->Row(source.row()) : nullptr;
    // Every column except the bar column, and a bar cell whose row cannot be found, is painted as
    // plain text.
    if (index.column() != colBar || !row) {
        PaintTextCell(painter, option, index);
        return;
    }
    // The selection stays visible behind the bars.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // colBar has no display text, so the base paint draws only the background and selection.
    QStyledItemDelegate::paint(painter, opt, index);
    // The bars are drawn only when bDisplaySynoptic is set and the row has totals; otherwise the
    // cell stays empty.
    if (!bDisplaySynoptic || !row->hasTotals)
        return;
    painter->save();
    const QRect cell = option.rect;
    int x = cell.left();
    const int top = cell.top() + 2;
    // Bars are inset 2 pixels at top and bottom; the height is clamped to 0 for very short rows.
    const int height = std::max(0, cell.height() - 4);
    // Driving, working and stand-by are drawn left to right with activity codes 5, 6 and 3. Each
    // width comes from BarWidth with dScaleDays and the cell width.
    const std::pair<double, int> bars[] = {
        {row->barDriving, 5}, {row->barWorking, 6}, {row->barStandBy, 3}};
    for (const auto& [value, code] : bars) {
        const int width = BarWidth(value, dScaleDays, cell.width());
        if (width <= 0)
            continue;
        // A bar reaching past the cell is cut at its right edge; once no room is left, the
        // remaining bars are skipped.
        const QRect r(x, top, std::min(width, cell.right() - x + 1), height);
        if (r.width() <= 0)
            break;
        painter->setPen(ActivityColor(code).darker(140));
        painter->setBrush(ActivityColor(code));
        // Shrunk by one pixel because a drawn rectangle's outline covers one pixel more than its
        // size, so each bar stays within its own width.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        x += width;
    }
    painter->restore();
}
