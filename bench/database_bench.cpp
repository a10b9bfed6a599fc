// The station's hot database calls, SQLite beside PostgreSQL over loopback (PostgreSQL
// only with TESSANO_TEST_PG=1, e.g. under scripts/with-postgres.sh). Each back-end gets a
// fresh demo database; ReadBatch asks for a package whose batch is stored.
//
// HandOver30: many stations handing over 30-package pallets to one PostgreSQL server at
// once, each thread a station with its own connection. "sequence" is StorePrintList as the
// station runs it (keyed list, number from the sequence); "counter" is the earlier way as
// baseline in the same run: the counter row taken first and held until the commit.
// Reported per thread count: p50 and p99 of one hand-over in ms, and pallets/s overall.
#include "ClockPort.h"
#include "DatabaseFactory.h"
#include "DemoData.h"
#include "FixedText.h"
#include "PostgresDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FixedClock final : public ClockPort {
public:
    // Returns 08:15 on 2024-05-17 on every call, the same day that storedPackage's date fields and
    // the stored_at value in storeWithCounter use, so the demo data filled with this clock matches
    // both.
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(8, 15)); }
};

// One back-end under test: kind picks the factory's implementation ("sqlite" or "postgres"), name
// is its database, and station is the session connection that prepare opens and the ReadJob,
// ReadBatch and StorePrintList benchmarks use.
struct Backend {
    QString kind;
    QString name;
    std::unique_ptr<IDatabase> station;
};

const FixedClock kClock;

// Fields of a package from the demo data whose batch is stored, so ReadBatch is expected to return
// 1 for it on every iteration.
BarcodeFields storedPackage()
{
    BarcodeFields f;  // the demo's first job, early shift of the clock's day
    f.jobNumber = 41001;
    f.year = 24;
    f.month = 5;
    f.day = 17;
    f.quarterHour = 30;
    f.codeDigit = 1;
    f.machineNo = 3;
    return f;
}

// Builds a pallet of `entries` copies of the stored package with sequence numbers 1..entries;
// quarter hours cycle through 0..95, so palletOf(100) repeats 0..3 at the end.
CPrintList palletOf(int entries)
{
    CPrintList list;
    list.jobNumber = 41001;
    list.machineNumber = 3;
    fixedtext::set(list.articleText, "Thermoplatte CTP 0,30 mm 1030 x 790");
    for (int i = 0; i < entries; ++i) {
        BarcodeFields e = storedPackage();
        e.quarterHour = i % 96;
        e.sequenceNo = i + 1;
        e.packageCount = 1;
        e.done = 1;
        fixedtext::set(e.batch, "C240517001");
        fixedtext::set(e.codeText, "2405173003141001");
        list.entries.push_back(e);
    }
    return list;
}

// An admin connection creates the schema and demo data first; only then is the station connection
// opened through the session path. Any failure prints the back-end's last error and returns false,
// which makes main exit with 1.
bool prepare(Backend& b, const DatabaseFactory& factory)
{
    const std::unique_ptr<SqlDatabase> admin = factory.CreateSql(b.kind);
    admin->SetDatabaseName(b.name);
    if (admin->OpenDirect(true) != IDatabase::StatusConnected || !admin->InitSchema()
        || !DemoData::Fill(*admin, kClock)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(b.kind), qPrintable(admin->LastError()));
        return false;
    }
    b.station = factory.Create(b.kind);
    // Starts at 1 and stays there until the status handler reports a result; the loop below waits
    // on exactly this value.
    long status = 1;
    b.station->SetStatusHandler([&status](long s) { status = s; });
    b.station->SetDatabaseName(b.name);
    b.station->OpenSession(1);
    QElapsedTimer waited;
    waited.start();
    // Pumps Qt events in 50 ms slices until the status changes or 20 s have passed, since the
    // session reports its state through events rather than from OpenSession itself.
    while (status == 1 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (status != IDatabase::StatusConnected)
        std::fprintf(stderr, "%s: %s\n", qPrintable(b.kind), qPrintable(b.station->LastError()));
    return status == IDatabase::StatusConnected;
}

