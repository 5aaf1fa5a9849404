/*
 * Builds the working-time settings dialog, which has three tabs. The first holds display options
 * for the drivers list, the second the daily and monthly report rules, and the third a read-only
 * view of the depot address and the travel allowances. The constructor fills the display and
 * travel tabs from the data module at once. TakeRules keeps the first daily and monthly rules of
 * each snapshot and, when asked, shows them in the Rapports tab. EnableRuleControls turns the four
 * report controls on or off together. btnSaveClick checks every field first, then writes the
 * display options to the ini file and the data module, then passes both report rules to SaveRules
 * in one list.
 */
#include "views/config_wt.h"

#include "core/client_settings.h"
#include "core/lang.h"
#include "core/travel_allowances.h"
#include "data/d_data.h"
#include "views/address_dialog.h"
#include "views/msgbox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tarv;

namespace {

// Any type other than the daily report is named as the monthly one. This function is passed to
// SaveRules to name the rules being stored.
QString RuleName(int type) {
    return type == rules::kDailyReport ? QStringLiteral("Rapport quotidien")
                                       : QStringLiteral("Rapport mensuel");
}

} // namespace

TFrmConfigWT::TFrmConfigWT(QWidget* parent, TdmData* dm)
    : TRulesDialog(parent, dm, "FrmConfigWT",
                   QStringLiteral("Configuration des temps de travail")) {
    QLabel* heading = Heading(QStringLiteral("Configurez la gestion des temps de travail."));

    pcConfig = new QTabWidget(this);
    pcConfig->setObjectName(QStringLiteral("pcConfig"));

    // Affichage
    auto* display = new QWidget(pcConfig);
    display->setObjectName(QStringLiteral("tsDisplay"));
    cbSynop = Check(display, "cbSynop", QStringLiteral("Afficher le synoptique de travail"));
    cbDisplayfullVehiName =
        Check(display, "cbDisplayfullVehiName",
              QStringLiteral("Afficher le nom complet du véhicule (n° parc + immatriculation)"));
    cbAlertWorkingTime =
        Check(display, "cbAlertWorkingTime",
              QStringLiteral("Mettre en évidence les phases de travail en cours >"));
    // Starts at 30 and keeps that value when there is no data module. The validator admits zero to
    // four digits, so the field may be empty and never exceeds 9999.
    eDurationWT = new QLineEdit(QStringLiteral("30"), display);
    eDurationWT->setObjectName(QStringLiteral("eDurationWT"));
    eDurationWT->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,4}")), eDurationWT));
    eDurationWT->setMaximumWidth(60);
    eDurationWT->setAlignment(Qt::AlignRight);
    // The minutes field is editable only while the highlight option is checked. toggled fires only
    // on a change, so ShowDisplayOptions sets the starting enabled state itself.
    connect(cbAlertWorkingTime, &QCheckBox::toggled, eDurationWT, &QWidget::setEnabled);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(cbAlertWorkingTime);
    durationRow->addWidget(eDurationWT);
    durationRow->addWidget(new QLabel(QStringLiteral("min"), display));
    durationRow->addStretch();
    auto* displayLayout = new QVBoxLayout(display);
    displayLayout->addWidget(cbSynop);
    displayLayout->addWidget(cbDisplayfullVehiName);
    displayLayout->addLayout(durationRow);
    displayLayout->addStretch();
    pcConfig->addTab(display, QStringLiteral("Affichage"));

    // Rapports
    auto* reports = new QWidget(pcConfig);
    reports->setObjectName(QStringLiteral("tsReports"));
    cbDayReport = Check(
        reports, "cbDayReport",
        QStringLiteral("Programmer l'envoi d'un rapport quotidien avec les temps de travail de la "
                       "veille"));
    edEmailDay = new QLineEdit(reports);
    edEmailDay->setObjectName(QStringLiteral("edEmailDay"));
    cbMonthReport = Check(
        reports, "cbMonthReport",
        QStringLiteral("Programmer l'envoi d'un rapport mensuel avec les temps de travail du mois "
                       "passé"));
    edEmailMonth = new QLineEdit(reports);
    edEmailMonth->setObjectName(QStringLiteral("edEmailMonth"));
    const QString note =
        QStringLiteral("Vous pouvez indiquer plusieurs adresses email séparées par ;");
    auto* reportsLayout = new QVBoxLayout(reports);
    reportsLayout->addWidget(labRulesState);
    // Both report rows share one layout: the checkbox, an email line limited to
    // rules::kMaxReportAddresses characters, then a greyed hint about separating addresses with
    // semicolons.
    for (auto [box, edit] :
         {std::pair{cbDayReport, edEmailDay}, std::pair{cbMonthReport, edEmailMonth}}) {
        edit->setMaxLength(rules::kMaxReportAddresses);
        auto* row = new QFormLayout;
        row->addRow(QStringLiteral("Email :"), edit);
        auto* hint = new QLabel(note, reports);
        hint->setEnabled(false);
        reportsLayout->addWidget(box);
        reportsLayout->addLayout(row);
        reportsLayout->addWidget(hint);
        reportsLayout->addSpacing(8);
    }
    reportsLayout->addStretch();
    pcConfig->addTab(reports, QStringLiteral("Rapports"));

    // Frais de route
    auto* travel = new QWidget(pcConfig);
    travel->setObjectName(QStringLiteral("tsTravel"));
    edAddrDepot = new QLineEdit(travel);
    edAddrDepot->setObjectName(QStringLiteral("edAddrDepot"));
    // The depot text cannot be typed here. It changes only through btnGeocodeDepot, whose callback
    // refreshes it.
    edAddrDepot->setReadOnly(true);
    btnGeocodeDepot = new QPushButton(QStringLiteral("..."), travel);
    btnGeocodeDepot->setObjectName(QStringLiteral("btnGeocodeDepot"));
    btnGeocodeDepot->setMaximumWidth(32);
    btnGeocodeDepot->setToolTip(QStringLiteral("Modifier l'adresse du dépôt"));
    connect(btnGeocodeDepot, &QPushButton::clicked, this, [this] { btnGeocodeDepotClick(); });
    auto* depotRow = new QHBoxLayout;
    depotRow->addWidget(new QLabel(QStringLiteral("Dépôt"), travel));
    depotRow->addWidget(edAddrDepot, 1);
    depotRow->addWidget(btnGeocodeDepot);
    auto* allowances = new QGroupBox(QStringLiteral("Liste des indemnités"), travel);
    allowances->setObjectName(QStringLiteral("gbAllowances"));
    lvAllowances = new QTreeWidget(allowances);
    lvAllowances->setObjectName(QStringLiteral("lvAllowances"));
    lvAllowances->setHeaderLabels({QStringLiteral("Indemnité"), QStringLiteral("Montant")});
    // The allowance list is a display only, so it has no tree decoration, no selection and no
    // focus.
    lvAllowances->setRootIsDecorated(false);
    lvAllowances->setSelectionMode(QAbstractItemView::NoSelection);
    lvAllowances->setFocusPolicy(Qt::NoFocus);
    lvAllowances->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvAllowances->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    edAbroadIncrease = new QLineEdit(allowances);
    edAbroadIncrease->setObjectName(QStringLiteral("edAbroadIncrease"));
    edAbroadIncrease->setReadOnly(true);
    edAbroadIncrease->setMaximumWidth(60);
    edAbroadIncrease->setAlignment(Qt::AlignRight);
    auto* abroadRow = new QHBoxLayout;
    abroadRow->addWidget(
        new QLabel(QStringLiteral("Majoration déplacements à l'étranger"), allowances));
    abroadRow->addWidget(edAbroadIncrease);
    abroadRow->addWidget(new QLabel(QStringLiteral("%"), allowances));
    abroadRow->addStretch();
    auto* allowancesLayout = new QVBoxLayout(allowances);
    allowancesLayout->addWidget(lvAllowances);
    allowancesLayout->addLayout(abroadRow);
    auto* travelLayout = new QVBoxLayout(travel);
    travelLayout->addLayout(depotRow);
    travelLayout->addWidget(allowances, 1);
    pcConfig->addTab(travel, QStringLiteral("Frais de route"));

    QHBoxLayout* buttons = ButtonRow();

    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addWidget(pcConfig, 1);
    main->addLayout(buttons);
    resize(620, 460);

    // These tabs do not depend on the rules, so they are filled straight from the data module.
    ShowDisplayOptions();
    ShowDepot();
    ShowAllowances();
    pcConfig->setCurrentIndex(0);

    FollowRules();
}

