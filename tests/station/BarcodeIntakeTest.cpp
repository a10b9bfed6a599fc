// Bad barcodes from the scanner and the hand, the halts per operating mode, unknown jobs
// and the station without a database.
#include "ScenarioFixture.h"

#include "BarcodeIntake.h"

namespace {

// Each digit is moved by its offset from '0' onto the full-width digit block starting at U+FF10.
// The text looks like digits but is not made of ASCII digits.
QString fullWidth(const QString& digits)
{
    QString out;
    for (QChar c : digits)
        out += QChar(0xFF10 + (c.unicode() - u'0'));
    return out;
}

// Appends a two-digit check number one above the right one to a sixteen-character code. The % 100
// turns 99 into 00, and %02d pads, so 7 becomes "08"; the result is always eighteen characters.
QString wrongCheckNumber(const QString& code16)
{
    // The Latin-1 bytes give BarcodeCheckNumberOf a zero-terminated buffer.
    const QByteArray first = code16.toLatin1();
    const int right = BarcodeCheckNumberOf(first.constData());
    return code16 + QString::asprintf("%02d", (right + 1) % 100);
}

struct GarbageCase {
    const char* name;
    // A function, so each case's text is built when its test runs.
    QString (*text)();
    bool checkFails;  // a code whose check fails: error 2 and two misreads
};

// Cases without a failing check are refused as a single misread with no error box. They cover the
// wrong lengths 14, 17 and 21, a 5000-character text, a line feed, an embedded zero, non-ASCII
// digits and job zero.
const GarbageCase kGarbage[] = {
    {"Empty", [] { return QString(); }, false},
    {"Letters", [] { return QStringLiteral("ABCDEFGHIJKLMNOP"); }, false},
    {"FourteenDigits", [] { return scenario::code(30).left(14); }, false},
    {"SeventeenDigits", [] { return scenario::code(30) + QLatin1Char('1'); }, false},
    {"TwentyOneDigits", [] { return scenario::code(30) + QStringLiteral("12345"); }, false},
    {"OverLong", [] { return QString(5000, QLatin1Char('7')); }, false},
    {"TrailingLineFeed", [] { return scenario::code(30) + QLatin1Char('\n'); }, false},
    {"EmbeddedZero", [] { return scenario::code(30) + QChar(0) + QStringLiteral("99"); }, false},
    {"FullWidthDigits", [] { return fullWidth(scenario::code(30)); }, false},
    {"JobZero", [] { return scenario::code(30, 0); }, false},
    {"WrongCheckNumber", [] { return wrongCheckNumber(scenario::code(30)); }, true},
    {"MonthThirteen", [] { return QStringLiteral("2413173003141001"); }, true},
    {"QuarterHour96", [] { return scenario::code(96); }, true},
};

class ScannerGarbage : public ScenarioTest, public ::testing::WithParamInterface<GarbageCase> {};

} // namespace

TEST_P(ScannerGarbage, IsRefusedAndTheAcceptedPackagesStay)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    // The state file's bytes are taken after the good package, so the refused text is proven to
    // write nothing.
    const QByteArray fileBefore = fileBytes(statePath());
    const QString text = GetParam().text();

    ASSERT_TRUE(st.scanner().present(text));

    const ProductionState& s = st.state();
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(s.intakeList->entries.size(), 1u);
    EXPECT_EQ(fileBytes(statePath()), fileBefore);
    EXPECT_EQ(fromFixed(s.currentRecord.barcode.codeText), scenario::code(30));
    // The field shows the text cut to kMaxTextLength, which the 5000-character case checks.
    EXPECT_EQ(st.control(Control::BarcodeField).text, text.left(BarcodeIntake::kMaxTextLength));
    if (GetParam().checkFails) {
        EXPECT_EQ(s.misreadCount, 2);
        EXPECT_EQ(st.errorBoxes(), strs({"02 Ungültiges Prüfbit°"}));
        EXPECT_EQ(st.frame.status(), QStringLiteral("Ungültiges Prüfbit!"));
    } else {
        EXPECT_EQ(s.misreadCount, 1);
        EXPECT_TRUE(st.errorBoxes().isEmpty());
        EXPECT_EQ(st.frame.status(), QStringLiteral("Barcode eingelesen"));
    }
    // The misread field mirrors the counter, whichever branch ran.
    EXPECT_EQ(st.control(Control::ActualMisreadsField).text, QString::number(s.misreadCount));

    // The next good package is taken as before.
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    EXPECT_EQ(st.queue().rowCount(), 2);
    // An accepted package resets the misread counter to zero.
    EXPECT_EQ(s.misreadCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScannerGarbage, ::testing::ValuesIn(kGarbage),
                         [](const auto& info) { return std::string(info.param.name); });

