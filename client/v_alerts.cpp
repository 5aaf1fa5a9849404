/*
 * Runs the alerts tab. TAlertsView builds the period bar, the list and a loading panel into its
 * page, and writes the chosen period into the data module's FdtAlertFrom/FdtAlertTo for the next
 * load. When the alerts are ready, DoViewAlerts turns the module's alerts into TAlertRow values
 * for TAlertsModel, keeping the user's sort. The model serves cells, icons and tooltips by role,
 * and re-sorts in place while its persistent indexes follow each alert id. Each SOS alert also
 * opens one TFrmAlert pop-up, tracked in the main window's pointer list or the view's own.
 */
#include "v_alerts.h"

#include <QHash>

#include "alert_popup.h"
#include "d_data.h"
#include "f_main.h"
#include "u_fleet_selector.h"
#include "u_lang.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

using namespace tarv;

namespace {

// A small round badge of the list's image list.
QIcon DiscIcon(const QColor& fill, QChar mark) {
    // The pixmap is 16×16 and transparent. The disc is inset by one pixel so its antialiased edge
    // is not clipped, and the white letter is centred over the whole pixmap.
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString(mark));
    return QIcon(pix);
}

// This is the icon column's tooltip. Any type not listed gives an empty string, so that column
// then shows no tooltip.
QString TypeText(TRMSAlertType type) {
    switch (type) {
    case TRMSAlertType::atPti:
        return Lang(QStringLiteral("STR_ALERT_TYPE_SOS"), QStringLiteral("Alerte SOS"));
    case TRMSAlertType::atNavigation:
        return Lang(QStringLiteral("STR_ALERT_TYPE_NAVIGATION"),
                    QStringLiteral("Alerte navigation"));
    case TRMSAlertType::atImmobilisation:
        return Lang(QStringLiteral("STR_ALERT_TYPE_EXCEED_STOP_DURATION"),
                    QStringLiteral("Alerte durée d'immobilisation excessive"));
    case TRMSAlertType::atSectorEntrance:
        return Lang(QStringLiteral("STR_ALERT_TYPE_AREA_ENTRY"),
                    QStringLiteral("Alerte entrée secteur"));
    default:
        return QString();
    }
}

} // namespace

// ---- The list's model ------------------------------------------------------

TAlertsModel::TAlertsModel(QObject* parent) : QAbstractTableModel(parent) {
    // A row's iIcon indexes this array: 0 blue N, 1 orange I, 2 red !. data() shows no icon for
    // any index outside 0..2.
    FIcons = {DiscIcon(QColor(0x1E, 0x6F, 0xC8), u'N'), DiscIcon(QColor(0xE0, 0x8A, 0x00), u'I'),
              DiscIcon(QColor(0xD0, 0x10, 0x10), u'!')};
}

// A full reset rather than per-row signals, so attached views drop their selection and current
// row.
void TAlertsModel::SetRows(std::vector<TAlertRow> rows) {
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

// Works in steps. It announces a layout change, notes the alert id under each persistent index,
// sorts, maps each id to its new row, then moves each index there. Example: the current index sits
// on alert 42 at row 0, and after sorting that alert is at row 3. The index moves to row 3 in the
// same column. An index whose alert cannot be found becomes invalid.
void TAlertsModel::SortRows(int column, int flag) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current row follow their alert, not the row
    // number.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> idOf;
    idOf.reserve(size_t(from.size()));
    for (const QModelIndex& i : from)
        idOf.push_back(i.row() < int(FRows.size()) ? FRows[size_t(i.row())].iAlertId : -1);
    SortAlertRows(FRows, column, flag);
    QHash<int, int> rowOf;
    for (int r = 0; r < int(FRows.size()); ++r)
        rowOf.insert(FRows[size_t(r)].iAlertId, r);
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype k = 0; k < from.size(); ++k) {
        const int row = rowOf.value(idOf[size_t(k)], -1);
        to.append(row < 0 ? QModelIndex() : index(row, from[k].column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A flat table: any valid parent has no child rows.
int TAlertsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FRows.size());
}

int TAlertsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

// Column 0 carries only the icon. Columns 1..5 show row.cells[0..4], so column 3 shows cells[2]. A
// row with fewer cells leaves the rest empty.
QVariant TAlertsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const TAlertRow& row = FRows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column > 0 && column - 1 < row.cells.size())
            return row.cells[column - 1];
        return {};
    case Qt::DecorationRole:
        if (column == 0 && row.iIcon >= 0 && row.iIcon < int(FIcons.size()))
            return FIcons[size_t(row.iIcon)];
        return {};
    case Qt::ToolTipRole:
        // The icon column's tooltip names the alert type; every other column repeats its own text.
        return column == 0 ? TypeText(row.type) : data(index, Qt::DisplayRole);
    case Qt::UserRole:
        // The alert id is returned for every column of the row.
        return row.iAlertId;
    default:
        return {};
    }
}

