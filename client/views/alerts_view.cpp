/*
 * Builds the alerts tab and shows the alerts store's data in it. The period combo and the two date
 * pickers only set the store's query, and a load started by "Rafraîchir" or elsewhere fills the
 * store. DoDisplayAlerts then turns the store's snapshot into TAlertsModel rows, shown through a
 * sorting proxy. It emits the badge count and opens one TFrmAlert per lone-worker alarm not
 * already shown. Pop-ups live in a slot list, either the one the caller passes or the view's own,
 * and a closed pop-up's slot is freed by its owner.
 */
#include "views/alerts_view.h"

#include "localtime.h"

#include <QHash>

#include "core/lang.h"
#include "core/worktime_detail.h"
#include "data/d_data.h"
#include "views/alert_popup.h"
#include "views/fleet_selector.h"
#include "views/list_view.h"
#include "views/msgbox.h"
#include "views/stale_label.h"
#include "views/translate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace tarv;

namespace {

// A small round badge of the list's image list.
QIcon DiscIcon(const QColor& fill, QChar mark) {
    // Draws a 16×16 icon on a transparent pixmap: a filled disc inset by one pixel, with the mark
    // centred in bold white 11-pixel text.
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

} // namespace

// ---- The list's model ------------------------------------------------------

TAlertsModel::TAlertsModel(QObject* parent) : QAbstractTableModel(parent) {
    // The list's icons, indexed by a row's iIcon: 0 is the blue "N", 1 the orange "I" and 2 the
    // red "!". Any other index shows no icon.
    FIcons = {DiscIcon(QColor(0x1E, 0x6F, 0xC8), u'N'), DiscIcon(QColor(0xE0, 0x8A, 0x00), u'I'),
              DiscIcon(QColor(0xD0, 0x10, 0x10), u'!')};
}

// Replaces every row in one reset, so the views and the sorting proxy rebuild from scratch.
void TAlertsModel::SetRows(std::vector<TAlertRow> rows) {
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

int TAlertsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FRows.size());
}

int TAlertsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TAlertsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const TAlertRow& row = FRows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 holds only the icon, so column c shows cells[c - 1]: column 1 shows cells[0]. A
        // row with too few cells shows an empty cell.
        if (column > 0 && column - 1 < row.cells.size())
            return row.cells[column - 1];
        return {};
    case Qt::DecorationRole:
        if (column == 0 && row.iIcon >= 0 && row.iIcon < int(FIcons.size()))
            return FIcons[size_t(row.iIcon)];
        return {};
    case Qt::ToolTipRole:
        // The icon column's tip names the alert type. Every other column repeats its own text as
        // the tip.
        return column == 0 ? wtd::AlertTypeToString(row.type) : data(index, Qt::DisplayRole);
    case Qt::UserRole:
        // Gives the alert id in every column, so any cell of a row identifies its alert.
        return row.iAlertId;
    // Sort keys for the proxy. The icon column sorts by icon index and the date column by the
    // creation time itself, not by its displayed text. The other columns sort by their text.
    case kSortKeyRole:
        if (column == 0)
            return row.iIcon;
        if (column == 1)
            return row.dtCreation;
        return column - 1 < row.cells.size() ? row.cells[column - 1] : QString();
    default:
        return {};
    }
}

QVariant TAlertsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Column 0, the icon column, gets an empty caption.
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

