// The simulator's "raise a lone-worker alarm" switch (GET /admin?raise=pti):
// each call adds a new unacknowledged alarm of the demo account at the
// current time, with the attribute layout the client reads, reported by the
// alert service until it is acknowledged. And the demo's alerts as a
// driver's working-time detail reads them: naming their driver, one of them
// at the instant an infraction began, beside an activity still running.

#include "localtime.h"
#include "sim_process.h"
#include "tdatetime.h"
#include "u_rms_services.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace tarv;

class TstSimAlerts : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    TZazeServices m_svc;
    TRMSSession m_session;
    // The simulator's own store, read beside it: what the seed wrote,
    // acknowledged alerts included.
    QSqlDatabase m_store;
    QSet<QString> m_driverNumbers;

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

        m_store = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sim"));
        m_store.setDatabaseName(m_sim->dataPath() + QStringLiteral("/zaze-sim.sqlite"));
        m_store.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY2(m_store.open(), qPrintable(m_store.lastError().text()));
        QSqlQuery q(m_store);
        QVERIFY(q.exec(QStringLiteral("SELECT driver_no FROM drivers WHERE account_id = 1")));
        while (q.next())
            m_driverNumbers.insert(q.value(0).toString());
        QVERIFY(!m_driverNumbers.isEmpty());
    }

    void cleanupTestCase() {
        m_store.close();
        m_store = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sim"));
    }

    // The first field names the driver: his number for the vehicle's
    // alerts, "<account>.<number>" for an alarm, either for a sector entry
    // (terminals send both).
    void alertsNameTheirDriver_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("fields");
        QTest::newRow("navigation") << int(TRMSAlertType::atNavigation) << true << false << 5;
        QTest::newRow("immobilisation")
            << int(TRMSAlertType::atImmobilisation) << true << false << 5;
        QTest::newRow("entrée de secteur")
            << int(TRMSAlertType::atSectorEntrance) << true << true << 5;
        QTest::newRow("SOS") << int(TRMSAlertType::atPti) << false << true << 11;
    }
    void alertsNameTheirDriver() {
        QFETCH(int, type);
        QFETCH(bool, byNumber);
        QFETCH(bool, byKey);
        QFETCH(int, fields);
        const QString account = QStringLiteral("transdelmas.");
        QSqlQuery q(m_store);
        q.prepare(
            QStringLiteral("SELECT attributes FROM alerts WHERE account_id = 1 AND type = ?"));
        q.addBindValue(type);
        QVERIFY(q.exec());
        bool seeded = false;
        while (q.next()) {
            const QString attributes = q.value(0).toString();
            const QStringList f = attributes.split(u'/');
            QVERIFY2(f.size() >= fields && !f[1].isEmpty(), qPrintable(attributes));
            const bool number = m_driverNumbers.contains(f[0]);
            const bool key =
                f[0].startsWith(account) && m_driverNumbers.contains(f[0].mid(account.size()));
            QVERIFY2((byNumber && number) || (byKey && key), qPrintable(attributes));
            seeded = true;
        }
        QVERIFY(seeded);
    }

    // A demo alert was raised at the very instant one of its driver's
    // infractions began, as the rules find it for that driver's local day.
    void alertAtAnInfractionsStart() {
        const double now = NowUtc();
        bool found = false;
        for (const TRMSAlertData& a : m_svc.GetAlertsUnacqByDateEx(m_session, now - 8, now + 1)) {
            if (a.FAlertType != TRMSAlertType::atNavigation &&
                a.FAlertType != TRMSAlertType::atImmobilisation)
                continue;
            const QString driver = a.FsAttributes.section(u'/', 0, 0);
            const double day = std::floor(UtcToLocal(a.FdtCreation));
            for (const TTWWorkingTimesAlert& i : m_svc.TTWGetWorkingTimesAlerts(
                     m_session, 1, {QStringLiteral("transdelmas.") + driver}, LocalToUtc(day),
                     LocalToUtc(day + 1)))
                found = found || (i.FsResCode == driver && i.FdDateFrom == a.FdtCreation);
            if (found)
                break;
        }
        QVERIFY(found);
    }

    // A driver's activity under way has no end in the detail answer, and it
    // is his latest: the detail window shows it running up to now.
    void runningActivityHasNoEnd() {
        const double now = NowUtc();
        const double today = std::floor(UtcToLocal(now));
        const TTTWArrayOfWorkingTimes acts = m_svc.DoTTWGetDetailWorkingTimeFromDrivers(
            m_session, QString(), QStringLiteral("transdelmas.%"), LocalToUtc(today),
            LocalToUtc(today + 1));
        QHash<QString, double> latestStart;
        for (const TTTWWorkingTimes& a : acts)
            latestStart[a.FsDriverNo] = std::max(latestStart.value(a.FsDriverNo), a.FdtStartTime);
        bool running = false;
        for (const TTTWWorkingTimes& a : acts) {
            if (a.FdtEndTime != 0)
                continue;
            QCOMPARE(a.FdtStartTime, latestStart.value(a.FsDriverNo));
            QVERIFY(a.FdtStartTime <= now);
            running = true;
        }
        QVERIFY(running);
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
