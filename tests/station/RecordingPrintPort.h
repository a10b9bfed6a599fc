#pragma once
// PrintPort for tests: records every job with its request and the pages drawn on recording
// surfaces. A test can make the dialog cancel, the destination fail, or a preview paint
// several times and end with the operator's request to print.
#include "PrintPort.h"
#include "RecordingSurface.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class RecordingPrintPort final : public PrintPort {
public:
    struct Job {
        PrintJobRequest request;
        QString fileName;
        bool aborted = false;
        std::vector<RecordingSurface> pages;  // one per call of the page step
        std::optional<PrintOutcome> outcome;  // unset until PrintPages ran
    };

    // --- Script ---
    // BeginJob answers false; an empty error is a cancelled dialog.
    bool refuseBegin = false;
    QString beginError;
    // PrintPages fails with this error (after drawing).
    QString printError;
    // How often a preview paints its page, and how it is closed.
    int previewPaints = 1;
    PrintOutcome previewOutcome = PrintOutcome::Printed;
    // Runs while the page is painted (e.g. an event arriving during an open preview).
    std::function<void()> duringPage;

    // --- Record ---
    std::vector<Job> jobs;

    const Job& last() const { return jobs.back(); }
    // Texts drawn on the last page of the last job.
    QStringList lastTexts() const
    {
        return jobs.empty() || jobs.back().pages.empty() ? QStringList() : jobs.back().pages.back().drawnTexts();
    }

    // --- PrintPort ---
    bool BeginJob(const PrintJobRequest& request) override
    {
        jobs.push_back({request, {}, false, {}, std::nullopt});
        lastError = beginError;
        return !refuseBegin;
    }
    PrintOutcome PrintPages(const QString& fileName, const DrawPage& draw) override
    {
        Job& job = jobs.back();
        job.fileName = fileName;
        const bool preview = job.request.destination == PrintDestination::Preview;
        bool drawn = false;
        for (int i = 0; i < (preview ? previewPaints : 1); ++i) {
            job.pages.emplace_back();
            drawn = draw(job.pages.back(), 1);
            if (duringPage)
                std::exchange(duringPage, {})();
        }
        PrintOutcome outcome = PrintOutcome::Printed;
        if (!drawn)
            outcome = PrintOutcome::NothingPrinted;
        else if (!printError.isEmpty())
            outcome = PrintOutcome::Failed;
        else if (preview)
            outcome = previewOutcome;
        lastError = outcome == PrintOutcome::Failed ? printError : QString();
        job.outcome = outcome;
        return outcome;
    }
    void AbortJob() override { jobs.back().aborted = true; }
    QString error() const override { return lastError; }

private:
    QString lastError;
};
