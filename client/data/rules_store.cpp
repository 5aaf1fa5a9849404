/*
 * Loads and saves the account's working-time and alert rules through backend calls. Refresh reads
 * every rule of the signed-in account under a load generation. Adopt installs rules that were
 * already read, and Save writes rules one at a time and then refreshes, so the snapshot gets the
 * identifiers the backend assigned. Each new snapshot is a fresh shared object emitted with
 * loaded.
 */
#include "data/rules_store.h"

#include "data/d_data.h"

using namespace tarv;

namespace data {

TRulesStore::TRulesStore(TdmData& dm, QObject* parent) : TStore(parent), m_dm(dm) {}

bool TRulesStore::Refresh() {
    if (IsLoading() || !m_dm.Account)
        return false;
    // Captured at the start, so the snapshot names the account the request was made for.
    const int accountId = m_dm.Account->FiID;
    const int generation = BeginLoad();
    QPointer<TRulesStore> self(this);
    m_dm.Backend.Call(
        this,
        [accountId](TZazeServices& s) { return s.TTWGetWorkingTimesAlertConfig(accountId, false); },
        std::function<void(TCallResult<TTWArrayOfWorkingTimesAlertConfig>)>(
            [this, generation, accountId](TCallResult<TTWArrayOfWorkingTimesAlertConfig> r) {
                // A superseded or cancelled answer leaves the snapshot untouched.
                if (!IsCurrent(generation))
                    return;
                if (!r.ok()) {
                    EndLoad(generation, false, r.error);
                    return;
                }
                auto next = std::make_shared<TRulesSnapshot>();
                next->accountId = accountId;
                next->rules = std::move(*r.value);
                m_snapshot = next;
                emit loaded(m_snapshot);
                EndLoad(generation, true);
            }));
    return true;
}

void TRulesStore::Adopt(int accountId, TTWArrayOfWorkingTimesAlertConfig rules) {
    // Cancelling first stops a running load from later overwriting the adopted rules. Adopt never
    // calls EndLoad, so no settled is emitted and the stale state stays as it was.
    Cancel();
    auto next = std::make_shared<TRulesSnapshot>();
    next->accountId = accountId;
    next->rules = std::move(rules);
    m_snapshot = next;
    emit loaded(m_snapshot);
}

void TRulesStore::Save(QList<TTWWorkingTimesAlertConfig> rules, QObject* receiver,
                       std::function<void(const TRulesSaveOutcome&)> done) {
    // The answer goes to another receiver, so it checks through this guard whether the store still
    // exists.
    QPointer<TRulesStore> self(this);
    m_dm.Backend.Call(
        receiver,
        [rules](TZazeServices& s) {
            TRulesSaveOutcome outcome;
            for (const TTWWorkingTimesAlertConfig& rule : rules) {
                // The try sits inside the loop, so a rule that throws fails alone and the next
                // rule is still attempted.
                try {
                    const int status = s.TTWSetWorkingTimesAlertConfig(rule);
                    // Only status 0 counts as saved; any other status becomes that rule's failure,
                    // with the code in the message.
                    if (status == 0)
                        outcome.savedTypes.append(rule.FiType);
                    else
                        outcome.failed.append(
                            {rule.FiType,
                             QStringLiteral("le serveur a refusé la règle (code %1)").arg(status)});
                } catch (const std::exception& e) {
                    outcome.failed.append({rule.FiType, QString::fromUtf8(e.what())});
                }
            }
            return outcome;
        },
        std::function<void(TCallResult<TRulesSaveOutcome>)>(
            [self, rules, done](TCallResult<TRulesSaveOutcome> r) {
                TRulesSaveOutcome outcome;
                if (r.ok()) {
                    outcome = *r.value;
                } else {
                    // The whole call failed, so every rule gets the call's error. savedTypes stays
                    // empty, and no reload follows.
                    for (const TTWWorkingTimesAlertConfig& rule : rules)
                        outcome.failed.append({rule.FiType, r.error});
                }
                // The identifiers of the rules added are the backend's: read
                // them back, so that a second save updates them.
                if (self && !outcome.savedTypes.isEmpty() && !self->Refresh()) {
                    // A load is running already; it started before this
                    // save ended, so run another once it settles.
                    QObject::connect(
                        self, &TStore::settled, self, [self] { self->Refresh(); },
                        Qt::SingleShotConnection);
                }
                // done runs even when the store is gone, after the reload was asked for or queued.
                if (done)
                    done(outcome);
            }));
}

} // namespace data
