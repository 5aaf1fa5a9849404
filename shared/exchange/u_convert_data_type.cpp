#include "u_convert_data_type.h"

#include "textfile.h"

#include <QStringDecoder>

#include <QtEndian>
#include <optional>

#include <bit>
#include <cstring>

namespace tarv {

namespace {

// How the slots are laid out. The peer declares these records without the
// "packed" keyword, so its compiler aligns them with its default 8-byte
// alignment:
//  - each field starts at the next multiple of its own alignment: 8 for
//    doubles and dates, 4 for 32-bit integers, 1 for one-byte values and for
//    strings (a string[N] is N + 1 bytes of single bytes);
//  - the record ends at the next multiple of its largest alignment (8 for
//    all nine records, which all hold a double or a date).
// The packed rule does not fit: it would make the positions record 1148
// bytes, not 1152. The static_asserts below hold every record to its size.

template <class T> struct Slot;

template <> struct Slot<qint32> {
    static constexpr int kSize = 4;
    static constexpr int kAlign = 4;
    static void Put(char* at, qint32 v) { qToLittleEndian(v, at); }
    static qint32 Get(const char* at) { return qFromLittleEndian<qint32>(at); }
};

// TDateTime is a double as well: dates take the same slot.
template <> struct Slot<double> {
    static constexpr int kSize = 8;
    static constexpr int kAlign = 8;
    static void Put(char* at, double v) { qToLittleEndian(std::bit_cast<quint64>(v), at); }
    static double Get(const char* at) {
        return std::bit_cast<double>(qFromLittleEndian<quint64>(at));
    }
};

template <> struct Slot<bool> {
    static constexpr int kSize = 1;
    static constexpr int kAlign = 1;
    static void Put(char* at, bool v) { *at = v ? 1 : 0; }
    static bool Get(const char* at) { return *at != 0; }
};

// The alert type travels as its ordinal in one byte; an ordinal this side
// does not know reads as atUnknown, as on the backend's wire.
template <> struct Slot<TRMSAlertType> {
    static constexpr int kSize = 1;
    static constexpr int kAlign = 1;
    static void Put(char* at, TRMSAlertType v) { *at = static_cast<char>(v); }
    static TRMSAlertType Get(const char* at) {
        const int ordinal = static_cast<unsigned char>(*at);
        return ordinal <= static_cast<int>(TRMSAlertType::atNA)
                   ? static_cast<TRMSAlertType>(ordinal)
                   : TRMSAlertType::atUnknown;
    }
};

template <int N> struct Slot<ShortString<N>> {
    static constexpr int kSize = N + 1;
    static constexpr int kAlign = 1;
    static void Put(char* at, const ShortString<N>& v) {
        const QByteArray& bytes = v.Bytes();
        at[0] = static_cast<char>(bytes.size());
        std::memcpy(at + 1, bytes.constData(), size_t(bytes.size()));
    }
    static ShortString<N> Get(const char* at) {
        const int length = std::min(static_cast<int>(static_cast<unsigned char>(at[0])), N);
        return ShortString<N>(QByteArrayView(at + 1, length));
    }
};

constexpr int AlignUp(int offset, int alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

// Walks a record's slots in order; the one place the layout rule lives.
class Cursor {
public:
    template <class T> constexpr int Next() {
        m_offset = AlignUp(m_offset, Slot<T>::kAlign);
        const int at = m_offset;
        m_offset += Slot<T>::kSize;
        m_align = std::max(m_align, Slot<T>::kAlign);
        return at;
    }
    constexpr int RecordSize() const { return AlignUp(m_offset, m_align); }

private:
    int m_offset = 0;
    int m_align = 1;
};

#define TARV_LAYOUT_STEP(T, n) c.Next<T>();
#define TARV_LAYOUT_CHECK(R, N, D)                                                                 \
    constexpr int LaidOutSize##R() {                                                               \
        Cursor c;                                                                                  \
        TARV_PACKED_##R(TARV_LAYOUT_STEP) return c.RecordSize();                                   \
    }                                                                                              \
    static_assert(LaidOutSize##R() == R::kSize, #R ": the slots do not add up to its size");
TARV_ALL_PACKED_RECORDS(TARV_LAYOUT_CHECK)
#undef TARV_LAYOUT_CHECK
#undef TARV_LAYOUT_STEP

// Record field <-> backend field. Numbers, flags and the alert type are the
// same type on both sides; texts and the trip's date-time are converted.
template <class T> void Pack(T& r, const T& d) {
    r = d;
}
template <int N> void Pack(ShortString<N>& r, const QString& d) {
    r = ShortString<N>::FromText(d);
}
void Pack(TDateTime& r, const QDateTime& d) {
    r = d.isValid() ? ToTDateTime(d.toUTC()) : 0;
}

template <class T> void Unpack(T& d, const T& r) {
    d = r;
}
template <int N> void Unpack(QString& d, const ShortString<N>& r) {
    d = r.ToText();
}
void Unpack(QDateTime& d, TDateTime r) {
    // 0 stands for "no date": a value that reads as the instant 0 itself (one
    // within half a millisecond of it, from a damaged file) is no date either,
    // as writing it back would say.
    const QDateTime dt = r != 0 ? FromTDateTime(r, Qt::UTC) : QDateTime();
    d = dt.isValid() && ToTDateTime(dt) != 0 ? dt : QDateTime();
}

// Which backend field each record field carries: B(record field, backend
// field). Nearly all share their name; the exceptions are spelt out.

// clang-format off
#define TARV_BIND_TUnitLocationRECORD(B)                                                           \
    B(iUnitID, FiUnitID) B(sCode, FsCode) B(sName, FsName) B(iType, FiType)                        \
    B(sActivity, FsActivity) B(iResId, FiResId) B(sResCode, FsResCode) B(sResName, FsResName)      \
    B(dt, Fdt) B(dLati, FdLati) B(dLongi, FdLongi) B(X, FX) B(Y, FY) B(iSpeed, FiSpeed)            \
    B(iStatus, FiStatus) B(iSocialStatus, FiSocialStatus) B(sAddress, FsAddress)                   \
    B(sZipCode, FsZipCode) B(sLocality, FsLocality) B(sCountry, FsCountry)                         \
    B(iDisponibility, FiDisponibility) B(iPrivacy, FiPrivacy) B(iAlarm, FiAlarm)

// The backend spells the weekly service "dServiceCurrentweek".
#define TARV_BIND_TTWTotalWorkingTimeRECORD(B)                                                     \
    B(sDriverNo, FsDriverNo) B(sDriverName, FsDriverName) B(dPause, FdPause)                       \
    B(dDriving, FdDriving) B(dWorking, FdWorking) B(dStandBy, FdStandBy)                           \
    B(dDrivingNight, FdDrivingNight) B(dWorkingNight, FdWorkingNight)                              \
    B(dStandByNight, FdStandByNight) B(iMileage, FiMileage) B(dtStartTime, FdtStartTime)           \
    B(dtEndTime, FdtEndTime) B(dtNightStartTime, FdtNightStartTime)                                \
    B(dtLastDrivingStartTime, FdtLastDrivingStartTime)                                             \
    B(dtLastWorkStartTime, FdtLastWorkStartTime) B(dServiceCurrentMonth, FdServiceCurrentMonth)    \
    B(dServiceCurrentWeek, FdServiceCurrentweek) B(dDrivingPeriod, FdDrivingPeriod)                \
    B(dWorkingPeriod, FdWorkingPeriod) B(iNb10hWeek, FiNb10hWeek)                                  \
    B(iNbShortedNightWeek, FiNbShortedNightWeek) B(iError, FiError) B(sError, FsError)

#define TARV_BIND_TTTWWorkingTimesRECORD(B)                                                        \
    B(iId, FiID) B(sDriverNo, FsDriverNo) B(sDriverName, FsDriverName) B(iRole, FiRole)            \
    B(sObjectNo, FsObjectNo) B(sObjectName, FsObjectName) B(dtStartTime, FdtStartTime)             \
    B(iStartOdometer, FiStartOdometer) B(sStartPosText, FsStartPosText)                            \
    B(sStartAddrNo, FsStartAddrNo) B(dStartLatitude, FdStartLatitude)                              \
    B(dStartLongitude, FdStartLongitude) B(dtEndTime, FdtEndTime) B(iEndOdometer, FiEndOdometer)   \
    B(sEndPosText, FsEndPosText) B(sEndAddrNo, FsEndAddrNo) B(dEndLatitude, FdEndLatitude)         \
    B(dEndLongitude, FdEndLongitude) B(iWorkState, FiWorkState) B(sEndObjectNo, FsEndObjectNo)     \
    B(sEndObjectName, FsEndObjectName) B(iIsAnalogic, FiIsAnalogic) B(Tag, FTag)

#define TARV_BIND_TMessageDataRECORD(B)                                                            \
    B(iId, FiId) B(dDate, FdDate) B(dLati, FdLati) B(dLongi, FdLongi) B(iQuality, FiQuality)       \
    B(iUnitId, FiUnitId) B(iUserId, FiUserId) B(iStatusId, FiStatusId) B(dDateAcq, FdDateAcq)      \
    B(iUserIdAcq, FiUserIdAcq) B(sMsg, FsMsg) B(iType, FiType) B(iReceived, FiReceived)            \
    B(iCommandId, FiCommandId) B(dLastDate, FdLastDate) B(iLastUserId, FiLastUserId)               \
    B(sDriverCode, FsDriverCode) B(sMsgCode, FsMsgCode) B(iOdometer, FiOdometer)

#define TARV_BIND_TAlertDataRECORD(B)                                                              \
    B(iAlertID, FiAlertID) B(dtCreation, FdtCreation) B(AlertType, FAlertType)                     \
    B(iAccount, FiAccount) B(sAttributes, FsAttributes) B(iUserAcq, FiUserAcq) B(dtAcq, FdtAcq)

#define TARV_BIND_TUnitEntretienDataRECORD(B)                                                      \
    B(iUnitId, FiUnitId) B(dKMInit, FdKMInit) B(dKMGPS, FdKMGPS) B(dCTLastDate, FdCTLastDate)      \
    B(iCTPeriod, FiCTPeriod) B(dREVLastDate, FdREVLastDate) B(iREVPeriod, FiREVPeriod)             \
    B(dLLDBegin, FdLLDBegin) B(dLLDEnd, FdLLDEnd) B(dLLDKMMax, FdLLDKMMax)                         \
    B(dLLDKMInit, FdLLDKMInit) B(iKMChrono, FiKMChrono)

// The backend spells the reference value "dValueref".
#define TARV_BIND_TTWWorkingTimesAlertRECORD(B)                                                    \
    B(iID, FiID) B(iAccountId, FiAccountId) B(iAlertConfigId, FiAlertConfigId) B(iType, FiType)    \
    B(sLabel, FsLabel) B(iUnitId, FiUnitId) B(sResCode, FsResCode) B(sResName, FsResName)          \
    B(dSendingDate, FdSendingDate) B(dDateFrom, FdDateFrom) B(dDateTo, FdDateTo)                   \
    B(sDescription, FsDescription) B(dValue, FdValue) B(dValueRef, FdValueref)

// The record flattens the operation's address, status and type; reading it
// back fills new nested records with just these values.
#define TARV_BIND_TOperationRECORD(B)                                                              \
    B(iID, FiID) B(sCode, FsCode) B(sName, FsName) B(JobId, FJobId) B(GroupId, FGroupId)           \
    B(dtBegin, FdtBegin) B(dtEnd, FdtEnd) B(dtLength, FdtLength) B(dtBeginTh1, FdtBeginTh1)        \
    B(dtEndTh1, FdtEndTh1) B(dtBeginTh2, FdtBeginTh2) B(dtEndTh2, FdtEndTh2)                       \
    B(dtRealBegin, FdtRealBegin) B( dtRealEnd, FdtRealEnd) B(UnittId, FUnittId)                    \
    B(sDescription, FsDescription) B(Add_id, FAddress.FiId) B(Add_street, FAddress.FsAddress1)     \
    B(Add_zipcode, FAddress.FsZipCode) B(Add_city, FAddress.FsLocality)                            \
    B(Add_country, FAddress.FsCountry) B( Add_dLati, FAddress.FdLati)                              \
    B(Add_dLongi, FAddress.FdLongi) B(Add_iQuality, FAddress.FiQualityGeo) B(dLati, FdLati)        \
    B(dLongi, FdLongi) B(OperationStatusID, FOperationStatus.FiID)                                 \
    B(OperationTypeID, FOperationType.FiID) B(FirstUserId, FFirstUserId)                           \
    B(dtFirstChange, FdtFirstChange) B(LastUserId, FLastUserId) B(dtLastChange, FdtLastChange)     \
    B(Tag, FTag) B(OperationIdRef, FOperationIdRef) B(OperationStepBefore, FOperationStepBefore)   \
    B( OperationDirectLink, FOperationDirectLink) B(dQuantity, FdQuantity)                         \
    B(sColorCode, FsColorCode) B(iFrozen, FiFrozen) B(iOperationLength, FiOperationLength)         \
    B(iOperationArea, FiOperationArea) B(iOperationVolume, FiOperationVolume)                      \
    B(iUrgency, FiUrgency)

#define TARV_BIND_TTripRECORD(B)                                                                   \
    B(iID, FiID) B(bIsEnd, FbIsEnd) B(iUnitId, FiUnitId) B(iResId, FiResId) B(sResCode, FsResCode) \
    B(sResName, FsResName) B(dtDate, FdtDate) B(dLati, FdLati) B(dLongi, FdLongi)                  \
    B(sAddress, FsAddress) B(sZipCode, FsZipCode) B(sLocality, FsLocality) B(sCountry, FsCountry)  \
    B(iPrivacy, FiPrivacy) B(iEngineLoad, FiEngineLoad) B(iEngineRPM, FiEngineRPM)                 \
    B(iEngineRuntimeSinceStart, FiEngineRuntimeSinceStart) B(iDistWithMILOn, FiDistWithMILOn)      \
    B(iAcceleratorPedalPos, FiAcceleratorPedalPos) B(iTotalFuelUsed, FiTotalFuelUsed)              \
    B(iOdometer, FiOdometer) B(iAvaFuelConsump, FiAvaFuelConsump) B(iCO2, FiCO2) B(Tag, FTag)
// clang-format on

// Reading applies the client's corrections once the records are converted:
// only message texts have one.
template <class D> void FinishReading(std::vector<D>&) {}
void FinishReading(std::vector<TRMSMessageData>& messages) {
    for (TRMSMessageData& m : messages)
        m.FsMsg = RepairUtf8Text(m.FsMsg);
}

} // namespace

#define TARV_WRITE_SLOT(T, n) Slot<T>::Put(base + c.Next<T>(), r.n);
#define TARV_READ_SLOT(T, n) r.n = Slot<T>::Get(base + c.Next<T>());
#define TARV_TO_RECORD(rf, df) Pack(r.rf, d.df);
#define TARV_TO_DOMAIN(rf, df) Unpack(d.df, r.rf);
#define TARV_PACKED_IMPL(R, N, D)                                                                  \
    QByteArray PackRecord(const R& r) {                                                            \
        QByteArray out(R::kSize, '\0');                                                            \
        char* base = out.data();                                                                   \
        Cursor c;                                                                                  \
        TARV_PACKED_##R(TARV_WRITE_SLOT) return out;                                               \
    }                                                                                              \
    void UnpackRecord(QByteArrayView bytes, R& r) {                                                \
        r = R{};                                                                                   \
        if (bytes.size() < R::kSize)                                                               \
            return;                                                                                \
        const char* base = bytes.data();                                                           \
        Cursor c;                                                                                  \
        TARV_PACKED_##R(TARV_READ_SLOT)                                                            \
    }                                                                                              \
    R ToRecord(const D& d) {                                                                       \
        R r;                                                                                       \
        TARV_BIND_##R(TARV_TO_RECORD) return r;                                                    \
    }                                                                                              \
    D ToDomain(const R& r) {                                                                       \
        D d;                                                                                       \
        TARV_BIND_##R(TARV_TO_DOMAIN) return d;                                                    \
    }
TARV_ALL_PACKED_RECORDS(TARV_PACKED_IMPL)
#undef TARV_PACKED_IMPL
#undef TARV_TO_DOMAIN
#undef TARV_TO_RECORD
#undef TARV_READ_SLOT
#undef TARV_WRITE_SLOT

QString RepairUtf8Text(const QString& text) {
    const QByteArray bytes = EncodeWin1252(text);
    if (auto decoded = DecodeStrictUtf8(bytes))
        return *decoded;
    // A text cut at its slot's limit (250 bytes) can end inside a character:
    // drop that partial character rather than the message.
    constexpr qsizetype kMessageSlot = 250;
    for (int cut = 1; bytes.size() >= kMessageSlot && cut <= 3 && cut < bytes.size(); ++cut)
        if ((static_cast<unsigned char>(bytes[bytes.size() - cut]) & 0xC0) == 0xC0) {
            if (auto decoded = DecodeStrictUtf8(bytes.left(bytes.size() - cut)))
                return *decoded;
            break;
        }
    // Not UTF-8 at all: the text was plain already and is kept as it is,
    // never thrown away.
    return text;
}

template <class D> QByteArray EncodeResponse(const std::vector<D>& items) {
    using R = typename PackedRecordFor<D>::type;
    QByteArray out;
    out.reserve(qsizetype(items.size()) * R::kSize);
    for (const D& d : items)
        out += PackRecord(ToRecord(d));
    return out;
}

template <class D> std::vector<D> DecodeResponse(QByteArrayView bytes) {
    using R = typename PackedRecordFor<D>::type;
    const qsizetype count = bytes.size() / R::kSize;
    std::vector<D> items;
    items.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        items.push_back(ToDomain(UnpackRecord<R>(bytes.sliced(i * R::kSize, R::kSize))));
    FinishReading(items);
    return items;
}

#define TARV_RESPONSE_INSTANCES(R, N, D)                                                           \
    template QByteArray EncodeResponse<D>(const std::vector<D>&);                                  \
    template std::vector<D> DecodeResponse<D>(QByteArrayView);
TARV_ALL_PACKED_RECORDS(TARV_RESPONSE_INSTANCES)
#undef TARV_RESPONSE_INSTANCES

} // namespace tarv