// Only horizontal display captions are replaced. Section 0, the icon column, gets an empty
// caption.
QVariant TAlertsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 1:
        return Lang(QStringLiteral("STR_ALERT_COL_DATE"), QStringLiteral("Date/heure"));
    case 2:
        return Lang(QStringLiteral("STR_ALERT_COL_DRIVER"), QStringLiteral("Chauffeur"));
    case 3:
        return Lang(QStringLiteral("STR_ALERT_COL_VEHICLE_NO"), QStringLiteral("N° parc"));
    case 4:
        return Lang(QStringLiteral("STR_ALERT_COL_VEHICLE"), QStringLiteral("Véhicule"));
    case 5:
        return Lang(QStringLiteral("STR_ALERT_COL_DESCRIPTION"), QStringLiteral("Description"));
    default:
        return QString();
    }
}

// ---- The tab ---------------------------------------------------------------

TAlertsView::TAlertsView(TdmData* d, TFrmMain* f, QWidget* p) : QObject(p), dm(d), frm(f), page(p) {
    BuildPage();
}

void TAlertsView::BuildPage() {
    // The page normally comes bare; one that already has a layout gets the
    // tab's contents as one more item of it.
    QWidget* host = page;
    if (page->layout()) {
        host = new QWidget(page);
        page->layout()->addWidget(host);
    }
    auto* layout = new QVBoxLayout(host);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    cbGroupAlert = new QComboBox(page);
    cbGroupAlert->setObjectName(QStringLiteral("cbGroupAlert"));
    StyleFleetSelector(cbGroupAlert);
    cbGroupAlert->hide(); // filled at sign-in, filters nothing
    bar->addWidget(cbGroupAlert);

    cbAlertPeriod = new QComboBox(page);
    cbAlertPeriod->setObjectName(QStringLiteral("cbAlertPeriod"));
    // The entry order must match the indexes AlertPeriodOf reads. For the last entry, custom, it
    // gives no period, and the date pickers are shown instead.
    cbAlertPeriod->addItems(
        {Lang(QStringLiteral("STR_ALERT_PERIOD_TODAY"), QStringLiteral("Aujourd'hui")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_YESTERDAY"), QStringLiteral("Hier")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_THIS_WEEK"), QStringLiteral("Semaine en cours")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_LAST_WEEK"), QStringLiteral("Semaine dernière")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_THIS_MONTH"), QStringLiteral("Mois en cours")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_CUSTOM"), QStringLiteral("Personnalisé"))});
    bar->addWidget(cbAlertPeriod);

    // Both pickers start on today and stay hidden until the custom period is chosen.
    auto picker = [this](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate(), page);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->hide();
        return d;
    };
    lbAlertFrom = new QLabel(QStringLiteral("Du "), page);
    lbAlertFrom->setObjectName(QStringLiteral("lbAlertFrom"));
    dtpAlertFrom = picker("dtpAlertFrom");
    lbAlertTo = new QLabel(QStringLiteral(" au "), page);
    lbAlertTo->setObjectName(QStringLiteral("lbAlertTo"));
    dtpAlertTo = picker("dtpAlertTo");
    lbAlertFrom->hide();
    lbAlertTo->hide();
    lbAlertFrom->setBuddy(dtpAlertFrom);
    lbAlertTo->setBuddy(dtpAlertTo);
    bar->addWidget(lbAlertFrom);
    bar->addWidget(dtpAlertFrom);
    bar->addWidget(lbAlertTo);
    bar->addWidget(dtpAlertTo);
    bar->addStretch(1);

    btRefreshAlert = new QPushButton(QStringLiteral("Rafraîchir"), page);
    btRefreshAlert->setObjectName(QStringLiteral("btRefreshAlert"));
    btConfigAlert = new QPushButton(QStringLiteral("Configurer"), page);
    btConfigAlert->setObjectName(QStringLiteral("btConfigAlert"));
    // Stays disabled until SetConfigAlertHandler gives a non-empty opener.
    btConfigAlert->setEnabled(false);
    bar->addWidget(btRefreshAlert);
    bar->addWidget(btConfigAlert);

    FModel = new TAlertsModel(this);
    lvAlert = new QTableView(page);
    lvAlert->setObjectName(QStringLiteral("lvAlert"));
    lvAlert->setModel(FModel);
    lvAlert->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvAlert->setSelectionMode(QAbstractItemView::SingleSelection);
    lvAlert->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvAlert->setAlternatingRowColors(true);
    lvAlert->setWordWrap(false);
    lvAlert->verticalHeader()->hide();
    lvAlert->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = lvAlert->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setSortIndicatorShown(false);
    // There is one width per model column, icon column first. The last column also stretches to
    // the list's width.
    const int widths[TAlertsModel::kColumns] = {24, 90, 150, 80, 150, 500};
    for (int c = 0; c < TAlertsModel::kColumns; ++c)
        lvAlert->setColumnWidth(c, widths[c]);
    layout->addWidget(lvAlert, 1);

    // A child of the list's viewport, so the panel floats over the rows at (20, 20) instead of
    // taking space in the layout.
    panLoadingAlert = new QLabel(QStringLiteral("Chargement en cours. Veuillez patienter ..."),
                                 lvAlert->viewport());
    panLoadingAlert->setObjectName(QStringLiteral("panLoadingAlert"));
    panLoadingAlert->setAlignment(Qt::AlignCenter);
    panLoadingAlert->setStyleSheet(QStringLiteral(
        "background: #FFFFFF; border: 1px solid #A0A0A0; padding: 12px; font-weight: bold;"));
    panLoadingAlert->adjustSize();
    panLoadingAlert->move(20, 20);
    panLoadingAlert->hide();

    // activated fires only on a user choice, not on setCurrentIndex, which is why StartAfterLogin
    // calls the handler itself.
    connect(cbAlertPeriod, &QComboBox::activated, this, &TAlertsView::cbAlertPeriodItemSelected);
    connect(dtpAlertFrom, &QDateEdit::dateChanged, this, &TAlertsView::dtpAlertFromChange);
    connect(dtpAlertTo, &QDateEdit::dateChanged, this, &TAlertsView::dtpAlertToChange);
    connect(btRefreshAlert, &QPushButton::clicked, this, &TAlertsView::btRefreshAlertClick);
    connect(btConfigAlert, &QPushButton::clicked, this, &TAlertsView::btConfigAlertClick);
    connect(header, &QHeaderView::sectionClicked, this, &TAlertsView::lvAlertColumnClick);
}

