// The pallet ticket's print job with a scripted operator, a mock database and the recording
// print port: what reaches the database, the printer and the backup file, and what does not.
#include "StationFixture.h"

#include "AreaFixture.h"

#include "BarcodeCodec.h"
#include "FixedText.h"
#include "FormTimers.h"
#include "Latin1.h"
#include "PrintJob.h"
#include "PrintListCorrection.h"
#include "RecordingPrintPort.h"
#include "StationTypes.h"
#include "SupplementLibrary.h"

#include <QDir>
#include <QFile>

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

// The job the state runs and the job number that fill() writes into each package code.
constexpr int32_t kJob = 41003;
// The pallet code the mock database assigns on a successful store. It appears eight digits wide,
// as "00004711", on the ticket and in the file name.
constexpr int32_t kStoredPallet = 4711;

// `done` finished and `open` unprinted packages of one job, each its own quarter hour.
void fill(CPrintList& list, int done, int open)
{
    // fill() writes the list header as well, since tickets and supplements print it.
    list.platesPerPackage = 50;
    fixedtext::set(list.articleNumber, "VP-0300-0745");
    fixedtext::set(list.articleText, "Violettplatte CTP 0,30 mm 745 x 605");
    for (int i = 0; i < done + open; ++i) {
        char code[32];
        // For i = 0 this gives "2405172007041003". The two digits 20+i make each entry its own
        // quarter hour, i % 3 varies one digit, and kJob fills the last five.
        std::snprintf(code, sizeof code, "240517%02d07%d%05d", 20 + i, i % 3, kJob);
        BarcodeFields f{};
        // String2Struct returns 0 on success. An ASSERT in a void function only returns from
        // fill(), so a bad code ends the filling, not the test.
        ASSERT_EQ(String2Struct(code, f), 0) << code;
        fixedtext::set(f.codeText, code);
        fixedtext::set(f.batch, "C240517007");
        f.packageCount = 1;
        // The first `done` entries count as done, the rest as open.
        f.done = i < done;
        // Each call must report 1, so every entry is its own line in the list.
        ASSERT_EQ(list.Add(f, 0, 0), 1);
    }
}

// fileList() uses EXPECT rather than ASSERT: an unreadable file is reported and comes back as an
// empty list, and the test goes on.
CPrintList fileList(const QString& path)
{
    CPrintList list;
    CTessanoDoc reader;
    EXPECT_TRUE(reader.Load(path, list)) << path.toStdString();
    return list;
}

// Builds a PrintJob from AreaParts, a mock database and the recording print port, without a form.
// The members' declaration order gives the order in which they are built.
class PrintJobTest : public ::testing::Test {
protected:
    PrintJobTest()
    {
        // The state file lies in the test's temporary folder.
        settings.SavePath = dir.filePath(QStringLiteral("Tessano.tsn")).toStdString();
        // AppNr 3 reaches the database as stationMark '3'.
        settings.AppNr = 3;
        settings.AppType = 0;
        settings.InputFromScanner = 1;
        settings.SimaticPort = 0;
        settings.PalZettelTitel = "Direktverpackung Halle 2";
        settings.PZettelFusszeile = "Fußzeile";
        // The machine name gives the ticket title "Linie 3 - " on a plain station.
        toFixed(params.machine.name, QStringLiteral("Linie 3"));
        parts.files.FixBackupPath();
        state.connectionCode = QStringLiteral("K7");
        state.batchNumber = QStringLiteral("C240517007");
        state.currentRecord.jobNumber = kJob;
        state.currentRecord.platesPerPackage = 50;
        toFixed(state.currentRecord.articleNumber, QStringLiteral("VP-0300-0745"));
        toFixed(state.currentRecord.barcode.batch, QStringLiteral("C240517007"));

        // A NiceMock, so calls without expectations stay quiet. Ownership moves into the database
        // binder, and db keeps a raw pointer for the expectations.
        auto owned = std::make_unique<NiceMock<MockDatabase>>();
        db = owned.get();
        database.Bind(std::move(owned));
        ON_CALL(*db, IsConnected()).WillByDefault(Return(true));
        // By default a store succeeds: it sets kStoredPallet and returns 0.
        ON_CALL(*db, StorePrintList(_)).WillByDefault([](CPrintList& list) {
            list.palletCode = kStoredPallet;
            return short{0};
        });
    }

    // directPacking() sets up a PLC-fed direct-packing station. With InputFromScanner 0 no
    // correction dialog comes before a print.
    void directPacking(bool stockReceipt)
    {
        settings.AppType = static_cast<int>(AppType::DirectPacking);
        settings.SimaticPort = 1;
        settings.InputFromScanner = 0;  // "Inline": no correction dialog
        state.plcMode = true;
        state.stockReceipt = stockReceipt;
    }

    // The operator leaves the correction dialog with OK and the counts as they are.
    void acceptCorrection() { ui.answerCorrection(std::vector<CorrectionRow>{}); }

    bool loadSupplement()
    {
        // The library path is a build-time macro, and hasPrint() tells whether it loaded with a
        // print function.
        supplement.load(QStringLiteral(TESSANO_SUPPLEMENT_LIBRARY));
        return supplement.hasPrint();
    }

