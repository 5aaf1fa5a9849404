// The request file the client hands to the agent, without either program:
// its bytes and line order, how the agent reads it back, the names of the
// exchange files, the parameter formats, and the protection of the password
// it carries.

#include "errors.h"
#include "u_password_protect.h"
#include "u_request_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

using namespace tarv;

// Changes the bytes of a protected password.
using TAlteration = std::function<QByteArray(QByteArray)>;

// These declarations let the data columns and QFETCH carry the request type, a vector of ids and
// an alteration function, which Qt does not know as meta types by itself.
Q_DECLARE_METATYPE(TTARVELRequestType)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(TAlteration)

namespace {

// A file that cannot be opened gives an empty array, so to the callers a missing file and an empty
// one look the same.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes a shorter text replace a longer file completely; the result is true only when the
// file opened and every byte was written.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The value of the "key=" line of request file lines.
QString ValueOf(const QStringList& lines, const QString& key) {
    // The first line that matches wins. The match is case-sensitive and needs "=" right after the
    // key, so "Param1" never takes a "Param12=" line. With no match the result is a null string,
    // which equals the QString() entries in the expected lists.
    for (const QString& l : lines)
        if (l.startsWith(key + u'='))
            return l.mid(key.size() + 1);
    return QString();
}

} // namespace

