#pragma once

// The WEBFLEET records as both programs hold them. Records are plain values;
// every list owns its items (a vector of values), so dropping or replacing a
// list frees what it held. Look-ups hand out pointers into the list, valid
// until the list itself changes.

#include "tdatetime.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace tarv {

// Latitude and longitude that stand for "no position" everywhere.
inline constexpr double kNoLatitude = -91.0;
inline constexpr double kNoLongitude = -181.0;

// WEBFLEET's answer code for a call that went through.
inline const QString kTTWNoError = QStringLiteral("0");
// WEBFLEET's "no data" answer: not a failure, the list is simply empty.
inline const QString kTTWNoData = QStringLiteral("WFCQCS_E0003");
// Code given to failures on this side (network, time-out, unreadable answer).
inline const QString kTTWLocalError = QStringLiteral("-1");
// WEBFLEET's code for a critical error, reported to the maker's support.
inline const QString kTTWCriticalError = QStringLiteral("10000");

// One WEBFLEET driver. FsDescription carries tagged values the client writes
// (contract hours, home coordinates).
struct TTTWDriver {
    QString FsDriverNo; // the key used everywhere
    QString FsName1;    // display name
    QString FsName2;
    QString FsName3;
    QString FsState; // country
    QString FsZip;
    QString FsCity;
    QString FsStreet;
    QString FsTelMobile;
    QString FsTelPrivate;
    QString FsEmail;
    QString FsDescription;
    QString FsCompany;
    int FiCode = 0;
    QString FsObjectNo; // vehicle signed on
    TDateTime FdtSignonTime = 0;
    QString FsDtCardId; // digital tachograph card
    QString FsDtCardCountry;
    QString FsRllButtonId; // identification key
    int FiSignonRole = 0;
    int FiCurrentWorktate = 0; // activity code
    TDateTime FdtCurrentWorktateStart = 0;
    TDateTime FdtCurrentWorktateEnd = 0;
    int FiCurrentWorktateDuration = 0;
    int Tag = 0;

    bool operator==(const TTTWDriver&) const = default;
};

struct TTTWDriverGroup {
    QString FsGroupName;
    int Tag = 0;

    bool operator==(const TTTWDriverGroup&) const = default;
};

// One membership of a driver in a group.
struct TTTWDriverGroupDriver {
    QString FsDriverNo;
    QString FsDriverName;
    QString FsGroupName;
    int Tag = 0;

    bool operator==(const TTTWDriverGroupDriver&) const = default;
};

struct TTTWVehicle {
    QString FsObjectNo;
    QString FsObjectName;
    QString FsLicensePlateNumber;
    QString FsVehicleType;
    int FiWidth = 0;
    int FiLength = 0;
    int FiHeight = 0;
    int FiMaxWeight = 0;
    int FiNetWeight = 0;
    int FiNetLoad = 0;
    int FiPower = 0;
    int FiNumAxes = 0;
    QString FsIdentNumber; // vehicle identification number
    TDateTime FdtRegistrationDate = 0;
    int Tag = 0;

    bool operator==(const TTTWVehicle&) const = default;
};

// A vehicle unit with its last report.
struct TTTWObject {
    QString FsObjectNo;
    QString FsObjectName;
    QString FsObjectClassName;
    QString FsObjectType;
    QString FsDescription;
    int FiLastMsgId = 0;
    int FiDeleted = 0;
    TDateTime FdtMsgTime = 0;
    double FdLatitude = 0;
    double FdLongitude = 0;
    QString FsPosText;
    QString FsPosTextShort;
    int FiSpeed = 0;
    int FiCourse = 0;
    int FiDirection = 0;
    int FiQuality = 0;
    int FiSatellite = 0;
    int FiGpsStatus = 0;
    double FdDestLatitude = 0;
    double FdDestLongitude = 0;
    QString FsDestText;
    QString FsDestEta;
    int FiDestIsOrder = 0;
    int FiDestAddrNr = 0;
    QString FsOrderNo;
    QString FsDriver;
    QString FsCodriver;
    int FiCurrentDriverState = 0; // activity codes
    int FiCurrentCodriverState = 0;
    int Tag = 0;

    bool operator==(const TTTWObject&) const = default;
};

