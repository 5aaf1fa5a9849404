/*
 * Runs the infractions tab. TInfractionsView builds the date pickers, the driver and type filter
 * panels, the buttons and a sorted table over TInfractionsModel. It fills the model with rows
 * built from the infractions store's snapshot. A change of either date sends the day-number period
 * to the store. The store's settled signal hides the loading panel, and the drivers store's loaded
 * signal updates the driver filter. DoDisplayInfraction rebuilds the list, the badge and the
 * letter button, and closing a filter panel calls it; because the proxy reorders rows, RowAt maps
 * them back before a double click or a letter reads one.
 */
#include "views/infractions_view.h"

#include "core/lang.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "localtime.h"
#include "paths.h"
#include "views/editor.h"
#include "views/filter_panel.h"
#include "views/list_view.h"
#include "views/stale_label.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tarv;

// ---- The model -------------------------------------------------------------

TInfractionsModel::TInfractionsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Every row is replaced inside one model reset, so the proxy and the table drop their old indexes
// and selection before they read the new rows.
void TInfractionsModel::SetRows(std::vector<infr::TInfractionRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TInfractionsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, and no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TInfractionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : infr::kColumns;
}

// The list is built once, on the first call, by the immediately invoked lambda, and later calls
// return that same list. A row's icon field indexes this list, so the order of defs decides which
// disc each type shows.
const QList<QIcon>& TInfractionsModel::Icons() {
    // A disc per type, its colour by family (driving blue, work and service
    // orange, rests green, amplitude red), with the type's initials.
    static const QList<QIcon> icons = [] {
        struct Def {
            const char* text;
            QColor colour;
        };
        const Def defs[] = {
            {"CC", QColor(40, 100, 200)}, {"TC", QColor(230, 130, 20)},
            {"SJ", QColor(200, 90, 10)},  {"CJ", QColor(25, 70, 160)},
            {"CH", QColor(70, 60, 170)},  {"CQ", QColor(120, 50, 160)},
            {"RJ", QColor(30, 140, 60)},  {"RR", QColor(90, 170, 60)},
            {"AM", QColor(200, 30, 30)},  {"RH", QColor(20, 130, 130)},
        };
        QList<QIcon> out;
        for (const Def& d : defs) {
            // 18 by 18 pixels, the icon size BuildPage sets on the list, so the disc is drawn
            // without scaling.
            QPixmap pm(18, 18);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(d.colour);
            // Inset by half a pixel so the antialiased edge stays inside the pixmap.
            p.drawEllipse(QRectF(0.5, 0.5, 17, 17));
            QFont f = p.font();
            f.setPixelSize(8);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 18, 18), Qt::AlignCenter, QString::fromLatin1(d.text));
            // The painter is ended before the pixmap is copied into the icon, so the icon gets the
            // finished drawing.
            p.end();
            out.append(QIcon(pm));
        }
        return out;
    }();
    return icons;
}

QVariant TInfractionsModel::data(const QModelIndex& index, int role) const {
    // Guards against stale indexes, for example one that outlives a reset that left fewer rows.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const infr::TInfractionRow& r = m_rows[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 shows only the icon, and column c shows cells[c - 1], so cells holds the text
        // of columns 1 to 7; for example column 2, Chauffeur, reads cells[1].
        return c >= 1 && c - 1 < r.cells.size() ? r.cells[c - 1] : QVariant();
    case Qt::ToolTipRole:
        // The icon column's tooltip is the type text in cells[0], and the Détail column (7)
        // repeats cells[6] in full in case the cell is cut; value() gives an empty string when
        // cells is too short.
        if (c == 0)
            return r.cells.value(0);
        return c == 7 ? r.cells.value(6) : QVariant();
    case Qt::DecorationRole:
        if (c == 0 && r.icon >= 0 && r.icon < Icons().size())
            return Icons()[r.icon];
        return {};
    // Column 0 sorts by the icon index, the two date columns by the raw from and to times, and
    // Référence and Infraction by the reference and value fields; all other columns sort by their
    // displayed text.
    case kSortKeyRole:
        switch (c) {
        case 0:
            return r.icon;
        case 3:
            return r.from;
        case 4:
            return r.to;
        case 5:
            return r.reference;
        case 6:
            return r.value;
        default:
            return c >= 1 && c - 1 < r.cells.size() ? r.cells[c - 1] : QString();
        }
    default:
        return {};
    }
}

QVariant TInfractionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display captions are replaced; every other request goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // One caption per column in display order; the icon column has an empty one.
    static const char* const captions[] = {"",    "Type",      "Chauffeur",  "Début",
                                           "Fin", "Référence", "Infraction", "Détail"};
    return section >= 0 && section < infr::kColumns ? QString::fromUtf8(captions[section])
                                                    : QString();
}