int TFrmConfigWT::DayReportId() const {
    // Gives the FiID of the rule kept from the latest snapshot, or rules::kNoRuleId when that
    // snapshot had no rule of the type.
    return m_day ? m_day->FiID : rules::kNoRuleId;
}
int TFrmConfigWT::MonthReportId() const {
    return m_month ? m_month->FiID : rules::kNoRuleId;
}

void TFrmConfigWT::ShowDisplayOptions() {
    // Without a data module, every widget keeps its construction default.
    if (!dm)
        return;
    cbSynop->setChecked(dm->bDisplaySynoptic);
    cbDisplayfullVehiName->setChecked(dm->bDisplayfullVehiName);
    cbAlertWorkingTime->setChecked(dm->FbCheckWorkingTimeDuration);
    eDurationWT->setText(QString::number(dm->FiMaxWorkingTimeDuration));
    eDurationWT->setEnabled(cbAlertWorkingTime->isChecked());
}

void TFrmConfigWT::ShowDepot() {
    if (dm)
        edAddrDepot->setText(rules::DepotText(dm->FDepotAddress));
}

void TFrmConfigWT::ShowAllowances() {
    // The allowances are parsed from the account's FsInfo9 text. With no data module or no
    // account, an empty text is parsed instead.
    const travel::TTravelParams p =
        travel::ReadTravelParams(dm && dm->Account ? dm->Account->FsInfo9 : QString());
    lvAllowances->clear();
    // The loop stops before the last entry of p.allowances, so 4 entries give 3 rows. An empty
    // list gives none, because the signed test 1 < 0 fails.
    for (qsizetype i = 0; i + 1 < p.allowances.size(); ++i) {
        const travel::TAllowance& a = p.allowances[i];
        auto* item = new QTreeWidgetItem(lvAllowances, {a.label, travel::RateText(a.rate)});
        // Read-only: the box says whether the allowance is in force.
        item->setFlags(Qt::ItemIsEnabled);
        // An allowance shows as in force only when its active value is positive.
        item->setCheckState(0, a.active > 0 ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // An abroad increase that is not active shows as 0. The " %" suffix is removed because the
    // label after the field already shows %.
    const double increase = p.abroad().active > 0 ? p.abroad().rate : 0.0;
    edAbroadIncrease->setText(travel::IncreaseText(increase).remove(QStringLiteral(" %")));
}

void TFrmConfigWT::EnableRuleControls(bool ready) {
    // Only the report controls follow readiness. The display and travel tabs stay usable whatever
    // the rules' state.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbDayReport, edEmailDay, cbMonthReport, edEmailMonth})
        w->setEnabled(ready);
}

void TFrmConfigWT::TakeRules(const data::TRulesSnapshot& s, bool fillPanels) {
    // The kept rules are replaced on every snapshot, so a save builds on the latest ones. The
    // panels are rewritten only when fillPanels is set, which leaves typed input alone otherwise.
    m_day = rules::FirstRule(s.rules, rules::kDailyReport);
    m_month = rules::FirstRule(s.rules, rules::kMonthlyReport);
    if (fillPanels) {
        const rules::TReportPanel day = rules::ReportPanelOf(m_day);
        const rules::TReportPanel month = rules::ReportPanelOf(m_month);
        cbDayReport->setChecked(day.active);
        edEmailDay->setText(day.addresses);
        cbMonthReport->setChecked(month.active);
        edEmailMonth->setText(month.addresses);
        // The display options and the depot are not rules: what the user
        // changed there while the rules loaded stays.
    }
}

void TFrmConfigWT::btnSaveClick() {
    if (!CanSave())
        return;
    // Everything typed is checked before anything is stored.
    if (const auto e =
            rules::DurationMinutesError(cbAlertWorkingTime->isChecked(), eDurationWT->text())) {
        // On an error, the tab holding the bad field is brought forward and the field gets focus
        // before the message, and nothing at all is saved.
        pcConfig->setCurrentIndex(0);
        eDurationWT->setFocus();
        ErrorBox(*e);
        return;
    }
    const rules::TReportPanel day{cbDayReport->isChecked(), edEmailDay->text()};
    const rules::TReportPanel month{cbMonthReport->isChecked(), edEmailMonth->text()};
    // The daily panel is checked first, so when both address lists are wrong only the daily one is
    // reported.
    for (const auto& [panel, field, edit] :
         {std::tuple{day, QStringLiteral("Rapport quotidien"), edEmailDay},
          std::tuple{month, QStringLiteral("Rapport mensuel"), edEmailMonth}})
        if (const auto e = rules::ReportAddressesError(panel)) {
            pcConfig->setCurrentIndex(1);
            edit->setFocus();
            ErrorBox(field + QStringLiteral(" : ") + *e);
            return;
        }

    // The display options: local, written at once (an empty minutes field
    // leaves the stored minutes as they are).
    TClientOptions o;
    o.bDisplaySynoptic = cbSynop->isChecked();
    o.bDisplayfullVehiName = cbDisplayfullVehiName->isChecked();
    o.FbCheckWorkingTimeDuration = cbAlertWorkingTime->isChecked();
    // The text is trimmed so a field of blanks counts as empty. SaveDisplayOptions is told whether
    // minutes are to be written.
    const QString minutes = eDurationWT->text().trimmed();
    if (!minutes.isEmpty())
        o.FiMaxWorkingTimeDuration = minutes.toInt();
    const bool written = SaveDisplayOptions(dm->IniFilePath(), o, !minutes.isEmpty());
    // The data module takes the new options even when the ini write fails, so the running session
    // uses them, and the failure is only reported.
    dm->bDisplaySynoptic = o.bDisplaySynoptic;
    dm->bDisplayfullVehiName = o.bDisplayfullVehiName;
    dm->FbCheckWorkingTimeDuration = o.FbCheckWorkingTimeDuration;
    if (!minutes.isEmpty())
        dm->FiMaxWorkingTimeDuration = o.FiMaxWorkingTimeDuration;
    if (!written)
        ErrorBox(QStringLiteral("Les options d'affichage n'ont pas pu être enregistrées dans le "
                                "fichier de configuration."),
                 dm->IniFilePath());

    // Without an account, the rules are built with account id 0.
    const int accountId = dm->Account ? dm->Account->FiID : 0;
    QList<TTWWorkingTimesAlertConfig> toStore;
    // Both rules are always put in the list, daily first, whatever their checkboxes say.
    TTWWorkingTimesAlertConfig d = rules::RuleToStore(m_day, rules::kDailyReport, accountId);
    rules::ApplyReportPanel(d, day);
    TTWWorkingTimesAlertConfig m = rules::RuleToStore(m_month, rules::kMonthlyReport, accountId);
    rules::ApplyReportPanel(m, month);
    toStore << d << m;
    SaveRules(toStore, RuleName);
}

void TFrmConfigWT::btnGeocodeDepotClick() {
    // The depot field is refreshed only on success. A failure with an empty error text shows no
    // message.
    EditDepotAddress(this, dm, [this](bool saved, const QString& error) {
        if (saved)
            ShowDepot();
        else if (!error.isEmpty())
            ErrorBox(error, dm ? dm->IniFilePath() : QString());
    });
}
