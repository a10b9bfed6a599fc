// A pallet ticket printed through the print port to a real print-service queue (a PDF queue
// of scripts/with-cups.sh): the printed PDF has one page and its pallet barcode reads back.
// A paused, refusing or vanished queue refuses the job with the operator's message, so the
// print job keeps the pallet. Skipped without the print service.
#include "BarcodeCodec.h"
#include "CPrintList.h"
#include "CSettings.h"
#include "FixedText.h"
#include "Latin1.h"
#include "ProductionRecord.h"
#include "QtPrintPort.h"
#include "TicketLayout.h"

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Pallet and machine numbers for the ticket; the expected barcode text is built from the same two
// values at the end of the print test.
constexpr int kPallet = 24051703;
constexpr int kMachine = 3;

QString env(const char* name) { return qEnvironmentVariable(name); }

// Runs a tool to its end; its standard output, nothing when it failed.
std::optional<QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that fails to start, runs over a minute, crashes or exits non-zero gives nullopt, so
    // callers can use value_or to treat every failure as empty output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

class CupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue name comes from the environment the wrapper script sets; without it, or
        // without lpstat on the path, the whole fixture skips.
        queue = env("TESSANO_TEST_CUPS_QUEUE");
        if (queue.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
            GTEST_SKIP() << "no print service (run under scripts/with-cups.sh)";
        // A station with a real line prints on paper, not into the PDF folder.
        settings.Components["Scanner"] = "serial";
        settings.Components["Simatic"] = "serial";
        // The PDF folder is set inside the temporary directory, yet the print test still expects
        // printsToPdfFolder() to be false because of the serial components.
        settings.PdfFolder = dir.filePath(QStringLiteral("Tickets")).toStdString();

        list.jobNumber = 41003;
        list.machineNumber = kMachine;
        list.palletCode = kPallet;
        list.packagesPerPallet = 40;
        fixedtext::set(list.articleNumber, "VP-0300-0745");
        fixedtext::set(list.articleText, "Violettplatte CTP 0,30 mm 745 x 605");
        // Six packages whose codes differ only in the two digits 28 to 33; for i = 0 the format
        // gives "2405172807141003". Each code must parse (String2Struct returns 0) and be added
        // once (Add returns 1), otherwise setup stops and the test body does not run.
        for (int i = 0; i < 6; ++i) {
            char code[32];
            std::snprintf(code, sizeof code, "240517%02d07%d%05d", 28 + i, 1, 41003);
            BarcodeFields f{};
            ASSERT_EQ(String2Struct(code, f), 0);
            fixedtext::set(f.codeText, code);
            fixedtext::set(f.batch, "C240517003");
            f.packageCount = 1;
            f.done = 1;
            ASSERT_EQ(list.Add(f, 0, 0), 1);
        }
        // The production record gives the ticket layout its plates per package and packages per
        // pallet.
        record.jobNumber = 41003;
        record.platesPerPackage = 100;
        record.packagesPerPallet = 40;
        toFixed(record.articleNumber, QStringLiteral("VP-0300-0745"));
        toFixed(record.articleText, QStringLiteral("Violettplatte CTP 0,30 mm 745 x 605"));
    }

    QtPrintPort& port(const QString& printerName)
    {
        settings.Printer = printerName.toStdString();
        QtPrintPort::Options options;
        // The port reaches the fixture's printer through this callback, so the test can read
        // printer.printerName() after BeginJob.
        options.printer = [this]() -> QPrinter& { return printer; };
        // Each call replaces the previous port; the returned reference stays valid until the next
        // call or until the fixture is torn down.
        made = std::make_unique<QtPrintPort>(settings, std::move(options));
        return *made;
    }

    PrintOutcome printTicket(QtPrintPort& p)
    {
        // A fixed time, so the ticket content does not depend on when the test runs.
        const TicketLayout layout;
        const QDateTime now(QDate(2024, 5, 17), QTime(9, 42));
        return p.PrintPages(QStringLiteral("Palette.pdf"), [&](TicketSurface& surface, int) {
            // The page callback succeeds only when the layout's Print returns 1; the page index is
            // ignored.
            return layout.Print(&surface, list, &record, now) == 1;
        });
    }

    // The queue's PDFs of jobs named `title` (the PDF queue names its files after the job,
    // so tests running side by side keep apart).
    static QStringList pdfs(const QString& title)
    {
        // Matches files that start with the title, sorted by name, in the output directory taken
        // from the environment.
        return QDir(env("TESSANO_TEST_CUPS_PDF_DIR")).entryList({title + QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    // The first PDF of `title` that is not in `before` once the queue has written it whole.
    QString waitForNewPdf(const QString& title, const QStringList& before) const
    {
        // Polls every 250 ms for up to 60 s. A file counts only once pdfinfo reads it and reports
        // a page count, so a half-written file is passed over. An empty string means nothing
        // arrived in time.
        for (int waited = 0; waited < 60000; waited += 250) {
            for (const QString& name : pdfs(title)) {
                if (before.contains(name))
                    continue;
                const QString path = QDir(env("TESSANO_TEST_CUPS_PDF_DIR")).filePath(name);
                if (run(QStringLiteral("pdfinfo"), {path}).value_or(QString()).contains(QLatin1String("Pages:")))
                    return path;
            }
            QTest::qWait(250);
        }
        return {};
    }

    QTemporaryDir dir;
    QString queue;
    CSettings settings;
    CPrintList list;
    ProductionRecord record;
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<QtPrintPort> made;
};

class CupsPrintTicket : public CupsPrintTest, public ::testing::WithParamInterface<PrintDestination> {};

TEST_P(CupsPrintTicket, ArrivesAsOnePageWithItsPalletBarcode)
{
    QtPrintPort& p = port(queue);
    // The serial components make the port print to the queue rather than into the PDF folder.
    ASSERT_FALSE(p.printsToPdfFolder());
    // A separate job title for each destination keeps the two cases' PDFs apart in the shared
    // output directory.
    const QString title = GetParam() == PrintDestination::PrinterDialog ? QStringLiteral("Palette_Dialog")
                                                                        : QStringLiteral("Palette_Direkt");
    // PDFs already present are remembered, so only this run's output is examined.
    const QStringList before = pdfs(title);
    if (GetParam() == PrintDestination::PrinterDialog) {
        // The operator confirms the printer dialog with the station's printer chosen.
        QTimer::singleShot(500, [] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
    }
    ASSERT_TRUE(p.BeginJob({GetParam(), 1, 1, title})) << qPrintable(p.error());
    // Whichever destination was used, the printer must be the queue the station names.
    EXPECT_EQ(printer.printerName(), queue);
    ASSERT_EQ(printTicket(p), PrintOutcome::Printed) << qPrintable(p.error());

    const QString pdf = waitForNewPdf(title, before);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}).value_or(QString());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << qPrintable(info);

    const QString image = dir.filePath(QStringLiteral("ticket"));
    // Renders the page at 300 dpi to ticket.png; -singlefile leaves out the page suffix pdftoppm
    // would otherwise add to the name.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, image});
    // zbarimg prints each decoded symbol's raw text on its own line; a failed decode yields an
    // empty list.
    const QStringList codes = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                                              image + QStringLiteral(".png")})
                                  .value_or(QString())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The expected text comes from the layout's own PalletText, with an empty third argument.
    const QString palletCode = TicketLayout::PalletText(kPallet, kMachine, QString());
    EXPECT_TRUE(codes.contains(palletCode)) << qPrintable(codes.join(QLatin1Char(' '))) << " / " << qPrintable(palletCode);
}

