#pragma once

// The report database: an SQLite file (named "TARVELINARO_RAPPORT.mdb" by
// the window, for the installations that know it by that name) holding the
// reports being printed, in three tables whose names and columns other
// tools of the installation read:
//   TBREPORTHEADER     one row per report: driver, period, totals, edition
//   TBREPORTEVENTS     the report's activities, in time order (EVTID)
//   TBREPORTANOMALIES  the report's anomalies, in time order (ANOID)
// A report is written whole or not at all, under an id no other report of
// the file holds, read back by that id and removed once printed.
//
// Plain synchronous code: a report is a few hundred rows written in one
// transaction, fast enough for the interface thread. Each store has its own
// connection, used only from the thread that created the store; several
// stores may share a file (two windows printing at once).

#include "core/driver_report_data.h"

#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace report {

// `text` cut to at most `width` characters (Unicode code points, never half
// of one), as a column of that width keeps it. Never a null string.
QString CutToWidth(const QString& text, int width);

class TReportStore {
public:
    explicit TReportStore(const QString& path);
    ~TReportStore();
    TReportStore(const TReportStore&) = delete;
    TReportStore& operator=(const TReportStore&) = delete;

    // Opens the file, creating it and its missing tables. Empty on success,
    // else a French message for the user. The other calls fail until this
    // succeeded.
    QString Open();
    bool IsOpen() const { return m_open; }
    const QString& Path() const { return m_path; }

    // The time of day a new report's id comes from (hundredths of a second
    // since local midnight); the local clock unless set.
    void SetClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

    // Writes the report in one transaction and returns its id, or nothing
    // with `error` set (and nothing written). Texts are cut to their
    // columns; the input's ids are ignored. An empty activity or anomaly
    // list is written as one row saying so (kNoEvent, kNoAnomaly).
    std::optional<int> Prepare(const TReportData& data, QString* error);
    // The report `id`, its rows in the order they were written.
    std::optional<TReportData> Read(int id, QString* error) const;
    // Deletes the rows of report `id` only, in one transaction.
    bool Remove(int id, QString* error);

private:
    QString m_path;
    QString m_connection;
    bool m_open = false;
    std::function<QTime()> m_clock;
};

} // namespace report
