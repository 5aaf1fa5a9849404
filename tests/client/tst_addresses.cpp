// The address dialog's plain side, without a window: the country list
// opened on a stored code, the texts of a geocoding hit, and the depot an
// accepted hit writes into the client ini file.

#include "core/addresses.h"
#include "core/client_settings.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

using namespace tarv;

namespace {

// Only the number and street vary between hits; every other field is fixed. The longitude has
// seven decimals, so the save test can check the rounding to six: -4.8345678 is written as
// -4.834568.
TTTWGeocodedAddress Hit(const QString& nr, const QString& street) {
    TTTWGeocodedAddress h;
    h.FsAddrNr = nr;
    h.FsAddrStreet = street;
    h.FsAddrZipCode = QStringLiteral("69002");
    h.FsAddrCity = QStringLiteral("Lyon");
    h.FsAddrCountry = QStringLiteral("FR");
    h.FsPosText = QStringLiteral("12 Rue de la République, 69002 Lyon");
    h.FdLatitude = 45.75;
    h.FdLongitude = -4.8345678;
    return h;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the later text
// comparison instead of stopping the test.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class Tst_Addresses : public QObject {
    Q_OBJECT

private slots:
    // The list opened on a stored code: one of the eight selected, or the
    // stored country added and selected, never silently France.
    void countryChoice_data() {
        // Each row holds the code as stored, the name expected to be selected, the code read back
        // from that entry, and the expected list size.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("count");
        QTest::newRow("short code of France") << "F"
                                              << "France"
                                              << "FR" << 8;
        QTest::newRow("ISO code of France") << "FR"
                                            << "France"
                                            << "FR" << 8;
        // An empty stored code opens on France without adding a ninth entry.
        QTest::newRow("nothing stored") << ""
                                        << "France"
                                        << "FR" << 8;
        QTest::newRow("one of the eight") << "DE"
                                          << "Allemagne"
                                          << "DE" << 8;
        QTest::newRow("short code of one of the eight") << "D"
                                                        << "Allemagne"
                                                        << "DE" << 8;
        QTest::newRow("short code outside the eight") << "A"
                                                      << "Autriche"
                                                      << "AT" << 9;
        QTest::newRow("ISO code outside the eight") << "CH"
                                                    << "Suisse"
                                                    << "CH" << 9;
        // A code missing from the table is still appended and selected, and its entry uses the
        // code itself as the name.
        QTest::newRow("code the table does not know") << "XX"
                                                      << "XX"
                                                      << "XX" << 9;
    }
    void countryChoice() {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(int, count);
        const addr::TCountryChoice c = addr::CountryChoice(stored);
        // Whatever is stored, the first eight entries must equal BaseCountries(). An appended
        // country therefore never reorders the base list, and when one is added it must be the
        // selected entry, at index 8.
        QCOMPARE(c.entries.size(), count);
        QCOMPARE(c.entries.mid(0, 8), addr::BaseCountries());
        QVERIFY(c.selected >= 0 && c.selected < c.entries.size());
        QCOMPARE(c.entries[c.selected].name, name);
        QCOMPARE(addr::CountryCodeAt(c, c.selected), code);
        if (count > 8)
            QCOMPARE(c.selected, 8);
    }

    // The base eight come in French alphabetical order, followed by the added country. Index 9 is
    // one past the last of nine entries, and like -1 and 100 it falls back to "FR".
    void countryListAndCodesOutOfRange() {
        const addr::TCountryChoice c = addr::CountryChoice(QStringLiteral("CH"));
        QStringList names;
        for (const addr::TCountryEntry& e : c.entries)
            names.append(e.name);
        QCOMPARE(names, (QStringList{"Allemagne", "Belgique", "Espagne", "France", "Italie",
                                     "Pays-Bas", "Portugal", "Royaume-Uni", "Suisse"}));
        QCOMPARE(addr::CountryCodeAt(c, 5), QStringLiteral("NL"));
        QCOMPARE(addr::CountryCodeAt(c, 7), QStringLiteral("GB"));
        for (int index : {-1, 9, 100})
            QCOMPARE(addr::CountryCodeAt(c, index), QStringLiteral("FR"));
    }

    void hitTexts_data() {
        QTest::addColumn<QString>("nr");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("streetText");
        QTest::addColumn<QString>("addressLine");
        // With a number, StreetText joins number and street with ", " while GeocodedAddressLine
        // uses a single space. Without a number, both give the street alone with no leading
        // separator.
        QTest::newRow("with a number") << "12"
                                       << "Rue de la République"
                                       << "12, Rue de la République"
                                       << "12 Rue de la République";
        QTest::newRow("without a number") << ""
                                          << "Rue de la République"
                                          << "Rue de la République"
                                          << "Rue de la République";
    }
    void hitTexts() {
        QFETCH(QString, nr);
        QFETCH(QString, street);
        const TTTWGeocodedAddress hit = Hit(nr, street);
        QTEST(addr::StreetText(hit), "streetText");
        QTEST(addr::GeocodedAddressLine(hit), "addressLine");
        // The city line is "city (country-zip)" whether or not there is a number.
        QCOMPARE(addr::GeocodedCityLine(hit), QStringLiteral("Lyon (FR-69002)"));
    }

    // The accepted depot in the ini, under a French locale: "." and six
    // decimals, the number carried by the street, the rest of the file as
    // it was.
    void depotSavedUnderFrenchLocale() {
        // Both the default QLocale and the C library's locale are switched to French, so the test
        // shows the writer does not take the comma decimal from either. The C locale name is
        // copied into a QByteArray because a later setlocale call may overwrite the string it
        // returned.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QByteArray cAll = std::setlocale(LC_ALL, nullptr);
        // When fr_FR.UTF-8 is not installed, setlocale returns null; the test then runs with only
        // Qt's default locale set to French.
        const bool frenchC = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
        if (frenchC)
            std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
        else
            qInfo("fr_FR.UTF-8 is not installed: the C library's locale stays");

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarvelinaro.ini"));
        // The Options and GUI sections and the DEPOT key Note must come through untouched. Every
        // address and coordinate key in DEPOT must be replaced.
        const QString before = QStringLiteral("[Options]\nDebug=1\n"
                                              "[DEPOT]\nAddrNr=7\nAddrStreet=Rue Ancienne\n"
                                              "AddrZipCode=38000\nAddrCity=Grenoble\n"
                                              "AddrCountry=F\nLatitude=45.188500\n"
                                              "Longitude=5.724500\nNote=entrepôt principal\n"
                                              "[GUI]\nLastAccount=TRANSPORTS DELMAS\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before.toUtf8());
        }
        const TTTWGeocodedAddress depot =
            addr::DepotFromHit(Hit(QStringLiteral("12"), QStringLiteral("Rue de la République")));
        const bool written = SaveDepotAddress(path, depot);
        const QString after = QString::fromUtf8(ReadBytes(path));
        const TClientOptions back = ReadSettings(path);

        // Both locales are restored before any check, because a failing QVERIFY or QCOMPARE
        // returns from this function and would leave French locales set for the tests that follow.
        std::setlocale(LC_ALL, cAll.constData());
        QLocale::setDefault(saved);

        QVERIFY(written);
        // Expected file: AddrNr is emptied and the number is moved into the street as "12, ...".
        // The stored country "F" becomes "FR". Latitude is written with a point and six decimals.
        // Key order and all other lines stay as they were.
        QCOMPARE(after, QStringLiteral("[Options]\nDebug=1\n"
                                       "[DEPOT]\nAddrNr=\nAddrStreet=12, Rue de la République\n"
                                       "AddrZipCode=69002\nAddrCity=Lyon\n"
                                       "AddrCountry=FR\nLatitude=45.750000\n"
                                       "Longitude=-4.834568\nNote=entrepôt principal\n"
                                       "[GUI]\nLastAccount=TRANSPORTS DELMAS\n"));
        QCOMPARE(back.FDepotAddress.FsAddrNr, QString());
        QCOMPARE(back.FDepotAddress.FsAddrStreet, QStringLiteral("12, Rue de la République"));
        QCOMPARE(back.FDepotAddress.FdLatitude, 45.75);
        // The value read back is the rounded six-decimal longitude, not the hit's seven-decimal
        // one.
        QCOMPARE(back.FDepotAddress.FdLongitude, -4.834568);
    }
};

// Runs the slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(Tst_Addresses)
#include "tst_addresses.moc"
