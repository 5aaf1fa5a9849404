#include <QtTest>

class Tst_csvaccess : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(Tst_csvaccess)
#include "tst_csvaccess.moc"
