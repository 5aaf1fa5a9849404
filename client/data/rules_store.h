#pragma once

// The account's working-time and alert rules, kept on the backend: loaded
// all at once, stored one by one. Both settings dialogs and the infraction
// settings read and write them here, and the data module derives the
// continuous-driving limits of the drivers list from every snapshot.

#include "data/backend.h"
#include "data/refresh.h"
#include "u_rms_records.h"

#include <QList>

#include <functional>
#include <memory>

class TdmData;

namespace data {

struct TRulesSnapshot {
    int accountId = 0;
    tarv::TTWArrayOfWorkingTimesAlertConfig rules;
};

// What a save gave, rule by rule (in the order given).
struct TRulesSaveOutcome {
    QList<int> savedTypes;
    // The type of each rule not saved, and why.
    QList<std::pair<int, QString>> failed;
    bool ok() const { return failed.isEmpty(); }
};

class TRulesStore : public TStore {
    Q_OBJECT
public:
    TRulesStore(TdmData& dm, QObject* parent = nullptr);

    // Loads every rule of the signed-in account (active or not); false
    // while a load runs or when nobody is signed in.
    bool Refresh() override;
    // The rules read by the sign-in, taken as a load of their own.
    void Adopt(int accountId, tarv::TTWArrayOfWorkingTimesAlertConfig rules);
    std::shared_ptr<const TRulesSnapshot> Snapshot() const { return m_snapshot; }
    bool HasLoaded() const { return m_snapshot != nullptr; }

    // Stores each rule, one after the other off the interface thread: every
    // rule is attempted, whatever became of the ones before (a fault or a
    // non-zero status is that rule's failure). Then loads again, so the
    // identifiers of rules just added are known. `done` gets the outcome on
    // `receiver`'s thread.
    void Save(QList<tarv::TTWWorkingTimesAlertConfig> rules, QObject* receiver,
              std::function<void(const TRulesSaveOutcome&)> done);

signals:
    void loaded(std::shared_ptr<const data::TRulesSnapshot> snapshot);

private:
    TdmData& m_dm;
    std::shared_ptr<const TRulesSnapshot> m_snapshot;
};

} // namespace data
