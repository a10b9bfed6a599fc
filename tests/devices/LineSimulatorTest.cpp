// The simulated line: what passes the scanner, what the machine reports, and when.
#include "BarcodeCodec.h"
#include "FakeTimerPort.h"
#include "LineSimulator.h"
#include "SimApci.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "SimSimatic.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each helper advance moves the timer port by this one pace, which the options also use as paceMs.
constexpr int kPace = 100;

// A line with the simulated devices; every notification they send is written down.
class Line : public ::testing::Test {
protected:
    // The scanner is opened and the relay card started here, so every simulator from this fixture
    // runs at once unless a test holds or stops the machine.
    Line()
    {
        QObject::connect(&scanner, &ScannerComponent::BarcodeRead, [this](const QString& code, int16_t) {
            events << QStringLiteral("read:") + code;
        });
        QObject::connect(&scanner, &ScannerComponent::Misread, [this](int16_t) { events << QStringLiteral("misread"); });
        QObject::connect(&apci, &ApciComponent::ChannelChanged,
                         [this](int16_t channel, int16_t) { events << QStringLiteral("ch:%1").arg(channel); });
        QObject::connect(&plc, &SimaticComponent::PackageMarked, [this] { events << QStringLiteral("marked"); });
        QObject::connect(&plc, &SimaticComponent::PalletChange, [this] { events << QStringLiteral("pallet"); });
        scanner.OpenScanner(1, 3);
        relais.Start();
    }

    // Jobs are {job number, machine, packages per pallet}. Without a list, the line alternates a
    // five-package job on machine 7 and a three-package job on machine 21.
    std::unique_ptr<LineSimulator> make(const LineSimulatorOptions& options, std::vector<LineJob> list = {})
    {
        if (list.empty())
            list = {{12345, 7, 5}, {23456, 21, 3}};
        return std::make_unique<LineSimulator>(LineDevices{&scanner, &relais, &apci, &plc}, timers, list, options);
    }

    // Runs until the simulator is done (or a generous bound passes).
    void runToEnd(LineSimulator& sim)
    {
        // A line with an end stops being active; the 100000-pace bound guards lines that never do.
        for (int i = 0; i < 100000 && sim.isActive(); ++i)
            timers.advance(kPace);
    }

    // Clears the record first, so each run's notifications can be compared with another run's.
    QStringList runOnce(const LineSimulatorOptions& options)
    {
        events.clear();
        auto sim = make(options);
        EXPECT_TRUE(sim->start());
        runToEnd(*sim);
        return events;
    }

    // The fixed production date makes every barcode's date fields 24, 3 and 5.
    static LineSimulatorOptions options(uint32_t seed, double misreadRate, int pallets)
    {
        LineSimulatorOptions o;
        o.paceMs = kPace;
        o.seed = seed;
        o.misreadRate = misreadRate;
        o.pallets = pallets;
        o.productionDate = QDate(2024, 3, 5);
        return o;
    }

    FakeTimerPort timers;
    SimScanner scanner;
    SimRelais relais;
    SimApci apci{timers};
    SimSimatic plc;
    QStringList events;
};

TEST_F(Line, SameSeedSameNotificationsOtherSeedOthers)
{
    // A 30 % misread rate over four pallets gives enough misreads for two seeds to differ.
    const QStringList first = runOnce(options(7, 0.3, 4));
    const QStringList again = runOnce(options(7, 0.3, 4));
    const QStringList other = runOnce(options(8, 0.3, 4));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(first.count(), other.count());  // only which packages are misread differs
}

TEST_F(Line, PalletsOfTheJobsInTurnWithValidCodesAndPalletChanges)
{
    LineSimulatorOptions o = options(1, 0.0, 3);
    o.packagesInMachine = 1;
    auto sim = make(o);
    bool finished = false;
    QObject::connect(sim.get(), &LineSimulator::finished, [&] { finished = true; });
    ASSERT_TRUE(sim->start());
    runToEnd(*sim);
    EXPECT_TRUE(finished);
    // Three pallets take the jobs in turn and wrap round: 5 of job 12345, 3 of job 23456, then 5
    // of job 12345 again.
    EXPECT_EQ(sim->packagesFed(), 5 + 3 + 5);
    EXPECT_EQ(sim->packagesFinished(), 13);

    QList<int> jobs;
    int palletChanges = 0;
    int done = 0;
    for (const QString& e : events) {
        if (e == QLatin1String("pallet")) {
            ++palletChanges;
            continue;
        }
        // Here a finished package shows as channel 2 on the I/O board; with no misreads, every
        // other event must be a read.
        if (e == QLatin1String("ch:2")) {
            ++done;
            continue;
        }
        ASSERT_TRUE(e.startsWith(QLatin1String("read:"))) << e.toStdString();
        // Strips the five-character "read:" prefix and decodes the code that follows.
        const QByteArray code = e.mid(5).toLatin1();
        BarcodeFields fields;
        ASSERT_EQ(String2Struct(code.constData(), fields), BarcodeOk) << code.constData();
        EXPECT_EQ(code.size(), 18);
        EXPECT_EQ(fields.year, 24);
        EXPECT_EQ(fields.month, 3);
        EXPECT_EQ(fields.day, 5);
        jobs << fields.jobNumber;
        // Each code carries its own job's machine: 7 for 12345 and 21 for 23456.
        EXPECT_EQ(fields.machineNo, fields.jobNumber == 12345 ? 7 : 21);
    }
    EXPECT_EQ(jobs, (QList<int>{12345, 12345, 12345, 12345, 12345, 23456, 23456, 23456, 12345, 12345, 12345, 12345,
                                12345}));
    EXPECT_EQ(done, 13);
    EXPECT_EQ(palletChanges, 3);
    // The first pallet change follows the fifth finished package.
    int finishedBefore = 0;
    // Counts finished packages before the first pallet change; five means the change waits for the
    // pallet's last package to finish.
    for (const QString& e : events.mid(0, events.indexOf(QStringLiteral("pallet"))))
        finishedBefore += e == QLatin1String("ch:2");
    EXPECT_EQ(finishedBefore, 5);
}

