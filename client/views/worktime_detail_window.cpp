/*
 * Runs the driver detail window. Init takes a driver, a day range, optional totals and a
 * highlighted period, fills the summary and asks the detail store to load. The store's loaded
 * signal feeds Render, which fills the activity list, the strip and the anomaly list from one
 * snapshot. Its settled signal hides the loading panel and re-enables printing two seconds later.
 * Printing turns the models' rows into report data, passes them through the report store, then
 * writes and opens a PDF or sends the report to a chosen printer, with CanPrint refusing while the
 * snapshot is absent, loading or incomplete.
 */
#include "views/worktime_detail_window.h"

#include "core/driver_report_data.h"
#include "core/lang.h"
#include "data/d_data.h"
#include "data/driver_report_store.h"
#include "localtime.h"
#include "paths.h"
#include "views/driver_report.h"
#include "views/msgbox.h"
#include "views/work_strip.h"
#include "views/worktime_detail_model.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace tarv;
using namespace wtd;

namespace {

// Shared setup for the three lists: whole-row single selection, read-only, fixed 22-pixel rows and
// no row numbers; header clicks stay enabled because each list sorts through its proxy on
// sectionClicked.
QTableView* NewList(QWidget* parent, const char* name) {
    auto* v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAlternatingRowColors(true);
    v->setWordWrap(false);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(22);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setSectionsClickable(true);
    return v;
}

// "dd/mm/yy hhhmm" of now, local time.
QString EditionDate() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Takes the current UTC time and converts it to local time before formatting, so the report
    // header shows the clock time of the machine that prints.
    return LocalDateTimeText(UtcToLocal(ToTDateTime(now)), true);
}

} // namespace

TFrmTimeWorking::TFrmTimeWorking(TdmData* dm_, QWidget* parent)
    : QWidget(parent, Qt::Window), dm(dm_) {
    setObjectName(QStringLiteral("FrmTimeWorking"));
    setWindowTitle(QStringLiteral("Temps de travail"));
    resize(1000, 680);
    // Without a data module there is no store; the window still builds, but Init returns early and
    // nothing loads.
    if (dm) {
        m_store = new data::TDetailStore(*dm, this);
        connect(m_store, &data::TDetailStore::loaded, this,
                [this](std::shared_ptr<const data::TDetailSnapshot> s) { Render(s); });
        // Runs on success and on failure alike, so the loading panel always goes away and
        // loadSettled reports the outcome to whoever opened the window.
        connect(m_store, &data::TStore::settled, this, [this](bool ok, const QString&) {
            ShowLoading(false);
            tiEnableButtons.start();
            emit loadSettled(ok);
        });
    }
    // The buttons come back a moment after the lists are filled, so that a
    // double click meant for the list does not print.
    tiEnableButtons.setSingleShot(true);
    tiEnableButtons.setInterval(2000);
    connect(&tiEnableButtons, &QTimer::timeout, this, [this] { EnableButtons(true); });
    BuildWidgets();
    // The default opens the PDF with the desktop's associated program; because it is a replaceable
    // function, ReportPrint calls it only when it is set and treats a false return as failure to
    // open.
    FOnOpenDocument = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
}

TFrmTimeWorking::~TFrmTimeWorking() = default;

