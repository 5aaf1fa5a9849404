// Seeds written by hand: WEBFLEET answers in the forms the parser meets,
// backend answers in the manner of an RPC/encoded toolkit other than gSOAP
// (most of them the foreign peer's own, from tests/)
// (multi-reference nodes after the response, SOAP-ENC arrays, enumerations
// by name, MIME attachments named by Content-ID or Content-Location,
// faults), a language file, tab-separated files and ini files in each
// encoding the readers detect, and letters (the shipped RTF template, RTF
// written by hand and by the writer, plain-text letters).
#include "seed_texts.h"

#include "core/rtf.h"
#include "foreign_answers.h"
#include "fuzz_soap_answers.h"
#include "soap_texts.h"
#include "textfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

using fuzzsoap::Answer;
using fuzzsoap::Selector;

namespace {

// Opens the file write-only, which creates it or truncates an existing one. A failure is reported
// on stderr with the path, and the caller decides whether to go on; every seeder here does.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // The write is only tried when the open succeeded. A short write counts as failure just like
    // an error: for a 5-byte array, write must return exactly 5.
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return ok;
}

// --- WEBFLEET.connect ------------------------------------------------------

bool WebfleetSeeds(const QString& dir) {
    bool ok = true;
    // The name is joined straight onto dir, so dir must end with a separator; WriteTextSeeds
    // passes a path ending in "/fuzz_webfleet/".
    const auto seed = [&](const char* name, const QByteArray& text) {
        // Write comes before "&& ok", so each later seed is still written after a failure, while
        // ok stays false once any write fails. If objects.csv cannot be written, drivers.csv and
        // the rest still are, and the function returns false.
        ok = Write(dir + QLatin1String(name), text) && ok;
    };
    // showObjectReportExtern: positions in micro-degrees, ISO dates with an offset.
    seed("objects.csv",
         "objectno;objectname;objectclassname;deleted;msgtime;latitude;longitude;postext_short;"
         "speed;course;driver;driver_currentworkstate\r\n"
         "V001;Camion 12 – frigo;truck;0;2024-03-01T08:30:00+01:00;45512345;-1553700;"
         "Lyon, Rue Garibaldi;72;180;transports.brémond.1001;2\r\n"
         "V002;Porteur 3;truck;false;2024-03-01 07:05;;;;0;;;\r\n");
    // showDriverReportExtern with a "0" status line in front.
    seed("drivers.csv",
         "0,ok\n"
         "driverno;name1;code;signontime;current_workstate;current_workingtimestart;"
         "current_workingtime;description\n"
         "1001;Éric Lefèvre;12;01/03/2024 06:45:10;3;20240301064510;3600;HC=35;HL=45.5,4.8\n"
         "1002;Zoé Durand;13;30/12/1899 00:00:00;1;;0;\n");
    // Coordinates in degrees, minutes and seconds, hemisphere letters.
    seed("addresses.csv",
         "addrstreet;addrzipcode;addrcity;formatted_latitude;latitude;longitude;latitude_mdeg\n"
         "Rue de la République;69002;Lyon;45° 45' 51\" N;45 45 51.2 N;W 2°15'0\";4576422\n"
         "Quai Perrache;69002;Lyon;;N45,5;-4,8321;\n");
    // Decimal-degree positions and times with milliseconds and a Z suffix, unlike the offsets used
    // in objects.csv.
    seed("tracks.csv", "objectno;pos_time;receive_time;latitude;longitude;speed;fuel_usage\n"
                       "V001;2024-03-01T08:30:00.250Z;2024-03-01T08:30:05Z;45.7642;4.8357;55;"
                       "0.42\n");
    // One-line answers with no header row: an error code with its text, a CRLF splitting a message
    // over two lines, a bare status, and an HTML page in place of CSV.
    seed("no_data.txt", "WFCQCS_E0003,no data available");
    seed("critical.txt", "10000,Erreur critique\r\nvoir le support");
    seed("status_only.txt", "0");
    seed("html.txt", "<html><head><title>503 Service Unavailable</title></head></html>");
    // Single cells for the coordinate and date readers, then a table whose second row carries
    // bytes that are not valid UTF-8.
    seed("cell_dms.txt", "2°15'0\"W");
    seed("cell_date.txt", "16/12/26 10:00:00,5");
    seed("cell_win1252.txt", "driverno;name1\n7;Andr\xe9 \x80\n");
    return ok;
}

// --- Backend answers -------------------------------------------------------

using soaptexts::Envelope;

