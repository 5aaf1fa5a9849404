/*
 * Edits the account's infraction rules, with one group box per type in infr::PanelTypes(),
 * together with the regulation thresholds held in the account's FsInfo8 text. The constructor
 * builds the panels with AddPanel inside a scroll area and aligns their first two columns.
 * LoadAccount then shows the thresholds before it calls FollowRules. A save runs as a chain: the
 * rules through the rules store, then the thresholds through StoreThresholds, then FinishSave
 * reports both. While it runs, m_saving blocks a second save. m_keepInput stops the reload after a
 * partly failed save from overwriting what was typed.
 */
#include "views/config_infraction.h"

#include "core/alert_rules.h"
#include "data/d_data.h"
#include "views/msgbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

using namespace tarv;

namespace {

// Names the account's thresholds in the save report, next to the panel titles of the rules.
const QString kThresholdsName = QStringLiteral("Seuils de la réglementation");

// The suffix of a panel's control names ("cbDetectCC", "gbCC").
QString Suffix(int type) {
    // Any type not listed here gets "RH".
    switch (type) {
    case infr::kContinuousDriving:
        return QStringLiteral("CC");
    case infr::kContinuousWork:
        return QStringLiteral("TC");
    case infr::kDailyDriving:
        return QStringLiteral("CJ");
    case infr::kDailyAmplitude:
        return QStringLiteral("AR");
    case infr::kDailyService:
        return QStringLiteral("SJ");
    case infr::kWeeklyDriving:
        return QStringLiteral("CH");
    case infr::kFortnightDriving:
        return QStringLiteral("CQ");
    default:
        return QStringLiteral("RH");
    }
}

// One row of a panel after its check box: what leads it (right-aligned),
// the picker, and what follows it.
struct TRowText {
    // Placed in column 0, before the picker; it is empty when nothing precedes the picker.
    QString lead;
    // Placed in column 2, after the picker.
    QString note;
};

// The warning rows: the first follows "Prévenir le chauffeur au bout de".
std::pair<TRowText, TRowText> WarningTexts(int type) {
    // Only daily amplitude labels both warning rows by the kind of rest they apply to. Every other
    // type leaves the first row bare and leads the second row with "puis au bout de".
    if (type == infr::kDailyAmplitude)
        return {{QString(), QStringLiteral("pour un repos normal")},
                {QString(), QStringLiteral("pour un repos réduit")}};
    return {{}, {QStringLiteral("puis au bout de"), QString()}};
}

// The thresholds of a panel: their keys and rows.
QList<std::pair<const char*, TRowText>> ThresholdRows(int type) {
    // AddPanel looks up each key in infr::ThresholdFields(); types that fall to the default get no
    // threshold rows.
    const QString seuil = QStringLiteral("Seuil :");
    switch (type) {
    case infr::kContinuousDriving:
        return {{"CC", {seuil, QString()}}};
    case infr::kContinuousWork:
        return {{"TC", {seuil, QString()}}};
    case infr::kDailyDriving:
        return {{"CJ1", {seuil, QString()}},
                {"CJ2",
                 {QStringLiteral("ou"), QStringLiteral("si la durée de conduite journalière a été "
                                                       "étendue à 10h 2x dans la semaine")}}};
    case infr::kDailyAmplitude:
        return {{"ARJ", {seuil, QStringLiteral("pour un repos normal")}},
                {"ARR", {QString(), QStringLiteral("pour un repos réduit")}}};
    case infr::kDailyService:
        return {{"TJ", {seuil, QString()}},
                {"TJN",
                 {QStringLiteral("ou"), QStringLiteral("si le chauffeur a effectué des heures de "
                                                       "nuit (entre 22h et 5h)")}}};
    default:
        return {};
    }
}

QTimeEdit* TimePicker(QWidget* parent, const QString& name, int minutes) {
    // PickerTime turns the minutes into the time shown; the HH:mm format shows hours and minutes
    // only.
    auto* t = new QTimeEdit(infr::PickerTime(minutes), parent);
    t->setObjectName(name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return t;
}

QLabel* RowLabel(QWidget* parent, const QString& text, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(align | Qt::AlignVCenter);
    // A long condition goes on two lines rather than widening the panels.
    l->setWordWrap(align & Qt::AlignLeft);
    return l;
}

// The account's parameters as written, or why they were not.
struct TAccountWrite {
    // found stays false when the server returned no account, status stays -1 unless SetAccount was
    // called, and written holds the FsInfo8 text that was sent.
    bool found = false;
    int status = -1;
    QString written;
};

} // namespace

// What a save stored and what it did not, gathered across the rules and the
// account.
struct TFrmConfigInfraction::TSaveReport {
    // Names of what was stored: the titles of the panels and kThresholdsName.
    QStringList saved;
    QStringList failed; // "<name> : <why>"
};

TFrmConfigInfraction::TFrmConfigInfraction(QWidget* parent, TdmData* dm)
    : TRulesDialog(parent, dm, "FrmConfigInfraction",
                   QStringLiteral("Configuration des infractions")) {
    QLabel* heading =
        Heading(QStringLiteral("Configurez les avertissements et les alertes que vous souhaitez."));

    sbPanels = new QScrollArea(this);
    sbPanels->setObjectName(QStringLiteral("sbPanels"));
    // Lets the content widget follow the width of the viewport.
    sbPanels->setWidgetResizable(true);
    sbPanels->setFrameShape(QFrame::NoFrame);
    // The panels take the dialog's width; only the height scrolls.
    sbPanels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(sbPanels);
    content->setObjectName(QStringLiteral("wPanels"));
    auto* panels = new QVBoxLayout(content);
    // AddPanel stores each panel in m_panels, keyed by type, and also fills dtpSeuils.
    for (int type : infr::PanelTypes())
        panels->addWidget(AddPanel(content, type).box);
    panels->addStretch();
    sbPanels->setWidget(content);
    // The public picker pointers are taken from m_panels by type, only after every panel exists.
    dtpCC = m_panels[infr::kContinuousDriving].dtpWarn;
    dtpTC = m_panels[infr::kContinuousWork].dtpWarn;
    dtpCJ = m_panels[infr::kDailyDriving].dtpWarn;
    dtpCJ2 = m_panels[infr::kDailyDriving].dtpWarn2;
    dtpRN = m_panels[infr::kDailyAmplitude].dtpWarn;
    dtpRR = m_panels[infr::kDailyAmplitude].dtpWarn2;
    dtpSJ = m_panels[infr::kDailyService].dtpWarn;
    dtpSJ2 = m_panels[infr::kDailyService].dtpWarn2;

    // The pickers line up from one panel to the next.
    int leadWidth = 0;
    int pickerWidth = 0;
    for (const TPanelWidgets& w : std::as_const(m_panels)) {
        leadWidth = std::max(leadWidth, w.cbDetect->sizeHint().width());
        if (w.cbWarn)
            leadWidth = std::max(leadWidth, w.cbWarn->sizeHint().width());
        if (w.dtpWarn)
            pickerWidth = std::max(pickerWidth, w.dtpWarn->sizeHint().width());
    }
    // Example: if the widest check box is 230 px and the widest warning picker is 70 px, every
    // panel gets at least 230 px in column 0 and 70 px in column 1, so the pickers start at the
    // same x.
    for (const TPanelWidgets& w : std::as_const(m_panels)) {
        w.grid->setColumnMinimumWidth(0, leadWidth);
        w.grid->setColumnMinimumWidth(1, pickerWidth);
    }

    QHBoxLayout* buttons = ButtonRow();

    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addWidget(labRulesState);
    main->addWidget(sbPanels, 1);
    main->addLayout(buttons);
    // Only the starting size; the panels scroll vertically.
    resize(720, 760);

    // Comes last, once every panel and picker that its answer fills is in place.
    LoadAccount();
}

TFrmConfigInfraction::TPanelWidgets& TFrmConfigInfraction::AddPanel(QWidget* parent, int type) {
    // m_panels[type] inserts the entry, and the returned reference points into the map.
    TPanelWidgets& w = m_panels[type];
    w.type = type;
    const QString suffix = Suffix(type);
    w.box = new QGroupBox(infr::PanelTitle(type), parent);
    w.box->setObjectName(QStringLiteral("gb") + suffix);
    w.grid = new QGridLayout(w.box);
    // Column 2, which holds the notes, takes the spare width, so columns 0 and 1 stay at their
    // aligned minimums.
    w.grid->setColumnStretch(2, 1);
    int row = 0;

    // The defaults set the pickers' starting times here and, through ShowPanel at the end, the
    // starting state of the boxes.
    const infr::TInfractionPanel defaults = infr::DefaultPanel(type);
    if (infr::HasWarning(type)) {
        // The warning pickers keep the names the rules' values are known by.
        static const QMap<int, std::pair<QString, QString>> names{
            {infr::kContinuousDriving, {QStringLiteral("dtpCC"), QString()}},
            {infr::kContinuousWork, {QStringLiteral("dtpTC"), QString()}},
            {infr::kDailyDriving, {QStringLiteral("dtpCJ"), QStringLiteral("dtpCJ2")}},
            {infr::kDailyAmplitude, {QStringLiteral("dtpRN"), QStringLiteral("dtpRR")}},
            {infr::kDailyService, {QStringLiteral("dtpSJ"), QStringLiteral("dtpSJ2")}},
        };
        // first.note follows the first picker; second.lead and second.note surround the second
        // picker.
        const auto [first, second] = WarningTexts(type);
        w.cbWarn = Check(w.box, qPrintable(QStringLiteral("cbWarn") + suffix),
                         QStringLiteral("Prévenir le chauffeur au bout de"));
        w.dtpWarn = TimePicker(w.box, names[type].first, defaults.warnMinutes);
        w.grid->addWidget(w.cbWarn, row, 0);
        w.grid->addWidget(w.dtpWarn, row, 1);
        w.grid->addWidget(RowLabel(w.box, first.note, Qt::AlignLeft), row, 2);
        ++row;
        if (infr::HasSecondWarning(type)) {
            w.dtpWarn2 = TimePicker(w.box, names[type].second, defaults.secondWarnMinutes);
            w.grid->addWidget(RowLabel(w.box, second.lead, Qt::AlignRight), row, 0);
            w.grid->addWidget(w.dtpWarn2, row, 1);
            w.grid->addWidget(RowLabel(w.box, second.note, Qt::AlignLeft), row, 2);
            ++row;
        }
        QTimeEdit* warn = w.dtpWarn;
        QTimeEdit* warn2 = w.dtpWarn2;
        // The lambda holds the pickers themselves rather than w; warn2 is null for types with a
        // single warning row and is then skipped.
        connect(w.cbWarn, &QCheckBox::toggled, this, [warn, warn2](bool on) {
            warn->setEnabled(on);
            if (warn2)
                warn2->setEnabled(on);
        });
    }

    // Rows in a panel come in this order: the warning row or rows, then cbDetect with cbNotify,
    // then one row per threshold. With one warning and one threshold, these are rows 0, 1 and 2.
    w.cbDetect = Check(w.box, qPrintable(QStringLiteral("cbDetect") + suffix),
                       QStringLiteral("Détecter les infractions"));
    w.grid->addWidget(w.cbDetect, row, 0);
    if (infr::HasWarning(type)) {
        w.cbNotify = Check(w.box, qPrintable(QStringLiteral("cbNotify") + suffix),
                           QStringLiteral("Notifier le chauffeur"));
        // cbNotify spans columns 1 and 2.
        w.grid->addWidget(w.cbNotify, row, 1, 1, 2);
        // For continuous driving this box also switches on the colours of
        // the drivers tab's "CC" column: say so where it is ticked.
        if (type == 0)
            w.cbNotify->setToolTip(QStringLiteral(
                "Active aussi les couleurs de la colonne « CC » du tableau des conducteurs."));
        // Notifying is part of detecting: without detection there is
        // nothing to notify, and a hidden box must not stay ticked.
        QCheckBox* notify = w.cbNotify;
        connect(w.cbDetect, &QCheckBox::toggled, this, [notify](bool on) {
            if (!on)
                notify->setChecked(false);
            notify->setVisible(on);
        });
    }
    ++row;

    // Each picker is stored in dtpSeuils at its key's index in ThresholdFields(), the order that
    // ShowThresholds and ThresholdsShown walk. It starts at its field's value in a default
    // TThresholds, read through the field's member pointer.
    for (const auto& [key, text] : ThresholdRows(type)) {
        const auto& fields = infr::ThresholdFields();
        const auto at = std::find_if(fields.begin(), fields.end(),
                                     [key](const auto& f) { return qstrcmp(f.key, key) == 0; });
        const infr::TThresholds defaultThresholds;
        QTimeEdit* picker = TimePicker(w.box, QStringLiteral("dtpSeuil") + QLatin1String(key),
                                       defaultThresholds.*(at->value));
        dtpSeuils[size_t(at - fields.begin())] = picker;
        w.grid->addWidget(RowLabel(w.box, text.lead, Qt::AlignRight), row, 0);
        w.grid->addWidget(picker, row, 1);
        w.grid->addWidget(RowLabel(w.box, text.note, Qt::AlignLeft), row, 2);
        ++row;
    }

    // Sets the starting enabled and visible states, which the toggled handlers change only on
    // later clicks.
    ShowPanel(w, defaults);
    return w;
}

const TFrmConfigInfraction::TPanelWidgets& TFrmConfigInfraction::Panel(int type) const {
    // A type with no panel gets this empty set, whose box is null; PanelShown checks box for that
    // case.
    static const TPanelWidgets none;
    const auto it = m_panels.constFind(type);
    return it == m_panels.constEnd() ? none : *it;
}

QTimeEdit* TFrmConfigInfraction::Threshold(const char* key) const {
    const auto& fields = infr::ThresholdFields();
    // A linear match on the key; the result is nullptr when no field has that key.
    for (size_t i = 0; i < fields.size(); ++i)
        if (qstrcmp(fields[i].key, key) == 0)
            return dtpSeuils[i];
    return nullptr;
}

int TFrmConfigInfraction::RuleId(int type) const {
    // Reads m_loaded, the rules of the last snapshot, not what the panels show.
    const auto rule = rules::FirstRule(m_loaded, type);
    return rule ? rule->FiID : rules::kNoRuleId;
}

void TFrmConfigInfraction::ShowPanel(const TPanelWidgets& w, const infr::TInfractionPanel& p) {
    w.cbDetect->setChecked(p.detect);
    if (w.cbWarn) {
        w.cbWarn->setChecked(p.warn);
        w.dtpWarn->setTime(infr::PickerTime(p.warnMinutes));
        // The warning pickers are enabled only while warn is set.
        w.dtpWarn->setEnabled(p.warn);
        if (w.dtpWarn2) {
            w.dtpWarn2->setTime(infr::PickerTime(p.secondWarnMinutes));
            w.dtpWarn2->setEnabled(p.warn);
        }
    }
    if (w.cbNotify) {
        // The box shows ticked only when detection is on, and it is hidden without detection,
        // matching the toggled handler.
        w.cbNotify->setChecked(p.detect && p.notify);
        w.cbNotify->setVisible(p.detect);
    }
}

infr::TInfractionPanel TFrmConfigInfraction::PanelShown(int type) const {
    const TPanelWidgets& w = Panel(type);
    infr::TInfractionPanel p;
    // An unknown type gives a default panel.
    if (!w.box)
        return p;
    p.detect = w.cbDetect->isChecked();
    if (w.cbWarn) {
        p.warn = w.cbWarn->isChecked();
        p.warnMinutes = infr::RoundedMinutes(w.dtpWarn->time());
    }
    if (w.dtpWarn2)
        p.secondWarnMinutes = infr::RoundedMinutes(w.dtpWarn2->time());
    // A ticked box counts for nothing when detection is off.
    if (w.cbNotify)
        p.notify = p.detect && w.cbNotify->isChecked();
    return p;
}

void TFrmConfigInfraction::ShowThresholds(const infr::TThresholds& t) {
    // dtpSeuils[i] is used for every field, so each field needs a picker from AddPanel.
    const auto& fields = infr::ThresholdFields();
    for (size_t i = 0; i < fields.size(); ++i)
        dtpSeuils[i]->setTime(infr::PickerTime(t.*(fields[i].value)));
}

infr::TThresholds TFrmConfigInfraction::ThresholdsShown() const {
    infr::TThresholds t;
    const auto& fields = infr::ThresholdFields();
    for (size_t i = 0; i < fields.size(); ++i)
        t.*(fields[i].value) = infr::RoundedMinutes(dtpSeuils[i]->time());
    return t;
}

void TFrmConfigInfraction::LoadAccount() {
    // Without a session or an account, the dialog is marked not ready with the reason and nothing
    // is asked of the server.
    if (!dm || !dm->Account) {
        SetRulesReady(false, QStringLiteral("Aucune session ouverte : les règles du compte ne "
                                            "peuvent pas être lues."));
        return;
    }
    // The thresholds first, then the rules: "Sauvegarder" opens once the
    // rules have arrived, so both are known by then.
    SetRulesReady(false, QStringLiteral("Chargement…"));
    const TRMSSession session = dm->Session;
    dm->Backend.Call(
        this, [session](TZazeServices& s) { return s.GetCurrentAccount(session); },
        std::function<void(data::TCallResult<std::optional<TRMSAccountData>>)>(
            [this](data::TCallResult<std::optional<TRMSAccountData>> r) {
                const QString cannot =
                    QStringLiteral("Les seuils du compte n'ont pas pu être lus : ");
                // A failed call and a missing account both stop here with the reason. Only when
                // the thresholds are shown does the code go on to FollowRules.
                if (!r.ok()) {
                    SetRulesReady(false, cannot + r.error);
                    return;
                }
                if (!*r.value) {
                    SetRulesReady(false, cannot + QStringLiteral("le serveur ne connaît pas "
                                                                 "le compte."));
                    return;
                }
                ShowThresholds(infr::ReadThresholds((*r.value)->FsInfo8));
                FollowRules();
                // After the dialog's own reaction to a load (which opens
                // "Sauvegarder"): a load that arrives while the account is
                // still being stored leaves the button closed.
                connect(dm->Rules, &data::TRulesStore::loaded, this, [this] {
                    if (m_saving)
                        btnSave->setEnabled(false);
                });
            }));
}

// Only the panel boxes change; the threshold pickers sit inside them, so they follow too.
void TFrmConfigInfraction::EnableRuleControls(bool ready) {
    for (const TPanelWidgets& w : std::as_const(m_panels))
        w.box->setEnabled(ready);
}

void TFrmConfigInfraction::TakeRules(const data::TRulesSnapshot& s, bool fillPanels) {
    // m_loaded always follows the store, so the next save and RuleId see the current identifiers
    // even when the panels keep their input.
    m_loaded = s.rules;
    const bool fill = fillPanels && !m_keepInput;
    // m_keepInput covers exactly one snapshot: it is cleared whether or not this snapshot would
    // have filled the panels.
    m_keepInput = false;
    if (!fill)
        return;
    // Each panel is filled from the first rule of its type, or from no rule when the snapshot has
    // none.
    for (const TPanelWidgets& w : std::as_const(m_panels))
        ShowPanel(w, infr::PanelOf(w.type, rules::FirstRule(s.rules, w.type)));
}

// m_saving refuses a click while the chain is still running.
void TFrmConfigInfraction::btnSaveClick() {
    if (!CanSave() || m_saving)
        return;
    QMap<int, infr::TInfractionPanel> panels;
    for (int type : infr::PanelTypes())
        panels.insert(type, PanelShown(type));
    const int accountId = dm->Account ? dm->Account->FiID : 0;
    // RulesToStore receives m_loaded, so the rules already stored keep their identifiers.
    const QList<TTWWorkingTimesAlertConfig> toStore =
        infr::RulesToStore(m_loaded, panels, accountId);
    // Read now and captured by value, so edits made during the save do not change what it sends.
    const infr::TThresholds thresholds = ThresholdsShown();

    m_saving = true;
    btnSave->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The data module receives the answers: once started, a save goes to
    // its end, the account included, even if the dialog is closed meanwhile.
    QPointer<TFrmConfigInfraction> self(this);
    TdmData* data = dm;
    dm->Rules->Save(toStore, dm, [self, data, thresholds](const data::TRulesSaveOutcome& outcome) {
        // A shared_ptr, because the report must outlive this callback: StoreThresholds' callback
        // fills the rest of it.
        auto report = std::make_shared<TSaveReport>();
        // Example: with two rules saved and one failed, saved gets two titles and failed gets one
        // line. m_keepInput is then set, so the reload keeps the typed values for a retry.
        for (int type : outcome.savedTypes)
            report->saved.append(infr::PanelTitle(type));
        for (const auto& [type, why] : outcome.failed)
            report->failed.append(infr::PanelTitle(type) + QStringLiteral(" : ") + why);
        // The store loads again when a rule was saved: that load brings the
        // identifiers of the rules added and leaves what the user typed.
        if (self && !outcome.ok() && !outcome.savedTypes.isEmpty())
            self->m_keepInput = true;
        // The thresholds are stored whatever the outcome for the rules.
        StoreThresholds(
            data, thresholds, [self, data, report](const QString& written, const QString& why) {
                if (why.isEmpty()) {
                    // The drivers list colours "CC" from the account held since
                    // sign-in: it takes the new text at once.
                    data->SetAccountParams(written);
                    report->saved.append(kThresholdsName);
                } else {
                    report->failed.append(kThresholdsName + QStringLiteral(" : ") + why);
                }
                // written reaches FinishSave only on success, so the pickers then show the
                // thresholds as they were stored.
                FinishSave(self, *report, why.isEmpty() ? std::optional(written) : std::nullopt);
            });
    });
}

void TFrmConfigInfraction::StoreThresholds(
    TdmData* dm, const infr::TThresholds& t,
    std::function<void(const QString& written, const QString& why)> done) {
    // Uses the dm it is given and no dialog member, so it can finish after the dialog is gone.
    const TRMSSession session = dm->Session;
    dm->Backend.Call(
        dm,
        [session, t](TZazeServices& s) {
            // Read again just before writing, so that only the parameters
            // change and whatever else was changed since (by another
            // client) stays.
            TAccountWrite w;
            std::optional<TRMSAccountData> fresh = s.GetCurrentAccount(session);
            if (!fresh)
                return w;
            w.found = true;
            // WriteThresholds receives the freshly read text, so the parts of FsInfo8 other than
            // the thresholds come from that read.
            fresh->FsInfo8 = infr::WriteThresholds(fresh->FsInfo8, t);
            // Status 0 is taken as accepted below; any other value is reported with its code.
            w.status = s.SetAccount(session, *fresh);
            w.written = fresh->FsInfo8;
            return w;
        },
        std::function<void(data::TCallResult<TAccountWrite>)>(
            [done](data::TCallResult<TAccountWrite> r) {
                // Four outcomes, in order: call error, unknown account, non-zero status, and
                // success with the written text. why is empty only on success.
                if (!r.ok())
                    done(QString(), r.error);
                else if (!r.value->found)
                    done(QString(), QStringLiteral("le serveur ne connaît pas le compte"));
                else if (r.value->status != 0)
                    done(QString(), QStringLiteral("le serveur a refusé le compte (code %1)")
                                        .arg(r.value->status));
                else
                    done(r.value->written, QString());
            }));
}

void TFrmConfigInfraction::FinishSave(QPointer<TFrmConfigInfraction> self,
                                      const TSaveReport& report,
                                      const std::optional<QString>& written) {
    // self is null when the dialog was closed during the save, and its state is then left alone.
    if (self) {
        self->m_saving = false;
        self->unsetCursor();
        // The button is reopened only if CanSave still allows it.
        self->btnSave->setEnabled(self->CanSave());
        // Re-reading the written text shows the thresholds as the account now holds them.
        if (written)
            self->ShowThresholds(infr::ReadThresholds(*written));
    }
    // Told even when the dialog was closed meanwhile: the user asked for
    // the save.
    if (!report.failed.isEmpty()) {
        // Example: with every rule saved and the account refused, the lines are "Enregistrées : "
        // with the titles, followed by "Seuils de la réglementation : le serveur a refusé le
        // compte (code 3)".
        QStringList lines;
        if (!report.saved.isEmpty())
            lines.append(QStringLiteral("Enregistrées : ") +
                         report.saved.join(QStringLiteral(", ")));
        lines.append(report.failed);
        ErrorBox(QStringLiteral("Certaines règles n'ont pas été enregistrées."), lines.join(u'\n'));
    }
    // true only when nothing failed; the signal is not sent once the dialog is gone.
    if (self)
        emit self->saveFinished(report.failed.isEmpty());
}

void OpenConfigInfraction(QWidget* parent, TdmData* dm) {
    auto* dialog = new TFrmConfigInfraction(parent, dm);
    // The dialog deletes itself when closed. The reload connected below runs on every finish,
    // whether accepted or rejected, with dm as the connection's context.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The rules and the thresholds may have changed: the limits the drivers
    // list colours with are read again.
    if (dm)
        QObject::connect(dialog, &QDialog::finished, dm,
                         [dm] { dm->LoadAllWorkingTimesAlertConfig(); });
    // open() shows the dialog window-modal and returns at once.
    dialog->open();
}
