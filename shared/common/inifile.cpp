#include "inifile.h"

#include "textfile.h"
#include "win1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tarv {

namespace {

bool IsSectionLine(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Key and value of a "key=value" line; false for comments and other lines.
bool SplitEntry(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    QString v = t.mid(eq + 1).trimmed();
    // The profile routines drop one pair of surrounding quotes.
    if (v.size() >= 2 &&
        ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return true;
}

// The text of an ini file's bytes.
QString DecodeIniBytes(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
        bytes.startsWith("\xFE\xFF"))
        return DecodeText(bytes);
    // Files written by this program are UTF-8; files edited by hand on
    // Windows may be in the ANSI code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeWin1252(bytes) : text;
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {
    load();
}

IniFile IniFile::FromText(const QString& text) {
    IniFile ini;
    ini.m_lines = SplitLines(text);
    return ini;
}

IniFile IniFile::FromBytes(const QByteArray& bytes) {
    return FromText(DecodeIniBytes(bytes));
}

void IniFile::load() {
    QFile f(m_path);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_readFailed = true;
        return;
    }
    m_lines = SplitLines(DecodeIniBytes(f.readAll()));
}

bool IniFile::save() const {
    if (m_path.isEmpty())
        return false;
    QString text;
    for (const QString& l : m_lines) {
        text += l;
        text += u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    QSaveFile f(m_path);
    // Flushed explicitly: commit() does not notice a write that fails while
    // its buffer is flushed (disk full, size limit) and would then replace
    // the file with a truncated one.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() &&
           f.commit();
}

qsizetype IniFile::findSection(const QString& section) const {
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (IsSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype IniFile::findKey(qsizetype sectionLine, const QString& key) const {
    QString k, v;
    for (qsizetype i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (IsSectionLine(m_lines[i]))
            break;
        if (SplitEntry(m_lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const qsizetype s = findSection(section);
    if (s < 0)
        return def;
    const qsizetype i = findKey(s, key);
    if (i < 0)
        return def;
    QString k, v;
    SplitEntry(m_lines[i], &k, &v);
    return v;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    const int v = ReadString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    const qsizetype s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QStringList IniFile::ReadSectionKeys(const QString& section) const {
    QStringList keys;
    const qsizetype s = findSection(section);
    if (s < 0)
        return keys;
    QString k, v;
    for (qsizetype i = s + 1; i < m_lines.size(); ++i) {
        if (IsSectionLine(m_lines[i]))
            break;
        if (SplitEntry(m_lines[i], &k, &v))
            keys.append(k);
    }
    return keys;
}

void IniFile::set(const QString& section, const QString& key, const QString& value) {
    // A line break in a value would open a new key on the next read.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString entry = key + u'=' + clean;
    qsizetype s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(entry);
    } else {
        const qsizetype i = findKey(s, key);
        if (i >= 0) {
            QString existing, old;
            SplitEntry(m_lines[i], &existing, &old);
            m_lines[i] = existing + u'=' + clean; // keep the key as the file spells it
        } else {
            // After the section's last entry, before any blank lines.
            qsizetype at = s + 1;
            for (qsizetype j = s + 1; j < m_lines.size() && !IsSectionLine(m_lines[j]); ++j)
                if (!m_lines[j].trimmed().isEmpty())
                    at = j + 1;
            m_lines.insert(at, entry);
        }
    }
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    set(section, key, value);
    return save();
}

bool IniFile::WriteStrings(const QString& section,
                           const QList<std::pair<QString, QString>>& values) {
    for (const auto& [key, value] : values)
        set(section, key, value);
    return save();
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

} // namespace tarv
