// The time strip as the printed report gets it (1024 x 100), sampled at a
// few pixels: a bar at each of the four heights, grey outside a highlighted
// period, a running activity drawn up to now; and its hit testing.

#include "core/drivers.h"
#include "localtime.h"
#include "views/work_strip.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>

using namespace tarv;

namespace {

// 3 December 2026, local = UTC + 1 h.
TDateTime Utc(double hours) {
    return DayNumber(QDate(2026, 12, 3)) + hours / 24.0;
}

TTTWWorkingTimes Act(int code, double from, double to) {
    TTTWWorkingTimes a;
    a.FiWorkState = code;
    a.FdtStartTime = Utc(from);
    a.FdtEndTime = to < 0 ? 0 : Utc(to);
    return a;
}

} // namespace

class Tst_WorkStrip : public QObject {
    Q_OBJECT

    // Rest 5-7 h, work 7-8 h, availability 8-9 h, driving 9 h to now
    // (10 h, running); strip 6 h - 12 h local.
    TStripData Data(wtd::TPeriodUtc highlight = {}) {
        TStripData d;
        d.activities = {Act(5, 9, -1), Act(3, 8, 9), Act(4, 7, 8), Act(2, 5, 7)};
        d.nowUtc = Utc(10);
        d.bounds = wtd::StripBounds(d.activities, d.nowUtc);
        d.highlight = highlight;
        return d;
    }

    // The x of a UTC instant on the 1024-pixel strip.
    int X(TDateTime utc) {
        return wtd::TStripGeometry{*Data().bounds, 1024, 100}.X(UtcToLocal(utc));
    }

private slots:
    void barsAtFourHeights_data() {
        QTest::addColumn<double>("hour"); // UTC, inside the activity
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("top");
        QTest::newRow("rest, half way down") << 6.0 << 2 << 35;
        QTest::newRow("work, a quarter down") << 7.5 << 4 << 20;
        QTest::newRow("availability, a third down") << 8.5 << 3 << 25;
        QTest::newRow("driving, full height") << 9.5 << 5 << 5;
    }

    void barsAtFourHeights() {
        QFETCH(double, hour);
        QFETCH(int, code);
        QFETCH(int, top);
        const QImage image = RenderWorkStrip(Data());
        QCOMPARE(image.size(), QSize(1024, 100));
        const int x = X(Utc(hour));
        const QColor colour = drv::ActivityColor(code);
        QCOMPARE(image.pixelColor(x, top), colour);
        QCOMPARE(image.pixelColor(x, 100 - 35), colour);
        QVERIFY(image.pixelColor(x, top - 2) != colour);
    }

    void highlightAndRunningActivity() {
        const QImage plain = RenderWorkStrip(Data());
        const QColor yellow = drv::ColorFromValue(0x00DEFFFF);
        const QColor grey = drv::ColorFromValue(0x00EBEBEB);
        QCOMPARE(plain.pixelColor(3, 2), yellow);
        // The running drive reaches now (10 h UTC), not its end 0.
        const QColor driving = drv::ActivityColor(5);
        QCOMPARE(plain.pixelColor(X(Utc(10)) - 1, 50), driving);
        QVERIFY(plain.pixelColor(X(Utc(10)) + 3, 50) != driving);

        const QImage highlighted = RenderWorkStrip(Data({Utc(7), Utc(9)}));
        QCOMPARE(highlighted.pixelColor(3, 2), grey);               // before the period
        QCOMPARE(highlighted.pixelColor(X(Utc(8)), 2), yellow);     // inside
        QCOMPARE(highlighted.pixelColor(X(Utc(10.5)), 2), grey);    // after
        QCOMPARE(highlighted.pixelColor(X(Utc(9.5)), 50), driving); // bars drawn over it
    }

    // The bar under a point is its activity; the panel tells of it.
    void hitTesting() {
        TWorkStrip strip;
        strip.resize(1024, 140);
        strip.SetData(Data(), QStringLiteral("1005"), QStringLiteral("Laurent Robert"));
        QCOMPARE(strip.IndexAt({500, 100}), -1); // nothing before the first paint
        strip.grab();
        const wtd::TStripGeometry g{*Data().bounds, 1024, 140};
        const int x = g.X(UtcToLocal(Utc(7.5)));
        QCOMPARE(strip.IndexAt({x, g.BarBottom() - 1}), 2);
        QCOMPARE(strip.IndexAt({x, g.BarTop(5) + 1}), -1); // above the work bar
        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(x, g.BarBottom() - 1));
        QVERIFY(!strip.panInfo->isHidden());
        QCOMPARE(strip.lbInfoCaption->text(), QStringLiteral("1005-Laurent Robert"));
        QCOMPARE(strip.lbInfoActivity->text(), QStringLiteral("Travail"));
        QCOMPARE(strip.lbInfoPeriod->text(), QStringLiteral("03/12 08:00 - 03/12 09:00  (01h00)"));
        // The panel stays inside the strip.
        QVERIFY(strip.panInfo->geometry().right() < strip.width());
        QVERIFY(strip.panInfo->geometry().bottom() < strip.height() || strip.panInfo->y() == 0);
    }
};

QTEST_MAIN(Tst_WorkStrip)
#include "tst_work_strip.moc"
