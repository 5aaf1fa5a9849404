#include <QtTest>

class Tst_multilangue : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(Tst_multilangue)
#include "tst_multilangue.moc"
