#include "PrintJob.h"

#include "CDB_OBJs.h"
#include "FormPresenter.h"
#include "CSettings.h"
#include "ClockPort.h"
#include "FixedText.h"
#include "FormTimers.h"
#include "InkJetParams.h"
#include "JournalEvent.h"
#include "LogCategories.h"
#include "Latin1.h"
#include "OperatorUi.h"
#include "PdfTicketWriter.h"
#include "PrintListCorrection.h"
#include "PrintPort.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StateFiles.h"
#include "StationComponents.h"
#include "StationServices.h"
#include "StationView.h"
#include "StationTypes.h"
#include "SupplementLibrary.h"
#include "TicketLayout.h"
#include "TicketSettings.h"
#include "TicketStation.h"
#include "TimerPort.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <climits>

namespace {

constexpr std::array kCommands{
    CommandId::Print,           CommandId::PrintDirect,       CommandId::PrintLastPage,
    CommandId::PrintPreview,    CommandId::SupplementTicket,  CommandId::SupplementPreview,
    CommandId::AboutSupplement,
};

// The job number a supplementary ticket takes on a station without PLC link when no pallet
// has been printed yet, and the plate figure it shows there: the values the ticket has
// always been tried out with.
constexpr int32_t kSupplementTrialJob = 31;
constexpr int32_t kSupplementTrialPlates = 4701;

// The sample data a supplementary preview shows when the database has no job for it.
constexpr int32_t kSamplePlates = 4242;
constexpr int32_t kSampleFormat2 = 123;
constexpr int32_t kSampleFormat1 = 456;
constexpr int32_t kSampleDatabaseField = 78;
constexpr const char* kSampleCompletion = "12.12.00";

// The preview shows two pages side by side above this many entries.
constexpr int kEntriesOnOnePreviewPage = 4;

QString defaultText(CommandId id)
{
    const CommandInfo* info = findCommand(id);
    return info ? QString::fromUtf8(info->text) : QString();
}

// Component results: only the low 16 bits count.
unsigned lowWord(short result)
{
    return static_cast<unsigned>(result) & 0xFFFFu;
}

} // namespace

// The state of one job: preview or real print, direct or with dialog, the
// continue-printing flag, the page range and preview pages, and what the begin step hands
// to the page step. What kind of job it is stays fixed from its preparation on.
struct PrintJob::Info {
    bool preview = false;
    bool direct = false;
    bool continuePrinting = true;
    int fromPage = 1;
    int toPage = 1;
    int previewPages = 1;
    bool supplement = false;
    bool reprint = false;
    bool final = false;         // the final ticket of a pallet that waited for the database
    bool handedOver = false;    // the pallet is in the database or waits in the outbox
    bool provisional = false;   // it waits: the ticket says that its number follows
    bool refused = false;       // the hand-over was refused: the pallet stays on the stack
    PrintOutcome outcome = PrintOutcome::NothingPrinted;
    // The user pointer: the ticket's list, or the supplementary ticket's record.
    CPrintList* list = nullptr;
    std::unique_ptr<ProductionRecord> supplementRecord;
};

PrintJob::PrintJob(const StationServices& services, StationView& v, PrintListCorrection& c,
                   const SupplementLibrary& library)
    : s(services), view(v), correction(c), supplement(library)
{
}

PrintJob::~PrintJob() = default;

// ---------------------------------------------------------------------------------------
// Commands

std::span<const CommandId> PrintJob::Commands()
{
    return kCommands;
}

void PrintJob::Execute(CommandId id)
{
    switch (id) {
    case CommandId::Print:
        Request(Kind::Ticket, Mode::Dialog);
        break;
    case CommandId::PrintDirect:
        Request(Kind::Ticket, Mode::Direct);
        break;
    case CommandId::PrintLastPage:
        Request(Kind::Reprint, Mode::Dialog);
        break;
    case CommandId::PrintPreview:
        Request(Kind::Ticket, Mode::Preview);
        break;
    case CommandId::SupplementTicket:
        // Without PLC link there is no finished pallet to count: the operator sees the
        // ticket first.
        Request(Kind::Supplement, s.settings.SimaticPort == 0 ? Mode::Preview : Mode::Dialog);
        break;
    case CommandId::SupplementPreview:
        Request(Kind::Supplement, Mode::Preview);
        break;
    case CommandId::AboutSupplement:
        s.ui.messageBox(supplement.About(), QStringLiteral("ZusatzZettel Info"), msgbox::Information);
        break;
    default:
        break;
    }
}