    QTemporaryDir dir;
    AreaParts parts;
    CSettings& settings = parts.settings;
    InkJetParams& params = parts.params;
    ProductionState& state = parts.state;
    CDB_OBJs& database = parts.components.database;
    NiceMock<MockDatabase>* db = nullptr;
    CTessanoDoc& doc = parts.doc;
    QueueModel& queue = parts.queue;
    ScriptedOperatorUi& ui = parts.ui;
    FakeTimerPort& timers = parts.timers;
    RecordingPrintPort port;
    SupplementLibrary supplement;
    QStringList& status = parts.view.status;
    QStringList& messages = parts.view.messages;
    int& palletChanges = parts.view.palletChanges;
    // services needs parts and port, correction needs services, and job needs all three plus
    // supplement. Declaring them above job is what makes these initialisers valid.
    StationServices services = parts.services(&port);
    PrintListCorrection correction{services};
    PrintJob job{services, parts.view, correction, supplement};
};

// ---------------------------------------------------------------------------------------
// Preview

struct PreviewCase {
    // How many entries the stack gets (one of them open), and how many pages the preview must
    // report.
    const char* name;
    int appType;
    int entries;
    int previewPages;
    bool correction;  // the correction dialog comes first
};

class PrintJobPreview : public PrintJobTest, public ::testing::WithParamInterface<PreviewCase> {};

