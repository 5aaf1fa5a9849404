// The working-time settings and alert rules dialogs without a window: rules
// turned into panels and back, the checks of what the user typed, the depot
// line and the travel-expense parameters.

#include "core/alert_rules.h"
#include "core/travel_allowances.h"

#include <QtTest>

#include <algorithm>
#include <clocale>
#include <cstring>

using namespace rules;
using tarv::TTWWorkingTimesAlertConfig;

namespace {

// Starts from a new rule for account 7 and sets id 42 and FbPushWarningToDriver. The panels read
// that flag as active, and ruleToStore checks that id 42 survives RuleToStore.
TTWWorkingTimesAlertConfig Rule(int type, int value1) {
    TTWWorkingTimesAlertConfig r = RuleToStore(std::nullopt, type, 7);
    r.FiID = 42;
    r.FiValue1 = value1;
    r.FbPushWarningToDriver = true;
    return r;
}

// "1010001" for Monday, Wednesday and Sunday.
QString DaysText(const TWeekdays& days) {
    // Writes one character per element in TWeekdays order, so the expected strings in the rows
    // depend on that order.
    QString s;
    for (const bool d : days)
        s += d ? u'1' : u'0';
    return s;
}

} // namespace

class Tst_AlertRules : public QObject {
    Q_OBJECT

private slots:
    // ---- Long stop ----
    void stopPanel_data() {
        // FiValue4 holds one digit per day: 1 means watched and any other digit means not watched.
        // "written" is what ApplyStopPanel stores back. For example, 1111199 reads as Monday to
        // Friday (1111100) and is written back unchanged.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("written");
        QTest::newRow("Monday, Wednesday, Sunday") << 1919991 << "1010001" << 1919991;
        QTest::newRow("Monday to Friday") << 1111199 << "1111100" << 1111199;
        QTest::newRow("no day") << 9999999 << "0000000" << 9999999;
        // A new rule (0) or a value that is not seven digits reads as no day, and is written back
        // in the seven-nines form.
        QTest::newRow("new rule") << 0 << "0000000" << 9999999;
        QTest::newRow("a digit other than 1 is not watched") << 1219991 << "1010001" << 1919991;
        QTest::newRow("not seven digits") << 111111 << "0000000" << 9999999;
    }
    void stopPanel() {
        QFETCH(int, stored);
        QFETCH(int, written);
        // FiValue1 holds the stop length in minutes. FiValue2 and FiValue3 hold the window bounds
        // as minutes of the day: 360 is 06:00 and 1140 is 19:00.
        TTWWorkingTimesAlertConfig rule = Rule(kLongStop, 30);
        rule.FiValue2 = 360;
        rule.FiValue3 = 1140;
        rule.FiValue4 = stored;
        const TStopPanel panel = StopPanelOf(rule);
        QVERIFY(panel.active);
        QCOMPARE(panel.minutes, 30);
        QCOMPARE(panel.from, QTime(6, 0));
        QCOMPARE(panel.to, QTime(19, 0));
        QTEST(DaysText(panel.days), "days");
        // Applying the panel must leave the window bounds as they were. Reading the rule again
        // must give the same panel, so a rewritten day code reads back identically.
        ApplyStopPanel(rule, panel);
        QCOMPARE(rule.FiValue4, written);
        QCOMPARE(rule.FiValue2, 360);
        QCOMPARE(rule.FiValue3, 1140);
        QCOMPARE(StopPanelOf(rule), panel);
    }
    void stopTimes() {
        // MinutesOfTime drops seconds (06:00:59 gives 360). TimeOfMinutes clamps its input: 1440
        // gives 23:59 and -5 gives 00:00.
        QCOMPARE(MinutesOfTime(QTime(6, 0, 59)), 360);
        QCOMPARE(MinutesOfTime(QTime(19, 0)), 1140);
        QCOMPARE(TimeOfMinutes(1140), QTime(19, 0));
        QCOMPARE(TimeOfMinutes(24 * 60), QTime(23, 59));
        QCOMPARE(TimeOfMinutes(-5), QTime(0, 0));
        // No rule yet: the usual window, nothing watched.
        const TStopPanel none = StopPanelOf(std::nullopt);
        // The panel for a missing rule equals a default-constructed TStopPanel, so the default
        // window is 06:00 to 19:00.
        QCOMPARE(none, TStopPanel());
        QCOMPARE(none.from, QTime(6, 0));
        QCOMPARE(none.to, QTime(19, 0));
        QCOMPARE(DaysText(none.days), QStringLiteral("0000000"));
    }

