/*
 * Edits three alert rules of the signed-in account: navigation started too far from the
 * destination, a stop lasting too long within a time window on chosen days, and entry into a
 * referenced sector, which can also send a message to the driver. TRulesDialog supplies the
 * heading, the state label and the button row, and this class overrides its TakeRules,
 * EnableRuleControls and btnSaveClick hooks. TakeRules keeps the first rule of each type in m_nav,
 * m_stop and m_sector. btnSaveClick reads the three panels back, applies them onto those kept
 * rules and hands all three to SaveRules in one call.
 */
#include "views/config_alert.h"

#include "data/d_data.h"
#include "views/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace tarv;

namespace {

// Passed to SaveRules as the name of each rule type; any type other than navigation and long stop
// is named as sector entry.
QString RuleName(int type) {
    switch (type) {
    case rules::kNavigation:
        return QStringLiteral("Navigation");
    case rules::kLongStop:
        return QStringLiteral("Immobilisation");
    default:
        return QStringLiteral("Entrée dans un secteur");
    }
}

} // namespace

TFrmConfigAlert::TFrmConfigAlert(QWidget* parent, TdmData* dm)
    : TRulesDialog(parent, dm, "FrmConfigAlert", QStringLiteral("Configuration des alertes")) {
    QLabel* heading = Heading(QStringLiteral("Configurez les alertes."));

    // Navigation
    auto* nav = new QGroupBox(this);
    nav->setObjectName(QStringLiteral("gbNav"));
    cbNav = Check(nav, "cbNav",
                  QStringLiteral("Déclencher une alerte si la navigation est lancée à plus de "));
    cbNavKM = new QComboBox(nav);
    cbNavKM->setObjectName(QStringLiteral("cbNavKM"));
    // Until a snapshot arrives, the distance list and its selection come from the panel derived
    // for no stored rule.
    ShowNavigation(rules::NavigationPanelOf(std::nullopt));
    auto* navRow = new QHBoxLayout(nav);
    navRow->addWidget(cbNav);
    navRow->addWidget(cbNavKM);
    navRow->addWidget(new QLabel(QStringLiteral("km de la destination"), nav));
    navRow->addStretch();

    // Long stop
    auto* stop = new QGroupBox(this);
    stop->setObjectName(QStringLiteral("gbImmo"));
    cbImmo =
        Check(stop, "cbImmo", QStringLiteral("Déclencher une alerte si un arrêt dure plus de "));
    edImmoLimit = new QLineEdit(QStringLiteral("0"), stop);
    edImmoLimit->setObjectName(QStringLiteral("edImmoLimit"));
    // The pattern accepts zero to four digits, so the limit ranges from 0 to 9999 minutes; an
    // emptied field is saved as 0, because toInt of empty text gives 0.
    edImmoLimit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,4}")), edImmoLimit));
    edImmoLimit->setMaximumWidth(60);
    edImmoLimit->setAlignment(Qt::AlignRight);
    // 06:00 and 19:00 are only the times shown until TakeRules fills the panel from the stored
    // rule.
    dtpImmoSooner = new QTimeEdit(QTime(6, 0), stop);
    dtpImmoSooner->setObjectName(QStringLiteral("dtpImmoSooner"));
    dtpImmoLater = new QTimeEdit(QTime(19, 0), stop);
    dtpImmoLater->setObjectName(QStringLiteral("dtpImmoLater"));
    for (QTimeEdit* t : {dtpImmoSooner, dtpImmoLater})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* stopRow = new QHBoxLayout;
    stopRow->addWidget(cbImmo);
    stopRow->addWidget(edImmoLimit);
    stopRow->addWidget(new QLabel(QStringLiteral("min entre"), stop));
    stopRow->addWidget(dtpImmoSooner);
    stopRow->addWidget(new QLabel(QStringLiteral("et"), stop));
    stopRow->addWidget(dtpImmoLater);
    stopRow->addStretch();
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(QStringLiteral("le"), stop));
    // cbDays[0] is the "LU" box through cbDays[6] for "DI"; TakeRules and btnSaveClick read and
    // write stop.days in the same order.
    const char* names[7] = {"LU", "MA", "ME", "JE", "VE", "SA", "DI"};
    for (int i = 0; i < 7; ++i) {
        cbDays[i] = Check(stop, names[i], QString::fromLatin1(names[i]));
        daysRow->addWidget(cbDays[i]);
    }
    daysRow->addStretch();
    auto* stopLayout = new QVBoxLayout(stop);
    stopLayout->addLayout(stopRow);
    stopLayout->addLayout(daysRow);

    // Sector entry
    auto* sector = new QGroupBox(this);
    sector->setObjectName(QStringLiteral("gbSectorEntry"));
    cbSectorEntry =
        Check(sector, "cbSectorEntry",
              QStringLiteral("Déclencher une alerte si un véhicule émet un message du type"));
    cbxSectorEntryAlarmLevel = new QComboBox(sector);
    cbxSectorEntryAlarmLevel->setObjectName(QStringLiteral("cbxSectorEntryAlarmLevel"));
    cbxSectorEntryAlarmLevel->addItems(
        {QStringLiteral("Alarme 1"), QStringLiteral("Alarme 2"), QStringLiteral("Alarme 3")});
    cbSectorEntrySendMsg =
        Check(sector, "cbSectorEntrySendMsg",
              QStringLiteral("Envoyer un message au chauffeur (max. 250 caractères)"));
    memSectorEntryMsg = new QPlainTextEdit(sector);
    memSectorEntryMsg->setObjectName(QStringLiteral("memSectorEntryMsg"));
    memSectorEntryMsg->setTabChangesFocus(true);
    memSectorEntryMsg->setMaximumHeight(90);
    labSectorEntryCount = new QLabel(sector);
    labSectorEntryCount->setObjectName(QStringLiteral("labSectorEntryCount"));
    // The counter follows every edit, including the setPlainText done by TakeRules.
    connect(memSectorEntryMsg, &QPlainTextEdit::textChanged, this, [this] { UpdateCounter(); });
    auto* sectorRow = new QHBoxLayout;
    sectorRow->addWidget(cbSectorEntry);
    sectorRow->addWidget(cbxSectorEntryAlarmLevel);
    sectorRow->addWidget(
        new QLabel(QStringLiteral("lorsqu'il entre dans un secteur référencé "), sector));
    sectorRow->addStretch();
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(cbSectorEntrySendMsg);
    counterRow->addStretch();
    counterRow->addWidget(labSectorEntryCount);
    auto* sectorLayout = new QVBoxLayout(sector);
    sectorLayout->addLayout(sectorRow);
    sectorLayout->addLayout(counterRow);
    sectorLayout->addWidget(memSectorEntryMsg);

    QHBoxLayout* buttons = ButtonRow();

    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addWidget(labRulesState);
    main->addWidget(nav);
    main->addWidget(stop);
    main->addWidget(sector);
    main->addLayout(buttons);
    // Shows the count for the still empty message, since textChanged has not fired yet.
    UpdateCounter();

    // Called only after every control exists, because TakeRules and EnableRuleControls write to
    // these controls.
    FollowRules();
}