// Content-Length is the body's byte count, and any status but 200 gets the reason "Internal Server
// Error". Example: Http("abc") yields "HTTP/1.1 200 OK", the two headers with "Content-Length: 3",
// a blank line and "abc".
QByteArray Http(const QByteArray& body, const QByteArray& contentType = "text/xml; charset=utf-8",
                int status = 200) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           (status == 200 ? " OK" : " Internal Server Error") + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The same body sent in chunks of at most `chunk` bytes.
QByteArray HttpChunked(const QByteArray& body, int chunk) {
    // No Content-Length here: the chunk framing alone tells where the body ends.
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n"
                     "Transfer-Encoding: chunked\r\n\r\n";
    // chunk must be above zero, or at never advances. A 1500-byte body with chunk 700 gives pieces
    // of 700, 700 and 100 bytes, sized "2bc", "2bc" and "64" in lowercase hex.
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        const QByteArray piece = body.mid(at, chunk);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    // The zero-size chunk followed by an empty trailer closes the body.
    return out + "0\r\n\r\n";
}

QByteArray WithAttachment(const QByteArray& bodyContent, const QByteArray& partHeader,
                          const QByteArray& data) {
    // The Content-Type returned with the multipart body becomes the HTTP header, and
    // Content-Length is counted over that body.
    const soaptexts::Multipart m = soaptexts::WithAttachment(bodyContent, partHeader, data);
    return Http(m.body, m.contentType);
}

// A SOAP-ENC array of three alerts whose third enumeration value is the number 7 rather than a
// name.
const char* const kAlerts =
    R"(<NS1:GetAlertsUnacqByDateExResponse xmlns:NS1="urn:RMSALERTIntf-IRMSALERT">
<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TRMSAlertData[3]" xmlns:NS2="urn:u_rms_alert">
<item xsi:type="NS2:TRMSAlertData"><iAlertID xsi:type="xsd:int">501</iAlertID>
<AlertType xsi:type="NS2:TRMSAlertType">atPti</AlertType><sAttributes xsi:type="xsd:string">A</sAttributes></item>
<item xsi:type="NS2:TRMSAlertData"><iAlertID xsi:type="xsd:int">502</iAlertID>
<AlertType xsi:type="NS2:TRMSAlertType">atGeofenceDwell</AlertType><sAttributes xsi:type="xsd:string">B</sAttributes></item>
<item xsi:type="NS2:TRMSAlertData"><iAlertID xsi:type="xsd:int">503</iAlertID>
<AlertType xsi:type="NS2:TRMSAlertType">7</AlertType><sAttributes xsi:type="xsd:string">C</sAttributes></item>
</return></NS1:GetAlertsUnacqByDateExResponse>)";

const char* const kTrip =
    R"(<NS1:GetDetailTripFromVehicleResponse xmlns:NS1="urn:RMSTRACKINGExIntf-IRMSTRACKINGEx">
<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TRMSTripData[1]" xmlns:NS2="urn:u_rms_trip">
<item xsi:type="NS2:TRMSTripData"><iID xsi:type="xsd:int">9</iID><dtDate xsi:type="xsd:dateTime">2026-03-29T01:30:00+01:00</dtDate></item></return></NS1:GetDetailTripFromVehicleResponse>)";

// Items without xsi:type attributes, built by joining plain literals to the raw string; the
// declared size 3 matches the three items.
const char* const kPositions =
    R"(<NS1:GetUnitsAndLastLocationsResponse xmlns:NS1="urn:RMSTRACKINGIntf-IRMSTRACKING">
<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TRMSUnitLocationData[3]" xmlns:NS2="urn:u_rms_unit">)"
    "<item><iUnitID>0</iUnitID><dLati>45.0</dLati></item>"
    "<item><iUnitID>1</iUnitID><dLati>45.1</dLati></item>"
    "<item><iUnitID>2</iUnitID><dLati>45.2</dLati></item>"
    "</return></NS1:GetUnitsAndLastLocationsResponse>";

// Status 500, so the status line reads "500 Internal Server Error".
QByteArray Fault(const QByteArray& faultString) {
    return Http(soaptexts::FaultEnvelope(faultString), "text/xml; charset=utf-8", 500);
}

