// Packages leaving the queue, the operator's list commands, the "Verpackungseinheit" and
// "Verzögerung" fields, the "Z" button and the correction dialog.
#include "ScenarioFixture.h"

#include "BarcodeIntake.h"
#include "PrintListCorrection.h"
#include "QueueCommands.h"
#include "SimSimatic.h"

namespace {

// Counts the entries whose done flag is nonzero, so the in-memory intake list can be compared with
// the list read back from the state file.
int doneCount(const CPrintList& list)
{
    return static_cast<int>(std::count_if(list.entries.begin(), list.entries.end(),
                                          [](const BarcodeFields& e) { return e.done != 0; }));
}

} // namespace

// withPackages starts a running job and presents scenario::code(30) n times through the simulated
// scanner, so the queue rows carry sequence numbers 1 to n.
class QueueCommandsTest : public ScenarioTest {
protected:
    // A running job with `n` queued packages.
    Station& withPackages(int n)
    {
        Station& st = run();
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(st.scanner().present(scenario::code(30)));
        return st;
    }
};

TEST_F(QueueCommandsTest, PackageDoneMarksTheOldestAndHandsTheNextToTheInkjet)
{
    Station& st = withPackages(3);
    const ProductionState& s = st.state();
    // One PackageDone removes the head row, raises printedCount and its tooltip, sets done on the
    // first entry and writes the state file; jobRecord then holds sequence 2, the next package to
    // mark.
    st.view->ExecuteCommand(CommandId::PackageDone);
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.queue().sequenceAt(0), 2);
    EXPECT_EQ(s.printedCount, 1);
    EXPECT_EQ(st.control(Control::PrintedCountField).toolTip, QStringLiteral("Bedruckte Pakete: 1"));
    EXPECT_EQ(s.intakeList->entries[0].done, 1);
    EXPECT_EQ(doneCount(fileList(statePath())), 1);
    EXPECT_EQ(s.jobRecord.barcode.sequenceNo, 2);  // the next one to mark
    // While packages are still queued, the job is not resent to the inkjet.
    EXPECT_FALSE(s.sendJobToInkjet);

    st.view->ExecuteCommand(CommandId::PackageDone);
    st.view->ExecuteCommand(CommandId::PackageDone);
    // After three PackageDone calls on three packages the queue is empty, so sendJobToInkjet is
    // set.
    EXPECT_TRUE(s.sendJobToInkjet);  // nothing left: the next barcode sends the job
    // A package the machine finishes beyond the queue counts on the last entry.
    st.view->ExecuteCommand(CommandId::PackageDone);
    // The fourth PackageDone brings printedCount to 4 and raises the last entry's packageCount
    // from 1 to 2 instead of adding an entry.
    EXPECT_EQ(s.printedCount, 4);
    EXPECT_EQ(s.intakeList->entries.back().packageCount, 2);
}

TEST_F(QueueCommandsTest, PackageDoneOnAnEmptyListChangesNothing)
{
    // With nothing queued, PackageDone neither counts nor creates the state file.
    Station& st = run();
    st.view->ExecuteCommand(CommandId::PackageDone);
    EXPECT_EQ(st.state().printedCount, 0);
    EXPECT_FALSE(QFile::exists(statePath()));
}

TEST_F(QueueCommandsTest, PlcAndIoBoardReportMarkedPackagesAndPalletChanges)
{
    Station& st = withPackages(3);
    auto* plc = simOf<SimSimatic>(st.components().plc);
    ASSERT_NE(plc, nullptr);
    // The PLC signal is handled through a posted event, so printedCount stays 0 until
    // processPosted runs.
    emit plc->PackageMarked();
    EXPECT_EQ(st.state().printedCount, 0);  // posted
    processPosted();
    EXPECT_EQ(st.state().printedCount, 1);
    // Without the M600 trigger the I/O board's input is a marked package, on any channel.
    emit st.ioBoard().ChannelChanged(static_cast<int16_t>(settings.M600ApciPort), 1);
    processPosted();
    EXPECT_EQ(st.state().printedCount, 2);

    // The PLC's pallet event is F4, question included.
    st.ui.answerMessageBox(msgbox::IdNo);
    emit plc->PalletChange();
    processPosted();
    EXPECT_EQ(st.ui.asked.back().caption, QStringLiteral("Palettenwechsel"));
    EXPECT_EQ(st.queue().rowCount(), 1);
}

