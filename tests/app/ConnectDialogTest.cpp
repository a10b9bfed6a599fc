/*
 * Drives the connection dialog through keyboard and button input and checks which choice it closes
 * with, then checks how it looks when it opens. Each parameterised case shows the dialog and waits
 * until it is exposed. It then runs one operation and expects the dialog hidden, with choice()
 * equal to the expected ConnectChoice and the QDialog result() equal to that choice's integer
 * value. A separate test checks the title, the label, both list entries in order, the default
 * button, the missing close and system-menu hints, and the initial focus on the list. Widgets are
 * found by object name, so renaming them in the dialog breaks every lookup here.
 */
#include "ConnectDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One parameterised case: the name used as the gtest suffix, the input applied to the shown
// dialog, and the choice the dialog must end with.
struct ChoiceCase {
    const char* name;
    std::function<void(ConnectDialog&)> operate;
    ConnectChoice choice;
};

class ConnectDialogChoices : public ::testing::TestWithParam<ChoiceCase> {};

// Looks the database list up by object name; a null result would crash the key clicks that use it
// rather than fail the test.
QComboBox* combo(ConnectDialog& d) { return d.findChild<QComboBox*>(QStringLiteral("databaseComboBox")); }
// Dereferences the lookup directly, so an unknown button name crashes the test instead of failing
// it.
void click(ConnectDialog& d, const char* button) { d.findChild<QPushButton*>(QString::fromLatin1(button))->click(); }

TEST_P(ConnectDialogChoices, EndsWithItsCode)
{
    const ChoiceCase& c = GetParam();
    ConnectDialog dialog;
    dialog.show();
    // Key clicks need a mapped window; without this wait the first keystroke could reach no
    // widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    c.operate(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.choice(), c.choice);
    // The result code itself must be the enum's integer value, not merely Accepted or Rejected.
    EXPECT_EQ(dialog.result(), static_cast<int>(c.choice));
}

// The last argument turns each case's name into the test name, so the names must be unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Operations, ConnectDialogChoices,
    ::testing::Values(
        ChoiceCase{"EnterTakesStandard", [](ConnectDialog& d) { QTest::keyClick(combo(d), Qt::Key_Return); },
                   ConnectChoice::Standard},
        ChoiceCase{"BackupThenEnter",
                   [](ConnectDialog& d) {
                       // Down moves the list from its first entry, Standard, to Backup before
                       // Return confirms it.
                       QTest::keyClick(combo(d), Qt::Key_Down);
                       QTest::keyClick(combo(d), Qt::Key_Return);
                   },
                   ConnectChoice::Backup},
        ChoiceCase{"OkButton", [](ConnectDialog& d) { click(d, "okPushButton"); }, ConnectChoice::Standard},
        ChoiceCase{"RetryButton", [](ConnectDialog& d) { click(d, "retryPushButton"); }, ConnectChoice::Retry},
        ChoiceCase{"EmergencyButton", [](ConnectDialog& d) { click(d, "emergencyPushButton"); },
                   ConnectChoice::Emergency},
        ChoiceCase{"EscapeIsRetry", [](ConnectDialog& d) { QTest::keyClick(combo(d), Qt::Key_Escape); },
                   ConnectChoice::Retry},
        ChoiceCase{"BackupThenEscapeIsStillRetry",
                   [](ConnectDialog& d) {
                       // Escape ignores the Backup selection: cancelling gives Retry whatever the
                       // list shows.
                       QTest::keyClick(combo(d), Qt::Key_Down);
                       QTest::keyClick(combo(d), Qt::Key_Escape);
                   },
                   ConnectChoice::Retry},
        ChoiceCase{"ClosedIsRetry", [](ConnectDialog& d) { d.close(); }, ConnectChoice::Retry}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(ConnectDialogTest, OffersStandardFirstWithoutCloseButton)
{
    ConnectDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Verbinde mit Server"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("databaseLabel"))->text(), QStringLiteral("Datenbank auswählen"));
    QComboBox* list = combo(dialog);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Standard"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Backup"));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("okPushButton"))->isDefault());
    // Without a close button or system menu the window offers no close control; a close() from
    // code still ends as Retry, as the last case shows.
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(dialog.focusWidget(), list);
}

} // namespace
