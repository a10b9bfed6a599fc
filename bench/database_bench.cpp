// The station's hot database calls, SQLite beside PostgreSQL over loopback (PostgreSQL
// only with TESSANO_TEST_PG=1, e.g. under scripts/with-postgres.sh). Each back-end gets a
// fresh demo database; ReadBatch asks for a package whose batch is stored.
#include "ClockPort.h"
#include "DatabaseFactory.h"
#include "DemoData.h"
#include "FixedText.h"
#include "PostgresDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

class FixedClock final : public ClockPort {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(8, 15)); }
};

struct Backend {
    QString kind;
    QString name;
    std::unique_ptr<IDatabase> station;
};

const FixedClock kClock;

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
    long status = 1;
    b.station->SetStatusHandler([&status](long s) { status = s; });
    b.station->SetDatabaseName(b.name);
    b.station->OpenSession(1);
    QElapsedTimer waited;
    waited.start();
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
    const CPrintList pallet = palletOf(100);
    for (auto _ : state) {
        CPrintList list = pallet;
        if (db->StorePrintList(list) != 0)
            state.SkipWithError("StorePrintList failed");
        benchmark::DoNotOptimize(list.palletCode);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Beside the build folder, on the real disk: SQLite's commits wait for fsync there.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/database_bench-XXXXXX"));
    DatabaseFactory::Options options;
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Backend& b : backends) {
        b.station.reset();
        QString error;
        if (b.kind == QLatin1String("postgres") && !PostgresDatabase::DropDatabase(b.name, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    return 0;
}
