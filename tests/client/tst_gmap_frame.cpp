// The map frame in a real web view (Xvfb, xcb) against the simulator's map
// service: a Lyon -> Grenoble route drawn with its markers and the view
// fitted, the service's fault shown in the error box with nothing drawn, a
// canned route with no polygon, calls queued before the page is ready, and
// a page that never reports its map.
//
// The page used here is a small stand-in written into the program folder:
// it keeps what it is asked to draw and reports it through TarvMapState(),
// so the suite checks the frame's side of the contract on its own.

#include "client/gmap_stub_page.h"
#include "client_install.h"
#include "data/d_data.h"
#include "sim_process.h"
#include "views/gmap_frame.h"
#include "views/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <QWebEnginePage>
#include <QWebEngineView>

#include <cmath>
#include <csignal>

#include <unistd.h>

namespace {

// Holds no script, so nothing on it can ever tell the frame that the map is ready;
// neverReadyPageIsUnavailable writes it over the page file so that the frame's wait for the map
// runs out.
const char kNeverReadyPage[] =
    "<!DOCTYPE html><html><body><p>carte</p><input id=\"result\"></body></html>";

// Lyon lies north and west of Grenoble (45.7485 > 45.1885, 4.8467 < 5.7245); the route tests rely
// on that order when they check the fitted rectangle and the centre.
const TCoord kLyon{45.7485, 4.8467};
const TCoord kGrenoble{45.1885, 5.7245};

// True only when the file opened and every byte went in; Truncate drops any longer earlier
// content, and the && skips the write when opening fails.
bool WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

// One simulator and one client install serve the whole run and are set up in initTestCase. Every
// test builds its own frame through NewFrame. init and cleanup reset the page file, the captured
// traces and boxes, and the simulator's faults between tests.
class TstGMapFrame : public QObject {
    Q_OBJECT

    ClientInstall m_install;
    // Started once and asked for its host; tests switch its delay and faults through admin(), and
    // cleanup clears them.
    std::unique_ptr<SimProcess> m_sim;
    // Holds gateway settings pointed at the simulator; frames built with nullptr instead have no
    // map service, which the searchAddress 'no service' row relies on.
    std::unique_ptr<TdmData> m_dm;
    // Every message the frame traces during the current test; tests search it for fixed French
    // phrases.
    QStringList m_traces;
    // One message box the client asked for, kept by the handler set in initTestCase so tests can
    // check its kind, title and text.
    struct Box {
        TBoxKind kind;
        QString title, text;
    };
    QList<Box> m_boxes;

    // The file the frame loads: init writes the test page here, and some tests replace or delete
    // it.
    QString PagePath() const { return m_install.programFolder() + QStringLiteral("gmv3.html"); }

    // The trace hook goes in first so messages from the steps that follow are caught too; empty
    // tile settings and a shown 640 by 480 widget give the web view a real size. The frame is not
    // created here: callers run FrameCreate, usually through Ready, so calls can be queued before
    // it.
    std::unique_ptr<TFrmGMap> NewFrame(TdmData* dm) {
        auto f = std::make_unique<TFrmGMap>(nullptr, dm);
        f->SetTrace([this](const QString& m) { m_traces << m; });
        f->SetTileSettings({});
        f->resize(640, 480);
        f->show();
        return f;
    }

    // The page's state as JSON (empty when it could not be read).
    QJsonObject State(TFrmGMap& f) {
        // The reply arrives later through the callback; a reply that is not the text of a JSON
        // object leaves the object empty.
        QJsonObject state;
        bool done = false;
        f.Evaluate(QStringLiteral("TarvMapState()"), [&](const QVariant& v) {
            state = QJsonDocument::fromJson(v.toString().toUtf8()).object();
            done = true;
        });
        // After 10 s without a reply, the empty object makes every value() read 0 or empty, so the
        // comparisons fail instead of the test hanging.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return {};
        return state;
    }

