/*
 * Checks the dialog that lists one stack's packages for correction, together with the quantity
 * dialog used to change one package count. The fixture builds the list dialog from a three-row
 * request and a scripted quantity callback. Each question is recorded in asked and answered from
 * the front of answers, where nullopt stands for a cancelled quantity dialog. Tests fill answers
 * before triggering F2 or a right click, then read the table cells, the sum field and rows(). The
 * QuantityDialog tests drive its spin box directly with key input.
 */
#include "CorrectionListDialog.h"
#include "QuantityDialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Request for stack index 1, which the title shows as Ablage2. Its three rows have package counts
// 1, 1 and 12, which sum to 14. The first value of each row is its entry index, which need not
// equal the table row.
CorrectionRequest stackTwo()
{
    CorrectionRequest request;
    request.stackIndex = 1;
    request.articleText = QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790");
    request.articleNumber = QStringLiteral("TP-0300-1030");
    request.rows = {{0, QStringLiteral("240101240314100132"), 1},
                    {2, QStringLiteral("240101240314100229"), 1},
                    {5, QStringLiteral("240101250314100320"), 12}};
    return request;
}

// The quantity dialog is scripted: each call takes the next answer and records the question.
class CorrectionListDialogTest : public ::testing::Test {
protected:
    // answers and asked are declared before dialog, so both exist before the dialog is built; the
    // callback captures this and reads them only when a question is asked.
    CorrectionListDialogTest()
        : dialog(stackTwo(), [this](const QuantityRequest& request) -> std::optional<int> {
              asked.push_back(request);
              if (answers.empty()) {
                  // An empty queue means the dialog asked more often than the test planned;
                  // returning nullopt then acts like a cancel.
                  ADD_FAILURE() << "unexpected quantity question";
                  return std::nullopt;
              }
              const std::optional<int> answer = answers.front();
              answers.pop_front();
              return answer;
          })
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    QTableWidget* table() { return dialog.findChild<QTableWidget*>(QStringLiteral("packageTableWidget")); }
    QString field(const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    // Column 2 shows the count padded to two places between dashes, e.g. 1 becomes "-  1 -" and 12
    // becomes "- 12 -".
    QString count(int row) { return table()->item(row, 2)->text(); }

    std::deque<std::optional<int>> answers;
    std::vector<QuantityRequest> asked;
    CorrectionListDialog dialog;
};

TEST_F(CorrectionListDialogTest, ShowsTheListWithItsSum)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Liste der Chargen für Ablage2"));
    EXPECT_EQ(field("articleTextLineEdit"), QStringLiteral("Thermoplatte CTP 0,30 mm 1030 x 790"));
    EXPECT_EQ(field("articleNumberLineEdit"), QStringLiteral("TP-0300-1030"));
    EXPECT_TRUE(field("articleVariantLineEdit").isEmpty());
    EXPECT_EQ(field("sumLineEdit"), QStringLiteral("14"));

    QTableWidget* t = table();
    ASSERT_EQ(t->rowCount(), 3);
    ASSERT_EQ(t->columnCount(), 3);
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), QStringLiteral(" "));
    EXPECT_EQ(t->horizontalHeaderItem(2)->text(), QStringLiteral("Menge"));
    // The column widths are fixed values (244, 50, 100), not sized to their content.
    EXPECT_EQ(t->columnWidth(0), 244);
    EXPECT_EQ(t->columnWidth(1), 50);
    EXPECT_EQ(t->columnWidth(2), 100);
    EXPECT_FALSE(t->horizontalHeader()->sectionsClickable());
    EXPECT_TRUE(t->showGrid());
    EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("240101240314100229"));
    // The barcode cell carries the row's entry index as user data, here 2 for table row 1, which
    // is what rows() later reports.
    EXPECT_EQ(t->item(1, 0)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(count(0), QStringLiteral("-  1 -"));
    EXPECT_EQ(count(2), QStringLiteral("- 12 -"));
    EXPECT_EQ(dialog.focusWidget(), t);
}

