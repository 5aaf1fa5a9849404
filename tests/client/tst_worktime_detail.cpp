// The computations of the driver's working-time detail window: the strip's
// bounds and geometry, the activity list's cells, alerts matched to their
// driver, infractions and alerts merged, the summary.

#include "core/worktime_detail.h"
#include "localtime.h"

#include <QtTest>

using namespace tarv;
using namespace wtd;

namespace {

// 2 to 4 December 2026: French winter time, local = UTC + 1 h.
TDateTime Utc(int day, double hours) {
    // Each day counts as one whole number, and hours are added as a fraction of it. For example,
    // Utc(3, 6.5) is the day number of 3 December plus 6.5/24 ≈ 0.2708. The expected texts show
    // local time one hour later.
    return DayNumber(QDate(2026, 12, day)) + hours / 24.0;
}

// Every record gets driver D07 and vehicle V12 "Renault T", so the vehicle cell is always expected
// to read "V12-Renault T". An end of 0 marks an activity that is still running.
TTTWWorkingTimes Act(int code, TDateTime start, TDateTime end, int odoStart = 0, int odoEnd = 0) {
    TTTWWorkingTimes a;
    a.FiWorkState = code;
    a.FdtStartTime = start;
    a.FdtEndTime = end;
    a.FiStartOdometer = odoStart;
    a.FiEndOdometer = odoEnd;
    a.FsDriverNo = QStringLiteral("D07");
    a.FsObjectNo = QStringLiteral("V12");
    a.FsObjectName = QStringLiteral("Renault T");
    return a;
}

// The attributes are one '/'-joined string. The first field is the driver identifier that
// AlertConcernsDriver matches on. The fifth field is the description that the anomaly row carries.
TRMSAlertData Alert(TRMSAlertType type, const QString& first, TDateTime when,
                    const QString& description = QStringLiteral("détail")) {
    TRMSAlertData a;
    a.FAlertType = type;
    a.FdtCreation = when;
    a.FsAttributes = QStringList{first, QStringLiteral("Nom"), QStringLiteral("V12"),
                                 QStringLiteral("Camion"), description}
                         .join(u'/');
    return a;
}

// The value (5 h) and its reference (4.5 h) are fractions of a day. Infraction rows are expected
// to show them as "05h00 au lieu de 04h30" followed by the description in parentheses.
TTWWorkingTimesAlert Infraction(int type, const QString& label, TDateTime from, TDateTime to,
                                const QString& driver = QStringLiteral("D07")) {
    TTWWorkingTimesAlert i;
    i.FiType = type;
    i.FsLabel = label;
    i.FdDateFrom = from;
    i.FdDateTo = to;
    i.FsResCode = driver;
    i.FdValue = 5.0 / 24;
    i.FdValueref = 4.5 / 24;
    i.FsDescription = QStringLiteral("sans pause");
    return i;
}

} // namespace

