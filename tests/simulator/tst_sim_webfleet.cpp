// The simulator's telematics platform interface, GET /extern: sign-in,
// the tables each action answers, the write actions and their effect on the
// store as the backend services see it, geocoding, tracks and the decoding of
// the query.

#include "sim_process.h"
#include "tdatetime.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The four sign-in values the simulator accepts for its demo account. TCredentials takes them as
// defaults, so every call signs in with them unless a test alters one field, as signIn does.
const QString kAccount = QStringLiteral("transdelmas");
const QString kUser = QStringLiteral("api-tarvelinaro");
const QString kPassword = QStringLiteral("Wf-Demo-2026");
const QString kApiKey = QStringLiteral("6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34");

// A default-built value always signs in. signIn copies it and overwrites exactly one member to
// provoke a refusal.
struct TCredentials {
    QString account = kAccount, user = kUser, password = kPassword, apikey = kApiKey;
};

// An answer split as the platform writes it: a status line, or a table.
struct TAnswer {
    // The unparsed body. Tests print it when a check fails, and headers() looks at it directly for
    // line endings.
    QByteArray raw;
    // Starts at "0" because a table answer has no status line of its own. A table, and an empty
    // body, therefore both read as success.
    QString status = QStringLiteral("0");
    // Everything after the first comma of a status line, commas included; empty when the line has
    // none.
    QString message;
    // Column names from the first line, in their original order; Cell looks columns up here by
    // exact name.
    QStringList header;
    QList<QStringList> rows;

    // Returns an empty string when the column is unknown or the row is shorter than the header.
    // The row index itself must exist, since rows.at(row) is used unchecked.
    QString Cell(int row, const QString& column) const {
        const qsizetype c = header.indexOf(column);
        return c < 0 || c >= rows.at(row).size() ? QString() : rows.at(row).at(c);
    }
    // Gives one entry per row, in row order, so its length always equals rows.size(). A missing
    // cell becomes an empty string rather than being skipped.
    QStringList Column(const QString& column) const {
        QStringList r;
        for (int i = 0; i < rows.size(); ++i)
            r.append(Cell(i, column));
        return r;
    }
    // Index of the first row whose cell in that column equals the value exactly, or -1 when none
    // does; callers test for >= 0.
    int RowOf(const QString& column, const QString& value) const {
        return int(Column(column).indexOf(value));
    }
};

// Tells the two answer shapes apart by the first character. A leading digit, or the "WFCQ" prefix,
// means a status line: the text before the first comma is the status and the rest is the message,
// so "8011,text" gives status "8011", message "text". Anything else is a table: first line header,
// later lines rows, cells split on ';'.
TAnswer Split(const QByteArray& body) {
    TAnswer a;
    a.raw = body;
    const QString text = QString::fromUtf8(body);
    // An empty body keeps status "0" with no header and no rows. This is the shape of
    // sendTextMessageExtern's success, which textMessageReachesBackend expects.
    if (text.isEmpty())
        return a;
    // Splits on LF alone, so any CR would stay inside the last cell of a line; headers() checks
    // separately that none is sent.
    QStringList lines = text.split(u'\n');
    // Only the first line of a status answer is read; any further lines are dropped.
    if (text.at(0).isDigit() || text.startsWith(QLatin1String("WFCQ"))) {
        const QString first = lines.first();
        const qsizetype comma = first.indexOf(u',');
        a.status = comma < 0 ? first : first.left(comma);
        a.message = comma < 0 ? QString() : first.mid(comma + 1);
        return a;
    }
    // Lines that are empty, such as the one after the final LF, are skipped below, so a trailing
    // newline never adds an empty row.
    a.header = lines.takeFirst().split(u';');
    for (const QString& line : lines)
        if (!line.isEmpty())
            a.rows.append(line.split(u';'));
    return a;
}

