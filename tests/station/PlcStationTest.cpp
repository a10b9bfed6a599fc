// A direct-packing station fed by the PLC ("Inline"): jobs announced and taken into
// production, packages counted and marked, stacks kept in step with the PLC's counts,
// batch numbers from the PLC and pallets printed when the PLC says they are full; and a
// whole line over Modbus TCP against the PLC played on loopback.
#include "ScenarioFixture.h"

#include "DirectLineOptions.h"
#include "EventSerializer.h"
#include "ModbusConfig.h"
#include "PlcLineServer.h"
#include "RecordingPrintPort.h"
#include "SimSimatic.h"
#include "StateFiles.h"
#include "PalletOutbox.h"

#include <QtTest/QTest>

namespace {

constexpr int kNextJob = scenario::kSameProductJob;
// YYMMDDNN: 17.05.2024 on machine 3.
constexpr int32_t kTimeCode = 24051703;
const QString kBatch = QStringLiteral("C240517007");
const QString kNextBatch = QStringLiteral("C240517008");

class PlcStation : public ScenarioTest {
protected:
    PlcStation()
    {
        settings.AppType = 2;           // direct packing ...
        settings.InputFromScanner = 0;  // ... "Inline": everything from the PLC
        settings.SimaticPort = 1;
        settings.Ableger2 = 0;          // one stacker unless a test says otherwise
        printPort = &port;
    }

    static SimSimatic& plc(Station& st) { return *simOf<SimSimatic>(st.components().plc); }

    // The PLC announces `job` (with its batch first, as at the start of a run).
    static void announce(Station& st, int job, const QString& batch = kBatch)
    {
        if (!batch.isEmpty())
            emit plc(st).BatchNumber(batch);
        plc(st).setJobCode(30, kTimeCode);
        emit plc(st).NewJob(job);
        processPosted();
    }
    static void packed(Station& st, int count, int quarterHour = 31)
    {
        emit plc(st).PackagesDone(static_cast<int16_t>(quarterHour), kTimeCode, static_cast<int16_t>(count));
        processPosted();
    }
    // The print data the M600 got last: job, code text, batch.
    static QString lastMarking(Station& st)
    {
        const QStringList calls = st.m600().log().texts().filter(QStringLiteral("SendPrintData"));
        return calls.isEmpty() ? QString() : calls.last();
    }

    struct Stored {
        int32_t job;
        int packages;
        bool operator==(const Stored&) const = default;
    };
    std::vector<Stored> storedPallets()
    {
        std::vector<std::pair<int32_t, Stored>> numbered;
        EXPECT_TRUE(openDatabase()->ReadPallets([&numbered](const CPrintList& list, const QString&) {
            numbered.push_back({list.palletCode, {static_cast<int32_t>(list.jobNumber), list.CountPackages(true)}});
        }));
        std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Stored> pallets;
        for (const auto& [number, pallet] : numbered)
            pallets.push_back(pallet);
        return pallets;
    }

