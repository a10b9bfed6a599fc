#pragma once
// The print port with Qt PrintSupport: the printer dialog, direct print on the station's
// printer ("Print"/"Printer" when installed, else the system's default, until the printer
// set-up chooses another), the preview window, and the PDF
// folder ("Print"/"PdfFolder"). A station without any printer, and a simulated line, send
// printed tickets to the PDF folder instead of paper.
// A printer's queue is asked before the job (missing, paused or refusing: no job) and after
// it (not taken or aborted: the print failed), since Qt reports neither.
#include "PrintPort.h"

#include <QString>

#include <functional>

class CSettings;
class QPrinter;
class QWidget;

class QtPrintPort final : public PrintPort {
public:
    struct Options {
        // The window that owns the dialogs (null: none).
        std::function<QWidget*()> owner;
        // The station's printer, as "Drucker&einrichtung..." sets it up.
        std::function<QPrinter&()> printer;
        // Above 0: dialogs and the preview close themselves after that many milliseconds
        // (cancelled). For unattended test runs.
        int autoCloseMs = 0;
    };

    QtPrintPort(const CSettings& settings, Options options);

    bool BeginJob(const PrintJobRequest& request) override;
    PrintOutcome PrintPages(const QString& fileName, const DrawPage& draw) override;
    void AbortJob() override;
    QString error() const override { return lastError; }

    // Printed tickets go to the PDF folder: no printer is installed, or the line is
    // simulated (the scanner and the PLC link are the simulated components).
    bool printsToPdfFolder() const;
    QString pdfFolder() const;
    // The file the last job wrote into the PDF folder.
    QString lastFile() const { return lastPdf; }

private:
    bool OpenPrinter(bool withDialog);
    PrintOutcome PrintOnPrinter(const DrawPage& draw);
    PrintOutcome ShowPreview(const DrawPage& draw);
    PrintOutcome WritePdf(const QString& fileName, const DrawPage& draw);
    void ArmAutoClose(QWidget* window) const;
    bool PrintsThroughQueue() const;
    bool Refused(const QString& why);

    const CSettings& settings;
    Options options;
    PrintJobRequest request;
    PrintDestination target = PrintDestination::Preview;
    bool open = false;
    int queueJobBefore = 0;  // the queue's newest job of ours when the job began
    QString lastError;
    QString lastPdf;
};
