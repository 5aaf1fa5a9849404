// Response files from arbitrary bytes: the same input is read as a response
// of each of the nine record types. Reading must never crash, and reading
// is stable under writing: for every whole record x in the input,
//   unpack(pack(unpack(x))) == unpack(x)        (records)
//   decode(encode(decode(x))) == decode(x)      (backend records)
// Doubles compare by bit pattern at the record level, so a NaN read from a
// damaged file counts as equal to itself.
#include "u_convert_data_type.h"

#include <QByteArray>
#include <QByteArrayView>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarv;

namespace {

template <class T> bool SameValue(const T& a, const T& b) { return a == b; }
bool SameValue(double a, double b) {
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}
template <class T> bool IsNaN(const T&) { return false; }
bool IsNaN(double v) { return std::isnan(v); }

#define FUZZ_SAME_FIELD(T, n) ok = ok && SameValue(a.n, b.n);
#define FUZZ_NAN_FIELD(T, n) nan = nan || IsNaN(r.n);
#define FUZZ_RECORD_HELPERS(R, N, D)                                                               \
    [[maybe_unused]] bool SameRecord(const R& a, const R& b) {                                     \
        bool ok = true;                                                                            \
        TARV_PACKED_##R(FUZZ_SAME_FIELD) return ok;                                                \
    }                                                                                              \
    [[maybe_unused]] bool HasNaN(const R& r) {                                                     \
        bool nan = false;                                                                          \
        TARV_PACKED_##R(FUZZ_NAN_FIELD) return nan;                                                \
    }
TARV_ALL_PACKED_RECORDS(FUZZ_RECORD_HELPERS)
#undef FUZZ_RECORD_HELPERS
#undef FUZZ_NAN_FIELD
#undef FUZZ_SAME_FIELD

[[noreturn]] void Fail(const char* record, qsizetype index, const char* what) {
    std::fprintf(stderr, "%s, record %lld: %s\n", record, static_cast<long long>(index), what);
    std::abort();
}

// Message texts are repaired on reading only (a second reading repairs the
// repaired text again), so the backend-record comparison leaves them out;
// the record-level check covers their bytes.
template <class D> D Comparable(D d) { return d; }
TRMSMessageData Comparable(TRMSMessageData d) {
    d.FsMsg.clear();
    return d;
}

template <class D> void CheckResponse(const char* name, QByteArrayView bytes) {
    using R = typename PackedRecordFor<D>::type;
    const qsizetype count = bytes.size() / R::kSize;

    // A view shorter than a record reads as an empty record.
    if (bytes.size() < R::kSize && !SameRecord(UnpackRecord<R>(bytes), R{}))
        Fail(name, 0, "a short view did not read as an empty record");

    for (qsizetype i = 0; i < count; ++i) {
        const R first = UnpackRecord<R>(bytes.sliced(i * R::kSize, R::kSize));
        const QByteArray packed = PackRecord(first);
        if (packed.size() != R::kSize)
            Fail(name, i, "a packed record has the wrong size");
        const R second = UnpackRecord<R>(packed);
        if (!SameRecord(first, second))
            Fail(name, i, "unpack(pack(unpack(x))) != unpack(x)");
        if (PackRecord(second) != packed)
            Fail(name, i, "packing is not stable");
    }

    const std::vector<D> decoded = DecodeResponse<D>(bytes);
    if (qsizetype(decoded.size()) != count)
        Fail(name, -1, "decode read a wrong number of records");
    const QByteArray encoded = EncodeResponse(decoded);
    if (encoded.size() != count * R::kSize)
        Fail(name, -1, "encode wrote a wrong number of bytes");
    const std::vector<D> again = DecodeResponse<D>(encoded);
    if (again.size() != decoded.size())
        Fail(name, -1, "decode(encode(...)) read a wrong number of records");
    for (size_t i = 0; i < decoded.size(); ++i) {
        const D a = Comparable(decoded[i]);
        const D b = Comparable(again[i]);
        if (a == b)
            continue;
        // Only a NaN (never equal to itself) may make equal records differ.
        const R ra = ToRecord(a);
        if (!(HasNaN(ra) && SameRecord(ra, ToRecord(b))))
            Fail(name, qsizetype(i), "decode(encode(decode(x))) != decode(x)");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
#define FUZZ_CHECK(R, N, D) CheckResponse<D>(#R, bytes);
    TARV_ALL_PACKED_RECORDS(FUZZ_CHECK)
#undef FUZZ_CHECK
    return 0;
}
