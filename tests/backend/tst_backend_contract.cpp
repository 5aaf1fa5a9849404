// The backend layer against the backend's contract.
//
// Records: the values of new records, deep copies, the session holder, and
// the wire form of every record written and read back by gSOAP.
// Endpoints: the URL of every service for the client and the agent.
// Contract: every operation of TZazeServices called against zaze-sim, started
// once on a loopback port with a fresh copy of the demo account, with what
// each call must answer and leave behind; then the simulator's fault
// switches, which the callers rely on to exercise their error paths.

#include "json_diff.h"
#include "sim_process.h"
#include "tdatetime.h"
#include "u_convert_data_type.h"
#include "u_rms_convert.h"
#include "u_rms_json.h"
#include "u_rms_records.h"
#include "u_rms_services.h"

#include "soapH.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <type_traits>

using namespace tarv;

// A call made with a given session; answers the call's status (0 for the
// calls that answer data).
using TSessionCall = std::function<int(TZazeServices&, const TRMSSession&)>;
// A check that answers what went wrong, or an empty text.
using TCheck = std::function<QString()>;
// Produces an XML text.
using TXmlWriter = std::function<std::string()>;

// Registers the three function types with Qt's meta-type system, so QTest data columns can hold
// them and QFETCH can read them back in the test functions.
Q_DECLARE_METATYPE(TSessionCall)
Q_DECLARE_METATYPE(TCheck)
Q_DECLARE_METATYPE(TXmlWriter)

namespace {

// One second as a fraction of a day, the unit in which this file handles date-times (86400 seconds
// a day). Time comparisons use it, or small multiples of it, as their tolerance.
constexpr double kSecond = 1.0 / 86400;
// The demo account's prefix of driver keys. DriverKey joins a driver number to it, and signIn
// shows it to be the account's FsInfo4 followed by a dot.
const QString kAccountPrefix = QStringLiteral("transdelmas.");

// The current UTC moment as a day number: the whole part counts days and the fraction is the time
// of day, the form kSecond assumes.
double NowUtc() {
    return ToTDateTime(QDateTime::currentDateTimeUtc());
}
// Flooring drops the time of day and leaves midnight UTC; for example, 100.73 becomes 100.
double TodayUtc() {
    return std::floor(NowUtc());
}

QString DriverKey(const QString& number) {
    return kAccountPrefix + number;
}

// Compares two records through their JSON forms and joins the differing elements into one line. An
// empty result means the two agree within `tolerance`, which the attachment checks widen for
// figures that move with the clock.
template <class T> QString Differences(const T& a, const T& b, double tolerance = 0) {
    return DifferencesOf(ToJson(a), ToJson(b), tolerance, QString()).join(QStringLiteral("; "));
}

// Gives every element of a record's JSON form a value of its own: numbers
// 1000 + position (with a fraction when `fractions`), texts with accents and
// characters XML escapes, true, a whole-second UTC date-time, the lone-worker
// alert type.
void Fill(QJsonObject& o, int& n, bool fractions) {
    // Each key advances n before its value is set, nested keys included. A nested record's
    // elements thus continue the outer numbering, and no two elements of one record get the same
    // number.
    for (auto it = o.begin(); it != o.end(); ++it) {
        ++n;
        const QJsonValue v = it.value();
        // The nested object is filled as a copy and written back through the iterator; filling `v`
        // alone would leave `o` unchanged.
        if (v.isObject()) {
            QJsonObject nested = v.toObject();
            Fill(nested, n, fractions);
            it.value() = nested;
        } else if (v.isBool()) {
            it.value() = true;
        } else if (v.isDouble()) {
            // A quarter is exact in binary, so a double that crosses the wire intact reads back
            // equal. The third element, for example, gets 1003.25, or 1003 when `fractions` is
            // false.
            it.value() = fractions ? 1000 + n + 0.25 : double(1000 + n);
        } else if (it.key() == QLatin1String("AlertType")) {
            it.value() = QStringLiteral("atPti");
        } else if (it.key().startsWith(QLatin1String("dt"))) {
            it.value() = QDateTime(QDate(2026, 3, 14), QTime(8, 30), Qt::UTC)
                             .addSecs(n)
                             .toString(Qt::ISODate);
        } else {
            // The texts mix accents, guillemets and XML's <, > and &, so UTF-8 and escaping are
            // both exercised; the number keeps each text unique.
            it.value() = QStringLiteral("Élément %1 à Mâcon <« & »>").arg(n);
        }
    }
}

// Where an element refused the fraction (an integer element reads it as 0),
// takes the whole value instead.
QJsonObject KeepFractionsWhereHeld(const QJsonObject& fractional, const QJsonObject& readBack,
                                   const QJsonObject& whole) {
    // Starts from the fractional form and walks it key by key, recursing into nested records.
    // Where the value read back differs from the value written, the element's type could not hold
    // the fraction, so the whole-numbered value from `whole` replaces it. An element written as
    // 1003.25 that comes back as 1003.25 keeps it; one that comes back otherwise becomes 1003.
    QJsonObject r = fractional;
    for (auto it = r.begin(); it != r.end(); ++it) {
        const QString k = it.key();
        if (it.value().isObject())
            it.value() =
                KeepFractionsWhereHeld(fractional.value(k).toObject(), readBack.value(k).toObject(),
                                       whole.value(k).toObject());
        else if (it.value().isDouble() && readBack.value(k) != it.value())
            it.value() = whole.value(k);
    }
    return r;
}

// A record of type T whose every element differs from a new record's.
template <class T> T Filled() {
    // Both forms start from a new record's JSON, so they have the same keys in the same order.
    int n = 0;
    QJsonObject fractional = ToJson(T{});
    Fill(fractional, n, true);
    // n starts again from 0, so the whole-numbered form gives each element the same number as the
    // fractional form, and the two can be matched key by key.
    n = 0;
    QJsonObject whole = ToJson(T{});
    Fill(whole, n, false);
    // Reading the fractional form back through the record type shows which elements keep a
    // fraction and which do not.
    const QJsonObject readBack = ToJson(RecordFromJson<T>(fractional));
    // The returned record has fractions where its types hold them and whole numbers elsewhere,
    // with every element distinct and none at its default.
    return RecordFromJson<T>(KeepFractionsWhereHeld(fractional, readBack, whole));
}

// The buffer starts zeroed, so a context without a fault yields an empty text; soap_sprint_fault
// is given the buffer's size as its limit.
QString SoapErrorText(struct soap* soap) {
    char buf[1024] = {};
    soap_sprint_fault(soap, buf, sizeof buf);
    return QString::fromUtf8(buf).trimmed();
}

// Owns one gSOAP context for one write or one read. The destructor releases the deserialised
// objects, then the temporary data, then the context. Anything read through the context must
// therefore be converted to plain records before the object goes out of scope, as
// WireRoundTripDifferences does with FromWire in its return expression.
struct TSoapContext {
    // Keeps strings as UTF-8 and indents the XML it writes.
    struct soap* soap = soap_new1(SOAP_C_UTFSTRING | SOAP_XML_INDENT);
    ~TSoapContext() {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
    }
};

// Sends a record's wire form through gSOAP's XML writer and reader, as the
// two ends of a call do, and answers what differs between what was sent and
// what was read.
template <class T> QString WireRoundTripDifferences() {
    // A sample equal to a new record would pass a round trip even if nothing crossed the wire, so
    // such a sample is refused before anything is sent.
    const T sent = Filled<T>();
    if (sent == T{})
        return QStringLiteral("the sample record is a new record");
    TSoapContext ctx;
    struct soap* soap = ctx.soap;
    // ToWire builds the wire object inside this context; W names its type so that the reading side
    // can declare an empty one of the same kind.
    auto* wire = ToWire(soap, sent);
    using W = std::remove_pointer_t<decltype(wire)>;
    std::ostringstream out;
    soap->os = &out;
    // soap_serialize returns nothing, so a comma expression turns it into false to keep it in the
    // chain. Each step runs only if the previous one answered 0, and serialising before the put
    // lets gSOAP mark nodes that are referenced more than once.
    if (soap_begin_send(soap) || (wire->soap_serialize(soap), false) ||
        wire->soap_put(soap, "value", nullptr) || soap_end_send(soap))
        return QStringLiteral("writing: ") + SoapErrorText(soap);
    // Both streams are locals of this function, so each stream pointer is cleared as soon as its
    // pass is done.
    soap->os = nullptr;
    std::istringstream in(out.str());
    soap->is = &in;
    // The receiving object is set to its defaults first, so an element missing from the XML leaves
    // a defined value behind.
    W received;
    received.soap_default(soap);
    if (soap_begin_recv(soap) || !received.soap_get(soap, "value", nullptr) || soap_end_recv(soap))
        return QStringLiteral("reading: ") + SoapErrorText(soap);
    soap->is = nullptr;
    // No tolerance is given: every double must come back to the last bit.
    return Differences(sent, FromWire(&received));
}

// An operation's response written by gSOAP into a string.
template <class R>
std::string ResponseXml(const R& r, void (*serialize)(struct soap*, const R*),
                        int (*put)(struct soap*, const R*, const char*, const char*),
                        const char* tag) {
    // Runs the same writing chain as the round trip, but each response struct has its own
    // generated functions, so the caller passes the serialiser, the putter and the tag.
    TSoapContext ctx;
    std::ostringstream out;
    ctx.soap->os = &out;
    if (soap_begin_send(ctx.soap) || (serialize(ctx.soap, &r), false) ||
        put(ctx.soap, &r, tag, nullptr) || soap_end_send(ctx.soap))
        return "gSOAP error: " + SoapErrorText(ctx.soap).toStdString();
    ctx.soap->os = nullptr;
    return out.str();
}

// The fault text of a call refused by a SOAP fault or a transport error; a
// null text when the call went through.
template <class F> QString FaultOf(F&& call) {
    // Only ESoapFault is caught; any other exception leaves the test. A call that goes through
    // answers a null QString, which callers tell apart from a fault with isNull.
    try {
        call();
    } catch (const ESoapFault& e) {
        // A fault without a message still yields a non-null text, so it cannot be mistaken for
        // success.
        return e.message().isEmpty() ? QStringLiteral("(fault without text)") : e.message();
    }
    return QString();
}

// The planning board's query for the vehicles over [from, to).
QString PlanningCriteria(const TRMSArrayOfId& units, double from, double to) {
    // The ids are joined with commas into the IN list, in the order given.
    QStringList ids;
    for (int id : units)
        ids.append(QString::number(id));
    // Both bounds are whole day numbers: `from` is truncated, and so is `to + 1`. With from = 100
    // and to = 101 the clause reads BETWEEN 100 AND 102, and since BETWEEN includes both ends, an
    // operation starting at exactly 102 is still selected.
    return QStringLiteral(" (OPEUNITID IN (%1)) AND (OPEBEGIN BETWEEN %2 AND %3) ORDER BY "
                          "OPEBEGIN DESC")
        .arg(ids.join(u','), QString::number(qint64(std::trunc(from))),
             QString::number(qint64(std::trunc(to + 1))));
}

// Answers a pointer into `items`, or null when nothing matches. The pointer stays valid only while
// the vector lives unchanged.
template <class T, class P> const T* FindIf(const std::vector<T>& items, P&& pred) {
    const auto it = std::find_if(items.begin(), items.end(), pred);
    return it == items.end() ? nullptr : &*it;
}

// What an "SA" attachment must hold: the plain answer's records as the packed
// records of the request exchange carry them. Answers what differs.
template <class D>
QString AttachmentDifferences(const std::vector<D>& plain, const QByteArray& items,
                              double tolerance) {
    // The plain answer goes through the same encoding and decoding as the attachment. Whatever the
    // packed form cannot carry is then lost on both sides alike, and only real differences remain.
    const std::vector<D> expected = DecodeResponse<D>(EncodeResponse(plain));
    const std::vector<D> attached = DecodeResponse<D>(items);
    // Records are matched by position, so counts are compared first, and the order of the
    // attachment must then match the plain answer's order.
    if (attached.size() != expected.size())
        return QStringLiteral("%1 records attached, %2 in the plain answer")
            .arg(attached.size())
            .arg(expected.size());
    QStringList out;
    for (size_t i = 0; i < expected.size(); ++i) {
        const QString d = Differences(expected[i], attached[i], tolerance);
        if (!d.isEmpty())
            out.append(QStringLiteral("record %1: %2").arg(i).arg(d));
    }
    return out.join(u'\n');
}

// A record as a packed record of the request exchange carries it.
template <class D> D AsPacked(const D& d) {
    // Packs and unpacks one record, for comparing a plain record with one taken from an
    // attachment.
    return ToDomain(ToRecord(d));
}

// A subscription as the subscription form fills it.
TRMSSubscription Subscription(const QString& email, const QString& webfleetAccount) {
    // Fills the form with fixed language, credentials and organisation id 19. The e-mail also
    // becomes the organisation's name and code, and the group name and code are "TTW_" followed by
    // the external account. An empty e-mail or account still builds a record; the backend decides
    // what to refuse.
    TRMSSubscription s;
    s.FsLanguage = QStringLiteral("Français");
    s.FsEmail = email;
    s.FsTTWAccount = webfleetAccount;
    s.FsTTWLogin = QStringLiteral("api-tarvelinaro");
    s.FsTTWPwd = QStringLiteral("Mot-de-passe-2026");
    s.FiOrganizationId = 19;
    s.FsOrganizationName = email;
    s.FsOrganizationCode = email;
    s.FsGroupName = QStringLiteral("TTW_") + webfleetAccount;
    s.FsGroupCode = s.FsGroupName;
    return s;
}

// Length of an activity inside [from, to); an activity still running lasts
// until now.
double LengthWithin(const TTTWWorkingTimes& a, double from, double to, double now) {
    // An end of 0 or less means the activity is still running, so `now` takes its place.
    const double end = a.FdtEndTime > 0 ? a.FdtEndTime : now;
    // Clips the activity to the window, and the clamp gives 0 to activities wholly outside it. For
    // example, an activity from 0.9 to 1.3 in the window [1, 2) counts 0.3.
    return std::max(0.0, std::min(end, to) - std::max(a.FdtStartTime, from));
}

// An exception escaping a test ends the run without unwinding the stack:
// the simulators still running are stopped on the way out.
std::vector<SimProcess*>& RunningSimulators() {
    // A function-local static exists from its first use, so registrations never depend on the
    // order of static initialisation.
    static std::vector<SimProcess*> running;
    return running;
}

// Installed as the terminate handler in initTestCase. It runs the destructor of each simulator
// still registered by hand, since their owners' destructors will not run, then aborts the process.
[[noreturn]] void StopSimulatorsAndAbort() {
    for (SimProcess* sim : RunningSimulators())
        sim->~SimProcess();
    std::abort();
}

// Keeps a simulator in the running list for exactly the lifetime of this object; the destructor
// removes it with std::erase.
struct TRunningSimulator {
    explicit TRunningSimulator(SimProcess* sim) : m_sim(sim) { RunningSimulators().push_back(sim); }
    ~TRunningSimulator() { std::erase(RunningSimulators(), m_sim); }
    // Copying is deleted, so no second object can remove the same entry while the first still
    // relies on it.
    TRunningSimulator(const TRunningSimulator&) = delete;
    TRunningSimulator& operator=(const TRunningSimulator&) = delete;
    SimProcess* m_sim;
};

} // namespace

