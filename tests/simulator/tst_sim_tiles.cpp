// The simulator's background map tiles: a tile over Lyon is a PNG of 256
// pixels with the town's dot where the projection puts it and its name
// beside it, cached by the browser; a tile outside the map, or a path that
// is not a tile, is not found.

#include "sim_process.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kLyonLat = 45.7485;
constexpr double kLyonLon = 4.8467;

struct TAnswer {
    int status = 0;
    QByteArray type;
    QByteArray cache;
    QByteArray body;
};

// Lyon in world pixels at zoom z, in the usual web numbering.
QPointF LyonPixel(int z) {
    const double world = 256.0 * std::pow(2.0, z);
    const double s = std::sin(kLyonLat * M_PI / 180.0);
    return {(kLyonLon + 180.0) / 360.0 * world,
            (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * world};
}

bool IsDot(const QColor& c) {
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

bool IsInk(const QColor& c) {
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}

} // namespace

class TstSimTiles : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;
    QNetworkAccessManager m_nam;

    TAnswer get(const QString& path) {
        QNetworkReply* reply = m_nam.get(QNetworkRequest(QUrl(m_sim->host() + path)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(30000);
        TAnswer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.cache = reply->rawHeader("Cache-Control");
        a.body = reply->readAll();
        reply->deleteLater();
        return a;
    }

    // The tile holding Lyon at zoom z, decoded, and Lyon's pixel in it.
    QImage lyonTile(int z, QPoint* lyon) {
        const QPointF at = LyonPixel(z);
        const int x = int(at.x() / 256);
        const int y = int(at.y() / 256);
        *lyon = QPoint(int(at.x()) - x * 256, int(at.y()) - y * 256);
        const TAnswer a = get(QStringLiteral("/tiles/%1/%2/%3.png").arg(z).arg(x).arg(y));
        if (a.status != 200 || a.type != "image/png")
            return {};
        return QImage::fromData(a.body, "PNG");
    }

private slots:
    void initTestCase() {
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->error()));
    }

    void tileOverLyon() {
        const TAnswer a = get(QStringLiteral("/tiles/6/32/22.png"));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.type, QByteArray("image/png"));
        QVERIFY2(a.cache.contains("max-age="), a.cache.constData());
        const QImage image = QImage::fromData(a.body, "PNG");
        QCOMPARE(image.size(), QSize(256, 256));
        // Mostly the light ground, with lines and dots drawn on it.
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        const auto ground = std::max_element(counts.cbegin(), counts.cend());
        const QColor g(ground.key());
        QVERIFY2(g.red() > 200 && g.green() > 200 && g.blue() > 200, qPrintable(g.name()));
        QVERIFY2(counts.size() >= 3, qPrintable(QString::number(counts.size())));
        QVERIFY(*ground < 256 * 256 - 256);
    }

    // Lyon's dot where the projection puts it, at every zoom.
    void lyonDot_data() {
        QTest::addColumn<int>("z");
        for (const int z : {0, 3, 6, 10, 14, 18, 20})
            QTest::addRow("z%d", z) << z;
    }
    void lyonDot() {
        QFETCH(int, z);
        QPoint lyon;
        const QImage image = lyonTile(z, &lyon);
        QCOMPARE(image.size(), QSize(256, 256));
        QVERIFY2(IsDot(image.pixelColor(lyon)), qPrintable(image.pixelColor(lyon).name()));
        // Nowhere near the corners: the dot is the town's, not a stray mark.
        QVERIFY(!IsDot(image.pixelColor(lyon.x() > 128 ? 0 : 255, lyon.y() > 128 ? 0 : 255)));
    }

    // Named once the towns are far enough apart: dark letters to the dot's
    // right.
    void lyonNamed() {
        QPoint lyon;
        const QImage image = lyonTile(12, &lyon);
        QCOMPARE(image.size(), QSize(256, 256));
        int ink = 0;
        for (int y = lyon.y() - 8; y <= lyon.y() + 8; ++y)
            for (int x = lyon.x() + 6; x < lyon.x() + 40; ++x)
                ink += image.valid(x, y) && IsInk(image.pixelColor(x, y));
        QVERIFY2(ink > 10, qPrintable(QString::number(ink)));
    }

    void notATile_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("zoom too deep") << QStringLiteral("/tiles/30/0/0.png");
        QTest::newRow("zoom just too deep") << QStringLiteral("/tiles/21/0/0.png");
        QTest::newRow("x out of range") << QStringLiteral("/tiles/6/64/22.png");
        QTest::newRow("y out of range") << QStringLiteral("/tiles/6/32/64.png");
        QTest::newRow("z0 beyond its one tile") << QStringLiteral("/tiles/0/1/0.png");
        QTest::newRow("negative") << QStringLiteral("/tiles/6/-1/22.png");
        QTest::newRow("signed") << QStringLiteral("/tiles/6/+3/22.png");
        QTest::newRow("not a number") << QStringLiteral("/tiles/6/a/22.png");
        QTest::newRow("huge") << QStringLiteral("/tiles/6/99999999999/22.png");
        QTest::newRow("empty part") << QStringLiteral("/tiles/6//22.png");
        QTest::newRow("two parts") << QStringLiteral("/tiles/6/32.png");
        QTest::newRow("four parts") << QStringLiteral("/tiles/6/32/22/1.png");
        QTest::newRow("other type") << QStringLiteral("/tiles/6/32/22.jpg");
        QTest::newRow("no type") << QStringLiteral("/tiles/6/32/22");
        QTest::newRow("folder") << QStringLiteral("/tiles/");
    }
    void notATile() {
        QFETCH(QString, path);
        const TAnswer a = get(path);
        QCOMPARE(a.status, 404);
        QVERIFY(a.type != "image/png");
    }
};

QTEST_GUILESS_MAIN(TstSimTiles)
#include "tst_sim_tiles.moc"