    RecordingPrintPort port;
};

TEST_F(PlcStation, AnnouncedJobIsProducedAndItsFullPalletPrintedAndStored)
{
    Station& st = run();
    // At start the station asks the PLC for the job it is running.
    EXPECT_EQ(plc(st).log().count(QStringLiteral("RequestJobData")), 1);

    announce(st, scenario::kJob);
    ProductionState& state = st.state();
    EXPECT_EQ(state.currentRecord.jobNumber, scenario::kJob);  // nothing in production: taken at once
    EXPECT_EQ(state.pendingJob, 0);
    EXPECT_EQ(state.stackList1.jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_EQ(plc(st).piecesPerPackage(), 50);
    EXPECT_EQ(state.batchNumber, kBatch);
    EXPECT_EQ(st.frame.titles.last(), QStringLiteral("Linie 7 / Thermoplatte 1030"));

    emit plc(st).MarkData(31, kTimeCode);
    EXPECT_EQ(lastMarking(st), QStringLiteral("SendPrintData(41001, 2405173103041001, C240517007)"));
    packed(st, 3);
    EXPECT_EQ(state.intakeList->CountPackages(true), 3);
    EXPECT_EQ(state.printedCount, 3);
    // Every package on disk as it is counted.
    EXPECT_EQ(fileList(statePath()).CountPackages(true), 3);

    // The PLC counted six on the pallet: the station completes its list and prints at once.
    emit plc(st).PalletFull1(6);
    processPosted();
    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(port.last().request.destination, PrintDestination::DefaultPrinter);
    EXPECT_EQ(storedPallets(), (std::vector<Stored>{{scenario::kJob, 6}}));
    EXPECT_EQ(state.intakeList->entryCount, 0);
    EXPECT_EQ(fileList(statePath()).entryCount, 0);
    EXPECT_EQ(fileList(backupPath()).CountPackages(true), 6);
}

// The database refuses the full pallet: it waits in the outbox (provisional ticket, no
// question on a PLC station), the stack is free for the waiting job, and the pallet is
// stored once when the database takes it again.
TEST_F(PlcStation, FullPalletTheDatabaseRefusesWaitsInTheOutboxAndIsStoredLater)
{
    Station& st = run();
    announce(st, scenario::kJob);
    packed(st, 5);
    announce(st, kNextJob, QString());
    *dbFailing = true;
    emit plc(st).PalletFull1(5);
    processPosted();
    ASSERT_EQ(st.view->stateFiles().Outbox().Count(), 1);
    EXPECT_EQ(st.state().stackList1.entryCount, 0);
    EXPECT_EQ(st.state().pendingJob, 0);
    EXPECT_TRUE(storedPallets().empty());
    // The failing database cannot give the new job's data either: said on the pop-up.
    ASSERT_FALSE(st.ui.popUps.empty());
    EXPECT_EQ(st.ui.popUps.back().caption, QStringLiteral("Auftrag 41003"));

    *dbFailing = false;
    st.timers.fire(formtimer::Clock);
    ASSERT_TRUE(st.timers.fire(formtimer::PalletForward));
    processPosted();
    EXPECT_EQ(storedPallets(), (std::vector<Stored>{{scenario::kJob, 5}}));
    EXPECT_EQ(st.view->stateFiles().Outbox().Count(), 0);
    EXPECT_EQ(port.jobs.size(), 2u);  // the provisional ticket, then the final one
}

// A full pallet that neither the database nor the outbox took keeps its stack, and the job
// waiting behind it does not take the stack over.
TEST_F(PlcStation, FullPalletNotHandedOverKeepsItsStackFromTheWaitingJob)
{
    Station& st = run();
    ProductionState& state = st.state();
    announce(st, scenario::kJob);
    packed(st, 5);
    announce(st, kNextJob, QString());
    *dbFailing = true;
    // Where the outbox folder would be, a file: nothing can be kept there either.
    QFile blocker(dir.filePath(QStringLiteral("Tessano.outbox")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    emit plc(st).PalletFull1(5);
    processPosted();
    EXPECT_TRUE(storedPallets().empty());
    EXPECT_EQ(state.stackList1.CountPackages(true), 5);
    EXPECT_EQ(state.stackList1.jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_EQ(state.currentRecord.jobNumber, scenario::kJob);
    EXPECT_EQ(state.pendingJob, kNextJob);
    EXPECT_EQ(fileList(statePath()).CountPackages(true), 5);
}

// The inkjet marks an announced job at once; the stack keeps the job in production until
// the PLC hands the new one over while the stack is nearly empty (the few packages on it
// are the new job's, stacked before the hand-over), or the pallet is full.
struct TakeOverCase {
    const char* name;
    int packagesBefore;  // on the stack when the PLC says: take the pending job
    bool takenByEvent;
};

class PlcTakeOver : public PlcStation, public ::testing::WithParamInterface<TakeOverCase> {};

TEST_P(PlcTakeOver, PendingJobWaitsForTheStack)
{
    const TakeOverCase& c = GetParam();
    Station& st = run();
    ProductionState& state = st.state();
    announce(st, scenario::kJob);
    packed(st, c.packagesBefore);

    announce(st, kNextJob, QString());
    EXPECT_EQ(state.pendingJob, kNextJob);
    EXPECT_EQ(state.currentRecord.jobNumber, scenario::kJob);
    EXPECT_TRUE(lastMarking(st).startsWith(QStringLiteral("SendPrintData(41003,"))) << lastMarking(st).toStdString();

    emit plc(st).TakePendingJob();
    processPosted();
    EXPECT_EQ(state.currentRecord.jobNumber, c.takenByEvent ? kNextJob : scenario::kJob);
    EXPECT_EQ(state.pendingJob, c.takenByEvent ? 0 : kNextJob);
    EXPECT_EQ(state.stackList1.CountPackages(true), c.packagesBefore);

    if (c.takenByEvent) {
        EXPECT_EQ(state.stackList1.jobNumber, static_cast<uint32_t>(kNextJob));
        return;
    }
    emit plc(st).PalletFull1(static_cast<int16_t>(c.packagesBefore));
    processPosted();
    EXPECT_EQ(storedPallets(), (std::vector<Stored>{{scenario::kJob, c.packagesBefore}}));
    EXPECT_EQ(state.currentRecord.jobNumber, kNextJob);
    EXPECT_EQ(state.pendingJob, 0);
    EXPECT_EQ(state.stackList1.jobNumber, static_cast<uint32_t>(kNextJob));
    EXPECT_EQ(state.stackList1.entryCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Stack, PlcTakeOver,
                         ::testing::Values(TakeOverCase{"fourOnTheStack", 4, true},
                                           TakeOverCase{"fiveOnTheStack", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The PLC's count of a stack wins: packages the station has too many are taken back from
// the newest on, missing ones are added as marked; with a second stacker a lower count
// means the PLC emptied the stack.
struct StackCase {
    const char* name;
    bool secondStacker;
    int onStack;
    int reported;
    int expected;
};

class PlcStackCount : public PlcStation, public ::testing::WithParamInterface<StackCase> {};

TEST_P(PlcStackCount, StackFollowsThePlc)
{
    const StackCase& c = GetParam();
    settings.Ableger2 = c.secondStacker ? 1 : 0;
    Station& st = run();
    announce(st, scenario::kJob);
    packed(st, c.onStack);
    emit plc(st).StackCount1(c.reported);
    processPosted();
    ProductionState& state = st.state();
    EXPECT_EQ(state.stackList1.CountPackages(true), c.expected);
    EXPECT_EQ(state.printedCount, c.expected);
    EXPECT_EQ(fileList(statePath()).CountPackages(true), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, PlcStackCount,
                         ::testing::Values(StackCase{"fewerTakesBackTheNewest", false, 5, 3, 3},
                                           StackCase{"moreAddsMarked", false, 2, 4, 4},
                                           StackCase{"sameChangesNothing", false, 3, 3, 3},
                                           StackCase{"above200CountsAsEmpty", false, 3, 250, 0},
                                           StackCase{"secondStackerEmptiedAndRebuilt", true, 5, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A restart keeps the stack: the PLC's next count is compared with the packages on disk,
// which keep their own codes and batch.
TEST_F(PlcStation, RestartKeepsTheStackAndTheNextCountAddsOnlyTheNewPackage)
{
    Station& first = run();
    announce(first, scenario::kJob);
    packed(first, 3, 31);
    end(first);

    Station& st = run();
    ProductionState& state = st.state();
    ASSERT_EQ(state.intakeList->CountPackages(true), 3);
    EXPECT_EQ(state.printedCount, 3);
    EXPECT_EQ(state.currentRecord.jobNumber, scenario::kJob);
    packed(st, 4, 33);
    EXPECT_EQ(state.intakeList->CountPackages(true), 4);
    EXPECT_EQ(fileList(statePath()).CountPackages(true), 4);
    EXPECT_EQ(state.intakeList->entries.front().quarterHour, 31);
}

// The inkjet refuses the PLC's marking data: it is not taken as sent, and the retry brings
// exactly that package's data to the inkjet, not an older one.
TEST_F(PlcStation, RefusedMarkingIsRetriedWithThePackagesData)
{
    Station& st = run();
    announce(st, scenario::kJob);
    const QString expected = QStringLiteral("SendPrintData(41001, 2405173303041001, C240517007)");
    st.m600().setSendResult(1);
    emit plc(st).MarkData(33, kTimeCode);
    const int tries = st.m600().log().count(QStringLiteral("SendPrintData"));
    st.m600().setSendResult(0);
    ASSERT_TRUE(st.timers.fire(formtimer::InkjetResend));
    processPosted();
    EXPECT_GT(st.m600().log().count(QStringLiteral("SendPrintData")), tries);
    EXPECT_EQ(lastMarking(st), expected);
}

TEST_F(PlcStation, CountAbove200AddsOnePackageAtMost)
{
    Station& st = run();
    announce(st, scenario::kJob);
    packed(st, 250);
    EXPECT_EQ(st.state().intakeList->CountPackages(false), 1);
}

// Without a batch number nothing is marked or counted: the station asks the PLC again, and
// what the PLC then sends is marked with the batch.
TEST_F(PlcStation, WithoutBatchNumberNothingIsMarkedUntilThePlcSendsOne)
{
    Station& st = run();
    const int asked = plc(st).log().count(QStringLiteral("RequestJobData"));
    announce(st, scenario::kJob, QString());
    EXPECT_GT(plc(st).log().count(QStringLiteral("RequestJobData")), asked);
    const int marked = st.m600().log().count(QStringLiteral("SendPrintData"));

    emit plc(st).MarkData(32, kTimeCode);
    EXPECT_EQ(st.state().barcodeText, QStringLiteral("2405173203041001"));
    EXPECT_EQ(st.m600().log().count(QStringLiteral("SendPrintData")), marked);
    packed(st, 2);
    EXPECT_EQ(st.state().intakeList->CountPackages(false), 0);

    emit plc(st).BatchNumber(kNextBatch);
    EXPECT_EQ(st.state().batchNumber, kNextBatch);
    EXPECT_EQ(st.control(Control::BatchField).text, kNextBatch);
    packed(st, 2);
    ASSERT_EQ(st.state().intakeList->CountPackages(true), 2);
    EXPECT_EQ(fromFixed(st.state().intakeList->entries.back().batch), kNextBatch);
}

// A new batch number announced while one is running waits for the PLC's "apply".
TEST_F(PlcStation, AnnouncedBatchIsAppliedWhenThePlcSaysSo)
{
    Station& st = run();
    announce(st, scenario::kJob);
    emit plc(st).BatchNumber(kNextBatch);
    EXPECT_EQ(st.state().batchNumber, kBatch);
    EXPECT_EQ(st.state().pendingBatch, kNextBatch);
    EXPECT_TRUE(lastMarking(st).endsWith(kNextBatch + QLatin1Char(')'))) << lastMarking(st).toStdString();
    emit plc(st).ApplyBatch();
    EXPECT_EQ(st.state().batchNumber, kNextBatch);
    EXPECT_TRUE(st.state().pendingBatch.isEmpty());
}

TEST_F(PlcStation, UnknownJobIsShownAndNotTaken)
{
    Station& st = run();
    announce(st, scenario::kUnknownJob);
    EXPECT_EQ(st.state().currentRecord.jobNumber, 0);
    ASSERT_FALSE(st.ui.popUps.empty());
    EXPECT_EQ(st.ui.popUps.back().caption, QStringLiteral("Auftrag 49999"));
    EXPECT_TRUE(st.ui.popUps.back().text.startsWith(QStringLiteral("Konnte Auftrag nicht finden!\nFehler: ")));
}

// A notification that arrives while the handler of the one before waits (a question, a
// printer dialog) is taken after that handler has finished, in the order they came.
TEST(PlcEvents, NotificationDuringAHandlerWaitsForIt)
{
    EventSerializer events;
    QStringList order;
    events.Run([&] {
        order << QStringLiteral("first begins");
        events.Run([&] { order << QStringLiteral("second"); });
        events.Run([&] { order << QStringLiteral("third"); });
        EXPECT_EQ(events.Waiting(), 2u);
        order << QStringLiteral("first ends");
    });
    EXPECT_EQ(order, strs({"first begins", "first ends", "second", "third"}));
    EXPECT_FALSE(events.Busy());
}

// On an "Offline" station the operator may be answering a question of the scanner intake
// when the PLC reports: the report waits until the question is closed.
TEST_F(PlcStation, ReportDuringAQuestionOfTheScannerIntakeWaitsForIt)
{
    settings.InputFromScanner = 1;  // "Offline": the packages come from the scanner
    settings.Korrekturdialog = 0;
    Station& st = run();
    std::size_t printedWhileAsked = 99;
    st.ui.whileAsked([&] {
        emit plc(st).PalletFull1(1);
        printedWhileAsked = port.jobs.size();
    });
    st.ui.answerBatch(kNextBatch);  // no batch stored for this quarter hour
    ASSERT_TRUE(st.scanner().present(scenario::code(31)));
    processPosted();
    EXPECT_EQ(printedWhileAsked, 0u);
    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(storedPallets(), (std::vector<Stored>{{scenario::kJob, 1}}));
}

// However long the question stays open, no report of the PLC is dropped as line noise.
TEST_F(PlcStation, ReportsWaitingBehindALongQuestionAreAllTaken)
{
    settings.InputFromScanner = 1;
    settings.Korrekturdialog = 0;
    Station& st = run();
    const QString last = QStringLiteral("C240517099");
    st.ui.whileAsked([&] {
        for (std::size_t i = 0; i < BarcodeIntake::kMaxWaiting + 100; ++i)
            emit plc(st).BatchNumber(kBatch);
        emit plc(st).BatchNumber(last);
    });
    st.ui.answerBatch(kNextBatch);
    ASSERT_TRUE(st.scanner().present(scenario::code(31)));
    processPosted();
    EXPECT_EQ(st.state().batchNumber, kNextBatch);  // the operator's, for the running job
    EXPECT_EQ(st.state().pendingBatch, last);       // the PLC's last, for the next one
    EXPECT_EQ(st.view->areas().barcodes.WaitingEvents(), 0u);
}

TEST_F(PlcStation, MalformedReportIsShownAndTheLinkStateInTheStatusBar)
{
    Station& st = run();
    emit plc(st).LinkStateChanged(1, QStringLiteral("SPS: verbinde …"));
    EXPECT_TRUE(st.frame.linkAlarms[Link::Plc]);
    emit plc(st).LinkStateChanged(2, QStringLiteral("SPS verbunden"));
    EXPECT_EQ(st.frame.linkTexts[Link::Plc], QStringLiteral("SPS verbunden"));
    EXPECT_FALSE(st.frame.linkAlarms[Link::Plc]);
    emit plc(st).ProtocolError(QStringLiteral("Meldung 17 der SPS ist unbekannt"));
    ASSERT_FALSE(st.ui.popUps.empty());
    EXPECT_EQ(st.ui.popUps.back().text, QStringLiteral("Meldung 17 der SPS ist unbekannt"));
}

// The test key on a station fed by the PLC counts one package more on Ablage 1.
TEST_F(PlcStation, TestKeyCountsOneMorePackage)
{
    Station& st = run();
    announce(st, scenario::kJob);
    packed(st, 2);
    st.view->ExecuteCommand(CommandId::SimulatePackage);
    EXPECT_EQ(st.state().stackList1.CountPackages(true), 3);
    EXPECT_TRUE(st.view->UpdateCommand(CommandId::RequestPlcJob).enabled);
    st.view->ExecuteCommand(CommandId::RequestPlcJob);
    EXPECT_EQ(plc(st).log().count(QStringLiteral("RequestJobData")), 2);
}

// Without a second stacker, the PLC's report for stack 2 is the moment for a waiting job.
TEST_F(PlcStation, StackTwoReportWithoutSecondStackerTakesTheWaitingJob)
{
    Station& st = run();
    announce(st, scenario::kJob);
    packed(st, 5);
    announce(st, kNextJob, QString());
    emit plc(st).PalletFull2(5);
    processPosted();
    EXPECT_EQ(st.state().currentRecord.jobNumber, kNextJob);
    EXPECT_EQ(st.state().pendingJob, 0);
    EXPECT_TRUE(port.jobs.empty());
}

// A shift on a line with two stackers, played by the simulated PLC: pallets alternate
// between the stacks, are reported full through events 4 and 5 and printed, and each one
// reaches the database once with its own job and count.
TEST_F(PlcStation, ShiftOnTwoStackersStoresEveryPalletOnce)
{
    settings.Ableger2 = 1;
    Station& st = run();
    DirectLineOptions o;
    o.paceMs = 10;
    o.pallets = 5;
    o.secondStacker = true;
    o.seed = 11;
    o.productionDate = QDate(2024, 5, 17);
    ASSERT_TRUE(plc(st).startLine(st.timers, {{scenario::kJob, scenario::kMachine, 6}, {kNextJob, scenario::kMachine, 4}}, o));
    for (int i = 0; i < 2000 && plc(st).lineActive(); ++i) {
        st.timers.advance(o.paceMs);
        processPosted();
    }
    ASSERT_FALSE(plc(st).lineActive());
    const std::vector<Stored> pallets = storedPallets();
    ASSERT_EQ(pallets.size(), 5u);
    for (const Stored& p : pallets)
        EXPECT_EQ(p.packages, p.job == scenario::kJob ? 6 : 4) << p.job;
    EXPECT_EQ(port.jobs.size(), 5u);
    EXPECT_EQ(st.state().stackList1.CountPackages(true) + st.state().stackList2.CountPackages(true), 0);
}

// A whole line over Modbus TCP: two jobs, four pallets, every package counted once, every
// pallet stored with its job, the stack empty at the end; a malformed entry of the PLC on
// the way is shown and changes nothing.
TEST_F(PlcStation, WholeLineOverModbusStoresEveryPalletOnce)
{
    PlcLineServerOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = 0;
    o.jobs = {{scenario::kJob, scenario::kMachine, 6}, {kNextJob, scenario::kMachine, 5}};
    o.line.paceMs = 3;
    o.line.pallets = 4;
    o.line.maxPalletsPerJob = 2;
    o.line.seed = 5;
    o.line.productionDate = QDate(2024, 5, 17);
    o.malformedAfter = 9;
    PlcLineServer server(o);
    ASSERT_EQ(server.start(), QString());
    settings.Components["Simatic"] = "modbus";
    adjustContext = [&server](StationContext& ctx) {
        ctx.devices.modbus.plc = {QStringLiteral("127.0.0.1"), server.port(), 1};
        ctx.devices.modbus.pollMs = 5;
        ctx.devices.modbus.timeoutMs = 1000;
    };
    Station& st = run();
    ASSERT_TRUE(QTest::qWaitFor([&server] { return server.lineFinished() && server.allAcknowledged(); }, 30000));
    processPosted();

    const std::vector<Stored> pallets = storedPallets();
    ASSERT_EQ(pallets.size(), 4u);
    int packages = 0;
    for (const Stored& p : pallets) {
        EXPECT_TRUE(p.job == scenario::kJob || p.job == kNextJob) << p.job;
        EXPECT_EQ(p.packages, p.job == scenario::kJob ? 6 : 5);
        packages += p.packages;
    }
    EXPECT_EQ(pallets.front().job, scenario::kJob);
    EXPECT_EQ(port.jobs.size(), 4u);
    EXPECT_EQ(st.state().intakeList->entryCount, 0);
    QStringList shown;
    for (const auto& p : st.ui.popUps)
        shown << p.text;
    EXPECT_EQ(shown.filter(QStringLiteral("verworfen")).size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(st.frame.linkTexts[Link::Plc], QStringLiteral("SPS verbunden"));
    server.stop();
}

} // namespace
