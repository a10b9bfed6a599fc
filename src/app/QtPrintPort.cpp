/*
 * Runs print jobs in two calls: BeginJob picks and prepares the target, then a single PrintPages
 * draws every page to it through the DrawPage callback. AbortJob drops an open job. Printer
 * targets fall back to the PDF folder on a simulated line or on a machine without printers.
 * Printer jobs are checked against the print queue before and after printing. Failures leave a
 * German message in lastError.
 */
#include "QtPrintPort.h"

#include "CSettings.h"
#include "CupsQueue.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "PdfTicketWriter.h"
#include "QPainterSurface.h"
#include "TicketPreviewDialog.h"

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

QtPrintPort::QtPrintPort(const CSettings& s, Options o) : settings(s), options(std::move(o))
{
    // The station's printer starts as the configured one, before the printer set-up can
    // choose another. A configured printer that is not installed leaves the default.
    const QString name = QString::fromStdString(settings.Printer);
    // Without a printer hook the configured name is ignored as well.
    if (!name.isEmpty() && options.printer && !QPrinterInfo::printerInfo(name).isNull())
        options.printer().setPrinterName(name);
}

bool QtPrintPort::printsToPdfFolder() const
{
    // Both Scanner and Simatic must be sim; if either one is real, printer jobs go to a printer as
    // long as one is installed.
    const bool simulatedLine = settings.component("Scanner") == "sim" && settings.component("Simatic") == "sim";
    return simulatedLine || QPrinterInfo::availablePrinterNames().isEmpty();
}

QString QtPrintPort::pdfFolder() const
{
    return QString::fromStdString(settings.PdfFolder);
}

bool QtPrintPort::BeginJob(const PrintJobRequest& r)
{
    // Each BeginJob clears the previous job's state. open stays false until the target is ready,
    // so PrintPages refuses a job that failed here.
    request = r;
    lastError.clear();
    open = false;
    target = r.destination;
    // Preview and PdfFolder keep their target; only printer targets are redirected.
    if ((target == PrintDestination::PrinterDialog || target == PrintDestination::DefaultPrinter)
        && printsToPdfFolder())
        target = PrintDestination::PdfFolder;

    switch (target) {
    case PrintDestination::Preview:
        break;
    case PrintDestination::PdfFolder:
        // An empty folder setting is refused before mkpath is tried.
        if (pdfFolder().isEmpty() || !QDir().mkpath(pdfFolder())) {
            lastError = QStringLiteral("Der PDF-Ordner %1 kann nicht angelegt werden.").arg(pdfFolder());
            return false;
        }
        break;
    case PrintDestination::PrinterDialog:
    case PrintDestination::DefaultPrinter:
        if (!OpenPrinter(target == PrintDestination::PrinterDialog))
            return false;
        break;
    }
    open = true;
    return true;
}

