/*
 * Holds the process-wide database connection string and fills it at start-up from the program's
 * ini file or, failing that, a system-scope settings value. Connection strings are parsed into
 * ConnectionSettings or masked for logs, both by splitting on ';' and cutting each item at its
 * first '='. InitRmsConst must run before ConnectionString returns anything but empty. It also
 * leaves LastTrace breadcrumbs in the settings store and writes start-up log lines.
 */
#include "u_rms_const.h"

#include "applog.h"
#include "inifile.h"
#include "paths.h"

#include <QDateTime>
#include <QSettings>

#include <memory>

namespace tarv {

namespace {

QString& Stored() {
    static QString s;
    return s;
}

QString Stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Case and surrounding spaces are ignored: "PWD" matches, and so does any name containing
// "password", such as "Jet OLEDB:Database Password".
bool IsPasswordItem(const QString& name) {
    const QString n = name.trimmed().toLower();
    return n == u"pwd" || n.contains(QLatin1String("password"));
}

} // namespace

QString ConnectionString() {
    return Stored();
}

void SetConnectionString(const QString& value) {
    Stored() = value;
}

ConnectionSettings ParseConnectionString(const QString& text) {
    ConnectionSettings cs;
    const QStringList items = text.split(u';', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        // Items without '=' or with an empty name are skipped. A value keeps any later '=', and a
        // repeated name overrides the earlier one.
        if (eq <= 0)
            continue;
        const QString name = item.left(eq).trimmed().toLower();
        const QString value = item.mid(eq + 1).trimmed();
        if (name == u"driver" || name == u"provider") {
            // Only names starting with 'Q' are Qt driver names. An ADO provider such as
            // "Microsoft.Jet..." leaves the QSQLITE default.
            if (value.startsWith(u'Q'))
                cs.driver = value;
        } else if (name == u"data source" || name == u"database" || name == u"dbq") {
            cs.database = value;
        } else if (name == u"server" || name == u"host") {
            cs.host = value;
        } else if (name == u"port") {
            // Non-numeric text gives 0.
            cs.port = value.toInt();
        } else if (name == u"user id" || name == u"uid" || name == u"user") {
            cs.user = value;
        } else if (IsPasswordItem(name)) {
            cs.password = value;
        }
    }
    return cs;
}

QString MaskConnectionString(const QString& text) {
    // Empty parts are kept so that the join gives back the original separators. The name keeps its
    // original spelling, so "Password=abc;Uid=x" becomes "Password=*****;Uid=x".
    QStringList items = text.split(u';');
    for (QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && IsPasswordItem(item.left(eq)))
            item = item.left(eq + 1) + QStringLiteral("*****");
    }
    return items.join(u';');
}

// A new settings object is opened on each call, so every read and write sees the current stored
// state.
static std::unique_ptr<QSettings> OpenRegistryKey() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope,
                                       QStringLiteral("Quobrantile"),
                                       BaseName(ProgramFile()).toLower());
}

void RegistryWriteString(const QString& name, const QString& value) {
    try {
        const auto key = OpenRegistryKey();
        if (!key->isWritable())
            return;
        key->setValue(name, value);
        key->sync();
    } catch (...) {
    }
}

QString RegistryReadString(const QString& name) {
    try {
        return OpenRegistryKey()->value(name).toString();
    } catch (...) {
        return QString();
    }
}

void InitRmsConst() {
    try {
        // The breadcrumb is written before any other step, so a later failure still leaves a
        // launch trace.
        RegistryWriteString(QStringLiteral("LastTrace"),
                            Stamp() + QStringLiteral(" Lancement Scheduler"));

        const IniFile ini(ChangeFileExt(ProgramFile(), ".ini"));
        if (ini.readFailed())
            StartupLog(QStringLiteral("Echec de lecture fichier INI"), 4096);
        QString cs = ini.ReadString(QStringLiteral("Database"), QStringLiteral("ConnectionString"));
        // The ini value wins. The settings store is consulted only when the ini holds an empty
        // string.
        if (cs.isEmpty())
            cs = RegistryReadString(QStringLiteral("ConnectionString"));
        SetConnectionString(cs);

        // Only the masked form reaches the settings store and the log; the full string stays in
        // Stored().
        const QString masked = MaskConnectionString(cs);
        RegistryWriteString(QStringLiteral("LastTrace"),
                            Stamp() + QStringLiteral(" Connection=") + masked);
        StartupLog(QStringLiteral("Connectionstring=") + masked, 4096);
        StartupLog(QStringLiteral("u_rms_const Initialization OK"), 4096);
    } catch (const std::exception& e) {
        StartupLog(QStringLiteral("u_rms_const Initialization KO: ") + QString::fromUtf8(e.what()),
                   4096);
    }
}

} // namespace tarv
