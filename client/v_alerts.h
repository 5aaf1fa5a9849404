#pragma once

#include "u_alerts.h"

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
class TdmData;
class TFrmMain;

// The rows of the alerts list: an icon column, then the row's cells.
class TAlertsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TAlertsModel(QObject* parent = nullptr);

    static constexpr int kColumns = 6;

    void SetRows(std::vector<TAlertRow> rows);
    const std::vector<TAlertRow>& Rows() const { return FRows; }
    // Sorts by a list column in the direction of `flag` (1 up, -1 down).
    void SortRows(int column, int flag);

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
class TAlertsView : public QObject {
    Q_OBJECT
public:
    // `frm` may be null (tests): the view then keeps the pop-up list and
    // frees closed pop-ups itself, and the badge is only remembered.
    TAlertsView(TdmData* dm, TFrmMain* frm, QWidget* page);

    // After sign-in: the fleet selector filled (it stays hidden), the period
    // selector on "Aujourd'hui", applied.
    void StartAfterLogin();
    // The alerts list is ready: rebuild the list, the badge and the pop-ups.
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

    QComboBox *cbGroupAlert = nullptr, *cbAlertPeriod = nullptr;
    QDateEdit *dtpAlertFrom = nullptr, *dtpAlertTo = nullptr;
    QLabel *lbAlertFrom = nullptr, *lbAlertTo = nullptr, *panLoadingAlert = nullptr;
    QPushButton *btRefreshAlert = nullptr, *btConfigAlert = nullptr;
    QTableView* lvAlert = nullptr;

private:
    void BuildPage();
    void DoDisplayAlerts();
    void ShowAlertPopup(const tarv::TRMSAlertData& alert);
    void PopupDone(int slot);
    bool& TreatInProgress();
    void Trace(const QString& module, const QString& msg);

    TdmData* dm;
    TFrmMain* frm;
    QWidget* page;
    TAlertsModel* FModel = nullptr;
    std::array<int, TAlertsModel::kColumns> FaSortFlags{};
    int FiSortColumn = -1;
    int FiBadgeCount = 0;
    bool FbTreatAlertInProgress = false;
    QList<QPointer<QWidget>> FlOwnPopups;
    std::function<void()> FOnConfigAlert;
};
