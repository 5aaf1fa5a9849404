#pragma once

// The map frame "GMAP": a search bar over an embedded web view showing the
// map page "gmv3.html" that ships beside the program. The frame draws by
// running script calls in the page (built by core/map_calls) and hears the
// page over a web channel. Nothing waits: calls made before the page
// reports its map are queued and played in order once it does; a page that
// never does, fails to load or loses its render process makes the frame
// unavailable ("La carte n'est pas disponible"). Routes and address
// searches run on a worker and answer by signal.

#include "core/map_calls.h"
#include "gateway_calls.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QWebChannel;
class QWebEngineView;
class TdmData;
class TFrmGMap;

// A way point of a route, in degrees.
struct TCoord {
    double dLati = 0;
    double dLongi = 0;
};
using TITICoord = std::vector<TCoord>;

// The tiles of the map: [Map] TileUrl (a template such as
// "http://host/tiles/{z}/{x}/{y}.png"; empty: a plain background) and
// TileAttribution (plain text) of the deployment settings.
struct TMapTileSettings {
    QString url;
    QString attribution;
    static TMapTileSettings FromDeployment();
};

// The one object the page reaches over the web channel, as "gmapBridge".
class TGMapBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tileUrl READ tileUrl CONSTANT)
    Q_PROPERTY(QString tileAttribution READ tileAttribution CONSTANT)
public:
    TGMapBridge(const TMapTileSettings& tiles, QObject* parent = nullptr);
    QString tileUrl() const { return m_tiles.url; }
    QString tileAttribution() const { return m_tiles.attribution; }

    // The page's map exists.
    Q_INVOKABLE void mapReady();
    // The page's codeAddress(text): answered by GeocodeAnswer(requestId, answer).
    Q_INVOKABLE void geocode(int requestId, const QString& text);
    // An exception of the page's script.
    Q_INVOKABLE void scriptError(const QString& message);
    // A tour or itinerary is on the map.
    Q_INVOKABLE void tourDrawn(const QString& id, int points);

signals:
    void mapReadyReported();
    void geocodeRequested(int requestId, const QString& text);
    void scriptErrorReported(const QString& message);
    void tourDrawnReported(const QString& id, int points);

private:
    TMapTileSettings m_tiles;
};

// What a route calculation gave: the route, or why there is none.
struct TMapRouteResult {
    std::optional<tarv::gw::TRoute> route;
    QString error;
    bool timedOut = false;
};

class TFrmGMap : public QWidget {
    Q_OBJECT
public:
    // `dm` gives the gateway settings, the worker calls and the trace; with
    // none the frame draws but has no map service (searches and routes
    // answer "service indisponible").
    explicit TFrmGMap(QWidget* parent = nullptr, TdmData* dm = nullptr);
    ~TFrmGMap() override;

    // Where the frame's traces go (module "GMAP"); by default the data
    // module's trace.
    using TTrace = std::function<void(const QString& msg)>;
    void SetTrace(TTrace trace) { m_trace = std::move(trace); }
    // The tiles given to the page; read from the deployment settings by
    // FrameCreate unless set before.
    void SetTileSettings(const TMapTileSettings& tiles) {
        m_tiles = tiles;
        m_tilesSet = true;
    }
    // How long the page may take to report its map (15 s).
    void SetReadyTimeoutMs(int ms) { m_readyTimeoutMs = ms; }

    // Child controls.
    QWidget* Panel9 = nullptr;
    QLineEdit* eSearchAddress = nullptr;
    QPushButton* btnSearchAddress = nullptr;
    QWebEngineView* WebBrowser1 = nullptr; // made by FrameCreate
    QLabel* lblUnavailable = nullptr;

    // Loads the page: missing or unreadable "gmv3.html" makes the frame
    // unavailable at once.
    void FrameCreate();
    // True once the page reported its map (never waits).
    bool IsMapReady() const { return m_state == State::Ready; }
    bool IsUnavailable() const { return m_state == State::Unavailable; }
    const gmap::TMapCounters& Counters() const { return m_counters; }

