// Seeds of fuzz_gateway, written by hand as the map service and the hosted
// gateway answer: SOAP 1.2 envelopes from another toolkit (ASMX manner:
// "soap" prefix, the xsi and xsd declarations on the envelope, the
// service's elements in http://tempuri.org/ as the default namespace), the
// route engine's types in their own namespaces, declared where they start,
// by a default namespace or by a prefix, as such serialisers do. A fault is
// a SOAP 1.2 fault (Code/Reason) with HTTP status 500.
#include "fuzz_gateway_answers.h"
#include "seed_texts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

using fuzzgw::Answer;
using fuzzgw::Selector;

namespace {

// Writes the whole byte array to path, replacing any earlier file. It succeeds only when the file
// opened and every byte was written. On failure it prints the path to stderr, so a failed seed is
// named while the other seeds are still written.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return ok;
}

// Wraps a body fragment in a SOAP 1.2 envelope with the soap, xsi and xsd prefixes declared on the
// envelope itself, so the fragments below may use xsi:nil without declaring xsi. The fragment goes
// in unchanged and must already be well formed.
QByteArray Envelope(const QByteArray& body) {
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" )"
           R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
           R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema"><soap:Body>)" +
           body + "</soap:Body></soap:Envelope>";
}

// Builds a whole HTTP response with a Content-Length head. Only status 200 gets the reason "OK";
// any other status is labelled Internal Server Error, which fits the one other status (500) passed
// below.
QByteArray Http(const QByteArray& envelope, int status = 200) {
    // Content-Length is the envelope's size in bytes, so accented letters, which take more than
    // one byte in UTF-8, are counted correctly.
    return "HTTP/1.1 " + QByteArray::number(status) +
           (status == 200 ? " OK" : " Internal Server Error") +
           "\r\nCache-Control: private, max-age=0\r\n"
           "Content-Type: application/soap+xml; charset=utf-8\r\n"
           "Server: Microsoft-IIS/10.0\r\nX-AspNet-Version: 4.0.30319\r\n"
           "Content-Length: " +
           QByteArray::number(envelope.size()) + "\r\n\r\n" + envelope;
}

