#pragma once

// The answers fuzz_soap reads, chosen by the first byte of an input:
// answer = byte % kAnswerCount, and (byte / kAnswerCount) % 4 picks how the
// rest arrives (all at once, or in pieces of 1, 7 or 100 bytes, as a
// socket may hand it over). The seed writer uses the same numbering.

#include <cstddef>
#include <cstdint>

namespace fuzzsoap {

enum class Answer : std::uint8_t {
    Login,
    AddJournalItem,
    GetUser,
    GetCurrentAccount,
    GetFleetUnitsFromAccount,
    GetUnitsIdFromFleetUnit,
    GetUnitsDetail,
    GetEntretiens,
    GetUnitsAndLastLocations,
    TTWGetLastDetailWorkingTime,
    GetUnits,
    TTWGetWorkingTimeFromDrivers,
    TTWGetWorkingTimeFromDriversSA,
    DoTTWGetDetailWorkingTimeFromDrivers,
    DoTTWGetDetailWorkingTimeFromDriversSA,
    TTWGetWorkingTimesAlerts,
    TTWGetWorkingTimesAlertsSA,
    GetMessagesFromUnitsEx,
    GetDetailTripFromVehicle,
    GetDetailTripFromVehicleSA,
    GetUnReadMsg,
    GetAlertsUnacqByDateEx,
    AcqAlert,
    TTWGetWorkingTimesAlertConfig,
    GetProfilesSendingMission,
    GetOperationTypesEx,
    GetOperationsWithCriteriaEx,
    AddOperationEx,
    XGetPlanningItems,
    GetConfigValue,
    GeocodeAddress,
    LoginClient,
    IsAlive,
    Count
};

inline constexpr unsigned kAnswerCount = unsigned(Answer::Count);
inline constexpr std::size_t kPieces[4] = {0, 1, 7, 100}; // 0: all at once

// The selector byte of an answer arriving in pieces of kPieces[piece].
inline std::uint8_t Selector(Answer a, unsigned piece = 0) {
    return std::uint8_t(unsigned(a) + kAnswerCount * piece);
}

} // namespace fuzzsoap
