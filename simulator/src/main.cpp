// zaze-sim: stands in for the maker's backend and the telematics platform on
// loopback, with a demo fleet, for the demo and the tests.
#include "sim_context.h"
#include "sim_server.h"
#include "sim_webfleet.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // A GUI application for the font database the map tiles' town names
    // need, never a window: the simulator runs headless (tests, scripts,
    // machines without a display), so it always takes the platform that
    // draws in memory, whatever the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zaze-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulateur du serveur Tarvelinaro"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port d'écoute (0 : libre)."), QStringLiteral("N"),
                                  QStringLiteral("8080"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Dossier des données."),
                                  QStringLiteral("DIR"), QStringLiteral("zaze-sim-data"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"),
                                   QStringLiteral("Retarde chaque réponse."), QStringLiteral("MS"));
    const QCommandLineOption fault(QStringLiteral("soap-fault"),
                                   QStringLiteral("Répond une erreur SOAP à chaque appel."));
    const QCommandLineOption refuse(QStringLiteral("refuse-login"),
                                    QStringLiteral("Refuse toute connexion."));
    const QCommandLineOption down(QStringLiteral("control-down"),
                                  QStringLiteral("Service de contrôle injoignable."));
    const QCommandLineOption apikey(
        QStringLiteral("webfleet-apikey"),
        QStringLiteral("Clé d'intégrateur acceptée par l'interface WEBFLEET simulée."),
        QStringLiteral("KEY"), QString::fromLatin1(zsim::kDefaultWebfleetApiKey));
    parser.addOptions({port, data, delay, fault, refuse, down, apikey});
    parser.process(app);

    zsim::TSimContext sim; // destroyed before the application object
    zsim::SetSim(&sim);
    QString error;
    if (!sim.store.Open(parser.value(data), &error)) {
        std::fprintf(stderr, "zaze-sim: base de données inaccessible : %s\n", qPrintable(error));
        return 1;
    }
    sim.faults.delayMs = parser.value(delay).toInt();
    sim.faults.soapFault = parser.isSet(fault);
    sim.faults.refuseLogin = parser.isSet(refuse);
    sim.faults.controlDown = parser.isSet(down);
    zsim::SetWebfleetApiKey(parser.value(apikey));

    return zsim::Serve(parser.value(port).toInt(), [](int actual) {
        // Tests and scripts read this line to learn the port.
        std::printf("zaze-sim listening on 127.0.0.1:%d\n", actual);
        std::fflush(stdout);
    });
}
