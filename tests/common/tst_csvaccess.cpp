// Tab-separated table reader/writer (TCSVAccess) and the storage base classes.

#include "errors.h"
#include "u_access.h"
#include "u_access_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <csignal>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

using tarv::TCSVAccess;

namespace {

// Exercises TCSVAccess, a line store that reads and writes separated text files, and the
// TAccessManager and TAccessType framework that turns those lines into objects and back. Each test
// gets a fresh temporary directory from init. Fixtures are written as raw bytes through these
// helpers, so encodings are spelled out exactly, and results are read back as raw bytes. Getters
// are checked directly on Lines, Open and Save on real files, and Load and Update through two
// access types: TPersonAccess, which maps lines to QObjects, and TRecorder, which logs what
// LoadAll receives.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// True only if the file opened and every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// UTF-16 built by hand so the fixtures do not depend on the code under test.
QByteArray utf16(const QString& text, bool bigEndian) {
    // The byte-order mark comes first. Each QChar is one 16-bit unit split into a low and a high
    // byte, so U+00E9 gives E9 00 little-endian and 00 E9 big-endian. A surrogate pair is two
    // QChars, each written the same way.
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

// The three-byte UTF-8 mark, followed by the text.
QByteArray utf8Bom(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Person records: "nom" (text) and "code" (integer) properties, one line each.
class TPersonAccess : public tarv::TAccessType {
public:
    // New objects are parented to owner and appended to list.
    TPersonAccess(TCSVAccess* csv, QList<QObject*>* list, QObject* owner)
        : TAccessType(csv, list), FCsv(csv), FOwner(owner) {}

    // One object per line of Lines. A code that is not an integer makes GetFieldAsInteger throw
    // ConvertError out of LoadAll, which loadErrorDropsLines relies on.
    void LoadAll() override {
        for (int i = 0; i < FCsv->LineCount(); ++i) {
            auto* o = new QObject(FOwner);
            o->setProperty("nom", FCsv->GetFieldAsString(i, 0));
            o->setProperty("code", FCsv->GetFieldAsInteger(i, 1));
            DataList()->append(o);
        }
    }

    // Objects are written in data-list order, skipping those that InFilterList rejects.
    void UpdateAll() override {
        for (QObject* o : std::as_const(*DataList()))
            if (InFilterList(o))
                UpdateData(o);
    }

    // The code is converted before AddLine, so an invalid object throws without leaving a partial
    // line behind.
    void UpdateData(QObject* o) override {
        bool ok = false;
        const int code = o->property("code").toInt(&ok);
        if (!ok)
            throw tarv::ConvertError(QStringLiteral("code invalide"));
        const int l = FCsv->AddLine();
        FCsv->AddField(l, o->property("nom").toString());
        FCsv->AddField(l, code);
    }

private:
    TCSVAccess* FCsv;
    QObject* FOwner;
};

// Notes each LoadAll with the lines it was given.
class TRecorder : public tarv::TAccessType {
public:
    // This type has no data list of its own.
    TRecorder(TCSVAccess* csv, const QString& name, QStringList* log)
        : TAccessType(csv, nullptr), FCsv(csv), FName(name), FLog(log) {}
    // Each call logs the name, a colon, and the lines joined with '|'.
    void LoadAll() override { FLog->append(FName + u':' + FCsv->Lines.join(u'|')); }

private:
    TCSVAccess* FCsv;
    QString FName;
    QStringList* FLog;
};

#ifdef Q_OS_LINUX
// Caps the size of files this process may write, which makes writing fail
// even when running as root. Restored when leaving the scope.
class FileSizeCap {
public:
    // Saves the current limit and ignores SIGXFSZ, so a write past the cap fails with an error
    // instead of ending the process. Only then is the soft limit lowered to bytes. active() is
    // false if reading or setting the limit failed.
    explicit FileSizeCap(rlim_t bytes) {
        FActive = getrlimit(RLIMIT_FSIZE, &FSaved) == 0;
        FHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = FSaved;
        cap.rlim_cur = bytes;
        FActive = FActive && setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    // The limit is restored only if it was changed. The old signal handler is always put back.
    ~FileSizeCap() {
        if (FActive)
            setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FHandler);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    bool active() const { return FActive; }

private:
    rlimit FSaved{};
    void (*FHandler)(int) = SIG_DFL;
    bool FActive = false;
};
#endif

} // namespace

class Tst_csvaccess : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    // A new temporary directory for each test, removed with its files by cleanup.
    void init() {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    // --- Field extraction -------------------------------------------------

    void fieldText_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("def");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");

        // Fields are split on the separator, then trimmed of spaces and control characters. The
        // default applies only to a field with no characters at all, or one past the end of the
        // line.
        const QChar tab = u'\t';
        QTest::newRow("first of A,,C") << "A\t\tC" << tab << "d" << 0 << "A";
        QTest::newRow("empty middle field gives default") << "A\t\tC" << tab << "d" << 1 << "d";
        QTest::newRow("last of A,,C") << "A\t\tC" << tab << "d" << 2 << "C";
        QTest::newRow("absent field gives default") << "A\t\tC" << tab << "d" << 3 << "d";
        QTest::newRow("empty middle field, no default") << "A\t\tC" << tab << "" << 1 << "";
        // A field of spaces is not empty before trimming, so the default is not used and the
        // result is "".
        QTest::newRow("spaces only give empty text") << "A\t   \tC" << tab << "d" << 1 << "";
        QTest::newRow("spaces around value trimmed") << " x " << tab << "d" << 0 << "x";
        QTest::newRow("control characters trimmed") << "\x01x\x1f\tB" << tab << "" << 0 << "x";
        QTest::newRow("inner spaces kept") << "  a  b  " << tab << "" << 0 << "a  b";
        QTest::newRow("default is trimmed too") << "A" << tab << " d " << 4 << "d";
        QTest::newRow("empty line gives default") << "" << tab << "d" << 0 << "d";
        QTest::newRow("trailing separator: empty last field") << "A\t" << tab << "d" << 1 << "d";
        // Quotes are ordinary characters, so a separator between quotes still splits the field.
        QTest::newRow("no quoting: quote opens nothing") << "\"a\tb\"" << tab << "" << 0 << "\"a";
        QTest::newRow("no quoting: quote closes nothing") << "\"a\tb\"" << tab << "" << 1 << "b\"";
        // A tab is not the separator here. It stays inside the field, and at a field's edge it is
        // trimmed like any other whitespace.
        QTest::newRow("other separator") << "a\tb;c" << QChar(u';') << "" << 0 << "a\tb";
        QTest::newRow("other separator, tab trimmed") << "\ta;b" << QChar(u';') << "" << 0 << "a";
        QTest::newRow("other separator, second") << "a\tb;c" << QChar(u';') << "" << 1 << "c";
    }
    void fieldText() {
        QFETCH(QString, line);
        QFETCH(QChar, separator);
        QFETCH(QString, def);
        QFETCH(int, field);
        QFETCH(QString, expected);

        TCSVAccess csv;
        csv.FieldSeparator = separator;
        csv.Lines = {QStringLiteral("unused"), line};
        QCOMPARE(csv.GetFieldAsStringEx(1, field, def), expected);
        // The plain getter's implied default is empty, so it is checked only against rows with an
        // empty default.
        if (def.isEmpty())
            QCOMPARE(csv.GetFieldAsString(1, field), expected);
    }

    void fieldOfMissingLine() {
        TCSVAccess csv;
        csv.Lines = {QStringLiteral("A\tB")};
        // Lines past the end or before the start give the default. GetLine gives empty text.
        QCOMPARE(csv.GetFieldAsStringEx(1, 0, QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(csv.GetFieldAsStringEx(-1, 0, QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(csv.GetLine(1), QString());
    }

    void fieldsCount_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<int>("expected");

        QTest::newRow("A,,C") << "A\t\tC" << QChar(u'\t') << 3;
        // The count is separators plus one, so an empty line has one field and a lone separator
        // has two.
        QTest::newRow("empty line") << "" << QChar(u'\t') << 1;
        QTest::newRow("lone separator") << "\t" << QChar(u'\t') << 2;
        QTest::newRow("quotes do not hide separators") << "\"a\tb\"\tc" << QChar(u'\t') << 3;
        QTest::newRow("only the chosen separator counts") << "a;b\tc" << QChar(u';') << 2;
    }
    void fieldsCount() {
        QFETCH(QString, line);
        QFETCH(QChar, separator);
        QFETCH(int, expected);

        TCSVAccess csv;
        csv.FieldSeparator = separator;
        csv.Lines = {line};
        QCOMPARE(csv.GetFieldsCount(0), expected);
    }

    // --- Typed getters ----------------------------------------------------

    void integerField_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("def");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<int>("expected");

        // Accepted forms are an optional sign, padding, and hex written with "$" or "0x".
        // Decimals, grouping and values past INT_MAX throw ConvertError.
        QTest::newRow("plain") << "x\t42" << 1 << 0 << false << 42;
        QTest::newRow("negative, padded") << "x\t -7 " << 1 << 0 << false << -7;
        QTest::newRow("plus sign") << "x\t+5" << 1 << 0 << false << 5;
        QTest::newRow("hexadecimal with $") << "x\t$1F" << 1 << 0 << false << 31;
        QTest::newRow("hexadecimal with 0x") << "x\t0x1f" << 1 << 0 << false << 31;
        QTest::newRow("empty field gives default") << "x\t\ty" << 1 << 5 << false << 5;
        QTest::newRow("absent field gives default") << "x" << 1 << -3 << false << -3;
        QTest::newRow("absent field, plain form") << "x" << 1 << 0 << false << 0;
        QTest::newRow("letters") << "x\tabc" << 1 << 9 << true << 0;
        QTest::newRow("decimal number") << "x\t1.5" << 1 << 0 << true << 0;
        QTest::newRow("thousands separator") << "x\t1,000" << 1 << 0 << true << 0;
        QTest::newRow("overflow") << "x\t2147483648" << 1 << 0 << true << 0;
        // Spaces are an empty text, not a missing value: nothing to convert.
        QTest::newRow("spaces only") << "x\t  " << 1 << 9 << true << 0;
    }
    void integerField() {
        QFETCH(QString, line);
        QFETCH(int, field);
        QFETCH(int, def);
        QFETCH(bool, throws);
        QFETCH(int, expected);

        TCSVAccess csv;
        csv.Lines = {line};
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(tarv::ConvertError, csv.GetFieldAsIntegerEx(0, field, def));
            return;
        }
        QCOMPARE(csv.GetFieldAsIntegerEx(0, field, def), expected);
        // The plain getter implies a default of 0.
        if (def == 0)
            QCOMPARE(csv.GetFieldAsInteger(0, field), expected);
    }

    void floatField_data() {
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("def");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<double>("expected");

        const QChar comma = u',';
        const QChar point = u'.';
        // With comma storage, both ',' and '.' are read as the decimal mark. With point storage, a
        // comma is refused.
        QTest::newRow("comma storage, comma") << comma << "1,5" << 0.0 << false << 1.5;
        QTest::newRow("comma storage, point accepted") << comma << "1.5" << 0.0 << false << 1.5;
        QTest::newRow("comma storage, negative") << comma << " -0,25 " << 0.0 << false << -0.25;
        QTest::newRow("comma storage, exponent") << comma << "1,5e3" << 0.0 << false << 1500.0;
        QTest::newRow("comma storage, three decimals") << comma << "1,500" << 0.0 << false << 1.5;
        QTest::newRow("comma storage, empty gives default") << comma << "\t" << 2.5 << false << 2.5;
        QTest::newRow("comma storage, letters") << comma << "abc" << 0.0 << true << 0.0;
        QTest::newRow("point storage, point") << point << "1.5" << 0.0 << false << 1.5;
        QTest::newRow("point storage, integer") << point << "12" << 0.0 << false << 12.0;
        QTest::newRow("point storage, empty gives default")
            << point << "" << -4.75 << false << -4.75;
        QTest::newRow("point storage, comma refused") << point << "1,5" << 0.0 << true << 0.0;
        // Not a thousands separator either: 1500 would silently be wrong.
        QTest::newRow("point storage, comma and three digits")
            << point << "1,500" << 0.0 << true << 0.0;
        QTest::newRow("spaces only") << point << "  " << 3.0 << true << 0.0;
    }
    void floatField() {
        QFETCH(QChar, decimal);
        QFETCH(QString, line);
        QFETCH(double, def);
        QFETCH(bool, throws);
        QFETCH(double, expected);

        TCSVAccess csv;
        csv.AccessDecimalSeparator = decimal;
        // The value sits in field 0 (or is empty / absent).
        csv.Lines = {line};
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(tarv::ConvertError, csv.GetFieldAsFloatEx(0, 0, def));
            return;
        }
        QCOMPARE(csv.GetFieldAsFloatEx(0, 0, def), expected);
        if (def == 0.0)
            QCOMPARE(csv.GetFieldAsFloat(0, 0), expected);
    }

    // The plain float getter gives 0.0 for an absent field.
    void floatFieldAbsentGivesZero() {
        TCSVAccess csv;
        csv.AccessDecimalSeparator = u',';
        csv.Lines = {QStringLiteral("x")};
        QCOMPARE(csv.GetFieldAsFloat(0, 3), 0.0);
        QCOMPARE(csv.GetFieldAsFloatEx(0, 3, 0.125), 0.125);
    }

    void hourField_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("isEmpty");

        // The default used where one is given is 1:02.
        QTest::newRow("hours and minutes") << "x\t8:30" << true << false << 8 << 30 << false;
        QTest::newRow("padded parts") << "x\t 12 : 05 " << false << false << 12 << 5 << false;
        QTest::newRow("midnight is not empty") << "x\t0:00" << false << false << 0 << 0 << false;
        // A lone number is minutes and is not normalised, so 90 stays 0:90 rather than becoming
        // 1:30.
        QTest::newRow("minutes only") << "x\t45" << false << false << 0 << 45 << false;
        QTest::newRow("minutes beyond an hour") << "x\t90" << false << false << 0 << 90 << false;
        QTest::newRow("empty gives default") << "x\t\ty" << true << false << 1 << 2 << false;
        QTest::newRow("absent gives default") << "x" << true << false << 1 << 2 << false;
        // Empty text without a default gives 0:00 marked empty, while a written 0:00 above is not
        // marked empty.
        QTest::newRow("empty without default") << "x\t" << false << false << 0 << 0 << true;
        QTest::newRow("bad hours") << "x\tab:30" << false << true << 0 << 0 << false;
        QTest::newRow("bad minutes") << "x\t8:xx" << false << true << 0 << 0 << false;
        QTest::newRow("bad minutes only") << "x\t8h30" << false << true << 0 << 0 << false;
    }
    void hourField() {
        QFETCH(QString, line);
        QFETCH(bool, withDefault);
        QFETCH(bool, throws);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(bool, isEmpty);

        TCSVAccess csv;
        csv.Lines = {line};
        // The default is 1:02 and is not empty.
        const tarv::THour def{1, 2, false};
        if (throws) {
            // The throwing rows go through the plain getter.
            QVERIFY_THROWS_EXCEPTION(tarv::ConvertError, csv.GetFieldAsHour(0, 1));
            return;
        }
        const tarv::THour h =
            withDefault ? csv.GetFieldAsHourEx(0, 1, def) : csv.GetFieldAsHour(0, 1);
        QCOMPARE(h.Hours, hours);
        QCOMPARE(h.Minutes, minutes);
        QCOMPARE(h.IsEmpty, isEmpty);
    }

    // --- Building lines ---------------------------------------------------

    void addFieldText_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("fields");

        // The first value on an empty line adds no separator. An empty first value still counts as
        // a field, so "" then "B" gives "\tB". The line must remember that it already holds one
        // field.
        QTest::newRow("first value adds no separator") << "" << QStringList{"B"} << "B" << 1;
        QTest::newRow("two values") << "" << QStringList{"A", "B"} << "A\tB" << 2;
        QTest::newRow("empty first value is kept") << "" << QStringList{"", "B"} << "\tB" << 2;
        QTest::newRow("two empty values") << "" << QStringList{"", ""} << "\t" << 2;
        QTest::newRow("empty value in the middle")
            << "" << QStringList{"A", "", "C"} << "A\t\tC" << 3;
        QTest::newRow("empty value at the end") << "" << QStringList{"A", ""} << "A\t" << 2;
        QTest::newRow("line created with text") << "x" << QStringList{"B"} << "x\tB" << 2;
        QTest::newRow("line created with text, empty value")
            << "x" << QStringList{""} << "x\t" << 2;
        // Adding nothing leaves an empty line, which counts as one field.
        QTest::newRow("no value") << "" << QStringList{} << "" << 1;
    }
    void addFieldText() {
        QFETCH(QString, start);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QFETCH(int, fields);

        TCSVAccess csv;
        // The line added first shows that AddLine returns index 1 and that AddField leaves other
        // lines alone.
        csv.AddLine(QStringLiteral("before"));
        const int l = csv.AddLine(start);
        QCOMPARE(l, 1);
        for (const QString& v : std::as_const(values))
            csv.AddField(l, v);
        QCOMPARE(csv.GetLine(l), expected);
        QCOMPARE(csv.GetFieldsCount(l), fields);
        QCOMPARE(csv.GetLine(0), QStringLiteral("before"));
        if (!values.isEmpty())
            QCOMPARE(csv.GetFieldAsString(l, fields - 1), values.last().trimmed());
    }

