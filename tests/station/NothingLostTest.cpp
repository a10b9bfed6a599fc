// Ordinary faults of a shift that once lost, doubled or invented production data: a fresh
// account, a state file that cannot be written, a reprint in the middle of a stack, a
// package arriving while a job-start question is open, a job the database does not know,
// the database going away, a scanner port that does not open.
#include "ScenarioFixture.h"

#include "BarcodeIntake.h"
#include "SimSimatic.h"
#include "StateFiles.h"
#include "StationAreas.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

TEST_F(ScenarioTest, FreshAccountGetsItsStateFolderForTheOwnerOnly)
{
    settings.SavePath = dir.filePath(QStringLiteral("state/Qorm/Tessano.tsn")).toStdString();
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));

    EXPECT_EQ(fileList(statePath()).entries.size(), 1u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("state"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("state/Qorm"))), 0700u);
    EXPECT_TRUE(st.documentMessages.isEmpty());
}

TEST_F(ScenarioTest, StateFileThatCannotBeWrittenIsReportedOnceAndWrittenWhenItCanBe)
{
    // Something else lies where the folder should be.
    const QString blocked = dir.filePath(QStringLiteral("belegt"));
    QFile in(blocked);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.close();
    settings.SavePath = (blocked + QStringLiteral("/Tessano.tsn")).toStdString();
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.documentMessages.size(), 1);
    EXPECT_TRUE(st.view->stateFiles().LastSaveFailed());

    // The next change after the way is clear writes the whole queue.
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(fileList(statePath()).entries.size(), 3u);
    EXPECT_FALSE(st.view->stateFiles().LastSaveFailed());
}

// While the last pallet is archived or reprinted, the state file still gets the running
// stack: a crash then must not bring the old pallet back as the running one.
TEST_F(ScenarioTest, StateFileHoldsTheRunningStackWhileTheLastPalletIsReprinted)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    CPrintList& last = st.state().lastPrintedList;
    for (int i = 0; i < 5; ++i) {
        BarcodeFields f = st.state().intakeList->entries.front();
        last.entries.push_back(f);
    }
    st.state().archiving = true;  // a reprint whose failure box is open
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(fileList(statePath()).entries.size(), 2u);
    st.state().archiving = false;
}

TEST_F(ScenarioTest, SavingTheDocumentAfterAReprintWritesTheStateFileNotTheBackup)
{
    Station& st = run();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    st.ui.answerMessageBox(msgbox::IdYes);  // unprinted packages: change anyway
    st.view->ExecuteCommand(CommandId::PalletChange);
    ASSERT_EQ(fileList(backupPath()).entries.size(), 2u);
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));

    // "Letzte Seite drucken" reads the backup (here no printer takes the job).
    st.view->ExecuteCommand(CommandId::PrintLastPage);
    StateFiles& files = st.view->stateFiles();
    EXPECT_EQ(files.DocumentPath(), statePath());
    ASSERT_TRUE(files.SaveAs(files.DocumentPath()));
    EXPECT_EQ(fileList(backupPath()).entries.size(), 2u);
    EXPECT_EQ(fileList(statePath()).entries.size(), 1u);
}

// A job-start question is open (here: an unknown job) while good packages come. They wait
// and are taken in order after it; the refusal of the first must not undo their job.
TEST_F(ScenarioTest, PackagesArrivingWhileAJobStartQuestionIsOpenWaitAndAreTakenInOrder)
{
    Station& st = run();
    st.ui.whileAsked([&st] {
        st.scanner().present(scenario::code(30));
        st.scanner().present(scenario::code(30));
        EXPECT_EQ(st.queue().rowCount(), 0);
    });
    st.ui.answerMessageBox(msgbox::IdOk);  // "Unbekannter Auftrag: 49999"
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kUnknownJob)));
    EXPECT_EQ(st.view->areas().barcodes.WaitingEvents(), 2u);
    processPosted();

    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().intakeList->jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_EQ(st.state().currentRecord.jobNumber, scenario::kJob);
    // The job goes on: the next package is neither refused nor a halt.
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 3);
    EXPECT_TRUE(st.errorBoxes().isEmpty());
}

TEST_F(ScenarioTest, UnknownJobInTheMiddleOfAStackIsRefusedAndTheStackKeepsItsJob)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    st.ui.answerMessageBox(msgbox::IdOk);
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kUnknownJob)));
    EXPECT_EQ(st.ui.asked.back().text, QStringLiteral("Unbekannter Auftrag: %1").arg(scenario::kUnknownJob));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(st.state().intakeList->jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_EQ(st.state().currentRecord.jobNumber, scenario::kJob);
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 2);
}

