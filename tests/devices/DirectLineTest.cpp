// The direct-packing line: the PLC events it produces, their order at job changes and
// pallet ends, its determinism, and how the simulated PLC and the line simulator play it.
#include "DirectLine.h"
#include "FakeTimerPort.h"
#include "LineSimulator.h"
#include "PlcEventRecorder.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "SimSimatic.h"

#include <gtest/gtest.h>

namespace {

using N = SimaticNotification;

// Turns a notification into the plain integer that PlcEvent keeps, so expected events can be
// written with the enum's names.
int code(N n) { return static_cast<int>(n); }

// Gathers every event in step order until the line reports finished. The 100000-step bound only
// keeps a line that never finishes from hanging the test.
std::vector<PlcEvent> runToEnd(DirectLine& line)
{
    std::vector<PlcEvent> all;
    for (int i = 0; i < 100000 && !line.finished(); ++i) {
        const std::vector<PlcEvent> step = line.step();
        all.insert(all.end(), step.begin(), step.end());
    }
    return all;
}

// A minimal line on a fixed date: two pallets with one job each and one package between inkjet and
// stacker. Two packages fall in each quarter hour, starting at quarter hour 10, so every time code
// and batch number below is fixed.
DirectLineOptions small()
{
    DirectLineOptions o;
    o.pallets = 2;
    o.maxPalletsPerJob = 1;
    o.packagesInTransit = 1;
    o.productionDate = QDate(2024, 3, 5);
    o.firstQuarterHour = 10;
    o.packagesPerQuarterHour = 2;
    return o;
}

// The whole contract in one small run: the first job comes with its batch first; the next
// job is announced (job, then batch) when its first package reaches the inkjet, while the
// old pallet is still being filled; the full pallet follows its last package; the new
// job's first stacked package is preceded by take-over and batch apply.
TEST(DirectLine, ProducesTheEventsTheStationActsOnInTheirOrder)
{
    // Each job is {job number, machine, packages per pallet}: job 11 fills a pallet of 2 on
    // machine 1 and job 22 a pallet of 3 on machine 2, five packages in all.
    DirectLine line({{11, 1, 2}, {22, 2, 3}}, small());
    // A time code is the production date followed by the machine number: 240305 with machine 1
    // gives 24030501, and with machine 2 gives 24030502.
    const auto t = [](int qh, int tc) { return PlcEvent::timed(code(N::MarkData), static_cast<int16_t>(qh), tc); };
    const auto packed = [](int qh, int tc, int n) {
        return PlcEvent::timed(code(N::PackagesDone), static_cast<int16_t>(qh), tc, n);
    };
    const auto stack = [](int n) { return PlcEvent::counted(code(N::StackCount1), n); };
    // Each step marks one package. With one package in transit, stacking trails marking by one
    // package, so package 3 (job 22's first) is marked and its job announced before package 2
    // completes pallet 1. Marks fall in quarter hours 10, 10, 11, 11, 12. Packed and stacked
    // counts restart at 1 on each pallet.
    const std::vector<PlcEvent> expected = {
        PlcEvent::batchNumber(QStringLiteral("D240305001")), PlcEvent::newJob(11, 10, 24030501), t(10, 24030501),
        t(10, 24030501), packed(10, 24030501, 1), stack(1),
        PlcEvent::newJob(22, 11, 24030502), PlcEvent::batchNumber(QStringLiteral("D240305002")), t(11, 24030502),
        packed(10, 24030501, 2), stack(2), PlcEvent::counted(code(N::PalletFull1), 2),
        t(11, 24030502), PlcEvent::plain(code(N::TakePendingJob)), PlcEvent::plain(code(N::ApplyBatch)),
        packed(11, 24030502, 1), stack(1),
        t(12, 24030502), packed(11, 24030502, 2), stack(2),
        packed(12, 24030502, 3), stack(3), PlcEvent::counted(code(N::PalletFull1), 3),
    };
    const std::vector<PlcEvent> got = runToEnd(line);
    // The text comparison gives a readable diff on failure; the next line compares the events
    // themselves.
    EXPECT_EQ(PlcEventRecorder::texts(got), PlcEventRecorder::texts(expected));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(line.finished());
    // Once finished the line stays finished, and further steps yield no events.
    EXPECT_TRUE(line.step().empty());
    // 2 + 3 packages are marked and stacked, filling one pallet per job.
    EXPECT_EQ(line.packagesMarked(), 5);
    EXPECT_EQ(line.packagesStacked(), 5);
    EXPECT_EQ(line.palletsFull(), 2);
}

TEST(DirectLine, SecondStackerAlternatesPalletsAndCountsFirst)
{
    DirectLineOptions o = small();
    o.secondStacker = true;
    o.packagesInTransit = 0;
    // Three pallets from a one-job list: the run length follows the pallet count, so the single
    // two-package job fills every pallet.
    o.pallets = 3;
    DirectLine line({{11, 1, 2}}, o);
    QList<int> codes;
    for (const PlcEvent& e : runToEnd(line))
        codes << e.code;
    // One job all along: announced once; pallets on stacker 1, 2, 1.
    EXPECT_EQ(codes, (QList<int>{10, 1, 3, 6, 2, 3, 6, 2, 4, 3, 7, 2, 3, 7, 2, 5, 3, 6, 2, 3, 6, 2, 4}));
}

TEST(DirectLine, ScannerFedStationsGetEveryMarkedPackage)
{
    DirectLineOptions o = small();
    // With reportMarked each MarkData is followed at once by PackageMarked for stations fed by a
    // scanner. With stackCounts off no StackCount1 may appear.
    o.reportMarked = true;
    o.stackCounts = false;
    DirectLine line({{11, 1, 4}, {22, 2, 3}}, o);
    const std::vector<PlcEvent> all = runToEnd(line);
    int marks = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_NE(all[i].code, code(N::StackCount1));
        if (all[i].code != code(N::MarkData))
            continue;
        ++marks;
        ASSERT_LT(i + 1, all.size());
        EXPECT_EQ(all[i + 1].code, code(N::PackageMarked));
    }
    // Two single-pallet jobs of 4 and 3 packages give seven marks, each checked above to be
    // followed by its PackageMarked.
    EXPECT_EQ(marks, 7);
}

