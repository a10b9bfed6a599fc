// Simulated components: call logs, the M600's initialisation, machine state, the server.
#include "FakeTimerPort.h"
#include "SimApci.h"
#include "SimIPTalk.h"
#include "SimM600.h"
#include "SimRelais.h"
#include "SimScanner.h"
#include "SimZebra.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FixedText.h"

namespace {

// Collects the first argument of every InitProgress emission, in emission order.
QList<int32_t> progressCodes(const QSignalSpy& spy)
{
    QList<int32_t> codes;
    for (const QList<QVariant>& args : spy)
        codes << args.at(0).value<int32_t>();
    return codes;
}

// SimM600 schedules its steps on FakeTimerPort, so time passes only through `timers.advance` and
// never in real time.
class M600Init : public ::testing::Test {
protected:
    FakeTimerPort timers;
    SimM600 m600{timers};
    MachineRecord machine;
};

TEST_F(M600Init, OpenAnswersZeroThenReportsWaitingAndReady)
{
    QSignalSpy progress(&m600, &M600Component::InitProgress);
    QSignalSpy state(&m600, &M600Component::PrinterState);
    // Three codes of 100 come 500 ms apart, starting 500 ms after opening, and 101 follows one
    // interval after the last. That is at 500, 1000, 1500 and 2000 ms.
    m600.setInitSequence(3, 500);
    // The open answers at once; every report comes later from the timers.
    EXPECT_EQ(m600.OpenInkjet(machine), 0);
    EXPECT_EQ(progress.count(), 0);  // nothing during the call
    timers.advance(499);
    EXPECT_EQ(progress.count(), 0);
    timers.advance(1);
    // The first step is due at exactly 500 ms, so it fires only when the accumulated advance
    // reaches 500.
    EXPECT_EQ(progressCodes(progress), (QList<int32_t>{100}));
    timers.advance(1000);
    EXPECT_EQ(progressCodes(progress), (QList<int32_t>{100, 100, 100}));
    EXPECT_FALSE(m600.initialised());
    timers.advance(500);
    // 101 marks the end of the sequence. Only then does the printer count as initialised and emit
    // PrinterState once, with value 0.
    EXPECT_EQ(progressCodes(progress), (QList<int32_t>{100, 100, 100, 101}));
    EXPECT_TRUE(m600.initialised());
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.at(0).at(0).value<int16_t>(), 0);
    timers.advance(5000);
    EXPECT_EQ(progress.count(), 4);
}

// With a count of 2 at 100 ms, the first open yields one 100 at t=100. Reopening then cancels that
// sequence and starts anew: 100 at 200, 100 at 300 and 101 at 400. A second sequence running
// alongside would show extra codes.
TEST_F(M600Init, ReopeningRestartsTheSequenceInsteadOfRunningTwo)
{
    QSignalSpy progress(&m600, &M600Component::InitProgress);
    m600.setInitSequence(2, 100);
    m600.OpenInkjet(machine);
    timers.advance(100);
    m600.OpenInkjet(machine);
    timers.advance(1000);
    EXPECT_EQ(progressCodes(progress), (QList<int32_t>{100, 100, 100, 101}));
}

// A forced open result is returned unchanged, and no sequence is scheduled.
TEST_F(M600Init, FailedOpenReportsNothingAndDestroyedPrinterIsNotCalledBack)
{
    QSignalSpy progress(&m600, &M600Component::InitProgress);
    m600.setOpenResult(4);
    EXPECT_EQ(m600.OpenInkjet(machine), 4);
    timers.advance(10000);
    EXPECT_EQ(progress.count(), 0);

    auto other = std::make_unique<SimM600>(timers);
    other->OpenInkjet(machine);
    // The printer is destroyed while its steps are still queued on the shared timers. The test
    // passes only if advancing time afterwards does not call into it.
    other.reset();
    timers.advance(10000);  // its pending steps find it gone
}

