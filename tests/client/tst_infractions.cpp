// The infractions tab's computations, without a window and without a
// backend: cell texts, rows through the filters, sort order, filter labels,
// the driver list following WEBFLEET, the letter's infraction text and the
// regulation parameters text the settings write.

#include "core/infractions.h"
#include "localtime.h"

#include <QtTest>

using namespace tarv;

namespace {

// A UTC instant as the backend carries it.
TDateTime Utc(int y, int mo, int d, int h, int mi) {
    // TDateTime counts days, with the time of day as the fraction: 6:30 is 390 of 1440 minutes,
    // about 0.2708 of a day.
    return DayNumber(QDate(y, mo, d)) + (h * 60 + mi) / 1440.0;
}

double Minutes(int m) {
    // Minutes become a fraction of a day, the unit of the value fields: 270 minutes is 0.1875.
    return m / 1440.0;
}

// Every infraction built here runs from 06:30 to 11:00 UTC on 15 January. Its name is "Nom " plus
// the resource code, so the name cell shows which code was used.
TTWWorkingTimesAlert Infraction(const QString& label, const QString& resCode, int type,
                                double value, double reference, const QString& description = {}) {
    TTWWorkingTimesAlert i;
    i.FsLabel = label;
    i.FsResCode = resCode;
    i.FsResName = QStringLiteral("Nom ") + resCode;
    i.FiType = type;
    i.FdValue = value;
    i.FdValueref = reference;
    i.FsDescription = description;
    // 15 January (winter, UTC+1): 06:30 UTC is 07:30 local.
    i.FdDateFrom = Utc(2026, 1, 15, 6, 30);
    i.FdDateTo = Utc(2026, 1, 15, 11, 0);
    return i;
}

// The complete thresholds text, with every key at its default in the order WriteThresholds writes
// them.
const QString kDefaultText = QStringLiteral(
    "CC=270;P1=45;P2=15;P3=30;TC=360;CJ1=600;CJ2=540;TJ=720;TJN=600;ARJ=780;ARR=900;CH=2880");

} // namespace

class TstInfractions : public QObject {
    Q_OBJECT

private slots:
    // ---- Cells -----------------------------------------------------------

