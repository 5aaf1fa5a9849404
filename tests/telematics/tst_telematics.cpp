// The WEBFLEET records, the answer reader and the WEBFLEET.connect client.
// Network checks run against a small HTTP responder of the suite's own on
// 127.0.0.1, which keeps the request target it received and answers with a
// canned status and body (or not at all, for the time-out).

#include "deployment_settings.h"
#include "http_responder.h"
#include "paths.h"
#include "tdatetime.h"
#include "u_rms_records.h"
#include "u_rms_tomtomwork.h"
#include "u_rms_tomtomwork_parse.h"
#include "u_rms_tomtomwork_treatment.h"
#include "u_rms_tomtomwork_type.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tarv;

using ClientCall = std::function<void(TTWebfleetClient&, const TTWLogin&)>;
// Registering the std::function type lets operationRequests_data put a whole client call in a data
// column.
Q_DECLARE_METATYPE(ClientCall)
Q_DECLARE_METATYPE(tarv::TTTWDriver)

namespace {

// Mixes characters that carry meaning in a URL query (plus, space, ampersand, equals, percent,
// hash) with a semicolon, to check that they travel as plain data.
const QString kHostile = QStringLiteral("a+b &c=d%25e#f;g h");

// The default password holds the same URL-special characters, so every request made with it
// exercises the encoding.
TTWLogin Login(const QString& password = QStringLiteral("s3cret+&=%#; mot")) {
    return {QStringLiteral("flotte-ouest"), QStringLiteral("exploit"), password, QString()};
}

// Expected instants are built in UTC so that comparisons do not depend on the machine's time zone.
QDateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TTTWDriverGroupDriver Member(const char* no, const char* name, const char* group) {
    return {QString::fromUtf8(no), QString::fromUtf8(name), QString::fromUtf8(group), 0};
}

// Reduces a selection to "number/group" texts in list order, so both membership and order are
// checked. For example, driver 1 of group G2 gives "1/G2".
QStringList DriverNos(const TTTWDriverGroupDriverList& list) {
    QStringList out;
    for (const TTTWDriverGroupDriver& m : list)
        out << m.FsDriverNo + u'/' + m.FsGroupName;
    return out;
}

} // namespace

// Each slot with a _data twin runs once per row added there. QFETCH and QTEST read that row's
// columns by name.
class Tst_telematics : public QObject {
    Q_OBJECT
private slots:
    void parseResponse_data();
    void parseResponse();
    void readDrivers_data();
    void readDrivers();
    void readPositions();
    void coordinates_data();
    void coordinates();
    void dateTimes_data();
    void dateTimes();
    void removeAccents_data();
    void removeAccents();
    void rangePatterns_data();
    void rangePatterns();
    void listLookups();
    void assignSelections_data();
    void assignSelections();
    void longWorkPeriod_data();
    void longWorkPeriod();
    void activityCodes_data();
    void activityCodes();
    void workingTimeParams_data();
    void workingTimeParams();
    void workingTimeParamsPresent();
    void settings();
    void scrubSecrets_data();
    void scrubSecrets();
    void hostileValues_data();
    void hostileValues();
    void messageLineBreaks_data();
    void messageLineBreaks();
    void operationRequests_data();
    void operationRequests();
    void answerThroughClient();
    void failures_data();
    void failures();
    void criticalError_data();
    void criticalError();
    void criticalErrorMail_data();
    void criticalErrorMail();
    void criticalNoticeGate_data();
    void criticalNoticeGate();
};

// --- Answer reader -------------------------------------------------------

void Tst_telematics::parseResponse_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("errorId");
    QTest::addColumn<QString>("errorString");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("data");

    const QStringList hdr{"driverno", "name1"};
    QTest::newRow("empty body") << QByteArray() << "0"
                                << "" << QStringList() << QStringList();
    // A lone 0 is treated as success with no table, the same as an empty body.
    QTest::newRow("0 alone") << QByteArray("0") << "0"
                             << "" << QStringList() << QStringList();
    QTest::newRow("CRLF, accents")
        << QByteArray("driverno;name1\r\nD1;Émile Brûlé\r\nD2;Zoë Çà\r\n") << "0"
        << "" << hdr << QStringList{"D1", "Émile Brûlé", "D2", "Zoë Çà"};
    // Cells and header names are trimmed, so " D1 " reads as D1 and "driverno " as driverno.
    QTest::newRow("LF, cells trimmed") << QByteArray("driverno ; name1\n D1 ;  Ana  \n") << "0"
                                       << "" << hdr << QStringList{"D1", "Ana"};
    // Rows are fitted to the header's width: a short row is padded with empty cells and extra
    // cells are dropped. Here 3 columns and 2 rows give 6 data cells.
    QTest::newRow("short and long rows")
        << QByteArray("a;b;c\n1;2\n3;4;5;6\n") << "0"
        << "" << QStringList{"a", "b", "c"} << QStringList{"1", "2", "", "3", "4", "5"};
    // The blank line is skipped, while a line of only a separator yields two empty cells.
    QTest::newRow("empty cells, blank line")
        << QByteArray("a;b\n;\n\n;x\n") << "0"
        << "" << QStringList{"a", "b"} << QStringList{"", "", "", "x"};
    // A UTF-8 byte-order mark before the header is dropped, so the first column still reads
    // driverno.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "driverno;name1\nD1;A")
                                     << "0"
                                     << "" << hdr << QStringList{"D1", "A"};
    // When the body is not valid UTF-8, the test expects it to be decoded as Windows-1252 instead.
    QTest::newRow("not UTF-8: Windows-1252") << QByteArray("driverno;name1\nD1;\xC9t\xE9") << "0"
                                             << "" << hdr << QStringList{"D1", "Été"};
    // A first line holding a comma is split into an id and a text, and the table after it is still
    // read.
    QTest::newRow("no data, then table")
        << QByteArray("WFCQCS_E0003,Aucune donnée\r\ndriverno;name1\r\nD7;Zoé\r\n")
        << "WFCQCS_E0003"
        << "Aucune donnée" << hdr << QStringList{"D7", "Zoé"};
    // The id is upper-cased: wfcqcs_e0003 reads as WFCQCS_E0003.
    QTest::newRow("no data alone") << QByteArray("wfcqcs_e0003,no data") << "WFCQCS_E0003"
                                   << "no data" << QStringList() << QStringList();
    // With no comma, a one-line body becomes the id alone, with its trailing line end removed.
    QTest::newRow("digits, no comma") << QByteArray("45\r\n") << "45"
                                      << "" << QStringList() << QStringList();
    // A comma-less body of several lines is taken whole as the id, with only trailing line ends
    // trimmed, and no table is read.
    QTest::newRow("no comma, more lines: the whole body")
        << QByteArray("10000\r\nBase indisponible\r\n") << "10000\r\nBase indisponible"
        << "" << QStringList() << QStringList();
    // A 0 with no comma followed by more lines falls under the same rule, so the table after it is
    // not parsed.
    QTest::newRow("0 without comma before a table: the whole body")
        << QByteArray("0\ndriverno;name1\nD1;A\n") << "0\ndriverno;name1\nD1;A"
        << "" << QStringList() << QStringList();
    // A single comma-less line is still upper-cased.
    QTest::newRow("no data alone, no comma") << QByteArray("wfcqcs_e0003\r\n") << "WFCQCS_E0003"
                                             << "" << QStringList() << QStringList();
    // Only a comma on the first line splits id and text. Here the comma sits on the second line,
    // so the whole body is the id.
    QTest::newRow("comma on a later line only")
        << QByteArray("8011\nInvalid, login") << "8011\nInvalid, login"
        << "" << QStringList() << QStringList();
    QTest::newRow("login refused") << QByteArray("8011,Invalid login") << "8011"
                                   << "Invalid login" << QStringList() << QStringList();
    // The text after the comma is trimmed, so the leading space and the trailing line end are
    // removed.
    QTest::newRow("other WFCQ code") << QByteArray("WFCQAU_E0001, Accès refusé\n") << "WFCQAU_E0001"
                                     << "Accès refusé" << QStringList() << QStringList();
    // An HTML page gives id -1 and a fixed French message with the page title appended. The
    // semicolon in its body is not read as a table.
    QTest::newRow("HTML page")
        << QByteArray("\n<html><head><title>502 Bad Gateway</title></head><body>x;y</body></html>")
        << "-1"
        << "Réponse inattendue du serveur WEBFLEET (page HTML) : 502 Bad Gateway" << QStringList()
        << QStringList();
    // A doctype line also counts as HTML. Without a title, only the fixed message is given.
    QTest::newRow("HTML doctype") << QByteArray("<!DOCTYPE html>\n<p>maintenance;</p>") << "-1"
                                  << "Réponse inattendue du serveur WEBFLEET (page HTML)"
                                  << QStringList() << QStringList();
}

