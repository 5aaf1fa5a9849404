// The account's working-time and alert rules as the simulator keeps them,
// through the client's typed calls: a rule added with the identifier -1 and
// read back whole, the same rule changed by its identifier, identifiers that
// are not the account's own refused without anything changing (another
// account's rule above all), the switch that fails an operation from its
// n-th call on, and what the demo seeds for the settings dialogs (the sector
// entry rule, the travel-expense rates). And the working-time parameters of
// the account as the rules engine applies them: the text the demo seeds, a
// stricter continuous-driving limit taking effect on the next request, and
// the demo's infractions of every kind.

#include "json_diff.h"
#include "localtime.h"
#include "sim_process.h"
#include "u_rms_json.h"
#include "u_rms_services.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace tarv;

namespace {

constexpr int kDemoAccount = 1;
// The simulator's second account, which nobody signs in to.
constexpr int kNeighbourAccount = 2;
constexpr int kLongStop = 14;
constexpr int kSectorEntry = 17;

const QString kDemoWorkingTimeParams = QStringLiteral(
    "CC=270;P1=45;P2=15;P3=30;TC=360;CJ1=600;CJ2=540;TJ=720;TJN=600;ARJ=780;ARR=900;CH=2880");
const QString kContinuousDriving = QStringLiteral("Conduite continue");

int Minutes(double days) {
    return qRound(days * 1440);
}

// UTC bounds of the local week before the current one, and of the four weeks
// up to now.
std::pair<double, double> LastWeek() {
    const double now = ToTDateTime(QDateTime::currentDateTimeUtc());
    const QDate today = DateOfDay(std::floor(UtcToLocal(now)));
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return {LocalToUtc(DayNumber(monday.addDays(-7))), LocalToUtc(DayNumber(monday))};
}
std::pair<double, double> LastFourWeeks() {
    const double now = ToTDateTime(QDateTime::currentDateTimeUtc());
    return {now - 28, now};
}

template <class T> QString Differences(const T& a, const T& b) {
    return DifferencesOf(ToJson(a), ToJson(b), 0).join(QStringLiteral("; "));
}

QString FaultOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ESoapFault& e) {
        return e.message().isEmpty() ? QStringLiteral("(fault without text)") : e.message();
    }
    return QString();
}

// A long-stop rule with every field its own value: watched on Monday,
// Wednesday and Sunday from 06:00 to 19:00.
TTWWorkingTimesAlertConfig LongStopRule() {
    TTWWorkingTimesAlertConfig r;
    r.FiID = -1;
    r.FiAccountId = kDemoAccount;
    r.FiType = kLongStop;
    r.FsDesc = QStringLiteral("Arrêt prolongé <dépôt> & quai");
    r.FbPushWarningToDriver = true;
    r.FbPushAlertToDriver = false;
    r.FbPushWarningToDb = true;
    r.FbPushAlertToDb = false;
    r.FbPushWarningToSms = false;
    r.FbPushAlertToSms = true;
    r.FiValue1 = 45;
    r.FiValue2 = 360;
    r.FiValue3 = 1140;
    r.FiValue4 = 1919991;
    r.FiValue5 = -5;
    r.FiValue6 = 6;
    r.FiValue7 = 7;
    r.FiValue8 = 8;
    r.FiValue9 = 9;
    r.FiValue10 = 2147483647;
    r.FsValue1 = QStringLiteral("exploitation@transports-delmas.example");
    r.FsValue2 = QStringLiteral("Mâcon");
    r.FsValue3 = QStringLiteral("ligne 1<br>ligne 2");
    r.FsValue4 = QStringLiteral("4");
    r.FsValue5 = QStringLiteral("cinq ; six");
    r.FsValue6 = QStringLiteral("€ 6");
    r.FsValue7 = QStringLiteral("\"sept\"");
    r.FsValue8 = QStringLiteral("huit");
    r.FsValue9 = QStringLiteral("neuf");
    r.FsValue10 = QStringLiteral("dix");
    r.FdtLastTreatment = 46007.75; // 18:00 on a December day, exact in binary
    r.FTag = 11;
    return r;
}

} // namespace