TAlertsView::TAlertsView(TdmData* d, QWidget* p, QList<QPointer<QWidget>>* popups)
    : QObject(p), dm(d), page(p), FPopups(popups ? popups : &FlOwnPopups) {
    // With no shared list (popups null), FPopups points at FlOwnPopups, and PopupDone then deletes
    // the pop-ups itself.
    BuildPage();
    // Any finished load hides the loading panel, whoever started it.
    if (dm)
        connect(dm->Alerts, &data::TStore::settled, this, [this] { panLoadingAlert->hide(); });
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
    cbAlertPeriod->addItems(
        {Lang(QStringLiteral("STR_ALERT_PERIOD_TODAY"), QStringLiteral("Aujourd'hui")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_YESTERDAY"), QStringLiteral("Hier")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_THIS_WEEK"), QStringLiteral("Semaine en cours")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_LAST_WEEK"), QStringLiteral("Semaine dernière")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_THIS_MONTH"), QStringLiteral("Mois en cours")),
         Lang(QStringLiteral("STR_ALERT_PERIOD_CUSTOM"), QStringLiteral("Personnalisé"))});
    bar->addWidget(cbAlertPeriod);

    // Each picker starts on the local today's date and stays hidden until the custom period is
    // chosen.
    auto picker = [this](const char* name) {
        auto* d = new QDateEdit(tarv::LocalToday(), page);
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
    // Stays disabled until SetConfigAlertHandler gives a non-empty handler.
    btConfigAlert->setEnabled(false);
    bar->addWidget(btRefreshAlert);
    bar->addWidget(btConfigAlert);

    // Without a data module the stale label watches no store.
    slabStale = new TStaleLabel(dm ? dm->Alerts : nullptr, page);
    layout->addWidget(slabStale);
    FModel = new TAlertsModel(this);
    FProxy = SortingProxy(FModel, TAlertsModel::kSortKeyRole, this);
    // Six widths, one for each of the header's six sections, icon column first.
    lvAlert = TabListView(QStringLiteral("lvAlert"), FProxy, {24, 90, 150, 80, 150, 500}, page);
    QHeaderView* header = lvAlert->horizontalHeader();
    layout->addWidget(lvAlert, 1);
    panLoadingAlert = LoadingPanel(QStringLiteral("panLoadingAlert"), lvAlert);

    connect(cbAlertPeriod, &QComboBox::activated, this, &TAlertsView::cbAlertPeriodItemSelected);
    connect(dtpAlertFrom, &QDateEdit::dateChanged, this, &TAlertsView::dtpAlertFromChange);
    connect(dtpAlertTo, &QDateEdit::dateChanged, this, &TAlertsView::dtpAlertToChange);
    connect(btRefreshAlert, &QPushButton::clicked, this, &TAlertsView::btRefreshAlertClick);
    connect(btConfigAlert, &QPushButton::clicked, this, &TAlertsView::btConfigAlertClick);
    connect(header, &QHeaderView::sectionClicked, this, &TAlertsView::lvAlertColumnClick);
}

QList<QPointer<QWidget>>& TAlertsView::Popups() {
    return *FPopups;
}

void TAlertsView::Trace(const QString& module, const QString& msg) {
    if (dm)
        dm->DoTrace(module, msg);
}

void TAlertsView::StartAfterLogin() {
    // Dereferences dm without a check, so it must only be called with a data module.
    FillFleetSelector(cbGroupAlert, dm->aFleets);
    cbAlertPeriod->setCurrentIndex(apToday);
    cbAlertPeriodItemSelected(apToday);
}

