/*
 * Tests the Qt operator UI's message boxes, its modeless boxes and the password dialog.
 * Parameterised cases map a numeric box type to the buttons, icon and default answer the box must
 * have. A fixture whose boxes close themselves after 50 ms checks the answers of modal boxes.
 * PasswordDialog is driven directly with a verify callback and a sound callback counted once per
 * wrong entry. passwordPrompt through the UI grants an empty StoredPassword without a prompt.
 */
#include "PasswordDialog.h"
#include "PopUpLibrary.h"
#include "QtOperatorUi.h"
#include "StoredPassword.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct BoxCase {
    int type;
    std::vector<const char*> buttons;
    int defaultAnswer;
    QMessageBox::Icon icon;
};

class MessageBoxTypes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTypes, ButtonsIconAndAnswers)
{
    const BoxCase& c = GetParam();
    QMessageBox box;
    QtOperatorUi::prepare(box, QStringLiteral("Text"), QString(), c.type);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Tessano"));
    EXPECT_EQ(box.icon(), c.icon);
    const QList<QAbstractButton*> buttons = box.buttons();
    ASSERT_EQ(buttons.size(), static_cast<qsizetype>(c.buttons.size()));
    QStringList texts;
    for (QAbstractButton* b : buttons)
        texts << b->text();
    // Only whether each button is present is checked, so the order of buttons in the box does not
    // matter.
    for (const char* expected : c.buttons)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    ASSERT_NE(box.defaultButton(), nullptr);
    // Clicking the default button and reading answerOf checks both which button is the default and
    // which answer it maps to.
    box.defaultButton()->click();
    EXPECT_EQ(QtOperatorUi::answerOf(box), c.defaultAnswer);
}

// As the table shows, the type combines an icon part and a button part: for example, 32 | 3 gives
// a question icon with Ja, Nein and Abbrechen, and Ja as the default.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxTypes,
    ::testing::Values(
        BoxCase{16, {"OK"}, msgbox::IdOk, QMessageBox::Critical},
        BoxCase{48 | 1, {"OK", "Abbrechen"}, msgbox::IdOk, QMessageBox::Warning},
        BoxCase{64 | 2, {"&Abbrechen", "&Wiederholen", "&Ignorieren"}, msgbox::IdAbort, QMessageBox::Information},
        BoxCase{32 | 3, {"&Ja", "&Nein", "Abbrechen"}, msgbox::IdYes, QMessageBox::Question},
        BoxCase{32 | 4 | 0x100, {"&Ja", "&Nein"}, msgbox::IdNo, QMessageBox::Question},
        // 37: question with "Wiederholen" and "Abbrechen", as the batch dialog asks.
        BoxCase{37, {"&Wiederholen", "Abbrechen"}, msgbox::IdRetry, QMessageBox::Question},
        BoxCase{0, {"OK"}, msgbox::IdOk, QMessageBox::NoIcon}));

class OperatorUiTest : public ::testing::Test {
protected:
    PopUpLibrary popUps;
    // The 50 ms auto-close lets modal boxes end by themselves, so a test never waits for a click.
    QtOperatorUi ui{popUps, QtOperatorUi::Options{{}, 50}};
};

TEST_F(OperatorUiTest, ModalBoxReturnsTheAnswerOfItsButton)
{
    // An auto-closed box answers as if the operator had closed it: IdCancel for the box with
    // Wiederholen and Abbrechen, and IdOk for a box with only OK.
    EXPECT_EQ(ui.messageBox(QStringLiteral("Wiederholen?"), QStringLiteral("GetBatch()"), 32 | 5 | 0x100),
              msgbox::IdCancel);
    EXPECT_EQ(ui.messageBox(QStringLiteral("Hinweis"), QString(), 64), msgbox::IdOk);
}

TEST_F(OperatorUiTest, ModelessBoxReturnsAtOnceWithoutOwner)
{
    // With an auto-close of 0, the boxes stay open, so they can be counted and inspected.
    QtOperatorUi lasting(popUps, QtOperatorUi::Options{{}, 0});
    lasting.modelessMessage(QStringLiteral("02 Ungültiges Prüfbit°"), QStringLiteral("Tessano Modul"), 16);
    lasting.modelessMessage(QStringLiteral("04 Neues Produkt. Maschine wird angehalten!"),
                            QStringLiteral("Tessano Modul"), 16);
    EXPECT_EQ(lasting.openModelessBoxes(), 2);
    QMessageBox* box = nullptr;
    // The box has no parent, so it is searched among the top-level widgets by its text.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->text() == QStringLiteral("02 Ungültiges Prüfbit°"))
            box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tessano Modul"));
}

class PasswordDialogTest : public ::testing::Test {
protected:
    bool run(const StoredPassword& expected, const QStringList& entries)
    {
        // Returns true at the first accepted entry. After each rejected entry it checks that the
        // dialog is still shown with the entry kept; sounds counts calls of the third callback.
        PasswordDialog dialog(QStringLiteral("Administrator Paßwort"),
                              [&](const QString& entry) { return expected.verify(entry); },
                              [this] { ++sounds; });
        dialog.show();
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okPushButton"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(edit->text().isEmpty());
        for (const QString& entry : entries) {
            edit->setText(entry);
            QTest::mouseClick(ok, Qt::LeftButton);
            if (dialog.result() == QDialog::Accepted)
                return true;
            // A wrong entry leaves the prompt open with what was typed.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(edit->text(), entry);
        }
        return false;
    }
    int sounds = 0;
};

TEST_F(PasswordDialogTest, OnlyTheExactTextIsAcceptedAfterAnyNumberOfTries)
{
    // The plain text and its hash must behave alike: a different case, a trailing blank and a
    // prefix are each refused with one sound.
    const std::optional<std::string> hash = StoredPassword::hash("Schaltmeister");
    ASSERT_TRUE(hash);
    for (const StoredPassword& expected : {StoredPassword("Schaltmeister"), StoredPassword(*hash)}) {
        sounds = 0;
        EXPECT_FALSE(run(expected, {QStringLiteral("schaltmeister"), QStringLiteral("Schaltmeister "),
                                    QStringLiteral("Schalt")}));
        EXPECT_EQ(sounds, 3);
        sounds = 0;
        // Twenty wrong entries and then the right one give twenty sounds, none for the accepted
        // entry.
        QStringList tries(20, QStringLiteral("falsch"));
        tries << QStringLiteral("Schaltmeister");
        EXPECT_TRUE(run(expected, tries));
        EXPECT_EQ(sounds, 20);
    }
}

TEST_F(PasswordDialogTest, PromptShowsTheCallersTextAndCancelRefuses)
{
    // The text passed in goes into the prompt label, while the window title stays fixed.
    PasswordDialog dialog(QStringLiteral("Notfall Paßwort"), [](const QString&) { return true; }, [] {});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Administratorkennung"));
    auto* prompt = dialog.findChild<QLabel*>(QStringLiteral("promptLabel"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), QStringLiteral("Notfall Paßwort"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelPushButton"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Ab&brechen"));
    dialog.show();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(OperatorUiTest, EmptyPasswordGrantsWithoutPromptAndAClosedPromptRefuses)
{
    // No dialog is shown for an empty password, so the 50 ms auto-close has nothing to close here.
    EXPECT_TRUE(ui.passwordPrompt(QStringLiteral("Administrator Paßwort"), StoredPassword()));
    // The prompt closes itself in this test set-up, as if the operator closed it.
    EXPECT_FALSE(ui.passwordPrompt(QStringLiteral("Administrator Paßwort"), StoredPassword("x")));
}

} // namespace
