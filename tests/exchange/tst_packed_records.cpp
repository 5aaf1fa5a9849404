// The response records of the request exchange: their byte images, checked
// against the layouts the agent, the client and the backend share, the text
// slots, and the reading of a whole response buffer.
//
// Each record kind has one sample whose every carried field holds its own
// value, so a field written to the wrong slot, or read into the wrong field,
// cannot go unnoticed.

#include "u_convert_data_type.h"

#include <QtEndian>
#include <QtTest>

#include <bit>
#include <functional>
#include <utility>
#include <vector>

using namespace tarv;

namespace {

// Each field of the position holds its own value, and the two names carry accented letters, so
// these text slots go through the code page rather than plain ASCII.
TRMSUnitLocationData SampleLocation() {
    TRMSUnitLocationData d;
    d.FiUnitID = 1001;
    d.FsCode = QStringLiteral("U-17");
    d.FsName = QStringLiteral("Camion frigorifique é");
    d.FiType = 1003;
    d.FsActivity = QStringLiteral("Livraison");
    d.FiResId = 1005;
    d.FsResCode = QStringLiteral("CH-042");
    d.FsResName = QStringLiteral("Léa Dupont");
    // Dates are day numbers with a fraction of a day, so 45356.25 is six in the morning of the day
    // whose noon is 45356.5.
    d.Fdt = 45356.25;
    d.FdLati = 48.8566;
    d.FdLongi = 2.3522;
    d.FX = 1011;
    d.FY = 1012;
    d.FiSpeed = 87;
    d.FiStatus = 1014;
    d.FiSocialStatus = 1015;
    d.FsAddress = QStringLiteral("12 rue de la Paix");
    d.FsZipCode = QStringLiteral("75002");
    d.FsLocality = QStringLiteral("Paris");
    d.FsCountry = QStringLiteral("France");
    d.FiDisponibility = 1020;
    d.FiPrivacy = 1021;
    d.FiAlarm = 1022;
    return d;
}

// Each duration is a different power-of-two fraction of a day (0.03125 is 1/32), so no two double
// fields share a value and a swap of any two shows in the comparison.
TTWTotalWorkingTime SampleTotals() {
    TTWTotalWorkingTime d;
    d.FsDriverNo = QStringLiteral("ACME.0042");
    d.FsDriverName = QStringLiteral("Benoît Lefèvre");
    d.FdPause = 0.03125;
    d.FdDriving = 0.25;
    d.FdWorking = 0.0625;
    d.FdStandBy = 0.015625;
    d.FdDrivingNight = 0.125;
    d.FdWorkingNight = 0.0078125;
    d.FdStandByNight = 0.00390625;
    d.FiMileage = 412345;
    d.FdtStartTime = 45356.25;
    d.FdtEndTime = 45356.75;
    d.FdtNightStartTime = 45356.875;
    d.FdtLastDrivingStartTime = 45356.5;
    d.FdtLastWorkStartTime = 45356.625;
    d.FdServiceCurrentMonth = 7.5;
    d.FdServiceCurrentweek = 2.25;
    d.FdDrivingPeriod = 0.1875;
    d.FdWorkingPeriod = 0.3125;
    d.FiNb10hWeek = 2;
    d.FiNbShortedNightWeek = 3;
    d.FiError = 404;
    d.FsError = QStringLiteral("Carte absente");
    return d;
}

// Start and end differ in every field, the odometers by 250, so a start field read into its end
// counterpart, or the reverse, breaks the round trip.
TTTWWorkingTimes SampleActivity() {
    TTTWWorkingTimes d;
    d.FiID = 2001;
    d.FsDriverNo = QStringLiteral("ACME.0042");
    d.FsDriverName = QStringLiteral("Benoît Lefèvre");
    d.FiRole = 2004;
    d.FsObjectNo = QStringLiteral("V-88");
    d.FsObjectName = QStringLiteral("AB-123-CD");
    d.FdtStartTime = 45356.25;
    d.FiStartOdometer = 120000;
    d.FsStartPosText = QStringLiteral("Dépôt de Rungis");
    d.FsStartAddrNo = QStringLiteral("A1");
    d.FdStartLatitude = 48.75;
    d.FdStartLongitude = 2.375;
    d.FdtEndTime = 45356.5;
    d.FiEndOdometer = 120250;
    d.FsEndPosText = QStringLiteral("Orléans centre");
    d.FsEndAddrNo = QStringLiteral("B2");
    d.FdEndLatitude = 47.875;
    d.FdEndLongitude = 1.875;
    d.FiWorkState = 3;
    d.FsEndObjectNo = QStringLiteral("V-89");
    d.FsEndObjectName = QStringLiteral("EF-456-GH");
    d.FiIsAnalogic = 1;
    d.FTag = 2023;
    return d;
}

// Driver code and message code stay ASCII, so only FsMsg tests the accented and degree characters.
TRMSMessageData SampleMessage() {
    TRMSMessageData d;
    d.FiId = 3001;
    d.FdDate = 45356.5;
    d.FdLati = 43.25;
    d.FdLongi = 5.375;
    d.FiQuality = 3005;
    d.FiUnitId = 3006;
    d.FiUserId = 3007;
    d.FiStatusId = 3008;
    d.FdDateAcq = 45357.75;
    d.FiUserIdAcq = 3010;
    // Not UTF-8 once in the code page: record conversion alone must leave it
    // as it is, only the reading of a response repairs message texts.
    d.FsMsg = QStringLiteral("Arrivé au quai n°3");
    d.FiType = 3012;
    d.FiReceived = 3013;
    d.FiCommandId = 3014;
    d.FdLastDate = 45358.125;
    d.FiLastUserId = 3016;
    d.FsDriverCode = QStringLiteral("CH-042");
    d.FsMsgCode = QStringLiteral("QUAI");
    d.FiOdometer = 3019;
    return d;
}

// atSectorExit packs as the non-zero byte 16, so a type byte that was never written would not read
// back as this sample.
TRMSAlertData SampleAlert() {
    TRMSAlertData d;
    d.FiAlertID = 4001;
    d.FdtCreation = 45356.5;
    d.FAlertType = TRMSAlertType::atSectorExit;
    d.FiAccount = 4004;
    d.FsAttributes = QStringLiteral("secteur=Nord;vitesse=92");
    d.FiUserAcq = 4006;
    d.FdtAcq = 45356.625;
    return d;
}

// Dates and periods are whole numbers and only the kilometre fields carry fractions, with 12.75 in
// FdLLDKMInit to tell it from the whole FdLLDKMMax.
TRMSUnitEntretienData SampleMaintenance() {
    TRMSUnitEntretienData d;
    d.FiUnitId = 5001;
    d.FdKMInit = 1500.5;
    d.FdKMGPS = 98765.25;
    d.FdCTLastDate = 45000;
    d.FiCTPeriod = 365;
    d.FdREVLastDate = 45100;
    d.FiREVPeriod = 180;
    d.FdLLDBegin = 44000;
    d.FdLLDEnd = 46000;
    d.FdLLDKMMax = 150000;
    d.FdLLDKMInit = 12.75;
    d.FiKMChrono = 5012;
    return d;
}

TTWWorkingTimesAlert SampleInfraction() {
    TTWWorkingTimesAlert d;
    d.FiID = 6001;
    d.FiAccountId = 6002;
    d.FiAlertConfigId = 6003;
    d.FiType = 6004;
    d.FsLabel = QStringLiteral("Conduite continue dépassée");
    d.FiUnitId = 6006;
    d.FsResCode = QStringLiteral("ACME.0042");
    d.FsResName = QStringLiteral("Benoît Lefèvre");
    d.FdSendingDate = 45356.75;
    d.FdDateFrom = 45356.25;
    d.FdDateTo = 45356.5;
    d.FsDescription = QStringLiteral("4h32 sans pause");
    d.FdValue = 0.1875;
    // FdValueref lies 1/128 below FdValue, so the two neighbouring doubles differ while both stay
    // exact binary fractions.
    d.FdValueref = 0.1875 - 0.0078125;
    return d;
}

// Besides its own fields it fills the nested address and only the id of the nested status and type
// objects, which fieldOffsets finds at 1048 and 1052.
TRMSOperationData SampleOperation() {
    TRMSOperationData d;
    d.FiID = 7001;
    d.FsCode = QStringLiteral("OPE-7001");
    d.FsName = QStringLiteral("Enlèvement palettes");
    d.FJobId = 7004;
    d.FGroupId = 7005;
    d.FdtBegin = 45356.25;
    d.FdtEnd = 45356.375;
    d.FdtLength = 0.125;
    d.FdtBeginTh1 = 45356.3125;
    d.FdtEndTh1 = 45356.4375;
    d.FdtBeginTh2 = 45356.5625;
    d.FdtEndTh2 = 45356.6875;
    d.FdtRealBegin = 45356.265625;
    d.FdtRealEnd = 45356.390625;
    d.FUnittId = 7015;
    d.FsDescription = QStringLiteral("Quai 4, demander M. Roux");
    d.FAddress.FiId = 7017;
    d.FAddress.FsAddress1 = QStringLiteral("3 place Bellecour");
    d.FAddress.FsZipCode = QStringLiteral("69002");
    d.FAddress.FsLocality = QStringLiteral("Lyon");
    d.FAddress.FsCountry = QStringLiteral("France");
    d.FAddress.FdLati = 45.75;
    d.FAddress.FdLongi = 4.8125;
    d.FAddress.FiQualityGeo = 7024;
    d.FdLati = 45.5;
    d.FdLongi = 4.625;
    d.FOperationStatus.FiID = 7027;
    d.FOperationType.FiID = 7028;
    d.FFirstUserId = 7029;
    d.FdtFirstChange = 45350.5;
    d.FLastUserId = 7031;
    d.FdtLastChange = 45355.5;
    d.FTag = 7033;
    d.FOperationIdRef = 7034;
    d.FOperationStepBefore = 7035;
    d.FOperationDirectLink = 7036;
    d.FdQuantity = 33.5;
    d.FsColorCode = QStringLiteral("#FF8800");
    d.FiFrozen = 1;
    d.FiOperationLength = 7040;
    d.FiOperationArea = 7041;
    d.FiOperationVolume = 7042;
    d.FiUrgency = 7043;
    return d;
}

// 5 March 2024 at noon UTC is day 45356.5.
const QDateTime kTripDate(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);

TRMSTripData SampleTrip() {
    TRMSTripData d;
    d.FiID = 8001;
    d.FbIsEnd = true;
    d.FiUnitId = 8003;
    d.FiResId = 8004;
    d.FsResCode = QStringLiteral("CH-042");
    d.FsResName = QStringLiteral("Léa Dupont");
    d.FdtDate = kTripDate;
    d.FdLati = 44.875;
    // The negative longitude checks that the sign of a double survives packing.
    d.FdLongi = -0.5625;
    d.FsAddress = QStringLiteral("1 quai des Chartrons");
    d.FsZipCode = QStringLiteral("33000");
    d.FsLocality = QStringLiteral("Bordeaux");
    d.FsCountry = QStringLiteral("France");
    d.FiPrivacy = 8014;
    d.FiEngineLoad = 8015;
    d.FiEngineRPM = 8016;
    d.FiEngineRuntimeSinceStart = 8017;
    d.FiDistWithMILOn = 8018;
    d.FiAcceleratorPedalPos = 8019;
    d.FiTotalFuelUsed = 8020;
    d.FiOdometer = 8021;
    d.FiAvaFuelConsump = 8022;
    d.FiCO2 = 8023;
    d.FTag = 8024;
    return d;
}

// One record kind with its sample, so that one table drives all nine.
struct RecordKind {
    // Byte length of the record's image; roundTrip requires the packed sample to have exactly this
    // many bytes.
    qsizetype size = 0;
    // Converts the sample to its backend record and packs that, so every call yields a fresh image
    // that a test may change.
    std::function<QByteArray()> packSample;
    // Unpacks the image, converts it back to the domain type and compares it to the sample with
    // ==, so one wrong field makes it false.
    std::function<bool(QByteArrayView)> readsAsSample;
    // The layout's padding: (offset, length).
    std::vector<std::pair<int, int>> padding;
};

// The packed record type comes from PackedRecordFor, so one call per domain type builds the row;
// both lambdas capture the sample by value, so each RecordKind keeps its own copy.
template <class D> RecordKind Kind(D sample, std::vector<std::pair<int, int>> padding) {
    using R = typename PackedRecordFor<D>::type;
    return {R::kSize, [sample] { return PackRecord(ToRecord(sample)); },
            [sample](QByteArrayView image) { return ToDomain(UnpackRecord<R>(image)) == sample; },
            std::move(padding)};
}

RecordKind LocationKind() {
    // sCode's slot takes 101 bytes from 4 and sName's 129 bytes follow from 105 to 234, so two
    // zero bytes bring iType to 236; likewise sResName's 129 bytes from 429 end at 558, two bytes
    // short of dt at 560.
    return Kind(SampleLocation(), {{234, 2}, {321, 3}, {558, 2}, {1139, 1}});
}
RecordKind TotalsKind() {
    // sError's 251 bytes from 380 end at 631, so one trailing zero byte completes the image, and
    // four bytes after iMileage at 288 bring dtStartTime to 296.
    return Kind(SampleTotals(), {{230, 2}, {292, 4}, {631, 1}});
}
RecordKind ActivityKind() {
    // Tag takes 1352 to 1356, so the last four zero bytes end the image at 1360, a multiple of
    // eight.
    return Kind(SampleActivity(), {{234, 2}, {470, 2}, {1346, 2}, {1356, 4}});
}
RecordKind MessageKind() {
    // iId takes bytes 0 to 3, so four zero bytes bring dDate to 8; one byte before iType at 312
    // and four before dLastDate at 328 do the same further on.
    return Kind(SampleMessage(), {{4, 4}, {311, 1}, {324, 4}});
}
RecordKind AlertKind() {
    // The alert type is one byte at 16, so three zero bytes bring iAccount to 20.
    return Kind(SampleAlert(), {{4, 4}, {17, 3}, {284, 4}});
}
RecordKind MaintenanceKind() {
    // Each four-byte integer followed by a double leaves four zero bytes; iKMChrono at 88 ends at
    // 92, and the last four bytes take the image to 96.
    return Kind(SampleMaintenance(), {{4, 4}, {36, 4}, {52, 4}, {92, 4}});
}
RecordKind InfractionKind() {
    // sLabel's 101 bytes from 16 end at 117, three short of iUnitId at 120; sResName's 101 bytes
    // from 225 end at 326, two short of dSendingDate at 328.
    return Kind(SampleInfraction(), {{117, 3}, {326, 2}, {453, 3}});
}
RecordKind OperationKind() {
    // The nested address country, a 21-byte slot from 981, ends at 1002, so six zero bytes bring
    // the address latitude to 1008.
    return Kind(SampleOperation(), {{234, 2},
                                    {244, 4},
                                    {575, 1},
                                    {1002, 6},
                                    {1028, 4},
                                    {1060, 4},
                                    {1076, 4},
                                    {1133, 3},
                                    {1156, 4}});
}
RecordKind TripKind() {
    // bIsEnd is one byte at 4, so the only padding is the three bytes up to iUnitId at 8.
    return Kind(SampleTrip(), {{5, 3}});
}

// One text slot of a record kind: a new backend record carrying only this
// text, packed, and the text read back from an image.
struct TextSlot {
    // Offset of the slot's length byte; the characters start one byte later.
    int offset = 0;
    // Largest number of characters the slot keeps; the slot spans this many bytes after the length
    // byte.
    int maxLength = 0;
    std::function<QByteArray(const QString&)> pack;
    std::function<QString(QByteArrayView)> read;
};

// The accessor returns a reference, so one form reaches both top-level fields and nested ones such
// as FAddress.FsCountry.
template <class D> TextSlot Text(int offset, int maxLength, std::function<QString&(D&)> field) {
    using R = typename PackedRecordFor<D>::type;
    return {offset, maxLength,
            [field](const QString& text) {
                // Every other field stays at its default, which leaves the slot after this one
                // empty in the packed image.
                D d;
                field(d) = text;
                return PackRecord(ToRecord(d));
            },
            [field](QByteArrayView image) {
                // Reads the whole record back and returns only this text, so a cut or code-page
                // change made by the reader shows here.
                D d = ToDomain(UnpackRecord<R>(image));
                return field(d);
            }};
}

// Four-byte little-endian image of an integer, the form the record images are checked against.
QByteArray Int32At(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The double's IEEE bits as eight little-endian bytes, so the comparison is bit for bit rather
// than by value.
QByteArray DoubleAt(double v) {
    QByteArray b(8, '\0');
    qToLittleEndian(std::bit_cast<quint64>(v), b.data());
    return b;
}

// A string slot's used bytes: the length, then the characters.
QByteArray StringAt(const QByteArray& characters) {
    // The length byte is char(size), which holds only sizes up to 255; every caller here passes at
    // most 100 bytes.
    return char(characters.size()) + characters;
}

// toLatin1 gives the same bytes as the code page only for ASCII, so rows with accented texts spell
// their bytes out through StringAt instead.
QByteArray AsciiStringAt(const QString& ascii) {
    return StringAt(ascii.toLatin1());
}

} // namespace

// QTest data columns and QFETCH need the column types known to Qt's meta-type system.
Q_DECLARE_METATYPE(RecordKind)
Q_DECLARE_METATYPE(TextSlot)

class Tst_packed_records : public QObject {
    Q_OBJECT

private:
    // Shared by roundTrip_data and padding_data, so both tests run over the same nine record kinds
    // under the same row names.
    static void addRecordKinds() {
        QTest::addColumn<RecordKind>("kind");
        QTest::newRow("positions") << LocationKind();
        QTest::newRow("working-time totals") << TotalsKind();
        QTest::newRow("activities") << ActivityKind();
        QTest::newRow("messages") << MessageKind();
        QTest::newRow("alerts") << AlertKind();
        QTest::newRow("maintenance") << MaintenanceKind();
        QTest::newRow("working-time alerts") << InfractionKind();
        QTest::newRow("operations") << OperationKind();
        QTest::newRow("trips") << TripKind();
    }

private slots:
    void roundTrip_data() { addRecordKinds(); }
    // The size is checked before the comparison, so an image of the wrong length fails even if the
    // reader would accept it.
    void roundTrip() {
        QFETCH(RecordKind, kind);
        const QByteArray image = kind.packSample();
        QCOMPARE(image.size(), kind.size);
        QVERIFY(kind.readsAsSample(image));
    }

