// State file: crash-safe save and load on the real disk, and the crash-safe save of a
// 100-entry list against one durable SQLite insert of the same 116-byte record.
#include "CTessanoDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace {

// Benchmarks write beside the binary (never a tmpfs) unless TESSANO_BENCH_DIR says otherwise.
QString benchFolder()
{
    const QString configured = qEnvironmentVariable("TESSANO_BENCH_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
}

// Resets the list, then adds entries; batches cycle through 100 numbers printed as ten zero-padded
// digits, and snprintf cuts each text to its field size.
void fill(CPrintList& list, int entries)
{
    list.Reset();
    for (int i = 0; i < entries; ++i) {
        BarcodeFields f{};
        f.year = 26; f.month = 12; f.day = 1 + i % 28; f.quarterHour = i % 96;
        f.machineNo = 7; f.codeDigit = i % 10; f.codeKind = 1; f.jobNumber = 12345;
        f.packageCount = 1;
        std::snprintf(f.batch, sizeof f.batch, "%010d", 4711000 + i % 100);
        std::snprintf(f.codeText, sizeof f.codeText, "2612%02d%02d071%05d", f.day, f.quarterHour, 12345);
        list.Add(f, 0, 0);
    }
}

void BM_StateSaveLoad(benchmark::State& state)
{
    // The directory is placed under benchFolder so the writes reach the real disk; it is deleted
    // when the benchmark ends.
    QTemporaryDir dir(benchFolder() + QStringLiteral("/state-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("Tessano.tsn"));
    CPrintList list;
    fill(list, int(state.range(0)));
    CTessanoDoc doc;
    CPrintList loaded;
    for (auto _ : state) {
        // Because of the short-circuit, load is not tried when save fails.
        if (!doc.Save(path, &list) || !doc.Load(path, loaded))
            state.SkipWithError("save or load failed");
        benchmark::DoNotOptimize(loaded.entryCount);
    }
    // Items are iterations times entries, so the rate reads as entries per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StateSaveLoad)->Arg(30)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// In WAL mode with synchronous FULL, SQLite syncs the log at every commit, and each step outside a
// transaction is its own commit, so one insert is one durable write.
struct DurableSqlite {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    explicit DurableSqlite(const QString& file)
    {
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE IF NOT EXISTS entry(id INTEGER PRIMARY KEY, data BLOB NOT NULL);",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO entry(data) VALUES(?)", -1, &insert, nullptr);
    }
    ~DurableSqlite()
    {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    bool add(const BarcodeFields::Bytes& record)
    {
        // SQLITE_STATIC lets SQLite read the caller's buffer without copying it; the record stays
        // alive through both step and reset.
        sqlite3_bind_blob(insert, 1, record.data(), int(record.size()), SQLITE_STATIC);
        const bool ok = sqlite3_step(insert) == SQLITE_DONE;
        // Reset makes the statement ready for the next row; the binding carries over but is set
        // again anyway.
        sqlite3_reset(insert);
        return ok;
    }
};

// One crash-safe state save of a 100-entry list and one durable SQLite insert, measured
// alternately in the same iterations so both see the same disk; reports their ratio.
void BM_CrashSafeSaveVsSqliteInsert(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder() + QStringLiteral("/state-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("Tessano.tsn"));
    CPrintList list;
    fill(list, 100);
    CTessanoDoc doc;
    DurableSqlite sqlite(dir.filePath(QStringLiteral("bench.sqlite")));
    // Encoded once from the first entry, so every iteration inserts the same bytes as a new row.
    const BarcodeFields::Bytes record = list.entries.front().encode();
    using Clock = std::chrono::steady_clock;
    Clock::duration saveTime{}, insertTime{};
    for (auto _ : state) {
        // Both operations are timed by hand in the same iteration and their times added up
        // separately.
        const auto t0 = Clock::now();
        const bool saved = doc.Save(path, &list);
        const auto t1 = Clock::now();
        const bool inserted = sqlite.add(record);
        const auto t2 = Clock::now();
        if (!saved || !inserted)
            state.SkipWithError("save or insert failed");
        saveTime += t1 - t0;
        insertTime += t2 - t1;
    }
    const double n = double(state.iterations());
    // Turns a summed duration into milliseconds per iteration.
    auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["save_ms"] = ms(saveTime);
    state.counters["sqlite_insert_ms"] = ms(insertTime);
    // Above 1, the state save takes longer than one insert; with 4 ms against 2 ms the ratio is 2.
    state.counters["ratio"] = ms(saveTime) / ms(insertTime);
}
// At least two seconds, so slow disk syncs still give enough iterations.
BENCHMARK(BM_CrashSafeSaveVsSqliteInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Needed for applicationDirPath in benchFolder.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