QList<QPointer<QWidget>>& TAlertsView::Popups() {
    return frm ? frm->lAlertPopup : FlOwnPopups;
}

// With a main window this is that window's bTreatAlertInProgress, so both places see one busy
// flag.
bool& TAlertsView::TreatInProgress() {
    return frm ? frm->bTreatAlertInProgress : FbTreatAlertInProgress;
}

void TAlertsView::Trace(const QString& module, const QString& msg) {
    if (dm)
        dm->DoTrace(module, msg);
}

void TAlertsView::StartAfterLogin() {
    FillFleetSelector(cbGroupAlert, dm->aFleets);
    cbAlertPeriod->setCurrentIndex(apToday);
    cbAlertPeriodItemSelected(apToday);
}

// The picker signals are blocked while both dates change. Each date is then written to the module
// once, below, after both are in place. Example: "Hier" sets both pickers to yesterday, then both
// handlers write yesterday. The custom entry keeps whatever dates the pickers held and shows them.
void TAlertsView::cbAlertPeriodItemSelected(int entry) {
    lbAlertFrom->hide();
    dtpAlertFrom->hide();
    lbAlertTo->hide();
    dtpAlertTo->hide();
    if (const std::optional<TDayPeriod> period = AlertPeriodOf(entry, QDate::currentDate())) {
        const QSignalBlocker blockFrom(dtpAlertFrom);
        const QSignalBlocker blockTo(dtpAlertTo);
        dtpAlertFrom->setDate(period->from);
        dtpAlertTo->setDate(period->to);
    } else {
        lbAlertFrom->show();
        dtpAlertFrom->show();
        lbAlertTo->show();
        dtpAlertTo->show();
    }
    // The period applies from the next load (timer or "Rafraîchir").
    dtpAlertFromChange();
    dtpAlertToChange();
}