// Every call is logged as "Name(arguments)" in call order, taking the text from the fixed-size
// fields of the records.
TEST(SimCallLog, RecordsEveryCallWithItsArguments)
{
    FakeTimerPort timers;
    SimM600 m600(timers);
    MachineRecord machine;
    machine.machineNumber = 12;
    fixedtext::set(machine.name, "Linie 12");
    ProductionRecord record;
    record.jobNumber = 4711;
    fixedtext::set(record.barcode.codeText, "240305240701234");
    fixedtext::set(record.barcode.batch, "B240305001");
    m600.OpenInkjet(machine);
    m600.SetPiecesPerPackage(25);
    m600.SendPrintData(record);
    m600.SetPrintDelay(150);
    m600.PrintTrigger();
    m600.ServiceFunction(0);
    EXPECT_EQ(m600.log().texts(),
              (QStringList{QStringLiteral("OpenInkjet(12, Linie 12)"), QStringLiteral("SetPiecesPerPackage(25)"),
                           QStringLiteral("SendPrintData(4711, 240305240701234, B240305001)"),
                           QStringLiteral("SetPrintDelay(150)"), QStringLiteral("PrintTrigger()"),
                           QStringLiteral("ServiceFunction(0)")}));
    EXPECT_EQ(m600.log().calls().at(2).number, 25);
    EXPECT_EQ(m600.lastPrintData().jobNumber, 4711);
    EXPECT_EQ(m600.printCount(), 1);

    SimZebra zebra;
    const int32_t port = 3;
    // PrintLabel answers 1 while the port is closed, yet the call is still logged. Only successful
    // prints add to labelCount.
    EXPECT_EQ(zebra.PrintLabel(machine, record, 2, 10), 1);  // port not open yet
    EXPECT_EQ(zebra.OpenPort(port, 9600, 1, 8), 0);
    EXPECT_EQ(zebra.PrintLabel(machine, record, 2, 10), 0);
    zebra.ClosePort();
    // labelCount adds the third argument of each successful print. One print with 2 gives 2, and
    // the earlier failed print adds nothing.
    EXPECT_EQ(zebra.labelCount(), 2);
    EXPECT_EQ(zebra.log().texts(),
              (QStringList{QStringLiteral("PrintLabel(Linie 12, 240305240701234, 2, 10)"),
                           QStringLiteral("OpenPort(3, 9600, 1, 8)"),
                           QStringLiteral("PrintLabel(Linie 12, 240305240701234, 2, 10)"),
                           QStringLiteral("ClosePort()")}));
}

// After each successful print, the renderer is called once with the type code, and its bytes are
// saved as a file named after the code text. The folder is created only when the first picture is
// written. A repeated name gets a "_2" suffix, and dots, slashes and spaces become underscores.
// The counts are 5 + 1 + 1 = 7 labels but three pictures.
TEST(SimZebraPictures, EachPrintedLabelBecomesAPictureInTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Labels"));  // made when first needed
    QStringList drawn;
    SimZebra zebra(
        [&drawn](const MachineRecord&, const ProductionRecord& record, int16_t typeCode) {
            drawn << QStringLiteral("%1/%2").arg(QString::fromLatin1(record.barcode.codeText)).arg(typeCode);
            return QByteArray("\x89PNG-") + record.barcode.codeText;
        },
        folder);
    MachineRecord machine;
    ProductionRecord record;
    fixedtext::set(record.barcode.codeText, "240305400314100256");
    EXPECT_EQ(zebra.PrintLabel(machine, record, 1, 2), 1);  // port closed: no label, no picture
    // A failed print neither renders nor creates the folder.
    EXPECT_FALSE(QDir(folder).exists());
    ASSERT_EQ(zebra.OpenPort(3, 9600, 1, 8), 0);
    EXPECT_EQ(zebra.PrintLabel(machine, record, 5, 10), 0);
    EXPECT_EQ(zebra.PrintLabel(machine, record, 1, 2), 0);  // the same package again (a batch label)
    fixedtext::set(record.barcode.codeText, "../../etc/x y");    // never a path
    EXPECT_EQ(zebra.PrintLabel(machine, record, 1, 2), 0);
    zebra.ClosePort();

    EXPECT_EQ(zebra.labelCount(), 7);
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("240305400314100256/10"), QStringLiteral("240305400314100256/2"),
                                  QStringLiteral("../../etc/x y/2")}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Etikett_240305400314100256.png"), QStringLiteral("Etikett_240305400314100256_2.png"),
                           QStringLiteral("Etikett_______etc_x_y.png")}));
    QFile first(QDir(folder).filePath(QStringLiteral("Etikett_240305400314100256.png")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("\x89PNG-240305400314100256"));
    // lastPicture is the full path of the most recently written file.
    EXPECT_EQ(zebra.lastPicture(), QDir(folder).filePath(QStringLiteral("Etikett_______etc_x_y.png")));
}

