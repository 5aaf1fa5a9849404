#pragma once

#include "core/alerts.h"

#include "data/alerts_store.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class QSortFilterProxyModel;
class TdmData;
class TStaleLabel;

// The rows of the alerts list: an icon column, then the row's cells.
class TAlertsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TAlertsModel(QObject* parent = nullptr);

    static constexpr int kColumns = 6;

    // What the proxy sorts by: the icon, the creation time, else the text.
    static constexpr int kSortKeyRole = Qt::UserRole + 1;

    void SetRows(std::vector<TAlertRow> rows);
    const std::vector<TAlertRow>& Rows() const { return FRows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TAlertRow> FRows;
    std::array<QIcon, 3> FIcons; // navigation, immobilisation, lone-worker alarm
};

// The alerts tab, built into its tab page, with the lone-worker pop-ups.
// It renders the alerts store's snapshots and reports upward by signals.
class TAlertsView : public QObject {
    Q_OBJECT
public:
    // `popups` is the owner's list of open pop-ups (the main window's); the
    // view keeps its own without one and then frees closed pop-ups itself.
    TAlertsView(TdmData* dm, QWidget* page, QList<QPointer<QWidget>>* popups = nullptr);

    // After sign-in: the fleet selector filled (it stays hidden), the period
    // selector on "Aujourd'hui", applied.
    void StartAfterLogin();
    // Rebuilds the list, the badge and the pop-ups from the store's snapshot.
    void DoViewAlerts();

    // Handlers of the tab's controls.
    void cbAlertPeriodItemSelected(int entry);
    void dtpAlertFromChange();
    void dtpAlertToChange();
    void btRefreshAlertClick();
    void btConfigAlertClick();
    void lvAlertColumnClick(int column);

    // The alert configuration window lives elsewhere: "Configurer" is
    // enabled once its opener is given.
    void SetConfigAlertHandler(std::function<void()> open);

    // The open pop-ups (the main window's list when there is one).
    QList<QPointer<QWidget>>& Popups();
    int BadgeCount() const { return FiBadgeCount; }
    TAlertsModel* Model() const { return FModel; }
    QSortFilterProxyModel* Proxy() const { return FProxy; }

    QComboBox *cbGroupAlert = nullptr, *cbAlertPeriod = nullptr;
    QDateEdit *dtpAlertFrom = nullptr, *dtpAlertTo = nullptr;
    QLabel *lbAlertFrom = nullptr, *lbAlertTo = nullptr, *panLoadingAlert = nullptr;
    QPushButton *btRefreshAlert = nullptr, *btConfigAlert = nullptr;
    QTableView* lvAlert = nullptr;
    TStaleLabel* slabStale = nullptr;

signals:
    // The number of alerts for the tab's badge.
    void badgeChanged(int count);
    // A pop-up was acknowledged or closed: its slot is to be freed (the
    // owner of the list does it, later).
    void popupDone(int slot);

private:
    void BuildPage();
    void DoDisplayAlerts();
    void ShowAlertPopup(const tarv::TRMSAlertData& alert);
    void PopupDone(int slot);
    void Trace(const QString& module, const QString& msg);
    void ApplyPeriod();

    TdmData* dm;
    QWidget* page;
    QList<QPointer<QWidget>>* FPopups;
    TAlertsModel* FModel = nullptr;
    QSortFilterProxyModel* FProxy = nullptr;
    std::array<int, TAlertsModel::kColumns> FaSortFlags{};
    int FiBadgeCount = 0;
    QList<QPointer<QWidget>> FlOwnPopups;
    std::function<void()> FOnConfigAlert;
};