// With the check sum off, a code whose check number is wrong is queued as the second row. It is
// stored with checkSumUsed 0 and raises no error box.
TEST_F(ScenarioTest, WithoutCheckSumAFailingCheckIsAccepted)
{
    settings.UseCheckSum = 0;
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::longCode(30)));
    ASSERT_TRUE(st.scanner().present(wrongCheckNumber(scenario::code(30))));
    ASSERT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(st.state().intakeList->entries[1].checkSumUsed, 0);
    EXPECT_EQ(st.state().intakeList->entries[1].codeKind, 3);
    EXPECT_TRUE(st.errorBoxes().isEmpty());
}

TEST_F(ScenarioTest, HandTypedCodesOfTheWrongLengthKeepTheDialogOpen)
{
    Station& st = run();
    const QString bad[] = {QString(), QStringLiteral("123"), scenario::code(30) + QLatin1Char('1'),
                           scenario::longCode(30) + QLatin1Char('1'), QString(400, QLatin1Char('9'))};
    // All answers are queued before the command runs. Each of the five wrong lengths gets a sound
    // and the dialog again, and the final nullopt closes it.
    for (const QString& text : bad)
        st.ui.answerHandEntry(text);
    st.ui.answerHandEntry(std::nullopt);  // the operator gives up
    st.view->ExecuteCommand(CommandId::EnterBarcode);
    EXPECT_EQ(std::count(st.ui.sounds.begin(), st.ui.sounds.end(), msgbox::Exclamation), 5);
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_EQ(st.state().misreadCount, 0);
    // The open flag is cleared once the operator gives up.
    EXPECT_FALSE(st.state().handEntryOpen);

    // Sixteen characters pass the dialog; what is no code is then refused as a misread.
    st.ui.answerHandEntry(QStringLiteral("ABCDEFGHIJKLMNOP"));
    // EnterBarcodeByHand returns 0 when the text is refused and 1 when a package is queued.
    EXPECT_EQ(st.path().barcodes.EnterBarcodeByHand(), 0);
    EXPECT_EQ(st.state().misreadCount, 1);
    st.ui.answerHandEntry(scenario::code(30));
    EXPECT_EQ(st.path().barcodes.EnterBarcodeByHand(), 1);
    EXPECT_EQ(st.queue().rowCount(), 1);

    // A second hand entry while one is open is refused at once.
    st.state().handEntryOpen = true;
    EXPECT_EQ(st.path().barcodes.EnterBarcodeByHand(), 0);
    EXPECT_TRUE(st.ui.scriptDone());
}

namespace {

struct HaltCase {
    const char* name;
    int appType;
    const char* productError;
    const char* machineError;  // null: the package of another machine is accepted
};

// Modes 0, 1 and 2 differ in the texts shown. Only mode 2 takes a package from another machine
// without an error.
const HaltCase kHalts[] = {
    {"Standard", 0, "04 Neues Produkt. Maschine wird angehalten!", "06 Neues Produkt. Maschine wird angehalten!"},
    {"SemiAutomatic", 1, "05 Neues Produkt. Produktion kann nicht fortgesetzt werden",
     "07 Neues Produkt. Produktion kann nicht fortgesetzt werden"},
    {"DirectOffline", 2, "05 Neues Produkt. Produktion kann nicht fortgesetzt werden", nullptr},
};

class HaltByMode : public ScenarioTest, public ::testing::WithParamInterface<HaltCase> {};

} // namespace