    void padding_data() { addRecordKinds(); }
    void padding() {
        QFETCH(RecordKind, kind);
        QByteArray image = kind.packSample();
        // The padding pairs come from the kind's table, so this loop checks only the gaps that
        // table lists, in its order.
        for (const auto& [offset, length] : kind.padding) {
            QCOMPARE(image.mid(offset, length), QByteArray(length, '\0'));
            // The 0xFF bytes accumulate over the loop, so the final read sees every listed gap
            // filled at once.
            image.replace(offset, length, QByteArray(length, '\xFF'));
        }
        // The sample must still read back, so the reader takes nothing from the padding.
        QVERIFY(kind.readsAsSample(image));
    }

    // Each row gives a record kind, an offset and the exact bytes the packed sample must hold
    // there, so a field moved by one byte fails its row.
    void fieldOffsets_data() {
        QTest::addColumn<RecordKind>("kind");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");

        const TRMSUnitLocationData loc = SampleLocation();
        QTest::newRow("positions iUnitID") << LocationKind() << 0 << Int32At(loc.FiUnitID);
        QTest::newRow("positions sResName")
            << LocationKind() << 429 << StringAt(QByteArray("L\xE9\x61 Dupont"));
        QTest::newRow("positions iType") << LocationKind() << 236 << Int32At(loc.FiType);
        QTest::newRow("positions dt") << LocationKind() << 560 << DoubleAt(loc.Fdt);
        QTest::newRow("positions sAddress")
            << LocationKind() << 604 << AsciiStringAt(loc.FsAddress);
        QTest::newRow("positions iDisponibility")
            << LocationKind() << 1140 << Int32At(loc.FiDisponibility);
        QTest::newRow("positions iAlarm") << LocationKind() << 1148 << Int32At(loc.FiAlarm);

        const TTWTotalWorkingTime tot = SampleTotals();
        QTest::newRow("totals dPause") << TotalsKind() << 232 << DoubleAt(tot.FdPause);
        QTest::newRow("totals iMileage") << TotalsKind() << 288 << Int32At(tot.FiMileage);
        QTest::newRow("totals dtStartTime") << TotalsKind() << 296 << DoubleAt(tot.FdtStartTime);
        QTest::newRow("totals dtNightStartTime")
            << TotalsKind() << 312 << DoubleAt(tot.FdtNightStartTime);
        QTest::newRow("totals dServiceCurrentWeek")
            << TotalsKind() << 344 << DoubleAt(tot.FdServiceCurrentweek);
        QTest::newRow("totals sError") << TotalsKind() << 380 << AsciiStringAt(tot.FsError);

        const TTTWWorkingTimes act = SampleActivity();
        QTest::newRow("activities iRole") << ActivityKind() << 236 << Int32At(act.FiRole);
        QTest::newRow("activities dtStartTime")
            << ActivityKind() << 472 << DoubleAt(act.FdtStartTime);
        QTest::newRow("activities sStartAddrNo")
            << ActivityKind() << 735 << AsciiStringAt(act.FsStartAddrNo);
        QTest::newRow("activities dStartLatitude")
            << ActivityKind() << 776 << DoubleAt(act.FdStartLatitude);
        QTest::newRow("activities iIsAnalogic")
            << ActivityKind() << 1348 << Int32At(act.FiIsAnalogic);
        QTest::newRow("activities Tag") << ActivityKind() << 1352 << Int32At(act.FTag);

        const TRMSMessageData msg = SampleMessage();
        QTest::newRow("messages dDate") << MessageKind() << 8 << DoubleAt(msg.FdDate);
        QTest::newRow("messages iUserIdAcq") << MessageKind() << 56 << Int32At(msg.FiUserIdAcq);
        QTest::newRow("messages iType") << MessageKind() << 312 << Int32At(msg.FiType);
        QTest::newRow("messages dLastDate") << MessageKind() << 328 << DoubleAt(msg.FdLastDate);
        QTest::newRow("messages sMsgCode") << MessageKind() << 469 << AsciiStringAt(msg.FsMsgCode);
        QTest::newRow("messages iOdometer") << MessageKind() << 500 << Int32At(msg.FiOdometer);

        const TRMSAlertData alert = SampleAlert();
        QTest::newRow("alerts dtCreation") << AlertKind() << 8 << DoubleAt(alert.FdtCreation);
        // atSectorExit is ordinal 16.
        QTest::newRow("alerts AlertType") << AlertKind() << 16 << QByteArray("\x10");
        QTest::newRow("alerts iAccount") << AlertKind() << 20 << Int32At(alert.FiAccount);
        QTest::newRow("alerts iUserAcq") << AlertKind() << 280 << Int32At(alert.FiUserAcq);
        QTest::newRow("alerts dtAcq") << AlertKind() << 288 << DoubleAt(alert.FdtAcq);

        const TRMSUnitEntretienData mnt = SampleMaintenance();
        QTest::newRow("maintenance dKMInit") << MaintenanceKind() << 8 << DoubleAt(mnt.FdKMInit);
        QTest::newRow("maintenance dREVLastDate")
            << MaintenanceKind() << 40 << DoubleAt(mnt.FdREVLastDate);
        QTest::newRow("maintenance iKMChrono")
            << MaintenanceKind() << 88 << Int32At(mnt.FiKMChrono);

        const TTWWorkingTimesAlert inf = SampleInfraction();
        QTest::newRow("working-time alerts iType") << InfractionKind() << 12 << Int32At(inf.FiType);
        QTest::newRow("working-time alerts iUnitId")
            << InfractionKind() << 120 << Int32At(inf.FiUnitId);
        QTest::newRow("working-time alerts sResName")
            << InfractionKind() << 225 << StringAt(QByteArray("Beno\xEEt Lef\xE8vre"));
        QTest::newRow("working-time alerts dSendingDate")
            << InfractionKind() << 328 << DoubleAt(inf.FdSendingDate);
        QTest::newRow("working-time alerts dValueRef")
            << InfractionKind() << 464 << DoubleAt(inf.FdValueref);

        const TRMSOperationData ope = SampleOperation();
        QTest::newRow("operations JobId") << OperationKind() << 236 << Int32At(ope.FJobId);
        QTest::newRow("operations dtBegin") << OperationKind() << 248 << DoubleAt(ope.FdtBegin);
        QTest::newRow("operations Add_id") << OperationKind() << 576 << Int32At(ope.FAddress.FiId);
        QTest::newRow("operations Add_country")
            << OperationKind() << 981 << AsciiStringAt(ope.FAddress.FsCountry);
        QTest::newRow("operations Add_dLati")
            << OperationKind() << 1008 << DoubleAt(ope.FAddress.FdLati);
        QTest::newRow("operations Add_iQuality")
            << OperationKind() << 1024 << Int32At(ope.FAddress.FiQualityGeo);
        QTest::newRow("operations OperationStatusID")
            << OperationKind() << 1048 << Int32At(ope.FOperationStatus.FiID);
        QTest::newRow("operations OperationTypeID")
            << OperationKind() << 1052 << Int32At(ope.FOperationType.FiID);
        QTest::newRow("operations dQuantity")
            << OperationKind() << 1104 << DoubleAt(ope.FdQuantity);
        QTest::newRow("operations iUrgency") << OperationKind() << 1152 << Int32At(ope.FiUrgency);

        const TRMSTripData trip = SampleTrip();
        // true packs as the single byte 1.
        QTest::newRow("trips bIsEnd") << TripKind() << 4 << QByteArray("\x01");
        QTest::newRow("trips iUnitId") << TripKind() << 8 << Int32At(trip.FiUnitId);
        QTest::newRow("trips sResName")
            << TripKind() << 67 << StringAt(QByteArray("L\xE9\x61 Dupont"));
        // FdtDate is a QDateTime, so the expected bytes are those of its day number rather than of
        // a sample field.
        QTest::newRow("trips dtDate") << TripKind() << 152 << DoubleAt(45356.5);
        QTest::newRow("trips sCountry") << TripKind() << 365 << AsciiStringAt(trip.FsCountry);
        QTest::newRow("trips Tag") << TripKind() << 428 << Int32At(trip.FTag);
    }
    void fieldOffsets() {
        QFETCH(RecordKind, kind);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        // mid takes only as many bytes as the row expects, so the bytes after the field are left
        // to other rows.
        QCOMPARE(kind.packSample().mid(offset, bytes.size()), bytes);
    }

