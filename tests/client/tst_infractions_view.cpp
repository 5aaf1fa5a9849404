// The infractions tab inside the main window, signed in against zaze-sim
// through the real request agent: the list of the last four weeks and its
// badge, the driver and type filters (redisplayed only when a list is
// hidden), the sort order per column, the detail window opened on an
// infraction, the letter to a driver (shown and printed), a failed load that
// keeps the list, and the store asking nothing for no driver.
//
// The demo's infractions change with the simulator's scenario: nothing here
// counts on which labels it raises or how many.
//
// With TARV_SHOT_DIR set, the tab with its driver list open is saved there
// as infractions.png.

#include "app/f_main.h"
#include "client_install.h"
#include "core/globals.h"
#include "core/infractions.h"
#include "core/lang.h"
#include "core/letter.h"
#include "data/agent_request.h"
#include "data/d_data.h"
#include "data/infractions_store.h"
#include "localtime.h"
#include "paths.h"
#include "sim_process.h"
#include "views/editor.h"
#include "views/filter_panel.h"
#include "views/infractions_view.h"
#include "views/login_page.h"
#include "views/stale_label.h"
#include "views/worktime_detail_model.h"
#include "views/worktime_detail_window.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tarv;

namespace {

const char* const kSimWebfleetApiKey = "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34";

enum { colIcon = 0, colType, colDriver, colStart, colEnd, colReference, colValue, colDetail };

// "DD/MM HH:nn" of a UTC instant in French legal time, worked out here from
// the offset alone (1 or 2 hours), to the nearest second as the tab reads.
QString LocalText(TDateTime utc) {
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch.addSecs(std::llround(utc * 86400.0) + LocalOffsetHours(utc) * 3600)
        .toString(QStringLiteral("dd/MM HH:mm"));
}

// Clicks the link of a caption like "<a href=\"#\">Fermer</a>".
void ClickLink(QLabel* link) {
    QVERIFY(link && link->isVisible());
    const int textWidth = link->fontMetrics().horizontalAdvance(
        QTextDocumentFragment::fromHtml(link->text()).toPlainText());
    const QRect area = link->contentsRect();
    QTest::mouseClick(link, Qt::LeftButton, {},
                      QPoint(area.left() + link->margin() + textWidth / 2, area.center().y()));
}

} // namespace

