#pragma once

// The request exchange between the client and the agent: the request types
// and the fixed-size records of the response files, with their conversions
// to and from the backend's records.
//
// A response file is nothing but records laid end to end, written by the
// agent and read by the client, and for the "SA" requests produced by the
// backend itself, so all three must agree on every byte. The record structs
// below hold the values; PackRecord/UnpackRecord move them to and from bytes
// field by field: no struct is ever laid over a buffer, so the C++ compiler's
// own layout plays no part.

#include "tdatetime.h"
#include "u_rms_records.h"
#include "win1252.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <vector>

namespace tarv {

// The number written on the "Request=" line of a request file.
enum class TTARVELRequestType : int {
    srtNone = 0,
    srtGetLocations = 1,
    srtGetDayWorkingTimes = 2,
    srtGetWeekWorkingTimes = 3,
    srtGetMonthWorkingTimes = 4,
    srtGetDayWorkingTimesSA = 5,
    srtGetWeekWorkingTimesSA = 6,
    srtGetMonthWorkingTimesSA = 7,
    srtGetDetailWorkingTimes = 8,
    srtGetDetailWorkingTimesSA = 9,
    srtGetMessages = 10,
    srtGetDrivers = 11,
    srtGetAlerts = 12,
    srtGetPlanning = 13,
    srtGetEntretien = 14,
    srtGetWorkingTimesAlerts = 15,
    srtGetWorkingTimesAlertsSA = 16,
    srtGetStandardPlanning = 17,
    srtGetNoPlannedPlanning = 18,
    srtGetSTTPlanning = 19,
    srtGetDetailTrips = 20,
    srtGetDetailTripsSA = 21,
};

// A length-prefixed string of at most N Windows-1252 bytes, as a record slot
// of N + 1 bytes holds it. Longer input is cut to the first N bytes, so the
// cut happens once, when a text enters a record, and never overruns the
// fields that follow the slot.
template <int N> class ShortString {
    static_assert(N >= 1 && N <= 255, "the length travels in one byte");

public:
    static constexpr int kMaxLength = N;

    ShortString() = default;
    explicit ShortString(QByteArrayView bytes)
        : m_bytes(bytes.first(std::min<qsizetype>(bytes.size(), N)).toByteArray()) {}

    // Characters outside the code page become '?', as the peer's ANSI
    // conversion does.
    static ShortString FromText(QStringView text) { return ShortString(EncodeWin1252(text)); }
    QString ToText() const { return DecodeWin1252(m_bytes); }

    const QByteArray& Bytes() const { return m_bytes; }

    bool operator==(const ShortString&) const = default;

private:
    QByteArray m_bytes;
};

// The records, field by field in slot order: FLD(type, name). Types: qint32,
// TDateTime and double (8-byte IEEE doubles), bool and TRMSAlertType (one
// byte), ShortString<N>. Padding is not listed: it follows from the types
// (see the .cpp), and the stated sizes below are checked against it at
// compile time.

// clang-format off
#define TARV_PACKED_TUnitLocationRECORD(FLD)                                                       \
    FLD(qint32, iUnitID) FLD(ShortString<100>, sCode) FLD(ShortString<128>, sName)                 \
    FLD(qint32, iType) FLD(ShortString<80>, sActivity) FLD(qint32, iResId)                         \
    FLD(ShortString<100>, sResCode) FLD(ShortString<128>, sResName) FLD(TDateTime, dt)             \
    FLD(double, dLati) FLD(double, dLongi) FLD(qint32, X) FLD(qint32, Y) FLD(qint32, iSpeed)       \
    FLD(qint32, iStatus) FLD(qint32, iSocialStatus) FLD(ShortString<255>, sAddress)                \
    FLD(ShortString<20>, sZipCode) FLD(ShortString<128>, sLocality)                                \
    FLD(ShortString<128>, sCountry) FLD(qint32, iDisponibility) FLD(qint32, iPrivacy)              \
    FLD(qint32, iAlarm)

#define TARV_PACKED_TTWTotalWorkingTimeRECORD(FLD)                                                 \
    FLD(ShortString<100>, sDriverNo) FLD(ShortString<128>, sDriverName) FLD(double, dPause)        \
    FLD(double, dDriving) FLD(double, dWorking) FLD(double, dStandBy) FLD(double, dDrivingNight)   \
    FLD(double, dWorkingNight) FLD(double, dStandByNight) FLD(qint32, iMileage)                    \
    FLD(TDateTime, dtStartTime) FLD(TDateTime, dtEndTime) FLD(TDateTime, dtNightStartTime)         \
    FLD(TDateTime, dtLastDrivingStartTime) FLD(TDateTime, dtLastWorkStartTime)                     \
    FLD(double, dServiceCurrentMonth) FLD(double, dServiceCurrentWeek) FLD(double, dDrivingPeriod) \
    FLD(double, dWorkingPeriod) FLD(qint32, iNb10hWeek) FLD(qint32, iNbShortedNightWeek)           \
    FLD(qint32, iError) FLD(ShortString<250>, sError)

#define TARV_PACKED_TTTWWorkingTimesRECORD(FLD)                                                    \
    FLD(qint32, iId) FLD(ShortString<100>, sDriverNo) FLD(ShortString<128>, sDriverName)           \
    FLD(qint32, iRole) FLD(ShortString<100>, sObjectNo) FLD(ShortString<128>, sObjectName)         \
    FLD(TDateTime, dtStartTime) FLD(qint32, iStartOdometer) FLD(ShortString<250>, sStartPosText)   \
    FLD(ShortString<40>, sStartAddrNo) FLD(double, dStartLatitude) FLD(double, dStartLongitude)    \
    FLD(TDateTime, dtEndTime) FLD(qint32, iEndOdometer) FLD(ShortString<250>, sEndPosText)         \
    FLD(ShortString<40>, sEndAddrNo) FLD(double, dEndLatitude) FLD(double, dEndLongitude)          \
    FLD(qint32, iWorkState) FLD(ShortString<100>, sEndObjectNo)                                    \
    FLD(ShortString<128>, sEndObjectName) FLD(qint32, iIsAnalogic) FLD(qint32, Tag)

#define TARV_PACKED_TMessageDataRECORD(FLD)                                                        \
    FLD(qint32, iId) FLD(TDateTime, dDate) FLD(double, dLati) FLD(double, dLongi)                  \
    FLD(qint32, iQuality) FLD(qint32, iUnitId) FLD(qint32, iUserId) FLD(qint32, iStatusId)         \
    FLD(TDateTime, dDateAcq) FLD(qint32, iUserIdAcq) FLD(ShortString<250>, sMsg)                   \
    FLD(qint32, iType) FLD(qint32, iReceived) FLD(qint32, iCommandId) FLD(TDateTime, dLastDate)    \
    FLD(qint32, iLastUserId) FLD(ShortString<128>, sDriverCode) FLD(ShortString<30>, sMsgCode)     \
    FLD(qint32, iOdometer)

#define TARV_PACKED_TAlertDataRECORD(FLD)                                                          \
    FLD(qint32, iAlertID) FLD(TDateTime, dtCreation) FLD(TRMSAlertType, AlertType)                 \
    FLD(qint32, iAccount) FLD(ShortString<255>, sAttributes) FLD(qint32, iUserAcq)                 \
    FLD(TDateTime, dtAcq)

#define TARV_PACKED_TUnitEntretienDataRECORD(FLD)                                                  \
    FLD(qint32, iUnitId) FLD(double, dKMInit) FLD(double, dKMGPS) FLD(TDateTime, dCTLastDate)      \
    FLD(qint32, iCTPeriod) FLD(TDateTime, dREVLastDate) FLD(qint32, iREVPeriod)                    \
    FLD(TDateTime, dLLDBegin) FLD(TDateTime, dLLDEnd) FLD(double, dLLDKMMax)                       \
    FLD(double, dLLDKMInit) FLD(qint32, iKMChrono)

#define TARV_PACKED_TTWWorkingTimesAlertRECORD(FLD)                                                \
    FLD(qint32, iID) FLD(qint32, iAccountId) FLD(qint32, iAlertConfigId) FLD(qint32, iType)        \
    FLD(ShortString<100>, sLabel) FLD(qint32, iUnitId) FLD(ShortString<100>, sResCode)             \
    FLD(ShortString<100>, sResName) FLD(TDateTime, dSendingDate) FLD(TDateTime, dDateFrom)         \
    FLD(TDateTime, dDateTo) FLD(ShortString<100>, sDescription) FLD(double, dValue)                \
    FLD(double, dValueRef)

#define TARV_PACKED_TOperationRECORD(FLD)                                                          \
    FLD(qint32, iID) FLD(ShortString<100>, sCode) FLD(ShortString<128>, sName) FLD(qint32, JobId)  \
    FLD( qint32, GroupId) FLD(TDateTime, dtBegin) FLD(TDateTime, dtEnd) FLD(TDateTime, dtLength)   \
    FLD(TDateTime, dtBeginTh1) FLD(TDateTime, dtEndTh1) FLD(TDateTime, dtBeginTh2)                 \
    FLD(TDateTime, dtEndTh2) FLD(TDateTime, dtRealBegin) FLD(TDateTime, dtRealEnd)                 \
    FLD(qint32, UnittId) FLD(ShortString<250>, sDescription) FLD(qint32, Add_id)                   \
    FLD(ShortString<250>, Add_street) FLD(ShortString<20>, Add_zipcode)                            \
    FLD(ShortString<128>, Add_city) FLD(ShortString<20>, Add_country) FLD( double, Add_dLati)      \
    FLD(double, Add_dLongi) FLD(qint32, Add_iQuality) FLD(double, dLati) FLD(double, dLongi)       \
    FLD(qint32, OperationStatusID) FLD(qint32, OperationTypeID) FLD(qint32, FirstUserId)           \
    FLD( TDateTime, dtFirstChange) FLD(qint32, LastUserId) FLD(TDateTime, dtLastChange)            \
    FLD(qint32, Tag) FLD( qint32, OperationIdRef) FLD(qint32, OperationStepBefore)                 \
    FLD(qint32, OperationDirectLink) FLD(double, dQuantity) FLD(ShortString<20>, sColorCode)       \
    FLD(qint32, iFrozen) FLD(qint32, iOperationLength) FLD(qint32, iOperationArea)                 \
    FLD(qint32, iOperationVolume) FLD(qint32, iUrgency)

// sResName and sCountry have the odd maxima 84 and 22 the peer declares.
#define TARV_PACKED_TTripRECORD(FLD)                                                               \
    FLD(qint32, iID) FLD(bool, bIsEnd) FLD(qint32, iUnitId) FLD(qint32, iResId)                    \
    FLD(ShortString<50>, sResCode) FLD(ShortString<84>, sResName) FLD(TDateTime, dtDate)           \
    FLD(double, dLati) FLD(double, dLongi) FLD(ShortString<100>, sAddress)                         \
    FLD(ShortString<6>, sZipCode) FLD(ShortString<80>, sLocality) FLD(ShortString<22>, sCountry)   \
    FLD(qint32, iPrivacy) FLD(qint32, iEngineLoad) FLD(qint32, iEngineRPM)                         \
    FLD(qint32, iEngineRuntimeSinceStart) FLD(qint32, iDistWithMILOn)                              \
    FLD(qint32, iAcceleratorPedalPos) FLD(qint32, iTotalFuelUsed) FLD(qint32, iOdometer)           \
    FLD(qint32, iAvaFuelConsump) FLD(qint32, iCO2) FLD(qint32, Tag)
// clang-format on

// Every record: R(record, size in bytes, backend record it carries).
#define TARV_ALL_PACKED_RECORDS(R)                                                                 \
    R(TUnitLocationRECORD, 1152, TRMSUnitLocationData)                                             \
    R(TTWTotalWorkingTimeRECORD, 632, TTWTotalWorkingTime)                                         \
    R(TTTWWorkingTimesRECORD, 1360, TTTWWorkingTimes)                                              \
    R(TMessageDataRECORD, 504, TRMSMessageData)                                                    \
    R(TAlertDataRECORD, 296, TRMSAlertData)                                                        \
    R(TUnitEntretienDataRECORD, 96, TRMSUnitEntretienData)                                         \
    R(TTWWorkingTimesAlertRECORD, 472, TTWWorkingTimesAlert)                                       \
    R(TOperationRECORD, 1160, TRMSOperationData)                                                   \
    R(TTripRECORD, 432, TRMSTripData)

template <class D> struct PackedRecordFor; // D: a backend record

#define TARV_PACKED_FIELD(T, n) T n{};
#define TARV_PACKED_RECORD(R, N, D)                                                                \
    struct R {                                                                                     \
        static constexpr qsizetype kSize = N;                                                      \
        TARV_PACKED_##R(TARV_PACKED_FIELD) bool operator==(const R&) const = default;              \
    };                                                                                             \
    template <> struct PackedRecordFor<D> { using type = R; };
TARV_ALL_PACKED_RECORDS(TARV_PACKED_RECORD)
#undef TARV_PACKED_RECORD
#undef TARV_PACKED_FIELD

// One record <-> its R::kSize bytes. Padding and the bytes after a string's
// length are written as zeros and never read. UnpackRecord reads the first
// R::kSize bytes; a shorter view gives an empty record. A length byte above
// the slot's maximum (a damaged file) is read as the maximum.
//
// Record <-> backend record: every field of the record carries the backend
// field of the same name ("F" + name; the backend spells three of them
// FiID, FdServiceCurrentweek and FdValueref); elements the record has no
// slot for come back with the values of a new backend record. An operation's "Add_"
// fields carry its address, OperationStatusID and OperationTypeID the ids of
// its status and type. A trip's date-time travels as a UTC day count; an
// invalid date-time travels as 0 and 0 comes back invalid.
#define TARV_PACKED_API(R, N, D)                                                                   \
    QByteArray PackRecord(const R& r);                                                             \
    void UnpackRecord(QByteArrayView bytes, R& r);                                                 \
    R ToRecord(const D& d);                                                                        \
    D ToDomain(const R& r);
TARV_ALL_PACKED_RECORDS(TARV_PACKED_API)
#undef TARV_PACKED_API

template <class R> R UnpackRecord(QByteArrayView bytes) {
    R r;
    UnpackRecord(bytes, r);
    return r;
}

// A message text as the client shows it: the text read from the record is
// turned back into its Windows-1252 bytes and those are decoded as UTF-8;
// text that is not valid UTF-8 becomes empty. Message texts arrive as UTF-8
// bytes that the record carries one byte a character, hence the second
// decoding on the reading side only.
QString RepairUtf8Text(const QString& text);

// A whole response: the records of `items` laid end to end, and back. Only
// whole records are read; bytes left after the last one are ignored.
// Reading messages also repairs their texts (RepairUtf8Text); writing
// leaves them as they are.
template <class D> QByteArray EncodeResponse(const std::vector<D>& items);
template <class D> std::vector<D> DecodeResponse(QByteArrayView bytes);

} // namespace tarv