bool QtPrintPort::OpenPrinter(bool withDialog)
{
    QPrinter& printer = options.printer();
    printer.setDocName(request.documentName);
    // Clears any page range left from an earlier dialog; the dialog then offers pages 1 to
    // pageCount.
    printer.setFromTo(0, 0);
    if (withDialog) {
        QPrintDialog dialog(&printer, options.owner ? options.owner() : nullptr);
        dialog.setWindowTitle(QStringLiteral("Drucken"));
        dialog.setMinMax(1, request.pageCount);
        ArmAutoClose(&dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;  // cancelled: no error
    }
    if (!printer.isValid())
        return Refused(QStringLiteral("Kein Drucker eingerichtet."));
    if (PrintsThroughQueue()) {
        const CupsQueue queue(printer.printerName());
        const CupsQueue::State state = queue.state();
        // A queue that CupsQueue::refusal judges as refusing is journalled with its reasons and
        // ends the job before anything is drawn.
        if (const QString why = queue.refusal(state); !why.isEmpty()) {
            JournalEvent(lcPrint()).printer(printer.printerName()).reason(state.reasons).warning(why);
            return Refused(why);
        }
        // The newest job before printing is remembered so that jobAfter can find the job this
        // print adds.
        queueJobBefore = queue.newestJob();
    }
    return true;
}

// A printer of the print service; "print to file" chosen in the dialog has no queue.
bool QtPrintPort::PrintsThroughQueue() const
{
    QPrinter& printer = options.printer();
    // A non-native format or an output file name means printing to a file, and an empty name means
    // no printer of the service.
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()
        && !printer.printerName().isEmpty();
}

bool QtPrintPort::Refused(const QString& why)
{
    lastError = why;
    return false;
}

PrintOutcome QtPrintPort::PrintPages(const QString& fileName, const DrawPage& draw)
{
    if (!open) {
        lastError = QStringLiteral("Kein Druckauftrag offen.");
        return PrintOutcome::Failed;
    }
    // A job prints once: open is cleared before drawing, so a second PrintPages fails with "Kein
    // Druckauftrag offen."
    open = false;
    lastError.clear();
    switch (target) {
    case PrintDestination::Preview:
        return ShowPreview(draw);
    case PrintDestination::PdfFolder:
        return WritePdf(fileName, draw);
    case PrintDestination::PrinterDialog:
    case PrintDestination::DefaultPrinter:
        break;
    }
    return PrintOnPrinter(draw);
}

void QtPrintPort::AbortJob()
{
    // Nothing has reached a printer or a file before the first page.
    open = false;
}

PrintOutcome QtPrintPort::PrintOnPrinter(const DrawPage& draw)
{
    QPrinter& printer = options.printer();
    QPainter painter;
    if (!painter.begin(&printer)) {
        lastError = QStringLiteral("Der Drucker %1 kann nicht drucken.").arg(printer.printerName());
        return PrintOutcome::Failed;
    }
    bool drawn = false;
    // Pages run from 1 to pageCount, with newPage before every page but the first.
    for (int page = 1; page <= request.pageCount; ++page) {
        if (page > 1)
            printer.newPage();
        QPainterSurface surface(painter);
        // draw comes first in the ||, so every page is drawn even after an earlier page has
        // succeeded; drawn ends true when any page drew something.
        drawn = draw(surface, page) || drawn;
    }
    if (!drawn) {
        // No empty sheet out of the printer.
        printer.abort();
        painter.end();
        return PrintOutcome::NothingPrinted;
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        lastError = QStringLiteral("Der Drucker %1 meldet einen Fehler.").arg(printer.printerName());
        JournalEvent(lcPrint()).printer(printer.printerName()).reason(lastError).warning(QStringLiteral("Zettel nicht gedruckt"));
        return PrintOutcome::Failed;
    }
    if (PrintsThroughQueue()) {
        int job = 0;
        // The job must show up after queueJobBefore. None means the queue never took it, Failed
        // puts the job number in the message, and Waiting and Completed both count as printed.
        switch (CupsQueue(printer.printerName()).jobAfter(queueJobBefore, &job)) {
        case CupsQueue::JobState::None:
            lastError = QStringLiteral("Der Drucker %1 hat den Druckauftrag nicht angenommen.").arg(printer.printerName());
            break;
        case CupsQueue::JobState::Failed:
            lastError = QStringLiteral("Der Druckauftrag %2 auf %1 wurde abgebrochen.").arg(printer.printerName()).arg(job);
            break;
        case CupsQueue::JobState::Waiting:
        case CupsQueue::JobState::Completed:
            break;
        }
        if (!lastError.isEmpty()) {
            JournalEvent(lcPrint()).printer(printer.printerName()).reason(lastError).warning(QStringLiteral("Zettel nicht gedruckt"));
            return PrintOutcome::Failed;
        }
        JournalEvent(lcPrint()).printer(printer.printerName()).count(job)
            .info(QStringLiteral("Zettel an %1 übergeben (Auftrag %2)").arg(printer.printerName()).arg(job));
    }
    return PrintOutcome::Printed;
}

PrintOutcome QtPrintPort::ShowPreview(const DrawPage& draw)
{
    QPrinter& printer = options.printer();
    // The preview renders through this lambda, which paints all pages onto whatever device the
    // dialog hands in; a device that cannot be painted stays empty.
    TicketPreviewDialog dialog(
        printer, request.previewPages,
        [this, &draw](QPrinter& device) {
            QPainter painter;
            if (!painter.begin(&device))
                return;
            for (int page = 1; page <= request.pageCount; ++page) {
                if (page > 1)
                    device.newPage();
                QPainterSurface surface(painter);
                draw(surface, page);
            }
            painter.end();
        },
        options.owner ? options.owner() : nullptr);
    ArmAutoClose(&dialog);
    dialog.exec();
    // A print requested from the preview comes back as PrintRequested for the caller to act on;
    // otherwise the preview counts as Printed.
    return dialog.printRequested() ? PrintOutcome::PrintRequested : PrintOutcome::Printed;
}

PrintOutcome QtPrintPort::WritePdf(const QString& fileName, const DrawPage& draw)
{
    bool called = false;
    bool drawn = false;
    const PdfTicketWriter::Result result = PdfTicketWriter::WritePageToFolder(
        pdfFolder(), fileName,
        [&](TicketSurface& surface) {
            called = true;
            // Only page 1 is drawn into the PDF, whatever pageCount says.
            drawn = draw(surface, 1);
            return drawn;
        },
        request.documentName);
    if (result.ok) {
        lastPdf = result.path;
        return PrintOutcome::Printed;
    }
    // called separates a drawing that produced nothing from a writer that failed before drawing;
    // the latter stays Failed with the writer's error.
    if (called && !drawn)
        return PrintOutcome::NothingPrinted;  // the unfinished file is gone
    lastError = result.error;
    return PrintOutcome::Failed;
}

void QtPrintPort::ArmAutoClose(QWidget* window) const
{
    if (options.autoCloseMs <= 0)
        return;
    // Unlike the operator port's auto-close, the window is just closed, which a dialog treats as
    // rejected, and nothing is logged.
    QTimer::singleShot(options.autoCloseMs, window, [window] { window->close(); });
}
