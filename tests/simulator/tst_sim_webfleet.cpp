#include <QtTest>

class Tst_sim_webfleet : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(Tst_sim_webfleet)
#include "tst_sim_webfleet.moc"
