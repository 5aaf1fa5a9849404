/*
 * Fills the parts of the demo account that hang off the drivers: messages and alerts, planning
 * types and missions, working-time alert rules, a neighbour account, five weeks of tachograph
 * activities, and alerts timed on the infractions those activities produce. SeedActivities
 * generates each driver's activities from a fixed per-driver seed, can replace their tail with a
 * just-ended long drive, and derives an over-contract driver's hours from the result.
 * SeedAlertsOnInfractions then reads the stored activities back through the store and the rules
 * engine, so it must run after them. The helpers in the unnamed namespaces serve only these steps.
 */
#include "sim_seed_parts.h"

#include "sim_seed.h"
#include "u_rms_json.h"

#include <QJsonDocument>

namespace zsim {

// Example: 151 gives "<CONTRACT_HOURS=151>", the tag appended to a driver's description.
QString ContractHoursTag(int hours) {
    return QStringLiteral("<CONTRACT_HOURS=%1>").arg(hours);
}

void SeedMessagesAndAlerts(SimStore& store, const std::vector<TDriverSeed>& drivers, double now,
                           quint64 seed) {
    const QString prefix = QString::fromLatin1(kDemoWebfleetAccount) + u'.';
    // Texts drivers send; a received message i takes line i % 6.
    static const char* const kFromDriver[] = {
        "Livraison effectuée, client absent, colis déposé à l'accueil.",
        "Bouchon sur l'A7 au niveau de Vienne, retard estimé 30 min.",
        "Chargement terminé, départ pour Grenoble.",
        "Quai 4 occupé, attente au dépôt.",
        "Pause déjeuner à Mâcon.",
        "Problème de hayon, je passe à l'atelier ce soir."};
    static const char* const kToDriver[] = {
        "Bonjour, merci de passer récupérer 2 palettes chez Boiron avant 15h.",
        "Rappel : contrôle technique du véhicule la semaine prochaine.",
        "Nouvelle adresse de livraison : 12 rue Lamartine, Mâcon.",
        "Merci de confirmer l'heure d'arrivée à Rungis."};
    // A separate 64-bit linear congruential generator. next() keeps the upper bits and returns
    // 0..999, used here only modulo 60 as jitter.
    quint64 s = seed;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % 1000);
    };
    // Messages cycle over drivers and vehicles 0..24. Drivers 0..10 get two each (i and i + 25),
    // and drivers 25..29 get none.
    for (int i = 0; i < 36; ++i) {
        const TDriverSeed& d = drivers[size_t(i % 25)];
        TRMSMessageData m;
        // Every third message (i = 0, 3, 6, ...) was sent by user 1 to the driver, and the other
        // 24 came from drivers.
        const bool received = i % 3 != 0;
        // Message i is i * 97 minutes old plus up to 59 minutes, so the oldest (i = 35) is more
        // than 56 hours old.
        m.FdDate = now - (i * 97 + next() % 60) / 1440.0;
        m.FdLastDate = m.FdDate;
        m.FiUnitId = 101 + (i % 25);
        m.FiUserId = received ? 0 : 1;
        m.FiReceived = received ? 1 : 0;
        // Status 2 for the first received ones (i < 6), 3 for later received ones, and 1 for sent
        // ones.
        m.FiStatusId = received ? (i < 6 ? 2 : 3) : 1;
        m.FiCommandId = 1;
        m.FsMsg = QString::fromUtf8(received ? kFromDriver[i % 6] : kToDriver[i % 4]);
        m.FsDriverCode = prefix + d.number;
        m.FdLati = DemoPlaces()[size_t(i % DemoPlaces().size())].lat;
        m.FdLongi = DemoPlaces()[size_t(i % DemoPlaces().size())].lon;
        store.InsertMessage(m);
    }

    // Alerts of the last two days: navigation and long stops, one lone-worker
    // alarm already acknowledged.
    for (int i = 0; i < 12; ++i) {
        // Driver (i * 7) % 25: i = 0, 1, 2 give drivers 0, 7, 14, and every driver reached has a
        // vehicle.
        const TDriverSeed& d = drivers[size_t((i * 7) % 25)];
        const TPlace& p = DemoPlaces()[size_t((i * 5) % DemoPlaces().size())];
        TRMSAlertData a;
        a.FiAccount = kDemoAccountId;
        // Created (i * 211 + 17) minutes ago: 17 minutes for i = 0, up to 2338 minutes (about 39
        // h) for i = 11.
        a.FdtCreation = now - (i * 211 + 17) / 1440.0;
        const QString vehicle = d.objectNo;
        if (i == 11) {
            // The lone-worker alarm goes to driver 2 ((11 * 7) % 25). It has eleven
            // slash-separated fields: full driver key, name, full vehicle key, vehicle name, three
            // blanks, street, zip, city and country.
            a.FAlertType = TRMSAlertType::atPti;
            a.FsAttributes =
                QStringList{
                    prefix + d.number,  d.name,    prefix + vehicle, d.objectName, QString(),
                    QString(),          QString(), p.street,         p.zip,        p.city,
                    QStringLiteral("F")}
                    .join(u'/');
            a.FiUserAcq = 1;
            // Acknowledged three minutes after it was raised.
            a.FdtAcq = a.FdtCreation + 3 / 1440.0;
        } else {
            // Odd i are long stops and even i navigation alerts. A stop lasts 35 + 5i minutes, for
            // example 40 minutes for i = 1.
            a.FAlertType = i % 2 ? TRMSAlertType::atImmobilisation : TRMSAlertType::atNavigation;
            const QString description =
                a.FAlertType == TRMSAlertType::atImmobilisation
                    ? QStringLiteral("Arrêt prolongé de %1 min, %2 %3")
                          .arg(35 + i * 5)
                          .arg(p.zip, p.city)
                    : QStringLiteral("Écart d'itinéraire près de %1").arg(p.city);
            // The driver's number without the account: the detail window of
            // a driver finds his alerts by it.
            a.FsAttributes =
                QStringList{d.number, d.name, vehicle, d.objectName, description}.join(u'/');
        }
        store.InsertAlert(a);
    }
}

