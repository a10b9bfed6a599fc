#pragma once
// The printer as the print job sees it. A job goes to one destination and has its pages,
// each drawn on a TicketSurface the port hands out. The application implements it with Qt
// PrintSupport (dialog, printer, preview window) and a PDF folder; tests use a recording fake.
#include <QString>

#include <functional>

class TicketSurface;

enum class PrintDestination {
    PrinterDialog,   // the printer dialog first, then the printer chosen there
    DefaultPrinter,  // the station's printer at once, without dialog
    Preview,         // on screen only: nothing is printed
    PdfFolder,       // a PDF file in the station's ticket folder
};

struct PrintJobRequest {
    PrintDestination destination = PrintDestination::PrinterDialog;
    int pageCount = 1;     // the document's pages, 1 to pageCount
    int previewPages = 1;  // pages a preview shows side by side
    QString documentName;  // the job's name in the printer queue and the preview
};

enum class PrintOutcome {
    Printed,         // the pages went to the destination; a preview was shown and closed
    NothingPrinted,  // a page had nothing to draw: the job was discarded
    Failed,          // the destination failed; error() says why
    PrintRequested,  // a preview was closed with the operator's request to print it
};

class PrintPort {
public:
    // Draws page `page` (1-based) on `surface`; false when it had nothing to draw.
    using DrawPage = std::function<bool(TicketSurface& surface, int page)>;

    virtual ~PrintPort() = default;

    // Opens a job. With PrinterDialog the dialog is shown first. A port may send a printer
    // job to its PDF folder instead (a station without printer, a simulated line). False: no
    // job — cancelled in the dialog (error() empty) or no destination (error() says why).
    virtual bool BeginJob(const PrintJobRequest& request) = 0;
    // Prints the pages of the open job and closes it. `draw` is called once per page; a
    // preview calls it whenever it paints the page and returns when the operator closes it.
    // `fileName` names the document when it is written to a file.
    virtual PrintOutcome PrintPages(const QString& fileName, const DrawPage& draw) = 0;
    // Closes the open job without a page.
    virtual void AbortJob() = 0;
    // Why the last BeginJob or PrintPages failed; German, for the operator.
    virtual QString error() const = 0;
};
