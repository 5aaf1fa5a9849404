// The map page "gmv3.html" driven through its JavaScript, as the frame
// drives it, in a bare web view with a stand-in for the frame's bridge.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cmath>
#include <memory>
#include <unistd.h>

// Same members as the frame's bridge object.
class StubBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tileUrl READ tileUrl CONSTANT)
    Q_PROPERTY(QString tileAttribution READ tileAttribution CONSTANT)
public:
    // Both properties are empty, so the page has no tile address and draws on a plain background,
    // as zoomIsReadBack checks.
    QString tileUrl() const { return QString(); }
    QString tileAttribution() const { return QString(); }

    // The page calls this when its map is up; init waits for the resulting ready signal and
    // expects it exactly once.
    Q_INVOKABLE void mapReady() { emit ready(); }
    // Only passes the request on as geocodeAsked; geocodeAnswer replies by calling GeocodeAnswer
    // on the page with the same id.
    Q_INVOKABLE void geocode(int requestId, const QString& text) {
        emit geocodeAsked(requestId, text);
    }
    // Keeps each reported script error; most tests end by requiring the list to be empty, and some
    // expect a single error that names the failing call.
    Q_INVOKABLE void scriptError(const QString& message) { errors << message; }
    // Becomes the drawn signal, carrying the tour id and its point count.
    Q_INVOKABLE void tourDrawn(const QString& id, int points) { emit drawn(id, points); }

    // The page fills this through the web channel, so tests that expect an error poll it.
    QStringList errors;

signals:
    void ready();
    void geocodeAsked(int requestId, const QString& text);
    void drawn(const QString& id, int points);
};

namespace {

// A text as the frame passes it: a JSON string literal.
QString jsonText(const QString& text) {
    // Serialises a one-element array and keeps what lies between the brackets: for the text ab,
    // the compact form is ["ab"], which leaves "ab", with quotes and escapes, ready to place
    // inside a call.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Read from TARV_MAP_PAGE_DIR; when the variable is unset the folder is empty and initTestCase
// fails, printing it.
QString pageFolder() {
    return QString::fromLocal8Bit(qgetenv("TARV_MAP_PAGE_DIR"));
}

} // namespace

// init opens a fresh view, bridge and channel on the page for every test except
// pageWithoutLeaflet, which opens its own; cleanup destroys all three, so no state carries from
// one test to the next.
class TstGMapPage : public QObject {
    Q_OBJECT

private:
    // Destroyed first in cleanup, before the channel it uses and the bridge that the channel
    // holds.
    std::unique_ptr<QWebEngineView> view;
    std::unique_ptr<StubBridge> bridge;
    std::unique_ptr<QWebChannel> channel;