    // ---- Navigation ----
    void navigation_data() {
        // FiValue1 holds the distance in km. With no rule, or 0 stored, 50 is selected. A stored
        // value missing from NavigationDistances is inserted in sorted position, so the list grows
        // by one: 5 lands first and 1000 last.
        QTest::addColumn<bool>("hasRule");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selectedKm");
        QTest::addColumn<bool>("added");
        QTest::newRow("no rule: 50") << false << 0 << 50 << false;
        QTest::newRow("nothing stored: 50") << true << 0 << 50 << false;
        QTest::newRow("200 stored") << true << 200 << 200 << false;
        QTest::newRow("45 added") << true << 45 << 45 << true;
        QTest::newRow("5 added first") << true << 5 << 5 << true;
        QTest::newRow("1000 added last") << true << 1000 << 1000 << true;
    }
    void navigation() {
        QFETCH(bool, hasRule);
        QFETCH(int, stored);
        QFETCH(int, selectedKm);
        QFETCH(bool, added);
        std::optional<TTWWorkingTimesAlertConfig> rule;
        if (hasRule)
            rule = Rule(kNavigation, stored);
        TNavigationPanel panel = NavigationPanelOf(rule);
        QCOMPARE(panel.active, hasRule);
        QCOMPARE(panel.distances.size(), NavigationDistances().size() + (added ? 1 : 0));
        QVERIFY(std::is_sorted(panel.distances.begin(), panel.distances.end()));
        // QList::value returns 0 for an out-of-range index, so a bad selection fails this
        // comparison instead of reading past the list.
        QCOMPARE(panel.distances.value(panel.selected), selectedKm);
        // ApplyNavigationPanel writes the distance at the selected index into FiValue1. Moving the
        // selection to 100 must then write 100.
        TTWWorkingTimesAlertConfig out = RuleToStore(rule, kNavigation, 7);
        ApplyNavigationPanel(out, panel);
        QCOMPARE(out.FiValue1, selectedKm);
        panel.selected = int(panel.distances.indexOf(100));
        ApplyNavigationPanel(out, panel);
        QCOMPARE(out.FiValue1, 100);
    }

    // ---- Sector entry ----
    void sectorMessage_data() {
        // Each typed line is trimmed and every line end, LF or CRLF, becomes "<br>". MessageText
        // turns "<br>" back into "\n". StoredMessageLength equals the stored size, so each line
        // break counts as four characters.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "Bonjour"
                                  << "Bonjour"
                                  << "Bonjour";
        QTest::newRow("lines trimmed") << "  Entrée zone \n  Appelez le dépôt  "
                                       << "Entrée zone<br>Appelez le dépôt"
                                       << "Entrée zone\nAppelez le dépôt";
        QTest::newRow("Windows line ends") << "a\r\nb"
                                           << "a<br>b"
                                           << "a\nb";
        // An empty line is kept as two consecutive "<br>".
        QTest::newRow("empty line kept") << "a\n\nb"
                                         << "a<br><br>b"
                                         << "a\n\nb";
    }
    void sectorMessage() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QTEST(StoredMessage(typed), "stored");
        QCOMPARE(StoredMessageLength(typed), int(stored.size()));
        QTEST(MessageText(stored), "shown");

