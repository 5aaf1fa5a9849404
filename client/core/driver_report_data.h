#pragma once

// The printed report of a driver's working time, as plain values: its
// header (period and totals), its activities in time order and its
// anomalies. The window fills it, the report store keeps it in the report
// database, the report painter draws it. All values are display texts,
// already formatted by the window.

#include <QString>

#include <vector>

namespace report {

struct TReportHeader {
    int iReportId = 0;
    int iObjectId = -1;
    QString sObjectName, sObjectName2, sDateDebut, sDateFin, sTpsConduite, sTpsTravail, sTpsRepos,
        sTpsDispo, sTCTS, sTpsService, sTpsServiceNuit, sTpsDebutService, sTpsFinService,
        sAmplitudeService, sEditionUser, sEditionDate, sImageSynoptique;
};

struct TReportEvent {
    int iReportId = 0, iEventId = 0, iObjectId = 0;
    // sImage names the activity picture (one of the kImage names below), or
    // is empty for a row without a picture.
    QString sObjectName, sObjectName2, sDateDebut, sDateFin, sDuree, sLabel, sDistance, sLieu,
        sImage;
};

struct TReportAnomaly {
    int iReportId = 0, iAnoId = 0;
    QString sObjectName, sDate, sType, sDescr;
};

struct TReportData {
    TReportHeader header;
    std::vector<TReportEvent> events;      // in time order
    std::vector<TReportAnomaly> anomalies; // in time order
};

// The rows a report holds when its period has no activity or no anomaly.
inline const QString kNoEvent = QStringLiteral("Aucune activité relevée durant cette période");
inline const QString kNoAnomaly = QStringLiteral("Aucune anomalie relevée durant cette période");

// The activity pictures, by the file names an installation may put beside
// the program to replace the built-in ones.
inline const QString kImageWork = QStringLiteral("bmpTravail.bmp");
inline const QString kImageDriving = QStringLiteral("bmpConduite.bmp");
inline const QString kImageRest = QStringLiteral("bmpRepos.bmp");
inline const QString kImageAvailable = QStringLiteral("bmpDispo.bmp");
inline const QString kImageUnknown = QStringLiteral("bmpUnknown.bmp");

} // namespace report