// The same envelope sent in chunks of at most `chunk` bytes.
QByteArray HttpChunked(const QByteArray& envelope, int chunk) {
    // This head has no Content-Length: the end of the body is marked by the chunked framing
    // instead, so the reader must put the chunks back together.
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                     "Transfer-Encoding: chunked\r\n\r\n";
    // For example, a 650-byte envelope with chunk 300 gives pieces of 300, 300 and 50 bytes,
    // because mid clips the last piece at the end. An empty envelope writes no piece at all, only
    // the closing chunk.
    for (qsizetype at = 0; at < envelope.size(); at += chunk) {
        const QByteArray piece = envelope.mid(at, chunk);
        // Each piece's size is written in hexadecimal, as chunked coding requires (300 becomes
        // "12c"), then CRLF, the bytes and another CRLF.
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    // The zero-size chunk and the blank line end the body; without them a reader would keep
    // waiting for more chunks.
    return out + "0\r\n\r\n";
}

// Lyon -> Grenoble by the motorway, a few points of it (degrees x 100 000).
const char* const kPolygonPoints = "<PlainPoint><x>483570</x><y>4576420</y></PlainPoint>"
                                   "<PlainPoint><x>489512.5</x><y>4573310</y></PlainPoint>"
                                   "<PlainPoint><x>511204</x><y>4555871</y></PlainPoint>"
                                   "<PlainPoint><x>548911</x><y>4530468</y></PlainPoint>"
                                   "<PlainPoint><x>572452</x><y>4518853</y></PlainPoint>";

// A whole route: the engine's elements in its route namespace by default
// namespace, the geometry in its common namespace, opaque parts with
// content, absent strings as nil.
QByteArray FullRoute(const char* operation) {
    // The operation name makes both the response element (op + "Response") and the result element
    // (op + "Result"), so one route body serves both calculateExtendedRoute and
    // GetRouteInfoPolygon.
    const QByteArray op(operation);
    return "<" + op + R"(Response xmlns="http://tempuri.org/"><)" + op + "Result>" +
           R"(<binaryPathDesc xsi:nil="true" xmlns="http://xroute.xserver.ptvag.com" />)"
           R"(<extSegments xmlns="http://xroute.xserver.ptvag.com" />)"
           R"(<info xmlns="http://xroute.xserver.ptvag.com"><cost>11234</cost>)"
           R"(<distance>112480</distance><time>4870</time>)"
           R"(<wrappedTravelTrend><TravelTrend><x>1</x></TravelTrend></wrappedTravelTrend></info>)"
           R"(<wrappedManoeuvres xmlns="http://xroute.xserver.ptvag.com">)"
           R"(<Manoeuvre><turnWeight>2</turnWeight><text>Prendre l'A43 à droite</text></Manoeuvre>)"
           R"(</wrappedManoeuvres>)"
           R"(<polygon xmlns="http://xroute.xserver.ptvag.com">)"
           R"(<kml xsi:nil="true" xmlns="http://common.xserver.ptvag.com" />)"
           R"(<lineString xmlns="http://common.xserver.ptvag.com"><wrappedPoints>)" +
           kPolygonPoints +
           R"(</wrappedPoints></lineString></polygon>)"
           R"(<totalRectangle xmlns="http://xroute.xserver.ptvag.com">)"
           R"(<leftBottom xmlns="http://common.xserver.ptvag.com"><point>)"
           R"(<x>483570</x><y>4518853</y></point></leftBottom>)"
           R"(<rightTop xmlns="http://common.xserver.ptvag.com"><point>)"
           R"(<x>572452</x><y>4576420</y></point></rightTop></totalRectangle>)"
           "</" +
           op + "Result></" + op + "Response>";
}

// The same kind of route with prefixes declared on the result, the polygon
// only (what GetRouteInfoPolygon fills).
const char* const kPolygonOnly =
    R"(<GetRouteInfoPolygonResponse xmlns="http://tempuri.org/">)"
    R"(<GetRouteInfoPolygonResult xmlns:q1="http://xroute.xserver.ptvag.com" )"
    R"(xmlns:q2="http://common.xserver.ptvag.com">)"
    R"(<q1:polygon><q2:wkt>LINESTRING (4.8357 45.7642, 5.72452 45.18853)</q2:wkt>)"
    R"(<q2:lineString><q2:wrappedPoints>)"
    R"(<q2:PlainPoint><q2:x>483570</q2:x><q2:y>4576420</q2:y></q2:PlainPoint>)"
    R"(<q2:PlainPoint><q2:x>6.1E5</q2:x><q2:y>4.59E6</q2:y></q2:PlainPoint>)"
    R"(<q2:PlainPoint><q2:x>572452</q2:x><q2:y>4518853</q2:y></q2:PlainPoint>)"
    R"(</q2:wrappedPoints></q2:lineString></q1:polygon>)"
    R"(</GetRouteInfoPolygonResult></GetRouteInfoPolygonResponse>)";

// A route the engine found without its geometry: the figures only.
const char* const kRouteWithoutPolygon =
    R"(<calculateExtendedRouteResponse xmlns="http://tempuri.org/">)"
    R"(<calculateExtendedRouteResult>)"
    R"(<info xmlns="http://xroute.xserver.ptvag.com"><cost>0</cost><distance>48210</distance>)"
    R"(<time>2315</time></info>)"
    R"(<polygon xsi:nil="true" xmlns="http://xroute.xserver.ptvag.com" />)"
    R"(</calculateExtendedRouteResult></calculateExtendedRouteResponse>)";

// A geocoded address with every field filled, its coordinates as scaled integers like the polygon
// points.
const char* const kGeocoded = R"(<GeocodeExResponse xmlns="http://tempuri.org/"><GeocodeExResult>)"
                              R"(<country>F</country><zipcode>74000</zipcode>)"
                              R"(<city>Annecy</city><street>Rue Royale</street>)"
                              R"(<x>612563</x><y>4589952</y><quality>87</quality>)"
                              R"(</GeocodeExResult></GeocodeExResponse>)";

// A geocoding that found nothing. The names are empty elements and the coordinates and quality are
// 0, so the reader meets values that are present but empty, not missing.
const char* const kNothingGeocoded =
    R"(<GeocodeExResponse xmlns="http://tempuri.org/"><GeocodeExResult>)"
    R"(<country /><zipcode /><city /><street>zzz introuvable</street>)"
    R"(<x>0</x><y>0</y><quality>0</quality></GeocodeExResult></GeocodeExResponse>)";

// A reverse-geocoding result. A null error gives an empty sError element; any non-null error is
// put between tags. addresses is inserted as given, so the caller passes a whole adressesgeocoded
// element, filled or empty.
QByteArray Reverse(int errorCode, const QByteArray& error, const QByteArray& addresses) {
    return R"(<ZKNReverseGeocodeResponse xmlns="http://tempuri.org/">)"
           R"(<ZKNReverseGeocodeResult>)" +
           (error.isNull() ? QByteArray("<sError />") : "<sError>" + error + "</sError>") +
           "<iErrorCode>" + QByteArray::number(errorCode) + "</iErrorCode>" + addresses +
           "</ZKNReverseGeocodeResult></ZKNReverseGeocodeResponse>";
}

const char* const kOneAddress =
    "<adressesgeocoded><ZKN_AddressReverseGeocoded>"
    "<address><sHouseNumber>12</sHouseNumber><sStreet>Rue de la République</sStreet>"
    "<sCityDistrict>2e Arrondissement</sCityDistrict><sCity>Lyon</sCity>"
    "<sPostCode>69002</sPostCode><sState>Auvergne-Rhône-Alpes</sState>"
    "<sCountry>France</sCountry></address>"
    "<coordinates><dLatitude>45.7642</dLatitude><dLongitude>4.8357</dLongitude></coordinates>"
    "<score>98</score></ZKN_AddressReverseGeocoded></adressesgeocoded>";

// A SOAP 1.2 fault in the same envelope: Code/Value, Reason/Text with a language attribute, and an
// empty Detail. reason is inserted raw, so any markup in it must already be escaped, as the
// callers do with &gt;.
QByteArray Fault12(const QByteArray& reason) {
    return Envelope(R"(<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>)"
                    R"(<soap:Reason><soap:Text xml:lang="fr">)" +
                    reason + R"(</soap:Text></soap:Reason><soap:Detail /></soap:Fault>)");
}

} // namespace