TEST(DirectLine, SameSeedSameLineOtherSeedAnother)
{
    const std::vector<LineJob> jobs = {{41001, 3, 5}, {41003, 3, 4}, {41005, 3, 6}, {41007, 3, 3}};
    // Everything but the seed and the pallet limits stays at its default, so the seed alone
    // decides whether two runs differ.
    const auto run = [&jobs](uint32_t seed) {
        DirectLineOptions o;
        o.seed = seed;
        o.pallets = 12;
        o.maxPalletsPerJob = 3;
        DirectLine line(jobs, o);
        return runToEnd(line);
    };
    const std::vector<PlcEvent> first = run(7);
    EXPECT_EQ(first, run(7));
    // A different seed changes the stream; the count below still shows that seed 7 ends after
    // exactly twelve full pallets.
    EXPECT_NE(first, run(8));
    int pallets = 0;
    for (const PlcEvent& e : first)
        pallets += e.code == code(N::PalletFull1);
    EXPECT_EQ(pallets, 12);
}

TEST(DirectLine, QuarterHoursRollIntoTheNextDay)
{
    DirectLineOptions o = small();
    // Quarter hour 95 is the last of the day's 96. With one package per quarter hour the second
    // mark falls into quarter hour 0 of the next day, so the date part moves from 240305 to 240306
    // while machine 7 stays at the end.
    o.firstQuarterHour = 95;
    o.packagesPerQuarterHour = 1;
    o.pallets = 1;
    DirectLine line({{11, 7, 2}}, o);
    std::vector<PlcEvent> marks;
    for (const PlcEvent& e : runToEnd(line))
        if (e.code == code(N::MarkData))
            marks.push_back(e);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].quarterHour, 95);
    EXPECT_EQ(marks[0].timeCode, 24030507);
    EXPECT_EQ(marks[1].quarterHour, 0);
    EXPECT_EQ(marks[1].timeCode, 24030607);
}

TEST(DirectLine, JobDataAgainIsTheLastAnnouncedJobWithItsBatch)
{
    DirectLine line({{11, 1, 2}, {22, 2, 3}}, small());
    // Nothing has been announced before the first step, so there is nothing to repeat.
    EXPECT_TRUE(line.jobDataAgain().empty());
    for (int i = 0; i < 3; ++i)
        line.step();  // the third package belongs to job 22
    // The repeat puts the batch before the job, unlike the line's own announcement of job 22. It
    // carries that job's first mark: quarter hour 11 and time code 24030502.
    EXPECT_EQ(line.jobDataAgain(), (std::vector<PlcEvent>{PlcEvent::batchNumber(QStringLiteral("D240305002")),
                                                           PlcEvent::newJob(22, 11, 24030502)}));
    EXPECT_EQ(line.jobQuarterHour(), 11);
    EXPECT_EQ(line.jobTimeCode(), 24030502);

    // Every entry is one the line refuses: job number 0, machine 100, zero packages per pallet and
    // 40000 per pallet. With none usable, the line counts as finished from the start.
    DirectLine none({{0, 1, 2}, {12, 100, 2}, {13, 1, 0}, {14, 1, 40000}}, small());
    EXPECT_FALSE(none.usable());
    EXPECT_TRUE(none.finished());
    EXPECT_TRUE(none.step().empty());
}

