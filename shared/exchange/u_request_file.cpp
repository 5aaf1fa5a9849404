/*
 * Turns a TRequest into the lines of a request file and reads one back: bytes are checked, decoded
 * to text, read as an ini, and any unusable result is reported in fault rather than thrown.
 * Writing goes through a temporary file that is then renamed. It also builds unique request file
 * names and the text forms of numbers and lists carried in Param values.
 */
#include "u_request_file.h"

#include "errors.h"
#include "inifile.h"
#include "paths.h"
#include "textfile.h"
#include "u_password_protect.h"

#include <QFile>
#include <QLocale>
#include <QMutex>

namespace tarv {

namespace {

// A value as its line carries it. The reader trims a value and drops one
// pair of surrounding quotes, as the profile routines do: a value this would
// change (blanks at either end, or quotes around it) is written inside one
// more pair of quotes, so it reads back as it was.
QString LineValue(const QString& value) {
    // For example, "  a" becomes "\"  a\"", and "\"x\"" becomes "\"\"x\"\"", which loses only its
    // outer pair on reading.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    if (!quoted && value == value.trimmed())
        return value;
    return u'"' + value + u'"';
}

} // namespace

QStringList RequestFileLines(const TRequest& r, const QDateTime& now) {
    QStringList lines{
        QStringLiteral("[header]"),
        QStringLiteral("Datetime=") + now.toString(QStringLiteral("yy:MM:dd hh:mm:ss:zzz")),
        QStringLiteral("Request=") + QString::number(int(r.type)),
        QStringLiteral("Response=") + LineValue(r.responsePath),
        QStringLiteral("Account=") + LineValue(r.account),
        QStringLiteral("User=") + LineValue(r.user),
        QStringLiteral("Password=") + ProtectPassword(r.password),
        QStringLiteral("Debug=") + (r.debug ? u'1' : u'0'),
        QStringLiteral("sBaseUrl=") + LineValue(r.baseUrl),
    };
    // All six Param lines are always written, empty ones included.
    for (int i = 1; i <= 6; ++i) {
        // A line break in a parameter would start a new key.
        QString value = r.Param(i);
        value.replace(u'\r', u' ').replace(u'\n', u' ');
        lines.append(QStringLiteral("Param%1=").arg(i) + LineValue(value));
    }
    return lines;
}

void WriteRequestFile(const QString& path, const TRequest& request) {
    const QString tmp = path + QStringLiteral(".TMP");
    WriteTextFileLines(tmp, RequestFileLines(request, QDateTime::currentDateTime()),
                       TextEncoding::Ansi);
    // The old file is removed first because QFile::rename does not overwrite. On a failed rename
    // the temporary file is deleted before throwing.
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw FileError(QStringLiteral("Impossible de renommer '%1'").arg(tmp));
    }
}

TRequest ParseRequestText(const QString& text) {
    const IniFile ini = IniFile::FromText(text);
    const QString s = QStringLiteral("Header");
    TRequest r;
    // A missing or non-numeric Request reads as 0, that is srtNone.
    r.type = TTARVELRequestType(ini.ReadInteger(s, QStringLiteral("Request"), 0));
    r.responsePath = ini.ReadString(s, QStringLiteral("Response"));
    r.account = ini.ReadString(s, QStringLiteral("Account"));
    r.user = ini.ReadString(s, QStringLiteral("User"));
    // A password that cannot be unprotected comes back empty without setting fault.
    r.password = UnprotectPassword(ini.ReadString(s, QStringLiteral("Password")));
    r.debug = ini.ReadInteger(s, QStringLiteral("Debug"), 0) == 1;
    r.baseUrl = ini.ReadString(s, QStringLiteral("sBaseUrl"));
    for (int i = 1; i <= 6; ++i)
        r.params.append(ini.ReadString(s, QStringLiteral("Param%1").arg(i)));
    // A missing section takes precedence over a missing Response. A section with no keys counts as
    // missing.
    if (ini.ReadSectionKeys(s).isEmpty())
        r.fault = QStringLiteral("pas de section [header]");
    else if (r.responsePath.trimmed().isEmpty())
        r.fault = QStringLiteral("pas de clé Response");
    return r;
}

TRequest ParseRequestBytes(const QByteArray& bytes) {
    // The client writes a short text; a NUL byte never occurs in one.
    if (bytes.isEmpty() || bytes.contains('\0')) {
        TRequest r;
        // Six empty params keep Param(i) and params.size() the same as for a parsed file.
        r.params = QStringList(6);
        r.fault =
            bytes.isEmpty() ? QStringLiteral("fichier vide") : QStringLiteral("fichier binaire");
        return r;
    }
    return ParseRequestText(DecodeText(bytes));
}

TRequest ReadRequestFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossible de lire '%1' : %2").arg(path, f.errorString()));
    return ParseRequestBytes(f.readAll());
}

QString NewRequestFileName(TTARVELRequestType type, const QDateTime& now) {
    // These statics are shared by every call and every type, under the mutex. Two calls in the
    // same millisecond give "<type>_<stamp>.REQ" and then "<type>_<stamp>-1.REQ", even when the
    // types differ. A new stamp resets the counter.
    static QMutex mutex;
    static QString lastStamp;
    static int counter = 0;
    const QString stamp = now.toString(QStringLiteral("yyMMddhhmmsszzz"));
    QMutexLocker lock(&mutex);
    QString name = QString::number(int(type)) + u'_' + stamp;
    if (stamp == lastStamp) {
        name += u'-' + QString::number(++counter);
    } else {
        lastStamp = stamp;
        counter = 0;
    }
    return name + QStringLiteral(".REQ");
}

QString ResponsePathOf(const QString& requestPath) {
    // The suffix follows the whole name: "x.REQ" gives "x.REQ_REP".
    return requestPath + QStringLiteral("_REP");
}

QString TemporaryPathOf(const QString& path) {
    return ChangeFileExt(path, QStringLiteral(".TMP"));
}

QString FormatRequestNumber(double value) {
    // The C locale keeps "." whatever the user's locale: 0.1 gives "0.1" and 1e20 gives "1e+20".
    return QLocale::c().toString(value, 'g', 15);
}

QString FormatRequestList(const QStringList& items) {
    QStringList trimmed;
    // Items that are blank after trimming stay in the list as empty pieces, which ParseRequestList
    // later skips.
    for (const QString& i : items)
        trimmed.append(i.trimmed());
    return trimmed.join(u';');
}

QString FormatRequestIds(const std::vector<int>& ids) {
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return parts.join(u';');
}

QStringList ParseRequestList(const QString& text) {
    QStringList out;
    for (const QString& piece : text.split(u';', Qt::SkipEmptyParts)) {
        // Pieces beyond the first 10000 are dropped silently.
        if (out.size() >= 10000)
            break;
        out.append(piece);
    }
    return out;
}

std::vector<int> ParseRequestIds(const QString& text) {
    std::vector<int> ids;
    for (const QString& piece : ParseRequestList(text)) {
        bool ok = false;
        // Blanks around a piece are allowed, so " 12" gives 12, while "1.5" throws.
        const int id = piece.trimmed().toInt(&ok);
        if (!ok)
            throw ConvertError(QStringLiteral("'%1' n'est pas un identifiant").arg(piece));
        ids.push_back(id);
    }
    return ids;
}

double ParseRequestNumber(const QString& text) {
    bool ok = false;
    // Only "." is a decimal point here, so "1,5" throws.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' n'est pas un nombre").arg(text));
    return v;
}

} // namespace tarv
