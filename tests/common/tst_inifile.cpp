/*
 * Tests tarv::IniFile and the settings helpers built on it: ReadSettings, ReadLastLogin,
 * SaveLastLogin and SaveDepotAddress. Each test works in a fresh QTemporaryDir. It writes raw
 * bytes to a file there, runs the code under test on that path, and then compares the values or
 * raw bytes it reads back. Each data-driven test pairs a _data slot, which declares columns and
 * rows, with a slot that fetches them, and QtTest runs that slot once per row. Write tests wrap
 * ReadOnlyFolder and FileSizeCap in std::optional, so a limit holds only inside one scope.
 */
#include "core/client_settings.h"
#include "inifile.h"
#include "support/write_faults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {
// If the open fails, QVERIFY marks the test failed and returns from this helper only, so the
// calling test keeps running. The file is flushed and closed when f is destroyed.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class Tst_IniFile : public QObject {
    Q_OBJECT
private slots:
    void readsLikeProfileRoutines_data();
    void readsLikeProfileRoutines();
    void writeKeepsOtherLines();
    void writeIntoMissingFolderFailsWithoutThrowing();
    void writeStringsAllOrNothing_data();
    void writeStringsAllOrNothing();
    void optionsDefaultsAndFallbacks_data();
    void optionsDefaultsAndFallbacks();
    void depotFallsBackToNoPosition_data();
    void depotFallsBackToNoPosition();
    void lastLoginRoundTripNeverStoresPassword();
    void depotSaveFormatsSixDecimals();
};

// Each row checks one parsing rule: names match regardless of case, quotes are dropped, blanks
// around the key and value are trimmed, CRLF is handled, lookups stay inside their section, ';'
// lines are skipped, and only the first '=' splits. An expected "<def>" means the key was not
// found and the default came back.
void Tst_IniFile::readsLikeProfileRoutines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("[GUI]\nLastAccount=acme\n") << "GUI"
                           << "LastAccount"
                           << "acme";
    QTest::newRow("case-insensitive names") << QByteArray("[gui]\nlastaccount=acme\n") << "GUI"
                                            << "LastAccount"
                                            << "acme";
    QTest::newRow("commas kept") << QByteArray("[DEPOT]\nAddrStreet=12, rue de la Paix\n")
                                 << "DEPOT"
                                 << "AddrStreet"
                                 << "12, rue de la Paix";
    QTest::newRow("surrounding quotes dropped")
        << QByteArray("[DEPOT]\nAddrCity=\"Saint-Étienne\"\n") << "DEPOT"
        << "AddrCity"
        << "Saint-Étienne";
    QTest::newRow("spaces around =") << QByteArray("[Options]\n  Debug = 1 \n") << "Options"
                                     << "Debug"
                                     << "1";
    QTest::newRow("CRLF") << QByteArray("[A]\r\nk=v\r\n") << "A"
                          << "k"
                          << "v";
    // This row and the next store the same city name in two byte encodings and expect identical
    // text, so the reader must accept either.
    QTest::newRow("ansi bytes") << QByteArray("[DEPOT]\nAddrCity=Orl\xe9"
                                              "ans\n")
                                << "DEPOT"
                                << "AddrCity"
                                << "Orléans";
    QTest::newRow("utf-8 bytes") << QByteArray("[DEPOT]\nAddrCity=Orl\xc3\xa9"
                                               "ans\n")
                                 << "DEPOT"
                                 << "AddrCity"
                                 << "Orléans";
    // k exists only under [A], so a lookup in [B] must stop at the section boundary rather than
    // carry on through the file.
    QTest::newRow("key of another section not found") << QByteArray("[A]\nk=v\n[B]\nx=y\n") << "B"
                                                      << "k"
                                                      << "<def>";
    QTest::newRow("comment ignored") << QByteArray("[A]\n;k=v\n") << "A"
                                     << "k"
                                     << "<def>";
    QTest::newRow("equals sign in value")
        << QByteArray("[Database]\nConnectionString=a=b;c=d\n") << "Database"
        << "ConnectionString"
        << "a=b;c=d";
}

void Tst_IniFile::readsLikeProfileRoutines() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    WriteBytes(path, content);
    // The third argument is the default that ReadString returns when the key is absent.
    QCOMPARE(tarv::IniFile(path).ReadString(section, key, "<def>"), expected);
}

