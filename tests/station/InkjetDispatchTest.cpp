// Marking data to the inkjet: the same-data rule, the status read on every second skip,
// the 4-second retry while the M600 initialises, a refused transfer, and the I/O board's
// input that triggers the M600 or reports a marked package.
#include "StationFixture.h"

#include "FixedText.h"
#include "FormTimers.h"
#include "InkjetDispatch.h"
#include "M600Control.h"
#include "SimApci.h"
#include "SimM600.h"

#include <functional>

namespace {

// Drives InkjetDispatch::SendToInkjet through a fixture that can bring the M600 to its initialised
// state. SameData decides whether the job record's barcode differs from the last fields sent; when
// it does not, every second skip reads the status instead of sending. Before the M600 is ready,
// each call counts a wait in pane 3 and arms the InkjetResend timer, which later sends the current
// record. A refused transfer counts as unsent, raises the marking link alarm and is retried on
// that timer until it succeeds. With Apci1500ForM600, forced transfers and input on the M600's I/O
// board channel trigger a print; input on another channel counts a marked package.
BarcodeFields package()
{
    BarcodeFields f;
    f.jobNumber = 41001;
    f.quarterHour = 30;
    f.codeDigit = 1;
    f.packageCount = 1;
    fixedtext::set(f.codeText, "2405173003141001");
    fixedtext::set(f.batch, "C240517007");
    return f;
}

// Fixture for the inkjet tests. Its settings apply before each test calls start.
class InkjetTest : public StationTest {
protected:
    InkjetTest()
    {
        settings.InkjetType = 2;
        params.port = 1;
        // M600ApciPort 3 is the channel seen below in "SetChannel(3, 1)" and in the trigger rows.
        settings.RelaisType = 2;  // binds the I/O board
        settings.M600ApciPort = 3;
    }

    // The station with an M600 that has completed its initialisation.
    void startReady()
    {
        start();
        processPosted();
        // Starts the initialisation command, then lets 500 ms of timers pass and the posted steps
        // run. The final advance(0) fires whatever is due at once, after which the ready flag must
        // be set.
        m600().setInitSequence(1, 100);
        view->ExecuteCommand(CommandId::InitInkjet);
        timers.advance(500);
        processPosted();
        timers.advance(0);
        ASSERT_TRUE(view->state().inkjetInitialised);
    }

