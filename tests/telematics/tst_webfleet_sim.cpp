// The WEBFLEET.connect client against the simulator's telematics platform:
// every operation of the client, the records it reads, its writes as the
// platform and the backend show them afterwards, and its failures. The
// backend services read the same store and serve as the second witness.

#include "sim_process.h"
#include "tdatetime.h"
#include "u_rms_services.h"
#include "u_rms_tomtomwork.h"

#include <QTcpServer>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace tarv;

namespace {

// Drives the client against a simulator process started with the test's own key, reading drivers,
// groups, vehicles, objects, tracks and geocoded addresses, and writing drivers, group memberships
// and text messages. Reads are checked against fixed demo data and against the backend services,
// which log into the same simulator and give a second view of the same records. Writes are read
// back through the client and, for messages, through the backend. Every client set up by Configure
// appends its trace lines to one shared list, and cleanup checks after each test that the list
// holds neither the password nor the key, raw or percent-encoded. initTestCase runs first and
// starts the simulator, shifts the local time zone, configures the shared client and opens the
// backend session that later tests use.
const QString kAccount = QStringLiteral("transdelmas");
const QString kUser = QStringLiteral("api-tarvelinaro");
// cleanup and failures check that this never appears in the traces, either raw or percent-encoded.
const QString kPassword = QStringLiteral("Wf-Demo-2026");
// The simulator is started with a key of the test's own; its built-in key is
// then a wrong one.
const QString kApiKey = QStringLiteral("3b9d7e21-5c4a-4f8e-b6d2-9a0c1e7f4d58");
// A second key that differs from kApiKey; the failures test expects the simulator to answer it
// with id 45 and the text "Invalid apikey".
const QString kOtherApiKey = QStringLiteral("6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34");
// The id the platform gives when a query finds nothing; the tests expect Succeeded() to stay true
// with it and the list to be empty.
const QString kNoData = QStringLiteral("WFCQCS_E0003");

// What an operation answered, whatever its list type.
struct TOutcome {
    // The platform's error id: "0" on success, and "-1" in the failures test when no server
    // answers.
    QString id;
    QString text;
    // True when the answer carries no records; a default-built outcome counts as empty.
    bool empty = true;
};

// Works for any list type that has FsErrorId, FsErrorString and GetCount; empty means zero
// entries.
template <class List> TOutcome OutcomeOf(const List& list) {
    return {list.FsErrorId, list.FsErrorString, list.GetCount() == 0};
}
// Write responses are not lists, so emptiness comes from their data count instead.
TOutcome OutcomeOf(const TTTWResponse& r) {
    return {r.FsErrorId, r.FsErrorString, r.FiDataCount == 0};
}

using TOperation = std::function<TOutcome(const TTWebfleetClient&, const TTWLogin&)>;
// A write to the platform; what it answered.
using TWrite = std::function<TTTWResponse(const TTWebfleetClient&, const TTWLogin&)>;

// Metropolitan France, with its islands off the coast.
bool InFrance(double lat, double lon) {
    // Strict comparisons, so a point exactly on an edge counts as outside. For example 45.4397,
    // 4.3872 passes, while 0, 0 fails.
    return lat > 41.3 && lat < 51.2 && lon > -5.3 && lon < 9.7;
}

// The codes of the activity table: 1 to 6, or ten times one of them.
bool IsActivityCode(int code) {
    // For example 3 and 30 pass; 0, 7 and 35 fail, and so does 70, whose tenth (7) lies outside 1
    // to 6. Negative values, including the -1 used for "no state", fail both halves.
    return (code >= 1 && code <= 6) || (code % 10 == 0 && code / 10 >= 1 && code / 10 <= 6);
}

// Every time comparison in this file happens in UTC, through this conversion.
QDateTime Utc(TDateTime t) {
    return FromTDateTime(t, Qt::UTC);
}

// A point of time to the second, as the platform writes it.
qint64 Secs(TDateTime t) {
    // Adding 500 before the integer division rounds to the nearest second for times after the
    // epoch: 1999 ms gives 2 s and 1499 ms gives 1 s.
    return (Utc(t).toMSecsSinceEpoch() + 500) / 1000;
}

// Keeps list order and any duplicates, so callers can detect repeated numbers.
QStringList DriverNos(const TTTWDriverList& list) {
    QStringList r;
    for (const TTTWDriver& d : list)
        r << d.FsDriverNo;
    return r;
}

// "driver/group" of every membership, sorted.
QStringList Memberships(const TTTWDriverGroupDriverList& list) {
    QStringList r;
    for (const TTTWDriverGroupDriver& m : list)
        r << m.FsDriverNo + u'/' + m.FsGroupName;
    // Sorting makes comparisons independent of the order the platform answers in.
    r.sort();
    return r;
}

// Group names in list order, unsorted.
QStringList GroupNames(const TTTWDriverGroupList& list) {
    QStringList r;
    for (const TTTWDriverGroup& g : list)
        r << g.FsGroupName;
    return r;
}

// "1001".."1030" style ranges of numbers, each followed by `suffix`.
QStringList Numbers(int first, int last, int width, const QString& suffix = QString()) {
    // Zero-padded to `width` digits, and a wider number is not cut. For example Numbers(1, 3, 3,
    // "/x") gives 001/x, 002/x, 003/x. first greater than last gives an empty list.
    QStringList r;
    for (int n = first; n <= last; ++n)
        r << QStringLiteral("%1").arg(n, width, 10, QChar(u'0')) + suffix;
    return r;
}

// A point in time at a whole second, :17 past the minute, so that no track
// point (a whole number of minutes after its drive's start) falls on it.
QDateTime Bound(const QDateTime& t) {
    // The result is always in UTC, whatever zone t is in.
    const QDateTime utc = t.toUTC();
    // Keeps the date, hour and minute and replaces seconds and milliseconds with :17. So
    // 10:42:59.800 becomes 10:42:17, 42.8 s earlier, while 10:42:05 becomes 12 s later.
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), 17), Qt::UTC);
}

// Monday 00:00, French time, of the week before the current one, and the
// Monday after it.
std::pair<QDateTime, QDateTime> PreviousWeek() {
    const QTimeZone paris("Europe/Paris");
    // If the zone database lacks the Paris zone, a fixed UTC+1 offset is used instead.
    const QTimeZone zone = paris.isValid() ? paris : QTimeZone(3600);
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(zone).date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. So 1 - dow steps back to this week's
    // Monday, and the extra -7 to the Monday before. On a Wednesday (3) that is -9 days.
    const QDate monday = today.addDays(1 - today.dayOfWeek() - 7);
    // Both bounds are midnights in that zone, so a daylight-saving switch inside the week makes
    // the span 167 or 169 hours rather than 168.
    return {QDateTime(monday, QTime(0, 0), zone), QDateTime(monday.addDays(7), QTime(0, 0), zone)};
}

} // namespace

// addColumn and QFETCH can only carry types registered as metatypes, and the two std::function
// aliases travel through data columns.
Q_DECLARE_METATYPE(TOperation)
Q_DECLARE_METATYPE(TWrite)