    // The spy is made before FrameCreate so that an emission during the wait is counted;
    // QSignalSpy::wait sees only new emissions, so IsMapReady covers a map that reported ready
    // before the wait began.
    bool Ready(TFrmGMap& f) {
        QSignalSpy spy(&f, &TFrmGMap::ready);
        f.FrameCreate();
        return spy.wait(30000) || f.IsMapReady();
    }

private slots:
    // The simulator starts first because the install is made against its host; the box handler
    // records every box the client asks for, so tests can count them.
    void initTestCase() {
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        QVERIFY2(m_install.create(m_sim->host()), qPrintable(m_install.error()));
        SetMessageBoxHandler([this](TBoxKind kind, const QString& title, const QString& text) {
            m_boxes.append({kind, title, text});
            return true;
        });
        m_dm = std::make_unique<TdmData>();
        // Service addresses and credentials come from the simulator, so route and search calls
        // reach it.
        tarv::gw::TGatewaySettings& g = m_dm->Gateway;
        g.mapUrl = m_sim->host() + QStringLiteral("/WS_GetMap.asmx");
        g.gatewayUrl = m_sim->host() + QStringLiteral("/WS_VorpelOnline.asmx");
        g.account = QString::fromLatin1(kSimGatewayAccount);
        g.code = QString::fromLatin1(kSimGatewayCode);
        g.password = QString::fromLatin1(kSimGatewayPassword);
        // 20 s lies under the tests' 30 s signal waits, so a slow service ends in the frame's own
        // timeout and routeCalculated still arrives before the test gives up.
        g.routeTimeoutMs = 20000;
        g.gatewayTimeoutMs = 20000;
    }

    // Starts each test with empty traces and boxes and a fresh copy of the test page, since
    // shippedPageDrawsARoute, missingPageIsUnavailableAtOnce and neverReadyPageIsUnavailable
    // replace or delete it.
    void init() {
        m_traces.clear();
        m_boxes.clear();
        QVERIFY(WriteFile(PagePath(), kStubPage));
    }

