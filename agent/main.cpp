// vorpelthread: the request agent, started by the client once per heavy
// request with the path of a request file as its only argument. It shows no
// window and keeps nothing between runs.
#include "agent.h"
#include "u_rms_const.h"
#include "u_rms_convert.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    tarv::InitRmsConst();

    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 1; // nothing to do without a request file

    TAgentData data;
    // What the converters read past in an answer (an unknown alert type).
    tarv::SetWireNoticeHandler([&data](const QString& text) { data.TraceInfo(text); });
    return DoAction(data, args.at(1));
}
