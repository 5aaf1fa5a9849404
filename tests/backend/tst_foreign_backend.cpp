// The wire against a backend that is not built from our contract: the
// hand-written peer of tests/support/foreign_peer answers in the manner of
// another SOAP toolkit, and every request the client's proxies and the
// agent send it is read back here with an XML reader.
//
// Requests: the envelope, the encoding style, the operation's namespace and
// SOAP action, and every array SOAP-encoded (SOAP-ENC:Array with its
// SOAP-ENC:arrayType naming the item type and count).
// Answers: multi-reference objects and arrays, inline arrays, enumeration
// names (one unknown), date-times with offsets, attachments named by cid:
// and by Content-Location, an answer of 150,000 items, a fault.

#include "client_install.h"
#include "foreign_answers.h"
#include "foreign_peer.h"
#include "tdatetime.h"
#include "u_convert_data_type.h"
#include "u_request_file.h"
#include "u_rms_answer.h"
#include "u_rms_convert.h"
#include "u_rms_services.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace tarv;

namespace {

// The envelope, encoding, schema-instance and schema namespace URIs. Read and ArrayProblems
// compare resolved URIs against these, never prefixes, so the peer's choice of prefixes does not
// matter.
const QString kEnvNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// ---- A small XML tree with the namespaces in scope of every element -----

struct XNode {
    // ns is the element's resolved namespace URI and name its local name. text gathers every
    // character run directly inside the element in document order, so whitespace between child
    // elements lands in the parent's text too.
    QString ns, name, text;
    QXmlStreamAttributes attrs;
    // Each node starts from a copy of its parent's map and then adds its own declarations, so an
    // inner redeclaration of a prefix shadows the outer one. This map exists because
    // QXmlStreamReader resolves element and attribute names but never prefixes written inside
    // attribute values.
    QMap<QString, QString> scope; // prefix -> namespace, inherited
    std::vector<std::unique_ptr<XNode>> children;

    // Matches both namespace URI and local name and returns the first hit. With no match it
    // returns an empty QString, so callers test isEmpty for absence.
    QString attr(const QString& ns_, const QString& local) const {
        for (const QXmlStreamAttribute& a : attrs)
            if (a.namespaceUri() == ns_ && a.name() == local)
                return a.value().toString();
        return {};
    }
    // Only un-namespaced attributes count, as SOAP encoding writes href and id. A prefixed
    // attribute with the same local name is ignored.
    QString plainAttr(const QString& local) const {
        for (const QXmlStreamAttribute& a : attrs)
            if (a.namespaceUri().isEmpty() && a.name() == local)
                return a.value().toString();
        return {};
    }
    // A QName of an attribute's value, as {namespace}local.
    QString qname(const QString& value) const {
        // Example: with "SOAP-ENC" mapped to the encoding namespace, "SOAP-ENC:Array" becomes
        // "{encoding URI}Array". Without a colon, colon is -1, so the prefix is empty and mid(0)
        // keeps the whole value, resolved against the default namespace. An undeclared prefix
        // yields "{}local".
        const int colon = value.indexOf(u':');
        const QString prefix = colon < 0 ? QString() : value.left(colon);
        return u'{' + scope.value(prefix) + u'}' + value.mid(colon + 1);
    }
    // Looks only at direct children and compares the local name only, ignoring namespace. Returns
    // the first match or nullptr.
    const XNode* child(const QString& local) const {
        for (const auto& c : children)
            if (c->name == local)
                return c.get();
        return nullptr;
    }
};

// Builds the whole tree in one pass while keeping raw pointers to the open elements on a stack.
// Ownership sits in root and in each parent's children vector, so the raw pointers stay valid as
// long as root lives.
std::unique_ptr<XNode> ParseXml(const QByteArray& bytes, QString* error) {
    QXmlStreamReader r(bytes);
    std::unique_ptr<XNode> root;
    std::vector<XNode*> stack;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto n = std::make_unique<XNode>();
            n->ns = r.namespaceUri().toString();
            n->name = r.name().toString();
            n->attrs = r.attributes();
            // Copies the parent's map before adding this element's declarations, so they reach its
            // descendants but not its siblings.
            n->scope = stack.empty() ? QMap<QString, QString>() : stack.back()->scope;
            for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
                n->scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            // The raw pointer is taken before the move, because n is empty afterwards.
            XNode* raw = n.get();
            if (stack.empty())
                root = std::move(n);
            else
                stack.back()->children.push_back(std::move(n));
            // Pushed on each start and popped on each end element, so stack.back() is always the
            // innermost open element that characters belong to.
            stack.push_back(raw);
        } else if (r.isCharacters() && !stack.empty()) {
            stack.back()->text += r.text();
        } else if (r.isEndElement()) {
            stack.pop_back();
        }
    }
    // On malformed input the partial tree is dropped and the reader's message goes to *error.
    // error must therefore be non-null.
    if (r.hasError()) {
        *error = r.errorString();
        return nullptr;
    }
    return root;
}