    // Clears the simulator's delay and fault even when a test failed before undoing them, then
    // checks that no route call left the wait cursor behind.
    void cleanup() {
        m_sim->admin(QStringLiteral("delay=0&fault=0&faultop="));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Drops the handler, whose lambda captures this test object.
    void cleanupTestCase() { SetMessageBoxHandler(nullptr); }

    // Checks the frame's fixed widgets without FrameCreate, so the map must not report ready.
    void frameLayout() {
        auto f = NewFrame(nullptr);
        QCOMPARE(f->objectName(), QStringLiteral("GMAP"));
        QCOMPARE(f->Panel9->height(), 27);
        QCOMPARE(f->btnSearchAddress->text(), QStringLiteral("Rechercher"));
        QCOMPARE(f->btnSearchAddress->toolTip(), QStringLiteral("Rechercher une adresse"));
        QVERIFY(!f->IsMapReady());
    }

    // Calls made before the page is ready are played once it is, in order.
    void callsQueuedUntilReady() {
        // Both calls go out before FrameCreate. CenterBounds(12, 45, 4, 46, 5) must appear once in
        // bounds and as the single zoom 12. The label holds an apostrophe, double quotes, a
        // newline and a closing script tag, and it must reach the page letter for letter.
        auto f = NewFrame(nullptr);
        f->CenterBounds(12, 45, 4, 46, 5);
        f->AddStartEndMarker(true, 45.5, 4.5, QStringLiteral("l'arrêt \"A\"\n</script>"));
        QVERIFY(Ready(*f));
        const QJsonObject s = State(*f);
        QCOMPARE(s.value("markers").toInt(), 1);
        QCOMPARE(s.value("labels").toArray().at(0).toString(),
                 QStringLiteral("l'arrêt \"A\"\n</script>"));
        QCOMPARE(s.value("bounds").toArray().size(), 1);
        QCOMPARE(s.value("zooms").toArray(), QJsonArray{12});
        // getZoom answers through a callback after the page replies, so the test polls for it; the
        // page reports the 12 it was given.
        std::optional<int> zoom;
        f->getZoom([&](std::optional<int> z) { zoom = z; });
        QTRY_VERIFY_WITH_TIMEOUT(zoom.has_value(), 10000);
        QCOMPARE(*zoom, 12);
        QCOMPARE(s.value("errors").toInt(), 0);
    }

    void routeLyonGrenoble() {
        // This test needs a data module with gateway settings, since the route goes to the
        // simulator's map service.
        auto f = NewFrame(m_dm.get());
        QVERIFY(Ready(*f));
        QSignalSpy spy(f.get(), &TFrmGMap::routeCalculated);
        // The wait cursor must be up as soon as the call returns and gone once routeCalculated is
        // seen, so the request goes on while the test waits.
        f->CalcExtendedItinerary2(true, true, {kLyon, kGrenoble});
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(spy.wait(30000));
        QVERIFY(!QApplication::overrideCursor());
        // The route's point count is the figure the page must report for itinerary 0; more than 10
        // points shows a road shape rather than only the two ends.
        const auto result = spy.at(0).at(0).value<TMapRouteResult>();
        QVERIFY2(result.route, qPrintable(result.error));
        const int points = int(result.route->polygon.size());
        QVERIFY(points > 10);
        // Drawing happens after the signal, so the test polls the itinerary count instead of
        // reading it once.
        QTRY_COMPARE_WITH_TIMEOUT(State(*f).value("itis").toInt(), 1, 10000);
        const QJsonObject s = State(*f);
        QCOMPARE(s.value("itiPoints").toObject().value("0").toInt(), points);
        QCOMPARE(s.value("markers").toInt(), 2);
        QCOMPARE(s.value("labels").toArray(), (QJsonArray{"DEPART", "ARRIVEE"}));
        QCOMPARE(s.value("lastWidth").toInt(), 8);
        QCOMPARE(s.value("lastColour").toString(), QStringLiteral("#008000"));
        // The view fitted to the route's rectangle.
        const QJsonArray b = s.value("bounds").toArray();
        QCOMPARE(b.size(), 1);
        const QJsonArray r = b.at(0).toArray();
        // The rectangle reads [south, west, north, east]; with Lyon north-west of Grenoble, it
        // must span 45.1885 to 45.7485 in latitude and 4.8467 to 5.7245 in longitude.
        QVERIFY(r.at(0).toDouble() <= kGrenoble.dLati && kLyon.dLati <= r.at(2).toDouble());
        QVERIFY(r.at(1).toDouble() <= kLyon.dLongi && kGrenoble.dLongi <= r.at(3).toDouble());
        // A good route raises no box, and the frame's counter records one itinerary.
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(f->Counters().Itis(), 1);
    }

    void routeFaultShowsTheErrorBox() {
        auto f = NewFrame(m_dm.get());
        QVERIFY(Ready(*f));
        // Makes the simulator fail the route operation; cleanup clears it again.
        m_sim->admin(QStringLiteral("faultop=calculateExtendedRoute"));
        QSignalSpy spy(f.get(), &TFrmGMap::routeCalculated);
        // routeCalculated is still emitted, with no route and a non-empty error.
        f->CalcExtendedItinerary2(false, true, {kLyon, kGrenoble});
        QVERIFY(spy.wait(30000));
        QVERIFY(!QApplication::overrideCursor());
        const auto result = spy.at(0).at(0).value<TMapRouteResult>();
        QVERIFY(!result.route);
        QVERIFY(!result.error.isEmpty());
        // There must be exactly one box, with the standard error title. Its text starts with the
        // operation's heading and a blank line, then carries the service's error.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].kind, TBoxKind::Error);
        QCOMPARE(m_boxes[0].title, BoxTitle(TBoxKind::Error));
        QVERIFY(m_boxes[0].text.startsWith(QStringLiteral("Calcul d'itinéraire\n\n")));
        QVERIFY(m_boxes[0].text.contains(result.error));
        // Nothing of the failed route reaches the page: no line, no marker, no fitted view.
        const QJsonObject s = State(*f);
        QCOMPARE(s.value("itis").toInt(), 0);
        QCOMPARE(s.value("markers").toInt(), 0);
        QCOMPARE(s.value("bounds").toArray().size(), 0);
    }

    // A service that answers too late: the same box, the hourglass gone.
    void routeTimeOut() {
        auto f = NewFrame(m_dm.get());
        QVERIFY(Ready(*f));
        // The timeout is read when the call starts. It is cut to 500 ms against a 3000 ms service
        // delay and put back right after the call, and the call still times out. Restoring it
        // before any check keeps the shared settings right for later tests even when a check
        // fails.
        const int before = m_dm->Gateway.routeTimeoutMs;
        m_dm->Gateway.routeTimeoutMs = 500;
        m_sim->admin(QStringLiteral("delay=3000"));
        QSignalSpy spy(f.get(), &TFrmGMap::routeCalculated);
        f->CalcExtendedItinerary2(true, true, {kLyon, kGrenoble});
        m_dm->Gateway.routeTimeoutMs = before;
        QVERIFY(QApplication::overrideCursor());
        QVERIFY(spy.wait(30000));
        QVERIFY(!QApplication::overrideCursor());
        // A timed-out call ends like a fault: no route, one box with the same heading, nothing
        // drawn.
        QVERIFY(!spy.at(0).at(0).value<TMapRouteResult>().route);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].text.startsWith(QStringLiteral("Calcul d'itinéraire\n\n")));
        QCOMPARE(State(*f).value("itis").toInt(), 0);
    }

