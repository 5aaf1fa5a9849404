/*
 * Hosts the map page in a web view and drives it by queuing script calls. The operation methods
 * build calls with the gmap helpers and pass them through Run, RunCall or Evaluate to Enqueue.
 * Flush plays the queue only after the page has reported its map over the web-channel bridge. The
 * state moves from Created to Loading in FrameCreate, which also arms the watchdog, then to Ready
 * in OnMapReady, or to Unavailable in MakeUnavailable; only a later FrameCreate leaves
 * Unavailable. Geocoding and route calculations go through the data module's backend, and their
 * callbacks queue more calls or emit routeCalculated.
 */
#include "views/gmap_frame.h"

#include "data/d_data.h"
#include "deployment_settings.h"
#include "paths.h"
#include "views/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace tarv;

namespace {

// The module name given to the data module's trace when no trace function has been set.
const QString kModule = QStringLiteral("GMAP");
// Calls played in one runJavaScript: enough to draw a long tour quickly,
// few enough to keep each script small.
constexpr int kBatch = 500;
// A search text longer than any address is not sent to the service.
constexpr int kMaxSearchText = 500;

// The map page: its script errors are traced, and it never navigates away
// from itself nor opens windows (links of the attribution included).
class TGMapPage : public QWebEnginePage {
public:
    TGMapPage(QWebEngineProfile* profile, QObject* parent, QUrl home,
              std::function<void(const QString&)> trace)
        : QWebEnginePage(profile, parent), m_home(std::move(home)), m_trace(std::move(trace)) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        // Only error-level messages are traced; the console.error in each try/catch that Flush
        // wraps around a batched call also lands here.
        if (level == ErrorMessageLevel && m_trace)
            m_trace(QStringLiteral("erreur de script : %1 (%2:%3)")
                        .arg(message, QUrl(source).fileName())
                        .arg(line));
    }
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // The fragment is stripped before comparing, so home#x is still accepted; any other URL,
        // or any load outside the main frame, is refused.
        const bool ok = isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_home;
        if (!ok && m_trace)
            m_trace(QStringLiteral("navigation refusée"));
        return ok;
    }

private:
    QUrl m_home;
    std::function<void(const QString&)> m_trace;
};

// Joins the non-blank parts with ", ": street "1 rue A", zip "75001", city "Paris" and no country
// give "1 rue A, 75001 Paris"; with only a city, the outer trim drops the stray space and gives
// "Paris".
QString AddressLabel(const gw::TMapAddress& a) {
    QStringList parts;
    if (!a.street.trimmed().isEmpty())
        parts << a.street.trimmed();
    const QString town = (a.zipcode.trimmed() + u' ' + a.city.trimmed()).trimmed();
    if (!town.isEmpty())
        parts << town;
    if (!a.country.trimmed().isEmpty())
        parts << a.country.trimmed();
    return parts.join(QStringLiteral(", "));
}

} // namespace

// ---------------------------------------------------------------------------