// Gives the FiID of the rule kept from the last snapshot for that type, or rules::kNoRuleId when
// there was none; any type other than navigation and long stop reads the sector rule.
int TFrmConfigAlert::RuleId(int type) const {
    const auto& r = type == rules::kNavigation ? m_nav
                    : type == rules::kLongStop ? m_stop
                                               : m_sector;
    return r ? r->FiID : rules::kNoRuleId;
}

void TFrmConfigAlert::ShowNavigation(const rules::TNavigationPanel& p) {
    // The distances are kept so that a save sends back the same list together with the index
    // chosen in cbNavKM.
    m_distances = p.distances;
    cbNavKM->clear();
    for (int km : p.distances)
        cbNavKM->addItem(QString::number(km));
    cbNavKM->setCurrentIndex(p.selected);
    cbNav->setChecked(p.active);
}

void TFrmConfigAlert::UpdateCounter() {
    // Measured with StoredMessageLength rather than the raw text length, which is the same measure
    // btnSaveClick checks.
    const int n = rules::StoredMessageLength(memSectorEntryMsg->toPlainText());
    labSectorEntryCount->setText(QStringLiteral("%1 / %2").arg(n).arg(rules::kMaxSectorMessage));
    // The label turns red only above the maximum: at exactly the maximum it keeps the default
    // colour.
    labSectorEntryCount->setStyleSheet(
        n > rules::kMaxSectorMessage ? QStringLiteral("color: #c00000;") : QString());
}

