#pragma once

#include "sim_store.h"

#include <QString>

#include <atomic>

namespace zsim {

// Switches that make the simulator misbehave on purpose, for tests and
// demonstrations; set on the command line or through GET /admin.
struct TFaults {
    std::atomic<int> delayMs{0};          // every answer waits this long
    std::atomic<bool> soapFault{false};   // every backend call answers a SOAP fault
    std::atomic<bool> refuseLogin{false}; // Login answers a non-zero status
    std::atomic<bool> controlDown{false}; // the control service is unreachable
    // Only calls of this operation answer a SOAP fault (empty: none). Read
    // and written by the serving loop alone.
    QString faultOperation;
};

struct TSimContext {
    SimStore store;
    TFaults faults;
};

// The one context of the serving loop.
TSimContext& Sim();
void SetSim(TSimContext* sim);

// Status answered for a session the backend does not know.
inline constexpr int kInvalidSession = -2;

} // namespace zsim