void TAlertsView::cbAlertPeriodItemSelected(int entry) {
    lbAlertFrom->hide();
    dtpAlertFrom->hide();
    lbAlertTo->hide();
    dtpAlertTo->hide();
    // AlertPeriodOf gives no period for the custom entry, whose pickers are then shown with their
    // current dates. The blockers stop each setDate from sending a query whose start is new but
    // whose end is still old.
    if (const std::optional<TDayPeriod> period = AlertPeriodOf(entry, tarv::LocalToday())) {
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

// Only sets the store's query; nothing is loaded here.
void TAlertsView::ApplyPeriod() {
    if (dm)
        dm->Alerts->SetQuery(
            {AlertPeriodValue(dtpAlertFrom->date()), AlertPeriodValue(dtpAlertTo->date())});
}

void TAlertsView::dtpAlertFromChange() {
    ApplyPeriod();
}

void TAlertsView::dtpAlertToChange() {
    ApplyPeriod();
}

// Shows the panel before starting the load. If DoGetAlerts started nothing, the store is not
// loading and the panel is hidden again, since no settled signal would hide it.
void TAlertsView::btRefreshAlertClick() {
    if (!dm || dm->Alerts->IsLoading())
        return; // the load running will show the list
    ShowLoadingPanel(panLoadingAlert);
    dm->DoGetAlerts();
    if (!dm->Alerts->IsLoading())
        panLoadingAlert->hide(); // nothing started (closing)
}

void TAlertsView::SetConfigAlertHandler(std::function<void()> open) {
    FOnConfigAlert = std::move(open);
    btConfigAlert->setEnabled(bool(FOnConfigAlert));
}

void TAlertsView::btConfigAlertClick() {
    if (FOnConfigAlert)
        FOnConfigAlert();
}

void TAlertsView::lvAlertColumnClick(int column) {
    if (column < 0 || column >= TAlertsModel::kColumns)
        return;
    // Each column keeps its own flag in FaSortFlags, and NextSortFlag gives that column's next
    // one. A positive flag sorts ascending, any other value descending.
    const int flag = NextSortFlag(FaSortFlags[size_t(column)]);
    FaSortFlags[size_t(column)] = flag;
    // The proxy keeps the selection on its alert, and the order across
    // loads.
    FProxy->sort(column, flag > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    QHeaderView* header = lvAlert->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, flag > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TAlertsView::DoViewAlerts() {
    DoDisplayAlerts();
}

void TAlertsView::DoDisplayAlerts() {
    Trace(QStringLiteral("DoDisplayAlerts"), QStringLiteral("#1"));
    panLoadingAlert->hide();
    if (!dm)
        return;
    try {
        const std::shared_ptr<const data::TAlertsSnapshot> snapshot = dm->Alerts->Snapshot();
        // The row builder is told whether the period covers a single day, i.e. whether both
        // pickers show the same date.
        const bool oneDay = dtpAlertFrom->date() == dtpAlertTo->date();
        std::vector<TAlertRow> rows;
        rows.reserve(snapshot->alerts.size());
        std::vector<const TRMSAlertData*> alarms;
        for (const TRMSAlertData& a : snapshot->alerts) {
            // Alerts the builder rejects are not listed but still count in the badge. For example,
            // a snapshot of 5 alerts with 1 rejected gives 4 rows and a badge of 5.
            std::optional<TAlertRow> row = BuildAlertRow(a, oneDay);
            if (!row)
                continue;
            rows.push_back(std::move(*row));
            // Only lone-worker alerts (atPti) get a pop-up. The pointers point into the snapshot,
            // which the shared_ptr keeps alive through the pop-up loop.
            if (a.FAlertType == TRMSAlertType::atPti)
                alarms.push_back(&a);
        }
        FModel->SetRows(std::move(rows));

        FiBadgeCount = int(snapshot->alerts.size());
        emit badgeChanged(FiBadgeCount);

        // Pop-ups open after the list is filled. ShowAlertPopup skips alerts already shown, so
        // each reload adds only new alarms.
        for (const TRMSAlertData* a : alarms)
            ShowAlertPopup(*a);
    } catch (const std::exception& e) {
        Trace(QStringLiteral("DoDisplayAlerts"),
              QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
}

void TAlertsView::ShowAlertPopup(const TRMSAlertData& alert) {
    QList<QPointer<QWidget>>& popups = Popups();
    if (AlertPopupSlot(popups, alert.FiAlertID) >= 0)
        return; // already open
    try {
        // The callbacks may run after the view is gone; the QPointer turns them into no-ops then.
        QPointer<TAlertsView> self(this);
        auto* popup = new TFrmAlert(
            page->window(), alert.FiAlertID,
            [self](int id) {
                // The answer comes later; a refusal is said by the tab, the
                // pop-up being gone by then.
                if (self && self->dm)
                    self->dm->Alerts->Acknowledge(id, self, [](int status) {
                        // Only status 0 counts as acknowledged; any other status shows the error
                        // box.
                        if (status != 0)
                            ErrorBox(Lang(QStringLiteral("STR_ACQ_ALARM_ERR"),
                                          QStringLiteral("Acquittement de l'alarme impossible.")));
                    });
            },
            [self](int slot) {
                if (self)
                    self->PopupDone(slot);
            });
        // Uses the form name the pop-up gives itself as its objectName, so the language file's
        // entries for that form apply.
        if (dm && dm->FLangItems)
            TranslateWindow(*dm->FLangItems, QStringLiteral("FrmAlert"), popup);
        const TAlarmTexts t = AlarmTextsOf(alert);
        popup->ShowMessageAlert(t.vehicleNo, t.vehicleName, t.driverNo, t.driverName, t.address,
                                t.zip, t.city, t.country);
        popup->SetAlarmTime(alert.FdtCreation);
        // The slot is stored before show() because the pop-up's first showEvent places it by
        // FiPopupIndex. A pop-up shown with the default -1 would be placed as slot 0.
        popup->FiPopupIndex = StoreAlertPopup(popups, popup);
        popup->PlaySoundAlert();
        popup->show();
    } catch (...) {
        // A pop-up that cannot be made is left out; the row is listed.
    }
}

void TAlertsView::PopupDone(int slot) {
    // With a shared list the owner frees the slot, so the view only passes the slot on.
    if (FPopups != &FlOwnPopups) {
        emit popupDone(slot);
        return;
    }
    // Without a main window the view frees the pop-up itself, posted like
    // the window's own handler so that the pop-up finishes its click first.
    QMetaObject::invokeMethod(
        this,
        [this, slot] {
            // The slot must still be within the view's own list.
            if (slot < 0 || slot >= FlOwnPopups.size())
                return;
            QPointer<QWidget> popup = FlOwnPopups[slot];
            // Clearing the slot lets FirstFreePopupSlot reuse it. It also means AlertPopupSlot no
            // longer finds the alert, so a later load can open it again while the backend still
            // reports it.
            FlOwnPopups[slot] = nullptr;
            if (popup)
                popup->deleteLater();
        },
        Qt::QueuedConnection);
}
