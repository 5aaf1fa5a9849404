#pragma once

// The simulator's store: one SQLite file holding the demo account's
// records. Records are kept whole as JSON beside the columns the services
// filter on. Used from the serving thread only.

#include "u_rms_records.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace zsim {

using namespace tarv;

// A tachograph activity as stored (UTC day serials).
struct TStoredActivity {
    int id = 0;
    QString driverNo; // without the account prefix
    double start = 0, end = 0;
    int code = 0;
    QJsonObject data; // the whole TTTWWorkingTimes record
};

// A driver as the telematics platform keeps him: `data` holds his fields
// under the platform's own names (name1, city, zip, description...).
struct TStoredDriver {
    QString driverNo;
    QString name;
    QString group; // first group; further memberships are kept apart
    QJsonObject data;
};

// A vehicle unit with the platform's object number and its fleets' names.
struct TStoredUnit {
    int id = 0;
    QString objectNo;
    TRMSUnitDetailData detail;
    TRMSUnitLocationData location;
    QStringList fleets;
};

class SimStore {
public:
    SimStore();
    ~SimStore();

    // Opens (and seeds when new) "<dir>/zaze-sim.sqlite".
    bool Open(const QString& dir, QString* error);
    QSqlDatabase& Db() { return m_db; }

    // Sessions and users.
    int CreateSession(int userId);
    std::optional<int> SessionUser(int sessionId);
    std::optional<TRMSUserData> UserByLogin(const QString& login);
    bool CheckPassword(const QString& login, const QString& password);
    std::optional<TRMSUserData> User(int id);
    std::optional<TRMSAccountData> Account(int id);
    bool SaveAccount(const TRMSAccountData& a);
    std::optional<int> AccountIdByName(const QString& name);

    TRMSArrayOfFleetUnit Fleets(int accountId);
    TRMSArrayOfId UnitsOfFleet(int fleetId);
    TRMSArrayOfUnit Units(int accountId);
    TRMSArrayOfUnitDetail UnitDetails(int accountId);
    TRMSArrayOfUnitLocation Locations(int accountId);
    TRMSArrayOfEntretien Entretiens(int accountId);
    bool UpdateEntretienColumn(int unitId, const QString& element, double value);

    TRMSArrayOfMessages Messages(const TRMSArrayOfId& unitIds, double from, double to, int max,
                                 double lastModif, const TRMSArrayOfId& statusIds);
    int InsertMessage(TRMSMessageData m);
    int CountUnreadMessages(const QString& driverCode, double from, double to);

    TRMSArrayOfAlert UnackedAlerts(int accountId, double from, double to);
    bool AckAlert(int alertId, int userId, double when);
    int CountAlerts(int accountId, double from, double to, int type, const QString& like);
    int InsertAlert(TRMSAlertData a);
    // A new unacknowledged lone-worker alarm of the account at `nowUtc`,
    // raised by its first vehicle with that vehicle's driver and last
    // address; its id, or 0 when the account has no vehicle.
    int RaisePtiAlert(int accountId, double nowUtc);

    // An account's working-time and alert rules, oldest first; active ones
    // are those that warn the driver.
    TTWArrayOfWorkingTimesAlertConfig WtConfigs(int accountId, bool onlyActive);
    // Stores a rule of `c.FiAccountId` whole, every field as given: with the
    // identifier kNewRule a new rule, otherwise that account's rule with
    // this identifier. The rule's identifier, or 0 when the identifier is
    // none of the account's rules (nothing is written then).
    static constexpr int kNewRule = -1;
    int SaveWtConfig(TTWWorkingTimesAlertConfig c);

    TRMSArrayOfOperation Operations(int accountId, double from, double to, int unitId);
    int AddOperation(TRMSOperationData o, int accountId, int userId);
    int DeleteOperations(const TRMSArrayOfId& ids, int accountId);
    bool SetOperationProfile(int opeId, int profileId);
    TRMSArrayOfOperationType OperationTypes(int accountId);
    TRMSArrayOfProfileSendingMission Profiles(int accountId);

    TRMSArrayOfTrip Trips(const TRMSArrayOfId& unitIds, double from, double to);

    QString ConfigValue(const QString& key);
    int AddJournal(int sessionId, const QString& user, const QString& kind, const QString& descr);
    int JournalCount(const QString& kind);

    int AddWebfleetUnit(int accountId, const QString& objectNo);
    bool ChangeDeviceCode(int unitId, const QString& code, const QString& name,
                          const QString& immat);
    bool DeleteUnit(int unitId);
    int Subscribe(const TRMSSubscription& s);

    // Tachograph activities of drivers (numbers without prefix) overlapping
    // [from, to), oldest first.
    std::vector<TStoredActivity> Activities(const QStringList& driverNos, double from, double to);
    // Driver numbers and names of an account.
    QList<QPair<QString, QString>> Drivers(int accountId);

    // The telematics platform's side of the account.
    std::optional<int> AccountIdByWebfleetLogin(const QString& account, const QString& user,
                                                const QString& password);
    std::vector<TStoredDriver> DriverRecords(int accountId);
    std::optional<TStoredDriver> DriverRecord(int accountId, const QString& driverNo);
    bool InsertDriver(int accountId, const TStoredDriver& d);
    // Replaces the driver known as `oldNo` (his number may change).
    bool UpdateDriver(int accountId, const QString& oldNo, const TStoredDriver& d);
    // (group, driver number) pairs, groups in the order they first appear.
    QList<QPair<QString, QString>> DriverGroupMembers(int accountId);
    bool AttachDriverToGroup(int accountId, const QString& driverNo, const QString& group);
    std::vector<TStoredUnit> UnitRecords(int accountId);
    // Driving activities (codes 5 and 50) done in an object by the account's
    // drivers and overlapping [from, to), oldest first.
    std::vector<TStoredActivity> DrivesOfObject(int accountId, const QString& objectNo, double from,
                                                double to);

    // Generic helpers for the seeding code.
    void Exec(const QString& sql);
    int InsertJson(const QString& table, const QVariantMap& columns, const QJsonObject& data);

private:
    QSqlDatabase m_db;
    QString m_connection;
};

} // namespace zsim