bool SoapSeeds(const QString& dir) {
    bool ok = true;
    // Each file starts with one byte, char(Selector(a, piece)), followed by the HTTP response;
    // piece is 0 unless given.
    const auto seed = [&](const char* name, Answer a, const QByteArray& http, unsigned piece = 0) {
        ok = Write(dir + QLatin1String(name), char(Selector(a, piece)) + http) && ok;
    };
    seed("login.http", Answer::Login, Http(Envelope(LoginAnswer())));
    // The same response as login.http, differing only in the piece value 2 in the first byte.
    seed("login_in_pieces.http", Answer::Login, Http(Envelope(LoginAnswer())), 2);
    seed("get_user.http", Answer::GetUser, Http(Envelope(GetUserAnswer())));
    seed("account.http", Answer::GetCurrentAccount, Http(Envelope(AccountAnswer())));
    seed("fleets.http", Answer::GetFleetUnitsFromAccount, Http(Envelope(FleetsAnswer())));
    // The fleets answer again, framed as 700-byte chunks with a shorter last one.
    seed("fleets_chunked.http", Answer::GetFleetUnitsFromAccount,
         HttpChunked(Envelope(FleetsAnswer()), 700));
    seed("alert_config.http", Answer::TTWGetWorkingTimesAlertConfig,
         Http(Envelope(AlertConfigAnswer())));
    seed("totals.http", Answer::TTWGetWorkingTimeFromDrivers, Http(Envelope(TotalsAnswer())));
    seed("alerts.http", Answer::GetAlertsUnacqByDateEx, Http(Envelope(kAlerts)));
    seed("trip.http", Answer::GetDetailTripFromVehicle, Http(Envelope(kTrip)));
    seed("positions.http", Answer::GetUnitsAndLastLocations, Http(Envelope(kPositions)));
    // A few bytes stand for the packed records: a whole record would make
    // the seed large.
    seed("sa_content_id.http", Answer::TTWGetWorkingTimeFromDriversSA,
         WithAttachment(AttachmentStatusAnswer("cid:items-7f3a@peer"),
                        "Content-ID: <items-7f3a@peer>",
                        QByteArray("\x07\x00\x00\x00records", 11)));
    // The status answer names "items.bin", while the part is labelled by a full Content-Location
    // URL ending in that name.
    seed("sa_content_location.http", Answer::TTWGetWorkingTimeFromDriversSA,
         WithAttachment(AttachmentStatusAnswer("items.bin"),
                        "Content-Location: http://backend.invalid/att/items.bin", "x"));
    // A part found by its Content-ID whose data is empty.
    seed("sa_empty_part.http", Answer::TTWGetWorkingTimeFromDriversSA,
         WithAttachment(AttachmentStatusAnswer("cid:none@peer"), "Content-ID: <none@peer>",
                        QByteArray()));
    // A status answer with no attachment, sent as a plain single-part response.
    seed("sa_status_only.http", Answer::TTWGetWorkingTimeFromDriversSA,
         Http(Envelope(StatusOnlyAnswer())));
    // A fault sent for an answer kind whose reply is normally data, with non-ASCII UTF-8 bytes in
    // the fault string.
    seed("fault.http", Answer::GetEntretiens, Fault("Session 48151 expir\xc3\xa9"));

    // Found by fuzzing: one multi-reference id naming two nodes (a fleet
    // and the session), the first fleet's element renamed.
    QByteArray twice = Envelope(FleetsAnswer());
    // replace returns the array itself, so the calls chain. When a searched text is absent, the
    // array stays unchanged and the seed silently becomes the plain fleets answer.
    twice.replace("<NS2:TRMSFleetUnitData id=\"2\"", "<NS2:TRMSFleetatiUtDna id=\"2\"")
        .replace("id=\"3\"", "id=\"4\"");
    // An array declared far larger than its items (and than memory).
    QByteArray huge = Envelope(FleetsAnswer());
    // This depends on FleetsAnswer declaring exactly "[2]"; otherwise no replacement happens.
    huge.replace("TRMSFleetUnitData[2]", "TRMSFleetUnitData[1000000000]");
    seed("regression_declared_size.http", Answer::GetFleetUnitsFromAccount, Http(huge));
    seed("regression_id_twice.http", Answer::GetFleetUnitsFromAccount, Http(twice));
    return ok;
}

// --- Language, tab-separated and ini files ---------------------------------