// The RPC namespace of each service. Read also checks the SOAPAction as this namespace, '#', and
// the operation name. These QByteArrays convert implicitly where Read expects a QString.
const QByteArray kConnNs = "urn:RMSConnectionIntf-ZAZEConnection";
const QByteArray kUserNs = "urn:RMSUserIntf-ZAZEUser";
const QByteArray kUnitNs = "urn:RMSUNITIntf-IRMSUNIT";
const QByteArray kAlertNs = "urn:RMSALERTIntf-IRMSALERT";
const QByteArray kTrkNs = "urn:RMSTRACKINGIntf-IRMSTRACKING";
const QByteArray kTrkxNs = "urn:RMSTRACKINGExIntf-IRMSTRACKINGEx";

// One request read: its operation element and the multi-reference nodes
// of its body by id.
struct ReadRequest {
    // root owns the tree, and body and operation point into it. The nodes live on the heap, so
    // those pointers survive moving or returning the ReadRequest.
    std::unique_ptr<XNode> root;
    const XNode* body = nullptr;
    const XNode* operation = nullptr;
    // Each entry is prefixed with the operation name. An empty list means every check Read could
    // run passed.
    QStringList problems;

    // A parameter, its href followed.
    const XNode* param(const QString& name) const {
        // Returns nullptr when Read stopped before finding the operation or when the parameter is
        // absent. Callers that dereference the result directly rely on the parameter being there.
        const XNode* p = operation ? operation->child(name) : nullptr;
        return p ? resolve(p) : nullptr;
    }
    // Follows one level of a local "#id" href to the body child carrying that id, which is where
    // multi-reference values sit beside the operation element. A non-local href, a missing href or
    // a dangling id all return n itself. Example: <Drivers href="#r2"/> resolves to the body child
    // with id="r2".
    const XNode* resolve(const XNode* n) const {
        const QString href = n->plainAttr(QStringLiteral("href"));
        if (!href.startsWith(u'#') || !body)
            return n;
        for (const auto& c : body->children)
            if (c->plainAttr(QStringLiteral("id")) == href.mid(1))
                return c.get();
        return n;
    }
};

// The request as sent to `op` of the service of namespace `ns`.
ReadRequest Read(const ForeignPeer::Request& request, const QString& ns, const QString& op) {
    // Collects every problem it finds. It returns early only when later checks cannot run: nothing
    // sent, not XML, or no body.
    ReadRequest out;
    const auto fail = [&](const QString& p) {
        out.problems.append(op + QStringLiteral(": ") + p);
    };
    // An empty body is reported as "never sent", and nothing else is checked for that operation.
    if (request.body.isEmpty()) {
        fail(QStringLiteral("never sent"));
        return out;
    }
    // The action must equal the namespace, '#' and the operation exactly. Example:
    // "urn:RMSConnectionIntf-ZAZEConnection#Login".
    if (QString::fromUtf8(request.soapAction) != ns + u'#' + op)
        fail(QStringLiteral("SOAPAction ") + QString::fromUtf8(request.soapAction));
    // The media type prefix is compared case-sensitively. The charset is searched in a lowercased
    // copy, so "charset=UTF-8" passes as well.
    if (!request.contentType.startsWith("text/xml") ||
        !request.contentType.toLower().contains("charset=utf-8"))
        fail(QStringLiteral("Content-Type ") + QString::fromUtf8(request.contentType));
    QString error;
    out.root = ParseXml(request.body, &error);
    if (!out.root) {
        fail(QStringLiteral("not XML: ") + error);
        return out;
    }
    // A wrong root is recorded, but the search for Body still goes on so later problems are
    // reported too.
    if (out.root->ns != kEnvNs || out.root->name != QLatin1String("Envelope"))
        fail(QStringLiteral("root {%1}%2").arg(out.root->ns, out.root->name));
    // child matches by local name only, which is why the namespace of Body is checked separately
    // on the next line.
    out.body = out.root->child(QStringLiteral("Body"));
    if (!out.body || out.body->ns != kEnvNs || out.body->children.empty()) {
        fail(QStringLiteral("no SOAP body"));
        return out;
    }
    // The first element in Body is taken as the call. Any multi-reference values follow it as
    // siblings, where resolve looks for them.
    out.operation = out.body->children.front().get();
    if (out.operation->ns != ns || out.operation->name != op)
        fail(QStringLiteral("operation {%1}%2").arg(out.operation->ns, out.operation->name));
    // The encoding style is declared on the envelope, the body or the call.
    bool encoded = false;
    // The attribute value must equal the encoding namespace exactly. Finding it on any one of the
    // three elements is enough.
    for (const XNode* n :
         std::initializer_list<const XNode*>{out.root.get(), out.body, out.operation})
        encoded = encoded || n->attr(kEnvNs, QStringLiteral("encodingStyle")) == kEncNs;
    if (!encoded)
        fail(QStringLiteral("no SOAP encoding style"));
    return out;
}

