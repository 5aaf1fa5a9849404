#include <QtTest>

class Tst_telematics : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(Tst_telematics)
#include "tst_telematics.moc"