bool FileSeeds(const QString& root) {
    bool ok = true;
    const auto seed = [&](const QString& path, const QByteArray& bytes) {
        ok = Write(path, bytes) && ok;
    };
    // root carries no trailing separator, so each folder path adds its own slashes.
    const QString lang = root + QStringLiteral("/fuzz_language/");
    const QString csv = root + QStringLiteral("/fuzz_csv/");
    const QString ini = root + QStringLiteral("/fuzz_ini/");
    // mkpath's result is not checked; a folder that could not be made shows up as failed writes
    // below.
    for (const QString& d : {lang, csv, ini})
        QDir().mkpath(d);

    // Tab-separated columns with CRLF line ends; the keys "CONDUITE" and "conduite" differ only in
    // case.
    const QString language = QStringLiteral(
        "Langue\tFrançais\tEnglish\tDeutsch\r\n"
        "TITRE\tTarvelinaro – suivi de flotte\tTarvelinaro – fleet tracking\tTarvelinaro\r\n"
        "btnOk\tValider\tOK\tOK\r\n"
        "CONDUITE\tConduite\tDriving\tLenkzeit\r\n"
        "conduite\tdoublon\tduplicate\tDuplikat\r\n");
    // One text in three encodings through EncodeText, so only the bytes the reader must detect
    // differ between these seeds.
    seed(lang + QStringLiteral("ansi.lng"), EncodeText(language, tarv::TextEncoding::Ansi));
    seed(lang + QStringLiteral("utf8.lng"), EncodeText(language, tarv::TextEncoding::Utf8));
    seed(lang + QStringLiteral("utf16le.lng"), EncodeText(language, tarv::TextEncoding::Utf16LE));
    // Raw LF-ended bytes where the last line has one column fewer than the header.
    seed(lang + QStringLiteral("short_line.lng"), "Langue\tFr\tEn\nA\tun\tone\nB\tdeux\n");

    // Empty cells, a padded name, "7:30" and a lone ":", a decimal comma, "$1F" and "0x10", "1e3",
    // and a last line ending in LF alone while the others end in CRLF.
    const QString table = QStringLiteral("Code\tNom\tHeures\tTaux\tId\r\n"
                                         "D001\tÉric Lefèvre\t7:30\t12,5\t$1F\r\n"
                                         "D002\t  Zoé  \t45\t-0.25\t0x10\r\n"
                                         "\t\t\t\t\r\n"
                                         "D003\tsans heures\t:\t1e3\t-12\n");
    seed(csv + QStringLiteral("ansi.txt"), EncodeText(table, tarv::TextEncoding::Ansi));
    seed(csv + QStringLiteral("utf8.txt"), EncodeText(table, tarv::TextEncoding::Utf8));
    seed(csv + QStringLiteral("utf16be.txt"), EncodeText(table, tarv::TextEncoding::Utf16BE));

    // Comments with ';' and '#', spaces around '=' and after a value, double and single quotes,
    // and a section name with inner spaces. "[options]" repeats "[Options]" in lower case with a
    // second value for the same key.
    const QString profile = QStringLiteral("; Tarvelinaro\r\n"
                                           "[Options]\r\n"
                                           "Debug=1\r\n"
                                           "Langue = Français \r\n"
                                           "Depot=\"C:\\Tarvelinaro\\dépôt\"\r\n"
                                           "# commentaire\r\n"
                                           "\r\n"
                                           "[ Webfleet ]\r\n"
                                           "Account=transports.brémond\r\n"
                                           "TimeoutMs=30000\r\n"
                                           "Url='https://csv.webfleet.com/extern?a=1&b=2'\r\n"
                                           "[options]\r\n"
                                           "debug=0\r\n");
    // QString::toUtf8 adds no byte order mark, so this seed has bare UTF-8 beside the EncodeText
    // ones.
    seed(ini + QStringLiteral("utf8.ini"), profile.toUtf8());
    seed(ini + QStringLiteral("ansi.ini"), EncodeText(profile, tarv::TextEncoding::Ansi));
    seed(ini + QStringLiteral("utf16le.ini"), EncodeText(profile, tarv::TextEncoding::Utf16LE));
    return ok;
}

// --- Letters (RTF and plain text) ---------------------------------------------

