// The "Adresse" dialog. First with a stand-in geocoder answering when the
// test says so: an address is geocoded once before it is accepted, any edit
// asks for a new geocoding, the buttons wait for the answer, "Annuler"
// drops a late one, an address without a hit is refused. Then signed in to
// zaze-sim as the demo user: a driver's home edited from the drivers list
// and written to WEBFLEET (alone: his other fields stay as WEBFLEET has
// them), an unknown town, a refused update, and the company's depot saved
// into the client ini file, or not when the file cannot be written.

#include "client_install.h"
#include "core/addresses.h"
#include "core/client_settings.h"
#include "core/drivers.h"
#include "core/globals.h"
#include "data/d_data.h"
#include "data/drivers_store.h"
#include "sim_process.h"
#include "support/write_faults.h"
#include "views/address_dialog.h"
#include "views/drivers_model.h"
#include "views/drivers_view.h"
#include "views/msgbox.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace tarv;

namespace {

// The key written, beside the simulator's URL, into the install's [Webfleet] section in
// initTestCase.
const char* const kSimWebfleetApiKey = "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34";

// Written before the suite and again before each depot row. The depot dialog opens on its DEPOT
// section, and a row that must not save expects the file back byte for byte. Latitude and
// longitude use six decimals, as the saved file does.
const QString kIni = QStringLiteral("[Options]\nDisplayDiagram=1\n"
                                    "[DEPOT]\nAddrNr=\nAddrStreet=Cours Jean Jaurès\n"
                                    "AddrZipCode=38000\nAddrCity=Grenoble\nAddrCountry=FR\n"
                                    "Latitude=45.188500\nLongitude=5.724500\n"
                                    "[GUI]\nLastAccount=TRANSPORTS DELMAS\nLastUserLogin=demo\n");

using THit = std::optional<TTTWGeocodedAddress>;

// A geocoder that keeps every question and answers only when told.
struct TStandInGeocoder {
    // Each query in the order asked, so its size is the number of geocodings the dialog started.
    QList<TGeocodeQuery> queries;
    // Only the latest callback is kept: a second question replaces the first, and the earlier
    // answer can no longer be given.
    std::function<void(THit)> pending;

    TGeocoder geocoder() {
        return [this](QObject*, const TGeocodeQuery& q, std::function<void(THit)> done) {
            queries.append(q);
            pending = std::move(done);
        };
    }
    // std::exchange clears pending before the callback runs. A second answer without a new
    // question does nothing, and a question asked from inside the callback keeps its own pending.
    void answer(const THit& hit) {
        if (auto done = std::exchange(pending, {}))
            done(hit);
    }
};

// The dialog builds its result lines from these fields: "12 Rue de la République" from the number
// and street, and "Lyon (FR-69002)" from the city, country and postcode.
TTTWGeocodedAddress LyonHit() {
    TTTWGeocodedAddress h;
    h.FsAddrNr = QStringLiteral("12");
    h.FsAddrStreet = QStringLiteral("Rue de la République");
    h.FsAddrZipCode = QStringLiteral("69002");
    h.FsAddrCity = QStringLiteral("Lyon");
    h.FsAddrCountry = QStringLiteral("FR");
    h.FdLatitude = 45.7601;
    h.FdLongitude = 4.8357;
    return h;
}

// An address as stored before: a street, its town, its position.
TTTWGeocodedAddress Stored(const QString& country = QStringLiteral("FR")) {
    TTTWGeocodedAddress a;
    a.FsAddrStreet = QStringLiteral("Cours Jean Jaurès");
    a.FsAddrZipCode = QStringLiteral("38000");
    a.FsAddrCity = QStringLiteral("Grenoble");
    // The country is a parameter so storedCountryShownAndSent can store "CH", "F" or "XX". The
    // street number stays empty.
    a.FsAddrCountry = country;
    a.FdLatitude = 45.1885;
    a.FdLongitude = 5.7245;
    return a;
}

// A real mouse click has no effect on a disabled button, and the cases rely on this to check that
// the buttons wait for a geocoding.
void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces an edit's text as the user does: all selected, then typed (an
// accented letter comes as the text of its key, as a French keyboard gives
// it).
void Retype(QLineEdit* edit, const QString& text) {
    // Ctrl+A then Delete empties the edit, so an empty text leaves it blank, as the postcode in
    // unknownTownRefusedThenCancelled.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // ASCII characters go as key clicks. Others, such as é, go as a key event whose text is the
    // character, since keyClick takes only a char.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// An unreadable file gives an empty array, so the comparison with the expected ini fails instead
// of stopping the suite.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Strips both home-position tags, so two descriptions compare on everything else that a home write
// must leave as it was.
QString WithoutHome(const QString& description) {
    return drv::RemoveTag(drv::RemoveTag(description, QStringLiteral("DOM_LATI")),
                          QStringLiteral("DOM_LONGI"));
}

} // namespace

class Tst_AddressDialog : public QObject {
    Q_OBJECT

