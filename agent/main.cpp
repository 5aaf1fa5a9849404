// vorpelthread: the request agent, started by the client once per heavy
// request with the path of a request file as its only argument.
#include "paths.h"
#include "u_rms_const.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    tarv::InitRmsConst();

    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 1; // nothing to do without a request file

    // Request handling arrives with the exchange library; until then the
    // agent answers nothing and the client's wait ends on its time-out.
    std::fprintf(stderr, "vorpelthread: request handling is not available in this build\n");
    return 2;
}