// The expected text shows how a write lays out the file. An existing key keeps its stored spelling
// even when written as "gui"/"LASTACCOUNT". A new key goes after the last key of its section and
// before the blank line. A new section is appended at the end after a blank line. The comment line
// survives untouched.
void Tst_IniFile::writeKeepsOtherLines() {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    WriteBytes(path, "; réglages\n[Options]\nDebug=1\n\n[GUI]\nLastAccount=old\n");
    tarv::IniFile ini(path);
    QVERIFY(ini.WriteString("gui", "LASTACCOUNT", "new"));
    QVERIFY(ini.WriteString("Options", "SoapAttachment", "0"));
    QVERIFY(ini.WriteString("DEPOT", "AddrCity", "Lyon"));
    QCOMPARE(QString::fromUtf8(ReadBytes(path)),
             QString("; réglages\n[Options]\nDebug=1\nSoapAttachment=0\n\n[GUI]\nLastAccount=new\n"
                     "\n[DEPOT]\nAddrCity=Lyon\n"));
    // A line break in a value cannot open a new key.
    QVERIFY(ini.WriteString("GUI", "LastUserLogin", "bob\nDebug=1"));
    // Rereading through a new object shows that the line break became a space and that no Debug
    // key appeared under GUI.
    const tarv::IniFile again(path);
    QCOMPARE(again.ReadString("GUI", "LastUserLogin"), QString("bob Debug=1"));
    QCOMPARE(again.ReadString("GUI", "Debug", "none"), QString("none"));
}

// The parent folder does not exist, so WriteString returns false instead of throwing, and the
// failed write leaves readFailed() false.
void Tst_IniFile::writeIntoMissingFolderFailsWithoutThrowing() {
    QTemporaryDir dir;
    tarv::IniFile ini(dir.filePath("missing/t.ini"));
    QVERIFY(!ini.WriteString("GUI", "LastAccount", "x"));
    QVERIFY(!ini.readFailed());
}

void Tst_IniFile::writeStringsAllOrNothing_data() {
    QTest::addColumn<QString>("fault");
    // An empty string means no limit is applied.
    QTest::newRow("written") << "";
    QTest::newRow("read-only folder") << "read-only";
    // Room for the file as it is: a first key that shortens it would fit
    // alone, the whole batch does not.
    QTest::newRow("no room for the batch") << "size cap";
}

// After a refused batch the file must equal its old bytes exactly, so WriteStrings either writes
// every pair or none. On success ADDRCITY updates the existing AddrCity in place. The two new keys
// follow Note inside DEPOT, ahead of [GUI].
void Tst_IniFile::writeStringsAllOrNothing() {
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    const QByteArray before = "[DEPOT]\nAddrCity=Grenoble\nNote=garde\n[GUI]\nLastAccount=x\n";
    WriteBytes(path, before);
    const QList<std::pair<QString, QString>> batch{
        {"ADDRCITY", "Lyon"}, {"AddrZipCode", "69002"}, {"Latitude", "45.750000"}};
    bool written = false;
    {
        // The limits sit in this inner scope, so they are lifted when the optionals are destroyed,
        // before ReadBytes and the comparisons run.
        std::optional<ReadOnlyFolder> readOnly;
        std::optional<FileSizeCap> cap;
        if (fault == "read-only") {
            readOnly.emplace(dir.path());
            QVERIFY(readOnly->active());
        } else if (fault == "size cap") {
            // The cap equals the current file size, and the updated file would be longer, so the
            // batch cannot fit.
            cap.emplace(rlim_t(before.size()));
            QVERIFY(cap->active());
        }
        written = tarv::IniFile(path).WriteStrings("DEPOT", batch);
    }
    if (fault.isEmpty()) {
        QVERIFY(written);
        QCOMPARE(QString::fromUtf8(ReadBytes(path)),
                 QString("[DEPOT]\nAddrCity=Lyon\nNote=garde\nAddrZipCode=69002\n"
                         "Latitude=45.750000\n[GUI]\nLastAccount=x\n"));
    } else {
        QVERIFY(!written);
        QCOMPARE(ReadBytes(path), before);
    }
}

// With no file the defaults are synoptic on, check off, 30 minutes, and the rest off. A switch is
// on only for "1". An integer such as 2 turns DisplayDiagram off, while a non-number such as "x"
// keeps its default of on.
void Tst_IniFile::optionsDefaultsAndFallbacks_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("synoptic");
    QTest::addColumn<bool>("check");
    QTest::addColumn<int>("maxMinutes");
    QTest::addColumn<bool>("fullName");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("attachment");

    QTest::newRow("no file") << QByteArray() << true << false << 30 << false << false << false;
    QTest::newRow("all set") << QByteArray(
                                    "[Options]\nDisplayDiagram=0\nAnalyzeCurrentWorkingTime=1\n"
                                    "MaxCurrentWorkingTimeDuration=45\nDisplayFullVehicleName=1\n"
                                    "Debug=1\nSoapAttachment=1\n")
                             << false << true << 45 << true << true << true;
    QTest::newRow("switches only on 1")
        << QByteArray("[Options]\nDisplayDiagram=2\nDebug=yes\nSoapAttachment=2\n") << false
        << false << 30 << false << false << false;
    QTest::newRow("non-number falls back")
        << QByteArray("[Options]\nMaxCurrentWorkingTimeDuration=abc\nDisplayDiagram=x\n") << true
        << false << 30 << false << false << false;
}