void SeedPlanning(SimStore& store, double today) {
    struct TTypeSeed {
        int id;
        const char* code;
        const char* name;
        int minutes;
        int c1, c2, c3, c4;
    };
    // Each type carries a duration in minutes and four colour values, stored as given.
    for (const TTypeSeed& t :
         {TTypeSeed{1, "LIV", "Livraison", 60, 11196927, 7257087, 4370174, 8053246},
          TTypeSeed{2, "ENL", "Enlèvement", 45, 16766935, 15050399, 13133960, 16244436},
          TTypeSeed{3, "TRA", "Traction", 240, 13434828, 10092390, 6750054, 12320699}}) {
        TRMSOperationTypeData type;
        type.FiID = t.id;
        type.FAccId = kDemoAccountId;
        type.FsCode = QString::fromLatin1(t.code);
        type.FsName = QString::fromUtf8(t.name);
        type.FiMinuteLength = t.minutes;
        type.FiColor1 = t.c1;
        type.FiColor2 = t.c2;
        type.FiColor3 = t.c3;
        type.FiColor4 = t.c4;
        store.InsertJson(QStringLiteral("operation_types"),
                         {{"id", t.id}, {"account_id", kDemoAccountId}}, tarv::ToJson(type));
    }
    struct TProfileSeed {
        int id;
        const char* name;
        int begin, end;
    };
    // Minute windows within the day: 0..1440 is the whole day, and 1080..1440 runs from 18:00 to
    // midnight.
    for (const TProfileSeed& p : {TProfileSeed{1, "Envoi immédiat", 0, 1440},
                                  TProfileSeed{2, "Envoi la veille à 18h", 1080, 1440}}) {
        TRMSProfileSendingMissionData psm;
        psm.FiID = p.id;
        psm.FAccId = kDemoAccountId;
        psm.FsName = QString::fromUtf8(p.name);
        psm.FiMinuteBegin = p.begin;
        psm.FiMinuteEnd = p.end;
        store.InsertJson(QStringLiteral("profiles"), {{"id", p.id}, {"account_id", kDemoAccountId}},
                         tarv::ToJson(psm));
    }
    const auto& places = DemoPlaces();
    // Uses places 4..13, so DemoPlaces needs at least 14 entries. Missions rotate over vehicles
    // 101..106.
    for (int i = 0; i < 10; ++i) {
        TRMSOperationData o;
        o.FsCode = QStringLiteral("OPE-DEMO-%1").arg(i + 1);
        o.FsName = QStringLiteral("Mission %1 - %2").arg(i + 1).arg(places[size_t(i + 4)].city);
        o.FUnittId = 101 + (i % 6);
        // % binds before *, so missions begin at 6, 8, 10 or 12 h; for example, i = 5 starts at
        // 08:00. Each lasts 1.5 h.
        o.FdtBegin = today + (6 + i % 4 * 2) / 24.0;
        o.FdtEnd = o.FdtBegin + 1.5 / 24.0;
        o.FdtLength = o.FdtEnd - o.FdtBegin;
        o.FAddress.FsAddress1 = places[size_t(i + 4)].street;
        o.FAddress.FsZipCode = places[size_t(i + 4)].zip;
        o.FAddress.FsLocality = places[size_t(i + 4)].city;
        o.FAddress.FdLati = places[size_t(i + 4)].lat;
        o.FAddress.FdLongi = places[size_t(i + 4)].lon;
        o.FAddress.FsStatus = QStringLiteral("G");
        o.FdLati = o.FAddress.FdLati;
        o.FdLongi = o.FAddress.FdLongi;
        o.FOperationStatus.FiID = 1;
        o.FOperationStatus.FsName = QStringLiteral("Planifiée");
        // Types 1, 2 and 3 in turn.
        o.FOperationType.FiID = 1 + i % 3;
        store.AddOperation(o, kDemoAccountId, 1);
    }
}

} // namespace zsim