// The date is converted by AlertPeriodValue and only stored; nothing loads until the next timer
// tick or "Rafraîchir".
void TAlertsView::dtpAlertFromChange() {
    dm->FdtAlertFrom = AlertPeriodValue(dtpAlertFrom->date());
}

void TAlertsView::dtpAlertToChange() {
    dm->FdtAlertTo = AlertPeriodValue(dtpAlertTo->date());
}

// The panel and wait cursor are set before the blocking DoGetAlerts. The scope guard restores both
// even if the load throws.
void TAlertsView::btRefreshAlertClick() {
    panLoadingAlert->adjustSize();
    panLoadingAlert->raise();
    panLoadingAlert->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        panLoadingAlert->hide();
    });
    // Let the panel paint before the load waits for the agent.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    dm->DoGetAlerts();
}

void TAlertsView::SetConfigAlertHandler(std::function<void()> open) {
    FOnConfigAlert = std::move(open);
    btConfigAlert->setEnabled(bool(FOnConfigAlert));
}

void TAlertsView::btConfigAlertClick() {
    if (FOnConfigAlert)
        FOnConfigAlert();
}

// Each column remembers its own direction, and NextSortFlag picks the next one from it.
// FiSortColumn is remembered so that DoDisplayAlerts sorts new lists the same way. A positive flag
// shows an ascending arrow.
void TAlertsView::lvAlertColumnClick(int column) {
    if (column < 0 || column >= TAlertsModel::kColumns)
        return;
    const int flag = NextSortFlag(FaSortFlags[size_t(column)]);
    FaSortFlags[size_t(column)] = flag;
    FiSortColumn = column;
    FModel->SortRows(column, flag);
    QHeaderView* header = lvAlert->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, flag > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TAlertsView::DoViewAlerts() {
    // The main window's handler of the ready message traces around it.
    DoDisplayAlerts();
}

// Rebuilds the tab from the module's alerts. Alerts that BuildAlertRow rejects are skipped, and
// the user's sort is applied again before the model is replaced. Then the badge is updated and
// pop-ups open for SOS alerts. A call made while a rebuild is running returns at once.
void TAlertsView::DoDisplayAlerts() {
    bool& busy = TreatInProgress();
    if (busy)
        return;
    busy = true;
    // Cleared on every way out, failures included: a rebuild that failed
    // once must not lock the list for the rest of the session.
    const auto done = qScopeGuard([this, &busy] {
        panLoadingAlert->hide();
        busy = false;
    });
    Trace(QStringLiteral("DoDisplayAlerts"), QStringLiteral("#1"));
    try {
        const TRMSArrayOfAlert alerts = dm->GetAlerts();
        // Tells BuildAlertRow whether the period is a single day, that is when both pickers show
        // the same date.
        const bool oneDay = dtpAlertFrom->date() == dtpAlertTo->date();
        std::vector<TAlertRow> rows;
        rows.reserve(alerts.size());
        // These point into `alerts`, which lives until the end of the try block, past their last
        // use.
        std::vector<const TRMSAlertData*> alarms;
        for (const TRMSAlertData& a : alerts) {
            std::optional<TAlertRow> row = BuildAlertRow(a, oneDay);
            if (!row)
                continue;
            rows.push_back(std::move(*row));
            if (a.FAlertType == TRMSAlertType::atPti)
                alarms.push_back(&a);
        }
        // The list keeps the order the user chose across loads.
        if (FiSortColumn >= 0)
            SortAlertRows(rows, FiSortColumn, FaSortFlags[size_t(FiSortColumn)]);
        FModel->SetRows(std::move(rows));

        // The badge counts every alert answered, including those BuildAlertRow skipped: 10 alerts
        // with 2 rejected show 10 on the badge and 8 rows.
        FiBadgeCount = int(alerts.size());
        if (frm)
            frm->SetTabBadge(page, FiBadgeCount);

        // Pop-ups open after the list shows the rows. An alarm whose pop-up is still open is
        // skipped, so a reload of the same alerts opens nothing new.
        for (const TRMSAlertData* a : alarms)
            ShowAlertPopup(*a);
    } catch (const std::exception& e) {
        Trace(QStringLiteral("DoDisplayAlerts"),
              QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Trace(QStringLiteral("DoDisplayAlerts"), QStringLiteral("Error: unknown"));
    }
}

void TAlertsView::ShowAlertPopup(const TRMSAlertData& alert) {
    QList<QPointer<QWidget>>& popups = Popups();
    // A non-negative slot means a pop-up for this alert id is already in the list.
    if (AlertPopupSlot(popups, alert.FiAlertID) >= 0)
        return; // already open
    try {
        // Acknowledging goes through the data module pointer. The close callback holds a guarded
        // pointer to the view, so a pop-up that outlives the view calls nothing on it.
        TdmData* data = dm;
        QPointer<TAlertsView> self(this);
        auto* popup = new TFrmAlert(
            page->window(), alert.FiAlertID, [data](int id) { return data->AcqAlert(id); },
            [self](int slot) {
                if (self)
                    self->PopupDone(slot);
            });
        if (dm)
            dm->UpdateLanguage(QStringLiteral("FrmAlert"), popup);
        const TAlarmTexts t = AlarmTextsOf(alert);
        popup->ShowMessageAlert(t.vehicleNo, t.vehicleName, t.driverNo, t.driverName, t.address,
                                t.zip, t.city, t.country);
        // The pop-up keeps the slot it was stored in and hands it back through the close callback.
        popup->FiPopupIndex = StoreAlertPopup(popups, popup);
        popup->PlaySoundAlert();
        popup->show();
    } catch (...) {
        // A pop-up that cannot be made is left out; the row is listed.
    }
}

// With a main window, that window's handler frees the pop-up.
void TAlertsView::PopupDone(int slot) {
    if (frm) {
        frm->PostAlertPopupDone(slot);
        return;
    }
    // Without a main window the view frees the pop-up itself, posted like
    // the window's own handler so that the pop-up finishes its click first.
    QMetaObject::invokeMethod(
        this,
        [this, slot] {
            // The slot is checked again because the list may have changed before this posted call
            // runs. The entry is cleared before deleteLater, so the same alert can raise a pop-up
            // again later.
            if (slot < 0 || slot >= FlOwnPopups.size())
                return;
            QPointer<QWidget> popup = FlOwnPopups[slot];
            FlOwnPopups[slot] = nullptr;
            if (popup)
                popup->deleteLater();
        },
        Qt::QueuedConnection);
}