    ClientInstall m_install;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<TdmData> m_dm;
    std::unique_ptr<QWidget> m_page;
    TDriversView* m_view = nullptr;
    // Bound when the object is built, to the texts of the message boxes the install records.
    // m_install is declared first, so it already exists at that point.
    QStringList& m_boxes = m_install.boxes();

    TdmData& Dm() { return *m_dm; }

    // The address dialog opened on the drivers' page, once it shows.
    TFEditAddress* OpenedDialog() {
        // Keeps the last visible dialog found. After 5 seconds without one it stays null, and the
        // callers check for that.
        TFEditAddress* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (TFEditAddress* d : m_page->findChildren<TFEditAddress*>())
                    if (d->isVisible())
                        found = d;
                return found != nullptr;
            },
            5000);
        return found;
    }

    // Read anew from the store's current snapshot at each call, so after a reload it gives the
    // driver as reloaded.
    const TTTWDriver* SnapshotDriver(const QString& no) {
        return Dm().Drivers->Snapshot()->drivers.GetDriverByNo(no);
    }
    // Asks WEBFLEET itself, not the store. An empty driver stands for none or several.
    TTTWDriver WebfleetDriver(const QString& no) {
        const TTTWDriverList list = Dm().Webfleet.TTWShowDriver(Dm().WebfleetLogin(), {}, no);
        return list.GetCount() == 1 ? list[0] : TTTWDriver();
    }
    // Only the error id comes back, and the callers compare it with kTTWNoError.
    QString WebfleetCall(const QString& action, const TTWebfleetClient::TParams& params) {
        return Dm().Webfleet.TTWCallWebfleet(Dm().WebfleetLogin(), action, params).FsErrorId;
    }

    // The drivers list's context menu at the row of `driverNo` (at the
    // list's top when the list is empty), as a right click opens it.
    void OpenDriverMenu(const QString& driverNo) {
        QTableView* table = m_view->lvTdbDrivers;
        // Used as is when no driver is given: a point near the list's top-left, where an empty
        // list has no row.
        QPoint at(20, 10);
        if (!driverNo.isEmpty()) {
            const QModelIndex index = m_view->proxy->mapFromSource(
                m_view->model->index(m_view->model->RowOfDriver(driverNo), 0));
            table->scrollTo(index);
            at = table->visualRect(index).center();
            // The right click selects the row under the pointer.
            QTest::mouseClick(table->viewport(), Qt::RightButton, {}, at);
        }
        // A right click through QTest does not produce a context-menu event, so one is sent with
        // the same point, local and global.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
    }
    void ChooseMenuEntry(QAction* action) {
        // Clicks at the entry's centre inside the open menu, as the user picks it.
        QTest::mouseClick(m_view->pmDriver, Qt::LeftButton, {},
                          m_view->pmDriver->actionGeometry(action).center());
    }

    // The dialog of a driver's home, from the drivers list's menu.
    TFEditAddress* EditHomeOf(const QString& driverNo) {
        OpenDriverMenu(driverNo);
        // A disabled entry gives null at once, so the caller's QVERIFY fails without waiting for a
        // dialog.
        if (!m_view->pitmModifyAddDriver->isEnabled())
            return nullptr;
        ChooseMenuEntry(m_view->pitmModifyAddDriver);
        return OpenedDialog();
    }

    bool GeocodingDone(TFEditAddress* dialog) {
        QPointer<TFEditAddress> d(dialog);
        // The QPointer turns null if the dialog is deleted while waiting, and that counts as done.
        // The wait lasts up to 30 seconds for the simulator's geocoder.
        return QTest::qWaitFor([&] { return !d || !d->Geocoding(); }, 30000);
    }