    void emptyPolygonStillFitsTheView() {
        // Calls DrawRoute directly with a route that has a rectangle and no points; no service is
        // involved, so no data module is needed.
        auto f = NewFrame(nullptr);
        QVERIFY(Ready(*f));
        tarv::gw::TRoute r;
        r.hasRectangle = true;
        r.leftBottom = {45.1, 4.8};
        r.rightTop = {45.8, 5.8};
        f->DrawRoute(r);
        // The rectangle comes out as [45.1, 4.8, 45.8, 5.8], left-bottom then right-top. No marker
        // is added, and itinerary 0 has no points.
        QTRY_COMPARE_WITH_TIMEOUT(State(*f).value("bounds").toArray().size(), 1, 10000);
        const QJsonObject s = State(*f);
        QCOMPARE(s.value("markers").toInt(), 0);
        QCOMPARE(s.value("itiPoints").toObject().value("0").toInt(), 0);
        QCOMPARE(s.value("bounds").toArray().at(0).toArray(), (QJsonArray{45.1, 4.8, 45.8, 5.8}));
    }

    // Long tours go in batches, every point in order.
    void batchedTourKeepsItsOrder() {
        // 1234 points are sent; the one at index 7 has latitude -91, outside -90 to 90, and is
        // dropped, leaving 1233. Latitudes are i / 100, so the eighth point kept is index 8 at
        // 0.08 and the last is index 1233 at 12.33, which shows that batching kept the order.
        auto f = NewFrame(nullptr);
        QVERIFY(Ready(*f));
        QSignalSpy drawn(f.get(), &TFrmGMap::tourDrawn);
        // Clears both kinds of tour first, so tour "0" starts empty.
        f->ClearAllTours(true, true);
        f->BeginDrawTour(QStringLiteral("0"));
        for (int i = 0; i < 1234; ++i)
            f->AddPointIntoTour(QStringLiteral("0"), i == 7 ? -91 : i / 100.0, 5);
        f->EndDrawTour(QStringLiteral("0"), false);
        QVERIFY(drawn.wait(10000));
        // tourDrawn carries the tour id and the number of points the page drew.
        QCOMPARE(drawn.at(0).at(1).toInt(), 1233);
        const QJsonObject s = State(*f);
        const QJsonArray lats = s.value("tourLats").toArray();
        QCOMPARE(lats.size(), 1233);
        QCOMPARE(lats.at(7).toDouble(), 0.08);
        QCOMPARE(lats.last().toDouble(), 12.33);
        // The colour and width the page was given for the tour, then one tour in the frame's
        // counter.
        QCOMPARE(s.value("tourColour").toString(), QStringLiteral("#008000"));
        QCOMPARE(s.value("tourWidth").toInt(), 3);
        QCOMPARE(f->Counters().Tours(), 1);
    }

    // sGetBounds and sGetResultCreation answer through callbacks, polled together; 45.7, 5.0,
    // "reste" and "45.5;4.5" are the values the test page returns.
    void resultsReadBack() {
        auto f = NewFrame(nullptr);
        QVERIFY(Ready(*f));
        std::optional<gmap::TBounds> bounds;
        f->sGetBounds([&](std::optional<gmap::TBounds> b) { bounds = b; });
        std::optional<QString> creation;
        f->StartCreationMode();
        f->sGetResultCreation([&](std::optional<QString> r) { creation = r; });
        QTRY_VERIFY_WITH_TIMEOUT(bounds && creation, 10000);
        QCOMPARE(bounds->lat1, 45.7);
        QCOMPARE(bounds->lon2, 5.0);
        QCOMPARE(bounds->rest, QStringLiteral("reste"));
        QCOMPARE(*creation, QStringLiteral("45.5;4.5"));
    }

