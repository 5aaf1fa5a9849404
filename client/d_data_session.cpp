// Sign-in and the service calls tied to the session.
#include "d_data.h"

using namespace tarv;

// Returns the result of Login, or that of GetUser when the login gave 0, or -1 on an exception.
// The account and fleets are fetched whatever the login result. A failure there clears Account and
// leaves the result unchanged.
int TdmData::OpenSession(const QString& login, const QString& password) {
    int result = -1;
    try {
        result = Services.Login(login, password, Session);
        if (result == 0)
            result = Services.GetUser(Session, Session.FUserId, User);
        try {
            Account = Services.GetCurrentAccount(Session);
            aFleets = Services.GetFleetUnitsFromAccount(Session);
        } catch (const std::exception& e) {
            Account.reset();
            DoTrace(QStringLiteral("OpenSession"),
                    QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
        }
    } catch (const std::exception& e) {
        DoTrace(QStringLiteral("OpenSession"),
                QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
        return -1;
    }
    if (Account)
        LoadAllWorkingTimesAlertConfig();
    return result;
}

TRMSArrayOfId TdmData::GetUnitsIdFromFleet(int fleetId) {
    return Services.GetUnitsIdFromFleetUnit(Session, fleetId);
}

bool TdmData::IsServerAlive() {
    try {
        // Any exception counts as a server that is not alive.
        return Services.IsAlive();
    } catch (...) {
        return false;
    }
}

// On success, replaces Session and returns its user id. A missing session or an exception gives
// -1.
int TdmData::OpenSessionClient(const QString& login, const QString& password) {
    try {
        const std::optional<TRMSSession> s = Services.LoginClient(login, password);
        if (!s)
            return -1;
        Session = *s;
        return Session.FUserId;
    } catch (...) {
        return -1;
    }
}