// Text as the client puts it in a query: every reserved character encoded.
QString Enc(const QString& text) {
    // QUrl::toPercentEncoding leaves only letters, digits and "-._~" as they are and escapes every
    // other byte of the UTF-8 text. For example, "A & B" becomes "A%20%26%20B", and "+", "=" and
    // "%" become "%2B", "%3D" and "%25". The result is pure ASCII, so fromLatin1 is exact.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A data row whose cells are all texts.
void Row(const char* name, const QStringList& cells) {
    // Pushes every cell as a QString. The row therefore needs exactly as many cells as the test
    // declared columns, and every column must be of type QString.
    QTestData& row = QTest::newRow(name);
    for (const QString& cell : cells)
        row << cell;
}

// The current UTC time as the backend's serial date number, made by tarv::ToTDateTime.
// textMessageReachesBackend adds and subtracts 1.0/24 of this unit to build its query window.
double NowSerial() {
    return tarv::ToTDateTime(QDateTime::currentDateTimeUtc());
}

// Gives an invalid QDateTime for text that is not ISO 8601. A trailing "Z" makes the result UTC,
// so comparisons with currentDateTimeUtc are direct.
QDateTime IsoTime(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

// Runs its private slots in declaration order against one simulator process. Writes made by
// earlier tests, such as inserted drivers or new groups, stay visible to later ones. Each test
// that writes therefore uses driver numbers no other test touches.
class Tst_sim_webfleet : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    // A single manager serves every request, both to the /extern interface and to the SOAP
    // backend. It lives on the test thread, where Fetch runs its event loops.
    QNetworkAccessManager m_nam;

    // Sends a GET, or a POST with the given body when post is set, then blocks in a local event
    // loop until the reply finishes or 30 seconds pass. On a timeout or any network error it
    // returns the text "network-error". Split reads that as a one-column header with no rows and
    // status "0".
    QByteArray Fetch(QNetworkRequest request, const QByteArray* post = nullptr) {
        // Asks for UTF-8 answers; Split always decodes bodies as UTF-8.
        request.setRawHeader("Accept-Charset", "utf-8");
        QNetworkReply* reply = post ? m_nam.post(request, *post) : m_nam.get(request);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A timer quits the same loop, so a reply that never arrives cannot hang the run.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        // If the timer quit the loop, the reply is still unfinished, and that counts as a failure
        // just like a network error.
        const bool failed = !reply->isFinished() || reply->error() != QNetworkReply::NoError;
        // The reply belongs to the manager and is freed once control returns to an event loop,
        // after its body has been read.
        reply->deleteLater();
        return failed ? QByteArray("network-error") : body;
    }

    // `params` is appended as written: the caller encodes its values.
    TAnswer Call(const QString& action, const QString& params = QString(),
                 const TCredentials& who = TCredentials()) {
        // Credentials are encoded here, while action and params go in as written. Every call
        // carries lang=fr and ends with useISO8601=true; the tests read all times as ISO 8601
        // text.
        const QString url = m_sim->host() + QStringLiteral("/extern?account=") + Enc(who.account) +
                            QStringLiteral("&username=") + Enc(who.user) +
                            QStringLiteral("&password=") + Enc(who.password) +
                            QStringLiteral("&apikey=") + Enc(who.apikey) +
                            QStringLiteral("&lang=fr&action=") + action + params +
                            QStringLiteral("&useISO8601=true");
        // fromEncoded takes the text as already encoded, so the escapes the caller wrote, "%2B"
        // versus a bare "+", are sent exactly as written; queryDecoding depends on this.
        // StrictMode turns a malformed escape into an invalid URL instead of repairing it.
        return Split(Fetch(QNetworkRequest(QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode))));
    }

    // One backend operation in the SOAP encoding the programs use.
    QByteArray Soap(const QString& ns, const QString& op, const QString& body) {
        // An RPC-style SOAP 1.1 envelope with ns bound to the prefix "m" and the operation element
        // wrapping body. Body is inserted as raw XML, so callers must pass well-formed, escaped
        // elements. The multi-argument arg fills %1 to %3 in one pass, so a "%1" inside body is
        // not expanded again.
        const QByteArray envelope =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:m=\"%1\" "
                "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                "<SOAP-ENV:Body><m:%2>%3</m:%2></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                .arg(ns, op, body)
                .toUtf8();
        // Each operation is posted to its own path, the base URL followed by the operation name.
        QNetworkRequest request(QUrl(m_sim->baseUrl() + op));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
        // The SOAPAction header is the namespace, "#", and the operation name.
        request.setRawHeader("SOAPAction", (ns + u'#' + op).toUtf8());
        return Fetch(request, &envelope);
    }

    // Logs in to the backend and pulls the numeric SessionId and UserId out of the answer with
    // regular expressions. `[^>]*` allows attributes such as xsi:type on those elements. It
    // returns a Session element that callers put first in the body of later operations. If either
    // value is missing it returns an empty string, which callers check before going on.
    QString BackendSession() {
        const QByteArray answer =
            Soap(QStringLiteral("urn:RMSConnectionIntf-ZAZEConnection"), QStringLiteral("Login"),
                 QStringLiteral("<sUser>demo</sUser><sPassword>demo</sPassword>"));
        // Only a run of digits is accepted; an id with any other character counts as missing.
        const auto id = QRegularExpression(QStringLiteral("<SessionId[^>]*>(\\d+)<"))
                            .match(QString::fromUtf8(answer));
        const auto user = QRegularExpression(QStringLiteral("<UserId[^>]*>(\\d+)<"))
                              .match(QString::fromUtf8(answer));
        if (!id.hasMatch() || !user.hasMatch())
            return QString();
        return QStringLiteral("<Session><SessionId>%1</SessionId><UserId>%2</UserId></Session>")
            .arg(id.captured(1), user.captured(1));
    }

    // Texts of the elements named `name`, in document order.
    static QStringList Elements(const QByteArray& xml, const QString& name) {
        // Matches the local name only, so any namespace prefix on the element is ignored. Lists
        // from separate calls on the same answer line up by index only when every item carries
        // each element; textMessageReachesBackend compares their sizes for this reason.
        QStringList r;
        QXmlStreamReader reader(xml);
        // Malformed XML, or a "network-error" body, sets a reader error that makes atEnd true. The
        // loop then stops with whatever was found so far, possibly nothing.
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
                r.append(reader.readElementText());
        return r;
    }

private slots:
    // Starts the simulator once for the whole run. If it fails, QtTest skips every test function
    // and the process error is printed.
    void initTestCase() {
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
    }

    // One sign-in value changed at a time ("" leaves them all right).
    void signIn_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        const QString groups = QStringLiteral("showDriverGroups");
        Row("all right", {"", "", groups, "0"});
        Row("wrong password", {"password", "wf-demo-2026", groups, "8011"});
        Row("no password", {"password", "", groups, "8011"});
        Row("wrong user", {"user", "admin", groups, "8011"});
        Row("other account", {"account", "transdelma", groups, "8011"});
        Row("trailing space", {"account", "transdelmas ", groups, "8011"});
        Row("wrong apikey", {"apikey", "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c35", groups, "45"});
        Row("no apikey", {"apikey", "", groups, "45"});
        Row("unknown action", {"", "", "showEverything", "20"});
        Row("action in another case", {"", "", "showdrivergroups", "20"});
    }
    // Refusals must come with a message after the status code. Success must come as a table with
    // at least one row; an empty body would not pass.
    void signIn() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, action);
        QFETCH(QString, status);
        TCredentials who;
        // An unknown or empty field name leaves target null, so the credentials stay at their
        // defaults.
        QString* target = field == QLatin1String("account")    ? &who.account
                          : field == QLatin1String("user")     ? &who.user
                          : field == QLatin1String("password") ? &who.password
                          : field == QLatin1String("apikey")   ? &who.apikey
                                                               : nullptr;
        if (target)
            *target = value;
        // No extra parameters are sent, so the answer depends only on the sign-in and the action
        // name.
        const TAnswer a = Call(action, QString(), who);
        QCOMPARE(a.status, status);
        if (status != QLatin1String("0"))
            QVERIFY2(!a.message.isEmpty(), a.raw.constData());
        else
            QVERIFY(!a.rows.isEmpty());
    }

    // Column names as the first line of each answer spells them.
    void headers_data() {
        // Each row gives an action, the parameters it is called with, and the exact header it must
        // answer. Filters are sent present but empty so that all data comes back.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("header");
        Row("drivers", {"showDriverReportExtern", "&filterstring=&driverno=",
                        "driverno;name1;name2;name3;state;zip;city;street;telmobile;telprivate;"
                        "email;description;company;code;objectno;signontime;dt_cardid;"
                        "dt_cardcountry;rll_buttonid;signonrole;current_workstate;"
                        "current_workingtimestart;current_workingtimeend;current_workingtime"});
        Row("groups", {"showDriverGroups", "&drivergroupname=", "drivergroupname"});
        Row("memberships", {"showDriverGroupDrivers",
                            "&driverno=&drivergroupname=", "driverno;drivername;drivergroupname"});
        Row("vehicles", {"showVehicleReportExtern", "&filterstring=&objectgroupname=",
                         "objectno;objectname;licenseplatenumber;vehicletype;width;length;height;"
                         "maxweight;netweight;netload;power;numaxes;identnumber;registrationdate"});
        Row("objects", {"showObjectReportExtern", "&filterstring=&objectgroupname=",
                        "objectno;objectname;objectclassname;objecttype;description;lastmsgid;"
                        "deleted;msgtime;latitude;longitude;postext;postext_short;speed;course;"
                        "direction;quality;satellite;status;dest_latitude;dest_longitude;"
                        "dest_text;dest_eta;dest_isorder;dest_addrnr;orderno;driver;drivername;"
                        "codriver;driver_currentworkstate;codriver_currentworkstate"});
        Row("tracks", {"showTracks", "&objectno=003&range_pattern=wf-1",
                       "objectno;pos_time;receive_time;latitude;longitude;speed;course;road_type;"
                       "road_speed_limit;fuel_usage"});
    }
    // The header is joined back with ';' and compared as text, so order, spelling and case all
    // count. Every row must have as many cells as the header, which would catch an unescaped ';'
    // inside a value. The raw body must use LF endings only and end with one.
    void headers() {
        QFETCH(QString, action);
        QFETCH(QString, params);
        QFETCH(QString, header);
        const TAnswer a = Call(action, params);
        QCOMPARE(a.status, QStringLiteral("0"));
        QCOMPARE(a.header.join(u';'), header);
        QVERIFY(!a.rows.isEmpty());
        for (const QStringList& row : a.rows)
            QCOMPARE(row.size(), a.header.size());
        QVERIFY2(!a.raw.contains('\r'), "lines end with LF alone");
        QVERIFY(a.raw.endsWith('\n'));
    }

    // Each row is a demo driver: number, exact name, the one group he belongs to, and his
    // vehicle's object number. The object number is empty for a driver without a vehicle.
    void drivers_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("objectNo");
        Row("first", {"1001", "Julien Martin", "Régional", "001"});
        Row("accented", {"1004", "Sébastien Thomas", "Régional", "004"});
        Row("long haul", {"1015", "Olivier Garcia", "Grand routier", "015"});
        Row("no vehicle", {"1030", "Antoine Chevalier", "Grand routier", ""});
    }
    // Reads one driver, finds him again by part of his name through the filter, then checks his
    // group membership.
    void drivers() {
        QFETCH(QString, driverNo);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, objectNo);
        const TAnswer one = Call(QStringLiteral("showDriverReportExtern"),
                                 QStringLiteral("&filterstring=&driverno=") + driverNo);
        QCOMPARE(one.status, QStringLiteral("0"));
        // A driver-number filter must return exactly that one row, with no partial matches.
        QCOMPARE(one.Column(QStringLiteral("driverno")), QStringList{driverNo});
        QCOMPARE(one.Cell(0, QStringLiteral("name1")), name);
        QCOMPARE(one.Cell(0, QStringLiteral("state")), QStringLiteral("F"));
        QVERIFY(!one.Cell(0, QStringLiteral("city")).isEmpty());
        QCOMPARE(one.Cell(0, QStringLiteral("objectno")), objectNo);
        // Every demo driver is in some activity now, begun in the past.
        const int state = one.Cell(0, QStringLiteral("current_workstate")).toInt();
        // The work-state code must lie between 2 and 5 inclusive.
        QVERIFY2(state >= 2 && state <= 5, qPrintable(one.Cell(0, "current_workstate")));
        const QString since = one.Cell(0, QStringLiteral("current_workingtimestart"));
        // The start of the current activity must be a UTC ISO time not later than now.
        QVERIFY2(since.endsWith(u'Z'), qPrintable(since));
        QVERIFY(IsoTime(since).isValid());
        QVERIFY(IsoTime(since) <= QDateTime::currentDateTimeUtc());

        // The filter text finds him by a piece of his name, in any case.
        const QString piece = name.section(u' ', 1).toUpper();
        const TAnswer found =
            Call(QStringLiteral("showDriverReportExtern"),
                 QStringLiteral("&filterstring=") + Enc(piece) + QStringLiteral("&driverno="));
        QVERIFY(found.Column(QStringLiteral("driverno")).contains(driverNo));
        // Every returned name must contain the piece ignoring case, so the filter may not add
        // unrelated drivers.
        for (const QString& n : found.Column(QStringLiteral("name1")))
            QVERIFY2(n.contains(piece, Qt::CaseInsensitive), qPrintable(n));

        const TAnswer groups =
            Call(QStringLiteral("showDriverGroupDrivers"), QStringLiteral("&driverno=") + driverNo);
        // The membership table for one driver lists exactly his single group and repeats his name.
        QCOMPARE(groups.Column(QStringLiteral("drivergroupname")), QStringList{group});
        QCOMPARE(groups.Cell(0, QStringLiteral("drivername")), name);
    }

    void unknownDriverHasNoData() {
        const TAnswer a =
            Call(QStringLiteral("showDriverReportExtern"), QStringLiteral("&driverno=4242"));
        // No table: the "WFCQ" prefix makes Split read this as a status line.
        QCOMPARE(a.status, QStringLiteral("WFCQCS_E0003"));
    }

    void groups() {
        const TAnswer all = Call(QStringLiteral("showDriverGroups"));
        // Only the first two groups and their order are checked, because attachToGroup can add a
        // group later.
        QCOMPARE(all.Column(QStringLiteral("drivergroupname")).mid(0, 2),
                 (QStringList{"Régional", "Grand routier"}));
        const TAnswer one = Call(QStringLiteral("showDriverGroups"),
                                 QStringLiteral("&drivergroupname=") + Enc("Grand routier"));
        // The group-name filter is an exact match that returns one row.
        QCOMPARE(one.Column(QStringLiteral("drivergroupname")), QStringList{"Grand routier"});

        const TAnswer members = Call(QStringLiteral("showDriverGroupDrivers"),
                                     QStringLiteral("&drivergroupname=") + Enc("Régional"));
        // Drivers listed for a group must include these members and exclude the drivers of the
        // other group. Every row must also name the asked group.
        const QStringList numbers = members.Column(QStringLiteral("driverno"));
        for (const char* no : {"1001", "1007", "1014"})
            QVERIFY2(numbers.contains(QLatin1String(no)), no);
        for (const char* no : {"1015", "1030"})
            QVERIFY2(!numbers.contains(QLatin1String(no)), no);
        for (const QString& g : members.Column(QStringLiteral("drivergroupname")))
            QCOMPARE(g, QStringLiteral("Régional"));
    }

    // Positions are whole micro-degrees: 45188500 means 45.1885 degrees. The bounds allow 43 to
    // 49.5 degrees north and 1.5 to 6.5 degrees east. Object numbers are exactly three digits,
    // zero-padded, as in "001".
    void objects() {
        const TAnswer a = Call(QStringLiteral("showObjectReportExtern"));
        QCOMPARE(a.status, QStringLiteral("0"));
        const int first = a.RowOf(QStringLiteral("objectno"), QStringLiteral("001"));
        QVERIFY(first >= 0);
        QCOMPARE(a.Cell(first, QStringLiteral("driver")), QStringLiteral("1001"));
        QCOMPARE(a.Cell(first, QStringLiteral("drivername")), QStringLiteral("Julien Martin"));
        for (int i = 0; i < a.rows.size(); ++i) {
            const QString no = a.Cell(i, QStringLiteral("objectno"));
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{3}$")).match(no).hasMatch(),
                     qPrintable(no));
            // Micro-degrees, in the demo's territory.
            bool okLat = false, okLon = false;
            const qint64 lat = a.Cell(i, QStringLiteral("latitude")).toLongLong(&okLat);
            const qint64 lon = a.Cell(i, QStringLiteral("longitude")).toLongLong(&okLon);
            QVERIFY2(okLat && okLon, qPrintable(no));
            QVERIFY2(lat > 43000000 && lat < 49500000, qPrintable(no));
            QVERIFY2(lon > 1500000 && lon < 6500000, qPrintable(no));
            QVERIFY(a.Cell(i, QStringLiteral("msgtime")).endsWith(u'Z'));
            QVERIFY(IsoTime(a.Cell(i, QStringLiteral("msgtime"))).isValid());
        }
        // The state shown with the vehicle is its driver's own.
        const TAnswer driver =
            Call(QStringLiteral("showDriverReportExtern"), QStringLiteral("&driverno=1001"));
        // The vehicle row's driver_currentworkstate must equal the current_workstate the driver
        // report gives for its driver.
        QCOMPARE(a.Cell(first, QStringLiteral("driver_currentworkstate")),
                 driver.Cell(0, QStringLiteral("current_workstate")));

        // Object groups are the account's fleets.
        const TAnswer regional =
            Call(QStringLiteral("showObjectReportExtern"),
                 QStringLiteral("&filterstring=&objectgroupname=") + Enc("Porteurs régionaux"));
        // Filtering by object group returns members of that fleet only: 001 and 012 are in it, 013
        // is not.
        const QStringList numbers = regional.Column(QStringLiteral("objectno"));
        QVERIFY(numbers.contains(QStringLiteral("001")));
        QVERIFY(numbers.contains(QStringLiteral("012")));
        QVERIFY(!numbers.contains(QStringLiteral("013")));
    }

    // Plates must match two letters, three digits and two letters joined by dashes, as in
    // "AB-123-CD".
    void vehicles() {
        const TAnswer a = Call(QStringLiteral("showVehicleReportExtern"));
        QCOMPARE(a.status, QStringLiteral("0"));
        const QRegularExpression plate(QStringLiteral("^[A-Z]{2}-\\d{3}-[A-Z]{2}$"));
        for (int i = 0; i < a.rows.size(); ++i) {
            const QString p = a.Cell(i, QStringLiteral("licenseplatenumber"));
            QVERIFY2(plate.match(p).hasMatch(), qPrintable(p));
        }
        const int truck = a.RowOf(QStringLiteral("objectno"), QStringLiteral("020"));
        QVERIFY(truck >= 0);
        QCOMPARE(a.Cell(truck, QStringLiteral("vehicletype")), QStringLiteral("Tracteur"));
        // The weight comes as plain digits without a unit; 44000 is compared as text.
        QCOMPARE(a.Cell(truck, QStringLiteral("maxweight")), QStringLiteral("44000"));
        // The filter text finds a vehicle by its plate.
        const QString p = a.Cell(truck, QStringLiteral("licenseplatenumber"));
        const TAnswer byPlate = Call(QStringLiteral("showVehicleReportExtern"),
                                     QStringLiteral("&filterstring=") + Enc(p.toLower()));
        QCOMPARE(byPlate.Column(QStringLiteral("objectno")), QStringList{"020"});
    }

    // Names with characters that mean something in a query string: "&", "=", "+", "%" and accents.
    // Each is sent through Enc and must be stored unchanged. Numbers 9101 to 9105 are used by no
    // other test.
    void insertReadBack_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("name");
        Row("ampersand", {"9101", "Transports Roux & Fils"});
        Row("equals", {"9102", "Paul=Marie"});
        Row("plus", {"9103", "Jean+Pierre Durand"});
        Row("accents and all", {"9104", "Zoé & Léa = 1+1 (Mâcon)"});
        Row("percent", {"9105", "Remise 100% garantie"});
    }
    void insertReadBack() {
        QFETCH(QString, driverNo);
        QFETCH(QString, name);
        // The card number is sent as plain digits and must come back as the same 16-character
        // text.
        const QString params = QStringLiteral("&driverno=") + driverNo + QStringLiteral("&name=") +
                               Enc(name) + QStringLiteral("&city=") + Enc("Bourg-en-Bresse") +
                               QStringLiteral("&dt_cardid=1000000000012345&dt_cardcountry=F");
        const TAnswer inserted = Call(QStringLiteral("insertDriverExtern"), params);
        QCOMPARE(inserted.status, QStringLiteral("0"));
        const TAnswer back =
            Call(QStringLiteral("showDriverReportExtern"), QStringLiteral("&driverno=") + driverNo);
        // Comparing the whole name1 column checks both that the name came back intact and that
        // exactly one driver has this number.
        QCOMPARE(back.Column(QStringLiteral("name1")), QStringList{name});
        QCOMPARE(back.Cell(0, QStringLiteral("city")), QStringLiteral("Bourg-en-Bresse"));
        QCOMPARE(back.Cell(0, QStringLiteral("dt_cardid")), QStringLiteral("1000000000012345"));
        // The same number twice is refused.
        QCOMPARE(Call(QStringLiteral("insertDriverExtern"), params).status, QStringLiteral("9025"));
    }

    // Missing number, missing name, and a name that is a single encoded space all give status 30.
    // The last case shows that a name is trimmed before it is checked.
    void insertNeedsNumberAndName_data() {
        QTest::addColumn<QString>("params");
        QTest::newRow("no number") << "&name=Anonyme";
        QTest::newRow("no name") << "&driverno=9150";
        QTest::newRow("blank name") << "&driverno=9151&name=%20";
    }
    // No driver is created here, so the numbers stay free; the test only compares the status.
    void insertNeedsNumberAndName() {
        QFETCH(QString, params);
        QCOMPARE(Call(QStringLiteral("insertDriverExtern"), params).status, QStringLiteral("30"));
    }

    // Each row inserts driverNo with name Test, city Lyon and the tag text as description, sends
    // update, and reads the driver back at readAs. Fields left out of an update keep their old
    // values: "address only" keeps the description, "description given" keeps Lyon. "renumbered"
    // moves 9203 to 9213 through driverno_old. The tag text must come back verbatim, angle
    // brackets included.
    void updateDescription_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("city");
        const QString tags = QStringLiteral("Titulaire <CONTRACT_HOURS=151>");
        const QString home = QStringLiteral(
            "Titulaire <CONTRACT_HOURS=151> <DOM_LATI=45.748500> <DOM_LONGI=4.846700>");
        Row("description given",
            {"9201", "&driverno=9201&description=" + Enc("Nouveau <CONTRACT_HOURS=169>"), "9201",
             "Nouveau <CONTRACT_HOURS=169>", "Lyon"});
        Row("address only",
            {"9202", "&driverno=9202&zip=38000&city=Grenoble&street=" + Enc("Cours Jean Jaurès"),
             "9202", tags, "Grenoble"});
        Row("renumbered", {"9203", "&driverno_old=9203&driverno=9213&name=" + Enc("Éric Roux"),
                           "9213", tags, "Lyon"});
        Row("home position tags",
            {"9204", "&driverno=9204&description=" + Enc(home), "9204", home, "Lyon"});
    }
    void updateDescription() {
        QFETCH(QString, driverNo);
        QFETCH(QString, update);
        QFETCH(QString, readAs);
        QFETCH(QString, description);
        QFETCH(QString, city);
        // A fresh driver is needed for each row; inserting an existing number gives 9025, so each
        // row uses its own number.
        QCOMPARE(Call(QStringLiteral("insertDriverExtern"),
                      QStringLiteral("&driverno=") + driverNo +
                          QStringLiteral("&name=Test&city=Lyon&description=") +
                          Enc("Titulaire <CONTRACT_HOURS=151>"))
                     .status,
                 QStringLiteral("0"));
        QCOMPARE(Call(QStringLiteral("updateDriverExtern"), update).status, QStringLiteral("0"));
        const TAnswer back =
            Call(QStringLiteral("showDriverReportExtern"), QStringLiteral("&driverno=") + readAs);
        QCOMPARE(back.Column(QStringLiteral("driverno")), QStringList{readAs});
        QCOMPARE(back.Cell(0, QStringLiteral("description")), description);
        QCOMPARE(back.Cell(0, QStringLiteral("city")), city);
        // After renumbering, the old number must answer "no data", so the driver was moved rather
        // than copied.
        if (readAs != driverNo)
            QCOMPARE(Call(QStringLiteral("showDriverReportExtern"),
                          QStringLiteral("&driverno=") + driverNo)
                         .status,
                     QStringLiteral("WFCQCS_E0003"));
    }

    // Status 9026 means the driver to update does not exist. Renumbering onto an existing number
    // gives 9025, the same code as a duplicate insert, and leaves both drivers as they were.
    void updateUnknownDriver() {
        QCOMPARE(Call(QStringLiteral("updateDriverExtern"),
                      QStringLiteral("&driverno_old=4243&driverno=4244&name=X"))
                     .status,
                 QStringLiteral("9026"));
        // Renumbering onto a driver who exists is refused.
        QCOMPARE(Call(QStringLiteral("updateDriverExtern"),
                      QStringLiteral("&driverno_old=1002&driverno=1003"))
                     .status,
                 QStringLiteral("9025"));
    }

    // groupsAfter is the driver's full set of groups after attaching. "group of his own" names a
    // group that does not exist yet, which attaching creates. "same group again" expects no
    // duplicate membership.
    void attachToGroup_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("groupsAfter");
        QTest::newRow("new driver into an existing group") << "9301"
                                                           << "Régional" << QStringList{"Régional"};
        QTest::newRow("second group")
            << "1002"
            << "Grand routier" << QStringList{"Régional", "Grand routier"};
        QTest::newRow("group of his own")
            << "1016"
            << "Frigo & Surgelés" << QStringList{"Grand routier", "Frigo & Surgelés"};
        QTest::newRow("same group again") << "1017"
                                          << "Grand routier" << QStringList{"Grand routier"};
    }
    void attachToGroup() {
        QFETCH(QString, driverNo);
        QFETCH(QString, group);
        QFETCH(QStringList, groupsAfter);
        // Only the 93xx numbers are new drivers, so only those are inserted first; the others are
        // demo drivers.
        if (driverNo.startsWith(QLatin1String("93")))
            QCOMPARE(Call(QStringLiteral("insertDriverExtern"),
                          QStringLiteral("&driverno=") + driverNo + QStringLiteral("&name=Nouveau"))
                         .status,
                     QStringLiteral("0"));
        const TAnswer attached = Call(QStringLiteral("attachDriverToGroup"),
                                      QStringLiteral("&driverno=") + driverNo +
                                          QStringLiteral("&drivergroupname=") + Enc(group));
        QCOMPARE(attached.status, QStringLiteral("0"));
        const TAnswer mine =
            Call(QStringLiteral("showDriverGroupDrivers"), QStringLiteral("&driverno=") + driverNo);
        QStringList groups = mine.Column(QStringLiteral("drivergroupname"));
        // Both lists are sorted because the order of a driver's memberships is not fixed.
        std::sort(groups.begin(), groups.end());
        std::sort(groupsAfter.begin(), groupsAfter.end());
        QCOMPARE(groups, groupsAfter);
        const TAnswer members = Call(QStringLiteral("showDriverGroupDrivers"),
                                     QStringLiteral("&drivergroupname=") + Enc(group));
        QVERIFY(members.Column(QStringLiteral("driverno")).contains(driverNo));
        // The target group, including one just created, must then be listed among all groups.
        QVERIFY(Call(QStringLiteral("showDriverGroups"))
                    .Column(QStringLiteral("drivergroupname"))
                    .contains(group));
    }

    void attachUnknownDriver() {
        // An unknown driver gives 9026. A missing group name gives 30, checked against a driver
        // who exists.
        QCOMPARE(Call(QStringLiteral("attachDriverToGroup"),
                      QStringLiteral("&driverno=4245&drivergroupname=") + Enc("Régional"))
                     .status,
                 QStringLiteral("9026"));
        QCOMPARE(
            Call(QStringLiteral("attachDriverToGroup"), QStringLiteral("&driverno=1001")).status,
            QStringLiteral("30"));
    }

    void textMessageReachesBackend() {
        const TAnswer sent = Call(QStringLiteral("sendTextMessageExtern"),
                                  QStringLiteral("&objectno=008&messagetext=") +
                                      Enc(QStringLiteral("Livraison annulée chez Boiron & Cie")) +
                                      QStringLiteral("%0D%0AMerci"));
        QCOMPARE(sent.status, QStringLiteral("0"));
        // Success here is an empty body, which Split leaves as status "0".
        QVERIFY2(sent.raw.isEmpty(), sent.raw.constData());

        const QString session = BackendSession();
        QVERIFY(!session.isEmpty());
        const double now = NowSerial();
        const QByteArray messages = Soap(
            QStringLiteral("urn:RMSTRACKINGExIntf-IRMSTRACKINGEx"),
            QStringLiteral("GetMessagesFromUnitsEx"),
            session + QStringLiteral("<ids xsi:type=\"SOAP-ENC:Array\" "
                                     "SOAP-ENC:arrayType=\"xsd:int[1]\"><item>108</item></ids>"
                                     "<dtFrom>%1</dtFrom><dtTo>%2</dtTo><iNbMaxMsg>50</iNbMaxMsg>"
                                     "<dtLastModif>0</dtLastModif>")
                          .arg(now - 1.0 / 24, 0, 'f', 8)
                          .arg(now + 1.0 / 24, 0, 'f', 8));
        const QStringList texts = Elements(messages, QStringLiteral("sMsg"));
        const QStringList drivers = Elements(messages, QStringLiteral("sDriverCode"));
        const QStringList directions = Elements(messages, QStringLiteral("iReceived"));
        // The line break arrives at the backend as "<br>", and the "&" comes back as plain text
        // because readElementText resolves entities.
        const qsizetype i =
            texts.indexOf(QStringLiteral("Livraison annulée chez Boiron & Cie<br>Merci"));
        QVERIFY2(i >= 0, messages.constData());
        // drivers is indexed with the position found in texts, which is only valid when both lists
        // have one entry per message.
        QCOMPARE(texts.size(), drivers.size());
        // The sender code is the account name, a dot and the driver number, the same form
        // currentStateAgreesWithBackend uses for sDriverNo.
        QCOMPARE(drivers.at(i), QStringLiteral("transdelmas.1008"));
        QCOMPARE(directions.at(i), QStringLiteral("0"));
    }

    void textMessageRefused_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("status");
        Row("unknown object", {"&objectno=999&messagetext=Bonjour", "9112"});
        Row("no object", {"&messagetext=Bonjour", "30"});
        Row("no text", {"&objectno=001&messagetext=", "30"});
    }
    void textMessageRefused() {
        QFETCH(QString, params);
        QFETCH(QString, status);
        QCOMPARE(Call(QStringLiteral("sendTextMessageExtern"), params).status, status);
    }

    // The backend's last activity of a driver is the platform's current state.
    void currentStateAgreesWithBackend_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::newRow("day driver") << "1001";
        QTest::newRow("night driver") << "1010";
        QTest::newRow("infringing driver") << "1005";
        QTest::newRow("without vehicle") << "1027";
    }
    // Reads the driver's current state from /extern, then his last working-time detail from the
    // backend.
    void currentStateAgreesWithBackend() {
        QFETCH(QString, driverNo);
        const TAnswer wf =
            Call(QStringLiteral("showDriverReportExtern"), QStringLiteral("&driverno=") + driverNo);
        QCOMPARE(wf.status, QStringLiteral("0"));
        const QString session = BackendSession();
        QVERIFY(!session.isEmpty());
        const QByteArray last =
            Soap(QStringLiteral("urn:RMSTRACKINGIntf-IRMSTRACKING"),
                 QStringLiteral("TTWGetLastDetailWorkingTime"),
                 session + QStringLiteral("<sDriverNo>transdelmas.%1</sDriverNo>").arg(driverNo));
        const QStringList states = Elements(last, QStringLiteral("iWorkState"));
        const QStringList starts = Elements(last, QStringLiteral("dtStartTime"));
        // The backend must answer exactly one state and one start time.
        QVERIFY2(states.size() == 1 && starts.size() == 1, last.constData());
        QCOMPARE(wf.Cell(0, QStringLiteral("current_workstate")), states.first());
        // The backend start is a serial date turned into UTC. (ms + 500) / 1000 rounds it to the
        // nearest second: 1499 ms gives 1 s and 1500 ms gives 2 s. That is then compared with the
        // whole-second ISO time from /extern.
        const QDateTime start = tarv::FromTDateTime(starts.first().toDouble(), Qt::UTC);
        QCOMPARE(IsoTime(wf.Cell(0, QStringLiteral("current_workingtimestart"))).toSecsSinceEpoch(),
                 (start.toMSecsSinceEpoch() + 500) / 1000);
    }

    void geocode_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        // Each row sends a geocoding request and expects the city and postcode spelled as
        // returned, plus the centre to within 0.01 degree. The rows cover both action names, the
        // provider=2 form, a postcode without a town, and an unknown town, which answers with a
        // status line and no table.
        QTest::newRow("town centre")
            << "geocodeAddressExtern"
            << "&addrstreetnumber=&addrstreet=&addrzip=&addrcity=Grenoble&addrcountry=F"
            << "0"
            << "Grenoble"
            << "38000" << 45.1885 << 5.7245;
        QTest::newRow("accented town, a street")
            << "geocodeAddressExtern"
            << "&addrstreetnumber=12&addrstreet=Rue%20Lamartine&addrzip=&addrcity=M%C3%A2con"
               "&addrcountry=F"
            << "0"
            << "Mâcon"
            << "71000" << 46.3069 << 4.8287;
        QTest::newRow("accents removed by the client")
            << "geocodeAddress"
            << "&addrstreet=Rue%20de%20la%20Montat&addrzip=&addrcity=Saint-Etienne"
               "&addrcountry=F&provider=2"
            << "0"
            << "Saint-Étienne"
            << "42000" << 45.4397 << 4.3872;
        QTest::newRow("postcode alone") << "geocodeAddress"
                                        << "&addrstreet=&addrzip=94150&addrcity=&addrcountry=F"
                                        << "0"
                                        << "Rungis"
                                        << "94150" << 48.7460 << 2.3510;
        QTest::newRow("unknown town")
            << "geocodeAddressExtern"
            << "&addrstreetnumber=&addrstreet=&addrzip=&addrcity=Trifouilly-les-Oies&addrcountry=F"
            << "WFCQCS_E0003"
            << ""
            << "" << 0.0 << 0.0;
    }
    // A refusal ends the test after the status check. On success, the first row must carry the
    // returned town, postcode and a postext naming the town, with coordinates in micro-degrees.
    void geocode() {
        QFETCH(QString, action);
        QFETCH(QString, params);
        QFETCH(QString, status);
        QFETCH(QString, city);
        QFETCH(QString, zip);
        QFETCH(double, lat);
        QFETCH(double, lon);
        const TAnswer a = Call(action, params);
        QCOMPARE(a.status, status);
        if (status != QLatin1String("0"))
            return;
        QVERIFY(!a.rows.isEmpty());
        QCOMPARE(a.Cell(0, QStringLiteral("addrcity")), city);
        QCOMPARE(a.Cell(0, QStringLiteral("addrzip")), zip);
        QVERIFY(a.Cell(0, QStringLiteral("postext")).contains(city));
        bool okLat = false, okLon = false;
        // Micro-degrees divided by 1e6: 45188500 gives 45.1885.
        const double gotLat = a.Cell(0, QStringLiteral("latitude")).toLongLong(&okLat) / 1e6;
        const double gotLon = a.Cell(0, QStringLiteral("longitude")).toLongLong(&okLon) / 1e6;
        QVERIFY2(okLat && okLon, a.raw.constData());
        // Within about a kilometre of the town's centre.
        QVERIFY2(std::abs(gotLat - lat) < 0.01 && std::abs(gotLon - lon) < 0.01, a.raw.constData());
    }

    // A whole address typed as the street, as the address dialog sends it:
    // the leading house number comes back apart; a postcode of the town's
    // own département is kept, another one gives the town's.
    void geocodeTypedAddress_data() {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("nr");
        QTest::addColumn<QString>("streetBack");
        QTest::addColumn<QString>("zipBack");
        Row("number and street",
            {"12 rue de la République", "69002", "12", "rue de la République", "69002"});
        Row("number with bis and a comma",
            {"12 bis, rue de la République", "69002", "12 bis", "rue de la République", "69002"});
        Row("no number", {"rue de la République", "69002", "", "rue de la République", "69002"});
        Row("postcode of another département",
            {"12 rue de la République", "38000", "12", "rue de la République", "69007"});
    }
    // Exactly one row must come back, with country FR returned as sent.
    void geocodeTypedAddress() {
        QFETCH(QString, street);
        QFETCH(QString, zip);
        QFETCH(QString, nr);
        QFETCH(QString, streetBack);
        QFETCH(QString, zipBack);
        const TAnswer a =
            Call(QStringLiteral("geocodeAddress"),
                 QStringLiteral("&addrstreet=") + Enc(street) + QStringLiteral("&addrzip=") + zip +
                     QStringLiteral("&addrcity=Lyon&addrcountry=FR&provider=2"));
        QCOMPARE(a.status, QStringLiteral("0"));
        QCOMPARE(a.rows.size(), 1);
        QCOMPARE(a.Cell(0, QStringLiteral("addrnr")), nr);
        QCOMPARE(a.Cell(0, QStringLiteral("addrstreet")), streetBack);
        QCOMPARE(a.Cell(0, QStringLiteral("addrzip")), zipBack);
        QCOMPARE(a.Cell(0, QStringLiteral("addrcity")), QStringLiteral("Lyon"));
        QCOMPARE(a.Cell(0, QStringLiteral("addrcountry")), QStringLiteral("FR"));
        // The expected postext is "nr street, zip Lyon". trimmed() drops the leading space when nr
        // is empty, giving "rue de la République, 69002 Lyon".
        QCOMPARE(a.Cell(0, QStringLiteral("postext")), (nr + u' ' + streetBack).trimmed() +
                                                           QStringLiteral(", ") + zipBack +
                                                           QStringLiteral(" Lyon"));
    }

    // Values come percent-decoded; "+" stays a plus sign.
    void queryDecoding_data() {
        // Each row gives the street as it goes into the query and as it must come back. A bare "+"
        // is kept as a plus sign, not read as a space, while "%2B", "%20", "%26", "%3D", "%25" and
        // the UTF-8 escapes are decoded.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("street");
        Row("encoded plus", {"Rue%2BNeuve", "Rue+Neuve"});
        Row("bare plus", {"Rue+Neuve", "Rue+Neuve"});
        Row("encoded space", {"Rue%20Neuve", "Rue Neuve"});
        Row("encoded ampersand", {"Quai%20A%26B", "Quai A&B"});
        Row("encoded equals", {"A%3DB", "A=B"});
        Row("encoded percent", {"100%25", "100%"});
        Row("utf-8", {"All%C3%A9e%20des%20Ch%C3%AAnes", "Allée des Chênes"});
    }
    // sent is put in the query as written, without Enc, so the server receives exactly these
    // escapes. The decoded value is read back from addrstreet.
    void queryDecoding() {
        QFETCH(QString, sent);
        QFETCH(QString, street);
        const TAnswer a = Call(QStringLiteral("geocodeAddressExtern"),
                               QStringLiteral("&addrstreetnumber=&addrstreet=") + sent +
                                   QStringLiteral("&addrzip=&addrcity=Lyon&addrcountry=F"));
        QCOMPARE(a.status, QStringLiteral("0"));
        QCOMPARE(a.Cell(0, QStringLiteral("addrstreet")), street);
    }

    // fromSecs is the earliest time a point may carry. mustHavePoints false lets a row accept "no
    // data" instead of a table. The "today" row allows points from two days back; the other two
    // allow seven. iso writes UTC times ending in "Z" for the user-defined "ud" range.
    void tracks_data() {
        QTest::addColumn<QString>("objectNo");
        QTest::addColumn<QString>("range");
        QTest::addColumn<qint64>("fromSecs");
        QTest::addColumn<bool>("mustHavePoints");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime weekAgo = now.addDays(-7);
        const auto iso = [](const QDateTime& t) {
            return t.toString(Qt::ISODate);
        };
        // Today may not have been driven yet; the week before always has been.
        QTest::newRow("today") << "001"
                               << "&range_pattern=d0" << now.addDays(-2).toSecsSinceEpoch()
                               << false;
        QTest::newRow("last seven days")
            << "002"
            << "&range_pattern=ud&rangefrom_string=" + iso(weekAgo) + "&rangeto_string=" + iso(now)
            << weekAgo.toSecsSinceEpoch() << true;
        QTest::newRow("night driver, floating week")
            << "010"
            << "&range_pattern=wf0" << weekAgo.toSecsSinceEpoch() << true;
    }
    // Every point must belong to the asked object and fall between fromSecs and now. Times must
    // rise strictly, receive time must not precede position time, and coordinates must stay in the
    // demo's area. Speed must be within 0 and the road limit, course within 0 to 359, and fuel a
    // number not below zero.
    void tracks() {
        QFETCH(QString, objectNo);
        QFETCH(QString, range);
        QFETCH(qint64, fromSecs);
        QFETCH(bool, mustHavePoints);
        const TAnswer a =
            Call(QStringLiteral("showTracks"), QStringLiteral("&objectno=") + objectNo + range);
        // Nothing from the future.
        const qint64 latest = QDateTime::currentSecsSinceEpoch();
        // Only rows that need no points may end on "no data"; any other status still fails below.
        if (!mustHavePoints && a.status == QLatin1String("WFCQCS_E0003"))
            return;
        QCOMPARE(a.status, QStringLiteral("0"));
        QVERIFY(!a.rows.isEmpty());
        // Starting at 0 lets the first point pass. Each later point must be strictly later, so
        // duplicate timestamps fail.
        qint64 previous = 0;
        for (int i = 0; i < a.rows.size(); ++i) {
            QCOMPARE(a.Cell(i, QStringLiteral("objectno")), objectNo);
            const QString pos = a.Cell(i, QStringLiteral("pos_time"));
            QVERIFY2(pos.endsWith(u'Z'), qPrintable(pos));
            const qint64 t = IsoTime(pos).toSecsSinceEpoch();
            QVERIFY2(t >= fromSecs && t <= latest, qPrintable(pos));
            QVERIFY2(t > previous, qPrintable(pos));
            previous = t;
            QVERIFY(IsoTime(a.Cell(i, QStringLiteral("receive_time"))).toSecsSinceEpoch() >= t);
            const qint64 lat = a.Cell(i, QStringLiteral("latitude")).toLongLong();
            const qint64 lon = a.Cell(i, QStringLiteral("longitude")).toLongLong();
            QVERIFY2(lat > 43000000 && lat < 49500000, qPrintable(pos));
            QVERIFY2(lon > 1500000 && lon < 6500000, qPrintable(pos));
            const int speed = a.Cell(i, QStringLiteral("speed")).toInt();
            QVERIFY(speed >= 0 && speed <= a.Cell(i, QStringLiteral("road_speed_limit")).toInt());
            const int course = a.Cell(i, QStringLiteral("course")).toInt();
            QVERIFY(course >= 0 && course < 360);
            bool okFuel = false;
            QVERIFY(a.Cell(i, QStringLiteral("fuel_usage")).toDouble(&okFuel) >= 0 && okFuel);
        }
        // Asked again, the same points.
        QCOMPARE(Call(QStringLiteral("showTracks"), QStringLiteral("&objectno=") + objectNo + range)
                     .rows.mid(0, 20),
                 a.rows.mid(0, 20));
    }

    // "ud" needs both range ends: a missing one gives 30, an unreadable or backwards one gives 31.
    // A valid range in the past with no data gives "no data". An unknown pattern gives 31, a
    // missing pattern 30, and an unknown object 9112, the same code sendTextMessageExtern uses.
    void tracksRefused_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("status");
        const QString ud = QStringLiteral("&objectno=001&range_pattern=ud");
        Row("long ago", {ud + "&rangefrom_string=2019-01-07T00:00:00Z"
                              "&rangeto_string=2019-01-12T00:00:00Z",
                         "WFCQCS_E0003"});
        Row("range backwards", {ud + "&rangefrom_string=2026-01-12T00:00:00Z"
                                     "&rangeto_string=2026-01-07T00:00:00Z",
                                "31"});
        Row("unreadable date",
            {ud + "&rangefrom_string=hier&rangeto_string=2026-01-07T00:00:00Z", "31"});
        Row("user range without its end", {ud + "&rangefrom_string=2026-01-07T00:00:00Z", "30"});
        Row("unknown pattern", {"&objectno=001&range_pattern=d-9", "31"});
        Row("no pattern", {"&objectno=001", "30"});
        Row("unknown object", {"&objectno=999&range_pattern=d0", "9112"});
    }
    // Only the status is compared; none of these calls changes the store.
    void tracksRefused() {
        QFETCH(QString, params);
        QFETCH(QString, status);
        QCOMPARE(Call(QStringLiteral("showTracks"), params).status, status);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for the network manager and the
// local event loops. The moc include is needed because the Q_OBJECT class is declared in this
// source file.
QTEST_GUILESS_MAIN(Tst_sim_webfleet)
#include "tst_sim_webfleet.moc"