#include "worktime_demo.h"
#include "worktime_localtime.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace zsim {

// Saves the demo account's working-time rules one at a time through SaveWtConfig, then the
// sector-entrance rule.
void SeedAlertRules(SimStore& store) {
    struct TRuleSeed {
        int type;
        bool active;
        int v1, v2, v3, v4;
        const char* desc;
        // "Notifier le chauffeur": for continuous driving it is also what
        // lets the drivers list colour the "CC" column.
        bool notify = false;
    };
    // Infraction rules warn a little before the regulation's limit.
    const TRuleSeed rules[] = {
        {0, true, 240, 270, 0, 0, "Conduite continue", true},
        {1, true, 330, 360, 0, 0, "Travail continu"},
        {2, true, 780, 900, 0, 0, "Amplitude et repos journalier"},
        {3, true, 660, 720, 0, 0, "Service journalier"},
        {6, true, 540, 600, 0, 0, "Conduite journalière"},
        {7, true, 0, 0, 0, 0, "Conduite hebdomadaire"},
        {8, true, 0, 0, 0, 0, "Conduite sur deux semaines"},
        {9, true, 0, 0, 0, 0, "Repos hebdomadaire"},
        {10, false, 0, 0, 0, 0, "exploitation@transports-delmas.example"},
        {11, true, 5, 0, 0, 0, "Alerte de navigation"},
        {13, false, 0, 0, 0, 0, ""},
        {14, true, 30, 360, 1200, 1111199, "Immobilisation"},
    };
    // An active rule warns the driver, and records both warnings and alerts. Only rules with
    // notify set also push alerts to the driver, which here is continuous driving alone. Inactive
    // rules are saved with every flag off. For type 0, 240 and 270 are 4 h and 4 h 30, the latter
    // matching CC=270 in the account's parameters.
    for (const TRuleSeed& r : rules) {
        TTWWorkingTimesAlertConfig c;
        c.FiID = -1;
        c.FiAccountId = kDemoAccountId;
        c.FiType = r.type;
        c.FsDesc = QString::fromUtf8(r.desc);
        c.FbPushWarningToDriver = r.active;
        c.FbPushWarningToDb = r.active;
        c.FbPushAlertToDriver = r.notify;
        c.FbPushAlertToDb = r.active;
        c.FiValue1 = r.v1;
        c.FiValue2 = r.v2;
        c.FiValue3 = r.v3;
        c.FiValue4 = r.v4;
        store.SaveWtConfig(c);
    }

    // Entering a referenced sector: active (warns the driver), alarm level
    // 1 of 0..2 ("Alarme 2"), and the driver is sent the message in value
    // text 1, its lines joined by "<br>" as the terminals show them.
    TTWWorkingTimesAlertConfig sector;
    sector.FiID = SimStore::kNewRule;
    sector.FiAccountId = kDemoAccountId;
    sector.FiType = 17;
    sector.FsDesc = QStringLiteral("Entrée de secteur");
    sector.FbPushWarningToDriver = true;
    sector.FbPushWarningToDb = true;
    sector.FbPushAlertToDb = true;
    sector.FbPushAlertToDriver = true;
    sector.FiValue1 = 1;
    sector.FsValue1 = QStringLiteral("Entrée dans un secteur référencé.<br>"
                                     "Merci de signaler votre arrivée.");
    store.SaveWtConfig(sector);
}