    // Waits up to 10 s for the script's value, which is the value of the last statement when
    // several are joined; with no answer it only warns and returns an empty QVariant, so the
    // caller's check fails.
    QVariant run(const QString& code) {
        bool done = false;
        QVariant out;
        view->page()->runJavaScript(code, [&](const QVariant& v) {
            out = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("script gave no answer: %s", qPrintable(code.left(80)));
        return out;
    }

    // TarvMapState() returns JSON text; anything else gives an empty object, whose values read as
    // 0 or empty.
    QJsonObject state() {
        return QJsonDocument::fromJson(run(QStringLiteral("TarvMapState()")).toString().toUtf8())
            .object();
    }

    // The bridge is registered as gmapBridge and the channel is set on the page before the load,
    // so the page can reach the bridge as soon as it starts. The 1000 by 700 size leaves room for
    // the clicks in creationMode.
    void openPage(const QString& folder) {
        bridge = std::make_unique<StubBridge>();
        channel = std::make_unique<QWebChannel>();
        channel->registerObject(QStringLiteral("gmapBridge"), bridge.get());
        view = std::make_unique<QWebEngineView>();
        view->page()->setWebChannel(channel.get());
        view->resize(1000, 700);
        view->load(QUrl::fromLocalFile(folder + "/gmv3.html"));
        view->show();
    }

private slots:
    // Stops the whole run early when the page or Leaflet is missing from the folder.
    void initTestCase() {
        QVERIFY2(QFileInfo::exists(pageFolder() + "/gmv3.html"), qPrintable(pageFolder()));
        QVERIFY(QFileInfo::exists(pageFolder() + "/leaflet/leaflet.js"));
    }

    void init() {
        // pageWithoutLeaflet needs a folder without Leaflet, so it opens the page itself.
        if (QByteArrayView(QTest::currentTestFunction()) == "pageWithoutLeaflet")
            return;
        openPage(pageFolder());
        QSignalSpy ready(bridge.get(), &StubBridge::ready);
        // Every other test starts on a page whose map reported ready exactly once, within 20 s.
        QVERIFY(ready.wait(20000));
        QCOMPARE(ready.count(), 1);
    }

    void cleanup() {
        view.reset();
        channel.reset();
        bridge.reset();
    }

    void markersAreCounted_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("seven") << 7;
    }
    // Latitudes are built as 45.%2 with 700000 + i, so the markers sit at 45.700000, 45.700001 and
    // so on, numbered 1 to count; all calls run as one script.
    void markersAreCounted() {
        QFETCH(int, count);
        QStringList calls;
        for (int i = 0; i < count; ++i)
            calls << QStringLiteral("PutColorNumericMarker(0,\"red\",%1,45.%2,4.800000,\"M\")")
                         .arg(i + 1)
                         .arg(700000 + i);
        run(calls.join(";\n"));
        QCOMPARE(state().value("markers").toInt(), count);
        QCOMPARE(bridge->errors, QStringList());
    }

    void clearAllToursKeepsMarkers() {
        // Draws a numbered marker, start and end markers, and a two-point tour 3 wide in #008000.
        run("PutColorNumericMarker(0,\"red\",1,45.700000,4.800000,\"a\");\n"
            "PutStartMarker(45.710000,4.810000,\"b\");\nPutEndMarker(45.720000,4.820000,\"c\");\n"
            "NewTour(\"0\");\nInsertPointIntoTour(\"0\",45.700000,4.800000);\n"
            "InsertPointIntoTour(\"0\",45.800000,4.900000);\nDrawTour(\"0\",\"#008000\",3)");
        QCOMPARE(state().value("tours").toInt(), 1);
        run("ClearAllTours()");
        const QJsonObject s = state();
        QCOMPARE(s.value("tours").toInt(), 0);
        // ClearAllTours removes the tour but leaves all 3 markers; only ClearMarkers removes them.
        QCOMPARE(s.value("markers").toInt(), 3);
        run("ClearMarkers()");
        QCOMPARE(state().value("markers").toInt(), 0);
        QCOMPARE(bridge->errors, QStringList());
    }

    void labelIsText() {
        // The label mixes an apostrophe, a double quote, a backslash, a newline, U+2028, a closing
        // script tag, a template placeholder and an img tag with an onerror handler; it is passed
        // as a JSON string literal.
        const QString label = QStringLiteral("'\"\\\nA") + QChar(0x2028) +
                              QStringLiteral("</script>${x}<img src=x onerror=\"window.pwned=1\">");
        run(QStringLiteral("PutStartMarker(45.760000,4.830000,%1)").arg(jsonText(label)));
        // The popup must show the label unchanged, no img element may appear, and the handler must
        // never run, so the page puts the label in as text and does not parse it as HTML.
        QCOMPARE(run("TarvOpenLastPopup()").toString(), label);
        const QJsonArray texts = state().value("lastPopupTexts").toArray();
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.last().toString(), label);
        QCOMPARE(run("document.querySelectorAll('img').length").toInt(), 0);
        QCOMPARE(run("typeof window.pwned").toString(), QStringLiteral("undefined"));
        QCOMPARE(bridge->errors, QStringList());
    }