TEST_F(ScenarioTest, StackWithoutMachineLearnsItFromTheNextPackage)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kJob, 0)));
    ASSERT_EQ(st.state().intakeList->machineNumber, 0u);
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().intakeList->machineNumber, static_cast<uint32_t>(scenario::kMachine));
    EXPECT_TRUE(st.errorBoxes().isEmpty());
}

// The misread limit asks for the code by hand and rests the line scanner meanwhile, as
// "&Barcode eingeben" does: its noise must not turn into packages behind the dialog.
TEST_F(ScenarioTest, MisreadLimitRestsTheLineScannerWhileTheCodeIsTyped)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    bool scannerOpenDuringEntry = true;
    st.ui.whileAsked([&st, &scannerOpenDuringEntry] { scannerOpenDuringEntry = st.scanner().isOpen(); });
    st.ui.answerHandEntry(scenario::code(30));
    for (int i = 0; i <= static_cast<int>(st.state().maxMisreads); ++i)
        ASSERT_TRUE(st.scanner().presentNoRead());
    processPosted();
    EXPECT_FALSE(scannerOpenDuringEntry);
    EXPECT_EQ(st.queue().rowCount(), 1 + static_cast<int>(st.state().maxMisreads) + 1);
    st.timers.advance(BarcodeIntake::kReopenMs + BarcodeIntake::kSecondReopenMs);
    EXPECT_TRUE(st.scanner().isOpen());
    EXPECT_TRUE(st.errorBoxes().isEmpty());
}

// The server goes away in the middle of the shift: a new job's package is not "unknown",
// the operator is told and may go on in emergency mode, the station keeps trying in the
// background, and when the database is back the operator decides about emergency mode.
TEST_F(ScenarioTest, DatabaseGoneDuringTheShiftIsToldApartFromAnUnknownJob)
{
    settings.EmergencyPassword = "Notfall1";
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    st.ui.answerMessageBox(msgbox::IdYes);
    st.view->ExecuteCommand(CommandId::PalletChange);  // the next package starts a job

    *dbGone = true;
    st.ui.answerMessageBox(msgbox::IdOk);  // "Keine Verbindung zur Datenbank!"
    st.ui.answerPassword(strs({"Notfall1"}));
    st.ui.answerMessageBox(msgbox::IdOk);  // no local article master here
    st.ui.answerMessageBox(msgbox::IdOk);  // nor variants
    st.ui.answerBatch(QStringLiteral("C240517099"));
    const std::size_t before = st.ui.asked.size();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.ui.asked[before].text, QStringLiteral("Keine Verbindung zur Datenbank!"));
    EXPECT_TRUE(emergencyMode);
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_TRUE(st.frame.linkAlarms[Link::Database]);

    // Still away: the next try changes nothing and asks nothing.
    ASSERT_TRUE(st.timers.fire(formtimer::DbReconnect));
    processPosted();
    EXPECT_TRUE(st.timers.isActive(formtimer::DbReconnect));

    // Back: the operator ends emergency mode, and the database answers again.
    *dbGone = false;
    st.ui.answerMessageBox(msgbox::IdYes);  // "Notfallmodus beenden?"
    ASSERT_TRUE(st.timers.fire(formtimer::DbReconnect));
    processPosted();
    EXPECT_FALSE(emergencyMode);
    EXPECT_TRUE(st.view->components().database.IsConnected());
    EXPECT_FALSE(st.frame.linkAlarms[Link::Database]);
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_TRUE(st.ui.scriptDone());
}

// On a PLC station the pack unit the station writes (a new job) reaches the PLC as an
// operator's entry would.
TEST_F(ScenarioTest, PackUnitWrittenByTheStationReachesThePlc)
{
    settings.AppType = 2;        // direct packing ...
    settings.InputFromScanner = 1;  // ... with its barcodes from the scanner ("Offline")
    settings.SimaticPort = 1;
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    auto* plc = simOf<SimSimatic>(st.view->components().plc);
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(plc->piecesPerPackage(), 50);
}

TEST_F(ScenarioTest, ScannerPortThatDoesNotOpenIsShown)
{
    Station& st = run();
    st.scanner().setOpenResult(2);
    st.ui.answerHandEntry(std::nullopt);
    st.view->ExecuteCommand(CommandId::EnterBarcode);
    st.timers.advance(BarcodeIntake::kReopenMs);
    EXPECT_EQ(st.frame.linkTexts[Link::Scanner], QStringLiteral("Scanner COM1: nicht geöffnet"));
    EXPECT_TRUE(st.frame.linkAlarms[Link::Scanner]);
    EXPECT_EQ(st.frame.statusTexts.last(), QStringLiteral("Scanner-Port COM1 konnte nicht geöffnet werden"));
    st.scanner().setOpenResult(0);
    st.timers.advance(BarcodeIntake::kSecondReopenMs);
    EXPECT_TRUE(st.frame.linkTexts[Link::Scanner].isEmpty());
}