    void addFieldWithOtherSeparator() {
        TCSVAccess csv;
        csv.FieldSeparator = u';';
        const int l = csv.AddLine();
        csv.AddField(l, QString());
        csv.AddField(l, QStringLiteral("B"));
        // An integer is written as text, after the same separator rule.
        csv.AddField(l, 7);
        QCOMPARE(csv.GetLine(l), QStringLiteral(";B;7"));
    }

    // The memory of "this empty line already holds a field" must follow the
    // line it belongs to when lines are deleted.
    void emptyFirstValueFollowsItsLine() {
        TCSVAccess csv;
        csv.AddLine();
        const int kept = csv.AddLine();
        csv.AddField(kept, QString());
        csv.DeleteLine(0);
        csv.AddField(0, QStringLiteral("B"));
        QCOMPARE(csv.Lines, QStringList{QStringLiteral("\tB")});

        // Here the remembering line is the one deleted. The remaining empty line has no field yet,
        // so "B" is written alone.
        TCSVAccess other;
        const int gone = other.AddLine();
        other.AddField(gone, QString());
        other.AddLine();
        other.DeleteLine(gone);
        other.AddField(0, QStringLiteral("B"));
        QCOMPARE(other.Lines, QStringList{QStringLiteral("B")});
    }

    void addFieldNumber_data() {
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        const QChar comma = u',';
        const QChar point = u'.';
        // Numbers use the shortest form that reads back, the AccessDecimalSeparator mark, no
        // grouping, and an exponent for 1e20.
        QTest::newRow("integer") << comma << QVariant(-12) << "-12";
        QTest::newRow("largest integer") << comma << QVariant(INT_MAX) << "2147483647";
        QTest::newRow("decimal, comma") << comma << QVariant(1.5) << "1,5";
        QTest::newRow("decimal, point") << point << QVariant(1.5) << "1.5";
        QTest::newRow("shortest form") << comma << QVariant(0.1) << "0,1";
        QTest::newRow("whole value") << comma << QVariant(3.0) << "3";
        QTest::newRow("no thousands separator") << comma << QVariant(1234567.25) << "1234567,25";
        QTest::newRow("negative") << comma << QVariant(-2.75) << "-2,75";
        QTest::newRow("large") << comma << QVariant(1e20) << "1e+20";
    }
    void addFieldNumber() {
        QFETCH(QChar, decimal);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);

