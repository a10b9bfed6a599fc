// Start-up continues with the queue of the last run.
#include "StationFixture.h"

#include "FixedText.h"

#include <QFile>
#include <QFileInfo>

using ::testing::_;
using ::testing::Return;

namespace {

// Builds one saved entry. A nonzero done marks it as printed, and packageCount is how many
// packages it adds to the printed count.
BarcodeFields entry(int seq, const char* code, int done, int count, int extra = 0)
{
    BarcodeFields f;
    f.sequenceNo = seq;
    f.jobNumber = 12345;
    f.machineNo = 27;
    f.day = 5;
    f.month = 3;
    f.extraNumber = extra;
    f.done = done;
    f.packageCount = count;
    fixedtext::set(f.codeText, code);
    fixedtext::set(f.batch, "AB12345678");
    return f;
}

} // namespace

class QueueRestoreTest : public StationTest {
protected:
    // Saves four entries through the real document writer and keeps the exact bytes. Entries 1 and
    // 2 are done with counts 2 and 3, while entries 3 and 4 are still open. A test can then check
    // that start-up left the file untouched.
    void writeStateFile()
    {
        CPrintList list;
        list.jobNumber = 12345;
        list.lastSequenceNo = 4;
        list.format1 = 510;
        list.format2 = 400;
        fixedtext::set(list.articleNumber, "4711");
        fixedtext::set(list.articleText, "Platte 510x400");
        list.entries = {entry(1, "2403051227112345", 1, 2), entry(2, "2403051327112345", 1, 3),
                        entry(3, "2403051427112345", 0, 1), entry(4, "2403051527112345", 0, 1)};
        CTessanoDoc writer;
        ASSERT_TRUE(writer.Save(QString::fromStdString(settings.SavePath), &list));
        QFile file(QString::fromStdString(settings.SavePath));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        written = file.readAll();
    }

    QByteArray fileBytes() const
    {
        QFile file(QString::fromStdString(settings.SavePath));
        // An unreadable or missing file yields an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray written;
};

TEST_F(QueueRestoreTest, OpenEntriesBecomeQueueRowsDoneOnesAreCounted)
{
    writeStateFile();
    params.machine.machineNumber = 3;
    fixedtext::set(params.machine.name, "Linie 3");
    start();
    EXPECT_EQ(view->queue().rowCount(), 0);  // the load is posted
    processPosted();

    const QueueModel& queue = view->queue();
    // Only the open entries 3 and 4 become rows. Their format text is built from formats 510 and
    // 400 as "0510 x 0400".
    ASSERT_EQ(queue.rowCount(), 2);
    EXPECT_EQ(queue.sequenceAt(0), 3);
    EXPECT_EQ(queue.sequenceAt(1), 4);
    EXPECT_EQ(queue.rowAt(0), (QueueRow{3, QStringLiteral("2403051427112345"), QStringLiteral("AB12345678"), QStringLiteral("4711"), QStringLiteral("0510 x 0400")}));

    const ProductionState& s = view->state();
    // Only the done entries are counted: 2 + 3 = 5.
    EXPECT_EQ(s.printedCount, 5);
    EXPECT_EQ(control(Control::PrintedCountField).text, QStringLiteral("5"));
    EXPECT_EQ(s.intakeList->entries.size(), 4u);  // nothing added
    EXPECT_EQ(s.intakeList->machineNumber, 7u);   // 27 reduced
    EXPECT_EQ(s.currentRecord.jobNumber, 12345);
    EXPECT_EQ(s.batchNumber, QStringLiteral("AB12345678"));
    EXPECT_EQ(control(Control::BatchField).text, QStringLiteral("AB12345678"));
    // The barcode field shows the code of the last entry, sequence 4.
    EXPECT_EQ(control(Control::BarcodeField).text, QStringLiteral("2403051527112345"));
    EXPECT_EQ(s.titleText, QStringLiteral("Platte 510x400"));
    // The frame title joins the machine name and the article text with a slash.
    EXPECT_EQ(frame.titles.last(), QStringLiteral("Linie 3/Platte 510x400"));
    EXPECT_FALSE(s.restoring);
    // The inkjet marks the last queued package next.
    EXPECT_EQ(s.jobRecord.barcode.sequenceNo, 4);
    EXPECT_EQ(doc.GetPathName(), QString::fromStdString(settings.SavePath));
    // Restoring writes nothing.
    EXPECT_EQ(fileBytes(), written);
}

TEST_F(QueueRestoreTest, ConnectedDatabaseRefillsTheJob)
{
    writeStateFile();
    useDatabase();
    ON_CALL(*database, IsConnected()).WillByDefault(Return(true));
    // ReadJob is called once with the restored job number. The 25 plates per package the mock
    // fills in reach the pack unit edit.
    EXPECT_CALL(*database, ReadJob(_)).WillOnce([](ProductionRecord& r) {
        EXPECT_EQ(r.jobNumber, 12345);
        r.platesPerPackage = 25;
        return short{1};
    });
    start();
    processPosted();
    EXPECT_EQ(control(Control::PackUnitEdit).text, QStringLiteral("25"));
}

// A station fed by the PLC keeps its stack over a restart as well: an empty start would
// overwrite the file with the first count.
TEST_F(QueueRestoreTest, StationFedByThePlcLoadsItsStackToo)
{
    writeStateFile();
    // AppType 2 with scanner input off; the restored entries must still reach the intake list.
    settings.AppType = 2;
    settings.InputFromScanner = 0;
    start();
    processPosted();
    EXPECT_FALSE(view->state().intakeList->entries.empty());
}

TEST_F(QueueRestoreTest, DamagedFileLeavesAnEmptyQueue)
{
    writeStateFile();
    QFile file(QString::fromStdString(settings.SavePath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Keeping only half of the bytes makes the load fail, and the queue and printed count then
    // stay at zero instead of holding part of the list.
    file.write(written.left(written.size() / 2));
    file.close();
    start();
    processPosted();
    EXPECT_EQ(view->queue().rowCount(), 0);
    EXPECT_EQ(view->state().printedCount, 0);
}

TEST_F(QueueRestoreTest, MissingFileIsSilent)
{
    // No state file was written; an empty asked list shows start-up put no question to the
    // operator.
    start();
    processPosted();
    EXPECT_EQ(view->queue().rowCount(), 0);
    EXPECT_TRUE(ui.asked.empty());
}