class TstSimRules : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    TZazeServices m_svc;
    TRMSSession m_session;

    // Every driver's infractions over the period.
    TTTWArrayOfWorkingTimesAlerts infractions(std::pair<double, double> period) {
        return m_svc.TTWGetWorkingTimesAlerts(m_session, kDemoAccount, {}, period.first,
                                              period.second);
    }

    // Continuous-driving infractions of 4 h 15 over the period, with the
    // limit each was judged against, in minutes.
    QList<int> drivesOf255(std::pair<double, double> period) {
        QList<int> limits;
        for (const TTWWorkingTimesAlert& i : infractions(period))
            if (i.FsLabel == kContinuousDriving && Minutes(i.FdValue) == 255)
                limits.append(Minutes(i.FdValueref));
        return limits;
    }

    bool setWorkingTimeParams(const QString& text) {
        auto account = m_svc.GetCurrentAccount(m_session);
        if (!account)
            return false;
        account->FsInfo8 = text;
        if (m_svc.SetAccount(m_session, *account) != 0)
            return false;
        // Stored whole, the parameters with the rest.
        const auto stored = m_svc.GetCurrentAccount(m_session);
        return stored && *stored == *account;
    }

    TTWArrayOfWorkingTimesAlertConfig rules(int account) {
        return m_svc.TTWGetWorkingTimesAlertConfig(account, false);
    }

    static std::optional<TTWWorkingTimesAlertConfig>
    withId(const TTWArrayOfWorkingTimesAlertConfig& rules, int id) {
        for (const auto& r : rules)
            if (r.FiID == id)
                return r;
        return std::nullopt;
    }

    // Adds the long-stop rule and finds the identifier it was given: the one
    // rule that was not there before.
    int addLongStop() {
        const TTWArrayOfWorkingTimesAlertConfig before = rules(kDemoAccount);
        if (m_svc.TTWSetWorkingTimesAlertConfig(LongStopRule()) != 0)
            return 0;
        int added = 0;
        for (const auto& r : rules(kDemoAccount))
            if (!withId(before, r.FiID))
                added = added == 0 ? r.FiID : -1;
        return added;
    }

