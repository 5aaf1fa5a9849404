// Map page of the GMAP frame. The frame drives it through the global
// functions below; what they draw comes from fleet data and is never
// trusted: labels go in as text nodes only, colours are checked, ids are
// plain keys of prototype-free maps.
'use strict';

(function() {
var bridge = null;
var pendingErrors = [];

function report(message) {
    var text = String(message);
    if (bridge) {
        bridge.scriptError(text);
    } else if (pendingErrors.length < 100) {
        pendingErrors.push(text);
    }
}

window.onerror = function(message, source, line, column) {
    report(String(message) + ' (' + String(line) + ':' + String(column) + ')');
    return false;
};

// Each entry point reports its own exception, so that one faulty call
// of a batch does not stop the calls after it.
function expose(name, fn) {
    window[name] = function() {
        try {
            return fn.apply(null, arguments);
        } catch (e) {
            report(name + ' : ' + (e && e.message ? e.message : String(e)));
            return undefined;
        }
    };
}

// CSS named colours: a marker colour outside this list falls back to gray.
var namedColours = Object.create(null);
('aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue ' +
 'blueviolet brown burlywood cadetblue chartreuse chocolate coral cornflowerblue cornsilk ' +
 'crimson cyan darkblue darkcyan darkgoldenrod darkgray darkgreen darkgrey darkkhaki ' +
 'darkmagenta darkolivegreen darkorange darkorchid darkred darksalmon darkseagreen ' +
 'darkslateblue darkslategray darkslategrey darkturquoise darkviolet deeppink deepskyblue ' +
 'dimgray dimgrey dodgerblue firebrick floralwhite forestgreen fuchsia gainsboro ghostwhite ' +
 'gold goldenrod gray green greenyellow grey honeydew hotpink indianred indigo ivory khaki ' +
 'lavender lavenderblush lawngreen lemonchiffon lightblue lightcoral lightcyan ' +
 'lightgoldenrodyellow lightgray lightgreen lightgrey lightpink lightsalmon lightseagreen ' +
 'lightskyblue lightslategray lightslategrey lightsteelblue lightyellow lime limegreen linen ' +
 'magenta maroon mediumaquamarine mediumblue mediumorchid mediumpurple mediumseagreen ' +
 'mediumslateblue mediumspringgreen mediumturquoise mediumvioletred midnightblue mintcream ' +
 'mistyrose moccasin navajowhite navy oldlace olive olivedrab orange orangered orchid ' +
 'palegoldenrod palegreen paleturquoise palevioletred papayawhip peachpuff peru pink plum ' +
 'powderblue purple rebeccapurple red rosybrown royalblue saddlebrown salmon sandybrown ' +
 'seagreen seashell sienna silver skyblue slateblue slategray slategrey snow springgreen ' +
 'steelblue tan teal thistle tomato turquoise violet wheat white whitesmoke yellow yellowgreen')
    .split(' ')
    .forEach(function(c) { namedColours[c] = true; });

function markerColour(name) {
    var key = String(name).trim().toLowerCase();
    return namedColours[key] === true ? key : 'gray';
}

var lineColourPattern = /^#[0-9A-Fa-f]{6}$/;
function lineColour(colour, fallback) {
    var text = String(colour);
    return lineColourPattern.test(text) ? text : fallback;
}

function lineWidth(width, fallback) {
    var w = Number(width);
    return isFinite(w) && w >= 1 && w <= 30 ? w : fallback;
}

function coordinate(lat, lon) {
    var la = Number(lat);
    var lo = Number(lon);
    if (typeof lat !== 'number' || typeof lon !== 'number' || !isFinite(la) || !isFinite(lo) ||
        la < -90 || la > 90 || lo < -180 || lo > 180) {
        throw new Error('coordonnées invalides');
    }
    return [ la, lo ];
}

function label(text) { return text === undefined || text === null ? '' : String(text); }

// The link to the frame; errors raised before it is up are sent then.
function connect(onBridge) {
    if (typeof QWebChannel !== 'function' || !window.qt || !qt.webChannelTransport) {
        return;
    }
    new QWebChannel(qt.webChannelTransport, function(channel) {
        bridge = channel.objects.gmapBridge || null;
        if (!bridge) {
            return;
        }
        pendingErrors.splice(0).forEach(function(m) { bridge.scriptError(m); });
        onBridge();
    });
}

// Without Leaflet there is no map: the frame hears of it and, never told
// the map is ready, reports the map unavailable.
if (typeof L === 'undefined') {
    report('Leaflet introuvable : la carte ne peut pas être créée');
    connect(function() {});
    return;
}

// ---- the map ------------------------------------------------------
var map = L.map('map', {
    center : [ 46.6, 2.5 ],
    zoom : 6,
    preferCanvas : true,   // long tours draw faster on a canvas
    zoomAnimation : false, // getZoom/getBounds answer right after a change
    markerZoomAnimation : false,
    fadeAnimation : false,
    attributionControl : false
});

var tourGroup = L.layerGroup().addTo(map);
var itiGroup = L.layerGroup().addTo(map);
var markerGroup = L.layerGroup().addTo(map);
var itiMarkerGroup = L.layerGroup().addTo(map);
var noPlannedGroup = L.layerGroup().addTo(map);
var creationGroup = L.layerGroup().addTo(map);
var poiGroups = [];
for (var t = 0; t < 10; ++t) {
    poiGroups.push(L.layerGroup().addTo(map));
}

var tours = Object.create(null);
var itis = Object.create(null);
var aloneMarker = null;
var geocodeMarker = null;
var lastPopupTexts = [];
var lastPopupMarker = null;

var resultField = document.getElementById('result');
function setResult(text) {
    resultField.value = text;
    return text;
}

var messageBox = document.getElementById('message');
messageBox.addEventListener('click', function() { messageBox.hidden = true; });
function showMessage(text) {
    messageBox.textContent = text;
    messageBox.hidden = false;
}

// A marker icon drawn in CSS: a pin (or a dot) holding a short text.
function makeIcon(kind, text, background, shape) {
    var root = document.createElement('div');
    root.className = 'tarv-' + kind;
    var body = document.createElement('div');
    body.className = shape === 'dot' ? 'tarv-dot' : 'tarv-pin';
    if (background) {
        body.style.backgroundColor = background;
    }
    var span = document.createElement('span');
    span.textContent = text;
    body.appendChild(span);
    root.appendChild(body);
    var size = shape === 'dot' ? 18 : 24;
    return L.divIcon({
        className : 'tarv-icon',
        html : root,
        iconSize : [ size, size ],
        iconAnchor : shape === 'dot' ? [ size / 2, size / 2 ] : [ size / 2, size + 4 ],
        popupAnchor : [ 0, shape === 'dot' ? -size / 2 : -size - 4 ]
    });
}

function makeMarker(latlng, icon, text) {
    var marker = L.marker(latlng, {icon : icon, keyboard : false});
    var content = label(text);
    if (content.length > 0) {
        var popup = document.createElement('div');
        popup.className = 'tarv-label';
        popup.textContent = content;
        marker.bindPopup(popup);
        // The icon's title is set as a property: plain text too.
        marker.options.title = content;
        lastPopupTexts.push(content);
        if (lastPopupTexts.length > 20) {
            lastPopupTexts.shift();
        }
        lastPopupMarker = marker;
    }
    return marker;
}

// Fits the view to the points; a single place gets a street zoom.
function fitPoints(points) {
    if (points.length === 0) {
        return;
    }
    var bounds = L.latLngBounds(points);
    if (bounds.getSouth() === bounds.getNorth() && bounds.getWest() === bounds.getEast()) {
        map.setView(bounds.getCenter(), 16);
    } else {
        map.fitBounds(bounds, {padding : [ 20, 20 ]});
    }
}

function markerPoints(group, into) {
    group.eachLayer(function(layer) {
        if (layer.getLatLng) {
            into.push(layer.getLatLng());
        }
    });
    return into;
}

// ---- view ---------------------------------------------------------
expose('setZoom', function(zoom) {
    var z = Number(zoom);
    if (!isFinite(z)) {
        throw new Error('zoom invalide');
    }
    map.setZoom(Math.round(z));
});

expose('GotoLatLng', function(lat, lon) { map.setView(coordinate(lat, lon), map.getZoom()); });

expose('SetMarkerAlone', function(lat, lon) {
    var point = coordinate(lat, lon);
    if (aloneMarker) {
        markerGroup.removeLayer(aloneMarker);
    }
    aloneMarker = makeMarker(point, makeIcon('alone', '', null, 'pin'), '').addTo(markerGroup);
    map.setView(point, map.getZoom());
});

expose('CenterBounds', function(lat1, lon1, lat2, lon2) {
    var a = coordinate(lat1, lon1);
    var b = coordinate(lat2, lon2);
    fitPoints([ a, b ]);
});

expose('getZoom', function() { return setResult(String(map.getZoom())); });

expose('getBounds', function() {
    var bounds = map.getBounds();
    var parts = [
        bounds.getSouth(), bounds.getWest(), bounds.getNorth(), bounds.getEast()
    ].map(function(v) { return String(Math.round(v * 100000)); });
    return setResult(parts.join(';') + '/');
});

// ---- tours and itineraries -------------------------------------------
function newLine(store, group, id) {
    var key = String(id);
    var old = store[key];
    if (old) {
        if (old.line) {
            group.removeLayer(old.line);
        }
        old.steps.clearLayers();
        map.removeLayer(old.steps);
    }
    var entry = {points : [], line : null, steps : L.layerGroup().addTo(map)};
    store[key] = entry;
    return entry;
}

function lineOf(store, group, id) {
    var entry = store[String(id)];
    return entry ? entry : newLine(store, group, id);
}

function clearLine(store, group, id) {
    var key = String(id);
    var entry = store[key];
    if (entry) {
        if (entry.line) {
            group.removeLayer(entry.line);
        }
        map.removeLayer(entry.steps);
        delete store[key];
    }
}

function drawLine(store, group, id, colour, width, defaultColour, defaultWidth, opacity) {
    var key = String(id);
    var entry = lineOf(store, group, key);
    if (entry.line) {
        group.removeLayer(entry.line);
        entry.line = null;
    }
    if (entry.points.length > 0) {
        entry.line = L.polyline(entry.points, {
                          color : lineColour(colour, defaultColour),
                          weight : lineWidth(width, defaultWidth),
                          opacity : opacity,
                          interactive : false
                      }).addTo(group);
    }
    if (bridge) {
        bridge.tourDrawn(key, entry.points.length);
    }
}

expose('NewTour', function(id) { newLine(tours, tourGroup, id); });

expose('InsertPointIntoTour',
       function(id, lat, lon) { lineOf(tours, tourGroup, id).points.push(coordinate(lat, lon)); });

expose('InsertStepIntoTour', function(id, step, lat, lon, text) {
    var point = coordinate(lat, lon);
    var entry = lineOf(tours, tourGroup, id);
    entry.points.push(point);
    makeMarker(point, makeIcon('step', label(step), null, 'dot'), text).addTo(entry.steps);
});

expose('InsertBackHomeIntoTour', function(id, lat, lon, text) {
    var point = coordinate(lat, lon);
    var entry = lineOf(tours, tourGroup, id);
    entry.points.push(point);
    makeMarker(point, makeIcon('stock', 'D', null, 'dot'), text).addTo(entry.steps);
});

expose('InsertStepNoPlanned', function(lat, lon, text) {
    makeMarker(coordinate(lat, lon), makeIcon('noplanned', '?', null, 'dot'), text)
        .addTo(noPlannedGroup);
});

expose('DrawTour',
       function(id, colour,
                width) { drawLine(tours, tourGroup, id, colour, width, '#008000', 3, 0.85); });

expose('CenterTour', function(id) {
    var entry = tours[String(id)];
    if (entry) {
        fitPoints(markerPoints(entry.steps, entry.points.slice()));
    }
});

expose('CenterTours', function() {
    var points = [];
    Object.keys(tours).forEach(function(key) {
        var entry = tours[key];
        for (var i = 0; i < entry.points.length; ++i) {
            points.push(entry.points[i]);
        }
        markerPoints(entry.steps, points);
    });
    fitPoints(points);
});

expose('CenterNoPlanned', function() { fitPoints(markerPoints(noPlannedGroup, [])); });

expose('ClearTour', function(id) { clearLine(tours, tourGroup, id); });

expose('ClearAllTours', function() {
    Object.keys(tours).forEach(function(key) { clearLine(tours, tourGroup, key); });
});

expose('NewITITour', function(id) { newLine(itis, itiGroup, id); });

expose('InsertPointIntoITITour',
       function(id, lat, lon) { lineOf(itis, itiGroup, id).points.push(coordinate(lat, lon)); });

expose('DrawITITour',
       function(id, colour,
                width) { drawLine(itis, itiGroup, id, colour, width, '#0000FF', 8, 0.6); });

// The departure and arrival markers belong to the itinerary they end.
expose('ClearITITour', function(id) {
    clearLine(itis, itiGroup, id);
    itiMarkerGroup.clearLayers();
});

// ---- markers ------------------------------------------------------
expose('ClearMarkers', function() {
    markerGroup.clearLayers();
    itiMarkerGroup.clearLayers();
    noPlannedGroup.clearLayers();
    aloneMarker = null;
    geocodeMarker = null;
    lastPopupMarker = null;
});

expose('PutStartMarker', function(lat, lon, text) {
    makeMarker(coordinate(lat, lon), makeIcon('start', 'D', null, 'pin'), text).addTo(markerGroup);
});

expose('PutEndMarker', function(lat, lon, text) {
    makeMarker(coordinate(lat, lon), makeIcon('end', 'A', null, 'pin'), text).addTo(markerGroup);
});

expose('PutColorNumericMarker', function(type, colour, number, lat, lon, text) {
    var marker = makeMarker(coordinate(lat, lon),
                            makeIcon('numbered', label(number), markerColour(colour), 'pin'), text);
    marker.options.markerType = Number(type);
    marker.addTo(markerGroup);
});

expose('PutITIStart', function(lat, lon, text) {
    makeMarker(coordinate(lat, lon), makeIcon('iti-start', 'D', null, 'pin'), text)
        .addTo(itiMarkerGroup);
});

expose('PutITIArrival', function(lat, lon, text) {
    makeMarker(coordinate(lat, lon), makeIcon('iti-arrival', 'A', null, 'pin'), text)
        .addTo(itiMarkerGroup);
});

// ---- points of interest ----------------------------------------------
function poiGroup(type) {
    var t = Number(type);
    if (!(t >= 0 && t <= 9 && Math.floor(t) === t)) {
        throw new Error('type de point d\'intérêt invalide');
    }
    return poiGroups[t];
}

expose('AddPOI', function(type, lat, lon, text) {
    var group = poiGroup(type);
    makeMarker(coordinate(lat, lon), makeIcon('poi', String(Number(type)), null, 'dot'), text)
        .addTo(group);
});

expose('ClearPois', function(type) { poiGroup(type).clearLayers(); });

// ---- creation modes ------------------------------------------------
// Route creation: every click adds a point to a line; the result field
// holds "lat;lon|lat;lon..." in 1/100 000 degree.
// POI creation: a click places the one candidate point, "lat;lon".
var creation = {mode : '', points : [], line : null, candidate : null};

function hundredThousandths(latlng) {
    return String(Math.round(latlng.lat * 100000)) + ';' + String(Math.round(latlng.lng * 100000));
}

function creationChanged() {
    if (creation.line) {
        creation.line.setLatLngs(creation.points);
    }
    creationGroup.eachLayer(function(layer) {
        if (layer !== creation.line) {
            creationGroup.removeLayer(layer);
        }
    });
    creation.points.forEach(function(p) {
        L.marker(p, {
             icon : makeIcon('creation', '', null, 'dot'),
             keyboard : false,
             interactive : false
         }).addTo(creationGroup);
    });
    setResult(creation.points.map(hundredThousandths).join('|'));
}

function endCreation() {
    creationGroup.clearLayers();
    creation = {mode : '', points : [], line : null, candidate : null};
}

map.on('click', function(event) {
    try {
        if (creation.mode === 'route') {
            creation.points.push(event.latlng);
            creationChanged();
        } else if (creation.mode === 'poi') {
            if (creation.candidate) {
                creationGroup.removeLayer(creation.candidate);
            }
            creation.candidate = L.marker(event.latlng, {
                                      icon : makeIcon('poi', '+', null, 'dot'),
                                      keyboard : false
                                  }).addTo(creationGroup);
            setResult(hundredThousandths(event.latlng));
        }
    } catch (e) {
        report('click : ' + (e && e.message ? e.message : String(e)));
    }
});

expose('startCreationMode', function() {
    endCreation();
    creation.mode = 'route';
    creation.line =
        L.polyline([], {color : '#D81B60', weight : 3, dashArray : '6 4', interactive : false})
            .addTo(creationGroup);
    setResult('');
});

expose('clearCreationMode', function() {
    creation.points = [];
    creationChanged();
});

expose('dropLastPointCreation', function() {
    creation.points.pop();
    creationChanged();
});

// The result stays readable after the mode is closed.
expose('closeCreationMode', function() { endCreation(); });

expose('startPOICreationMode', function() {
    endCreation();
    creation.mode = 'poi';
    setResult('');
});

expose('closePOICreationMode', function() { endCreation(); });

// ---- address search ---------------------------------------------------
var geocodeRequest = 0;

expose('codeAddress', function(text) {
    messageBox.hidden = true;
    geocodeRequest += 1;
    if (!bridge) {
        showMessage('Recherche impossible : carte non reliée');
        return;
    }
    bridge.geocode(geocodeRequest, label(text));
});

expose('GeocodeAnswer', function(id, answer) {
    if (Number(id) !== geocodeRequest) {
        return; // an older search, overtaken by a newer one
    }
    var a = typeof answer === 'string' ? JSON.parse(answer) : answer;
    if (a === null || typeof a !== 'object') {
        throw new Error('réponse de recherche invalide');
    }
    if (a.error !== undefined) {
        showMessage('Recherche impossible : ' + label(a.error));
        return;
    }
    if (a.found !== true) {
        showMessage('Adresse introuvable');
        return;
    }
    var point = coordinate(a.lat, a.lon);
    messageBox.hidden = true;
    if (geocodeMarker) {
        markerGroup.removeLayer(geocodeMarker);
    }
    geocodeMarker =
        makeMarker(point, makeIcon('geocode', '', null, 'pin'), label(a.label)).addTo(markerGroup);
    map.setView(point, 16);
});

// ---- state for the tests ------------------------------------------------
function countMarkers() {
    var n = markerGroup.getLayers().length + itiMarkerGroup.getLayers().length +
            noPlannedGroup.getLayers().length;
    Object.keys(tours).forEach(function(key) { n += tours[key].steps.getLayers().length; });
    return n;
}

window.TarvMapState = function() {
    var tourPoints = Object.create(null);
    Object.keys(tours).forEach(function(key) { tourPoints[key] = tours[key].points.length; });
    var itiPoints = Object.create(null);
    Object.keys(itis).forEach(function(key) { itiPoints[key] = itis[key].points.length; });
    var pois = 0;
    poiGroups.forEach(function(g) { pois += g.getLayers().length; });
    return JSON.stringify({
        markers : countMarkers(),
        tours : Object.keys(tours).length,
        itis : Object.keys(itis).length,
        pois : pois,
        tourPoints : tourPoints,
        itiPoints : itiPoints,
        zoom : map.getZoom(),
        center : [ map.getCenter().lat, map.getCenter().lng ],
        result : resultField.value,
        message : messageBox.hidden ? '' : messageBox.textContent,
        tileLayer : tileLayer !== null,
        lastPopupTexts : lastPopupTexts
    });
};

// Opens the popup of the last labelled marker and gives its text as shown.
window.TarvOpenLastPopup = function() {
    if (!lastPopupMarker) {
        return null;
    }
    lastPopupMarker.openPopup();
    var content = document.querySelector('.leaflet-popup-content');
    return content ? content.textContent : null;
};

// ---- tiles and readiness -----------------------------------------------
var tileLayer = null;

var TextAttribution = L.Control.extend({
    options : {position : 'bottomright'},
    onAdd : function() {
        var div = L.DomUtil.create('div', 'tarv-attribution leaflet-control');
        div.textContent = this.options.text;
        return div;
    }
});

function setTiles(url, attribution) {
    var u = label(url).trim();
    if (u.length === 0) {
        return; // no tile server: the plain background
    }
    if (!/^https?:\/\//i.test(u)) {
        report('adresse de tuiles refusée');
        return;
    }
    // A failing server leaves empty tiles over the plain background.
    tileLayer = L.tileLayer(u, {maxZoom : 19, errorTileUrl : ''}).addTo(map);
    tileLayer.bringToBack();
    var text = label(attribution).trim();
    if (text.length > 0) {
        new TextAttribution({text : text}).addTo(map);
    }
}

connect(function() {
    try {
        setTiles(bridge.tileUrl, bridge.tileAttribution);
    } catch (e) {
        report('tuiles : ' + (e && e.message ? e.message : String(e)));
    }
    bridge.mapReady();
});
})();