class Tst_WorktimeDetail : public QObject {
    Q_OBJECT

private slots:
    // The cases fit one rule. The left bound is the whole local hour of the oldest start, less one
    // hour. The right bound is the whole local hour of the newest end (or now), plus one. For the
    // first case, the start 6.5 UTC is 7:30 local, so left is 7:00 - 1 = 6:00; the end 10.75 UTC
    // is 11:45 local, so right is 11:00 + 1 = 12:00.
    void stripBounds_data() {
        QTest::addColumn<TTTWArrayOfWorkingTimes>("activities");
        QTest::addColumn<TDateTime>("left");  // local
        QTest::addColumn<TDateTime>("right"); // local
        const TDateTime now = Utc(3, 15.5);
        // Newest first, as the agent answers; local = UTC + 1.
        QTest::newRow("closed activities")
            << TTTWArrayOfWorkingTimes{Act(5, Utc(3, 8.25), Utc(3, 10.75)),
                                       Act(4, Utc(3, 6.5), Utc(3, 8.25))}
            << Utc(3, 6.0) << Utc(3, 12.0);
        // The 9-hour oldest rest is measured from its end (7:30 local, giving 6:00), not from its
        // start the day before.
        QTest::newRow("oldest a 9-hour rest: from an hour before its end")
            << TTTWArrayOfWorkingTimes{Act(5, Utc(3, 6.5), Utc(3, 9)),
                                       Act(2, Utc(2, 21.5), Utc(3, 6.5))}
            << Utc(3, 6.0) << Utc(3, 11.0);
        // A rest of exactly five hours still counts from its start: 2:30 local gives 1:00.
        QTest::newRow("oldest a 5-hour rest exactly: from its start")
            << TTTWArrayOfWorkingTimes{Act(5, Utc(3, 6.5), Utc(3, 9)),
                                       Act(20, Utc(3, 1.5), Utc(3, 6.5))}
            << Utc(3, 1.0) << Utc(3, 11.0);
        // A running activity ends at now, 15.5 UTC = 16:30 local, so right is 16:00 + 1 = 17:00.
        QTest::newRow("running newest: up to the hour after now")
            << TTTWArrayOfWorkingTimes{Act(5, Utc(3, 14), 0), Act(4, Utc(3, 12.2), Utc(3, 14))}
            << Utc(3, 12.0) << Utc(3, 17.0);
        QTest::newRow("order does not matter")
            << TTTWArrayOfWorkingTimes{Act(4, Utc(3, 6.5), Utc(3, 8.25)),
                                       Act(5, Utc(3, 8.25), Utc(3, 10.75))}
            << Utc(3, 6.0) << Utc(3, 12.0);
        Q_UNUSED(now);
    }

    // Both bounds are compared at minute precision by rounding day fractions × 1440, so
    // floating-point drift below a minute cannot fail the test. An empty activity list must give
    // no bounds at all.
    void stripBounds() {
        QFETCH(TTTWArrayOfWorkingTimes, activities);
        QFETCH(TDateTime, left);
        QFETCH(TDateTime, right);
        const std::optional<TStripBounds> b = StripBounds(activities, Utc(3, 15.5));
        QVERIFY(b);
        QCOMPARE(qRound64(b->left * 1440), qRound64(left * 1440));
        QCOMPARE(qRound64(b->right * 1440), qRound64(right * 1440));
        QVERIFY(!StripBounds({}, Utc(3, 15.5)));
    }

    // The odometer values are in metres. 186400 - 1000 = 185400 appears as "185,4" km, with a
    // comma decimal, and 185400 is the sort key. 3,000 km exactly is kept. One metre more, or a
    // falling odometer, gives an empty text and key -1. A negative duration gives an empty
    // duration. The hours count past 24 without turning into days.
    void cells_data() {
        QTest::addColumn<TTTWWorkingTimes>("activity");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<double>("distanceKey");
        QTest::newRow("plain") << Act(5, Utc(3, 8), Utc(3, 10.5), 1000, 186400) << "02h30"
                               << "185,4"
                               << "03/12 09h00"
                               << "03/12 11h30" << 185400.0;
        QTest::newRow("3,000 km exactly") << Act(5, Utc(3, 8), Utc(3, 9), 0, 3000000) << "01h00"
                                          << "3000,0"
                                          << "03/12 09h00"
                                          << "03/12 10h00" << 3000000.0;
        QTest::newRow("more than 3,000 km") << Act(5, Utc(3, 8), Utc(3, 9), 0, 3000001) << "01h00"
                                            << ""
                                            << "03/12 09h00"
                                            << "03/12 10h00" << -1.0;
        QTest::newRow("falling odometer") << Act(5, Utc(3, 8), Utc(3, 9), 5000, 4999) << "01h00"
                                          << ""
                                          << "03/12 09h00"
                                          << "03/12 10h00" << -1.0;
        QTest::newRow("end before start") << Act(4, Utc(3, 9), Utc(3, 8)) << ""
                                          << "0,0"
                                          << "03/12 10h00"
                                          << "03/12 09h00" << 0.0;
        QTest::newRow("over 100 hours") << Act(2, Utc(2, 0), Utc(2, 0) + 100.5 / 24) << "100h30"
                                        << "0,0"
                                        << "02/12 01h00"
                                        << "06/12 05h30" << 0.0;
        // End 0 is measured up to now (15.5 UTC): that is 1 h 30 of driving, and the end cell
        // shows 16h30 local.
        QTest::newRow("running: up to now") << Act(5, Utc(3, 14), 0) << "01h30"
                                            << "0,0"
                                            << "03/12 15h00"
                                            << "03/12 16h30" << 0.0;
    }

