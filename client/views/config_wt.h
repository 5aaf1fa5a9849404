#pragma once

// "Configuration des temps de travail" (the drivers tab's "Configurer"):
// the drivers list's display options (client ini), the daily and monthly
// working-time reports (rules 10 and 13 on the backend), the depot and the
// travel allowances in force. Opened with open(); nothing here waits.

#include "core/alert_rules.h"
#include "views/rules_dialog.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TdmData;

class TFrmConfigWT : public TRulesDialog {
    Q_OBJECT
public:
    TFrmConfigWT(QWidget* parent, TdmData* dm);

    QTabWidget* pcConfig = nullptr;
    // Affichage
    QCheckBox* cbSynop = nullptr;
    QCheckBox* cbDisplayfullVehiName = nullptr;
    QCheckBox* cbAlertWorkingTime = nullptr;
    QLineEdit* eDurationWT = nullptr;
    // Rapports
    QCheckBox* cbDayReport = nullptr;
    QLineEdit* edEmailDay = nullptr;
    QCheckBox* cbMonthReport = nullptr;
    QLineEdit* edEmailMonth = nullptr;
    // Frais de route
    QLineEdit* edAddrDepot = nullptr;
    QPushButton* btnGeocodeDepot = nullptr;
    QTreeWidget* lvAllowances = nullptr;
    QLineEdit* edAbroadIncrease = nullptr;

    // The identifiers of the report rules kept from opening (-1 when none).
    int DayReportId() const;
    int MonthReportId() const;

private:
    void ShowDisplayOptions();
    void ShowDepot();
    void ShowAllowances();
    void TakeRules(const data::TRulesSnapshot& s, bool fillPanels) override;
    void EnableRuleControls(bool ready) override;
    void btnSaveClick() override;
    void btnGeocodeDepotClick();

    std::optional<tarv::TTWWorkingTimesAlertConfig> m_day, m_month;
};
