// The pallet change with and without its question, a backup that cannot be written, the
// two stacks and the stock-receipt mode.
#include "ScenarioFixture.h"

#include "PalletChange.h"

#include <QDir>

// Adds to the scenario fixture a helper that brings the station to a running job with open
// packages, part of them printed.
class PalletChangeTest : public ScenarioTest {
protected:
    // A job with three packages, the first of them printed.
    Station& withOpenPackages()
    {
        Station& st = run();
        // Three scans of the same code give three packages; the tests below rely on there being
        // exactly three, since three is what the backup must later hold.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(st.scanner().present(scenario::code(30)));
        // After PackageDone the tests expect printedCount 1 and two rows left in the queue, so
        // exactly one of the three counts as printed and two stay open.
        st.view->ExecuteCommand(CommandId::PackageDone);
        return st;
    }
};

TEST_F(PalletChangeTest, UnprintedPackagesAreOnlyDiscardedWhenTheOperatorSaysSo)
{
    Station& st = withOpenPackages();
    // A snapshot of the state file, so that a refused change can be shown to have written nothing
    // at all.
    const QByteArray stateBefore = fileBytes(statePath());

    // The answer is scripted before the command, because the question is asked and answered inside
    // ExecuteCommand.
    st.ui.answerMessageBox(msgbox::IdNo);
    st.view->ExecuteCommand(CommandId::PalletChange);
    EXPECT_EQ(st.ui.asked.back().text, QStringLiteral("Es gibt noch nicht gedruckte Packete!\nTrotzdem Palettenwechsel?"));
    EXPECT_EQ(st.ui.asked.back().caption, QStringLiteral("Palettenwechsel"));
    EXPECT_EQ(st.ui.asked.back().type, msgbox::Question | msgbox::YesNo);
    // Refusing leaves everything as it was: two open rows, one printed package, the job on the
    // intake list, no backup file and an unchanged state file.
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().printedCount, 1);
    EXPECT_EQ(st.state().intakeList->jobNumber, static_cast<uint32_t>(scenario::kJob));
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_EQ(fileBytes(statePath()), stateBefore);

    // With Yes the same command archives all three packages (printed or not) into the backup,
    // empties the stack on disk and in the queue, and leaves archiving off.
    st.ui.answerMessageBox(msgbox::IdYes);
    st.view->ExecuteCommand(CommandId::PalletChange);
    EXPECT_EQ(fileList(backupPath()).entries.size(), 3u);
    EXPECT_TRUE(fileList(statePath()).entries.empty());
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_FALSE(st.state().archiving);
    // The archived pallet stays in lastPrintedList with all three entries.
    EXPECT_EQ(st.state().lastPrintedList.entries.size(), 3u);
}

TEST_F(PalletChangeTest, WithoutQuestionAtTheEndOfAPrintedTicket)
{
    Station& st = withOpenPackages();
    // ChangePallet(false) is the variant with no question: it archives all three packages although
    // two are unprinted, and no scripted answer is needed.
    st.path().pallet.ChangePallet(false);
    EXPECT_EQ(fileList(backupPath()).entries.size(), 3u);
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_TRUE(st.ui.scriptDone());
}

// A backup that cannot be written must not cost the stack. The change is refused as a whole and
// can be repeated.
TEST_F(PalletChangeTest, BackupThatCannotBeWrittenKeepsTheStack)
{
    Station& st = withOpenPackages();
    const QByteArray stateBefore = fileBytes(statePath());
    // A directory at the backup file's path makes the save fail.
    ASSERT_TRUE(QDir().mkpath(backupPath()));  // something else is in the way
    st.path().pallet.ChangePallet(false);
    // Exactly one message, the document error; nothing else is reported.
    EXPECT_EQ(st.documentMessages, strs({"Fehler beim Speichern des Dokuments."}));
    // Queue, intake entries, printed count, running job, archiving flag and state file bytes are
    // all unchanged, so the stack is exactly as before the attempt.
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().intakeList->entries.size(), 3u);
    EXPECT_EQ(st.state().printedCount, 1);
    EXPECT_EQ(st.state().currentRecord.jobNumber, scenario::kJob);
    EXPECT_FALSE(st.state().archiving);
    EXPECT_EQ(fileBytes(statePath()), stateBefore);

    // Once the way is clear the change goes through.
    ASSERT_TRUE(QDir(backupPath()).removeRecursively());
    // The failed attempt leaves nothing behind that blocks a retry: the same call now archives all
    // three packages.
    st.path().pallet.ChangePallet(false);
    EXPECT_EQ(fileList(backupPath()).entries.size(), 3u);
    EXPECT_EQ(st.queue().rowCount(), 0);
}