TEST_P(HaltByMode, NewProductAndNewMachine)
{
    const HaltCase& c = GetParam();
    settings.AppType = c.appType;
    settings.InputFromScanner = 1;
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    // Halts are counted before and after each scan, so halts from earlier steps do not matter.
    const auto halts = [&st] { return st.ioBoard().log().count(QStringLiteral("Halt")); };

    int before = halts();
    // A package of another product's job halts the machine once and is not queued.
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kOtherProductJob)));
    EXPECT_EQ(halts(), before + 1);
    EXPECT_EQ(st.errorBoxes(), QStringList{QString::fromUtf8(c.productError)});
    EXPECT_EQ(st.queue().rowCount(), 1);

    before = halts();
    // Same job, machine 4: with a machine error the package is refused, the first machine stays
    // and the board stays stopped. Otherwise the package is queued under machine 4 and the board
    // runs again.
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kJob, 4)));
    EXPECT_EQ(halts(), before + 1);
    if (c.machineError) {
        EXPECT_EQ(st.errorBoxes(), QStringList{QString::fromUtf8(c.machineError)});
        EXPECT_EQ(st.frame.status(), QStringLiteral("Neue Produktionsmaschine. Maschine wird angehalten!"));
        EXPECT_EQ(st.queue().rowCount(), 1);
        EXPECT_EQ(st.state().intakeList->machineNumber, static_cast<uint32_t>(scenario::kMachine));
        EXPECT_FALSE(st.ioBoard().running());
    } else {
        // Halted and released again with the new machine.
        EXPECT_TRUE(st.errorBoxes().isEmpty());
        EXPECT_EQ(st.queue().rowCount(), 2);
        EXPECT_EQ(st.state().intakeList->machineNumber, 4u);
        EXPECT_TRUE(st.ioBoard().running());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HaltByMode, ::testing::ValuesIn(kHalts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioTest, UnknownJobIsRefusedAndLeavesNoMachineBehind)
{
    Station& st = run();
    // The OK answer is queued for the "unknown job" box that the scan raises.
    st.ui.answerMessageBox(msgbox::IdOk);
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kUnknownJob, 8)));
    ASSERT_FALSE(st.ui.asked.empty());
    EXPECT_EQ(st.ui.asked.back().text, QStringLiteral("Unbekannter Auftrag: 49999"));
    EXPECT_EQ(st.ui.asked.back().caption, QStringLiteral("Neuer Barcode"));
    EXPECT_EQ(st.ui.asked.back().type, msgbox::Stop);
    const ProductionState& s = st.state();
    EXPECT_EQ(st.queue().rowCount(), 0);
    EXPECT_EQ(s.intakeList->jobNumber, 0u);
    EXPECT_EQ(s.intakeList->machineNumber, 0u);
    // The refused package counts as one misread, and job and machine stay at 0.
    EXPECT_EQ(s.misreadCount, 1);

    // The job that follows belongs to the machine of its own first package.
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kJob, 5)));
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kJob, 5)));
    EXPECT_EQ(st.queue().rowCount(), 2);
    EXPECT_EQ(s.intakeList->machineNumber, 5u);
    EXPECT_TRUE(st.errorBoxes().isEmpty());
}

TEST_F(ScenarioTest, WithoutDatabaseTheJobIsTakenUncheckedInEmergencyMode)
{
    bindDatabase = false;
    settings.EmergencyPassword.clear();  // no prompt: emergency mode at once
    // Empty list files are created so that loading them in emergency mode finds them and raises no
    // "cannot open" box.
    for (const char* name : {"ARTSTAM.LST", "ARTVAR.LST"}) {
        QFile lists(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
    }
    Station& st = run();
    ASSERT_TRUE(emergencyMode);
    // No database to ask for the batch: the operator's batch is taken as it is.
    st.ui.answerBatch(QStringLiteral("N240517001"));
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kUnknownJob)));
    EXPECT_EQ(st.queue().rowCount(), 1);
    EXPECT_EQ(st.state().intakeList->jobNumber, static_cast<uint32_t>(scenario::kUnknownJob));
    EXPECT_EQ(st.state().batchNumber, QStringLiteral("N240517001"));
    EXPECT_EQ(st.frame.titles.last(), QStringLiteral("  ----> NOTFALLMODUS"));
    // The operator is invited to type the batch number in the form.
    processPosted();
    EXPECT_FALSE(st.control(Control::BatchField).readOnly);
}