TEST_F(CorrectionListDialogTest, ChangedCountUpdatesRowSumAndResult)
{
    // One answer, so exactly one question is expected.
    answers = {7};
    table()->setCurrentCell(2, 0);
    // F2 on the current row asks for a new count, passing that row's code and its present count.
    QTest::keyClick(table(), Qt::Key_F2);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].codeText, QStringLiteral("240101250314100320"));
    EXPECT_EQ(asked[0].packageCount, 12);
    EXPECT_EQ(count(2), QStringLiteral("-  7 -"));
    // The sum is recomputed from all rows: 1 + 1 + 7 = 9.
    EXPECT_EQ(field("sumLineEdit"), QStringLiteral("9"));

    // Return accepts the dialog. rows() then hands back every row in its original order, with its
    // entry index and the changed count.
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.rows().size(), 3u);
    EXPECT_EQ(dialog.rows()[2].entryIndex, 5);
    EXPECT_EQ(dialog.rows()[2].packageCount, 7);
    EXPECT_EQ(dialog.rows()[0].packageCount, 1);
}

TEST_F(CorrectionListDialogTest, RightClickOnARowAsksForItsCount)
{
    // The second answer, nullopt, serves the repeated right click and acts as a cancel.
    answers = {3, std::nullopt};
    QTableWidget* t = table();
    // The centre of row 1's count cell, in viewport coordinates, which is where a mouse
    // context-menu event is delivered.
    const QPoint onRow1 = t->visualItemRect(t->item(1, 2)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, onRow1, t->viewport()->mapToGlobal(onRow1));
    QApplication::sendEvent(t->viewport(), &click);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].codeText, QStringLiteral("240101240314100229"));
    EXPECT_EQ(count(1), QStringLiteral("-  3 -"));
    // 1 + 3 + 12 = 16.
    EXPECT_EQ(dialog.sum(), 16);

    // Cancelled in the quantity dialog: nothing changes.
    QApplication::sendEvent(t->viewport(), &click);
    EXPECT_EQ(count(1), QStringLiteral("-  3 -"));
    EXPECT_EQ(dialog.sum(), 16);

    // Below the last row: no row, no question.
    const QPoint below(5, t->viewport()->height() - 2);
    QContextMenuEvent empty(QContextMenuEvent::Mouse, below, t->viewport()->mapToGlobal(below));
    QApplication::sendEvent(t->viewport(), &empty);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(CorrectionListDialogTest, EscapeAbandonsThePrint)
{
    QTest::keyClick(table(), Qt::Key_Escape);
    // No answer is queued, so any quantity question raised by Escape would fail the test.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(QuantityDialogTest, TypedCountReplacesTheOldOne)
{
    QuantityDialog dialog(QuantityRequest{QStringLiteral("240101240314100132"), 12});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mengenangabe ändern"));
    auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("barcodeLineEdit"));
    EXPECT_EQ(code->text(), QStringLiteral("240101240314100132"));
    EXPECT_TRUE(code->isReadOnly());
    auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("quantitySpinBox"));
    ASSERT_EQ(dialog.focusWidget(), spin);
    EXPECT_EQ(dialog.quantity(), 12);

    // The old count starts selected, so typing 5 replaces 12 instead of appending to it; Up then
    // steps the value to 6.
    QTest::keyClicks(spin, QStringLiteral("5"));  // the old count is selected
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.quantity(), 6);
}

TEST(QuantityDialogTest, CountsStayWithinZeroAndTheLimit)
{
    QuantityDialog dialog(QuantityRequest{QStringLiteral("2401012403141001"), 0});
    auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("quantitySpinBox"));
    // Down at zero leaves zero: the spin box minimum is 0.
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(dialog.quantity(), 0);
    // A larger count than usual survives OK unchanged.
    QuantityDialog large(QuantityRequest{QStringLiteral("2401012403141001"), 12000});
    EXPECT_EQ(large.quantity(), 12000);
}

} // namespace