// Slots run in the order they are declared. The password tests share the key file under m_config,
// and the last test deletes that key and makes a new one.
class Tst_RequestFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_config; // the user's configuration folder, where the key lives
    // Holds every request file the tests write. Rows that reuse one name, such as "read.REQ",
    // overwrite the file left by the row before.
    QTemporaryDir m_dir;

    // The path of a file named `name` inside the temporary folder; the file itself is not created.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // XDG_CONFIG_HOME must point at the temporary folder before anything makes a key, so the tests
    // never read or replace the user's real key. The QCOMPARE checks that the key's path follows
    // that variable.
    void initTestCase() {
        QVERIFY(m_config.isValid());
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QCOMPARE(PasswordKeyFile(), m_config.filePath(QStringLiteral("Quobrantile/request.key")));
    }

    // ---- Writing --------------------------------------------------------

    void writtenLines_data() {
        QTest::addColumn<TTARVELRequestType>("type");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QStringList>("params");
        // Always six entries, with an empty string for each parameter not given, because the file
        // always has Param1 to Param6.
        QTest::addColumn<QStringList>("expectedParams"); // Param1..Param6 as written

        // QStringList(6) holds six null strings: all six Param lines are written with empty
        // values.
        QTest::newRow("no parameters")
            << TTARVELRequestType::srtGetLocations << QStringLiteral("Transports Delmas") << false
            << QStringList() << QStringList(6);
        // The account uses accented letters and a dash that are outside Latin-1 but inside
        // Windows-1252, so each must still come out as one byte.
        QTest::newRow("accented account, debug, three parameters")
            << TTARVELRequestType::srtGetDayWorkingTimesSA
            << QStringLiteral("Société des Transports Mâconnais — Frères Lefèvre") << true
            << QStringList{QStringLiteral("transdelmas.1001;transdelmas.1002"),
                           QStringLiteral("46000"), QStringLiteral("46001")}
            << QStringList{QStringLiteral("transdelmas.1001;transdelmas.1002"),
                           QStringLiteral("46000"),
                           QStringLiteral("46001"),
                           QString(),
                           QString(),
                           QString()};
        // All six parameters are filled, and the numbers keep "." as their separator.
        QTest::newRow("six parameters")
            << TTARVELRequestType::srtGetMessages << QStringLiteral("Transports Delmas") << false
            << QStringList{QStringLiteral("101;102"),  QStringLiteral("45999.5"),
                           QStringLiteral("46000.25"), QStringLiteral("20"),
                           QStringLiteral("0"),        QStringLiteral("1;2")}
            << QStringList{QStringLiteral("101;102"),  QStringLiteral("45999.5"),
                           QStringLiteral("46000.25"), QStringLiteral("20"),
                           QStringLiteral("0"),        QStringLiteral("1;2")};
        // A line break inside a value would start a key of its own.
        QTest::newRow("criteria over several lines")
            << TTARVELRequestType::srtGetPlanning << QStringLiteral("Transports Delmas") << false
            << QStringList{QStringLiteral("(OPEUNITID IN (101))\r\nAND (OPEBEGIN > 0)\nRequest=11")}
            << QStringList{QStringLiteral("(OPEUNITID IN (101))  AND (OPEBEGIN > 0) Request=11"),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString()};
    }

    // The file holds exactly the header lines and the six parameters, in
    // order, in Windows-1252 with CR LF line ends; nothing is left under the
    // temporary name.
    void writtenLines() {
        // Each row writes a request with the same user, password and base URL, then checks the raw
        // bytes, each line, and the result of reading the file back.
        QFETCH(TTARVELRequestType, type);
        QFETCH(QString, account);
        QFETCH(bool, debug);
        QFETCH(QStringList, params);
        QFETCH(QStringList, expectedParams);

        // The type number is part of the name, so each row writes its own file.
        const QString file = path(QStringLiteral("%1_written.REQ").arg(int(type)));
        TRequest r;
        r.type = type;
        // The response path comes from the request's own name, as a client would make it.
        r.responsePath = ResponsePathOf(file);
        r.account = account;
        r.user = QStringLiteral("demo");
        r.password = QStringLiteral("mot de passe secret");
        r.debug = debug;
        r.baseUrl = QStringLiteral("http://127.0.0.1:8080/vorpel4brisalv7.exe/soap/");
        r.params = params;

        // The stamp's fields have fixed widths, so two stamps from the same century compare as
        // text in time order. The times taken before and after the write bracket the stamp
        // written.
        const QString format = QStringLiteral("yy:MM:dd hh:mm:ss:zzz");
        const QString before = QDateTime::currentDateTime().toString(format);
        WriteRequestFile(file, r);
        const QString after = QDateTime::currentDateTime().toString(format);

        // The file must leave nothing behind under its own name plus ".TMP".
        QVERIFY(!QFile::exists(file + QStringLiteral(".TMP")));
        const QByteArray bytes = ReadBytes(file);
        // Once the final CR LF is dropped and every remaining CR LF pair is removed, any CR or LF
        // still present would be a line end of another kind.
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY2(!bytes.chopped(2).replace("\r\n", "").contains('\n') &&
                     !bytes.chopped(2).replace("\r\n", "").contains('\r'),
                 "a line end other than CR LF");
        // Every character written has its Windows-1252 byte: one byte each.
        const QString text = QString::fromLatin1(bytes);
        // The account is checked on the raw bytes, because the Latin-1 text view would show its
        // Windows-1252 bytes as other characters.
        QVERIFY2(bytes.contains(QByteArray("Account=") + EncodeWin1252(account) + "\r\n"),
                 bytes.constData());
        // Dropping the final CR LF before the split avoids an empty last element, so the count is
        // exactly fifteen.
        const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));

        const QStringList keys{
            QStringLiteral("[header]"), QStringLiteral("Datetime"), QStringLiteral("Request"),
            QStringLiteral("Response"), QStringLiteral("Account"),  QStringLiteral("User"),
            QStringLiteral("Password"), QStringLiteral("Debug"),    QStringLiteral("sBaseUrl"),
            QStringLiteral("Param1"),   QStringLiteral("Param2"),   QStringLiteral("Param3"),
            QStringLiteral("Param4"),   QStringLiteral("Param5"),   QStringLiteral("Param6")};
        // An equal count and a key at each position mean no line is missing, added or moved.
        QCOMPARE(lines.size(), keys.size());
        QCOMPARE(lines[0], keys[0]);
        for (int i = 1; i < keys.size(); ++i)
            QVERIFY2(lines[i].startsWith(keys[i] + u'='), qPrintable(lines[i]));

        // The pattern is the format string above: two-digit fields separated by colons, a space,
        // and three digits of milliseconds.
        const QString stamp = ValueOf(lines, QStringLiteral("Datetime"));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}$"))
                .match(stamp)
                .hasMatch(),
            qPrintable(stamp));
        // This is a text comparison. It is valid because the fields are zero-padded and ordered
        // from year down to millisecond.
        QVERIFY2(before <= stamp && stamp <= after, qPrintable(stamp));
        // Request holds the type as its integer value.
        QCOMPARE(ValueOf(lines, QStringLiteral("Request")), QString::number(int(type)));
        QCOMPARE(ValueOf(lines, QStringLiteral("Response")), r.responsePath);
        QCOMPARE(ValueOf(lines, QStringLiteral("User")), r.user);
        // Debug is written only as "1" or "0".
        QCOMPARE(ValueOf(lines, QStringLiteral("Debug")),
                 debug ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(ValueOf(lines, QStringLiteral("sBaseUrl")), r.baseUrl);
        // In the criteria row each CR and each LF becomes one space. The CR LF gives two spaces
        // and the lone LF gives one, so "Request=11" stays inside Param1 instead of becoming a
        // line of its own.
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(ValueOf(lines, QStringLiteral("Param%1").arg(i)), expectedParams[i - 1]);

        // The password travels protected, as Base64 text.
        const QString password = ValueOf(lines, QStringLiteral("Password"));
        // The written value must be non-empty, must not show the clear text, and must use only
        // Base64 characters, while still decoding back to the password.
        QVERIFY(!password.isEmpty());
        QVERIFY(!password.contains(QStringLiteral("secret")));
        QVERIFY(
            QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+=*$")).match(password).hasMatch());
        QCOMPARE(UnprotectPassword(password), r.password);

        // And the agent reads back what was written.
        const TRequest back = ReadRequestFile(file);
        // Reading back must give every field written. For the criteria row, the parameters come
        // back in their flattened form.
        QCOMPARE(int(back.type), int(type));
        QCOMPARE(back.responsePath, r.responsePath);
        QCOMPARE(back.account, account);
        QCOMPARE(back.user, r.user);
        QCOMPARE(back.password, r.password);
        QCOMPARE(back.debug, debug);
        QCOMPARE(back.baseUrl, r.baseUrl);
        QCOMPARE(back.params, expectedParams);
    }

    // A request written over a left-over file of the same name replaces it.
    void rewritingReplaces() {
        // The left-over file holds 4000 bytes of 'x', more than an empty request needs. If the old
        // bytes were kept past the new end, a run of 'x' would remain.
        const QString file = path(QStringLiteral("13_991231235959999.REQ"));
        QVERIFY(WriteBytes(file, QByteArray(4000, 'x')));
        TRequest r;
        // Only the type and the response path are set; every other field keeps its default.
        r.type = TTARVELRequestType::srtGetPlanning;
        r.responsePath = ResponsePathOf(file);
        WriteRequestFile(file, r);
        const TRequest back = ReadRequestFile(file);
        QCOMPARE(int(back.type), int(TTARVELRequestType::srtGetPlanning));
        QVERIFY(!ReadBytes(file).contains("xxx"));
    }

    // ---- Reading --------------------------------------------------------

    void readingText_data() {
        // The type column is a plain int so that rows can expect 0, the value given when Request
        // is missing or not a number.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QStringList>("params");

        // Six empty parameters, the result whenever a file has no Param keys.
        const QStringList none(6);
        // An empty Password value is read without failing.
        QTest::newRow("as the client writes it")
            << QByteArray("[header]\r\nDatetime=26:03:14 08:30:05:123\r\nRequest=12\r\n"
                          "Response=/p/TEMP/12_260314083005123.REQ_REP\r\nAccount=Delmas\r\n"
                          "User=demo\r\nPassword=\r\nDebug=0\r\nsBaseUrl=http://h/\r\n"
                          "Param1=46000\r\nParam2=46003\r\nParam3=\r\nParam4=\r\nParam5=\r\n"
                          "Param6=\r\n")
            << 12 << QStringLiteral("/p/TEMP/12_260314083005123.REQ_REP")
            << QStringLiteral("Delmas") << false << QStringList{QStringLiteral("46000"),
                                                                QStringLiteral("46003"),
                                                                QString(),
                                                                QString(),
                                                                QString(),
                                                                QString()};
        // The section and key names match whatever their case, LF alone ends a line, and a Param
        // key that is missing reads as empty.
        QTest::newRow("section and keys in other cases, LF line ends")
            << QByteArray("[HEADER]\nREQUEST=14\nresponse=/r\nACCOUNT=Delmas\nDEBUG=1\n"
                          "param2=b\nPARAM6=f\n")
            << 14 << QStringLiteral("/r") << QStringLiteral("Delmas") << true
            << QStringList{QString(), QStringLiteral("b"), QString(),
                           QString(), QString(),           QStringLiteral("f")};
        // With no Request key the type is 0; the other keys are still read.
        QTest::newRow("no Request key") << QByteArray("[Header]\r\nResponse=/r\r\n") << 0
                                        << QStringLiteral("/r") << QString() << false << none;
        // A Request that is not a number gives 0, and a Debug that is not "1" gives false.
        QTest::newRow("Request not a number")
            << QByteArray("[Header]\r\nRequest=deux\r\nDebug=oui\r\nResponse=/r\r\n") << 0
            << QStringLiteral("/r") << QString() << false << none;
        // Debug counts as true only when it is exactly "1"; "2" gives false.
        QTest::newRow("Debug other than 1") << QByteArray("[Header]\r\nRequest=1\r\nDebug=2\r\n")
                                            << 1 << QString() << QString() << false << none;
        // Keys before [Header], in another section, are ignored, so Request is 7 and Response
        // stays empty.
        QTest::newRow("keys of another section ignored")
            << QByteArray("[Other]\r\nRequest=5\r\nResponse=/x\r\n[Header]\r\nRequest=7\r\n") << 7
            << QString() << QString() << false << none;
        // The bytes are decoded as Windows-1252, one character per byte, euro sign included.
        QTest::newRow("Windows-1252 account")
            << QByteArray("[header]\r\nRequest=1\r\nAccount=Soci\xe9t\xe9 M\xe2\x63onnaise \x97 "
                          "\x80\r\n")
            << 1 << QString() << QStringLiteral("Société Mâconnaise — €") << false << none;
        // An empty file gives default values instead of throwing.
        QTest::newRow("empty file") << QByteArray() << 0 << QString() << QString() << false << none;
    }

    // Each file is read and checked field by field, and Param(i) is checked against the list.
    // Param counts from 1, so Param(1) is params[0].
    void readingText() {
        QFETCH(QByteArray, text);
        QFETCH(int, type);
        QFETCH(QString, response);
        QFETCH(QString, account);
        QFETCH(bool, debug);
        QFETCH(QStringList, params);

        // Every row writes to the same name; WriteBytes truncates the previous row's text.
        const QString file = path(QStringLiteral("read.REQ"));
        QVERIFY(WriteBytes(file, text));
        const TRequest r = ReadRequestFile(file);
        QCOMPARE(int(r.type), type);
        QCOMPARE(r.responsePath, response);
        QCOMPARE(r.account, account);
        QCOMPARE(r.debug, debug);
        QCOMPARE(r.params, params);
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(r.Param(i), params[i - 1]);
    }

    // The fault text is empty for a usable file and names the reason otherwise.
    void unusableFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        QTest::newRow("as the client writes it")
            << QByteArray("[header]\r\nRequest=14\r\nResponse=/p/TEMP/14_1.REQ_REP\r\n")
            << QString();
        // Section and key names in any case, with LF line ends, still make a usable file.
        QTest::newRow("other cases, LF") << QByteArray("[HEADER]\nresponse=/r\n") << QString();
        QTest::newRow("empty") << QByteArray() << QStringLiteral("fichier vide");
        // The size is given explicitly because a literal that starts with NUL would otherwise be
        // taken as empty.
        QTest::newRow("binary") << QByteArray("[header]\r\nResponse=/r\r\n") +
                                       QByteArray("\0\x01\x02", 3)
                                << QStringLiteral("fichier binaire");
        // Keys that come before any section do not stand in for a [header] section.
        QTest::newRow("no section") << QByteArray("Request=14\r\nResponse=/r\r\n")
                                    << QStringLiteral("pas de section [header]");
        QTest::newRow("another section") << QByteArray("[autre]\r\nResponse=/r\r\n")
                                         << QStringLiteral("pas de section [header]");
        QTest::newRow("no Response key")
            << QByteArray("[header]\r\nRequest=14\r\n") << QStringLiteral("pas de clé Response");
        // A Response made only of spaces counts as missing.
        QTest::newRow("blank Response")
            << QByteArray("[header]\r\nResponse=   \r\n") << QStringLiteral("pas de clé Response");
    }

    // What makes a file no request at all, said in its fault.
    void unusableFiles() {
        QFETCH(QByteArray, text);
        const QString file = path(QStringLiteral("faults.REQ"));
        QVERIFY(WriteBytes(file, text));
        // QTEST compares the fault against the row's "fault" column.
        QTEST(ReadRequestFile(file).fault, "fault");
    }

    // A missing file throws FileError, whereas an empty file is read and reported through its
    // fault.
    void readingMissingFileThrows() {
        QVERIFY_THROWS_EXCEPTION(FileError, ReadRequestFile(path(QStringLiteral("absent.REQ"))));
    }

    // ---- Names ----------------------------------------------------------

    void names_data() {
        QTest::addColumn<TTARVELRequestType>("type");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("responseName");
        QTest::addColumn<QString>("responseTemporaryName");

        // 14 March 2026 08:30:05.123 gives yy=26, MM=03, dd=14, hh=08, mm=30, ss=05 and zzz=123,
        // so the stamp is "260314083005123".
        QTest::newRow("positions")
            << TTARVELRequestType::srtGetLocations
            << QDateTime(QDate(2026, 3, 14), QTime(8, 30, 5, 123)) << "1_260314083005123.REQ"
            << "1_260314083005123.REQ_REP"
            << "1_260314083005123.TMP";
        // 2 January 2031 03:04:05.006 pads each field to two digits and the milliseconds to three:
        // "310102030405006".
        QTest::newRow("two-digit type, fields padded")
            << TTARVELRequestType::srtGetWorkingTimesAlerts
            << QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5, 6)) << "15_310102030405006.REQ"
            << "15_310102030405006.REQ_REP"
            << "15_310102030405006.TMP";
        // Hours use the 24-hour clock, so 23:59:59.999 gives "235959999".
        QTest::newRow("afternoon, last millisecond")
            << TTARVELRequestType::srtGetMessages
            << QDateTime(QDate(2029, 12, 31), QTime(23, 59, 59, 999)) << "10_291231235959999.REQ"
            << "10_291231235959999.REQ_REP"
            << "10_291231235959999.TMP";
    }

    // "<type>_<yymmddhhnnsszzz>.REQ"; the response adds "_REP" and is written
    // under the request name with ".TMP" for its extension.
    void names() {
        // ResponsePathOf appends "_REP" to the request's path. TemporaryPathOf replaces the whole
        // last extension, "REQ_REP", with "TMP", so the temporary name is the request name with
        // ".TMP".
        QFETCH(TTARVELRequestType, type);
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        QFETCH(QString, responseName);
        QFETCH(QString, responseTemporaryName);
        QCOMPARE(NewRequestFileName(type, now), name);
        // The folder has a dot in its name, so the extension must come from the file name alone.
        const QString folder = QStringLiteral("/opt/tarvelinaro.v2/TEMP/");
        QCOMPARE(ResponsePathOf(folder + name), folder + responseName);
        QCOMPARE(TemporaryPathOf(ResponsePathOf(folder + name)), folder + responseTemporaryName);
    }

    // Requests made within one millisecond, of one type or of several, get
    // names of their own, and so do their responses and the responses'
    // temporary files.
    void namesWithinOneMillisecond_data() {
        // Types are given as plain ints and converted to the request type in the loop.
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("same type")
            << QList<int>{9, 9, 9} << QDateTime(QDate(2027, 6, 1), QTime(12, 0, 0, 1));
        QTest::newRow("several types")
            << QList<int>{1, 14, 1, 14} << QDateTime(QDate(2027, 6, 1), QTime(12, 0, 0, 2));
    }

    // The names must keep the "<type>_<stamp>" start and the ".REQ" end, yet still differ within
    // one millisecond. Set sizes equal to the row count mean no two names, responses or
    // temporaries are alike.
    void namesWithinOneMillisecond() {
        QFETCH(QList<int>, types);
        QFETCH(QDateTime, now);
        // This is the same stamp format that names() checks.
        const QString stamp = now.toString(QStringLiteral("yyMMddhhmmsszzz"));
        QSet<QString> names, responses, temporaries;
        for (int type : types) {
            const QString name = NewRequestFileName(TTARVELRequestType(type), now);
            QVERIFY2(name.startsWith(QString::number(type) + u'_' + stamp) &&
                         name.endsWith(QStringLiteral(".REQ")),
                     qPrintable(name));
            names.insert(name);
            // Bare names without a folder are passed here, so the derived names depend on the file
            // name alone.
            responses.insert(ResponsePathOf(name));
            temporaries.insert(TemporaryPathOf(ResponsePathOf(name)));
        }
        QCOMPARE(names.size(), types.size());
        QCOMPARE(responses.size(), types.size());
        QCOMPARE(temporaries.size(), types.size());
        // None of them is another one's request either.
        QVERIFY(!temporaries.intersects(names));
    }

    // Only the last extension of the file name is replaced; a name with no extension gets ".TMP"
    // added.
    void temporaryPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("temporary");
        QTest::newRow("request") << "/p/TEMP/5_260314083005123.REQ"
                                 << "/p/TEMP/5_260314083005123.TMP";
        QTest::newRow("dot in a folder name") << "/opt/v1.2/TEMP/5_x.REQ_REP"
                                              << "/opt/v1.2/TEMP/5_x.TMP";
        QTest::newRow("no extension") << "/opt/v1.2/TEMP/reponse"
                                      << "/opt/v1.2/TEMP/reponse.TMP";
    }

    void temporaryPath() {
        QFETCH(QString, path);
        QFETCH(QString, temporary);
        QCOMPARE(TemporaryPathOf(path), temporary);
    }

    // ---- Parameters -----------------------------------------------------

    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole day") << 46000.0 << "46000";
        QTest::newRow("noon") << 46000.5 << "46000.5";
        // 46000 + 1/24 is 46000.041666..., which with fifteen significant digits (five before the
        // point, ten after) gives "46000.0416666667".
        QTest::newRow("one hour into the day") << 46000.0 + 1.0 / 24 << "46000.0416666667";
        // One third keeps fifteen significant digits, and the leading zero does not count among
        // them.
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -2.25 << "-2.25";
        QTest::newRow("no thousands separator") << 1234567.0 << "1234567";
        // Fifteen whole digits are written exactly, with no exponent.
        QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    }

    // "." as the separator and no grouping whatever the user's locale.
    void numbers() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The default locale is saved, and the guard restores it even when a failing QCOMPARE
        // returns early, so later tests do not run under German rules.
        const QLocale previous;
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        // French and German both use a decimal comma and group thousands, so they would change the
        // text if the format followed the locale.
        for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France),
                                      QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
            QLocale::setDefault(locale);
            QCOMPARE(FormatRequestNumber(value), text);
            // Fifteen digits cannot hold every bit of a double, so the tolerance is relative.
            // max(1, |value|) keeps it absolute near zero.
            QVERIFY(std::abs(ParseRequestNumber(text) - value) <=
                    1e-14 * std::max(1.0, std::abs(value)));
        }
    }

    void numbersRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("word") << QStringLiteral("demain");
        // A decimal comma is refused even though the French locale would accept it.
        QTest::newRow("decimal comma") << QStringLiteral("46000,5");
        // The whole text must be one number; a second number after a space is refused.
        QTest::newRow("two numbers") << QStringLiteral("46000 46001");
    }

    void numbersRefused() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(ConvertError, ParseRequestNumber(text));
    }

    // Items are separated by ";". Empty pieces are dropped, and at most 10000 items are kept.
    void lists_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one") << QStringLiteral("transdelmas.1001")
                             << QStringList{QStringLiteral("transdelmas.1001")};
        QTest::newRow("empty pieces around and between")
            << QStringLiteral(";;transdelmas.1001;;transdelmas.1002;")
            << QStringList{QStringLiteral("transdelmas.1001"), QStringLiteral("transdelmas.1002")};
        QTest::newRow("separators only") << QStringLiteral(";;;") << QStringList();
        QStringList many;
        // 10003 items give 10000, numbers 0 to 9999.
        for (int i = 0; i < 10003; ++i)
            many.append(QString::number(i));
        QTest::newRow("beyond 10000 pieces") << many.join(u';') << many.first(10000);
        // With ";;" at the start and between items, the empty pieces are not counted toward the
        // 10000 either.
        QTest::newRow("beyond 10000 pieces, empty ones not counted")
            << (QStringLiteral(";;") + many.join(QStringLiteral(";;"))) << many.first(10000);
    }

    void lists() {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(ParseRequestList(text), items);
    }

    // Ids use the same ";" separator, and empty pieces are dropped.
    void ids_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<int>>("ids");
        QTest::newRow("empty") << QString() << std::vector<int>{};
        QTest::newRow("units") << QStringLiteral("101;102;125") << std::vector<int>{101, 102, 125};
        QTest::newRow("empty pieces") << QStringLiteral(";101;;102;") << std::vector<int>{101, 102};
        QTest::newRow("negative") << QStringLiteral("-1") << std::vector<int>{-1};
    }

    // Each text must parse to the expected ids, and writing those ids and parsing them again must
    // give the same list.
    void ids() {
        QFETCH(QString, text);
        QFETCH(std::vector<int>, ids);
        QVERIFY(ParseRequestIds(text) == ids);
        // Written back, the same list.
        QCOMPARE(ParseRequestIds(FormatRequestIds(ids)), ids);
    }

    void idsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << QStringLiteral("101;cent deux");
        // Ids must be whole numbers.
        QTest::newRow("decimal") << QStringLiteral("101;102.5");
        // 4294967397 is 2^32 + 101. Wrapped to 32 bits it would read as 101, so it must be refused
        // instead.
        QTest::newRow("beyond 32 bits") << QStringLiteral("4294967397");
    }

    void idsRefused() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(ConvertError, ParseRequestIds(text));
    }

    void listsWritten_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList() << QString();
        // Each item is trimmed, and the items are joined with ";" and no spaces.
        QTest::newRow("trimmed, no spaces around separators")
            << QStringList{QStringLiteral(" transdelmas.1001 "),
                           QStringLiteral("transdelmas.1002\t")}
            << QStringLiteral("transdelmas.1001;transdelmas.1002");
    }

    void listsWritten() {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(FormatRequestList(items), text);
        // The count survives a round trip here only because no item is empty once trimmed; parsing
        // drops empty pieces.
        QCOMPARE(ParseRequestList(FormatRequestList(items)).size(), items.size());
    }

    // ---- Password protection --------------------------------------------

    void passwordRoundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("demo");
        QTest::newRow("accents") << QStringLiteral("Mot-de-passe à Mâcon, été 2026 !");
        // Characters outside Windows-1252, one of them a surrogate pair, still come back
        // unchanged.
        QTest::newRow("outside the code page") << QStringLiteral("Ωmega €uro 𝄞");
        // 300 characters check that there is no short length limit.
        QTest::newRow("long") << QString(300, u'é');
    }

    void passwordRoundTrip() {
        QFETCH(QString, password);
        const QString protectedText = ProtectPassword(password);
        QVERIFY(!protectedText.isEmpty());
        QVERIFY(!protectedText.contains(password));
        // The password's UTF-16 bytes must not appear in the decoded Base64, so the text is not
        // just the encoded password. size() counts UTF-16 units, hence twice as many bytes.
        QVERIFY(!QByteArray::fromBase64(protectedText.toLatin1())
                     .contains(QByteArray(reinterpret_cast<const char*>(password.utf16()),
                                          password.size() * 2)));
        QCOMPARE(UnprotectPassword(protectedText), password);
        // The same password twice does not give the same text.
        QVERIFY(ProtectPassword(password) != protectedText);
    }

    // An empty input gives an empty password. This is why a blank "Password=" line reads as no
    // password.
    void emptyPassword() {
        QVERIFY(UnprotectPassword(ProtectPassword(QString())).isEmpty());
        QVERIFY(UnprotectPassword(QString()).isEmpty());
    }

    // The key is the user's alone.
    void keyFileIsPrivate() {
        // Protecting a password first makes sure the key file exists before its permissions are
        // checked.
        QVERIFY(!ProtectPassword(QStringLiteral("demo")).isEmpty());
        const QFileInfo key(PasswordKeyFile());
        QVERIFY(key.exists());
        // Every permission bit except read and write for the user and owner must be clear: nothing
        // for the group or others, and no execute.
        QCOMPARE(key.permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::Permissions());
        QVERIFY(key.permissions() & QFile::ReadOwner);
    }

    void alteredTextGivesNothing_data() {
        QTest::addColumn<TAlteration>("alter");
        // The protected text is altered as bytes after Base64 decoding. The row names mark which
        // part each change touches.
        QTest::newRow("nonce") << TAlteration([](QByteArray b) {
            b[0] = char(b[0] ^ 0x01);
            return b;
        });
        QTest::newRow("ciphertext") << TAlteration([](QByteArray b) {
            b[30] = char(b[30] ^ 0x80);
            return b;
        });
        QTest::newRow("tag") << TAlteration([](QByteArray b) {
            b[b.size() - 1] = char(b[b.size() - 1] ^ 0x10);
            return b;
        });
        // Index 30, the last byte and the first 20 bytes are all in range, because the decoded
        // text is over 40 bytes long.
        QTest::newRow("cut short") << TAlteration([](QByteArray b) { return b.left(20); });
        QTest::newRow("byte added") << TAlteration([](QByteArray b) { return b + 'x'; });
    }

    void alteredTextGivesNothing() {
        QFETCH(TAlteration, alter);
        const QByteArray bytes =
            QByteArray::fromBase64(ProtectPassword(QStringLiteral("Mot-de-passe")).toLatin1());
        QVERIFY(bytes.size() > 40);
        // Any flipped bit, cut or added byte must give an empty result, never a garbled or partial
        // password.
        QVERIFY(UnprotectPassword(QString::fromLatin1(alter(bytes).toBase64())).isEmpty());
    }

    void notProtectedGivesNothing() {
        // Clear text, and Base64 that was never protected, both give nothing, so a file holding a
        // password in the clear yields no password.
        QVERIFY(UnprotectPassword(QStringLiteral("demo")).isEmpty());
        QVERIFY(UnprotectPassword(QStringLiteral("ZGVtbw==")).isEmpty()); // "demo" in Base64
    }

    // A text protected with another key (another user, or the key replaced)
    // cannot be read back; with the key gone, nothing can.
    void anotherKeyGivesNothing() {
        // The order matters. First protect a password and read it back, then delete the key so the
        // first text becomes unreadable. Protecting again creates a new key, under which the first
        // text still cannot be read. This slot runs last because it replaces the key.
        const QString first = ProtectPassword(QStringLiteral("Mot-de-passe"));
        QCOMPARE(UnprotectPassword(first), QStringLiteral("Mot-de-passe"));
        QVERIFY(QFile::remove(PasswordKeyFile()));
        QVERIFY(UnprotectPassword(first).isEmpty());

        const QString second = ProtectPassword(QStringLiteral("Mot-de-passe"));
        QVERIFY(QFile::exists(PasswordKeyFile()));
        QCOMPARE(UnprotectPassword(second), QStringLiteral("Mot-de-passe"));
        QVERIFY(UnprotectPassword(first).isEmpty());
    }
};

// Starts a QCoreApplication-based test runner with no GUI. The moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(Tst_RequestFile)
#include "tst_request_file.moc"
