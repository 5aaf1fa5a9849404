#pragma once

// What the two settings dialogs share: they edit rules of the rules store,
// show "Chargement…" (or why the rules are missing) until a load arrives,
// keep "Sauvegarder" disabled meanwhile, and report a partial save without
// losing what the user typed.

#include "data/rules_store.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TdmData;

class TRulesDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* labRulesState = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    TRulesDialog(QWidget* parent, TdmData* dm, const char* objectName, const QString& title);

    static QCheckBox* Check(QWidget* parent, const char* name, const QString& text);
    // The dialog's heading, in bold.
    QLabel* Heading(const QString& text);
    // "Sauvegarder" and "Fermer", right-aligned.
    QHBoxLayout* ButtonRow();

    // Shows the rules of the store's last load, asks for a new one, and
    // takes every later load: call once the controls exist.
    void FollowRules();
    // A load of the rules: the panels too, or only the rules kept (after a
    // partial save, what the user typed stays).
    virtual void TakeRules(const data::TRulesSnapshot& s, bool fillPanels) = 0;
    virtual void EnableRuleControls(bool ready) = 0;
    virtual void btnSaveClick() = 0;
    void SetRulesReady(bool ready, const QString& state);
    bool CanSave() const { return dm && m_rulesReady && !m_saving; }
    // Stores the rules; a partial save is told rule by rule (`ruleName`).
    void SaveRules(QList<tarv::TTWWorkingTimesAlertConfig> rules,
                   std::function<QString(int type)> ruleName);

    TdmData* dm;

private:
    bool m_rulesReady = false;
    bool m_saving = false;
    // The next load only refreshes the identifiers (after a partial save).
    bool m_keepInput = false;
};
