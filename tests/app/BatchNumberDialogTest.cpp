/*
 * Drives the batch number dialog through its line edit with typed text, Return and Escape. The
 * dialog's message callback is replaced by one that stores each text, caption and type in
 * messages. A ten-character entry is accepted without a message. The shorter and longer entries
 * tried here each give exactly one stop message, empty the field and leave the dialog open, with
 * focus back in the field for another try.
 */
#include "BatchNumberDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Message {
    QString text;
    QString caption;
    int type = 0;
};

class BatchNumberDialogTest : public ::testing::Test {
protected:
    // The request shows in the dialog as job 41003, as date 05.03.24 built from day 5, month 3 and
    // year 24, and as quarter hour 7.
    BatchNumberDialogTest()
        : dialog(BatchRequest{41003, 5, 3, 24, 7},
                 [this](const QString& text, const QString& caption, int type) {
                     messages.push_back({text, caption, type});
                 })
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    QLineEdit* edit() { return dialog.findChild<QLineEdit*>(QStringLiteral("batchLineEdit")); }
    QString label(const char* name) { return dialog.findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    void type(const QString& text)
    {
        QTest::keyClicks(edit(), text);
        QTest::keyClick(edit(), Qt::Key_Return);
    }

    // Declared before the dialog, so it is constructed before the callback that fills it can run,
    // and it outlives the dialog.
    std::vector<Message> messages;
    BatchNumberDialog dialog;
};

TEST_F(BatchNumberDialogTest, ShowsThePackageItAsksFor)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Batchnummern einlesen"));
    EXPECT_EQ(label("jobValueLabel"), QStringLiteral("41003"));
    EXPECT_EQ(label("dateValueLabel"), QStringLiteral("05.03.24"));
    EXPECT_EQ(label("quarterHourValueLabel"), QStringLiteral("7"));
    // The field admits 11 characters, one more than a valid number, so the too-long case can be
    // typed.
    EXPECT_EQ(edit()->maxLength(), 11);
    EXPECT_EQ(dialog.focusWidget(), edit());
}

TEST_F(BatchNumberDialogTest, TenCharactersAreTaken)
{
    type(QStringLiteral("C240305017"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.batch(), QStringLiteral("C240305017"));
}

struct WrongCase {
    const char* typed;
    const char* text;
};

class BatchNumberWrongLength : public BatchNumberDialogTest, public ::testing::WithParamInterface<WrongCase> {};

TEST_P(BatchNumberWrongLength, IsExplainedAndTheFieldEmptied)
{
    const WrongCase& c = GetParam();
    type(QString::fromUtf8(c.typed));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Batchnummer einlesen"));
    EXPECT_EQ(messages[0].type, msgbox::Stop);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(edit()->text().isEmpty());
    EXPECT_EQ(dialog.focusWidget(), edit());

    // The next try with a good number goes through.
    type(QStringLiteral("C240305017"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.batch(), QStringLiteral("C240305017"));
}

// Lengths 9, 11, 0 and 4 lie around the ten that are accepted; the count in parentheses is the
// length typed.
INSTANTIATE_TEST_SUITE_P(
    Lengths, BatchNumberWrongLength,
    ::testing::Values(
        WrongCase{"C24030501", "Die Batchnummer: C24030501 scheint nicht gültig zu sein.\nZu kurz(9)"},
        WrongCase{"C2403050177", "Die Batchnummer: C2403050177 scheint nicht gültig zu sein.\nZu lang(11)"},
        WrongCase{"", "Die Batchnummer:  scheint nicht gültig zu sein.\nZu kurz(0)"},
        // A placeholder in the typed text stays text.
        WrongCase{"%1%2", "Die Batchnummer: %1%2 scheint nicht gültig zu sein.\nZu kurz(4)"}));

TEST_F(BatchNumberDialogTest, EscapeCancels)
{
    QTest::keyClicks(edit(), QStringLiteral("C240305017"));
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.empty());
}

} // namespace
