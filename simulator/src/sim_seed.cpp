/*
 * Builds the demo account in one pass: the account, two users, two fleets, 30 drivers, and 25
 * vehicles with a position, maintenance data and two trips each. It then hands the driver list to
 * the helpers that add messages, planning, rules, the neighbour account, tachograph activities and
 * alerts. Every random choice comes from one generator with a fixed seed, drawn in a fixed order,
 * while dates are placed relative to the current UTC time. Driver i drives vehicle 101 + i with
 * object number i + 1, and drivers 25 to 29 have no vehicle.
 */
#include "sim_seed.h"

#include "sim_places.h"
#include "sim_seed_parts.h"
#include "sim_store.h"
#include "tdatetime.h"
#include "u_rms_json.h"
#include "u_rms_tomtomwork_treatment.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>

namespace zsim {

namespace {

// splitmix64: a small generator whose sequence never depends on the
// standard library's implementation.
struct TRandom {
    // The whole state: the same starting value replays the same sequence.
    quint64 s;
    quint64 Next() {
        quint64 z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Inclusive on both ends through the modulo: Int(0, 25) takes Next() % 26, giving 0..25. It
    // needs hi >= lo.
    int Int(int lo, int hi) { return lo + int(Next() % quint64(hi - lo + 1)); }
    double Real(double lo, double hi) {
        // The top 53 bits divided by 2^53 give a fraction in [0, 1), so the result lies in [lo,
        // hi).
        return lo + (hi - lo) * double(Next() >> 11) / double(1ull << 53);
    }
};

// Indexed by driver position: driver i is kFirstNames[i] plus kLastNames[i], so both lists need at
// least 30 entries.
const char* const kFirstNames[] = {
    "Julien",     "Nathalie", "Karim",    "Sébastien", "Laurent", "Sandrine", "Mehdi",   "Thierry",
    "Christophe", "Isabelle", "Franck",   "Yannick",   "Patrice", "Stéphane", "Olivier", "Céline",
    "Rachid",     "David",    "Frédéric", "Éric",      "Grégory", "Pascal",   "Nicolas", "Hervé",
    "Vincent",    "Sylvie",   "Bruno",    "Jérôme",    "Cédric",  "Antoine"};
const char* const kLastNames[] = {
    "Martin",   "Bernard", "Dubois",  "Thomas",   "Robert",   "Richard",  "Petit",  "Durand",
    "Leroy",    "Moreau",  "Simon",   "Laurent",  "Lefèvre",  "Michel",   "Garcia", "David",
    "Bertrand", "Roux",    "Vincent", "Fournier", "Morel",    "Girard",   "André",  "Mercier",
    "Dupont",   "Lambert", "Bonnet",  "François", "Martinez", "Chevalier"};
const char* const kModels[] = {"Renault T 480",  "Volvo FH 500",         "Scania R 450",
                               "DAF XF 480",     "Mercedes Actros 1845", "Iveco S-Way 490",
                               "MAN TGX 18.470", "Renault D Wide 320",   "Volvo FM 420"};

// The name of vehicle i (object number i + 1): its model. The backend's
// units, WEBFLEET's objects, the tachograph activities and the alerts all
// call it so.
QString VehicleName(int i) {
    // Wraps every nine vehicles, so i = 9 gets the same model as i = 0.
    return QString::fromUtf8(kModels[i % 9]);
}

// Drivers whose WEBFLEET description carries contract hours, so that a
// first look at the list shows what "Contrat" and "TSR" mean; the one over
// his contract has it set below what he has worked this month.
struct TContractSeed {
    // Driver position, 0..29.
    int index;
    const char* description;
    // A value of 0 adds no tag at seeding.
    int hours;
    // When set, the hours come later from his generated activities, through OverContractHours and
    // SetContractHours.
    bool over;
};
const TContractSeed kContracts[] = {
    {5, "Temps plein 35 h", 151, false},
    {12, "Temps plein 39 h", 169, false},
    {20, "Grand routier, heures d'équivalence", 186, false},
    {19, "Temps partiel", 0, true},
};

// Drivers who have just driven long enough without a break to colour the
// continuous driving: above the warning (4 h) and above the regulation's
// 4 h 30. They are unloading now, so the figures stay as long as the demo
// runs.
struct TDrivingSeed {
    int index;
    // Length of the unbroken drive: 255 is 4 h 15 and 290 is 4 h 50.
    int minutes;
};
const TDrivingSeed kLongDrives[] = {{11, 255}, {19, 290}};

// A driver otherwise lawful who, last Tuesday, drove 4 h 15 without a
// break: within the regulation's 4 h 30, over a stricter limit of 4 h.
constexpr int kStretchDriver = 2;

QString Plate(TRandom& rnd) {
    const auto letter = [&] {
        // One draw per uppercase letter, A..Z.
        return QChar(u'A' + rnd.Int(0, 25));
    };
    // The shape is "AB-123-CD": two letters, a number 100..999, then two letters, which takes
    // seven draws per plate.
    return QStringLiteral("%1%2-%3-%4%5")
        .arg(letter())
        .arg(letter())
        .arg(rnd.Int(100, 999))
        .arg(letter())
        .arg(letter());
}

} // namespace

void SeedDemoAccount(SimStore& store) {
    // Changing this seed, or the number or order of rnd draws anywhere below, changes every later
    // plate, position, speed and phone number.
    TRandom rnd{20261216};
    const QString wf = QString::fromLatin1(kDemoWebfleetAccount);
    const QString prefix = wf + u'.';
    const QDateTime nowUtc = QDateTime::currentDateTimeUtc();
    const double now = tarv::ToTDateTime(nowUtc);
    // TDateTime counts days, so the floor is midnight UTC of the current day. Trips and inspection
    // dates are placed from it.
    const double today = std::floor(now);

    TRMSAccountData acc;
    acc.FiID = kDemoAccountId;
    acc.FsName = QStringLiteral("TRANSPORTS DELMAS");
    acc.FsTitle = QStringLiteral("Transports Delmas Rhône-Alpes");
    acc.FsEMail = QStringLiteral("exploitation@transports-delmas.example");
    acc.FsTel = QStringLiteral("04 72 00 00 00");
    acc.FsInfo3 = QStringLiteral("atelier@transports-delmas.example;;;;");
    // Also the start of every unit, device and driver key below, as this name plus "." plus the
    // code.
    acc.FsInfo4 = wf;
    acc.FsInfo5 = QStringLiteral("api-tarvelinaro");
    acc.FsInfo6 = QStringLiteral("Wf-Demo-2026");
    acc.FsInfo7 = QStringLiteral("direction@transports-delmas.example");
    acc.FsSenderName = QStringLiteral("Transports Delmas");
    acc.FsSenderEmail = QStringLiteral("no-reply@transports-delmas.example");
    // The working-time parameters as the settings dialog writes them, the
    // regulation's values with a weekly driving limit of 48 h; the drivers
    // list reads its continuous-driving alert limit from "CC", and the rules
    // engine reads the whole text again for every request.
    acc.FsInfo8 = QStringLiteral("CC=270;P1=45;P2=15;P3=30;TC=360;CJ1=600;CJ2=540;TJ=720;TJN=600;"
                                 "ARJ=780;ARR=900;CH=2880");
    // Travel expenses: the defaults but for the meal allowance, which the
    // carrier's agreement puts above the scale.
    acc.FsInfo9 = QStringLiteral("T_IR=13.50;");
    // The key columns used for lookups are stored beside the full JSON record.
    store.InsertJson(QStringLiteral("accounts"), {{"id", acc.FiID}, {"name", acc.FsName}},
                     tarv::ToJson(acc));

    struct TUserSeed {
        int id;
        const char* login;
        const char* password;
        const char* name;
    };
    // User 1 signs in with the shared demo credentials. It is also the sender of the seeded
    // outgoing messages and the user who acknowledged the lone-worker alarm.
    for (const TUserSeed& u : {TUserSeed{1, kDemoLogin, kDemoPassword, "Claire Delmas"},
                               TUserSeed{2, "exploit", "exploit2026", "Marc Fabre"}}) {
        TRMSUserData user;
        user.FiID = u.id;
        user.FsCode = QStringLiteral("U%1").arg(u.id);
        user.FsName = QString::fromUtf8(u.name);
        user.FsLogin = QString::fromLatin1(u.login);
        user.FsPassword = QString::fromLatin1(u.password);
        user.FiAccountId = kDemoAccountId;
        user.FsEmail = user.FsLogin + QStringLiteral("@transports-delmas.example");
        store.InsertJson(QStringLiteral("users"),
                         {{"id", u.id},
                          {"login", user.FsLogin},
                          {"password", user.FsPassword},
                          {"account_id", kDemoAccountId}},
                         tarv::ToJson(user));
    }

    // Fleet 1 takes the 12 rigid vehicles and fleet 2 the tractors, as the fleet_units rows below
    // pair them.
    for (int f = 1; f <= 2; ++f) {
        TRMSFleetUnitData fleet;
        fleet.FiID = f;
        fleet.FsCode = f == 1 ? QStringLiteral("REG") : QStringLiteral("GR");
        fleet.FsName = f == 1 ? QStringLiteral("Porteurs régionaux")
                              : QStringLiteral("Semi-remorques grand routier");
        fleet.FiAccountId = kDemoAccountId;
        fleet.FiOrder = f;
        store.InsertJson(QStringLiteral("fleets"), {{"id", f}, {"account_id", kDemoAccountId}},
                         tarv::ToJson(fleet));
    }

    // Drivers: numbers 1001..1030; the first 14 regional, the others long haul.
    const auto& places = DemoPlaces();
    std::vector<TDriverSeed> drivers;
    // Each driver's phone number takes four draws here, in this order, before the vehicles use the
    // generator.
    for (int i = 0; i < 30; ++i) {
        TDriverSeed d;
        d.number = QString::number(1001 + i);
        d.name = QString::fromUtf8(kFirstNames[i]) + u' ' + QString::fromUtf8(kLastNames[i]);
        d.group = i < 14 ? QStringLiteral("Régional") : QStringLiteral("Grand routier");
        // Homes cycle over the first six demo places.
        d.home = int(i % 6);
        // Driver 4 infringes, 17 works six days, 23 works long days, 9 and 21 work nights, and all
        // others are normal.
        d.profile = i == 4                ? TDriverProfile::Infringing
                    : i == 17             ? TDriverProfile::SixDays
                    : i == 23             ? TDriverProfile::LongDays
                    : (i == 9 || i == 21) ? TDriverProfile::Night
                                          : TDriverProfile::Normal;
        if (i == kStretchDriver)
            d.stretchLastWeekMinutes = 255;
        // Only the first 25 drivers get an object number, zero-padded to three digits, so driver 0
        // gets "001".
        d.objectNo = i < 25 ? QStringLiteral("%1").arg(i + 1, 3, 10, QChar(u'0')) : QString();
        d.objectName = i < 25 ? VehicleName(i) : QString();
        QString description;
        // Example: driver 5 gets "Temps plein 35 h <CONTRACT_HOURS=151>". Driver 19 gets only
        // "Temps partiel" here, and his tag is added once his activities exist.
        for (const TContractSeed& c : kContracts)
            if (c.index == i) {
                description = QString::fromUtf8(c.description);
                d.overContract = c.over;
                if (c.hours > 0)
                    description += u' ' + ContractHoursTag(c.hours);
            }
        for (const TDrivingSeed& c : kLongDrives)
            if (c.index == i)
                d.longDriveMinutes = c.minutes;
        drivers.push_back(d);
        // The card id joins "1000", the driver number, six zeros and i % 10, so driver 0 gets
        // 100010010000000.
        QJsonObject data{{"name1", d.name},
                         {"group", d.group},
                         {"city", places[size_t(d.home)].city},
                         {"zip", places[size_t(d.home)].zip},
                         {"street", places[size_t(d.home)].street},
                         {"country", QStringLiteral("F")},
                         {"description", description},
                         // Digital tachograph card issued in France.
                         {"dt_cardid", QStringLiteral("1000") + d.number +
                                           QStringLiteral("000000") + QString::number(i % 10)},
                         {"dt_cardcountry", QStringLiteral("F")},
                         {"mobile", QStringLiteral("06 %1 %2 %3 %4")
                                        .arg(rnd.Int(10, 99))
                                        .arg(rnd.Int(10, 99))
                                        .arg(rnd.Int(10, 99))
                                        .arg(rnd.Int(10, 99))}};
        // The row's own columns repeat the name and group for queries, and data holds the full
        // record.
        store.InsertJson(QStringLiteral("drivers"),
                         {{"driver_no", d.number},
                          {"account_id", kDemoAccountId},
                          {"name", d.name},
                          {"group_name", d.group}},
                         data);
    }

    // Vehicles 101..125 with their last positions and maintenance data.
    for (int i = 0; i < 25; ++i) {
        const int id = 101 + i;
        const QString objectNo = QStringLiteral("%1").arg(i + 1, 3, 10, QChar(u'0'));
        // Draw order per vehicle: plate, place, then the position, speed and maintenance values
        // below.
        const QString plate = Plate(rnd);
        const QString model = VehicleName(i);
        // Any demo place, not necessarily the driver's home.
        const TPlace& at = places[size_t(rnd.Int(0, int(places.size()) - 1))];
        // Vehicle i is paired with driver i, whose number 1001 + i is also the FiResId below.
        const TDriverSeed& driver = drivers[size_t(i)];

        TRMSUnitData unit;
        unit.FiID = id;
        unit.FsCode = prefix + plate;
        unit.FsName = model;
        unit.FiAccountId = kDemoAccountId;

        TRMSUnitDetailData detail;
        detail.FiUnitId = id;
        detail.FsDeviceCode = prefix + objectNo;
        detail.FsImmat = plate;
        detail.FsDescription = model;
        detail.FsCat = i < 12 ? QStringLiteral("Porteur") : QStringLiteral("Tracteur");
        detail.FiWeight = i < 12 ? 19000 : 44000;
        detail.FiLength = i < 12 ? 1000 : 1650;

        TRMSUnitLocationData loc;
        loc.FiUnitID = id;
        loc.FsCode = prefix + plate;
        loc.FsName = model;
        loc.FiResId = 1001 + i;
        loc.FsResCode = prefix + driver.number;
        loc.FsResName = driver.name;
        // The last fix is 1 to 90 minutes old, as a fraction of a day.
        loc.Fdt = now - rnd.Int(1, 90) / 1440.0;
        // A jitter of up to 0.02 degrees either way, so vehicles placed at the same town do not
        // overlap.
        loc.FdLati = at.lat + rnd.Real(-0.02, 0.02);
        loc.FdLongi = at.lon + rnd.Real(-0.02, 0.02);
        // One chance in four of standing still. The speed is drawn only for moving vehicles, which
        // shifts every later draw.
        loc.FiSpeed = rnd.Int(0, 3) == 0 ? 0 : rnd.Int(35, 88);
        loc.FiStatus = loc.FiSpeed > 0 ? 1 : 0;
        loc.FiHead = rnd.Int(0, 359);
        loc.FsAddress = at.street;
        loc.FsZipCode = at.zip;
        loc.FsLocality = at.city;
        loc.FsCountry = QStringLiteral("F");
        loc.FiKM = rnd.Int(40000, 620000);
        loc.FiFuelLevel = rnd.Int(15, 95);

        TRMSUnitEntretienData ent;
        ent.FiUnitId = id;
        // This makes the GPS distance 5000 to 30000 km.
        ent.FdKMInit = loc.FiKM - rnd.Int(5000, 30000);
        ent.FdKMGPS = loc.FiKM - ent.FdKMInit;
        // Every fourth vehicle (0, 4, 8, ...) has no chronotachograph mileage.
        ent.FiKMChrono = i % 4 == 0 ? 0 : loc.FiKM;
        // Inspections spread around the year: some overdue, some due soon.
        ent.FdCTLastDate = today - 365 + rnd.Int(-20, 300);
        // With the draw above, last + 365 falls between 20 days ago and 300 days ahead.
        ent.FiCTPeriod = 365;
        // Holds an odometer reading 2000 to 62000 km below the current one. Against a period of
        // 30000 or 60000 km, some vehicles are past their service.
        ent.FdREVLastDate = loc.FiKM - rnd.Int(2000, 62000);
        ent.FiREVPeriod = i < 12 ? 30000 : 60000;
        // Every third vehicle (0, 3, 6, ...) gets a 1095-day lease begun 200 to 1000 days ago, so
        // each lease still runs 95 to 895 days.
        if (i % 3 == 0) {
            ent.FdLLDBegin = today - rnd.Int(200, 1000);
            ent.FdLLDEnd = ent.FdLLDBegin + 1095;
            ent.FdLLDKMInit = ent.FdKMInit;
            ent.FdLLDKMMax = 450000;
        }
        // Written directly because the row has four JSON columns. After the id, account and object
        // number, they are bound in the order unit, detail, location, maintenance.
        QSqlQuery q(store.Db());
        q.prepare(QStringLiteral("INSERT INTO units(id, account_id, object_no, unit, detail, "
                                 "location, entretien) VALUES(?,?,?,?,?,?,?)"));
        q.addBindValue(id);
        q.addBindValue(kDemoAccountId);
        q.addBindValue(objectNo);
        for (const QJsonObject& o :
             {tarv::ToJson(unit), tarv::ToJson(detail), tarv::ToJson(loc), tarv::ToJson(ent)})
            q.addBindValue(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        q.exec();
        QSqlQuery fu(store.Db());
        fu.prepare(QStringLiteral("INSERT INTO fleet_units(fleet_id, unit_id) VALUES(?, ?)"));
        // Vehicles 0..11 are rigid ("Porteur") and join fleet 1.
        fu.addBindValue(i < 12 ? 1 : 2);
        fu.addBindValue(id);
        fu.exec();

        // Two trips today: leaving the depot, arriving at the current place.
        for (int t = 0; t < 2; ++t) {
            TRMSTripData trip;
            trip.FbIsEnd = t == 1;
            trip.FiUnitId = id;
            trip.FiResId = loc.FiResId;
            trip.FsResCode = loc.FsResCode;
            trip.FsResName = loc.FsResName;
            // Departure at 05:30 and arrival at 11:00, counted from midnight UTC.
            trip.FdtDate = tarv::FromTDateTime(today + (t == 0 ? 5.5 : 11.0) / 24.0, Qt::UTC);
            // The departure is at the first demo place. The arrival uses the vehicle's jittered
            // position but the drawn place's address.
            trip.FdLati = t == 0 ? places[0].lat : loc.FdLati;
            trip.FdLongi = t == 0 ? places[0].lon : loc.FdLongi;
            trip.FsAddress = t == 0 ? places[0].street : at.street;
            trip.FsZipCode = t == 0 ? places[0].zip : at.zip;
            trip.FsLocality = t == 0 ? places[0].city : at.city;
            trip.FsCountry = QStringLiteral("F");
            // The morning trip starts 80 to 300 km below the current odometer, and this draw is
            // made only for t == 0.
            trip.FiOdometer = loc.FiKM - (t == 0 ? rnd.Int(80, 300) : 0);
            store.InsertJson(QStringLiteral("trips"),
                             {{"unit_id", id}, {"date", today + (t == 0 ? 5.5 : 11.0) / 24.0}},
                             tarv::ToJson(trip));
        }
    }

    // The messages get their own generator, seeded from this one's next value.
    SeedMessagesAndAlerts(store, drivers, now, rnd.Next());
    SeedPlanning(store, today);
    SeedAlertRules(store);
    SeedNeighbourAccount(store);
    // Activities must be stored before SeedAlertsOnInfractions, which reads them back and runs the
    // infraction search on them.
    SeedActivities(store, drivers, places, today);
    SeedAlertsOnInfractions(store, drivers, now);

    // Config keys present with empty values.
    store.Exec(QStringLiteral("INSERT INTO config(key, value) VALUES('TARVELINAROVersion', '')"));
    store.Exec(QStringLiteral("INSERT INTO config(key, value) VALUES('GoogleEarthIcon', '')"));
}

} // namespace zsim