    void oneFaultyCallDoesNotStopTheNext() {
        // The first call gets text where a latitude belongs. It must report one error naming
        // PutStartMarker, while the second call still draws its marker.
        run("PutStartMarker(\"nowhere\",4.800000,\"x\");\nPutEndMarker(45.700000,4.800000,\"y\")");
        QCOMPARE(state().value("markers").toInt(), 1);
        // The error comes back through the web channel, so the test polls its count.
        QTRY_COMPARE(bridge->errors.size(), 1);
        QVERIFY(bridge->errors.first().contains("PutStartMarker"));
    }

    // Named colours show in lower case. Unknown names, a name followed by more CSS, hex values and
    // the empty text all fall back to gray.
    void markerColour_data() {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("shown");
        QTest::newRow("red") << "red"
                             << "red";
        QTest::newRow("upper case") << "Lime"
                                    << "lime";
        QTest::newRow("unknown") << "notacolour"
                                 << "gray";
        QTest::newRow("css injection") << "red;background-image:url(x)"
                                       << "gray";
        QTest::newRow("hex is no name") << "#FF0000"
                                        << "gray";
        QTest::newRow("empty") << ""
                               << "gray";
    }
    void markerColour() {
        QFETCH(QString, colour);
        QFETCH(QString, shown);
        run(QStringLiteral("PutColorNumericMarker(1,%1,5,45.760000,4.830000,\"n\")")
                .arg(jsonText(colour)));
        // Reads the pin's inline background colour and the number in its span, which is 5 in every
        // row.
        QCOMPARE(run("document.querySelector('.tarv-numbered .tarv-pin').style.backgroundColor")
                     .toString(),
                 shown);
        QCOMPARE(run("document.querySelector('.tarv-numbered span').textContent").toString(),
                 QStringLiteral("5"));
        QCOMPARE(bridge->errors, QStringList());
    }

    // Ids that name Object.prototype members, and one holding a quote and script text, must all
    // work as plain keys.
    void idsArePlainKeys_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("zero") << "0";
        QTest::newRow("proto") << "__proto__";
        QTest::newRow("constructor") << "constructor";
        QTest::newRow("quote") << "0');alert(1);//";
    }
    void idsArePlainKeys() {
        QFETCH(QString, id);
        QSignalSpy drawn(bridge.get(), &StubBridge::drawn);
        const QString key = jsonText(id);
        // The same id serves a two-point tour and a one-point itinerary, each passed as a JSON
        // string literal.
        run(QStringLiteral(
                "NewTour(%1);\nInsertPointIntoTour(%1,45.700000,4.800000);\n"
                "InsertPointIntoTour(%1,45.800000,4.900000);\nDrawTour(%1,\"#FF0000\",3);\n"
                "NewITITour(%1);\nInsertPointIntoITITour(%1,45.700000,4.800000);\nDrawITITour(%1,"
                "\"#0000FF\",8)")
                .arg(key));
        // The tour's drawn signal comes first with 2 points, then the itinerary's with 1.
        QTRY_COMPARE(drawn.count(), 2);
        QCOMPARE(drawn.at(0).at(0).toString(), id);
        QCOMPARE(drawn.at(0).at(1).toInt(), 2);
        QCOMPARE(drawn.at(1).at(1).toInt(), 1);
        const QJsonObject s = state();
        QCOMPARE(s.value("tours").toInt(), 1);
        QCOMPARE(s.value("itis").toInt(), 1);
        QCOMPARE(s.value("tourPoints").toObject().value(id).toInt(), 2);
        // Neither key may have written onto Object.prototype, so no object gains a points or line
        // member.
        QCOMPARE(run("typeof Object.prototype.points + typeof ({}).line").toString(),
                 QStringLiteral("undefinedundefined"));
        run(QStringLiteral("ClearTour(%1);\nClearITITour(%1)").arg(key));
        // Clearing by the same id must find both entries again.
        QCOMPARE(state().value("tours").toInt(), 0);
        QCOMPARE(state().value("itis").toInt(), 0);
        QCOMPARE(bridge->errors, QStringList());
    }