class Tst_InfractionsView : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    ClientInstall m_install;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<TFrmMain> m_frm;
    TInfractionsView* m_view = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_modelTester, m_proxyTester;
    QTemporaryDir m_out;
    bool m_loadingShown = false; // the loading panel, right after the last "Rafraîchir"

    TdmData& Dm() { return *m_dm; }
    QSortFilterProxyModel* Proxy() const { return m_view->Proxy(); }
    int Rows() const { return Proxy()->rowCount(); }
    // The record behind a row as shown (filtered and sorted).
    const infr::TInfractionRow& Row(int proxyRow) const {
        const QModelIndex source = Proxy()->mapToSource(Proxy()->index(proxyRow, 0));
        return m_view->Model()->Rows()[size_t(source.row())];
    }
    const tarv::TTTWArrayOfWorkingTimesAlerts& Held() const {
        return m_dm->Infractions->Snapshot()->infractions;
    }
    QString Account() const { return m_dm->Account->FsInfo4.trimmed(); }
    QLabel* Badge() const {
        return m_frm->stprMain->tabBar()->findChild<QLabel*>(
            QStringLiteral("slabBadge_stpInfraction"));
    }
    QLabel* PanelLink(TFilterPanel* panel, const char* kind) const {
        return panel->Frame()->findChild<QLabel*>(
            QLatin1String(kind) + panel->Button()->objectName().mid(int(strlen("sbtnFilter"))));
    }

    // "Rafraîchir" as the user clicks it, to the end of the load and, when
    // it succeeded, the list redrawn. False when the load failed.
    bool Refresh() {
        if (!QTest::qWaitFor([this] { return !Dm().Refresh.IsWorking(data::rfInfractions); },
                             180000))
            return false;
        QSignalSpy settled(Dm().Infractions, &data::TStore::settled);
        // The list drawn from this load's snapshot (the main window draws it
        // later, posted): a redraw still pending from an earlier load does
        // not count.
        QObject guard;
        int shown = 0;
        connect(m_view, &TInfractionsView::badgeChanged, &guard, [&] { ++shown; });
        connect(Dm().Infractions, &data::TInfractionsStore::loaded, &guard, [&] { shown = 0; });
        QTest::mouseClick(m_view->btRefreshInfractions, Qt::LeftButton);
        m_loadingShown = m_view->panLoadingInfractions->isVisible();
        if (!settled.wait(180000) && settled.isEmpty())
            return false;
        if (!settled.first().at(0).toBool())
            return false;
        return QTest::qWaitFor([&] { return shown > 0; }, 30000);
    }

    void ClickHeader(int column) {
        QHeaderView* h = m_view->lvInfractions->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                 h->height() / 2));
    }

    // The list's order by `key` is ascending (or descending) and was sorted
    // on `column` in that direction.
    template <class Key> bool Ordered(int column, Qt::SortOrder order, Key key) {
        const QHeaderView* h = m_view->lvInfractions->horizontalHeader();
        if (h->sortIndicatorSection() != column || h->sortIndicatorOrder() != order)
            return false;
        for (int r = 1; r < Rows(); ++r) {
            const auto a = key(Row(r - 1)), b = key(Row(r));
            if (order == Qt::AscendingOrder ? b < a : a < b)
                return false;
        }
        return true;
    }

    void DoubleClick(QAbstractItemView* view, const QModelIndex& index) {
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    void ClickItem(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }

    // The infractions held whose driver and label pass `pass`.
    template <class Pass> int HeldCount(Pass pass) const {
        int n = 0;
        for (const TTWWorkingTimesAlert& i : Held())
            n += pass(i) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        QVERIFY2(m_install.create(m_sim->host(),
                                  QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=%2")
                                      .arg(m_sim->host(), QLatin1String(kSimWebfleetApiKey))),
                 qPrintable(m_install.error()));
        // The letter's template, shipped beside the program.
        QVERIFY(QFile::copy(qEnvironmentVariable("TARV_SOURCE_DIR") +
                                QStringLiteral("/client/resources/releve_infractions.rtf"),
                            m_install.programFolder() + QStringLiteral("releve_infractions.rtf")));
        bDebugMode = false;
        bSoapAttachment = false;

        qApp->setStyleSheet(ApplicationStyleSheet()); // as the client runs
        m_dm = std::make_unique<TdmData>();
        m_frm = std::make_unique<TFrmMain>(m_dm.get());
        m_frm->TimerConnexion.stop();
        m_frm->resize(1400, 900);
        m_frm->show();
        m_view = m_frm->vInfractions;
        QVERIFY(m_view);
        m_modelTester = std::make_unique<QAbstractItemModelTester>(
            m_view->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_proxyTester = std::make_unique<QAbstractItemModelTester>(
            Proxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        m_frm->login.edAccount->setText(QStringLiteral("TRANSPORTS DELMAS"));
        m_frm->login.edLogin->setText(QStringLiteral("exploit"));
        m_frm->login.edPwd->setText(QStringLiteral("exploit2026"));
        QTest::keyClick(m_frm->login.edPwd, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([this] { return !Dm().SigningIn(); }, 30000));
        QCOMPARE(m_install.takeBoxes(), QStringList());
        QVERIFY(m_frm->bInitComplete);
        // The first loading: today's infractions once WEBFLEET's drivers came.
        QVERIFY(
            QTest::qWaitFor([this] { return Dm().Infractions->LastSuccess().isValid(); }, 180000));
        QVERIFY(!Dm().Infractions->Snapshot()->drivers.isEmpty());
        QVERIFY(!m_view->DriverFilter()->Items().isEmpty());
        m_frm->stprMain->setCurrentWidget(m_frm->stpInfraction);
        // The window placed itself maximized on the screen: a known size.
        m_frm->showNormal();
        m_frm->resize(1400, 900);
    }

    void cleanupTestCase() {
        m_modelTester.reset();
        m_proxyTester.reset();
        m_frm.reset();
        m_dm.reset();
        m_sim.reset();
    }

    // The last four weeks: every infraction held is listed (all drivers and
    // types are selected), with a known label and its icon; the badge
    // counts them.
    void listsTheLastFourWeeks() {
        const QDate today = LocalToday();
        m_view->dtpInfractionsFrom->setDate(today.addDays(-27));
        m_view->dtpInfractionsTo->setDate(today);
        QVERIFY(Refresh());
        QVERIFY(m_loadingShown);
        QVERIFY(m_view->panLoadingInfractions->isHidden());
        const data::TInfractionsQuery asked{DayNumber(today.addDays(-27)), DayNumber(today)};
        QCOMPARE(Dm().Infractions->Snapshot()->query, asked);
        QVERIFY(Rows() > 0);
        QCOMPARE(Rows(), int(Held().size()));
        for (int r = 0; r < Rows(); ++r) {
            const infr::TInfractionRow& row = Row(r);
            QVERIFY2(infr::TypeLabels().contains(row.cells[0]), qPrintable(row.cells[0]));
            QCOMPARE(row.icon, infr::TypeIndex(row.cells[0]));
            QVERIFY(!Proxy()->index(r, colIcon).data(Qt::DecorationRole).value<QIcon>().isNull());
            QCOMPARE(Proxy()->index(r, colStart).data().toString(), LocalText(row.from));
            QVERIFY(Dm().Infractions->Snapshot()->drivers.contains(row.driverNo));
        }
        QCOMPARE(m_view->BadgeCount(), Rows());
        QCOMPARE(m_frm->TabBadge(m_frm->stpInfraction), Rows());
        QVERIFY(m_view->btnPrintLetterInfractions->isEnabled());
        QVERIFY(m_view->slabStale->isHidden());
    }

    void filters() {
        TFilterPanel* drivers = m_view->DriverFilter();
        const int all = Rows();
        QVERIFY(all > 0);
        QCOMPARE(drivers->Caption()->toolTip(),
                 Lang(QStringLiteral("STR_EVERYBODY"), QStringLiteral("Tout le monde")));

        // The list opens under its caption.
        QTest::mouseClick(drivers->Button(), Qt::LeftButton);
        QVERIFY(drivers->IsShown());
        const QPoint captionBottom = drivers->Caption()->mapTo(
            m_frm->stpInfraction, drivers->Caption()->rect().bottomLeft());
        QCOMPARE(drivers->Frame()->x(), captionBottom.x());
        QVERIFY(drivers->Frame()->y() > captionBottom.y());
        QCOMPARE(drivers->List()->count(), drivers->Items().size());
        if (const QString dir = qEnvironmentVariable("TARV_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(m_frm->grab().save(QDir(dir).filePath(QStringLiteral("infractions.png"))));
        }

        // Nobody: said at once, shown only once the list is closed.
        ClickLink(PanelLink(drivers, "slabNone"));
        QCOMPARE(drivers->Caption()->text(),
                 Lang(QStringLiteral("STR_NO_RECIPIENT"), QStringLiteral("Aucun chauffeur")));
        QVERIFY(drivers->List()->selectedItems().isEmpty());
        QCOMPARE(Rows(), all);
        QCOMPARE(m_frm->TabBadge(m_frm->stpInfraction), all);
        ClickLink(PanelLink(drivers, "slabClose"));
        QVERIFY(!drivers->IsShown());
        QCOMPARE(Rows(), 0);
        QCOMPARE(m_view->BadgeCount(), 0);
        QCOMPARE(m_frm->TabBadge(m_frm->stpInfraction), 0);
        QVERIFY(Badge() && Badge()->isHidden());
        QVERIFY(!m_view->btnPrintLetterInfractions->isEnabled());

        // One driver with infractions: his name, his rows, all of them.
        const QString account = Account();
        const QString no = infr::DriverNumber(Held().front(), account);
        int index = -1;
        for (int i = 0; i < drivers->Items().size(); ++i)
            if (drivers->Items()[i].key == no)
                index = i;
        QVERIFY2(index >= 0, qPrintable(no));
        const QString name = drivers->Items()[index].caption;
        QTest::mouseClick(drivers->Button(), Qt::LeftButton);
        ClickItem(drivers->List(), index);
        QCOMPARE(drivers->Caption()->toolTip(), name);
        QCOMPARE(Rows(), 0);
        ClickLink(PanelLink(drivers, "slabClose"));
        const int his = HeldCount(
            [&](const TTWWorkingTimesAlert& i) { return infr::DriverNumber(i, account) == no; });
        QCOMPARE(Rows(), his);
        for (int r = 0; r < Rows(); ++r) {
            QCOMPARE(Row(r).driverNo, no);
            QCOMPARE(Proxy()->index(r, colDriver).data().toString(), name);
        }
        QCOMPARE(m_frm->TabBadge(m_frm->stpInfraction), his);
        QVERIFY(m_view->btnPrintLetterInfractions->isEnabled());
        QTest::mouseClick(drivers->Button(), Qt::LeftButton);
        ClickLink(PanelLink(drivers, "slabAll"));
        ClickLink(PanelLink(drivers, "slabClose"));
        QCOMPARE(Rows(), all);

        // One type: a double click in the list closes it and redisplays.
        TFilterPanel* types = m_view->TypeFilter();
        const QString label = Held().back().FsLabel;
        const int typeIndex = infr::TypeIndex(label);
        QVERIFY2(typeIndex >= 0, qPrintable(label));
        QTest::mouseClick(types->Caption(), Qt::LeftButton); // the caption opens it too
        QVERIFY(types->IsShown());
        ClickLink(PanelLink(types, "slabNone"));
        QCOMPARE(types->Caption()->text(), QStringLiteral("Aucun type"));
        DoubleClick(types->List(), types->List()->model()->index(typeIndex, 0));
        QVERIFY(!types->IsShown());
        QCOMPARE(types->Caption()->toolTip(), label);
        QCOMPARE(Rows(),
                 HeldCount([&](const TTWWorkingTimesAlert& i) { return i.FsLabel == label; }));
        for (int r = 0; r < Rows(); ++r)
            QCOMPARE(Proxy()->index(r, colType).data().toString(), label);
        QCOMPARE(m_frm->TabBadge(m_frm->stpInfraction), Rows());
        QTest::mouseClick(types->Button(), Qt::LeftButton);
        ClickLink(PanelLink(types, "slabAll"));
        QTest::mouseClick(types->Button(), Qt::LeftButton);
        QVERIFY(!types->IsShown());
        QCOMPARE(types->Caption()->text(), QStringLiteral("Tous les types"));
        QCOMPARE(Rows(), all);
    }

    void sorting() {
        QVERIFY(Rows() > 1);
        const auto start = [](const infr::TInfractionRow& r) {
            return r.from;
        };
        const auto value = [](const infr::TInfractionRow& r) {
            return r.value;
        };
        const auto icon = [](const infr::TInfractionRow& r) {
            return r.icon;
        };
        ClickHeader(colStart);
        QVERIFY(Ordered(colStart, Qt::AscendingOrder, start));
        ClickHeader(colStart);
        QVERIFY(Ordered(colStart, Qt::DescendingOrder, start));

        // "Infraction" by the measured value.
        ClickHeader(colValue);
        QVERIFY(Ordered(colValue, Qt::AscendingOrder, value));

        // Each column flips its own direction: the icon's first click is
        // ascending whatever the others did, and the start's third click
        // comes back to ascending in between.
        ClickHeader(colIcon);
        QVERIFY(Ordered(colIcon, Qt::AscendingOrder, icon));
        ClickHeader(colStart);
        QVERIFY(Ordered(colStart, Qt::AscendingOrder, start));
        ClickHeader(colIcon);
        QVERIFY(Ordered(colIcon, Qt::DescendingOrder, icon));
        // A new snapshot keeps the order.
        m_view->DoViewInfractions();
        QVERIFY(Ordered(colIcon, Qt::DescendingOrder, icon));

        // Whatever the demo has: "1j 02:00" is longer than "20:00" though
        // its text sorts before it.
        auto amplitude = [](double days) {
            TTWWorkingTimesAlert i;
            i.FsLabel = QStringLiteral("Amplitude de travail");
            i.FiType = 2;
            i.FdValue = days;
            return infr::BuildRow(i, QString());
        };
        m_view->Model()->SetRows({amplitude(20.0 / 24), amplitude(1 + 2.0 / 24)});
        const auto valueTexts = [this] {
            return QStringList{Proxy()->index(0, colValue).data().toString(),
                               Proxy()->index(1, colValue).data().toString()};
        };
        ClickHeader(colValue);
        QCOMPARE(valueTexts(), (QStringList{QStringLiteral("1j 02:00"), QStringLiteral("20:00")}));
        ClickHeader(colValue);
        QCOMPARE(valueTexts(), (QStringList{QStringLiteral("20:00"), QStringLiteral("1j 02:00")}));
        m_view->DoViewInfractions();
        QCOMPARE(Rows(), int(Held().size()));
    }

    // A double click opens a window of its own on the driver and the
    // infraction's days, its anomaly row highlighted; closed, it is gone.
    void doubleClickOpensTheDetail() {
        QVERIFY(Rows() > 0);
        const int r = Rows() / 2;
        const infr::TInfractionRow row = Row(r);
        const QList<TFrmTimeWorking*> before = m_frm->findChildren<TFrmTimeWorking*>();
        DoubleClick(m_view->lvInfractions, Proxy()->index(r, colDriver));
        QPointer<TFrmTimeWorking> w;
        for (TFrmTimeWorking* f : m_frm->findChildren<TFrmTimeWorking*>())
            if (!before.contains(f))
                w = f;
        QVERIFY(w);
        QVERIFY(w->objectName().startsWith(QStringLiteral("FTW_")));
        QVERIFY(w->isWindow() && w->isVisible());
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(w->Driver().FsDriverNo, row.driverNo);
        QCOMPARE(w->dFromLAT, std::floor(UtcToLocal(row.from)));
        QCOMPARE(w->dToLAT, std::floor(UtcToLocal(std::max(row.from, row.to))));
        QSignalSpy settled(w.data(), &TFrmTimeWorking::loadSettled);
        QVERIFY(settled.wait(180000) || !settled.isEmpty());
        QCOMPARE(w->lbHeader->text(), row.driverNo + u'-' + row.driverName);
        int highlighted = 0;
        for (const wtd::TAnomalyRow& a : w->anomalyModel->Rows()) {
            if (!a.highlighted)
                continue;
            ++highlighted;
            QVERIFY(!a.isAlert);
            QCOMPARE(a.utc, row.from);
            QCOMPARE(a.type, QStringLiteral("Infraction ") + row.cells[0]);
        }
        QVERIFY(highlighted >= 1);

        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    // The letter to the selected row's driver: named after him, every
    // infraction of his with local dates and a "Détail" line only where
    // there is one; printed, the PDF holds him and his infractions.
    void printsTheLetter() {
        QVERIFY(Rows() > 0);
        // The driver with the most infractions.
        const QString account = Account();
        QHash<QString, int> counts;
        for (const TTWWorkingTimesAlert& i : Held())
            ++counts[infr::DriverNumber(i, account)];
        int r = 0;
        for (int i = 0; i < Rows(); ++i)
            if (counts.value(Row(i).driverNo) > counts.value(Row(r).driverNo))
                r = i;
        const infr::TInfractionRow row = Row(r);
        m_view->lvInfractions->scrollTo(Proxy()->index(r, colDriver));
        QTest::mouseClick(m_view->lvInfractions->viewport(), Qt::LeftButton, {},
                          m_view->lvInfractions->visualRect(Proxy()->index(r, colDriver)).center());
        QCOMPARE(m_view->lvInfractions->selectionModel()->selectedRows().value(0).row(), r);

        QTest::mouseClick(m_view->btnPrintLetterInfractions, Qt::LeftButton);
        QCOMPARE(m_install.takeBoxes(), QStringList());
        QPointer<TFrmEditor> editor;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TFrmEditor*>(w); e && e->isVisible())
                editor = e;
        QVERIFY(editor);
        const std::unique_ptr<TFrmEditor, void (*)(TFrmEditor*)> closeAtEnd(
            editor.data(), [](TFrmEditor* e) { delete e; });
        QCOMPARE(editor->windowTitle(), QStringLiteral("releve_infractions_") +
                                            letter::SafeFileNamePart(row.driverName) +
                                            QStringLiteral(".rtf - Tarvelinaro"));
        QCOMPARE(QFileInfo(editor->FileName()).absolutePath(),
                 QDir(m_install.programFolder()).absolutePath());

        const QString text = editor->Editor->toPlainText();
        QVERIFY(text.contains(row.driverName));
        int his = 0, described = 0;
        for (const TTWWorkingTimesAlert& i : Held()) {
            if (infr::DriverNumber(i, account) != row.driverNo)
                continue;
            ++his;
            described += i.FsDescription.isEmpty() ? 0 : 1;
            const QString line =
                QStringLiteral("\"%1\" du %2 au %3")
                    .arg(i.FsLabel, LocalText(i.FdDateFrom), LocalText(i.FdDateTo));
            QVERIFY2(text.contains(line), qPrintable(line));
            if (!i.FsDescription.isEmpty())
                QVERIFY(text.contains(QStringLiteral("Détail : ") + i.FsDescription));
        }
        QCOMPARE(int(text.count(QStringLiteral("Type d'infraction : "))), his);
        QCOMPARE(int(text.count(QStringLiteral("Détail : "))), described);

        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_out.filePath(QStringLiteral("lettre.pdf"));
        printer.setOutputFileName(pdf);
        editor->PrintDocument(&printer);
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString printed = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(printed.contains(row.driverName), qPrintable(printed));
        QVERIFY2(printed.contains(u'"' + row.cells[0] + u'"'), qPrintable(printed));
    }

    // The infractions cannot be read: the list stays as it was, and a line
    // says from when; the next load that works takes it away.
    void failedLoadKeepsTheList() {
        QVERIFY(Rows() > 0);
        QList<QStringList> before;
        for (const infr::TInfractionRow& row : m_view->Model()->Rows())
            before.append(row.cells);
        const int badge = m_frm->TabBadge(m_frm->stpInfraction);
        m_sim->admin(QStringLiteral("faultop=TTWGetWorkingTimesAlerts"));
        const bool loaded = Refresh();
        m_sim->admin(QStringLiteral("faultop="));
        QVERIFY(!loaded);
        QVERIFY(Dm().Infractions->Stale());
        QList<QStringList> after;
        for (const infr::TInfractionRow& row : m_view->Model()->Rows())
            after.append(row.cells);
        QCOMPARE(after, before);
        QCOMPARE(m_frm->TabBadge(m_frm->stpInfraction), badge);
        QVERIFY(m_view->panLoadingInfractions->isHidden());
        QVERIFY(m_view->slabStale->isVisible());
        const QString when = Dm().Infractions->LastSuccess().toString(QStringLiteral("HH:mm"));
        QVERIFY2(m_view->slabStale->text().contains(when), qPrintable(m_view->slabStale->text()));
        QVERIFY(Refresh());
        QVERIFY(m_view->slabStale->isHidden());
        QCOMPARE(Rows(), before.size());
    }

    // No driver: nothing is asked (an empty list would mean every driver to
    // the backend), and the load ends with an empty list.
    void noDriverAsksNothing() {
        data::TInfractionsStore store(Dm());
        QSignalSpy loaded(&store, &data::TInfractionsStore::loaded);
        QSignalSpy settled(&store, &data::TStore::settled);
        const QDir exchange(Dm().AgentSetup().exchangeDir);
        const QStringList pattern{
            QString::number(int(data::WorkingTimesAlertsQuery(0, QString(), 0, 0).type)) +
            QStringLiteral("_*")};
        const QStringList requests = exchange.entryList(pattern, QDir::Files);
        const double today = DayNumber(LocalToday());
        const data::TInfractionsQuery week{today - 6, today};
        store.Load(week, {});
        QVERIFY(store.IsLoading());
        QCOMPARE(exchange.entryList(pattern, QDir::Files), requests);
        QVERIFY(settled.wait(30000) || !settled.isEmpty());
        QCOMPARE(settled.count(), 1);
        QCOMPARE(settled.first().at(0).toBool(), true);
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!store.IsLoading() && !store.Stale());
        QCOMPARE(store.Snapshot()->query, week);
        QVERIFY(store.Snapshot()->drivers.isEmpty());
        QVERIFY(store.Snapshot()->infractions.empty());
        QCOMPARE(exchange.entryList(pattern, QDir::Files), requests);
    }
};

QTEST_MAIN(Tst_InfractionsView)
#include "tst_infractions_view.moc"