TEST_F(PalletChangeTest, EmptyStackIsNotArchivedButTheRestRuns)
{
    Station& st = run();
    // Halts are counted before the change, so the check measures exactly the one that the change
    // adds.
    const int halts = st.ioBoard().log().count(QStringLiteral("Halt"));
    // With nothing on the stack no backup is written, but the change still halts the IO board
    // once, leaves the state file's stack empty and sets sendJobToInkjet.
    st.view->ExecuteCommand(CommandId::PalletChange);
    EXPECT_FALSE(QFile::exists(backupPath()));
    EXPECT_EQ(st.ioBoard().log().count(QStringLiteral("Halt")), halts + 1);
    EXPECT_TRUE(fileList(statePath()).entries.empty());
    EXPECT_TRUE(st.state().sendJobToInkjet);
}

namespace {

// One row of the stack-switch table: app type, the Ableger2 setting, and the ablageIndex expected
// after one click.
struct AblageCase {
    const char* name;
    int appType;
    int ableger2;
    int index;  // after the first switch
};

// Only app types 2 and 3 with Ableger2 set switch to index 1. Type 2 without the second stack, and
// types 0 and 1 even with Ableger2 set, stay on index 0.
const AblageCase kAblage[] = {
    {"DirectWithSecondStack", 2, 1, 1}, {"BulkWithSecondStack", 3, 1, 1}, {"DirectWithoutSecondStack", 2, 0, 0},
    {"PlainStation", 0, 1, 0},          {"SemiAutomatic", 1, 1, 0},
};

class AblageSwitch : public ScenarioTest, public ::testing::WithParamInterface<AblageCase> {};

} // namespace

TEST_P(AblageSwitch, SecondStackOnlyWhereItExists)
{
    const AblageCase& c = GetParam();
    // The settings are set before run(), since the station reads them when it starts.
    settings.AppType = c.appType;
    settings.Ableger2 = c.ableger2;
    settings.InputFromScanner = 1;
    Station& st = run(false);
    ProductionState& s = st.state();
    // A non-zero count, so that the reset to 0 by the click is visible.
    s.printedCount = 4;
    st.form.userClick(Control::AblageButton);
    EXPECT_EQ(s.ablageIndex, c.index);
    // intakeList follows the index: stackList2 for index 1, otherwise stackList1.
    EXPECT_EQ(s.intakeList, c.index == 1 ? &s.stackList2 : &s.stackList1);
    // The counter and its field are reset on every click, even where the index stays 0.
    EXPECT_EQ(s.printedCount, 0);
    EXPECT_EQ(st.control(Control::PrintedCountField).text, QStringLiteral("0"));
    // Only where a second stack exists does the caption name the active stack, and a second click
    // switches back to stack 1.
    if (c.index == 1) {
        EXPECT_EQ(st.control(Control::AblageButton).caption, QStringLiteral("Ablage 2"));
        st.form.userClick(Control::AblageButton);
        EXPECT_EQ(s.intakeList, &s.stackList1);
        EXPECT_EQ(st.control(Control::AblageButton).caption, QStringLiteral("Ablage 1"));
    }
}

// The case's name becomes the test name, so a failure shows the mode it belongs to.
INSTANTIATE_TEST_SUITE_P(Modes, AblageSwitch, ::testing::ValuesIn(kAblage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioTest, StockReceiptModeIsSwitchedAfterAQuestion)
{
    // App type 2 starts in stock-receipt mode, which the ASSERT below checks before any click.
    settings.AppType = 2;
    settings.InputFromScanner = 1;
    Station& st = run(false);
    ASSERT_TRUE(st.state().stockReceipt);

    // Yes to the question leaves stock receipt, and the button caption changes to match.
    st.ui.answerMessageBox(msgbox::IdYes);
    st.form.userClick(Control::StockReceiptButton);
    EXPECT_EQ(st.ui.asked.back().text, QStringLiteral("Soll auf normale Verpackung umgestellt werden?"));
    EXPECT_EQ(st.ui.asked.back().caption, QStringLiteral("Lagerzugangsmodus"));
    EXPECT_FALSE(st.state().stockReceipt);
    EXPECT_EQ(st.control(Control::StockReceiptButton).caption, QStringLiteral("Nur VP"));

    // No to the opposite question keeps the mode and the caption: the question alone changes
    // nothing.
    st.ui.answerMessageBox(msgbox::IdNo);
    st.form.userClick(Control::StockReceiptButton);
    EXPECT_EQ(st.ui.asked.back().text, QStringLiteral("Soll auf Lagerzugang umgestellt werden?"));
    EXPECT_FALSE(st.state().stockReceipt);
    EXPECT_EQ(st.control(Control::StockReceiptButton).caption, QStringLiteral("Nur VP"));
}
