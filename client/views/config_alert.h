#pragma once

// "Configuration des alertes" (the alerts tab's "Configurer"): the
// navigation (rule 11), long stop (14) and sector entry (17) alert rules of
// the account, on the backend. Opened with open(); nothing here waits.

#include "core/alert_rules.h"
#include "views/rules_dialog.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TdmData;

class TFrmConfigAlert : public TRulesDialog {
    Q_OBJECT
public:
    TFrmConfigAlert(QWidget* parent, TdmData* dm);

    QCheckBox* cbNav = nullptr;
    QComboBox* cbNavKM = nullptr;
    QCheckBox* cbImmo = nullptr;
    QLineEdit* edImmoLimit = nullptr;
    QTimeEdit* dtpImmoSooner = nullptr;
    QTimeEdit* dtpImmoLater = nullptr;
    std::array<QCheckBox*, 7> cbDays{}; // LU .. DI
    QCheckBox* cbSectorEntry = nullptr;
    QComboBox* cbxSectorEntryAlarmLevel = nullptr;
    QCheckBox* cbSectorEntrySendMsg = nullptr;
    QPlainTextEdit* memSectorEntryMsg = nullptr;
    QLabel* labSectorEntryCount = nullptr;

    int RuleId(int type) const;

private:
    void TakeRules(const data::TRulesSnapshot& s, bool fillPanels) override;
    void EnableRuleControls(bool ready) override;
    void btnSaveClick() override;
    void ShowNavigation(const rules::TNavigationPanel& p);
    void UpdateCounter();

    std::optional<tarv::TTWWorkingTimesAlertConfig> m_nav, m_stop, m_sector;
    QList<int> m_distances;
};
