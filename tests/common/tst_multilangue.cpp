// Interface texts read from the language file (TLangItemList).

#include "u_MultiLangue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using tarv::TLangError;
using tarv::TLangItemList;

namespace {

// The three byte forms the language file is written in by these tests; encode turns a text into
// one of them.
enum class Encoding { Ansi, Utf8, Utf16LE };

// Builds the exact file bytes. Ansi is plain Latin-1 with no mark. Utf8 is the UTF-8 byte order
// mark followed by the UTF-8 text. Utf16LE is the FF FE mark followed by each UTF-16 code unit,
// low byte first, so "é" (U+00E9) becomes E9 00.
QByteArray encode(const QString& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Ansi:
        return text.toLatin1(); // the fixtures only use Latin-1 letters here
    case Encoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LE:
        break;
    }
    // Reached only from the Utf16LE case. Iterating a QString yields UTF-16 code units, so a
    // character outside the basic plane is written as its two surrogates, each little-endian.
    QByteArray out("\xFF\xFE");
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Fallback passed to every look-up. It is non-empty and unlike any text in the fixtures, so a
// missing key can be told apart from a key whose text is empty.
const QString kDefault = QStringLiteral("défaut");

// Three languages; each text says which language it is in.
QStringList threeLanguages() {
    // The first line is the header: a column title, then one language name per tab-separated
    // column. Every later line holds a key followed by one text per language, in the header's
    // column order.
    return {QStringLiteral("Clé\tFrançais\tEnglish\tDeutsch"),
            QStringLiteral("FrmMain.stpLogin\tConnexion\tSign in\tAnmelden"),
            QStringLiteral("STR_WELCOME\tBienvenue à bord\tWelcome aboard\tWillkommen an Bord"),
            QStringLiteral("FrmMain.CAPTION\tTableau de bord\tDashboard\tÜbersicht")};
}

} // namespace