class Tst_webfleet_sim : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    // The shared client every test uses; Configure sets it up in initTestCase.
    TTWebfleetClient m_client;
    // The demo account, user and password; the fourth field is left empty. failures copies it and
    // changes only the password.
    TTWLogin m_login{kAccount, kUser, kPassword, QString()};
    // Filled by the OnTrace callback of every client Configure has set up, including the per-row
    // clients in failures; cleanup empties it.
    QStringList m_traces;
    // Backend services pointed at the same simulator; the tests compare the client's reads with
    // theirs.
    TZazeServices m_backend;
    // Filled by the backend login in initTestCase and passed to every backend call.
    TRMSSession m_session;

    // Gives the client the test key, a 20 s timeout and a callback that stores each trace as a
    // "module: message" line. The callback captures this, so a configured client must not outlive
    // the test object.
    void Configure(TTWebfleetClient& client, const QString& baseUrl) {
        client.BaseUrl = baseUrl;
        client.ApiKey = kApiKey;
        client.TimeoutMs = 20000;
        client.OnTrace = [this](const QString& module, const QString& msg) {
            m_traces << module + QStringLiteral(": ") + msg;
        };
    }

    // The one driver of that number, as the client reads him.
    std::optional<TTTWDriver> Driver(const QString& driverNo) {
        const TTTWDriverList list = m_client.TTWShowDriver(m_login, QString(), driverNo);
        // Only exactly one entry with exactly that number counts. An empty answer, several
        // drivers, or a different number all give nullopt.
        if (list.GetCount() != 1 || list[0].FsDriverNo != driverNo)
            return std::nullopt;
        return list[0];
    }

    // Backend unit id of a platform object number.
    int UnitIdOf(const QString& objectNo) {
        // Backend device codes are the account, a dot and the platform object number, for example
        // kAccount + ".004". A return of zero means no unit matched, and callers reject it by
        // checking for a value above 0.
        for (const TRMSUnitDetailData& d : m_backend.GetUnitsDetail(m_session))
            if (d.FsDeviceCode == kAccount + u'.' + objectNo)
                return d.FiUnitId;
        return 0;
    }

    // Position times, to the second, of the object's track points.
    QList<qint64> TrackTimes(const TTTWTracksList& tracks) {
        // The list keeps the track's order, so whole lists and slices can be compared with QList
        // equality.
        QList<qint64> r;
        for (const TTTWTracks& p : tracks)
            r << Secs(p.FdtPosTime);
        return r;
    }

    void VerifyNoSecretIn(const QString& text, const QStringList& secrets) {
        for (const QString& secret : secrets) {
            // A secret must appear neither raw nor percent-encoded, since a URL in a trace carries
            // the encoded form. A password holding '+' or 'é' looks different once encoded.
            QVERIFY2(!text.contains(secret), qPrintable(secret));
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
            QVERIFY2(!text.contains(encoded), qPrintable(encoded));
        }
    }

