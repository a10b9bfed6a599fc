/*
 * Tests HandEntryDialog, which takes a barcode either typed by the operator or delivered by a hand
 * scanner through the CScanners proxy. A code is accepted only at 16 or 18 characters; a wrong
 * length on Enter plays the sound callback and leaves the entry in place, while scanned codes of a
 * wrong length are silently ignored. The scanner is opened on the given port while the dialog is
 * shown and closed when it ends. Port 0 leaves the scanner untouched, and a proxy with nothing
 * bound still allows typed entry.
 */
#include "HandEntryDialog.h"

#include "CScanners.h"
#include "SimScanner.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dialog with a simulated hand scanner; the scanner's calls and the sounds are recorded.
class HandEntryDialogTest : public ::testing::Test {
protected:
    // Port 3 is the default; a subclass passes 0 to test the case without a scanner.
    explicit HandEntryDialogTest(int port = 3)
    {
        auto sim = std::make_unique<SimScanner>();
        // The raw pointer is taken before ownership moves into the proxy, so the test can inspect
        // the simulated scanner while the proxy keeps it alive.
        scanner = sim.get();
        proxy.bind(std::move(sim));
        // The third argument is the sound callback; here it only counts how often the dialog asks
        // for a sound.
        dialog = std::make_unique<HandEntryDialog>(proxy, port, [this] { ++sounds; });
    }

    // The entry field is found by its objectName on every call.
    QLineEdit* edit() { return dialog->findChild<QLineEdit*>(QStringLiteral("barcodeLineEdit")); }

    void open()
    {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // The proxy is declared before the dialog, so the dialog is destroyed first while the scanner
    // it uses still exists.
    CScanners proxy;
    SimScanner* scanner = nullptr;
    int sounds = 0;
    std::unique_ptr<HandEntryDialog> dialog;
};

struct TypedCase {
    const char* typed;
    bool accepted;
    const char* barcode;  // what the dialog hands back when accepted
};

class HandEntryTyped : public HandEntryDialogTest, public ::testing::WithParamInterface<TypedCase> {};

// Keyboard focus must start in the entry field. An accepted entry closes the dialog without a
// sound, and a rejected one keeps it open with exactly one sound.
TEST_P(HandEntryTyped, EnterTakesOnlySixteenOrEighteenCharacters)
{
    const TypedCase& c = GetParam();
    open();
    ASSERT_EQ(dialog->focusWidget(), edit());
    QTest::keyClicks(edit(), QString::fromLatin1(c.typed));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(dialog->isVisible(), !c.accepted);
    EXPECT_EQ(sounds, c.accepted ? 0 : 1);
    if (c.accepted) {
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->barcode(), QString::fromLatin1(c.barcode));
    } else {
        // The operator corrects the entry in place.
        EXPECT_EQ(edit()->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->focusWidget(), edit());
    }
}

// Only 16 and 18 characters are accepted; 17, 15 and an empty entry are refused.
INSTANTIATE_TEST_SUITE_P(
    Lengths, HandEntryTyped,
    ::testing::Values(TypedCase{"2401012403141001", true, "2401012403141001"},
                      TypedCase{"240101240314100132", true, "240101240314100132"},
                      TypedCase{"24010124031410013", false, nullptr},
                      TypedCase{"240101240314100", false, nullptr},
                      TypedCase{"", false, nullptr},
                      // The field holds 18 characters; the rest of a longer entry is lost.
                      TypedCase{"2401012403141001329", true, "240101240314100132"}));

TEST_F(HandEntryDialogTest, HandScannerIsOpenedOnItsPortAndClosedWhenTheDialogEnds)
{
    EXPECT_FALSE(scanner->isOpen());
    open();
    ASSERT_TRUE(scanner->isOpen());
    // The first argument of the logged open call is the dialog's port, and it is the only call
    // made when the dialog opens.
    EXPECT_EQ(scanner->log().texts(), QStringList{QStringLiteral("OpenScanner(3, 2)")});
    // Escape rejects the dialog, which must close the scanner exactly once.
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(scanner->isOpen());
    EXPECT_EQ(scanner->log().count(QStringLiteral("CloseScanner")), 1);
}

TEST_F(HandEntryDialogTest, ScannedCodeOfAValidLengthIsTakenAtOnce)
{
    open();
    // Codes of a wrong length from the scanner are dropped without a sound and are not copied into
    // the field.
    ASSERT_TRUE(scanner->present(QStringLiteral("24010124031410013")));  // 17: ignored
    ASSERT_TRUE(scanner->present(QStringLiteral("24")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(edit()->text().isEmpty());
    EXPECT_EQ(sounds, 0);

    // An 18-character scan accepts the dialog at once, with no Enter needed, and closes the
    // scanner.
    ASSERT_TRUE(scanner->present(QStringLiteral("240101240314100132")));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->barcode(), QStringLiteral("240101240314100132"));
    EXPECT_FALSE(scanner->isOpen());
}

TEST_F(HandEntryDialogTest, CancelButtonEndsWithoutCode)
{
    open();
    QTest::keyClicks(edit(), QStringLiteral("2401012403141001"));
    // Cancel rejects the dialog, and no barcode is handed back even though a valid code had been
    // typed.
    dialog->findChild<QPushButton*>(QStringLiteral("cancelPushButton"))->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->barcode().isEmpty());
}

class HandEntryWithoutScanner : public HandEntryDialogTest {
protected:
    HandEntryWithoutScanner() : HandEntryDialogTest(0) {}
};

TEST_F(HandEntryWithoutScanner, PortZeroLeavesTheScannerAlone)
{
    open();
    QTest::keyClicks(edit(), QStringLiteral("2401012403141001"));
    // The keypad Enter key accepts like Return.
    QTest::keyClick(edit(), Qt::Key_Enter);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // With port 0 the scanner gets no call at all, not even an open.
    EXPECT_TRUE(scanner->log().calls().empty());
}

TEST(HandEntryAbsentScanner, DialogWorksWithoutAnyScannerImplementation)
{
    // No scanner implementation is bound, yet opening on port 2 must neither fail nor stop typed
    // entry from being accepted.
    CScanners empty;
    int sounds = 0;
    HandEntryDialog dialog(empty, 2, [&sounds] { ++sounds; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("barcodeLineEdit"));
    QTest::keyClicks(edit, QStringLiteral("2401012403141001"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sounds, 0);
}

} // namespace