// One simulator, one service client and one session, all set up in initTestCase, serve every test
// against the simulator. Tests that change shared state put it back with scope guards, because the
// later tests read the same demo data.
class Tst_BackendContract : public QObject {
    Q_OBJECT

private:
    // Owns the simulator shared by every contract test.
    std::unique_ptr<SimProcess> m_sim;
    // Must be destroyed before m_sim, so the running list never holds a destroyed simulator;
    // cleanupTestCase resets the two in that order.
    std::unique_ptr<TRunningSimulator> m_simRegistration;
    std::unique_ptr<TZazeServices> m_svc;
    // The demo user's session, opened in initTestCase and used by most tests.
    TRMSSession m_session;

    // Valid only once initTestCase has created the client.
    TZazeServices& Svc() { return *m_svc; }

    // Puts the run-time switches back however a test ends.
    auto SwitchesReset() {
        // Sets all four switches back in one admin call, whichever one the test turned on. The
        // guard is returned by value, so callers must keep it in a named variable; a temporary
        // would fire at once.
        return qScopeGuard(
            [this] { m_sim->admin(QStringLiteral("delay=0&fault=0&refuse=0&control=0")); });
    }

    // Removes an operation a test added, however the test ends.
    auto OperationRemoval(int id) {
        // An id of 0 or less means the add failed, so nothing is deleted. The status of the delete
        // is ignored, and a SOAP fault is caught by FaultOf, so the clean-up never fails a test.
        return qScopeGuard([this, id] {
            if (id > 0)
                FaultOf([&] { Svc().DeleteOperations(m_session, {id}); });
        });
    }

    // Runs the board's own query for [day, day + 1) and looks for the operation by id.
    bool PlanningHas(const TRMSArrayOfId& units, double day, int opeId) {
        const TRMSArrayOfOperation ops =
            Svc().GetOperationsWithCriteriaEx(m_session, PlanningCriteria(units, day, day + 1));
        return FindIf(ops, [&](const auto& o) { return o.FiID == opeId; }) != nullptr;
    }

private slots:
    // Everything the contract tests need is made here once. If a QVERIFY2 or QCOMPARE here fails,
    // it returns from initTestCase, and QtTest then skips every test.
    void initTestCase() {
        // Set before the simulator starts, so a terminate in any later test still stops it.
        std::set_terminate(StopSimulatorsAndAbort);
        m_sim = std::make_unique<SimProcess>();
        // Registered as soon as it exists, so the terminate handler can find it even if start
        // fails.
        m_simRegistration = std::make_unique<TRunningSimulator>(m_sim.get());
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        m_svc = std::make_unique<TZazeServices>();
        // The control service has a URL of its own, so the control-down switch can silence it
        // while the backend still answers.
        m_svc->InitWebServices(m_sim->baseUrl(), m_sim->controlUrl());
        m_svc->SetConnectTimeout(10);
        m_svc->SetReceiveTimeout(60);
        // Every later test uses this session; signIn checks that it belongs to user 1.
        QCOMPARE(m_svc->Login(QStringLiteral("demo"), QStringLiteral("demo"), m_session), 0);
    }

    // The registration goes first, so the running list never points at a destroyed simulator.
    void cleanupTestCase() {
        m_simRegistration.reset();
        m_sim.reset();
    }

    // ---- Records, without the simulator ------------------------------------

    void newRecordDefaults_data() {
        // The values a new record must have in the elements named; the `complete` step in
        // newRecordDefaults fills in the rest.
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QJsonObject>("expected"); // every other element is zero or empty
        // The coordinates -91 and -181 lie outside the valid ranges. They mark an unknown position
        // here, in the messages test and in the unknown-address row of geocoding.
        const QJsonObject address{{"iId", -1},        {"sAddress1", " "}, {"sAddress2", " "},
                                  {"sAddress3", " "}, {"sZipCode", " "},  {"sLocality", " "},
                                  {"sCountry", "F"},  {"sStatus", "U"},   {"dLati", -91},
                                  {"dLongi", -181},   {"iQualityGeo", -1}};
        const QJsonObject status{{"iID", 1}};
        const QJsonObject type{
            {"iID", 1},           {"AccId", -1},        {"LastUserId", -1},  {"iColor1", 11196927},
            {"iColor2", 7257087}, {"iColor3", 4370174}, {"iColor4", 8053246}};
        QTest::newRow("address") << ToJson(TRMSAddressData{}) << address;
        QTest::newRow("operation status") << ToJson(TRMSOperationStatusData{}) << status;
        QTest::newRow("operation type") << ToJson(TRMSOperationTypeData{}) << type;
        // The nested records must equal new standalone records, so the same address, status and
        // type objects are reused.
        QTest::newRow("operation") << ToJson(TRMSOperationData{})
                                   << QJsonObject{{"iID", -1},
                                                  {"JobId", -1},
                                                  {"GroupId", -1},
                                                  {"UnittId", -1},
                                                  {"FirstUserId", -1},
                                                  {"LastUserId", -1},
                                                  {"Address", address},
                                                  {"OperationStatus", status},
                                                  {"OperationType", type}};
    }

