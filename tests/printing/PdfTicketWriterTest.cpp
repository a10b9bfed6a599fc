// Tickets as PDF files for stations without a printer: a real PDF, one file per ticket, and no
// ticket ever overwritten.
#include "CPrintList.h"
#include "FixedText.h"
#include "PdfTicketWriter.h"
#include "ProductionRecord.h"
#include "TicketLayout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Shares one layout, writer, 30-entry list and fixed clock among the tests; each test gets its own
// temporary directory, which QTemporaryDir removes when the fixture is destroyed.
class PdfTicketWriterTest : public ::testing::Test {
protected:
    PdfTicketWriterTest()
    {
        list.palletCode = 12345;
        list.platesPerPackage = 50;
        fixedtext::set(record.articleNumber, "4711-0815");
        fixedtext::set(record.processOrder, "10004711");
        // Thirty done entries of one batch, ten each in quarter hours 40, 41 and 42, so the ticket
        // has real content.
        for (int i = 0; i < 30; ++i) {
            BarcodeFields e;
            fixedtext::set(e.batch, "2311150042");
            e.quarterHour = 40 + i / 10;
            e.packageCount = 1;
            e.done = 1;
            e.day = 15;
            e.month = 11;
            e.year = 23;
            list.entries.push_back(e);
        }
    }

    // Returns only the first five bytes, enough to compare with the PDF signature; an unreadable
    // file yields an empty array, which fails the comparison instead of crashing.
    static QByteArray head(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
    }

    QTemporaryDir dir;
    TicketLayout layout;
    // The writer is built from layout, so layout must be declared above it to be constructed
    // first.
    PdfTicketWriter writer{layout};
    CPrintList list;
    ProductionRecord record;
    // A fixed clock lets the folder test predict the timestamp part 20231116-140533 of the file
    // name.
    QDateTime now{QDate(2023, 11, 16), QTime(14, 5, 33)};
};

TEST_F(PdfTicketWriterTest, WritesAPdf)
{
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    const auto result = writer.WriteFile(path, list, record, now);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(head(path), QByteArray("%PDF-"));
    EXPECT_GT(QFileInfo(path).size(), 1000);
    // Hidden files are counted too, so a temporary file left behind by the write would show up as
    // a second entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST_F(PdfTicketWriterTest, FolderGetsOneNewFilePerTicket)
{
    const auto first = writer.WriteToFolder(dir.path(), list, record, now);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Pallet code 12345 is zero-padded to eight digits.
    EXPECT_EQ(QFileInfo(first.path).fileName(), QStringLiteral("Palette_00012345_20231116-140533.pdf"));
    const QByteArray before = [&] { QFile f(first.path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // Same pallet and same second give the same base name, and fewer rows make the content differ,
    // so an overwrite would show in the byte comparison below.
    list.entries.resize(3);  // a different ticket in the same second
    const auto second = writer.WriteToFolder(dir.path(), list, record, now);
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    // The name clash is resolved with a suffix rather than by replacing the first file.
    EXPECT_EQ(QFileInfo(second.path).fileName(), QStringLiteral("Palette_00012345_20231116-140533_2.pdf"));
    const QByteArray after = [&] { QFile f(first.path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(before, after) << "the first ticket is untouched";
    EXPECT_EQ(head(second.path), QByteArray("%PDF-"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A folder that does not exist is reported as a failure, not created.
    EXPECT_FALSE(writer.WriteToFolder(dir.filePath(QStringLiteral("missing")), list, record, now).ok);
}

TEST(PdfTicketFileNameTest, NamesByPalletAndTime)
{
    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(PdfTicketWriter::TicketFileName(42, now), QStringLiteral("Palette_00000042_20240102-030405.pdf"));
    EXPECT_EQ(PdfTicketWriter::TicketFileName(123456789, now), QStringLiteral("Palette_123456789_20240102-030405.pdf"));
    // Zero and the special codes -42, -43 and -44 all name a preview file without a pallet number.
    for (int code : {0, -42, -43, -44})
        EXPECT_EQ(PdfTicketWriter::TicketFileName(code, now), QStringLiteral("Vorschau_20240102-030405.pdf"));
    EXPECT_EQ(PdfTicketWriter::TicketFileName(TicketLayout::kProvisionalPallet, now),
              QStringLiteral("Palette_vorlaeufig_20240102-030405.pdf"));
}

} // namespace
