// The simulator's "raise a lone-worker alarm" switch (GET /admin?raise=pti):
// each call adds a new unacknowledged alarm of the demo account at the
// current time, with the attribute layout the client reads, reported by the
// alert service until it is acknowledged.

#include "localtime.h"
#include "sim_process.h"
#include "tdatetime.h"
#include "u_rms_services.h"

#include <QtTest>

#include <cmath>
#include <optional>

using namespace tarv;

class TstSimAlerts : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    TZazeServices m_svc;
    TRMSSession m_session;

    static double NowUtc() { return ToTDateTime(QDateTime::currentDateTimeUtc()); }

    int raise(const QString& kind = QStringLiteral("pti")) {
        const QByteArray answer = m_sim->admin(QStringLiteral("raise=") + kind).trimmed();
        return answer.startsWith("raised=") ? answer.mid(7).toInt() : -1;
    }

    std::optional<TRMSAlertData> unacknowledged(int id) {
        const double now = NowUtc();
        for (const TRMSAlertData& a : m_svc.GetAlertsUnacqByDateEx(m_session, now - 1, now + 1))
            if (a.FiAlertID == id)
                return a;
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        m_svc.InitWebServices(m_sim->baseUrl(), m_sim->controlUrl());
        QCOMPARE(m_svc.Login(QStringLiteral("demo"), QStringLiteral("demo"), m_session), 0);
    }

    void raisedAlarmIsReportedUntilAcknowledged() {
        const double before = NowUtc();
        const int id = raise();
        const double after = NowUtc();
        QVERIFY(id > 0);

        const std::optional<TRMSAlertData> a = unacknowledged(id);
        QVERIFY(a.has_value());
        QCOMPARE(a->FAlertType, TRMSAlertType::atPti);
        QCOMPARE(a->FiAccount, 1);
        const double second = 1.0 / 86400;
        QVERIFY(a->FdtCreation >= before - second && a->FdtCreation <= after + second);

        // driver key / driver name / vehicle key / vehicle name / 3 unused /
        // address / zip / city / country
        const QStringList f = a->FsAttributes.split(u'/');
        QCOMPARE(f.size(), 11);
        QVERIFY2(f[0].startsWith(QStringLiteral("transdelmas.")), qPrintable(f[0]));
        QVERIFY(!f[1].isEmpty());
        QVERIFY2(f[2].startsWith(QStringLiteral("transdelmas.")), qPrintable(f[2]));
        QVERIFY(!f[3].isEmpty());
        QVERIFY(!f[7].isEmpty() && !f[8].isEmpty() && !f[9].isEmpty() && !f[10].isEmpty());

        // A local-day load of today covers it.
        const double today = std::floor(UtcToLocal(NowUtc()));
        bool inToday = false;
        for (const TRMSAlertData& x :
             m_svc.GetAlertsUnacqByDateEx(m_session, LocalToUtc(today), LocalToUtc(today + 1)))
            inToday = inToday || x.FiAlertID == id;
        QVERIFY(inToday);

        QCOMPARE(m_svc.AcqAlert(m_session, id), 0);
        QVERIFY(!unacknowledged(id).has_value());
        QVERIFY(m_svc.AcqAlert(m_session, id) != 0); // only once
    }

    void eachCallRaisesAnotherAlarm() {
        const int first = raise();
        const int second = raise();
        QVERIFY(first > 0 && second > 0);
        QVERIFY(first != second);
        QVERIFY(unacknowledged(first).has_value());
        QVERIFY(unacknowledged(second).has_value());
    }

    // The demo names a vehicle the same way everywhere: the backend's unit,
    // the seeded alerts, a raised alarm and the tachograph activities.
    void vehicleHasOneName() {
        QHash<int, QString> nameOfUnit;
        for (const TRMSUnitLocationData& u : m_svc.GetUnitsAndLastLocations(m_session))
            nameOfUnit.insert(u.FiUnitID, u.FsName);
        QHash<QString, QString> nameOfKey; // "transdelmas.001" -> name
        for (const TRMSUnitDetailData& d : m_svc.GetUnitsDetail(m_session))
            nameOfKey.insert(d.FsDeviceCode, nameOfUnit.value(d.FiUnitId));
        QCOMPARE(nameOfKey.size(), 25);
        QVERIFY(!nameOfKey.value(QStringLiteral("transdelmas.001")).isEmpty());

        QVERIFY(raise() > 0);
        const double now = NowUtc();
        int checked = 0;
        for (const TRMSAlertData& a : m_svc.GetAlertsUnacqByDateEx(m_session, now - 3, now + 1)) {
            const QStringList f = a.FsAttributes.split(u'/');
            if (f.size() < 4 || f[2].isEmpty())
                continue;
            // An alarm carries the vehicle's key, the other alerts its number.
            const QString key =
                a.FAlertType == TRMSAlertType::atPti ? f[2] : QStringLiteral("transdelmas.") + f[2];
            QVERIFY2(nameOfKey.contains(key), qPrintable(a.FsAttributes));
            QCOMPARE(f[3], nameOfKey.value(key));
            ++checked;
        }
        QVERIFY(checked > 1);

        // Driver 1001 drives vehicle 001.
        const std::optional<TTTWWorkingTimes> last =
            m_svc.TTWGetLastDetailWorkingTime(m_session, QStringLiteral("transdelmas.1001"));
        QVERIFY(last.has_value());
        QCOMPARE(last->FsObjectName, nameOfKey.value(QStringLiteral("transdelmas.001")));
    }

    void unknownKindRaisesNothing() {
        const int before = raise();
        QCOMPARE(raise(QStringLiteral("meteor")), -1);
        const int after = raise();
        QCOMPARE(after, before + 1);
    }
};

QTEST_GUILESS_MAIN(TstSimAlerts)
#include "tst_sim_alerts.moc"