TEST_F(QueueCommandsTest, DirectPackingFromThePlcKeepsTheLastMarkedRowsVisible)
{
    // AppType 2 with scanner input off, so packages enter straight through AddToQueue, with
    // SichtbarePakete set to 3.
    settings.AppType = 2;
    settings.InputFromScanner = 0;
    settings.SichtbarePakete = 3;
    Station& st = run();
    ProductionState& s = st.state();
    BarcodeFields package;
    package.jobNumber = scenario::kJob;
    package.day = 17;
    package.month = 5;
    package.packageCount = 1;
    // The list gets the package's job number before five identical packages are queued.
    s.intakeList->jobNumber = scenario::kJob;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(st.path().barcodes.AddToQueue(package), 0);
    std::vector<int> rows;
    for (int i = 0; i < 4; ++i) {
        st.view->ExecuteCommand(CommandId::PackageDone);
        rows.push_back(st.queue().rowCount());
    }
    // Rows leave while more than three are shown; then the marked ones stay at the top.
    EXPECT_EQ(rows, (std::vector<int>{4, 3, 3, 3}));
    EXPECT_EQ(doneCount(*s.intakeList), 4);
}

TEST_F(QueueCommandsTest, DeleteMarkedAsksAndRemovesTheSelectedEntry)
{
    Station& st = withPackages(3);
    const ProductionState& s = st.state();
    // DeleteMarked is disabled while the focused queue view has no selection and is enabled once
    // row 1 is selected.
    st.form.userFocusIn(Control::QueueView);
    EXPECT_FALSE(st.view->UpdateCommand(CommandId::DeleteMarked).enabled);  // nothing selected
    st.form.userSelect(Control::QueueView, 1);
    ASSERT_TRUE(st.view->UpdateCommand(CommandId::DeleteMarked).enabled);

    // A No answer is checked for question text, caption and Question|YesNo type, and all three
    // rows stay.
    st.ui.answerMessageBox(msgbox::IdNo);
    st.view->ExecuteCommand(CommandId::DeleteMarked);
    EXPECT_EQ(st.ui.asked.back().text, QStringLiteral("Aktuellen Artikel aus der Warteschlange löschen?"));
    EXPECT_EQ(st.ui.asked.back().caption, QStringLiteral("Eintrag löschen?"));
    EXPECT_EQ(st.ui.asked.back().type, msgbox::Question | msgbox::YesNo);
    EXPECT_EQ(st.queue().rowCount(), 3);

    // Yes removes selected row 1 (sequence 2), leaving sequences 1 and 3, shrinks the memory and
    // file lists to two, and resets the selection to -1.
    st.ui.answerMessageBox(msgbox::IdYes);
    st.view->ExecuteCommand(CommandId::DeleteMarked);
    ASSERT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.queue().sequenceAt(0), 1);
    EXPECT_EQ(st.queue().sequenceAt(1), 3);
    EXPECT_EQ(s.intakeList->entries.size(), 2u);
    EXPECT_EQ(fileList(statePath()).entries.size(), 2u);
    EXPECT_EQ(st.control(Control::QueueView).selected, -1);
}

TEST_F(QueueCommandsTest, DelInAnotherFieldIsThatFieldsKey)
{
    Station& st = withPackages(1);
    // With focus in MaxMisreadsEdit the command is still enabled, but it acts as that field's key:
    // no question is asked and the queue keeps its row.
    st.form.userFocusIn(Control::MaxMisreadsEdit);
    ASSERT_TRUE(st.view->UpdateCommand(CommandId::DeleteMarked).enabled);
    st.view->ExecuteCommand(CommandId::DeleteMarked);  // no question
    EXPECT_EQ(st.queue().rowCount(), 1);
}

