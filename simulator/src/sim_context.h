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
    // Calls of this operation answer a SOAP fault from the failFrom-th one
    // on, counted from the moment the switch was set (empty: none): what
    // works at first and breaks part-way, such as the second of two saves.
    // Serving loop alone, as faultOperation.
    QString failOperation;
    int failFrom = 1;
    int failCalls = 0;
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
