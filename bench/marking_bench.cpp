// The station's critical figure: from the scanner's text arriving at the station to the
// transfer of the marking data at the M600 (SendPrintData), on a station with a real
// production database (SQLite, and PostgreSQL over loopback with TESSANO_TEST_PG=1, e.g. under
// scripts/with-postgres.sh) and the crash-safe save of the state file on the path, with 30 and
// 1,000 packages already on the stack. Reported: p50 and p99 of that time, of the whole intake
// (the save included), and of the baseline measured in the same iterations: one crash-safe
// save of the same list plus one ReadBatch; the ratio is p99 of the marking time to the
// median baseline.
// On a direct-packing station fed by the PLC the same figure runs from the PLC's "package to
// mark" (notification 3) to the transfer, and the count of the packed package (2) with its
// save; together with the link's latency (plc_link_bench) it gives the time from the PLC's
// event to the marking data at the inkjet.
#include "BarcodeIntake.h"
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "CTessanoView.h"
#include "ClockPort.h"
#include "DatabaseFactory.h"
#include "DemoData.h"
#include "FakeTimerPort.h"
#include "FormModel.h"
#include "InkJetParams.h"
#include "M600Component.h"
#include "OperatorUi.h"
#include "SilentOperator.h"
#include "PostgresDatabase.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "SimaticComponent.h"
#include "StationAreas.h"
#include "StationComponents.h"
#include "StationContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class FixedClock final : public ClockPort {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(8, 15)); }
};
const FixedClock kClock;

// An M600 that takes every transfer and notes when it came.
class TimingM600 final : public M600Component {
public:
    int16_t OpenInkjet(const MachineRecord&) override { return 0; }
    int16_t SetPiecesPerPackage(int16_t) override { return 0; }
    int16_t SendPrintData(const ProductionRecord&) override
    {
        sentAt = Clock::now();
        ++sent;
        return 0;
    }
    int16_t SetPrintDelay(int32_t) override { return 0; }
    int16_t ResetMessages(int32_t) override { return 0; }
    int16_t PrintTrigger() override { return 0; }
    int16_t LabelSettings(int32_t) override { return 0; }
    int16_t InitSettings(int32_t) override { return 0; }
    int16_t InterfaceSettings(int32_t) override { return 0; }
    int16_t ServiceFunction(int32_t) override { return 0; }
    QString AboutBox() const override { return {}; }

    Clock::time_point sentAt{};
    long sent = 0;
};


struct Backend {
    QString kind;
    QString name;
};

// Packages of the demo database's first job whose batches are stored: quarter hours 30 and
// 31 in turn, so that each is new marking data for the inkjet.
QString packageCode(long i)
{
    return QString::asprintf("240517%02ld03141001", 30 + i % 2);
}