TEST_F(QueueCommandsTest, TakeBackTheLastPrintedPackage)
{
    Station& st = withPackages(2);
    ProductionState& s = st.state();
    // Take-back is disabled before any package has been marked.
    EXPECT_FALSE(st.view->UpdateCommand(CommandId::DeleteLastPrinted).enabled);
    st.view->ExecuteCommand(CommandId::PackageDone);
    st.view->ExecuteCommand(CommandId::PackageDone);
    ASSERT_TRUE(st.view->UpdateCommand(CommandId::DeleteLastPrinted).enabled);

    // Yes drops the last printed entry: printedCount falls from 2 to 1, and one entry is left both
    // in memory and in the file.
    st.ui.answerMessageBox(msgbox::IdYes);
    st.view->ExecuteCommand(CommandId::DeleteLastPrinted);
    EXPECT_EQ(st.ui.asked.back().text,
              QStringLiteral("Soll das zuletzt bedruckte Packet aus der Liste gelöscht werden?"));
    EXPECT_EQ(st.ui.asked.back().caption, QStringLiteral("Tessano"));
    EXPECT_EQ(s.printedCount, 1);
    EXPECT_EQ(s.intakeList->entries.size(), 1u);
    EXPECT_EQ(fileList(statePath()).entries.size(), 1u);

    // The list and the count disagree: the take-back fails with error 11.
    s.intakeList->entries.front().done = 0;
    st.ui.answerMessageBox(msgbox::IdYes);
    st.view->ExecuteCommand(CommandId::DeleteLastPrinted);
    EXPECT_EQ(st.errorBoxes(), strs({"11 Fehler beim Löschen des zuletzt bedruckten packets!"}));
    EXPECT_EQ(s.printedCount, 1);
}

TEST_F(QueueCommandsTest, TestKeyOnAScannerStationIsANoRead)
{
    Station& st = withPackages(1);
    // On a scanner station SimulatePackage queues another row and counts it as a misread.
    st.view->ExecuteCommand(CommandId::SimulatePackage);
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().misreadCount, 1);
}

namespace {

// The text typed into the pack-unit field, the value that must end up stored, and whether the
// field text is rewritten to that value with a sound.
struct PackUnitCase {
    const char* typed;
    int stored;
    bool corrected;
};

// 200 is cut to 150, while 5 and -3 become 0 with a correction; 150, 25, 10 and 0 are kept as
// typed.
const PackUnitCase kPackUnits[] = {
    {"200", 150, true}, {"150", 150, false}, {"25", 25, false}, {"10", 10, false},
    {"5", 0, true},     {"0", 0, false},     {"-3", 0, true},
};

} // namespace

TEST_F(QueueCommandsTest, PackUnitFieldWhenLeft)
{
    Station& st = withPackages(1);
    const ProductionState& s = st.state();
    for (const PackUnitCase& c : kPackUnits) {
        SCOPED_TRACE(c.typed);
        // Sound count before the edit, so each corrected case must add exactly one sound.
        const std::size_t sounds = st.ui.sounds.size();
        st.form.userFocusIn(Control::PackUnitEdit);
        st.form.userEdit(Control::PackUnitEdit, QString::fromLatin1(c.typed));
        // Leaving the field applies the value to currentRecord, the intake list and the state
        // file, and sends it to the M600 as SetPiecesPerPackage.
        st.form.userFocusOut(Control::PackUnitEdit);
        EXPECT_EQ(s.currentRecord.platesPerPackage, c.stored);
        EXPECT_EQ(s.intakeList->platesPerPackage, c.stored);
        EXPECT_EQ(fileList(statePath()).platesPerPackage, c.stored);
        EXPECT_EQ(st.control(Control::PackUnitEdit).text,
                  c.corrected ? QString::number(c.stored) : QString::fromLatin1(c.typed));
        EXPECT_EQ(st.ui.sounds.size(), sounds + (c.corrected ? 1 : 0));
        EXPECT_EQ(st.m600().log().texts().last(), QStringLiteral("SetPiecesPerPackage(%1)").arg(c.stored));
    }
}

