#pragma once

#include "u_drivers.h"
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
class TFrmMain;
class TDriversModel;
class TDriversDelegate;

// The drivers' working-time dashboard, built into its tab page.
class TDriversView : public QObject {
    Q_OBJECT
public:
    TDriversView(TdmData* dm, TFrmMain* frm, QWidget* page);

    // After sign-in: the period selector on its first entry, applied; the
    // group filter filled; the next amplitude computed.
    void StartAfterLogin();
    // The drivers' list is ready: redraw it.
    void DoViewDrivers();
    // At the window's first show: the legend collapsed.
    void FormShow();

    // User actions, also reached from the controls.
    void ApplyPeriod(int choice, bool refresh = true);
    void ApplyGroup(int index);
    void ApplyFilter();
    void ClearFilter();
    void Refresh();
    // A click on a column's header: flips that column's direction (the
    // first click sorts increasing) and sorts.
    void ColumnClick(int column);
    void ModifyContractHours();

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
    TDriversDelegate* delegate = nullptr;
    QToolButton* btnLegend = nullptr;
    QWidget* panLegend = nullptr;
    QLabel* panLoading = nullptr;
    QMenu* pmDriver = nullptr;
    QAction* pitmModifyContractHours = nullptr;
    QAction* pitmModifyAddDriver = nullptr;

    // State of the tab.
    bool bTdbDriversCreated = false;
    bool bTreatDriverInProgress = false;
    double dTdbDriverNextAmplitude = 2.0 / 3.0;
    std::optional<tarv::TTTWDriverGroupDriverList> driversSel;
    std::array<int, drv::kColumnCount> sortFlags{};

    // The loading panel, shown by the first loading and hidden by the
    // list rebuild.
    void ShowLoading(bool on);

signals:
    // The driver detail window is asked for this driver (double click,
    // Enter, "Détail chauffeur").
    void driverDetailRequested(const QString& driverNo);

private:
    TdmData* dm;
    TFrmMain* frm;
    QWidget* page;
    bool m_readySeen = false;

    void BuildWidgets();
    QWidget* BuildLegend();
    QDate Today() const;
    void ShowPeriodControls(int choice);
    std::vector<drv::TDriverRow> BuildRows();
    void RequestDetail();
};