private slots:
    void initTestCase() {
        // Started once here and kept in m_sim for every test; failures starts a second simulator
        // of its own.
        m_sim = std::make_unique<SimProcess>(QStringList{"--webfleet-apikey", kApiKey});
        // If the start fails, initTestCase fails and QtTest runs no test function.
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        // The platform's times are UTC: a local clock far from UTC and from
        // whole hours shows up any time read or sent as local.
        qputenv("TZ", "Asia/Kathmandu");
        Configure(m_client, m_sim->host());
        // The backend gets the simulator's base and control URLs, while the client gets its host.
        m_backend.InitWebServices(m_sim->baseUrl(), m_sim->controlUrl());
        // Login returns 0 on success and fills m_session; every backend comparison later depends
        // on it.
        QCOMPARE(m_backend.Login(QStringLiteral("demo"), QStringLiteral("demo"), m_session), 0);
    }

    // Every call is traced with its URL: never with the password or the key.
    void cleanup() {
        // Runs after each test function and after each data row.
        const QString all = m_traces.join(u'\n');
        // The list is cleared before the check, so a failing check cannot leave old lines for the
        // next test.
        m_traces.clear();
        VerifyNoSecretIn(all, {kPassword, kApiKey});
    }

    void drivers() {
        // Empty name and number filters ask for every driver.
        const TTTWDriverList list = m_client.TTWShowDriver(m_login, QString(), QString());
        QCOMPARE(list.FsErrorId, QStringLiteral("0"));
        QStringList numbers = DriverNos(list);
        // Removing duplicates and comparing the size with the list's count fails as soon as any
        // number appears twice.
        numbers.removeDuplicates();
        QCOMPARE(numbers.size(), list.GetCount());
        // The demo drivers 1001 to 1030 must all be present; drivers inserted by other tests may
        // appear too.
        for (const QString& no : Numbers(1001, 1030, 4))
            QVERIFY2(numbers.contains(no), qPrintable(no));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const TTTWDriver& d : list) {
            QVERIFY2(!d.FsName1.isEmpty(), qPrintable(d.FsDriverNo));
            // Only 1001 to 1030 get the activity checks below; every other driver is checked only
            // for a non-empty name.
            if (!Numbers(1001, 1030, 4).contains(d.FsDriverNo))
                continue;
            // Every demo driver is in some activity, begun in the past.
            QVERIFY2(IsActivityCode(d.FiCurrentWorktate),
                     qPrintable(d.FsDriverNo + u' ' + QString::number(d.FiCurrentWorktate)));
            // A start of zero means no time at all.
            QVERIFY2(d.FdtCurrentWorktateStart > 0, qPrintable(d.FsDriverNo));
            // The start must not lie in the future. The extra second covers Secs rounding to the
            // nearest second while now is truncated.
            QVERIFY2(Secs(d.FdtCurrentWorktateStart) <= now + 1, qPrintable(d.FsDriverNo));
        }
    }

    void driverByNumber_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("objectNo");
        // Each row also names the driver's object number, with an empty string for a driver who
        // has no vehicle. Card numbers are compared as text.
        QTest::newRow("regional, accents everywhere") << "1004"
                                                      << "Sébastien Thomas"
                                                      << "Régional"
                                                      << "69200"
                                                      << "Vénissieux"
                                                      << "Boulevard Irène Joliot-Curie"
                                                      << "100010040000003"
                                                      << "004";
        QTest::newRow("long haul") << "1015"
                                   << "Olivier Garcia"
                                   << "Grand routier"
                                   << "69800"
                                   << "Saint-Priest"
                                   << "Rue du Dauphiné"
                                   << "100010150000004"
                                   << "015";
        QTest::newRow("without vehicle") << "1030"
                                         << "Antoine Chevalier"
                                         << "Grand routier"
                                         << "42000"
                                         << "Saint-Étienne"
                                         << "Rue de la Montat"
                                         << "100010300000009"
                                         << "";
    }
    void driverByNumber() {
        QFETCH(QString, driverNo);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, objectNo);
        const auto d = Driver(driverNo);
        QVERIFY(d);
        QCOMPARE(d->FsName1, name);
        // Demo drivers have no second name line.
        QCOMPARE(d->FsName2, QString());
        QCOMPARE(d->FsState, QStringLiteral("F"));
        QTEST(d->FsZip, "zip");
        QTEST(d->FsCity, "city");
        QTEST(d->FsStreet, "street");
        QTEST(d->FsDtCardId, "card");
        // Demo drivers carry "F" as card country, whereas a driver inserted without one reads "FR"
        // (see insertDriver).
        QCOMPARE(d->FsDtCardCountry, QStringLiteral("F"));
        // Accepts "06" followed by four pairs of digits, each pair after a space, e.g. "06 12 34
        // 56 78".
        QVERIFY2(
            QRegularExpression(QStringLiteral("^06( \\d\\d){4}$")).match(d->FsTelMobile).hasMatch(),
            qPrintable(d->FsTelMobile));
        QCOMPARE(d->FiCode, -1); // no code on the platform
        QCOMPARE(d->FsObjectNo, objectNo);

        // His current activity is the backend's last one for him.
        QVERIFY2(IsActivityCode(d->FiCurrentWorktate),
                 qPrintable(QString::number(d->FiCurrentWorktate)));
        // The backend keys drivers the way it keys units: account, a dot, then the driver number.
        const auto last =
            m_backend.TTWGetLastDetailWorkingTime(m_session, kAccount + u'.' + driverNo);
        QVERIFY(last);
        QCOMPARE(d->FiCurrentWorktate, last->FiWorkState);
        // Both start times are rounded to whole seconds with Secs before being compared.
        QCOMPARE(Secs(d->FdtCurrentWorktateStart), Secs(last->FdtStartTime));

        // A piece of his name, in another case, finds him.
        const QString piece = name.section(u' ', 1).toUpper();
        const TTTWDriverList found = m_client.TTWShowDriver(m_login, piece, QString());
        QVERIFY(DriverNos(found).contains(driverNo));
        // Every driver found must contain the piece, not only the one asked for.
        for (const TTTWDriver& other : found)
            QVERIFY2(other.FsName1.contains(piece, Qt::CaseInsensitive), qPrintable(other.FsName1));

        const TTTWDriverGroupDriverList groups =
            m_client.TTWShowDriverGroupDrivers(m_login, driverNo, QString());
        QCOMPARE(groups.FsErrorId, QStringLiteral("0"));
        // He belongs to exactly one group.
        QCOMPARE(Memberships(groups), QStringList{driverNo + u'/' + group});
        // Index 0 exists because the previous comparison proved there is exactly one membership.
        QCOMPARE(groups[0].FsDriverName, name);
    }

    void unknownDriver() {
        const TTTWDriverList list =
            m_client.TTWShowDriver(m_login, QString(), QStringLiteral("4242"));
        // Finding nothing is not an error: the id is kNoData, Succeeded() is true and the list is
        // empty.
        QCOMPARE(list.FsErrorId, kNoData);
        QVERIFY(list.Succeeded());
        QCOMPARE(list.GetCount(), 0);
    }

    void driverGroups_data() {
        QTest::addColumn<QString>("group");
        QTest::newRow("accented") << "Régional";
        QTest::newRow("with a space") << "Grand routier";
    }
    void driverGroups() {
        QFETCH(QString, group);
        const TTTWDriverGroupList all = m_client.TTWShowDriverGroup(m_login, QString());
        QCOMPARE(all.FsErrorId, QStringLiteral("0"));
        QVERIFY2(GroupNames(all).contains(group), qPrintable(GroupNames(all).join(u'|')));
        // GetGroupByName must find the same name that the full list contains.
        QVERIFY(all.GetGroupByName(group));
        // Filtering by the group's name returns that group alone; the accented row and the row
        // with a space both check this.
        const TTTWDriverGroupList one = m_client.TTWShowDriverGroup(m_login, group);
        QCOMPARE(GroupNames(one), QStringList{group});
    }

    void groupMembers_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("errorId");
        const QString regional = QStringLiteral("Régional");
        const QString longHaul = QStringLiteral("Grand routier");
        // Expected entries are "driver/group" strings, sorted as Memberships builds them; Numbers
        // appends the group as a suffix, giving "1001/Régional" and so on.
        QTest::newRow("accented group")
            << "" << regional << Numbers(1001, 1014, 4, "/" + regional) << "0";
        QTest::newRow("other group")
            << "" << longHaul << Numbers(1015, 1030, 4, "/" + longHaul) << "0";
        // An empty group filter means any group, and an empty driver filter means any driver.
        QTest::newRow("one driver") << "1004"
                                    << "" << QStringList{"1004/" + regional} << "0";
        QTest::newRow("driver and his group")
            << "1020" << longHaul << QStringList{"1020/" + longHaul} << "0";
        // Both filters set but with no such membership gives no rows and the no-data id.
        QTest::newRow("driver and another group") << "1004" << longHaul << QStringList() << kNoData;
    }
    void groupMembers() {
        QFETCH(QString, driverNo);
        QFETCH(QString, group);
        QFETCH(QStringList, expected);
        const TTTWDriverGroupDriverList list =
            m_client.TTWShowDriverGroupDrivers(m_login, driverNo, group);
        QTEST(list.FsErrorId, "errorId");
        QCOMPARE(Memberships(list), expected);
        // The names are those of the driver list.
        const TTTWDriverList drivers = m_client.TTWShowDriver(m_login, QString(), QString());
        for (const TTTWDriverGroupDriver& m : list) {
            const TTTWDriver* d = drivers.GetDriverByNo(m.FsDriverNo);
            QVERIFY2(d, qPrintable(m.FsDriverNo));
            QCOMPARE(m.FsDriverName, d->FsName1);
        }
    }

    void attachDriverToGroup_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("group");
        QTest::newRow("existing group") << "9401"
                                        << "Régional";
        // A group that does not exist yet, with characters that must survive URL encoding; the
        // group list read at the end shows that the attach created it.
        QTest::newRow("new group, hostile name") << "9402"
                                                 << "Frigo & Surgelés = 100% + Été";
    }
    void attachDriverToGroup() {
        QFETCH(QString, driverNo);
        QFETCH(QString, group);
        // The simulator keeps its state across tests, so each writing test inserts a driver under
        // a number of its own first.
        TTWDriverInput in;
        in.driverNo = driverNo;
        in.name = QStringLiteral("Nouveau ") + driverNo;
        QCOMPARE(m_client.TTWInsertDriver(m_login, in).FsErrorId, QStringLiteral("0"));

        const TTTWResponse attached = m_client.TTWAttachDriverToGroup(m_login, driverNo, group);
        QCOMPARE(attached.FsErrorId, QStringLiteral("0"));
        // Read from the driver's side, he has this one membership only.
        QCOMPARE(Memberships(m_client.TTWShowDriverGroupDrivers(m_login, driverNo, QString())),
                 QStringList{driverNo + u'/' + group});
        const TTTWDriverGroupDriverList members =
            m_client.TTWShowDriverGroupDrivers(m_login, QString(), group);
        QVERIFY2(Memberships(members).contains(driverNo + u'/' + group),
                 qPrintable(Memberships(members).join(u' ')));
        QVERIFY(GroupNames(m_client.TTWShowDriverGroup(m_login, QString())).contains(group));
    }

    void vehicles() {
        const TTTWVehicleList list = m_client.TTWShowVehicle(m_login, QString(), QString());
        QCOMPARE(list.FsErrorId, QStringLiteral("0"));
        QStringList numbers;
        for (const TTTWVehicle& v : list)
            numbers << v.FsObjectNo;
        // Removing duplicates and comparing sizes fails if any object number appears twice.
        numbers.removeDuplicates();
        QCOMPARE(numbers.size(), list.GetCount());
        // Objects 001 to 025 must be present; other numbers are allowed.
        for (const QString& no : Numbers(1, 25, 3))
            QVERIFY2(numbers.contains(no), qPrintable(no));

        // Each plate is the one the backend keeps for that vehicle.
        const QRegularExpression plate(QStringLiteral("^[A-Z]{2}-\\d{3}-[A-Z]{2}$"));
        const TRMSArrayOfUnitDetail details = m_backend.GetUnitsDetail(m_session);
        for (const QString& no : Numbers(1, 25, 3)) {
            const TTTWVehicle* v = list.GetVehicleByNo(no);
            QVERIFY(v);
            QVERIFY2(plate.match(v->FsLicensePlateNumber).hasMatch(),
                     qPrintable(v->FsLicensePlateNumber));
            // The backend record is found by device code, as in UnitIdOf.
            const auto detail = std::find_if(details.begin(), details.end(), [&](const auto& d) {
                return d.FsDeviceCode == kAccount + u'.' + no;
            });
            QVERIFY2(detail != details.end(), qPrintable(no));
            QCOMPARE(v->FsLicensePlateNumber, detail->FsImmat);
            // Type, weight and length must equal the backend's category, weight and length fields.
            QCOMPARE(v->FsVehicleType, detail->FsCat);
            QCOMPARE(v->FiMaxWeight, detail->FiWeight);
            QCOMPARE(v->FiLength, detail->FiLength);
            QVERIFY(!v->FsObjectName.isEmpty());
            // Measures the platform leaves empty read as -1.
            QCOMPARE(v->FiNetLoad, -1);
        }
    }

    void vehicleFilters_data() {
        QTest::addColumn<QString>("filter"); // "plate of NNN" or a text
        QTest::addColumn<QString>("objectGroup");
        QTest::addColumn<QStringList>("expected");
        // The object number is turned into its plate at run time, and the plate is sent in lower
        // case, so the platform's filter must ignore case.
        QTest::newRow("plate in small letters") << "plate of 020"
                                                << "" << QStringList{"020"};
        // Group filters must return exactly these object numbers, and nothing else.
        QTest::newRow("accented object group") << ""
                                               << "Porteurs régionaux" << Numbers(1, 12, 3);
        QTest::newRow("other object group") << ""
                                            << "Semi-remorques grand routier" << Numbers(13, 25, 3);
    }
    void vehicleFilters() {
        QFETCH(QString, filter);
        QFETCH(QString, objectGroup);
        QFETCH(QStringList, expected);
        if (filter.startsWith(QLatin1String("plate of "))) {
            const TTTWVehicleList all = m_client.TTWShowVehicle(m_login, QString(), QString());
            // mid(9) drops the nine characters of "plate of ", leaving, for example, "020".
            const TTTWVehicle* v = all.GetVehicleByNo(filter.mid(9));
            QVERIFY(v);
            filter = v->FsLicensePlateNumber.toLower();
        }
        const TTTWVehicleList list = m_client.TTWShowVehicle(m_login, filter, objectGroup);
        QCOMPARE(list.FsErrorId, QStringLiteral("0"));
        QStringList numbers;
        for (const TTTWVehicle& v : list)
            numbers << v.FsObjectNo;
        // Sorted, because the expected lists are in ascending order and the platform's order is
        // not under test.
        numbers.sort();
        QCOMPARE(numbers, expected);
    }

    void objects_data() {
        QTest::addColumn<QString>("objectNo");
        QTest::addColumn<QString>("driverNo");
        // Each row pairs an object with the driver expected in it: object NNN is driven by driver
        // 1NNN.
        QTest::newRow("first") << "001"
                               << "1001";
        QTest::newRow("long haul") << "017"
                                   << "1017";
        QTest::newRow("last") << "025"
                              << "1025";
    }
    void objects() {
        QFETCH(QString, objectNo);
        QFETCH(QString, driverNo);
        // The full and the light report of all objects, both unfiltered.
        const TTTWObjectList full = m_client.TTWShowObject(m_login, QString(), QString());
        const TTTWObjectLightList light =
            m_client.TTWShowObjectLight(m_login, QString(), QString());
        QCOMPARE(full.FsErrorId, QStringLiteral("0"));
        QCOMPARE(light.FsErrorId, QStringLiteral("0"));
        // Every object in both reports must lie in the France box, not only the object of this
        // row.
        for (const TTTWObject& o : full)
            QVERIFY2(InFrance(o.FdLatitude, o.FdLongitude), qPrintable(QStringLiteral("%1: %2 %3")
                                                                           .arg(o.FsObjectNo)
                                                                           .arg(o.FdLatitude)
                                                                           .arg(o.FdLongitude)));
        for (const TTTWObjectLight& o : light)
            QVERIFY2(InFrance(o.FdLatitude, o.FdLongitude), qPrintable(o.FsObjectNo));

        const TTTWObject* o = full.GetObjectByNo(objectNo);
        const TTTWObjectLight* l = light.GetObjectByNo(objectNo);
        QVERIFY(o);
        QVERIFY(l);

        // The same report as the backend's last position of the vehicle.
        const int unitId = UnitIdOf(objectNo);
        QVERIFY(unitId > 0);
        const TRMSArrayOfUnitLocation locations = m_backend.GetUnitsAndLastLocations(m_session);
        const auto at = std::find_if(locations.begin(), locations.end(),
                                     [&](const auto& loc) { return loc.FiUnitID == unitId; });
        QVERIFY(at != locations.end());
        // Coordinates may differ from the backend's by less than 2e-6 degrees, about 0.2 m of
        // latitude.
        QVERIFY2(std::abs(o->FdLatitude - at->FdLati) < 2e-6,
                 qPrintable(QString::number(o->FdLatitude)));
        QVERIFY2(std::abs(o->FdLongitude - at->FdLongi) < 2e-6,
                 qPrintable(QString::number(o->FdLongitude)));
        QCOMPARE(Secs(o->FdtMsgTime), Secs(at->Fdt));
        QCOMPARE(o->FiSpeed, at->FiSpeed);
        QCOMPARE(o->FiCourse, at->FiHead);
        // The short position text is the zip code, a space and the locality as the backend has
        // them; the long text only has to contain the locality.
        QCOMPARE(o->FsPosTextShort, at->FsZipCode + u' ' + at->FsLocality);
        QVERIFY2(o->FsPosText.contains(at->FsLocality), qPrintable(o->FsPosText));
        QVERIFY(o->FiLastMsgId > 0);
        QCOMPARE(o->FiDeleted, 0);
        // Direction is one of eight values, 1 to 8, apart from the course in degrees.
        QVERIFY(o->FiDirection >= 1 && o->FiDirection <= 8);

        // Driver and states: his own current activity; no co-driver.
        QCOMPARE(o->FsDriver, driverNo);
        const auto d = Driver(driverNo);
        QVERIFY(d);
        QVERIFY(IsActivityCode(o->FiCurrentDriverState));
        // The object's driver state must equal the current activity the driver list reports for
        // him.
        QCOMPARE(o->FiCurrentDriverState, d->FiCurrentWorktate);
        QCOMPARE(o->FsCodriver, QString());
        // With no co-driver, the name is empty and the state is -1, a value IsActivityCode
        // rejects.
        QCOMPARE(o->FiCurrentCodriverState, -1);

        // The light report holds the same values.
        QCOMPARE(l->FsObjectName, o->FsObjectName);
        QCOMPARE(l->FsObjectClassName, o->FsObjectClassName);
        QCOMPARE(l->FsObjectType, o->FsObjectType);
        QCOMPARE(l->FdtMsgTime, o->FdtMsgTime);
        QCOMPARE(l->FdLatitude, o->FdLatitude);
        QCOMPARE(l->FdLongitude, o->FdLongitude);
        QCOMPARE(l->FsPosTextShort, o->FsPosTextShort);
        QCOMPARE(l->FiSpeed, o->FiSpeed);
        QCOMPARE(l->FiCourse, o->FiCourse);
        QCOMPARE(l->FiDirection, o->FiDirection);
        QCOMPARE(l->FiGpsStatus, o->FiGpsStatus);
        QCOMPARE(l->FsDriver, o->FsDriver);
        QCOMPARE(l->FiCurrentDriverState, o->FiCurrentDriverState);
        QCOMPARE(l->FiCurrentCodriverState, o->FiCurrentCodriverState);

        // Filtered by its number, the report holds that vehicle.
        const TTTWObjectLightList one = m_client.TTWShowObjectLight(m_login, objectNo, QString());
        QVERIFY(one.GetObjectByNo(objectNo));
    }

    void insertDriver_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter"); // a piece of the name that finds him
        // The names and filters hold characters that have a meaning in a query string (&, =, %, +,
        // #, ?), so any that reached the platform unencoded would cut or change the name.
        QTest::newRow("ampersand, equals, percent, plus") << "9101"
                                                          << "Dupont & Fils = 100% + 1"
                                                          << "& Fils = 100% +";
        // The filter differs from the name only in case, so the search must fold the case of
        // accented letters as well.
        QTest::newRow("accents") << "9102"
                                 << "Zoé Lefèvre-Façon, Île-de-France"
                                 << "lefèvre-façon";
        QTest::newRow("hash and quotes") << "9103"
                                         << "Transports \"L'Étoile\" #2 ?x=1"
                                         << "#2 ?x=1";
        // Sequences that look encoded are text like any other.
        QTest::newRow("percent sequences") << "9104"
                                           << "Remise 100%25 = 1%2B1 %C3%A9"
                                           << "%2B1 %C3";
    }
    void insertDriver() {
        QFETCH(QString, driverNo);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        TTWDriverInput in;
        in.driverNo = driverNo;
        in.name = name;
        // Every optional field is filled, several with characters that need encoding, so that each
        // one can be read back exactly.
        in.name2 = QStringLiteral("Société Générale & Cie");
        in.company = QStringLiteral("Transports Delmas + Fils");
        in.description = QStringLiteral("Titulaire <CONTRACT_HOURS=151> 50% + prime");
        in.country = QStringLiteral("F");
        in.zip = QStringLiteral("42000");
        in.city = QStringLiteral("Saint-Étienne");
        in.street = QStringLiteral("12 bis, rue de l'Église & du Marché");
        in.telMobile = QStringLiteral("+33 6 12 34 56 78");
        in.email = QStringLiteral("jean+flotte@exemple.fr");
        // A card id is given but no card country.
        in.dtCardId = QStringLiteral("1000000000012345");
        // The code is sent as text and read back as the number 77.
        in.code = QStringLiteral("77");
        const TTTWResponse inserted = m_client.TTWInsertDriver(m_login, in);
        QCOMPARE(inserted.FsErrorId, QStringLiteral("0"));

        const auto d = Driver(driverNo);
        QVERIFY(d);
        QCOMPARE(d->FsName1, name);
        QCOMPARE(d->FsName2, in.name2);
        QCOMPARE(d->FsCompany, in.company);
        QCOMPARE(d->FsDescription, in.description);
        QCOMPARE(d->FsState, in.country);
        QCOMPARE(d->FsZip, in.zip);
        QCOMPARE(d->FsCity, in.city);
        QCOMPARE(d->FsStreet, in.street);
        QCOMPARE(d->FsTelMobile, in.telMobile);
        QCOMPARE(d->FsEmail, in.email);
        QCOMPARE(d->FsDtCardId, in.dtCardId);
        QCOMPARE(d->FsDtCardCountry, QStringLiteral("FR")); // none given
        QCOMPARE(d->FiCode, 77);

        // The check fails if any other driver's name also holds the piece.
        const TTTWDriverList found = m_client.TTWShowDriver(m_login, filter, QString());
        QCOMPARE(DriverNos(found), QStringList{driverNo});

        // The same number twice is refused, with the platform's reason.
        const TTTWResponse again = m_client.TTWInsertDriver(m_login, in);
        // For the first row, the refusal text reads "Driver 9101 already exists".
        QCOMPARE(again.FsErrorId, QStringLiteral("9025"));
        QCOMPARE(again.FsErrorString, QStringLiteral("Driver %1 already exists").arg(driverNo));
    }

    void updateDriver_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<TWrite>("update");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("street");
        // The description and street every driver gets when updateDriver inserts it before the
        // write; rows expect them wherever the write leaves them alone.
        const QString tags = QStringLiteral("Titulaire <CONTRACT_HOURS=151>");
        const QString street = QStringLiteral("Avenue Jean Jaurès");
        // A name-only update: the description that was not sent keeps its old value instead of
        // being cleared.
        QTest::newRow("renamed, no description sent")
            << "9201" << TWrite([](const TTWebfleetClient& c, const TTWLogin& l) {
                   TTWDriverInput in;
                   in.driverNo = QStringLiteral("9201");
                   in.name = QStringLiteral("Après & Cie = 2");
                   return c.TTWUpdateDriver(l, QStringLiteral("9201"), in);
               })
            << "9201"
            << "Après & Cie = 2" << tags << "Lyon" << street;
        // The input carries a number other than the one being updated, so the driver is read back
        // as 9212, and 9202 must be gone.
        QTest::newRow("renumbered")
            << "9202" << TWrite([](const TTWebfleetClient& c, const TTWLogin& l) {
                   TTWDriverInput in;
                   in.driverNo = QStringLiteral("9212");
                   in.name = QStringLiteral("Éric Roux");
                   return c.TTWUpdateDriver(l, QStringLiteral("9202"), in);
               })
            << "9212"
            << "Éric Roux" << tags << "Lyon" << street;
        // No name is sent, and the name stays "Avant".
        QTest::newRow("new description")
            << "9203" << TWrite([](const TTWebfleetClient& c, const TTWLogin& l) {
                   TTWDriverInput in;
                   in.driverNo = QStringLiteral("9203");
                   in.description = QStringLiteral("Nouveau <CONTRACT_HOURS=169> 100%");
                   return c.TTWUpdateDriver(l, QStringLiteral("9203"), in);
               })
            << "9203"
            << "Avant"
            << "Nouveau <CONTRACT_HOURS=169> 100%"
            << "Lyon" << street;
        // An address update with an empty description keeps the old description.
        QTest::newRow("address, no description")
            << "9204" << TWrite([](const TTWebfleetClient& c, const TTWLogin& l) {
                   return c.TTWUpdateDriverAddress(l, QStringLiteral("9204"), QString(),
                                                   QStringLiteral("F"), QStringLiteral("38000"),
                                                   QStringLiteral("Grenoble"),
                                                   QStringLiteral("Cours Jean Jaurès & Co"));
               })
            << "9204"
            << "Avant" << tags << "Grenoble"
            << "Cours Jean Jaurès & Co";
        // An address update that does give a description replaces the old one with that text, tags
        // included.
        QTest::newRow("address with home position")
            << "9205" << TWrite([](const TTWebfleetClient& c, const TTWLogin& l) {
                   return c.TTWUpdateDriverAddress(
                       l, QStringLiteral("9205"),
                       QStringLiteral("Titulaire <CONTRACT_HOURS=151> <DOM_LATI=45.439700> "
                                      "<DOM_LONGI=4.387200>"),
                       QStringLiteral("F"), QStringLiteral("42000"),
                       QStringLiteral("Saint-Étienne"), QStringLiteral("Rue de la Montat"));
               })
            << "9205"
            << "Avant"
            << "Titulaire <CONTRACT_HOURS=151> <DOM_LATI=45.439700> <DOM_LONGI=4.387200>"
            << "Saint-Étienne"
            << "Rue de la Montat";
    }
    void updateDriver() {
        QFETCH(QString, driverNo);
        QFETCH(TWrite, update);
        QFETCH(QString, readAs);
        // The row's driver number must not exist yet, or the insert check below fails.
        TTWDriverInput in;
        in.driverNo = driverNo;
        in.name = QStringLiteral("Avant");
        in.description = QStringLiteral("Titulaire <CONTRACT_HOURS=151>");
        in.city = QStringLiteral("Lyon");
        in.zip = QStringLiteral("69007");
        in.street = QStringLiteral("Avenue Jean Jaurès");
        QCOMPARE(m_client.TTWInsertDriver(m_login, in).FsErrorId, QStringLiteral("0"));

        // The row's write runs with the shared client and login.
        QCOMPARE(update(m_client, m_login).FsErrorId, QStringLiteral("0"));
        const auto d = Driver(readAs);
        QVERIFY(d);
        QTEST(d->FsName1, "name");
        QTEST(d->FsDescription, "description");
        QTEST(d->FsCity, "city");
        QTEST(d->FsStreet, "street");
        // After a renumbering, the old number must find nothing and return the no-data id.
        if (readAs != driverNo) {
            const TTTWDriverList old = m_client.TTWShowDriver(m_login, QString(), driverNo);
            QCOMPARE(old.FsErrorId, kNoData);
            QCOMPARE(old.GetCount(), 0);
        }
    }

    void sendTextMessage_data() {
        QTest::addColumn<QString>("objectNo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // as the backend keeps it
        // The driver code the backend records with the message: account and driver number joined
        // by a dot. Object 008 is driven by driver 1008.
        QTest::addColumn<QString>("driverCode");
        // A line feed and a CR LF pair each become a single <br> in what the backend keeps.
        QTest::newRow("LF and CR LF")
            << "008"
            << "Livraison annulée chez Boiron & Cie\nQuai n°3 + 4 (100%)\r\nMerci #fin"
            << "Livraison annulée chez Boiron & Cie<br>Quai n°3 + 4 (100%)<br>Merci #fin"
            << "transdelmas.1008";
        // Upper-case <BR> and self-closing <br/> both come out as plain <br>.
        QTest::newRow("line break tags") << "011"
                                         << "Départ 6h<BR>Retour=18h<br/>Bonne route"
                                         << "Départ 6h<br>Retour=18h<br>Bonne route"
                                         << "transdelmas.1011";
    }
    void sendTextMessage() {
        QFETCH(QString, objectNo);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // Taken just before sending, as a TDateTime counted in days; the search window below
        // reaches 1.0 / 24 of a day, one hour, on each side.
        const double before = ToTDateTime(QDateTime::currentDateTimeUtc());
        const TTTWResponse sent = m_client.TTWSendTextMessage(m_login, objectNo, text);
        QCOMPARE(sent.FsErrorId, QStringLiteral("0"));

        const int unitId = UnitIdOf(objectNo);
        QVERIFY(unitId > 0);
        // Searches this unit's messages in that window. The message is then picked by its stored
        // text, because other rows' messages may fall in the same window.
        const TRMSArrayOfMessages messages = m_backend.GetMessagesFromUnitsEx(
            m_session, {unitId}, before - 1.0 / 24, before + 1.0 / 24, 100, 0, {});
        const auto m = std::find_if(messages.begin(), messages.end(),
                                    [&](const auto& msg) { return msg.FsMsg == stored; });
        // If the message is missing, the failure lists every text found, which shows how the sent
        // text was changed.
        QStringList texts;
        for (const auto& msg : messages)
            texts << msg.FsMsg;
        QVERIFY2(m != messages.end(), qPrintable(texts.join(u'\n')));
        QCOMPARE(m->FiUnitId, unitId);
        QCOMPARE(m->FiReceived, 0); // to the vehicle
        QTEST(m->FsDriverCode, "driverCode");
    }

    void geocode_data() {
        QTest::addColumn<bool>("withoutAccents"); // geocodeAddress rather than ...Extern
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("errorId");
        QTest::addColumn<QString>("foundCity");
        QTest::addColumn<QString>("foundZip");
        QTest::addColumn<QString>("foundStreet");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("within"); // degrees
        // Rows that expect an exact town or postcode position allow 2e-6 degrees; rows with a
        // street allow 0.01 degrees.
        QTest::newRow("accented town") << false << ""
                                       << ""
                                       << "Saint-Étienne"
                                       << "0"
                                       << "Saint-Étienne"
                                       << "42000"
                                       << "Rue de la Montat" << 45.4397 << 4.3872 << 2e-6;
        QTest::newRow("accented street kept") << false << "Rue de l'Église"
                                              << ""
                                              << "Mâcon"
                                              << "0"
                                              << "Mâcon"
                                              << "71000"
                                              << "Rue de l'Église" << 46.3069 << 4.8287 << 0.01;
        QTest::newRow("town sent without accents")
            << true << ""
            << ""
            << "Saint-Étienne"
            << "0"
            << "Saint-Étienne"
            << "42000"
            << "Rue de la Montat" << 45.4397 << 4.3872 << 2e-6;
        // Sent through the accent-free call, the street comes back without accents while the city
        // keeps them.
        QTest::newRow("street sent without accents")
            << true << "Rue de l'Église Saint-Rémi"
            << ""
            << "Chambéry"
            << "0"
            << "Chambéry"
            << "73000"
            << "Rue de l'Eglise Saint-Remi" << 45.5646 << 5.9178 << 0.01;
        // A postcode alone is enough to find a town and a street.
        QTest::newRow("postcode alone") << true << ""
                                        << "94150"
                                        << ""
                                        << "0"
                                        << "Rungis"
                                        << "94150"
                                        << "Avenue de Flandre" << 48.7460 << 2.3510 << 2e-6;
        // Unknown places give the no-data id with no entries, through either call.
        QTest::newRow("unknown town") << false << ""
                                      << ""
                                      << "Trifouilly-les-Oies" << kNoData << ""
                                      << ""
                                      << "" << 0.0 << 0.0 << 0.0;
        QTest::newRow("unknown town without accents") << true << ""
                                                      << ""
                                                      << "Pétaouchnok" << kNoData << ""
                                                      << ""
                                                      << "" << 0.0 << 0.0 << 0.0;
    }
    void geocode() {
        QFETCH(bool, withoutAccents);
        QFETCH(QString, street);
        QFETCH(QString, zip);
        QFETCH(QString, city);
        QFETCH(QString, errorId);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, within);
        const QString country = QStringLiteral("F");
        // The row chooses which of the two calls to make; the accent-free one takes one more final
        // argument, -1 here.
        const TTTWGeocodedAddressList list =
            withoutAccents
                ? m_client.TTWGeocodeAddress(m_login, street, zip, city, country, -1)
                : m_client.TTWGeocodeAddressExtern(m_login, QString(), street, zip, city, country);
        QCOMPARE(list.FsErrorId, errorId);
        // Succeeded() holds both when an address is found and when there is no data.
        QVERIFY(list.Succeeded());
        // No-data rows stop here, so their zero coordinates are never compared.
        if (errorId == kNoData) {
            QCOMPARE(list.GetCount(), 0);
            return;
        }
        // A known place gives exactly one address.
        QCOMPARE(list.GetCount(), 1);
        const TTTWGeocodedAddress& a = list[0];
        QTEST(a.FsAddrCity, "foundCity");
        QTEST(a.FsAddrZipCode, "foundZip");
        QTEST(a.FsAddrStreet, "foundStreet");
        QCOMPARE(a.FsAddrCountry, country);
        // No house number is given, even when a street is found.
        QCOMPARE(a.FsAddrNr, QString());
        QVERIFY2(a.FsPosText.contains(a.FsAddrCity), qPrintable(a.FsPosText));
        QVERIFY(a.HasPosition());
        // Both coordinates must lie within the row's tolerance of the expected point.
        QVERIFY2(std::abs(a.FdLatitude - lat) <= within && std::abs(a.FdLongitude - lon) <= within,
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(a.FdLatitude, 0, 'f', 6)
                                .arg(a.FdLongitude, 0, 'f', 6)));
        // The degrees-minutes-seconds texts name the same place.
        QVERIFY2(a.FsFormattedLatitude.startsWith(QString::number(int(a.FdLatitude)) + u'°') &&
                     a.FsFormattedLatitude.endsWith(u'N'),
                 qPrintable(a.FsFormattedLatitude));
        // Longitude likewise begins with its whole degrees and a degree sign, and ends with E.
        QVERIFY2(a.FsFormattedLongitude.startsWith(QString::number(int(a.FdLongitude)) + u'°') &&
                     a.FsFormattedLongitude.endsWith(u'E'),
                 qPrintable(a.FsFormattedLongitude));
    }

    void tracks_data() {
        QTest::addColumn<QString>("objectNo");
        // A range code: the user-defined row gives both bounds, the calendar-week row gives the
        // bounds the platform is expected to use, and the floating row gives invalid ones.
        QTest::addColumn<int>("range");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Asked in French summer time: the client sends UTC.
        QTest::newRow("seven days, user defined")
            << "002" << int(rpUserDefined) << Bound(now.addDays(-7)).toOffsetFromUtc(7200)
            << Bound(now).toOffsetFromUtc(7200);
        // The calendar-week row asks for the enum value that follows rpCurrentWeek and expects
        // PreviousWeek's Monday-to-Monday bounds in the Paris zone.
        const auto [monday, nextMonday] = PreviousWeek();
        QTest::newRow("previous calendar week")
            << "003" << int(rpCurrentWeek + 1) << monday << nextMonday;
        // Floating: bounds taken around the call.
        QTest::newRow("floating week before this one")
            << "010" << int(rpFloatingWeek + 1) << QDateTime() << QDateTime();
    }
    void tracks() {
        QFETCH(QString, objectNo);
        QFETCH(int, range);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        // asked and answered bracket the call, because floating bounds are taken by the platform
        // at some moment between them.
        const qint64 asked = QDateTime::currentSecsSinceEpoch();
        // Only a user-defined range passes bounds; for the other codes the platform chooses them.
        const TTTWTracksList tracks =
            range == rpUserDefined ? m_client.TTWShowTracks(m_login, objectNo, range, from, to)
                                   : m_client.TTWShowTracks(m_login, objectNo, range);
        const qint64 answered = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(tracks.FsErrorId, QStringLiteral("0"));
        QVERIFY(tracks.GetCount() > 1);
        // The seven days up to a week before the platform answered.
        constexpr qint64 week = 7 * 86400;
        // Without explicit bounds, the window is widened by the call's duration on both sides. If
        // asked = answered = T, points must lie in [T - 1209601, T - 604798). Explicit bounds are
        // used as given, with the end excluded.
        const qint64 first = from.isValid() ? from.toSecsSinceEpoch() : asked - 2 * week - 1;
        const qint64 end = to.isValid() ? to.toSecsSinceEpoch() : answered - week + 2;
        qint64 previous = 0;
        for (const TTTWTracks& p : tracks) {
            const QString at = Utc(p.FdtPosTime).toString(Qt::ISODate);
            QCOMPARE(p.FsObjectNo, objectNo);
            const qint64 t = Secs(p.FdtPosTime);
            // Each point must lie in [first, end) and come strictly after the one before it, so
            // repeated or unsorted points fail.
            QVERIFY2(t >= first && t < end, qPrintable(at));
            QVERIFY2(t > previous, qPrintable(at));
            previous = t;
            // A point cannot be received before it was positioned.
            QVERIFY2(Secs(p.FdtReceiveTime) >= t, qPrintable(at));
            QVERIFY2(InFrance(p.FdLatitude, p.FdLongitude),
                     qPrintable(
                         QStringLiteral("%1 %2 %3").arg(at).arg(p.FdLatitude).arg(p.FdLongitude)));
            QVERIFY2(p.FiCourse >= 0 && p.FiCourse < 360, qPrintable(at));
            // The speed is never negative and never above the point's own road speed limit.
            QVERIFY2(p.FiSpeed >= 0 && p.FiSpeed <= p.FiRoadSpeedLimit, qPrintable(at));
            QVERIFY2(p.FdFuelUsage >= 0, qPrintable(at));
        }
    }

    // A user-defined range holds exactly the points of a wider range that
    // fall in it. Each bound lies 17 s after a point that is one to three
    // minutes before the next one, so a bound that reached the platform
    // shifted, even by one offset hour, takes in or leaves out a point.
    void userRangeBounds() {
        const QString objectNo = QStringLiteral("005");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The wide range runs from nine days ago to one day ago, each bound at :17 past its
        // minute.
        const TTTWTracksList wide = m_client.TTWShowTracks(
            m_login, objectNo, rpUserDefined, Bound(now.addDays(-9)), Bound(now.addDays(-1)));
        QCOMPARE(wide.FsErrorId, QStringLiteral("0"));
        const QList<qint64> times = TrackTimes(wide);
        // Returns the first index, starting at `from`, whose next point comes 60 to 180 s later,
        // or -1 if none does. For times 0, 30, 120 searched from 0, the 30 s gap is skipped and
        // index 1 is returned.
        const auto pointBefore = [&](qsizetype from) {
            for (qsizetype i = from; i + 1 < times.size(); ++i)
                if (times[i + 1] - times[i] >= 60 && times[i + 1] - times[i] <= 180)
                    return i;
            return qsizetype(-1);
        };
        // Searching from one quarter and from three quarters of the list keeps both bounds well
        // inside the wide range and puts j after i.
        const qsizetype i = pointBefore(times.size() / 4);
        const qsizetype j = pointBefore(times.size() * 3 / 4);
        // Fails when the track is too short or has no gap of that size.
        QVERIFY2(i >= 0 && j > i, qPrintable(QString::number(times.size())));
        // 17 s after point i is still before point i+1, which is at least 60 s later, so the
        // narrow range starts with point i+1.
        const QDateTime from = QDateTime::fromSecsSinceEpoch(times[i] + 17, Qt::UTC);
        const QDateTime to = QDateTime::fromSecsSinceEpoch(times[j] + 17, Qt::UTC);

        // The same bounds, written in local time and in another offset.
        const TTTWTracksList narrow = m_client.TTWShowTracks(
            m_login, objectNo, rpUserDefined, from.toLocalTime(), to.toOffsetFromUtc(3600));
        QCOMPARE(narrow.FsErrorId, QStringLiteral("0"));
        // mid(i + 1, j - i) takes points i+1 through j, because to = times[j] + 17 comes after
        // point j and before point j+1. For i = 10 and j = 30 that is 20 points, indexes 11 to 30.
        QCOMPARE(TrackTimes(narrow), times.mid(i + 1, j - i));
    }

    void failures_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("server"); // sim, closed, stopped
        QTest::addColumn<TOperation>("operation");
        QTest::addColumn<QString>("errorId");
        QTest::addColumn<QString>("errorText"); // empty: any text

        // One driver query shared by several rows.
        const TOperation drivers = [](const TTWebfleetClient& c, const TTWLogin& l) {
            return OutcomeOf(c.TTWShowDriver(l, QString(), QString()));
        };
        // A wrong password made of characters that must be encoded; failures also checks it is
        // absent from the traces, raw and encoded.
        const QString wrong = QStringLiteral("Wf-Demo-2026 +&=%#;é");
        QTest::newRow("wrong password") << wrong << kApiKey << "sim" << drivers << "8011"
                                        << "Invalid account, user or password";
        // The password in lower case is refused, so the comparison is case-sensitive.
        QTest::newRow("password in another case")
            << kPassword.toLower() << kApiKey << "sim"
            << TOperation([](const TTWebfleetClient& c, const TTWLogin& l) {
                   return OutcomeOf(c.TTWShowDriverGroup(l, QString()));
               })
            << "8011"
            << "Invalid account, user or password";
        // The right login, but a key the simulator was not started with.
        QTest::newRow("wrong integrator key")
            << kPassword << kOtherApiKey << "sim" << drivers << "45"
            << "Invalid apikey";
        // Unknown object and driver numbers give each operation's own error id and a text that
        // names the number.
        QTest::newRow("tracks of an unknown object")
            << kPassword << kApiKey << "sim"
            << TOperation([](const TTWebfleetClient& c, const TTWLogin& l) {
                   return OutcomeOf(c.TTWShowTracks(l, QStringLiteral("999"), rpFloatingWeek));
               })
            << "9112"
            << "Object 999 not found";
        QTest::newRow("message to an unknown object")
            << kPassword << kApiKey << "sim"
            << TOperation([](const TTWebfleetClient& c, const TTWLogin& l) {
                   return OutcomeOf(c.TTWSendTextMessage(l, QStringLiteral("999"), "Bonjour"));
               })
            << "9112"
            << "Object 999 not found";
        QTest::newRow("update of an unknown driver")
            << kPassword << kApiKey << "sim"
            << TOperation([](const TTWebfleetClient& c, const TTWLogin& l) {
                   TTWDriverInput in;
                   in.name = QStringLiteral("Personne");
                   return OutcomeOf(c.TTWUpdateDriver(l, QStringLiteral("4243"), in));
               })
            << "9026"
            << "Driver 4243 not found";
        QTest::newRow("attach of an unknown driver")
            << kPassword << kApiKey << "sim"
            << TOperation([](const TTWebfleetClient& c, const TTWLogin& l) {
                   return OutcomeOf(c.TTWAttachDriverToGroup(l, QStringLiteral("4244"),
                                                             QStringLiteral("Régional")));
               })
            << "9026"
            << "Driver 4244 not found";
        // With no server, the id is -1 and the text is only checked for being non-empty.
        QTest::newRow("nothing listening") << wrong << kApiKey << "closed" << drivers << "-1"
                                           << "";
        // A simulator that answers first and is then stopped before the call being tested.
        QTest::newRow("simulator stopped")
            << wrong << kApiKey << "stopped"
            << TOperation([](const TTWebfleetClient& c, const TTWLogin& l) {
                   return OutcomeOf(c.TTWShowObjectLight(l, QString(), QString()));
               })
            << "-1"
            << "";
    }
    void failures() {
        QFETCH(QString, password);
        QFETCH(QString, apiKey);
        QFETCH(QString, server);
        QFETCH(TOperation, operation);
        QFETCH(QString, errorId);
        QFETCH(QString, errorText);

        // A separate client and a copy of the login, so the row's key and password never reach the
        // shared ones.
        TTWebfleetClient client;
        Configure(client, m_sim->host());
        client.ApiKey = apiKey;
        TTWLogin login = m_login;
        login.password = password;
        std::unique_ptr<SimProcess> stopped;
        if (server == QLatin1String("closed")) {
            // This server is destroyed at the end of the block, so its port is closed again before
            // the call below, and nothing answers there.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            client.BaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        } else if (server == QLatin1String("stopped")) {
            // Started with the row's key so that it answers, then destroyed by reset, so the call
            // below meets a port where a simulator had been running.
            stopped = std::make_unique<SimProcess>(QStringList{"--webfleet-apikey", apiKey});
            QVERIFY2(stopped->start(), qPrintable(stopped->error()));
            client.BaseUrl = stopped->host();
            // Up, it answers; the password is the wrong one.
            QCOMPARE(operation(client, login).id, QStringLiteral("8011"));
            stopped.reset();
        }
        // Traces of the setup call are dropped, so only the tested call's traces are checked
        // below.
        m_traces.clear();

        const TOutcome out = operation(client, login);
        QCOMPARE(out.id, errorId);
        // A failure carries no records.
        QVERIFY(out.empty);
        // Rows without an expected text accept any text except an empty one.
        if (errorText.isEmpty())
            QVERIFY(!out.text.isEmpty());
        else
            QCOMPARE(out.text, errorText);

        // The failure is traced, without the secrets of the call.
        const QString all = m_traces.join(u'\n');
        // The trace must contain the error id followed by a comma, for example "8011,".
        QVERIFY2(all.contains(errorId + u','), qPrintable(all));
        // The error text is searched as well, for the row's own password and key.
        VerifyNoSecretIn(all + out.text, {password, apiKey});
    }
};

// Builds a main that runs every private slot of the class without a GUI application; the moc
// include supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(Tst_webfleet_sim)
#include "tst_webfleet_sim.moc"