void Tst_telematics::parseResponse() {
    QFETCH(QByteArray, body);
    const TTTWResponse r = TTWParseResponse(body);
    QTEST(r.FsErrorId, "errorId");
    QTEST(r.FsErrorString, "errorString");
    QTEST(r.FHeader, "header");
    QTEST(r.FData, "data");
    // The counts are derived: columns equal the header's length, and rows equal data cells divided
    // by columns, or 0 when there is no header.
    QCOMPARE(r.FiColCount, int(r.FHeader.size()));
    QCOMPARE(r.FiDataCount, r.FiColCount ? int(r.FData.size()) / r.FiColCount : 0);
}

void Tst_telematics::readDrivers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<TTTWDriver>("expected");

    // Columns are matched by name, so their order and an unknown column do not matter. A sign-on
    // at 10:00+01:00 is stored as 09:00 UTC.
    TTTWDriver full;
    full.FsDriverNo = "D-01";
    full.FsName1 = "Hélène Dupré";
    full.FsCity = "Besançon";
    full.FiCode = 1234;
    full.FdtSignonTime = ToTDateTime(Utc(2026, 12, 16, 9, 0));
    full.FsDtCardId = "F000012345678901";
    full.FiCurrentWorktate = 50;
    QTest::newRow("known, unknown and reordered columns")
        << QByteArray("current_workstate;dt_cardid;unknown_col;signontime;code;city;name1;"
                      "driverno\r\n50;F000012345678901;zzz;2026-12-16T10:00:00+01:00;1234;"
                      "Besançon;Hélène Dupré;D-01\r\n")
        << full;

    // An empty number is -1, an empty date 0; columns that are absent keep
    // the record's initial values.
    TTTWDriver sparse;
    sparse.FsDriverNo = "D-02";
    sparse.FiCode = -1;
    sparse.FiSignonRole = -1;
    QTest::newRow("empty cells, missing columns")
        << QByteArray("driverno;code;signonrole;signontime;email\n D-02 ;;  ;;\n") << sparse;

    // Unreadable cells behave as empty ones do: 12a gives code -1, and the bad date leaves the
    // sign-on time at its initial value.
    TTTWDriver junk;
    junk.FsDriverNo = "D-03";
    junk.FiCode = -1;
    QTest::newRow("unreadable cells")
        << QByteArray("driverno;code;signontime\nD-03;12a;pas une date\n") << junk;
}

void Tst_telematics::readDrivers() {
    QFETCH(QByteArray, body);
    QFETCH(TTTWDriver, expected);
    QStringList traces;
    // The trace callback collects the messages, so the test can check that an unreadable date is
    // reported.
    const TTTWDriverList list = TTWReadDrivers(
        TTWParseResponse(body), [&](const QString&, const QString& msg) { traces << msg; });
    QCOMPARE(list.FsErrorId, QStringLiteral("0"));
    QCOMPARE(list.GetCount(), 1);
    QCOMPARE(list[0], expected);
    if (body.contains("pas une date"))
        QVERIFY(traces.join('\n').contains("pas une date"));
}

