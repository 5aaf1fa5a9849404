// Sign-in and the connection probe, both on the backend's workers.
#include "core/drivers.h"
#include "data/d_data.h"
#include "data/rules_store.h"

#include <QElapsedTimer>

using namespace tarv;

namespace {

// Everything a sign-in reads, gathered on the worker and taken over by the
// data module only when the sign-in is still the current one.
struct TSignInData {
    // Stays -1 when the call throws before Login answers.
    int status = -1;
    TRMSSession session;
    TRMSUserData user;
    std::optional<TRMSAccountData> account;
    TRMSArrayOfFleetUnit fleets;
    TTWArrayOfWorkingTimesAlertConfig alertConfig;
    QStringList errors; // traced on the interface thread
};

// Runs on a backend worker. GetUser is asked only after Login returned 0, and its status then
// replaces Login's. The rules are read only when an account was obtained, so a rules failure keeps
// the account and fleets but leaves the rules empty.
TSignInData SignIn(TZazeServices& s, const QString& login, const QString& password) {
    TSignInData d;
    d.status = s.Login(login, password, d.session);
    if (d.status == 0)
        d.status = s.GetUser(d.session, d.session.FUserId, d.user);
    try {
        // The account and fleets share one try, so an exception from either, even after the
        // account was read, leaves no account and skips the rules step.
        d.account = s.GetCurrentAccount(d.session);
        d.fleets = s.GetFleetUnitsFromAccount(d.session);
    } catch (const std::exception& e) {
        d.account.reset();
        d.errors.append(QString::fromUtf8(e.what()));
    }
    if (d.account) {
        try {
            d.alertConfig = s.TTWGetWorkingTimesAlertConfig(d.account->FiID, false);
        } catch (const std::exception& e) {
            d.errors.append(QStringLiteral("LoadAllWorkingTimesAlertConfig: ") +
                            QString::fromUtf8(e.what()));
        }
    }
    return d;
}

} // namespace

void TdmData::OpenSession(const QString& login, const QString& password,
                          std::function<void(const TSignInOutcome&)> done) {
    // Each sign-in takes a new generation; the answer is accepted only if no newer sign-in or
    // cancellation bumped the counter in the meantime.
    const int generation = ++m_signInGeneration;
    m_signingIn = true;
    Backend.Call(
        this, [login, password](TZazeServices& s) { return SignIn(s, login, password); },
        std::function<void(data::TCallResult<TSignInData>)>(
            [this, generation, done](data::TCallResult<TSignInData> r) {
                if (generation != m_signInGeneration)
                    return; // cancelled or superseded: its answer is dropped
                // Cleared only by the current sign-in; a dropped answer leaves the flag to
                // whichever call replaced it.
                m_signingIn = false;
                TSignInOutcome outcome;
                // A failed call keeps status -1 and passes on the error text and the time-out
                // flag.
                if (!r.ok()) {
                    DoTrace(QStringLiteral("OpenSession"), QStringLiteral("Erreur: ") + r.error);
                    outcome.error = r.error;
                    outcome.timedOut = r.timedOut;
                    if (done)
                        done(outcome);
                    return;
                }
                TSignInData& d = *r.value;
                // Partial failures gathered on the worker are traced here, on the module's thread.
                for (const QString& e : d.errors)
                    DoTrace(QStringLiteral("OpenSession"), QStringLiteral("Erreur: ") + e);
                Session = d.session;
                User = d.user;
                Account = d.account;
                aFleets = std::move(d.fleets);
                // With an account, the rules read during sign-in go into the rules store, whose
                // loaded signal applies them. Without one, the copy is cleared and the limits fall
                // back to the default TDrivingLimits.
                if (Account)
                    Rules->Adopt(Account->FiID, std::move(d.alertConfig));
                else
                    ApplyRules({});
                // A nonzero status, meaning the backend refused, is reported while whatever was
                // read is still applied.
                outcome.status = d.status;
                if (done)
                    done(outcome);
            }));
}

// Does nothing when no sign-in is in progress. The worker still runs to the end, but its answer
// fails the generation check and is dropped.
void TdmData::CancelSignIn() {
    if (!m_signingIn)
        return;
    ++m_signInGeneration;
    m_signingIn = false;
}

// receiver is the context of the call, so done is tied to it rather than to the data module.
void TdmData::ProbeServer(QObject* receiver, std::function<void(bool alive, qint64 ms)> done) {
    struct TProbe {
        bool alive = false;
        qint64 ms = 0;
    };
    Backend.Call(
        receiver,
        [](TZazeServices& s) {
            QElapsedTimer elapsed;
            elapsed.start();
            TProbe p;
            try {
                p.alive = s.IsAlive();
            } catch (...) {
                p.alive = false;
            }
            p.ms = elapsed.elapsed();
            return p;
        },
        std::function<void(data::TCallResult<TProbe>)>([done](data::TCallResult<TProbe> r) {
            if (done)
                done(r.ok() && r.value->alive, r.ok() ? r.value->ms : 0);
        }));
}