    void cells_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("reference");
        QTest::addColumn<QString>("valueText");
        QTest::addColumn<QString>("referenceText");
        // Values are fractions of a day shown as hours and minutes: 285 minutes is 04:45 and 270
        // is 04:30.
        QTest::newRow("under a day") << 0 << Minutes(285) << Minutes(270) << "04:45"
                                     << "04:30";
        // A whole day shows as 1j 00:00 rather than 24:00, for the value and the reference alike.
        QTest::newRow("exactly 24 h keeps its day") << 2 << 1.0 << Minutes(720) << "1j 00:00"
                                                    << "12:00";
        QTest::newRow("26 h, also as reference")
            << 4 << Minutes(26 * 60) << Minutes(26 * 60) << "1j 02:00"
            << "1j 02:00";
        // 95 h 05 is 3 days and 23:05, and 90 h is 3 days and 18:00; type 6 is formatted as a
        // duration.
        QTest::newRow("weeks of driving")
            << 5 + 1 << Minutes(95 * 60 + 5) << Minutes(90 * 60) << "3j 23:05"
            << "3j 18:00";
        // Type 5 values are counts, not durations: the value reads "3 fois" and the reference "2
        // fois maxi".
        QTest::newRow("type 5 counts") << 5 << 3.0 << 2.0 << "3 fois"
                                       << "2 fois maxi";
        // 0.9 seconds short of 4:30 rounds to the nearest minute and shows 04:30.
        QTest::newRow("a second short of a minute rounds")
            << 0 << Minutes(270) - 0.9 / 86400 << Minutes(270) << "04:30"
            << "04:30";
        // A negative value gives an empty cell, while the reference is still shown.
        QTest::newRow("negative: no text") << 0 << -0.1 << Minutes(270) << ""
                                           << "04:30";
    }
    void cells() {
        QFETCH(int, type);
        QFETCH(double, value);
        QFETCH(double, reference);
        const TTWWorkingTimesAlert i =
            Infraction("Conduite continue", "12", type, value, reference);
        QTEST(infr::ValueText(i), "valueText");
        QTEST(infr::ReferenceText(i), "referenceText");
    }

    void rowOfAnInfraction() {
        const TTWWorkingTimesAlert i =
            Infraction("Amplitude de travail", "TVL.12", 2, Minutes(800), Minutes(780), "Repos 9h");
        // The driver number is the resource code without the account prefix and its dot, so TVL.12
        // gives 12.
        const infr::TInfractionRow row = infr::BuildRow(i, "TVL");
        // The icon is the label's index in TypeLabels, 8 for "Amplitude de travail", not the
        // FiType of 2.
        QCOMPARE(row.icon, 8);
        QCOMPARE(row.driverNo, QStringLiteral("12"));
        // The cells are label, resource name, start, end, reference and value, then description.
        // 780 and 800 minutes show as 13:00 and 13:20, and the dates are local: 06:30 and 11:00
        // UTC become 07:30 and 12:00.
        QCOMPARE(row.cells, (QStringList{"Amplitude de travail", "Nom TVL.12", "15/01 07:30",
                                         "15/01 12:00", "13:00", "13:20", "Repos 9h"}));
        // Summer time: 06:30 UTC is 08:30 local.
        TTWWorkingTimesAlert summer = i;
        summer.FdDateFrom = Utc(2026, 7, 1, 6, 30);
        // Only the start cell changes, to the summer offset.
        QCOMPARE(infr::BuildRow(summer, "TVL").cells[2], QStringLiteral("01/07 08:30"));
    }

    void typesAndIcons() {
        // Ten labels; an unknown label gets index -1, which keeps it out of every row list.
        QCOMPARE(infr::TypeLabels().size(), 10);
        QCOMPARE(infr::TypeIndex("Conduite continue"), 0);
        QCOMPARE(infr::TypeIndex("Amplitude de travail"), 8);
        QCOMPARE(infr::TypeIndex("Repos hebdomadaire"), 9);
        QCOMPARE(infr::TypeIndex("Autre chose"), -1);
    }

    void rowsThroughFilters() {
        const TTTWArrayOfWorkingTimesAlerts all = {
            Infraction("Conduite continue", "TVL.1", 0, Minutes(280), Minutes(270)),
            Infraction("Travail continu", "TVL.2", 1, Minutes(380), Minutes(360)),
            Infraction("Conduite continue", "2", 0, Minutes(300), Minutes(270)),
            Infraction("Repos hebdomadaire", "TVL.1", 9, Minutes(2000), Minutes(2700)),
            Infraction("Libellé inconnu", "TVL.1", 0, Minutes(1), Minutes(1)),
        };
        const QStringList allTypes = infr::TypeLabels();
        // The account prefix is removed, with or without it the driver matches.
        auto rows = infr::BuildRows(all, {"2"}, allTypes, "TVL");
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows[0].cells[0], QStringLiteral("Travail continu"));
        // cells[3 - 1] is sort column 3, the start date: the cells are the sort columns shifted by
        // one, since column 0 is the icon.
        QCOMPARE(rows[1].cells[3 - 1], QStringLiteral("15/01 07:30"));
        // The tenth type is listed, a label outside the list never is.
        rows = infr::BuildRows(all, {"1"}, allTypes, "TVL");
        // Driver 1 has three infractions, but the unknown label drops out, leaving continuous
        // driving and weekly rest, whose icon is 9.
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows[1].icon, 9);
        // No driver selected: nothing.
        QVERIFY(infr::BuildRows(all, {}, allTypes, "TVL").empty());
        // With only continuous driving selected as a type, drivers 1 and 2 keep one such row each.
        rows = infr::BuildRows(all, {"1", "2"}, {"Conduite continue"}, "TVL");
        QCOMPARE(int(rows.size()), 2);
    }

    void sortOrder_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected"); // CompareRows(a, b)
        // a: "Travail continu", earlier, smaller values; b: "Conduite continue".
        QTest::newRow("icon by type index") << 0 << 1;
        QTest::newRow("type by text") << 1 << 1;
        QTest::newRow("start by date") << 3 << -1;
        QTest::newRow("end by date") << 4 << -1;
        QTest::newRow("reference by value, not text") << 5 << -1;
        QTest::newRow("value by value, not text") << 6 << -1;
        // "Zone" against "zone" is compared case-sensitively, and 'Z' sorts before 'z', so a comes
        // first.
        QTest::newRow("detail, case-sensitive") << 7 << -1;
    }
    void sortOrder() {
        QFETCH(int, column);
        TTWWorkingTimesAlert ia =
            Infraction("Travail continu", "1", 1, Minutes(9 * 60), Minutes(6 * 60), "Zone");
        TTWWorkingTimesAlert ib =
            Infraction("Conduite continue", "1", 0, Minutes(26 * 60), Minutes(10 * 60), "zone");
        // Moving both of b's dates on by a whole day makes them later than a's.
        ib.FdDateFrom += 1;
        ib.FdDateTo += 1;
        // As texts "09:00" > "1j 02:00" and "06:00" < "10:00": values decide.
        const infr::TInfractionRow a = infr::BuildRow(ia, "TVL");
        const infr::TInfractionRow b = infr::BuildRow(ib, "TVL");
        QTEST(infr::CompareRows(a, b, column), "expected");
        // Swapping the rows must negate the result, and a row compared with itself gives 0, for
        // every column.
        QCOMPARE(infr::CompareRows(b, a, column), -infr::CompareRows(a, b, column));
        QCOMPARE(infr::CompareRows(a, a, column), 0);
    }

    // ---- Filters ---------------------------------------------------------

    void filterLabels_data() {
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<QString>("drivers");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("keys");
        // All selected gives the "everyone" labels and none gives the "none" labels. One selected
        // gives its caption, and several give their captions joined by commas in list order.
        QTest::newRow("all") << QList<bool>{true, true, true} << "Tout le monde"
                             << "Tous les types"
                             << "3 sélectionnés" << 3;
        QTest::newRow("none") << QList<bool>{false, false, false} << "Aucun chauffeur"
                              << "Aucun type"
                              << "0 sélectionné" << 0;
        QTest::newRow("one") << QList<bool>{false, true, false} << "Bruno"
                             << "B"
                             << "1 sélectionné" << 1;
        QTest::newRow("two in list order") << QList<bool>{true, false, true} << "Alain, Claude"
                                           << "A, C"
                                           << "2 sélectionnés" << 2;
    }
    void filterLabels() {
        QFETCH(QList<bool>, selected);
        const QStringList names = {"Alain", "Bruno", "Claude"};
        const QStringList labels = {"A", "B", "C"};
        QList<infr::TFilterItem> drivers, types;
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            // Each item is key, caption and selected; driver keys are 1 to 3, and type keys are
            // the labels themselves.
            drivers.append({QString::number(i + 1), names[i], selected[i]});
            types.append({labels[i], labels[i], selected[i]});
            count += selected[i];
        }
        QTEST(infr::DriverFilterLabel(drivers), "drivers");
        QTEST(infr::TypeFilterLabel(types), "types");
        QTEST(infr::SelectedCountText(count), "count");
        // FilterKeys keeps the keys of the selected items only.
        QTEST(int(infr::FilterKeys(drivers).size()), "keys");
    }

    void driversFollowWebfleet_data() {
        QTest::addColumn<QList<bool>>("before"); // drivers 1, 2, 3
        QTest::addColumn<QList<bool>>("after");  // drivers 3, 1, 4 (2 gone, 4 new)
        // When every driver was selected, the new list is all selected, driver 4 included.
        // Otherwise drivers keep their selection by number, driver 4 starts unselected, and driver
        // 2 is dropped.
        QTest::newRow("all selected: the new one too")
            << QList<bool>{true, true, true} << QList<bool>{true, true, true};
        QTest::newRow("some: kept by number, the new one not")
            << QList<bool>{false, true, true} << QList<bool>{true, false, false};
        QTest::newRow("none: stays none")
            << QList<bool>{false, false, false} << QList<bool>{false, false, false};
    }
    void driversFollowWebfleet() {
        QFETCH(QList<bool>, before);
        QFETCH(QList<bool>, after);
        QList<infr::TFilterItem> items;
        for (int i = 0; i < 3; ++i)
            items.append(
                {QString::number(i + 1), "Chauffeur " + QString::number(i + 1), before[i]});
        // All three come in marked selected, yet when only some were selected before, it is the
        // earlier selection that decides.
        const QList<infr::TFilterItem> drivers = {
            {"3", "Chauffeur 3", true}, {"1", "Chauffeur Un", true}, {"4", "Chauffeur 4", true}};
        // The result follows the new list's order and captions, so driver 1 takes its new name.
        const QList<infr::TFilterItem> next = infr::FollowDrivers(items, drivers);
        QCOMPARE(next.size(), 3);
        QCOMPARE(next[1].caption, QStringLiteral("Chauffeur Un")); // the new name
        for (int i = 0; i < 3; ++i)
            QCOMPARE(next[i].selected, after[i]);
    }

    // ---- Letter ----------------------------------------------------------

    void letterText() {
        const TTTWArrayOfWorkingTimesAlerts all = {
            Infraction("Conduite continue", "TVL.7", 0, Minutes(285), Minutes(270)),
            Infraction("Repos journalier réduit", "7", 5, 3, 2, "Semaine 3"),
            Infraction("Conduite hebdomadaire", "TVL.7", 4, Minutes(26 * 60 + 600),
                       Minutes(26 * 60)),
            Infraction("Travail continu", "TVL.8", 1, Minutes(400), Minutes(360), "Autre"),
        };
        // Only driver 7's infractions go in, whether coded TVL.7 or 7, in input order. Each line
        // ends in CRLF, and a non-empty description adds an indented Détail line. 26 h plus 600
        // minutes is 36 h, shown as 1j 12:00.
        const QString text = infr::LetterInfractionText(all, "7", "TVL");
        QCOMPARE(text,
                 QStringLiteral(
                     "- Type d'infraction : \"Conduite continue\" du 15/01 07:30 au 15/01 12:00, "
                     "Norme : 04:30, Constaté : 04:45\r\n"
                     "- Type d'infraction : \"Repos journalier réduit\" du 15/01 07:30 au 15/01 "
                     "12:00, Norme : 2 fois maxi, Constaté : 3 fois\r\n"
                     "   Détail : Semaine 3\r\n"
                     "- Type d'infraction : \"Conduite hebdomadaire\" du 15/01 07:30 au 15/01 "
                     "12:00, Norme : 1j 02:00, Constaté : 1j 12:00\r\n"));
        // Nothing described: no "Détail" line.
        QVERIFY(!infr::LetterInfractionText({all[0], all[2]}, "7", "TVL").contains("Détail"));
        // A driver with no infractions gives an empty text, and LetterDate writes day, month and
        // year with leading zeros.
        QVERIFY(infr::LetterInfractionText(all, "99", "TVL").isEmpty());
        QCOMPARE(infr::LetterDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    }

    // ---- Regulation parameters -------------------------------------------

    void parameters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cc");
        QTest::addColumn<QString>("written");
        infr::TThresholds defaults;
        // An empty text is written out as the full default.
        QTest::newRow("empty text gives the complete default") << "" << 270 << kDefaultText;
        QTest::newRow("the default text stays as it is") << kDefaultText << 270 << kDefaultText;
        // Changing CC rewrites only its own value, in place.
        QTest::newRow("CC 4:00 in place")
            << kDefaultText << 240 << QString(kDefaultText).replace("CC=270", "CC=240");
        // Empty items, the doubled ; and the trailing ;, are dropped. Unknown or malformed items
        // such as ZZ=5, oops and NRR=3 stay where they were. TC=x is rewritten with the default
        // 360 it was read as, P1=50 is kept, and the missing P2 and P3 are appended at the end.
        QTest::newRow("extra and bad items kept, empty ones dropped")
            << "CC=270;;ZZ=5;P1=50;oops;TC=x;CJ1=600;CJ2=540;TJ=720;TJN=600;ARJ=780;ARR=900;CH="
               "2880;NRR=3;"
            << 270
            << "CC=270;ZZ=5;P1=50;oops;TC=360;CJ1=600;CJ2=540;TJ=720;TJN=600;ARJ=780;ARR=900;CH="
               "2880;NRR=3;P2=15;P3=30";
        // Lower-case cc is read as CC and written back under its upper-case name in place, and
        // every missing key follows in written order.
        QTest::newRow("missing keys appended in order")
            << "TJ=700;cc=250" << 250
            << "TJ=700;CC=250;P1=45;P2=15;P3=30;TC=360;CJ1=600;CJ2=540;TJN=600;ARJ=780;ARR=900;CH="
               "2880";
    }
    void parameters() {
        QFETCH(QString, text);
        QFETCH(int, cc);
        infr::TThresholds t = infr::ReadThresholds(text);
        t.cc = cc;
        // The thresholds are read from the text itself, so only CC differs from what the text
        // already holds.
        QTEST(infr::WriteThresholds(text, t), "written");
        // What is written reads back as the thresholds it was written from.
        QCOMPARE(infr::ReadThresholds(infr::WriteThresholds(text, t)), t);
    }

    void thresholdsReadWithDefaults() {
        // An unreadable TJN value and every absent key fall back to their defaults.
        const infr::TThresholds t = infr::ReadThresholds("CC=240;TJN=abc");
        QCOMPARE(t.cc, 240);
        QCOMPARE(t.tjn, 600); // a bad value reads as the default
        QCOMPARE(t.cj2, 540); // not the 9:30 of a second warning
        // An empty text reads as a default-constructed TThresholds.
        QCOMPARE(infr::ReadThresholds(QString()), infr::TThresholds{});
    }
};

// QTEST_GUILESS_MAIN runs the slots under a core application, with no GUI.
QTEST_GUILESS_MAIN(TstInfractions)
#include "tst_infractions.moc"
