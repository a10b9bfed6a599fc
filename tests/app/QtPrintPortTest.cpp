// The print port on Qt PrintSupport: where a ticket goes on a station without printer or on
// a simulated line (the PDF folder), what the preview does with its print button, and a
// whole pallet ticket printed through the port.
#include "StationFixture.h"

#include "AreaFixture.h"

#include "BarcodeCodec.h"
#include "CSettings.h"
#include "FixedText.h"
#include "Latin1.h"
#include "PrintJob.h"
#include "PrintListCorrection.h"
#include "QtPrintPort.h"
#include "SupplementLibrary.h"
#include "TicketPreviewDialog.h"
#include "TicketSurface.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTimer>

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

// The first five bytes of the file, or empty if it cannot be opened; a PDF starts with "%PDF-".
QByteArray head(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
}

class QtPrintPortTest : public ::testing::Test {
protected:
    // The PDF folder setting points into the temporary directory, so every port built from these
    // settings writes there, and BeginJob has to create the folder.
    QtPrintPortTest()
    {
        // A folder that does not exist yet, with a blank in its name.
        folder = dir.filePath(QStringLiteral("Tickets/Linie 3"));
        settings.PdfFolder = folder.toStdString();
    }

    // Each call destroys the port made before it, so only the reference from the latest call may
    // be used.
    QtPrintPort& port(int autoCloseMs = 2000)
    {
        QtPrintPort::Options options;
        // The printer is handed out by reference, so each port draws on the fixture's one
        // QPrinter.
        options.printer = [this]() -> QPrinter& { return printer; };
        // A dialog that should not appear closes itself and fails the test instead of hanging it.
        options.autoCloseMs = autoCloseMs;
        made = std::make_unique<QtPrintPort>(settings, std::move(options));
        return *made;
    }

    QStringList filesInFolder() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
    QString folder;
    CSettings settings;  // every device simulated, as the defaults are
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<QtPrintPort> made;
};

// Runs once per destination; because the settings simulate every device, all three destinations
// must end in the PDF folder.
class PdfFolderDestination : public QtPrintPortTest, public ::testing::WithParamInterface<PrintDestination> {};

