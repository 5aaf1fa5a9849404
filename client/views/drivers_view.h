#pragma once

#include "core/drivers.h"
#include "data/drivers_store.h"
#include "u_rms_tomtomwork_type.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;
class TdmData;
class TDriversModel;
class TDriversProxy;
class TDriversDelegate;
class TStaleLabel;

// The drivers' working-time dashboard, built into its tab page. It renders
// the drivers store's snapshots through BuildDriverRows and a proxy model,
// and asks the store for what the user chose (period, group, refresh,
// contract hours); nothing here waits for an answer.
class TDriversView : public QObject {
    Q_OBJECT
public:
    TDriversView(TdmData* dm, QWidget* page);

    // After sign-in: the period selector on its first entry, applied; the
    // group filter filled (when WEBFLEET answers); the next amplitude
    // computed.
    void StartAfterLogin();
    // Redraws the list from the store's snapshot.
    void DoViewDrivers();
    // At the window's first show: the legend collapsed.
    void FormShow();

    // User actions, also reached from the controls.
    void ApplyPeriod(int choice, bool refresh = true);
    void ApplyGroup(int index);
    void ApplyFilter();
    void ClearFilter();
    void Refresh();
    // Every column as wide as its caption and the widest value it can
    // plausibly show (font metrics, not the rows of the moment).
    void FitColumns(bool fullVehicleName);
    int FittingWidth(int column, bool fullVehicleName) const;
    // A click on a column's header: flips that column's direction (the
    // first click sorts increasing) and sorts.
    void ColumnClick(int column);
    // The rows the list shows, in their order (filtered and sorted).
    QStringList ShownDriverNos() const;
    void ModifyContractHours();
    // "Configurer": the working-time settings, the list drawn again when
    // they close.
    void ConfigureWorkingTime();

    QString SelectedDriverNo() const;
    void SelectDriver(const QString& driverNo);

    // Asks a text (title, prompt, proposed value); none when cancelled.
    // Tests answer it without a dialog.
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)>
        FOnAskText;
    // "Today" of the period choices (local date); tests fix it.
    std::function<QDate()> FOnToday;

    // Controls.
    QLabel* slabTdbDriversTitle = nullptr;
    QComboBox* cbTdbDriversPeriodEx = nullptr;
    QLabel* slabTdbDriversFrom = nullptr;
    QLabel* slabTdbDriversTo = nullptr;
    QDateEdit* dtpTdbDriversFrom = nullptr;
    QDateEdit* dtpTdbDriversTo = nullptr;
    QLabel* slabTdbDriversRange = nullptr;
    QComboBox* cbTdbDriversGroup = nullptr;
    QLineEdit* edTdbDriversFilter = nullptr;
    QPushButton* btnTdbDriversFilter = nullptr;
    QPushButton* btnTdbDriversClearFilter = nullptr;
    QPushButton* btnTdbDriversRefresh = nullptr;
    QPushButton* btnTdbDriversShowDetailWT = nullptr;
    QPushButton* btnTdbDriversShowFleetWT = nullptr;
    QPushButton* btnTdbDriversShowTravelExpenses = nullptr;
    QPushButton* btnTdbDriversExportData = nullptr;
    QPushButton* btnTdbDriversConfigWT = nullptr;
    QPushButton* btnTdbDriversCalcIti = nullptr;
    QTableView* lvTdbDrivers = nullptr;
    TDriversModel* model = nullptr;
    TDriversProxy* proxy = nullptr;
    TDriversDelegate* delegate = nullptr;
    TStaleLabel* slabStale = nullptr;
    QToolButton* btnLegend = nullptr;
    QWidget* panLegend = nullptr;
    QLabel* panLoading = nullptr;
    QMenu* pmDriver = nullptr;
    QAction* pitmModifyContractHours = nullptr;
    QAction* pitmModifyAddDriver = nullptr;

    // State of the tab.
    bool bTdbDriversCreated = false;
    double dTdbDriverNextAmplitude = 2.0 / 3.0;
    std::array<int, drv::kColumnCount> sortFlags{};
    // The period chosen (local day numbers).
    data::TDriversQuery Period() const { return m_period; }

    // The loading panel, shown by the first loading and by the user's
    // requests, hidden when the store's load settles.
    void ShowLoading(bool on);

signals:
    // The driver detail window is asked for this driver (double click,
    // Enter, "Détail chauffeur").
    void driverDetailRequested(const QString& driverNo);

private:
    TdmData* dm;
    QWidget* page;
    data::TDriversQuery m_period;
    int m_groupRequest = 0; // the newest group choice; older answers are dropped

    void BuildWidgets();
    QWidget* BuildLegend();
    QDate Today() const;
    void ShowPeriodControls(int choice);
    std::vector<drv::TDriverRow> BuildRows() const;
    void RequestDetail();
};
