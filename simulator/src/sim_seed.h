#pragma once

namespace zsim {

class SimStore;

// Fills an empty store with the demo account: a regional carrier around
// Lyon with two fleets, 25 vehicles, 30 drivers in two groups, their last
// positions, maintenance data, messages, alerts, missions, alert rules and
// five weeks of tachograph activities up to now. The same seed gives the
// same fleet; dates follow the current day so the demo is always fresh.
// A second account, "TRANSPORTS VERCORS", holds one rule of its own.
void SeedDemoAccount(SimStore& store);

// Demo identity, shared with the WEBFLEET stand-in and the tests.
inline constexpr int kDemoAccountId = 1;
inline constexpr int kNeighbourAccountId = 2;
inline constexpr const char* kDemoWebfleetAccount = "transdelmas";
inline constexpr const char* kDemoLogin = "demo";
inline constexpr const char* kDemoPassword = "demo";

} // namespace zsim