class Tst_multilangue : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;

    // The file lives in the per-test temporary directory, so no case sees another case's file.
    QString lngPath() const { return m_dir->filePath(QStringLiteral("Tarvelinaro.lng")); }

    // Writes the language file, every line ended by `eol`.
    bool writeLng(const QStringList& lines, Encoding encoding = Encoding::Ansi,
                  const QString& eol = QStringLiteral("\r\n")) const {
        // Each line, the last included, gets `eol`, so the file always ends with a line end.
        QString text;
        for (const QString& l : lines)
            text += l + eol;
        // The whole text is encoded at once, so a byte order mark appears only at the start.
        return writeRaw(encode(text, encoding));
    }
    // Returns true only if the file opened and every byte was written. WriteOnly truncates, so
    // calling it again replaces the earlier content, which the cases that change the file after
    // creation rely on.
    bool writeRaw(const QByteArray& bytes) const {
        QFile f(lngPath());
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private slots:
    // QtTest runs init before each test function and each data row, so every run gets a new empty
    // directory.
    void init() {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    // Destroying the QTemporaryDir removes the directory and the language file in it.
    void cleanup() { m_dir.reset(); }

    // --- Creation -----------------------------------------------------------

    void missingFile() {
        // Starts true so the check proves the constructor itself sets it to false.
        bool valid = true;
        TLangItemList list(lngPath(), &valid);
        QVERIFY(!valid);
        QCOMPARE(list.GetLastError(), TLangError::leFileNotExists);
        QCOMPARE(list.GetLastErrorString(), QStringLiteral("Language resource file '") + lngPath() +
                                                QStringLiteral("' does not exist. Default "
                                                               "language is French."));
        // With no file, LangInFile is an empty optional. In noLanguage the file exists and it
        // holds an empty list, so the two cases stay distinguishable.
        QVERIFY(!list.LangInFile().has_value());
        QCOMPARE(list.GetLangIndex(QStringLiteral("Français")), -1);

        // Selecting by index or by name fails, and the error stays leFileNotExists rather than
        // becoming an index error.
        QVERIFY(!list.SetLangIndex(0));
        QVERIFY(!list.SetLang(QStringLiteral("Français")));
        QCOMPARE(list.GetLastError(), TLangError::leFileNotExists);
        // FiSelectedLang is 1-based (see languagesOfFile), so 0 means no language selected.
        QCOMPARE(list.FiSelectedLang(), 0);
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_WELCOME"), kDefault), kDefault);
    }

    // Rows where the header has no language column: a header without any tab, a blank header, and
    // a file with no bytes at all.
    void noLanguage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("first line without tab") << QByteArray("Cl\xE9\r\nSTR_A\ta\r\n");
        QTest::newRow("blank first line") << QByteArray("\r\nSTR_A\ta\r\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void noLanguage() {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeRaw(bytes));

        bool valid = true;
        TLangItemList list(lngPath(), &valid);
        // The text is compared exactly as the class produces it, wording included.
        const QString message = QStringLiteral("Initialization file do not contain any language");
        QVERIFY(!valid);
        QCOMPARE(list.GetLastError(), TLangError::leFileFormat);
        QCOMPARE(list.GetLastErrorString(), message);
        QVERIFY(list.LangInFile().has_value());
        QVERIFY(list.LangInFile()->isEmpty());
        QCOMPARE(list.GetLangIndex(QString()), -1);

        // Nothing to select: no change at all.
        QVERIFY(!list.SetLangIndex(0));
        // Index 0 is outside an empty language list, yet the format error is kept rather than
        // replaced by leLanguageIndex.
        QCOMPARE(list.GetLastError(), TLangError::leFileFormat);
        QCOMPARE(list.GetLastErrorString(), message);
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_A"), kDefault), kDefault);
    }

    // The encoding travels as an int because Encoding is not a registered metatype that QFETCH
    // could read. The rows cover CRLF, LF and lone CR line ends, plus both byte-order-marked
    // encodings.
    void languagesOfFile_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("eol");
        QTest::newRow("ansi, crlf") << int(Encoding::Ansi) << "\r\n";
        QTest::newRow("ansi, lf") << int(Encoding::Ansi) << "\n";
        QTest::newRow("ansi, cr") << int(Encoding::Ansi) << "\r";
        QTest::newRow("utf-8 with mark") << int(Encoding::Utf8) << "\r\n";
        QTest::newRow("utf-16le with mark") << int(Encoding::Utf16LE) << "\r\n";
    }
    void languagesOfFile() {
        QFETCH(int, encoding);
        QFETCH(QString, eol);
        QStringList lines = threeLanguages();
        // Language names are padded with spaces in the header; the expected list shows them
        // trimmed.
        lines[0] = QStringLiteral("Clé\t Français \tEnglish\tDeutsch ");
        QVERIFY(writeLng(lines, Encoding(encoding), eol));

        // Starts false so the check proves the constructor sets it to true.
        bool valid = false;
        TLangItemList list(lngPath(), &valid);
        QVERIFY(valid);
        QCOMPARE(list.GetLastError(), TLangError::leNone);
        QCOMPARE(list.GetLastErrorString(), QStringLiteral("Initialization done succesfully"));
        // value_or makes an absent optional compare as an empty list instead of dereferencing
        // nothing.
        QCOMPARE(list.LangInFile().value_or(QStringList{}),
                 (QStringList{QStringLiteral("Français"), "English", "Deutsch"}));
        QStringList names{QStringLiteral("before")};
        // GetAvailableLangInFile appends to the given list rather than replacing it, which is why
        // "before" stays in first place.
        list.GetAvailableLangInFile(&names);
        QCOMPARE(names, (QStringList{"before", QStringLiteral("Français"), "English", "Deutsch"}));

        // Nothing is loaded before a language is selected.
        QCOMPARE(list.FiSelectedLang(), 0);
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_WELCOME"), kDefault), kDefault);

        // SetLangIndex takes a 0-based index while FiSelectedLang reports it 1-based: index 0
        // gives 1, and index 2 below gives 3.
        QVERIFY(list.SetLangIndex(0));
        QCOMPARE(list.FiSelectedLang(), 1);
        QCOMPARE(list.sSelectedLang(), QStringLiteral("Français"));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_WELCOME"), kDefault),
                 QStringLiteral("Bienvenue à bord"));

        QVERIFY(list.SetLangIndex(2));
        QCOMPARE(list.FiSelectedLang(), 3);
        QCOMPARE(list.sSelectedLang(), QStringLiteral("Deutsch"));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("FrmMain.CAPTION"), kDefault),
                 QStringLiteral("Übersicht"));
        // The key is written in mixed case in the file, and the upper-case look-up still finds it.
        QCOMPARE(list.GetItemLabelById(QStringLiteral("FRMMAIN.STPLOGIN"), kDefault),
                 QStringLiteral("Anmelden"));
    }

    // `index` is what GetLangIndex must answer. Names are matched after trimming, with case and
    // accents significant, and the column title is never a language.
    void selectByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");

        QTest::newRow("first") << QStringLiteral("Français") << 0;
        QTest::newRow("second") << "English" << 1;
        QTest::newRow("last") << "Deutsch" << 2;
        QTest::newRow("padded name") << "  English\t" << 1;
        QTest::newRow("other case") << "english" << -1;
        QTest::newRow("unaccented") << "Francais" << -1;
        QTest::newRow("absent") << "Espagnol" << -1;
        QTest::newRow("column title") << QStringLiteral("Clé") << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void selectByName() {
        QFETCH(QString, name);
        QFETCH(int, index);
        QVERIFY(writeLng(threeLanguages()));

        // This constructor takes no validity flag; the file here is always well formed.
        TLangItemList list(lngPath());
        QCOMPARE(list.GetLangIndex(name), index);
        // SetLang succeeds exactly when GetLangIndex finds the name.
        QCOMPARE(list.SetLang(name), index >= 0);
        if (index >= 0) {
            QCOMPARE(list.FiSelectedLang(), index + 1);
            // The selected name is the one stored from the header, not the padded argument.
            QCOMPARE(list.sSelectedLang(), list.LangInFile()->at(index));
        } else {
            QCOMPARE(list.FiSelectedLang(), 0);
        }
    }

    // --- Look-up ------------------------------------------------------------

    void lookup_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Rows around the edges of the sorted key list check that the look-up answers only exact
        // matches. Before the first key, after the last, between the adjacent K.ALPHA and K.ALPHB,
        // and a bare prefix all give the default.
        const QString d = kDefault;
        QTest::newRow("before all keys") << QStringLiteral("A.BEFORE") << d;
        QTest::newRow("after all keys") << QStringLiteral("Z.AFTER") << d;
        QTest::newRow("equal to first") << QStringLiteral("B.FIRST") << "first";
        QTest::newRow("equal to last") << QStringLiteral("Y.LAST") << "last";
        QTest::newRow("between two adjacent keys") << QStringLiteral("K.ALPHAA") << d;
        QTest::newRow("prefix of a key") << QStringLiteral("K.ALPH") << d;
        QTest::newRow("adjacent key, lower") << QStringLiteral("K.ALPHA") << "alpha";
        QTest::newRow("adjacent key, upper") << QStringLiteral("K.ALPHB") << "beta";
        QTest::newRow("in the middle") << QStringLiteral("M.MIDDLE") << "middle";
        // The file holds "y.last"; the expected match shows keys are stored with ASCII letters
        // upper-cased.
        QTest::newRow("lower-case key in file, upper-case look-up")
            << QStringLiteral("Y.LAST") << "last";
        QTest::newRow("upper-case key in file, lower-case look-up")
            << QStringLiteral("k.alpha") << "alpha";
        // The file key " FrmMain.BtnOk " is padded; it matches once trimmed and upper-cased.
        QTest::newRow("mixed case, padded key in file") << QStringLiteral("FrmMain.BtnOk") << "OK";
        // '_' (0x5F) sorts above 'A' (0x41), so B_UNDERSCORE follows BA.CK: keys order by code
        // unit, not by locale.
        QTest::newRow("punctuation sorts by code")
            << QStringLiteral("B_UNDERSCORE") << "underscore";
        QTest::newRow("mixed-case key in file") << QStringLiteral("ba.ck") << "back";
        // Only ASCII letters are folded: "clé.accent" is found under "CLé.ACCENT", but É and é
        // never match each other.
        QTest::newRow("accented key as written") << QStringLiteral("clé.accent") << "accent";
        QTest::newRow("accented key, ascii letters upper")
            << QStringLiteral("CLé.ACCENT") << "accent";
        QTest::newRow("accent is not case-folded up") << QStringLiteral("CLÉ.ACCENT") << d;
        QTest::newRow("upper-case accent as written") << QStringLiteral("CLÉ.MAJ") << "capital";
        QTest::newRow("accent is not case-folded down") << QStringLiteral("clé.maj") << d;
        // A key whose last character is a surrogate pair, compared unit by unit.
        QTest::newRow("outside the basic plane") << QStringLiteral("X😀") << "smiley";
        QTest::newRow("high basic-plane character") << QStringLiteral("X！") << "bang";
        // An empty text cell answers "" rather than the default, and a cell of spaces is trimmed
        // to "".
        QTest::newRow("empty text cell") << QStringLiteral("STR_EMPTY") << "";
        QTest::newRow("cell of spaces") << QStringLiteral("STR_SPACES") << "";
        // The header line is never loaded as an item.
        QTest::newRow("column title is not a key") << QStringLiteral("CLé") << d;
        QTest::newRow("empty key") << QStringLiteral("") << d;
    }
    void lookup() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // UTF-8 is used because the fixture keys go beyond Latin-1.
        QVERIFY(writeLng(lookupFile(), Encoding::Utf8));

        TLangItemList list(lngPath());
        // English is column index 1, the column the expected texts come from.
        QVERIFY(list.SetLang(QStringLiteral("English")));
        QCOMPARE(list.GetItemLabelById(key, kDefault), expected);
    }

    // Keys in ordinal order of their UTF-16 code units, whatever the file order.
    void itemsInKeyOrder() {
        QVERIFY(writeLng(lookupFile(), Encoding::Utf8));
        TLangItemList list(lngPath());
        QVERIFY(list.SetLangIndex(1));

        QStringList ids;
        // Count and GetItemIdAtIndex walk the loaded items in their stored order.
        for (int i = 0; i < list.Count(); ++i)
            ids << list.GetItemIdAtIndex(i);
        // In code-unit order "B.FIRST" precedes "BA.CK" because '.' (0x2E) < 'A' (0x41). "CLÉ.MAJ"
        // precedes "CLé.ACCENT" because U+00C9 < U+00E9. The emoji's high surrogate (U+D83D) sorts
        // below U+FF01.
        const QStringList expected{"B.FIRST",
                                   "BA.CK",
                                   "B_UNDERSCORE",
                                   QStringLiteral("CLÉ.MAJ"),
                                   QStringLiteral("CLé.ACCENT"),
                                   "FRMMAIN.BTNOK",
                                   "K.ALPHA",
                                   "K.ALPHB",
                                   "M.MIDDLE",
                                   "STR_EMPTY",
                                   "STR_SPACES",
                                   QStringLiteral("X😀"),
                                   QStringLiteral("X！"),
                                   "Y.LAST"};
        QCOMPARE(ids, expected);

        QCOMPARE(list.GetItemLabelAtIndex(0), QStringLiteral("first"));
        QCOMPARE(list.GetItemAtIndex(0)->sId(), QStringLiteral("B.FIRST"));
        QCOMPARE(list.GetItemAtIndex(0)->sLabel(), QStringLiteral("first"));
        // Indexes outside 0..Count()-1 give a null item, and the id and label getters give an
        // empty string.
        QVERIFY(!list.GetItemAtIndex(-1));
        QVERIFY(!list.GetItemAtIndex(list.Count()));
        QCOMPARE(list.GetItemIdAtIndex(list.Count()), QString());
        QCOMPARE(list.GetItemLabelAtIndex(-1), QString());
    }

    // --- Loading errors -----------------------------------------------------

    void malformedLine_data() {
        QTest::addColumn<QStringList>("body");
        QTest::addColumn<QString>("eol");
        // `badLine` counts text lines after the header starting at 1, so the third body line is 3.
        // `translated` holds "key=text" pairs that must still load; `untranslated` holds keys that
        // must fall back.
        QTest::addColumn<int>("badLine");
        QTest::addColumn<QStringList>("translated");
        QTest::addColumn<QStringList>("untranslated");

        const QString one = QStringLiteral("A.ONE\tun\tone");
        const QString two = QStringLiteral("B.TWO\tdeux\ttwo");
        const QString four = QStringLiteral("D.FOUR\tquatre\tfour");
        const QStringList above{"A.ONE=one", "B.TWO=two"};
        const QStringList below{"C.BAD", "D.FOUR"};
        const QString crlf = QStringLiteral("\r\n");

        // Loading stops at the bad line: lines above it keep their English text, the bad line and
        // everything below are missing.
        QTest::newRow("too few fields")
            << QStringList{one, two, "C.BAD\ttrois", four} << crlf << 3 << above << below;
        QTest::newRow("too many fields")
            << QStringList{one, two, "C.BAD\ttrois\tthree\textra", four} << crlf << 3 << above
            << below;
        // An empty or all-space line counts as malformed too, so the line below it is not loaded.
        QTest::newRow("blank line")
            << QStringList{one, two, "", four} << crlf << 3 << QStringList{"A.ONE=one", "B.TWO=two"}
            << QStringList{"D.FOUR"};
        QTest::newRow("line of spaces")
            << QStringList{one, two, "   ", four} << crlf << 3
            << QStringList{"A.ONE=one", "B.TWO=two"} << QStringList{"D.FOUR"};
        QTest::newRow("first text line")
            << QStringList{"C.BAD", one, two, four} << crlf << 1 << QStringList{}
            << QStringList{"C.BAD", "A.ONE", "B.TWO", "D.FOUR"};
        QTest::newRow("lf line ends") << QStringList{one, two, "C.BAD\ttrois", four}
                                      << QStringLiteral("\n") << 3 << above << below;
        // With lone CR line ends the blank line is the second one, so only A.ONE loads.
        QTest::newRow("blank line, cr line ends")
            << QStringList{one, "", two, four} << QStringLiteral("\r") << 2
            << QStringList{"A.ONE=one"} << QStringList{"B.TWO", "D.FOUR"};
        QTest::newRow("blank line at the end")
            << QStringList{one, two, four, ""} << crlf << 4
            << QStringList{"A.ONE=one", "B.TWO=two", "D.FOUR=four"} << QStringList{};
    }
    void malformedLine() {
        QFETCH(QStringList, body);
        QFETCH(QString, eol);
        QFETCH(int, badLine);
        QFETCH(QStringList, translated);
        QFETCH(QStringList, untranslated);
        // The header names two languages, so each good line has exactly three fields.
        QVERIFY(writeLng(QStringList{QStringLiteral("Clé\tFrançais\tEnglish")} + body,
                         Encoding::Ansi, eol));

        bool valid = false;
        TLangItemList list(lngPath(), &valid);
        // Creation succeeds because the bad line is only found when SetLangIndex loads the texts.
        QVERIFY(valid);
        QVERIFY(!list.SetLangIndex(1));
        QCOMPARE(list.GetLastError(), TLangError::leFileFormat);
        QCOMPARE(list.GetLastErrorString(),
                 QStringLiteral("Line #%1do contain the correct number of fields").arg(badLine));
        for (const QString& t : std::as_const(translated)) {
            // section splits "A.ONE=one" into the key and, from the second part on, the text.
            const QString key = t.section(u'=', 0, 0);
            QCOMPARE(list.GetItemLabelById(key, kDefault), t.section(u'=', 1));
        }
        for (const QString& key : std::as_const(untranslated))
            QCOMPARE(list.GetItemLabelById(key, kDefault), kDefault);
    }

    // Three languages allow indexes 0 to 2; each row lies outside that range.
    void languageIndexOutOfRange_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the last") << 3;
        QTest::newRow("far beyond") << 42;
    }
    void languageIndexOutOfRange() {
        QFETCH(int, index);
        QVERIFY(writeLng(threeLanguages()));
        TLangItemList list(lngPath());
        // English is selected first, so the case can show it is kept after the refused index.
        QVERIFY(list.SetLangIndex(1));

        QVERIFY(!list.SetLangIndex(index));
        QCOMPARE(list.GetLastError(), TLangError::leLanguageIndex);
        QCOMPARE(list.GetLastErrorString(),
                 QStringLiteral("The language index must be in the gap 0 to 2. "
                                "Selected index is %1")
                     .arg(index));
        // The language in use stays in use.
        QCOMPARE(list.FiSelectedLang(), 2);
        QCOMPARE(list.sSelectedLang(), QStringLiteral("English"));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_WELCOME"), kDefault),
                 QStringLiteral("Welcome aboard"));
    }

    // The file changed after the list was created: selecting reads it again
    // and reports the failure.
    void fileBrokenAfterCreation_data() {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("welcome");
        QTest::addColumn<TLangError>("error");

        // Deleting leaves the error at leNone while selection fails and no text is left. A short
        // CAPTION line instead yields leFileFormat, with STR_WELCOME already loaded in English.
        QTest::newRow("file deleted") << true << kDefault << TLangError::leNone;
        QTest::newRow("line made malformed")
            << false << QStringLiteral("Welcome aboard") << TLangError::leFileFormat;
    }
    void fileBrokenAfterCreation() {
        QFETCH(bool, deleted);
        QFETCH(QString, welcome);
        QFETCH(TLangError, error);
        QVERIFY(writeLng(threeLanguages()));
        TLangItemList list(lngPath());
        QVERIFY(list.SetLangIndex(0));

        if (deleted) {
            QVERIFY(QFile::remove(lngPath()));
        } else {
            QStringList lines = threeLanguages();
            // Leaves the CAPTION line with only the key and its French text, one field short.
            lines[3] = QStringLiteral("FrmMain.CAPTION\tTableau de bord");
            QVERIFY(writeLng(lines));
        }
        QVERIFY(!list.SetLangIndex(1));
        QCOMPARE(list.GetLastError(), error);
        // The selected name becomes English even though loading failed.
        QCOMPARE(list.sSelectedLang(), QStringLiteral("English"));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_WELCOME"), kDefault), welcome);
        // CAPTION is missing in both rows: the earlier French texts are dropped either way.
        QCOMPARE(list.GetItemLabelById(QStringLiteral("FrmMain.CAPTION"), kDefault), kDefault);
    }

    void selectingReadsTheFileAgain() {
        QVERIFY(writeLng(threeLanguages()));
        TLangItemList list(lngPath());
        QVERIFY(list.SetLangIndex(1));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("FrmMain.stpLogin"), kDefault),
                 QStringLiteral("Sign in"));

        // The rewrite changes the English text for sign-in, adds STR_NEW and drops STR_WELCOME.
        QVERIFY(writeLng({QStringLiteral("Clé\tFrançais\tEnglish\tDeutsch"),
                          QStringLiteral("FrmMain.stpLogin\tConnexion\tLog in\tAnmelden"),
                          QStringLiteral("STR_NEW\tNouveau\tNew\tNeu")}));
        // Unchanged until a language is selected again.
        QCOMPARE(list.GetItemLabelById(QStringLiteral("FrmMain.stpLogin"), kDefault),
                 QStringLiteral("Sign in"));
        // Selecting the same index again re-reads the file.
        QVERIFY(list.SetLangIndex(1));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("FrmMain.stpLogin"), kDefault),
                 QStringLiteral("Log in"));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_NEW"), kDefault), QStringLiteral("New"));
        // The dropped key now gives the default, so a reload replaces the items instead of merging
        // them.
        QCOMPARE(list.GetItemLabelById(QStringLiteral("STR_WELCOME"), kDefault), kDefault);

        QVERIFY(list.SetLangIndex(0));
        QCOMPARE(list.GetItemLabelById(QStringLiteral("FrmMain.stpLogin"), kDefault),
                 QStringLiteral("Connexion"));
    }

