/*
 * Holds an HTML page for the map view whose script defines, under the names the frame calls,
 * functions that only record each call into the object S or answer with fixed values. Drawn tours,
 * markers, bounds and zooms are counted or pushed into S, which TarvMapState() returns as JSON.
 * Once the QWebChannel connects, the page takes the gmapBridge object and calls mapReady() on it;
 * later calls tell the bridge about drawn tours, geocoding requests and script errors.
 */
#pragma once

// A stand-in map page for the frame's suite: it keeps what it is asked to
// draw and reports it through TarvMapState().

namespace {
// Tour points wait in pending until DrawITITour stores their count and reports it through
// bridge.tourDrawn. ClearITITour lowers the count only for an id that was drawn. getZoom answers
// the last zoom set, or 5 as a string before any. InsertPointIntoTour keeps only the latitude.
// getBounds and startCreationMode write a fixed value into the result input. Each codeAddress asks
// the bridge with a new number, starting at 1. A script error is counted even before the bridge
// exists, but it is forwarded only once the bridge is set.
inline constexpr char kStubPage[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<script>
var S = {markers: 0, itis: 0, itiPoints: {}, bounds: [], zooms: [], labels: [], errors: 0};
var pending = Object.create(null);
var bridge = null;
function NewITITour(id) { pending[id] = []; }
function InsertPointIntoITITour(id, lat, lon) { pending[id].push([lat, lon]); }
function DrawITITour(id, colour, width) {
  S.itiPoints[id] = pending[id].length; S.itis++; S.lastColour = colour; S.lastWidth = width;
  bridge.tourDrawn(id, pending[id].length);
}
function ClearITITour(id) { if (id in S.itiPoints) { delete S.itiPoints[id]; S.itis--; } }
function PutITIStart(lat, lon, t) { S.markers++; S.labels.push(t); }
function PutITIArrival(lat, lon, t) { S.markers++; S.labels.push(t); }
function PutStartMarker(lat, lon, t) { S.markers++; S.labels.push(t); }
function PutEndMarker(lat, lon, t) { S.markers++; S.labels.push(t); }
function CenterBounds(a, b, c, d) { S.bounds.push([a, b, c, d]); }
function setZoom(z) { S.zooms.push(z); }
function getZoom() { return String(S.zooms.length ? S.zooms[S.zooms.length - 1] : 5); }
var tours = Object.create(null);
function ClearAllTours() { tours = Object.create(null); }
function ClearMarkers() { S.markers = 0; }
function NewTour(id) { tours[id] = []; }
function InsertPointIntoTour(id, lat, lon) { tours[id].push(lat); }
function DrawTour(id, colour, width) {
  S.tourLats = tours[id]; S.tourColour = colour; S.tourWidth = width;
  bridge.tourDrawn(id, tours[id].length);
}
function getBounds() {
  var v = "4570000;480000;4580000;500000/reste";
  document.getElementById("result").value = v; return v;
}
function startCreationMode() { document.getElementById("result").value = "45.5;4.5"; }
var geocodes = 0;
function codeAddress(text) { bridge.geocode(++geocodes, text); }
function GeocodeAnswer(id, answer) { S.geocode = {id: id, answer: answer}; }
function TarvMapState() { return JSON.stringify(S); }
window.onerror = function (m) { S.errors++; if (bridge) bridge.scriptError(String(m)); };
new QWebChannel(qt.webChannelTransport, function (channel) {
  bridge = channel.objects.gmapBridge;
  bridge.mapReady();
});
</script></head><body><input id="result" value=""></body></html>
)HTML";

} // namespace