void TFrmConfigAlert::EnableRuleControls(bool ready) {
    // findChildren searches all descendants, so every group box under the dialog follows ready
    // (here the three rule panels), while the heading and the buttons are left as they are.
    for (QWidget* w : findChildren<QGroupBox*>())
        w->setEnabled(ready);
}

void TFrmConfigAlert::TakeRules(const data::TRulesSnapshot& s, bool fillPanels) {
    // The kept rules are refreshed even when fillPanels is false, so a later save targets the
    // rules as they are now stored.
    m_nav = rules::FirstRule(s.rules, rules::kNavigation);
    m_stop = rules::FirstRule(s.rules, rules::kLongStop);
    m_sector = rules::FirstRule(s.rules, rules::kSectorEntry);
    if (fillPanels) {
        ShowNavigation(rules::NavigationPanelOf(m_nav));
        const rules::TStopPanel stop = rules::StopPanelOf(m_stop);
        cbImmo->setChecked(stop.active);
        edImmoLimit->setText(QString::number(stop.minutes));
        dtpImmoSooner->setTime(stop.from);
        dtpImmoLater->setTime(stop.to);
        for (int i = 0; i < 7; ++i)
            cbDays[i]->setChecked(stop.days[i]);
        // The panel functions take the optional rule, so a type with no stored rule still fills
        // its controls.
        const rules::TSectorPanel sector = rules::SectorPanelOf(m_sector);
        cbSectorEntry->setChecked(sector.active);
        cbxSectorEntryAlarmLevel->setCurrentIndex(sector.level);
        cbSectorEntrySendMsg->setChecked(sector.sendMessage);
        memSectorEntryMsg->setPlainText(sector.message);
    }
}

void TFrmConfigAlert::btnSaveClick() {
    if (!CanSave())
        return;
    const QString message = memSectorEntryMsg->toPlainText();
    // Checked before any rule is built: an overlong message stops the whole save, including
    // navigation and long stop.
    if (rules::StoredMessageLength(message) > rules::kMaxSectorMessage) {
        memSectorEntryMsg->setFocus();
        ErrorBox(QStringLiteral("Le message au chauffeur dépasse 250 caractères : raccourcissez-le "
                                "avant d'enregistrer."));
        return;
    }
    // Without an account, the rules are built for account 0.
    const int accountId = dm->Account ? dm->Account->FiID : 0;
    rules::TNavigationPanel nav{cbNav->isChecked(), m_distances, cbNavKM->currentIndex()};
    rules::TStopPanel stop;
    stop.active = cbImmo->isChecked();
    stop.minutes = edImmoLimit->text().toInt();
    stop.from = dtpImmoSooner->time();
    stop.to = dtpImmoLater->time();
    for (int i = 0; i < 7; ++i)
        stop.days[i] = cbDays[i]->isChecked();
    const rules::TSectorPanel sector{cbSectorEntry->isChecked(),
                                     cbxSectorEntryAlarmLevel->currentIndex(),
                                     cbSectorEntrySendMsg->isChecked(), message};
    // Each rule starts from the kept rule of its type (which may be empty), its type and the
    // account, and then takes the values of its panel.
    TTWWorkingTimesAlertConfig n = rules::RuleToStore(m_nav, rules::kNavigation, accountId);
    rules::ApplyNavigationPanel(n, nav);
    TTWWorkingTimesAlertConfig s = rules::RuleToStore(m_stop, rules::kLongStop, accountId);
    rules::ApplyStopPanel(s, stop);
    TTWWorkingTimesAlertConfig e = rules::RuleToStore(m_sector, rules::kSectorEntry, accountId);
    rules::ApplySectorPanel(e, sector);
    SaveRules({n, s, e}, RuleName);
}
