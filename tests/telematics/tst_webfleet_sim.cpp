#include <QtTest>

class Tst_WebfleetSim : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(Tst_WebfleetSim)
#include "tst_webfleet_sim.moc"