void Tst_telematics::readPositions() {
    // Objects: micro-degrees, negative decimals and degrees-minutes-seconds
    // side by side; true/false flags.
    const TTTWObjectList objects = TTWReadObjects(TTWParseResponse(
        QByteArray("objectno;latitude;longitude;deleted;dest_latitude;dest_longitude;speed\n"
                   "V1;48856600;-1553700;false;45 30 36.0 N;2 15 0 W;87\n"
                   "V2;-33.8688;151.2093;true;;;\n")));
    QCOMPARE(objects.GetCount(), 2);
    // A whole number is read as micro-degrees: 48856600 / 1 000 000 = 48.8566.
    QCOMPARE(objects[0].FdLatitude, 48.8566);
    QCOMPARE(objects[0].FdLongitude, -1.5537);
    QCOMPARE(objects[0].FiDeleted, 0);
    // 45 30 36.0 N is 45 + 30/60 + 36/3600 = 45.51.
    QCOMPARE(objects[0].FdDestLatitude, 45.51);
    // 2 15 0 W is 2 + 15/60 = 2.25, negated for west.
    QCOMPARE(objects[0].FdDestLongitude, -2.25);
    QCOMPARE(objects[1].FdLatitude, -33.8688);
    QCOMPARE(objects[1].FiDeleted, 1);
    // An empty speed cell reads as -1.
    QCOMPARE(objects[1].FiSpeed, -1);

    // The light report of the same answer skips what it has no field for.
    const TTTWObjectLightList light = TTWReadObjectsLight(TTWParseResponse(QByteArray(
        "objectno;description;postext;postext_short;latitude\nV9;long text;Rue X;Rennes;47.5\n")));
    QCOMPARE(light.GetCount(), 1);
    QCOMPARE(light[0].FsPosTextShort, QStringLiteral("Rennes"));
    QCOMPARE(light[0].FdLatitude, 47.5);

    // A geocoder row without position stays without position, never (0, 0).
    const TTTWGeocodedAddressList addresses = TTWReadGeocodedAddresses(TTWParseResponse(
        QByteArray("addrstreet;addrcity;latitude;longitude\r\nRue de la Paix;Paris;48.8698;"
                   "2.3311\r\nChemin perdu;Nulle-part;;\r\n")));
    QCOMPARE(addresses.GetCount(), 2);
    QVERIFY(addresses[0].HasPosition());
    QCOMPARE(addresses[0].FdLongitude, 2.3311);
    QVERIFY(!addresses[1].HasPosition());

    const TTTWTracksList tracks = TTWReadTracks(
        TTWParseResponse(QByteArray("objectno;pos_time;latitude;longitude;speed;fuel_usage\n"
                                    "V1;2026-03-29T01:30:00+01:00;43600000;1440000;90;12.75\n")));
    QCOMPARE(tracks.GetCount(), 1);
    // 01:30 at +01:00 is 00:30 UTC. FromTDateTime turns the stored day value back into a QDateTime
    // for the comparison.
    QCOMPARE(FromTDateTime(tracks[0].FdtPosTime, Qt::UTC), Utc(2026, 3, 29, 0, 30));
    // 43600000 micro-degrees gives 43.6.
    QCOMPARE(tracks[0].FdLatitude, 43.6);
    QCOMPARE(tracks[0].FdFuelUsage, 12.75);

    // An error answer gives an empty list carrying WEBFLEET's code.
    const TTTWVehicleList vehicles =
        TTWReadVehicles(TTWParseResponse(QByteArray("8011,Invalid login")));
    QCOMPARE(vehicles.GetCount(), 0);
    QCOMPARE(vehicles.FsErrorId, QStringLiteral("8011"));
    QCOMPARE(vehicles.FsErrorString, QStringLiteral("Invalid login"));
}

void Tst_telematics::coordinates_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("ok");

    // Whole numbers with no decimal point are micro-degrees: 4512345 / 1e6 = 4.512345.
    QTest::newRow("micro-degrees") << "4512345" << 4.512345 << true;
    QTest::newRow("negative micro-degrees") << "-1553700" << -1.5537 << true;
    QTest::newRow("DMS north") << "45 30 36.0 N" << 45.51 << true;
    QTest::newRow("DMS west") << "2 15 0 W" << -2.25 << true;
    // Degree, minute and second symbols work as separators, and S makes the value negative.
    QTest::newRow("DMS symbols south") << "45°30'36\"S" << -45.51 << true;
    // The hemisphere letter may also come first.
    QTest::newRow("DMS leading letter") << "E 2 15 0" << 2.25 << true;
    // A decimal comma is accepted in the seconds.
    QTest::newRow("DMS comma seconds") << "45 30 36,0 N" << 45.51 << true;
    QTest::newRow("negative decimal") << "-1.5537" << -1.5537 << true;
    QTest::newRow("positive decimal") << "48.8566" << 48.8566 << true;
    // A hemisphere letter also applies to a decimal number: S turns 0.5 into -0.5.
    QTest::newRow("decimal with hemisphere") << "0.5 S" << -0.5 << true;
    // Every failure gives 0 with ok false.
    QTest::newRow("empty") << "  " << 0.0 << false;
    QTest::newRow("text") << "inconnu" << 0.0 << false;
    // Minutes above 59 make the whole cell unreadable rather than carrying over into degrees.
    QTest::newRow("minutes past 59") << "45 75 0 N" << 0.0 << false;
    // 200.5 lies past 180 degrees and is refused.
    QTest::newRow("out of range") << "200.5" << 0.0 << false;
}

void Tst_telematics::coordinates() {
    QFETCH(QString, cell);
    QFETCH(double, expected);
    QFETCH(bool, ok);
    bool read = !ok; // the call must set it either way
    const double v = TTWCoordinate(cell, &read);
    QCOMPARE(read, ok);
    // Compared within 1e-9 rather than exactly, since degree values come from divisions. The
    // message prints the value to 12 digits.
    QVERIFY2(qAbs(v - expected) < 1e-9, qPrintable(QString::number(v, 'g', 12)));
}

void Tst_telematics::dateTimes_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QDateTime>("expected"); // invalid: 0
    QTest::addColumn<bool>("ok");

    // The offset is taken away to give UTC: 10:00 at +01:00 is 09:00 UTC.
    QTest::newRow("ISO +01:00") << "2026-12-16T10:00:00+01:00" << Utc(2026, 12, 16, 9) << true;
    QTest::newRow("ISO Z") << "2026-12-16T10:00:00Z" << Utc(2026, 12, 16, 10) << true;
    // 23:30 at -02:00 is 01:30 UTC on the next day.
    QTest::newRow("ISO -02:00 crosses midnight")
        << "2026-12-16T23:30:00-02:00" << Utc(2026, 12, 17, 1, 30) << true;
    // 05:00:00.250 at +05:30 falls back to 23:30:00.250 on the previous day, keeping the
    // milliseconds.
    QTest::newRow("ISO +05:30 milliseconds")
        << "2026-07-01T05:00:00.250+05:30" << Utc(2026, 6, 30, 23, 30, 0, 250) << true;
    // A time with no offset is taken as UTC.
    QTest::newRow("ISO without offset") << "2026-12-16T10:00:00" << Utc(2026, 12, 16, 10) << true;
    // Day comes before month, and a two-digit year 26 is read as 2026.
    QTest::newRow("dd/mm/yy") << "16/12/26 10:05:09" << Utc(2026, 12, 16, 10, 5, 9) << true;
    QTest::newRow("dd/mm/yyyy date only") << "01/02/2027" << Utc(2027, 2, 1) << true;
    // Fourteen digits are read as yyyyMMddHHmmss, and eight digits as a date at midnight.
    QTest::newRow("digits") << "20261216103000" << Utc(2026, 12, 16, 10, 30) << true;
    QTest::newRow("digits, date only") << "20261216" << Utc(2026, 12, 16) << true;
    // An empty cell and the 30/12/1899 day zero both give value 0 with ok true.
    QTest::newRow("empty") << "" << QDateTime() << true;
    QTest::newRow("zero date") << "30/12/1899 00:00:00" << QDateTime() << true;
    // Unreadable text and month 13 set ok to false and return 0.
    QTest::newRow("text") << "hier" << QDateTime() << false;
    QTest::newRow("month 13") << "2026-13-01T00:00:00Z" << QDateTime() << false;
}

