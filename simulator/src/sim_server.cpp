#include "sim_server.h"

#include "sim_context.h"
#include "sim_gateway.h"
#include "sim_pages.h"
#include "sim_seed.h"
#include "sim_services.h"
#include "sim_tiles.h"
#include "sim_webfleet.h"
#include "tdatetime.h"

#include "u_rms_answer.h"

#include "soapH.h"

#include <QDateTime>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace zsim {

namespace {

TSimContext* g_sim = nullptr;

int SendText(struct soap* soap, int status, const QByteArray& body) {
    soap->http_content = "text/plain; charset=utf-8";
    if (soap_response(soap, status == 200 ? SOAP_FILE : status) ||
        soap_send_raw(soap, body.constData(), size_t(body.size())) || soap_end_send(soap))
        return soap_closesock(soap);
    return SOAP_OK;
}

// GET /admin?delay=<ms>&fault=0|1&refuse=0|1&control=0|1&faultop=<operation>
// &fail=<operation>&from=<n> sets the fault switches of the running
// simulator and answers their state. faultop= faults every call of one
// operation; fail= faults the calls of one operation from the n-th on,
// counted from this request (from=1, the default, fails at once; n must be
// a whole number from 1, or nothing is changed and the answer is 400). An
// empty name ends either switch.
int HandleGet(struct soap* soap) {
    const QString path = QString::fromUtf8(soap->path);
    const qsizetype q = path.indexOf(u'?');
    const QString route = q < 0 ? path : path.left(q);
    const QUrlQuery query(q < 0 ? QString() : path.mid(q + 1));
    // GET /admin?raise=pti: a new lone-worker alarm of the demo account,
    // raised now; answers "raised=<alert id>".
    if (route == QLatin1String("/admin") && query.hasQueryItem(QStringLiteral("raise"))) {
        if (query.queryItemValue(QStringLiteral("raise")) != QLatin1String("pti"))
            return SendText(soap, 400, "unknown alert kind\n");
        const int id = Sim().store.RaisePtiAlert(
            kDemoAccountId, tarv::ToTDateTime(QDateTime::currentDateTimeUtc()));
        if (id <= 0)
            return SendText(soap, 400, "no vehicle to raise an alarm\n");
        return SendText(soap, 200, QStringLiteral("raised=%1\n").arg(id).toUtf8());
    }
    if (route == QLatin1String("/admin")) {
        TFaults& f = Sim().faults;
        bool fromOk = true;
        const int failFrom = query.hasQueryItem(QStringLiteral("from"))
                                 ? query.queryItemValue(QStringLiteral("from")).toInt(&fromOk)
                                 : 1;
        if (!fromOk || failFrom < 1)
            return SendText(soap, 400, "from: a call number from 1 on\n");
        auto flag = [&](const char* key, std::atomic<bool>& target) {
            if (query.hasQueryItem(QString::fromLatin1(key)))
                target = query.queryItemValue(QString::fromLatin1(key)) == QLatin1String("1");
        };
        if (query.hasQueryItem(QStringLiteral("delay")))
            f.delayMs = query.queryItemValue(QStringLiteral("delay")).toInt();
        flag("fault", f.soapFault);
        flag("refuse", f.refuseLogin);
        flag("control", f.controlDown);
        if (query.hasQueryItem(QStringLiteral("faultop")))
            f.faultOperation = query.queryItemValue(QStringLiteral("faultop"));
        if (query.hasQueryItem(QStringLiteral("fail"))) {
            f.failOperation = query.queryItemValue(QStringLiteral("fail"));
            f.failFrom = failFrom;
            f.failCalls = 0;
        }
        QString state = QStringLiteral("delay=%1 fault=%2 refuse=%3 control=%4")
                            .arg(f.delayMs.load())
                            .arg(int(f.soapFault.load()))
                            .arg(int(f.refuseLogin.load()))
                            .arg(int(f.controlDown.load()));
        if (!f.failOperation.isEmpty())
            state += QStringLiteral(" fail=%1 from=%2 calls=%3")
                         .arg(f.failOperation)
                         .arg(f.failFrom)
                         .arg(f.failCalls);
        return SendText(soap, 200, (state + u'\n').toUtf8());
    }
    // GET /extern?account=..&action=..: the telematics platform's interface.
    if (route == QLatin1String("/extern"))
        return SendText(soap, 200,
                        WebfleetAnswer(Sim().store, q < 0 ? QString() : path.mid(q + 1),
                                       tarv::ToTDateTime(QDateTime::currentDateTimeUtc())));
    // GET /tiles/<z>/<x>/<y>.png: the map page's background.
    if (const std::optional<QByteArray> tile = MapTile(route))
        return SendTile(soap, *tile);
    if (const std::optional<QByteArray> page = WebPage(route))
        return SendHtml(soap, *page);
    return 404;
}

// The call names its operation at the end of its SOAPAction: after the '#'
// for the backend ("urn:...#Operation"), after the last '/' for the map
// service and the gateway ("http://tempuri.org/Operation").
QString OperationOf(const struct soap* soap) {
    if (!soap->action)
        return QString();
    const QString action = QString::fromUtf8(soap->action);
    const qsizetype cut = std::max(action.lastIndexOf(u'#'), action.lastIndexOf(u'/'));
    return action.mid(cut + 1);
}

bool FaultedOperation(const QString& operation) {
    const QString& op = Sim().faults.faultOperation;
    return !op.isEmpty() && operation == op;
}

// Counts the call when it is one of the operation that fails part-way: every
// call counts, even one another switch faults already, so that "from the
// n-th call" keeps meaning what the caller sent.
bool FailingFromHere(const QString& operation) {
    TFaults& f = Sim().faults;
    if (f.failOperation.isEmpty() || operation != f.failOperation)
        return false;
    ++f.failCalls;
    return f.failCalls >= f.failFrom;
}

// soap_begin_serve, with the contract chosen between the HTTP header and the
// envelope: the map service and the gateway name their elements in other
// namespaces than the backend, and gSOAP resolves the envelope's prefixes
// against the context's table as it reads them. Every request starts from
// the backend's table again, whatever the previous one used.
int BeginServe(struct soap* soap, TSimGateway& gateway, const Namespace* backend,
               bool* forGateway) {
    *forGateway = false;
    soap_begin(soap);
    if (soap_begin_recv(soap) == SOAP_OK) {
        *forGateway = gateway.Select(soap);
        if (!*forGateway)
            soap_set_namespaces(soap, backend);
        if (soap_envelope_begin_in(soap) == SOAP_OK && soap_recv_header(soap) == SOAP_OK &&
            soap_body_begin_in(soap) == SOAP_OK)
            return SOAP_OK;
    }
    // As soap_begin_serve: a fault for a request that could not be read,
    // the connection closed after a request already answered (GET).
    if (soap->error < SOAP_STOP)
        return soap_send_fault(soap);
    return soap_closesock(soap);
}

} // namespace