    // Operations (see core/map_calls for the argument forms).
    void CenterLL(double dLati, double dLongi, int zoom, bool bShowCenter);
    void CenterBounds(int zoom, double lati1, double longi1, double lati2, double longi2);
    void ClearAllTours(bool bClearTours, bool bClearMarkers);
    void BeginDrawTour(const QString& sTour);
    void AddPointIntoTour(const QString& sTour, double dLati, double dLongi);
    void EndDrawTour(const QString& sTour, bool bCenterMap);
    void AddColorNumberMarker(int iType, const QString& sColor, int iNumber, double lat, double lon,
                              const QString& name);
    void AddStartEndMarker(bool bIsStart, double lat, double lon, const QString& name);
    void ClearITITour(const QString& sTour);
    void BeginDrawITITour(const QString& sTour);
    void AddPointIntoITITour(const QString& sTour, double dLati, double dLongi);
    void EndDrawITITour(const QString& sTour);
    void AddITIStart(double dLati, double dLongi, const QString& sDescr);
    void AddITIArrival(double dLati, double dLongi, const QString& sDescr);

    void CenterSearchAddress() { btnSearchAddressClick(); }
    void CenterTour(const QString& sTour);
    void CenterTours();
    void CenterNoPlannedSteps();
    void ClearTour(const QString& sTour);
    void AddStepIntoTour(const QString& sTour, int iStep, double dLati, double dLongi,
                         const QString& sDescr, bool bShowStep);
    void AddStepNoPlanned(double dLati, double dLongi, const QString& sDescr);
    void AddStockIntoTour(const QString& sTour, double dLati, double dLongi, const QString& sDescr);
    void StartPOICreationMode();
    void ClosePOICreationMode();
    void AddPOI(int iType, double lat, double lon, const QString& name);
    void ClearAllPOI();
    void ClearAllMarker();
    void StartCreationMode();
    void ClearCreationMode();
    void dropLastPointCreation();
    void closeCreationMode();

    // Results read from the page, handed to `done` later (none when the
    // map is unavailable or the answer unreadable).
    void getZoom(std::function<void(std::optional<int>)> done);
    void sGetResultCreation(std::function<void(std::optional<QString>)> done);
    void sGetBounds(std::function<void(std::optional<gmap::TBounds>)> done);

    void SearchAddress(const QString& text);
    void btnSearchAddressClick();

    // Calculates the route through `coords` on a worker (hourglass meanwhile),
    // draws it as itinerary "0" and emits routeCalculated; a failure shows
    // the "Calcul d'itinéraire" error box and draws nothing.
    void CalcExtendedItinerary2(bool bIsTruck, bool bIsFast, const TITICoord& coords);
    // Draws a route answer as CalcExtendedItinerary2 does once it has one.
    void DrawRoute(const tarv::gw::TRoute& route);
    // The route polygon through `coords` drawn as itinerary sTour (no
    // markers, no fitting); a failure is traced.
    void DrawItinerary(const QString& sTour, const TITICoord& coords);

    // Runs one call built by gmap::Call (queued until the page is ready).
    void RunCall(const std::optional<QString>& call);
    // Runs a script whose value is read back (tests read the page's state).
    void Evaluate(const QString& script, std::function<void(const QVariant&)> done);

signals:
    void ready();
    void unavailable();
    void routeCalculated(const TMapRouteResult& result);
    void tourDrawn(const QString& id, int points);

private:
    enum class State { Created, Loading, Ready, Unavailable };
    struct TQueued {
        QString script;
        std::function<void(const QVariant&)> done; // set: a call whose value is read
    };

    void Trace(const QString& msg) const;
    void Run(const QString& name, const QList<gmap::TArg>& args = {});
    void Enqueue(TQueued item);
    void Flush();
    void OnMapReady();
    void MakeUnavailable(const QString& why);
    void OnGeocode(int requestId, const QString& text);
    void AnswerGeocode(int requestId, const QJsonObject& answer);
    void PlayPlan(const QStringList& calls);
    void RestoreCursor();

    TdmData* m_dm = nullptr;
    TTrace m_trace;
    TMapTileSettings m_tiles;
    bool m_tilesSet = false;
    int m_readyTimeoutMs = 15000;
    State m_state = State::Created;
    gmap::TMapCounters m_counters;
    std::deque<TQueued> m_queue;
    QTimer m_flushTimer;
    QTimer m_watchdog;
    QWebChannel* m_channel = nullptr;
    TGMapBridge* m_bridge = nullptr;
    QStackedLayout* m_stack = nullptr;
    int m_cursorsShown = 0;
    int m_droppedWhileUnavailable = 0;
};

Q_DECLARE_METATYPE(TMapRouteResult)