// What is wrong with `name` as a SOAP-encoded array of `count` items of
// type {itemNs}itemType.
QStringList ArrayProblems(const ReadRequest& r, const QString& name, const QString& itemNs,
                          const QString& itemType, int count) {
    // The parameter is resolved through its href first, so a multi-reference array is checked at
    // its target element.
    const XNode* a = r.param(name);
    if (!a)
        return {name + QStringLiteral(" missing")};
    QStringList out;
    // SOAP-ENC:arrayType makes the array; an xsi:type, if any, must agree.
    const QString xsiType = a->attr(kXsiNs, QStringLiteral("type"));
    // xsi:type is optional. When present it must resolve, through the prefixes in scope at the
    // array element, to {encoding}Array.
    if (!xsiType.isEmpty() && a->qname(xsiType) != u'{' + kEncNs + QStringLiteral("}Array"))
        out.append(name + QStringLiteral(" xsi:type ") + xsiType);
    const QString arrayType = a->attr(kEncNs, QStringLiteral("arrayType"));
    const QString expected = u'{' + itemNs + u'}' + itemType + QStringLiteral("[%1]").arg(count);
    if (a->qname(arrayType) != expected)
        out.append(name + QStringLiteral(" SOAP-ENC:arrayType ") + arrayType +
                   QStringLiteral(" (") + a->qname(arrayType) + QStringLiteral(") instead of ") +
                   expected);
    // Counts every direct child whatever its name. Count 0 requires an element with no child
    // elements.
    if (int(a->children.size()) != count)
        out.append(name + QStringLiteral(" has %1 items").arg(a->children.size()));
    return out;
}

// Each item is passed through resolve, so items sent as multi-reference values still yield their
// text. A missing parameter gives an empty list.
QStringList ItemTexts(const ReadRequest& r, const QString& name) {
    QStringList out;
    if (const XNode* a = r.param(name))
        for (const auto& item : a->children)
            out.append(r.resolve(item.get())->text);
    return out;
}

} // namespace

// QtTest runs the private slots in declaration order. signIn fills m_session, which every later
// slot sends, so it must stay ahead of them. Answers set with setAnswer persist into later slots
// until replaced.
class Tst_ForeignBackend : public QObject {
    Q_OBJECT

    std::unique_ptr<ForeignPeer> m_peer;
    std::unique_ptr<TZazeServices> m_services;
    // Filled by Login in signIn and passed to every later service call.
    TRMSSession m_session;

    // The peer's host followed by the backend path, the flag selecting the agent's variant of that
    // path.
    QString baseUrl(bool agent) const { return m_peer->host() + BackendPath(false, agent); }

private slots:
    // Registers the decoded answers by operation name before the services are pointed at the peer.
    // Operations without an answer receive a fault, which arraysSent relies on.
    void initTestCase() {
        m_peer = std::make_unique<ForeignPeer>();
        m_peer->setAnswer("Login", ForeignPeer::Xml(LoginAnswer()));
        m_peer->setAnswer("GetUser", ForeignPeer::Xml(GetUserAnswer()));
        m_peer->setAnswer("GetCurrentAccount", ForeignPeer::Xml(AccountAnswer()));
        m_peer->setAnswer("GetFleetUnitsFromAccount", ForeignPeer::Xml(FleetsAnswer()));
        m_peer->setAnswer("TTWGetWorkingTimesAlertConfig", ForeignPeer::Xml(AlertConfigAnswer()));
        m_peer->setAnswer("TTWGetWorkingTimeFromDrivers", ForeignPeer::Xml(TotalsAnswer()));
        m_peer->setAnswer("GetAlertsUnacqByDateEx", ForeignPeer::Xml(AlertsAnswer()));
        m_services = std::make_unique<TZazeServices>();
        m_services->InitWebServices(baseUrl(false));
        m_services->SetTimeouts(5000, 30000, 5000);
    }