CommandState PrintJob::Update(CommandId id) const
{
    CommandState cmd{true, defaultText(id)};
    switch (id) {
    case CommandId::Print:
    case CommandId::PrintDirect:
        cmd.enabled = s.state.intakeList->entryCount != 0;
        break;
    case CommandId::SupplementTicket:
        if (s.settings.AppType == static_cast<int>(AppType::DirectPacking) && supplement.hasPrint()) {
            cmd.text = QStringLiteral("Zusa&tzZettel\tF6");
            cmd.enabled = s.state.lastPrintedList.CountPackages(true) > 0 || s.settings.SimaticPort == 0;
        } else {
            cmd.text = QStringLiteral("---------------");
            cmd.enabled = false;
        }
        break;
    case CommandId::SupplementPreview:
        cmd.enabled = supplement.hasPrint();
        break;
    case CommandId::AboutSupplement:
        cmd.enabled = supplement.hasAbout();
        break;
    default:
        break;
    }
    return cmd;
}

void PrintJob::OnPreviewEndTimer()
{
    s.timers.stop(formtimer::PreviewEnd);
    s.state.archiving = false;
}

// ---------------------------------------------------------------------------------------
// The job

void PrintJob::Request(Kind kind, Mode mode)
{
    if (running) {
        pending.emplace_back(kind, mode);
        return;
    }
    if (kind == Kind::Reprint)
        s.state.archiving = true;
    else if (kind == Kind::Supplement)
        s.state.supplementPrint = true;
    Run(mode);
}

void PrintJob::RunPending()
{
    if (running || pending.empty())
        return;
    const auto [kind, mode] = pending.front();
    pending.pop_front();
    Request(kind, mode);
}

PrintOutcome PrintJob::Run(Mode mode)
{
    Info info;
    info.preview = mode == Mode::Preview;
    info.direct = mode == Mode::Direct;
    running = true;

    bool started = Prepare(info);
    if (started) {
        PrintJobRequest request;
        request.destination = info.preview  ? PrintDestination::Preview
                              : info.direct ? PrintDestination::DefaultPrinter
                                            : PrintDestination::PrinterDialog;
        request.pageCount = info.toPage - info.fromPage + 1;
        request.previewPages = info.previewPages;
        request.documentName = info.supplement ? QStringLiteral("Zusatzzettel") : QStringLiteral("Stückliste Palette");
        started = s.printPort && s.printPort->BeginJob(request);
        if (s.printPort && !started && !s.printPort->error().isEmpty())
            ReportFailure(s.printPort->error());
    }
    if (!started) {
        Cancelled(info);
    } else {
        s.ui.waitCursor(true);
        const bool toPage = Begin(info);
        s.ui.waitCursor(false);
        const bool havePage = info.supplement ? info.supplementRecord != nullptr : info.list != nullptr;
        PrintOutcome outcome = PrintOutcome::NothingPrinted;
        if (toPage && havePage && info.continuePrinting)
            outcome = s.printPort->PrintPages(FileName(info),
                                       [this, &info](TicketSurface& surface, int) { return Page(info, surface); });
        else
            s.printPort->AbortJob();
        if (outcome == PrintOutcome::Failed)
            ReportFailure(s.printPort->error());
        info.outcome = outcome;
        End(info);
        // The preview's print button prints the same ticket for real, as the print command
        // would; a last-pallet preview has left `archiving` set for it.
        if (outcome == PrintOutcome::PrintRequested)
            pending.emplace_front(info.supplement ? Kind::Supplement : Kind::Ticket, Mode::Dialog);
    }
    running = false;
    if (!pending.empty()) {
        const std::weak_ptr<int> guard = alive;
        s.timers.after(0, [this, guard] {
            if (!guard.expired())
                RunPending();
        });
    }
    return info.outcome;
}