    void getBoundsForm_data() {
        // The same rectangle, given by its corners in three orders.
        QTest::addColumn<QString>("call");
        QTest::newRow("south-west first") << "CenterBounds(45.700000,4.800000,45.800000,5.000000)";
        QTest::newRow("north-east first") << "CenterBounds(45.800000,5.000000,45.700000,4.800000)";
        QTest::newRow("other diagonal") << "CenterBounds(45.800000,4.800000,45.700000,5.000000)";
    }
    void getBoundsForm() {
        QFETCH(QString, call);
        run(call);
        // getBounds returns "lat;lon;lat;lon/" in units of 1e-5 degree and writes the same text
        // into the result input.
        const QString answer = run("getBounds()").toString();
        QCOMPARE(run("document.getElementById('result').value").toString(), answer);
        const QRegularExpressionMatch m =
            QRegularExpression("^(-?\\d+);(-?\\d+);(-?\\d+);(-?\\d+)/$").match(answer);
        QVERIFY2(m.hasMatch(), qPrintable(answer));
        // The shown area must hold 45.7 to 45.8 by 4.8 to 5.0, that is 4570000 to 4580000 and
        // 480000 to 500000. Its south edge must stay above 45.0 and its east edge below 6.0, so
        // the view fits the rectangle without zooming far out.
        QVERIFY(m.captured(1).toInt() <= 4570000);
        QVERIFY(m.captured(2).toInt() <= 480000);
        QVERIFY(m.captured(3).toInt() >= 4580000);
        QVERIFY(m.captured(4).toInt() >= 500000);
        QVERIFY(m.captured(1).toInt() > 4500000);
        QVERIFY(m.captured(4).toInt() < 600000);
        QCOMPARE(bridge->errors, QStringList());
    }

    void centerBoundsOnAPoint() {
        // On a rectangle of zero size, the page settles on zoom 16 and centres on the point; the
        // centre times 1e5 rounds to 4576000 and 483000.
        run("CenterBounds(45.760000,4.830000,45.760000,4.830000)");
        QCOMPARE(run("getZoom()").toString(), QStringLiteral("16"));
        QCOMPARE(run("document.getElementById('result').value").toString(), QStringLiteral("16"));
        const QJsonArray centre = state().value("center").toArray();
        QCOMPARE(qRound(centre.at(0).toDouble() * 100000), 4576000);
        QCOMPARE(qRound(centre.at(1).toDouble() * 100000), 483000);
        QCOMPARE(bridge->errors, QStringList());
    }

    void zoomIsReadBack() {
        // getZoom gives its answer as a string and copies it into the result input.
        QCOMPARE(run("setZoom(12);\ngetZoom()").toString(), QStringLiteral("12"));
        QCOMPARE(run("document.getElementById('result').value").toString(), QStringLiteral("12"));
        QVERIFY(!state().value("tileLayer").toBool()); // no tile URL: plain background
        QCOMPARE(bridge->errors, QStringList());
    }

    void poisByType() {
        QStringList calls;
        // Types 0 to 9 at latitudes 45.70 to 45.79, plus a second POI of type 3, make 11 POIs,
        // none of them counted as markers.
        for (int type = 0; type < 10; ++type)
            calls << QStringLiteral("AddPOI(%1,45.7%1,4.800000,\"P\")").arg(type);
        calls << "AddPOI(3,45.750000,4.810000,\"Q\")";
        run(calls.join(";\n"));
        QCOMPARE(state().value("pois").toInt(), 11);
        QCOMPARE(state().value("markers").toInt(), 0);
        // ClearPois(3) removes both type-3 POIs, leaving 9.
        run("ClearPois(3)");
        QCOMPARE(state().value("pois").toInt(), 9);
        // Type 10 is refused: the count stays 9, and one error names AddPOI.
        run("AddPOI(10,45.700000,4.800000,\"R\")");
        QCOMPARE(state().value("pois").toInt(), 9);
        QTRY_COMPARE(bridge->errors.size(), 1);
        QVERIFY(bridge->errors.first().contains("AddPOI"));
    }

