// The printed driver report: the report database (texts cut to their
// columns, placeholder rows, ids of reports prepared at once, writes whole
// or not at all), the PDF and the printer output (read back with poppler's
// pdftotext and pdfinfo), the pictures beside the program and the PDF file
// names built from the driver's texts.

#include "data/driver_report_store.h"
#include "views/driver_report.h"

#include <QtTest>

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

#include <thread>

using namespace report;

namespace {

// Tests the driver report from start to finish. A report built by Report() from Header() is
// written into an SQLite file by TReportStore::Prepare, read back with Read, and then drawn by
// WriteDriverReportPdf or PrintDriverReport; poppler's tools turn the PDF back into text, which
// the checks search. TRaw opens a second connection to the same file to count rows, inspect stored
// bytes and inject faults such as triggers or renamed columns. Every test works in one temporary
// folder that init() empties first, so no database or report file carries over between tests or
// data rows. kDateTime is the day/month/year hour:minute form of event and anomaly dates, the one
// RowStarts looks for in extracted text.
const QString kDateTime = QStringLiteral("dd/MM/yyyy HH:mm");

// Gives fixed header values for one driver. pdfText looks for these exact strings (period, totals,
// edition date) in the PDF, and roundTrip compares them field by field after a read.
TReportHeader Header(const QString& driver) {
    TReportHeader h;
    h.iObjectId = 17;
    h.sObjectName = driver;
    h.sObjectName2 = QStringLiteral("100023");
    h.sDateDebut = QStringLiteral("20/11/2025");
    h.sDateFin = QStringLiteral("05/12/2025");
    h.sTpsConduite = QStringLiteral("45:30");
    h.sTpsTravail = QStringLiteral("12:15");
    h.sTpsRepos = QStringLiteral("98:00");
    h.sTpsDispo = QStringLiteral("03:45");
    h.sTCTS = QStringLiteral("61:30");
    h.sTpsService = QStringLiteral("62:10");
    h.sTpsServiceNuit = QStringLiteral("04:20");
    h.sTpsDebutService = QStringLiteral("05:40");
    h.sTpsFinService = QStringLiteral("17:55");
    h.sAmplitudeService = QStringLiteral("12:15");
    h.sEditionUser = QStringLiteral("exploitation");
    h.sEditionDate = QStringLiteral("06/12/2025 09:12");
    return h;
}

// `count` activities of 45 minutes from 30/11/2025 20:00 on, so that the
// report crosses the end of November; every third has a long place.
TReportData Report(const QString& driver, int count, int anomalies) {
    // Activity i takes labels[i % 4] and the matching picture images[i % 4]. Event 2 is therefore
    // 'Disponibilité' with kImageAvailable, which pdfText expects within ten events.
    static const QString labels[] = {QStringLiteral("Conduite"), QStringLiteral("Travail"),
                                     QStringLiteral("Disponibilité"), QStringLiteral("Repos")};
    static const QString images[] = {kImageDriving, kImageWork, kImageAvailable, kImageRest};
    TReportData d;
    d.header = Header(driver);
    // Starting at 20:00 with 45-minute steps, event 2 starts at 21:30, which the 'third event
    // refused' trigger targets. Event 5 starts at 30/11/2025 23:45 and event 6 at 01/12/2025
    // 00:30, the two starts pdfText checks on either side of the month change.
    QDateTime t(QDate(2025, 11, 30), QTime(20, 0));
    for (int i = 0; i < count; ++i) {
        TReportEvent e;
        e.iObjectId = 17;
        e.sObjectName = driver;
        // The vehicle cycles through GX-100-AB to GX-106-AB with i % 7; event 1 gives GX-101-AB,
        // which pdfText looks for.
        e.sObjectName2 = QStringLiteral("GX-%1-AB").arg(100 + i % 7);
        e.sDateDebut = t.toString(kDateTime);
        t = t.addSecs(45 * 60);
        e.sDateFin = t.toString(kDateTime);
        e.sDuree = QStringLiteral("00:45");
        e.sLabel = labels[i % 4];
        e.sImage = images[i % 4];
        // Only every fourth event has a distance: i = 0 gives "31", i = 4 gives "35", and the
        // others stay empty.
        e.sDistance = i % 4 == 0 ? QString::number(31 + i % 50) : QString();
        // Events 0, 3, 6, 9… get the long place ending in "Saint-Priest Fin", which pdfText
        // expects to be cut off. The others get "Lyon i", so with ten events "Lyon 4" must appear
        // whole.
        e.sLieu = i % 3 == 0 ? QStringLiteral("Zone industrielle des Quatre Chemins, rue de la "
                                              "Mécanique prolongée, entrepôt numéro %1, 69800 "
                                              "Saint-Priest Fin")
                                   .arg(i)
                             : QStringLiteral("Lyon %1").arg(i);
        d.events.push_back(e);
    }
    for (int i = 0; i < anomalies; ++i) {
        TReportAnomaly a;
        a.sObjectName = driver;
        // Anomaly i is dated 30/11/2025 06:00 plus two hours per index, e.g. anomaly 3 at 12:00.
        a.sDate = QDateTime(QDate(2025, 11, 30), QTime(6, 0)).addSecs(i * 7200).toString(kDateTime);
        a.sType = QStringLiteral("Repos journalier insuffisant");
        // Each description carries its index and ends with "autorisées.". With 25 anomalies,
        // printerMatchesPdf looks for "Anomalie 24" and counts that last word to prove each
        // wrapped description is printed to its end.
        a.sDescr = QStringLiteral("Anomalie %1 : le repos journalier de 11 heures n'a pas été "
                                  "respecté entre deux journées de travail consécutives, il a "
                                  "duré 8 heures et 20 minutes au lieu des 9 heures réduites "
                                  "autorisées.")
                       .arg(i);
        d.anomalies.push_back(a);
    }
    return d;
}

// A connection of the test's own to the report file, as another reader.
class TRaw {
public:
    // Opens a QSQLITE connection named kName on the same file as the store under test. Because
    // every TRaw shares that name, only one may exist at a time; the destructor closes and removes
    // the connection so the next test can add it again.
    explicit TRaw(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        QVERIFY(db.open());
    }
    ~TRaw() {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    // Runs a statement with no bound values, used to inject faults. On failure it prints the SQL
    // with SQLite's message and returns false, so the QVERIFY in failedWrite shows why.
    bool Exec(const QString& sql) const {
        QSqlQuery q(QSqlDatabase::database(kName));
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning() << sql << q.lastError().text();
        return ok;
    }
    // Binds values in order to the '?' placeholders and returns the columns of the first result
    // row. The list is empty when the query fails or yields no row; callers notice through the
    // size check or through value(0) giving an invalid QVariant whose toInt() is 0.
    QVariantList Row(const QString& sql, const QVariantList& values = {}) const {
        QSqlQuery q(QSqlDatabase::database(kName));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        QVariantList row;
        if (q.exec() && q.next()) {
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c);
        }
        return row;
    }
    // Rows of the three tables, all reports together.
    QList<int> Counts() const {
        // Counts come in the order header, events, anomalies. twoStoresSameFile relies on that
        // when it expects {1, 7, 1}.
        QList<int> counts;
        for (const char* t : {"TBREPORTHEADER", "TBREPORTEVENTS", "TBREPORTANOMALIES"})
            counts << Row(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)))
                          .value(0)
                          .toInt();
        return counts;
    }

