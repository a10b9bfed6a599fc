// Storing and loading the stack-list block, against copying the same bytes as a baseline.
#include "CPrintList.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

CPrintList makeList(int entries)
{
    CPrintList list;
    for (int i = 0; i < entries; ++i) {
        BarcodeFields f{};
        f.jobNumber = 12345;
        f.machineNo = 7;
        f.year = 24;
        f.month = 3;
        f.day = 1 + i % 28;
        f.quarterHour = i % 96;
        f.packageCount = 1;
        f.done = i % 2;
        std::strcpy(f.batch, "B123456789");
        std::strcpy(f.codeText, "2403152107312345");
        list.Add(f, 0, 0);
    }
    return list;
}

// The same three sizes are used by all three benchmarks, so their byte rates compare directly.
const std::vector<int64_t> kSizes = {30, 1000, 100000};

void BM_Store(benchmark::State& state)
{
    CPrintList list = makeList(static_cast<int>(state.range(0)));
    std::string out;
    for (auto _ : state) {
        // Emptied each time, so every iteration measures one whole block and never an appended
        // one.
        out.clear();
        list.Store(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Every iteration stores a block of the same size, so the last block's size times the
    // iterations gives the bytes handled.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_Store)->ArgsProduct({kSizes});

void BM_Load(benchmark::State& state)
{
    CPrintList source = makeList(static_cast<int>(state.range(0)));
    std::string block;
    // Stored once outside the loop, so only Load is timed.
    source.Store(block);
    const auto* data = reinterpret_cast<const uint8_t*>(block.data());
    CPrintList list;
    for (auto _ : state) {
        // Load advances pos, so it has to start at 0 again each time; the same list object is
        // reloaded.
        std::size_t pos = 0;
        if (list.Load(data, block.size(), pos) != CPrintList::LoadResult::Loaded)
            state.SkipWithError("block did not load");
        benchmark::DoNotOptimize(list.entries.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_Load)->ArgsProduct({kSizes});

// Baseline: the same number of bytes copied as raw memory, what dumping the array would cost.
void BM_CopyBaseline(benchmark::State& state)
{
    CPrintList source = makeList(static_cast<int>(state.range(0)));
    // Only the raw entry array is copied, with no count or header, giving a floor for Store and
    // Load to be set against.
    const std::size_t n = source.entries.size() * sizeof(BarcodeFields);
    std::string out;
    for (auto _ : state) {
        out.assign(reinterpret_cast<const char*>(source.entries.data()), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_CopyBaseline)->ArgsProduct({kSizes});

} // namespace

BENCHMARK_MAIN();
