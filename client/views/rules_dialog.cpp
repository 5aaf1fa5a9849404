/*
 * Base of the rules settings dialogs: it builds the shared widgets and ties the dialog to the
 * rules store of dm. FollowRules connects to the store's loaded and failed signals and asks for a
 * refresh. Each load goes to the subclass's TakeRules, then to SetRulesReady, which enables the
 * subclass's controls and the save button. SaveRules blocks saving while the store's Save runs,
 * and after a partial save it sets m_keepInput so the next load refills nothing the user typed.
 * ButtonRow must run before FollowRules or SetRulesReady, since both use btnSave.
 */
#include "views/rules_dialog.h"

#include "data/d_data.h"
#include "views/msgbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TRulesDialog::TRulesDialog(QWidget* parent, TdmData* dm_, const char* objectName,
                           const QString& title)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dm(dm_) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    labRulesState = new QLabel(this);
    labRulesState->setObjectName(QStringLiteral("labRulesState"));
    labRulesState->setWordWrap(true);
}

QCheckBox* TRulesDialog::Check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* TRulesDialog::Heading(const QString& text) {
    auto* heading = new QLabel(text, this);
    heading->setObjectName(QStringLiteral("labHeading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading->setFont(f);
    return heading;
}

QHBoxLayout* TRulesDialog::ButtonRow() {
    btnSave = new QPushButton(QStringLiteral("Sauvegarder"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    return buttons;
}

void TRulesDialog::FollowRules() {
    // Starts disabled, with a loading text; with no dm or no store it stays that way and nothing
    // can be saved.
    SetRulesReady(false, QStringLiteral("Chargement…"));
    if (!dm || !dm->Rules)
        return;
    connect(dm->Rules, &data::TRulesStore::loaded, this,
            [this](std::shared_ptr<const data::TRulesSnapshot> s) {
                // After a partial save m_keepInput is true, so fillPanels is false and the panels
                // keep the user's input; clearing the flag lets later loads refill them.
                TakeRules(*s, !m_keepInput);
                m_keepInput = false;
                SetRulesReady(true, QString());
            });
    connect(dm->Rules, &data::TStore::failed, this, [this](const QString& why) {
        // A failure after rules were shown leaves them shown and editable; only before the first
        // load does the label give the reason.
        if (!m_rulesReady)
            SetRulesReady(false,
                          QStringLiteral("Les règles du compte n'ont pas pu être lues : ") + why);
    });
    // The rules as the backend has them now; when no load can start, those
    // of the last load.
    if (!dm->Rules->Refresh() && !dm->Rules->IsLoading()) {
        // Refresh started nothing and no load is running, so the last load's snapshot is used if
        // there is one.
        if (const auto s = dm->Rules->Snapshot()) {
            TakeRules(*s, true);
            SetRulesReady(true, QString());
        } else {
            SetRulesReady(false, QStringLiteral("Aucune session ouverte : les règles du compte ne "
                                                "peuvent pas être lues."));
        }
    }
}

void TRulesDialog::SetRulesReady(bool ready, const QString& state) {
    m_rulesReady = ready;
    labRulesState->setText(state);
    labRulesState->setVisible(!state.isEmpty());
    EnableRuleControls(ready);
    // Saving needs loaded rules and no save already running.
    btnSave->setEnabled(ready && !m_saving);
}

void TRulesDialog::SaveRules(QList<tarv::TTWWorkingTimesAlertConfig> rules,
                             std::function<QString(int type)> ruleName) {
    // m_saving also makes CanSave false, so a second click cannot start another save before this
    // one answers.
    m_saving = true;
    btnSave->setEnabled(false);
    setCursor(Qt::BusyCursor);
    dm->Rules->Save(
        std::move(rules), this, [this, ruleName](const data::TRulesSaveOutcome& outcome) {
            m_saving = false;
            unsetCursor();
            // Re-enabled only if rules are still loaded; a failed load meanwhile keeps it off.
            btnSave->setEnabled(m_rulesReady);
            if (outcome.ok())
                return; // the store loads again: the dialog shows what is stored
            // Keep what the user typed; the next load only brings the
            // identifiers of the rules that were added.
            m_keepInput = !outcome.savedTypes.isEmpty();
            QStringList lines;
            QStringList saved;
            // For example, savedTypes {1} and failed {(2, "x")} give the lines "Enregistrées :
            // <name of 1>" and "<name of 2> : x".
            for (int type : outcome.savedTypes)
                saved.append(ruleName(type));
            if (!saved.isEmpty())
                lines.append(QStringLiteral("Enregistrées : ") + saved.join(QStringLiteral(", ")));
            for (const auto& [type, why] : outcome.failed)
                lines.append(ruleName(type) + QStringLiteral(" : ") + why);
            ErrorBox(QStringLiteral("Certaines règles n'ont pas été enregistrées."),
                     lines.join(u'\n'));
        });
}