        TCSVAccess csv;
        csv.AccessDecimalSeparator = decimal;
        const int l = csv.AddLine();
        csv.AddField(l, QStringLiteral("v"));
        if (value.typeId() == QMetaType::Int)
            csv.AddField(l, value.toInt());
        else
            csv.AddField(l, value.toDouble());
        QCOMPARE(csv.GetFieldAsString(l, 1), expected);
        // What is written reads back to the same value.
        QCOMPARE(csv.GetFieldAsFloat(l, 1), value.toDouble());
    }

    void addHeaders_data() {
        QTest::addColumn<bool>("useHeader");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("expected");

        // AddHeaders writes Headers as one line, but only when UseHeader is set. An empty first
        // title is kept, as AddField keeps it.
        QTest::newRow("titles") << true << QStringList{"Nom", "Code"} << QStringList{"Nom\tCode"};
        QTest::newRow("empty first title kept")
            << true << QStringList{"", "Code"} << QStringList{"\tCode"};
        QTest::newRow("without header") << false << QStringList{"Nom", "Code"} << QStringList{};
    }
    void addHeaders() {
        QFETCH(bool, useHeader);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, expected);

        TCSVAccess csv;
        csv.UseHeader = useHeader;
        csv.Headers = headers;
        csv.AddHeaders();
        QCOMPARE(csv.Lines, expected);
    }

    // --- Opening files ----------------------------------------------------

    void openTextDecoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");

        const QString ete = QStringLiteral("été\t€");
        // A file without a byte-order mark is decoded with a single-byte code page. A byte that
        // page leaves unassigned becomes the code point of the same value, as the third row shows
        // with 0x81 and U+0081.
        QTest::newRow("ansi é and €")
            << QByteArray("\xE9t\xE9\t\x80\r\nx\r\n") << QStringList{ete, "x"};
        QTest::newRow("ansi typographic quotes")
            << QByteArray("\x93oui\x94 \x85") << QStringList{QStringLiteral("“oui” …")};
        QTest::newRow("ansi byte without character kept")
            << QByteArray("a\x81z") << QStringList{QStringLiteral("a\u0081z")};
        // UTF-8 is recognised only by its mark. Without one, its bytes are read as the single-byte
        // page.
        QTest::newRow("utf-8 without mark is read as ansi")
            << QByteArray("\xC3\xA9") << QStringList{QStringLiteral("Ã©")};
        QTest::newRow("utf-8 with mark") << utf8Bom(ete + "\r\nx") << QStringList{ete, "x"};
        // A file holding only the mark has no lines.
        QTest::newRow("utf-8 mark alone") << QByteArray("\xEF\xBB\xBF") << QStringList{};
        QTest::newRow("utf-16le with mark")
            << utf16(ete + "\r\nx\n", false) << QStringList{ete, "x"};
        QTest::newRow("utf-16be with mark") << utf16(ete + "\rx", true) << QStringList{ete, "x"};
        QTest::newRow("utf-16le beyond the code page")
            << utf16(QStringLiteral("Łódź\tΩ"), false) << QStringList{QStringLiteral("Łódź\tΩ")};
        // Whole lines are kept as written. Only fields are trimmed.
        QTest::newRow("lines are not trimmed")
            << QByteArray(" a \t b \r\n") << QStringList{QStringLiteral(" a \t b ")};

        // CRLF, LF and CR each end one line. LF followed by CR is two breaks. A final break adds
        // no empty line, and an empty file gives no lines.
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("last line without break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("single line without break") << QByteArray("a") << QStringList{"a"};
        QTest::newRow("blank line kept") << QByteArray("a\n\nb") << QStringList{"a", "", "b"};
        QTest::newRow("cr then crlf") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("lf then cr is two breaks")
            << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("blank last line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void openTextDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);

        const QString file = path(QStringLiteral("table.txt"));
        QVERIFY(writeBytes(file, bytes));
        TCSVAccess csv;
        csv.FileName = file;
        csv.UseHeader = false;
        // UseHeader is off, so the first line is not taken as a header.
        QVERIFY(csv.Open());
        QCOMPARE(csv.Lines, expected);
    }

    void openHeader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("useHeader");
        QTest::addColumn<bool>("checkHeader");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("lines");

        const QStringList nomCode{"Nom", "Code"};
        // With UseHeader on, the first line is removed. With CheckHeader also on, titles must
        // match Headers in order, ignoring case and padding, and the file may have extra fields. A
        // mismatch, too few fields or an empty file make Open return false and leave no lines.
        QTest::newRow("empty file with header")
            << QByteArray() << true << false << nomCode << true << QStringList{};
        QTest::newRow("empty file without header")
            << QByteArray() << false << false << nomCode << true << QStringList{};
        QTest::newRow("header removed unchecked") << QByteArray("X\tY\r\n1\t2\r\n") << true << false
                                                  << nomCode << true << QStringList{"1\t2"};
        // Without UseHeader, CheckHeader has no effect.
        QTest::newRow("without header all lines kept, nothing checked")
            << QByteArray("X\tY\r\n1\t2\r\n") << false << true << nomCode << true
            << QStringList{"X\tY", "1\t2"};
        QTest::newRow("titles match ignoring case, extra field")
            << QByteArray("NOM\tcode\textra\r\nDupont\t7\tz\r\n") << true << true << nomCode << true
            << QStringList{"Dupont\t7\tz"};
        QTest::newRow("padded titles in file")
            << QByteArray(" Nom \tCode\r\nDupont\t7\r\n") << true << true << nomCode << true
            << QStringList{"Dupont\t7"};
        QTest::newRow("header only")
            << QByteArray("Nom\tCode\r\n") << true << true << nomCode << true << QStringList{};
        // The byte-order mark is not taken as part of the first title.
        QTest::newRow("title behind a byte-order mark")
            << utf8Bom("Nom\tCode\r\nZoé\t1") << true << true << nomCode << true
            << QStringList{QStringLiteral("Zoé\t1")};
        QTest::newRow("too few fields")
            << QByteArray("NOM\r\nDupont\r\n") << true << true << nomCode << false << QStringList{};
        QTest::newRow("title mismatch") << QByteArray("Nom\tCodes\r\nDupont\t7\r\n") << true << true
                                        << nomCode << false << QStringList{};
        QTest::newRow("titles out of order") << QByteArray("Code\tNom\r\n7\tDupont\r\n") << true
                                             << true << nomCode << false << QStringList{};
        QTest::newRow("checked header on empty file")
            << QByteArray() << true << true << nomCode << false << QStringList{};
    }
    void openHeader() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, useHeader);
        QFETCH(bool, checkHeader);
        QFETCH(QStringList, headers);
        QFETCH(bool, result);
        QFETCH(QStringList, lines);

        const QString file = path(QStringLiteral("table.txt"));
        QVERIFY(writeBytes(file, bytes));
        TCSVAccess csv;
        csv.FileName = file;
        csv.UseHeader = useHeader;
        csv.CheckHeader = checkHeader;
        csv.Headers = headers;
        QCOMPARE(csv.Open(), result);
        QCOMPARE(csv.Lines, lines);
    }

    void openMissingFile_data() {
        QTest::addColumn<QString>("name");
        // A missing file, a missing folder and a directory all make Open throw FileError.
        QTest::newRow("absent file") << "absent.txt";
        QTest::newRow("in an absent folder") << "absent/table.txt";
        QTest::newRow("a folder") << ".";
    }
    void openMissingFile() {
        QFETCH(QString, name);

        TCSVAccess csv;
        csv.FileName = path(name);
        QVERIFY_THROWS_EXCEPTION(tarv::FileError, csv.Open());

        // The access type joins csv through its constructor. A failed Load throws, clears Lines
        // (the stale line set below) and creates no objects.
        QList<QObject*> people;
        QObject owner;
        new TPersonAccess(&csv, &people, &owner);
        csv.Lines = {QStringLiteral("stale")};
        QVERIFY_THROWS_EXCEPTION(tarv::FileError, csv.Load());
        QVERIFY(csv.Lines.isEmpty());
        QVERIFY(people.isEmpty());
    }

    // --- Saving -----------------------------------------------------------

    void saveEncoding_data() {
        QTest::addColumn<QByteArrayList>("opened");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("expected");

        // A fresh instance writes single-byte text when every character fits the code page, and
        // UTF-8 with a mark otherwise. Each line ends with CRLF, the last one too, and no lines
        // give an empty file.
        QTest::newRow("ansi when every character fits")
            << QByteArrayList{} << QStringList{"Nom\tPrix", QStringLiteral("Café\t5€")}
            << QByteArray("Nom\tPrix\r\nCaf\xE9\t5\x80\r\n");
        QTest::newRow("utf-8 with mark when one does not")
            << QByteArrayList{} << QStringList{QStringLiteral("é"), QStringLiteral("Łódź")}
            << utf8Bom(QStringLiteral("é\r\nŁódź\r\n"));
        QTest::newRow("no line") << QByteArrayList{} << QStringList{} << QByteArray();
        QTest::newRow("empty lines keep their breaks")
            << QByteArrayList{} << QStringList{"", "", "a"} << QByteArray("\r\n\r\na\r\n");
        // After Open, the file's encoding is kept. Single-byte text stays so while every character
        // fits and switches to UTF-8 with a mark otherwise. UTF-8 and both UTF-16 orders keep
        // their form.
        QTest::newRow("ansi file stays ansi")
            << QByteArrayList{QByteArray("\xE9\r\n")} << QStringList{QStringLiteral("ü")}
            << QByteArray("\xFC\r\n");
        QTest::newRow("ansi file turns utf-8 when needed")
            << QByteArrayList{QByteArray("x\r\n")} << QStringList{QStringLiteral("Ω")}
            << utf8Bom(QStringLiteral("Ω\r\n"));
        QTest::newRow("utf-8 file keeps its mark")
            << QByteArrayList{utf8Bom("a\r\n")} << QStringList{"abc"} << utf8Bom("abc\r\n");
        QTest::newRow("utf-16le file stays utf-16le")
            << QByteArrayList{utf16("a\r\n", false)} << QStringList{QStringLiteral("é€")}
            << utf16(QStringLiteral("é€\r\n"), false);
        QTest::newRow("utf-16be file stays utf-16be")
            << QByteArrayList{utf16("a\r\n", true)} << QStringList{"abc"} << utf16("abc\r\n", true);
        // Only the last Open counts. The UTF-16 encoding of the first file is forgotten once a
        // single-byte file is opened.
        QTest::newRow("mark forgotten when an ansi file is opened next")
            << QByteArrayList{utf16("a\r\n", false), QByteArray("b\r\n")} << QStringList{"abc"}
            << QByteArray("abc\r\n");
    }
    void saveEncoding() {
        QFETCH(QByteArrayList, opened);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, expected);

        const QString file = path(QStringLiteral("table.txt"));
        TCSVAccess csv;
        csv.FileName = file;
        csv.UseHeader = false;
        // Each fixture is written to the same file and opened in turn, so the last one sets the
        // encoding.
        for (const QByteArray& bytes : std::as_const(opened)) {
            QVERIFY(writeBytes(file, bytes));
            QVERIFY(csv.Open());
        }
        csv.Lines = lines;
        csv.Save();
        QCOMPARE(readBytes(file), expected);
        // Save leaves Lines empty.
        QVERIFY(csv.Lines.isEmpty());
    }

    // Reading then writing back untouched lines gives the same bytes.
    void saveRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");

        // Every byte value except CR and LF, so the lines come back unchanged.
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                everyByte.append(char(b));
        QTest::newRow("ansi, every byte") << everyByte + "\r\n" + everyByte + "\r\n";
        QTest::newRow("utf-8, beyond the basic plane")
            << utf8Bom(QStringLiteral("Chloé\t😀\r\n\r\nfin\r\n"));
        QTest::newRow("utf-16le, surrogate pair") << utf16(QStringLiteral("a\t😀\r\nb\r\n"), false);
        QTest::newRow("utf-16be") << utf16(QStringLiteral("Zoë\t€\r\n"), true);
    }
    void saveRoundTrip() {
        QFETCH(QByteArray, bytes);

        const QString file = path(QStringLiteral("table.txt"));
        QVERIFY(writeBytes(file, bytes));
        TCSVAccess csv;
        csv.FileName = file;
        csv.UseHeader = false;
        QVERIFY(csv.Open());
        // Opening and saving untouched lines must give the file's exact bytes back.
        csv.Save();
        QCOMPARE(readBytes(file), bytes);
    }

    void saveFailure_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "absent/table.txt";
        QTest::newRow("folder is a regular file") << "plain.txt/table.txt";
    }
    void saveFailure() {
        QFETCH(QString, target);

        // plain.txt is a regular file, so nothing can be created beneath it. Save must throw,
        // clear Lines, leave plain.txt intact and create no folder.
        const QByteArray plain("garde\r\n");
        QVERIFY(writeBytes(path(QStringLiteral("plain.txt")), plain));
        TCSVAccess csv;
        csv.FileName = path(target);
        csv.Lines = {QStringLiteral("a\tb")};
        QVERIFY_THROWS_EXCEPTION(tarv::FileError, csv.Save());
        QVERIFY(csv.Lines.isEmpty());
        QCOMPARE(readBytes(path(QStringLiteral("plain.txt"))), plain);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("absent"))));
    }

    // A write that fails half-way leaves the previous file as it was and no
    // stray temporary file beside it.
    void saveFailureKeepsExistingFile() {
#ifdef Q_OS_LINUX
        // Two hundred long lines far exceed the 64-byte cap, so Save fails part-way.
        const QByteArray old("Nom\tCode\r\nDupont\t7\r\n");
        const QString file = path(QStringLiteral("table.txt"));
        QVERIFY(writeBytes(file, old));

        TCSVAccess csv;
        csv.FileName = file;
        for (int i = 0; i < 200; ++i)
            csv.AddLine(QStringLiteral("ligne assez longue pour dépasser la limite\t%1").arg(i));
        bool thrown = false;
        {
            // The cap is scoped so it is lifted before the checks below. A QSKIP inside the scope
            // still runs its destructor.
            FileSizeCap cap(64);
            if (!cap.active())
                QSKIP("cannot limit the size of written files here");
            try {
                csv.Save();
            } catch (const tarv::FileError&) {
                thrown = true;
            }
        }
        QVERIFY(thrown);
        QVERIFY(csv.Lines.isEmpty());
        QCOMPARE(readBytes(file), old);
        // Hidden and system entries are listed too, so any temporary file left behind would show
        // up.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("table.txt")});
#else
        QSKIP("needs a file size limit");
#endif
    }

    // --- Storage framework ------------------------------------------------

    void managerBaseNotSupported_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("message");
        // The base manager throws NotSupportedError with these exact messages.
        QTest::newRow("load") << true << "TAccessManager.Load not supported";
        QTest::newRow("update") << false << "TAccessManager.Update not supported";
    }
    void managerBaseNotSupported() {
        QFETCH(bool, load);
        QFETCH(QString, message);

        tarv::TAccessManager manager;
        try {
            if (load)
                manager.Load();
            else
                manager.Update();
            QFAIL("no error raised");
        } catch (const tarv::NotSupportedError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void accessTypesKeepTheirOrder() {
        TCSVAccess csv;
        const QString file = path(QStringLiteral("table.txt"));
        QVERIFY(writeBytes(file, "Nom\tCode\r\nA\t1\r\nB\t2\r\n"));
        csv.FileName = file;
        QStringList log;
        // Types keep their registration order. Delete(1) removes the middle one, and the later
        // ones move down by one.
        auto* first = new TRecorder(&csv, QStringLiteral("first"), &log);
        new TRecorder(&csv, QStringLiteral("dropped"), &log);
        auto* last = new TRecorder(&csv, QStringLiteral("last"), &log);
        QCOMPARE(first->AccessManager(), static_cast<tarv::TAccessManager*>(&csv));
        QCOMPARE(csv.IndexOf(last), 2);

        csv.Delete(1);
        csv.Delete(7); // out of range: nothing happens
        QCOMPARE(csv.IndexOf(first), 0);
        QCOMPARE(csv.IndexOf(last), 1);
        QCOMPARE(csv.AccessType(1), static_cast<tarv::TAccessType*>(last));
        QVERIFY(!csv.AccessType(2));

        // UseHeader keeps its default here, and the header line does not reach LoadAll. Each
        // remaining type receives the same lines in order, and Lines is empty after Load.
        csv.Load();
        QCOMPARE(log, (QStringList{"first:A\t1|B\t2", "last:A\t1|B\t2"}));
        QVERIFY(csv.Lines.isEmpty());

        // Read works on whatever lines are in memory.
        log.clear();
        csv.Lines = {QStringLiteral("x")};
        // Read passes the lines already in memory to each type's LoadAll, without touching the
        // file.
        csv.Read();
        QCOMPARE(log, (QStringList{"first:x", "last:x"}));

        // After Clear no type is registered.
        csv.Clear();
        QVERIFY(!csv.AccessType(0));
    }

    void inFilterList() {
        QObject a, b;
        QList<QObject*> data{&a, &b};
        TCSVAccess csv;
        auto* type = new tarv::TAccessType(&csv, &data);
        // With no FilterList, every object passes. A filter list admits only its members, and an
        // empty one admits none.
        QVERIFY(type->InFilterList(&a));
        QVERIFY(type->InFilterList(&b));

        QList<QObject*> filter{&b};
        type->FilterList = &filter;
        QVERIFY(!type->InFilterList(&a));
        QVERIFY(type->InFilterList(&b));

        QList<QObject*> none;
        type->FilterList = &none;
        QVERIFY(!type->InFilterList(&b));
    }

    void updateWritesObjects_data() {
        QTest::addColumn<bool>("useHeader");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QByteArray>("expected");

        // Update writes the header line when UseHeader is set, then each type's objects, and
        // replaces the old file. Chloé fits the single-byte page, so é is written as one byte.
        QTest::newRow("header and every object")
            << true << false << QByteArray("Nom\tCode\r\nAlice\t1\r\nBob\t2\r\nChlo\xE9\t3\r\n");
        QTest::newRow("filtered objects only")
            << true << true << QByteArray("Nom\tCode\r\nAlice\t1\r\nChlo\xE9\t3\r\n");
        QTest::newRow("without header")
            << false << false << QByteArray("Alice\t1\r\nBob\t2\r\nChlo\xE9\t3\r\n");
    }
    void updateWritesObjects() {
        QFETCH(bool, useHeader);
        QFETCH(bool, filtered);
        QFETCH(QByteArray, expected);

        QObject owner;
        QList<QObject*> people;
        const QStringList names{"Alice", "Bob", QStringLiteral("Chloé")};
        for (int i = 0; i < names.size(); ++i) {
            auto* o = new QObject(&owner);
            o->setProperty("nom", names[i]);
            o->setProperty("code", i + 1);
            people.append(o);
        }
        QList<QObject*> filter{people[0], people[2]};

        const QString file = path(QStringLiteral("personnes.txt"));
        QVERIFY(writeBytes(file, "ancien contenu\r\n"));
        TCSVAccess csv;
        csv.FileName = file;
        csv.UseHeader = useHeader;
        csv.Headers = QStringList{"Nom", "Code"};
        // The stale line must not reach the file, since Update starts from empty lines.
        csv.Lines = {QStringLiteral("stale")};
        auto* type = new TPersonAccess(&csv, &people, &owner);
        if (filtered)
            type->FilterList = &filter;
        csv.Update();
        QCOMPARE(readBytes(file), expected);
        QVERIFY(csv.Lines.isEmpty());

        // And back through Load.
        TCSVAccess reader;
        reader.FileName = file;
        reader.UseHeader = useHeader;
        reader.CheckHeader = useHeader;
        reader.Headers = csv.Headers;
        QList<QObject*> loaded;
        new TPersonAccess(&reader, &loaded, &owner);
        reader.Load();
        QVERIFY(reader.Lines.isEmpty());
        QStringList got;
        for (QObject* o : std::as_const(loaded))
            got << o->property("nom").toString() + u'=' + o->property("code").toString();
        const QStringList want = filtered
                                     ? QStringList{"Alice=1", QStringLiteral("Chloé=3")}
                                     : QStringList{"Alice=1", "Bob=2", QStringLiteral("Chloé=3")};
        QCOMPARE(got, want);
    }

    void updateKeepsEncodingOfLoadedFile() {
        const QString file = path(QStringLiteral("personnes.txt"));
        // A UTF-16LE file is loaded, one code is changed, and Update must write UTF-16LE again.
        QVERIFY(writeBytes(file, utf16("Nom\tCode\r\nAlice\t1\r\n", false)));
        QObject owner;
        QList<QObject*> people;
        TCSVAccess csv;
        csv.FileName = file;
        csv.Headers = QStringList{"Nom", "Code"};
        new TPersonAccess(&csv, &people, &owner);
        csv.Load();
        QVERIFY(!people.isEmpty());
        people.first()->setProperty("code", 5);
        csv.Update();
        QCOMPARE(readBytes(file), utf16("Nom\tCode\r\nAlice\t5\r\n", false));
    }

    void updateErrorWritesNothing() {
        const QByteArray old("ancien contenu\r\n");
        const QString file = path(QStringLiteral("personnes.txt"));
        QVERIFY(writeBytes(file, old));
        QObject owner;
        QList<QObject*> people;
        // The first object converts and the second does not, so Update throws part-way. The file
        // keeps its old bytes and Lines is cleared.
        for (const char* code : {"1", "pas un code"}) {
            auto* o = new QObject(&owner);
            o->setProperty("nom", QStringLiteral("X"));
            o->setProperty("code", QString::fromLatin1(code));
            people.append(o);
        }
        TCSVAccess csv;
        csv.FileName = file;
        new TPersonAccess(&csv, &people, &owner);
        QVERIFY_THROWS_EXCEPTION(tarv::ConvertError, csv.Update());
        QVERIFY(csv.Lines.isEmpty());
        QCOMPARE(readBytes(file), old);
    }

    void loadErrorDropsLines() {
        const QString file = path(QStringLiteral("personnes.txt"));
        // "deux" fails the integer conversion on the second data line. Load throws and Lines ends
        // up empty.
        QVERIFY(writeBytes(file, "Nom\tCode\r\nAlice\t1\r\nBob\tdeux\r\n"));
        QObject owner;
        QList<QObject*> people;
        TCSVAccess csv;
        csv.FileName = file;
        new TPersonAccess(&csv, &people, &owner);
        QVERIFY_THROWS_EXCEPTION(tarv::ConvertError, csv.Load());
        QVERIFY(csv.Lines.isEmpty());
    }
};

// Runs with a core application only, with no GUI.
QTEST_GUILESS_MAIN(Tst_csvaccess)
#include "tst_csvaccess.moc"