// A scanner-fed station with an M600 on a real database; with `plc`, a direct-packing
// station fed by the (simulated) PLC.
struct BenchStation {
    BenchStation(const QString& folder, const Backend& backend, const DatabaseFactory& factory, bool plc = false)
    {
        if (plc) {
            settings.AppType = 2;
            settings.InputFromScanner = 0;
            settings.SimaticPort = 1;
            settings.Ableger2 = 0;
        }
        settings.SavePath = (folder + QStringLiteral("/Tessano.tsn")).toStdString();
        settings.ScannerPort = 1;
        settings.InkjetType = 2;
        settings.InkJetPort = 1;
        settings.DefaultDB = backend.name.toStdString();
        settings.Components["Database"] = backend.kind.toStdString();
        params.port = 1;
        StationContext ctx{settings, params, emergency, form, ui, nullptr, timers, clock, doc, {}, {}, {}, {}, {}};
        ctx.createDatabase = [&factory, kind = backend.kind] { return factory.Create(kind); };
        view = std::make_unique<CTessanoView>(ctx);
        view->OnInitialUpdate();
        QElapsedTimer waited;
        waited.start();
        while (!view->components().database.IsConnected() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        auto owned = std::make_unique<TimingM600>();
        m600 = owned.get();
        view->components().m600.bind(std::move(owned));
        view->state().inkjetInitialised = true;
    }

    bool ready() { return view->components().database.IsConnected() && view->state().inkjetPresent; }

    CSettings settings;
    InkJetParams params;
    bool emergency = false;
    FormModel form;
    SilentOperator ui;
    FakeTimerPort timers;
    FixedClock clock;
    CTessanoDoc doc;
    std::unique_ptr<CTessanoView> view;
    TimingM600* m600 = nullptr;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void marking(benchmark::State& state, const Backend* backend, const DatabaseFactory* factory)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/marking-bench-XXXXXX"));
    BenchStation station(dir.path(), *backend, *factory);
    if (!station.ready()) {
        state.SkipWithError("station not connected");
        return;
    }
    BarcodeIntake& intake = station.view->areas().barcodes;
    ProductionState& s = station.view->state();

    // The first package starts the job; the rest of the stack is done packages.
    intake.OnScannerBarcode(packageCode(0), 0);
    if (s.intakeList->entries.empty()) {
        state.SkipWithError("first package not taken");
        return;
    }
    station.view->ExecuteCommand(CommandId::PackageDone);
    const int onStack = int(state.range(0));
    for (int i = 1; i < onStack; ++i) {
        BarcodeFields f = s.intakeList->entries.front();
        f.done = 1;
        s.intakeList->Add(f, 0, 0);
    }
    if (int(s.intakeList->entries.size()) != onStack) {
        state.SkipWithError("stack not built");
        return;
    }

    CTessanoDoc saveAlone;
    const QString path = dir.filePath(QStringLiteral("Vergleich.tsn"));
    CDB_OBJs& database = station.view->components().database;
    BarcodeFields lookup = s.intakeList->entries.front();
    std::vector<double> markingMs, intakeMs, baselineMs;
    long next = 1;
    for (auto _ : state) {
        const long sentBefore = station.m600->sent;
        const QString code = packageCode(next++);
        const auto t0 = Clock::now();
        intake.OnScannerBarcode(code, 0);
        const auto t1 = Clock::now();
        if (station.m600->sent != sentBefore + 1 || int(s.intakeList->entries.size()) != onStack + 1) {
            state.SkipWithError("package not marked");
            break;
        }
        const auto b0 = Clock::now();
        const bool saved = saveAlone.Save(path, s.intakeList);
        const bool found = database.ReadBatch(lookup) == 1;
        const auto b1 = Clock::now();
        if (!saved || !found) {
            state.SkipWithError("baseline failed");
            break;
        }
        markingMs.push_back(ms(station.m600->sentAt - t0));
        intakeMs.push_back(ms(t1 - t0));
        baselineMs.push_back(ms(b1 - b0));
        // The machine marks it: the queue is empty again and the next package is sent at once.
        state.PauseTiming();
        station.view->ExecuteCommand(CommandId::PackageDone);
        s.intakeList->entries.pop_back();
        state.ResumeTiming();
    }
    const double base = percentile(baselineMs, 0.5);
    state.counters["mark_p50_ms"] = percentile(markingMs, 0.5);
    state.counters["mark_p99_ms"] = percentile(markingMs, 0.99);
    state.counters["intake_p50_ms"] = percentile(intakeMs, 0.5);
    state.counters["intake_p99_ms"] = percentile(intakeMs, 0.99);
    state.counters["save_readbatch_ms"] = base;
    state.counters["ratio_p99"] = base > 0 ? percentile(markingMs, 0.99) / base : 0;
}

void plcMarking(benchmark::State& state, const Backend* backend, const DatabaseFactory* factory)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/marking-bench-XXXXXX"));
    BenchStation station(dir.path(), *backend, *factory, true);
    if (!station.ready()) {
        state.SkipWithError("station not connected");
        return;
    }
    SimaticComponent& plc = *station.view->components().plc.component();
    ProductionState& s = station.view->state();
    constexpr int32_t kTimeCode = 24051703;
    emit plc.BatchNumber(QStringLiteral("C240517007"));
    emit plc.NewJob(41001);
    if (s.currentRecord.jobNumber != 41001) {
        state.SkipWithError("job not taken");
        return;
    }
    const int onStack = int(state.range(0));
    emit plc.PackagesDone(30, kTimeCode, static_cast<int16_t>(std::min(onStack, 200)));
    for (int i = s.intakeList->CountPackages(false); i < onStack; ++i) {
        BarcodeFields f = s.intakeList->entries.front();
        s.intakeList->Add(f, 0, 0);
    }
    CTessanoDoc saveAlone;
    const QString path = dir.filePath(QStringLiteral("Vergleich.tsn"));
    std::vector<double> markingMs, countMs, baselineMs;
    int quarter = 31;
    for (auto _ : state) {
        const long sentBefore = station.m600->sent;
        const int before = s.intakeList->CountPackages(false);
        quarter = quarter == 31 ? 32 : 31;  // new marking data every time
        const auto t0 = Clock::now();
        emit plc.MarkData(static_cast<int16_t>(quarter), kTimeCode);
        const auto t1 = Clock::now();
        const Clock::time_point markedAt = station.m600->sentAt;
        // The packed count as the PLC reports it: one more than the station has (the count
        // is at most 200; above, the list is trimmed back meanwhile).
        emit plc.PackagesDone(static_cast<int16_t>(quarter), kTimeCode, static_cast<int16_t>(std::min(before + 1, 200)));
        const auto t2 = Clock::now();
        if (station.m600->sent < sentBefore + 1 || s.intakeList->CountPackages(false) != before + 1) {
            state.SkipWithError("package not marked or not counted");
            break;
        }
        const auto b0 = Clock::now();
        const bool saved = saveAlone.Save(path, s.intakeList);
        const auto b1 = Clock::now();
        if (!saved) {
            state.SkipWithError("baseline failed");
            break;
        }
        markingMs.push_back(ms(markedAt - t0));
        countMs.push_back(ms(t2 - t1));
        baselineMs.push_back(ms(b1 - b0));
        state.PauseTiming();
        while (s.intakeList->CountPackages(false) > onStack)
            s.intakeList->entries.pop_back();
        s.intakeList->entryCount = static_cast<int32_t>(s.intakeList->entries.size());
        state.ResumeTiming();
    }
    const double base = percentile(baselineMs, 0.5);
    state.counters["mark_p50_ms"] = percentile(markingMs, 0.5);
    state.counters["mark_p99_ms"] = percentile(markingMs, 0.99);
    state.counters["count_p50_ms"] = percentile(countMs, 0.5);
    state.counters["count_p99_ms"] = percentile(countMs, 0.99);
    state.counters["save_ms"] = base;
    state.counters["ratio_count_p99"] = base > 0 ? percentile(countMs, 0.99) / base : 0;
}