    // The page's search goes to the map service through the frame.
    void searchAddress_data() {
        // withService picks a frame with or without the gateway data; expected is the key the
        // answer object must contain.
        QTest::addColumn<bool>("withService");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The text has a leading space and a trailing CR LF, and the town must still be found.
        QTest::newRow("found") << true << " Grenoble\r\n"
                               << "found";
        QTest::newRow("no service") << false << "Grenoble"
                                    << "error";
    }
    void searchAddress() {
        QFETCH(bool, withService);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto f = NewFrame(withService ? m_dm.get() : nullptr);
        QVERIFY(Ready(*f));
        // Pressing Return in the field starts the search, with no click on the button.
        f->eSearchAddress->setText(text);
        QTest::keyClick(f->eSearchAddress, Qt::Key_Return);
        // The page keeps the answer under "geocode" once it comes back; the service gets up to 20
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(State(*f).contains("geocode"), 20000);
        const QJsonObject answer = State(*f).value("geocode").toObject().value("answer").toObject();
        QVERIFY2(answer.contains(expected), QJsonDocument(answer).toJson().constData());
        if (withService) {
            // Grenoble's latitude is about 45.19, so the answer must land within 0.1 of it.
            QVERIFY(std::abs(answer.value("lat").toDouble() - 45.19) < 0.1);
            QVERIFY(!answer.value("label").toString().isEmpty());
        } else {
            // Without a data module, the answer carries the fixed error "service indisponible".
            QCOMPARE(answer.value("error").toString(), QStringLiteral("service indisponible"));
        }
    }