// Writes each seed as one file in dir: a selector byte, then the HTTP response. It returns false
// if any write failed, but it still tries every seed after a failure.
bool WriteGatewaySeeds(const QString& dir) {
    // The result of mkpath is not checked; a folder that could not be made shows up as failed
    // writes instead.
    QDir().mkpath(dir);
    bool ok = true;
    // Selector(a, piece) makes the seed's first byte from the answer and the piece choice, and
    // char() keeps that one byte. piece defaults to 0.
    const auto seed = [&](const char* name, Answer a, const QByteArray& http, unsigned piece = 0) {
        // Write comes before && ok, so every later write still runs after one has failed; putting
        // ok first would skip them.
        ok = Write(dir + QLatin1String(name), char(Selector(a, piece)) + http) && ok;
    };
    seed("route.http", Answer::CalculateExtendedRoute,
         Http(Envelope(FullRoute("calculateExtendedRoute"))));
    // The same bytes as route.http, but with piece choice 2 instead of 0.
    seed("route_in_pieces.http", Answer::CalculateExtendedRoute,
         Http(Envelope(FullRoute("calculateExtendedRoute"))), 2);
    seed("route_without_polygon.http", Answer::CalculateExtendedRoute,
         Http(Envelope(kRouteWithoutPolygon)));
    seed("polygon.http", Answer::GetRouteInfoPolygon, Http(Envelope(kPolygonOnly)));
    // The full route under the GetRouteInfoPolygon name, in 300-byte chunks, so chunk boundaries
    // fall inside the XML and the reader must join it across them.
    seed("polygon_chunked.http", Answer::GetRouteInfoPolygon,
         HttpChunked(Envelope(FullRoute("GetRouteInfoPolygon")), 300));
    seed("geocode.http", Answer::GeocodeEx, Http(Envelope(kGeocoded)));
    seed("geocode_nothing.http", Answer::GeocodeEx, Http(Envelope(kNothingGeocoded)));
    // {} is a null QByteArray, so the error comes out as an empty sError element.
    seed("reverse.http", Answer::ZKNReverseGeocode, Http(Envelope(Reverse(0, {}, kOneAddress))));
    seed("reverse_empty_list.http", Answer::ZKNReverseGeocode,
         Http(Envelope(Reverse(0, {}, "<adressesgeocoded />"))));
    // A non-zero error code and a message arrive while the address list is still present.
    seed("reverse_error_code.http", Answer::ZKNReverseGeocode,
         Http(Envelope(Reverse(3, "Crédits épuisés", kOneAddress))));
    // Faults go out with status 500, so Http labels the head Internal Server Error.
    seed("fault.http", Answer::ZKNReverseGeocode,
         Http(Fault12("Le serveur n'a pas pu traiter la demande. ---&gt; Session inconnue"), 500));
    seed("route_fault.http", Answer::CalculateExtendedRoute,
         Http(Fault12("Server was unable to process request. ---&gt; no route found"), 500));
    return ok;
}