    SimM600& m600() { return *simOf<SimM600>(components().m600); }
    SimApci& ioBoard() { return *simOf<SimApci>(components().ioBoard); }
    // Each count reads the M600 sim's call log, so deltas between two reads give the calls made in
    // between.
    int sends() { return m600().log().count(QStringLiteral("SendPrintData")); }
    int resets() { return m600().log().count(QStringLiteral("ResetMessages")); }
    InkjetDispatch& inkjet() { return view->inkjet(); }
    // SendToInkjet reads the job record, so the fields are placed there first.
    void send(const BarcodeFields& fields, bool force = false)
    {
        view->state().jobRecord.barcode = fields;
        inkjet().SendToInkjet(force);
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(BarcodeFields&)> change;
    bool transfers;
};

// Only the batch, the first eight code characters and the code digit decide. Changing the ninth
// character, the job number or the package count alone counts as the same data. Cutting the text
// at index 4 changes the first eight.
const ChangeCase kChanges[] = {
    {"Batch", [](BarcodeFields& f) { fixedtext::set(f.batch, "C240517008"); }, true},
    {"FirstCodeCharacter", [](BarcodeFields& f) { f.codeText[0] = '3'; }, true},
    {"EighthCodeCharacter", [](BarcodeFields& f) { f.codeText[7] = '1'; }, true},
    {"NinthCodeCharacter", [](BarcodeFields& f) { f.codeText[8] = '9'; }, false},
    {"CodeTextEndsEarly", [](BarcodeFields& f) { f.codeText[4] = 0; }, true},
    {"CodeDigit", [](BarcodeFields& f) { f.codeDigit = 2; }, true},
    {"JobNumberAlone", [](BarcodeFields& f) { f.jobNumber = 42001; }, false},
    {"PackageCountAlone", [](BarcodeFields& f) { f.packageCount = 7; }, false},
};

class SameData : public InkjetTest, public ::testing::WithParamInterface<ChangeCase> {};

} // namespace

TEST_P(SameData, OnlyBatchCodeStartAndDigitCount)
{
    startReady();
    const BarcodeFields first = package();
    send(first);  // the ready M600 takes the first data unconditionally
    ASSERT_EQ(sends(), 1);
    BarcodeFields next = first;
    GetParam().change(next);
    send(next);
    EXPECT_EQ(sends(), GetParam().transfers ? 2 : 1);
    // The static SameData must agree with what the dispatch actually did.
    EXPECT_EQ(InkjetDispatch::SameData(first, next), !GetParam().transfers);
}

INSTANTIATE_TEST_SUITE_P(Changes, SameData, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InkjetTest, TransferShowsItsStepsAndTakesTheFields)
{
    startReady();
    frame.statusTexts.clear();
    // platesPerPackage 50 is sent as "SetPiecesPerPackage(50)" just before the print data.
    view->state().jobRecord.platesPerPackage = 50;
    view->state().jobRecord.jobNumber = 41001;
    send(package());
    EXPECT_EQ(frame.statusTexts, strs({"Sende Daten an InkJet", "Sende Daten an InkJet", "Daten an InkJet gesendet",
                                       "Warte auf Barcode"}));
    EXPECT_EQ(m600().log().texts().mid(m600().log().texts().size() - 2),
              strs({"SetPiecesPerPackage(50)", "SendPrintData(41001, 2405173003141001, C240517007)"}));
    EXPECT_TRUE(InkjetDispatch::SameData(inkjet().lastSentFields(), package()));
    // A completed transfer clears resendLayout, and the sent fields become the base for the next
    // comparison.
    EXPECT_FALSE(view->state().resendLayout);
}

TEST_F(InkjetTest, SkippedTransfersReadTheStatusEverySecondTime)
{
    startReady();
    send(package());
    const int before = resets();
    // These are cumulative status reads per skipped send. The second and fourth skips each add one
    // reset.
    const std::vector<int> expected{0, 1, 1, 2};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        frame.statusTexts.clear();
        send(package());
        EXPECT_EQ(resets() - before, expected[i]);
        EXPECT_EQ(frame.statusTexts, strs({"InkJet Status gelesen", "Warte auf Barcode"}));
    }
    // Four skips left the single initial transfer as the only send.
    EXPECT_EQ(sends(), 1);
    // Force and resendLayout each make one transfer of the same data.
    send(package(), true);
    view->state().resendLayout = true;
    send(package());
    // 1 initial send plus one forced plus one resendLayout transfer makes 3.
    EXPECT_EQ(sends(), 3);
}

TEST_F(InkjetTest, BeforeTheM600IsReadyEveryCallWaitsAndTimer43RetriesWithTheCurrentRecord)
{
    start();
    processPosted();
    for (int n = 1; n <= 3; ++n) {
        send(package());
        // The wait counter rises by one per call. The status still ends on the waiting text, and
        // the retry interval is 4000 ms.
        EXPECT_EQ(frame.pane(3).text, QStringLiteral("Warte auf M600: %1").arg(n));
        EXPECT_TRUE(frame.pane(3).alarm);
        EXPECT_EQ(timers.intervalOf(formtimer::InkjetResend), 4000);
        EXPECT_EQ(frame.status(), QStringLiteral("Warte auf Barcode"));
    }
    ASSERT_TRUE(timers.fire(formtimer::InkjetResend));  // still not ready: waits on
    EXPECT_EQ(frame.pane(3).text, QStringLiteral("Warte auf M600: 4"));
    EXPECT_EQ(sends(), 0);

    // Marks the M600's initialisation as complete.
    view->m600().OnInitProgress(M600Control::kDone);
    processPosted();
    BarcodeFields current = package();
    fixedtext::set(current.batch, "C240517099");
    // The retry sends the current record, not the job record, which the batch C240517099 proves.
    view->state().currentRecord.barcode = current;
    ASSERT_TRUE(timers.fire(formtimer::InkjetResend));
    EXPECT_EQ(sends(), 1);
    EXPECT_EQ(fixedtext::str(m600().lastPrintData().barcode.batch), "C240517099");
    // A successful retry stops the timer. With Apci1500ForM600 unset, no trigger is sent to the
    // I/O board.
    EXPECT_FALSE(timers.isActive(formtimer::InkjetResend));
    // Without Apci1500ForM600 the I/O board's trigger output is left alone.
    EXPECT_EQ(ioBoard().log().count(QStringLiteral("SetChannel")), 0);
}