    void creationMode() {
        run("CenterBounds(45.700000,4.800000,45.800000,5.000000);\nstartCreationMode()");
        // Clicks go to the view's focus proxy, the widget that takes its input.
        QWidget* surface = view->focusProxy();
        QVERIFY(surface);
        // The second click lies to the right of and below the first.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(600, 400));
        const QRegularExpression point("^\\d+;\\d+$");
        // Each click adds a "lat;lon" point in whole numbers, joined with '|'; the test polls the
        // count because clicks reach the page apart from the calls.
        QTRY_COMPARE(state().value("result").toString().split('|').size(), 2);
        const QStringList points = state().value("result").toString().split('|');
        for (const QString& p : points)
            QVERIFY2(point.match(p).hasMatch(), qPrintable(p));
        // West to east, north to south, as clicked.
        QVERIFY(points.at(0).section(';', 0, 0).toInt() > points.at(1).section(';', 0, 0).toInt());
        QVERIFY(points.at(0).section(';', 1, 1).toInt() < points.at(1).section(';', 1, 1).toInt());
        // Dropping the last point leaves the first, and closing writes what remains into the
        // result input.
        run("dropLastPointCreation()");
        QCOMPARE(state().value("result").toString(), points.at(0));
        run("closeCreationMode()");
        QCOMPARE(run("document.getElementById('result').value").toString(), points.at(0));
        // (No click after closing: input reaches the page by another path
        // than the calls, so it could land after the next call.)
        run("startCreationMode();\nclearCreationMode()");
        // After a new start and a clear, the result is empty.
        QCOMPARE(state().value("result").toString(), QString());
        QCOMPARE(bridge->errors, QStringList());
    }

