#pragma once

// "Configuration des infractions" (the infractions tab's "Configurer"): the
// account's infraction rules (types 0, 1, 6, 2, 3, 7, 8 and 9) on the
// backend, and the regulation thresholds kept in the account's parameters
// text. Opened with open(); nothing here waits.

#include "core/infraction_rules.h"
#include "views/rules_dialog.h"

#include <QMap>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QGridLayout;
class QScrollArea;
class QTimeEdit;
class TdmData;

class TFrmConfigInfraction : public TRulesDialog {
    Q_OBJECT
public:
    TFrmConfigInfraction(QWidget* parent, TdmData* dm);

    // The controls of one rule's panel; those a type has not are null
    // (7, 8 and 9 have only "Détecter les infractions").
    struct TPanelWidgets {
        int type = -1;
        QGroupBox* box = nullptr;
        QCheckBox* cbDetect = nullptr;
        QCheckBox* cbWarn = nullptr;
        QCheckBox* cbNotify = nullptr;
        QTimeEdit* dtpWarn = nullptr;
        QTimeEdit* dtpWarn2 = nullptr;
        QGridLayout* grid = nullptr;
    };

    QScrollArea* sbPanels = nullptr;
    // Warning times.
    QTimeEdit* dtpCC = nullptr;
    QTimeEdit* dtpTC = nullptr;
    QTimeEdit* dtpCJ = nullptr;
    QTimeEdit* dtpCJ2 = nullptr;
    QTimeEdit* dtpRN = nullptr;
    QTimeEdit* dtpRR = nullptr;
    QTimeEdit* dtpSJ = nullptr;
    QTimeEdit* dtpSJ2 = nullptr;
    // Regulation thresholds, in the order of infr::ThresholdFields() (CC,
    // TC, CJ1, CJ2, TJ, TJN, ARJ, ARR), named "dtpSeuil" + key.
    std::array<QTimeEdit*, 8> dtpSeuils{};

    const TPanelWidgets& Panel(int type) const;
    QTimeEdit* Threshold(const char* key) const;
    // The identifier of the rule of `type` kept from the last load (-1 when
    // the account has none).
    int RuleId(int type) const;
    // What the panels and the threshold pickers show now.
    infr::TInfractionPanel PanelShown(int type) const;
    infr::TThresholds ThresholdsShown() const;

signals:
    // A save has ended, the account step included; `ok` when everything was
    // stored.
    void saveFinished(bool ok);

private:
    struct TSaveReport;

    TPanelWidgets& AddPanel(QWidget* parent, int type);
    void ShowPanel(const TPanelWidgets& w, const infr::TInfractionPanel& p);
    void ShowThresholds(const infr::TThresholds& t);
    void LoadAccount();
    void TakeRules(const data::TRulesSnapshot& s, bool fillPanels) override;
    void EnableRuleControls(bool ready) override;
    void btnSaveClick() override;
    // Writes the thresholds into the account's parameters on the backend;
    // `done` gets the text written, or why nothing was.
    static void
    StoreThresholds(TdmData* dm, const infr::TThresholds& t,
                    std::function<void(const QString& written, const QString& why)> done);
    // The end of a save, the dialog gone or not: the button, the thresholds
    // as stored, the report of what was not saved.
    static void FinishSave(QPointer<TFrmConfigInfraction> self, const TSaveReport& report,
                           const std::optional<QString>& written);

    QMap<int, TPanelWidgets> m_panels;
    tarv::TTWArrayOfWorkingTimesAlertConfig m_loaded;
    bool m_saving = false;
    // After a partial save, the load that follows brings the identifiers of
    // the rules added and leaves what the user typed.
    bool m_keepInput = false;
};

// Opens the infraction settings over `parent` (deleted once closed); when it
// closes, the data module reloads the rules and the limits they give.
void OpenConfigInfraction(QWidget* parent, TdmData* dm);
