/*
 * Builds the drivers' working-time screen on an existing page: a bar for period, group, text
 * filter and refresh, buttons that open other screens, the table (TDriversModel seen through
 * TDriversProxy and drawn by TDriversDelegate), a legend and a loading panel. Choosing a period
 * sets the store's query, redraws at once with dashes and starts a load, and the store's `settled`
 * signal hides the loading panel again. DoViewDrivers turns the store and units snapshots into
 * rows. It either updates the rows in place or rebuilds them while keeping the selected driver.
 * `m_period` ties the query, the shown totals and the running-load check together,
 * `m_groupRequest` discards group answers that arrive too late, and `sortFlags` holds each
 * column's direction. StartAfterLogin has to run after the settings are read, because the column
 * widths and the "since" column depend on them.
 */
#include "views/drivers_view.h"

#include "core/lang.h"
#include "data/d_data.h"
#include "data/units_store.h"
#include "localtime.h"
#include "views/address_dialog.h"
#include "views/config_wt.h"
#include "views/drivers_model.h"
#include "views/msgbox.h"
#include "views/stale_label.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace tarv;
using namespace drv;

namespace {

// Widths of the columns; 0 takes the list's usual narrow default.
constexpr int kColumnWidths[kColumnCount] = {25, 0,  0,  120, 100, 0, 0, 0,  0,  35, 35, 70,  100,
                                             60, 60, 60, 60,  0,   0, 0, 80, 80, 80, 60, 150, 100};

// The group filter's first entry: every driver, whatever his group.
QString AllGroupsCaption() {
    return QStringLiteral("Tous les groupes");
}

// Creates a button owned by `parent` and gives it the object name `name`. The tooltip is set only
// when `hint` is not empty.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint = QString()) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace

// The widgets are built even without data. With a null `dm` no store signal is connected, and most
// handlers below return early, so the screen stays inert.
TDriversView::TDriversView(TdmData* d, QWidget* p) : QObject(p), dm(d), page(p) {
    BuildWidgets();
    if (!dm)
        return;
    // Every load ends with `settled`: the loading panel never stays up.
    connect(dm->Drivers, &data::TStore::settled, this, [this] { ShowLoading(false); });
}

// When `FOnToday` is set it supplies the date behind every period range and the initial dates of
// the date edits. Otherwise the local calendar date is used.
QDate TDriversView::Today() const {
    return FOnToday ? FOnToday() : tarv::LocalToday();
}

// Without a page nothing is built. The page's layout is reused when it is a QVBoxLayout; otherwise
// a vertical layout with 6-pixel margins is created on the page.
void TDriversView::BuildWidgets() {
    if (!page)
        return;
    auto* root = qobject_cast<QVBoxLayout*>(page->layout());
    if (!root) {
        root = new QVBoxLayout(page);
        root->setContentsMargins(6, 6, 6, 6);
    }

    slabTdbDriversTitle = new QLabel(QStringLiteral("Temps de travail"), page);
    slabTdbDriversTitle->setObjectName(QStringLiteral("slabTdbDriversTitle"));
    QFont title = slabTdbDriversTitle->font();
    title.setBold(true);
    // The title is the page font, bold and 20 % larger.
    title.setPointSizeF(title.pointSizeF() * 1.2);
    slabTdbDriversTitle->setFont(title);
    root->addWidget(slabTdbDriversTitle);

    // Period, group, filter and refresh.
    auto* bar = new QHBoxLayout();
    cbTdbDriversPeriodEx = new QComboBox(page);
    cbTdbDriversPeriodEx->setObjectName(QStringLiteral("cbTdbDriversPeriodEx"));
    // The combo's index is used directly as the period choice (dpToday, dpCustom and so on) by
    // ApplyPeriod and ShowPeriodControls, so the captions must keep that order.
    cbTdbDriversPeriodEx->addItems(PeriodCaptions());
    slabTdbDriversFrom = new QLabel(QStringLiteral("Du "), page);
    slabTdbDriversTo = new QLabel(QStringLiteral("au"), page);
    dtpTdbDriversFrom = new QDateEdit(page);
    dtpTdbDriversTo = new QDateEdit(page);
    // Both edits start on today's date. They are visible only for the custom period; for other
    // periods ApplyPeriod overwrites them with the computed range.
    for (QDateEdit* e : {dtpTdbDriversFrom, dtpTdbDriversTo}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        e->setDate(Today());
    }
    dtpTdbDriversFrom->setObjectName(QStringLiteral("dtpTdbDriversFrom"));
    dtpTdbDriversTo->setObjectName(QStringLiteral("dtpTdbDriversTo"));
    slabTdbDriversRange = new QLabel(page);
    slabTdbDriversRange->setObjectName(QStringLiteral("slabTdbDriversRange"));
    cbTdbDriversGroup = new QComboBox(page);
    cbTdbDriversGroup->setObjectName(QStringLiteral("cbTdbDriversGroup"));
    cbTdbDriversGroup->addItem(AllGroupsCaption());
    // Keeps room for 16 characters before the group names arrive, since the combo first holds only
    // the "all groups" entry.
    cbTdbDriversGroup->setMinimumContentsLength(16);
    edTdbDriversFilter = new QLineEdit(page);
    edTdbDriversFilter->setObjectName(QStringLiteral("edTdbDriversFilter"));
    edTdbDriversFilter->setToolTip(QStringLiteral("Saisissez le texte à rechercher"));
    edTdbDriversFilter->setPlaceholderText(QStringLiteral("Saisissez le texte à rechercher"));
    // Typed text does not filter by itself. The filter applies only on the Filter button or
    // Return, and it is reset through the clear-filter button, which also resets the proxy.
    edTdbDriversFilter->setClearButtonEnabled(false);
    btnTdbDriversFilter = Button(page, "btnTdbDriversFilter", QStringLiteral("Filtrer"));
    btnTdbDriversClearFilter =
        Button(page, "btnTdbDriversClearFilter", QStringLiteral("Effacer le filtre"));
    btnTdbDriversRefresh = Button(page, "btnTdbDriversRefresh", QStringLiteral("Rafraîchir"),
                                  QStringLiteral("Rafraîchir les messages"));
    bar->addWidget(cbTdbDriversPeriodEx);
    bar->addWidget(slabTdbDriversFrom);
    bar->addWidget(dtpTdbDriversFrom);
    bar->addWidget(slabTdbDriversTo);
    bar->addWidget(dtpTdbDriversTo);
    bar->addWidget(slabTdbDriversRange);
    bar->addSpacing(12);
    bar->addWidget(cbTdbDriversGroup);
    bar->addWidget(edTdbDriversFilter, 1);
    bar->addWidget(btnTdbDriversFilter);
    bar->addWidget(btnTdbDriversClearFilter);
    bar->addWidget(btnTdbDriversRefresh);
    root->addLayout(bar);

    // The windows opened from the list belong to other screens; their
    // buttons are here so the main window can connect them.
    auto* actions = new QHBoxLayout();
    btnTdbDriversShowDetailWT =
        Button(page, "btnTdbDriversShowDetailWT", QStringLiteral("Détail chauffeur"));
    btnTdbDriversShowFleetWT =
        Button(page, "btnTdbDriversShowFleetWT", QStringLiteral("Temps de travail"));
    btnTdbDriversShowTravelExpenses =
        Button(page, "btnTdbDriversShowTravelExpenses", QStringLiteral("Frais de route"));
    btnTdbDriversExportData = Button(page, "btnTdbDriversExportData", QStringLiteral("Exporter"));
    btnTdbDriversConfigWT = Button(page, "btnTdbDriversConfigWT", QStringLiteral("Configurer"));
    btnTdbDriversCalcIti = Button(page, "btnTdbDriversCalcIti", QStringLiteral("Distancier"));
    for (QPushButton* b :
         {btnTdbDriversShowDetailWT, btnTdbDriversShowFleetWT, btnTdbDriversShowTravelExpenses,
          btnTdbDriversExportData, btnTdbDriversConfigWT, btnTdbDriversCalcIti})
        actions->addWidget(b);
    // These four buttons start disabled, and this file connects only the detail and configure
    // buttons.
    for (QPushButton* b : {btnTdbDriversShowFleetWT, btnTdbDriversShowTravelExpenses,
                           btnTdbDriversExportData, btnTdbDriversCalcIti})
        b->setEnabled(false);
    actions->addStretch(1);
    btnLegend = new QToolButton(page);
    btnLegend->setObjectName(QStringLiteral("btnLegend"));
    btnLegend->setText(QStringLiteral("Légende"));
    btnLegend->setCheckable(true);
    // Checked before the toggled handler is connected, so the legend starts visible. FormShow
    // collapses it each time the screen is shown.
    btnLegend->setChecked(true);
    btnLegend->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnLegend->setArrowType(Qt::DownArrow);
    actions->addWidget(btnLegend);
    root->addLayout(actions);

    // The list.
    slabStale = new TStaleLabel(dm ? dm->Drivers : nullptr, page);
    root->addWidget(slabStale);
    // The model, proxy and delegate are owned by this view object, not by the page. The table only
    // shows the proxy.
    model = new TDriversModel(this);
    proxy = new TDriversProxy(this);
    proxy->setSourceModel(model);
    delegate = new TDriversDelegate(this);
    lvTdbDrivers = new QTableView(page);
    lvTdbDrivers->setObjectName(QStringLiteral("lvTdbDrivers"));
    lvTdbDrivers->setModel(proxy);
    lvTdbDrivers->setItemDelegate(delegate);
    lvTdbDrivers->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTdbDrivers->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTdbDrivers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTdbDrivers->setWordWrap(false);
    lvTdbDrivers->setAlternatingRowColors(false);
    lvTdbDrivers->setContextMenuPolicy(Qt::CustomContextMenu);
    lvTdbDrivers->verticalHeader()->hide();
    lvTdbDrivers->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets one fixed height, the font height plus 6 pixels, so the header never measures
    // rows one by one.
    lvTdbDrivers->verticalHeader()->setDefaultSectionSize(lvTdbDrivers->fontMetrics().height() + 6);
    QHeaderView* header = lvTdbDrivers->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // A first fit without vehicle names, since the settings are not known yet. StartAfterLogin
    // fits the columns again.
    FitColumns(false);
    // The "since" column stays hidden until StartAfterLogin or DoViewDrivers finds the
    // working-time-duration setting on.
    lvTdbDrivers->setColumnHidden(colSince, true);
    root->addWidget(lvTdbDrivers, 1);

    panLegend = BuildLegend();
    root->addWidget(panLegend);

    // A child of the table, so ShowLoading can centre it over the list in the table's own
    // coordinates.
    panLoading =
        new QLabel(QStringLiteral("Chargement en cours. Veuillez patienter ..."), lvTdbDrivers);
    panLoading->setObjectName(QStringLiteral("panLoading"));
    panLoading->setAlignment(Qt::AlignCenter);
    panLoading->setAutoFillBackground(true);
    panLoading->setFrameShape(QFrame::Box);
    panLoading->setMargin(12);
    panLoading->hide();

    pmDriver = new QMenu(lvTdbDrivers);
    pitmModifyContractHours = pmDriver->addAction(QStringLiteral("Modifier le contrat horaire"));
    pitmModifyAddDriver = pmDriver->addAction(QStringLiteral("Modifier l'adresse du domicile"));

    // `activated` fires only on a user's choice. StartAfterLogin's setCurrentIndex therefore does
    // not re-enter ApplyPeriod, and it calls ApplyPeriod itself without a refresh.
    connect(cbTdbDriversPeriodEx, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { ApplyPeriod(i); });
    for (QDateEdit* e : {dtpTdbDriversFrom, dtpTdbDriversTo})
        connect(e, &QDateEdit::editingFinished, this, [this] {
            // Editing the dates matters only for the custom period. For the other periods the
            // edits are hidden and merely mirror the computed range.
            if (cbTdbDriversPeriodEx->currentIndex() == dpCustom)
                ApplyPeriod(dpCustom);
        });
    connect(cbTdbDriversGroup, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { ApplyGroup(i); });
    connect(btnTdbDriversFilter, &QPushButton::clicked, this, [this] { ApplyFilter(); });
    connect(edTdbDriversFilter, &QLineEdit::returnPressed, this, [this] { ApplyFilter(); });
    connect(btnTdbDriversClearFilter, &QPushButton::clicked, this, [this] { ClearFilter(); });
    connect(btnTdbDriversRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(btnTdbDriversShowDetailWT, &QPushButton::clicked, this, [this] { RequestDetail(); });
    connect(btnTdbDriversConfigWT, &QPushButton::clicked, this, [this] { ConfigureWorkingTime(); });
    // Sorting is driven here, not by the view's own sorting: ColumnClick flips the column's flag
    // and sorts the proxy.
    connect(header, &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    connect(lvTdbDrivers, &QTableView::doubleClicked, this, [this] { RequestDetail(); });
    // `activated` also covers keyboard activation, so Enter on a row opens the detail as a double
    // click does.
    connect(lvTdbDrivers, &QTableView::activated, this, [this] { RequestDetail(); });
    connect(lvTdbDrivers, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The entries work on the row under the pointer, which becomes the
        // selected one; on empty space they are disabled.
        const QModelIndex at = lvTdbDrivers->indexAt(pos);
        if (at.isValid())
            lvTdbDrivers->selectionModel()->setCurrentIndex(
                at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The entries also stay disabled when the row under the pointer yields no driver number.
        const bool onRow = at.isValid() && !SelectedDriverNo().isEmpty();
        pitmModifyContractHours->setEnabled(onRow);
        pitmModifyAddDriver->setEnabled(onRow);
        pmDriver->popup(lvTdbDrivers->viewport()->mapToGlobal(pos));
    });
    connect(pitmModifyContractHours, &QAction::triggered, this, [this] { ModifyContractHours(); });
    connect(pitmModifyAddDriver, &QAction::triggered, this, [this] {
        // Checks again for a driver number, so the dialog never opens without one.
        if (const QString no = SelectedDriverNo(); !no.isEmpty())
            EditDriverHome(page, dm, no);
    });
    connect(btnLegend, &QToolButton::toggled, this, [this](bool open) {
        panLegend->setVisible(open);
        btnLegend->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    // Starting state: the date edits are hidden and the range label is shown, matching the today
    // period.
    ShowPeriodControls(dpToday);
}

// Column 0 of the grid holds the five icons with their names, columns 1 and 2 the abbreviations
// five per column, column 3 the notes, and column 4 stretches so everything stays on the left.
QWidget* TDriversView::BuildLegend() {
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("panLegend"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    // The five activity pictures, in the order of the icon list.
    const QStringList activities = {QStringLiteral("Travail"), QStringLiteral("Dispo"),
                                    QStringLiteral("Repos"), QStringLiteral("Conduite"),
                                    QStringLiteral("Pas de carte")};
    // `activities` lists the names in the order of the icon list, so `order[i]` picks both the
    // picture and its name. The legend shows them as work, driving, rest, availability and no
    // card. `value()` returns an empty icon or text for an index outside the lists.
    const int order[] = {0, 3, 2, 1, 4}; // Travail, Conduite, Repos, Dispo, Pas de carte
    for (int i = 0; i < 5; ++i) {
        auto* icon = new QLabel(panel);
        icon->setPixmap(TDriversModel::ActivityIcons().value(order[i]).pixmap(14, 14));
        auto* text = new QLabel(activities.value(order[i]), panel);
        auto* cell = new QHBoxLayout();
        cell->addWidget(icon);
        cell->addWidget(text);
        cell->addStretch(1);
        grid->addLayout(cell, i, 0);
    }
    const QStringList abbreviations = {
        QStringLiteral("CC=Conduite continue*"),
        QStringLiteral("Contrat=Contrat horaire mensuel"),
        QStringLiteral("TSM=Temps de Service Mensuel**"),
        QStringLiteral("TSR=Temps de Service Restant**"),
        QStringLiteral("TC/TS=Ratio Temps de Conduite sur Temps de Service"),
        QStringLiteral("10H=Nombre d'exceptions de temps de conduite journalière***"),
        QStringLiteral("RR=Nombre de Repos Réduits***"),
        QStringLiteral("TD/TS=Ratio Temps de mise à Disposition sur Temps de Service"),
        QStringLiteral("TS/A=Ratio Temps de Service / Amplitude"),
        QStringLiteral("TSH=Temps de Service Hebdomadaire***")};
    for (int i = 0; i < abbreviations.size(); ++i)
        grid->addWidget(new QLabel(abbreviations[i], panel), i % 5, 1 + i / 5);
    const QStringList notes = {
        QStringLiteral("* période de conduite continue en cours quelque soit la période "
                       "sélectionnée"),
        QStringLiteral("** mois en cours quelque soit la période sélectionnée"),
        QStringLiteral("*** semaine en cours quelque soit la période sélectionnée")};
    for (int i = 0; i < notes.size(); ++i) {
        auto* l = new QLabel(notes[i], panel);
        QFont f = l->font();
        f.setItalic(true);
        l->setFont(f);
        // The three notes take rows 0–2 of column 3, in italics.
        grid->addWidget(l, i, 3);
    }
    grid->setColumnStretch(4, 1);
    return panel;
}

void TDriversView::FitColumns(bool fullVehicleName) {
    // Each column is as wide as its set width, its caption (with the sort
    // arrow) and the widest value it can plausibly show, whatever the rows
    // of the moment: a red "+123:45" is never cut to "+12…" at the end of a
    // month, and a refresh never makes columns jump.
    lvTdbDrivers->ensurePolished();
    for (int c = 0; c < kColumnCount; ++c)
        lvTdbDrivers->setColumnWidth(c, FittingWidth(c, fullVehicleName));
}

int TDriversView::FittingWidth(int column, bool fullVehicleName) const {
    // Starts from the table's set width, or 50 pixels where it is 0. Column 0 starts at 25 and
    // column 1 at 50. A caption 60 pixels wide then raises the width to 60 + 28 = 88 pixels,
    // leaving room for the sort arrow.
    int width = kColumnWidths[column] > 0 ? kColumnWidths[column] : 50;
    const QString caption = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (!caption.isEmpty())
        width = std::max(
            width, lvTdbDrivers->horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 28);
    // The icon column has no text to measure, so it takes the width of a cell holding just the
    // icon.
    if (column == colIcon)
        width = std::max(width, TDriversDelegate::CellWidth(lvTdbDrivers, QString(), true));
    // Each candidate text goes through the delegate's CellWidth, so the margins and grid line are
    // counted the same way as when drawing.
    for (const QString& text : TDriversModel::WidestTexts(column, fullVehicleName))
        width = std::max(width, TDriversDelegate::CellWidth(lvTdbDrivers, text));
    return width;
}

void TDriversView::StartAfterLogin() {
    // The settings are read by now: the vehicle column knows whether it
    // shows the vehicles' names.
    FitColumns(dm && dm->bDisplayfullVehiName);
    // Resets to today without a refresh (`false`). ApplyPeriod still sets the store's query and
    // redraws, but starts no load.
    cbTdbDriversPeriodEx->setCurrentIndex(dpToday);
    ApplyPeriod(dpToday, false);
    lvTdbDrivers->setColumnHidden(colSince, !(dm && dm->FbCheckWorkingTimeDuration));
    // The WEBFLEET driver groups.
    cbTdbDriversGroup->clear();
    cbTdbDriversGroup->addItem(AllGroupsCaption());
    // Emptying the group combo also drops any group filter, so the proxy never filters on a group
    // that is no longer listed.
    proxy->SetGroup(std::nullopt);
    if (!dm)
        return;
    // The groups arrive asynchronously and are appended after the "all groups" entry. A combo
    // index above 0 is therefore a group, and ApplyGroup sends its name as text. A failed read is
    // only traced, and whatever the list holds is still added.
    dm->Drivers->LoadGroups(this, [this](const TTTWDriverGroupList& groups) {
        if (!groups.Succeeded())
            dm->DoTrace(QStringLiteral("SOCIAL"),
                        QStringLiteral("Groupes de chauffeurs WEBFLEET illisibles [%1] %2")
                            .arg(groups.FsErrorId, groups.FsErrorString));
        for (const TTTWDriverGroup& g : groups)
            cbTdbDriversGroup->addItem(g.FsGroupName);
    });
}

void TDriversView::FormShow() {
    // Collapses the legend each time the screen is shown. The toggled handler hides the panel only
    // when the state actually changes.
    btnLegend->setChecked(false);
}

// Shows the date edits and their labels only for the custom period. The range label takes their
// place for every other period.
void TDriversView::ShowPeriodControls(int choice) {
    const bool custom = choice == dpCustom;
    for (QWidget* w : std::initializer_list<QWidget*>{slabTdbDriversFrom, slabTdbDriversTo,
                                                      dtpTdbDriversFrom, dtpTdbDriversTo})
        w->setVisible(custom);
    slabTdbDriversRange->setVisible(!custom);
}

void TDriversView::ApplyPeriod(int choice, bool refresh) {
    // An index outside the period list, such as -1 from an empty combo, changes nothing.
    if (choice < 0 || choice >= dpCount)
        return;
    // The current edit dates are passed along for the custom period, whose range comes from them.
    const TDayRange range =
        PeriodRange(choice, Today(), {dtpTdbDriversFrom->date(), dtpTdbDriversTo->date()});
    {
        // The edits' signals stay blocked while their dates are set to the computed range.
        const QSignalBlocker a(dtpTdbDriversFrom), b(dtpTdbDriversTo);
        dtpTdbDriversFrom->setDate(range.from);
        dtpTdbDriversTo->setDate(range.to);
    }
    ShowPeriodControls(choice);
    const QString format = QStringLiteral("dd/MM/yyyy");
    // A one-day range shows just its date in parentheses; a longer one shows "du … au …" with both
    // dates.
    slabTdbDriversRange->setText(
        range.from == range.to ? QStringLiteral("(%1)").arg(range.from.toString(format))
                               : QStringLiteral("(du %1 au %2)")
                                     .arg(range.from.toString(format), range.to.toString(format)));
    // The period in day numbers. Refresh compares the store's running query with it, and BuildRows
    // shows totals only when the snapshot's query equals it.
    m_period = {DayNumber(range.from), DayNumber(range.to)};
    dTdbDriverNextAmplitude = BarScale(m_period.fromDay, m_period.toDay);
    if (!dm)
        return;
    dm->Drivers->SetQuery(m_period);
    // Until the new period's figures arrive the rows show dashes, never the
    // previous period's figures under the new dates.
    DoViewDrivers();
    // The figures of the new period are fetched at once rather than at the
    // next periodic refresh; a load of another period still running is
    // superseded.
    if (refresh)
        Refresh();
}

void TDriversView::ApplyGroup(int index) {
    const int request = ++m_groupRequest;
    // Index 0 is "all groups". Each call bumps `m_groupRequest`, so a member list still on its way
    // for an earlier choice is discarded when it arrives.
    if (index <= 0 || !dm) {
        proxy->SetGroup(std::nullopt);
        // A group's members still on their way are not waited for any more.
        ShowLoading(dm && dm->Drivers->IsLoading());
        return;
    }
    ShowLoading(true);
    dm->Drivers->LoadGroupMembers(
        cbTdbDriversGroup->itemText(index), this,
        [this, request](const TTTWDriverGroupDriverList& members) {
            // For example, choosing group A (request 5) and then group B (request 6) means A's
            // answer, which carries 5, is dropped and only B's members apply.
            if (request != m_groupRequest)
                return; // another group was chosen meanwhile
            // The wait for the group is over; the panel stays up only while a data load is
            // running.
            ShowLoading(dm->Drivers->IsLoading());
            if (!members.Succeeded()) {
                ErrorBox(
                    QStringLiteral("La lecture du groupe de chauffeurs dans WEBFLEET a échoué."),
                    QStringLiteral("[%1] %2").arg(members.FsErrorId, members.FsErrorString));
                // On failure the proxy keeps its previous group, or none, so the list does not
                // change.
                return;
            }
            // A set of the members' driver numbers, which the proxy filters the rows by.
            QSet<QString> numbers;
            for (const TTTWDriverGroupDriver& m : members)
                numbers.insert(m.FsDriverNo);
            proxy->SetGroup(std::move(numbers));
        });
}

void TDriversView::ApplyFilter() {
    // The box shows the trimmed text, so what the user sees matches what the proxy filters on.
    edTdbDriversFilter->setText(edTdbDriversFilter->text().trimmed());
    proxy->SetFilterText(edTdbDriversFilter->text());
}

void TDriversView::ClearFilter() {
    edTdbDriversFilter->clear();
    proxy->SetFilterText(QString());
}

// Does nothing when a load of the same period is already running. Otherwise it shows the panel and
// starts a load: directly for `m_period` when another period's load is running, through
// DoGetDriver when nothing is loading. The `settled` connection hides the panel at the end.
void TDriversView::Refresh() {
    if (!dm)
        return;
    if (dm->Drivers->IsLoading() && dm->Drivers->LoadingQuery() == m_period)
        return; // this period is already on its way
    ShowLoading(true);
    if (dm->Drivers->IsLoading())
        dm->Drivers->Load(m_period); // supersedes the other period's load
    else
        dm->DoGetDriver();
    if (!dm->Drivers->IsLoading())
        ShowLoading(false); // nothing started (closing)
}

void TDriversView::ShowLoading(bool on) {
    if (!panLoading)
        return;
    if (on) {
        // Sized to its text, centred on the table, and raised above the viewport so it covers the
        // rows.
        panLoading->adjustSize();
        const QRect area = lvTdbDrivers->rect();
        panLoading->move(area.center() - panLoading->rect().center());
        panLoading->raise();
        panLoading->show();
    } else {
        panLoading->hide();
    }
}

std::vector<TDriverRow> TDriversView::BuildRows() const {
    if (!dm)
        return {};
    // Both snapshots are held for the whole call, so the raw pointers placed in `in` stay valid
    // while BuildDriverRows runs.
    const std::shared_ptr<const data::TDriversSnapshot> snapshot = dm->Drivers->Snapshot();
    const std::shared_ptr<const data::TUnitsSnapshot> units = dm->Units->Snapshot();
    TDriverRowsInput in;
    in.drivers = &snapshot->drivers;
    // Totals read for another period (the period changed while they were
    // loading) are never shown under the new one: dashes until the new
    // period's load arrives.
    in.totals = snapshot->query == m_period ? &snapshot->totals : nullptr;
    in.vehicles = &snapshot->vehicles;
    in.units = &units->units;
    in.details = &units->details;
    // Times since the current start are passed only when the working-time-duration setting is on.
    // Otherwise they are null, matching the hidden column.
    in.currentStarts = dm->FbCheckWorkingTimeDuration ? &snapshot->currentStarts : nullptr;
    in.fullVehicleName = dm->bDisplayfullVehiName;
    in.base.fromDay = m_period.fromDay;
    in.base.toDay = m_period.toDay;
    // For every period except today, the rows are built with the period's end shown.
    in.base.endShown = cbTdbDriversPeriodEx->currentIndex() != dpToday;
    in.base.nowUtc = tarv::ToTDateTime(QDateTime::currentDateTimeUtc());
    in.base.maxActivityMinutes = dm->FiMaxWorkingTimeDuration;
    in.base.warningMinutes = dm->FiWorkingTimesAlertConfigDrivingPeriodWarningLimit;
    in.base.alertMinutes = dm->FiWorkingTimesAlertConfigDrivingPeriodAlertLimit;
    return BuildDriverRows(in);
}

// Any exception while building or applying rows is traced and swallowed, and the table keeps its
// previous rows.
void TDriversView::DoViewDrivers() {
    if (!dm)
        return;
    try {
        delegate->bDisplaySynoptic = dm->bDisplaySynoptic;
        // The delegate's bar scale and the stored scale both come from the current period.
        delegate->dScaleDays = dTdbDriverNextAmplitude = BarScale(m_period.fromDay, m_period.toDay);
        const bool showSince = dm->FbCheckWorkingTimeDuration;
        lvTdbDrivers->setColumnHidden(colSince, !showSince);
        // A column shown with no width gets its fitted width; otherwise the width the user gave it
        // is kept.
        if (showSince && lvTdbDrivers->columnWidth(colSince) == 0)
            lvTdbDrivers->setColumnWidth(colSince,
                                         FittingWidth(colSince, dm->bDisplayfullVehiName));

        std::vector<TDriverRow> rows = BuildRows();
        // A rebuild happens on the first display or when the set of drivers changed. Otherwise the
        // rows are updated in place.
        if (bTdbDriversCreated && model->HasSameDrivers(rows)) {
            // Same drivers: each row takes its driver's values in place,
            // and the proxy keeps the order, the filter and the selection.
            model->UpdateRows(std::move(rows));
        } else {
            // Drivers added to or removed from WEBFLEET: rows are rebuilt,
            // each carrying its driver's number, so no row shows another
            // driver's values.
            const QString selected = SelectedDriverNo();
            model->SetRows(std::move(rows));
            if (!bTdbDriversCreated) {
                // On the first display every flag is cleared and the service column's flag is set
                // to 1. ColumnClick then turns it to -1, so the list starts sorted by service
                // time, largest first.
                sortFlags.fill(0);
                sortFlags[colService] = 1;
                ColumnClick(colService); // turns the flag to -1: decreasing
            }
            bTdbDriversCreated = true;
            SelectDriver(selected);
        }
    } catch (const std::exception& e) {
        dm->DoTrace(QStringLiteral("DoDisplayDrivers"),
                    QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
}

void TDriversView::ConfigureWorkingTime() {
    // The dialog's parent is the page's top-level window, and it deletes itself when closed.
    // `open()` shows it modal to that window without blocking here.
    auto* dialog = new TFrmConfigWT(page->window(), dm);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The display options may have changed: the list is drawn again.
    connect(dialog, &QDialog::finished, this, [this] { DoViewDrivers(); });
    dialog->open();
}

void TDriversView::ColumnClick(int column) {
    // A column outside the table is ignored.
    if (column < 0 || column >= kColumnCount)
        return;
    int& flag = sortFlags[size_t(column)];
    // A flag of 1 becomes -1 (descending); 0 or -1 becomes 1 (ascending). A column's first click
    // therefore sorts ascending and the next one descending.
    flag = flag == 1 ? -1 : 1;
    const Qt::SortOrder order = flag == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    // The proxy keeps the selection on its driver.
    proxy->sort(column, order);
    lvTdbDrivers->horizontalHeader()->setSortIndicator(column, order);
}

// The driver numbers in the proxy's order, so filtered-out drivers are left out and the on-screen
// sort is kept. Each number is read from the name column's driver-number role.
QStringList TDriversView::ShownDriverNos() const {
    QStringList out;
    out.reserve(proxy->rowCount());
    for (int r = 0; r < proxy->rowCount(); ++r)
        out.append(proxy->index(r, colName).data(TDriversModel::kDriverNoRole).toString());
    return out;
}

// Uses the current index rather than the selection. The result is empty when there is no selection
// model or no current row.
QString TDriversView::SelectedDriverNo() const {
    const QModelIndex current = lvTdbDrivers->selectionModel()
                                    ? lvTdbDrivers->selectionModel()->currentIndex()
                                    : QModelIndex();
    return current.isValid() ? current.data(TDriversModel::kDriverNoRole).toString() : QString();
}

// An empty number, a driver missing from the model, or a driver hidden by the filter or group
// leaves the selection as it is.
void TDriversView::SelectDriver(const QString& driverNo) {
    if (driverNo.isEmpty())
        return;
    const int row = model->RowOfDriver(driverNo);
    if (row < 0)
        return;
    // The model row is mapped through the proxy, because the table shows the proxy's order.
    const QModelIndex shown = proxy->mapFromSource(model->index(row, colName));
    if (!shown.isValid())
        return; // filtered out
    lvTdbDrivers->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
}

// Emits only when a driver is selected, so a double click on empty space does nothing.
void TDriversView::RequestDetail() {
    const QString no = SelectedDriverNo();
    if (!no.isEmpty())
        emit driverDetailRequested(no);
}

void TDriversView::ModifyContractHours() {
    if (!dm)
        return;
    const QString no = SelectedDriverNo();
    const std::shared_ptr<const data::TDriversSnapshot> snapshot = dm->Drivers->Snapshot();
    // The driver is looked up in the current snapshot by the selected number. With no selection or
    // an unknown number, nothing happens.
    const TTTWDriver* driver = snapshot->drivers.GetDriverByNo(no);
    if (!driver)
        return;
    QString title = Lang(QStringLiteral("STR_UPDATE_DRIVER_CONTRACT_HOURS"),
                         QStringLiteral("Modifier le contrat horaire du chauffeur \"%s\""));
    // The translated title may carry a "%s" placeholder, which is replaced by the driver's name.
    title.replace(QStringLiteral("%s"), driver->FsName1);
    const QString prompt = Lang(QStringLiteral("STR_UPDATE_DRIVER_NEW_CONTRACT_HOURS_VALUE"),
                                QStringLiteral("Nouveau nombre d'heures"));
    // The current hours shown in the prompt are read from the driver's description.
    const QString current = QString::number(ContractHours(driver->FsDescription));
    std::optional<QString> answer;
    // When `FOnAskText` is set it replaces the input dialog. An empty optional, like a cancelled
    // dialog, means no change.
    if (FOnAskText) {
        answer = FOnAskText(title, prompt, current);
    } else {
        bool ok = false;
        const QString text =
            QInputDialog::getText(lvTdbDrivers, title, prompt, QLineEdit::Normal, current, &ok);
        if (ok)
            answer = text;
    }
    if (!answer)
        return;
    // The answer must parse as a whole number of hours. A rejected answer shows an error with the
    // accepted range, and nothing is sent.
    const std::optional<int> hours = ParseContractHours(*answer);
    if (!hours) {
        ErrorBox(Lang(QStringLiteral("STR_UPDATE_DRIVER_NEW_CONTRACT_HOURS_INVALID"),
                      QStringLiteral("La valeur saisie n'est pas valide.")),
                 Lang(QStringLiteral("STR_UPDATE_DRIVER_CONTRACT_HOURS_RANGE"),
                      QStringLiteral("Saisissez un nombre entier d'heures par mois, de 1 à 744.")));
        return;
    }
    // The list shows the new hours once WEBFLEET accepted them (the store
    // emits the changed snapshot).
    dm->Drivers->SetContractHours(no, *hours, this, [](const QString& id, const QString& text) {
        if (id == kTTWNoError)
            return;
        ErrorBox(Lang(QStringLiteral("STR_UPDATE_DRIVER_ERR"),
                      QStringLiteral("La mise à jour du chauffeur dans WEBFLEET a échoué.")),
                 QStringLiteral("[%1] %2").arg(id, text));
    });
}