TEST_F(QueueCommandsTest, DelayListSetsTheInkjetDelay)
{
    Station& st = run();
    // Entries are found by their text, so the test does not depend on the list order.
    const QStringList items = st.control(Control::DelayList).items;
    const int opens = st.m600().log().count(QStringLiteral("OpenInkjet"));
    // resendLayout is cleared first so that only the selection can set it again.
    st.state().resendLayout = false;
    st.form.userSelect(Control::DelayList, static_cast<int>(items.indexOf(QStringLiteral("350"))));
    EXPECT_EQ(params.PrintDelay, 350);
    EXPECT_TRUE(st.m600().log().texts().contains(QStringLiteral("SetPrintDelay(350)")));
    // Choosing 350 sets PrintDelay, sends SetPrintDelay(350) and opens the inkjet once more.
    EXPECT_EQ(st.m600().log().count(QStringLiteral("OpenInkjet")), opens + 1);
    EXPECT_TRUE(st.state().resendLayout);
    // An entry that reads as 0, or none at all, is ignored.
    st.form.setItems(Control::DelayList, items + QStringList{QStringLiteral("aus")});
    st.form.userSelect(Control::DelayList, static_cast<int>(items.size()));
    st.form.userSelect(Control::DelayList, 999);
    EXPECT_EQ(params.PrintDelay, 350);
}

namespace {

// One supplement-button case: the station's four texts, the noStandardText flag, and the expected
// icon and tooltip.
struct SupplementCase {
    const char* name;
    const char* add1;
    const char* add2;
    const char* std1;
    const char* std2;
    int noStandardText;
    int icon;
    const char* toolTip;
};

// Additional texts take precedence and give icon 158 with "first - second". Standard texts alone
// give 160 with a "Std Text:-->" prefix. Suppressed standard text or no text at all gives 157 with
// "Kein Zusatztext".
const SupplementCase kSupplementLooks[] = {
    {"Supplementary", "Kantenschutz", "", "Trocken lagern", "", 0, 158, "Kantenschutz - "},
    {"SecondOnly", "", "Zwischenlagen", "", "", 0, 158, " - Zwischenlagen"},
    {"Standard", "", "", "Trocken lagern", "Nicht stürzen", 0, 160, "Std Text:--> Trocken lagern - Nicht stürzen"},
    {"StandardSuppressed", "", "", "Trocken lagern", "", 1, 157, "Kein Zusatztext"},
    {"Nothing", "", "", "", "", 0, 157, "Kein Zusatztext"},
};

class SupplementButtonLook : public StationTest, public ::testing::WithParamInterface<SupplementCase> {};

} // namespace