void PrintJob::Cancelled(const Info& info)
{
    // A job that never began must leave no flag behind: a supplementary flag would turn the
    // next pallet ticket into a supplementary one, and `archiving` would write the last
    // pallet into the state file.
    s.state.supplementPrint = false;
    finalPending = false;
    if (info.reprint && !s.timers.isActive(formtimer::PreviewEnd))
        s.state.archiving = false;
}

bool PrintJob::Prepare(Info& info)
{
    if (finalPending) {
        info.final = true;
        info.direct = true;
        return true;
    }
    if (s.state.supplementPrint) {
        info.supplement = true;
        info.direct = true;
        return true;
    }
    if (info.preview) {
        info.fromPage = 1;
        info.toPage = 1;
    }
    CPrintList& list = *s.state.printList;
    list.SetPlatesPerPackage(s.state.currentRecord.platesPerPackage);
    toFixed(list.ticketFooter, QString::fromStdString(s.settings.PZettelFusszeile));
    if (info.preview) {
        info.previewPages = list.entryCount > kEntriesOnOnePreviewPage ? 2 : 1;
        if (s.state.plcMode)
            s.state.printList = s.state.intakeList;
    }
    if (s.state.archiving) {
        info.reprint = true;
        info.direct = true;
        if (!info.preview)
            s.timers.stop(formtimer::PreviewEnd);
        s.files.LoadBackup(s.state.lastPrintedList);
        return true;
    }
    CPrintList& printList = *s.state.printList;
    const bool directPacking = s.settings.AppType == static_cast<int>(AppType::DirectPacking);
    if (!directPacking || (s.settings.InputFromScanner && s.settings.Korrekturdialog)) {
        printList.MergeDuplicates();
        // Cancelled, or an empty list: nothing prints.
        return correction.Run(printList);
    }
    info.direct = true;
    printList.MergeDuplicates();
    return true;
}

bool PrintJob::Begin(Info& info)
{
    if (info.supplement) {
        BeginSupplement(info);
        return true;
    }
    if (info.reprint) {
        view.SetErrMsg(QStringLiteral("Wiederhole letzten Ausdruck"));
        info.list = &s.state.lastPrintedList;
        return true;
    }
    if (info.final) {
        view.SetErrMsg(QStringLiteral("Drucke endgültigen Palettenzettel"));
        info.list = &finalList;
        return true;
    }
    view.SetErrMsg(QStringLiteral("Drucke Palettenzettel"));
    CPrintList& list = *s.state.printList;
    const TicketStation station = Station();
    if (fixedtext::empty(list.connectionCode))
        toFixed(list.connectionCode, s.state.connectionCode);
    if (!s.state.stockReceipt && s.settings.AppType == static_cast<int>(AppType::DirectPacking)) {
        list.palletCode = -42;
        toFixed(list.ticketTitle, QString::fromStdString(s.settings.PalZettelTitel));
    } else {
        toFixed(list.ticketTitle, station.TicketTitle());
    }
    // The list goes to the database once per pallet, and only with a ticket on paper.
    if (list.palletCode == 0 && list.entryCount != 0 && !info.preview) {
        station.StampHandOver(list);
        switch (HandOver(list)) {
        case HandOverResult::Stored:
            break;
        case HandOverResult::Queued:
            // Not handed over again: the outbox has it.
            list.palletCode = TicketLayout::kProvisionalPallet;
            info.provisional = true;
            break;
        case HandOverResult::Refused:
            // Nothing prints, and the stack, the state file and the backup stay as they are.
            info.continuePrinting = false;
            info.direct = false;
            info.refused = true;
            return false;
        }
    }
    info.list = &list;
    return true;
}