INSTANTIATE_TEST_SUITE_P(Destinations, CupsPrintTicket,
                         ::testing::Values(PrintDestination::DefaultPrinter, PrintDestination::PrinterDialog),
                         [](const auto& info) {
                             // The names become the test name suffixes.
                             return info.param == PrintDestination::DefaultPrinter ? "Direct" : "Dialog";
                         });

struct RefusalCase {
    const char* name;
    const char* queueVariable;  // empty: a queue removed after the station chose it
    const char* text;           // %1: the queue
};

class CupsRefusal : public CupsPrintTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CupsRefusal, RefusesTheJobWithTheOperatorsMessage)
{
    const RefusalCase& c = GetParam();
    QString name;
    // A non-empty variable name selects a queue prepared in the environment as paused or
    // rejecting.
    if (*c.queueVariable) {
        name = env(c.queueVariable);
        ASSERT_FALSE(name.isEmpty()) << c.queueVariable;
    } else {
        // Otherwise a queue is created for this test, enabled (-E), with a cups-pdf device named
        // after the main queue. It is deleted again once the port has chosen it.
        name = queue + QStringLiteral("_Weg");
        ASSERT_TRUE(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                                    QStringLiteral("cups-pdf:/") + queue}));
    }
    QtPrintPort& p = port(name);
    // The port must already have chosen the queue before it is removed, so the removal case covers
    // a queue the station had taken.
    ASSERT_EQ(printer.printerName(), name);
    if (!*c.queueVariable)
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
    const QString title = QStringLiteral("Abgewiesen_") + QLatin1String(c.name);
    const QStringList before = pdfs(title);

    // Each refusal must make BeginJob fail, and error() must hold the case's operator text with
    // the queue name in place of %1.
    EXPECT_FALSE(p.BeginJob({PrintDestination::DefaultPrinter, 1, 1, title}));
    EXPECT_EQ(p.error(), QString::fromUtf8(c.text).arg(name));
    // With no job open, PrintPages must report Failed.
    EXPECT_EQ(p.PrintPages(QStringLiteral("Palette.pdf"), [](TicketSurface&, int) { return true; }), PrintOutcome::Failed)
        << "no job is open";
    // A second of waiting gives the queue time to write a file if a job had slipped through; the
    // list of PDFs must be unchanged.
    QTest::qWait(1000);
    EXPECT_EQ(pdfs(title), before);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, CupsRefusal,
    ::testing::Values(RefusalCase{"Paused", "TESSANO_TEST_CUPS_STOPPED_QUEUE", "Der Drucker %1 ist angehalten."},
                      RefusalCase{"Rejecting", "TESSANO_TEST_CUPS_REJECTING_QUEUE",
                                  "Der Drucker %1 nimmt keine Druckaufträge an."},
                      RefusalCase{"Removed", "", "Der Drucker %1 ist nicht eingerichtet."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
