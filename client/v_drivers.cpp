/*
 * Runs the drivers' working-time tab. TDriversView builds the period bar, group and filter
 * controls, action buttons, legend and list into its page. It turns the data module's drivers,
 * period totals, unit locations and vehicles into TDriverRow values for TDriversModel, which
 * TDriversDelegate draws. Period changes write FdtDriverFrom/FdtDriverTo and refresh; group
 * choices fetch the group's members into driversSel; the text filter narrows the drivers.
 * DoViewDrivers updates rows in place when the same drivers remain, or else resets and re-sorts,
 * keeping the selected driver by number.
 */
#include "v_drivers.h"

#include "d_data.h"
#include "localtime.h"
#include "u_lang.h"
#include "u_msgbox.h"
#include "v_drivers_model.h"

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
#include <QMutexLocker>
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

// The wait cursor set here is restored on every way out of the scope, returns and exceptions
// included.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// An empty hint leaves the button without a tooltip.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint = QString()) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// A zip of "69000" with locality "Lyon" gives "69000-Lyon". A blank or "-" zip gives the locality
// alone.
QString PlaceOf(const TRMSUnitLocationData& u) {
    const QString zip = u.FsZipCode.trimmed();
    if (!zip.isEmpty() && zip != u"-")
        return zip + u'-' + u.FsLocality;
    return u.FsLocality;
}

} // namespace

// driversReady only sets m_readySeen. Refresh reads it to learn whether its DoGetDriver call
// brought new data.
TDriversView::TDriversView(TdmData* d, TFrmMain* f, QWidget* p)
    : QObject(p), dm(d), frm(f), page(p) {
    BuildWidgets();
    if (dm)
        connect(dm, &TdmData::driversReady, this, [this] { m_readySeen = true; });
}

// A given FOnToday replaces the clock. Otherwise the whole day number of Now() is turned into a
// date.
QDate TDriversView::Today() const {
    return FOnToday ? FOnToday() : DateOfDay(std::trunc(Now()));
}