    // Every row uses a slot whose next neighbour is empty in a new record,
    // so a slot written past its end shows in the byte after it.
    void textSlots_data() {
        QTest::addColumn<TextSlot>("slot");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("characters");
        QTest::addColumn<QString>("readBack");

        // Each slot's offset is where fieldOffsets expects its length byte; the maxima 100, 84, 6,
        // 22, 30 and 20 cover even and odd sizes.
        const TextSlot code = Text<TRMSUnitLocationData>(
            4, 100, [](TRMSUnitLocationData& d) -> QString& { return d.FsCode; });
        const TextSlot resName =
            Text<TRMSTripData>(67, 84, [](TRMSTripData& d) -> QString& { return d.FsResName; });
        const TextSlot zip =
            Text<TRMSTripData>(277, 6, [](TRMSTripData& d) -> QString& { return d.FsZipCode; });
        const TextSlot country =
            Text<TRMSTripData>(365, 22, [](TRMSTripData& d) -> QString& { return d.FsCountry; });
        const TextSlot msgCode = Text<TRMSMessageData>(
            469, 30, [](TRMSMessageData& d) -> QString& { return d.FsMsgCode; });
        const TextSlot addCountry = Text<TRMSOperationData>(
            981, 20, [](TRMSOperationData& d) -> QString& { return d.FAddress.FsCountry; });

        // 99 x and a final y, so a cut one character short would lose the y.
        const QString hundred = QString(99, u'x') + u'y';
        QTest::newRow("empty") << code << QString() << QByteArray() << QString();
        QTest::newRow("at its maximum") << code << hundred << hundred.toLatin1() << hundred;
        QTest::newRow("beyond its maximum")
            << code << hundred + QStringLiteral("zzz") << hundred.toLatin1() << hundred;
        QTest::newRow("odd maximum 84")
            << resName << QString(90, u'n') << QByteArray(84, 'n') << QString(84, u'n');
        QTest::newRow("odd maximum 22")
            << country << QStringLiteral("République démocratique du Congo")
            << QByteArray("R\xE9publique d\xE9mocratiqu")
            << QStringLiteral("République démocratiqu");
        QTest::newRow("maximum 6")
            << zip << QStringLiteral("F-75002") << QByteArray("F-7500") << QStringLiteral("F-7500");
        QTest::newRow("maximum 30")
            << msgCode << QString(31, u'c') << QByteArray(30, 'c') << QString(30, u'c');
        QTest::newRow("nested address field")
            << addCountry << QStringLiteral("Bosnie-Herzégovine du Nord")
            << QByteArray("Bosnie-Herz\xE9govine d") << QStringLiteral("Bosnie-Herzégovine d");

        QTest::newRow("code page letters")
            << code << QStringLiteral("é€œ") << QByteArray("\xE9\x80\x9C") << QStringLiteral("é€œ");
        QTest::newRow("code page capitals and signs")
            << code << QStringLiteral("ŒŸŠ‰ ß") << QByteArray("\x8C\x9F\x8A\x89 \xDF")
            << QStringLiteral("ŒŸŠ‰ ß");
        QTest::newRow("outside the code page")
            << code << QStringLiteral("Ω-中") << QByteArray("?-?") << QStringLiteral("?-?");
        // The cut counts the bytes of the code page, one a character.
        QTest::newRow("cut after accented letters")
            << zip << QStringLiteral("éèêëàâ€") << QByteArray("\xE9\xE8\xEA\xEB\xE0\xE2")
            << QStringLiteral("éèêëàâ");
    }
    void textSlots() {
        QFETCH(TextSlot, slot);
        QFETCH(QString, text);
        QFETCH(QByteArray, characters);
        QFETCH(QString, readBack);

        // pack starts from a new record, so the only text in the image is this slot's.
        QByteArray image = slot.pack(text);
        // Compares the length byte and the kept characters together, so a wrong length fails even
        // when the characters are right.
        QCOMPARE(image.mid(slot.offset, characters.size() + 1), StringAt(characters));
        // The unused rest of the slot is zero, and the slot stops at its end.
        const int rest = slot.maxLength - int(characters.size());
        // rest+1 reaches one byte past the slot's end; for the zip slot with F-7500, rest is 0 and
        // the one byte checked is the one at 284.
        QCOMPARE(image.mid(slot.offset + 1 + characters.size(), rest + 1),
                 QByteArray(rest + 1, '\0'));
        QCOMPARE(slot.read(image), readBack);

        // Whatever lies after the length is not part of the text.
        image.replace(slot.offset + 1 + characters.size(), rest, QByteArray(rest, '\xFF'));
        // With the unused bytes now 0xFF the text must still match, so the reader stops at the
        // length byte's count.
        QCOMPARE(slot.read(image), readBack);
    }

