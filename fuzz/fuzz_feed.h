#pragma once

// Feeds a gSOAP context from memory, as a socket would: all at once, or in
// pieces of a fixed size (a slow peer), so the readers see answers cut at
// every place. Shared by the targets that run the generated proxies.

#include "stdsoap2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzzfeed {

struct Input {
    const char* data;
    size_t size;
    size_t at = 0;
    size_t piece = 0; // 0: as much as asked
};

// soap->frecv: reads from the Input in soap->user.
inline size_t Receive(struct soap* soap, char* buf, size_t len) {
    Input& in = *static_cast<Input*>(soap->user);
    size_t n = std::min(len, in.size - in.at);
    if (in.piece)
        n = std::min(n, in.piece);
    std::memcpy(buf, in.data + in.at, n);
    in.at += n;
    return n;
}

// TARV_FUZZ_VERBOSE=1 prints what became of each answer (to check a seed).
inline const bool g_verbose = std::getenv("TARV_FUZZ_VERBOSE") != nullptr;

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace fuzzfeed
