#pragma once

// The telematics platform's HTTP interface ("/extern?account=..&action=.."),
// answered from the simulator's store. A body is either a table (a line of
// column names separated by ";", then one line per row, LF-ended, UTF-8) or a
// status line "<error id>,<message>".

#include <QByteArray>
#include <QString>

namespace zsim {

class SimStore;

// The integrator key the simulator accepts when no other is given: a demo
// value of the simulator.
inline constexpr const char* kDefaultWebfleetApiKey = "6f1c2a9e-4b7d-4c3e-9a15-2d8e7f0b1c34";
void SetWebfleetApiKey(const QString& key);

// Error ids of the platform's status lines.
namespace wferr {
inline constexpr const char* kNoData = "WFCQCS_E0003";
inline constexpr const char* kUnknownAction = "20";
inline constexpr const char* kMissingParameter = "30";
inline constexpr const char* kInvalidParameter = "31";
inline constexpr const char* kInvalidApiKey = "45";
inline constexpr const char* kInvalidLogin = "8011";
inline constexpr const char* kDriverExists = "9025";
inline constexpr const char* kDriverNotFound = "9026";
inline constexpr const char* kObjectNotFound = "9112";
} // namespace wferr

// The answer to "/extern?<query>" (`query` as it came on the wire,
// percent-encoded; "+" is a plus sign, not a space) at `nowUtc` (a UTC day
// serial).
QByteArray WebfleetAnswer(SimStore& store, const QString& query, double nowUtc);

} // namespace zsim