    void newRecordDefaults() {
        QFETCH(QJsonObject, record);
        QFETCH(QJsonObject, expected);
        // Unnamed elements: the zero or empty value of their kind.
        std::function<QJsonObject(const QJsonObject&, const QJsonObject&)> complete =
            [&](const QJsonObject& actual, const QJsonObject& named) {
                // Builds the expectation over the actual record's own keys. Named elements take
                // the table's value, and every other element takes zero, false or an empty text by
                // its JSON kind, so each element of the record is checked, not only those named.
                // The function is a std::function so that it can call itself for nested records.
                QJsonObject r;
                for (auto it = actual.begin(); it != actual.end(); ++it) {
                    const QJsonValue v = it.value();
                    if (v.isObject())
                        r.insert(it.key(),
                                 complete(v.toObject(), named.value(it.key()).toObject()));
                    else if (named.contains(it.key()))
                        r.insert(it.key(), named.value(it.key()));
                    else
                        r.insert(it.key(), v.isDouble() ? QJsonValue(0)
                                           : v.isBool() ? QJsonValue(false)
                                                        : QJsonValue(QString()));
                }
                return r;
            };
        // A line appears for every element that differs from the completed expectation, including
        // any unnamed element that is not at its zero value.
        const QString diff =
            DifferencesOf(record, complete(record, expected), 0, QString()).join(u'\n');
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void generatedCodes() {
        // Both codes are stamped between `before` and `after`, so their time stamps must fall in
        // that window.
        const QDateTime before = QDateTime::currentDateTime();
        const TRMSOperationData ope = NewOperationData();
        const TRMSOperationTypeData type = NewOperationTypeData();
        const QDateTime after = QDateTime::currentDateTime();
        // The format has 4+2+2+2+2+2+3 = 17 digits, hence the \\d{17} groups in the patterns
        // below.
        const QString format = QStringLiteral("yyyyMMddhhmmsszzz");

        const auto opeCode =
            QRegularExpression(QStringLiteral("^OPE(\\d{17})-(\\d+)$")).match(ope.FsCode);
        QVERIFY2(opeCode.hasMatch(), qPrintable(ope.FsCode));
        // The operation code ends with the process id, so two processes that make a code in the
        // same millisecond still get different codes.
        QCOMPARE(opeCode.captured(2).toLongLong(), QCoreApplication::applicationPid());
        const QDateTime opeStamp = QDateTime::fromString(opeCode.captured(1), format);
        QVERIFY2(opeStamp >= before.addMSecs(-1) && opeStamp <= after, qPrintable(ope.FsCode));

        const auto typeCode =
            QRegularExpression(QStringLiteral("^TOP(\\d{17})$")).match(type.FsCode);
        QVERIFY2(typeCode.hasMatch(), qPrintable(type.FsCode));
        const QDateTime typeStamp = QDateTime::fromString(typeCode.captured(1), format);
        QVERIFY2(typeStamp >= before.addMSecs(-1) && typeStamp <= after, qPrintable(type.FsCode));

        // Apart from the code they are new records.
        TRMSOperationData opeRest = ope;
        // With the code cleared, what remains must equal a new record.
        opeRest.FsCode.clear();
        QVERIFY2(opeRest == TRMSOperationData{},
                 qPrintable(Differences(opeRest, TRMSOperationData{})));
        TRMSOperationTypeData typeRest = type;
        typeRest.FsCode.clear();
        QVERIFY2(typeRest == TRMSOperationTypeData{},
                 qPrintable(Differences(typeRest, TRMSOperationTypeData{})));
    }

    void assignIsDeepCopy() {
        // A filled record, so that a shallow copy sharing nested data would show up when the copy
        // is changed.
        const TRMSOperationData original = Filled<TRMSOperationData>();
        TRMSOperationData copy;
        copy.Assign(original);
        QVERIFY2(copy == original, qPrintable(Differences(copy, original)));

        // Changes fields of the copy's nested address, type and status. If Assign had shared them
        // with the original, the original would change too.
        copy.FAddress.FsLocality = QStringLiteral("Chalon-sur-Saône");
        copy.FAddress.FdLati = 46.7806;
        copy.FOperationType.FiColor1 = 255;
        copy.FOperationStatus.FsName = QStringLiteral("Annulée");
        // Filled is deterministic, so a second call gives the reference an unchanged original must
        // still equal.
        const TRMSOperationData untouched = Filled<TRMSOperationData>();
        QVERIFY2(original == untouched, qPrintable(Differences(original, untouched)));

        // Assigning back brings the nested records back too.
        copy.Assign(original);
        QVERIFY2(copy == original, qPrintable(Differences(copy, original)));
    }

    void sessionHolder() {
        // The wire form names its fields FSessionId and FUserId; the holder names them SessionId
        // and UserId.
        TRMSSession wire;
        wire.FSessionId = 4711;
        wire.FUserId = 17;

        TRMSSessionEx ex;
        ex.Assign(&wire);
        QCOMPARE(ex.SessionId, 4711);
        QCOMPARE(ex.UserId, 17);

        // Null sources and targets change nothing.
        ex.Assign(static_cast<const TRMSSession*>(nullptr));
        ex.Assign(static_cast<const TRMSSessionEx*>(nullptr));
        ex.AssignTo(nullptr);
        QCOMPARE(ex.SessionId, 4711);
        QCOMPARE(ex.UserId, 17);

        TRMSSessionEx other;
        other.Assign(&ex);
        QCOMPARE(other.SessionId, 4711);
        QCOMPARE(other.UserId, 17);

        TRMSSession target;
        target.FSessionId = 1;
        target.FUserId = 2;
        other.AssignTo(&target);
        QCOMPARE(target.FSessionId, 4711);
        QCOMPARE(target.FUserId, 17);

        // GetSession answers a fresh wire record built from the holder's values.
        const TRMSSession made = other.GetSession();
        QCOMPARE(made.FSessionId, 4711);
        QCOMPARE(made.FUserId, 17);

        TRMSSession copied;
        // The wire record's own Assign takes a reference, not a pointer.
        copied.Assign(wire);
        QVERIFY(copied == wire);
    }

    void wireRoundTrip_data() {
        QTest::addColumn<TCheck>("check");
// TARV_ALL_RECORDS expands this macro once for each record type. Each row is named after the type
// and holds the round trip instantiated for it; the first argument is not used.
#define TARV_TEST_ROUND_TRIP_ROW(p, T) QTest::newRow(#T) << TCheck(&WireRoundTripDifferences<T>);
        TARV_ALL_RECORDS(TARV_TEST_ROUND_TRIP_ROW)
#undef TARV_TEST_ROUND_TRIP_ROW
    }

    // Every element, nested records included, reaches the other end with its
    // value: texts in UTF-8 with XML's special characters, doubles to the last
    // bit, date-times, the alert type by name.
    void wireRoundTrip() {
        // Each row's check answers its differences, so a failing row prints exactly which elements
        // were lost.
        QFETCH(TCheck, check);
        const QString diff = check();
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void addOutputTravelsAsIndex_data() {
        QTest::addColumn<TXmlWriter>("write");
        // Each row fills a response struct whose members are return_ and index_, and writes it
        // with that operation's generated functions.
        QTest::newRow("AddOperationEx") << TXmlWriter([] {
            zope__AddOperationExResponse r;
            r.return_ = 0;
            r.index_ = 4321;
            return ResponseXml(r, soap_serialize_zope__AddOperationExResponse,
                               soap_put_zope__AddOperationExResponse,
                               "zope:AddOperationExResponse");
        });
        QTest::newRow("AddJournalItem") << TXmlWriter([] {
            zcon__AddJournalItemResponse r;
            r.return_ = 0;
            r.index_ = 4321;
            return ResponseXml(r, soap_serialize_zcon__AddJournalItemResponse,
                               soap_put_zcon__AddJournalItemResponse,
                               "zcon:AddJournalItemResponse");
        });
        QTest::newRow("AddNewWebfleetUnit") << TXmlWriter([] {
            ztrk__AddNewWebfleetUnitResponse r;
            r.return_ = 0;
            r.index_ = 4321;
            return ResponseXml(r, soap_serialize_ztrk__AddNewWebfleetUnitResponse,
                               soap_put_ztrk__AddNewWebfleetUnitResponse,
                               "ztrk:AddNewWebfleetUnitResponse");
        });
    }

    // The output element must appear as index and the status as return, each without the trailing
    // underscore of the member name, and 4321 must be written as the content of index.
    void addOutputTravelsAsIndex() {
        QFETCH(TXmlWriter, write);
        const QString xml = QString::fromStdString(write());
        QVERIFY2(xml.contains(QLatin1String("<index")), qPrintable(xml));
        QVERIFY2(xml.contains(QLatin1String("4321</index>")), qPrintable(xml));
        QVERIFY2(!xml.contains(QLatin1String("index_")), qPrintable(xml));
        QVERIFY2(xml.contains(QLatin1String("<return")), qPrintable(xml));
        QVERIFY2(!xml.contains(QLatin1String("return_")), qPrintable(xml));
    }

    // ---- Endpoints ---------------------------------------------------------

    void serviceEndpoints_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("agentSegment");
        QTest::addColumn<QString>("ns");
        const auto row = [](const char* iface, const char* proxy, const char* segment,
                            const char* agentSegment, const char* ns) {
            // The interface name is also the row's name.
            QTest::newRow(iface) << QString::fromLatin1(iface) << QString::fromLatin1(proxy)
                                 << QString::fromLatin1(segment)
                                 << QString::fromLatin1(agentSegment) << QString::fromLatin1(ns);
        };
        row("ZAZEGeneralServices", "HTTPRIOGeneralServ", "ZAZEGeneralServices",
            "ZAZEGeneralServices", "urn:GeneralServicesIntf-ZAZEGeneralServices");
        row("ZAZEConnection", "HTTPRIOConnect", "ZAZEConnection", "ZAZEConnection",
            "urn:RMSConnectionIntf-ZAZEConnection");
        row("ZAZEUser", "HTTPRIOUser", "ZAZEUser", "ZAZEUser", "urn:RMSUserIntf-ZAZEUser");
        row("IRMSMRESOURCE", "HTTPRIOMResource", "IRMSMResource", "IRMSMResource",
            "urn:RMSMRESOURCEIntf-IRMSMRESOURCE");
        row("IRMSHRESOURCE", "HTTPRIOHResource", "IRMSHResource", "IRMSHResource",
            "urn:RMSHRESOURCEIntf-IRMSHRESOURCE");
        row("IRMSORGANIZATION", "HTTPRIOOrganization", "ZAZEOrganization", "ZAZEOrganization",
            "urn:RMSORGANIZATIONIntf-IRMSORGANIZATION");
        row("IRMSUNIT", "HTTPRIOUnit", "ZAZEUnit", "ZAZEUnit", "urn:RMSUNITIntf-IRMSUNIT");
        row("IRMSOPERATION", "HTTPRIOOperation", "ZAZEOperation", "ZAZEOperation",
            "urn:RMSOPERATIONIntf-IRMSOPERATION");
        row("IRMSSCENARIO", "HTTPRIOScenario", "ZAZEScenario", "ZAZEScenario",
            "urn:RMSSCENARIOIntf-IRMSSCENARIO");
        row("ZAZEClient", "HTTPRIOClient", "ZAZEClient", "ZAZEClient",
            "urn:RMSClientIntf-ZAZEClient");
        row("ZAZEPlanning", "HTTPRIOPlanning", "ZAZEPlanning", "ZAZEPlanning",
            "urn:RMSPlanningIntf-ZAZEPlanning");
        row("IRMSJOB", "HTTPRIOJob", "ZAZEJob", "ZAZEJob", "urn:RMSJOBIntf-IRMSJOB");
        row("ZAZECalling", "HTTPRIOCalling", "ZAZECalling", "ZAZECalling",
            "urn:RMSCallingIntf-ZAZECalling");
        // IRMSTRACKINGEx is the only row whose client segment and agent segment differ. In several
        // other rows the segment differs from the interface name, for example ZAZEOrganization for
        // IRMSORGANIZATION.
        row("IRMSTRACKINGEx", "HTTPRIOTrackingEx", "IRMStrackingEx", "ZAZETrackingEx",
            "urn:RMSTRACKINGExIntf-IRMSTRACKINGEx");
        row("ZAZE_MAP", "HTTPRIOMap", "ZAZE_Map", "ZAZE_Map", "urn:RMS_MapIntf-ZAZE_MAP");
        row("IRMSADMIN", "HTTPRIOAdmin", "ZAZEAdmin", "ZAZEAdmin", "urn:RMSADMINIntf-IRMSADMIN");
        row("IRMSTRACKING", "HTTPRIOTracking", "ZAZETracking", "ZAZETracking",
            "urn:RMSTRACKINGIntf-IRMSTRACKING");
        row("IRMSALERT", "HTTPRIOAlert", "ZAZEAlert", "ZAZEAlert", "urn:RMSALERTIntf-IRMSALERT");
    }

    // Each interface of the catalogue, with the URL the client and the agent
    // give it; a second InitWebServices (the client calls it twice at start)
    // replaces the first.
    void serviceEndpoints() {
        QFETCH(QString, interface);
        QFETCH(QString, proxy);
        QFETCH(QString, segment);
        QFETCH(QString, agentSegment);
        QFETCH(QString, ns);

        // Looks the interface up by name; its proxy name, segment and namespace must then match
        // the row.
        const TServiceInfo* info = FindIf(ServiceCatalogue(), [&](const TServiceInfo& s) {
            return interface == QLatin1String(s.interfaceName);
        });
        QVERIFY2(info, "not in the catalogue");
        QCOMPARE(QString::fromLatin1(info->proxyName), proxy);
        QCOMPARE(QString::fromLatin1(info->segment), segment);
        QCOMPARE(QString::fromLatin1(info->ns), ns);

        // The two bases differ only in BackendPath's agent flag.
        const QString base = QStringLiteral("http://127.0.0.1:8080") + BackendPath(false, false);
        const QString agentBase =
            QStringLiteral("http://127.0.0.1:8080") + BackendPath(false, true);
        const QString control = QStringLiteral("http://127.0.0.1:8081") + ControlPath();
        TZazeServices client;
        // The first InitWebServices points at port 9 and other paths; the ProxyUrl check then
        // shows that the second call replaced them.
        client.InitWebServices(QStringLiteral("http://127.0.0.1:9/ancien/"),
                               QStringLiteral("http://127.0.0.1:9/controle"));
        client.InitWebServices(base, control);
        // The proxy URL is the base followed directly by the segment; the base already ends with
        // the slash of BackendPath.
        QCOMPARE(client.ProxyUrl(interface), base + segment);

        // Built with the agent flag; its URLs come from agentBase and the agent column.
        TZazeServices agent(true);
        agent.InitWebServices(agentBase, control);
        QCOMPARE(agent.ProxyUrl(interface), agentBase + agentSegment);
    }

    void controlEndpoint() {
        QCOMPARE(ControlPath(), QStringLiteral("/ws_control_cgi.exe/soap/IRMSCONTROL"));
        const QString base = QStringLiteral("http://127.0.0.1:8080") + BackendPath(false, false);
        const QString control = QStringLiteral("http://127.0.0.1:8081") + ControlPath();
        TZazeServices client;
        client.InitWebServices(base, control);
        // The client's control proxy uses the control URL as given, with no segment added.
        QCOMPARE(client.ProxyUrl(QStringLiteral("ZAZEControl")), control);
        // The agent has no control service.
        TZazeServices agent(true);
        agent.InitWebServices(base, control);
        QVERIFY(agent.ProxyUrl(QStringLiteral("ZAZEControl")).isEmpty());
    }

    void backendPaths_data() {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QString>("path");
        // The two release builds use different paths for client and agent, while both debug builds
        // share one.
        QTest::newRow("client") << false << false << QStringLiteral("/vorpel4brisalv7.exe/soap/");
        QTest::newRow("client, debug") << true << false << QStringLiteral("/vorpel4dbg.exe/soap/");
        QTest::newRow("agent") << false << true << QStringLiteral("/vorpel4brisalv5.exe/soap/");
        QTest::newRow("agent, debug") << true << true << QStringLiteral("/vorpel4dbg.exe/soap/");
    }

    void backendPaths() {
        QFETCH(bool, debug);
        QFETCH(bool, agent);
        QFETCH(QString, path);
        QCOMPARE(BackendPath(debug, agent), path);
    }

    // ---- Contract against the simulator ------------------------------------

    void signIn() {
        // The demo login is user 1, the owner of the session opened in initTestCase.
        QVERIFY(m_session.FSessionId > 0);
        QCOMPARE(m_session.FUserId, 1);

        TRMSUserData user;
        QCOMPARE(Svc().GetUser(m_session, m_session.FUserId, user), 0);
        QCOMPARE(user.FiID, 1);
        QCOMPARE(user.FsLogin, QStringLiteral("demo"));
        QVERIFY(!user.FsName.isEmpty());

        const auto account = Svc().GetCurrentAccount(m_session);
        QVERIFY(account.has_value());
        // The current account is the one the user record points to. Its FsInfo4 is the account
        // name that DriverKey's prefix and the device codes start with.
        QCOMPARE(account->FiID, user.FiAccountId);
        QCOMPARE(account->FsInfo4, QStringLiteral("transdelmas"));

        // A colleague of the same account can be read; nobody else.
        TRMSUserData colleague;
        // User 2 belongs to the same account, so the demo session may read it.
        QCOMPARE(Svc().GetUser(m_session, 2, colleague), 0);
        QCOMPARE(colleague.FsLogin, QStringLiteral("exploit"));
        TRMSUserData nobody;
        // Any non-zero status counts as a refusal.
        QVERIFY(Svc().GetUser(m_session, 999, nobody) != 0);

        // Each sign-in opens its own session; a session number only goes
        // with the user it was opened for.
        TRMSSession second;
        QCOMPARE(Svc().Login(QStringLiteral("exploit"), QStringLiteral("exploit2026"), second), 0);
        QCOMPARE(second.FUserId, 2);
        QVERIFY(second.FSessionId != m_session.FSessionId);
        // A real session number paired with another user id is refused, so the backend checks the
        // pair, not the number alone.
        TRMSSession borrowed = second;
        borrowed.FUserId = 1;
        QVERIFY(Svc().GetUser(borrowed, 1, user) != 0);

        // LoginClient answers an optional session instead of a status; a refusal reaches the
        // caller as a fault, as refusedCredentials shows.
        const auto client = Svc().LoginClient(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(client.has_value());
        QCOMPARE(client->FUserId, 1);
        QVERIFY(client->FSessionId > 0);
        QCOMPARE(Svc().GetUser(*client, 1, user), 0);

        // The agent's error trace.
        int first = 0;
        int next = 0;
        // AddJournalItem writes the new item's index through its last argument; two items must get
        // distinct positive indexes.
        QCOMPARE(Svc().AddJournalItem(m_session, QStringLiteral("demo"),
                                      QStringLiteral("THREAD ERROR"),
                                      QStringLiteral("Requête 13 : délai dépassé"), &first),
                 0);
        QCOMPARE(Svc().AddJournalItem(m_session, QStringLiteral("demo"),
                                      QStringLiteral("THREAD ERROR"),
                                      QStringLiteral("Requête 14 : délai dépassé"), &next),
                 0);
        QVERIFY(first > 0);
        QVERIFY(next > 0);
        QVERIFY(next != first);
    }

    void refusedCredentials_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringLiteral("demo") << QStringLiteral("Demo");
        QTest::newRow("empty password") << QStringLiteral("demo") << QString();
        QTest::newRow("unknown user") << QStringLiteral("inconnu") << QStringLiteral("demo");
        QTest::newRow("another user's password")
            << QStringLiteral("demo") << QStringLiteral("exploit2026");
    }

    void refusedCredentials() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        TRMSSession session;
        QVERIFY(Svc().Login(login, password, session) != 0);
        // The same credentials through LoginClient must raise a fault; a null text would mean the
        // call went through.
        QVERIFY(!FaultOf([&] { Svc().LoginClient(login, password); }).isNull());
    }