    // Sign-in as the client makes it: every answer decoded field by field,
    // every request an RPC/encoded call of its service.
    void signIn() {
        // Clears earlier traffic so the lastRequest reads below see only this sign-in's calls.
        m_peer->clearRequests();
        // The password carries XML-special and non-ASCII characters. The request must escape and
        // encode them so that the parsed text further down reads back unchanged.
        QCOMPARE(
            m_services->Login(QStringLiteral("hbremond"), QStringLiteral("sécret<&>"), m_session),
            0);
        QCOMPARE(m_session.FSessionId, 48151);
        QCOMPARE(m_session.FUserId, 623);

        TRMSUserData user;
        QCOMPARE(m_services->GetUser(m_session, m_session.FUserId, user), 0);
        QCOMPARE(user.FiID, 623);
        QCOMPARE(user.FsName, QStringLiteral("Hélène Brémond & fils"));
        QCOMPARE(user.FsLogin, QStringLiteral("hbremond"));
        QCOMPARE(user.FRoleUserId, 3);
        QCOMPARE(user.FiAccountId, 77);
        QCOMPARE(user.FsEmail, QStringLiteral("h.bremond@transports-exemple.fr"));
        QCOMPARE(user.FiAlarm, 1);

        const std::optional<TRMSAccountData> account = m_services->GetCurrentAccount(m_session);
        QVERIFY(account);
        QCOMPARE(account->FiID, 77);
        QCOMPARE(account->FsName, QStringLiteral("transports.brémond"));
        QCOMPARE(account->FsInfo3, QStringLiteral("CC=1;TSM=1"));
        QCOMPARE(account->FiGroupId, 9);
        // The field is absent from the answer and must come back as an empty QString.
        QCOMPARE(account->FsUrl, QString()); // left out: the default

        const TRMSArrayOfFleetUnit fleets = m_services->GetFleetUnitsFromAccount(m_session);
        QCOMPARE(fleets.size(), size_t(2));
        QCOMPARE(fleets[0].FiID, 31);
        QCOMPARE(fleets[0].FsName, QStringLiteral("Flotte Nord"));
        QCOMPARE(fleets[0].FdtLastChange, 46006.5);
        QCOMPARE(fleets[1].FsName, QStringLiteral("Flotte Sud – frigo"));
        QCOMPARE(fleets[1].FiOrder, 2);
        // The answer gives both fleets one shared session element by reference. Each decoded fleet
        // must still carry its own copy of the id.
        for (const TRMSFleetUnitData& f : fleets) // one shared session node
            QCOMPARE(f.FSession.FSessionId, 48151);

        const TTWArrayOfWorkingTimesAlertConfig rules =
            m_services->TTWGetWorkingTimesAlertConfig(77, true);
        QCOMPARE(rules.size(), size_t(2));
        QCOMPARE(rules[0].FsDesc, QStringLiteral("Conduite continue"));
        QVERIFY(rules[0].FbPushWarningToDb);
        QVERIFY(!rules[0].FbPushAlertToDb);
        QCOMPARE(rules[0].FiValue1, 270);
        QCOMPARE(rules[0].FsValue1, QStringLiteral("CC;TSM"));
        QCOMPARE(rules[1].FiID, 1);
        QVERIFY(rules[1].FbPushWarningToDb); // "1" is a boolean too
        QCOMPARE(rules[1].FdtLastTreatment, 46005.25);

        // The request checks run after all the answers are read. They are gathered into one list
        // so every protocol problem appears in a single failure message.
        QStringList problems;
        const ReadRequest login = Read(m_peer->lastRequest("Login"), kConnNs, "Login");
        problems += login.problems;
        // Parameter values are read only when Read found the operation; otherwise problems already
        // says why.
        if (login.operation) {
            QCOMPARE(login.param(QStringLiteral("sUser"))->text, QStringLiteral("hbremond"));
            QCOMPARE(login.param(QStringLiteral("sPassword"))->text, QStringLiteral("sécret<&>"));
        }
        const ReadRequest getUser = Read(m_peer->lastRequest("GetUser"), kUserNs, "GetUser");
        problems += getUser.problems;
        if (getUser.operation) {
            const XNode* session = getUser.param(QStringLiteral("Session"));
            QVERIFY(session);
            // A struct parameter: its xsi:type prefix must resolve, through the scope of the
            // Session element, to the TRMSSession type in urn:u_rms_const.
            QCOMPARE(session->qname(session->attr(kXsiNs, QStringLiteral("type"))),
                     QStringLiteral("{urn:u_rms_const}TRMSSession"));
            QCOMPARE(session->child(QStringLiteral("SessionId"))->text, QStringLiteral("48151"));
            QCOMPARE(getUser.param(QStringLiteral("idToSearch"))->text, QStringLiteral("623"));
        }
        // These three requests are checked only for envelope, action, content type, operation and
        // encoding style.
        problems +=
            Read(m_peer->lastRequest("GetCurrentAccount"), kUserNs, "GetCurrentAccount").problems;
        problems += Read(m_peer->lastRequest("GetFleetUnitsFromAccount"), kUnitNs,
                         "GetFleetUnitsFromAccount")
                        .problems;
        problems += Read(m_peer->lastRequest("TTWGetWorkingTimesAlertConfig"), kAlertNs,
                         "TTWGetWorkingTimesAlertConfig")
                        .problems;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The totals of a driver list: the list goes out as a SOAP-encoded
    // array of strings, the answer is a multi-reference array.
    void workingTimeTotals() {
        // The third driver number holds angle brackets. They must be escaped inside its array item
        // and come back unchanged through ItemTexts.
        const QStringList drivers{QStringLiteral("transports.brémond.1001"),
                                  QStringLiteral("transports.brémond.1002"),
                                  QStringLiteral("transports.brémond.<1003>")};
        const TTTWArrayOfTotalWorkingTime totals =
            m_services->TTWGetWorkingTimeFromDrivers(m_session, 46006, 46007, drivers);
        QCOMPARE(totals.size(), size_t(2));
        QCOMPARE(totals[0].FsDriverNo, drivers[0]);
        QCOMPARE(totals[0].FsDriverName, QStringLiteral("Éric Lefèvre"));
        QCOMPARE(totals[0].FdDriving, 0.3125);
        QCOMPARE(totals[0].FiMileage, 612);
        QCOMPARE(totals[0].FdServiceCurrentMonth, 6.5);
        QCOMPARE(totals[0].FiNb10hWeek, 2);
        QCOMPARE(totals[1].FiError, 3);
        QCOMPARE(totals[1].FsError, QStringLiteral("Carte non lue"));
        QCOMPARE(totals[1].FdDriving, 0.0);

        const ReadRequest r = Read(m_peer->lastRequest("TTWGetWorkingTimeFromDrivers"), kTrkxNs,
                                   "TTWGetWorkingTimeFromDrivers");
        // Envelope-level problems are reported before the array checks, which need a parsed
        // operation.
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join(u'\n')));
        const QStringList problems =
            ArrayProblems(r, QStringLiteral("Drivers"), kXsdNs, QStringLiteral("string"), 3);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(ItemTexts(r, QStringLiteral("Drivers")), drivers);
        // Compared as a number, so any decimal spelling of the same value passes.
        QCOMPARE(r.param(QStringLiteral("dtFrom"))->text.toDouble(), 46006.0);
    }

    // Every other array the programs send is SOAP-encoded too: ids, and
    // records (the messages).
    void arraysSent_data() {
        // A row names the operation, its service namespace, the array parameter, the item type and
        // the item count the call below sends.
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("ns");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("itemNs");
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<int>("count");
        const QString xsd = kXsdNs;
        QTest::newRow("unit ids") << QByteArray("GetMessagesFromUnitsEx") << kTrkxNs
                                  << QStringLiteral("ids") << xsd << QStringLiteral("int") << 3;
        // An empty list must still go out as an array declaring int[0] with no items.
        QTest::newRow("no status ids")
            << QByteArray("GetMessagesFromUnitsEx") << kTrkxNs << QStringLiteral("StatusIds") << xsd
            << QStringLiteral("int") << 0;
        QTest::newRow("vehicle ids")
            << QByteArray("GetDetailTripFromVehicle") << kTrkxNs << QStringLiteral("aVehiIds")
            << xsd << QStringLiteral("int") << 2;
        QTest::newRow("alert drivers")
            << QByteArray("TTWGetWorkingTimesAlerts") << kTrkxNs << QStringLiteral("DriversNo")
            << xsd << QStringLiteral("string") << 1;
        // Record items are typed in urn:u_rms_const, not in the XML Schema namespace.
        QTest::newRow("messages") << QByteArray("InsertMessagesEx") << kTrkNs
                                  << QStringLiteral("msgs") << QStringLiteral("urn:u_rms_const")
                                  << QStringLiteral("TRMSMessageData") << 2;
    }
    void arraysSent() {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, ns);
        QFETCH(QString, param);
        QFETCH(QString, itemNs);
        QFETCH(QString, itemType);
        QFETCH(int, count);
        // The peer has no answer for these: a fault comes back, the request
        // is what counts.
        try {
            // The arguments match the rows: three unit ids, an empty status list, two vehicle ids,
            // one driver and two messages.
            if (operation == "GetMessagesFromUnitsEx")
                m_services->GetMessagesFromUnitsEx(m_session, {101, 102, 103}, 46000, 46001, 10, 0,
                                                   {});
            else if (operation == "GetDetailTripFromVehicle")
                m_services->GetDetailTripFromVehicle(m_session, {101, 117}, 46000, 46001);
            else if (operation == "TTWGetWorkingTimesAlerts")
                m_services->TTWGetWorkingTimesAlerts(m_session, 77, {QStringLiteral("d1")}, 46000,
                                                     46001);
            else {
                TRMSMessageData m;
                m.FsMsg = QStringLiteral("Arrivée prévue à 14 h");
                // Two copies of one message make the count of 2 in the last row.
                m_services->InsertMessagesEx({m, m});
            }
        } catch (const ESoapFault&) {
        }
        // Only ESoapFault is swallowed above; any other exception fails the row before this check.
        const ReadRequest r = Read(m_peer->lastRequest(operation), ns, operation);
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join(u'\n')));
        const QStringList problems = ArrayProblems(r, param, itemNs, itemType, count);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // An alert type this program does not know costs that alert its type,
    // and is reported; the other alerts are read whole.
    void unknownAlertType() {
        QStringList notices;
        // The lambda captures the local list by reference, so the handler is cleared right after
        // the one call, before the list goes out of scope.
        SetWireNoticeHandler([&](const QString& text) { notices.append(text); });
        const TRMSArrayOfAlert alerts = m_services->GetAlertsUnacqByDateEx(m_session, 46000, 46001);
        SetWireNoticeHandler(nullptr);
        // All three alerts come back. The unknown one keeps its other fields, as FsAttributes
        // shows, and loses only its type.
        QCOMPARE(alerts.size(), size_t(3));
        QCOMPARE(alerts[0].FAlertType, TRMSAlertType::atPti);
        QCOMPARE(alerts[1].FiAlertID, 502);
        QCOMPARE(alerts[1].FAlertType, TRMSAlertType::atUnknown);
        QCOMPARE(alerts[1].FsAttributes, QStringLiteral("B"));
        QCOMPARE(alerts[2].FAlertType, TRMSAlertType::atSectorExit);
        // Exactly one notice, and it must name the enumeration value the program did not
        // recognise.
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(QLatin1String("atGeofenceDwell")), qPrintable(notices[0]));
    }

    // XML date-times with offsets and fractions are instants.
    void dateTimesWithOffsets_data() {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QDateTime>("utc");
        // Builds the expected instant in UTC, to whole minutes.
        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        QTest::newRow("summer offset")
            << QByteArray("2026-07-14T16:45:00+02:00") << utc(2026, 7, 14, 14, 45);
        // Rows placed at local clock changes: only the offset written on the wire decides the
        // instant. Example: 03:30+02:00 is 01:30 UTC.
        QTest::newRow("spring forward")
            << QByteArray("2026-03-29T03:30:00+02:00") << utc(2026, 3, 29, 1, 30);
        QTest::newRow("fall back")
            << QByteArray("2026-10-25T02:30:00+01:00") << utc(2026, 10, 25, 1, 30);
        QTest::newRow("zulu") << QByteArray("2026-12-16T23:59:00Z") << utc(2026, 12, 16, 23, 59);
        // The negative offset is added back: 21:00-05:00 plus 5 hours is 02:00 UTC on the next
        // day, which also crosses into the next year.
        QTest::newRow("west, fraction")
            << QByteArray("2026-12-31T21:00:00.500-05:00") << utc(2027, 1, 1, 2, 0);
    }
    void dateTimesWithOffsets() {
        QFETCH(QByteArray, wire);
        QFETCH(QDateTime, utc);
        // Each row replaces the answer with a single trip whose date carries the row's wire text.
        m_peer->setAnswer("GetDetailTripFromVehicle", ForeignPeer::Xml(OneTripAnswer(9, wire)));
        const TRMSArrayOfTrip trips =
            m_services->GetDetailTripFromVehicle(m_session, {101}, 46000, 46001);
        QCOMPARE(trips.size(), size_t(1));
        QCOMPARE(trips[0].FiID, 9);
        // Compared after toUTC, so only the instant counts, not the time spec it was decoded with.
        QCOMPARE(trips[0].FdtDate.toUTC(), utc);
    }

    // The "SA" answers: the status in the envelope, the records in a MIME
    // part named by its Content-ID or by its Content-Location.
    void attachments_data() {
        // href is the reference written in the envelope, and partHeader is the MIME header that
        // should match it.
        QTest::addColumn<QByteArray>("href");
        QTest::addColumn<QByteArray>("partHeader");
        // A cid: reference matches a Content-ID written in angle brackets. The other rows match
        // Content-Location text exactly, absolute or relative.
        QTest::newRow("cid") << QByteArray("cid:items-7f3a@peer")
                             << QByteArray("Content-ID: <items-7f3a@peer>");
        QTest::newRow("content location, absolute")
            << QByteArray("http://backend.invalid/att/items.bin")
            << QByteArray("Content-Location: http://backend.invalid/att/items.bin");
        QTest::newRow("content location, relative")
            << QByteArray("items.bin") << QByteArray("Content-Location: items.bin");
    }
    void attachments() {
        QFETCH(QByteArray, href);
        QFETCH(QByteArray, partHeader);
        // Bytes that look like line ends, boundaries and nothing.
        QByteArray data("\x00\x01\r\n--MIMEBoundary\r\n\xff\xfe", 22);
        // Since 7 is odd and so coprime with 256, the truncated values of i * 7 run through every
        // byte value.
        for (int i = 0; i < 3000; ++i)
            data.append(char(i * 7));
        m_peer->setAnswer(
            "TTWGetWorkingTimeFromDriversSA",
            ForeignPeer::WithAttachment(AttachmentStatusAnswer(href), partHeader, data));
        QByteArray items;
        // A return of 0 is the success status; items receives the bytes of the referenced part.
        QCOMPARE(m_services->TTWGetWorkingTimeFromDriversSA(m_session, 46006, 46007,
                                                            {QStringLiteral("d1")}, items),
                 0);
        // Sizes are compared first, so a length mismatch shows as numbers before the byte
        // comparison.
        QCOMPARE(items.size(), data.size());
        QVERIFY(items == data);
    }

    // An answer without its attachment is told from one whose attachment
    // holds no records.
    void attachmentAbsentOrEmpty() {
        // Starts non-empty so both calls below must overwrite it.
        QByteArray items("stale");
        m_peer->setAnswer("TTWGetWorkingTimeFromDriversSA",
                          ForeignPeer::WithAttachment(AttachmentStatusAnswer("cid:none@peer"),
                                                      "Content-ID: <none@peer>", QByteArray()));
        QCOMPARE(m_services->TTWGetWorkingTimeFromDriversSA(m_session, 46006, 46007, {}, items), 0);
        // Empty but not null means an attachment was present and held no bytes.
        QVERIFY(items.isEmpty() && !items.isNull());
        m_peer->setAnswer("TTWGetWorkingTimeFromDriversSA", ForeignPeer::Xml(StatusOnlyAnswer()));
        QCOMPARE(m_services->TTWGetWorkingTimeFromDriversSA(m_session, 46006, 46007, {}, items), 0);
        // Null means the answer carried no attachment at all. QByteArray keeps these two states
        // apart.
        QVERIFY(items.isNull());
    }

    // A reference that names no part at all fails the call.
    void attachmentMissing() {
        // The reference names a Content-ID that no part carries. The only part is known by a
        // Content-Location, so nothing matches and the call must throw.
        m_peer->setAnswer("TTWGetWorkingTimeFromDriversSA",
                          ForeignPeer::WithAttachment(AttachmentStatusAnswer("cid:absent@peer"),
                                                      "Content-Location: items.bin", "x"));
        QByteArray items;
        QVERIFY_THROWS_EXCEPTION(ESoapFault, m_services->TTWGetWorkingTimeFromDriversSA(
                                                 m_session, 46006, 46007, {}, items));
    }

    // More than gSOAP's default of 100,000 items: the answer is read whole.
    void manyPositions() {
        // Above the count mentioned in the comment above this test.
        constexpr int kCount = 150000;
        m_peer->setAnswer("GetUnitsAndLastLocations", ForeignPeer::Xml(PositionsAnswer(kCount)));
        const TRMSArrayOfUnitLocation positions = m_services->GetUnitsAndLastLocations(m_session);
        QCOMPARE(positions.size(), size_t(kCount));
        // The last item must carry id kCount - 1, so the tail of the answer was decoded as well.
        QCOMPARE(positions.back().FiUnitID, kCount - 1);
        QCOMPARE(positions.back().FdLati, 45.999);
    }

    // gSOAP allocates every array an answer declares before reading it: the
    // declared sizes of one answer share one budget of kMaxItems, whatever
    // the number of arrays, and the next answer has the whole of it again.
    void declaredArraysShareOneBudget() {
        // One more than half the budget: one array of this size fits, two do not. Example: with a
        // budget of 1000, kDeclared is 501 and 2 × 501 = 1002 exceeds it.
        constexpr int kDeclared = int(kMaxItems / 2) + 1;
        m_peer->setAnswer("GetUnitsIdFromFleetUnit",
                          ForeignPeer::Xml(DeclaredIdsAnswer(kDeclared, 0)));
        // Two calls on the same answer: the second succeeds only if the budget used by the first
        // answer was restored.
        for (int call = 0; call < 2; ++call) {
            const TRMSArrayOfId ids = m_services->GetUnitsIdFromFleetUnit(m_session, 1);
            QCOMPARE(ids.size(), size_t(kDeclared));
            QCOMPARE(ids.front(), 7);
        }
        m_peer->setAnswer("GetUnitsIdFromFleetUnit",
                          ForeignPeer::Xml(DeclaredIdsAnswer(kDeclared, 1)));
        // The answer declaring more must fail with a fault before its arrays are allocated.
        QVERIFY_THROWS_EXCEPTION(ESoapFault, m_services->GetUnitsIdFromFleetUnit(m_session, 1));
        // Small declared sizes with the second argument at 40 still decode, so the limit falls on
        // the declared totals, not on the number of arrays.
        m_peer->setAnswer("GetUnitsIdFromFleetUnit", ForeignPeer::Xml(DeclaredIdsAnswer(3, 40)));
        QCOMPARE(m_services->GetUnitsIdFromFleetUnit(m_session, 1).size(), size_t(3));
    }

    // A fault is reported by its own message.
    void faultMessage() {
        // The literal is split so that the hex escape ends before the next letter, which would
        // otherwise be read as one more hex digit.
        m_peer->setAnswer("GetEntretiens", ForeignPeer::Fault("Session 48151 expir\xc3\xa9"
                                                              "e"));
        try {
            m_services->GetEntretiens(m_session);
            // Reached only if the call returned normally instead of throwing.
            QFAIL("a fault must throw");
        } catch (const ESoapFault& e) {
            // what() is decoded as UTF-8 before the comparison, so the message's non-ASCII text
            // must survive the wire unchanged.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Session 48151 expirée"));
        }
    }

    // The agent, run on a request file: it signs in and makes its "SA" call
    // against the foreign peer, and its response file is the attachment.
    void agentAttachmentRequest() {
        // Skipped unless the environment names the agent executable.
        if (qEnvironmentVariableIsEmpty("TARV_AGENT_PROGRAM"))
            QSKIP("the agent program is not named");
        ClientInstall install;
        QVERIFY2(install.create(m_peer->host()), qPrintable(install.error()));
        // The explicit length of 10 keeps the NUL bytes. Repeated 50 times, this gives 500 bytes.
        const QByteArray data = QByteArray("records\x00\x01\x02", 10).repeated(50);
        m_peer->setAnswer("TTWGetWorkingTimeFromDriversSA",
                          ForeignPeer::WithAttachment(AttachmentStatusAnswer("attachment/items"),
                                                      "Content-Location: attachment/items", data));
        // Cleared after the answer is set, so the Login check below sees the agent's sign-in and
        // not the one from signIn.
        m_peer->clearRequests();

        const QString folder = install.programFolder() + QStringLiteral("TEMP/");
        QVERIFY(QDir().mkpath(folder));
        // The request file's name is derived from the request type and the current time.
        const QString name = NewRequestFileName(TTARVELRequestType::srtGetDayWorkingTimesSA,
                                                QDateTime::currentDateTime());
        TRequest request;
        request.type = TTARVELRequestType::srtGetDayWorkingTimesSA;
        // The response path is derived from the request file's path, and the test reads the
        // attachment back from there.
        request.responsePath = ResponsePathOf(folder + name);
        request.account = QStringLiteral("transports.brémond");
        request.user = QStringLiteral("hbremond");
        request.password = QStringLiteral("sécret");
        request.baseUrl = baseUrl(true);
        // Parameters in order: the formatted driver list, then the two bounds as formatted
        // numbers.
        request.params = {FormatRequestList({QStringLiteral("transports.brémond.1001"),
                                             QStringLiteral("transports.brémond.1002")}),
                          FormatRequestNumber(46006), FormatRequestNumber(46007)};
        WriteRequestFile(folder + name, request);

        QProcess agent;
        agent.setProgram(qEnvironmentVariable("TARV_AGENT_PROGRAM"));
        agent.setArguments({folder + name});
        agent.start();
        // Waits up to 60 seconds; an agent that hangs fails here instead of blocking the run.
        QVERIFY(agent.waitForFinished(60000));
        QCOMPARE(agent.exitCode(), 0);
        QFile response(request.responsePath);
        QVERIFY2(response.open(QIODevice::ReadOnly), qPrintable(request.responsePath));
        // The response file must equal the attachment byte for byte, including the NULs.
        QVERIFY(response.readAll() == data);

        QStringList problems;
        // The agent's Login must be an RPC/encoded call just like the client's.
        problems += Read(m_peer->lastRequest("Login"), kConnNs, "Login").problems;
        const ReadRequest call = Read(m_peer->lastRequest("TTWGetWorkingTimeFromDriversSA"),
                                      kTrkxNs, "TTWGetWorkingTimeFromDriversSA");
        problems += call.problems;
        problems +=
            ArrayProblems(call, QStringLiteral("Drivers"), kXsdNs, QStringLiteral("string"), 2);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // value(1) returns an empty string when the list is shorter, so a short array fails the
        // comparison instead of indexing out of range.
        QCOMPARE(ItemTexts(call, QStringLiteral("Drivers")).value(1),
                 QStringLiteral("transports.brémond.1002"));
        // The agent's own segment of the tracking extension.
        QVERIFY2(
            m_peer->lastRequest("TTWGetWorkingTimeFromDriversSA").path.endsWith("/ZAZETrackingEx"),
            m_peer->lastRequest("TTWGetWorkingTimeFromDriversSA").path.constData());
    }
};

// Generates main with a QCoreApplication and no GUI. The moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(Tst_ForeignBackend)
#include "tst_foreign_backend.moc"