PrintJob::HandOverResult PrintJob::HandOver(CPrintList& list)
{
    // The id makes a repeated hand-over harmless. It is on disk before the database has the
    // list: a crash in between must not hand the same pallet over again as a new one.
    if (!list.hasHandOverId()) {
        CPrintList::HandOverId id{};
        do
            QRandomGenerator::system()->generate(id.begin(), id.end());
        while (!list.setHandOverId(id));
        if (&list == s.state.intakeList && !s.files.Save()) {
            ReportFailure(QStringLiteral("Die Palette wurde nicht übergeben: die Zustandsdatei konnte nicht "
                                         "geschrieben werden.\nDer Palettenzettel wurde nicht gedruckt."));
            return HandOverResult::Refused;
        }
    }
    CDB_OBJs& database = s.components.database;
    if (!s.emergencyMode && database.IsConnected()) {
        if (lowWord(database.StorePrintList(list)) == 0) {
            JournalEvent(lcPallet()).pallet(list.palletCode).job(list.jobNumber).count(list.CountPackages(true))
                .info(QStringLiteral("Palette an die Datenbank übergeben"));
            return HandOverResult::Stored;
        }
        // A database that is there and refuses: the operator decides. Gone: the pallet waits.
        if (database.IsConnected()
            && view.ShowMessage(QStringLiteral("Die Palette konnte nicht an die Datenbank übergeben werden.\n"
                                               "Palette zwischenspeichern und später übergeben?\n"
                                               "Es wird ein vorläufiger Palettenzettel gedruckt."),
                                QStringLiteral("Drucken"), msgbox::Question | msgbox::OkCancel)
                   != msgbox::IdOk) {
            // The database answered and has no pallet under this id. The stack goes on as it
            // was before the print: an id left on it would make a restart take it for a
            // pallet whose hand-over was cut short.
            list.clearHandOverId();
            if (&list == s.state.intakeList)
                s.files.Save();
            view.SetErrMsg(QStringLiteral("Palette nicht übergeben"));
            JournalEvent(lcPallet()).job(list.jobNumber).count(list.CountPackages(true))
                .reason(QStringLiteral("von der Datenbank abgelehnt, Stapel bleibt"))
                .warning(QStringLiteral("Palette nicht übergeben"));
            return HandOverResult::Refused;
        }
    }
    QString error;
    const bool kept = s.files.Outbox().Add(list, &error);
    JournalEvent event(lcPallet());
    event.job(list.jobNumber).count(list.CountPackages(true)).reason(kept ? QStringLiteral("Datenbank nicht erreichbar oder abgelehnt") : error);
    if (kept)
        event.warning(QStringLiteral("Palette zwischengespeichert, vorläufiger Palettenzettel"));
    else
        event.critical(QStringLiteral("Palette weder übergeben noch zwischengespeichert"));
    if (!kept) {
        ReportFailure(QStringLiteral("Die Palette konnte weder an die Datenbank übergeben noch zwischengespeichert "
                                     "werden.\n%1\nDer Palettenzettel wurde nicht gedruckt.")
                          .arg(error));
        return HandOverResult::Refused;
    }
    return HandOverResult::Queued;
}

bool PrintJob::PrintFinal(const CPrintList& list)
{
    if (running)
        return false;
    finalList.Reset();
    finalList.CopyFrom(list);
    finalPending = true;
    const PrintOutcome outcome = Run(Mode::Direct);
    finalPending = false;
    return outcome == PrintOutcome::Printed;
}