    void geocodeAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("markers");
        QTest::addColumn<QString>("message");
        // A found address adds one marker at zoom 16, with its label shown as text. A search that
        // finds nothing or fails adds no marker and shows a message; on failure, the service's
        // text follows "Recherche impossible : ".
        QTest::newRow("found") << R"({"found":true,"lat":45.76,"lon":4.83,"label":"Lyon <b>"})" << 1
                               << "";
        QTest::newRow("not found") << R"({"found":false})" << 0 << "Adresse introuvable";
        QTest::newRow("failed") << R"({"error":"pas de réponse dans le délai"})" << 0
                                << "Recherche impossible : pas de réponse dans le délai";
    }
    void geocodeAnswer() {
        QFETCH(QString, answer);
        QFETCH(int, markers);
        QFETCH(QString, message);
        QSignalSpy asked(bridge.get(), &StubBridge::geocodeAsked);
        run("codeAddress(\"1 rue de la République, Lyon\")");
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("1 rue de la République, Lyon"));
        // The id the page chose goes back with the answer; the answer is JSON, which the page
        // receives as an object literal.
        const int id = asked.first().at(0).toInt();
        run(QStringLiteral("GeocodeAnswer(%1,%2)").arg(id).arg(answer));
        const QJsonObject s = state();
        QCOMPARE(s.value("markers").toInt(), markers);
        QCOMPARE(s.value("message").toString(), message);
        if (markers > 0) {
            QCOMPARE(s.value("zoom").toInt(), 16);
            QCOMPARE(run("TarvOpenLastPopup()").toString(), QStringLiteral("Lyon <b>"));
        }
        QCOMPARE(bridge->errors, QStringList());
    }

    void longTourInBatches() {
        QSignalSpy drawn(bridge.get(), &StubBridge::drawn);
        run("NewTour(\"0\")");
        const int total = 10000;
        const int batch = 500;
        // Sends 20 scripts of 500 points each. Latitudes rise by 1e-4 per point and longitudes
        // repeat every 100 points, and all 10000 must be counted.
        for (int start = 0; start < total; start += batch) {
            QStringList calls;
            for (int i = start; i < start + batch; ++i)
                calls << QStringLiteral("InsertPointIntoTour(\"0\",%1,%2)")
                             .arg(45.0 + i * 0.0001, 0, 'f', 6)
                             .arg(4.0 + (i % 100) * 0.001, 0, 'f', 6);
            run(calls.join(";\n"));
        }
        run("DrawTour(\"0\",\"#008000\",3)");
        QTRY_COMPARE(drawn.count(), 1);
        QCOMPARE(drawn.first().at(0).toString(), QStringLiteral("0"));
        QCOMPARE(drawn.first().at(1).toInt(), total);
        QCOMPARE(state().value("tourPoints").toObject().value("0").toInt(), total);
        QCOMPARE(bridge->errors, QStringList());
    }

    // The page reports the missing library and never says the map is ready.
    void pageWithoutLeaflet() {
        // Copies only the page's own three files into a temporary folder, with no leaflet folder;
        // here each of them must exist.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char* name : {"gmv3.html", "gmv3.js", "gmv3.css"})
            QVERIFY(QFile::copy(pageFolder() + "/" + name, folder.filePath(name)));
        openPage(folder.path());
        QSignalSpy ready(bridge.get(), &StubBridge::ready);
        // The page reports an error naming Leaflet, and ready is never emitted.
        QTRY_VERIFY_WITH_TIMEOUT(!bridge->errors.isEmpty(), 20000);
        QVERIFY(bridge->errors.first().contains("Leaflet"));
        QCOMPARE(ready.count(), 0);
    }

    // With TARV_SHOT_DIR set: a picture of a drawn map around Lyon.
    void screenshot() {
        // Skipped unless TARV_SHOT_DIR names a folder for the picture.
        const QString dir = QString::fromLocal8Bit(qgetenv("TARV_SHOT_DIR"));
        if (dir.isEmpty())
            QSKIP("TARV_SHOT_DIR not set");
        QSignalSpy drawn(bridge.get(), &StubBridge::drawn);
        QStringList calls{"NewTour(\"0\")"};
        // Builds a 50-point tour that wavers on a sine around 45.70 and moves east by 0.004 per
        // point. Three numbered markers, start and end markers, a four-point itinerary with its
        // ends and a view fitted to the whole follow.
        for (int i = 0; i < 50; ++i) {
            const double a = i * 0.13;
            calls << QStringLiteral("InsertPointIntoTour(\"0\",%1,%2)")
                         .arg(45.70 + 0.05 * std::sin(a) + i * 0.001, 0, 'f', 6)
                         .arg(4.75 + i * 0.004, 0, 'f', 6);
        }
        calls << "DrawTour(\"0\",\"#008000\",3)"
              << "PutColorNumericMarker(0,\"red\",1,45.720000,4.780000,\"Camion 1\")"
              << "PutColorNumericMarker(0,\"blue\",2,45.760000,4.850000,\"Camion 2\")"
              << "PutColorNumericMarker(0,\"orange\",3,45.740000,4.920000,\"Camion 3\")"
              << "PutStartMarker(45.700000,4.750000,\"Départ\")"
              << "PutEndMarker(45.745000,4.946000,\"Arrivée\")"
              << "NewITITour(\"0\")"
              << "InsertPointIntoITITour(\"0\",45.780000,4.760000)"
              << "InsertPointIntoITITour(\"0\",45.790000,4.830000)"
              << "InsertPointIntoITITour(\"0\",45.770000,4.900000)"
              << "InsertPointIntoITITour(\"0\",45.790000,4.960000)"
              << "DrawITITour(\"0\",\"#0000FF\",8)"
              << "PutITIStart(45.780000,4.760000,\"DEPART\")"
              << "PutITIArrival(45.790000,4.960000,\"ARRIVEE\")"
              << "CenterBounds(45.680000,4.720000,45.810000,4.980000)";
        run(calls.join(";\n"));
        // Waits for two drawn signals, one for the tour and one for the itinerary.
        QTRY_COMPARE(drawn.count(), 2);
        QTest::qWait(500); // lets the compositor show the last frame
        QVERIFY(view->grab().save(QDir(dir).filePath("gmap_page.png")));
        QCOMPARE(bridge->errors, QStringList());
    }
};

int main(int argc, char* argv[]) {
    // The web engine's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TstGMapPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gmap_page.moc"