// ---- The tab ---------------------------------------------------------------

TInfractionsView::TInfractionsView(TdmData* d, QWidget* p) : QObject(p), dm(d), page(p) {
    // The page is built first because the settled slot uses panLoadingInfractions, which BuildPage
    // creates.
    BuildPage();
    // With no data object the tab is built but not connected, and the methods below check dm
    // before they touch a store.
    if (dm) {
        connect(dm->Infractions, &data::TStore::settled, this,
                [this] { panLoadingInfractions->hide(); });
        // New drivers only update the driver filter panel; the table is rebuilt when a panel
        // closes or DoDisplayInfraction runs.
        connect(dm->Drivers, &data::TDriversStore::loaded, this, &TInfractionsView::FollowDrivers);
    }
    // The default letter opener, which a caller can replace by assigning FOnOpenLetter; it opens
    // the editor over the page's top-level window.
    FOnOpenLetter = [this](const QString& templateFile, const letter::TLetterFields& fields) {
        TFrmEditor::OpenInfractionLetter(page->window(), templateFile, fields);
    };
}

void TInfractionsView::BuildPage() {
    QWidget* host = page;
    // A widget holds one layout, so when the page already has one, a host widget is added to it to
    // carry the tab's layout.
    if (page->layout()) {
        host = new QWidget(page);
        page->layout()->addWidget(host);
    }
    auto* layout = new QVBoxLayout(host);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    auto picker = [this](const char* name) {
        // Each picker starts on today's local date and shows dd/MM/yyyy with a calendar popup.
        auto* d = new QDateEdit(LocalToday(), page);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    auto* lbFrom = new QLabel(QStringLiteral("Du "), page);
    lbFrom->setObjectName(QStringLiteral("lbInfractionsFrom"));
    dtpInfractionsFrom = picker("dtpInfractionsFrom");
    auto* lbTo = new QLabel(QStringLiteral(" au "), page);
    lbTo->setObjectName(QStringLiteral("lbInfractionsTo"));
    dtpInfractionsTo = picker("dtpInfractionsTo");
    lbFrom->setBuddy(dtpInfractionsFrom);
    lbTo->setBuddy(dtpInfractionsTo);
    bar->addWidget(lbFrom);
    bar->addWidget(dtpInfractionsFrom);
    bar->addWidget(lbTo);
    bar->addWidget(dtpInfractionsTo);
    btRefreshInfractions = new QPushButton(QStringLiteral("Rafraîchir"), page);
    btRefreshInfractions->setObjectName(QStringLiteral("btRefreshInfractions"));
    bar->addWidget(btRefreshInfractions);
    bar->addSpacing(16);

    // Each filter panel takes its label function from infr; its Field() is the widget placed in
    // the bar.
    m_drivers = new TFilterPanel(QStringLiteral("UnitInfractions"), page, &infr::DriverFilterLabel);
    m_types = new TFilterPanel(QStringLiteral("TypeInfractions"), page, &infr::TypeFilterLabel);
    auto* lbDrivers = new QLabel(QStringLiteral("Chauffeurs :"), page);
    lbDrivers->setObjectName(QStringLiteral("lbFilterUnitInfractionsTitle"));
    bar->addWidget(lbDrivers);
    bar->addWidget(m_drivers->Field());
    auto* lbTypes = new QLabel(QStringLiteral("Types :"), page);
    lbTypes->setObjectName(QStringLiteral("lbFilterTypeInfractionsTitle"));
    bar->addSpacing(8);
    bar->addWidget(lbTypes);
    bar->addWidget(m_types->Field());
    bar->addStretch(1);

    btnPrintLetterInfractions = new QPushButton(QStringLiteral("Imprimer lettre"), page);
    btnPrintLetterInfractions->setObjectName(QStringLiteral("btnPrintLetterInfractions"));
    // Stays disabled until DoDisplayInfraction shows at least one row.
    btnPrintLetterInfractions->setEnabled(false);
    btConfigInfractions = new QPushButton(QStringLiteral("Configurer"), page);
    btConfigInfractions->setObjectName(QStringLiteral("btConfigInfractions"));
    // Stays disabled until SetConfigHandler gives it an opener.
    btConfigInfractions->setEnabled(false);
    bar->addWidget(btnPrintLetterInfractions);
    bar->addWidget(btConfigInfractions);

    // The stale label follows the infractions store, or nothing when there is no data.
    slabStale = new TStaleLabel(dm ? dm->Infractions : nullptr, page);
    layout->addWidget(slabStale);
    m_model = new TInfractionsModel(this);
    // The proxy sorts on kSortKeyRole, so data() in the model decides the sort key of each column.
    m_proxy = SortingProxy(m_model, TInfractionsModel::kSortKeyRole, this);
    // One width per column: 25 for the icon, then Type, Chauffeur, the two dates, Référence,
    // Infraction and Détail, the last of which also stretches.
    lvInfractions = TabListView(QStringLiteral("lvInfractions"), m_proxy,
                                {25, 190, 170, 95, 95, 80, 80, 300}, page);
    lvInfractions->setIconSize(QSize(18, 18));
    QHeaderView* header = lvInfractions->horizontalHeader();
    layout->addWidget(lvInfractions, 1);
    // The loading panel is a child of the table's viewport, so it floats over the rows.
    panLoadingInfractions = LoadingPanel(QStringLiteral("panLoadingInfractions"), lvInfractions);

    // The type list is fixed, while the driver list starts empty and FollowDrivers fills it.
    m_types->SetItems(infr::TypeItems());
    m_drivers->SetItems({});

    connect(dtpInfractionsFrom, &QDateEdit::dateChanged, this,
            &TInfractionsView::dtpInfractionsFromChange);
    connect(dtpInfractionsTo, &QDateEdit::dateChanged, this,
            &TInfractionsView::dtpInfractionsToChange);
    connect(btRefreshInfractions, &QPushButton::clicked, this,
            &TInfractionsView::btRefreshInfractionsClick);
    connect(btnPrintLetterInfractions, &QPushButton::clicked, this,
            &TInfractionsView::btnPrintLetterInfractionsClick);
    connect(btConfigInfractions, &QPushButton::clicked, this,
            &TInfractionsView::btConfigInfractionsClick);
    // Header clicks go to lvInfractionsColumnClick, which sorts the proxy itself.
    connect(header, &QHeaderView::sectionClicked, this,
            &TInfractionsView::lvInfractionsColumnClick);
    connect(lvInfractions, &QTableView::doubleClicked, this,
            &TInfractionsView::lvInfractionsDblClick);
    // Selecting does not redisplay; hiding a list does.
    connect(m_drivers, &TFilterPanel::closed, this, &TInfractionsView::DoDisplayInfraction);
    connect(m_types, &TFilterPanel::closed, this, &TInfractionsView::DoDisplayInfraction);
}

QString TInfractionsView::WebfleetAccount() const {
    // The prefix of the drivers' keys at the backend ("<account>.<number>").
    return dm && dm->Account ? dm->Account->FsInfo4.trimmed() : QString();
}

void TInfractionsView::StartAfterLogin() {
    // Signals are blocked while both pickers are set, so the two setDate calls do not each send a
    // query; ApplyPeriod then sends one with both dates, and the blockers release at the end of
    // the scope.
    const QSignalBlocker blockFrom(dtpInfractionsFrom);
    const QSignalBlocker blockTo(dtpInfractionsTo);
    dtpInfractionsFrom->setDate(LocalToday());
    dtpInfractionsTo->setDate(LocalToday());
    ApplyPeriod();
    FollowDrivers();
}

void TInfractionsView::ApplyPeriod() {
    // The query is a pair of day numbers, the from date first.
    if (dm)
        dm->Infractions->SetQuery(
            {DayNumber(dtpInfractionsFrom->date()), DayNumber(dtpInfractionsTo->date())});
}

void TInfractionsView::dtpInfractionsFromChange() {
    ApplyPeriod();
}

void TInfractionsView::dtpInfractionsToChange() {
    ApplyPeriod();
}

// Each driver in the drivers snapshot becomes an item keyed by FsDriverNo and labelled by FsName1,
// with its third field set to true. infr::FollowDrivers merges these with the panel's current
// items, and the panel is reset only when the result differs, so an unchanged list leaves it
// untouched.
void TInfractionsView::FollowDrivers() {
    if (!dm)
        return;
    QList<infr::TFilterItem> drivers;
    for (const TTTWDriver& d : dm->Drivers->Snapshot()->drivers)
        drivers.append(infr::TFilterItem{d.FsDriverNo, d.FsName1, true});
    const QList<infr::TFilterItem> next = infr::FollowDrivers(m_drivers->Items(), drivers);
    if (next != m_drivers->Items())
        m_drivers->SetItems(next);
}

void TInfractionsView::btRefreshInfractionsClick() {
    if (!dm || dm->Infractions->IsLoading())
        return; // the load running will show the list
    // The panel is shown before the refresh is asked for; if no load is running once RunNow
    // returns, the panel is hidden again so it is not left up.
    ShowLoadingPanel(panLoadingInfractions);
    dm->Refresh.RunNow(data::rfInfractions);
    if (!dm->Infractions->IsLoading())
        panLoadingInfractions->hide();
}

void TInfractionsView::DoViewInfractions() {
    if (dm)
        dm->DoTrace(QStringLiteral("DoViewInfraction"), QStringLiteral("Begin"));
    DoDisplayInfraction();
    if (dm)
        dm->DoTrace(QStringLiteral("DoViewinfraction"), QStringLiteral("End"));
}

void TInfractionsView::DoDisplayInfraction() {
    if (dm)
        dm->DoTrace(QStringLiteral("DoDisplayInfraction"), QStringLiteral("#1"));
    // With no data object an empty snapshot stands in, and the list comes out empty.
    const std::shared_ptr<const data::TInfractionsSnapshot> s =
        dm ? dm->Infractions->Snapshot() : std::make_shared<data::TInfractionsSnapshot>();
    // Rows are filtered by the keys of the driver and type panels and built with the account
    // prefix.
    m_model->SetRows(infr::BuildRows(s->infractions, infr::FilterKeys(m_drivers->Items()),
                                     infr::FilterKeys(m_types->Items()), WebfleetAccount()));
    // The badge counts the rows left after filtering, read from the model.
    m_badge = m_model->rowCount();
    // A letter needs a row to pick, so the button follows the count.
    btnPrintLetterInfractions->setEnabled(m_badge > 0);
    // The list is now current, so any loading panel still shown goes away.
    panLoadingInfractions->hide();
    emit badgeChanged(m_badge);
}

void TInfractionsView::lvInfractionsColumnClick(int column) {
    if (column < 0 || column >= infr::kColumns)
        return;
    // Each column keeps its own direction, the icon column included.
    int& flag = m_sortFlags[size_t(column)];
    flag = flag == 1 ? -1 : 1;
    const Qt::SortOrder order = flag > 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_proxy->sort(column, order);
    QHeaderView* header = lvInfractions->horizontalHeader();
    // TabListView starts with the indicator hidden; it appears from the first sort on.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

const infr::TInfractionRow* TInfractionsView::RowAt(int proxyRow) const {
    // Once sorted, proxy rows differ from model rows, so proxy row 0 may be model row 5; the index
    // is mapped through the proxy, and an invalid or out-of-range row gives null.
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(proxyRow, 0));
    if (!source.isValid() || source.row() >= int(m_model->Rows().size()))
        return nullptr;
    return &m_model->Rows()[size_t(source.row())];
}

void TInfractionsView::lvInfractionsDblClick(const QModelIndex& index) {
    const infr::TInfractionRow* row = RowAt(index.row());
    // Does nothing without a row or without a detail opener set by the owner.
    if (!row || !FOnOpenDetail)
        return;
    // The local days the infraction runs over, its own period highlighted.
    const double fromDay = std::floor(UtcToLocal(row->from));
    const double toDay = std::floor(UtcToLocal(std::max(row->to, row->from)));
    FOnOpenDetail(row->driverNo, row->driverName, fromDay, toDay, row->from, row->to);
}

void TInfractionsView::btnPrintLetterInfractionsClick() {
    // Needs data, at least one listed row and a letter opener.
    if (!dm || m_proxy->rowCount() == 0 || !FOnOpenLetter)
        return;
    const QModelIndexList selected = lvInfractions->selectionModel()->selectedRows();
    // Takes the selected row, or the first row in list order when nothing is selected.
    const infr::TInfractionRow* row = RowAt(selected.isEmpty() ? 0 : selected.first().row());
    if (!row)
        return;
    letter::TLetterFields fields;
    fields.civility = QStringLiteral("Monsieur");
    fields.driver = row->driverName;
    // The letter is dated today, and its period comes from the pickers, not from the row.
    fields.issued = infr::LetterDate(LocalToday());
    fields.start = infr::LetterDate(dtpInfractionsFrom->date());
    fields.end = infr::LetterDate(dtpInfractionsTo->date());
    // Every infraction held for him, whatever the filters.
    fields.infractions = infr::LetterInfractionText(dm->Infractions->Snapshot()->infractions,
                                                    row->driverNo, WebfleetAccount());
    // The template is looked up under ProgramFolder().
    FOnOpenLetter(ProgramFolder() + QStringLiteral("releve_infractions.rtf"), fields);
}

// An empty function disables the button, and a later call can enable or disable it again.
void TInfractionsView::SetConfigHandler(std::function<void()> open) {
    m_onConfig = std::move(open);
    btConfigInfractions->setEnabled(bool(m_onConfig));
}

void TInfractionsView::btConfigInfractionsClick() {
    if (m_onConfig)
        m_onConfig();
}