void Tst_telematics::dateTimes() {
    QFETCH(QString, cell);
    QFETCH(QDateTime, expected);
    bool ok = false;
    const TDateTime v = TTWDateISO8601ToDateTime(cell, &ok);
    QTEST(ok, "ok");
    // An invalid expected QDateTime means the raw value must be exactly 0.
    if (!expected.isValid())
        QCOMPARE(v, 0.0);
    else
        QCOMPARE(FromTDateTime(v, Qt::UTC), expected);
}

void Tst_telematics::removeAccents_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("street") << "Rue de l'Église Saint-Étienne"
                            << "Rue de l'Eglise Saint-Etienne";
    QTest::newRow("small letters") << "àáâãäå òóôõöø èéêë ìíîï ùúûü ÿ ñ ç"
                                   << "aaaaaa oooooo eeee iiii uuuu y n c";
    QTest::newRow("capitals") << "ÀÁÂÃÄÅ ÒÓÔÕÖØ ÈÉÊË ÌÍÎÏ ÙÚÛÜ Ñ Ç"
                              << "AAAAAA OOOOOO EEEE IIII UUUU N C";
    // Letters with no plain Latin base, such as Œ and ß, are left as they are, along with digits
    // and punctuation.
    QTest::newRow("plain and other letters") << "Œuvre 12-b ß"
                                             << "Œuvre 12-b ß";
}

void Tst_telematics::removeAccents() {
    QFETCH(QString, text);
    QTEST(TTWRemoveAccents(text), "expected");
}

void Tst_telematics::rangePatterns_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("pattern");
    // Code 0 is user-defined (ud). Codes 1..7 are days d0..d-6, 8..11 are weeks w0..w-3, 12..15
    // are months m0..m-3, and 16..19 are wf0..wf-3. Codes 20 and -1 give an empty pattern.
    const std::pair<int, const char*> rows[] = {
        {0, "ud"},  {1, "d0"},   {2, "d-1"},  {7, "d-6"},   {8, "w0"}, {11, "w-3"},
        {12, "m0"}, {15, "m-3"}, {16, "wf0"}, {19, "wf-3"}, {20, ""},  {-1, ""},
    };
    for (const auto& [code, pattern] : rows)
        QTest::addRow("%d", code) << code << QString::fromLatin1(pattern);
}

void Tst_telematics::rangePatterns() {
    QFETCH(int, code);
    QTEST(TTWRangePattern(code), "pattern");
}

// --- Lists -----------------------------------------------------------------

void Tst_telematics::listLookups() {
    TTTWDriverList drivers;
    // A fresh list reports success (id 0) and holds no items.
    QCOMPARE(drivers.FsErrorId, QStringLiteral("0"));
    QCOMPARE(drivers.GetCount(), 0);
    drivers.SetDriverLength(3);
    drivers[0].FsDriverNo = "d1";
    drivers[1].FsDriverNo = "D1";
    drivers[2].FsDriverNo = "D1";
    drivers[2].FsName1 = "second";
    QCOMPARE(drivers.GetDriverByNo("D1"), &drivers[1]); // first match, case-sensitive
    QCOMPARE(drivers.GetDriverByNo("D"), nullptr);      // whole text
    // A negative length empties the list instead of failing.
    drivers.SetDriverLength(-4);
    QCOMPARE(drivers.GetCount(), 0);

    TTTWObjectLightList objects;
    objects.SetObjectLength(2);
    objects[1].FsObjectNo = "V2";
    QCOMPARE(objects.IndexOfByNo("V2"), 1);
    // IndexOfByNo is case-sensitive and gives -1 when nothing matches.
    QCOMPARE(objects.IndexOfByNo("v2"), -1);
    QCOMPARE(objects.GetObjectByNo("V2"), &objects[1]);
    objects.Clear();
    // After Clear, a lookup finds nothing.
    QCOMPARE(objects.GetObjectByNo("V2"), nullptr);

    TTTWDriverGroupList groups;
    groups.Items = {{"Nuit", 0}, {"Jour", 0}};
    QCOMPARE(groups.GetGroupByName("Jour"), &groups[1]);
    // Group names are matched case-sensitively too.
    QCOMPARE(groups.GetGroupByName("jour"), nullptr);
}

void Tst_telematics::assignSelections_data() {
    QTest::addColumn<int>("by"); // 0 driver number, 1 driver name, 2 group
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    // A selection keeps source order: the G2 members come out as 2, 1, 3 because that is how they
    // sit in the list.
    QTest::newRow("group, source order") << 2 << "G2" << QStringList{"2/G2", "1/G2", "3/G2"};
    QTest::newRow("driver number") << 0 << "1" << QStringList{"1/G1", "1/G2"};
    QTest::newRow("driver name") << 1 << "Chloé" << QStringList{"3/G1", "3/G2"};
    QTest::newRow("case-sensitive") << 1 << "chloé" << QStringList();
    QTest::newRow("whole text") << 2 << "G" << QStringList();
}

void Tst_telematics::assignSelections() {
    QFETCH(int, by);
    QFETCH(QString, key);
    auto source = std::make_unique<TTTWDriverGroupDriverList>();
    // Drivers 1 and 3 each appear in two groups, so a lookup by number or by name returns two
    // rows.
    source->Items = {Member("1", "Ana", "G1"), Member("2", "Bo", "G2"), Member("3", "Chloé", "G1"),
                     Member("1", "Ana", "G2"), Member("3", "Chloé", "G2")};
    const TTTWDriverGroupDriverList selection = by == 0   ? source->GetAssignByDriverNo(key)
                                                : by == 1 ? source->GetAssignByDriverName(key)
                                                          : source->GetAssignByGroupName(key);
    source.reset(); // the selection does not depend on its source
    QTEST(DriverNos(selection), "expected");
}