// The same report without description, message id, long position text,
// destination and order.
struct TTTWObjectLight {
    QString FsObjectNo;
    QString FsObjectName;
    QString FsObjectClassName;
    QString FsObjectType;
    int FiDeleted = 0;
    TDateTime FdtMsgTime = 0;
    double FdLatitude = 0;
    double FdLongitude = 0;
    QString FsPosTextShort;
    int FiSpeed = 0;
    int FiCourse = 0;
    int FiDirection = 0;
    int FiQuality = 0;
    int FiSatellite = 0;
    int FiGpsStatus = 0;
    QString FsDriver;
    QString FsCodriver;
    int FiCurrentDriverState = 0;
    int FiCurrentCodriverState = 0;
    int Tag = 0;

    bool operator==(const TTTWObjectLight&) const = default;
};

// A postal address with its position, as WEBFLEET geocodes it; also the
// depot and the drivers' home addresses. Without a position the coordinates
// stay at kNoLatitude/kNoLongitude, so (0, 0) is never mistaken for one.
struct TTTWGeocodedAddress {
    QString FsAddrNr;
    QString FsAddrStreet;
    QString FsAddrZipCode;
    QString FsAddrCity;
    QString FsAddrCountry;
    QString FsPosText;
    QString FsFormattedLatitude;
    QString FsFormattedLongitude;
    double FdLatitude = kNoLatitude;
    double FdLongitude = kNoLongitude;
    int Tag = 0;

    bool HasPosition() const { return FdLatitude > kNoLatitude; }
    bool operator==(const TTTWGeocodedAddress&) const = default;
};

// One track point.
struct TTTWTracks {
    QString FsObjectNo;
    TDateTime FdtPosTime = 0;
    TDateTime FdtReceiveTime = 0;
    double FdLatitude = 0;
    double FdLongitude = 0;
    int FiSpeed = 0;  // km/h
    int FiCourse = 0; // degrees
    int FiRoadType = 0;
    int FiRoadSpeedLimit = 0; // km/h
    double FdFuelUsage = 0;
    int Tag = 0;

    void Assign(const TTTWTracks& other) { *this = other; }
    bool operator==(const TTTWTracks&) const = default;
};

// A WEBFLEET answer split into status, column names and cells. FData is
// rectangular: row r, column c is FData[r * FiColCount + c], a short row
// being padded with empty cells and a long one cut at the header's width.
struct TTTWResponse {
    QString FsErrorId = kTTWNoError;
    QString FsErrorString;
    QStringList FHeader;
    QStringList FData;
    int FiColCount = 0;
    int FiDataCount = 0; // rows

    // "0", or WEBFLEET's "no data" (an empty answer, not a failure).
    bool Succeeded() const { return FsErrorId == kTTWNoError || FsErrorId == kTTWNoData; }
    // Index of a column by name (exact), -1 when absent.
    int ColumnIndex(const QString& name) const { return int(FHeader.indexOf(name)); }
    // The cell, or an empty text outside the table.
    QString Cell(int row, int col) const;
};

// What every list shares: the status of the call that filled it and its
// items, owned by value.
template <class T> class TTTWList {
public:
    using value_type = T;

    QString FsErrorId = kTTWNoError;
    QString FsErrorString;
    std::vector<T> Items;

    int GetCount() const { return int(Items.size()); }
    bool Succeeded() const { return FsErrorId == kTTWNoError || FsErrorId == kTTWNoData; }
    void Clear() { Items.clear(); }
    // Resizes; new items are empty records, a negative length empties.
    void SetLength(int length) { Items.resize(size_t(std::max(0, length))); }

    T& operator[](int i) { return Items[size_t(i)]; }
    const T& operator[](int i) const { return Items[size_t(i)]; }
    auto begin() { return Items.begin(); }
    auto end() { return Items.end(); }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

protected:
    // First item whose field equals the key (whole text, case-sensitive).
    int IndexOf(QString T::*field, const QString& key) const {
        const auto it = std::find_if(Items.begin(), Items.end(),
                                     [&](const T& item) { return item.*field == key; });
        return it == Items.end() ? -1 : int(it - Items.begin());
    }
    T* Find(QString T::*field, const QString& key) {
        const int i = IndexOf(field, key);
        return i < 0 ? nullptr : &Items[size_t(i)];
    }
    const T* Find(QString T::*field, const QString& key) const {
        const int i = IndexOf(field, key);
        return i < 0 ? nullptr : &Items[size_t(i)];
    }
};