        // FiValue1 carries the level, FbPushAlertToDriver the send-message choice, and FsValue1
        // the stored message. Applying the panel to a fresh rule must set all of them and the
        // warning flag.
        TTWWorkingTimesAlertConfig rule = Rule(kSectorEntry, 2);
        rule.FbPushAlertToDriver = true;
        rule.FsValue1 = stored;
        const TSectorPanel panel = SectorPanelOf(rule);
        QCOMPARE(panel, (TSectorPanel{true, 2, true, MessageText(stored)}));
        TTWWorkingTimesAlertConfig out = RuleToStore(std::nullopt, kSectorEntry, 7);
        ApplySectorPanel(out, panel);
        QCOMPARE(out.FsValue1, stored);
        QCOMPARE(out.FiValue1, 2);
        QVERIFY(out.FbPushWarningToDriver);
        QVERIFY(out.FbPushAlertToDriver);
    }
    void sectorLimits() {
        // Two lines of 123 characters: 247 typed, 250 stored, then one more
        // character passes the limit although the text shows fewer.
        const QString line(123, u'x');
        // 123 + 4 + 123 = 250, which is exactly kMaxSectorMessage.
        QCOMPARE(StoredMessageLength(line + u'\n' + line), kMaxSectorMessage);
        QCOMPARE(StoredMessageLength(line + u'\n' + line + u'y'), kMaxSectorMessage + 1);
        // A longer message stored elsewhere opens whole.
        TTWWorkingTimesAlertConfig rule = Rule(kSectorEntry, 5);
        rule.FsValue1 = QString(300, u'z');
        const TSectorPanel panel = SectorPanelOf(rule);
        QCOMPARE(panel.message, rule.FsValue1);
        QCOMPARE(panel.level, 0); // 5 is no level
        // sendMessage is false because Rule never sets FbPushAlertToDriver.
        QVERIFY(!panel.sendMessage);
    }

    // ---- Rules ----
    void ruleToStore() {
        // The loaded rule carries fields no panel edits: last treatment date, SMS flags, FiValue5
        // and FsValue3. The array holds two long-stop rules, and FirstRule returns the earlier one
        // (30).
        TTWWorkingTimesAlertConfig loaded = Rule(kLongStop, 30);
        loaded.FdtLastTreatment = 45123.25;
        loaded.FbPushWarningToSms = loaded.FbPushAlertToSms = true;
        loaded.FiValue5 = 17;
        loaded.FsValue3 = QStringLiteral("autre client");
        tarv::TTWArrayOfWorkingTimesAlertConfig rules{Rule(kNavigation, 50), loaded,
                                                      Rule(kLongStop, 60)};
        const auto first = FirstRule(rules, kLongStop);
        QVERIFY(first);
        QCOMPARE(first->FiValue1, 30);
        QVERIFY(!FirstRule(rules, kSectorEntry));

        // RuleToStore from a loaded rule, followed by ApplyStopPanel, must keep the id and every
        // field the panel does not hold. An inactive panel clears the driver warning but still
        // writes its minutes (90).
        TTWWorkingTimesAlertConfig out = RuleToStore(first, kLongStop, 7);
        ApplyStopPanel(out, TStopPanel{false, 90, QTime(7, 0), QTime(18, 0), {}});
        QCOMPARE(out.FiID, 42);
        QCOMPARE(out.FdtLastTreatment, 45123.25);
        QVERIFY(out.FbPushWarningToSms && out.FbPushAlertToSms);
        QCOMPARE(out.FiValue5, 17);
        QCOMPARE(out.FsValue3, QStringLiteral("autre client"));
        QCOMPARE(out.FiValue1, 90);
        QVERIFY(!out.FbPushWarningToDriver);

        // With no loaded rule, only FiID (kNoRuleId, -1), the account id and the type differ from
        // a default-constructed rule.
        const TTWWorkingTimesAlertConfig fresh = RuleToStore(std::nullopt, kMonthlyReport, 7);
        TTWWorkingTimesAlertConfig empty;
        empty.FiID = -1;
        empty.FiAccountId = 7;
        empty.FiType = kMonthlyReport;
        QCOMPARE(fresh, empty);
        QCOMPARE(fresh.FiID, kNoRuleId);
        QVERIFY(!fresh.FbPushWarningToDriver && !fresh.FbPushWarningToSms);
        QCOMPARE(fresh.FdtLastTreatment, 0.0);
        QCOMPARE(fresh.FsDesc, QString());
    }

    // ---- Reports ----
    void reportRule() {
        TTWWorkingTimesAlertConfig rule = Rule(kDailyReport, 5);
        rule.FbPushAlertToDriver = rule.FbPushWarningToDb = rule.FbPushAlertToDb = true;
        rule.FbPushWarningToSms = rule.FbPushAlertToSms = true;
        rule.FsDesc = QStringLiteral("a@b.fr");
        rule.FdtLastTreatment = 45000;
        QCOMPARE(ReportPanelOf(rule), (TReportPanel{true, QStringLiteral("a@b.fr")}));
        QCOMPARE(ReportPanelOf(std::nullopt), TReportPanel());
        // Applying a report panel sets the driver warning from active and clears the other five
        // push flags. It also resets FiValue1 (5 becomes 0), stores the addresses in FsDesc and
        // keeps the last treatment date.
        ApplyReportPanel(rule, {true, QStringLiteral("x@y.fr;z@y.fr")});
        QVERIFY(rule.FbPushWarningToDriver);
        QVERIFY(!rule.FbPushAlertToDriver && !rule.FbPushWarningToDb && !rule.FbPushAlertToDb);
        QVERIFY(!rule.FbPushWarningToSms && !rule.FbPushAlertToSms);
        QCOMPARE(rule.FiValue1, 0);
        QCOMPARE(rule.FsDesc, QStringLiteral("x@y.fr;z@y.fr"));
        QCOMPARE(rule.FdtLastTreatment, 45000.0);
    }
    void reportAddresses_data() {
        // Addresses are split on ';', each is trimmed, and empty items are skipped. Each address
        // needs exactly one '@', something before it and a dot after it. An address of 255
        // characters (250 + 5) passes and one of 256 fails.
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("addresses");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one address") << true << "chef@transports.fr" << true;
        QTest::newRow("list, spaces, empty items") << true << " a@b.fr ; c.d@e.com;;" << true;
        QTest::newRow("no dot after @") << true << "a@b" << false;
        QTest::newRow("dot before @ only") << true << "a.b@c" << false;
        QTest::newRow("two @") << true << "a@b@c.fr" << false;
        QTest::newRow("nothing before @") << true << "@b.fr" << false;
        QTest::newRow("one bad among good") << true << "a@b.fr;ab.fr" << false;
        QTest::newRow("255 characters") << true << QString(250, u'a') + "@b.fr" << true;
        QTest::newRow("too long") << true << QString(251, u'a') + "@b.fr" << false;
        // A ticked report needs at least one address. Unticked, an empty list passes, but a bad
        // address is still refused.
        QTest::newRow("ticked with none") << true << "" << false;
        QTest::newRow("ticked with separators only") << true << " ; " << false;
        QTest::newRow("unticked with none") << false << "" << true;
        QTest::newRow("unticked, bad address") << false << "a@b" << false;
    }
    void reportAddresses() {
        QFETCH(bool, active);
        QFETCH(QString, addresses);
        QFETCH(bool, valid);
        const std::optional<QString> error = ReportAddressesError({active, addresses});
        // An error is returned exactly when the input is invalid, and it must never be an empty
        // text.
        QCOMPARE(!error, valid);
        if (error)
            QVERIFY(!error->isEmpty());
    }

    // ---- Display options ----
    void durationMinutes_data() {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Valid input is a whole number from 1 to 1440 after trimming spaces. Unlike report
        // addresses, nothing is checked when the option is unticked, and the error names the
        // option's label.
        QTest::newRow("1") << true << "1" << true;
        QTest::newRow("1440") << true << "1440" << true;
        QTest::newRow("spaces") << true << " 30 " << true;
        QTest::newRow("0") << true << "0" << false;
        QTest::newRow("1441") << true << "1441" << false;
        QTest::newRow("not whole") << true << "12.5" << false;
        QTest::newRow("letters") << true << "abc" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("unticked, letters") << false << "abc" << true;
        QTest::newRow("unticked, empty") << false << "" << true;
    }
    void durationMinutes() {
        QFETCH(bool, ticked);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<QString> error = DurationMinutesError(ticked, text);
        QCOMPARE(!error, valid);
        if (error)
            QVERIFY(error->contains(
                QStringLiteral("Mettre en évidence les phases de travail en cours")));
    }

    // ---- Depot ----
    void depotText_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("text");
        // The depot line is "number street, city (country-zip)". Without a number its trailing
        // space goes too.
        QTest::newRow("with number") << "12"
                                     << "rue des Lilas"
                                     << "69003"
                                     << "Lyon"
                                     << "12 rue des Lilas, Lyon (FR-69003)";
        QTest::newRow("without number") << ""
                                        << "rue des Lilas"
                                        << "69003"
                                        << "Lyon"
                                        << "rue des Lilas, Lyon (FR-69003)";
        QTest::newRow("none") << ""
                              << ""
                              << ""
                              << ""
                              << "Aucune adresse de dépôt";
        // A city made only of spaces gives the no-depot text even when number, street and zip are
        // filled.
        QTest::newRow("no city") << "12"
                                 << "rue des Lilas"
                                 << "69003"
                                 << " "
                                 << "Aucune adresse de dépôt";
    }
    void depotText() {
        tarv::TTTWGeocodedAddress depot;
        QFETCH(QString, number);
        QFETCH(QString, street);
        QFETCH(QString, zip);
        QFETCH(QString, city);
        depot.FsAddrNr = number;
        depot.FsAddrStreet = street;
        depot.FsAddrZipCode = zip;
        depot.FsAddrCity = city;
        depot.FsAddrCountry = QStringLiteral("FR");
        QTEST(DepotText(depot), "text");
    }

    // ---- Travel expenses ----
    void travelDefaults() {
        // There are eight default allowances, all active, each with a switch key "A_..." and a
        // rate key "T_...". The last is the abroad increase: a fraction (0.18) shown as a
        // percentage, not a euro amount.
        const travel::TTravelParams params = travel::DefaultTravelParams();
        QStringList labels, keys;
        QList<double> rates;
        for (const travel::TAllowance& a : params.allowances) {
            labels << a.label;
            keys << QLatin1String(a.switchKey) + u'/' + QLatin1String(a.rateKey);
            rates << a.rate;
            QCOMPARE(a.active, 1);
        }
        QCOMPARE(labels, QStringList({"Repas", "Repas unique", "Repas unique nuit", "Spéciale",
                                      "Casse-croûte", "Grand déplacement 1 repas",
                                      "Grand déplacement 2 repas",
                                      "Majoration déplacements à l'étranger"}));
        QCOMPARE(keys,
                 QStringList({"A_IR/T_IR", "A_IRU/T_IRU", "A_IRUN/T_IRUN", "A_ISPE/T_ISPE",
                              "A_ICC/T_ICC", "A_IGD1/T_IGD1", "A_IGD2/T_IGD2", "A_MAJE/T_MAJE"}));
        QCOMPARE(rates, QList<double>({13.06, 8.04, 7.82, 3.54, 7.08, 41.76, 54.83, 0.18}));
        QCOMPARE(QLatin1String(params.abroad().switchKey), QLatin1String("A_MAJE"));
    }
    void travelParams_data() {
        // The one parameter the text changes ("" for none); every other
        // keeps its default.
        QTest::addColumn<QString>("info9");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        // Items are split on ';' and trimmed, and each splits at its first '='. A value must parse
        // whole with a point decimal, and a switch must be a whole number. Keys are case-sensitive
        // and unknown keys are ignored. A bad item is skipped while later items still apply, and
        // of two items with the same key the later wins.
        QTest::newRow("empty") << ""
                               << "" << 0.0;
        QTest::newRow("one rate") << "T_IR=14.50"
                                  << "T_IR" << 14.5;
        QTest::newRow("bad value, later item applies") << "T_IRU=abc;T_ICC=6.50"
                                                       << "T_ICC" << 6.5;
        QTest::newRow("later item wins") << "T_IR=10;T_IR=11"
                                         << "T_IR" << 11.0;
        QTest::newRow("switched off") << "A_ICC=0"
                                      << "A_ICC" << 0.0;
        QTest::newRow("spaces") << "  T_MAJE = 0.25 ;  ; "
                                << "T_MAJE" << 0.25;
        QTest::newRow("comma refused") << "T_IR=14,50"
                                       << "" << 0.0;
        QTest::newRow("lower-case key") << "t_ir=14.50;a_icc=0"
                                        << "" << 0.0;
        QTest::newRow("no value, no =") << "T_IR=;T_IR;A_IR"
                                        << "" << 0.0;
        QTest::newRow("switch not whole") << "A_IR=1.5"
                                          << "" << 0.0;
        QTest::newRow("split at the first =") << "T_IR=1=2"
                                              << "" << 0.0;
        QTest::newRow("unknown key") << "T_XX=1"
                                     << "" << 0.0;
    }
    void travelParams() {
        QFETCH(QString, info9);
        QFETCH(QString, key);
        QFETCH(double, value);
        const travel::TTravelParams read = travel::ReadTravelParams(info9);
        const travel::TTravelParams defaults = travel::DefaultTravelParams();
        QCOMPARE(read.allowances.size(), defaults.allowances.size());
        // Only the allowance whose switch or rate key equals the row's key may differ from its
        // default. An empty key matches none, so every allowance must keep its default.
        for (qsizetype i = 0; i < read.allowances.size(); ++i) {
            const travel::TAllowance& a = read.allowances[i];
            const travel::TAllowance& d = defaults.allowances[i];
            QCOMPARE(a.active, key == QLatin1String(d.switchKey) ? int(value) : d.active);
            QCOMPARE(a.rate, key == QLatin1String(d.rateKey) ? value : d.rate);
        }
    }
    void travelParamsUnderFrenchLocale() {
        // The C numeric locale is set to French to show that ReadTravelParams still reads "14.50"
        // with a point and leaves the locale's decimal point as it found it. The previous name is
        // copied before switching and restored before the checks, so a failure cannot leave the
        // French locale set.
        const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no fr_FR.UTF-8 locale on this machine");
        const QByteArray separator = std::localeconv()->decimal_point;
        const travel::TTravelParams read = travel::ReadTravelParams(QStringLiteral("T_IR=14.50"));
        const QByteArray after = std::localeconv()->decimal_point;
        std::setlocale(LC_NUMERIC, previous.constData());
        QCOMPARE(read.allowances.first().rate, 14.5);
        QCOMPARE(after, separator);
        // Confirms this locale really uses a comma, without which the test would prove nothing.
        QCOMPARE(separator, QByteArray(","));
    }
    void travelTexts() {
        // RateText always shows two decimals with a point and a euro sign. IncreaseText multiplies
        // by 100 and drops trailing zeros: 0.18 gives "18 %" and 0.185 gives "18.5 %".
        QCOMPARE(travel::RateText(13.06), QStringLiteral("13.06 €"));
        QCOMPARE(travel::RateText(7), QStringLiteral("7.00 €"));
        QCOMPARE(travel::IncreaseText(0.18), QStringLiteral("18 %"));
        QCOMPARE(travel::IncreaseText(0.185), QStringLiteral("18.5 %"));
    }
};

QTEST_GUILESS_MAIN(Tst_AlertRules)
#include "tst_alert_rules.moc"