TEST_P(PdfFolderDestination, PrintedTicketsOfASimulatedLineGoToThePdfFolder)
{
    QtPrintPort& p = port();
    ASSERT_TRUE(p.printsToPdfFolder());
    ASSERT_TRUE(p.BeginJob({GetParam(), 1, 1, QStringLiteral("Stückliste Palette")})) << p.error().toStdString();
    QSize area;
    // The callback is called per page, with pages counted from 1; returning true means the page
    // was drawn.
    const PrintOutcome outcome =
        p.PrintPages(QStringLiteral("Palette_00004711_20240305-140309.pdf"), [&](TicketSurface& surface, int page) {
            EXPECT_EQ(page, 1);
            area = QSize(surface.Width(), surface.Height());
            surface.Text(200, 450, QStringLiteral("Stückliste Palette"), TicketFont{});
            return true;
        });
    ASSERT_EQ(outcome, PrintOutcome::Printed) << p.error().toStdString();
    EXPECT_EQ(area, QSize(2000, 2870)) << "A4 with a printer's margins";
    EXPECT_EQ(p.lastFile(), QDir(folder).filePath(QStringLiteral("Palette_00004711_20240305-140309.pdf")));
    EXPECT_EQ(head(p.lastFile()), QByteArray("%PDF-"));
    // Exactly one file, hidden ones included, so the job leaves no temporary file behind.
    EXPECT_EQ(filesInFolder().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Destinations, PdfFolderDestination,
                         ::testing::Values(PrintDestination::PrinterDialog, PrintDestination::DefaultPrinter,
                                           PrintDestination::PdfFolder));

TEST_F(QtPrintPortTest, APageWithNothingToDrawLeavesNoFile)
{
    QtPrintPort& p = port();
    ASSERT_TRUE(p.BeginJob({PrintDestination::DefaultPrinter, 1, 1, QStringLiteral("Zusatzzettel")}));
    // Returning false for the first page gives NothingPrinted, and no file is created.
    EXPECT_EQ(p.PrintPages(QStringLiteral("Zusatzzettel_1.pdf"), [](TicketSurface&, int) { return false; }),
              PrintOutcome::NothingPrinted);
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(QtPrintPortTest, AFolderThatCannotBeMadeRefusesTheJob)
{
    // A plain file named Tickets stands where the folder's parent should be, so the folder cannot
    // be made; the error must name the folder's path.
    QFile blocker(dir.filePath(QStringLiteral("Tickets")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QtPrintPort& p = port();
    EXPECT_FALSE(p.BeginJob({PrintDestination::DefaultPrinter, 1, 1, QStringLiteral("Stückliste Palette")}));
    EXPECT_TRUE(p.error().contains(folder)) << p.error().toStdString();
}

TEST_F(QtPrintPortTest, AFileNameCannotLeaveTheFolder)
{
    QtPrintPort& p = port();
    ASSERT_TRUE(p.BeginJob({PrintDestination::PdfFolder, 1, 1, QStringLiteral("Stückliste Palette")}));
    // Directory parts of the name are dropped, so "../../Palette.pdf" is written inside the folder
    // as Palette.pdf.
    ASSERT_EQ(p.PrintPages(QStringLiteral("../../Palette.pdf"), [](TicketSurface&, int) { return true; }),
              PrintOutcome::Printed);
    EXPECT_EQ(p.lastFile(), QDir(folder).filePath(QStringLiteral("Palette.pdf")));
}

// The preview paints the page and prints nothing; its print button asks for the real job.
TEST_F(QtPrintPortTest, PreviewPrintsNothingAndHandsItsPrintButtonBack)
{
    for (const bool pressPrint : {false, true}) {
        // Without the print button, the preview closes itself after 300 ms and counts as Printed;
        // with it, auto-close is 0, so only the timer below ends the dialog.
        QtPrintPort& p = port(pressPrint ? 0 : 300);
        ASSERT_TRUE(p.BeginJob({PrintDestination::Preview, 1, 2, QStringLiteral("Stückliste Palette")}));
        QString pagesText;
        if (pressPrint) {
            // This fires inside the preview's modal loop, reads the pages action's caption and
            // then triggers print.
            QTimer::singleShot(300, [&pagesText] {
                auto* dialog = qobject_cast<TicketPreviewDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                pagesText = dialog->findChild<QAction*>(QStringLiteral("pagesAction"))->text();
                dialog->findChild<QAction*>(QStringLiteral("printAction"))->trigger();
            });
        }
        int paints = 0;
        const PrintOutcome outcome = p.PrintPages(QStringLiteral("Vorschau.pdf"), [&](TicketSurface& surface, int) {
            ++paints;
            surface.Line(0, 0, 100, 100);
            return true;
        });
        EXPECT_EQ(outcome, pressPrint ? PrintOutcome::PrintRequested : PrintOutcome::Printed);
        // The preview may paint a page more than once, so only a lower bound is checked.
        EXPECT_GE(paints, 1);
        if (pressPrint) {
            EXPECT_EQ(pagesText, QStringLiteral("&Eine Seite")) << "two pages side by side";
        }
    }
    EXPECT_FALSE(QDir(folder).exists()) << "a preview writes nothing";
}

// ---------------------------------------------------------------------------------------
// A demonstration pallet printed through the PDF folder. With TESSANO_PRINTJOB_DEMO_DIR set
// the ticket stays there for a look.

TEST(QtPrintPortDemo, DemoPalletThroughThePdfFolder)
{
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("TESSANO_PRINTJOB_DEMO_DIR");
    // With keep set, the ticket is written there and survives the temporary directory.
    const QString folder = keep.isEmpty() ? dir.filePath(QStringLiteral("Tickets")) : keep;

    AreaParts parts;
    CSettings& settings = parts.settings;
    settings.SavePath = dir.filePath(QStringLiteral("Tessano.tsn")).toStdString();
    settings.PdfFolder = folder.toStdString();
    settings.AppType = 0;
    settings.AppNr = 3;
    settings.PZettelFusszeile = "Bei Reklamationen bitte Palettennummer angeben";
    InkJetParams& params = parts.params;
    toFixed(params.machine.name, QStringLiteral("Linie 3"));

    ProductionState& state = parts.state;
    state.backupPath = dir.filePath(QStringLiteral("Tessano.bak"));
    state.connectionCode = QStringLiteral("AB");
    ProductionRecord& job = state.currentRecord;
    job.jobNumber = 41003;
    job.platesPerPackage = 100;
    job.packagesPerPallet = 40;
    job.shelfLife = 18;
    job.shelfLifeUnit = '2';
    toFixed(job.articleNumber, QStringLiteral("VP-0300-0745"));
    toFixed(job.articleText, QStringLiteral("Violettplatte CTP 0,30 mm 745 x 605"));
    toFixed(job.processOrder, QStringLiteral("PA-7001240"));
    toFixed(job.ovenMix, QStringLiteral("B07"));
    toFixed(job.ticketText1, QStringLiteral("Mediendruck Süd"));
    toFixed(job.ticketText2, QStringLiteral("Kantenschutz"));
    toFixed(job.columnTexts[1], QStringLiteral("Format 745 x 605 mm"));
    toFixed(job.columnTexts[2], QStringLiteral("Stärke 0,30 mm"));
    toFixed(job.columnTexts[3], QStringLiteral("Zwischenlagen"));
    toFixed(job.columnTexts[4], QStringLiteral("Folie"));
    toFixed(job.productionText, QStringLiteral("Linie 3"));
    job.SetCompletionDate("18.05.2024 14:00");

    CPrintList& list = state.stackList1;
    list.packagesPerPallet = 40;
    fixedtext::set(list.articleNumber, "VP-0300-0745");
    fixedtext::set(list.articleText, "Violettplatte CTP 0,30 mm 745 x 605");
    // For i = 0 the code is 2405172807141003, and the two digits after 240517 run from 28 to 39;
    // the first seven packages get batch C240517003 and the other five C240517004, the batch set
    // before the supplementary ticket below.
    for (int i = 0; i < 12; ++i) {
        char code[32];
        std::snprintf(code, sizeof code, "240517%02d07%d%05d", 28 + i, 1, 41003);
        BarcodeFields f{};
        ASSERT_EQ(String2Struct(code, f), 0);
        fixedtext::set(f.codeText, code);
        fixedtext::set(f.batch, i < 7 ? "C240517003" : "C240517004");
        f.packageCount = 1;
        f.done = 1;
        // Add returns 1 for each new package, so twelve distinct codes give twelve entries.
        ASSERT_EQ(list.Add(f, 0, 0), 1);
    }

    CDB_OBJs& database = parts.components.database;
    auto mock = std::make_unique<NiceMock<MockDatabase>>();
    ON_CALL(*mock, IsConnected()).WillByDefault(Return(true));
    // ReadJob copies the prepared job but keeps the job number that was asked for.
    ON_CALL(*mock, ReadJob(_)).WillByDefault([&job](ProductionRecord& r) {
        const int32_t number = r.jobNumber;
        r = job;
        r.jobNumber = number;
        return short{1};
    });
    // Storing the list assigns pallet code 24051703, which must appear in the ticket's file name;
    // 0 is returned.
    ON_CALL(*mock, StorePrintList(_)).WillByDefault([](CPrintList& l) {
        l.palletCode = 24051703;
        return short{0};
    });
    database.Bind(std::move(mock));
    // The fixed clock yields the 20240517-094200 stamp in both file names.
    parts.clock.time = QDateTime(QDate(2024, 5, 17), QTime(9, 42, 0));
    SupplementLibrary supplement;
    QPrinter printer(QPrinter::HighResolution);
    QtPrintPort::Options options;
    options.printer = [&printer]() -> QPrinter& { return printer; };
    options.autoCloseMs = 2000;
    QtPrintPort port(settings, std::move(options));
    // The operator confirms the list in the correction dialog; no message is expected.
    parts.ui.answerCorrection(std::vector<CorrectionRow>{});
    int& palletChanges = parts.view.palletChanges;
    StationServices services = parts.services(&port);
    PrintListCorrection correction(services);
    PrintJob printJob(services, parts.view, correction, supplement);

    // PrintDirect must change the pallet exactly once and leave a PDF named after the stored
    // pallet code and the clock.
    printJob.Execute(CommandId::PrintDirect);

    EXPECT_EQ(palletChanges, 1);
    // Only the start of the name is fixed, so startsWith is used; the full path is printed on
    // failure.
    EXPECT_TRUE(port.lastFile().startsWith(QDir(folder).filePath(QStringLiteral("Palette_24051703_20240517-094200"))))
        << port.lastFile().toStdString();
    EXPECT_EQ(head(port.lastFile()), QByteArray("%PDF-"));
    if (!keep.isEmpty())
        qInfo("Palettenzettel: %s", qUtf8Printable(port.lastFile()));

    // The supplementary ticket of that pallet, printed at once on a station with PLC link.
    supplement.load(QStringLiteral(TESSANO_SUPPLEMENT_LIBRARY));
    ASSERT_TRUE(supplement.hasPrint());
    settings.SimaticPort = 1;
    state.batchNumber = QStringLiteral("C240517004");
    printJob.Execute(CommandId::SupplementTicket);
    EXPECT_TRUE(port.lastFile().startsWith(QDir(folder).filePath(QStringLiteral("Zusatzzettel_20240517-094200"))))
        << port.lastFile().toStdString();
    EXPECT_EQ(head(port.lastFile()), QByteArray("%PDF-"));
    if (!keep.isEmpty())
        qInfo("Zusatzzettel: %s", qUtf8Printable(port.lastFile()));
    // Any message raised during either job fails the test, and all messages are printed.
    EXPECT_TRUE(parts.view.messages.isEmpty()) << parts.view.messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
