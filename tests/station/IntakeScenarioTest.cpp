// Whole runs of a scanner-fed station: a pallet from the first barcode to the pallet
// change, misreads bridged up to the limit, a new product that halts the machine, and a
// restart in the middle of a pallet.
#include "ScenarioFixture.h"

#include "BarcodeIntake.h"

namespace {

QStringList batchesOf(const CPrintList& list)
{
    QStringList out;
    for (const BarcodeFields& e : list.entries)
        out << fromFixed(e.batch);
    return out;
}

int doneCount(const CPrintList& list)
{
    return static_cast<int>(std::count_if(list.entries.begin(), list.entries.end(),
                                          [](const BarcodeFields& e) { return e.done != 0; }));
}

} // namespace

TEST_F(ScenarioTest, FullPalletOnAPlainStation)
{
    Station& st = run();
    const ProductionState& s = st.state();
    ASSERT_TRUE(st.scanner().isOpen());
    const int sendsAtStart = st.m600().log().count(QStringLiteral("SendPrintData"));

    // The first package fixes the job: read from the database, batch stored there.
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(s.intakeList->jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_EQ(s.intakeList->machineNumber, static_cast<uint32_t>(scenario::kMachine));
    EXPECT_EQ(fromFixed(s.intakeList->articleText), QStringLiteral("Thermoplatte 1030"));
    EXPECT_EQ(s.intakeList->platesPerPackage, 50);
    EXPECT_EQ(s.batchNumber, QString::fromLatin1(scenario::kStoredBatch));
    EXPECT_EQ(st.control(Control::BatchField).text, s.batchNumber);
    EXPECT_EQ(st.control(Control::PackUnitEdit).text, QStringLiteral("50"));
    EXPECT_EQ(st.frame.titles.last(), fromFixed(params.machine.name) + QStringLiteral(" / Thermoplatte 1030"));
    EXPECT_EQ(st.frame.status(), QStringLiteral("Barcode eingelesen"));
    EXPECT_TRUE(st.ioBoard().running());
    // The job data went to the M600 with the package in it.
    EXPECT_EQ(st.m600().log().count(QStringLiteral("SendPrintData")), sendsAtStart + 1);
    EXPECT_TRUE(st.m600().log().texts().contains(QStringLiteral("SetPiecesPerPackage(50)")));
    EXPECT_EQ(st.m600().lastPrintData().jobNumber, scenario::kJob);
    EXPECT_EQ(fromFixed(st.m600().lastPrintData().barcode.codeText), scenario::code(30));
    EXPECT_EQ(fromFixed(st.m600().lastPrintData().barcode.batch), QString::fromLatin1(scenario::kStoredBatch));
    EXPECT_EQ(fileList(statePath()).entries.size(), 1u);

    // A package of another quarter hour has no stored batch: the operator types it and
    // the database stores it.
    st.ui.answerBatch(QStringLiteral("C240517031"));
    ASSERT_TRUE(st.scanner().present(scenario::code(31)));
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(s.batchNumber, QStringLiteral("C240517031"));

    // The operator changes the batch in the form; 5 s later the queued packages carry it.
    st.form.userClick(Control::BatchChangeButton);
    EXPECT_FALSE(st.control(Control::BatchField).readOnly);
    st.form.userEdit(Control::BatchField, QStringLiteral("c240517099"));
    EXPECT_TRUE(s.batchTyped);
    EXPECT_EQ(st.control(Control::BatchField).text, QStringLiteral("C240517099"));
    EXPECT_EQ(fromFixed(s.jobRecord.barcode.batch), QStringLiteral("C240517099"));
    ASSERT_TRUE(st.timers.fire(formtimer::BatchEdit));
    EXPECT_TRUE(st.control(Control::BatchField).readOnly);
    EXPECT_EQ(st.queue().rowAt(0).batch, QStringLiteral("C240517099"));
    EXPECT_EQ(batchesOf(fileList(statePath())), strs({"C240517099", "C240517099"}));

    // A typed batch is taken without asking the database.
    ASSERT_TRUE(st.scanner().present(scenario::code(32)));
    EXPECT_EQ(st.queue().rowCount(), 3);
    EXPECT_EQ(st.queue().rowAt(2).batch, QStringLiteral("C240517099"));

    // The machine finishes the packages: the I/O board reports each one.
    const QString third = fromFixed(s.intakeList->entries[2].codeText);
    for (int i = 0; i < 3; ++i)
        emit st.ioBoard().ChannelChanged(5, 1);
    processPosted();
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_EQ(s.printedCount, 3);
    EXPECT_EQ(st.control(Control::PrintedCountField).text, QStringLiteral("3"));
    EXPECT_EQ(doneCount(fileList(statePath())), 3);

    // F4 with every package printed: no question; archived, emptied, job data cleared.
    const int haltsBefore = st.ioBoard().log().count(QStringLiteral("Halt"));
    st.view->ExecuteCommand(CommandId::PalletChange);
    const CPrintList backup = fileList(backupPath());
    ASSERT_EQ(backup.entries.size(), 3u);
    EXPECT_EQ(doneCount(backup), 3);
    EXPECT_EQ(backup.jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_EQ(fromFixed(backup.entries[2].codeText), third);
    const CPrintList stateAfter = fileList(statePath());
    EXPECT_TRUE(stateAfter.entries.empty());
    EXPECT_EQ(stateAfter.jobNumber, 0u);
    EXPECT_EQ(s.intakeList->jobNumber, 0u);
    EXPECT_EQ(s.currentRecord.jobNumber, 0);
    EXPECT_EQ(s.printedCount, 0);
    EXPECT_TRUE(s.batchNumber.isEmpty());
    EXPECT_FALSE(s.batchTyped);
    EXPECT_EQ(st.control(Control::PackUnitEdit).text, QStringLiteral("0"));
    EXPECT_EQ(st.frame.titles.last(), fromFixed(params.machine.name));
    EXPECT_EQ(st.ioBoard().log().count(QStringLiteral("Halt")), haltsBefore + 1);
    // The inkjet's text is cleared with an empty record.
    EXPECT_EQ(st.m600().lastPrintData().jobNumber, 0);
    EXPECT_EQ(st.m600().lastPrintData().barcode.codeText[0], 0);

    // The next barcode starts a job again.
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(s.intakeList->jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_EQ(s.batchNumber, QString::fromLatin1(scenario::kStoredBatch));
}

TEST_F(ScenarioTest, MisreadsAreBridgedUpToTheLimitThenHandEntry)
{
    Station& st = run();
    const ProductionState& s = st.state();

    // Before the first package: a no-read that does not count is error 9.
    emit st.scanner().Misread(0);
    EXPECT_EQ(st.errorBoxes(), strs({"09 Achtung Fehllesung beim Start\nKein Barcode vorhanden!"}));
    EXPECT_TRUE(st.queue().rowCount() == 0);

    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(s.misreadCount, 0);

    // Three no-reads (the limit): each is one more package like the last one.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(st.scanner().presentNoRead());
        EXPECT_EQ(st.queue().rowCount(), 1 + i);
        EXPECT_EQ(st.control(Control::ActualMisreadsField).text, QString::number(i));
    }
    EXPECT_EQ(st.frame.status(), QStringLiteral("Barcode nicht erkannt"));
    EXPECT_EQ(st.control(Control::ActualMisreadsField).toolTip, QStringLiteral("Fehllesungen!!"));
    EXPECT_EQ(st.control(Control::ActualMisreadsField).textColor, (Rgb{255, 0, 0}));
    EXPECT_EQ(st.control(Control::ActualMisreadsField).background, (Rgb{255, 255, 255}));
    const CPrintList onDisk = fileList(statePath());
    ASSERT_EQ(onDisk.entries.size(), 4u);
    for (const BarcodeFields& e : onDisk.entries) {
        EXPECT_EQ(fromFixed(e.codeText), scenario::code(30));
        EXPECT_EQ(e.packageCount, 1);
    }
    std::vector<int> sequence;
    for (int row = 0; row < st.queue().rowCount(); ++row)
        sequence.push_back(st.queue().sequenceAt(row));
    EXPECT_EQ(sequence, (std::vector<int>{1, 2, 3, 4}));

    // The fourth stops production and asks for the code by hand; a code of the wrong
    // length keeps the dialog open with the exclamation sound.
    st.ui.answerHandEntry(QStringLiteral("24051730031410"));
    st.ui.answerHandEntry(scenario::longCode(30));
    const int stops = st.ioBoard().log().count(QStringLiteral("Stop"));
    ASSERT_TRUE(st.scanner().presentNoRead());
    EXPECT_EQ(st.queue().rowCount(), 4);  // not bridged
    processPosted();
    EXPECT_EQ(st.ioBoard().log().count(QStringLiteral("Stop")), stops + 1);
    EXPECT_TRUE(st.frame.statusTexts.contains(QStringLiteral("Maximale Anzahl der Fehllesungen erreicht!")));
    EXPECT_EQ(std::count(st.ui.sounds.begin(), st.ui.sounds.end(), msgbox::Exclamation), 1);
    EXPECT_EQ(st.queue().rowCount(), 5);
    EXPECT_EQ(st.control(Control::BarcodeField).text, scenario::longCode(30));
    EXPECT_EQ(s.misreadCount, 0);
    EXPECT_EQ(st.control(Control::ActualMisreadsField).toolTip, QStringLiteral("Keine Fehllesungen"));
    EXPECT_EQ(st.control(Control::ActualMisreadsField).background, (Rgb{190, 190, 190}));
    EXPECT_FALSE(s.handEntryOpen);
    EXPECT_TRUE(st.ui.scriptDone());
}

// No-reads are bridged up to the limit only: past it a run of no-reads cannot be told from
// line noise (which once turned 64 KiB of noise into hundreds of packages).
TEST_F(ScenarioTest, NoReadsWhileTheHandEntryIsOpenNeverAskForItAgainNorPassTheLimit)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    const int limit = static_cast<int>(st.state().maxMisreads);
    ASSERT_LT(limit, 6);
    st.state().handEntryOpen = true;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(st.scanner().presentNoRead());
    processPosted();
    EXPECT_EQ(st.queue().rowCount(), 1 + limit);  // bridged up to the limit, no hand entry asked
    // A flag of 0 never asks, far beyond the limit, and bridges nothing there either.
    st.state().handEntryOpen = false;
    for (int i = 0; i < 4; ++i)
        emit st.scanner().Misread(0);
    processPosted();
    EXPECT_EQ(st.queue().rowCount(), 1 + limit);
    // The next good package starts the count again.
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    emit st.scanner().Misread(0);
    EXPECT_EQ(st.queue().rowCount(), 3 + limit);
}

TEST_F(ScenarioTest, HandEntryCommandPausesTheLineScanner)
{
    Station& st = run();
    const auto opens = [&st] { return st.scanner().log().count(QStringLiteral("OpenScanner")); };
    const auto closes = [&st] { return st.scanner().log().count(QStringLiteral("CloseScanner")); };
    const int opened = opens();
    const int closed = closes();
    st.ui.answerHandEntry(scenario::code(30));
    st.view->ExecuteCommand(CommandId::EnterBarcode);
    EXPECT_EQ(closes(), closed + 1);
    EXPECT_FALSE(st.scanner().isOpen());
    EXPECT_EQ(st.queue().rowCount(), 1);
    st.timers.advance(499);
    EXPECT_EQ(opens(), opened);
    st.timers.advance(1);
    EXPECT_EQ(opens(), opened + 1);
    st.timers.advance(1000);
    EXPECT_EQ(closes(), closed + 2);
    EXPECT_EQ(opens(), opened + 2);
    EXPECT_TRUE(st.scanner().isOpen());
    EXPECT_EQ(st.timers.pendingCount(), 0u);
}

TEST_F(ScenarioTest, ScannerReopenAfterTheStationIsGoneDoesNothing)
{
    Station& st = run();
    st.ui.answerHandEntry(std::nullopt);
    st.view->ExecuteCommand(CommandId::EnterBarcode);
    ASSERT_GE(st.timers.pendingCount(), 1u);
    end(st);
    st.timers.advance(2000);  // the delayed re-open finds no station
    EXPECT_EQ(st.timers.pendingCount(), 0u);
}

TEST_F(ScenarioTest, NewProductHaltsTheMachineAndEveryFurtherPackageOfIt)
{
    Station& st = run();
    const ProductionState& s = st.state();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    const QByteArray fileBefore = fileBytes(statePath());

    for (int round = 1; round <= 2; ++round) {
        const int halts = st.ioBoard().log().count(QStringLiteral("Halt"));
        ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kOtherProductJob)));
        EXPECT_EQ(st.ioBoard().log().count(QStringLiteral("Halt")), halts + 1);
        EXPECT_FALSE(st.ioBoard().running());
        EXPECT_EQ(st.errorBoxes(), strs({"04 Neues Produkt. Maschine wird angehalten!"}));
        EXPECT_EQ(st.frame.status(), QStringLiteral("Neues Produkt. Maschine wird angehalten!"));
        EXPECT_EQ(st.queue().rowCount(), 1);
        EXPECT_EQ(s.currentRecord.jobNumber, scenario::kJob);
        EXPECT_EQ(s.misreadCount, round);
    }
    EXPECT_EQ(std::count(st.ui.sounds.begin(), st.ui.sounds.end(), msgbox::Stop), 2);
    EXPECT_EQ(fileBytes(statePath()), fileBefore);

    // The same product under a new job number goes on, without a batch question.
    ASSERT_TRUE(st.scanner().present(scenario::code(31, scenario::kSameProductJob)));
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(s.intakeList->jobNumber, static_cast<uint32_t>(scenario::kSameProductJob));
    EXPECT_TRUE(st.ioBoard().running());
}