TSimContext& Sim() {
    return *g_sim;
}
void SetSim(TSimContext* sim) {
    g_sim = sim;
}

int Serve(int port, void (*onListening)(int port)) {
    struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
    // One context serves every request: each gets the whole item budget.
    InstallItemBudget(soap);
    soap->bind_flags = SO_REUSEADDR;
    soap->send_timeout = 60;
    // One call at a time: a peer that connects and then says nothing must
    // not hold every other client up for long (clients send their request
    // at once).
    soap->recv_timeout = 5;
    if (!soap_valid_socket(soap_bind(soap, "127.0.0.1", port, 64))) {
        soap_print_fault(soap, stderr);
        return 1;
    }
    // Port 0 lets the system choose: report the port actually bound.
    int bound = port;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(soap->master, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        bound = ntohs(address.sin_port);
    if (onListening)
        onListening(bound);
    const Namespace* const backendTable = soap->namespaces;
    TSimServices services(soap);
    TSimGateway gateway(soap);
    for (;;) {
        if (!soap_valid_socket(soap_accept(soap)))
            continue;
        soap->fget = HandleGet;
        InstallFormHandler(soap);
        bool forGateway = false;
        if (BeginServe(soap, gateway, backendTable, &forGateway) == SOAP_OK) {
            const int delay = Sim().faults.delayMs;
            if (delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            const bool control = strstr(soap->path, "IRMSCONTROL") != nullptr;
            const QString operation = OperationOf(soap);
            const bool failing = !control && FailingFromHere(operation);
            if (control && Sim().faults.controlDown) {
                // Down: the connection closes without an answer.
            } else if (!control &&
                       (Sim().faults.soapFault || FaultedOperation(operation) || failing)) {
                soap_receiver_fault(soap, "Erreur interne du serveur (simulée)", nullptr);
                soap_send_fault(soap);
            } else if (forGateway ? gateway.Dispatch(soap) != SOAP_OK
                                  : services.Dispatch(soap, control) != SOAP_OK) {
                soap_send_fault(soap);
            }
        } else if (soap->error != SOAP_STOP) {
            soap_send_fault(soap);
        }
        soap_destroy(soap);
        soap_end(soap);
        soap_closesock(soap);
    }
}

} // namespace zsim