// An empty folder means no picture and no call to the renderer. A folder below a regular file
// cannot be created, so the renderer runs but nothing is saved. In both cases the label still
// prints and counts, and lastPicture stays empty.
TEST(SimZebraPictures, NoFolderOrAnUnwritableOneCostsOnlyThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file at "file" makes "file/Labels" impossible to create.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    int pictures = 0;
    const auto png = [&pictures](const MachineRecord&, const ProductionRecord&, int16_t) {
        ++pictures;
        return QByteArray("png");
    };
    for (const QString& folder : {QString(), dir.filePath(QStringLiteral("file/Labels"))}) {
        SimZebra zebra(png, folder);
        MachineRecord machine;
        ProductionRecord record;
        ASSERT_EQ(zebra.OpenPort(1, 9600, 1, 8), 0);
        EXPECT_EQ(zebra.PrintLabel(machine, record, 1, 2), 0);
        EXPECT_EQ(zebra.labelCount(), 1);
        EXPECT_TRUE(zebra.lastPicture().isEmpty());
    }
    // Only the second folder led to a call to the renderer.
    EXPECT_EQ(pictures, 1);  // no folder: not even drawn
}

// After kCapacity + 11 calls, the log holds exactly kCapacity entries with the newest last, so the
// oldest ones are dropped.
TEST(SimCallLog, KeepsOnlyTheNewestCalls)
{
    SimRelais relais;
    for (std::size_t i = 0; i < CallLog::kCapacity + 10; ++i)
        relais.IsRunning();
    relais.Start();
    EXPECT_EQ(relais.log().calls().size(), CallLog::kCapacity);
    EXPECT_EQ(relais.log().calls().back().name, QStringLiteral("Start"));
}

// Start makes both the relay and channel 1 of the IO board report running. Halt and Stop both end
// it, and channel 2 stays low throughout.
TEST(SimMachine, StartRunsStopAndHaltDoNot)
{
    FakeTimerPort timers;
    SimRelais relais;
    SimApci apci(timers);
    EXPECT_FALSE(relais.IsRunning());
    EXPECT_FALSE(apci.ReadChannel(1));
    // The lambdas capture nothing, so each converts to a plain function pointer.
    struct Step {
        void (*command)(SimRelais&, SimApci&);
        bool running;
    };
    const Step steps[] = {
        {[](SimRelais& r, SimApci& a) { r.Start(); a.Start(); }, true},
        {[](SimRelais& r, SimApci& a) { r.Halt(); a.Halt(); }, false},
        {[](SimRelais& r, SimApci& a) { r.Start(); a.Start(); }, true},
        {[](SimRelais& r, SimApci& a) { r.Stop(); a.Stop(); }, false},
    };
    for (const Step& step : steps) {
        step.command(relais, apci);
        EXPECT_EQ(relais.IsRunning(), step.running);
        EXPECT_EQ(apci.ReadChannel(1), step.running);
        EXPECT_FALSE(apci.ReadChannel(2));
    }
}