void Tst_telematics::longWorkPeriod_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("expected");

    // Starts with odd minutes and seconds, where day fractions do not add up
    // exactly.
    const QDateTime starts[] = {Utc(2026, 2, 22, 4, 21, 55), Utc(2026, 8, 10, 1, 21, 52),
                                Utc(2026, 11, 26, 2, 39, 17)};
    for (const QDateTime& s : starts) {
        const QString at = s.toString(Qt::ISODate);
        // 510 minutes is 8h30. A period of exactly that length is not long for code 1 or code 20,
        // while one second more is long for code 1.
        QTest::addRow("code 1, exactly 8h30, %s", qPrintable(at)) << 1 << s << 510 * 60 << false;
        QTest::addRow("code 20, exactly 8h30, %s", qPrintable(at)) << 20 << s << 510 * 60 << false;
        QTest::addRow("code 1, 8h30m01, %s", qPrintable(at)) << 1 << s << 510 * 60 + 1 << true;
    }
    const QDateTime s = starts[0];
    // Codes 2 and 10 are long past the limit, but codes 5, 50 and 3 are not long even at 12 hours.
    QTest::newRow("code 2, 9h") << 2 << s << 9 * 3600 << true;
    QTest::newRow("code 10, 11h") << 10 << s << 11 * 3600 << true;
    QTest::newRow("code 1, 8h29") << 1 << s << 509 * 60 << false;
    QTest::newRow("code 5, 12h") << 5 << s << 12 * 3600 << false;
    QTest::newRow("code 50, 12h") << 50 << s << 12 * 3600 << false;
    QTest::newRow("code 3, 12h") << 3 << s << 12 * 3600 << false;
}

void Tst_telematics::longWorkPeriod() {
    QFETCH(int, code);
    QFETCH(QDateTime, start);
    QFETCH(int, seconds);
    TTTWWorkingTimes activity;
    activity.FiWorkState = code;
    activity.FdtStartTime = ToTDateTime(start);
    activity.FdtEndTime = ToTDateTime(start.addSecs(seconds));
    // The reference and the pointer forms must agree, and a null pointer is never a long period.
    QTEST(IsLongWorkPeriod(activity), "expected");
    QTEST(IsLongWorkPeriod(&activity), "expected");
    QVERIFY(!IsLongWorkPeriod(nullptr));
}

void Tst_telematics::activityCodes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("langId");
    QTest::addColumn<QString>("text");
    // The default texts are French labels written without accents.
    QTest::newRow("1") << 1 << "STR_ACTIVITY_NONE"
                       << "Pas d'activite";
    // A code with no entry of its own falls back to no activity.
    QTest::newRow("unlisted 7") << 7 << "STR_ACTIVITY_NONE"
                                << "Pas d'activite";
    QTest::newRow("20") << 20 << "STR_ACTIVITY_PAUSE"
                        << "Repos";
    QTest::newRow("30") << 30 << "STR_ACTIVITY_DISPO"
                        << "DISPO";
    QTest::newRow("4") << 4 << "STR_ACTIVITY_WORK"
                       << "Travail";
    QTest::newRow("50") << 50 << "STR_ACTIVITY_DRIVE"
                        << "Conduite";
    // 60 has no entry but maps to work, unlike 7, which maps to none.
    QTest::newRow("other work 60") << 60 << "STR_ACTIVITY_WORK"
                                   << "Travail";
}

void Tst_telematics::activityCodes() {
    QFETCH(int, code);
    QTEST(ActivityLangId(code), "langId");
    QTEST(ActivityDefaultText(code), "text");
    // A code and ten times that code are the same activity.
    if (code < 10)
        QCOMPARE(ActivityKind(code * 10), ActivityKind(code));
}

void Tst_telematics::workingTimeParams_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    // With an empty text each key takes its default, for example CC 270 and DHN 1320. CH has no
    // default and gives -1.
    QTest::newRow("default CC") << ""
                                << "CC" << 270;
    QTest::newRow("default DHN") << ""
                                 << "DHN" << 1320;
    QTest::newRow("default NRR") << ""
                                 << "NRR" << 3;
    QTest::newRow("CH unset") << ""
                              << "CH" << -1;
    QTest::newRow("set among others") << "P1=50;CC=240;TJ=600"
                                      << "CC" << 240;
    // Keys match in any case, and spaces around = and ; are ignored.
    QTest::newRow("any order, spaces, case") << " tj = 660 ; cc=200;"
                                             << "TJ" << 660;
    QTest::newRow("CH written") << "CC=270;CH=2880"
                                << "CH" << 2880;
    // A value that is not a whole number is ignored, and the key keeps its default.
    QTest::newRow("not a number") << "CC=4h30"
                                  << "CC" << 270;
    // A negative value is ignored as well: TC=-5 gives TC's default of 360.
    QTest::newRow("negative") << "TC=-5"
                              << "TC" << 360;
    // Elements with no key, with no = or with an unknown key are skipped, and ARR=840 is still
    // read.
    QTest::newRow("damaged elements") << "=4;ARR;;XX=9;ARR=840"
                                      << "ARR" << 840;
    // An unknown key gives -1.
    QTest::newRow("unknown key") << "ZZ=1"
                                 << "ZZ" << -1;
}

void Tst_telematics::workingTimeParams() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    const TTWWorkingTimeParams params = ParseWorkingTimeParams(text);
    QTEST(params.Value(key), "value");
    // What is written reads back the same.
    QCOMPARE(ParseWorkingTimeParams(FormatWorkingTimeParams(params)), params);
}

// A key written with its default value is still the account's own choice;
// a default the text does not give is not.
void Tst_telematics::workingTimeParamsPresent() {
    // CC=4h30 is unreadable, so CC keeps its default of 270 but does not count as present. Has
    // matches in any case, so p1 finds P1.
    const TTWWorkingTimeParamsRead none = ReadWorkingTimeParams("P1=45;CC=4h30");
    QCOMPARE(none.params.maxContinuousDriving, 270);
    QVERIFY(!none.Has("CC"));
    QVERIFY(none.Has("p1"));
    // Repeats and empty elements collapse: keys lists each key once, upper-cased, in the order it
    // was first seen.
    const TTWWorkingTimeParamsRead written = ReadWorkingTimeParams("P1=45;; cc = 270;CC=270");
    QCOMPARE(written.params, ParseWorkingTimeParams("P1=45;CC=270"));
    QVERIFY(written.Has("CC"));
    QCOMPARE(written.keys, QStringList({"P1", "CC"}));
    QVERIFY(!written.Has("ZZ"));
}

// --- Client ----------------------------------------------------------------