    // Every case uses now = 15.5 UTC and no highlighted period.
    void cells() {
        QFETCH(TTTWWorkingTimes, activity);
        const TActivityRow row = BuildActivityRow(activity, Utc(3, 15.5), {});
        QTEST(row.text[acDuration], "duration");
        QTEST(row.text[acDistance], "distance");
        QTEST(row.text[acStart], "start");
        QTEST(row.text[acEnd], "end");
        QTEST(row.key[acDistance], "distanceKey");
        QCOMPARE(row.text[acVehicle], QStringLiteral("V12-Renault T"));
        // A running activity keeps its end 0 in its record.
        QCOMPARE(row.activity.FdtEndTime, activity.FdtEndTime);
    }

    // The start text holds raw bytes, one per character. PlaceText is expected to turn them into
    // the same text as the proper literal. When both ends then match, or the end is empty, only
    // one place is shown instead of "start=>end".
    void placesAndHighlight() {
        TTTWWorkingTimes a = Act(5, Utc(3, 8), Utc(3, 9));
        a.FsStartPosText = QString::fromLatin1("Orl\xc3\xa9"
                                               "ans"); // UTF-8 bytes, one a character
        a.FsEndPosText = QStringLiteral("Tours");
        QCOMPARE(PlaceText(a), QStringLiteral("Orléans=>Tours"));
        a.FsEndPosText = QStringLiteral("Orléans"); // already a proper text
        QCOMPARE(PlaceText(a), QStringLiteral("Orléans"));
        a.FsEndPosText.clear(); // still running: no end place yet
        QCOMPARE(PlaceText(a), QStringLiteral("Orléans"));

        // An activity is highlighted only when it lies wholly inside the period. 8–9 fits inside
        // 7.5–9, but 8–9.5 runs past the end. An empty period highlights nothing.
        const TPeriodUtc highlight{Utc(3, 7.5), Utc(3, 9)};
        QVERIFY(BuildActivityRow(a, Utc(3, 15), highlight).highlighted);
        QVERIFY(
            !BuildActivityRow(Act(5, Utc(3, 8), Utc(3, 9.5)), Utc(3, 15), highlight).highlighted);
        QVERIFY(!BuildActivityRow(a, Utc(3, 15), {}).highlighted);
    }