class TTTWObjectLightList : public TTTWList<TTTWObjectLight> {
public:
    std::vector<TTTWObjectLight>& Objects() { return Items; }
    const std::vector<TTTWObjectLight>& Objects() const { return Items; }
    void SetObjectLength(int length) { SetLength(length); }
    TTTWObjectLight* GetObjectByNo(const QString& objectNo) {
        return Find(&TTTWObjectLight::FsObjectNo, objectNo);
    }
    const TTTWObjectLight* GetObjectByNo(const QString& objectNo) const {
        return Find(&TTTWObjectLight::FsObjectNo, objectNo);
    }
    int IndexOfByNo(const QString& objectNo) const {
        return IndexOf(&TTTWObjectLight::FsObjectNo, objectNo);
    }
};

class TTTWObjectList : public TTTWList<TTTWObject> {
public:
    std::vector<TTTWObject>& Objects() { return Items; }
    const std::vector<TTTWObject>& Objects() const { return Items; }
    void SetObjectLength(int length) { SetLength(length); }
    TTTWObject* GetObjectByNo(const QString& objectNo) {
        return Find(&TTTWObject::FsObjectNo, objectNo);
    }
    const TTTWObject* GetObjectByNo(const QString& objectNo) const {
        return Find(&TTTWObject::FsObjectNo, objectNo);
    }
};

class TTTWDriverList : public TTTWList<TTTWDriver> {
public:
    std::vector<TTTWDriver>& Drivers() { return Items; }
    const std::vector<TTTWDriver>& Drivers() const { return Items; }
    void SetDriverLength(int length) { SetLength(length); }
    TTTWDriver* GetDriverByNo(const QString& driverNo) {
        return Find(&TTTWDriver::FsDriverNo, driverNo);
    }
    const TTTWDriver* GetDriverByNo(const QString& driverNo) const {
        return Find(&TTTWDriver::FsDriverNo, driverNo);
    }
};

class TTTWDriverGroupList : public TTTWList<TTTWDriverGroup> {
public:
    void SetGroupLength(int length) { SetLength(length); }
    TTTWDriverGroup* GetGroupByName(const QString& name) {
        return Find(&TTTWDriverGroup::FsGroupName, name);
    }
    const TTTWDriverGroup* GetGroupByName(const QString& name) const {
        return Find(&TTTWDriverGroup::FsGroupName, name);
    }
};

// Memberships. The GetAssignBy... selections are new lists holding copies of
// the matching memberships in this list's order, so they stay valid whatever
// becomes of this list.
class TTTWDriverGroupDriverList : public TTTWList<TTTWDriverGroupDriver> {
public:
    void SetGroupLength(int length) { SetLength(length); }
    TTTWDriverGroupDriverList GetAssignByDriverNo(const QString& driverNo) const {
        return Select(&TTTWDriverGroupDriver::FsDriverNo, driverNo);
    }
    TTTWDriverGroupDriverList GetAssignByDriverName(const QString& driverName) const {
        return Select(&TTTWDriverGroupDriver::FsDriverName, driverName);
    }
    TTTWDriverGroupDriverList GetAssignByGroupName(const QString& groupName) const {
        return Select(&TTTWDriverGroupDriver::FsGroupName, groupName);
    }

private:
    TTTWDriverGroupDriverList Select(QString TTTWDriverGroupDriver::*field,
                                     const QString& key) const;
};

class TTTWVehicleList : public TTTWList<TTTWVehicle> {
public:
    std::vector<TTTWVehicle>& Vehicles() { return Items; }
    const std::vector<TTTWVehicle>& Vehicles() const { return Items; }
    void SetVehicleLength(int length) { SetLength(length); }
    TTTWVehicle* GetVehicleByNo(const QString& objectNo) {
        return Find(&TTTWVehicle::FsObjectNo, objectNo);
    }
    const TTTWVehicle* GetVehicleByNo(const QString& objectNo) const {
        return Find(&TTTWVehicle::FsObjectNo, objectNo);
    }
};

class TTTWGeocodedAddressList : public TTTWList<TTTWGeocodedAddress> {
public:
    std::vector<TTTWGeocodedAddress>& Addresses() { return Items; }
    const std::vector<TTTWGeocodedAddress>& Addresses() const { return Items; }
    void SetAddressLength(int length) { SetLength(length); }
};

class TTTWTracksList : public TTTWList<TTTWTracks> {
public:
    std::vector<TTTWTracks>& Tracks() { return Items; }
    const std::vector<TTTWTracks>& Tracks() const { return Items; }
    void SetTracksLength(int length) { SetLength(length); }
};

} // namespace tarv
