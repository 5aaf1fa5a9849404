#pragma once

#include <QString>

#include <functional>

namespace tarv {

// Appends "dd/mm/yyyy hh:mm:ss<TAB>[program file]text" to `file`, first
// renaming it to `backup` when it is larger than maxKB whole kilobytes.
// I/O errors are ignored: a log never fails its caller.
void AppendRotatingLog(const QString& file, const QString& backup, int maxKB, const QString& text);

// The start-up log "VORPEL.LOG" next to the program.
void StartupLog(const QString& text, int maxKB = 4096);

// Runs a unit's start-up work and says how it went in the start-up log:
// "<unit> Initialization OK", or "<unit> Initialization KO: <message>" when
// it threw. The exception stops there: start-up goes on either way.
// Answers whether the work succeeded.
bool StartupInitialization(const QString& unit, const std::function<void()>& work);

// Records an error of the shared record classes: one row in the TBS_LOG table
// when a database connection string is configured, else one line of the
// program's ".LOG" file. `userId` is the session's user (0 without one).
void SessionLog(int userId, int type, int errorId, const QString& text);

// The variant used with the plain session holder: the row only, when a
// connection string is configured, nothing otherwise.
void SessionLogEx(int userId, int type, int errorId, const QString& text);

// Drops the calling thread's cached database connection (tests change the
// connection string).
void ResetSessionLogDatabase();

} // namespace tarv