void Tst_telematics::settings() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath("Tarvelinaro.settings"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The settings file is written next to a fake program path; the test expects the client to
    // take its URL and key when it is constructed.
    f.write(
        "[Webfleet]\r\nUrl=http://127.0.0.1:1/\r\nApiKey=0f3c2a9e-5b1d-4c7e-9a2f-6d8e1b4c3a70\r\n");
    f.close();
    const QString previous = ProgramFile();
    // Settings are reloaded after every change of program path, and the original path is restored
    // afterwards so later tests see the usual settings.
    SetProgramFile(dir.filePath("Tarvelinaro"));
    DeploymentSettings::Reload();
    const TTWebfleetClient configured;
    // A path whose folder holds no settings file gives the built-in defaults.
    SetProgramFile(dir.filePath("sub/none/Tarvelinaro"));
    DeploymentSettings::Reload();
    const TTWebfleetClient plain;
    SetProgramFile(previous);
    DeploymentSettings::Reload();

    QCOMPARE(configured.ApiKey, QStringLiteral("0f3c2a9e-5b1d-4c7e-9a2f-6d8e1b4c3a70"));
    const QUrl url = configured.BuildUrl(Login(), "showDriverGroups", {});
    // extern is appended to the configured base URL.
    QCOMPARE(url.toString(QUrl::RemoveQuery), QStringLiteral("http://127.0.0.1:1/extern"));
    // With no settings, the built-in service address is used.
    QCOMPARE(plain.BuildUrl(Login(), "showDriverGroups", {}).toString(QUrl::RemoveQuery),
             QStringLiteral("https://csv.webfleet.com/extern"));
}

void Tst_telematics::scrubSecrets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    const QString key = QStringLiteral("0f3c2a9e-5b1d-4c7e-9a2f-6d8e1b4c3a70");
    // A two-letter password is masked only as the password parameter's value, so lang=fr is left
    // alone. The apikey value is masked too.
    QTest::newRow("short password in a URL")
        << "http://h/extern?account=a&password=fr&apikey=" + key + "&lang=fr"
        << "fr"
        << "http://h/extern?account=a&password=*****&apikey=*****&lang=fr";
    // The decoded password contains a space yet is masked whole. The apikey parameter is masked
    // even though x is not the key.
    QTest::newRow("decoded URL in an error")
        << "Error transferring http://h/extern?password=mot de+passe&apikey=x - server replied"
        << "mot de+passe"
        << "Error transferring http://h/extern?password=*****&apikey=***** - server replied";
    // Outside a URL, the password is masked both where it appears raw and where it appears
    // percent-encoded.
    QTest::newRow("raw and encoded elsewhere") << "refus de mot de+passe (mot%20de%2Bpasse)"
                                               << "mot de+passe"
                                               << "refus de ***** (*****)";
    // With an empty password, only the key is masked.
    QTest::newRow("integrator key alone") << "clé " + key + " refusée"
                                          << ""
                                          << "clé ***** refusée";
}

void Tst_telematics::scrubSecrets() {
    QFETCH(QString, text);
    QFETCH(QString, password);
    QTEST(TTWScrubSecrets(text, password, "0f3c2a9e-5b1d-4c7e-9a2f-6d8e1b4c3a70"), "expected");
}

void Tst_telematics::hostileValues_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plus") << "a+b";
    QTest::newRow("ampersand and equals") << "x&action=deleteDriver";
    QTest::newRow("percent") << "100%25 %zz";
    QTest::newRow("hash") << "#1";
    QTest::newRow("semicolon and spaces") << " a ; b ";
    QTest::newRow("accents") << "Hélène ß €";
    QTest::newRow("everything") << kHostile;
}

void Tst_telematics::hostileValues() {
    QFETCH(QString, value);
    HttpResponder http;
    http.body = "0";
    TTWebfleetClient client;
    client.BaseUrl = http.baseUrl();
    client.ApiKey = "k-1";
    TTWLogin login = Login(value);
    login.username = value;
    // The same value is sent as password, user name, vehicle and message text, so each parameter's
    // encoding is checked.
    const TTTWResponse r = client.TTWSendTextMessage(login, value, value);
    QCOMPARE(r.FsErrorId, QStringLiteral("0"));

    const QByteArray query = http.lastTarget.mid(http.lastTarget.indexOf('?') + 1);
    // A raw plus, space or hash in a query would be read as a space, a separator or a fragment, so
    // each must arrive percent-encoded.
    QVERIFY2(!query.contains('+') && !query.contains(' ') && !query.contains('#'), query);
    // received percent-decodes without turning + into a space, so getting back the exact value
    // shows that every character was encoded.
    QCOMPARE(http.received("password"), value);
    QCOMPARE(http.received("username"), value);
    QCOMPARE(http.received("objectno"), value);
    QCOMPARE(http.received("messagetext"), value);
    QCOMPARE(http.received("action"), QStringLiteral("sendTextMessageExtern"));
}

void Tst_telematics::messageLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << "Livraison\r\nQuai 4";
    QTest::newRow("LF") << "Livraison\nQuai 4";
    QTest::newRow("<br>") << "Livraison<br>Quai 4";
    QTest::newRow("<BR>") << "Livraison<BR>Quai 4";
    QTest::newRow("<br />") << "Livraison<br />Quai 4";
}

void Tst_telematics::messageLineBreaks() {
    QFETCH(QString, text);
    HttpResponder http;
    http.body = "0";
    TTWebfleetClient client;
    client.BaseUrl = http.baseUrl();
    client.TTWSendTextMessage(Login(), "V1", text);
    // Every spelling of a line break (CR LF, LF or any br tag form) must reach the service as one
    // CR LF, encoded as %0D%0A. The space goes as %20.
    QVERIFY2(http.lastTarget.contains("&messagetext=Livraison%0D%0AQuai%204&"), http.lastTarget);
}

