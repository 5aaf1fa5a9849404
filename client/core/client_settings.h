#pragma once

#include "u_rms_tomtomwork_type.h"

#include <QString>

#include <optional>

// The client ini file (program file with ".ini"): display and working-time
// options, the depot, the remembered sign-in and the support contact.
struct TClientOptions {
    bool bDisplaySynoptic = true;            // Options/DisplayDiagram
    bool FbCheckWorkingTimeDuration = false; // Options/AnalyzeCurrentWorkingTime
    int FiMaxWorkingTimeDuration = 30;       // Options/MaxCurrentWorkingTimeDuration, minutes
    bool bDisplayfullVehiName = false;       // Options/DisplayFullVehicleName
    bool bDebugMode = false;                 // Options/Debug
    bool bSoapAttachment = false;            // Options/SoapAttachment
    tarv::TTTWGeocodedAddress FDepotAddress; // DEPOT
};

struct TLastLogin {
    QString sAccount;
    QString sUser;
    QString sLanguage = QStringLiteral("Français");
};

// Reads the Options and DEPOT sections; absent keys take their defaults and
// a depot coordinate that is not a number makes the depot unknown.
TClientOptions ReadSettings(const QString& iniFile);
TLastLogin ReadLastLogin(const QString& iniFile);
// Returns false when the file could not be written.
bool SaveLastLogin(const QString& iniFile, const TLastLogin& login);
bool SaveDepotAddress(const QString& iniFile, const tarv::TTTWGeocodedAddress& depot);
// The display options of the drivers list, in one save: DisplayDiagram,
// DisplayFullVehicleName, AnalyzeCurrentWorkingTime, then
// MaxCurrentWorkingTimeDuration only `withMinutes`.
bool SaveDisplayOptions(const QString& iniFile, const TClientOptions& options, bool withMinutes);

// Decimal text with "." whatever the locale; nullopt when not a number.
std::optional<double> ParseDecimal(const QString& text);