// A refused transfer leaves the printer with the data before: it must not count as sent,
// it is tried again until it gets through, the failure stays in view meanwhile, and the
// I/O board fires no print with the old data at the printer.
TEST_F(InkjetTest, RefusedTransferIsRetriedUntilItGetsThroughAndTriggersNothing)
{
    settings.Apci1500ForM600 = 1;
    startReady();
    // Result 3 makes the sim refuse the transfer; 0 later lets it through.
    m600().setSendResult(3);
    const int resetsBefore = resets();
    const int triggersBefore = ioBoard().log().count(QStringLiteral("SetChannel"));
    frame.statusTexts.clear();
    send(package(), true);
    EXPECT_EQ(frame.statusTexts,
              strs({"Sende Daten an InkJet", "Sende Daten an InkJet", "Fehler beim Senden der Daten an InkJet"}));
    // A refusal is followed by exactly one status read, and no print is triggered.
    EXPECT_EQ(resets() - resetsBefore, 1);
    EXPECT_EQ(ioBoard().log().count(QStringLiteral("SetChannel")), triggersBefore);
    EXPECT_TRUE(frame.linkAlarms[Link::Marking]);
    EXPECT_TRUE(timers.isActive(formtimer::InkjetResend));
    // The failure shows only through the link alarm and the status, never as a notice box.
    EXPECT_TRUE(ui.takeNotices().empty());

    // The same package again is no "same data": nothing has reached the printer yet.
    send(package());
    // The unforced repeat is sent, so the comparison base is not the refused data.
    EXPECT_EQ(sends(), 2);

    // Still refused after 4 s: tried again, and again 4 s later.
    EXPECT_EQ(timers.intervalOf(formtimer::InkjetResend), InkjetDispatch::kRetryMs);
    ASSERT_TRUE(timers.fire(formtimer::InkjetResend));
    EXPECT_EQ(sends(), 3);
    EXPECT_TRUE(timers.isActive(formtimer::InkjetResend));

    // The printer takes it: the retry stops and the failure is cleared.
    m600().setSendResult(0);
    ASSERT_TRUE(timers.fire(formtimer::InkjetResend));
    EXPECT_EQ(sends(), 4);
    EXPECT_EQ(fixedtext::str(m600().lastPrintData().barcode.codeText), fixedtext::str(package().codeText));
    EXPECT_FALSE(timers.isActive(formtimer::InkjetResend));
    EXPECT_FALSE(frame.linkAlarms[Link::Marking]);
    EXPECT_EQ(frame.statusTexts.last(), QStringLiteral("Warte auf Barcode"));
    EXPECT_TRUE(InkjetDispatch::SameData(inkjet().lastSentFields(), package()));
    send(package());
    // Now the same package is truly the same data, so it is skipped and the count stays at 4.
    EXPECT_EQ(sends(), 4);
}