    void damagedRecord() {
        // A length byte above the slot's maximum reads as the maximum, and
        // never takes the next field's bytes.
        TUnitLocationRECORD r;
        r.sName = ShortString<128>(QByteArrayView("Camion"));
        QByteArray image = PackRecord(r);
        // Byte 4 is sCode's length byte; 0xFF is far above its maximum of 100.
        image[4] = char(0xFF);
        // Fills all 100 character bytes of sCode, so the slot's end at 105 is exactly where sName
        // starts.
        image.replace(5, 100, QByteArray(100, 'A'));
        const TUnitLocationRECORD read = UnpackRecord<TUnitLocationRECORD>(image);
        QCOMPARE(read.sCode.Bytes(), QByteArray(100, 'A'));
        // sName is unchanged, so the overlong length was clamped at 100 and did not run into the
        // next slot.
        QCOMPARE(read.sName.Bytes(), QByteArray("Camion"));

        // An alert type this side does not know.
        QByteArray alert = PackRecord(ToRecord(SampleAlert()));
        // Byte 16 is the alert type; 200 is outside every value this side knows.
        alert[16] = char(200);
        QCOMPARE(ToDomain(UnpackRecord<TAlertDataRECORD>(alert)).FAlertType,
                 TRMSAlertType::atUnknown);

        // Too few bytes for a record: nothing is read from them.
        const QByteArray cut = PackRecord(ToRecord(SampleLocation())).left(1151);
        // 1151 bytes are one short of a location record, so the reader returns a default-built
        // record rather than part of one.
        QCOMPARE(UnpackRecord<TUnitLocationRECORD>(cut), TUnitLocationRECORD());
    }