// A second account with a continuous-driving rule of its own (250 and 270 minutes), so stored
// rules belong to two accounts.
void SeedNeighbourAccount(SimStore& store) {
    TRMSAccountData acc;
    acc.FiID = kNeighbourAccountId;
    acc.FsName = QStringLiteral("TRANSPORTS VERCORS");
    acc.FsTitle = QStringLiteral("Transports du Vercors");
    acc.FsEMail = QStringLiteral("exploitation@transports-vercors.example");
    acc.FsInfo4 = QStringLiteral("vercorsfret");
    acc.FsInfo5 = QStringLiteral("api-vercors");
    acc.FsInfo6 = QStringLiteral("Vercors-Fret-2026");
    store.InsertJson(QStringLiteral("accounts"), {{"id", acc.FiID}, {"name", acc.FsName}},
                     tarv::ToJson(acc));
    TTWWorkingTimesAlertConfig c;
    c.FiID = SimStore::kNewRule;
    c.FiAccountId = kNeighbourAccountId;
    c.FiType = 0;
    c.FsDesc = QStringLiteral("Conduite continue");
    c.FbPushWarningToDriver = true;
    c.FbPushWarningToDb = true;
    c.FbPushAlertToDb = true;
    c.FiValue1 = 250;
    c.FiValue2 = 270;
    store.SaveWtConfig(c);
}

