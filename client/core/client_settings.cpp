/*
 * Reads and writes the client ini file. ReadSettings fills TClientOptions from the Options and
 * DEPOT sections. ReadLastLogin and SaveLastLogin cover the GUI section. SaveDepotAddress and
 * SaveDisplayOptions each write their keys through a single WriteStrings call. ParseDecimal reads
 * decimal text with the C locale, matching how coordinates are written back.
 */
#include "core/client_settings.h"

#include "inifile.h"

#include <QLocale>

std::optional<double> ParseDecimal(const QString& text) {
    bool ok = false;
    // The C locale accepts "48.5" and rejects "48,5" whatever the user's locale. Surrounding
    // spaces are trimmed first.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

TClientOptions ReadSettings(const QString& iniFile) {
    const tarv::IniFile ini(iniFile);
    TClientOptions o;
    // Only exactly 1 counts as true, so 2 or -1 read as false. DisplayDiagram defaults to 1, so an
    // absent key means the diagram is shown.
    o.bDisplaySynoptic = ini.ReadInteger("Options", "DisplayDiagram", 1) == 1;
    o.FbCheckWorkingTimeDuration = ini.ReadInteger("Options", "AnalyzeCurrentWorkingTime", 0) == 1;
    o.FiMaxWorkingTimeDuration = ini.ReadInteger("Options", "MaxCurrentWorkingTimeDuration", 30);
    o.bDisplayfullVehiName = ini.ReadInteger("Options", "DisplayFullVehicleName", 0) == 1;
    o.bDebugMode = ini.ReadInteger("Options", "Debug", 0) == 1;
    o.bSoapAttachment = ini.ReadInteger("Options", "SoapAttachment", 0) == 1;

    auto& d = o.FDepotAddress;
    d.FsAddrNr = ini.ReadString("DEPOT", "AddrNr");
    d.FsAddrStreet = ini.ReadString("DEPOT", "AddrStreet");
    d.FsAddrZipCode = ini.ReadString("DEPOT", "AddrZipCode");
    d.FsAddrCity = ini.ReadString("DEPOT", "AddrCity");
    d.FsAddrCountry = ini.ReadString("DEPOT", "AddrCountry");
    // The default texts parse as numbers, so absent keys give -91 and -181. Only text that is not
    // a number falls to the kNo values. If either coordinate fails, both are set to them.
    const auto lat = ParseDecimal(ini.ReadString("DEPOT", "Latitude", "-91"));
    const auto lon = ParseDecimal(ini.ReadString("DEPOT", "Longitude", "-181"));
    if (lat && lon) {
        d.FdLatitude = *lat;
        d.FdLongitude = *lon;
    } else {
        d.FdLatitude = tarv::kNoLatitude;
        d.FdLongitude = tarv::kNoLongitude;
    }
    return o;
}

TLastLogin ReadLastLogin(const QString& iniFile) {
    const tarv::IniFile ini(iniFile);
    TLastLogin l;
    l.sAccount = ini.ReadString("GUI", "LastAccount");
    l.sUser = ini.ReadString("GUI", "LastUserLogin");
    l.sLanguage = ini.ReadString("GUI", "LastLanguage", QStringLiteral("Français"));
    return l;
}

bool SaveLastLogin(const QString& iniFile, const TLastLogin& login) {
    tarv::IniFile ini(iniFile);
    // The && stops at the first failed write. Later keys are not attempted, while earlier ones may
    // already be in the file.
    return ini.WriteString("GUI", "LastAccount", login.sAccount) &&
           ini.WriteString("GUI", "LastUserLogin", login.sUser) &&
           ini.WriteString("GUI", "LastLanguage", login.sLanguage);
}

bool SaveDepotAddress(const QString& iniFile, const tarv::TTTWGeocodedAddress& d) {
    // One save: a failure part-way must not leave a new street with the old
    // position.
    return tarv::IniFile(iniFile).WriteStrings(
        QStringLiteral("DEPOT"),
        {{QStringLiteral("AddrNr"), d.FsAddrNr},
         {QStringLiteral("AddrStreet"), d.FsAddrStreet},
         {QStringLiteral("AddrZipCode"), d.FsAddrZipCode},
         {QStringLiteral("AddrCity"), d.FsAddrCity},
         {QStringLiteral("AddrCountry"), d.FsAddrCountry},
         {QStringLiteral("Latitude"), QString::number(d.FdLatitude, 'f', 6)},
         {QStringLiteral("Longitude"), QString::number(d.FdLongitude, 'f', 6)}});
}

bool SaveDisplayOptions(const QString& iniFile, const TClientOptions& o, bool withMinutes) {
    auto flag = [](bool b) {
        // Flags are written as "1" or "0", the values ReadSettings compares against 1.
        return b ? QStringLiteral("1") : QStringLiteral("0");
    };
    QList<std::pair<QString, QString>> keys{
        {QStringLiteral("DisplayDiagram"), flag(o.bDisplaySynoptic)},
        {QStringLiteral("DisplayFullVehicleName"), flag(o.bDisplayfullVehiName)},
        {QStringLiteral("AnalyzeCurrentWorkingTime"), flag(o.FbCheckWorkingTimeDuration)}};
    // Without minutes, the stored MaxCurrentWorkingTimeDuration is left as it is in the file.
    if (withMinutes)
        keys.append({QStringLiteral("MaxCurrentWorkingTimeDuration"),
                     QString::number(o.FiMaxWorkingTimeDuration)});
    return tarv::IniFile(iniFile).WriteStrings(QStringLiteral("Options"), keys);
}
