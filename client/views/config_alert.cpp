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

QCheckBox* Check(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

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

TFrmConfigAlert::TFrmConfigAlert(QWidget* parent, TdmData* dm_)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dm(dm_) {
    setObjectName(QStringLiteral("FrmConfigAlert"));
    setWindowTitle(QStringLiteral("Configuration des alertes"));
    auto* heading = new QLabel(QStringLiteral("Configurez les alertes."), this);
    heading->setObjectName(QStringLiteral("labHeading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading->setFont(f);
    labRulesState = new QLabel(this);
    labRulesState->setObjectName(QStringLiteral("labRulesState"));
    labRulesState->setWordWrap(true);

    // Navigation
    auto* nav = new QGroupBox(this);
    nav->setObjectName(QStringLiteral("gbNav"));
    cbNav = Check(nav, "cbNav",
                  QStringLiteral("Déclencher une alerte si la navigation est lancée à plus de "));
    cbNavKM = new QComboBox(nav);
    cbNavKM->setObjectName(QStringLiteral("cbNavKM"));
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
    edImmoLimit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,4}")), edImmoLimit));
    edImmoLimit->setMaximumWidth(60);
    edImmoLimit->setAlignment(Qt::AlignRight);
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

    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addWidget(labRulesState);
    main->addWidget(nav);
    main->addWidget(stop);
    main->addWidget(sector);
    main->addLayout(buttons);
    UpdateCounter();

    SetRulesReady(false, QStringLiteral("Chargement…"));
    if (dm && dm->Rules) {
        connect(dm->Rules, &data::TRulesStore::loaded, this,
                [this](std::shared_ptr<const data::TRulesSnapshot> s) {
                    TakeRules(*s, !m_keepInput);
                    m_keepInput = false;
                });
        connect(dm->Rules, &data::TStore::failed, this, [this](const QString& why) {
            if (!m_rulesReady)
                SetRulesReady(
                    false, QStringLiteral("Les règles du compte n'ont pas pu être lues : ") + why);
        });
        if (!dm->Rules->Refresh() && !dm->Rules->IsLoading()) {
            if (const auto s = dm->Rules->Snapshot())
                TakeRules(*s, true);
            else
                SetRulesReady(false, QStringLiteral("Aucune session ouverte : les règles du compte "
                                                    "ne peuvent pas être lues."));
        }
    }
}

int TFrmConfigAlert::RuleId(int type) const {
    const auto& r = type == rules::kNavigation ? m_nav
                    : type == rules::kLongStop ? m_stop
                                               : m_sector;
    return r ? r->FiID : rules::kNoRuleId;
}

void TFrmConfigAlert::ShowNavigation(const rules::TNavigationPanel& p) {
    m_distances = p.distances;
    cbNavKM->clear();
    for (int km : p.distances)
        cbNavKM->addItem(QString::number(km));
    cbNavKM->setCurrentIndex(p.selected);
    cbNav->setChecked(p.active);
}

void TFrmConfigAlert::UpdateCounter() {
    const int n = rules::StoredMessageLength(memSectorEntryMsg->toPlainText());
    labSectorEntryCount->setText(QStringLiteral("%1 / %2").arg(n).arg(rules::kMaxSectorMessage));
    labSectorEntryCount->setStyleSheet(
        n > rules::kMaxSectorMessage ? QStringLiteral("color: #c00000;") : QString());
}

void TFrmConfigAlert::SetRulesReady(bool ready, const QString& state) {
    m_rulesReady = ready;
    labRulesState->setText(state);
    labRulesState->setVisible(!state.isEmpty());
    for (QWidget* w : findChildren<QGroupBox*>())
        w->setEnabled(ready);
    btnSave->setEnabled(ready && !m_saving);
}

void TFrmConfigAlert::TakeRules(const data::TRulesSnapshot& s, bool fillPanels) {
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
        const rules::TSectorPanel sector = rules::SectorPanelOf(m_sector);
        cbSectorEntry->setChecked(sector.active);
        cbxSectorEntryAlarmLevel->setCurrentIndex(sector.level);
        cbSectorEntrySendMsg->setChecked(sector.sendMessage);
        memSectorEntryMsg->setPlainText(sector.message);
    }
    SetRulesReady(true, QString());
}

void TFrmConfigAlert::btnSaveClick() {
    if (!dm || !m_rulesReady || m_saving)
        return;
    const QString message = memSectorEntryMsg->toPlainText();
    if (rules::StoredMessageLength(message) > rules::kMaxSectorMessage) {
        memSectorEntryMsg->setFocus();
        ErrorBox(QStringLiteral("Le message au chauffeur dépasse 250 caractères : raccourcissez-le "
                                "avant d'enregistrer."));
        return;
    }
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
    TTWWorkingTimesAlertConfig n = rules::RuleToStore(m_nav, rules::kNavigation, accountId);
    rules::ApplyNavigationPanel(n, nav);
    TTWWorkingTimesAlertConfig s = rules::RuleToStore(m_stop, rules::kLongStop, accountId);
    rules::ApplyStopPanel(s, stop);
    TTWWorkingTimesAlertConfig e = rules::RuleToStore(m_sector, rules::kSectorEntry, accountId);
    rules::ApplySectorPanel(e, sector);
    m_saving = true;
    btnSave->setEnabled(false);
    setCursor(Qt::BusyCursor);
    dm->Rules->Save({n, s, e}, this, [this](const data::TRulesSaveOutcome& outcome) {
        m_saving = false;
        unsetCursor();
        btnSave->setEnabled(m_rulesReady);
        if (outcome.ok())
            return; // the store loads again: the dialog shows what is stored
        m_keepInput = !outcome.savedTypes.isEmpty();
        QStringList lines;
        for (const auto& [type, why] : outcome.failed)
            lines.append(RuleName(type) + QStringLiteral(" : ") + why);
        QStringList saved;
        for (int type : outcome.savedTypes)
            saved.append(RuleName(type));
        if (!saved.isEmpty())
            lines.prepend(QStringLiteral("Enregistrées : ") + saved.join(QStringLiteral(", ")));
        ErrorBox(QStringLiteral("Certaines règles n'ont pas été enregistrées."), lines.join(u'\n'));
    });
}