void readJob(benchmark::State& state, IDatabase* db)
{
    ProductionRecord r;
    for (auto _ : state) {
        // Reset on every iteration because ReadJob writes its result into r.
        r.jobNumber = 41001;
        if (db->ReadJob(r) != 1)
            state.SkipWithError("ReadJob failed");
        benchmark::DoNotOptimize(r.platesPerPackage);
    }
}

void readBatch(benchmark::State& state, IDatabase* db)
{
    BarcodeFields f = storedPackage();
    for (auto _ : state) {
        if (db->ReadBatch(f) != 1)
            state.SkipWithError("ReadBatch failed");
        benchmark::DoNotOptimize(f.batch[0]);
    }
}

void storePrintList(benchmark::State& state, IDatabase* db)
{
    // Built once outside the loop, so only the store is timed.
    const CPrintList pallet = palletOf(100);
    for (auto _ : state) {
        // A fresh copy per iteration, because StorePrintList writes into the list it is given
        // (palletCode is read back below).
        CPrintList list = pallet;
        if (db->StorePrintList(list) != 0)
            state.SkipWithError("StorePrintList failed");
        benchmark::DoNotOptimize(list.palletCode);
    }
}

// Latencies of all threads of one run; the thread that finishes last reports them.
struct HandOverRun {
    std::mutex lock;
    std::vector<double> ms;
    int finished = 0;
    // Start at the extremes so that the first std::min or std::max from any thread replaces them.
    std::chrono::steady_clock::time_point first = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::time_point::min();
};

// Passed by value to every thread of a HandOver30 run; counter selects the raw libpq baseline over
// the station's StorePrintList.
struct HandOverTarget {
    const DatabaseFactory* factory = nullptr;
    QString name;
    bool counter = false;  // the baseline
};

// Shared by every thread of the current run and reset by thread 0 at its start; every access goes
// through its lock.
HandOverRun handOverRun;