TMapTileSettings TMapTileSettings::FromDeployment() {
    const DeploymentSettings& s = DeploymentSettings::Get();
    TMapTileSettings t;
    t.url = s.value(QStringLiteral("Map"), QStringLiteral("TileUrl")).trimmed();
    t.attribution = s.value(QStringLiteral("Map"), QStringLiteral("TileAttribution")).trimmed();
    // Tiles come over HTTP(S) only; anything else gives the plain background.
    const QString scheme = QUrl(t.url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        t.url.clear();
    return t;
}

// The tile settings are copied once and served to the page as constant properties.
TGMapBridge::TGMapBridge(const TMapTileSettings& tiles, QObject* parent)
    : QObject(parent), m_tiles(tiles) {}

// Each invokable only re-emits as a signal, so the frame handles page callbacks through ordinary
// connections.
void TGMapBridge::mapReady() {
    emit mapReadyReported();
}

void TGMapBridge::geocode(int requestId, const QString& text) {
    emit geocodeRequested(requestId, text);
}

void TGMapBridge::scriptError(const QString& message) {
    emit scriptErrorReported(message);
}

void TGMapBridge::tourDrawn(const QString& id, int points) {
    emit tourDrawnReported(id, points);
}

// ---------------------------------------------------------------------------

TFrmGMap::TFrmGMap(QWidget* parent, TdmData* dm) : QWidget(parent), m_dm(dm) {
    // Registering the type lets TMapRouteResult pass through queued signal connections.
    qRegisterMetaType<TMapRouteResult>();
    setObjectName(QStringLiteral("GMAP"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel9 = new QWidget(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setFixedHeight(27);
    auto* bar = new QHBoxLayout(Panel9);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    eSearchAddress = new QLineEdit(Panel9);
    eSearchAddress->setObjectName(QStringLiteral("eSearchAddress"));
    btnSearchAddress = new QPushButton(QStringLiteral("Rechercher"), Panel9);
    btnSearchAddress->setObjectName(QStringLiteral("btnSearchAddress"));
    btnSearchAddress->setToolTip(QStringLiteral("Rechercher une adresse"));
    btnSearchAddress->setStatusTip(QStringLiteral("Rechercher une adresse"));
    btnSearchAddress->setDefault(true);
    bar->addWidget(eSearchAddress, 1);
    bar->addWidget(btnSearchAddress);
    layout->addWidget(Panel9);

    // The stack holds the placeholder, then the unavailable label, and later the web view; the
    // placeholder, added first, shows until FrameCreate.
    m_stack = new QStackedLayout;
    lblUnavailable = new QLabel(QStringLiteral("La carte n'est pas disponible"), this);
    lblUnavailable->setObjectName(QStringLiteral("lblUnavailable"));
    lblUnavailable->setAlignment(Qt::AlignCenter);
    auto* placeholder = new QWidget(this);
    m_stack->addWidget(placeholder);
    m_stack->addWidget(lblUnavailable);
    layout->addLayout(m_stack, 1);

    connect(eSearchAddress, &QLineEdit::returnPressed, this, &TFrmGMap::btnSearchAddressClick);
    connect(btnSearchAddress, &QPushButton::clicked, this, &TFrmGMap::btnSearchAddressClick);

    // A zero-interval single-shot timer gathers every call enqueued in one event-loop pass into a
    // single Flush.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, &TFrmGMap::Flush);
    // FrameCreate arms the watchdog and OnMapReady stops it; if it fires, the frame becomes
    // unavailable, and with 15000 ms the trace reads "15 s".
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        MakeUnavailable(QStringLiteral("la page n'a pas signalé sa carte dans les %1 s")
                            .arg(m_readyTimeoutMs / 1000.0));
    });
}

TFrmGMap::~TFrmGMap() {
    // Gives back any wait cursors still shown by route calculations that have not answered.
    RestoreCursor();
    if (WebBrowser1) {
        // The render process ends with the view: not a failure to report.
        WebBrowser1->page()->disconnect(this);
        WebBrowser1->page()->setWebChannel(nullptr);
        delete WebBrowser1;
        WebBrowser1 = nullptr;
    }
}

// A trace set with SetTrace takes precedence over the data module; with neither, messages are
// dropped.
void TFrmGMap::Trace(const QString& msg) const {
    if (m_trace)
        m_trace(msg);
    else if (m_dm)
        m_dm->DoTrace(kModule, msg);
}

// ---------------------------------------------------------------------------
// Loading and readiness

void TFrmGMap::FrameCreate() {
    // The counters start over on each load, so tour colours chosen after a reload begin again from
    // the first index.
    m_counters = {};
    const QString path = ProgramFolder() + QStringLiteral("gmv3.html");
    QFile page(path);
    // The file is opened only to test that it can be read, since the view loads it by URL; the
    // state is set to Loading first because MakeUnavailable returns at once on a frame that is
    // already unavailable.
    if (!page.open(QIODevice::ReadOnly)) {
        m_state = State::Loading;
        MakeUnavailable(QStringLiteral("page \"gmv3.html\" illisible : ") + page.errorString());
        return;
    }
    page.close();
    // Tiles set through SetTileSettings are kept; otherwise they are read from the deployment
    // settings.
    if (!m_tilesSet)
        m_tiles = TMapTileSettings::FromDeployment();

    if (!WebBrowser1) {
        const QUrl home = QUrl::fromLocalFile(path);
        WebBrowser1 = new QWebEngineView(this);
        WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
        // The page's trace callback checks a QPointer, so it does nothing once the frame is
        // destroyed.
        const QPointer<TFrmGMap> self(this);
        auto* p = new TGMapPage(QWebEngineProfile::defaultProfile(), WebBrowser1, home,
                                [self](const QString& msg) {
                                    if (self)
                                        self->Trace(msg);
                                });
        WebBrowser1->setPage(p);
        m_bridge = new TGMapBridge(m_tiles, this);
        m_channel = new QWebChannel(this);
        m_channel->registerObject(QStringLiteral("gmapBridge"), m_bridge);
        p->setWebChannel(m_channel);
        // A page from a file reaches remote addresses only to fetch its tiles.
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                    !m_tiles.url.isEmpty());
        // Scripts also cannot open windows, on top of TGMapPage refusing other navigations.
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

        connect(m_bridge, &TGMapBridge::mapReadyReported, this, &TFrmGMap::OnMapReady);
        connect(m_bridge, &TGMapBridge::geocodeRequested, this, &TFrmGMap::OnGeocode);
        connect(m_bridge, &TGMapBridge::scriptErrorReported, this,
                [this](const QString& m) { Trace(QStringLiteral("erreur de script : ") + m); });
        connect(m_bridge, &TGMapBridge::tourDrawnReported, this, &TFrmGMap::tourDrawn);
        // Only a failed load is acted on; a successful one still waits for the page's own
        // mapReady, which the watchdog times.
        connect(p, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (!ok)
                MakeUnavailable(QStringLiteral("la page \"gmv3.html\" n'a pas pu être chargée"));
        });
        connect(p, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                    MakeUnavailable(QStringLiteral("le processus d'affichage s'est arrêté "
                                                   "(état %1, code %2)")
                                        .arg(int(status))
                                        .arg(code));
                });
        m_stack->addWidget(WebBrowser1);
        WebBrowser1->load(home);
    } else {
        // A later FrameCreate reloads the same view and keeps its bridge, channel and connections.
        WebBrowser1->reload();
    }
    // Calls queued meanwhile stay in the queue until OnMapReady flushes them.
    m_state = State::Loading;
    m_stack->setCurrentWidget(WebBrowser1);
    m_watchdog.start(m_readyTimeoutMs);
}