TEST_P(SupplementButtonLook, FollowsTheStationsTexts)
{
    const SupplementCase& c = GetParam();
    start();
    MachineRecord& m = params.machine;
    toFixed(m.additionalText1, QString::fromUtf8(c.add1));
    toFixed(m.additionalText2, QString::fromUtf8(c.add2));
    toFixed(m.standardText1, QString::fromUtf8(c.std1));
    toFixed(m.standardText2, QString::fromUtf8(c.std2));
    m.noStandardText = c.noStandardText;
    // The button is shown only while supplementInfo is true, and each change takes effect through
    // RefreshControls.
    view->state().supplementInfo = true;
    view->RefreshControls();
    EXPECT_TRUE(control(Control::SupplementButton).visible);
    EXPECT_EQ(control(Control::SupplementButton).icon, c.icon);
    EXPECT_EQ(control(Control::SupplementButton).toolTip, QString::fromUtf8(c.toolTip));
    view->state().supplementInfo = false;
    view->RefreshControls();
    EXPECT_FALSE(control(Control::SupplementButton).visible);
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Texts, SupplementButtonLook, ::testing::ValuesIn(kSupplementLooks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueueCommandsTest, SupplementButtonReloadsTheStationTexts)
{
    Station& st = run();
    // The M600Init timer is stopped so that its interval after the click can only come from the
    // button.
    st.timers.stop(formtimer::M600Init);
    st.form.userClick(Control::SupplementButton);
    EXPECT_EQ(st.timers.intervalOf(formtimer::M600Init), QueueCommands::kM600InitDelayMs);
    *dbFailing = true;  // not found: nothing follows
    st.timers.stop(formtimer::M600Init);
    st.form.userClick(Control::SupplementButton);
    EXPECT_FALSE(st.timers.isActive(formtimer::M600Init));
}

TEST_F(QueueCommandsTest, CorrectionDialogShowsDonePackagesAndTakesNewCounts)
{
    Station& st = withPackages(3);
    ProductionState& s = st.state();
    st.view->ExecuteCommand(CommandId::PackageDone);
    st.view->ExecuteCommand(CommandId::PackageDone);
    CPrintList& list = *s.intakeList;

    CorrectionRequest seen;
    // Answers are used in order: 7 for the first quantity question, -2 for the second, then an
    // empty row list from the dialog.
    st.ui.answerQuantity(7);
    st.ui.answerQuantity(-2);  // out of range: the count stays
    st.ui.answerCorrection(std::vector<CorrectionRow>{});
    // Runs when the dialog opens: it saves the request and calls changeQuantity. Row 1 takes 7,
    // row 0 gets -2 and yields nullopt, and row 5 does not exist, so no answer is used for it.
    st.ui.onCorrection = [&](const CorrectionRequest& r) {
        seen = r;
        ASSERT_TRUE(r.changeQuantity);
        EXPECT_EQ(r.changeQuantity(1), std::optional<int>(7));
        EXPECT_EQ(r.changeQuantity(0), std::nullopt);
        EXPECT_EQ(r.changeQuantity(5), std::nullopt);  // no such row: not asked
    };
    EXPECT_TRUE(st.path().correction.Run(list));

    EXPECT_EQ(seen.stackIndex, 0);
    EXPECT_EQ(seen.articleText, QStringLiteral("Thermoplatte 1030"));
    EXPECT_EQ(seen.articleNumber, QStringLiteral("TP-0300-1030"));
    // Of three packages, two are done, and only those two become rows.
    ASSERT_EQ(seen.rows.size(), 2u);  // the open package is not shown
    EXPECT_EQ(seen.rows[1].entryIndex, 1);
    EXPECT_EQ(seen.rows[1].codeText, scenario::code(30));
    EXPECT_EQ(list.entries[1].packageCount, 7);
    EXPECT_EQ(list.entries[0].packageCount, 1);
    // Entry 0 keeps 1 and entry 1 now holds 7, so the done packages add up to 8 in memory and in
    // the saved file.
    EXPECT_EQ(list.CountPackages(true), 8);
    EXPECT_EQ(fileList(statePath()).CountPackages(true), 8);

    EXPECT_EQ(PrintListCorrection::Caption(seen.stackIndex), QStringLiteral("Liste der Chargen für Ablage1"));
    // Counts below 10 are padded with a leading space: 7 gives "-  7 -", 12 gives "- 12 -".
    EXPECT_EQ(PrintListCorrection::CountText(7), QStringLiteral("- %1 -").arg(QStringLiteral(" 7")));
    EXPECT_EQ(PrintListCorrection::CountText(12), QStringLiteral("- 12 -"));
    // Summed over the rows as handed to the dialog, each with count 1, the total is 2.
    EXPECT_EQ(PrintListCorrection::Sum(seen.rows), 2);
}

TEST_F(QueueCommandsTest, CorrectionDialogCancelledOrEmpty)
{
    Station& st = withPackages(1);
    st.view->ExecuteCommand(CommandId::PackageDone);
    // A cancelled dialog, given as nullopt, makes Run return false.
    st.ui.answerCorrection(std::nullopt);
    EXPECT_FALSE(st.path().correction.Run(*st.state().intakeList));
    // A dialog that hands back rows of open or unknown entries changes none of them.
    st.ui.answerCorrection(std::vector<CorrectionRow>{{0, {}, 4}, {9, {}, 4}, {-1, {}, 4}});
    ASSERT_TRUE(st.path().correction.Run(*st.state().intakeList));
    EXPECT_EQ(st.state().intakeList->entries[0].packageCount, 4);
    // A count of 100000 is rejected and entry 0 keeps 4.
    st.ui.answerCorrection(std::vector<CorrectionRow>{{0, {}, 100000}});
    ASSERT_TRUE(st.path().correction.Run(*st.state().intakeList));
    EXPECT_EQ(st.state().intakeList->entries[0].packageCount, 4);

    CPrintList empty;
    // An empty list returns false without opening the dialog, and scriptDone confirms that every
    // queued answer was used.
    EXPECT_FALSE(st.path().correction.Run(empty));  // no question at all
    EXPECT_TRUE(st.ui.scriptDone());
}