TEST_F(Line, MisreadShareIsRoughlyTheSetRate)
{
    LineSimulatorOptions o = options(2024, 0.1, 1);
    // One pallet of 4000 packages at 10 % should give about 400 misreads, with a standard
    // deviation near 19. The bounds 340 and 460 sit about three deviations away, and seed 2024
    // keeps the result fixed anyway.
    auto sim = make(o, {{34567, 3, 4000}});
    ASSERT_TRUE(sim->start());
    runToEnd(*sim);
    ASSERT_EQ(sim->packagesFed(), 4000);
    EXPECT_EQ(events.count(QStringLiteral("misread")), sim->packagesMisread());
    EXPECT_GT(sim->packagesMisread(), 340);
    EXPECT_LT(sim->packagesMisread(), 460);

    events.clear();
    // At rate 0 none of the 200 packages is misread.
    auto clean = make(options(5, 0.0, 1), {{34567, 3, 200}});
    clean->start();
    runToEnd(*clean);
    EXPECT_EQ(clean->packagesMisread(), 0);
}

TEST_F(Line, PausesWhileTheMachineIsHaltedOrStopped)
{
    auto sim = make(options(3, 0.0, 0));  // without end
    ASSERT_TRUE(sim->start());
    // Five paces must produce something, so the counts below start from a running line.
    timers.advance(5 * kPace);
    ASSERT_FALSE(events.isEmpty());
    const qsizetype before = events.count();

    // Halt holds the machine, so fifty paces pass without a notification until Start resumes
    // within one pace.
    relais.Halt();
    timers.advance(50 * kPace);
    EXPECT_EQ(events.count(), before);
    relais.Start();
    timers.advance(kPace);
    EXPECT_GT(events.count(), before);

    // Stop ends production, yet the simulator stays active.
    relais.Stop();
    const qsizetype stopped = events.count();
    timers.advance(50 * kPace);
    EXPECT_EQ(events.count(), stopped);
    EXPECT_TRUE(sim->isActive());

    // Once the simulator is stopped, even a restarted machine brings no notification.
    sim->stop();
    relais.Start();
    timers.advance(50 * kPace);
    EXPECT_EQ(events.count(), stopped);
}

TEST_F(Line, WithoutRelayTheIoBoardStateDecides)
{
    // No relay card is passed, so the I/O board's machine state alone decides whether packages
    // move.
    auto sim = std::make_unique<LineSimulator>(LineDevices{&scanner, nullptr, &apci, &plc}, timers,
                                               std::vector<LineJob>{{12345, 7, 5}}, options(3, 0.0, 1));
    ASSERT_TRUE(sim->start());
    timers.advance(20 * kPace);
    EXPECT_TRUE(events.isEmpty());  // the board's machine has not been started
    apci.Start();
    runToEnd(*sim);
    EXPECT_EQ(sim->packagesFinished(), 5);
}

TEST_F(Line, DoneThroughThePlcAndTriggerBeforeDoneOnTheBoard)
{
    LineSimulatorOptions o = options(4, 0.0, 1);
    // With the done report through the PLC, each finished package becomes a PackageMarked. With
    // plcPalletChange off, no PalletChange follows the pallet.
    o.doneReport = LineSimulatorOptions::DoneReport::Plc;
    o.plcPalletChange = false;
    auto sim = make(o, {{12345, 7, 2}});
    sim->start();
    runToEnd(*sim);
    EXPECT_EQ(events.count(QStringLiteral("marked")), 2);
    EXPECT_EQ(events.count(QStringLiteral("pallet")), 0);

    events.clear();
    o.doneReport = LineSimulatorOptions::DoneReport::IoBoard;
    o.triggerM600 = true;
    o.m600Channel = 2;
    o.doneChannel = 2;  // would be read as trigger: moved to the next channel
    auto board = make(o, {{12345, 7, 1}});
    board->start();
    runToEnd(*board);
    // One package gives three notifications: the trigger on channel 2 comes before the done
    // report, which has moved to channel 3.
    ASSERT_EQ(events.count(), 3);
    EXPECT_EQ(events.at(1), QStringLiteral("ch:2"));
    EXPECT_EQ(events.at(2), QStringLiteral("ch:3"));
}

TEST_F(Line, NothingToRunWithoutUsableJobs)
{
    // The line refuses every job here: job 0, a six-digit job number, machine 100 and zero
    // packages. So start fails and advancing the timer brings nothing.
    auto sim = make(options(1, 0.0, 1), {{0, 7, 5}, {123456, 7, 5}, {12345, 100, 5}, {12345, 7, 0}});
    EXPECT_FALSE(sim->start());
    timers.advance(10 * kPace);
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