    void tripDates_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<double>("day");
        QTest::addColumn<QDateTime>("readBack");
        QTest::newRow("utc") << kTripDate << 45356.5 << kTripDate;
        // The same instant at a +2 hour offset must give the same day number, so the conversion
        // works from the instant and not from local clock fields.
        QTest::newRow("other offset, same instant")
            << kTripDate.toOffsetFromUtc(2 * 3600) << 45356.5 << kTripDate;
        // An invalid QDateTime packs as day 0.0 and must read back as invalid.
        QTest::newRow("no date") << QDateTime() << 0.0 << QDateTime();
    }
    void tripDates() {
        QFETCH(QDateTime, date);
        QFETCH(double, day);
        QFETCH(QDateTime, readBack);
        TRMSTripData trip;
        trip.FdtDate = date;
        const QByteArray image = PackRecord(ToRecord(trip));
        // The packed bytes are the real check: QDateTime == compares instants, so the readBack
        // comparison alone would not show a changed offset.
        QCOMPARE(image.mid(152, 8), DoubleAt(day));
        const QDateTime read = ToDomain(UnpackRecord<TTripRECORD>(image)).FdtDate;
        QCOMPARE(read, readBack);
    }

    void wholeRecordsOnly_data() {
        QTest::addColumn<qsizetype>("bufferSize");
        QTest::addColumn<int>("wholeRecords");
        QTest::newRow("empty") << qsizetype(0) << 0;
        QTest::newRow("one byte short of a record") << qsizetype(1151) << 0;
        // 1153 bytes hold one 1152-byte record and one byte of the next; that byte is dropped.
        QTest::newRow("one record and a byte") << qsizetype(1153) << 1;
        QTest::newRow("two records") << qsizetype(2304) << 2;
        // 3400 is 2304 plus 1096 bytes of the third record, so only two records come back.
        QTest::newRow("two records and most of a third") << qsizetype(3400) << 2;
    }
    void wholeRecordsOnly() {
        QFETCH(qsizetype, bufferSize);
        QFETCH(int, wholeRecords);

        // The second record differs from the other two, so a decoder that lost or repeated a
        // record, or took the wrong one, would not match.
        TRMSUnitLocationData second = SampleLocation();
        second.FiUnitID = 1002;
        second.FsName = QStringLiteral("Porteur 19 t");
        const TRMSArrayOfUnitLocation sent = {SampleLocation(), second, SampleLocation()};
        const QByteArray response = EncodeResponse(sent);
        // The response is the records one after another, with no header or count: 3 × 1152 = 3456
        // bytes.
        QCOMPARE(response.size(), 3 * TUnitLocationRECORD::kSize);

        // The expected list is the first wholeRecords records sent, in their order.
        const TRMSArrayOfUnitLocation expected(sent.begin(), sent.begin() + wholeRecords);
        QVERIFY(DecodeResponse<TRMSUnitLocationData>(response.left(bufferSize)) == expected);
    }

