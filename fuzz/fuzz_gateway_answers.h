#pragma once

// The answers fuzz_gateway reads, chosen by the first byte of an input:
// answer = byte % kGatewayAnswerCount, and (byte / kGatewayAnswerCount) % 4
// picks how the rest arrives (all at once, or in pieces of 1, 7 or 100
// bytes, as a socket may hand it over). The seed writer uses the same
// numbering.

#include <cstddef>
#include <cstdint>

namespace fuzzgw {

enum class Answer : std::uint8_t {
    CalculateExtendedRoute, // map service: a route with its polygon
    GetRouteInfoPolygon,    // map service: the polygon through way points
    GeocodeEx,              // map service: free-text geocoding
    ZKNReverseGeocode,      // gateway: reverse geocoding
    Count
};

inline constexpr unsigned kAnswerCount = unsigned(Answer::Count);
inline constexpr std::size_t kPieces[4] = {0, 1, 7, 100}; // 0: all at once

// The selector byte of an answer arriving in pieces of kPieces[piece].
inline std::uint8_t Selector(Answer a, unsigned piece = 0) {
    return std::uint8_t(unsigned(a) + kAnswerCount * piece);
}

} // namespace fuzzgw