void Tst_telematics::operationRequests_data() {
    QTest::addColumn<ClientCall>("call");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("expected"); // after account ... action, before useISO8601

    const QString from = "2026-03-01T08:00:00+01:00", to = "2026-03-02T08:00:00+01:00";
    // A given language is passed on, and an empty filter is still sent.
    QTest::newRow("show drivers, language given")
        << ClientCall([](auto& c, auto& l) { c.TTWShowDriver(l, "", "D-01"); }) << "en"
        << QStringList{"action=showDriverReportExtern", "filterstring=", "driverno=D-01"};
    // An empty driver or group is still sent as an empty parameter.
    QTest::newRow("group members, empty driver sent")
        << ClientCall([](auto& c, auto& l) { c.TTWShowDriverGroupDrivers(l, "", "Nuit"); }) << ""
        << QStringList{"action=showDriverGroupDrivers", "driverno=", "drivergroupname=Nuit"};
    QTest::newRow("group members, empty group sent")
        << ClientCall([](auto& c, auto& l) { c.TTWShowDriverGroupDrivers(l, "D-01", ""); }) << ""
        << QStringList{"action=showDriverGroupDrivers", "driverno=D-01", "drivergroupname="};
    QTest::newRow("group members, both empty")
        << ClientCall([](auto& c, auto& l) { c.TTWShowDriverGroupDrivers(l, "", ""); }) << ""
        << QStringList{"action=showDriverGroupDrivers", "driverno=", "drivergroupname="};
    // A card id with no country gets dt_cardcountry=FR. Parameters follow a fixed order, whatever
    // order the fields were set in.
    QTest::newRow("insert: card without country") << ClientCall([](auto& c, auto& l) {
        TTWDriverInput d;
        d.driverNo = "D9";
        d.name = "Loïc";
        d.city = "Brest";
        d.pin = "0042";
        d.dtCardId = "F123";
        d.rllButtonId = "B7";
        c.TTWInsertDriver(l, d);
    }) << ""
                                                  << QStringList{"action=insertDriverExtern",
                                                                 "driverno=D9",
                                                                 "name=Loïc",
                                                                 "city=Brest",
                                                                 "pin=0042",
                                                                 "dt_cardid=F123",
                                                                 "dt_cardcountry=FR",
                                                                 "rll_buttonid=B7"};
    // Without a card id, the card country is dropped. driverno_old names the driver to change.
    QTest::newRow("update: no card, no card country")
        << ClientCall([](auto& c, auto& l) {
               TTWDriverInput d;
               d.driverNo = "D10";
               d.dtCardCountry = "DE";
               d.email = "a@b.fr";
               c.TTWUpdateDriver(l, "D9", d);
           })
        << ""
        << QStringList{"action=updateDriverExtern", "driverno_old=D9", "driverno=D10",
                       "email=a@b.fr"};
    // The empty description is left out, while the other address parts are sent.
    QTest::newRow("address: empty description not sent")
        << ClientCall([](auto& c, auto& l) {
               c.TTWUpdateDriverAddress(l, "D9", "", "FR", "29200", "Brest", "1 quai Est");
           })
        << ""
        << QStringList{
               "action=updateDriverExtern", "driverno=D9", "country=FR", "zip=29200", "city=Brest",
               "street=1 quai Est"};
    // Street and city lose their accents but the country keeps them, and provider -3 is sent as 2.
    QTest::newRow("geocode: accents, provider -3") << ClientCall([](auto& c, auto& l) {
        c.TTWGeocodeAddress(l, "Rue de l'Église", "25000", "Besançon", "Zürich-é", -3);
    }) << "" << QStringList{"action=geocodeAddress", "addrstreet=Rue de l'Eglise", "addrzip=25000",
                            "addrcity=Besancon",     "addrcountry=Zürich-é",       "provider=2"};
    // This action sends its values as given, accents and the empty zip included.
    QTest::newRow("geocode extern: as given") << ClientCall([](auto& c, auto& l) {
        c.TTWGeocodeAddressExtern(l, "12", "Rue d'Été", "", "Sète", "FR");
    }) << ""
                                              << QStringList{"action=geocodeAddressExtern",
                                                             "addrstreetnumber=12",
                                                             "addrstreet=Rue d'Été",
                                                             "addrzip=",
                                                             "addrcity=Sète",
                                                             "addrcountry=FR"};
    // A user range sends pattern ud and both ends converted to UTC with a Z suffix: 08:00 at
    // +01:00 becomes 07:00Z.
    QTest::newRow("tracks: user range in UTC")
        << ClientCall([from, to](auto& c, auto& l) {
               c.TTWShowTracks(l, "V1", rpUserDefined, QDateTime::fromString(from, Qt::ISODate),
                               QDateTime::fromString(to, Qt::ISODate));
           })
        << ""
        << QStringList{"action=showTracks", "objectno=V1", "range_pattern=ud",
                       "rangefrom_string=2026-03-01T07:00:00Z",
                       "rangeto_string=2026-03-02T07:00:00Z"};
    // Code 9 gives w-1, as in rangePatterns.
    QTest::newRow("tracks: last week")
        << ClientCall([](auto& c, auto& l) { c.TTWShowTracks(l, "V1", 9); }) << ""
        << QStringList{"action=showTracks", "objectno=V1", "range_pattern=w-1"};
    // An unknown range code sends no range parameters at all.
    QTest::newRow("tracks: unknown range")
        << ClientCall([](auto& c, auto& l) { c.TTWShowTracks(l, "V1", 42); }) << ""
        << QStringList{"action=showTracks", "objectno=V1"};
    // The & in the group name comes back whole because receivedParams splits only on a raw &.
    QTest::newRow("attach") << ClientCall([](auto& c, auto& l) {
        c.TTWAttachDriverToGroup(l, "D9", "Jour & Nuit");
    }) << ""
                            << QStringList{"action=attachDriverToGroup", "driverno=D9",
                                           "drivergroupname=Jour & Nuit"};
}

void Tst_telematics::operationRequests() {
    QFETCH(ClientCall, call);
    QFETCH(QString, lang);
    QFETCH(QStringList, expected);
    HttpResponder http;
    http.body = "0";
    TTWebfleetClient client;
    // The trailing slash checks that the path is still /extern, with no doubled slash.
    client.BaseUrl = http.baseUrl() + "/";
    client.ApiKey = "0f3c2a9e-5b1d-4c7e-9a2f-6d8e1b4c3a70";
    TTWLogin login = Login("pw");
    login.lang = lang;
    call(client, login);

    QVERIFY2(http.lastTarget.startsWith("/extern?"), http.lastTarget);
    // Every request starts with the login fields and the key in this order, with lang defaulting
    // to fr, and ends with useISO8601=true.
    const QStringList head{"account=flotte-ouest", "username=exploit", "password=pw",
                           "apikey=0f3c2a9e-5b1d-4c7e-9a2f-6d8e1b4c3a70",
                           "lang=" + (lang.isEmpty() ? QStringLiteral("fr") : lang)};
    QCOMPARE(http.receivedParams(), head + expected + QStringList{"useISO8601=true"});
}

void Tst_telematics::answerThroughClient() {
    HttpResponder http;
    // A no-data line before the table does not hide the rows: the result counts as success with
    // one vehicle.
    http.body = "WFCQCS_E0003,no data\r\nobjectno;objectname;licenseplatenumber;numaxes\r\n"
                "V1;Camion frigorifique « Été »;AB-123-CD;\r\n";
    TTWebfleetClient client;
    client.BaseUrl = http.baseUrl();
    const TTTWVehicleList vehicles = client.TTWShowVehicle(Login(), "", "");
    QVERIFY(vehicles.Succeeded());
    QCOMPARE(vehicles.GetCount(), 1);
    QCOMPARE(vehicles[0].FsObjectName, QStringLiteral("Camion frigorifique « Été »"));
    // The empty numaxes cell reads as -1.
    QCOMPARE(vehicles[0].FiNumAxes, -1);
    // An empty filter is sent as an empty value rather than left out.
    QCOMPARE(http.received("filterstring"), QString());
}

