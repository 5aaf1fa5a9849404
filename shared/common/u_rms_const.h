#pragma once

#include <QString>

namespace tarv {

// The database connection string of the shared record classes and of the
// session error log: the ini file's Database/ConnectionString, else the
// registry value of the same name. Empty means "no database".
QString ConnectionString();
void SetConnectionString(const QString& value);

// A connection string is a ";"-separated list of name=value items in the
// usual ADO/ODBC spelling ("Provider", "Data Source", "User ID",
// "Password"...). The driver is a Qt SQL driver name, SQLite by default.
struct ConnectionSettings {
    QString driver = QStringLiteral("QSQLITE");
    QString database;
    QString host;
    int port = 0;
    QString user;
    QString password;
};
ConnectionSettings ParseConnectionString(const QString& text);

// The connection string with the value of every password item replaced by
// asterisks, fit for logs.
QString MaskConnectionString(const QString& text);

// Registry stand-in: machine-wide values under organisation "Quobrantile",
// application = the lower-cased program base name. Writes that the user has
// no right to make are skipped silently.
void RegistryWriteString(const QString& name, const QString& value);
QString RegistryReadString(const QString& name);

// Start-up of the shared constants, in every program before any window:
// "LastTrace" breadcrumbs, the connection string, the start-up log.
void InitRmsConst();

} // namespace tarv