// A preview, however often it paints, never stores, copies or resets anything.
TEST_P(PrintJobPreview, NeverStoresCopiesOrResets)
{
    const PreviewCase& c = GetParam();
    if (c.appType == static_cast<int>(AppType::DirectPacking))
        directPacking(true);
    // c.entries - 1 done packages and one open one.
    fill(state.stackList1, c.entries - 1, 1);
    if (c.correction)
        acceptCorrection();
    EXPECT_CALL(*db, StorePrintList(_)).Times(0);
    // Two paints show that repeated painting does not trigger a hand-over or a pallet change.
    port.previewPaints = 2;  // a preview may paint its page again and again

    job.Execute(CommandId::PrintPreview);

    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(port.last().request.destination, PrintDestination::Preview);
    // Four entries fit on one page; the fifth starts a second page, for six entries as well.
    EXPECT_EQ(port.last().request.previewPages, c.previewPages);
    EXPECT_EQ(port.last().pages.size(), 2u);
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("Stückliste Palette")));
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("Vorschau")));
    EXPECT_EQ(state.stackList1.entries.size(), static_cast<std::size_t>(c.entries));
    EXPECT_EQ(state.stackList1.palletCode, 0);
    EXPECT_EQ(state.lastPrintedList.jobNumber, 0u);
    EXPECT_TRUE(state.lastPrintedList.entries.empty());
    EXPECT_EQ(palletChanges, 0);
    EXPECT_FALSE(QFile::exists(state.backupPath));
    // Status runs from printing back to waiting for a barcode.
    EXPECT_EQ(status, strs({"Drucke Palettenzettel", "Warte auf Barcode"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintJobPreview,
    ::testing::Values(PreviewCase{"FourEntriesOnePage", 0, 4, 1, true},
                      PreviewCase{"FiveEntriesTwoPages", 0, 5, 2, true},
                      PreviewCase{"DirectPackingWithoutCorrection", 2, 6, 2, false},
                      PreviewCase{"BulkPacking", 3, 2, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Real print: hand-over, title, pallet code

TEST_F(PrintJobTest, RealPrintHandsOverOnceCopiesAndChangesThePallet)
{
    fill(state.stackList1, 4, 2);
    // The operator corrects the first package to 3 in the dialog.
    ui.answerCorrection(std::vector<CorrectionRow>{{0, QStringLiteral("x"), 3}});
    // WillOnce means exactly one store. The lambda checks what is on the list at the moment of the
    // hand-over.
    EXPECT_CALL(*db, StorePrintList(_)).WillOnce([](CPrintList& list) {
        EXPECT_EQ(list.stationMark, '3');
        EXPECT_EQ(list.handedOver, 1);
        EXPECT_EQ(fromFixed(list.connectionCode), QStringLiteral("K7"));
        EXPECT_EQ(fromFixed(list.ticketTitle), QStringLiteral("Linie 3 - "));
        EXPECT_EQ(fromFixed(list.ticketFooter), QStringLiteral("Fußzeile"));
        list.palletCode = kStoredPallet;
        return short{0};
    });

    job.Execute(CommandId::Print);

    ASSERT_EQ(port.jobs.size(), 1u);
    const auto& printed = port.last();
    EXPECT_EQ(printed.request.destination, PrintDestination::PrinterDialog);
    EXPECT_EQ(printed.request.documentName, QStringLiteral("Stückliste Palette"));
    // The file name carries the stored pallet code, eight digits wide.
    EXPECT_EQ(printed.fileName, QStringLiteral("Palette_00004711_20240305-140309.pdf"));
    EXPECT_EQ(printed.outcome, PrintOutcome::Printed);
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("00004711")));
    EXPECT_EQ(state.stackList1.entries[0].packageCount, 3);
    EXPECT_EQ(state.lastPrintedList.palletCode, kStoredPallet);
    EXPECT_EQ(state.lastPrintedList.entries.size(), 6u);
    // A real print on a plain station ends with one pallet change.
    EXPECT_EQ(palletChanges, 1);
    // The ticket carries the station's stamp; the running job keeps its package's batch.
    EXPECT_EQ(fromFixed(state.currentRecord.barcode.batch), QStringLiteral("C240517007"));
    EXPECT_EQ(status, strs({"Drucke Palettenzettel", "Warte auf Barcode"}));
    EXPECT_TRUE(messages.isEmpty());
}

struct TitleCase {
    const char* name;
    int appType;
    bool stockReceipt;
    int palletCode;  // after the print
    const char* title;
    bool handedOver;
};

class PrintJobTitle : public PrintJobTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(PrintJobTitle, TitleAndPalletCodeDecideTheHandOver)
{
    const TitleCase& c = GetParam();
    // Direct packing has no correction dialog; the other types need their OK scripted.
    if (c.appType == static_cast<int>(AppType::DirectPacking)) {
        directPacking(c.stockReceipt);
    } else {
        settings.AppType = c.appType;
        acceptCorrection();
    }
    fill(state.stackList1, 3, 0);
    // A store is expected only where the case hands the list over.
    EXPECT_CALL(*db, StorePrintList(_)).Times(c.handedOver ? 1 : 0);

    job.Execute(CommandId::PrintDirect);

    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(port.last().request.destination, PrintDestination::DefaultPrinter);
    EXPECT_EQ(state.lastPrintedList.palletCode, c.palletCode);
    EXPECT_EQ(fromFixed(state.lastPrintedList.ticketTitle), QString::fromUtf8(c.title));
    EXPECT_EQ(state.lastPrintedList.handedOver, c.handedOver ? 1 : 0);
    // When -42 is left as the pallet code, the ticket shows the title where the pallet number
    // would stand; otherwise it shows the stored code.
    const QString palletLine = c.palletCode == -42 ? QString::fromUtf8(c.title) : QStringLiteral("00004711");
    EXPECT_TRUE(port.lastTexts().contains(palletLine)) << port.lastTexts().join(QLatin1Char('|')).toStdString();
}

// Plain direct packing keeps -42 and its own title (PalZettelTitel) and is not handed over; stock
// receipt is handed over like a plain station.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintJobTitle,
    ::testing::Values(TitleCase{"PlainStation", 0, false, kStoredPallet, "Linie 3 - ", true},
                      TitleCase{"DirectPackingCarriesItsTitle", 2, false, -42, "Direktverpackung Halle 2", false},
                      TitleCase{"StockReceiptIsHandedOver", 2, true, kStoredPallet, "Linie 3 - ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintJobTest, AHandedOverListIsNeverHandedOverAgain)
{
    acceptCorrection();
    fill(state.stackList1, 2, 0);
    // A list that already has a pallet code counts as handed over: no store, and the ticket prints
    // its own code.
    state.stackList1.palletCode = 815;
    EXPECT_CALL(*db, StorePrintList(_)).Times(0);
    job.Execute(CommandId::PrintDirect);
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("00000815")));
}

// ---------------------------------------------------------------------------------------
// Refused hand-over, cancelled jobs

// When the database does not take the pallet. It either stays on its stack, exactly as it
// was (the operator prints again later), or waits in the outbox and gets a provisional
// ticket; never is the stack emptied with the pallet in neither place.
struct HandOverCase {
    const char* name;
    bool plcMode;
    bool connected;
    bool emergency;
    int answer;  // to "Palette zwischenspeichern und später übergeben?"
    bool queued;  // in the outbox with a provisional ticket; otherwise the stack stays
};

class PrintJobNotTaken : public PrintJobTest, public ::testing::WithParamInterface<HandOverCase> {};

// Every not-taken case prints exactly one job. The stack is either unchanged or in the outbox,
// never neither.
TEST_P(PrintJobNotTaken, StaysOnTheStackOrWaitsInTheOutbox)
{
    const HandOverCase& c = GetParam();
    if (c.plcMode)
        directPacking(true);
    else
        acceptCorrection();
    parts.emergencyMode = c.emergency;
    parts.view.answer = c.answer;
    ON_CALL(*db, IsConnected()).WillByDefault(Return(c.connected));
    // A return of -1 from StorePrintList is the database refusing the list.
    ON_CALL(*db, StorePrintList(_)).WillByDefault(Return(short{-1}));
    fill(state.stackList1, 5, 1);
    queue.append({1, {}, {}, {}, {}});
    state.printedCount = 5;
    // The state file is saved first, so the snapshot below comes from disk and can be compared
    // after the print.
    ASSERT_TRUE(parts.files.Save());
    const CPrintList before = fileList(QString::fromStdString(settings.SavePath));

    job.Execute(CommandId::PrintDirect);

    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(status.last(), QStringLiteral("Warte auf Barcode"));
    PalletOutbox& outbox = parts.files.Outbox();
    if (!c.queued) {
        // The kept case prints no page, changes no pallet, keeps the six entries, the queue row
        // and the count, writes no backup and queues nothing.
        EXPECT_TRUE(port.last().pages.empty());
        EXPECT_EQ(palletChanges, 0);
        EXPECT_EQ(state.stackList1.entries.size(), 6u);
        EXPECT_EQ(queue.count(), 1);
        EXPECT_EQ(state.printedCount, 5);
        EXPECT_FALSE(QFile::exists(state.backupPath));
        EXPECT_EQ(outbox.Count(), 0);
        const CPrintList after = fileList(QString::fromStdString(settings.SavePath));
        // The database has no pallet under the id it refused: a restart must find a plain
        // stack, not one whose hand-over was cut short.
        EXPECT_FALSE(after.hasHandOverId());
        EXPECT_FALSE(state.stackList1.hasHandOverId());
        // The file is compared entry by entry through encode(), so any rewritten field would show.
        ASSERT_EQ(after.entries.size(), before.entries.size());
        for (std::size_t i = 0; i < after.entries.size(); ++i)
            EXPECT_EQ(after.entries[i].encode(), before.entries[i].encode());
        return;
    }
    // The queued case prints one page marked "VORLÄUFIG"; the outbox holds the six entries with a
    // hand-over id and palletCode 0, since no database assigned one.
    ASSERT_EQ(port.last().pages.size(), 1u);
    EXPECT_TRUE(port.lastTexts().join(QLatin1Char(' ')).contains(QStringLiteral("VORLÄUFIG")));
    ASSERT_EQ(outbox.Count(), 1);
    CPrintList waiting;
    ASSERT_TRUE(outbox.Read(outbox.Entries().front(), waiting));
    EXPECT_EQ(waiting.entries.size(), 6u);
    EXPECT_TRUE(waiting.hasHandOverId());
    EXPECT_EQ(waiting.palletCode, 0);
    // In PLC mode the job empties the stack and writes the backup itself. On a plain station the
    // pallet change does it.
    if (c.plcMode) {
        EXPECT_EQ(palletChanges, 0);
        EXPECT_TRUE(state.stackList1.entries.empty());
        EXPECT_EQ(fileList(state.backupPath).entries.size(), 6u);
    } else {
        EXPECT_EQ(palletChanges, 1);
    }
}

// The answer matters only while the database is connected and emergency mode is off: disconnected
// or in emergency the pallet is queued even with Cancel.
const HandOverCase kNotTaken[] = {
    {"RefusedKeptByTheOperator", false, true, false, msgbox::IdCancel, false},
    {"RefusedQueuedByTheOperator", false, true, false, msgbox::IdOk, true},
    {"DatabaseAway", false, false, false, msgbox::IdCancel, true},
    {"EmergencyMode", false, false, true, msgbox::IdCancel, true},
    {"PlcRefusedKept", true, true, false, msgbox::IdCancel, false},
    {"PlcDatabaseAway", true, false, false, msgbox::IdCancel, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrintJobNotTaken, ::testing::ValuesIn(kNotTaken),
                         [](const auto& info) { return std::string(info.param.name); });

// The hand-over id is on disk before the database sees the list: a crash right after the
// hand-over brings the list back with it, and the repeated hand-over is the same pallet.
TEST_F(PrintJobTest, HandOverIdIsSavedBeforeTheDatabaseHasTheList)
{
    acceptCorrection();
    fill(state.stackList1, 3, 0);
    std::string keyOnDisk;
    std::string keyHandedOver;
    // The state file is read inside the store, so it shows what was on disk at the moment of the
    // hand-over.
    EXPECT_CALL(*db, StorePrintList(_)).WillOnce([&](CPrintList& list) {
        keyHandedOver = list.handOverKey();
        keyOnDisk = fileList(QString::fromStdString(settings.SavePath)).handOverKey();
        list.palletCode = kStoredPallet;
        return short{0};
    });

    job.Execute(CommandId::PrintDirect);

    // The key is 32 characters long, and the same on disk as on the list handed over.
    EXPECT_EQ(keyHandedOver.size(), 32u);
    EXPECT_EQ(keyOnDisk, keyHandedOver);
    EXPECT_EQ(palletChanges, 1);
}

// PLC mode archives the printed stack itself: without the backup it must not empty it.
TEST_F(PrintJobTest, PlcArchiveKeepsTheStackWhenTheBackupCannotBeWritten)
{
    directPacking(true);
    fill(state.stackList1, 3, 0);
    // A directory at the backup path makes the archive fail. The store still succeeds, so the
    // stack keeps its three entries and gains the pallet code.
    ASSERT_TRUE(QDir().mkpath(state.backupPath));  // something else is in the way

    job.Request(PrintJob::Kind::Ticket, PrintJob::Mode::Direct);

    EXPECT_EQ(state.stackList1.entries.size(), 3u);
    EXPECT_EQ(state.stackList1.palletCode, kStoredPallet);
}

// A printer that fails after the list went to the database (the queue did not take the job):
// the operator is told, the pallet stays handed over once and kept for the reprint, and the
// station moves on to the next pallet as after a printed ticket.
class PrintJobPrinterFailed : public PrintJobTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PrintJobPrinterFailed, IsReportedAndThePalletIsKeptForTheReprint)
{
    const bool plcMode = GetParam();
    if (plcMode)
        directPacking(true);
    else
        acceptCorrection();
    fill(state.stackList1, 5, 0);
    // With printError set, the port fails the job after it was started.
    port.printError = QStringLiteral("Der Drucker Halle2 hat den Druckauftrag nicht angenommen.");
    // The list is stored exactly once, although the printer fails afterwards.
    EXPECT_CALL(*db, StorePrintList(_)).Times(1);

    job.Execute(CommandId::PrintDirect);

    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(port.last().outcome, PrintOutcome::Failed);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(port.printError)) << qPrintable(messages[0]);
    EXPECT_EQ(state.lastPrintedList.palletCode, kStoredPallet);
    EXPECT_EQ(state.lastPrintedList.entries.size(), 5u);
    if (plcMode) {
        EXPECT_EQ(fileList(state.backupPath).entries.size(), 5u) << "the reprint reads the backup";
        EXPECT_TRUE(state.stackList1.entries.empty());
    } else {
        // On a plain station the reprint's data comes from the pallet change, which archives the
        // list to the backup.
        EXPECT_EQ(palletChanges, 1) << "the pallet change archives the list to the backup";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PrintJobPrinterFailed, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlcMode" : "PlainStation"; });

struct CancelCase {
    const char* name;
    bool correctionCancelled;
    bool portRefuses;
    const char* portError;
    int jobs;
    int messages;
};

class PrintJobCancelled : public PrintJobTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(PrintJobCancelled, NothingPrintsNothingIsHandedOver)
{
    const CancelCase& c = GetParam();
    fill(state.stackList1, 3, 1);
    const CPrintList before = state.stackList1;
    // nullopt cancels the correction dialog; an empty vector accepts it unchanged.
    ui.answerCorrection(c.correctionCancelled ? std::nullopt : std::make_optional(std::vector<CorrectionRow>{}));
    // refuseBegin makes the port refuse to start a job; a non-empty beginError is reported as one
    // message.
    port.refuseBegin = c.portRefuses;
    port.beginError = QString::fromUtf8(c.portError);
    EXPECT_CALL(*db, StorePrintList(_)).Times(0);

    job.Execute(CommandId::Print);

    // A cancelled correction reaches the port not at all (0 jobs); a refused start still counts as
    // one job.
    EXPECT_EQ(port.jobs.size(), static_cast<std::size_t>(c.jobs));
    EXPECT_EQ(messages.size(), c.messages);
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(palletChanges, 0);
    EXPECT_EQ(state.stackList1.entries.size(), before.entries.size());
    EXPECT_EQ(state.stackList1.palletCode, 0);
    EXPECT_TRUE(state.lastPrintedList.entries.empty());
    // IsRunning() is false again, so the next request can start.
    EXPECT_FALSE(job.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintJobCancelled,
    ::testing::Values(CancelCase{"CorrectionCancelled", true, false, "", 0, 0},
                      CancelCase{"PrinterDialogCancelled", false, true, "", 1, 0},
                      CancelCase{"NoPrinter", false, true, "Kein Drucker eingerichtet", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list prints nothing, and the correction dialog is not even opened.
TEST_F(PrintJobTest, AnEmptyListIsNotPrintedWhereTheCorrectionDialogWouldCome)
{
    job.Execute(CommandId::PrintPreview);
    EXPECT_TRUE(port.jobs.empty());
    EXPECT_TRUE(ui.asked.empty());
}

// ---------------------------------------------------------------------------------------
// PLC mode: the printed stack is archived by the job itself

class PrintJobPlcArchive : public PrintJobTest, public ::testing::WithParamInterface<int> {};

TEST_P(PrintJobPlcArchive, TheBackupHoldsThePrintedStackAndTheStateFileTheRunningOne)
{
    const int printedStack = GetParam();
    directPacking(true);
    fill(state.stackList1, 3, 1);
    fill(state.stackList2, 5, 0);
    // SetStackIndex(1) marks stackList2 as the second stack.
    state.stackList2.SetStackIndex(1);
    // printList points at the stack being printed; the parameter chooses which one.
    state.printList = printedStack == 1 ? &state.stackList1 : &state.stackList2;
    const std::size_t printedEntries = state.printList->entries.size();
    queue.append({1, {}, {}, {}, {}});

    job.Request(PrintJob::Kind::Ticket, PrintJob::Mode::Direct);

    EXPECT_EQ(palletChanges, 0);
    EXPECT_TRUE(state.printList->entries.empty());
    // The queue is emptied, but the running job stays current.
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(state.currentRecord.jobNumber, kJob);
    const CPrintList backup = fileList(state.backupPath);
    EXPECT_EQ(backup.entries.size(), printedEntries);
    EXPECT_EQ(backup.palletCode, kStoredPallet);
    // A restart must not bring the printed packages back.
    EXPECT_EQ(fileList(QString::fromStdString(settings.SavePath)).entries.size(),
              state.intakeList->entries.size());
}

INSTANTIATE_TEST_SUITE_P(Stacks, PrintJobPlcArchive, ::testing::Values(1, 2),
                         [](const auto& info) { return "Ablage" + std::to_string(info.param); });

// ---------------------------------------------------------------------------------------
// Reprint from the backup file

class PrintJobReprint : public PrintJobTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PrintJobReprint, LastPalletComesFromTheBackupFile)
{
    const bool preview = GetParam();
    CPrintList archived;
    // A three-entry pallet with code 77 is archived to the backup path, the file a reprint reads.
    fill(archived, 3, 0);
    archived.palletCode = 77;
    ASSERT_TRUE(doc.Save(state.backupPath, &archived));
    fill(state.stackList1, 2, 0);  // the running stack must stay out of it
    EXPECT_CALL(*db, StorePrintList(_)).Times(0);
    // ReadJob succeeds (returns 1) with its own article text. That text appears on the ticket, so
    // the reprint fetches the job's data from the database.
    EXPECT_CALL(*db, ReadJob(_)).WillRepeatedly([](ProductionRecord& r) {
        EXPECT_EQ(r.jobNumber, kJob);
        toFixed(r.articleText, QStringLiteral("aus der Datenbank"));
        return short{1};
    });

    job.Request(PrintJob::Kind::Reprint, preview ? PrintJob::Mode::Preview : PrintJob::Mode::Dialog);

    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(port.last().request.destination,
              preview ? PrintDestination::Preview : PrintDestination::DefaultPrinter);
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("00000077")));
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("aus der Datenbank")));
    EXPECT_EQ(state.lastPrintedList.entries.size(), 3u);
    EXPECT_EQ(state.stackList1.entries.size(), 2u);
    EXPECT_EQ(palletChanges, 0);
    EXPECT_EQ(status, strs({"Wiederhole letzten Ausdruck", "Warte auf Barcode"}));
    EXPECT_TRUE(ui.asked.empty()) << "a reprint asks nothing";
    if (preview) {
        // `archiving` stays a second, so that a print from the preview is a reprint too.
        EXPECT_TRUE(state.archiving);
        EXPECT_EQ(timers.intervalOf(formtimer::PreviewEnd), PrintJob::kPreviewEndMs);
        // Calling the handler directly stands for the PreviewEnd timer firing.
        job.OnPreviewEndTimer();
        EXPECT_FALSE(state.archiving);
        EXPECT_FALSE(timers.isActive(formtimer::PreviewEnd));
    } else {
        EXPECT_FALSE(state.archiving);
        EXPECT_FALSE(timers.isActive(formtimer::PreviewEnd));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PrintJobReprint, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Preview" : "RealPrint"; });

TEST_F(PrintJobTest, AReprintThatCannotStartLeavesTheStateFileAlone)
{
    // A reprint whose start is refused leaves archiving off and reports one message.
    port.refuseBegin = true;
    port.beginError = QStringLiteral("Kein Drucker eingerichtet");
    job.Execute(CommandId::PrintLastPage);
    EXPECT_FALSE(state.archiving);
    EXPECT_EQ(messages.size(), 1);
}

// ---------------------------------------------------------------------------------------
// The preview's print button, and jobs that arrive while one is open

TEST_F(PrintJobTest, PrintFromThePreviewRunsTheRealJobAfterIt)
{
    directPacking(true);
    fill(state.stackList1, 3, 0);
    // The preview's print button ends the preview with PrintRequested.
    port.previewOutcome = PrintOutcome::PrintRequested;
    EXPECT_CALL(*db, StorePrintList(_)).Times(1);

    job.Execute(CommandId::PrintPreview);
    ASSERT_EQ(port.jobs.size(), 1u);
    // The real job runs on a timer with zero delay, so advance(0) is what starts it after the
    // preview.
    timers.advance(0);

    ASSERT_EQ(port.jobs.size(), 2u);
    EXPECT_EQ(port.last().request.destination, PrintDestination::DefaultPrinter);
    EXPECT_EQ(state.lastPrintedList.palletCode, kStoredPallet);
}

TEST_F(PrintJobTest, AJobArrivingDuringAnOpenPreviewWaitsForItsEnd)
{
    ASSERT_TRUE(loadSupplement());
    // duringPage requests a ticket while the supplement preview is open. The request waits and
    // runs once the preview is over.
    port.duringPage = [this] { job.Request(PrintJob::Kind::Ticket, PrintJob::Mode::Direct); };
    fill(state.stackList1, 3, 0);
    acceptCorrection();

    job.Execute(CommandId::SupplementPreview);
    ASSERT_EQ(port.jobs.size(), 1u);
    // supplementPrint is already cleared when the preview ends, so the later job prints a pallet
    // ticket, not a supplement.
    EXPECT_FALSE(state.supplementPrint);
    timers.advance(0);

    ASSERT_EQ(port.jobs.size(), 2u);
    EXPECT_EQ(port.last().request.documentName, QStringLiteral("Stückliste Palette"));
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("00004711")));
}

// ---------------------------------------------------------------------------------------
// Supplementary ticket

struct SupplementCase {
    const char* name;
    CommandId command;
    int simaticPort;
    bool connected;
    // nullopt means the job is aborted without a page.
    std::optional<PrintDestination> destination;  // nullopt: no page
    const char* plates;
    const char* jobText;
};

class PrintJobSupplement : public PrintJobTest, public ::testing::WithParamInterface<SupplementCase> {};

TEST_P(PrintJobSupplement, RecordComesFromTheDatabaseOrTheSampleData)
{
    const SupplementCase& c = GetParam();
    ASSERT_TRUE(loadSupplement());
    settings.AppType = static_cast<int>(AppType::DirectPacking);
    settings.SimaticPort = c.simaticPort;
    fill(state.lastPrintedList, 4, 1);
    // Without a PLC link the last pallet has no job number.
    state.lastPrintedList.jobNumber = c.simaticPort == 0 ? 0 : kJob;
    // With no current job, the job number can only come from the last printed list.
    state.currentRecord.jobNumber = 0;
    ON_CALL(*db, IsConnected()).WillByDefault(Return(c.connected));
    // ReadJob fills in the article number and reports success.
    ON_CALL(*db, ReadJob(_)).WillByDefault([](ProductionRecord& r) {
        toFixed(r.articleNumber, QStringLiteral("VP-0300-0745"));
        return short{1};
    });
    EXPECT_CALL(*db, StorePrintList(_)).Times(0);

    job.Execute(c.command);

    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_EQ(port.last().request.documentName, QStringLiteral("Zusatzzettel"));
    if (c.destination) {
        EXPECT_EQ(port.last().request.destination, *c.destination);
        const QStringList texts = port.lastTexts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Zusatzzettel")));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.plates))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.jobText)));
        EXPECT_TRUE(texts.contains(QStringLiteral("C240517007")));
        EXPECT_TRUE(port.last().fileName.startsWith(QStringLiteral("Zusatzzettel_20240305-140309")));
    } else {
        // With no job and no database the job is aborted before a page is drawn.
        EXPECT_TRUE(port.last().aborted);
        EXPECT_TRUE(port.last().pages.empty());
    }
    EXPECT_FALSE(state.supplementPrint);
    EXPECT_EQ(palletChanges, 0);
    EXPECT_EQ(status.last(), QStringLiteral("Warte auf Barcode"));
}

// PlcLinkPrintsDirectly expects 200 plates: four done packages times 50 plates each, with the open
// one left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintJobSupplement,
    ::testing::Values(
        // Without PLC link F6 shows the ticket first; without the database, with sample data.
        SupplementCase{"NoPlcLinkPreviewsSampleData", CommandId::SupplementTicket, 0, false, PrintDestination::Preview,
                       "4242", "31"},
        SupplementCase{"NoPlcLinkPreviewsTheJob", CommandId::SupplementTicket, 0, true, PrintDestination::Preview,
                       "4701", "31"},
        // With PLC link F6 prints at once: the plates of the done packages of the last pallet.
        SupplementCase{"PlcLinkPrintsDirectly", CommandId::SupplementTicket, 1, true,
                       PrintDestination::DefaultPrinter, "200", "41003"},
        SupplementCase{"NoJobNoTicket", CommandId::SupplementTicket, 1, false, std::nullopt, "", ""},
        SupplementCase{"PreviewKeyShowsSampleData", CommandId::SupplementPreview, 1, false,
                       PrintDestination::Preview, "4242", "41003"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintJobTest, PrintFromASupplementPreviewPrintsTheSupplement)
{
    ASSERT_TRUE(loadSupplement());
    // PrintRequested from the supplement preview prints the supplement, not a pallet ticket, to
    // the default printer.
    port.previewOutcome = PrintOutcome::PrintRequested;
    job.Execute(CommandId::SupplementPreview);
    timers.advance(0);
    ASSERT_EQ(port.jobs.size(), 2u);
    EXPECT_EQ(port.last().request.documentName, QStringLiteral("Zusatzzettel"));
    EXPECT_EQ(port.last().request.destination, PrintDestination::DefaultPrinter);
    EXPECT_FALSE(state.supplementPrint);
}

// ---------------------------------------------------------------------------------------
// Commands

struct CommandCase {
    const char* name;
    bool library;
    int appType;
    int simaticPort;
    int intakeEntries;
    int lastPrintedDone;
    CommandId id;
    bool enabled;
    // When the text is empty, the expected text is the command table's own.
    const char* text;  // empty: the table's text
};

class PrintJobCommands : public PrintJobTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PrintJobCommands, EnableRulesAndTexts)
{
    const CommandCase& c = GetParam();
    if (c.library) {
        ASSERT_TRUE(loadSupplement());
    }
    settings.AppType = c.appType;
    settings.SimaticPort = c.simaticPort;
    fill(*state.intakeList, c.intakeEntries, 0);
    // The last printed list gets c.lastPrintedDone done packages plus one open one.
    fill(state.lastPrintedList, c.lastPrintedDone, 1);

    const CommandState s = job.Update(c.id);

    EXPECT_EQ(s.enabled, c.enabled);
    // An empty case text means the expected text is the command table's.
    const QString text = *c.text ? QString::fromUtf8(c.text) : QString::fromUtf8(findCommand(c.id)->text);
    EXPECT_EQ(s.text, text);
}

using C = CommandId;
// The supplement needs the library and direct packing, or its text is replaced by dashes. With a
// PLC link it also needs done packages on the last pallet.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintJobCommands,
    ::testing::Values(CommandCase{"PrintNeedsEntries", false, 0, 0, 0, 0, C::Print, false, ""},
                      CommandCase{"PrintWithEntries", false, 0, 0, 1, 0, C::Print, true, ""},
                      CommandCase{"DirectNeedsEntries", false, 0, 0, 0, 0, C::PrintDirect, false, ""},
                      CommandCase{"DirectWithEntries", false, 0, 0, 2, 0, C::PrintDirect, true, ""},
                      CommandCase{"LastPageAlways", false, 0, 0, 0, 0, C::PrintLastPage, true, ""},
                      CommandCase{"PreviewAlways", false, 0, 0, 0, 0, C::PrintPreview, true, ""},
                      CommandCase{"SupplementWithoutLibrary", false, 2, 0, 0, 0, C::SupplementTicket, false,
                                  "---------------"},
                      CommandCase{"SupplementOnlyForDirectPacking", true, 0, 0, 0, 3, C::SupplementTicket, false,
                                  "---------------"},
                      CommandCase{"SupplementWithoutPlcLink", true, 2, 0, 0, 0, C::SupplementTicket, true,
                                  "Zusa&tzZettel\tF6"},
                      CommandCase{"SupplementNeedsDonePackages", true, 2, 1, 0, 0, C::SupplementTicket, false,
                                  "Zusa&tzZettel\tF6"},
                      CommandCase{"SupplementWithDonePackages", true, 2, 1, 0, 2, C::SupplementTicket, true,
                                  "Zusa&tzZettel\tF6"},
                      CommandCase{"SupplementPreviewWithoutLibrary", false, 2, 0, 0, 0, C::SupplementPreview, false, ""},
                      CommandCase{"SupplementPreviewWithLibrary", true, 0, 1, 0, 0, C::SupplementPreview, true, ""},
                      CommandCase{"AboutWithoutLibrary", false, 2, 0, 0, 0, C::AboutSupplement, false, ""},
                      CommandCase{"AboutWithLibrary", true, 0, 0, 0, 0, C::AboutSupplement, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintJobTest, AboutShowsTheLibrarysVersion)
{
    ASSERT_TRUE(loadSupplement());
    ui.answerMessageBox(msgbox::IdOk);
    job.Execute(CommandId::AboutSupplement);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("ZusatzZettel Info"));
    EXPECT_TRUE(ui.asked[0].text.startsWith(QStringLiteral("ZusatzZettel Version ")));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Through the form: commands, timer 3 and the pallet change of the production path

class PrintThroughTheForm : public StationTest {
protected:
    PrintThroughTheForm()
    {
        // A plugin folder holding only the supplementary-ticket library.
        QDir(dir.path()).mkdir(QStringLiteral("plugins"));
        pluginDir = dir.filePath(QStringLiteral("plugins"));
        // Injects the recording port and the plugin folder into the station context before
        // start().
        adjustContext = [this](StationContext& ctx) {
            ctx.printPort = &port;
            ctx.pluginDir = pluginDir;
        };
    }
    void installSupplement()
    {
        // The library is copied into the plugin folder before start(), so the form can find it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSANO_SUPPLEMENT_LIBRARY),
                                SupplementLibrary::fileIn(pluginDir)));
    }

    QString pluginDir;
    RecordingPrintPort port;
};

TEST_F(PrintThroughTheForm, CommandsFollowTheIntakeListAndTheLibrary)
{
    installSupplement();
    settings.AppType = static_cast<int>(AppType::DirectPacking);
    start();
    processPosted();
    EXPECT_FALSE(view->UpdateCommand(CommandId::Print).enabled);
    EXPECT_TRUE(view->UpdateCommand(CommandId::PrintPreview).enabled);
    EXPECT_EQ(view->UpdateCommand(CommandId::SupplementTicket).text, QStringLiteral("Zusa&tzZettel\tF6"));
    EXPECT_TRUE(view->UpdateCommand(CommandId::AboutSupplement).enabled);
    // Once the intake list holds an entry, PrintDirect is enabled: Update judges the current list
    // each time it is called.
    fill(*view->state().intakeList, 1, 0);
    EXPECT_TRUE(view->UpdateCommand(CommandId::PrintDirect).enabled);
}

TEST_F(PrintThroughTheForm, RealPrintEndsWithThePalletChangeWithoutQuestion)
{
    useDatabase();
    ON_CALL(*database, IsConnected()).WillByDefault(Return(true));
    ON_CALL(*database, StorePrintList(_)).WillByDefault([](CPrintList& list) {
        list.palletCode = kStoredPallet;
        return short{0};
    });
    start();
    processPosted();
    ProductionState& state = view->state();
    fill(*state.intakeList, 3, 2);  // two packages are still unprinted: F4 would ask
    ui.answerCorrection(std::vector<CorrectionRow>{});

    view->ExecuteCommand(CommandId::PrintDirect);

    ASSERT_EQ(port.jobs.size(), 1u);
    EXPECT_TRUE(port.lastTexts().contains(QStringLiteral("00004711")));
    // The pallet change without a question empties the intake list and clears its job number.
    EXPECT_TRUE(state.intakeList->entries.empty());
    EXPECT_EQ(state.intakeList->jobNumber, 0u);
    const CPrintList backup = fileList(state.backupPath);
    EXPECT_EQ(backup.palletCode, kStoredPallet);
    // The backup holds all five packages, the two unprinted ones included.
    EXPECT_EQ(backup.entries.size(), 5u);
    EXPECT_EQ(frame.status(), QStringLiteral("Warte auf Barcode"));
    // Only the scripted correction answer was used, so no pallet-change question was asked.
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(PrintThroughTheForm, TimerThreeEndsTheLastPalletPreview)
{
    start();
    processPosted();
    view->printJob().Request(PrintJob::Kind::Reprint, PrintJob::Mode::Preview);
    EXPECT_TRUE(view->state().archiving);
    // Firing PreviewEnd through the form's timers clears archiving, as calling OnPreviewEndTimer
    // does.
    ASSERT_TRUE(timers.fire(formtimer::PreviewEnd));
    EXPECT_FALSE(view->state().archiving);
}