private:
    static inline const QString kName = QStringLiteral("tst_raw");
};

// Looks up the poppler tool on PATH. An empty result means it is absent, and the PDF tests then
// skip instead of failing.
QString Tool(const char* name) {
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Extracts the text as UTF-8 to standard output ('-'). -layout keeps each table row on one line
// with columns separated by spaces, which RowStarts and the caption-then-value regex in pdfText
// depend on. pdftotext separates pages with form feeds, which printerMatchesPdf splits on. The
// wait allows up to two minutes for large reports.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(Tool("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's 'Pages:' line. It returns -1 when the line is missing, e.g.
// if the tool failed, so any comparison with a real count fails.
int PdfPages(const QString& pdf) {
    QProcess p;
    p.start(Tool("pdfinfo"), {pdf});
    p.waitForFinished(120000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The start of each activity row of the extracted text, in page order: the
// rows are the lines holding two date-times (start and end).
QStringList RowStarts(const QString& text) {
    // Matches dd/MM/yyyy HH:mm. An activity row holds a start and an end, hence at least two
    // matches. Anomaly rows and the 'Édité le' footer hold one, and the period line has dates
    // without a time, so none of them are taken as rows.
    static const QRegularExpression dateTime(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    QStringList starts;
    for (const QString& line : text.split(u'\n')) {
        QStringList found;
        for (const QRegularExpressionMatch& m : dateTime.globalMatch(line))
            found << m.captured();
        if (found.size() >= 2)
            starts << found.first();
    }
    return starts;
}

// Lists the expected starts in the order the data holds them; comparing this with RowStarts proves
// the PDF keeps that order.
QStringList Starts(const TReportData& d) {
    QStringList starts;
    for (const TReportEvent& e : d.events)
        starts << e.sDateDebut;
    return starts;
}

} // namespace

// QTest runs each private slot below in declaration order, calling init() before each slot and
// before each data row of a data-driven slot.
class Tst_DriverReport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The database file is named like the program's report database; TRaw opens it with the
    // QSQLITE driver whatever its extension.
    QString DbPath() const { return m_dir.filePath(QStringLiteral("TARVELINARO_RAPPORT.mdb")); }
    // Passes a solid 1024×100 strip as the banner picture. The other pictures are loaded from the
    // temporary folder, which holds none after init(), so the built-in ones are used, as
    // imagesBesideProgram shows.
    TReportImages Images() const {
        QImage strip(1024, 100, QImage::Format_RGB32);
        strip.fill(QColor(0x80, 0xA0, 0xC0));
        return LoadReportImages(m_dir.path(), strip);
    }

private slots:
    // Empties the shared temporary folder, files and subfolders such as Rapports alike, so each
    // test and data row starts with no database and no report files.
    void init() {
        QDir dir(m_dir.path());
        for (const QString& f : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            QFileInfo(dir.filePath(f)).isDir() ? QDir(dir.filePath(f)).removeRecursively()
                                               : dir.remove(f);
    }

    // Widths count Unicode characters, not UTF-16 units or bytes. '😀' is two UTF-16 units but
    // counts once, and it is kept or dropped whole, never split.
    void cutToWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("cut");
        QTest::newRow("shorter") << "abc" << 5 << "abc";
        QTest::newRow("exact") << "abc" << 3 << "abc";
        QTest::newRow("ascii") << "abcdef" << 4 << "abcd";
        QTest::newRow("accents count once") << "éèàçù" << 3 << "éèà";
        QTest::newRow("euro sign") << "€€€" << 2 << "€€";
        QTest::newRow("emoji is one character") << "a😀b" << 2 << "a😀";
        QTest::newRow("emoji never halved") << "😀😀" << 1 << "😀";
        QTest::newRow("zero") << "abc" << 0 << "";
    }
    void cutToWidth() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, cut);
        QCOMPARE(CutToWidth(text, width), cut);
        // QCOMPARE treats null and empty QStrings as equal, so this separately requires a non-null
        // result, as in the 'zero' row.
        QVERIFY(!CutToWidth(text, width).isNull());
    }

    // Every text column keeps its width in characters, multi-byte ones
    // included, as valid UTF-8.
    void columnsCut_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        const QString h = QStringLiteral("TBREPORTHEADER"), e = QStringLiteral("TBREPORTEVENTS"),
                      a = QStringLiteral("TBREPORTANOMALIES");
        // Maximum width in characters for each text column. Header rows are found by HDRREPORTID,
        // and rows of the other two tables by REPORTID (see idColumn below).
        const std::pair<const char*, int> header[] = {
            {"HDROBJECTNAME", 255}, {"HDROBJECTNAME2", 255},     {"HDRDATEDEBUT", 20},
            {"HDRDATEFIN", 20},     {"HDRTPSCONDUITE", 10},      {"HDRTPSTRAVAIL", 10},
            {"HDRTPSREPOS", 10},    {"HDRTPSDISPO", 10},         {"HDRTCTS", 10},
            {"HDRTPSSERVICE", 10},  {"HDRTPSSERVICENIGHT", 10},  {"HDRPRISESERVICE", 10},
            {"HDRFINSERVICE", 10},  {"HDRAMPLITUDESERVICE", 10}, {"HDREDITIONDATE", 20},
            {"HDREDITIONUSER", 50}};
        const std::pair<const char*, int> events[] = {
            {"EVTOBJECTNAME", 50}, {"EVTOBJECTNAME2", 50}, {"EVTDEBUT", 50},
            {"EVTFIN", 50},        {"EVTDUREE", 50},       {"EVTLABEL", 80},
            {"EVTDISTANCE", 50},   {"EVTLIEU", 250},       {"EVTIMAGE", 255}};
        const std::pair<const char*, int> anomalies[] = {
            {"ANOOBJECTNAME", 50}, {"ANODATE", 50}, {"ANOTYPE", 50}, {"ANODESCR", 250}};
        // Adds one data row per column, named after the column, so a failure points straight at
        // it.
        for (const auto& [c, w] : header)
            QTest::newRow(c) << h << QString::fromLatin1(c) << w;
        for (const auto& [c, w] : events)
            QTest::newRow(c) << e << QString::fromLatin1(c) << w;
        for (const auto& [c, w] : anomalies)
            QTest::newRow(c) << a << QString::fromLatin1(c) << w;
    }
    void columnsCut() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        // 300 characters of 1, 2, 3 and 4 bytes in UTF-8: any width cuts
        // somewhere inside a multi-byte sequence if it is cut by bytes.
        QString longText;
        // Repeats four characters of 1, 2, 3 and 4 UTF-8 bytes until there are 300 characters: 75
        // repetitions, more than the widest column (255).
        while (longText.toUcs4().size() < 300)
            longText += QStringLiteral("aé€😀");
        TReportData d;
        TReportHeader& h = d.header;
        // Every text field of the header, of one event and of one anomaly gets the long text, so a
        // single Prepare exercises all columns at once.
        for (QString* s :
             {&h.sObjectName, &h.sObjectName2, &h.sDateDebut, &h.sDateFin, &h.sTpsConduite,
              &h.sTpsTravail, &h.sTpsRepos, &h.sTpsDispo, &h.sTCTS, &h.sTpsService,
              &h.sTpsServiceNuit, &h.sTpsDebutService, &h.sTpsFinService, &h.sAmplitudeService,
              &h.sEditionUser, &h.sEditionDate})
            *s = longText;
        TReportEvent& e = d.events.emplace_back();
        for (QString* s : {&e.sObjectName, &e.sObjectName2, &e.sDateDebut, &e.sDateFin, &e.sDuree,
                           &e.sLabel, &e.sDistance, &e.sLieu, &e.sImage})
            *s = longText;
        TReportAnomaly& a = d.anomalies.emplace_back();
        for (QString* s : {&a.sObjectName, &a.sDate, &a.sType, &a.sDescr})
            *s = longText;

        TReportStore store(DbPath());
        QCOMPARE(store.Open(), QString());
        QString error;
        const std::optional<int> id = store.Prepare(d, &error);
        QVERIFY2(id, qPrintable(error));

        TRaw raw(DbPath());
        const QString idColumn = table == QLatin1String("TBREPORTHEADER")
                                     ? QStringLiteral("HDRREPORTID")
                                     : QStringLiteral("REPORTID");
        // SQLite's length() counts the characters of a text value, while the BLOB cast returns the
        // raw stored bytes for strict UTF-8 decoding.
        const QVariantList row =
            raw.Row(QStringLiteral("SELECT length(%1), CAST(%1 AS BLOB) FROM %2 WHERE %3 = ?")
                        .arg(column, table, idColumn),
                    {*id});
        QCOMPARE(row.size(), 2);
        QCOMPARE(row[0].toInt(), width);
        // A stateless decoder reports a truncated trailing sequence as an error instead of waiting
        // for more input, so a cut inside a multi-byte character sets hasError.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString stored = utf8(row[1].toByteArray());
        QVERIFY(!utf8.hasError());
        // The expected value is the first width code points; for width 10 that is 'aé€😀aé€😀aé'.
        const QList<uint> points = longText.toUcs4().first(width);
        QCOMPARE(stored,
                 QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), width));
    }

    // Every field written by Prepare must come back unchanged from Read. The new id must be set on
    // the header, events and anomalies, and events must return in written order.
    void roundTrip() {
        TReportStore store(DbPath());
        QCOMPARE(store.Open(), QString());
        const TReportData in = Report(QStringLiteral("DURAND Sophie"), 12, 3);
        QString error;
        const std::optional<int> id = store.Prepare(in, &error);
        QVERIFY2(id, qPrintable(error));
        const std::optional<TReportData> out = store.Read(*id, &error);
        QVERIFY2(out, qPrintable(error));

        const TReportHeader& a = in.header;
        const TReportHeader& b = out->header;
        QCOMPARE(b.iReportId, *id);
        QCOMPARE(b.iObjectId, a.iObjectId);
        QCOMPARE(
            QStringList({b.sObjectName, b.sObjectName2, b.sDateDebut, b.sDateFin, b.sTpsConduite,
                         b.sTpsTravail, b.sTpsRepos, b.sTpsDispo, b.sTCTS, b.sTpsService,
                         b.sTpsServiceNuit, b.sTpsDebutService, b.sTpsFinService,
                         b.sAmplitudeService, b.sEditionUser, b.sEditionDate}),
            QStringList({a.sObjectName, a.sObjectName2, a.sDateDebut, a.sDateFin, a.sTpsConduite,
                         a.sTpsTravail, a.sTpsRepos, a.sTpsDispo, a.sTCTS, a.sTpsService,
                         a.sTpsServiceNuit, a.sTpsDebutService, a.sTpsFinService,
                         a.sAmplitudeService, a.sEditionUser, a.sEditionDate}));
        QCOMPARE(out->events.size(), in.events.size());
        int lastId = 0;
        for (size_t i = 0; i < in.events.size(); ++i) {
            const TReportEvent& x = in.events[i];
            const TReportEvent& y = out->events[i];
            QCOMPARE(y.iReportId, *id);
            // Event ids strictly increase in the order Read returns them, and that order matches
            // the input index, so events come back in insertion order.
            QVERIFY(y.iEventId > lastId);
            lastId = y.iEventId;
            QCOMPARE(y.iObjectId, x.iObjectId);
            QCOMPARE(QStringList({y.sObjectName, y.sObjectName2, y.sDateDebut, y.sDateFin, y.sDuree,
                                  y.sLabel, y.sDistance, y.sLieu, y.sImage}),
                     QStringList({x.sObjectName, x.sObjectName2, x.sDateDebut, x.sDateFin, x.sDuree,
                                  x.sLabel, x.sDistance, x.sLieu, x.sImage}));
        }
        QCOMPARE(out->anomalies.size(), in.anomalies.size());
        for (size_t i = 0; i < in.anomalies.size(); ++i) {
            const TReportAnomaly& x = in.anomalies[i];
            const TReportAnomaly& y = out->anomalies[i];
            QCOMPARE(y.iReportId, *id);
            QCOMPARE(QStringList({y.sObjectName, y.sDate, y.sType, y.sDescr}),
                     QStringList({x.sObjectName, x.sDate, x.sType, x.sDescr}));
        }
    }

    // A report with no events and no anomalies is stored with one placeholder row in each list.
    // The event's only text is kNoEvent in its label; the anomaly's only text is kNoAnomaly in its
    // description.
    void emptyListsGivePlaceholderRows() {
        TReportStore store(DbPath());
        QCOMPARE(store.Open(), QString());
        TReportData in;
        in.header = Header(QStringLiteral("MARTIN Paul"));
        QString error;
        const std::optional<int> id = store.Prepare(in, &error);
        QVERIFY2(id, qPrintable(error));
        const std::optional<TReportData> out = store.Read(*id, &error);
        QVERIFY2(out, qPrintable(error));
        QCOMPARE(out->events.size(), size_t(1));
        const TReportEvent& e = out->events.front();
        QCOMPARE(e.sLabel, kNoEvent);
        // Joining the other fields must give an empty string, so each of them is empty.
        QCOMPARE(QStringList({e.sObjectName, e.sObjectName2, e.sDateDebut, e.sDateFin, e.sDuree,
                              e.sDistance, e.sLieu, e.sImage})
                     .join(QString()),
                 QString());
        QCOMPARE(out->anomalies.size(), size_t(1));
        const TReportAnomaly& a = out->anomalies.front();
        QCOMPARE(a.sDescr, kNoAnomaly);
        QCOMPARE(a.sObjectName + a.sDate + a.sType, QString());
    }

    // Two windows print at once: in the same hundredth of a second, their
    // reports get different ids and each one reads and removes its own.
    void twoStoresSameFile() {
        // Both stores get this frozen clock, so both compute the same time-based id. 14:30:05.120
        // is 52,205,120 ms since midnight, and divided by 10 that gives 5,220,512, which the first
        // report receives; the second finds it taken and gets 5,220,513.
        const QTime now(14, 30, 5, 120);
        TReportStore first(DbPath()), second(DbPath());
        QCOMPARE(first.Open(), QString());
        QCOMPARE(second.Open(), QString());
        first.SetClock([now] { return now; });
        second.SetClock([now] { return now; });
        const TReportData a = Report(QStringLiteral("DRIVER A"), 5, 2);
        const TReportData b = Report(QStringLiteral("DRIVER B"), 7, 0);
        QString error;
        const std::optional<int> idA = first.Prepare(a, &error);
        QVERIFY2(idA, qPrintable(error));
        const std::optional<int> idB = second.Prepare(b, &error);
        QVERIFY2(idB, qPrintable(error));
        QCOMPARE(*idA, now.msecsSinceStartOfDay() / 10);
        QCOMPARE(*idB, *idA + 1);

        // The first store reads the report the second one wrote, so ids are shared through the
        // file rather than kept per store.
        std::optional<TReportData> readB = first.Read(*idB, &error);
        QVERIFY2(readB, qPrintable(error));
        QCOMPARE(readB->header.sObjectName, QStringLiteral("DRIVER B"));
        QCOMPARE(Starts(*readB), Starts(b));
        QCOMPARE(readB->anomalies.size(), size_t(1)); // the placeholder

        // After the first store removes A, the other store's read of A must fail with a message,
        // while B stays intact.
        QVERIFY2(first.Remove(*idA, &error), qPrintable(error));
        QVERIFY(!second.Read(*idA, &error));
        QVERIFY(!error.isEmpty());
        readB = second.Read(*idB, &error);
        QVERIFY2(readB, qPrintable(error));
        QCOMPARE(Starts(*readB), Starts(b));
        TRaw raw(DbPath());
        // One header, seven events and the one placeholder anomaly of B remain.
        QCOMPARE(raw.Counts(), QList<int>({1, 7, 1}));
        QVERIFY2(second.Remove(*idB, &error), qPrintable(error));
        // Removing B empties all three tables, placeholder anomaly included.
        QCOMPARE(raw.Counts(), QList<int>({0, 0, 0}));
    }

    // Stores of two threads (or programs) writing the same file at the same
    // time never share an id and never mix their rows.
    void twoThreadsSameFile() {
        {
            // Creates the tables once before the threads start, so both workers only insert. The
            // block closes this store before they run.
            TReportStore create(DbPath());
            QCOMPARE(create.Open(), QString());
        }
        constexpr int kReports = 15;
        // Each worker writes only its own slot of done and failures, so the threads share no
        // container. Results are read only after both joins.
        std::vector<std::pair<int, QString>> done[2];
        QString failures[2];
        auto work = [&](int w) {
            TReportStore store(DbPath());
            if (const QString e = store.Open(); !e.isEmpty()) {
                failures[w] = e;
                return;
            }
            // Both workers use the same frozen clock, so every Prepare asks for the same starting
            // id and the store must find a free one while the other thread writes.
            store.SetClock([] { return QTime(8, 0); });
            for (int i = 0; i < kReports; ++i) {
                const QString driver = QStringLiteral("W%1-R%2").arg(w).arg(i);
                QString error;
                const std::optional<int> id = store.Prepare(Report(driver, 4, 1), &error);
                // On its first failure the worker records the message and stops, leaving its
                // remaining reports unwritten.
                if (!id) {
                    failures[w] = error;
                    return;
                }
                done[w].emplace_back(*id, driver);
            }
        };
        std::thread t0(work, 0), t1(work, 1);
        t0.join();
        t1.join();
        QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
        QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));

        TReportStore reader(DbPath());
        QCOMPARE(reader.Open(), QString());
        QSet<int> ids;
        for (const auto& list : done) {
            for (const auto& [id, driver] : list) {
                ids.insert(id);
                QString error;
                // Each report's header and all four events carry its own driver text, so no rows
                // of one report were filed under another's id.
                const std::optional<TReportData> d = reader.Read(id, &error);
                QVERIFY2(d, qPrintable(error));
                QCOMPARE(d->header.sObjectName, driver);
                QCOMPARE(d->events.size(), size_t(4));
                for (const TReportEvent& e : d->events)
                    QCOMPARE(e.sObjectName, driver);
            }
        }
        // 30 distinct ids means no id was given to two reports.
        QCOMPARE(ids.size(), 2 * kReports);
    }

    // A write that fails part-way names its step in the user's message and
    // leaves the file as it was.
    void failedWrite_data() {
        // Each data row gives the fault (SQL run on the file while the store is open) and whether
        // the report has real events and anomalies or goes through the placeholder path. It also
        // gives the step the error must name and a text the error must contain besides (SQLite's
        // message or the missing column).
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("withEvents");
        QTest::addColumn<bool>("withAnomalies");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("driverText");
        const QString bind = QStringLiteral("affectation des paramètres");
        // Builds a trigger that aborts inserts into the table, either for every row or only for
        // rows matching the when condition. Its message 'écriture refusée' must appear in the
        // error.
        auto refuse = [](const char* table, const char* when = "1") {
            return QStringLiteral("CREATE TRIGGER REFUSE BEFORE INSERT ON %1 WHEN %2 BEGIN "
                                  "SELECT RAISE(ABORT, 'écriture refusée'); END")
                .arg(QLatin1String(table), QLatin1String(when));
        };
        // Renaming a column away makes the store's insert name a column that no longer exists. The
        // expected error names the parameter-binding step and mentions the column.
        auto drop = [](const char* table, const char* column) {
            return QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO GONE")
                .arg(QLatin1String(table), QLatin1String(column));
        };
        const QString refused = QStringLiteral("écriture refusée");
        QTest::newRow("header refused")
            << refuse("TBREPORTHEADER") << true << true << "ENTETE: ExecSql" << refused;
        QTest::newRow("header column missing") << drop("TBREPORTHEADER", "HDREDITIONUSER") << true
                                               << true << "ENTETE: " + bind << "HDREDITIONUSER";
        QTest::newRow("events refused")
            << refuse("TBREPORTEVENTS") << true << true << "Events: ExecSQL" << refused;
        // Matches only the third event (index 2, starting 21:30). The header and two events are
        // already inserted when the write fails, and the row counts then show they were undone.
        QTest::newRow("third event refused")
            << refuse("TBREPORTEVENTS", "NEW.EVTDEBUT = '30/11/2025 21:30'") << true << true
            << "Events: ExecSQL" << refused;
        QTest::newRow("events column missing")
            << drop("TBREPORTEVENTS", "EVTLIEU") << true << true << "Events: " + bind << "EVTLIEU";
        // With no events, the refused insert is the placeholder event's, named 'Empty Events'.
        QTest::newRow("empty events refused")
            << refuse("TBREPORTEVENTS") << false << true << "Empty Events: ExecSQL" << refused;
        QTest::newRow("empty events column missing")
            << drop("TBREPORTEVENTS", "EVTLABEL") << false << true << "Empty Events: " + bind
            << "EVTLABEL";
        QTest::newRow("anomalies refused")
            << refuse("TBREPORTANOMALIES") << true << true << "Anomalies: ExecSQL" << refused;
        // With no anomalies, the placeholder anomaly is refused under the same step name as real
        // anomalies.
        QTest::newRow("empty anomalies refused")
            << refuse("TBREPORTANOMALIES") << true << false << "Anomalies: ExecSQL" << refused;
        QTest::newRow("anomalies column missing") << drop("TBREPORTANOMALIES", "ANODESCR") << true
                                                  << true << "Anomalies: " + bind << "ANODESCR";
    }
    void failedWrite() {
        QFETCH(QString, fault);
        QFETCH(bool, withEvents);
        QFETCH(bool, withAnomalies);
        QFETCH(QString, message);
        QFETCH(QString, driverText);
        TReportStore store(DbPath());
        QCOMPARE(store.Open(), QString());
        QString error;
        // A report written before the fault must survive. Counting rows before and after shows the
        // failed Prepare left every table as it was.
        const std::optional<int> kept = store.Prepare(Report(QStringLiteral("KEPT"), 3, 2), &error);
        QVERIFY2(kept, qPrintable(error));
        TRaw raw(DbPath());
        const QList<int> before = raw.Counts();
        // The fault is applied through the second connection while the store stays open on the
        // file.
        QVERIFY(raw.Exec(fault));

        const TReportData d =
            Report(QStringLiteral("REFUSED"), withEvents ? 6 : 0, withAnomalies ? 2 : 0);
        QVERIFY(!store.Prepare(d, &error));
        const QString prefix = QStringLiteral("Erreur lors de l'impression (%1): ").arg(message);
        QVERIFY2(error.startsWith(prefix), qPrintable(error));
        QVERIFY2(error.contains(driverText), qPrintable(error));
        QCOMPARE(raw.Counts(), before);
    }

    void openFailure_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // A path in a folder that does not exist cannot be opened. A file of 4096 'x' bytes is not
        // an SQLite database, so creating the tables fails.
        QTest::newRow("missing folder") << "absent/TARVELINARO_RAPPORT.mdb" << QByteArray()
                                        << "Impossible d'ouvrir la base des rapports";
        QTest::newRow("not a database") << "TARVELINARO_RAPPORT.mdb" << QByteArray(4096, 'x')
                                        << "Impossible de créer les tables de la base des rapports";
    }
    void openFailure() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(name);
        // Empty content means no file is written, as in the missing-folder row.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TReportStore store(path);
        const QString error = store.Open();
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(error.contains(path));
        // After a failed Open the store reports itself closed, and Prepare refuses with a message.
        QVERIFY(!store.IsOpen());
        QString prepareError;
        QVERIFY(!store.Prepare(Report(QStringLiteral("X"), 1, 0), &prepareError));
        QVERIFY(!prepareError.isEmpty());
    }

    void imagesBesideProgram() {
        // With no pictures in the folder and a null strip, the built-in pictures are used: a
        // 300×100 logo and 16×16 activity icons. Two icons are checked by the colour at their
        // centre.
        TReportImages builtIn = LoadReportImages(m_dir.path(), QImage());
        QCOMPARE(builtIn.logo.size(), QSize(300, 100));
        for (const QString& name :
             {kImageWork, kImageDriving, kImageRest, kImageAvailable, kImageUnknown})
            QCOMPARE(builtIn.activities.value(name).size(), QSize(16, 16));
        QCOMPARE(builtIn.activities.value(kImageWork).pixelColor(8, 8), QColor(0x1C, 0x8C, 0xDC));
        QCOMPARE(builtIn.activities.value(kImageDriving).pixelColor(8, 8),
                 QColor(0xFF, 0x80, 0x80));

        // The installation's own pictures, PNG content under BMP names, the
        // logo's name in another letter case.
        QImage logo(200, 50, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // The file is named 'logo_rapport.bmp' but holds PNG data, and kImageWork is likewise
        // written as PNG, so both must load by content.
        QVERIFY(logo.save(m_dir.filePath(QStringLiteral("logo_rapport.bmp")), "PNG"));
        QImage work(10, 10, QImage::Format_RGB32);
        work.fill(Qt::blue);
        QVERIFY(work.save(m_dir.filePath(kImageWork), "PNG"));
        QImage strip(1024, 100, QImage::Format_RGB32);
        // The folder is passed here with a trailing '/', elsewhere without, so both forms must
        // find the pictures.
        const TReportImages own = LoadReportImages(m_dir.path() + u'/', strip);
        QCOMPARE(own.logo.size(), QSize(200, 50));
        QCOMPARE(own.logo.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(own.activities.value(kImageWork).pixelColor(5, 5), QColor(Qt::blue));
        // A picture absent from the folder keeps its built-in 16×16 version, while the pictures
        // present replace theirs.
        QCOMPARE(own.activities.value(kImageRest).size(), QSize(16, 16));
        // The strip passed in comes back at its 1024×100 size.
        QCOMPARE(own.strip.size(), QSize(1024, 100));
    }

    // The PDF read back: driver, period, totals, and the activities in time
    // order across the end of a month, as the store gives them back.
    void pdfText() {
        if (Tool("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TReportStore store(DbPath());
        QCOMPARE(store.Open(), QString());
        QString error;
        const TReportData in = Report(QStringLiteral("DURAND Sophie"), 10, 2);
        const std::optional<int> id = store.Prepare(in, &error);
        QVERIFY2(id, qPrintable(error));
        // The PDF is drawn from what Read returns, not from the input, so it shows the texts as
        // stored.
        const std::optional<TReportData> d = store.Read(*id, &error);
        QVERIFY2(d, qPrintable(error));

        // The returned folder path ends in a separator, so a file name is appended directly.
        const QString folder = ReportFolder(m_dir.path());
        const QString pdf = folder + QStringLiteral("report.pdf");
        QCOMPARE(WriteDriverReportPdf(pdf, *d, Images()), QString());
        // Only report.pdf is in the folder afterwards, so writing left no other file there.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Rapport d'activité du conducteur")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("DURAND Sophie")));
        QVERIFY(text.contains(QStringLiteral("Du 20/11/2025 au 05/12/2025")));
        const std::pair<const char*, const char*> totals[] = {{"Conduite :", "45:30"},
                                                              {"Travail :", "12:15"},
                                                              {"Dispo :", "03:45"},
                                                              {"Repos :", "98:00"},
                                                              {"Tps service :", "62:10"},
                                                              {"TC/TS :", "61:30"},
                                                              {"Tps service nuit :", "04:20"},
                                                              {"Prise service :", "05:40"},
                                                              {"Fin service :", "17:55"},
                                                              {"Amplitude :", "12:15"}};
        // With -layout a caption and its value are separated by a run of spaces, hence \s+ between
        // them.
        for (const auto& [caption, value] : totals) {
            const QRegularExpression re(QRegularExpression::escape(QString::fromUtf8(caption)) +
                                        QStringLiteral("\\s+") + QLatin1String(value));
            QVERIFY2(text.contains(re), caption);
        }
        for (const char* head : {"Début", "Fin", "Durée", "Activité", "Distance (km)", "Véhicule",
                                 "Lieu", "Date/heure", "Type", "Description"})
            QVERIFY2(text.contains(QString::fromUtf8(head)), head);
        // The ten rows come out in input order, including the two starts on either side of
        // midnight.
        const QStringList starts = RowStarts(text);
        QCOMPARE(starts, Starts(in));
        QVERIFY(starts.contains(QStringLiteral("30/11/2025 23:45")));
        QVERIFY(starts.contains(QStringLiteral("01/12/2025 00:30")));
        QVERIFY(text.contains(QStringLiteral("Disponibilité")));
        QVERIFY(text.contains(QStringLiteral("GX-101-AB")));
        // Long places are elided, short ones whole.
        QVERIFY(text.contains(QStringLiteral("Lyon 4")));
        QVERIFY(text.contains(QStringLiteral("Zone industrielle")));
        // Event 9's place is long; its start 'Zone industrielle' shows, but its end must be cut
        // off.
        QVERIFY(!text.contains(QStringLiteral("Saint-Priest Fin")));
        QVERIFY(text.contains(QStringLiteral("Repos journalier insuffisant")));
        QVERIFY(text.contains(QStringLiteral("Édité le 06/12/2025 09:12")));
        // Ten events and two anomalies fit on one page.
        QVERIFY(text.contains(QStringLiteral("Page 1 / 1")));
    }

    void pdfEmptyPeriod() {
        if (Tool("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TReportStore store(DbPath());
        QCOMPARE(store.Open(), QString());
        TReportData in;
        in.header = Header(QStringLiteral("MARTIN Paul"));
        QString error;
        const std::optional<int> id = store.Prepare(in, &error);
        QVERIFY2(id, qPrintable(error));
        const std::optional<TReportData> d = store.Read(*id, &error);
        QVERIFY2(d, qPrintable(error));
        const QString pdf = m_dir.filePath(QStringLiteral("empty.pdf"));
        QCOMPARE(WriteDriverReportPdf(pdf, *d, Images()), QString());
        const QString text = PdfText(pdf);
        // The placeholders are drawn as text, and since their dates are empty, no line has two
        // date-times.
        QVERIFY2(text.contains(kNoEvent), qPrintable(text));
        QVERIFY2(text.contains(kNoAnomaly), qPrintable(text));
        QVERIFY(RowStarts(text).isEmpty());
    }

    // The printer draws what the PDF file holds: same pages, same text; the
    // table header and the footer on every page.
    void printerMatchesPdf() {
        if (Tool("pdftotext").isEmpty() || Tool("pdfinfo").isEmpty())
            QSKIP("pdftotext or pdfinfo (poppler-utils) is not installed");
        // 150 events and 25 anomalies need more than two pages, so page breaks, repeated table
        // headers and footers are exercised.
        const TReportData d = Report(QStringLiteral("LEFEBVRE Marc"), 150, 25);
        const QString pdf = m_dir.filePath(QStringLiteral("writer.pdf"));
        QCOMPARE(WriteDriverReportPdf(pdf, d, Images()), QString());
        const QString printed = m_dir.filePath(QStringLiteral("printer.pdf"));
        {
            // The printer lives only in this block, so it is gone before its output file is read.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            QCOMPARE(PrintDriverReport(printer, d, Images()), QString());
        }
        const int pages = PdfPages(pdf);
        QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
        QCOMPARE(PdfPages(printed), pages);
        const QString text = PdfText(pdf);
        // The same page count and identical extracted text show that the printer and the PDF
        // writer lay out pages alike.
        QCOMPARE(PdfText(printed), text);

        QCOMPARE(RowStarts(text), Starts(d));
        // Each page is followed by a form feed; SkipEmptyParts drops the empty piece after the
        // last one, leaving one piece per page.
        const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        for (int i = 0; i < pages; ++i) {
            const QString& page = pageTexts[i];
            QVERIFY2(page.contains(QStringLiteral("Page %1 / %2").arg(i + 1).arg(pages)),
                     qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("Édité le 06/12/2025 09:12")));
            // Each page carries either the activities heading or the anomalies heading, so the
            // table header is repeated after each break.
            QVERIFY(page.contains(QStringLiteral("Début")) ||
                    page.contains(QStringLiteral("Date/heure")));
        }
        // The anomalies' descriptions wrap: their ends are printed too.
        QVERIFY(text.contains(QStringLiteral("Anomalie 24")));
        // Exactly 25 occurrences: each anomaly's last word is printed once, with none lost at a
        // page break and none repeated.
        QCOMPARE(text.count(QStringLiteral("autorisées.")), 25);
    }

    void writeFailureLeavesNothing() {
        // Writing into a folder that does not exist must return an error starting with 'Impossible
        // de créer le rapport' and leave no file at that path.
        const QString missing = m_dir.filePath(QStringLiteral("absent/report.pdf"));
        const QString error = WriteDriverReportPdf(missing, Report(QStringLiteral("X"), 2, 0), {});
        QVERIFY2(error.startsWith(QStringLiteral("Impossible de créer le rapport")),
                 qPrintable(error));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // A name is the driver number, the name, yyMMdd, HHmmss and the number passed, joined by '_'
    // and ending in '.pdf'; 2025-12-01 14:30:05 with 42 gives '_251201_143005_42.pdf'. '/', '\',
    // ':' and *?"<>| become '_', and a leading dot gets a '_' in front.
    void fileName_data() {
        QTest::addColumn<QString>("driverNo");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("expected"); // empty: only the safety rules
        QTest::newRow("plain") << "100023"
                               << "DUPONT"
                               << "100023_DUPONT_251201_143005_42.pdf";
        QTest::newRow("accents kept") << "7"
                                      << "Hélène"
                                      << "7_Hélène_251201_143005_42.pdf";
        // Rows with an empty expected name only have to pass the checks in fileName().
        QTest::newRow("parent folder") << "../x"
                                       << "DUPONT"
                                       << "";
        QTest::newRow("slash") << "a/b"
                               << "DUPONT"
                               << "a_b_DUPONT_251201_143005_42.pdf";
        QTest::newRow("backslash") << "a\\b"
                                   << "DUPONT"
                                   << "a_b_DUPONT_251201_143005_42.pdf";
        QTest::newRow("windows parents") << "..\\..\\etc"
                                         << "passwd"
                                         << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << ""
                                  << "";
        QTest::newRow("control characters") << "1\t2"
                                            << "A\nB\r\x01"
                                            << "";
        // 'C:' becomes 'C_', then the joining '_' follows, hence two underscores.
        QTest::newRow("colon") << "C:"
                               << "x"
                               << "C__x_251201_143005_42.pdf";
        QTest::newRow("reserved") << "1"
                                  << "a*b?c\"d<e>f|g"
                                  << "1_a_b_c_d_e_f_g_251201_143005_42.pdf";
        QTest::newRow("leading dot") << ".hidden"
                                     << "x"
                                     << "_.hidden_x_251201_143005_42.pdf";
        QTest::newRow("dots only") << "..."
                                   << "...."
                                   << "";
        // U+202E is a format character, which the category check in fileName() rejects.
        QTest::newRow("right-to-left override") << "1"
                                                << "abc\u202Efdp.exe"
                                                << "";
        // 400 'é' make 800 UTF-8 bytes, so the name must come out under 255 bytes while keeping
        // its date, time and number ending.
        QTest::newRow("very long") << QString(400, u'9') << QString(400, u'é') << "";
    }
    void fileName() {
        QFETCH(QString, driverNo);
        QFETCH(QString, name1);
        QFETCH(QString, expected);
        const QString name =
            ReportPdfFileName(driverNo, name1, QDateTime(QDate(2025, 12, 1), QTime(14, 30, 5)), 42);
        if (!expected.isEmpty())
            QCOMPARE(name, expected);
        QVERIFY2(name.endsWith(QStringLiteral("_251201_143005_42.pdf")), qPrintable(name));
        QVERIFY(!name.contains(u'/') && !name.contains(u'\\'));
        QVERIFY(!name.contains(QStringLiteral("..")));
        QVERIFY(!name.startsWith(u'.'));
        for (QChar c : name) {
            // No control characters (tab, newline, \x01) or format characters (U+202E) may remain.
            QVERIFY(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
            QVERIFY(!QStringLiteral(":*?\"<>|").contains(c));
        }
        // 255 bytes is the usual maximum length of one file name.
        QVERIFY(name.toUtf8().size() < 255);
        // Written in the reports folder, the file lands in it.
        const QString folder = ReportFolder(m_dir.path());
        // Creating the file proves the name is usable. Listing the folder then shows exactly that
        // one file was created there, not in a subfolder or a parent.
        QFile f(folder + name);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
        f.close();
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});
        QCOMPARE(QFileInfo(f).absolutePath() + u'/', QDir(folder).absolutePath() + u'/');
    }

    void reportFolder_data() {
        QTest::addColumn<bool>("trailingSeparator");
        QTest::newRow("program folder with separator") << true;
        QTest::newRow("program folder without") << false;
    }
    // With or without a trailing separator on the program folder, the result is
    // '<folder>/Rapports/' with a single separator, and that folder exists afterwards.
    void reportFolder() {
        QFETCH(bool, trailingSeparator);
        const QString program =
            m_dir.path() + (trailingSeparator ? QStringLiteral("/") : QString());
        const QString folder = ReportFolder(program);
        QCOMPARE(folder, m_dir.path() + QStringLiteral("/Rapports/"));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

int main(int argc, char** argv) {
    // A QApplication is created because the tests draw PDFs and print through QPrinter.
    QApplication app(argc, argv);
    Tst_DriverReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_driver_report.moc"