void TFrmGMap::OnMapReady() {
    // A mapReady that arrives when the frame is not loading is ignored, whether it is a repeat
    // after Ready or comes after the frame went unavailable.
    if (m_state != State::Loading) {
        Trace(QStringLiteral("carte signalée hors chargement, ignorée"));
        return;
    }
    m_watchdog.stop();
    m_state = State::Ready;
    // The queue is flushed before ready() is emitted, so calls queued while loading play before
    // anything the listeners add.
    Flush();
    emit ready();
}

void TFrmGMap::MakeUnavailable(const QString& why) {
    // Only the first failure is reported; a later one, such as a load failure after the watchdog
    // has fired, is silent.
    if (m_state == State::Unavailable)
        return;
    m_state = State::Unavailable;
    m_watchdog.stop();
    m_flushTimer.stop();
    Trace(QStringLiteral("La carte n'est pas disponible : ") + why);
    if (!m_queue.empty())
        Trace(QStringLiteral("%1 appel(s) à la carte abandonné(s)").arg(m_queue.size()));
    // The swap empties m_queue at once and keeps the dropped items so their readers can still be
    // answered below.
    std::deque<TQueued> dropped;
    dropped.swap(m_queue);
    // Reset so that the first Enqueue after this failure is traced.
    m_droppedWhileUnavailable = 0;
    m_stack->setCurrentWidget(lblUnavailable);
    // The readers still get their (empty) answer, later and never from
    // inside this call.
    for (TQueued& q : dropped)
        if (q.done)
            QTimer::singleShot(0, this, [done = std::move(q.done)] { done(QVariant()); });
    emit unavailable();
}