void Tst_IniFile::optionsDefaultsAndFallbacks() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarvelinaro.ini");
    // Empty content means no file is created at all, so the "no file" row tests an absent file
    // rather than an empty one.
    if (!content.isEmpty())
        WriteBytes(path, content);
    const TClientOptions o = ReadSettings(path);
    QTEST(o.bDisplaySynoptic, "synoptic");
    QTEST(o.FbCheckWorkingTimeDuration, "check");
    QTEST(o.FiMaxWorkingTimeDuration, "maxMinutes");
    QTEST(o.bDisplayfullVehiName, "fullName");
    QTEST(o.bDebugMode, "debug");
    QTEST(o.bSoapAttachment, "attachment");
}

// -91 and -181 lie outside the valid latitude and longitude ranges and mark "no position". If
// either coordinate fails to parse, both fall back, so a lone valid latitude is dropped too.
void Tst_IniFile::depotFallsBackToNoPosition_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::newRow("absent") << QByteArray() << -91.0 << -181.0;
    QTest::newRow("valid") << QByteArray("[DEPOT]\nLatitude=45.764043\nLongitude=-4.835659\n")
                           << 45.764043 << -4.835659;
    QTest::newRow("latitude not a number")
        << QByteArray("[DEPOT]\nLatitude=abc\nLongitude=4.8\n") << -91.0 << -181.0;
    // Only '.' counts as the decimal separator here, so "45,7" is treated as unparsable.
    QTest::newRow("comma decimal is not a number")
        << QByteArray("[DEPOT]\nLatitude=45,7\nLongitude=4.8\n") << -91.0 << -181.0;
    QTest::newRow("longitude empty")
        << QByteArray("[DEPOT]\nLatitude=45.7\nLongitude=\n") << -91.0 << -181.0;
}

void Tst_IniFile::depotFallsBackToNoPosition() {
    QFETCH(QByteArray, content);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarvelinaro.ini");
    if (!content.isEmpty())
        WriteBytes(path, content);
    const TClientOptions o = ReadSettings(path);
    QCOMPARE(o.FDepotAddress.FdLatitude, lat);
    QCOMPARE(o.FDepotAddress.FdLongitude, lon);
}

// Before any save the file is missing: account and user are empty, and the language defaults to
// "Français". The saved data holds three fields: account, user and language.
void Tst_IniFile::lastLoginRoundTripNeverStoresPassword() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarvelinaro.ini");
    const TLastLogin none = ReadLastLogin(path);
    QCOMPARE(none.sAccount, QString());
    QCOMPARE(none.sUser, QString());
    QCOMPARE(none.sLanguage, QString("Français"));

    QVERIFY(SaveLastLogin(path, {"transports-dupont", "m.dupont", "English"}));
    const TLastLogin back = ReadLastLogin(path);
    QCOMPARE(back.sAccount, QString("transports-dupont"));
    QCOMPARE(back.sUser, QString("m.dupont"));
    QCOMPARE(back.sLanguage, QString("English"));
    // The raw bytes are lowercased before the search, so a password-like key in any letter case
    // would be caught.
    QVERIFY(!ReadBytes(path).toLower().contains("pwd"));
    QVERIFY(!ReadBytes(path).toLower().contains("password"));
}

// Coordinates are written with six digits after the point, so 47.9 becomes "47.900000".
// ReadSettings then parses that text back to exactly 47.9.
void Tst_IniFile::depotSaveFormatsSixDecimals() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarvelinaro.ini");
    tarv::TTTWGeocodedAddress d;
    d.FsAddrNr = "12";
    d.FsAddrStreet = "rue de la Paix";
    d.FsAddrCity = "Orléans";
    d.FdLatitude = 47.9;
    d.FdLongitude = 1.9093;
    QVERIFY(SaveDepotAddress(path, d));
    const tarv::IniFile ini(path);
    QCOMPARE(ini.ReadString("DEPOT", "Latitude"), QString("47.900000"));
    QCOMPARE(ini.ReadString("DEPOT", "Longitude"), QString("1.909300"));
    const TClientOptions o = ReadSettings(path);
    QCOMPARE(o.FDepotAddress.FsAddrCity, QString("Orléans"));
    QCOMPARE(o.FDepotAddress.FdLatitude, 47.9);
}

// This builds main() on a QCoreApplication. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(Tst_IniFile)
#include "tst_inifile.moc"
