// Barcode intake per package on a running station: the code is checked, the package queued
// and the state file saved crash-safe, with 30 and 1,000 packages already on the stack;
// against the crash-safe save of the same list alone, measured alternately in the same
// iterations so both see the same disk.
#include "BarcodeIntake.h"
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "CTessanoView.h"
#include "ClockPort.h"
#include "FakeTimerPort.h"
#include "FormModel.h"
#include "InkJetParams.h"
#include "OperatorUi.h"
#include "SilentOperator.h"
#include "StationAreas.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StationContext.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Benchmarks write beside the binary (never a tmpfs) unless TESSANO_BENCH_DIR says otherwise.
QString benchFolder()
{
    const QString configured = qEnvironmentVariable("TESSANO_BENCH_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
}


// A plain station without database and inkjet, its batch number typed in the form.
struct BenchStation {
    explicit BenchStation(const QString& folder)
    {
        settings.SavePath = (folder + QStringLiteral("/Tessano.tsn")).toStdString();
        settings.ScannerPort = 1;
        settings.UseCheckSum = 1;
        StationContext ctx{settings, params, emergency, form, ui, nullptr, timers, clock, doc, {}, {}, {}, {}, {}};
        view = std::make_unique<CTessanoView>(ctx);
        view->OnInitialUpdate();
        form.userClick(Control::BatchChangeButton);
        form.userEdit(Control::BatchField, QStringLiteral("B260512001"));
    }

    CSettings settings;
    InkJetParams params;
    bool emergency = false;
    FormModel form;
    SilentOperator ui;
    FakeTimerPort timers;
    SystemClock clock;
    CTessanoDoc doc;
    std::unique_ptr<CTessanoView> view;
};

QString packageCode(int i)
{
    return QString::asprintf("260512%02d071%05d", i % 96, 12345);
}

void BM_IntakeVsSave(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder() + QStringLiteral("/intake-bench-XXXXXX"));
    BenchStation station(dir.path());
    BarcodeIntake& intake = station.view->areas().barcodes;
    ProductionState& s = station.view->state();
    QueueModel& queue = station.view->queue();

    // The stack as it stands: the first package through the intake, the rest added.
    intake.OnScannerBarcode(packageCode(0), 0);
    const int onStack = int(state.range(0));
    for (int i = 1; i < onStack; ++i) {
        BarcodeFields f = s.intakeList->entries.front();
        f.quarterHour = i % 96;
        s.intakeList->Add(f, 0, 0);
        queue.append(QueueRow{f.sequenceNo, {}, {}, {}, {}});
    }
    if (int(s.intakeList->entries.size()) != onStack) {
        state.SkipWithError("stack not built");
        return;
    }

    CTessanoDoc saveAlone;
    const QString path = QString::fromStdString(station.settings.SavePath);
    using Clock = std::chrono::steady_clock;
    Clock::duration intakeTime{}, saveTime{};
    int next = 1;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        intake.OnScannerBarcode(packageCode(next++), 0);
        const auto t1 = Clock::now();
        const bool saved = saveAlone.Save(path, s.intakeList);
        const auto t2 = Clock::now();
        if (!saved || int(s.intakeList->entries.size()) != onStack + 1 || s.misreadCount != 0) {
            state.SkipWithError("package not taken");
            break;
        }
        // Back to the same stack for the next round.
        s.intakeList->entries.pop_back();
        queue.removeAt(queue.count() - 1);
        intakeTime += t1 - t0;
        saveTime += t2 - t1;
    }
    const double n = double(state.iterations());
    auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["intake_ms"] = ms(intakeTime);
    state.counters["save_ms"] = ms(saveTime);
    state.counters["ratio"] = ms(intakeTime) / ms(saveTime);
}
BENCHMARK(BM_IntakeVsSave)->Arg(30)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