namespace {

// One minute as a fraction of a TDateTime day.
constexpr double kMinute = 1.0 / 1440.0;

// The activities up to an hour's rest, then a drive of `minutes` without a
// break that ended ten minutes ago, then work (unloading) still under way:
// work neither adds driving nor counts as a break, so whatever the hour of
// the demo and however long it runs, his continuous driving stays `minutes`.
QList<TActivity> WithLongDriveJustEnded(const QList<TActivity>& acts, double now, int minutes) {
    // Example with minutes = 255: the drive runs from 265 to 10 minutes ago, and the rest from 325
    // to 265 minutes ago.
    const double driveEnd = now - 10 * kMinute;
    const double driveStart = driveEnd - minutes * kMinute;
    const double restStart = driveStart - 60 * kMinute;
    QList<TActivity> out;
    // Relies on acts being ordered by start. The first activity starting at or after restStart
    // ends the copy, and everything after it is dropped.
    for (const TActivity& a : acts) {
        if (a.start >= restStart)
            break;
        TActivity kept = a;
        // An end of 0 marks an activity still under way. Such an activity, or any that runs past
        // restStart, is cut at restStart.
        if (kept.end == 0 || kept.end > restStart) {
            // Cut short: the distance shrinks with the time.
            const double length = kept.end > kept.start ? kept.end - kept.start : 0;
            // Example: a 100-minute drive of 200 km cut after 40 minutes keeps 80 km.
            if (length > 0)
                kept.endOdometer =
                    kept.startOdometer + int(std::lround((kept.endOdometer - kept.startOdometer) *
                                                         (restStart - kept.start) / length));
            kept.end = restStart;
        }
        out.append(kept);
    }
    if (out.isEmpty())
        return acts;
    const TActivity& last = out.last();
    // The rest copies the last kept activity's driver and vehicle fields, continues its ids, and
    // starts where it ended.
    TActivity rest = last;
    rest.id = last.id + 1;
    rest.code = 2;
    rest.start = restStart;
    rest.end = driveStart;
    rest.startOdometer = rest.endOdometer = last.endOdometer;
    rest.startLat = rest.endLat = last.endLat;
    rest.startLon = rest.endLon = last.endLon;
    rest.startPlace = rest.endPlace = last.endPlace;
    out.append(rest);
    TActivity drive = rest;
    drive.id = rest.id + 1;
    drive.code = 5;
    drive.start = driveStart;
    drive.end = driveEnd;
    // Integer km at 70 km/h, so 255 minutes gives 297 km.
    drive.endOdometer = drive.startOdometer + minutes * 70 / 60; // 70 km/h
    drive.endLat = -91; // a delivery the demo's places do not name
    drive.endLon = -181;
    drive.endPlace.clear();
    out.append(drive);
    TActivity work = drive;
    work.id = drive.id + 1;
    work.code = 4;
    work.start = driveEnd;
    work.end = 0; // under way
    work.startOdometer = drive.endOdometer;
    work.endOdometer = 0;
    work.startLat = drive.endLat;
    work.startLon = drive.endLon;
    work.startPlace.clear();
    out.append(work);
    return out;
}

// Whole hours a little under the service (driving, work, availability) of
// the current local month up to now: a contract he has already exceeded.
int OverContractHours(const QList<TActivity>& acts, double now) {
    // Counts only service inside the current local month. Activities begun earlier are clipped,
    // and those under way or ending after now are treated as ending now.
    const double monthStart = LocalMonthStartUtc(now);
    double service = 0;
    for (const TActivity& a : acts) {
        const TActivityKind kind = KindOfCode(a.code);
        if (kind == TActivityKind::Rest || kind == TActivityKind::NoCard)
            continue;
        const double end = a.end == 0 || a.end > now ? now : a.end;
        service += std::max(0.0, end - std::max(a.start, monthStart));
    }
    // 80% of the service, truncated: 150 h of service gives 120 h. The clamp keeps the result
    // between 1 and 744 (31 days of 24 h), so a month without service still gives 1.
    const int hours = int(service * 24 * 0.8);
    return std::clamp(hours, 1, 744);
}

TDemoProfile DemoProfileOf(TDriverProfile profile) {
    // Normal falls through to the day profile.
    switch (profile) {
    case TDriverProfile::Night:
        return TDemoProfile::Night;
    case TDriverProfile::Infringing:
        return TDemoProfile::Infractions;
    case TDriverProfile::SixDays:
        return TDemoProfile::SixDays;
    case TDriverProfile::LongDays:
        return TDemoProfile::LongDays;
    case TDriverProfile::Normal:
        break;
    }
    return TDemoProfile::Day;
}

// Adds the contract tag to a driver's description already stored.
void SetContractHours(SimStore& store, const TDriverSeed& d, int hours) {
    // A driver absent from the store is left as he is.
    std::optional<TStoredDriver> stored = store.DriverRecord(kDemoAccountId, d.number);
    if (!stored)
        return;
    const QString text = stored->data.value(QStringLiteral("description")).toString().trimmed();
    // Appends after any existing text, so "Temps partiel" becomes "Temps partiel
    // <CONTRACT_HOURS=n>".
    stored->data.insert(QStringLiteral("description"),
                        (text.isEmpty() ? QString() : text + u' ') + ContractHoursTag(hours));
    // A plain update: the seed runs inside one transaction already.
    QSqlQuery q(store.Db());
    q.prepare(QStringLiteral("UPDATE drivers SET data = ? WHERE account_id = ? AND driver_no = ?"));
    q.addBindValue(QString::fromUtf8(QJsonDocument(stored->data).toJson(QJsonDocument::Compact)));
    q.addBindValue(kDemoAccountId);
    q.addBindValue(d.number);
    q.exec();
}

} // namespace