void Tst_telematics::failures_data() {
    QTest::addColumn<QString>("mode"); // answer, silent, refused
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // part of the error text

    QTest::newRow("404") << "answer" << 404 << QByteArray("not here") << "HTTP 404";
    // A table in an error status is not read as data.
    QTest::newRow("503 with a table")
        << "answer" << 503 << QByteArray("driverno;name1\nD1;A\n") << "HTTP 503";
    // A 200 status carrying an HTML page is still a failure.
    QTest::newRow("HTML page with 200")
        << "answer" << 200 << QByteArray("<html><body>Proxy</body></html>") << "page HTML";
    // The silent responder accepts the connection and never answers, so the 300 ms time-out fires.
    QTest::newRow("no answer in time") << "silent" << 200 << QByteArray() << "délai";
    QTest::newRow("connection refused") << "refused" << 0 << QByteArray() << "refusée";
}

void Tst_telematics::failures() {
    QFETCH(QString, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);

    HttpResponder http;
    http.status = status;
    http.reason = "Erreur";
    http.body = body;
    http.silent = mode == "silent";
    TTWebfleetClient client;
    client.BaseUrl = http.baseUrl();
    client.ApiKey = "0f3c2a9e-5b1d-4c7e-9a2f-6d8e1b4c3a70";
    client.TimeoutMs = 300;
    // A listener opened and then closed gives a loopback port with nothing behind it, so the
    // connection is refused.
    if (mode == "refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        client.BaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
    }
    QStringList traces;
    client.OnTrace = [&](const QString& module, const QString& msg) {
        traces << module + msg;
    };

    const QString password = QStringLiteral("Mot de passe+&=%#;X");
    const TTTWDriverList drivers = client.TTWShowDriver(Login(password), "", "");
    // Every failure gives id -1 and an empty list.
    QCOMPARE(drivers.FsErrorId, QStringLiteral("-1"));
    QCOMPARE(drivers.GetCount(), 0);
    QVERIFY2(drivers.FsErrorString.contains(message), qPrintable(drivers.FsErrorString));

    // Neither the password nor the integrator key, in any spelling.
    const QString all = traces.join('\n') + drivers.FsErrorString;
    QVERIFY(!traces.isEmpty());
    // The secrets must not appear raw or percent-encoded in the traces or the error. The masked
    // password parameter must appear, showing that the URL was logged after scrubbing.
    for (const QString& secret :
         {password, QString::fromLatin1(QUrl::toPercentEncoding(password)), client.ApiKey})
        QVERIFY2(!all.contains(secret), qPrintable(all));
    QVERIFY2(all.contains("password=*****"), qPrintable(all));
}

void Tst_telematics::criticalError_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("reported"); // account, code, text; empty: none
    // Only code 10000 given with a comma reaches the hook, together with the login's account.
    QTest::newRow("10000") << QByteArray("10000,Base de données indisponible")
                           << QStringList{"flotte-ouest", "10000", "Base de données indisponible"};
    // Without a comma the whole body is the id, which is not 10000, so no call is made.
    QTest::newRow("10000 without comma, more lines") << QByteArray("10000\nBase") << QStringList();
    QTest::newRow("other code") << QByteArray("8011,Invalid login") << QStringList();
    // 10000 inside table data is not an error id.
    QTest::newRow("data") << QByteArray("driverno;name1\n10000;A\n") << QStringList();
}

// Only WEBFLEET's critical error reaches the hook, with the account it came for.
void Tst_telematics::criticalError() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, reported);
    HttpResponder http;
    http.body = body;
    TTWebfleetClient client;
    client.BaseUrl = http.baseUrl();
    QList<QStringList> calls;
    client.OnCriticalError = [&](const QString& account, const QString& id, const QString& m) {
        calls.append({account, id, m});
    };
    client.TTWAttachDriverToGroup(Login(), "D1", "G1");
    QCOMPARE(calls, reported.isEmpty() ? QList<QStringList>() : QList<QStringList>{reported});
}

void Tst_telematics::criticalErrorMail_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("plain") << "Base de données indisponible"
                           << "ErrorCode=10000, Detail=Base de données indisponible"
                           << "ErrorCode=10000<BR> Detail=Base de données indisponible";
    // The plain body keeps the message as is. The HTML body escapes <, >, & and quotes, and joins
    // the parts with <BR>.
    QTest::newRow("markup stays text")
        << "<script>x()</script> & \"q\""
        << "ErrorCode=10000, Detail=<script>x()</script> & \"q\""
        << "ErrorCode=10000<BR> Detail=&lt;script&gt;x()&lt;/script&gt; &amp; &quot;q&quot;";
}

void Tst_telematics::criticalErrorMail() {
    QFETCH(QString, message);
    const TTWCriticalErrorNotice n = TTWCriticalErrorMail("Tarvelinaro", "10000", message);
    QCOMPARE(n.subject, QStringLiteral("[Erreur critique] Tarvelinaro"));
    QTEST(n.textBody, "text");
    QTEST(n.htmlBody, "html");
}

void Tst_telematics::criticalNoticeGate_data() {
    // Each step: account, then the monotonic time in minutes; the steps
    // admitted are listed.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("admitted");
    QTest::newRow("twice within the hour") << QStringList{"A@0", "A@1"} << QList<bool>{true, false};
    // After an admitted notice, the same account is held for 60 minutes: A@59 is held and A@60 is
    // admitted again.
    QTest::newRow("again after the hour")
        << QStringList{"A@0", "A@59", "A@60", "A@61"} << QList<bool>{true, false, true, false};
    // Each account is gated separately.
    QTest::newRow("each account its own") << QStringList{"A@0", "B@1", "A@2", "B@3", "C@3"}
                                          << QList<bool>{true, true, false, false, true};
    // The held notices at 30 and 59 do not restart the hour, so 60 is still admitted.
    QTest::newRow("held notices do not push the hour back")
        << QStringList{"A@0", "A@30", "A@59", "A@60"} << QList<bool>{true, false, false, true};
}

void Tst_telematics::criticalNoticeGate() {
    QFETCH(QStringList, steps);
    TTWCriticalNoticeGate gate;
    QList<bool> admitted;
    for (const QString& step : steps) {
        const QStringList parts = step.split(u'@');
        // Minutes are turned into milliseconds: 60 minutes gives 3 600 000.
        admitted.append(gate.Admit(parts[0], parts[1].toLongLong() * 60 * 1000));
    }
    QTEST(admitted, "admitted");
}

QTEST_GUILESS_MAIN(Tst_telematics)
#include "tst_telematics.moc"