    void unknownSession_data() {
        QTest::addColumn<TSessionCall>("call");
        QTest::addColumn<bool>("answersStatus"); // otherwise the call is refused by a fault
        // Taken once, when the table is built, and captured by value, so every row asks about
        // fixed periods.
        const double now = NowUtc();
        const double today = TodayUtc();
        const auto status = [](const char* name, TSessionCall call) {
            QTest::newRow(name) << call << true;
        };
        const auto data = [](const char* name, TSessionCall call) {
            QTest::newRow(name) << call << false;
        };
        // A status row expects a non-zero status and no fault.
        status("AddJournalItem", [](TZazeServices& s, const TRMSSession& ses) {
            return s.AddJournalItem(ses, QStringLiteral("demo"), QStringLiteral("THREAD ERROR"),
                                    QStringLiteral("essai"));
        });
        status("GetUser", [](TZazeServices& s, const TRMSSession& ses) {
            TRMSUserData u;
            return s.GetUser(ses, 1, u);
        });
        status("SetAccount", [](TZazeServices& s, const TRMSSession& ses) {
            TRMSAccountData a;
            a.FiID = 1;
            return s.SetAccount(ses, a);
        });
        // Vehicle 101 and a slot within today, like the operations other tests add successfully,
        // so only the session should decide the answer.
        status("AddOperationEx", [today](TZazeServices& s, const TRMSSession& ses) {
            TRMSOperationData o = NewOperationData();
            o.FUnittId = 101;
            o.FdtBegin = today + 0.5;
            o.FdtEnd = today + 0.55;
            return s.AddOperationEx(ses, o);
        });
        status("SetProfileSendingMissionFromOperation",
               [](TZazeServices& s, const TRMSSession& ses) {
                   return s.SetProfileSendingMissionFromOperation(ses, 1, 1);
               });
        status("SendMissionFromOperation", [today](TZazeServices& s, const TRMSSession& ses) {
            return s.SendMissionFromOperation(ses, 101, 0, 1, QString(), QStringLiteral("Tournée"),
                                              QString(), today, today + 1);
        });
        status("DeleteOperations", [](TZazeServices& s, const TRMSSession& ses) {
            return s.DeleteOperations(ses, {1});
        });
        status("AcqAlert",
               [](TZazeServices& s, const TRMSSession& ses) { return s.AcqAlert(ses, 1); });
        status("ExecuteQuery", [](TZazeServices& s, const TRMSSession& ses) {
            // A statement of the form that maintenanceUpdates sees accepted, so a refusal here can
            // only come from the session.
            return s.ExecuteQuery(
                ses, QStringLiteral("UPDATE TBUNITEX SET UNITCTKMPERIOD=365 WHERE UNITID=101"));
        });
        status("XGetPlanningItems", [today](TZazeServices& s, const TRMSSession& ses) {
            QByteArray items;
            return s.XGetPlanningItems(ses, 0, today, today + 1, {101}, items);
        });
        status("XGetPlanningItemsSubContractors", [](TZazeServices& s, const TRMSSession& ses) {
            QByteArray items;
            return s.XGetPlanningItemsSubContractors(ses, 0, items);
        });
        status("XGetPlanningItemsNoDispatched", [](TZazeServices& s, const TRMSSession& ses) {
            QByteArray items;
            return s.XGetPlanningItemsNoDispatched(ses, 0, items);
        });
        status("TTWGetWorkingTimeFromDriversSA", [today](TZazeServices& s, const TRMSSession& ses) {
            QByteArray items;
            return s.TTWGetWorkingTimeFromDriversSA(ses, today - 1, today, {DriverKey("1001")},
                                                    items);
        });
        status("DoTTWGetDetailWorkingTimeFromDriversSA",
               [today](TZazeServices& s, const TRMSSession& ses) {
                   QByteArray items;
                   return s.DoTTWGetDetailWorkingTimeFromDriversSA(
                       ses, DriverKey("1001"), QString(), today - 1, today, items);
               });
        status("TTWGetWorkingTimesAlertsSA", [today](TZazeServices& s, const TRMSSession& ses) {
            QByteArray items;
            return s.TTWGetWorkingTimesAlertsSA(ses, 1, {}, today - 1, today, items);
        });
        status("GetDetailTripFromVehicleSA", [today](TZazeServices& s, const TRMSSession& ses) {
            QByteArray items;
            return s.GetDetailTripFromVehicleSA(ses, {101}, today, today + 1, items);
        });

        // A data row expects a fault. These calls answer data rather than a status, so the lambda
        // answers 0 and only the fault decides.
        data("GetCurrentAccount", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetCurrentAccount(ses);
            return 0;
        });
        data("GetFleetUnitsFromAccount", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetFleetUnitsFromAccount(ses);
            return 0;
        });
        data("GetUnitsIdFromFleetUnit", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetUnitsIdFromFleetUnit(ses, 1);
            return 0;
        });
        data("GetUnitsDetail", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetUnitsDetail(ses);
            return 0;
        });
        data("GetEntretiens", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetEntretiens(ses);
            return 0;
        });
        data("GetUnitsAndLastLocations", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetUnitsAndLastLocations(ses);
            return 0;
        });
        data("TTWGetLastDetailWorkingTime", [](TZazeServices& s, const TRMSSession& ses) {
            s.TTWGetLastDetailWorkingTime(ses, DriverKey("1001"));
            return 0;
        });
        data("TTWGetWorkingTimeFromDrivers", [today](TZazeServices& s, const TRMSSession& ses) {
            s.TTWGetWorkingTimeFromDrivers(ses, today - 1, today, {DriverKey("1001")});
            return 0;
        });
        data("DoTTWGetDetailWorkingTimeFromDrivers",
             [today](TZazeServices& s, const TRMSSession& ses) {
                 s.DoTTWGetDetailWorkingTimeFromDrivers(ses, DriverKey("1001"), QString(),
                                                        today - 1, today);
                 return 0;
             });
        data("TTWGetWorkingTimesAlerts", [today](TZazeServices& s, const TRMSSession& ses) {
            s.TTWGetWorkingTimesAlerts(ses, 1, {}, today - 1, today);
            return 0;
        });
        data("GetMessagesFromUnitsEx", [now](TZazeServices& s, const TRMSSession& ses) {
            s.GetMessagesFromUnitsEx(ses, {101}, now - 2, now, 100, 0, {});
            return 0;
        });
        data("GetDetailTripFromVehicle", [today](TZazeServices& s, const TRMSSession& ses) {
            s.GetDetailTripFromVehicle(ses, {101}, today, today + 1);
            return 0;
        });
        data("GetUnReadMsg", [now](TZazeServices& s, const TRMSSession& ses) {
            s.GetUnReadMsg(ses, now - 2, now, DriverKey("1002"));
            return 0;
        });
        data("GetAlertsUnacqByDateEx", [now](TZazeServices& s, const TRMSSession& ses) {
            s.GetAlertsUnacqByDateEx(ses, now - 3, now);
            return 0;
        });
        data("GetProfilesSendingMission", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetProfilesSendingMission(ses);
            return 0;
        });
        data("GetOperationTypesEx", [](TZazeServices& s, const TRMSSession& ses) {
            s.GetOperationTypesEx(ses);
            return 0;
        });
        data("GetOperationsWithCriteriaEx", [today](TZazeServices& s, const TRMSSession& ses) {
            s.GetOperationsWithCriteriaEx(ses, PlanningCriteria({101}, today, today + 1));
            return 0;
        });
    }

    // A session the backend does not know: the operations that answer a
    // status answer a non-zero one, the others are refused by a fault.
    void unknownSession() {
        QFETCH(TSessionCall, call);
        QFETCH(bool, answersStatus);
        TRMSSession unknown;
        // Only the session number is unusual: it is paired with the real demo user 1.
        unknown.FSessionId = 9999;
        unknown.FUserId = 1;
        int status = 0;
        // `status` stays 0 if the call throws, and only the status branch reads it.
        const QString fault = FaultOf([&] { status = call(Svc(), unknown); });
        if (answersStatus) {
            QVERIFY2(fault.isNull(), qPrintable(fault));
            QVERIFY(status != 0);
        } else {
            QVERIFY2(!fault.isNull(), "the call went through");
        }
    }

    void fleetsAndUnits() {
        const auto account = Svc().GetCurrentAccount(m_session);
        QVERIFY(account.has_value());
        // Device codes and driver codes start with the account name and a dot.
        const QString prefix = account->FsInfo4 + u'.';

        const TRMSArrayOfFleetUnit fleets = Svc().GetFleetUnitsFromAccount(m_session);
        // Fleets 1 and 2 must exist, and every fleet listed must belong to the caller's account.
        QVERIFY(FindIf(fleets, [](const auto& f) { return f.FiID == 1; }));
        QVERIFY(FindIf(fleets, [](const auto& f) { return f.FiID == 2; }));
        for (const auto& f : fleets) {
            QCOMPARE(f.FiAccountId, account->FiID);
            QVERIFY(!f.FsName.isEmpty());
        }

        const TRMSArrayOfId regional = Svc().GetUnitsIdFromFleetUnit(m_session, 1);
        const TRMSArrayOfId longHaul = Svc().GetUnitsIdFromFleetUnit(m_session, 2);
        QVERIFY(std::find(regional.begin(), regional.end(), 101) != regional.end());
        QVERIFY(std::find(longHaul.begin(), longHaul.end(), 125) != longHaul.end());
        // Fleet 1 holds units 101 to 112 and fleet 2 units 113 to 125, with no vehicle in both.
        for (int id : regional) {
            QVERIFY2(id >= 101 && id <= 112, qPrintable(QString::number(id)));
            QVERIFY(std::find(longHaul.begin(), longHaul.end(), id) == longHaul.end());
        }
        for (int id : longHaul)
            QVERIFY2(id >= 113 && id <= 125, qPrintable(QString::number(id)));
        // An unknown fleet answers an empty list, not a fault.
        QVERIFY(Svc().GetUnitsIdFromFleetUnit(m_session, 99).empty());

        // Every vehicle of the fleets has its details, its last position, its
        // maintenance record and its unit; device codes and driver codes carry
        // the WEBFLEET account name.
        const TRMSArrayOfUnitDetail details = Svc().GetUnitsDetail(m_session);
        // Each list is read once, and every vehicle of both fleets is then looked up in all four.
        const TRMSArrayOfUnitLocation locations = Svc().GetUnitsAndLastLocations(m_session);
        const TRMSArrayOfEntretien maintenance = Svc().GetEntretiens(m_session);
        const TRMSArrayOfUnit units = Svc().GetUnits();
        TRMSArrayOfId all = regional;
        all.insert(all.end(), longHaul.begin(), longHaul.end());
        for (int id : all) {
            const QByteArray what = QByteArray::number(id);
            const auto* d = FindIf(details, [id](const auto& x) { return x.FiUnitId == id; });
            QVERIFY2(d, what);
            // The device code must be longer than the prefix, so a code that is just the prefix
            // fails.
            QVERIFY2(d->FsDeviceCode.startsWith(prefix) && d->FsDeviceCode.size() > prefix.size(),
                     qPrintable(d->FsDeviceCode));
            QVERIFY2(!d->FsImmat.isEmpty(), what);
            const auto* l = FindIf(locations, [id](const auto& x) { return x.FiUnitID == id; });
            QVERIFY2(l, what);
            // The last position must lie within the valid ranges, so the -91/-181 marker of an
            // unknown position is not accepted here.
            QVERIFY2(l->FdLati >= -90 && l->FdLati <= 90 && l->FdLongi >= -180 && l->FdLongi <= 180,
                     what);
            // Allows one second beyond now for the clock moving between the calls.
            QVERIFY2(l->Fdt > 0 && l->Fdt <= NowUtc() + kSecond, what);
            QVERIFY2(l->FsResCode.startsWith(prefix), qPrintable(l->FsResCode));
            QVERIFY2(FindIf(maintenance, [id](const auto& x) { return x.FiUnitId == id; }), what);
            const auto* u = FindIf(units, [id](const auto& x) { return x.FiID == id; });
            QVERIFY2(u, what);
            QCOMPARE(u->FiAccountId, account->FiID);
        }
    }

    // The fleet administration: a WEBFLEET object becomes a backend unit,
    // takes another device code, and goes away.
    void webfleetUnitLifecycle() {
        int id = -1;
        // Account 1 and object number 077; the new unit's id is written back through the pointer.
        QCOMPARE(Svc().AddNewWebfleetUnit(1, QStringLiteral("077"), &id), 0);
        QVERIFY(id > 0);
        // Deletes the unit if the test stops early. After the deliberate deletion below, the
        // guard's call answers non-zero, and that status is ignored.
        const auto removal =
            qScopeGuard([&] { FaultOf([&] { Svc().DeleteUnitAndGroupAndDetail(id); }); });

        // Reads the details afresh on each call, so it reflects the latest change.
        const auto detailOf = [&]() -> std::optional<TRMSUnitDetailData> {
            for (const auto& d : Svc().GetUnitsDetail(m_session))
                if (d.FiUnitId == id)
                    return d;
            return std::nullopt;
        };
        const auto unitOf = [&]() -> std::optional<TRMSUnitData> {
            for (const auto& u : Svc().GetUnits())
                if (u.FiID == id)
                    return u;
            return std::nullopt;
        };
        QVERIFY(unitOf().has_value());
        // value_or gives an empty code when the detail is missing, so the comparison fails rather
        // than throwing. The code is the account name, a dot and the object number.
        QCOMPARE(detailOf().value_or(TRMSUnitDetailData{}).FsDeviceCode,
                 QStringLiteral("transdelmas.077"));

        // Changes the device code, the unit's name and the registration in one call; each is
        // checked in its own list below.
        QCOMPARE(Svc().ChangeDeviceCode(id, QStringLiteral("transdelmas.078"),
                                        QStringLiteral("Porteur frigorifique 078"),
                                        QStringLiteral("FG-078-LY")),
                 0);
        const auto detail = detailOf();
        QVERIFY(detail.has_value());
        QCOMPARE(detail->FsDeviceCode, QStringLiteral("transdelmas.078"));
        QCOMPARE(detail->FsImmat, QStringLiteral("FG-078-LY"));
        QCOMPARE(unitOf().value_or(TRMSUnitData{}).FsName,
                 QStringLiteral("Porteur frigorifique 078"));

        QCOMPARE(Svc().DeleteUnitAndGroupAndDetail(id), 0);
        QVERIFY(!unitOf().has_value());
        QVERIFY(!detailOf().has_value());
        // The unit is gone, so a second deletion answers non-zero.
        QVERIFY(Svc().DeleteUnitAndGroupAndDetail(id) != 0);
    }

    void refusedUnitAdministration_data() {
        QTest::addColumn<TSessionCall>("call");
        QTest::newRow("object already a unit")
            << TSessionCall([](TZazeServices& s, const TRMSSession&) {
                   // Object 001 already has a unit in the demo account.
                   return s.AddNewWebfleetUnit(1, QStringLiteral("001"));
               });
        QTest::newRow("unknown account") << TSessionCall([](TZazeServices& s, const TRMSSession&) {
            return s.AddNewWebfleetUnit(999, QStringLiteral("099"));
        });
        QTest::newRow("device code of no unit") << TSessionCall(
            [](TZazeServices& s, const TRMSSession&) {
                return s.ChangeDeviceCode(999, QStringLiteral("transdelmas.099"),
                                          QStringLiteral("Fantôme"), QStringLiteral("XX-000-XX"));
            });
        // -1 is the id no unit can have.
        QTest::newRow("deleting no unit") << TSessionCall(
            [](TZazeServices& s, const TRMSSession&) { return s.DeleteUnitAndGroupAndDetail(-1); });
    }

    void refusedUnitAdministration() {
        QFETCH(TSessionCall, call);
        // Each refused call must leave the unit list as it was, compared element by element in the
        // same order.
        const TRMSArrayOfUnit before = Svc().GetUnits();
        QVERIFY(call(Svc(), m_session) != 0);
        const TRMSArrayOfUnit after = Svc().GetUnits();
        QCOMPARE(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i], qPrintable(Differences(before[i], after[i])));
    }

    void messages_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("accents") << 101 << QStringLiteral("Éléphant à Mâcon, où ?");
        // The <br> is ordinary text in FsMsg and must come back exactly as written.
        QTest::newRow("line breaks")
            << 102 << QStringLiteral("Chargement quai 4<br>Départ prévu à 14h30");
        // The euro sign and the ligature lie outside Latin-1, so only UTF-8 carries them intact.
        QTest::newRow("beyond Latin-1") << 103 << QStringLiteral("Coût : 12 € – main-d’œuvre");
        QTest::newRow("XML special characters")
            << 104 << QStringLiteral("Client « Boiron » : <urgent> & fragile");
    }

    // A message stored as the messages tab builds it is read back unchanged.
    void messages() {
        QFETCH(int, unit);
        QFETCH(QString, text);
        const double now = NowUtc();
        TRMSMessageData m;
        m.FdDate = now;
        // -91 and -181 mark a message sent without a position.
        m.FdLati = -91;
        m.FdLongi = -181;
        m.FiQuality = 2;
        m.FiUnitId = unit;
        m.FiUserId = m_session.FUserId;
        m.FiStatusId = -1;
        m.FsMsg = text;
        m.FiReceived = -1;
        m.FiCommandId = 9;
        // InsertMessagesEx takes no session; the user is given by FiUserId.
        QCOMPARE(Svc().InsertMessagesEx({m}), 0);

        // Looks one hour either side of the stamp, and the message is found by its text.
        const TRMSArrayOfMessages found = Svc().GetMessagesFromUnitsEx(
            m_session, {unit}, now - 1.0 / 24, now + 1.0 / 24, 100, 0, {});
        const auto* stored = FindIf(found, [&](const auto& x) { return x.FsMsg == text; });
        QVERIFY2(stored, qPrintable(text));
        QCOMPARE(stored->FiUnitId, unit);
        QCOMPARE(stored->FiUserId, m_session.FUserId);
        QCOMPARE(stored->FiCommandId, 9);
        // The stored date must match within a second.
        QVERIFY(std::abs(stored->FdDate - now) <= kSecond);
        QVERIFY(stored->FiId > 0);

        // Another vehicle's messages do not include it.
        const TRMSArrayOfMessages other = Svc().GetMessagesFromUnitsEx(
            m_session, {125}, now - 1.0 / 24, now + 1.0 / 24, 100, 0, {});
        // Vehicle 125 is in the other fleet, and a message stored for one vehicle must not show up
        // for another.
        QVERIFY(!FindIf(other, [&](const auto& x) { return x.FsMsg == text; }));
    }

    void unreadMessages() {
        const double now = NowUtc();
        // Driver 1002 wrote to the office in the last hours of the demo.
        QVERIFY(Svc().GetUnReadMsg(m_session, now - 2, now + kSecond, DriverKey("1002")) > 0);
        // An unknown driver counts 0, and so does a one-day window 59 to 60 days back.
        QCOMPARE(Svc().GetUnReadMsg(m_session, now - 2, now + kSecond, DriverKey("9999")), 0);
        QCOMPARE(Svc().GetUnReadMsg(m_session, now - 60, now - 59, DriverKey("1002")), 0);
    }

    void planningReferenceLists() {
        const TRMSArrayOfProfileSendingMission profiles =
            Svc().GetProfilesSendingMission(m_session);
        // Sending profiles 1 and 2 must exist with names.
        for (int id : {1, 2}) {
            const auto* p = FindIf(profiles, [id](const auto& x) { return x.FiID == id; });
            QVERIFY2(p, qPrintable(QString::number(id)));
            QVERIFY(!p->FsName.isEmpty());
        }
        const TRMSArrayOfOperationType types = Svc().GetOperationTypesEx(m_session);
        // Operation types 1 to 3 must exist with a name and two colours set.
        for (int id : {1, 2, 3}) {
            const auto* t = FindIf(types, [id](const auto& x) { return x.FiID == id; });
            QVERIFY2(t, qPrintable(QString::number(id)));
            QVERIFY(!t->FsName.isEmpty());
            // A colour of 0 counts as unset.
            QVERIFY(t->FiColor1 != 0 && t->FiColor2 != 0);
        }
    }

    void planningCriteria_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("begin"); // days after the chosen day's midnight
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("listed");
        QTest::newRow("first vehicle, chosen day") << 101 << 0.5 << 0.05 << true;
        QTest::newRow("second vehicle, next day") << 102 << 1.5 << 0.05 << true;
        // Starts exactly at day + 2, the query's upper bound, which BETWEEN includes.
        QTest::newRow("starting on the upper bound") << 101 << 2.0 << 0.05 << true;
        QTest::newRow("starting on the lower bound") << 102 << 0.0 << 0.05 << true;
        QTest::newRow("vehicle not asked for") << 103 << 0.5 << 0.05 << false;
        QTest::newRow("the day after the next") << 101 << 2.5 << 0.05 << false;
        QTest::newRow("the day before") << 101 << -0.5 << 0.05 << false;
        // Overlapping the chosen day is not enough: only the start is tested.
        QTest::newRow("started the day before, ends on the chosen day")
            << 102 << -0.1 << 0.3 << false;
    }

    // The planning board's query selects by vehicle and by start:
    // "OPEBEGIN BETWEEN day AND day + 2" takes both whole-day bounds.
    void planningCriteria() {
        QFETCH(int, unit);
        QFETCH(double, begin);
        QFETCH(double, length);
        QFETCH(bool, listed);
        // The chosen day is ten days after today.
        const double day = TodayUtc() + 10;
        TRMSOperationData o = NewOperationData();
        o.FsName = QStringLiteral("Essai de sélection");
        o.FUnittId = unit;
        o.FdtBegin = day + begin;
        o.FdtEnd = o.FdtBegin + length;
        o.FdtLength = length;
        o.FOperationType.FiID = 1;
        int id = -1;
        // The add writes the operation's id back through the last argument.
        QCOMPARE(Svc().AddOperationEx(m_session, o, &id), 0);
        QVERIFY(id > 0);
        // Keep the guard in a named variable; it deletes the operation however the row ends.
        const auto removal = OperationRemoval(id);
        // The query asks for vehicles 101 and 102 over [day, day + 1), which PlanningCriteria
        // widens to day + 2.
        QCOMPARE(PlanningHas({101, 102}, day, id), listed);
    }

    // A mission as the new-mission dialog creates it: added, found on the
    // board and in the agent's planning attachment, given a sending profile,
    // sent, and deleted.
    void missionLifecycle() {
        const double day = TodayUtc();
        // The mission's address comes from the geocoder, as in the dialog.
        const auto address =
            Svc().GeocodeAddress(QStringLiteral("Rue Lamartine"), QStringLiteral("71000"),
                                 QStringLiteral("Mâcon"), QStringLiteral("F"));
        QVERIFY(address.has_value());

        TRMSOperationData o = NewOperationData();
        // The code is TV, a local time stamp to the millisecond, and the process id, so runs never
        // collide.
        o.FsCode =
            QStringLiteral("TV%1_%2")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                .arg(QCoreApplication::applicationPid());
        o.FsName = QStringLiteral("Livraison Boiron — Mâcon");
        o.FsDescription = QStringLiteral("Quai n°4, demander M. Lefèvre");
        o.FUnittId = 101;
        // 14:00 UTC today, one hour long.
        o.FdtBegin = day + 14.0 / 24;
        o.FdtLength = 1.0 / 24;
        o.FdtEnd = o.FdtBegin + o.FdtLength;
        // The mission takes the geocoded address and its coordinates.
        o.FAddress = *address;
        o.FdLati = address->FdLati;
        o.FdLongi = address->FdLongi;
        o.FOperationType.FiID = 2;
        o.FdQuantity = 1.0;
        int id = -1;
        QCOMPARE(Svc().AddOperationEx(m_session, o, &id), 0);
        QVERIFY(id > 0);
        const auto removal = OperationRemoval(id);

        // On the board, newest first, with everything the dialog set.
        const TRMSArrayOfOperation board = Svc().GetOperationsWithCriteriaEx(
            m_session, PlanningCriteria({101, 102}, day, day + 1));
        // Found by id among everything on the board for vehicles 101 and 102 that day.
        const auto* stored = FindIf(board, [id](const auto& x) { return x.FiID == id; });
        QVERIFY(stored);
        // The expectation is the record sent plus what the backend sets itself: the id, the first
        // and last users, and the change stamps.
        TRMSOperationData expected = o;
        expected.FiID = id;
        expected.FFirstUserId = stored->FFirstUserId;
        expected.FdtFirstChange = stored->FdtFirstChange;
        expected.FLastUserId = stored->FLastUserId;
        expected.FdtLastChange = stored->FdtLastChange;
        QVERIFY2(*stored == expected, qPrintable(Differences(expected, *stored)));
        // Each start must be no earlier than the next one's.
        for (size_t i = 1; i < board.size(); ++i)
            QVERIFY2(board[i - 1].FdtBegin >= board[i].FdtBegin, "not newest first");

        // The agent's planning request gets it as a packed record.
        QByteArray items;
        // Status 0 and the packed records come back through `items`.
        QCOMPARE(Svc().XGetPlanningItems(m_session, 0, day, day + 1, {101}, items), 0);
        const TRMSArrayOfOperation planned = DecodeResponse<TRMSOperationData>(items);
        const auto* packed = FindIf(planned, [id](const auto& x) { return x.FiID == id; });
        QVERIFY(packed);
        // The packed form may not carry every element, so the board's record goes through AsPacked
        // before the comparison.
        QVERIFY2(*packed == AsPacked(*stored), qPrintable(Differences(AsPacked(*stored), *packed)));
        // Only vehicle 101 was asked for, so every packed operation must be on it.
        for (const auto& p : planned)
            QCOMPARE(p.FUnittId, 101);

        // Gives the mission sending profile 2; an unknown operation is then refused.
        QCOMPARE(Svc().SetProfileSendingMissionFromOperation(m_session, id, 2), 0);
        QVERIFY(Svc().SetProfileSendingMissionFromOperation(m_session, 999999, 1) != 0);
        // Sends the missions of vehicle 101 for today with profile 2.
        QCOMPARE(Svc().SendMissionFromOperation(
                     m_session, 101, 0, 2, QString(), QStringLiteral("Tournée du jour"),
                     QStringLiteral("Livraison Boiron à Mâcon"), day, day + 1),
                 0);

        // After deletion the operation is gone from the board and from the agent's attachment; the
        // guard's later delete only answers a status that is ignored.
        QCOMPARE(Svc().DeleteOperations(m_session, {id}), 0);
        QVERIFY(!PlanningHas({101, 102}, day, id));
        QCOMPARE(Svc().XGetPlanningItems(m_session, 0, day, day + 1, {101}, items), 0);
        QVERIFY(!FindIf(DecodeResponse<TRMSOperationData>(items),
                        [id](const auto& x) { return x.FiID == id; }));
    }

    // A mission without a vehicle waits among the undispatched ones and on
    // no vehicle's planning.
    void undispatchedMissions() {
        const double day = TodayUtc();
        // A new operation's vehicle id is -1 (see newRecordDefaults), which leaves this mission
        // without a vehicle.
        TRMSOperationData o = NewOperationData();
        o.FsName = QStringLiteral("Enlèvement à affecter");
        o.FdtBegin = day + 9.0 / 24;
        o.FdtEnd = o.FdtBegin + 0.5 / 24;
        o.FOperationType.FiID = 2;
        int id = -1;
        // Status 0 and an id written back, as in the other adds.
        QCOMPARE(Svc().AddOperationEx(m_session, o, &id), 0);
        QVERIFY(id > 0);
        const auto removal = OperationRemoval(id);

        QByteArray items;
        // The undispatched missions come as packed records in `items`.
        QCOMPARE(Svc().XGetPlanningItemsNoDispatched(m_session, 0, items), 0);
        const TRMSArrayOfOperation waiting = DecodeResponse<TRMSOperationData>(items);
        const auto* found = FindIf(waiting, [id](const auto& x) { return x.FiID == id; });
        QVERIFY(found);
        QCOMPARE(found->FsName, o.FsName);
        // Each mission listed must have no vehicle, an id of 0 or below.
        for (const auto& w : waiting)
            QVERIFY2(w.FUnittId <= 0, qPrintable(QString::number(w.FiID)));

        // Six vehicles of the first fleet for the whole day; the mission is on none of them.
        QCOMPARE(Svc().XGetPlanningItems(m_session, 0, day, day + 1, {101, 102, 103, 104, 105, 106},
                                         items),
                 0);
        QVERIFY(!FindIf(DecodeResponse<TRMSOperationData>(items),
                        [id](const auto& x) { return x.FiID == id; }));

        // The demo carrier has no subcontractors.
        QCOMPARE(Svc().XGetPlanningItemsSubContractors(m_session, 0, items), 0);
        // An empty attachment decodes to an empty list.
        QVERIFY(DecodeResponse<TRMSOperationData>(items).empty());
    }

    void subscriptions_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("webfleetAccount");
        QTest::addColumn<int>("answer"); // 0 created, 201 account exists, -1 any other refusal
        // A new e-mail and a new account name are accepted with 0.
        QTest::newRow("new carrier") << QStringLiteral("contact@transports-nouveaux.example")
                                     << QStringLiteral("transnouveaux") << 0;
        // An account name that a customer already uses answers 201.
        QTest::newRow("WEBFLEET account of a customer")
            << QStringLiteral("contact@autre.example") << QStringLiteral("transdelmas") << 201;
        // A missing e-mail or a missing account must be refused with some status other than 0 or
        // 201.
        QTest::newRow("no e-mail") << QString() << QStringLiteral("transvide") << -1;
        QTest::newRow("no WEBFLEET account")
            << QStringLiteral("contact@autre.example") << QString() << -1;
    }

    // The subscription form tells "created" (0) and "the account exists"
    // (201) from any other refusal.
    void subscriptions() {
        QFETCH(QString, email);
        QFETCH(QString, webfleetAccount);
        QFETCH(int, answer);
        // The form is filled by Subscription from the row's e-mail and account.
        const int status = Svc().BrisalSubscribe(Subscription(email, webfleetAccount));
        // Rows with a negative expectation accept any status except 0 and 201.
        if (answer >= 0)
            QCOMPARE(status, answer);
        else
            QVERIFY2(status != 0 && status != 201, qPrintable(QString::number(status)));
    }

    void subscribingTwice() {
        const TRMSSubscription s = Subscription(QStringLiteral("exploitation@rhone-fret.example"),
                                                QStringLiteral("rhonefret"));
        // The first subscription creates the carrier; the same form again meets the account the
        // first one made, so it answers 201.
        QCOMPARE(Svc().BrisalSubscribe(s), 0);
        QCOMPARE(Svc().BrisalSubscribe(s), 201);
    }

    // The totals of drivers, plain and as an attachment.
    void workingTimeTotals() {
        const double today = TodayUtc();
        // Two demo drivers and one unknown number; the unknown one still gets a record, flagged by
        // its error.
        const TRMSArrayOfString drivers{DriverKey("1001"), DriverKey("1018"), DriverKey("9999")};
        // The plain answer and the attachment are asked for the same week, one after the other.
        const TTTWArrayOfTotalWorkingTime plain =
            Svc().TTWGetWorkingTimeFromDrivers(m_session, today - 7, today, drivers);
        QByteArray items;
        QCOMPARE(Svc().TTWGetWorkingTimeFromDriversSA(m_session, today - 7, today, drivers, items),
                 0);

        // One record per driver asked for, whether known or not.
        QCOMPARE(int(plain.size()), int(drivers.size()));
        for (const QString& key : drivers) {
            const auto* t = FindIf(plain, [&](const auto& x) { return x.FsDriverNo == key; });
            QVERIFY2(t, qPrintable(key));
            // The unknown driver only needs its error set; the figure checks below do not apply to
            // it.
            if (key == DriverKey("9999")) {
                QVERIFY(t->FiError != 0);
                continue;
            }
            QCOMPARE(t->FiError, 0);
            QVERIFY(!t->FsDriverName.isEmpty());
            QVERIFY(t->FdDriving > 0);
            // The record's start and end lie within the week asked for.
            QVERIFY(t->FdtStartTime >= today - 7 && t->FdtEndTime <= today);
        }
        // The figures relative to now may move by a second between the calls.
        const QString diff = AttachmentDifferences(plain, items, 2 * kSecond);
        // Figures relative to now may move between the two calls, so the attachment gets two
        // seconds of tolerance.
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void totalsAgreeWithActivities_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("daysAgo"); // the first day with driving from there back
        QTest::newRow("regional driver, yesterday") << QStringLiteral("1001") << 1;
        QTest::newRow("night driver, two days ago") << QStringLiteral("1010") << 2;
        QTest::newRow("driver with infractions, four days ago") << QStringLiteral("1005") << 4;
        QTest::newRow("long-haul driver, a week ago") << QStringLiteral("1020") << 7;
    }

    // One driver's totals of one past working day are the sums of the
    // activities of that day, each cut to the day.
    void totalsAgreeWithActivities() {
        QFETCH(QString, driver);
        QFETCH(int, daysAgo);
        // Codes 5 and 50 both mean driving, as KindOfCode groups them.
        const auto drives = [](const TTTWWorkingTimes& a) {
            return a.FiWorkState == 5 || a.FiWorkState == 50;
        };
        double from = 0;
        TTTWArrayOfWorkingTimes activities;
        // Walks back one day at a time, for at most seven days, until a day has driving; a day
        // without driving is cleared so the loop goes on. For daysAgo 2 it tries 2, 3 and so on up
        // to 8 days back.
        for (int back = daysAgo; back < daysAgo + 7 && activities.empty(); ++back) {
            from = TodayUtc() - back;
            activities = Svc().DoTTWGetDetailWorkingTimeFromDrivers(m_session, DriverKey(driver),
                                                                    QString(), from, from + 1);
            // A day with activities but no driving does not count.
            if (!FindIf(activities, drives))
                activities.clear();
        }
        QVERIFY2(!activities.empty(), "no day with driving in a week");
        // The totals are asked for the same day as the activities.
        const double to = from + 1;
        const TTTWArrayOfTotalWorkingTime totals =
            Svc().TTWGetWorkingTimeFromDrivers(m_session, from, to, {DriverKey(driver)});
        // Exactly one record, for the one driver asked for.
        QCOMPARE(int(totals.size()), 1);
        const TTWTotalWorkingTime& t = totals.front();

        // Used as the end of any activity still running, as in LengthWithin.
        const double now = NowUtc();
        // The codes of each kind as KindOfCode groups them, each paired with its total. Activities
        // with other codes are counted in none of the sums.
        const struct {
            const char* name;
            std::vector<int> codes;
            double total;
        } kinds[] = {{"driving", {5, 50}, t.FdDriving},
                     {"work", {4, 40, 6, 60}, t.FdWorking},
                     {"availability", {3, 30}, t.FdStandBy},
                     {"rest", {2, 20}, t.FdPause}};
        QStringList wrong;
        for (const auto& k : kinds) {
            // Sums every activity of the kind, each clipped to the day.
            double sum = 0;
            for (const auto& a : activities)
                if (std::find(k.codes.begin(), k.codes.end(), a.FiWorkState) != k.codes.end())
                    sum += LengthWithin(a, from, to, now);
            // A second of slack per kind; the message gives both figures in minutes, 1440 to a
            // day.
            if (std::abs(sum - k.total) > kSecond)
                wrong.append(QStringLiteral("%1: %2 min in the activities, %3 min in the totals")
                                 .arg(QLatin1String(k.name))
                                 .arg(sum * 1440, 0, 'f', 2)
                                 .arg(k.total * 1440, 0, 'f', 2));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void workingTimeDetail() {
        const double today = TodayUtc();
        // Driver 1001 over the three days before today.
        const TTTWArrayOfWorkingTimes plain = Svc().DoTTWGetDetailWorkingTimeFromDrivers(
            m_session, DriverKey("1001"), QString(), today - 3, today);
        QVERIFY(!plain.empty());
        for (size_t i = 0; i < plain.size(); ++i) {
            QCOMPARE(plain[i].FsDriverNo, DriverKey("1001"));
            // Each activity must start before the window ends, and end after it starts or still be
            // running, so it overlaps [today - 3, today).
            QVERIFY(plain[i].FdtStartTime < today);
            QVERIFY(plain[i].FdtEndTime == 0 || plain[i].FdtEndTime > today - 3);
            if (i > 0)
                QVERIFY2(plain[i - 1].FdtStartTime >= plain[i].FdtStartTime, "not newest first");
        }
        QByteArray items;
        QCOMPARE(Svc().DoTTWGetDetailWorkingTimeFromDriversSA(m_session, DriverKey("1001"),
                                                              QString(), today - 3, today, items),
                 0);
        // No tolerance: unlike the totals, these records hold nothing relative to now.
        const QString diff = AttachmentDifferences(plain, items, 0);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        // By pattern: every driver whose number matches, and only those.
        const TTTWArrayOfWorkingTimes matching = Svc().DoTTWGetDetailWorkingTimeFromDrivers(
            m_session, QString(), DriverKey("100%"), today - 1, today);
        // Collects the distinct driver keys returned for the pattern.
        QSet<QString> seen;
        // Accepts only the demo account's keys from 1000 to 1009.
        const QRegularExpression number(QStringLiteral("^transdelmas\\.100\\d$"));
        for (const auto& a : matching) {
            QVERIFY2(number.match(a.FsDriverNo).hasMatch(), qPrintable(a.FsDriverNo));
            seen.insert(a.FsDriverNo);
        }
        // At least drivers 1001 and 1009 must be among them.
        QVERIFY(seen.contains(DriverKey("1001")));
        QVERIFY(seen.contains(DriverKey("1009")));
    }

    void lastActivity() {
        // Driver 1003's last activity.
        const auto last = Svc().TTWGetLastDetailWorkingTime(m_session, DriverKey("1003"));
        QVERIFY(last.has_value());
        QCOMPARE(last->FsDriverNo, DriverKey("1003"));
        const double now = NowUtc();
        const TTTWArrayOfWorkingTimes recent = Svc().DoTTWGetDetailWorkingTimeFromDrivers(
            m_session, DriverKey("1003"), QString(), now - 7, now + kSecond);
        QVERIFY(!recent.empty());
        // The detail is newest first, so its first record must be that last activity.
        QVERIFY2(recent.front() == *last, qPrintable(Differences(recent.front(), *last)));

        // A driver without activity has none.
        QEXPECT_FAIL("",
                     "the generated skeleton writes a null result as an empty element, which "
                     "reads back as an empty record instead of none",
                     Continue);
        QVERIFY(!Svc().TTWGetLastDetailWorkingTime(m_session, DriverKey("9999")).has_value());
    }

    void infractions() {
        const double today = TodayUtc();
        const TRMSArrayOfString drivers{DriverKey("1005")};
        // Account 1, driver 1005, over the two weeks before today.
        const TTTWArrayOfWorkingTimesAlerts plain =
            Svc().TTWGetWorkingTimesAlerts(m_session, 1, drivers, today - 14, today);
        QVERIFY(!plain.empty());
        for (const auto& a : plain) {
            QCOMPARE(a.FiAccountId, 1);
            // The driver is only required to appear within FsResCode, not to equal it.
            QVERIFY2(a.FsResCode.contains(QLatin1String("1005")), qPrintable(a.FsResCode));
        }
        QByteArray items;
        QCOMPARE(Svc().TTWGetWorkingTimesAlertsSA(m_session, 1, drivers, today - 14, today, items),
                 0);
        // Two seconds of tolerance, as for the totals, since these records may also move with the
        // clock.
        const QString diff = AttachmentDifferences(plain, items, 2 * kSecond);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        // Another account's infractions are not the caller's to read.
        QVERIFY(Svc().TTWGetWorkingTimesAlerts(m_session, 2, drivers, today - 14, today).empty());
    }

    void trips() {
        const double today = TodayUtc();
        // Vehicles 101 and 102, over today only.
        const TRMSArrayOfTrip plain =
            Svc().GetDetailTripFromVehicle(m_session, {101, 102}, today, today + 1);
        QVERIFY(!plain.empty());
        for (const auto& t : plain) {
            QVERIFY(t.FiUnitId == 101 || t.FiUnitId == 102);
            QVERIFY(t.FdtDate.isValid());
            // FdtDate is a QDateTime; it is turned into a UTC day number to be compared with the
            // day's bounds.
            const double at = ToTDateTime(t.FdtDate.toUTC());
            QVERIFY2(at >= today && at < today + 1, qPrintable(t.FdtDate.toString(Qt::ISODate)));
        }
        QByteArray items;
        QCOMPARE(Svc().GetDetailTripFromVehicleSA(m_session, {101, 102}, today, today + 1, items),
                 0);
        const QString diff = AttachmentDifferences(plain, items, 0);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void alerts() {
        const double now = NowUtc();
        // From three days back to one second after now, so alerts created up to now are included.
        const double from = now - 3;
        const double to = now + kSecond;
        // Open alerts are those with no acknowledging user.
        const TRMSArrayOfAlert open = Svc().GetAlertsUnacqByDateEx(m_session, from, to);
        QVERIFY(!open.empty());
        for (const auto& a : open) {
            // An open alert has FiUserAcq 0 and belongs to account 1.
            QCOMPARE(a.FiUserAcq, 0);
            QCOMPARE(a.FiAccount, 1);
            QVERIFY(a.FdtCreation >= from && a.FdtCreation < to);
        }
        // The lone-worker alarm of the demo was acknowledged: counted, not listed.
        QVERIFY(Svc().GetNbAlertsByDateAndType(1, from, to, int(TRMSAlertType::atPti), QString()) >
                0);
        // The lone-worker alarm is counted above but absent here, because it was acknowledged.
        QVERIFY(!FindIf(open, [](const auto& a) { return a.FAlertType == TRMSAlertType::atPti; }));
        // Account 1 has navigation alerts in the window; account 2 has none.
        QVERIFY(Svc().GetNbAlertsByDateAndType(1, from, to, int(TRMSAlertType::atNavigation),
                                               QString()) > 0);
        QCOMPARE(Svc().GetNbAlertsByDateAndType(2, from, to, int(TRMSAlertType::atNavigation),
                                                QString()),
                 0);

        // Acknowledges the first open alert. It must then leave the open list, and a second
        // acknowledgement of it answers non-zero, as does an unknown id.
        const int id = open.front().FiAlertID;
        QCOMPARE(Svc().AcqAlert(m_session, id), 0);
        const TRMSArrayOfAlert still = Svc().GetAlertsUnacqByDateEx(m_session, from, to);
        QVERIFY(!FindIf(still, [id](const auto& a) { return a.FiAlertID == id; }));
        QVERIFY(Svc().AcqAlert(m_session, id) != 0);
        QVERIFY(Svc().AcqAlert(m_session, 999999) != 0);
    }

    void alertRules() {
        const int kType = 12; // a rule type the demo account has not set
        // Re-reads all rules of account 1 on each call and keeps those of type 12.
        const auto rulesOfType = [&] {
            TTWArrayOfWorkingTimesAlertConfig r;
            for (const auto& c : Svc().TTWGetWorkingTimesAlertConfig(1, false))
                if (c.FiType == kType)
                    r.push_back(c);
            return r;
        };
        const TTWArrayOfWorkingTimesAlertConfig all = Svc().TTWGetWorkingTimesAlertConfig(1, false);
        QVERIFY(!all.empty());
        for (const auto& c : all) {
            QCOMPARE(c.FiAccountId, 1);
            QVERIFY(c.FiID > 0);
        }
        // Every rule in the list asked for with true must also be in the full list.
        for (const auto& c : Svc().TTWGetWorkingTimesAlertConfig(1, true))
            QVERIFY(FindIf(all, [&](const auto& x) { return x.FiID == c.FiID; }));
        QVERIFY(rulesOfType().empty());

        // A rule the dialog did not find goes with the id -1 and is stored.
        TTWWorkingTimesAlertConfig rule;
        // A new rule's id is -1.
        QCOMPARE(rule.FiID, -1);
        rule.FiAccountId = 1;
        rule.FiType = kType;
        rule.FsDesc = QStringLiteral("Arrêt prolongé à Mâcon");
        rule.FbPushWarningToDriver = true;
        rule.FbPushAlertToDb = true;
        rule.FiValue1 = 45;
        rule.FiValue2 = 90;
        rule.FsValue1 = QStringLiteral("exploitation@transports-delmas.example");
        // Status 0 for a stored rule.
        QCOMPARE(Svc().TTWSetWorkingTimesAlertConfig(rule), 0);
        // Exactly one rule of type 12 must now exist, with a positive id.
        TTWArrayOfWorkingTimesAlertConfig stored = rulesOfType();
        QCOMPARE(int(stored.size()), 1);
        QVERIFY(stored.front().FiID > 0);
        // Apart from the id the backend gave it, the stored rule must equal the one sent.
        TTWWorkingTimesAlertConfig expected = rule;
        expected.FiID = stored.front().FiID;
        QVERIFY2(stored.front() == expected, qPrintable(Differences(expected, stored.front())));

        // Changing it, with the id it was loaded with, keeps one rule.
        TTWWorkingTimesAlertConfig changed = stored.front();
        // Changes two fields of the rule as loaded, keeping its id, so the backend updates the
        // rule instead of adding one.
        changed.FiValue1 = 60;
        changed.FbPushAlertToSms = true;
        // Status 0, and the count of type-12 rules must stay at one.
        QCOMPARE(Svc().TTWSetWorkingTimesAlertConfig(changed), 0);
        stored = rulesOfType();
        QCOMPARE(int(stored.size()), 1);
        QVERIFY2(stored.front() == changed, qPrintable(Differences(changed, stored.front())));

        // The same rule for account 999 must be refused.
        TTWWorkingTimesAlertConfig foreign = rule;
        foreign.FiAccountId = 999;
        QVERIFY(Svc().TTWSetWorkingTimesAlertConfig(foreign) != 0);
    }

    void configValues() {
        // A known key must go through without a fault; its value is not checked.
        QVERIFY(
            FaultOf([&] { Svc().GetConfigValue(QStringLiteral("TARVELINAROVersion")); }).isNull());
        // An unknown key answers an empty text, not a fault.
        QVERIFY(Svc().GetConfigValue(QStringLiteral("CléInconnue")).isEmpty());
    }

    void accountUpdate() {
        const auto original = Svc().GetCurrentAccount(m_session);
        QVERIFY(original.has_value());
        // Writes the original account back however the test ends; a fault during that is caught.
        const auto restore =
            qScopeGuard([&] { FaultOf([&] { Svc().SetAccount(m_session, *original); }); });

        // Only FsInfo7 changes, set to two entries separated by ';'.
        TRMSAccountData changed = *original;
        changed.FsInfo7 = QStringLiteral(
            "direction@transports-delmas.example;comptabilité@transports-delmas.example");
        // Status 0, and the account read back must equal what was set.
        QCOMPARE(Svc().SetAccount(m_session, changed), 0);
        const auto reread = Svc().GetCurrentAccount(m_session);
        QVERIFY(reread.has_value());
        QVERIFY2(*reread == changed, qPrintable(Differences(changed, *reread)));

        // Only the caller's own account can be changed.
        TRMSAccountData other = changed;
        // Account 2 is not the caller's, so the change must be refused and the caller's own
        // account left as it was.
        other.FiID = 2;
        other.FsInfo7 = QStringLiteral("intrus@ailleurs.example");
        QVERIFY(Svc().SetAccount(m_session, other) != 0);
        const auto after = Svc().GetCurrentAccount(m_session);
        QVERIFY(after.has_value());
        QVERIFY2(*after == changed, qPrintable(Differences(changed, *after)));
    }

    void maintenanceUpdates_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QJsonObject>("values");
        // The values row maps the statement's columns to JSON elements: UNITCTKMNEXT to
        // dCTLastDate and UNITCTKMPERIOD to iCTPeriod.
        QTest::newRow("inspection")
            << 101
            << QStringLiteral(
                   "UPDATE TBUNITEX SET UNITCTKMNEXT=46000,UNITCTKMPERIOD=730 WHERE UNITID=101")
            << QJsonObject{{"dCTLastDate", 46000}, {"iCTPeriod", 730}};
        QTest::newRow("servicing")
            << 102
            << QStringLiteral("UPDATE TBUNITEX SET UNITREVKMNEXT=412000,UNITREVKMPERIOD=60000 "
                              "WHERE UNITID=102")
            << QJsonObject{{"dREVLastDate", 412000}, {"iREVPeriod", 60000}};
        QTest::newRow("lease")
            << 103
            << QStringLiteral("UPDATE TBUNITEX SET UNITLLDDTBEGIN=45000,UNITLLDDTEND=46095,"
                              "UNITLLDKMINIT=120000,UNITLLDKMCONTRAT=450000 WHERE UNITID=103")
            << QJsonObject{{"dLLDBegin", 45000},
                           {"dLLDEnd", 46095},
                           {"dLLDKMInit", 120000},
                           {"dLLDKMMax", 450000}};
        // Zero values are accepted too.
        QTest::newRow("inspection switched off")
            << 104
            << QStringLiteral(
                   "UPDATE TBUNITEX SET UNITCTKMNEXT=0,UNITCTKMPERIOD=0 WHERE UNITID=104")
            << QJsonObject{{"dCTLastDate", 0}, {"iCTPeriod", 0}};
    }

    // The maintenance editors' statements change their vehicle's values, and
    // nothing else.
    void maintenanceUpdates() {
        QFETCH(int, unit);
        QFETCH(QString, statement);
        QFETCH(QJsonObject, values);
        // The maintenance records before and after the statement are compared in the same order.
        const TRMSArrayOfEntretien before = Svc().GetEntretiens(m_session);
        QCOMPARE(Svc().ExecuteQuery(m_session, statement), 0);
        const TRMSArrayOfEntretien after = Svc().GetEntretiens(m_session);
        QCOMPARE(after.size(), before.size());
        QStringList wrong;
        for (size_t i = 0; i < before.size(); ++i) {
            // The changed vehicle's expected record is its old JSON with the row's values laid
            // over it; every other vehicle must be unchanged.
            QJsonObject expected = ToJson(before[i]);
            if (before[i].FiUnitId == unit)
                for (auto it = values.begin(); it != values.end(); ++it)
                    expected.insert(it.key(), it.value());
            // Lists the elements that differ for each vehicle.
            const QStringList d = DifferencesOf(expected, ToJson(after[i]), 0, QString());
            if (!d.isEmpty())
                wrong.append(
                    QStringLiteral("unit %1: %2").arg(before[i].FiUnitId).arg(d.join(u' ')));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void refusedStatements_data() {
        QTest::addColumn<QString>("statement");
        const auto row = [](const char* name, const char* sql) {
            QTest::newRow(name) << QString::fromLatin1(sql);
        };
        // Each row breaks one of the rules shown by the accepted statements: table TBUNITEX, one
        // of the known columns, one UPDATE, WHERE UNITID equal to an existing unit, and plain
        // integer values.
        row("another table", "UPDATE TBUNIT SET UNITCTKMPERIOD=365 WHERE UNITID=101");
        row("another column", "UPDATE TBUNITEX SET UNITKMINIT=5 WHERE UNITID=101");
        // A single unknown column refuses the whole statement, the known one included.
        row("one known column and one other",
            "UPDATE TBUNITEX SET UNITCTKMPERIOD=365,UNITKMINIT=5 WHERE UNITID=101");
        row("a select", "SELECT * FROM TBUNITEX WHERE UNITID=101");
        row("a drop", "DROP TABLE TBUNITEX");
        // Anything after a semicolon refuses the statement, even a second update of the same kind.
        row("a second statement",
            "UPDATE TBUNITEX SET UNITCTKMPERIOD=365 WHERE UNITID=101; DELETE FROM TBUNITEX");
        row("a second update", "UPDATE TBUNITEX SET UNITCTKMPERIOD=365 WHERE UNITID=101;UPDATE "
                               "TBUNITEX SET UNITCTKMPERIOD=365 WHERE UNITID=102");
        // The condition must be the bare unit id, nothing more.
        row("a wider condition", "UPDATE TBUNITEX SET UNITCTKMPERIOD=365 WHERE UNITID=101 OR 1=1");
        // Decimal, quoted and computed values are each refused.
        row("a decimal value", "UPDATE TBUNITEX SET UNITCTKMPERIOD=365.5 WHERE UNITID=101");
        row("a text value", "UPDATE TBUNITEX SET UNITCTKMPERIOD='365' WHERE UNITID=101");
        row("a computed value",
            "UPDATE TBUNITEX SET UNITCTKMPERIOD=UNITCTKMPERIOD+1 WHERE UNITID=101");
        row("no row condition", "UPDATE TBUNITEX SET UNITCTKMPERIOD=365");
        row("an id of no unit", "UPDATE TBUNITEX SET UNITCTKMPERIOD=365 WHERE UNITID=999");
        // -1 is the id of no vehicle.
        row("no vehicle chosen", "UPDATE TBUNITEX SET UNITCTKMPERIOD=365 WHERE UNITID=-1");
    }

    void refusedStatements() {
        QFETCH(QString, statement);
        const TRMSArrayOfEntretien before = Svc().GetEntretiens(m_session);
        // Any non-zero status counts, and every maintenance record must then be left exactly as it
        // was.
        QVERIFY(Svc().ExecuteQuery(m_session, statement) != 0);
        const TRMSArrayOfEntretien after = Svc().GetEntretiens(m_session);
        QCOMPARE(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i], qPrintable(Differences(before[i], after[i])));
    }

    void geocoding_data() {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("located");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("demo town") << QStringLiteral("Rue Lamartine") << QStringLiteral("71000")
                                   << QStringLiteral("Mâcon") << true << 46.3069 << 4.8287;
        // The town in capitals and without its accent is still found at the same place.
        QTest::newRow("town without its accent")
            << QString() << QString() << QStringLiteral("MACON") << true << 46.3069 << 4.8287;
        QTest::newRow("postcode only")
            << QString() << QStringLiteral("38000") << QString() << true << 45.1885 << 5.7245;
        // An unknown address still answers a record, with status U, quality -1 and the -91/-181
        // coordinates.
        QTest::newRow("unknown town")
            << QStringLiteral("1 rue de Nulle Part") << QStringLiteral("99999")
            << QStringLiteral("Trifouillis-les-Oies") << false << -91.0 << -181.0;
    }

    void geocoding() {
        QFETCH(QString, street);
        QFETCH(QString, zip);
        QFETCH(QString, city);
        QFETCH(bool, located);
        QFETCH(double, lat);
        QFETCH(double, lon);
        // Country F in every row.
        const auto a = Svc().GeocodeAddress(street, zip, city, QStringLiteral("F"));
        QVERIFY(a.has_value());
        QCOMPARE(a->FsCountry, QStringLiteral("F"));
        // Coordinates are compared within 1e-6 degree, including the out-of-range marker of the
        // unknown address.
        QVERIFY(std::abs(a->FdLati - lat) < 1e-6);
        QVERIFY(std::abs(a->FdLongi - lon) < 1e-6);
        // A located address has a status other than U, a quality of 0 or more, and a non-blank
        // locality.
        if (located) {
            QVERIFY(a->FsStatus != QLatin1String("U"));
            QVERIFY(a->FiQualityGeo >= 0);
            QVERIFY(!a->FsLocality.trimmed().isEmpty());
        } else {
            QCOMPARE(a->FsStatus, QStringLiteral("U"));
            QCOMPARE(a->FiQualityGeo, -1);
        }
    }

    void controlService() {
        // The control service answers while no switch is on.
        QVERIFY(Svc().IsAlive());
    }

    // ---- Fault switches ----------------------------------------------------

    void faultSwitch_data() {
        QTest::addColumn<TSessionCall>("call");
        // Calls that take no session ignore the one they are given.
        QTest::newRow("Login") << TSessionCall([](TZazeServices& s, const TRMSSession&) {
            TRMSSession session;
            return s.Login(QStringLiteral("demo"), QStringLiteral("demo"), session);
        });
        QTest::newRow("GetConfigValue") << TSessionCall([](TZazeServices& s, const TRMSSession&) {
            s.GetConfigValue(QStringLiteral("TARVELINAROVersion"));
            return 0;
        });
        QTest::newRow("GetUnitsDetail")
            << TSessionCall([](TZazeServices& s, const TRMSSession& ses) {
                   s.GetUnitsDetail(ses);
                   return 0;
               });
        QTest::newRow("AcqAlert") << TSessionCall([](TZazeServices& s, const TRMSSession& ses) {
            // An unknown alert id would normally answer a status; with the switch on, the fault
            // must come first.
            s.AcqAlert(ses, 999999);
            return 0;
        });
        QTest::newRow("XGetPlanningItems")
            << TSessionCall([](TZazeServices& s, const TRMSSession& ses) {
                   QByteArray items;
                   return s.XGetPlanningItems(ses, 0, TodayUtc(), TodayUtc() + 1, {101}, items);
               });
        QTest::newRow("GeocodeAddress") << TSessionCall([](TZazeServices& s, const TRMSSession&) {
            s.GeocodeAddress(QString(), QString(), QStringLiteral("Lyon"), QStringLiteral("F"));
            return 0;
        });
    }

    // With the switch on every backend call is answered by a SOAP fault whose
    // text reaches the caller; off again, the same call goes through.
    void faultSwitch() {
        QFETCH(TSessionCall, call);
        // Keep the guard in a named variable; it turns the switches off however the test ends.
        const auto reset = SwitchesReset();
        // admin answers the switches' state, which must show the new value.
        QVERIFY(m_sim->admin(QStringLiteral("fault=1")).contains("fault=1"));
        const QString fault = FaultOf([&] { call(Svc(), m_session); });
        QVERIFY2(!fault.isNull(), "the call went through");
        // The simulated fault's text must reach the caller unchanged.
        QVERIFY2(fault.contains(QStringLiteral("simulée")), qPrintable(fault));

        // With the switch off, the same call must go through without a fault.
        QVERIFY(m_sim->admin(QStringLiteral("fault=0")).contains("fault=0"));
        const QString again = FaultOf([&] { call(Svc(), m_session); });
        QVERIFY2(again.isNull(), qPrintable(again));
    }

    void refusedLoginSwitch() {
        // The guard sets every switch back however the test ends.
        const auto reset = SwitchesReset();
        QVERIFY(m_sim->admin(QStringLiteral("refuse=1")).contains("refuse=1"));
        TRMSSession session;
        // The refusal comes as a status, not as a fault.
        QVERIFY(Svc().Login(QStringLiteral("demo"), QStringLiteral("demo"), session) != 0);
        // With the switch off, the demo credentials work again and give a new session.
        m_sim->admin(QStringLiteral("refuse=0"));
        QCOMPARE(Svc().Login(QStringLiteral("demo"), QStringLiteral("demo"), session), 0);
        QVERIFY(session.FSessionId > 0);
    }

    // The control service down: IsAlive fails by an exception, which the
    // client's liveness check turns into "not alive".
    void controlDownSwitch() {
        // The guard turns the control service back on however the test ends.
        const auto reset = SwitchesReset();
        QVERIFY(m_sim->admin(QStringLiteral("control=1")).contains("control=1"));
        // IsAlive must raise a fault while the control switch is on.
        QVERIFY(!FaultOf([&] { Svc().IsAlive(); }).isNull());
        // The backend itself still answers.
        QVERIFY(
            FaultOf([&] { Svc().GetConfigValue(QStringLiteral("TARVELINAROVersion")); }).isNull());
        // With the switch off, the control service answers again.
        m_sim->admin(QStringLiteral("control=0"));
        QVERIFY(Svc().IsAlive());
    }

    void slowAnswers() {
        const auto reset = SwitchesReset();
        // Every answer is delayed, and the calls must still succeed within the timeouts set in
        // initTestCase.
        QVERIFY(m_sim->admin(QStringLiteral("delay=300")).contains("delay=300"));
        TRMSSession session;
        // Sign-in, a user read and the control check all go through, only more slowly.
        QCOMPARE(Svc().Login(QStringLiteral("demo"), QStringLiteral("demo"), session), 0);
        TRMSUserData user;
        QCOMPARE(Svc().GetUser(session, session.FUserId, user), 0);
        QCOMPARE(user.FsLogin, QStringLiteral("demo"));
        // The control service answers despite the delay.
        QVERIFY(Svc().IsAlive());
    }

    // The same switches given on the command line, then lifted at run time.
    void commandLineSwitches() {
        // A second simulator with every switch set from the start. It is registered like the
        // shared one, so a terminate also stops it.
        SimProcess faulty({QStringLiteral("--soap-fault"), QStringLiteral("--refuse-login"),
                           QStringLiteral("--control-down"), QStringLiteral("--delay-ms"),
                           QStringLiteral("50")});
        // Keeps it in the running list until the test ends.
        const TRunningSimulator registration(&faulty);
        QVERIFY2(faulty.start(), qPrintable(faulty.error()));
        TZazeServices svc;
        svc.InitWebServices(faulty.baseUrl(), faulty.controlUrl());
        svc.SetConnectTimeout(10);
        svc.SetReceiveTimeout(60);
        TRMSSession session;

        // An empty query only reports the switches; the delay given on the command line must be in
        // effect.
        QVERIFY(faulty.admin(QString()).contains("delay=50"));
        // The fault switch makes the backend call fail, and the control-down switch makes IsAlive
        // fail.
        QVERIFY(
            !FaultOf([&] { svc.GetConfigValue(QStringLiteral("TARVELINAROVersion")); }).isNull());
        QVERIFY(!FaultOf([&] { svc.IsAlive(); }).isNull());

        // With the fault lifted, Login answers without a fault but still refuses, since the refuse
        // switch is on.
        faulty.admin(QStringLiteral("fault=0"));
        int status = 0;
        // `status` is written inside the lambda, so it is read only after FaultOf has run it.
        QVERIFY(FaultOf([&] {
                    status = svc.Login(QStringLiteral("demo"), QStringLiteral("demo"), session);
                }).isNull());
        QVERIFY(status != 0);

        // With every switch off, sign-in and the control check work.
        faulty.admin(QStringLiteral("refuse=0&control=0"));
        QCOMPARE(svc.Login(QStringLiteral("demo"), QStringLiteral("demo"), session), 0);
        QVERIFY(svc.IsAlive());
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(Tst_BackendContract)
#include "tst_backend_contract.moc"