// The today parameter is unused; the current UTC time is read again and converted to local days.
void SeedActivities(SimStore& store, const std::vector<TDriverSeed>& drivers,
                    const std::vector<TPlace>& places, double /*today*/) {
    const QString prefix = QString::fromLatin1(kDemoWebfleetAccount) + u'.';
    const double now = tarv::ToTDateTime(QDateTime::currentDateTimeUtc());
    const QDate localToday = DateOfDay(std::floor(UtcToLocal(now)));
    const QDate firstDay = localToday.addDays(-35);
    // Ids run on across drivers. Each driver's firstId follows the highest id written so far, so
    // ids stay distinct in the table.
    int nextId = 1;
    QSqlQuery q(store.Db());
    q.prepare(QStringLiteral(
        "INSERT INTO activities(driver_no, start, end, code, data) VALUES(?, ?, ?, ?, ?)"));
    for (size_t i = 0; i < drivers.size(); ++i) {
        const TDriverSeed& d = drivers[i];
        TDemoDriver demo;
        demo.driverNo = d.number;
        demo.driverName = d.name;
        demo.objectNo = d.objectNo;
        demo.objectName = d.objectName;
        demo.firstId = nextId;
        // Starting odometers lie 9000 km apart: 150000 km for the first driver, 411000 km for the
        // thirtieth.
        demo.odometer = 150000 + int(i) * 9000;
        // The home depot first, then delivery towns around it.
        demo.places.append(
            {places[size_t(d.home)].city, places[size_t(d.home)].lat, places[size_t(d.home)].lon});
        // The depot comes first, then every place where (p + i) % 3 != 0. That is about two thirds
        // of the rest, differing by driver: driver 0 skips places 3, 6, 9, ...
        for (size_t p = 0; p < places.size(); ++p)
            if (int(p) != d.home && (p + i) % 3 != 0)
                demo.places.append({places[p].city, places[p].lat, places[p].lon});
        if (d.stretchLastWeekMinutes > 0) {
            // This week's Monday, back to the Tuesday before it.
            demo.stretchDay = localToday.addDays(1 - localToday.dayOfWeek()).addDays(-6);
            demo.stretchMinutes = d.stretchLastWeekMinutes;
        }
        const TDemoProfile profile = DemoProfileOf(d.profile);
        // Seed 0x5EED + i fixes each driver's activities independently of the other drivers and of
        // the fleet's generator.
        QList<TActivity> acts = GenerateDemoActivities(demo, firstDay, 36, 0x5EEDull + i, profile);
        if (d.longDriveMinutes > 0)
            acts = WithLongDriveJustEnded(acts, now, d.longDriveMinutes);
        if (d.overContract)
            SetContractHours(store, d, OverContractHours(acts, now));
        for (const TActivity& a : acts) {
            // Stopping at the first future start relies on acts being ordered by start.
            if (a.start >= now)
                break; // the future has not been driven yet
            TTTWWorkingTimes w;
            w.FiID = a.id;
            // The record carries the account-prefixed driver key, while the row's driver_no column
            // keeps the bare number.
            w.FsDriverNo = prefix + a.driverNo;
            w.FsDriverName = a.driverName;
            w.FsObjectNo = a.objectNo;
            w.FsObjectName = a.objectName;
            w.FdtStartTime = a.start;
            // The detail records carry odometers in metres.
            w.FiStartOdometer = a.startOdometer * 1000;
            w.FsStartPosText = a.startPlace;
            w.FdStartLatitude = a.startLat;
            w.FdStartLongitude = a.startLon;
            // The activity under way has no end yet.
            const bool running = a.end == 0 || a.end > now;
            w.FdtEndTime = running ? 0 : a.end;
            w.FiEndOdometer = running ? 0 : a.endOdometer * 1000;
            w.FsEndPosText = running ? QString() : a.endPlace;
            // -91 and -181 lie outside valid latitude and longitude, as for the long drive's
            // unnamed end.
            w.FdEndLatitude = running ? -91 : a.endLat;
            w.FdEndLongitude = running ? -181 : a.endLon;
            w.FiWorkState = a.code;
            w.FsEndObjectNo = a.objectNo;
            w.FsEndObjectName = a.objectName;
            q.addBindValue(a.driverNo);
            q.addBindValue(a.start);
            q.addBindValue(running ? 0.0 : a.end);
            q.addBindValue(a.code);
            q.addBindValue(
                QString::fromUtf8(QJsonDocument(tarv::ToJson(w)).toJson(QJsonDocument::Compact)));
            q.exec();
            // Only rows actually written raise nextId.
            nextId = std::max(nextId, a.id + 1);
        }
    }
}

} // namespace zsim

