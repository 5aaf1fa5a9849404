#include <QtTest>

class Tst_BackendContract : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(Tst_BackendContract)
#include "tst_backend_contract.moc"