void TDriversView::BuildWidgets() {
    // Without a page no widget is built.
    if (!page)
        return;
    // The page's existing vertical layout is reused if it has one; otherwise a new one with
    // 6-pixel margins is made.
    auto* root = qobject_cast<QVBoxLayout*>(page->layout());
    if (!root) {
        root = new QVBoxLayout(page);
        root->setContentsMargins(6, 6, 6, 6);
    }

    slabTdbDriversTitle = new QLabel(QStringLiteral("Temps de travail"), page);
    slabTdbDriversTitle->setObjectName(QStringLiteral("slabTdbDriversTitle"));
    QFont title = slabTdbDriversTitle->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    slabTdbDriversTitle->setFont(title);
    root->addWidget(slabTdbDriversTitle);

    // Period, group, filter and refresh.
    auto* bar = new QHBoxLayout();
    cbTdbDriversPeriodEx = new QComboBox(page);
    cbTdbDriversPeriodEx->setObjectName(QStringLiteral("cbTdbDriversPeriodEx"));
    // The captions' order must match the dp* indexes used by ApplyPeriod and PeriodRange.
    cbTdbDriversPeriodEx->addItems(PeriodCaptions());
    slabTdbDriversFrom = new QLabel(QStringLiteral("Du "), page);
    slabTdbDriversTo = new QLabel(QStringLiteral("au"), page);
    dtpTdbDriversFrom = new QDateEdit(page);
    dtpTdbDriversTo = new QDateEdit(page);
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
    // Entry 0 always means every driver: ApplyGroup treats index 0 as no group.
    cbTdbDriversGroup->addItem(QStringLiteral("Tous les chauffeurs"));
    cbTdbDriversGroup->setMinimumContentsLength(16);
    edTdbDriversFilter = new QLineEdit(page);
    edTdbDriversFilter->setObjectName(QStringLiteral("edTdbDriversFilter"));
    edTdbDriversFilter->setToolTip(QStringLiteral("Saisissez le texte à rechercher"));
    edTdbDriversFilter->setPlaceholderText(QStringLiteral("Saisissez le texte à rechercher"));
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
    // Of the six action buttons, only the detail button starts enabled.
    for (QPushButton* b : {btnTdbDriversShowFleetWT, btnTdbDriversShowTravelExpenses,
                           btnTdbDriversExportData, btnTdbDriversConfigWT, btnTdbDriversCalcIti})
        b->setEnabled(false);
    actions->addStretch(1);
    btnLegend = new QToolButton(page);
    btnLegend->setObjectName(QStringLiteral("btnLegend"));
    btnLegend->setText(QStringLiteral("Légende"));
    btnLegend->setCheckable(true);
    // The legend starts open; FormShow folds it.
    btnLegend->setChecked(true);
    btnLegend->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnLegend->setArrowType(Qt::DownArrow);
    actions->addWidget(btnLegend);
    root->addLayout(actions);

    // The list.
    model = new TDriversModel(this);
    delegate = new TDriversDelegate(this);
    lvTdbDrivers = new QTableView(page);
    lvTdbDrivers->setObjectName(QStringLiteral("lvTdbDrivers"));
    lvTdbDrivers->setModel(model);
    lvTdbDrivers->setItemDelegate(delegate);
    lvTdbDrivers->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTdbDrivers->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTdbDrivers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTdbDrivers->setWordWrap(false);
    lvTdbDrivers->setAlternatingRowColors(false);
    lvTdbDrivers->setContextMenuPolicy(Qt::CustomContextMenu);
    lvTdbDrivers->verticalHeader()->hide();
    lvTdbDrivers->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height follows the font: a 16-pixel font gives 22-pixel rows.
    lvTdbDrivers->verticalHeader()->setDefaultSectionSize(lvTdbDrivers->fontMetrics().height() + 6);
    QHeaderView* header = lvTdbDrivers->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The set widths, widened where the caption (with its sort arrow) needs
    // more, so that no column heading is cut.
    for (int c = 0; c < kColumnCount; ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The extra 28 pixels leave room for the sort arrow and margins. A caption 60 pixels wide
        // needs 88, which beats a set width of 60. Entries of 0 in kColumnWidths count as 50.
        const int captionWidth =
            caption.isEmpty() ? 0 : header->fontMetrics().horizontalAdvance(caption) + 28;
        lvTdbDrivers->setColumnWidth(
            c, std::max(kColumnWidths[c] > 0 ? kColumnWidths[c] : 50, captionWidth));
    }
    // Stays hidden until StartAfterLogin or DoViewDrivers finds FbCheckWorkingTimeDuration set.
    lvTdbDrivers->setColumnHidden(colSince, true);
    root->addWidget(lvTdbDrivers, 1);

    panLegend = BuildLegend();
    root->addWidget(panLegend);

    // A child of the list, shown over it and centred by ShowLoading.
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
    pitmModifyAddDriver->setEnabled(false); // the address editor belongs to another screen

    // activated fires only on a user choice. StartAfterLogin sets the index and calls ApplyPeriod
    // itself.
    connect(cbTdbDriversPeriodEx, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { ApplyPeriod(i); });
    for (QDateEdit* e : {dtpTdbDriversFrom, dtpTdbDriversTo})
        connect(e, &QDateEdit::editingFinished, this, [this] {
            // editingFinished fires on Enter or when focus leaves. Dates typed while another
            // period is chosen are ignored.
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
    connect(header, &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
    connect(lvTdbDrivers, &QTableView::doubleClicked, this, [this] { RequestDetail(); });
    connect(lvTdbDrivers, &QTableView::activated, this, [this] { RequestDetail(); });
    connect(lvTdbDrivers, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The contract-hours entry is enabled only when the current row carries a driver number.
        const bool onRow = !SelectedDriverNo().isEmpty();
        pitmModifyContractHours->setEnabled(onRow);
        pmDriver->popup(lvTdbDrivers->viewport()->mapToGlobal(pos));
    });
    connect(pitmModifyContractHours, &QAction::triggered, this, [this] { ModifyContractHours(); });
    connect(btnLegend, &QToolButton::toggled, this, [this](bool open) {
        panLegend->setVisible(open);
        btnLegend->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    // The custom pickers are hidden and the range label shown, matching the initial "today"
    // choice.
    ShowPeriodControls(dpToday);
}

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
    // This maps each grid row to an icon index. The activities list is indexed like the icon list,
    // so picture and text stay paired: row 1 shows icon 3 with "Conduite".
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
        grid->addWidget(l, i, 3);
    }
    // Column 4 is empty and takes the spare width, keeping the text columns packed to the left.
    grid->setColumnStretch(4, 1);
    return panel;
}

void TDriversView::StartAfterLogin() {
    cbTdbDriversPeriodEx->setCurrentIndex(dpToday);
    // refresh is false here: the period is written to the module without fetching.
    ApplyPeriod(dpToday, false);
    lvTdbDrivers->setColumnHidden(colSince, !(dm && dm->FbCheckWorkingTimeDuration));
    // The WEBFLEET driver groups.
    cbTdbDriversGroup->clear();
    cbTdbDriversGroup->addItem(QStringLiteral("Tous les chauffeurs"));
    // No group is selected, so the list shows every driver.
    driversSel.reset();
    if (!dm)
        return;
    const TTTWDriverGroupList groups = dm->Webfleet.TTWShowDriverGroup(dm->WebfleetLogin(), {});
    // A failed read of the groups is only traced.
    if (!groups.Succeeded())
        dm->DoTrace(QStringLiteral("SOCIAL"),
                    QStringLiteral("Groupes de chauffeurs WEBFLEET illisibles [%1] %2")
                        .arg(groups.FsErrorId, groups.FsErrorString));
    for (const TTTWDriverGroup& g : groups)
        cbTdbDriversGroup->addItem(g.FsGroupName);
}

void TDriversView::FormShow() {
    btnLegend->setChecked(false);
}

void TDriversView::ShowPeriodControls(int choice) {
    // Only the custom choice shows the date pickers; every other choice shows the computed range
    // as text.
    const bool custom = choice == dpCustom;
    for (QWidget* w : std::initializer_list<QWidget*>{slabTdbDriversFrom, slabTdbDriversTo,
                                                      dtpTdbDriversFrom, dtpTdbDriversTo})
        w->setVisible(custom);
    slabTdbDriversRange->setVisible(!custom);
}

void TDriversView::ApplyPeriod(int choice, bool refresh) {
    // Out-of-range choices, including -1 from an empty combo, change nothing.
    if (choice < 0 || choice >= dpCount)
        return;
    // The range comes from the choice and today. The custom choice uses the dates already in the
    // pickers.
    const TDayRange range =
        PeriodRange(choice, Today(), {dtpTdbDriversFrom->date(), dtpTdbDriversTo->date()});
    {
        // Signals are blocked so that setting the pickers emits no dateChanged.
        const QSignalBlocker a(dtpTdbDriversFrom), b(dtpTdbDriversTo);
        dtpTdbDriversFrom->setDate(range.from);
        dtpTdbDriversTo->setDate(range.to);
    }
    ShowPeriodControls(choice);
    const QString format = QStringLiteral("dd/MM/yyyy");
    // A single day shows as "(date)"; a longer range as "(du date au date)".
    slabTdbDriversRange->setText(
        range.from == range.to ? QStringLiteral("(%1)").arg(range.from.toString(format))
                               : QStringLiteral("(du %1 au %2)")
                                     .arg(range.from.toString(format), range.to.toString(format)));
    if (dm) {
        dm->FdtDriverFrom = DayNumber(range.from);
        dm->FdtDriverTo = DayNumber(range.to);
    }
    dTdbDriverNextAmplitude = BarScale(DayNumber(range.from), DayNumber(range.to));
    // Forces the next DoViewDrivers to rebuild and re-sort the rows instead of updating them in
    // place.
    bTdbDriversCreated = false;
    // The figures of the new period are fetched at once rather than at the
    // next periodic refresh.
    if (refresh)
        Refresh();
}

void TDriversView::ApplyGroup(int index) {
    // Index 0 or no data module clears the group.
    if (index <= 0 || !dm) {
        driversSel.reset();
    } else {
        TBusyCursor busy;
        TTTWDriverGroupDriverList members = dm->Webfleet.TTWShowDriverGroupDrivers(
            dm->WebfleetLogin(), QString(), cbTdbDriversGroup->itemText(index));
        // On failure the error is shown and the method returns. The previous group and rows stay
        // as they were.
        if (!members.Succeeded()) {
            ErrorBox(QStringLiteral("La lecture du groupe de chauffeurs dans WEBFLEET a échoué."),
                     QStringLiteral("[%1] %2").arg(members.FsErrorId, members.FsErrorString));
            return;
        }
        driversSel = std::move(members);
    }
    bTdbDriversCreated = false;
    // DoViewDrivers hides the panel again once the rows are rebuilt.
    ShowLoading(true);
    DoViewDrivers();
}

void TDriversView::ApplyFilter() {
    // The trimmed text is written back, so the field shows exactly what filters.
    edTdbDriversFilter->setText(edTdbDriversFilter->text().trimmed());
    bTdbDriversCreated = false;
    DoViewDrivers();
}

void TDriversView::ClearFilter() {
    edTdbDriversFilter->clear();
    bTdbDriversCreated = false;
    DoViewDrivers();
}

void TDriversView::Refresh() {
    if (!dm)
        return;
    ShowLoading(true);
    // Reset before the call: a driversReady emitted during DoGetDriver sets it again.
    m_readySeen = false;
    {
        TBusyCursor busy;
        dm->DoGetDriver();
    }
    // Without new data (a refresh already running, or a failure that kept
    // the previous list) the rows still follow a new period or filter.
    if (!m_readySeen)
        DoViewDrivers();
    // Hidden again whatever path the rows took.
    ShowLoading(false);
}

void TDriversView::ShowLoading(bool on) {
    if (!panLoading)
        return;
    // The panel's centre is moved onto the list's centre. repaint paints it at once, because the
    // work that follows blocks the event loop.
    if (on) {
        panLoading->adjustSize();
        const QRect area = lvTdbDrivers->rect();
        panLoading->move(area.center() - panLoading->rect().center());
        panLoading->raise();
        panLoading->show();
        panLoading->repaint();
    } else {
        panLoading->hide();
    }
}

std::vector<TDriverRow> TDriversView::BuildRows() {
    std::vector<TDriverRow> rows;
    if (!dm)
        return rows;
    // This context is shared by all rows; each driver's copy adds place, vehicle and current
    // start. The end of the period is shown for every choice except today.
    TRowContext base;
    base.fromDay = dm->FdtDriverFrom;
    base.toDay = dm->FdtDriverTo;
    base.endShown = cbTdbDriversPeriodEx->currentIndex() != dpToday;
    base.nowLocal = Now();
    base.maxActivityMinutes = dm->FiMaxWorkingTimeDuration;
    base.warningMinutes = dm->FiWorkingTimesAlertConfigDrivingPeriodWarningLimit;
    base.alertMinutes = dm->FiWorkingTimesAlertConfigDrivingPeriodAlertLimit;

    // Where each vehicle is: its unit by device code, then the unit's last
    // location.
    QHash<QString, QString> placeOfObject;
    {
        // Locations are read under csLocationLock. Unit id leads to the last location, and device
        // code leads to the place. A unit with no location gives no place entry, so value()
        // returns an empty place for its vehicle.
        QMutexLocker lock(&dm->csLocationLock);
        QHash<int, const TRMSUnitLocationData*> locationOfUnit;
        for (const TRMSUnitLocationData& u : dm->FUnitsAndLocations)
            locationOfUnit.insert(u.FiUnitID, &u);
        for (const TRMSUnitDetailData& d : dm->FUnitsDetail)
            if (const TRMSUnitLocationData* u = locationOfUnit.value(d.FiUnitId))
                placeOfObject.insert(d.FsDeviceCode, PlaceOf(*u));
    }
    QHash<QString, QString> plateOfObject;
    // The plate is preferred, and the object name is used when the plate is empty. Vehicle names
    // are filled only when bDisplayfullVehiName is set.
    if (dm->bDisplayfullVehiName) {
        QMutexLocker lock(&dm->csTTWVehicleLock);
        for (const TTTWVehicle& v : dm->FTTWVehicles)
            plateOfObject.insert(v.FsObjectNo, v.FsLicensePlateNumber.isEmpty()
                                                   ? v.FsObjectName
                                                   : v.FsLicensePlateNumber);
    }

    // The row inputs below are pointers into the module's driver lists. This lock is held until
    // the last row is built, backend calls included.
    QMutexLocker lock(&dm->csDriverLock);
    QHash<QString, const TTWTotalWorkingTime*> totalsOf;
    // Totals read for another period (the period changed while they were
    // loading) are never shown under the new one: the rows show dashes
    // until the refresh of the new period arrives.
    const bool totalsOfThisPeriod =
        dm->FdtTotalsFrom == dm->FdtDriverFrom && dm->FdtTotalsTo == dm->FdtDriverTo;
    totalsOf.reserve(qsizetype(dm->FDayWorkingTimes.size()));
    // When a driver has several totals, the first one in the list is kept.
    for (const TTWTotalWorkingTime& t : dm->FDayWorkingTimes)
        if (totalsOfThisPeriod && !totalsOf.contains(t.FsDriverNo))
            totalsOf.insert(t.FsDriverNo, &t);

    std::vector<const TTTWDriver*> drivers;
    const QString filter = edTdbDriversFilter->text();
    // Group members are looked up among the account's drivers. Unknown numbers are skipped, a
    // driver listed twice appears once, and the text filter still applies.
    if (driversSel) {
        QSet<QString> seen;
        for (const TTTWDriverGroupDriver& m : *driversSel) {
            const TTTWDriver* d = dm->FTTWDrivers.GetDriverByNo(m.FsDriverNo);
            if (d && !seen.contains(d->FsDriverNo) && MatchesFilter(*d, filter)) {
                seen.insert(d->FsDriverNo);
                drivers.push_back(d);
            }
        }
    } else {
        for (const TTTWDriver& d : dm->FTTWDrivers)
            if (MatchesFilter(d, filter))
                drivers.push_back(&d);
    }

    rows.reserve(drivers.size());
    // One backend call per driver for "Depuis": after the first failure the
    // backend is not asked again in this rebuild, so that an unreachable
    // backend costs one time-out, not one per driver.
    bool askLastPeriod = dm->FbCheckWorkingTimeDuration;
    const QString webfleetAccount = askLastPeriod ? dm->WebfleetLogin().account : QString();
    for (const TTTWDriver* d : drivers) {
        TRowContext c = base;
        c.place = placeOfObject.value(d->FsObjectNo);
        c.vehicleName = plateOfObject.value(d->FsObjectNo);
        // Asked only for drivers with a current activity. The key is the account, a dot, then the
        // driver number, as in "ACC.12".
        if (askLastPeriod && d->FiCurrentWorktate > 0) {
            try {
                const std::optional<TTTWWorkingTimes> last =
                    dm->Services.TTWGetLastDetailWorkingTime(dm->Session, webfleetAccount + u'.' +
                                                                              d->FsDriverNo);
                // A missing answer or a zero start leaves currentStart unset.
                if (last && last->FdtStartTime != 0)
                    c.currentStart = last->FdtStartTime;
            } catch (const std::exception& e) {
                // An exception ends the asking for the rest of this rebuild; the driver still gets
                // its row.
                askLastPeriod = false;
                dm->DoTrace(QStringLiteral("DoDisplayDrivers"),
                            QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
            }
        }
        // The totals pointer is null when the driver has no totals for this period.
        rows.push_back(BuildDriverRow(*d, totalsOf.value(d->FsDriverNo), c));
    }
    return rows;
}

void TDriversView::DoViewDrivers() {
    // Guards against re-entry; the flag is cleared at the end. Only std::exception is caught, so
    // the flag and the loading panel are reset after those.
    if (bTreatDriverInProgress || !dm)
        return;
    bTreatDriverInProgress = true;
    try {
        delegate->bDisplaySynoptic = dm->bDisplaySynoptic;
        // The delegate gets the synoptic flag and the bar scale of the current period on each
        // rebuild.
        delegate->dScaleDays = dTdbDriverNextAmplitude =
            BarScale(dm->FdtDriverFrom, dm->FdtDriverTo);
        const bool showSince = dm->FbCheckWorkingTimeDuration;
        lvTdbDrivers->setColumnHidden(colSince, !showSince);
        // Hiding a column can leave it 0 pixels wide, so a visible column gets 50 pixels back.
        if (showSince && lvTdbDrivers->columnWidth(colSince) == 0)
            lvTdbDrivers->setColumnWidth(colSince, 50);
        // The selection is remembered by driver number before the rows change and restored by it
        // afterwards.
        const QString selected = SelectedDriverNo();

        std::vector<TDriverRow> rows = BuildRows();
        // The same drivers on a list already built: values are updated without a reset, keeping
        // the order.
        if (bTdbDriversCreated && model->HasSameDrivers(rows)) {
            model->UpdateRows(std::move(rows));
        } else {
            // Drivers added to or removed from WEBFLEET: rows are rebuilt,
            // each carrying its driver's number, so no row shows another
            // driver's values.
            const bool keepSort = bTdbDriversCreated && model->SortColumn() >= 0;
            model->SetRows(std::move(rows));
            if (keepSort) {
                // The model's own sort is reapplied, so the user's column and direction survive
                // the rebuild.
                model->sort(model->SortColumn(), model->SortOrder());
            } else {
                // On a first build every direction is cleared. Service is set to 1 so that
                // ColumnClick flips it to -1.
                sortFlags.fill(0);
                sortFlags[colService] = 1;
                ColumnClick(colService); // turns the flag to -1: decreasing
            }
            bTdbDriversCreated = true;
        }
        SelectDriver(selected);
    } catch (const std::exception& e) {
        dm->DoTrace(QStringLiteral("DoDisplayDrivers"),
                    QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
    ShowLoading(false);
    bTreatDriverInProgress = false;
}

void TDriversView::ColumnClick(int column) {
    if (column < 0 || column >= kColumnCount)
        return;
    int& flag = sortFlags[size_t(column)];
    // Any flag other than 1 becomes 1. A first click on a column sorts ascending, a second
    // descending, a third ascending again.
    flag = flag == 1 ? -1 : 1;
    const Qt::SortOrder order = flag == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    const QString selected = SelectedDriverNo();
    model->sort(column, order);
    lvTdbDrivers->horizontalHeader()->setSortIndicator(column, order);
    SelectDriver(selected);
}

QString TDriversView::SelectedDriverNo() const {
    // Reads the current index rather than the selection. No current row, or a row the model no
    // longer has, gives an empty number.
    const QModelIndex current = lvTdbDrivers->selectionModel()
                                    ? lvTdbDrivers->selectionModel()->currentIndex()
                                    : QModelIndex();
    const TDriverRow* row = current.isValid() ? model->Row(current.row()) : nullptr;
    return row ? row->driverNo : QString();
}

void TDriversView::SelectDriver(const QString& driverNo) {
    // An empty number or a driver no longer listed leaves the selection as the model left it.
    if (driverNo.isEmpty())
        return;
    const int row = model->RowOfDriver(driverNo);
    if (row < 0)
        return;
    // The whole row is selected through its name column.
    lvTdbDrivers->selectionModel()->setCurrentIndex(model->index(row, colName),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
}

void TDriversView::RequestDetail() {
    const QString no = SelectedDriverNo();
    // Nothing is emitted when no driver is current.
    if (!no.isEmpty())
        emit driverDetailRequested(no);
}

void TDriversView::ModifyContractHours() {
    if (!dm)
        return;
    const QString no = SelectedDriverNo();
    // An unknown or empty number ends the edit before any dialog opens.
    const std::optional<TTTWDriver> driver = dm->GetDriverByNo(no);
    if (!driver)
        return;
    QString title = Lang(QStringLiteral("STR_UPDATE_DRIVER_CONTRACT_HOURS"),
                         QStringLiteral("Modifier le contrat horaire du chauffeur \"%s\""));
    title.replace(QStringLiteral("%s"), driver->FsName1);
    const QString prompt = Lang(QStringLiteral("STR_UPDATE_DRIVER_NEW_CONTRACT_HOURS_VALUE"),
                                QStringLiteral("Nouveau nombre d'heures"));
    // The stored value is in days and is shown as whole hours. 151/24 may come back as
    // 150.9999999, and the 1e-9 lifts it to 151 before truncation.
    const QString current =
        QString::number(int(std::trunc(dm->GetContractHoursFromDriver(*driver) * 24 + 1e-9)));
    std::optional<QString> answer;
    // A given FOnAskText replaces the dialog; an empty optional from either means cancel.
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
    // Text that ParseContractHours rejects shows the error, and nothing is sent.
    const std::optional<int> hours = ParseContractHours(*answer);
    if (!hours) {
        ErrorBox(Lang(QStringLiteral("STR_UPDATE_DRIVER_NEW_CONTRACT_HOURS_INVALID"),
                      QStringLiteral("La valeur saisie n'est pas valide.")),
                 Lang(QStringLiteral("STR_UPDATE_DRIVER_CONTRACT_HOURS_RANGE"),
                      QStringLiteral("Saisissez un nombre entier d'heures par mois, de 1 à 744.")));
        return;
    }
    QString id, text;
    bool ok = false;
    {
        TBusyCursor busy;
        // On failure, id and text receive the error that is shown below.
        ok = dm->SetContractHoursToDriver(no, *hours, &id, &text);
    }
    if (!ok) {
        ErrorBox(Lang(QStringLiteral("STR_UPDATE_DRIVER_ERR"),
                      QStringLiteral("La mise à jour du chauffeur dans WEBFLEET a échoué.")),
                 QStringLiteral("[%1] %2").arg(id, text));
        return;
    }
    // The rows are rebuilt from the module's current data, without a new fetch.
    DoViewDrivers();
}