bool prepare(const Backend& b, const DatabaseFactory& factory)
{
    const std::unique_ptr<SqlDatabase> admin = factory.CreateSql(b.kind);
    admin->SetDatabaseName(b.name);
    if (admin->OpenDirect(true) != IDatabase::StatusConnected || !admin->InitSchema()
        || !DemoData::Fill(*admin, kClock)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(b.kind), qPrintable(admin->LastError()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Beside the build folder, on the real disk: the saves wait for the disk there.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/marking_bench-XXXXXX"));
    FakeTimerPort dbTimers;
    DatabaseFactory::Options options;
    options.dataDir = dir.path();
    options.clock = &kClock;
    options.timers = &dbTimers;
    const DatabaseFactory factory(options);

    std::vector<Backend> backends{{QStringLiteral("sqlite"), QStringLiteral("BENCH")}};
    if (qEnvironmentVariable("TESSANO_TEST_PG") == QLatin1String("1"))
        backends.push_back({QStringLiteral("postgres"), QStringLiteral("tessano_mark_%1").arg(getpid())});
    for (const Backend& b : backends)
        if (!prepare(b, factory))
            return 1;
    for (const Backend& b : backends)
        for (int onStack : {30, 1000})
            benchmark::RegisterBenchmark(("Marking/" + b.kind.toStdString() + "/" + std::to_string(onStack)).c_str(),
                                         marking, &b, &factory)
                ->Arg(onStack)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(400);
    for (const Backend& b : backends)
        for (int onStack : {30, 150})
            benchmark::RegisterBenchmark(("PlcMarking/" + b.kind.toStdString() + "/" + std::to_string(onStack)).c_str(),
                                         plcMarking, &b, &factory)
                ->Arg(onStack)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(400);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Backend& b : backends) {
        QString error;
        if (b.kind == QLatin1String("postgres") && !PostgresDatabase::DropDatabase(b.name, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    return 0;
}