// SetChannel always records the output. Only with loopback is it reported back as
// ChannelChanged(channel, value), and then through a zero-delay timer rather than inside the call.
TEST(SimMachine, IoBoardOutputComesBackAsInputOnlyWithLoopback)
{
    FakeTimerPort timers;
    SimApci apci(timers);
    QSignalSpy changed(&apci, &ApciComponent::ChannelChanged);
    apci.SetChannel(1, 1);
    timers.advance(0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(apci.output(1), 1);

    apci.setLoopback(true);
    apci.SetChannel(3, 1);
    EXPECT_EQ(changed.count(), 0);  // not inside the caller's call
    timers.advance(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<int16_t>(), 3);
    EXPECT_EQ(changed.at(0).at(1).value<int16_t>(), 1);
}

// present and presentNoRead do nothing and return false while the scanner is closed. While it is
// open, each emits one signal, and a no-read uses reason 1.
TEST(SimScannerTest, ReadsOnlyWhileOpen)
{
    SimScanner scanner;
    QSignalSpy read(&scanner, &ScannerComponent::BarcodeRead);
    QSignalSpy misread(&scanner, &ScannerComponent::Misread);
    EXPECT_FALSE(scanner.present(QStringLiteral("2403052407012345")));
    EXPECT_EQ(scanner.OpenScanner(1, 3), 0);
    EXPECT_TRUE(scanner.present(QStringLiteral("2403052407012345")));
    EXPECT_TRUE(scanner.presentNoRead());
    scanner.CloseScanner();
    EXPECT_FALSE(scanner.presentNoRead());
    EXPECT_EQ(read.count(), 1);
    ASSERT_EQ(misread.count(), 1);
    EXPECT_EQ(misread.at(0).at(0).value<int16_t>(), 1);
}

// `received` is declared after `link`, so `link` exists when the spy attaches to it.
class SimServer : public ::testing::Test {
protected:
    FakeTimerPort timers;
    SimIPTalk link{timers, QStringLiteral("DEMO_DB")};
    QSignalSpy received{&link, &IPTalkComponent::DataReceived};
};

// Send uses only the given length: 12 bytes is exactly "05:DB-name?\n", so "GARBAGE" never goes
// out. Only the database request gets an answer, "06:" plus the name, delivered within 200 ms of
// fake time. The 10 is that answer's length. Log entry 2 is the second Send, after Connect and the
// first Send.
TEST_F(SimServer, AnswersTheDatabaseRequestWithItsName)
{
    ASSERT_EQ(link.Connect(QStringLiteral("10.0.0.1"), 1042), 0);
    EXPECT_EQ(link.Send("04:Linie 12\n", 12), 0);
    EXPECT_EQ(link.Send("05:DB-name?\nGARBAGE", 12), 0);
    EXPECT_EQ(received.count(), 0);
    timers.advance(200);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray("06:DEMO_DB"));
    EXPECT_EQ(received.at(0).at(1).value<int16_t>(), 10);
    EXPECT_EQ(link.log().texts().at(2), QStringLiteral("Send(05:DB-name?\n, 12)"));
}

// Disconnect cancels the pending answer, and a new connection does not inherit it. Only
// closeByServer emits ConnectionClosed. After it, Send answers 1, and setConnectResult sets what
// Connect returns.
TEST_F(SimServer, NoAnswerAfterTheConnectionEnded)
{
    QSignalSpy closed(&link, &IPTalkComponent::ConnectionClosed);
    link.Connect(QStringLiteral("10.0.0.1"), 1042);
    link.Send("05:DB-name?\n", 12);
    link.Disconnect();
    link.Connect(QStringLiteral("10.0.0.1"), 1042);  // a new connection does not get the old answer
    timers.advance(1000);
    EXPECT_EQ(received.count(), 0);
    EXPECT_EQ(closed.count(), 0);  // our own Disconnect is not the server closing

    link.closeByServer();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 1);

    link.setConnectResult(2);
    EXPECT_EQ(link.Connect(QStringLiteral("10.0.0.1"), 1042), 2);
}

// A silent server never answers. An absent one accepts Connect with 0 but refuses Send with 1
// while the attempt runs, then reports kConnectFailed after the given 50 ms.
TEST_F(SimServer, SilentAndAbsentServers)
{
    QSignalSpy closed(&link, &IPTalkComponent::ConnectionClosed);
    link.setSilent(true);
    link.Connect(QStringLiteral("10.0.0.1"), 1042);
    link.Send("05:DB-name?\n", 12);
    timers.advance(1000);
    EXPECT_EQ(received.count(), 0);

    // Absent: Connect starts, the attempt fails a moment later, held lines go nowhere.
    link.setServerAbsent(true, 50);
    EXPECT_EQ(link.Connect(QStringLiteral("10.0.0.1"), 1042), 0);
    EXPECT_EQ(link.Send("05:DB-name?\n", 12), 1);
    EXPECT_EQ(closed.count(), 0);
    timers.advance(50);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<int16_t>(), IPTalkComponent::kConnectFailed);

    // A failure overtaken by Disconnect is not reported.
    link.Connect(QStringLiteral("10.0.0.1"), 1042);
    link.Disconnect();
    timers.advance(100);
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