void PrintJob::BeginSupplement(Info& info)
{
    auto record = std::make_unique<ProductionRecord>();
    CPrintList& last = s.state.lastPrintedList;
    if (last.jobNumber == 0)
        last.jobNumber = static_cast<uint32_t>(s.state.currentRecord.jobNumber);
    record->jobNumber = static_cast<int32_t>(last.jobNumber);
    if (record->jobNumber == 0 && s.settings.SimaticPort == 0)
        record->jobNumber = kSupplementTrialJob;

    if (s.components.database.IsConnected() && lowWord(s.components.database.ReadJob(*record)) != 0) {
        if (s.settings.SimaticPort != 0) {
            // A damaged list may hold any figures; the product must not overflow.
            const long long plates = static_cast<long long>(last.CountPackages(true)) * last.platesPerPackage;
            record->supplementPlates = static_cast<int32_t>(std::clamp<long long>(plates, INT_MIN, INT_MAX));
        } else {
            record->supplementPlates = kSupplementTrialPlates;
        }
        if (!s.state.batchNumber.isEmpty())
            toFixed(record->barcode.batch, s.state.batchNumber);
        info.supplementRecord = std::move(record);
    } else if (info.preview) {
        toFixed(record->barcode.batch, s.state.batchNumber);
        record->supplementPlates = kSamplePlates;
        record->plateFormat2 = kSampleFormat2;
        record->plateFormat1 = kSampleFormat1;
        record->reserved692 = kSampleDatabaseField;
        record->SetCompletionDate(kSampleCompletion);
        info.supplementRecord = std::move(record);
    }
}

bool PrintJob::Page(Info& info, TicketSurface& surface)
{
    if (info.supplement) {
        if (supplement.hasPrint() && info.supplementRecord)
            return supplement.Print(surface, *info.supplementRecord);
        info.continuePrinting = false;
        return false;
    }
    CPrintList* list = nullptr;
    ProductionRecord* record = nullptr;
    if (info.reprint || info.final) {
        list = info.list;
        record = &s.state.reprintRecord;
        record->jobNumber = static_cast<int32_t>(list->jobNumber);
        s.components.database.ReadJob(*record);  // a job the database does not know prints as it is
    } else {
        list = s.state.printList;
        record = &s.state.currentRecord;
        list->SetPlatesPerPackage(record->platesPerPackage);
    }
    // The station's stamp goes onto the ticket only: the record of the running job keeps
    // its package's batch.
    ProductionRecord stamped = *record;
    Station().StampRecord(stamped);
    const TicketLayout layout(TicketSettings::FromSettings(s.settings));
    const bool drawn = layout.Print(&surface, *list, &stamped, s.clock.now()) == 1;
    if (!info.reprint && !info.final && !info.preview)
        s.state.lastPrintedList.CopyFrom(*s.state.printList);
    return drawn;
}

void PrintJob::End(Info& info)
{
    if (info.supplement) {
        info.supplementRecord.reset();
        s.state.supplementPrint = false;
    } else if (info.final) {
        finalPending = false;
    } else if (info.reprint) {
        if (info.preview) {
            s.timers.start(formtimer::PreviewEnd, kPreviewEndMs);
        } else {
            s.timers.stop(formtimer::PreviewEnd);
            s.state.archiving = false;
        }
    } else if (!info.preview && !info.refused) {
        if (s.state.plcMode)
            ArchivePrintedList();
        else
            view.PalletPrinted();
    }
    view.SetErrMsg(QStringLiteral("Warte auf Barcode"));
}

void PrintJob::ArchivePrintedList()
{
    CPrintList& printed = *s.state.printList;
    // The backup file holds the pallet just printed, whichever stack it came from. Without
    // it the stack stays: "Letzte Seite drucken" must never lose a pallet.
    if (!s.files.Archive(printed))
        return;
    printed.Reset();
    // The state file must not bring the printed packages back after a restart.
    s.files.Save();
    s.queue.clear();
    s.state.printedCount = 0;
    s.presenter.ShowPrintedCount();
}

QString PrintJob::FileName(const Info& info) const
{
    const QDateTime now = s.clock.now();
    if (info.supplement)
        return QStringLiteral("Zusatzzettel_") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"))
               + QStringLiteral(".pdf");
    return PdfTicketWriter::TicketFileName(info.list ? info.list->palletCode : 0, now);
}

TicketStation PrintJob::Station() const
{
    TicketStation station;
    station.AppNr = s.settings.AppNr;
    station.stationName = fromFixed(s.inkJetParams.machine.name);
    station.connectionCode = s.state.connectionCode;
    return station;
}

void PrintJob::ReportFailure(const QString& text)
{
    view.ShowMessage(text, QStringLiteral("Drucken"), msgbox::Exclamation);
}