// The earlier StorePrintList, statement for statement: counter row first, then the pallet
// and its entries, commit.
bool storeWithCounter(PGconn* c, const CPrintList& list)
{
    // Runs one statement with text parameters. The pointers stay valid because `values` outlives
    // the call. When the result has exactly one row, its first column is copied to *first, which
    // is how RETURNING hands back the pallet number.
    const auto run = [c](const char* sql, const std::vector<std::string>& values, std::string* first) {
        std::vector<const char*> v;
        for (const std::string& s : values)
            v.push_back(s.c_str());
        PGresult* r = PQexecParams(c, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (ok && first && PQntuples(r) == 1)
            *first = PQgetvalue(r, 0, 0);
        if (!ok)
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    };
    std::string number;
    // The UPDATE locks counter row 1 until COMMIT or ROLLBACK, so concurrent stations queue on it
    // for the whole hand-over; that queue is what this baseline measures.
    bool ok = run("BEGIN", {}, nullptr)
              && run("UPDATE pallet_sequence SET last_number = last_number + 1 WHERE id = 1 RETURNING last_number",
                     {}, &number)
              && run("INSERT INTO pallets (pallet_number, job_number, machine_number, stack_index,"
                     " station_mark, packages_per_pallet, plates_per_package, format1, format2,"
                     " article_number, article_text, connection_code, ticket_title, ticket_footer,"
                     " handed_over, last_sequence_no, entry_count, stored_at) VALUES ($1, $2, $3, $4,"
                     " $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18)",
                     {number, std::to_string(list.jobNumber), std::to_string(list.machineNumber),
                      std::to_string(list.stackIndex), "C", std::to_string(list.packagesPerPallet),
                      std::to_string(list.platesPerPackage), std::to_string(list.format1),
                      std::to_string(list.format2), list.articleNumber, list.articleText,
                      list.connectionCode, list.ticketTitle, list.ticketFooter, std::to_string(list.handedOver),
                      std::to_string(list.lastSequenceNo), std::to_string(list.entries.size()),
                      "2024-05-17T08:15:00+02:00"},
                     nullptr);
    // Entry positions are 0-based in list order.
    int position = 0;
    for (const BarcodeFields& e : list.entries) {
        // After the first failed insert the remaining entries are skipped, and the transaction is
        // rolled back below.
        if (!ok)
            break;
        ok = run("INSERT INTO pallet_entries (pallet_number, position, quarter_hour, code_year,"
                 " code_month, code_day, machine_no, code_digit, code_kind, extra_number,"
                 " job_number, sequence_no, check_sum_used, batch, code_text, package_count,"
                 " done) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14,"
                 " $15, $16, $17)",
                 {number, std::to_string(position++), std::to_string(e.quarterHour), std::to_string(e.year),
                  std::to_string(e.month), std::to_string(e.day), std::to_string(e.machineNo),
                  std::to_string(e.codeDigit), std::to_string(e.codeKind), std::to_string(e.extraNumber),
                  std::to_string(e.jobNumber), std::to_string(e.sequenceNo),
                  std::to_string(static_cast<unsigned char>(e.checkSumUsed)), e.batch, e.codeText,
                  std::to_string(e.packageCount), std::to_string(e.done)},
                 nullptr);
    }
    if (ok)
        return run("COMMIT", {}, nullptr);
    // Rolling back also releases the counter row, so the other threads are not blocked after a
    // failure.
    run("ROLLBACK", {}, nullptr);
    return false;
}

// Nearest rank with rounding; the vector must already be sorted and non-empty, because size() - 1
// underflows on empty. For 600 values, p = 0.99 gives 0.99 * 599 + 0.5 = 593.51, so index 593; p =
// 0.50 gives index 300. std::min keeps p = 1 in range.
double percentile(std::vector<double>& sorted, double p)
{
    const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

void handOver30(benchmark::State& state, HandOverTarget target)
{
    using Clock = std::chrono::steady_clock;
    if (state.thread_index() == 0) {
        std::lock_guard guard(handOverRun.lock);
        handOverRun.ms.clear();
        handOverRun.finished = 0;
        handOverRun.first = Clock::time_point::max();
        handOverRun.last = Clock::time_point::min();
    }
    // Every station its own connection, opened before the clock runs.
    std::unique_ptr<SqlDatabase> station;
    PGconn* raw = nullptr;
    // The baseline connects through libpq with only dbname given, so everything else comes from
    // libpq's defaults.
    if (target.counter) {
        const QByteArray name = target.name.toUtf8();
        const char* keys[] = {"dbname", nullptr};
        const char* values[] = {name.constData(), nullptr};
        raw = PQconnectdbParams(keys, values, 0);
        if (PQstatus(raw) != CONNECTION_OK)
            state.SkipWithError("no connection");
    } else {
        station = target.factory->CreateSql(QStringLiteral("postgres"));
        station->SetDatabaseName(target.name);
        if (station->OpenDirect(false) != IDatabase::StatusConnected)
            state.SkipWithError("no connection");
    }
    const CPrintList pallet = palletOf(30);
    std::vector<double> mine;
    Clock::time_point first = Clock::time_point::max();
    Clock::time_point last = Clock::time_point::min();
    for (auto _ : state) {
        CPrintList list = pallet;
        CPrintList::HandOverId id{};
        // A fresh random id for each hand-over, so no two hand-overs of a run share one; the fill
        // counts 32-bit words, so it covers id.size() / 4 words.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(id.data()), id.size() / 4);
        list.setHandOverId(id);
        // Only the store itself is timed; copying the list and making the id stay outside.
        const Clock::time_point start = Clock::now();
        const bool ok = target.counter ? storeWithCounter(raw, list) : station->StorePrintList(list) == 0;
        const Clock::time_point end = Clock::now();
        if (!ok)
            state.SkipWithError("hand-over failed");
        mine.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        first = std::min(first, start);
        last = std::max(last, end);
    }
    // Both connections are closed before the thread merges its results, so the last thread does
    // not report while others still hold sessions.
    station.reset();
    PQfinish(raw);

    std::lock_guard guard(handOverRun.lock);
    handOverRun.ms.insert(handOverRun.ms.end(), mine.begin(), mine.end());
    handOverRun.first = std::min(handOverRun.first, first);
    handOverRun.last = std::max(handOverRun.last, last);
    // Only the last thread to finish computes the counters, and only if there is at least one
    // latency. pallets/s is all hand-overs over the wall span from the earliest start to the
    // latest end across threads; for example, 600 hand-overs over 2 s give 300.
    if (++handOverRun.finished < state.threads() || handOverRun.ms.empty())
        return;
    std::vector<double>& all = handOverRun.ms;
    std::sort(all.begin(), all.end());
    const double seconds = std::chrono::duration<double>(handOverRun.last - handOverRun.first).count();
    state.counters["p50_ms"] = percentile(all, 0.50);
    state.counters["p99_ms"] = percentile(all, 0.99);
    state.counters["pallets/s"] = seconds > 0 ? static_cast<double>(all.size()) / seconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Beside the build folder, on the real disk: SQLite's commits wait for fsync there.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/database_bench-XXXXXX"));
    DatabaseFactory::Options options;
    // SQLite's files go into the temporary folder, which is removed when dir goes out of scope at
    // the end of main.
    options.dataDir = dir.path();
    options.clock = &kClock;
    const DatabaseFactory factory(options);

    std::vector<Backend> backends;
    backends.push_back({QStringLiteral("sqlite"), QStringLiteral("BENCH"), nullptr});
    if (qEnvironmentVariable("TESSANO_TEST_PG") == QLatin1String("1"))
        backends.push_back({QStringLiteral("postgres"), QStringLiteral("tessano_bench_%1").arg(getpid()), nullptr});
    for (Backend& b : backends)
        if (!prepare(b, factory))
            return 1;
    // Side by side: each operation on every back-end before the next operation.
    for (const auto& [op, fn] : {std::pair{"ReadJob", &readJob}, std::pair{"ReadBatch", &readBatch},
                                 std::pair{"StorePrintList100", &storePrintList}})
        for (Backend& b : backends)
            benchmark::RegisterBenchmark((std::string(op) + "/" + b.kind.toStdString()).c_str(), fn, b.station.get())
                ->Unit(benchmark::kMicrosecond);
    // About 600 hand-overs per run whatever the thread count; baseline and the station's way
    // side by side for each count.
    for (const Backend& b : backends) {
        if (b.kind != QLatin1String("postgres"))
            continue;  // SQLite serves one station: one writer at a time by design
        // Iterations per thread are max(600 / threads, 12): 600 for 1, 60 for 10, 12 for 50, so
        // each run makes 600 hand-overs in total.
        for (const int threads : {1, 10, 50}) {
            for (const bool counter : {true, false}) {
                const std::string name = std::string("HandOver30/postgres/") + (counter ? "counter" : "sequence");
                // Wall-clock time, because the threads spend most of their time waiting on the
                // server rather than on the CPU.
                benchmark::RegisterBenchmark(name.c_str(), handOver30, HandOverTarget{&factory, b.name, counter})
                    ->Threads(threads)
                    ->Iterations(std::max(600 / threads, 12))
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Backend& b : backends) {
        // The station's session is closed first, since the database is dropped next and is still
        // open through that session.
        b.station.reset();
        QString error;
        if (b.kind == QLatin1String("postgres") && !PostgresDatabase::DropDatabase(b.name, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    return 0;
}
