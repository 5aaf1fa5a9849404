#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace tarv {

// Ini file with the semantics of the Windows profile routines that the
// settings were designed around: case-insensitive sections and keys, values
// taken verbatim up to the end of the line (commas and quotes included),
// other lines kept as they are on rewrite. Each write is saved at once,
// through a temporary file, so a failed write never truncates the file.
class IniFile {
public:
    explicit IniFile(const QString& path);
    // An ini text already in memory (nothing is written back).
    static IniFile FromText(const QString& text);
    // An ini file's bytes already in memory, decoded as a file is (nothing
    // is written back).
    static IniFile FromBytes(const QByteArray& bytes);

    const QString& path() const { return m_path; }

    // True when the file exists but could not be read.
    bool readFailed() const { return m_readFailed; }

    QString ReadString(const QString& section, const QString& key,
                       const QString& def = QString()) const;
    // Decimal integer; the default when absent or not a number.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSectionKeys(const QString& section) const;

    // Returns false when the file could not be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    // Several keys of one section in one save: all of them reach the file,
    // or none does (values that belong together, such as an address and its
    // position).
    bool WriteStrings(const QString& section, const QList<std::pair<QString, QString>>& values);

private:
    IniFile() = default;
    void load();
    void set(const QString& section, const QString& key, const QString& value);
    bool save() const;
    qsizetype findSection(const QString& section) const;
    qsizetype findKey(qsizetype sectionLine, const QString& key) const;

    QString m_path;
    QStringList m_lines;
    bool m_readFailed = false;
};

} // namespace tarv
