#pragma once

// "Configuration des temps de travail" (the drivers tab's "Configurer"):
// the drivers list's display options (client ini), the daily and monthly
// working-time reports (rules 10 and 13 on the backend), the depot and the
// travel allowances in force. Opened with open(); nothing here waits.

#include "core/alert_rules.h"
#include "data/rules_store.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TdmData;

class TFrmConfigWT : public QDialog {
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
    QLabel* labRulesState = nullptr; // "Chargement…", or why the rules are missing
    QCheckBox* cbDayReport = nullptr;
    QLineEdit* edEmailDay = nullptr;
    QCheckBox* cbMonthReport = nullptr;
    QLineEdit* edEmailMonth = nullptr;
    // Frais de route
    QLineEdit* edAddrDepot = nullptr;
    QPushButton* btnGeocodeDepot = nullptr;
    QTreeWidget* lvAllowances = nullptr;
    QLineEdit* edAbroadIncrease = nullptr;

    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    // The identifiers of the report rules kept from opening (-1 when none).
    int DayReportId() const;
    int MonthReportId() const;

private:
    void ShowDisplayOptions();
    void ShowDepot();
    void ShowAllowances();
    // The rules of a load: the panels too, or only the rules kept (after a
    // partial save, the user's input stays).
    void TakeRules(const data::TRulesSnapshot& s, bool fillPanels);
    void SetRulesReady(bool ready, const QString& state);
    void btnSaveClick();
    void btnGeocodeDepotClick();

    TdmData* dm;
    std::optional<tarv::TTWWorkingTimesAlertConfig> m_day, m_month;
    bool m_rulesReady = false;
    bool m_saving = false;
    // The next load only refreshes the identifiers (after a partial save).
    bool m_keepInput = false;
};