// ---------------------------------------------------------------------------
// Running calls

void TFrmGMap::RunCall(const std::optional<QString>& call) {
    // gmap::Call gives no call when an argument cannot be encoded; the call is then traced and
    // dropped.
    if (!call) {
        Trace(QStringLiteral("appel à la carte abandonné : argument non valide"));
        return;
    }
    Enqueue({*call, {}});
}

void TFrmGMap::Run(const QString& name, const QList<gmap::TArg>& args) {
    // An argument that gmap::Call rejects drops the whole call, and the trace names it a
    // non-finite number.
    const auto call = gmap::Call(name, args);
    if (!call) {
        Trace(QStringLiteral("appel %1 abandonné : nombre non fini").arg(name));
        return;
    }
    Enqueue({*call, {}});
}

void TFrmGMap::Evaluate(const QString& script, std::function<void(const QVariant&)> done) {
    // A null done is replaced by a no-op, so the item still counts as a read call and Flush runs
    // it alone instead of batching it.
    Enqueue({script, done ? std::move(done) : [](const QVariant&) {
             }});
}

void TFrmGMap::Enqueue(TQueued item) {
    if (m_state == State::Unavailable) {
        // Only the first call dropped since the frame became unavailable is traced; 200 dropped
        // calls give one trace line.
        if (m_droppedWhileUnavailable++ == 0)
            Trace(QStringLiteral("carte non disponible : appels abandonnés"));
        // Readers get an invalid QVariant on a later event-loop pass, never inside the caller's
        // own call.
        if (item.done)
            QTimer::singleShot(0, this, [done = std::move(item.done)] { done(QVariant()); });
        return;
    }
    m_queue.push_back(std::move(item));
    // While Created or Loading, the item just waits; when Ready, the timer starts once, so many
    // enqueues in one pass lead to one Flush.
    if (m_state == State::Ready && !m_flushTimer.isActive())
        m_flushTimer.start();
}

void TFrmGMap::Flush() {
    // Nothing plays before the page is ready; OnMapReady calls Flush once it is.
    if (m_state != State::Ready || !WebBrowser1)
        return;
    QWebEnginePage* page = WebBrowser1->page();
    while (!m_queue.empty()) {
        // A read call runs on its own with its callback and keeps its place in the queue order.
        if (m_queue.front().done) {
            TQueued q = std::move(m_queue.front());
            m_queue.pop_front();
            page->runJavaScript(q.script, std::move(q.done));
            continue;
        }
        // Each call of a batch on its own: one that throws is traced (through
        // the console) and the next ones still run.
        QString batch;
        int n = 0;
        // Consecutive plain calls join one script of at most kBatch calls, and a read call ends
        // the batch; 1200 plain calls give scripts of 500, 500 and 200.
        while (!m_queue.empty() && !m_queue.front().done && n < kBatch) {
            batch += QStringLiteral("try{") + m_queue.front().script +
                     QStringLiteral("}catch(e){console.error(String(e))}\n");
            m_queue.pop_front();
            ++n;
        }
        page->runJavaScript(batch);
    }
}

// Each call of the plan is queued as a plain call, so a plan plays in order and in batches.
void TFrmGMap::PlayPlan(const QStringList& calls) {
    for (const QString& c : calls)
        Enqueue({c, {}});
}

// ---------------------------------------------------------------------------
// Operations

void TFrmGMap::CenterLL(double dLati, double dLongi, int zoom, bool bShowCenter) {
    const QStringList calls = gmap::CenterLLCalls(dLati, dLongi, zoom, bShowCenter);
    // An empty plan means a coordinate was not finite; the failure is traced and nothing is
    // queued.
    if (calls.isEmpty())
        Trace(QStringLiteral("CenterLL abandonné : nombre non fini"));
    PlayPlan(calls);
}