bool RtfSeeds(const QString& dir) {
    bool ok = true;
    const auto seed = [&](const char* name, const QByteArray& bytes) {
        ok = Write(dir + QLatin1String(name), bytes) && ok;
    };
    // The shipped letter template, as the editor opens it.
    {
        // TARV_LETTER_TEMPLATE must expand to a string literal, since QStringLiteral only takes
        // literals.
        QFile f(QStringLiteral(TARV_LETTER_TEMPLATE));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", TARV_LETTER_TEMPLATE);
            // Unlike a failed write, a missing template stops RtfSeeds at once, so none of the
            // other letter seeds are written.
            return false;
        }
        seed("releve_infractions.rtf", f.readAll());
    }
    // A bulleted list as WordPad writes it: the bullet's {\pntext} text
    // before each item, its numbering group once.
    seed("wordpad_bullets.rtf",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 "
         "Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
         "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs28 "
         "Titre\\par\r\n"
         "\\pard\\b0\\fs20 Texte \\i italique\\i0  et \\ul soulign\\'e9\\ulnone .\\par\r\n"
         "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
         "\\fi-720\\li720 un\\par\r\n"
         "{\\pntext\\f1\\'B7\\tab}deux\\par\r\n"
         "\\pard\\li1134\\ri567\\qj trois\\tab quatre\\line cinq\\par\r\n"
         "}\r\n");
    // Every escape: code page bytes, \uN under \uc0, \uc1 and \uc2, a
    // negative \uN, a surrogate pair, escaped characters.
    seed("escapes.rtf",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times New "
         "Roman;}\\f0 \\'e9t\\'e9 \\'80 \\u8364? {\\uc2\\u8364\\'80\\'80}{\\uc0\\u321 }"
         "\\u-3913?\\u-10179?\\u-8704? a\\~b \\\\ \\{ \\} \\f1\\fs17 x\\plain y}");
    // Destinations whose text is not the document's.
    seed("destinations.rtf",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose "
         "02020603050405020304}Times New Roman{\\*\\falt Times};}}"
         "{\\colortbl ;\\red255\\green0\\blue0;}{\\stylesheet{ Normal;}{\\s1 heading 1;}}"
         "{\\info{\\title Titre}{\\author Moi}}{\\*\\foo {\\bar baz}}"
         "{\\pict\\wmetafile8\\picw100\\pich100 0102abcd\r\nef01}"
         "{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
         "\\f0 texte\\par }");
    // What the editor saves, the writer's own form.
    rtf::TDocument letter;
    // p is reused. First it is a centred paragraph with two runs, then the same runs again as a
    // left-aligned bullet, then an empty default paragraph follows.
    rtf::TParagraph p;
    p.align = rtf::TAlign::Center;
    // The second run holds letters outside Latin-1, a character outside the Basic Multilingual
    // Plane, a tab, braces and U+2028, none of which plain RTF text holds as they are.
    p.runs = {{QStringLiteral("Objet : relevé"), {QStringLiteral("Arial"), 24, true}},
              {QStringLiteral(" Łódź 😀\t{x}\u2028"), {QStringLiteral("MS Sans Serif"), 21}}};
    letter.paragraphs.append(p);
    p.align = rtf::TAlign::Left;
    // A negative first-line indent against a positive left indent gives the hanging layout of a
    // bullet item.
    p.firstIndent = -360;
    p.leftIndent = 725;
    p.bullet = true;
    letter.paragraphs.append(p);
    letter.paragraphs.append(rtf::TParagraph{});
    // Whatever rtf::Write produces is stored unchanged.
    seed("written.rtf", rtf::Write(letter));
    // Files that are not RTF: a letter saved as text, in each encoding the
    // editor decodes.
    const QString text = QStringLiteral("Objet : relevé des infractions\r\n\r\nMonsieur,\r\n€");
    // The same letter through EncodeText in three encodings; its last line, "€", lies outside
    // Latin-1.
    seed("letter_utf8.txt", EncodeText(text, tarv::TextEncoding::Utf8));
    seed("letter_utf16le.txt", EncodeText(text, tarv::TextEncoding::Utf16LE));
    seed("letter_ansi.txt", EncodeText(text, tarv::TextEncoding::Ansi));
    // toUtf8 adds no byte order mark, which the name reflects.
    seed("letter_utf8_no_bom.txt", text.toUtf8());
    return ok;
}

} // namespace

// Each seeder runs even after an earlier one fails, since every call sits before "&& ok"; the
// result is true only if all writes succeeded.
bool WriteTextSeeds(const QString& root) {
    const QString webfleet = root + QStringLiteral("/fuzz_webfleet/");
    const QString soap = root + QStringLiteral("/fuzz_soap/");
    // These two folders are made here because their seeders only write files, while FileSeeds
    // makes its own three folders; mkpath's result is ignored.
    QDir().mkpath(webfleet);
    QDir().mkpath(soap);
    bool ok = WebfleetSeeds(webfleet);
    ok = SoapSeeds(soap) && ok;
    ok = FileSeeds(root) && ok;
    // The letters folder is made the same way, just before its seeder runs.
    const QString letters = root + QStringLiteral("/fuzz_rtf/");
    QDir().mkpath(letters);
    ok = RtfSeeds(letters) && ok;
    return ok;
}
