// Decoding speed of response files held in memory: 100,000 records of the
// working-time totals (632 bytes each) and of the positions (1152 bytes),
// encoded once from varied records, decoded whole on every iteration, with
// a plain memcpy of the same bytes in the same run for comparison. Google
// Benchmark prints items_per_second (records per second), from the CPU time
// of the process: on a machine shared with other work the wall-clock time
// says more about the neighbours than about the decoding. Goal to compare
// against: at least 1,000,000 records/s for the 632-byte record.
#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kRecords = 100000;

template <class D> const QByteArray& Buffer();
template <> const QByteArray& Buffer<tarv::TTWTotalWorkingTime>() {
    static const QByteArray b = bench::Response<tarv::TTWTotalWorkingTime>(kRecords, bench::Totals);
    return b;
}
template <> const QByteArray& Buffer<tarv::TRMSUnitLocationData>() {
    static const QByteArray b =
        bench::Response<tarv::TRMSUnitLocationData>(kRecords, bench::Location);
    return b;
}

void Count(benchmark::State& state, const QByteArray& bytes, qsizetype records) {
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The whole response to backend records, as the client reads it.
template <class D> void BM_Decode(benchmark::State& state) {
    const QByteArray& bytes = Buffer<D>();
    for (auto _ : state) {
        std::vector<D> items = tarv::DecodeResponse<D>(bytes);
        benchmark::DoNotOptimize(items.data());
        if (items.size() != size_t(kRecords))
            state.SkipWithError("wrong record count");
    }
    Count(state, bytes, kRecords);
}

// Bytes to records only, without the conversion to backend records.
template <class D> void BM_Unpack(benchmark::State& state) {
    using R = typename tarv::PackedRecordFor<D>::type;
    const QByteArray& bytes = Buffer<D>();
    R r;
    for (auto _ : state) {
        for (qsizetype i = 0; i < kRecords; ++i) {
            tarv::UnpackRecord(QByteArrayView(bytes).sliced(i * R::kSize, R::kSize), r);
            benchmark::DoNotOptimize(r);
        }
    }
    Count(state, bytes, kRecords);
}

// The same bytes copied as they are: the floor any reading is measured against.
template <class D> void BM_Memcpy(benchmark::State& state) {
    const QByteArray& bytes = Buffer<D>();
    const auto copy = std::make_unique<char[]>(size_t(bytes.size()));
    std::memset(copy.get(), 1, size_t(bytes.size())); // touch every page before timing
    for (auto _ : state) {
        std::memcpy(copy.get(), bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    Count(state, bytes, kRecords);
}

// The totals carry 632 bytes a record, the positions 1152.
BENCHMARK(BM_Decode<tarv::TTWTotalWorkingTime>)->Name("decode/TTWTotalWorkingTimeRECORD")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack<tarv::TTWTotalWorkingTime>)->Name("unpack/TTWTotalWorkingTimeRECORD")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy<tarv::TTWTotalWorkingTime>)->Name("memcpy/TTWTotalWorkingTimeRECORD")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<tarv::TRMSUnitLocationData>)->Name("decode/TUnitLocationRECORD")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack<tarv::TRMSUnitLocationData>)->Name("unpack/TUnitLocationRECORD")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy<tarv::TRMSUnitLocationData>)->Name("memcpy/TUnitLocationRECORD")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
