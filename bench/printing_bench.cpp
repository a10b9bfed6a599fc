// Pallet ticket: layout and PDF output of one ticket, and the layout alone on the recording
// surface (its share of the PDF time shows what the drawing itself costs). Package label:
// its ZPL, made on the window's thread for every package, against the layout alone and
// against the simulated printer's PNG picture.
#include "CPrintList.h"
#include "FixedText.h"
#include "InkJetParams.h"
#include "LabelLayout.h"
#include "Latin1.h"
#include "PdfTicketWriter.h"
#include "ProductionRecord.h"
#include "RecordingSurface.h"
#include "TicketLayout.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// Builds a pallet with the given number of entries, filling the fields directly rather than
// through Add.
CPrintList pallet(int entries)
{
    CPrintList list;
    list.palletCode = 1234567;
    list.platesPerPackage = 50;
    const char* batches[] = {"2311150042", "2311150043", "2311160007"};
    for (int i = 0; i < entries; ++i) {
        BarcodeFields e;
        // i * 3 / entries stays in 0..2 because i < entries: with 30 entries, i = 0..9 take the
        // first batch, 10..19 the second and 20..29 the third.
        fixedtext::set(e.batch, batches[i * 3 / entries]);
        // Quarter hours cycle through 40..63, so with 300 entries each value repeats several
        // times.
        e.quarterHour = 40 + i % 24;
        e.day = 15;
        e.month = 11;
        e.year = 23;
        e.packageCount = 1;
        e.done = 1;
        list.entries.push_back(e);
    }
    // Entries were pushed straight into the vector, so the count is set here to match its size.
    list.entryCount = entries;
    return list;
}

// One production record shared by the ticket benchmarks; package() builds the label record on top
// of it.
ProductionRecord job()
{
    ProductionRecord r;
    fixedtext::set(r.articleNumber, "4711-0605-0745");
    fixedtext::set(r.articleText, "Thermoplatte positiv 0,30 mm 745 x 605");
    fixedtext::set(r.processOrder, "10004711");
    fixedtext::set(r.ovenMix, "A7");
    fixedtext::set(r.connectionCode, "LP3");
    fixedtext::set(r.productionText, "Linie 3");
    r.platesPerPackage = 50;
    r.packagesPerPallet = 30;
    r.shelfLife = 12;
    r.shelfLifeUnit = '2';
    return r;
}

// A fixed time, so every iteration lays out the same date and time text whatever the clock says.
const QDateTime kNow(QDate(2023, 11, 16), QTime(14, 5, 33));

// The layout and the whole PDF are written for range(0) entries, overwriting the same file each
// iteration; a failed write marks the run as an error instead of stopping the program.
void BM_TicketPdf(benchmark::State& state)
{
    const CPrintList list = pallet(static_cast<int>(state.range(0)));
    const ProductionRecord record = job();
    const TicketLayout layout;
    const PdfTicketWriter writer(layout);
    // The directory and the ticket in it are removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    for (auto _ : state) {
        if (!writer.WriteFile(path, list, record, kNow).ok)
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_TicketPdf)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_TicketLayoutRecording(benchmark::State& state)
{
    const CPrintList list = pallet(static_cast<int>(state.range(0)));
    const ProductionRecord record = job();
    const TicketLayout layout;
    for (auto _ : state) {
        // Created inside the loop, so recorded calls never pile up across iterations; its setup is
        // part of the measured time.
        RecordingSurface surface;
        // DoNotOptimize on the result and on the call count keeps the compiler from dropping the
        // layout work.
        benchmark::DoNotOptimize(layout.Print(&surface, list, &record, kNow));
        benchmark::DoNotOptimize(surface.calls().size());
    }
}
BENCHMARK(BM_TicketLayoutRecording)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

ProductionRecord package()
{
    ProductionRecord r = job();
    fixedtext::set(r.barcode.codeText, "231116400314100256");
    fixedtext::set(r.barcode.batch, "C231116A12");
    r.barcode.day = 16;
    r.barcode.month = 11;
    r.barcode.year = 23;
    r.barcode.quarterHour = 40;
    r.barcode.jobNumber = 41002;
    return r;
}

// Texts with ü and ß, so the label code is measured with characters outside ASCII.
MachineRecord station()
{
    MachineRecord m;
    toFixed(m.name, QStringLiteral("Verpackung Süd 3"));
    toFixed(m.additionalText1, QStringLiteral("Hergestellt in Weißenburg"));
    toFixed(m.standardText1, QStringLiteral("Vor Nässe schützen"));
    return m;
}

void BM_LabelLayoutRecording(benchmark::State& state)
{
    const ProductionRecord record = package();
    const MachineRecord machine = station();
    for (auto _ : state) {
        // A fresh surface each iteration, as in the ticket recording benchmark.
        RecordingSurface surface(1000, 700);
        LabelLayout::Draw(surface, machine, record, 10);
        benchmark::DoNotOptimize(surface.calls().size());
    }
}
BENCHMARK(BM_LabelLayoutRecording)->Unit(benchmark::kMicrosecond);

void BM_LabelZpl(benchmark::State& state)
{
    const ProductionRecord record = package();
    const MachineRecord machine = station();
    for (auto _ : state)
        benchmark::DoNotOptimize(LabelZpl(machine, record, 1, 10, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LabelZpl)->Arg(203)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_LabelPng(benchmark::State& state)
{
    const ProductionRecord record = package();
    const MachineRecord machine = station();
    for (auto _ : state)
        benchmark::DoNotOptimize(LabelPng(machine, record, 10, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LabelPng)->Arg(203)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is created, so Qt can draw fonts and pictures without any
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Takes the benchmark flags from the arguments left after the application has been created.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