    void scriptErrorsAreTraced() {
        // A call to a function the page lacks must be traced as a script error without stopping
        // the queue; the marker that follows shows the next call ran.
        auto f = NewFrame(nullptr);
        QVERIFY(Ready(*f));
        f->RunCall(gmap::Call(QStringLiteral("NoSuchFunction"), {gmap::TArg::Int(1)}));
        f->AddStartEndMarker(false, 45, 5, QStringLiteral("après"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_traces.filter(QStringLiteral("erreur de script")).isEmpty(),
                                 10000);
        // The call after the failing one still ran.
        QCOMPARE(State(*f).value("markers").toInt(), 1);
    }

    void renderProcessEndIsUnavailable() {
        auto f = NewFrame(nullptr);
        QVERIFY(Ready(*f));
        QSignalSpy spy(f.get(), &TFrmGMap::unavailable);
        // Kills the page's render process with SIGKILL, so it ends without warning. The frame must
        // then emit unavailable, show its label and trace the end.
        const qint64 pid = f->WebBrowser1->page()->renderProcessPid();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(spy.wait(10000));
        QVERIFY(f->lblUnavailable->isVisible());
        QVERIFY(!m_traces.filter(QStringLiteral("processus d'affichage")).isEmpty());
    }

    // The page that ships with the client (from the sources, with Debian's
    // Leaflet), drawing a calculated route.
    void shippedPageDrawsARoute() {
        // Uses the page from the source tree and the system's Leaflet; the test is skipped when
        // either is missing.
        const QString src = qEnvironmentVariable("TARV_SOURCE_DIR") + "/client/resources/";
        const QString leaflet = QStringLiteral("/usr/share/javascript/leaflet/");
        if (!QFile::exists(src + "gmv3.html") || !QFile::exists(leaflet + "leaflet.js"))
            QSKIP("no shipped map page or no Leaflet here");
        const QString dir = m_install.programFolder();
        QDir().mkpath(dir + "leaflet/images");
        // The test page is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(PagePath());
        // gmv3.js and gmv3.css are copied only when the sources have them; the Leaflet copies that
        // follow are not checked.
        for (const char* name : {"gmv3.html", "gmv3.js", "gmv3.css"})
            if (QFile::exists(src + name))
                QVERIFY(QFile::copy(src + name, dir + name));
        for (const char* name : {"leaflet.js", "leaflet.css"})
            QFile::copy(leaflet + name, dir + "leaflet/" + name);
        auto f = NewFrame(m_dm.get());
        QVERIFY(Ready(*f));
        QSignalSpy spy(f.get(), &TFrmGMap::routeCalculated);
        // The page reports its centre rather than the fitted rectangle, so the test checks that
        // the centre lies between the two towns.
        f->CalcExtendedItinerary2(true, false, {kLyon, kGrenoble});
        QVERIFY(spy.wait(30000));
        const auto result = spy.at(0).at(0).value<TMapRouteResult>();
        QVERIFY2(result.route, qPrintable(result.error));
        const int points = int(result.route->polygon.size());
        QTRY_COMPARE_WITH_TIMEOUT(State(*f).value("itis").toInt(), 1, 10000);
        const QJsonObject s = State(*f);
        QCOMPARE(s.value("itiPoints").toObject().value("0").toInt(), points);
        QCOMPARE(s.value("markers").toInt(), 2);
        // The view fitted: its centre lies between the two towns.
        const QJsonArray c = s.value("center").toArray();
        QVERIFY(kGrenoble.dLati <= c.at(0).toDouble() && c.at(0).toDouble() <= kLyon.dLati);
        QVERIFY(kLyon.dLongi <= c.at(1).toDouble() && c.at(1).toDouble() <= kGrenoble.dLongi);
        // A long tour goes in batches and is drawn whole (the time is noted
        // for the benchmark, not judged here).
        QSignalSpy drawn(f.get(), &TFrmGMap::tourDrawn);
        QElapsedTimer t;
        t.start();
        f->BeginDrawTour(QStringLiteral("0"));
        // Sends 10000 valid points on a diagonal from 45, 5 in steps of 1e-4, so tourDrawn must
        // count every one.
        for (int i = 0; i < 10000; ++i)
            f->AddPointIntoTour(QStringLiteral("0"), 45 + i * 1e-4, 5 + i * 1e-4);
        f->EndDrawTour(QStringLiteral("0"), false);
        QVERIFY(drawn.wait(20000));
        QCOMPARE(drawn.at(0).at(1).toInt(), 10000);
        qInfo("tour of 10000 points drawn in %lld ms", t.elapsed());
        // No script error may be traced during the route or the tour; if one is, the full trace is
        // printed.
        QVERIFY2(m_traces.filter(QStringLiteral("erreur de script")).isEmpty(),
                 qPrintable(m_traces.join(u'\n')));
    }

    void missingPageIsUnavailableAtOnce() {
        // With the page file deleted, FrameCreate fails at once: unavailable is emitted before it
        // returns, so the test reads the spy count without waiting.
        QVERIFY(QFile::remove(PagePath()));
        auto f = NewFrame(nullptr);
        QSignalSpy spy(f.get(), &TFrmGMap::unavailable);
        bool answered = false;
        // Queued before FrameCreate, the callback sets answered only when it runs with an empty
        // optional, as it must once the map is unavailable.
        f->getZoom([&](std::optional<int> z) { answered = !z; });
        f->FrameCreate();
        QCOMPARE(spy.count(), 1);
        QVERIFY(f->IsUnavailable());
        QCOMPARE(f->lblUnavailable->text(), QStringLiteral("La carte n'est pas disponible"));
        QVERIFY(f->lblUnavailable->isVisible());
        // QTRY_VERIFY lets the callback arrive later through the event loop.
        QTRY_VERIFY(answered);
        QVERIFY(!m_traces.filter(QStringLiteral("La carte n'est pas disponible")).isEmpty());
    }

    // A page that never reports its map: unavailable within 15 s, and the
    // interface thread keeps running meanwhile.
    void neverReadyPageIsUnavailable() {
        // Replaces the test page with one that never reports ready.
        QVERIFY(WriteFile(PagePath(), kNeverReadyPage));
        auto f = NewFrame(nullptr);
        QSignalSpy spy(f.get(), &TFrmGMap::unavailable);
        QElapsedTimer beat;
        qint64 longest = 0;
        // Ticks every 100 ms and records the longest gap between ticks; a gap far above 100 ms
        // means the interface thread was held.
        QTimer heartbeat;
        heartbeat.setInterval(100);
        connect(&heartbeat, &QTimer::timeout, this,
                [&] { longest = std::max(longest, beat.restart()); });
        // A call queued on a page that will never be ready; the frame must still give up and
        // become unavailable.
        f->AddStartEndMarker(true, 45, 5, QStringLiteral("jamais"));
        QElapsedTimer since;
        since.start();
        // Creating the first web view starts the web engine, once per
        // process; the wait for the page is what must never stall.
        f->FrameCreate();
        // The beat starts only after FrameCreate, so the one-time start of the web engine does not
        // count as a stall; since started before FrameCreate and so measures the full wait.
        beat.start();
        heartbeat.start();
        QVERIFY(spy.wait(20000));
        heartbeat.stop();
        // The watchdog's 15 s, with room for a loaded machine; a second or
        // more without a beat is a stall, as for the rest of the client.
        QVERIFY2(since.elapsed() < 17000, qPrintable(QString::number(since.elapsed())));
        QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
        QVERIFY(f->IsUnavailable());
        QVERIFY(f->lblUnavailable->isVisible());
        // The frame traces that it gave up waiting.
        QVERIFY(!m_traces.filter(QStringLiteral("abandonné")).isEmpty());
    }
};

// Qt WebEngine needs AA_ShareOpenGLContexts to be set before the QApplication is built, so it
// comes first.
int main(int argc, char* argv[]) {
    // The web engine's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstGMapFrame t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_gmap_frame.moc"
