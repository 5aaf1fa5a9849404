#pragma once

// A driver's working-time detail window ("Temps de travail"): his
// activities of a period as a time strip and a list, the period's totals,
// and on a second page his infractions and the telematics alerts that
// concern him, merged in time order; printed as a PDF report or on a
// printer. It loads through its own store, shows what it has while loading,
// and says which part could not be loaded.

#include "core/worktime_detail.h"
#include "data/worktime_detail_store.h"
#include "u_rms_tomtomwork_type.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TActivityModel;
class TAnomalyModel;
class TDirectionalProxy;
class TWorkStrip;
class TdmData;

namespace report {
struct TReportData;
struct TReportImages;
} // namespace report

class TFrmTimeWorking : public QWidget {
    Q_OBJECT
public:
    explicit TFrmTimeWorking(TdmData* dm, QWidget* parent = nullptr);
    ~TFrmTimeWorking() override;

    // Loads and shows the driver over the local days fromDay..toDay (day
    // numbers, both included), with the period's totals when the caller has
    // them and an optional highlighted period (UTC). A load in progress,
    // for this driver or another, is superseded. Nothing without a driver.
    void Init(const tarv::TTTWDriver& driver, double fromDay, double toDay,
              std::optional<tarv::TTWTotalWorkingTime> totals, wtd::TPeriodUtc highlight = {});
    // 1: the travel-expense page; anything else the working-time page.
    void SetMode(int mode);
    int Mode() const { return FiModeDisplay; }

    // The report of what the window shows, as the report store takes it.
    report::TReportData ReportData() const;
    // Prepares and writes the PDF report, then opens it; false (and says
    // why) when the data is incomplete or a step failed.
    bool ReportPrint();
    // The same report on a printer chosen in the print dialog.
    void ReportPrintOnPrinter();

    // Where the last report was written.
    QString LastReportPath() const { return m_lastReportPath; }
    // Opens a written report; tests replace it (default: the desktop's
    // viewer). Answers false when it could not be opened.
    std::function<bool(const QString& path)> FOnOpenDocument;

    data::TDetailStore* Store() const { return m_store; }
    const tarv::TTTWDriver& Driver() const { return DRIVER; }

    // Controls.
    QLabel* lbHeader = nullptr;
    QWidget* panSummary = nullptr;
    std::array<QLabel*, wtd::kSummaryCount> lbSummary{};
    QTabWidget* pcDetail = nullptr;
    QWidget* tsWorkingTime = nullptr;
    QWidget* tsAnomalies = nullptr;
    QWidget* tsTravelExpenses = nullptr;
    TWorkStrip* pBox = nullptr;
    QTableView* lvDetailWT = nullptr;
    QTableView* lvAnomalie = nullptr;
    QTableView* lvTravelExpenses = nullptr;
    TActivityModel* activityModel = nullptr;
    TDirectionalProxy* activityProxy = nullptr;
    TAnomalyModel* anomalyModel = nullptr;
    TDirectionalProxy* anomalyProxy = nullptr;
    QLabel* lbFailures = nullptr;
    QLabel* panLoading = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btExport = nullptr;
    QPushButton* btnPrintRave = nullptr;
    QPushButton* btnPrinter = nullptr;
    QProgressBar* pbReport = nullptr;
    QTimer tiEnableButtons;

    // State.
    tarv::TTTWDriver DRIVER;
    std::optional<tarv::TTWTotalWorkingTime> FTotalWT;
    double dFromLAT = 0, dToLAT = 0; // local days asked
    wtd::TPeriodUtc FAlert;          // the highlighted period
    bool bIsrealTime = false;        // the period reaches today
    int FiModeDisplay = 0;

signals:
    // A load ended (the loading panel is gone).
    void loadSettled(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWidgets();
    void Render(const std::shared_ptr<const data::TDetailSnapshot>& snapshot);
    void SetWorkingTimeTotal();
    void ShowLoading(bool on);
    void EnableButtons(bool on);
    void Refresh();
    QString FailureText() const;
    std::optional<report::TReportData> StoredReport(int* id, QString* error) const;
    // Says why when the report cannot be printed now.
    bool CanPrint() const;
    report::TReportImages ReportImages() const;

    TdmData* dm;
    data::TDetailStore* m_store = nullptr;
    std::shared_ptr<const data::TDetailSnapshot> m_snapshot;
    QString m_lastReportPath;
};
