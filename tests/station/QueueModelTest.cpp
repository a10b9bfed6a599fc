// The queue's item model.
#include "QueueModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

namespace {

// Builds a row whose texts are the same for every row, so the test can tell rows apart only by
// their sequence number.
QueueRow row(int seq)
{
    return {seq, QStringLiteral("2403051207312345"), QStringLiteral("AB12345678"), QStringLiteral("4711"),
            QStringLiteral("0510 x 0400")};
}

} // namespace

TEST(QueueModel, RowsCarryTheirSequenceNumbersThroughChanges)
{
    QueueModel model;
    // The tester checks the model's Qt item-model rules on every change, and Fatal mode stops the
    // test at the first violation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model.columnCount(), 7);
    // Text columns 0, 2, 4 and 6 alternate with 10-pixel gap columns 1, 3 and 5, whose header is a
    // single space.
    const char* headers[] = {"Zeitcode", " ", "BatchNr", " ", "Material ID", " ", "Format"};
    const int widths[] = {120, 10, 160, 10, 160, 10, 150};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
        EXPECT_EQ(QueueModel::columnWidth(c), widths[c]);
    }

    for (int seq : {3, 4, 7})
        model.append(row(seq));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1, QueueModel::TimeCode)).toString(), QStringLiteral("2403051207312345"));
    EXPECT_EQ(model.data(model.index(1, QueueModel::Gap1)).toString(), QString());
    // SequenceRole returns the row's sequence number whatever the column, here 7 for the third
    // appended row.
    EXPECT_EQ(model.data(model.index(2, QueueModel::Format), QueueModel::SequenceRole).toInt(), 7);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);

    EXPECT_TRUE(model.removeAt(0));
    // Removing row 0 (sequence 3) shifts the others up, so sequence 4 is now row 0 and sequence 7
    // is row 1.
    EXPECT_EQ(model.sequenceAt(0), 4);
    EXPECT_EQ(model.findSequence(7), 1);
    EXPECT_EQ(model.findSequence(3), -1);
    // With two rows left, index 2 is out of range like -1: removeAt returns false, and sequenceAt
    // on a missing row gives 0.
    EXPECT_FALSE(model.removeAt(2));
    EXPECT_FALSE(model.removeAt(-1));
    EXPECT_EQ(model.sequenceAt(5), 0);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.append(row(8));
    EXPECT_EQ(model.sequenceAt(0), 8);
}