void TFrmGMap::CenterBounds(int zoom, double lati1, double longi1, double lati2, double longi2) {
    const QStringList calls = gmap::CenterBoundsCalls(zoom, lati1, longi1, lati2, longi2);
    if (calls.isEmpty())
        Trace(QStringLiteral("CenterBounds abandonné : nombre non fini"));
    PlayPlan(calls);
}

void TFrmGMap::ClearAllTours(bool bClearTours, bool bClearMarkers) {
    if (bClearTours) {
        Run(QStringLiteral("ClearAllTours"));
        // m_counters follows what is cleared on the page, so the colours of later tours and
        // itineraries restart with it.
        m_counters.ClearTours();
    }
    if (bClearMarkers) {
        Run(QStringLiteral("ClearMarkers"));
        m_counters.ClearItis();
    }
}

void TFrmGMap::BeginDrawTour(const QString& sTour) {
    Run(QStringLiteral("NewTour"), {gmap::TArg::Text(sTour)});
}

void TFrmGMap::AddPointIntoTour(const QString& sTour, double dLati, double dLongi) {
    // Only the latitude is checked with gmap::HasPosition; a point without a position is skipped
    // silently.
    if (!gmap::HasPosition(dLati))
        return;
    Run(QStringLiteral("InsertPointIntoTour"),
        {gmap::TArg::Text(sTour), gmap::TArg::Coord(dLati), gmap::TArg::Coord(dLongi)});
}

void TFrmGMap::EndDrawTour(const QString& sTour, bool bCenterMap) {
    // The colour index is read before TourDrawn counts this tour, so successive tours get
    // successive colours.
    Run(QStringLiteral("DrawTour"),
        {gmap::TArg::Text(sTour), gmap::TArg::Text(gmap::TourColor(m_counters.TourColorIndex())),
         gmap::TArg::Int(gmap::kTourWidth)});
    // CenterTour is queued after DrawTour, so the map is fitted to the tour once it has been
    // drawn.
    if (bCenterMap)
        CenterTour(sTour);
    m_counters.TourDrawn();
}

void TFrmGMap::AddColorNumberMarker(int iType, const QString& sColor, int iNumber, double lat,
                                    double lon, const QString& name) {
    Run(QStringLiteral("PutColorNumericMarker"),
        {gmap::TArg::Int(iType), gmap::TArg::Text(sColor), gmap::TArg::Int(iNumber),
         gmap::TArg::Coord(lat), gmap::TArg::Coord(lon), gmap::TArg::Text(name)});
}

void TFrmGMap::AddStartEndMarker(bool bIsStart, double lat, double lon, const QString& name) {
    Run(bIsStart ? QStringLiteral("PutStartMarker") : QStringLiteral("PutEndMarker"),
        {gmap::TArg::Coord(lat), gmap::TArg::Coord(lon), gmap::TArg::Text(name)});
}

void TFrmGMap::ClearITITour(const QString& sTour) {
    Run(QStringLiteral("ClearITITour"), {gmap::TArg::Text(sTour)});
    m_counters.ItiCleared();
}

void TFrmGMap::BeginDrawITITour(const QString& sTour) {
    Run(QStringLiteral("NewITITour"), {gmap::TArg::Text(sTour)});
}

void TFrmGMap::AddPointIntoITITour(const QString& sTour, double dLati, double dLongi) {
    if (!gmap::HasPosition(dLati))
        return;
    Run(QStringLiteral("InsertPointIntoITITour"),
        {gmap::TArg::Text(sTour), gmap::TArg::Coord(dLati), gmap::TArg::Coord(dLongi)});
}

void TFrmGMap::EndDrawITITour(const QString& sTour) {
    Run(QStringLiteral("DrawITITour"),
        {gmap::TArg::Text(sTour), gmap::TArg::Text(gmap::TourColor(m_counters.ItiColorIndex())),
         gmap::TArg::Int(gmap::kItiWidth)});
    m_counters.ItiDrawn();
}