private:
    // Keys cover adjacent neighbours, padding, mixed case, accented capitals and characters
    // outside Latin-1, and one English cell is empty and one is all spaces.
    static QStringList lookupFile() {
        // Deliberately out of order, with keys in every letter case.
        return {QStringLiteral("Clé\tFrançais\tEnglish"),
                QStringLiteral("M.MIDDLE\tmilieu\tmiddle"),
                QStringLiteral("y.last\tdernier\tlast"),
                QStringLiteral("X😀\tsourire\tsmiley"),
                QStringLiteral("B_UNDERSCORE\tsouligné\tunderscore"),
                QStringLiteral("K.ALPHB\tbêta\tbeta"),
                QStringLiteral("STR_SPACES\tespaces\t   "),
                QStringLiteral("B.FIRST\tpremier\tfirst"),
                QStringLiteral("clé.accent\taccent\taccent"),
                QStringLiteral("X！\tpoint\tbang"),
                QStringLiteral("K.ALPHA\talpha\talpha"),
                QStringLiteral(" FrmMain.BtnOk \tValider\tOK"),
                QStringLiteral("Ba.Ck\tretour\tback"),
                QStringLiteral("CLÉ.MAJ\tmajuscule\tcapital"),
                QStringLiteral("STR_EMPTY\tvide\t")};
    }
};

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(Tst_multilangue)
#include "tst_multilangue.moc"
