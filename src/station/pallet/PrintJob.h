#pragma once
// The print job of the pallet ticket and of the supplementary ticket, in the four steps the
// station has always run: prepare (list, correction dialog, reprint from the backup file),
// begin (title, pallet code and the hand-over of the list to the database), page (the
// ticket drawn on the surface the print port gives) and end (archive, pallet change or the
// end of a reprint). The printer, its dialog and the preview are the print port's.
#include "CPrintList.h"
#include "Commands.h"
#include "PrintPort.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <span>

class CPrintList;
class PrintListCorrection;
class SupplementLibrary;
class StationView;
class TicketSurface;
struct StationServices;
struct TicketStation;

class PrintJob {
public:
    enum class Mode {
        Dialog,   // with the printer dialog
        Direct,   // without the printer dialog
        Preview,  // on screen only
    };
    enum class Kind {
        Ticket,      // the pallet ticket of the print list (a reprint while `archiving` is set)
        Reprint,     // "Letzte Seite drucken": the last pallet from the backup file
        Supplement,  // the supplementary ticket of the library
    };

    PrintJob(const StationServices& services, StationView& view, PrintListCorrection& correction,
             const SupplementLibrary& supplement);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Runs a job of that kind now. While another job runs (a preview is open), it waits for
    // that job's end, so that no job ever sees the flags of another.
    void Request(Kind kind, Mode mode);
    bool IsRunning() const { return running; }

    // The commands of the print job, their handlers and their menu states.
    static std::span<const CommandId> Commands();
    void Execute(CommandId id);
    CommandState Update(CommandId id) const;

    // The final ticket of a pallet that waited for the database and now has its number:
    // printed at once without dialog. False when it did not print (or another job runs).
    bool PrintFinal(const CPrintList& list);

    // Timer 3: the end of a last-pallet preview.
    void OnPreviewEndTimer();

    static constexpr int kPreviewEndMs = 1000;

private:
    struct Info;
    enum class HandOverResult {
        Stored,   // the database has the pallet and has numbered it
        Queued,   // it waits in the outbox for the database
        Refused,  // neither: the pallet stays on its stack
    };

    PrintOutcome Run(Mode mode);
    HandOverResult HandOver(CPrintList& list);
    bool Prepare(Info& info);
    bool Begin(Info& info);
    bool Page(Info& info, TicketSurface& surface);
    void End(Info& info);
    void Cancelled(const Info& info);
    void BeginSupplement(Info& info);
    void ArchivePrintedList();
    QString FileName(const Info& info) const;
    TicketStation Station() const;
    void ReportFailure(const QString& text);
    void RunPending();

    const StationServices& s;
    StationView& view;
    PrintListCorrection& correction;  // "Liste der zu druckenden Chargen" before a ticket
    const SupplementLibrary& supplement;

    bool running = false;
    bool finalPending = false;  // the next job is the final ticket of `finalList`
    CPrintList finalList;
    std::deque<std::pair<Kind, Mode>> pending;
    std::shared_ptr<int> alive = std::make_shared<int>(0);  // guards delayed continuations
};