TEST_F(ScenarioTest, RestartInTheMiddleOfAPalletContinuesIt)
{
    Station& first = run();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(first.scanner().present(scenario::code(30)));
    emit first.ioBoard().ChannelChanged(5, 1);
    processPosted();
    first.form.userClick(Control::BatchChangeButton);
    first.form.userEdit(Control::BatchField, QStringLiteral("C240517042"));
    first.timers.fire(formtimer::BatchEdit);
    const ProductionState& before = first.state();
    ASSERT_EQ(before.printedCount, 1);
    std::vector<QueueRow> rows;
    for (int r = 0; r < first.queue().rowCount(); ++r)
        rows.push_back(first.queue().rowAt(r));
    ASSERT_EQ(rows.size(), 2u);
    end(first);  // no pallet change: the power goes

    Station& second = run();
    const ProductionState& s = second.state();
    ASSERT_EQ(second.queue().rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(second.queue().rowAt(r), rows[static_cast<std::size_t>(r)]);
    EXPECT_EQ(s.printedCount, 1);
    EXPECT_EQ(second.control(Control::PrintedCountField).text, QStringLiteral("1"));
    EXPECT_EQ(s.currentRecord.jobNumber, scenario::kJob);
    EXPECT_EQ(s.currentRecord.platesPerPackage, 50);  // read again from the database
    EXPECT_EQ(s.batchNumber, QStringLiteral("C240517042"));
    EXPECT_EQ(second.control(Control::BatchField).text, QStringLiteral("C240517042"));
    EXPECT_TRUE(second.frame.titles.contains(fromFixed(params.machine.name) + QStringLiteral("/Thermoplatte 1030")));

    // The pallet goes on: same job, sequence numbers continue, the M600 gets the job.
    const int sends = second.m600().log().count(QStringLiteral("SendPrintData"));
    ASSERT_TRUE(second.scanner().present(scenario::code(30)));
    EXPECT_EQ(second.queue().rowCount(), 3);
    EXPECT_EQ(second.queue().sequenceAt(2), 4);
    EXPECT_EQ(s.intakeList->entries.size(), 4u);
    EXPECT_GT(second.m600().log().count(QStringLiteral("SendPrintData")), sends);
    EXPECT_EQ(fileList(statePath()).entries.size(), 4u);
}