void TFrmGMap::AddITIStart(double dLati, double dLongi, const QString& sDescr) {
    Run(QStringLiteral("PutITIStart"),
        {gmap::TArg::Coord(dLati), gmap::TArg::Coord(dLongi), gmap::TArg::Text(sDescr)});
}

void TFrmGMap::AddITIArrival(double dLati, double dLongi, const QString& sDescr) {
    Run(QStringLiteral("PutITIArrival"),
        {gmap::TArg::Coord(dLati), gmap::TArg::Coord(dLongi), gmap::TArg::Text(sDescr)});
}

void TFrmGMap::CenterTour(const QString& sTour) {
    Run(QStringLiteral("CenterTour"), {gmap::TArg::Text(sTour)});
}

void TFrmGMap::CenterTours() {
    Run(QStringLiteral("CenterTours"));
}

void TFrmGMap::CenterNoPlannedSteps() {
    Run(QStringLiteral("CenterNoPlanned"));
}

void TFrmGMap::ClearTour(const QString& sTour) {
    Run(QStringLiteral("ClearTour"), {gmap::TArg::Text(sTour)});
    m_counters.TourCleared();
}

void TFrmGMap::AddStepIntoTour(const QString& sTour, int iStep, double dLati, double dLongi,
                               const QString& sDescr, bool bShowStep) {
    // A step that is not shown is drawn as a plain point of the line, with no number or
    // description.
    if (!bShowStep) {
        AddPointIntoTour(sTour, dLati, dLongi);
        return;
    }
    if (!gmap::HasPosition(dLati))
        return;
    Run(QStringLiteral("InsertStepIntoTour"),
        {gmap::TArg::Text(sTour), gmap::TArg::Int(iStep), gmap::TArg::Coord(dLati),
         gmap::TArg::Coord(dLongi), gmap::TArg::Text(sDescr)});
}

void TFrmGMap::AddStepNoPlanned(double dLati, double dLongi, const QString& sDescr) {
    if (!gmap::HasPosition(dLati))
        return;
    Run(QStringLiteral("InsertStepNoPlanned"),
        {gmap::TArg::Coord(dLati), gmap::TArg::Coord(dLongi), gmap::TArg::Text(sDescr)});
}

void TFrmGMap::AddStockIntoTour(const QString& sTour, double dLati, double dLongi,
                                const QString& sDescr) {
    if (!gmap::HasPosition(dLati))
        return;
    Run(QStringLiteral("InsertBackHomeIntoTour"),
        {gmap::TArg::Text(sTour), gmap::TArg::Coord(dLati), gmap::TArg::Coord(dLongi),
         gmap::TArg::Text(sDescr)});
}

void TFrmGMap::StartPOICreationMode() {
    Run(QStringLiteral("startPOICreationMode"));
}

void TFrmGMap::ClosePOICreationMode() {
    Run(QStringLiteral("closePOICreationMode"));
}

void TFrmGMap::AddPOI(int iType, double lat, double lon, const QString& name) {
    Run(QStringLiteral("AddPOI"), {gmap::TArg::Int(iType), gmap::TArg::Coord(lat),
                                   gmap::TArg::Coord(lon), gmap::TArg::Text(name)});
}

void TFrmGMap::ClearAllPOI() {
    // Sends ClearPois once for each POI type from 0 to 9.
    for (int i = 0; i <= 9; ++i)
        Run(QStringLiteral("ClearPois"), {gmap::TArg::Int(i)});
}

void TFrmGMap::ClearAllMarker() {
    Run(QStringLiteral("ClearMarkers"));
}

void TFrmGMap::StartCreationMode() {
    Run(QStringLiteral("startCreationMode"));
}

void TFrmGMap::ClearCreationMode() {
    Run(QStringLiteral("clearCreationMode"));
}

void TFrmGMap::dropLastPointCreation() {
    Run(QStringLiteral("dropLastPointCreation"));
}

void TFrmGMap::closeCreationMode() {
    Run(QStringLiteral("closeCreationMode"));
}

// ---------------------------------------------------------------------------
// Results