private slots:
    void initTestCase() {
        // The order matters: the agent program, then the simulator, then the install pointing at
        // it, the ini, the globals and the data module with the ini's depot. Only then come the
        // demo sign-in, the drivers page and a first load of the drivers.
        QVERIFY2(QFileInfo(qEnvironmentVariable("TARV_AGENT_PROGRAM")).isExecutable(),
                 "TARV_AGENT_PROGRAM is not set");
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        QVERIFY2(m_install.create(m_sim->host(),
                                  QStringLiteral("[Webfleet]\nUrl=%1\nApiKey=%2")
                                      .arg(m_sim->host(), QLatin1String(kSimWebfleetApiKey))),
                 qPrintable(m_install.error()));
        QVERIFY(m_install.writeIni(kIni));
        bDebugMode = false;
        bSoapAttachment = false;
        m_dm = std::make_unique<TdmData>();
        Dm().FDepotAddress = ReadSettings(m_install.iniFile()).FDepotAddress;
        // -2 stands for "no answer yet". The sign-in callback replaces it, and only 0 lets the
        // suite go on.
        int status = -2;
        Dm().OpenSession(QStringLiteral("demo"), QStringLiteral("demo"),
                         [&](const TdmData::TSignInOutcome& o) { status = o.status; });
        QTRY_COMPARE_WITH_TIMEOUT(status, 0, 30000);

        m_page = std::make_unique<QWidget>();
        m_page->resize(1600, 900);
        m_view = new TDriversView(&Dm(), m_page.get());
        m_view->StartAfterLogin();
        m_view->FormShow();
        m_page->show();
        // The spy exists before the timer starts the load, so a quick load cannot be missed.
        QSignalSpy loaded(Dm().Drivers, &data::TDriversStore::loaded);
        Dm().TimerDriverTimer();
        // Waits for both a load and the end of the drivers refresh, up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0 && !Dm().Refresh.IsWorking(data::rfDrivers),
                                 60000);
        m_view->DoViewDrivers();
        // The demo account lists 30 drivers. cleanup and menuEntryOnlyOnADriverRow take 30 as the
        // count of an unfiltered list.
        QCOMPARE(m_view->proxy->rowCount(), 30);
    }

    void cleanupTestCase() {
        // The page, which owns the view and any dialog, goes before the data module it uses. The
        // simulator is stopped last.
        m_page.reset();
        m_dm.reset();
        SetMessageBoxHandler({});
        m_sim.reset();
    }

    // Each case then sees only the boxes it raised itself.
    void init() { m_boxes.clear(); }
    // A case that failed half-way leaves neither its menu nor its filter.
    void cleanup() {
        m_view->pmDriver->hide();
        // Any other count means a filter is left on.
        if (m_view->proxy->rowCount() != 30)
            m_view->ClearFilter();
    }

    // ---- With a stand-in geocoder --------------------------------------

    // "Valider" on an address as opened: one geocoding, the buttons waiting
    // for it, then the dialog closes accepted with the hit.
    void validateGeocodesOnceThenAccepts() {
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        const TTTWGeocodedAddress stored = Stored();
        dialog.InitAddress(&stored);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        Click(dialog.btnValidate);
        // "Valider" on an address not yet geocoded asks once, with the fields as stored.
        QCOMPARE(g.queries.size(), 1);
        QCOMPARE(g.queries[0].street, QStringLiteral("Cours Jean Jaurès"));
        QCOMPARE(g.queries[0].zip, QStringLiteral("38000"));
        QCOMPARE(g.queries[0].city, QStringLiteral("Grenoble"));
        QCOMPARE(g.queries[0].country, QStringLiteral("FR"));
        // While it runs only "Annuler" answers.
        QVERIFY(!dialog.btnValidate->isEnabled());
        QVERIFY(!dialog.sbtnGeocode->isEnabled());
        QVERIFY(dialog.btnCancel->isEnabled());
        // These clicks reach disabled buttons and must start no second question.
        Click(dialog.btnValidate);
        Click(dialog.sbtnGeocode);
        QCOMPARE(g.queries.size(), 1);
        QCOMPARE(accepted.count(), 0);

        g.answer(LyonHit());
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.AdrGeocoded(), THit(LyonHit()));
        QCOMPARE(dialog.slabGeocodedAddr->text(), QStringLiteral("12 Rue de la République"));
        QCOMPARE(dialog.slabGeocodedCity->text(), QStringLiteral("Lyon (FR-69002)"));
        QVERIFY(m_boxes.isEmpty());
    }

    // Checked with "Valider l'adresse": neither that button again nor
    // "Valider" asks a second time.
    void geocodedAddressNeedsNoSecondGeocoding() {
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        const TTTWGeocodedAddress stored = Stored();
        dialog.InitAddress(&stored);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // "Valider l'adresse" keeps the dialog open after a hit; only "Valider" closes it.
        Click(dialog.sbtnGeocode);
        g.answer(LyonHit());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.slabGeocodedCity->text(), QStringLiteral("Lyon (FR-69002)"));
        QVERIFY(dialog.btnValidate->isEnabled() && dialog.sbtnGeocode->isEnabled());
        // Unchanged since the hit, so neither click makes a new query; the count stays 1 on the
        // check below.
        Click(dialog.sbtnGeocode);
        QCOMPARE(accepted.count(), 0);
        Click(dialog.btnValidate);
        QCOMPARE(g.queries.size(), 1);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.AdrGeocoded(), THit(LyonHit()));
    }

    // Any edit of the address after a hit: the result lines go, and the
    // next "Valider" geocodes the address as it now is.
    void anyEditNeedsGeocodingAgain_data() {
        // Which field is edited, and the query that must follow the edit.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::newRow("address") << "address"
                                 << "Cours Jean Jaurès bis"
                                 << "38000"
                                 << "Grenoble"
                                 << "FR";
        // One backspace at the end turns 38000 into 3800.
        QTest::newRow("postcode") << "zip"
                                  << "Cours Jean Jaurès"
                                  << "3800"
                                  << "Grenoble"
                                  << "FR";
        QTest::newRow("city") << "city"
                              << "Cours Jean Jaurès"
                              << "38000"
                              << "Grenoblex"
                              << "FR";
        QTest::newRow("country") << "country"
                                 << "Cours Jean Jaurès"
                                 << "38000"
                                 << "Grenoble"
                                 << "IT";
    }
    void anyEditNeedsGeocodingAgain() {
        QFETCH(QString, field);
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        const TTTWGeocodedAddress stored = Stored();
        dialog.InitAddress(&stored);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        Click(dialog.sbtnGeocode);
        g.answer(LyonHit());
        QVERIFY(!dialog.slabGeocodedAddr->text().isEmpty());

        // The text set by InitAddress leaves the cursor at its end, so typed text is appended:
        // "Cours Jean Jaurès" becomes "Cours Jean Jaurès bis".
        if (field == u"address")
            QTest::keyClicks(dialog.edAddress, QStringLiteral(" bis"));
        else if (field == u"zip")
            QTest::keyClick(dialog.edCP, Qt::Key_Backspace);
        else if (field == u"city")
            QTest::keyClicks(dialog.edCity, QStringLiteral("x"));
        else
            QTest::keyClick(dialog.cbCountry, Qt::Key_Down); // France -> Italie
        // The edit clears the result lines at once, without waiting for "Valider".
        QCOMPARE(dialog.slabGeocodedAddr->text(), QString());
        QCOMPARE(dialog.slabGeocodedCity->text(), QString());

        Click(dialog.btnValidate);
        // The second query carries the edited address. The first came from "Valider l'adresse".
        QCOMPARE(g.queries.size(), 2);
        QCOMPARE(accepted.count(), 0);
        const TGeocodeQuery& q = g.queries[1];
        QTEST(q.street, "street");
        QTEST(q.zip, "zip");
        QTEST(q.city, "city");
        QTEST(q.country, "country");
        g.answer(LyonHit());
        QCOMPARE(accepted.count(), 1);
    }

    // An edit while the geocoding runs: its answer is about another address
    // and is dropped; the buttons are free again at once.
    void anEditDuringGeocodingDropsItsAnswer() {
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        const TTTWGeocodedAddress stored = Stored();
        dialog.InitAddress(&stored);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        Click(dialog.btnValidate);
        // Typing while the question runs frees both buttons again, and the running question loses
        // its right to answer.
        QTest::keyClicks(dialog.edCity, QStringLiteral("x"));
        QVERIFY(dialog.btnValidate->isEnabled() && dialog.sbtnGeocode->isEnabled());
        // This answers the first question, asked before the edit, so the dialog must ignore it.
        g.answer(LyonHit());
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.slabGeocodedAddr->text(), QString());
        // The address as edited is asked anew, with "Grenoblex" as its city.
        Click(dialog.btnValidate);
        QCOMPARE(g.queries.size(), 2);
        QCOMPARE(g.queries[1].city, QStringLiteral("Grenoblex"));
    }

    // "Annuler" while the geocoding runs, then its answer: nothing moves.
    void cancelDuringGeocodingDropsTheLateAnswer_data() {
        // Both a hit and a failure arriving after "Annuler" must be dropped.
        QTest::addColumn<bool>("hit");
        QTest::newRow("late hit") << true;
        QTest::newRow("late failure") << false;
    }
    void cancelDuringGeocodingDropsTheLateAnswer() {
        QFETCH(bool, hit);
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        const TTTWGeocodedAddress stored = Stored();
        dialog.InitAddress(&stored);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        Click(dialog.btnValidate);
        // "Annuler" rejects at once, without waiting for the answer.
        Click(dialog.btnCancel);
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!dialog.isVisible());
        g.answer(hit ? THit(LyonHit()) : THit());
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        // Still the address given to InitAddress, since the late hit was not taken.
        QCOMPARE(dialog.AdrGeocoded(), THit(stored));
        QCOMPARE(dialog.slabGeocodedAddr->text(), QString());
        // Not even a late failure raises a box.
        QCOMPARE(m_boxes, QStringList());
    }

    // No hit: said in the result line; "Valider" asks again and, still
    // without a hit, refuses with a box and keeps the dialog open.
    void addressWithoutHitIsRefused() {
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        const TTTWGeocodedAddress stored = Stored();
        dialog.InitAddress(&stored);
        dialog.show();
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        Click(dialog.sbtnGeocode);
        // std::nullopt is how the geocoder says "no hit".
        g.answer(std::nullopt);
        QCOMPARE(dialog.slabGeocodedAddr->text(), QStringLiteral("Adresse non géocodée"));
        QCOMPARE(dialog.slabGeocodedCity->text(), QString());
        // A failure from "Valider l'adresse" only fills the result line. The box comes only from
        // "Valider", below.
        QCOMPARE(m_boxes, QStringList());

        Click(dialog.btnValidate);
        QCOMPARE(g.queries.size(), 2);
        g.answer(std::nullopt);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("L'adresse n'a pas pu être géocodée")});
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog.isVisible());
        // After the refused "Valider", the dialog holds no geocoded address.
        QCOMPARE(dialog.AdrGeocoded(), THit());
    }

    void editsKeepTheirMaximumLength_data() {
        // Edits are found by object name, so a renamed edit makes its row fail at the QVERIFY.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("maximum");
        QTest::newRow("address") << "edAddress" << 50;
        QTest::newRow("postcode") << "edCP" << 6;
        QTest::newRow("city") << "edCity" << 50;
    }
    void editsKeepTheirMaximumLength() {
        QFETCH(QString, edit);
        QFETCH(int, maximum);
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        dialog.show();
        auto* e = dialog.findChild<QLineEdit*>(edit);
        QVERIFY(e);
        // Sixty characters is more than any maximum, so each edit must cut the text at its own
        // length.
        QTest::keyClicks(e, QString(60, u'7'));
        QCOMPARE(e->text(), QString(maximum, u'7'));
    }

    // The country of a stored address is shown and sent as it was stored.
    void storedCountryShownAndSent_data() {
        // The code as stored, the country shown in the list, and the code sent to the geocoder.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        QTest::newRow("Switzerland") << "CH"
                                     << "Suisse"
                                     << "CH";
        // The one-letter "F" shows as France and is sent as "FR".
        QTest::newRow("France by its short code") << "F"
                                                  << "France"
                                                  << "FR";
        // An unknown code is kept both as the shown text and as the sent value.
        QTest::newRow("unknown code") << "XX"
                                      << "XX"
                                      << "XX";
    }
    void storedCountryShownAndSent() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        TStandInGeocoder g;
        TFEditAddress dialog(nullptr, g.geocoder());
        const TTTWGeocodedAddress address = Stored(stored);
        dialog.InitAddress(&address);
        // Checked before show(), so InitAddress alone must set the list.
        QCOMPARE(dialog.cbCountry->currentText(), shown);
        QCOMPARE(dialog.sCountryCode(), sent);
        dialog.show();
        Click(dialog.btnValidate);
        QCOMPARE(g.queries.size(), 1);
        QCOMPARE(g.queries[0].country, sent);
    }

    // ---- Against the simulator -----------------------------------------

    void menuEntryOnlyOnADriverRow() {
        // Driver 1012 is listed, so a right click on his row lands on a driver.
        OpenDriverMenu(QStringLiteral("1012"));
        QVERIFY(m_view->pitmModifyAddDriver->isEnabled());
        m_view->pmDriver->hide();
        // No driver under the pointer: a filter that matches nobody.
        m_view->edTdbDriversFilter->setText(QStringLiteral("personne-de-ce-nom"));
        m_view->ApplyFilter();
        QCOMPARE(m_view->proxy->rowCount(), 0);
        // With no rows, the menu opens at the default point, where no driver lies.
        OpenDriverMenu(QString());
        QVERIFY(!m_view->pitmModifyAddDriver->isEnabled());
        m_view->ClearFilter();
        QCOMPARE(m_view->proxy->rowCount(), 30);
    }

    // A driver's new home: geocoded, then written to WEBFLEET with his home
    // position, and nothing else of him (his name and telephone, changed in
    // WEBFLEET meanwhile, stay as they are there).
    void driverHomeWrittenToWebfleet() {
        const QString no = QStringLiteral("1012");
        const TTTWDriver before = *SnapshotDriver(no);
        // Changed in WEBFLEET only, so the store's snapshot still has the old name and telephone.
        // A write of the whole driver from the snapshot would put them back, and the checks at the
        // end would catch it.
        QCOMPARE(WebfleetCall(QStringLiteral("updateDriverExtern"),
                              {{QStringLiteral("driverno"), no},
                               {QStringLiteral("name"), QStringLiteral("Nom changé ailleurs")},
                               {QStringLiteral("telmobile"), QStringLiteral("07 00 00 00 00")}}),
                 kTTWNoError);

        TFEditAddress* dialog = EditHomeOf(no);
        QVERIFY(dialog);
        QCOMPARE(dialog->edAddress->text(), before.FsStreet);
        QCOMPARE(dialog->edCP->text(), before.FsZip);
        QCOMPARE(dialog->edCity->text(), before.FsCity);
        // The driver's country was stored as "F".
        QCOMPARE(dialog->cbCountry->currentText(), QStringLiteral("France")); // stored "F"
        QCOMPARE(dialog->slabGeocodedAddr->text(), QString());

        Retype(dialog->edAddress, QStringLiteral("12 rue de la République"));
        Retype(dialog->edCP, QStringLiteral("69002"));
        Retype(dialog->edCity, QStringLiteral("Lyon"));
        Click(dialog->sbtnGeocode);
        QVERIFY(GeocodingDone(dialog));
        // The accents went away before the question was sent.
        QCOMPARE(dialog->slabGeocodedAddr->text(), QStringLiteral("12 rue de la Republique"));
        QCOMPARE(dialog->slabGeocodedCity->text(), QStringLiteral("Lyon (FR-69002)"));
        // Dereferenced without a check: a hit is required here.
        const TTTWGeocodedAddress hit = *dialog->AdrGeocoded();
        // The simulator's position for this address, within a hundredth of a degree.
        QVERIFY(std::abs(hit.FdLatitude - 45.7485) < 0.01 &&
                std::abs(hit.FdLongitude - 4.8467) < 0.01);
        // A screenshot is saved only when TARV_SHOT_DIR is set.
        if (const QString shots = qEnvironmentVariable("TARV_SHOT_DIR"); !shots.isEmpty())
            QVERIFY(dialog->grab().save(shots + QStringLiteral("/address_dialog.png")));

        // Set before "Valider", so the reload that follows the write is counted, and it must
        // happen exactly once.
        QSignalSpy loaded(Dm().Drivers, &data::TDriversStore::loaded);
        QPointer<TFEditAddress> open(dialog);
        Click(dialog->btnValidate);
        // The dialog deletes itself once closed, and the QPointer then turns null.
        QTRY_VERIFY(open.isNull());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
        QCOMPARE(m_boxes, QStringList());

        // The street as it comes back from WEBFLEET, number and street joined by a comma; the
        // snapshot must hold the same.
        const QString street = QStringLiteral("12, rue de la Republique");
        for (const TTTWDriver& d : {*SnapshotDriver(no), WebfleetDriver(no)}) {
            QCOMPARE(d.FsStreet, street);
            QCOMPARE(d.FsZip, QStringLiteral("69002"));
            QCOMPARE(d.FsCity, QStringLiteral("Lyon"));
            QCOMPARE(d.FsState, QStringLiteral("FR"));
            // The home position is kept to six decimals, so a latitude such as 45.74851234 is
            // expected as 45.748512.
            QCOMPARE(addr::HomeAddressOf(d).FdLatitude, std::round(hit.FdLatitude * 1e6) / 1e6);
            QCOMPARE(addr::HomeAddressOf(d).FdLongitude, std::round(hit.FdLongitude * 1e6) / 1e6);
            // Only the home tags of the description may change.
            QCOMPARE(WithoutHome(d.FsDescription), WithoutHome(before.FsDescription));
        }
        const TTTWDriver there = WebfleetDriver(no);
        // The values changed in WEBFLEET before the edit are kept.
        QCOMPARE(there.FsName1, QStringLiteral("Nom changé ailleurs"));
        QCOMPARE(there.FsTelMobile, QStringLiteral("07 00 00 00 00"));
        QCOMPARE(there.FsEmail, before.FsEmail);
    }

    // An unknown town never geocodes: "Valider" is refused, and "Annuler"
    // leaves the driver as he was.
    void unknownTownRefusedThenCancelled() {
        const QString no = QStringLiteral("1015");
        // Taken before the edit, to check after "Annuler" that the store's snapshot still compares
        // equal to it.
        const auto snapshot = Dm().Drivers->Snapshot();
        const TTTWDriver there = WebfleetDriver(no);
        TFEditAddress* dialog = EditHomeOf(no);
        QVERIFY(dialog);
        // The postcode is emptied, so the town alone is asked.
        Retype(dialog->edCP, QString());
        Retype(dialog->edCity, QStringLiteral("Trifouilly-les-Oies"));
        Click(dialog->sbtnGeocode);
        QVERIFY(GeocodingDone(dialog));
        QCOMPARE(dialog->slabGeocodedAddr->text(), QStringLiteral("Adresse non géocodée"));
        // "Valider" asks again because the first answer brought no hit; the second failure must
        // raise the box.
        Click(dialog->btnValidate);
        QVERIFY(GeocodingDone(dialog));
        QCOMPARE(m_boxes, QStringList{QStringLiteral("L'adresse n'a pas pu être géocodée")});
        QVERIFY(dialog->isVisible());

        QPointer<TFEditAddress> open(dialog);
        Click(dialog->btnCancel);
        QTRY_VERIFY(open.isNull());
        QCOMPARE(Dm().Drivers->Snapshot(), snapshot);
        const TTTWDriver after = WebfleetDriver(no);
        QCOMPARE(after.FsStreet, there.FsStreet);
        QCOMPARE(after.FsCity, there.FsCity);
        QCOMPARE(after.FsDescription, there.FsDescription);
    }

    // WEBFLEET refuses the update (the driver was renumbered there): the
    // user reads its code and text, the list keeps the old address.
    void refusedUpdateIsShownAndKeepsTheList() {
        const QString no = QStringLiteral("1007");
        const auto snapshot = Dm().Drivers->Snapshot();
        const TTTWDriver before = *SnapshotDriver(no);
        // Renumbering 1007 to 1097 in WEBFLEET makes the dialog's update for 1007 fail, while the
        // store still lists him as 1007.
        QCOMPARE(WebfleetCall(QStringLiteral("updateDriverExtern"),
                              {{QStringLiteral("driverno_old"), no},
                               {QStringLiteral("driverno"), QStringLiteral("1097")}}),
                 kTTWNoError);
        TFEditAddress* dialog = EditHomeOf(no);
        QVERIFY(dialog);
        QPointer<TFEditAddress> open(dialog);
        Click(dialog->btnValidate); // his address as it is, geocoded then sent
        // The dialog closes on the hit, and the update's refusal comes afterwards as a box.
        QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, 30000);
        // The box carries WEBFLEET's error code in brackets, followed by its text.
        QCOMPARE(m_boxes[0],
                 QStringLiteral("La mise à jour du chauffeur dans WEBFLEET a échoué.\n\n"
                                "[9026] Driver 1007 not found"));
        // Gives the driver back his number, so the simulator lists 1007 again for the later cases.
        QCOMPARE(WebfleetCall(QStringLiteral("updateDriverExtern"),
                              {{QStringLiteral("driverno_old"), QStringLiteral("1097")},
                               {QStringLiteral("driverno"), no}}),
                 kTTWNoError);
        // A refused update triggers no reload and leaves the snapshot as it was.
        QCOMPARE(Dm().Drivers->Snapshot(), snapshot);
        QCOMPARE(SnapshotDriver(no)->FsStreet, before.FsStreet);
        QCOMPARE(SnapshotDriver(no)->FsDescription, before.FsDescription);
    }

    // The depot: saved into the ini's DEPOT section and taken as the depot
    // once written; an ini that cannot be written keeps both as they were.
    void depotSavedOnlyOnceWritten_data() {
        // How the dialog ends; whether the depot is saved; whether an error text comes back.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("told");
        QTest::newRow("accepted") << "accept" << true << false;
        QTest::newRow("ini cannot be written") << "read-only" << false << true;
        QTest::newRow("cancelled") << "cancel" << false << false;
    }
    void depotSavedOnlyOnceWritten() {
        QFETCH(QString, how);
        // Each row starts from the same ini and the same depot, whatever the rows before it saved.
        QVERIFY(m_install.writeIni(kIni));
        const TTTWGeocodedAddress depotBefore = ReadSettings(m_install.iniFile()).FDepotAddress;
        Dm().FDepotAddress = depotBefore;
        // What the simulator answers for the address typed below.
        const TTTWGeocodedAddressList expected = Dm().Webfleet.TTWGeocodeAddress(
            Dm().WebfleetLogin(), QStringLiteral("12 rue de la République"),
            QStringLiteral("69002"), QStringLiteral("Lyon"), QStringLiteral("FR"), 2);
        // The simulator must give exactly one hit for this address, so the dialog's result is
        // known in advance.
        QCOMPARE(expected.Addresses().size(), size_t(1));
        // The depot as it should be saved from that hit. The checks below show that its number
        // stays empty and that its street is "12, rue de la Republique".
        const TTTWGeocodedAddress depot = addr::DepotFromHit(expected.Addresses().front());

        std::optional<bool> saved;
        QString error;
        {
            // Scoped to the block: the program folder is read-only only while the dialog saves.
            // Write access is back before the ini is read below. active() checks that the folder
            // really became read-only.
            std::optional<ReadOnlyFolder> readOnly;
            if (how == u"read-only") {
                readOnly.emplace(m_install.programFolder());
                QVERIFY(readOnly->active());
            }
            // The callback receives whether the depot was saved and an error text. It must be
            // called on every path, even "Annuler", since the wait below expects it.
            EditDepotAddress(m_page.get(), &Dm(), [&](bool s, const QString& e) {
                saved = s;
                error = e;
            });
            TFEditAddress* dialog = OpenedDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->edAddress->text(), QStringLiteral("Cours Jean Jaurès"));
            QCOMPARE(dialog->edCity->text(), QStringLiteral("Grenoble"));
            Retype(dialog->edAddress, QStringLiteral("12 rue de la République"));
            Retype(dialog->edCP, QStringLiteral("69002"));
            Retype(dialog->edCity, QStringLiteral("Lyon"));
            Click(how == u"cancel" ? dialog->btnCancel : dialog->btnValidate);
            // Up to 30 seconds for geocoding by the simulator and writing the file.
            QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 30000);
        }
        QTEST(*saved, "saved");
        QTEST(!error.isEmpty(), "told");
        // Not saved: the file keeps kIni byte for byte, and the depot in memory stays the one read
        // from it.
        if (!*saved) {
            QCOMPARE(QString::fromUtf8(ReadAll(m_install.iniFile())), kIni);
            QCOMPARE(Dm().FDepotAddress, depotBefore);
            return;
        }
        QCOMPARE(Dm().FDepotAddress, depot);
        QCOMPARE(depot.FsAddrNr, QString());
        QCOMPARE(depot.FsAddrStreet, QStringLiteral("12, rue de la Republique"));
        // Only the DEPOT section's values change. The other sections and the order of all keys
        // stay, and the position is written with six decimals.
        QCOMPARE(QString::fromUtf8(ReadAll(m_install.iniFile())),
                 QStringLiteral("[Options]\nDisplayDiagram=1\n"
                                "[DEPOT]\nAddrNr=\nAddrStreet=12, rue de la Republique\n"
                                "AddrZipCode=69002\nAddrCity=Lyon\nAddrCountry=FR\n"
                                "Latitude=%1\nLongitude=%2\n"
                                "[GUI]\nLastAccount=TRANSPORTS DELMAS\nLastUserLogin=demo\n")
                     .arg(QString::asprintf("%.6f", depot.FdLatitude),
                          QString::asprintf("%.6f", depot.FdLongitude)));
    }
};

// Builds the application and runs the slots in order. The .moc include is needed because Q_OBJECT
// is declared in this .cpp.
QTEST_MAIN(Tst_AddressDialog)
#include "tst_address_dialog.moc"
