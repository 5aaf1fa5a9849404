// Ini files from arbitrary bytes, read as the programs read them (UTF-8,
// else Windows-1252, or by byte-order mark): every section the text names,
// every key of it read as text and as integer, then a value written over
// an existing key, as a new key and in a new section (in memory: there is
// no file to save). What must hold: every key listed exists, each value
// written reads back as written, and every other value stays as it was.
#include "inifile.h"
#include "textfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarv;

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s [%s]\n", what, qPrintable(detail));
    std::abort();
}

constexpr int kSections = 16;

// Section names as the reader sees them: "[name]" lines, name trimmed.
QStringList SectionNames(const QByteArray& bytes) {
    // The names only steer the look-ups: both plain decodings are tried
    // rather than the reader's own choice between them.
    QStringList names;
    for (const QString& line : SplitLines(QString::fromUtf8(bytes) + u'\n' + DecodeText(bytes))) {
        const QString t = line.trimmed();
        if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
            names.append(t.mid(1, t.size() - 2).trimmed());
        if (names.size() >= kSections)
            break;
    }
    names.removeDuplicates();
    return names;
}

struct Entry {
    QString section, key, value;
};

// Every key of every section with its value.
QList<Entry> Read(const IniFile& ini, const QStringList& sections) {
    QList<Entry> entries;
    for (const QString& section : sections) {
        for (const QString& key : ini.ReadSectionKeys(section)) {
            if (!ini.ValueExists(section, key))
                Fail("a key listed in its section does not exist", key);
            (void)ini.ReadInteger(section, key, -1);
            entries.append({section, key, ini.ReadString(section, key)});
        }
    }
    return entries;
}

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini = IniFile::FromBytes(bytes);
    const QStringList sections = SectionNames(bytes);
    const QList<Entry> before = Read(ini, sections);

    // Over an existing key, a new key in an existing section, a new section.
    const QString value = QStringLiteral("Valeur écrite, 42");
    const QString newSection = QStringLiteral("Section ajoutée");
    const QString newKey = QStringLiteral("CleAjoutee");
    QList<Entry> written;
    if (!before.isEmpty())
        written.append({before[0].section, before[0].key, value});
    if (!sections.isEmpty())
        written.append({sections[0], newKey, value});
    written.append({newSection, newKey, value});
    for (const Entry& w : written) {
        (void)ini.WriteString(w.section, w.key, w.value); // no file: nothing saved, text changed
        if (ini.ReadString(w.section, w.key, QStringLiteral("\x01")) != w.value)
            Fail("a value written does not read back", w.section + u'/' + w.key);
    }

    // Every other key keeps its value.
    for (const Entry& e : before) {
        bool overwritten = false;
        for (const Entry& w : written)
            overwritten = overwritten || (Same(e.section, w.section) && Same(e.key, w.key));
        if (!overwritten && ini.ReadString(e.section, e.key, QStringLiteral("\x01")) != e.value)
            Fail("a write changed another value", e.section + u'/' + e.key);
    }
    return 0;
}