TEST_F(InkjetTest, ForcedTransferTriggersThroughTheIoBoardWhenSoConfigured)
{
    settings.Apci1500ForM600 = 1;
    startReady();
    send(package());
    // An unforced first transfer triggers nothing. Only the forced one sets channel 3.
    EXPECT_EQ(ioBoard().log().count(QStringLiteral("SetChannel")), 0);
    send(package(), true);
    EXPECT_EQ(ioBoard().log().texts().last(), QStringLiteral("SetChannel(3, 1)"));
}

TEST_F(InkjetTest, WithoutInkjetOnlyTheWaitingTextIsShown)
{
    // Overrides the fixture's M600, so there is no inkjet at all.
    settings.InkjetType = 0;
    start();
    frame.statusTexts.clear();
    send(package(), true);
    EXPECT_EQ(frame.statusTexts, strs({"Warte auf Barcode"}));
    EXPECT_FALSE(timers.isActive(formtimer::InkjetResend));
    EXPECT_EQ(sends(), 0);
}

TEST_F(InkjetTest, LinxAfterAReadyM600ReportsSentWithoutTransfer)
{
    startReady();
    // After the Linx command, the dispatch reports the data as sent without calling SendPrintData.
    view->ExecuteCommand(CommandId::InkjetLinx);
    frame.statusTexts.clear();
    send(package());
    EXPECT_EQ(sends(), 0);
    EXPECT_TRUE(frame.statusTexts.contains(QStringLiteral("Daten an InkJet gesendet")));
}

TEST_F(InkjetTest, MenuCommandsSendTheJobRecordOnceTheM600IsReady)
{
    start();
    // Both commands are disabled before the M600 is ready. The view is then rebuilt through
    // startReady.
    EXPECT_FALSE(view->UpdateCommand(CommandId::BarcodeToInkjet).enabled);
    EXPECT_FALSE(view->UpdateCommand(CommandId::DataToInkjet).enabled);
    view.reset();
    startReady();
    ASSERT_TRUE(view->UpdateCommand(CommandId::DataToInkjet).enabled);
    view->state().jobRecord.barcode = package();
    view->ExecuteCommand(CommandId::BarcodeToInkjet);
    view->ExecuteCommand(CommandId::BarcodeToInkjet);  // same data: skipped
    view->ExecuteCommand(CommandId::DataToInkjet);     // forced
    // Of the three commands, the skipped repeat sends nothing, leaving 2.
    EXPECT_EQ(sends(), 2);
}

namespace {

struct TriggerCase {
    const char* name;
    int channel;
    bool apciForM600;
    bool triggers;
};

// Only channel 3 with the flag set triggers the M600. Every other case counts a marked package.
const TriggerCase kTriggers[] = {
    {"M600ChannelWithFlag", 3, true, true},
    {"M600ChannelWithoutFlag", 3, false, false},
    {"OtherChannelWithFlag", 5, true, false},
    {"OtherChannelWithoutFlag", 5, false, false},
};

class TriggerInput : public InkjetTest, public ::testing::WithParamInterface<TriggerCase> {};

} // namespace

TEST_P(TriggerInput, TriggersTheM600OrCountsAMarkedPackage)
{
    const TriggerCase& c = GetParam();
    settings.Apci1500ForM600 = c.apciForM600 ? 1 : 0;
    start();
    processPosted();
    BarcodeFields open = package();
    // An entry in the intake list gives the marked-package path something to count.
    ASSERT_EQ(view->state().intakeList->Add(open, 0, 0), 1);

    // Emits the sim's signal directly, as the I/O board would on an input change.
    emit ioBoard().ChannelChanged(static_cast<int16_t>(c.channel), 1);
    processPosted();

    EXPECT_EQ(m600().printCount(), c.triggers ? 1 : 0);
    // printedCount rises only when the input was not taken as an M600 trigger.
    EXPECT_EQ(view->state().printedCount, c.triggers ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Channels, TriggerInput, ::testing::ValuesIn(kTriggers),
                         [](const auto& info) { return std::string(info.param.name); });