void TFrmTimeWorking::BuildWidgets() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    lbHeader = new QLabel(this);
    lbHeader->setObjectName(QStringLiteral("lbHeader"));
    QFont headerFont = lbHeader->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.25);
    lbHeader->setFont(headerFont);
    root->addWidget(lbHeader);

    panSummary = new QWidget(this);
    panSummary->setObjectName(QStringLiteral("panSummary"));
    auto* grid = new QGridLayout(panSummary);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // The summary is laid out in five caption/value pairs per grid row: for i = 7, row 7 / 5 = 1,
    // caption in column (7 % 5) * 2 = 4, value in column 5.
    for (int i = 0; i < kSummaryCount; ++i) {
        auto* caption = new QLabel(SummaryCaptions()[size_t(i)], panSummary);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lbSummary[size_t(i)] = new QLabel(panSummary);
        lbSummary[size_t(i)]->setObjectName(QStringLiteral("lbSummary%1").arg(i));
        QFont bold = lbSummary[size_t(i)]->font();
        bold.setBold(true);
        lbSummary[size_t(i)]->setFont(bold);
        lbSummary[size_t(i)]->setMinimumWidth(60);
        // Five pairs a line: durations above, service bounds below.
        grid->addWidget(caption, i / 5, (i % 5) * 2);
        grid->addWidget(lbSummary[size_t(i)], i / 5, (i % 5) * 2 + 1);
    }
    // Columns 0 to 9 hold the pairs; stretching column 10 soaks up the spare width so the pairs
    // stay packed to the left.
    grid->setColumnStretch(10, 1);
    root->addWidget(panSummary);

    lbFailures = new QLabel(this);
    lbFailures->setObjectName(QStringLiteral("lbFailures"));
    lbFailures->setStyleSheet(QStringLiteral("color:#b00000; font-weight:bold;"));
    lbFailures->setWordWrap(true);
    lbFailures->hide();
    root->addWidget(lbFailures);

    pcDetail = new QTabWidget(this);
    pcDetail->setObjectName(QStringLiteral("pcDetail"));
    tsWorkingTime = new QWidget(pcDetail);
    auto* wtLayout = new QVBoxLayout(tsWorkingTime);
    wtLayout->setContentsMargins(4, 4, 4, 4);
    pBox = new TWorkStrip(tsWorkingTime);
    pBox->setFixedHeight(140);
    wtLayout->addWidget(pBox);
    wtLayout->addWidget(BuildStripLegend(tsWorkingTime));
    lvDetailWT = NewList(tsWorkingTime, "lvDetailWT");
    activityModel = new TActivityModel(this);
    activityProxy = new TDirectionalProxy(TActivityModel::kSortKeyRole, this);
    activityProxy->setSourceModel(activityModel);
    lvDetailWT->setModel(activityProxy);
    // The last column is not given a width here; it is stretched to fill the rest of the list.
    for (auto [column, width] : {std::pair{acIcon, 28},
                                 {acDuration, 70},
                                 {acDistance, 95},
                                 {acStart, 95},
                                 {acEnd, 95},
                                 {acVehicle, 170}})
        lvDetailWT->setColumnWidth(column, width);
    lvDetailWT->horizontalHeader()->setStretchLastSection(true);
    // The view's own sorting is left off; the proxy flips and sorts this column, and the header
    // indicator is then set to match the proxy's direction for that column.
    connect(lvDetailWT->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        activityProxy->ClickColumn(c);
        lvDetailWT->horizontalHeader()->setSortIndicatorShown(true);
        lvDetailWT->horizontalHeader()->setSortIndicator(
            c, activityProxy->Direction(c) > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    wtLayout->addWidget(lvDetailWT, 1);
    pcDetail->addTab(tsWorkingTime, QStringLiteral("Temps de travail"));

    tsAnomalies = new QWidget(pcDetail);
    auto* anLayout = new QVBoxLayout(tsAnomalies);
    anLayout->setContentsMargins(4, 4, 4, 4);
    lvAnomalie = NewList(tsAnomalies, "lvAnomalie");
    anomalyModel = new TAnomalyModel(this);
    anomalyProxy = new TDirectionalProxy(TAnomalyModel::kSortKeyRole, this);
    anomalyProxy->setSourceModel(anomalyModel);
    lvAnomalie->setModel(anomalyProxy);
    lvAnomalie->setColumnWidth(TAnomalyModel::colIcon, 28);
    lvAnomalie->setColumnWidth(TAnomalyModel::colDate, 100);
    lvAnomalie->setColumnWidth(TAnomalyModel::colType, 300);
    lvAnomalie->horizontalHeader()->setStretchLastSection(true);
    // Same pattern as the activity list, with its own proxy, so the two lists keep separate
    // per-column directions.
    connect(lvAnomalie->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        anomalyProxy->ClickColumn(c);
        lvAnomalie->horizontalHeader()->setSortIndicatorShown(true);
        lvAnomalie->horizontalHeader()->setSortIndicator(
            c, anomalyProxy->Direction(c) > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    anLayout->addWidget(lvAnomalie, 1);
    pcDetail->addTab(tsAnomalies, QStringLiteral("Infractions et alertes"));

    // Travel expenses come with their own feature; the page is there, empty.
    tsTravelExpenses = new QWidget(pcDetail);
    auto* teLayout = new QVBoxLayout(tsTravelExpenses);
    lvTravelExpenses = NewList(tsTravelExpenses, "lvTravelExpenses");
    teLayout->addWidget(lvTravelExpenses);
    // Hidden as well as left out of the tabs; SetMode adds it as a tab only in mode 1.
    tsTravelExpenses->hide(); // a page only in travel-expense mode
    root->addWidget(pcDetail, 1);

    auto* buttons = new QHBoxLayout;
    pbReport = new QProgressBar(this);
    pbReport->setObjectName(QStringLiteral("pbReport"));
    pbReport->setMaximumWidth(220);
    pbReport->setFormat(QStringLiteral("Rapport : %p %"));
    pbReport->hide();
    buttons->addWidget(pbReport);
    buttons->addStretch(1);
    const auto button = [this, buttons](const char* name, const QString& caption,
                                        const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    btRefresh = button("btRefresh", QStringLiteral("Rafraîchir"),
                       QStringLiteral("Charger à nouveau la période (F5)"));
    btExport = button("btExport", QStringLiteral("Exporter"),
                      QStringLiteral("L'export des données sociales n'est pas encore disponible"));
    btnPrintRave = button("btnPrintRave", QStringLiteral("Imprimer"),
                          QStringLiteral("Créer le rapport PDF de la période et l'ouvrir"));
    btnPrinter = button("btnPrinter", QStringLiteral("Imprimante…"),
                        QStringLiteral("Imprimer le rapport sur une imprimante"));
    root->addLayout(buttons);
    connect(btRefresh, &QPushButton::clicked, this, &TFrmTimeWorking::Refresh);
    connect(btnPrintRave, &QPushButton::clicked, this, [this] { ReportPrint(); });
    connect(btnPrinter, &QPushButton::clicked, this, &TFrmTimeWorking::ReportPrintOnPrinter);
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, &TFrmTimeWorking::Refresh);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // A child of the window, not of the layout, so it floats over the lists; ShowLoading and
    // resizeEvent keep it centred.
    panLoading = new QLabel(QStringLiteral("Chargement en cours. Veuillez patienter ..."), this);
    panLoading->setObjectName(QStringLiteral("panLoading"));
    panLoading->setAlignment(Qt::AlignCenter);
    panLoading->setAutoFillBackground(true);
    panLoading->setFrameShape(QFrame::Box);
    panLoading->setMargin(12);
    panLoading->hide();

    // Printing stays off until the first load settles and the two-second timer has fired.
    EnableButtons(false);
    SetMode(0);
}

void TFrmTimeWorking::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    panLoading->adjustSize();
    // Re-centres the loading panel at each resize, so it stays in the middle while visible.
    panLoading->move((width() - panLoading->width()) / 2, (height() - panLoading->height()) / 2);
}

void TFrmTimeWorking::SetMode(int mode) {
    // Any value other than 1 is treated as mode 0.
    FiModeDisplay = mode == 1 ? 1 : 0;
    const int page = pcDetail->indexOf(tsTravelExpenses);
    if (FiModeDisplay == 1) {
        // indexOf returns -1 when the page is not a tab, so it is added only once however often
        // mode 1 is set.
        if (page < 0)
            pcDetail->addTab(tsTravelExpenses, QStringLiteral("Frais de route"));
        // The travel-expense list gets no model, so it shows as an empty list.
        lvTravelExpenses->setModel(nullptr);
        pcDetail->setCurrentWidget(tsTravelExpenses);
    } else {
        if (page >= 0)
            pcDetail->removeTab(page);
        // Out of the tabs, the page must not show over them.
        tsTravelExpenses->hide();
        pcDetail->setCurrentWidget(tsWorkingTime);
    }
}

void TFrmTimeWorking::Init(const TTTWDriver& driver, double fromDay, double toDay,
                           std::optional<TTWTotalWorkingTime> totals, TPeriodUtc highlight) {
    // An empty driver number or a missing store leaves the window unchanged, including any
    // previous data.
    if (driver.FsDriverNo.isEmpty() || !m_store)
        return;
    EnableButtons(false);
    // Stops an enable still pending from an earlier load, so the print buttons cannot come back
    // while this load runs.
    tiEnableButtons.stop();
    DRIVER = driver;
    FTotalWT = std::move(totals);
    // Accepts the days in either order and keeps whole days only: from 45000.7 and 44998.2 it
    // keeps 44998 to 45000.
    dFromLAT = std::floor(std::min(fromDay, toDay));
    dToLAT = std::floor(std::max(fromDay, toDay));
    FAlert = highlight;
    // The period counts as live when its last day is today or later.
    bIsrealTime = dToLAT >= DayNumber(LocalToday());
    SetWorkingTimeTotal();
    const QString who = driver.FsDriverNo + u'-' + driver.FsName1;
    lbHeader->setText(who);
    setWindowTitle(u'[' + who + QStringLiteral("] Temps de travail "));
    ShowLoading(true);

    data::TDetailQuery q;
    q.driverNo = driver.FsDriverNo;
    q.driverName = driver.FsName1;
    q.accountName = dm->Account ? dm->Account->FsInfo4.trimmed() : QString();
    q.accountId = dm->Account ? dm->Account->FiID : 0;
    q.fromDay = dFromLAT;
    q.toDay = dToLAT;
    q.highlight = highlight;
    // The query carries the highlight and driver texts, so Render and the strip take them from the
    // snapshot and not from the window's own fields.
    m_store->Load(q);
}

void TFrmTimeWorking::Refresh() {
    if (DRIVER.FsDriverNo.isEmpty())
        return;
    // Reloads with the stored driver, days, totals and highlight; Init's own checks handle a
    // window never initialised.
    Init(DRIVER, dFromLAT, dToLAT, FTotalWT, FAlert);
}

void TFrmTimeWorking::SetWorkingTimeTotal() {
    // Without totals the summary is hidden and its labels are cleared with empty texts, so no
    // earlier driver's figures remain.
    panSummary->setVisible(FTotalWT.has_value());
    const std::array<QString, kSummaryCount> texts =
        FTotalWT ? SummaryTexts(*FTotalWT) : std::array<QString, kSummaryCount>{};
    for (int i = 0; i < kSummaryCount; ++i)
        lbSummary[size_t(i)]->setText(texts[size_t(i)]);
}

void TFrmTimeWorking::Render(const std::shared_ptr<const data::TDetailSnapshot>& snapshot) {
    // Kept before FailureText is called below, which reads the failure flags from m_snapshot.
    m_snapshot = snapshot;
    const data::TDetailSnapshot& s = *snapshot;
    // The load time is passed as the current moment, so a still-running activity ends at the time
    // the data was read, both in the list and on the strip.
    activityModel->SetRows(BuildActivityRows(s.activities, s.loadedUtc, s.query.highlight));
    TStripData strip;
    strip.activities = s.activities;
    strip.bounds = StripBounds(s.activities, s.loadedUtc);
    strip.highlight = s.query.highlight;
    strip.nowUtc = s.loadedUtc;
    pBox->SetData(std::move(strip), s.query.driverNo, s.query.driverName);
    // The anomaly rows take the queried driver number and account name, so they match the snapshot
    // even if the window has since been re-initialised.
    anomalyModel->SetRows(BuildAnomalyRows(s.infractions, s.alerts, s.query.driverNo,
                                           s.query.accountName, s.query.highlight));
    const QString failures = FailureText();
    lbFailures->setText(failures);
    lbFailures->setVisible(!failures.isEmpty());
}

QString TFrmTimeWorking::FailureText() const {
    if (!m_snapshot)
        return {};
    QStringList lines;
    if (!m_snapshot->activitiesOk)
        lines << QStringLiteral("Les activités n'ont pas pu être chargées");
    if (!m_snapshot->infractionsOk)
        lines << QStringLiteral("Les infractions n'ont pas pu être chargées");
    if (!m_snapshot->alertsOk)
        lines << QStringLiteral("Les alertes n'ont pas pu être chargées");
    if (lines.isEmpty())
        return {};
    // With activities and alerts failing, this gives the two sentences joined by " ; " followed by
    // the note that the rows shown are from the previous load.
    return lines.join(QStringLiteral(" ; ")) +
           QStringLiteral(" : les lignes affichées datent du chargement précédent, s'il y en "
                          "avait un.");
}

void TFrmTimeWorking::ShowLoading(bool on) {
    if (on) {
        panLoading->adjustSize();
        panLoading->move((width() - panLoading->width()) / 2,
                         (height() - panLoading->height()) / 2);
        panLoading->show();
        // Raised so it is painted above the tabs and lists, which were added to the window before
        // it.
        panLoading->raise();
        setCursor(Qt::WaitCursor);
    } else {
        panLoading->hide();
        unsetCursor();
    }
}

void TFrmTimeWorking::EnableButtons(bool on) {
    btnPrintRave->setEnabled(on);
    btnPrinter->setEnabled(on);
    // The social export comes with its own feature.
    btExport->setEnabled(false);
}

report::TReportData TFrmTimeWorking::ReportData() const {
    report::TReportData r;
    r.header.iObjectId = -1;
    r.header.sObjectName = DRIVER.FsName1;
    r.header.sObjectName2 = DRIVER.FsDriverNo;
    // Only the day range is written; times of day are not part of the header dates.
    r.header.sDateDebut = DateOfDay(dFromLAT).toString(QStringLiteral("dd/MM/yyyy"));
    r.header.sDateFin = DateOfDay(dToLAT).toString(QStringLiteral("dd/MM/yyyy"));
    const std::array<QString, kSummaryCount> totals =
        FTotalWT ? SummaryTexts(*FTotalWT) : std::array<QString, kSummaryCount>{};
    // The totals are mapped to header fields by position in SummaryTexts' order; with no totals
    // every field is an empty string.
    r.header.sTpsConduite = totals[0];
    r.header.sTpsTravail = totals[1];
    r.header.sTpsDispo = totals[2];
    r.header.sTpsRepos = totals[3];
    r.header.sTpsService = totals[4];
    r.header.sTpsServiceNuit = totals[5];
    r.header.sTCTS = totals[6];
    r.header.sTpsDebutService = totals[7];
    r.header.sTpsFinService = totals[8];
    r.header.sAmplitudeService = totals[9];
    r.header.sEditionDate = EditionDate();
    r.header.sImageSynoptique = QStringLiteral("SYNOPTIQUE.BMP");

    // In time order whatever the list's sorting: "dd/mm" texts would
    // misorder a period across two months.
    std::vector<const TActivityRow*> rows;
    for (const TActivityRow& row : activityModel->Rows())
        rows.push_back(&row);
    // Sorts pointers to the source model's rows, not the proxy's order; stable_sort keeps the
    // model order for activities that start at the same moment.
    std::stable_sort(rows.begin(), rows.end(), [](const TActivityRow* a, const TActivityRow* b) {
        return a->activity.FdtStartTime < b->activity.FdtStartTime;
    });
    for (const TActivityRow* row : rows) {
        report::TReportEvent e;
        e.sObjectName = VehicleText(row->activity);
        e.sObjectName2 = row->text[acVehicle];
        e.sDateDebut = row->text[acStart];
        e.sDateFin = row->text[acEnd];
        e.sDuree = row->text[acDuration];
        e.sLabel = ActivityText(row->activity.FiWorkState);
        e.sDistance = row->text[acDistance];
        e.sLieu = row->text[acPlace];
        e.sImage = ActivityPictureName(row->activity.FiWorkState);
        r.events.push_back(std::move(e));
    }
    // Anomalies are taken in the source model's order, not the sorted view's.
    for (const TAnomalyRow& row : anomalyModel->Rows()) {
        report::TReportAnomaly a;
        a.sObjectName = DRIVER.FsName1;
        a.sDate = row.date;
        a.sType = row.type;
        a.sDescr = ReportAnomalyDescription(row);
        r.anomalies.push_back(std::move(a));
    }
    return r;
}

std::optional<report::TReportData> TFrmTimeWorking::StoredReport(int* id, QString* error) const {
    // Through the report store, as the report has always been handed over:
    // texts cut to their columns, rows read back in the order written. The
    // rows are removed once read, so two windows printing at once each
    // see only their own.
    report::TReportStore store(ProgramFolder() + QStringLiteral("TARVELINARO_RAPPORT.mdb"));
    *error = store.Open();
    if (!error->isEmpty())
        return std::nullopt;
    const std::optional<int> prepared = store.Prepare(ReportData(), error);
    if (!prepared)
        return std::nullopt;
    *id = *prepared;
    // Read errors are returned through `error` with an empty optional; the prepared rows are still
    // removed next.
    std::optional<report::TReportData> stored = store.Read(*prepared, error);
    QString removeError;
    // A failed removal does not fail the report: it is only traced, and the rows read are still
    // returned.
    if (!store.Remove(*prepared, &removeError) && m_store)
        dm->DoTrace(QStringLiteral("REPORT"), QStringLiteral("Error: ") + removeError);
    return stored;
}

bool TFrmTimeWorking::CanPrint() const {
    // Refuses silently while there is nothing loaded or a load is still running.
    if (DRIVER.FsDriverNo.isEmpty() || !m_snapshot || (m_store && m_store->IsLoading()))
        return false;
    // A report says "no anomaly" only when the anomalies were read: with a
    // part missing there is nothing trustworthy to print.
    if (const QString failures = FailureText(); !failures.isEmpty()) {
        ErrorBox(QStringLiteral("Impression impossible : les données de la période n'ont pas "
                                "toutes pu être chargées."),
                 failures + QStringLiteral("\nRafraîchissez la fenêtre, puis imprimez à nouveau."));
        return false;
    }
    return true;
}

report::TReportImages TFrmTimeWorking::ReportImages() const {
    // The strip is rendered from the data currently shown at the default picture size, not copied
    // from the widget's screen pixels.
    return report::LoadReportImages(ProgramFolder(), RenderWorkStrip(pBox->Data()));
}

bool TFrmTimeWorking::ReportPrint() {
    const QString title = QStringLiteral("Erreur pendant l'impression");
    if (!CanPrint())
        return false;
    // Four steps: 0 at start, 2 once stored, 3 once written, 4 before opening.
    pbReport->setRange(0, 4);
    pbReport->setValue(0);
    pbReport->show();
    // Every exit goes through this, so the progress bar is hidden whatever the outcome and the
    // result is passed through.
    const auto done = [this](bool ok) {
        pbReport->hide();
        return ok;
    };
    int id = 0;
    QString error;
    const std::optional<report::TReportData> stored = StoredReport(&id, &error);
    pbReport->setValue(2);
    if (!stored) {
        ErrorBox(title, error);
        return done(false);
    }
    const report::TReportImages images = ReportImages();
    const QString path = report::ReportFolder(ProgramFolder()) +
                         report::ReportPdfFileName(DRIVER.FsDriverNo, DRIVER.FsName1,
                                                   QDateTime::currentDateTime(), id);
    error = report::WriteDriverReportPdf(path, *stored, images);
    pbReport->setValue(3);
    if (!error.isEmpty()) {
        ErrorBox(title, error);
        return done(false);
    }
    // Recorded as soon as the file is written, so it stays set even if opening it fails below.
    m_lastReportPath = path;
    pbReport->setValue(4);
    if (FOnOpenDocument && !FOnOpenDocument(path)) {
        ErrorBox(QStringLiteral("Erreur lors de l'ouverture du fichier"),
                 QStringLiteral("Le rapport a été enregistré ici :\n") + path);
        return done(false);
    }
    return done(true);
}

void TFrmTimeWorking::ReportPrintOnPrinter() {
    if (!CanPrint())
        return;
    // The dialog is not run in a loop of its own: the window goes on, and
    // the report is printed once a printer is chosen.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), this);
    // The dialog deletes itself once closed, so repeated clicks do not pile up dialogs.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Imprimer le rapport"));
    connect(dialog, &QDialog::accepted, this, [this, printer] {
        // Images and report data are built only after a printer is accepted, from what the window
        // shows at that moment.
        const report::TReportImages images = ReportImages();
        int id = 0;
        QString error;
        const std::optional<report::TReportData> stored = StoredReport(&id, &error);
        if (stored)
            error = report::PrintDriverReport(*printer, *stored, images);
        if (!error.isEmpty())
            ErrorBox(QStringLiteral("Erreur pendant l'impression"), error);
    });
    // open() shows the dialog window-modal and returns at once; printing then happens in the
    // accepted handler.
    dialog->open();
}