    // The accepted forms depend on the type. SOS needs exactly "account.number". Navigation and
    // immobilisation need the bare number. Sector entry takes either form. An empty identifier, a
    // longer number such as D070, or an unlisted type never matches.
    void alertConcernsDriver_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("concerns");
        QTest::newRow("SOS, account and number")
            << int(TRMSAlertType::atPti) << "transdelmas.D07" << true;
        QTest::newRow("SOS, number alone") << int(TRMSAlertType::atPti) << "D07" << false;
        QTest::newRow("SOS, another driver")
            << int(TRMSAlertType::atPti) << "transdelmas.D070" << false;
        QTest::newRow("SOS, another account") << int(TRMSAlertType::atPti) << "autre.D07" << false;
        QTest::newRow("navigation, number") << int(TRMSAlertType::atNavigation) << "D07" << true;
        QTest::newRow("navigation, prefixed")
            << int(TRMSAlertType::atNavigation) << "transdelmas.D07" << false;
        QTest::newRow("immobilisation, number")
            << int(TRMSAlertType::atImmobilisation) << "D07" << true;
        QTest::newRow("immobilisation, empty")
            << int(TRMSAlertType::atImmobilisation) << "" << false;
        QTest::newRow("sector entry, number")
            << int(TRMSAlertType::atSectorEntrance) << "D07" << true;
        QTest::newRow("sector entry, prefixed")
            << int(TRMSAlertType::atSectorEntrance) << "transdelmas.D07" << true;
        QTest::newRow("other type") << int(TRMSAlertType::atWarning) << "D07" << false;
    }

    // Every case is checked against driver D07 under account transdelmas.
    void alertConcernsDriver() {
        QFETCH(int, type);
        QFETCH(QString, first);
        QTEST(AlertConcernsDriver(Alert(TRMSAlertType(type), first, Utc(3, 8)),
                                  QStringLiteral("D07"), QStringLiteral("transdelmas")),
              "concerns");
    }

    // Infractions and alerts each in time order (not by their texts), the
    // earlier first, an infraction before an alert at the same instant; only
    // the driver's own; local times; the icons of their labels.
    void anomaliesMerged() {
        // The infractions are given newest first, and one of them belongs to D08. The expected
        // rows show the order being rebuilt and D08 dropped.
        const TTTWArrayOfWorkingTimesAlerts infractions{
            Infraction(0, QStringLiteral("Conduite continue"), Utc(10, 12), Utc(10, 17)),
            Infraction(6, QStringLiteral("Conduite journalière"), Utc(3, 9), Utc(3, 20)),
            Infraction(0, QStringLiteral("Conduite continue"), Utc(3, 9), Utc(3, 14),
                       QStringLiteral("D08"))};
        // The D08 navigation alert must be dropped. The SOS alert matches only through its
        // "account.number" form.
        const TRMSArrayOfAlert alerts{
            Alert(TRMSAlertType::atNavigation, QStringLiteral("D07"), Utc(3, 9)),
            Alert(TRMSAlertType::atImmobilisation, QStringLiteral("D07"), Utc(2, 23.5),
                  QStringLiteral("Arrêt de 45 min")),
            Alert(TRMSAlertType::atPti, QStringLiteral("transdelmas.D07"), Utc(12, 8)),
            Alert(TRMSAlertType::atNavigation, QStringLiteral("D08"), Utc(3, 10))};
        // The highlight covers 9–20 UTC, exactly the span of the daily-driving infraction, which
        // is marked R. The navigation alert at 9 UTC is expected unmarked.
        const TPeriodUtc highlight{Utc(3, 9), Utc(3, 20)};
        const std::vector<TAnomalyRow> rows = BuildAnomalyRows(
            infractions, alerts, QStringLiteral("D07"), QStringLiteral("transdelmas"), highlight);
        QStringList seen;
        for (const TAnomalyRow& r : rows)
            seen << r.date + u'|' + r.type + u'|' + QString::number(r.icon) + u'|' +
                        (r.highlighted ? u'R' : u'-');
        // The immobilisation alert at 23:30 UTC on the 2nd shows as 03/12 00h30 local. At 10h00
        // the infraction comes before the alert. The fourth field is the icon chosen for each
        // label.
        QCOMPARE(seen, (QStringList{
                           "03/12 00h30|Alerte durée d'immobilisation excessive|8|-",
                           "03/12 10h00|Infraction Conduite journalière|3|R",
                           "03/12 10h00|Alerte navigation|7|-",
                           "10/12 13h00|Infraction Conduite continue|0|-",
                           "12/12 09h00|Alerte SOS|9|-",
                       }));
        QCOMPARE(rows[0].description, QStringLiteral("Arrêt de 45 min"));
        // The report text is expected to keep only "45 min" out of "Arrêt de 45 min".
        QCOMPARE(ReportAnomalyDescription(rows[0]), QStringLiteral("45 min"));
        QCOMPARE(rows[1].description, QStringLiteral("05h00 au lieu de 04h30 (sans pause)"));
    }

    // For a reduced daily rest (type 5), the value and reference are read as counts, not
    // durations, so they give "3 fois … 2 fois maxi". A warning alert has no type text.
    void infractionDescriptions() {
        TTWWorkingTimesAlert reduced =
            Infraction(5, QStringLiteral("Repos journalier réduit"), Utc(3, 9), Utc(3, 18));
        reduced.FdValue = 3;
        reduced.FdValueref = 2;
        QCOMPARE(InfractionDescription(reduced),
                 QStringLiteral("3 fois au lieu de 2 fois maxi (sans pause)"));
        QCOMPARE(AlertTypeToString(TRMSAlertType::atSectorEntrance),
                 QStringLiteral("Alerte entrée secteur"));
        QCOMPARE(AlertTypeToString(TRMSAlertType::atWarning), QString());
    }

    // All the durations are fractions of a day. Work (9 h) is expected to be driving plus work
    // plus standby, 6 + 2 + 1. The percentage is driving over that total: 6/9 ≈ 66.7 rounds to "67
    // %". Start and end are shown in local time, 06h15 and 17h00. The span is 16 - 5.25 = 10 h 45.
    void summary() {
        TTWTotalWorkingTime wt;
        wt.FdDriving = 6.0 / 24;
        wt.FdWorking = 2.0 / 24;
        wt.FdStandBy = 1.0 / 24;
        wt.FdPause = 11.0 / 24;
        wt.FdDrivingNight = 0.5 / 24;
        wt.FdtStartTime = Utc(3, 5.25);
        wt.FdtEndTime = Utc(3, 16);
        const auto texts = SummaryTexts(wt);
        QCOMPARE(QStringList(texts.begin(), texts.end()),
                 (QStringList{"06h00", "02h00", "01h00", "11h00", "09h00", "00h30", "67 %", "06h15",
                              "17h00", "10h45"}));
        // Moving the end to 6:00 UTC the next day makes a 24 h 45 span, which is expected to show
        // as "-".
        wt.FdtEndTime = Utc(4, 6);
        QCOMPARE(SummaryTexts(wt)[9], QStringLiteral("-"));
        // With all fields zero, the percentage text is empty, so no division by a zero total is
        // shown.
        QCOMPARE(SummaryTexts(TTWTotalWorkingTime{})[6], QString());
    }

    // Bars at four heights; the scale's marks neither overlap nor start
    // before the strip.
    void stripGeometry() {
        // Over 1024 px, 6:00 maps to x = 10 and 18:00 to x = 1014, leaving a 10 px margin on each
        // side. The bar tops are driving 5, work 20, availability 25 and rest 35. Code 30 is
        // expected to get the availability height and code 99 the driving height.
        TStripGeometry g{{Utc(3, 6), Utc(3, 18)}, 1024, 100};
        QVERIFY(g.Drawable());
        QCOMPARE(g.X(Utc(3, 6)), 10);
        QCOMPARE(g.X(Utc(3, 18)), 1014);
        QCOMPARE(g.BarTop(5), 5);
        QCOMPARE(g.BarTop(4), 20);
        QCOMPARE(g.BarTop(3), 25);
        QCOMPARE(g.BarTop(2), 35);
        QCOMPARE(g.BarTop(30), 25);
        QCOMPARE(g.BarTop(99), 5);
        // Hour marks, as opposed to date marks, must be more than 25 px apart. No mark may start
        // left of x = 0. The first mark is the date, written without leading zeros.
        const std::vector<TStripMark> marks = StripMarks(g);
        QVERIFY(!marks.empty());
        int lastHour = -100;
        for (const TStripMark& m : marks) {
            QVERIFY(m.x >= 0);
            if (!m.date) {
                QVERIFY(m.x > lastHour + 25);
                lastHour = m.x;
            }
        }
        QCOMPARE(marks.front().text, QStringLiteral("3/12"));
        // A span of half a minute is too short to draw.
        QVERIFY(!TStripGeometry({{Utc(3, 6), Utc(3, 6) + 0.5 / 1440}, 1024, 100}).Drawable());
    }
};

// Only computations are tested here, so no widget application is created.
QTEST_GUILESS_MAIN(Tst_WorktimeDetail)
#include "tst_worktime_detail.moc"
