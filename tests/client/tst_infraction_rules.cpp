// The infraction settings without a window: each rule type turned into its
// panel and back, the order of the stored rules, the time pickers' minutes
// and the thresholds by key.

#include "core/alert_rules.h"
#include "core/infraction_rules.h"

#include <QtTest>

using namespace infr;
using tarv::TTWArrayOfWorkingTimesAlertConfig;
using tarv::TTWWorkingTimesAlertConfig;

namespace {

// Every rule built here belongs to this account, and rulesToStore checks that each stored rule
// carries it, whether the rule was loaded or new.
constexpr int kAccount = 7;

// A stored rule with every flag as given and fields the dialog never shows
// set, so that a save can be seen to keep them.
TTWWorkingTimesAlertConfig Rule(int type, bool warn, bool detect, bool notify, int v1, int v2) {
    // Starting from the rule a save would create for this type and account gives FiType and
    // FiAccountId, which applyPanel and rulesToStore later compare against.
    TTWWorkingTimesAlertConfig r = rules::RuleToStore(std::nullopt, type, kAccount);
    // The ID is 100 plus the type, so a loaded rule of type 6 has ID 106; rulesToStore tells
    // loaded rules from new ones by these IDs.
    r.FiID = 100 + type;
    r.FsDesc = QStringLiteral("règle %1").arg(type);
    // A single warn flag sets both warning records, to the driver and to the database, so they
    // always start equal.
    r.FbPushWarningToDriver = warn;
    r.FbPushWarningToDb = warn;
    r.FbPushAlertToDb = detect;
    r.FbPushAlertToDriver = notify;
    r.FiValue1 = v1;
    r.FiValue2 = v2;
    // FiValue3, the SMS warning and the last treatment time have no place on the panel; applyPanel
    // and rulesToStore check that a save leaves them as they are.
    r.FiValue3 = 33;
    r.FbPushWarningToSms = true;
    r.FdtLastTreatment = 46000.5;
    return r;
}

} // namespace

// Registering the panel and rule types lets QTest carry them as data columns and QFETCH read them
// back.
Q_DECLARE_METATYPE(infr::TInfractionPanel)
Q_DECLARE_METATYPE(tarv::TTWWorkingTimesAlertConfig)