private slots:
    void initTestCase() {
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
        m_svc.InitWebServices(m_sim->baseUrl(), m_sim->controlUrl());
        QCOMPARE(m_svc.Login(QStringLiteral("demo"), QStringLiteral("demo"), m_session), 0);
    }

    // Added with -1: one more rule, with every field sent and an identifier
    // of its own.
    void addedRuleKeepsEveryField() {
        const qsizetype count = rules(kDemoAccount).size();
        const int id = addLongStop();
        QVERIFY(id > 0);
        const TTWArrayOfWorkingTimesAlertConfig after = rules(kDemoAccount);
        QCOMPARE(after.size(), count + 1);
        TTWWorkingTimesAlertConfig expected = LongStopRule();
        expected.FiID = id;
        const auto stored = withId(after, id);
        QVERIFY(stored);
        QVERIFY2(*stored == expected, qPrintable(Differences(expected, *stored)));
        // It warns the driver: one of the active ones.
        QVERIFY(withId(m_svc.TTWGetWorkingTimesAlertConfig(kDemoAccount, true), id));
    }

    // Sent again with its identifier, the rule is replaced whole: no second
    // rule, every field as sent the second time.
    void updateByIdentifier() {
        const int id = addLongStop();
        QVERIFY(id > 0);
        const qsizetype count = rules(kDemoAccount).size();
        TTWWorkingTimesAlertConfig changed = LongStopRule();
        changed.FiID = id;
        changed.FsDesc = QStringLiteral("Immobilisation");
        changed.FbPushWarningToDriver = false;
        changed.FbPushAlertToDriver = true;
        changed.FbPushWarningToDb = false;
        changed.FbPushAlertToDb = true;
        changed.FbPushWarningToSms = true;
        changed.FbPushAlertToSms = false;
        changed.FiValue1 = 90;
        changed.FiValue4 = 1111199;
        changed.FiValue10 = 0;
        changed.FsValue1.clear();
        changed.FsValue10 = QStringLiteral("dix, changé");
        changed.FdtLastTreatment = 46008.25;
        changed.FTag = 0;
        QCOMPARE(m_svc.TTWSetWorkingTimesAlertConfig(changed), 0);
        const TTWArrayOfWorkingTimesAlertConfig after = rules(kDemoAccount);
        QCOMPARE(after.size(), count);
        const auto stored = withId(after, id);
        QVERIFY(stored);
        QVERIFY2(*stored == changed, qPrintable(Differences(changed, *stored)));
        // No longer warning the driver: no longer among the active ones.
        QVERIFY(!withId(m_svc.TTWGetWorkingTimesAlertConfig(kDemoAccount, true), id));
    }

    // A save whose identifier is not one of its account's rules is refused
    // with a non-zero status, and no account's rules change.
    void refusedIdentifier_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("account");
        QTest::newRow("règle d'un autre compte") << QStringLiteral("neighbour") << kDemoAccount;
        QTest::newRow("règle du compte démo, autre compte nommé")
            << QStringLiteral("demo") << kNeighbourAccount;
        QTest::newRow("identifiant inconnu") << QStringLiteral("999999") << kDemoAccount;
        QTest::newRow("identifiant 0") << QStringLiteral("0") << kDemoAccount;
        QTest::newRow("identifiant négatif autre que -1") << QStringLiteral("-2") << kDemoAccount;
        QTest::newRow("compte inconnu") << QStringLiteral("-1") << 999;
    }
    void refusedIdentifier() {
        QFETCH(QString, identifier);
        QFETCH(int, account);
        const TTWArrayOfWorkingTimesAlertConfig demo = rules(kDemoAccount);
        const TTWArrayOfWorkingTimesAlertConfig neighbour = rules(kNeighbourAccount);
        QCOMPARE(neighbour.size(), 1);
        TTWWorkingTimesAlertConfig rule = LongStopRule();
        rule.FiAccountId = account;
        rule.FiID = identifier == QLatin1String("neighbour") ? neighbour.front().FiID
                    : identifier == QLatin1String("demo")    ? demo.front().FiID
                                                             : identifier.toInt();
        QVERIFY(m_svc.TTWSetWorkingTimesAlertConfig(rule) != 0);
        const TTWArrayOfWorkingTimesAlertConfig demoAfter = rules(kDemoAccount);
        const TTWArrayOfWorkingTimesAlertConfig neighbourAfter = rules(kNeighbourAccount);
        QVERIFY2(demoAfter == demo, "the demo account's rules changed");
        QVERIFY2(neighbourAfter == neighbour,
                 qPrintable(Differences(neighbour.front(), neighbourAfter.front())));
        QVERIFY(rules(account).empty() == (account == 999));
    }

    // fail=<operation>&from=2: the first call after the switch works, the
    // second and later answer a fault; other operations are neither failed
    // nor counted, and fail= with no name ends it.
    void failFromSecondCall() {
        const auto off = qScopeGuard([&] { m_sim->admin(QStringLiteral("fail=")); });
        QVERIFY(m_sim->admin(QStringLiteral("fail=TTWSetWorkingTimesAlertConfig&from=2"))
                    .contains("fail=TTWSetWorkingTimesAlertConfig from=2 calls=0"));
        QVERIFY(FaultOf([&] { rules(kDemoAccount); }).isNull());
        const qsizetype count = rules(kDemoAccount).size();
        QVERIFY(addLongStop() > 0);
        const QString fault = FaultOf([&] { m_svc.TTWSetWorkingTimesAlertConfig(LongStopRule()); });
        QVERIFY2(fault.contains(QStringLiteral("simulée")), qPrintable(fault));
        QVERIFY(!FaultOf([&] { m_svc.TTWSetWorkingTimesAlertConfig(LongStopRule()); }).isNull());
        QCOMPARE(rules(kDemoAccount).size(), count + 1);

        // A call number that is not one from 1 on changes nothing.
        QVERIFY(m_sim->admin(QStringLiteral("fail=TTWGetWorkingTimesAlertConfig&from=0"))
                    .startsWith("from:"));
        QVERIFY(FaultOf([&] { rules(kDemoAccount); }).isNull());

        QVERIFY(!m_sim->admin(QStringLiteral("fail=")).contains("fail="));
        QVERIFY(addLongStop() > 0);
    }

    // from=1 (or no from at all) fails the very next call.
    void failAtOnce_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("from=1") << QStringLiteral("fail=TTWGetWorkingTimesAlertConfig&from=1");
        QTest::newRow("sans from") << QStringLiteral("fail=TTWGetWorkingTimesAlertConfig");
    }
    void failAtOnce() {
        QFETCH(QString, query);
        const auto off = qScopeGuard([&] { m_sim->admin(QStringLiteral("fail=")); });
        m_sim->admin(query);
        QVERIFY(!FaultOf([&] { rules(kDemoAccount); }).isNull());
        m_sim->admin(QStringLiteral("fail="));
        QVERIFY(FaultOf([&] { rules(kDemoAccount); }).isNull());
    }

    // The demo's sector-entry rule as the alerts dialog reads it: active
    // (warns the driver), level 1 ("Alarme 2"), the message sent to the
    // driver, its two lines joined by "<br>" in value text 1; beside the
    // rules seeded before it.
    void seededSectorEntryRule() {
        const TTWArrayOfWorkingTimesAlertConfig all = rules(kDemoAccount);
        std::optional<TTWWorkingTimesAlertConfig> sector;
        QSet<int> types;
        for (const auto& r : all) {
            types.insert(r.FiType);
            if (r.FiType == kSectorEntry && !sector)
                sector = r;
        }
        QVERIFY(sector);
        QCOMPARE(sector->FsValue1, QStringLiteral("Entrée dans un secteur référencé.<br>"
                                                  "Merci de signaler votre arrivée."));
        QCOMPARE(sector->FiValue1, 1);
        QVERIFY(sector->FbPushWarningToDriver);
        QVERIFY(sector->FbPushAlertToDriver);
        QVERIFY(withId(m_svc.TTWGetWorkingTimesAlertConfig(kDemoAccount, true), sector->FiID));
        for (int type : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 13, kLongStop})
            QVERIFY2(types.contains(type), qPrintable(QString::number(type)));
        // Continuous driving still tells the drivers list to colour its column.
        for (const auto& r : all)
            if (r.FiType == 0)
                QVERIFY(r.FbPushAlertToDriver);
    }

    // The demo account's travel-expense parameters: the meal allowance off
    // its default of 13.06, every other one left to its default.
    void travelRateOffDefault() {
        TRMSSession session;
        QCOMPARE(m_svc.Login(QStringLiteral("demo"), QStringLiteral("demo"), session), 0);
        const auto account = m_svc.GetCurrentAccount(session);
        QVERIFY(account);
        QCOMPARE(account->FsInfo9, QStringLiteral("T_IR=13.50;"));
    }

    void seededWorkingTimeParams() {
        const auto account = m_svc.GetCurrentAccount(m_session);
        QVERIFY(account);
        QCOMPARE(account->FsInfo8, kDemoWorkingTimeParams);
    }

    // A driver drove 4 h 15 without a break last week: no infraction with
    // 4 h 30, one with a limit of 4 h as soon as the account says so, and
    // none again once it is set back.
    void continuousDrivingLimitOfTheAccount() {
        const auto restore = qScopeGuard([&] { setWorkingTimeParams(kDemoWorkingTimeParams); });
        QCOMPARE(drivesOf255(LastWeek()), QList<int>());
        QString stricter = kDemoWorkingTimeParams;
        stricter.replace(QStringLiteral("CC=270"), QStringLiteral("CC=240"));
        QVERIFY(setWorkingTimeParams(stricter));
        QCOMPARE(drivesOf255(LastWeek()), QList<int>{240});
        QVERIFY(setWorkingTimeParams(kDemoWorkingTimeParams));
        QCOMPARE(drivesOf255(LastWeek()), QList<int>());
    }

    // The demo's drivers raise every kind of infraction the client lists,
    // last week as over the last four weeks, a few drivers a few times each.
    void demoRaisesEveryInfraction_data() {
        QTest::addColumn<bool>("lastWeek");
        QTest::newRow("semaine dernière") << true;
        QTest::newRow("quatre dernières semaines") << false;
    }
    void demoRaisesEveryInfraction() {
        QFETCH(bool, lastWeek);
        const QStringList labels{QStringLiteral("Conduite continue"),
                                 QStringLiteral("Travail continu"),
                                 QStringLiteral("Temps de service journalier"),
                                 QStringLiteral("Conduite journalière"),
                                 QStringLiteral("Conduite hebdomadaire"),
                                 QStringLiteral("Conduite à la quatorzaine"),
                                 QStringLiteral("Repos journalier minimum"),
                                 QStringLiteral("Repos journalier réduit"),
                                 QStringLiteral("Amplitude de travail"),
                                 QStringLiteral("Repos hebdomadaire")};
        QMap<QString, int> count;
        QSet<QString> drivers;
        bool overADay = false;
        for (const TTWWorkingTimesAlert& i : infractions(lastWeek ? LastWeek() : LastFourWeeks())) {
            ++count[i.FsLabel];
            drivers.insert(i.FsResCode);
            if (i.FiType == 5) {
                // Reduced rests are counted: a fourth one where three are allowed.
                QCOMPARE(i.FdValue, 4.0);
                QCOMPARE(i.FdValueref, 3.0);
            } else {
                overADay = overADay || i.FdValue > 1;
            }
        }
        QStringList seen;
        for (const QString& label : labels)
            seen << QStringLiteral("%1: %2").arg(label).arg(count.value(label));
        qInfo("%s", qPrintable(seen.join(QStringLiteral(", "))));
        for (const QString& label : labels)
            QVERIFY2(count.value(label) > 0, qPrintable(label));
        QCOMPARE(count.size(), labels.size());
        QVERIFY(overADay);
        // A real fleet: most of its thirty drivers keep to the rules.
        QVERIFY2(drivers.size() <= 5, qPrintable(QStringList(drivers.values()).join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TstSimRules)
#include "tst_sim_rules.moc"