#include "sim_worktime.h"

namespace zsim {

namespace {

// The five fields of a vehicle's alert: driver / driver name / vehicle /
// vehicle name / description.
QString VehicleAlertAttributes(const QString& driver, const TDriverSeed& d,
                               const QString& description) {
    // Fields are joined by "/" in the order driver, name, object number, vehicle name,
    // description. The caller passes the driver part bare or prefixed.
    return QStringList{driver, d.name, d.objectNo, d.objectName, description}.join(u'/');
}

// Where the driver was at an instant, by the activity he was on then: the
// place it started from, or his depot when the tachograph named none.
const TPlace& PlaceAt(SimStore& store, const TDriverSeed& d, double at) {
    // Looked up by the bare driver number, as the activities rows store it, over a one-second
    // window. The first activity whose start text names a demo place wins.
    for (const TStoredActivity& s : store.Activities({d.number}, at, at + 1.0 / 86400)) {
        const TTTWWorkingTimes w = tarv::RecordFromJson<TTTWWorkingTimes>(s.data);
        if (const TPlace* p = FindPlace(w.FsStartPosText, QString()))
            return *p;
    }
    // Returns a reference into DemoPlaces, valid as long as that list is.
    return DemoPlaces()[size_t(d.home)];
}

// One alert for the demo account, with no acknowledgement set.
void InsertVehicleAlert(SimStore& store, TRMSAlertType type, double when,
                        const QString& attributes) {
    TRMSAlertData a;
    a.FiAccount = kDemoAccountId;
    a.FAlertType = type;
    a.FdtCreation = when;
    a.FsAttributes = attributes;
    store.InsertAlert(a);
}

} // namespace

void SeedAlertsOnInfractions(SimStore& store, const std::vector<TDriverSeed>& drivers, double now) {
    const QString prefix = QString::fromLatin1(kDemoWebfleetAccount) + u'.';
    // With the seeded drivers this finds driver 4, the only infringing profile, with vehicle
    // "005". If none matches, the infraction alerts are skipped.
    const auto first = std::find_if(drivers.begin(), drivers.end(), [](const TDriverSeed& d) {
        return d.profile == TDriverProfile::Infringing && !d.objectNo.isEmpty();
    });
    if (first != drivers.end()) {
        const TDriverSeed& d = *first;
        // His first infraction of the week, as the rules engine finds it in
        // the activities just seeded: a day when the vehicle also raised
        // alerts, one of them at the very second the infraction began, so
        // that the detail window has to order an alert and an infraction of
        // the same instant.
        const double weekAgo = now - 7;
        // The rules engine is asked with the prefixed key, over the last seven days.
        const TTTWArrayOfWorkingTimesAlerts found =
            InfractionsForDrivers(store, kDemoAccountId, {prefix + d.number}, weekAgo, now);
        const auto infraction =
            std::find_if(found.begin(), found.end(), [weekAgo](const TTWWorkingTimesAlert& i) {
                return i.FdDateFrom >= weekAgo;
            });
        if (infraction != found.end()) {
            const double at = infraction->FdDateFrom;
            const TPlace& there = PlaceAt(store, d, at);
            InsertVehicleAlert(
                store, TRMSAlertType::atNavigation, at,
                VehicleAlertAttributes(
                    d.number, d, QStringLiteral("Écart d'itinéraire près de %1").arg(there.city)));
            // Two more that day, at other times already past.
            const double dayStart = LocalDayStartUtc(at);
            // The alert day runs from local midnight to the next local midnight, cut at now so
            // that no alert lies in the future.
            const double dayEnd = std::min(LocalToUtc(std::floor(UtcToLocal(at)) + 1), now);
            int added = 0;
            // Offsets are tried in order, kept only inside that day, and capped at two. For an
            // infraction at 14:00, the stop comes at 15:35 and the navigation alert at 18:10. At
            // 21:30, the stop comes at 23:05 and the navigation alert at 20:20.
            for (int minutes : {95, 250, -70, -160}) {
                const double when = at + minutes * kMinute;
                if (added == 2 || when < dayStart || when >= dayEnd)
                    continue;
                const TPlace& p = PlaceAt(store, d, when);
                const bool stop = added == 0;
                InsertVehicleAlert(
                    store, stop ? TRMSAlertType::atImmobilisation : TRMSAlertType::atNavigation,
                    when,
                    VehicleAlertAttributes(
                        d.number, d,
                        stop ? QStringLiteral("Arrêt prolongé de 50 min, %1 %2").arg(p.zip, p.city)
                             : QStringLiteral("Écart d'itinéraire près de %1").arg(p.city)));
                ++added;
            }
            // The same day, his vehicle's terminal reported him entering a
            // customer's site under his full key.
            const double entry = std::max(dayStart, std::min(at + 30 * kMinute, dayEnd - kMinute));
            InsertVehicleAlert(
                store, TRMSAlertType::atSectorEntrance, entry,
                VehicleAlertAttributes(prefix + d.number, d,
                                       QStringLiteral("Entrée dans le secteur Plateforme %1")
                                           .arg(PlaceAt(store, d, entry).city)));
        }
    }

    // The first driver entering the depot's sector at the end of his last
    // drive back there, under his number only.
    const TDriverSeed& back = drivers.front();
    const QString depot = DemoPlaces()[size_t(back.home)].city;
    double entry = now - 40 * kMinute; // should the last days hold no return
    // Over the last four days, each drive (code 5) that ended at the depot moves the entry to two
    // minutes before its end. The last match in the order returned wins.
    for (const TStoredActivity& s : store.Activities({back.number}, now - 4, now)) {
        const TTTWWorkingTimes w = tarv::RecordFromJson<TTTWWorkingTimes>(s.data);
        if (s.code == 5 && s.end != 0 && w.FsEndPosText == depot)
            entry = s.end - 2 * kMinute;
    }
    InsertVehicleAlert(
        store, TRMSAlertType::atSectorEntrance, entry,
        VehicleAlertAttributes(back.number, back,
                               QStringLiteral("Entrée dans le secteur Dépôt %1 Nord").arg(depot)));
}

} // namespace zsim