class Tst_InfractionRules : public QObject {
    Q_OBJECT

private slots:
    // ---- Rule to panel ----
    void panelOf_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hasRule");
        QTest::addColumn<TTWWorkingTimesAlertConfig>("rule");
        QTest::addColumn<TInfractionPanel>("panel");
        // A data column cannot hold an optional, so each row stores whether a rule exists beside a
        // default-constructed rule, and panelOf rebuilds the optional from the two.
        auto row = [](const char* name, int type, std::optional<TTWWorkingTimesAlertConfig> rule,
                      TInfractionPanel panel) {
            QTest::newRow(name) << type << rule.has_value()
                                << rule.value_or(TTWWorkingTimesAlertConfig()) << panel;
        };
        // With no stored rule each type opens on its default times in minutes from midnight: 240
        // is 4:00, and 510, 570 are 8:30, 9:30; continuous driving and continuous work have no
        // second time, and weekly rest has none at all.
        row("no continuous driving rule: 4:00", kContinuousDriving, std::nullopt,
            {false, false, false, 240, 0});
        row("no continuous work rule: 5:30", kContinuousWork, std::nullopt,
            {false, false, false, 330, 0});
        row("no daily driving rule: 8:30, 9:30", kDailyDriving, std::nullopt,
            {false, false, false, 510, 570});
        row("no amplitude rule: 12:30, 14:30", kDailyAmplitude, std::nullopt,
            {false, false, false, 750, 870});
        row("no daily service rule: 9:30, 11:00", kDailyService, std::nullopt,
            {false, false, false, 570, 660});
        // An empty brace panel is every flag off and both minutes zero.
        row("no weekly rest rule", kWeeklyRest, std::nullopt, {});
        // The stored FiValue2 of 270 still shows as 0, because continuous driving has only one
        // time.
        row("continuous driving, all on", kContinuousDriving,
            Rule(kContinuousDriving, true, true, true, 240, 270), {true, true, true, 240, 0});
        // Notify is shown only when detection is on, even though the rule stores it.
        row("notify without detection is not shown", kContinuousDriving,
            Rule(kContinuousDriving, true, false, true, 200, 0), {false, true, false, 200, 0});
        row("warning only", kContinuousWork, Rule(kContinuousWork, true, false, false, 300, 0),
            {false, true, false, 300, 0});
        row("daily driving, both warnings", kDailyDriving,
            Rule(kDailyDriving, false, true, false, 500, 560), {true, false, false, 500, 560});
        row("amplitude, both warnings", kDailyAmplitude,
            Rule(kDailyAmplitude, true, true, false, 780, 900), {true, true, false, 780, 900});
        row("daily service, both warnings", kDailyService,
            Rule(kDailyService, true, true, true, 660, 720), {true, true, true, 660, 720});
        // Weekly driving carries only its detection flag: the stored warning, notify and values 5
        // and 6 all read as off and zero.
        row("weekly driving: detection only", kWeeklyDriving,
            Rule(kWeeklyDriving, true, true, true, 5, 6), {true, false, false, 0, 0});
        // With detection off, fortnight driving shows an all-off panel even though warning and
        // notify are stored.
        row("fortnight driving off", kFortnightDriving,
            Rule(kFortnightDriving, true, false, true, 5, 6), {});
        row("weekly rest on", kWeeklyRest, Rule(kWeeklyRest, false, true, false, 0, 0),
            {true, false, false, 0, 0});
    }
    void panelOf() {
        QFETCH(int, type);
        QFETCH(bool, hasRule);
        QFETCH(TTWWorkingTimesAlertConfig, rule);
        QFETCH(TInfractionPanel, panel);
        // hasRule false turns the row back into no rule, so PanelOf takes the default path.
        const TInfractionPanel shown = PanelOf(type, hasRule ? std::optional(rule) : std::nullopt);
        QCOMPARE(shown.detect, panel.detect);
        QCOMPARE(shown.warn, panel.warn);
        QCOMPARE(shown.notify, panel.notify);
        QCOMPARE(shown.warnMinutes, panel.warnMinutes);
        QCOMPARE(shown.secondWarnMinutes, panel.secondWarnMinutes);
    }

    // ---- Panel to rule ----
    void applyPanel_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<TInfractionPanel>("panel");
        // warn to driver, warn to db, alert to driver, alert to db, value 1, value 2
        QTest::addColumn<QList<int>>("stored");
        // The panel's 999 second time is dropped and stored as 0, because continuous driving has
        // only one time.
        QTest::newRow("continuous driving: no second value")
            << kContinuousDriving << TInfractionPanel{true, true, true, 240, 999}
            << QList<int>{1, 1, 1, 1, 240, 0};
        QTest::newRow("continuous work, warning only")
            << kContinuousWork << TInfractionPanel{false, true, false, 330, 0}
            << QList<int>{1, 1, 0, 0, 330, 0};
        // Notify without detection writes no alert to the driver, and with warn off neither
        // warning record is set.
        QTest::newRow("notify needs detection")
            << kContinuousWork << TInfractionPanel{false, false, true, 330, 0}
            << QList<int>{0, 0, 0, 0, 330, 0};
        QTest::newRow("daily driving, second warning")
            << kDailyDriving << TInfractionPanel{true, false, true, 510, 570}
            << QList<int>{0, 0, 1, 1, 510, 570};
        QTest::newRow("amplitude")
            << kDailyAmplitude << TInfractionPanel{true, true, false, 750, 870}
            << QList<int>{1, 1, 0, 1, 750, 870};
        QTest::newRow("daily service")
            << kDailyService << TInfractionPanel{true, true, true, 570, 660}
            << QList<int>{1, 1, 1, 1, 570, 660};
        // Weekly driving stores only the alert-to-database flag from detection; both values are
        // cleared to zero whatever the panel holds.
        QTest::newRow("weekly driving: only the alert record")
            << kWeeklyDriving << TInfractionPanel{true, true, true, 10, 20}
            << QList<int>{0, 0, 0, 1, 0, 0};
        // With detection off, fortnight driving stores every flag off, the panel's warning and
        // notify included.
        QTest::newRow("fortnight driving off")
            << kFortnightDriving << TInfractionPanel{false, true, true, 10, 20}
            << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("weekly rest on") << kWeeklyRest << TInfractionPanel{true, false, false, 0, 0}
                                        << QList<int>{0, 0, 0, 1, 0, 0};
    }
    void applyPanel() {
        QFETCH(int, type);
        QFETCH(TInfractionPanel, panel);
        QFETCH(QList<int>, stored);
        // From a rule with every flag and value set otherwise.
        TTWWorkingTimesAlertConfig rule = Rule(type, !stored[0], !stored[3], !stored[2], 1, 2);
        // Every flag starts as the opposite of its expected value, so each comparison below shows
        // that ApplyPanel wrote it; the database warning is set apart because Rule ties it to the
        // driver warning. Values 1 and 2 likewise differ from every expected value.
        rule.FbPushWarningToDb = !stored[1];
        // A copy taken before the apply is what the fields the dialog does not show are compared
        // with.
        const TTWWorkingTimesAlertConfig before = rule;
        ApplyPanel(rule, panel);
        QCOMPARE((QList<int>{rule.FbPushWarningToDriver, rule.FbPushWarningToDb,
                             rule.FbPushAlertToDriver, rule.FbPushAlertToDb, rule.FiValue1,
                             rule.FiValue2}),
                 stored);
        // What the dialog does not show stays.
        QCOMPARE(rule.FiID, before.FiID);
        QCOMPARE(rule.FiAccountId, before.FiAccountId);
        QCOMPARE(rule.FiType, type);
        QCOMPARE(rule.FsDesc, before.FsDesc);
        // 33 and the SMS flag come from Rule, not from the panel, so they prove ApplyPanel did not
        // touch them.
        QCOMPARE(rule.FiValue3, 33);
        QVERIFY(rule.FbPushWarningToSms);
        QCOMPARE(rule.FdtLastTreatment, before.FdtLastTreatment);
    }

    // A panel stored and read back is the same panel.
    void roundTrip() {
        // For every panel type, a panel read from a full rule, written into a fresh rule and read
        // again must compare equal, so nothing a panel shows is lost on save.
        for (int type : PanelTypes()) {
            TTWWorkingTimesAlertConfig rule = rules::RuleToStore(std::nullopt, type, kAccount);
            // 480 and 600 minutes are 8:00 and 10:00.
            const TInfractionPanel panel = PanelOf(type, Rule(type, true, true, true, 480, 600));
            ApplyPanel(rule, panel);
            QCOMPARE(PanelOf(type, rule), panel);
        }
    }

    // ---- The rules a save stores ----
    void rulesToStore() {
        // The account has rules 0, 6 and 9 (and one the dialog does not
        // edit); the others are new.
        const TTWArrayOfWorkingTimesAlertConfig loaded{
            Rule(kContinuousDriving, true, true, true, 240, 270),
            Rule(14, true, true, true, 30, 360),
            Rule(kDailyDriving, false, false, false, 500, 560),
            Rule(kWeeklyRest, false, true, false, 0, 0),
        };
        // Only three types get a panel; the other panel types show how a type with neither a panel
        // nor a loaded rule is stored.
        QMap<int, TInfractionPanel> panels;
        panels.insert(kContinuousDriving, {true, true, false, 225, 0});
        panels.insert(kDailyDriving, {true, true, true, 515, 575});
        panels.insert(kWeeklyRest, {false, false, false, 0, 0});
        // The output holds every panel type in save order and leaves out type 14, which the dialog
        // does not edit.
        const QList<TTWWorkingTimesAlertConfig> out = RulesToStore(loaded, panels, kAccount);

        QList<int> types, ids;
        for (const auto& r : out) {
            types.append(r.FiType);
            ids.append(r.FiID);
            QCOMPARE(r.FiAccountId, kAccount);
        }
        // Save order, not loaded order or numeric order: 0, 1, 6, 2, 3, 9, 7, 8.
        QCOMPARE(types, (QList<int>{0, 1, 6, 2, 3, 9, 7, 8}));
        // Loaded rules keep their IDs, 100 plus type, while new rules have -1.
        QCOMPARE(ids, (QList<int>{100, -1, 106, -1, -1, 109, -1, -1}));
        QCOMPARE(PanelOf(0, out[0]), panels[kContinuousDriving]);
        QCOMPARE(out[0].FiValue3, 33); // kept from the rule as loaded
        QCOMPARE(out[0].FsDesc, QStringLiteral("règle 0"));
        QCOMPARE(PanelOf(6, out[2]), panels[kDailyDriving]);
        // The empty weekly rest panel clears the detection the loaded rule had.
        QVERIFY(!out[5].FbPushAlertToDb);
        // A type with no panel given is stored as the dialog opens it.
        QCOMPARE(PanelOf(1, out[1]), DefaultPanel(kContinuousWork));
        // A new rule has an empty description, unlike the loaded ones built by Rule.
        QCOMPARE(out[1].FsDesc, QString());
    }

    void titles() {
        QStringList titles;
        // Titles come in PanelTypes order, and a type outside the panels, such as 14, has an empty
        // title.
        for (int type : PanelTypes())
            titles.append(PanelTitle(type));
        QCOMPARE(titles,
                 (QStringList{"Conduite continue", "Travail continu", "Conduite journalière",
                              "Amplitude journalière et repos journalier",
                              "Temps de service journalier", "Conduite hebdomadaire",
                              "Conduite à la quatorzaine", "Repos hebdomadaire"}));
        QCOMPARE(PanelTitle(14), QString());
        // SaveOrder may list the panel types in another order, but it must hold exactly the same
        // set.
        QCOMPARE(QSet<int>(SaveOrder().begin(), SaveOrder().end()),
                 QSet<int>(PanelTypes().begin(), PanelTypes().end()));
    }

    // ---- Time pickers ----
    void pickerMinutes_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("minutes");
        // Minutes from midnight are rounded to the nearest minute: 4:30 is 270, 29.999 seconds
        // round down, 30 seconds round up, and an invalid time counts as 0.
        QTest::newRow("4:30") << QTime(4, 30) << 270;
        QTest::newRow("29 seconds go down") << QTime(4, 0, 29, 999) << 240;
        QTest::newRow("30 seconds go up") << QTime(4, 0, 30) << 241;
        QTest::newRow("midnight") << QTime(0, 0) << 0;
        QTest::newRow("last minute") << QTime(23, 59) << 1439;
        QTest::newRow("invalid") << QTime() << 0;
    }
    void pickerMinutes() {
        QFETCH(QTime, time);
        QTEST(RoundedMinutes(time), "minutes");
    }
    void pickerTime_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QTime>("time");
        // PickerTime keeps to one day: 900 is 15:00, 2880 shows 23:59, and -5 shows 00:00.
        QTest::newRow("15:00") << 900 << QTime(15, 0);
        QTest::newRow("0") << 0 << QTime(0, 0);
        QTest::newRow("a day or more shows 23:59") << 2880 << QTime(23, 59);
        QTest::newRow("negative shows 00:00") << -5 << QTime(0, 0);
    }
    void pickerTime() {
        QFETCH(int, minutes);
        QTEST(PickerTime(minutes), "time");
    }

    // ---- Thresholds ----
    void thresholdFields() {
        TThresholds t;
        int n = 1;
        QStringList keys;
        // ThresholdFields pairs each key with a pointer to a TThresholds member; giving each
        // member its position, 1 to 8, makes two keys that share a member show up as a repeated
        // number.
        for (const TThresholdField& f : ThresholdFields()) {
            keys.append(QLatin1String(f.key));
            t.*(f.value) = n++;
        }
        // Written from an empty text, the other keys get their defaults: P1 to P3 after CC, and CH
        // at the end.
        QCOMPARE(keys, (QStringList{"CC", "TC", "CJ1", "CJ2", "TJ", "TJN", "ARJ", "ARR"}));
        // Each key reaches its own member: written and read back by name.
        QCOMPARE(WriteThresholds(QString(), t),
                 QStringLiteral("CC=1;P1=45;P2=15;P3=30;TC=2;CJ1=3;CJ2=4;TJ=5;TJN=6;ARJ=7;ARR=8;"
                                "CH=2880"));
        // Reading what was written must give back t, so each key is read into the member it was
        // written from.
        QCOMPARE(ReadThresholds(WriteThresholds(QString(), t)), t);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating any application object.
QTEST_APPLESS_MAIN(Tst_InfractionRules)
#include "tst_infraction_rules.moc"
