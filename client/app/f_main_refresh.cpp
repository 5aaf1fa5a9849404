// The main window's side of the refresh: the ready messages of the data
// module, the first loading after sign-in and the tab badges.
#include "app/f_main.h"
#include "core/units.h"
#include "data/alerts_store.h"
#include "data/d_data.h"
#include "data/infractions_store.h"
#include "data/drivers_store.h"
#include "data/units_store.h"
#include "views/alerts_view.h"
#include "views/infractions_view.h"
#include "views/drivers_view.h"

#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

// "Begin" and "End" frame the body. A std::exception is traced and goes no further, and "End" is
// still written after it; any other exception propagates.
void TFrmMain::TraceAround(const char* handler, const std::function<void()>& body) {
    const QString module = QString::fromLatin1(handler);
    Trace(module, QStringLiteral("Begin"));
    try {
        body();
    } catch (const std::exception& e) {
        Trace(module, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
    Trace(module, QStringLiteral("End"));
}

void TFrmMain::ConnectRefreshMessages() {
    // The stores' snapshots, posted: every handler runs later, in order, on
    // this thread.
    const auto q = Qt::QueuedConnection;
    // An empty snapshot, or one with no newer positions, leaves the vehicles list and counter as
    // they are.
    connect(
        dm->Units, &data::TUnitsStore::loaded, this,
        [this](const std::shared_ptr<const data::TUnitsSnapshot>& s) {
            // The positions view is redrawn only for newer positions.
            if (s && s->newer)
                DoViewLocations();
        },
        q);
    // The messages, maintenance, planning and map drivers handlers only write their Begin and End
    // traces.
    connect(
        &dm->Messages, &data::TStore::settled, this,
        [this] { TraceAround("DoViewMessages", [] {}); }, q);
    connect(
        &dm->Entretiens, &data::TStore::settled, this,
        [this] { TraceAround("DoViewEntretiens", [] {}); }, q);
    connect(
        dm->Alerts, &data::TAlertsStore::loaded, this,
        [this] { TraceAround("DoViewAlerts", [this] { vAlerts->DoViewAlerts(); }); }, q);
    connect(
        &dm->Planning, &data::TStore::settled, this,
        [this] { TraceAround("DoViewPlanning", [] {}); }, q);
    connect(
        dm->Drivers, &data::TDriversStore::loaded, this,
        [this] { TraceAround("DoViewDrivers", [this] { vDrivers->DoViewDrivers(); }); }, q);
    connect(
        &dm->MapDrivers, &data::TStore::settled, this,
        [this] { TraceAround("DoViewMapDrivers", [] {}); }, q);
    // Not wrapped in TraceAround: an exception from this view is not caught here.
    connect(
        dm->Infractions, &data::TInfractionsStore::loaded, this,
        [this] { vInfractions->DoViewInfractions(); }, q);

    // Only the messages tab clears its badge on being selected.
    connect(stprMain, &QTabWidget::currentChanged, this, [this](int index) {
        // Looking at the messages tab is reading its news.
        if (stprMain->widget(index) == stpMail)
            SetTabBadge(stpMail, 0);
    });
}

// The loading indicator goes on before any load starts. Each data timer's handler is called once
// directly so the loads start now, not at a first tick; then the locations timer runs and the
// planning and messages timers are stopped.
void TFrmMain::FirstLoading() {
    // Hidden when the drivers' load settles, whatever its outcome.
    vDrivers->ShowLoading(true);
    dm->TimerLocTimer();
    dm->TimerDriverTimer();
    dm->TimerMapTimer();
    dm->TimerInfractionTimer();
    dm->TimerAlertTimer();
    dm->TimerEntTimer();
    dm->TimerPlnTimer();
    dm->Refresh.Timer(data::rfLocations).start();
    dm->Refresh.StopTimer(data::rfPlanning);
    dm->Refresh.StopTimer(data::rfMessages);
}

void TFrmMain::DoViewLocations() {
    TraceAround("DoViewLocations", [this] { DoDisplayBasicObjects(); });
}

// The first call builds one row per unit and sets bVehiclesCreated. Later calls only rewrite the
// rows whose stored code the store still knows: no row is added or removed after that.
void TFrmMain::DoDisplayBasicObjects() {
    Trace(QStringLiteral("DoDisplayBasicObjects"), QStringLiteral("#1"));
    try {
        const data::TUnitsStore& units = *dm->Units;
        const int count = units.Count();
        slabAbt->setText(QStringLiteral("Nb abonnements : ") + QString::number(count));
        if (!bVehiclesCreated) {
            lvVehis->clear();
            for (int i = 0; i < count; ++i) {
                if (const auto u = units.ByIndex(i)) {
                    auto* item = new QTreeWidgetItem(lvVehis, VehicleRowTexts(*u));
                    item->setData(0, Qt::UserRole, u->FsCode);
                }
            }
            bVehiclesCreated = true;
        } else {
            for (int r = 0; r < lvVehis->topLevelItemCount(); ++r) {
                QTreeWidgetItem* item = lvVehis->topLevelItem(r);
                if (const auto u = units.ByCode(item->data(0, Qt::UserRole).toString())) {
                    const QStringList texts = VehicleRowTexts(*u);
                    for (int c = 0; c < texts.size(); ++c)
                        item->setText(c, texts[c]);
                }
            }
        }
    } catch (const std::exception& e) {
        Trace(QStringLiteral("DoDisplayBasicObjects"),
              QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
}

// A badge label is made for a page on its first call; it is a child of the tab bar and lets clicks
// through to the tab. For example, a count of 3 on a hidden tab stays hidden, and TabBadge then
// reads 0.
void TFrmMain::SetTabBadge(QWidget* page, int count) {
    QLabel*& badge = FBadges[page];
    if (!badge) {
        badge = new QLabel(stprMain->tabBar());
        badge->setObjectName(QStringLiteral("slabBadge_") + page->objectName());
        badge->setProperty("badge", true);
        badge->setAlignment(Qt::AlignCenter);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    badge->setText(QString::number(count));
    badge->setVisible(count > 0 && stprMain->isTabVisible(stprMain->indexOf(page)));
    badge->adjustSize();
    PlaceBadges();
}

// Gives 0 when the page has no badge or its badge is hidden.
int TFrmMain::TabBadge(QWidget* page) const {
    const QLabel* badge = FBadges.value(page);
    return badge && !badge->isHidden() ? badge->text().toInt() : 0;
}

// Each badge is at least 22 px wide and 20 high, sits at the bar's bottom, and has its right edge
// 2 px inside its tab: for a tab whose right edge is at 300 with a 22-wide badge, x = 276. Pages
// no longer in the tabs are skipped.
void TFrmMain::PlaceBadges() {
    QTabBar* bar = stprMain->tabBar();
    for (auto it = FBadges.begin(); it != FBadges.end(); ++it) {
        QLabel* badge = it.value();
        const int index = stprMain->indexOf(it.key());
        if (!badge || index < 0)
            continue;
        const QRect tab = bar->tabRect(index);
        badge->resize(std::max(badge->sizeHint().width(), 22), 20);
        badge->move(tab.right() - badge->width() - 2, bar->height() - 20);
        badge->raise();
    }
}

// Badge placement only watches; every event is still passed on to the base class.
bool TFrmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == stprMain->tabBar() &&
        (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest ||
         e->type() == QEvent::Show))
        PlaceBadges();
    return QMainWindow::eventFilter(watched, e);
}
