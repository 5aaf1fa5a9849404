#pragma once

// The printed report of a driver's working time: one painting routine that
// draws a report (core/driver_report_data.h) on A4 portrait pages, for a
// PDF file and for a printer alike, and the pictures and file names it
// uses.
//
// Page 1 opens with the logo, the title, the driver, the period and the
// totals, then the day strip; then the activities table (picture, start,
// end, duration, activity, distance, vehicle, place) and the anomalies
// table (date, type, description). Tables run over as many pages as needed
// with their header repeated; every page ends with the edition date and
// "Page n / N".
//
// Fields shown: the header's sObjectName is the driver, sObjectName2 (when
// set) follows it; an activity's vehicle is its sObjectName2.

#include "core/driver_report_data.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace report {

struct TReportImages {
    QImage logo;
    QImage strip;                      // the period's activity strip, drawn across the page
    QHash<QString, QImage> activities; // by kImage name
};

// The logo ("LOGO_RAPPORT.BMP") and the activity pictures (kImage names)
// beside the program when the installation has them, in any format Qt
// reads whatever their extension, else neutral built-in pictures; `strip`
// as given. `programDir` ends with a separator or not.
TReportImages LoadReportImages(const QString& programDir, const QImage& strip);

// Draws the report on `device`, which `p` is active on, from its first page
// on (A4 portrait expected; the layout follows the device's page). Pages
// are counted before anything is drawn, for the "Page n / N" footers.
void PaintDriverReport(QPainter& p, QPagedPaintDevice& device, const TReportData& data,
                       const TReportImages& images);

// Writes the report as a PDF file at `path`: written under a temporary name
// and renamed once complete, so a failure leaves no partial file (and an
// older file of that name untouched). Empty on success, else a French
// message for the user.
QString WriteDriverReportPdf(const QString& path, const TReportData& data,
                             const TReportImages& images);

// Prints the report on `printer` (set up by the print dialog; the pages are
// made A4 portrait). Empty on success, else a French message.
QString PrintDriverReport(QPrinter& printer, const TReportData& data, const TReportImages& images);

// The report's PDF file name: driverNo + "_" + name1 + "_yyMMdd_HHmmss_" +
// reportId + ".pdf", made safe to use inside the reports folder: no folder
// separator, control character or one of :*?"<>|, no "..", no leading dot,
// driver texts of a reasonable length.
QString ReportPdfFileName(const QString& driverNo, const QString& name1, const QDateTime& now,
                          int reportId);

// The folder the PDF reports are kept in, "Rapports/" beside the program
// (ends with a separator), created when missing. Unlike the exchange folder
// it is kept when the program exits: the user reopens the reports later.
QString ReportFolder(const QString& programDir);

} // namespace report