    void messageTexts_data() {
        QTest::addColumn<QByteArray>("slotBytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Bien recu") << QStringLiteral("Bien recu");
        // Valid UTF-8 in the message slot is read as UTF-8, so each two-byte sequence becomes one
        // accented letter.
        QTest::newRow("two-byte sequence") << QByteArray("Arriv\xC3\xA9 au d\xC3\xA9p\xC3\xB4t")
                                           << QStringLiteral("Arrivé au dépôt");
        QTest::newRow("three-byte sequence")
            << QByteArray("5 \xE2\x82\xAC") << QStringLiteral("5 €");
        // 0x81 and 0x9D have no character in the code page; they must still
        // come back as the same bytes.
        QTest::newRow("bytes the code page leaves undefined")
            << QByteArray("\xC3\x81\xC3\x9D") << QStringLiteral("ÁÝ");
        // Texts that are not UTF-8 are kept as the code page reads them: a
        // message is never lost.
        QTest::newRow("lone byte not UTF-8") << QByteArray("Arriv\xE9") << QStringLiteral("Arrivé");
        // A full slot may end inside a character: only that character goes.
        QTest::newRow("full slot cut inside a two-byte character")
            << QByteArray(249, 'a') + "\xC3" << QString(249, u'a');
        // 248 a's and the first two bytes of a three-byte sequence fill all 250 bytes; the
        // incomplete character is dropped and the a's are kept.
        QTest::newRow("full slot cut inside a three-byte character")
            << QByteArray(248, 'a') + "\xE2\x82" << QString(248, u'a');
        // C0 AF is an overlong, invalid form, so the slot is read through the code page as two
        // characters.
        QTest::newRow("overlong sequence") << QByteArray("\xC0\xAF") << QStringLiteral("À¯");
        // An empty slot gives an empty text, not a null message.
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void messageTexts() {
        QFETCH(QByteArray, slotBytes);
        QFETCH(QString, text);
        // Starts from the full message sample, so the decoder meets a realistic record with every
        // other field filled.
        TMessageDataRECORD r = ToRecord(SampleMessage());
        // The message slot holds up to 250 bytes, which is what the full-slot rows fill.
        r.sMsg = ShortString<250>(slotBytes);
        // A lone E9 byte is not UTF-8; the driver code must come back as the code page reads it.
        r.sDriverCode = ShortString<128>(QByteArrayView("L\xE9\x61"));
        const TRMSArrayOfMessages read = DecodeResponse<TRMSMessageData>(PackRecord(r));
        // Checked before front() is read, so an empty result fails the test rather than reading
        // past the end.
        QVERIFY(!read.empty());
        QCOMPARE(read.front().FsMsg, text);
        // Only the message text is repaired.
        QCOMPARE(read.front().FsDriverCode, QStringLiteral("Léa"));
    }
};

// Builds a main() with a non-GUI application object that runs every private slot of the test
// class.
QTEST_GUILESS_MAIN(Tst_packed_records)
#include "tst_packed_records.moc"