void TFrmGMap::getZoom(std::function<void(std::optional<int>)> done) {
    // An unavailable map or a failed script gives an invalid QVariant, which becomes nullopt;
    // otherwise ParseZoom reads the text form.
    Evaluate(QStringLiteral("getZoom()"), [done = std::move(done)](const QVariant& v) {
        if (done)
            done(v.isValid() ? gmap::ParseZoom(v.toString()) : std::nullopt);
    });
}

void TFrmGMap::sGetResultCreation(std::function<void(std::optional<QString>)> done) {
    // Reads the value of the page's "result" element; when there is no such element, the answer is
    // an empty string, not nullopt.
    Evaluate(QStringLiteral("(function(){var e=document.getElementById('result');"
                            "return e?String(e.value):'';})()"),
             [done = std::move(done)](const QVariant& v) {
                 if (done)
                     done(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
             });
}

void TFrmGMap::sGetBounds(std::function<void(std::optional<gmap::TBounds>)> done) {
    Evaluate(QStringLiteral("getBounds()"), [done = std::move(done)](const QVariant& v) {
        if (done)
            done(v.isValid() ? std::optional<gmap::TBounds>(gmap::ParseBounds(v.toString()))
                             : std::nullopt);
    });
}

// ---------------------------------------------------------------------------
// Searching an address

void TFrmGMap::SearchAddress(const QString& text) {
    // The page's codeAddress asks back through the bridge's geocode, which reaches OnGeocode.
    Run(QStringLiteral("codeAddress"), {gmap::TArg::Text(gmap::SearchText(text))});
}

void TFrmGMap::btnSearchAddressClick() {
    SearchAddress(eSearchAddress->text());
}

// The answer is queued like any call, under the page's own request id.
void TFrmGMap::AnswerGeocode(int requestId, const QJsonObject& answer) {
    RunCall(gmap::Call(QStringLiteral("GeocodeAnswer"),
                       {gmap::TArg::Int(requestId), gmap::TArg::Json(answer)}));
}

void TFrmGMap::OnGeocode(int requestId, const QString& text) {
    const QString t = gmap::SearchText(text);
    // Blank text, or text longer than kMaxSearchText, is answered "not found" without calling the
    // service.
    if (t.isEmpty() || t.size() > kMaxSearchText) {
        AnswerGeocode(requestId, QJsonObject{{QStringLiteral("found"), false}});
        return;
    }
    if (!m_dm) {
        AnswerGeocode(requestId, QJsonObject{{QStringLiteral("error"),
                                              QStringLiteral("service indisponible")}});
        return;
    }
    // The gateway settings and the text are copied into the worker lambda, so the lambda does not
    // read the frame.
    const gw::TGatewaySettings settings = m_dm->Gateway;
    using R = std::optional<gw::TMapAddress>;
    m_dm->Backend.Call(
        this, [settings, t](TZazeServices&) { return gw::GeocodeText(settings, t); },
        std::function<void(data::TCallResult<R>)>([this, requestId](data::TCallResult<R> r) {
            // A timeout is answered with a fixed message; any other failure passes on its own
            // error text.
            if (!r.ok()) {
                Trace(QStringLiteral("recherche d'adresse impossible : ") + r.error);
                const QString reason =
                    r.timedOut ? QStringLiteral("pas de réponse dans le délai") : r.error;
                AnswerGeocode(requestId, QJsonObject{{QStringLiteral("error"), reason}});
                return;
            }
            // A call that succeeds but finds nothing, an empty optional, is answered "found:
            // false".
            if (!*r.value) {
                AnswerGeocode(requestId, QJsonObject{{QStringLiteral("found"), false}});
                return;
            }
            const gw::TMapAddress& a = **r.value;
            AnswerGeocode(requestId, QJsonObject{{QStringLiteral("found"), true},
                                                 {QStringLiteral("lat"), a.position.lat},
                                                 {QStringLiteral("lon"), a.position.lon},
                                                 {QStringLiteral("label"), AddressLabel(a)}});
        }));
}

// ---------------------------------------------------------------------------
// Routes

void TFrmGMap::RestoreCursor() {
    // Pops every override cursor this frame pushed, since Qt stacks them.
    while (m_cursorsShown > 0) {
        --m_cursorsShown;
        QApplication::restoreOverrideCursor();
    }
}

void TFrmGMap::DrawRoute(const gw::TRoute& route) {
    // The calls go through the queue, so a route that arrives before the page is ready waits for
    // it.
    PlayPlan(gmap::RoutePlan(route, m_counters));
}

void TFrmGMap::CalcExtendedItinerary2(bool bIsTruck, bool bIsFast, const TITICoord& coords) {
    const QString title = QStringLiteral("Calcul d'itinéraire");
    if (!m_dm) {
        // With no data module, routeCalculated still fires with the error before the error box is
        // shown.
        TMapRouteResult res;
        res.error = QStringLiteral("service indisponible");
        emit routeCalculated(res);
        ErrorBox(title, res.error);
        return;
    }
    std::vector<gw::TGeoPoint> steps;
    steps.reserve(coords.size());
    for (const TCoord& c : coords)
        steps.push_back({c.dLati, c.dLongi});
    const QString profile = gw::RouteProfile(bIsTruck, bIsFast);
    const gw::TGatewaySettings settings = m_dm->Gateway;
    // Each calculation pushes and counts one wait cursor, so overlapping calculations each pop
    // their own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_cursorsShown;
    // gw::CalculateRoute states the 44 t truck's dimensions for every
    // profile, car profiles included: the service has always been asked
    // that way and only the profile tells it a car, so routes stay the ones
    // the users know.
    m_dm->Backend.Call(
        this,
        [settings, steps, profile](TZazeServices&) {
            return gw::CalculateRoute(settings, steps, profile);
        },
        std::function<void(data::TCallResult<gw::TRoute>)>(
            [this, title](data::TCallResult<gw::TRoute> r) {
                // The count keeps the callback from popping a cursor that RestoreCursor has
                // already given back.
                if (m_cursorsShown > 0) {
                    --m_cursorsShown;
                    QApplication::restoreOverrideCursor();
                }
                TMapRouteResult res;
                res.timedOut = r.timedOut;
                if (!r.ok()) {
                    // Listeners get a fixed text on a timeout, while the trace always gets the raw
                    // error.
                    res.error = r.timedOut ? QStringLiteral("pas de réponse du service de "
                                                            "cartographie dans le délai")
                                           : r.error;
                    Trace(QStringLiteral("calcul d'itinéraire impossible : ") + r.error);
                    emit routeCalculated(res);
                    ErrorBox(title, res.error);
                    return;
                }
                // The route is drawn before it is moved into res, so routeCalculated fires after
                // the drawing calls are queued.
                DrawRoute(*r.value);
                res.route = std::move(r.value);
                emit routeCalculated(res);
            }));
}

void TFrmGMap::DrawItinerary(const QString& sTour, const TITICoord& coords) {
    // With no data module nothing is drawn and no signal is emitted; only the trace records it.
    if (!m_dm) {
        Trace(QStringLiteral("itinéraire non tracé : service indisponible"));
        return;
    }
    std::vector<gw::TGeoPoint> steps;
    steps.reserve(coords.size());
    for (const TCoord& c : coords)
        steps.push_back({c.dLati, c.dLongi});
    const gw::TGatewaySettings settings = m_dm->Gateway;
    m_dm->Backend.Call(
        this, [settings, steps](TZazeServices&) { return gw::RoutePolygon(settings, steps); },
        std::function<void(data::TCallResult<gw::TRoute>)>(
            [this, sTour](data::TCallResult<gw::TRoute> r) {
                if (!r.ok()) {
                    Trace(QStringLiteral("itinéraire non tracé : ") + r.error);
                    return;
                }
                // The polygon is drawn under the caller's tour name instead of itinerary "0";
                // failures are only traced.
                PlayPlan(gmap::RoutePlan(*r.value, m_counters, sTour, false));
            }));
}