// The simulated PLC plays the same line on the timer port and answers job data requests
// after the call, with ReadJobCode giving the announced job's code inside its handler.
TEST(SimSimaticLine, PlaysTheLineWhileTheMachineRuns)
{
    FakeTimerPort timers;
    SimSimatic plc;
    PlcEventRecorder recorder(plc);
    bool running = false;
    int finished = 0;
    QObject::connect(&plc, &SimSimatic::lineFinished, [&finished] { ++finished; });
    DirectLineOptions o = small();
    o.paceMs = 100;
    // The last argument reports whether the machine runs; while it returns false the line is paced
    // but does not step.
    ASSERT_TRUE(plc.startLine(timers, {{11, 1, 2}, {22, 2, 3}}, o, [&running] { return running; }));
    timers.advance(500);
    EXPECT_TRUE(recorder.events.empty());  // the machine stands
    running = true;
    timers.advance(100);
    // One pace with the machine running plays the first step: batch, job 11 and the first
    // MarkData.
    ASSERT_EQ(recorder.events.size(), 3u);

    EXPECT_EQ(plc.RequestJobData(), 0);
    EXPECT_EQ(recorder.events.size(), 3u);  // not inside the call
    // Advancing by zero lets the queued answer out, in batch-then-job order.
    timers.advance(0);
    ASSERT_EQ(recorder.events.size(), 5u);
    EXPECT_EQ(recorder.events[3], PlcEvent::batchNumber(QStringLiteral("D240305001")));
    EXPECT_EQ(recorder.events[4], PlcEvent::newJob(11, 10, 24030501));

    // At 100 ms per step the five-package line ends well within 20 paces; the bound only stops a
    // line that never ends.
    for (int i = 0; i < 20 && plc.lineActive(); ++i)
        timers.advance(100);
    EXPECT_EQ(finished, 1);
    // The reference shares the options, so the played events equal its run with the answer spliced
    // in after the first step's three events.
    DirectLine reference({{11, 1, 2}, {22, 2, 3}}, o);
    std::vector<PlcEvent> expected = runToEnd(reference);
    expected.insert(expected.begin() + 3, {PlcEvent::batchNumber(QStringLiteral("D240305001")),
                                           PlcEvent::newJob(11, 10, 24030501)});
    EXPECT_EQ(PlcEventRecorder::texts(recorder.events), PlcEventRecorder::texts(expected));
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(plc.log().count(QStringLiteral("RequestJobData")), 1);

    // Stopped: nothing more, not even a pending answer.
    ASSERT_TRUE(plc.startLine(timers, {{11, 1, 2}}, o));
    plc.RequestJobData();
    plc.stopLine();
    const std::size_t before = recorder.events.size();
    // A whole second covers ten paces and any pending answer, yet no event arrives.
    timers.advance(1000);
    EXPECT_EQ(recorder.events.size(), before);
}

TEST(SimSimaticLine, LineSimulatorRunsADirectPackingLineHeldByTheRelayCard)
{
    FakeTimerPort timers;
    SimScanner scanner;
    SimRelais relais;
    SimSimatic plc;
    PlcEventRecorder recorder(plc);
    LineSimulatorOptions o;
    // The PLC plays a direct-packing line, so the scanner must never see a code; any BarcodeRead
    // fails the test.
    o.directPacking = true;
    o.paceMs = 50;
    o.pallets = 2;
    o.packagesInMachine = 1;
    // The third device slot stays empty, leaving the relay card to decide whether the machine
    // runs.
    LineSimulator sim(LineDevices{&scanner, &relais, nullptr, &plc}, timers, {{41001, 3, 3}, {41002, 3, 2}}, o);
    int finished = 0;
    QObject::connect(&sim, &LineSimulator::finished, [&finished] { ++finished; });
    QObject::connect(&scanner, &ScannerComponent::BarcodeRead, [](const QString&, int16_t) { ADD_FAILURE() << "scanned"; });
    ASSERT_TRUE(sim.start());
    // The relay card has not been started, so the machine is held and no events come.
    timers.advance(500);
    EXPECT_TRUE(recorder.events.empty());
    relais.Start();
    for (int i = 0; i < 100 && sim.isActive(); ++i)
        timers.advance(50);
    EXPECT_EQ(finished, 1);
    // Jobs of 3 and 2 packages per pallet over two pallets give five packages.
    EXPECT_EQ(sim.packagesFed(), 5);
    EXPECT_EQ(sim.packagesFinished(), 5);
    int pallets = 0;
    for (const PlcEvent& e : recorder.events)
        pallets += e.code == code(N::PalletFull1);
    EXPECT_EQ(pallets, 2);

    // Direct packing depends on the PLC, so without one start refuses.
    LineSimulator noPlc(LineDevices{&scanner, &relais, nullptr, nullptr}, timers, {{41001, 3, 3}}, o);
    EXPECT_FALSE(noPlc.start());
}

} // namespace
