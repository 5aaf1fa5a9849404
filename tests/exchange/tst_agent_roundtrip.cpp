#include <QtTest>

class Tst_AgentRoundtrip : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(Tst_AgentRoundtrip)
#include "tst_agent_roundtrip.moc"
