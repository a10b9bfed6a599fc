#include "PrintJob.h"

#include "CDB_OBJs.h"
#include "CSettings.h"
#include "CTessanoDoc.h"
#include "ClockPort.h"
#include "FixedText.h"
#include "FormTimers.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "OperatorUi.h"
#include "PdfTicketWriter.h"
#include "PrintPort.h"
#include "ProductionState.h"
#include "QueueModel.h"
#include "StationTypes.h"
#include "SupplementLibrary.h"
#include "TicketLayout.h"
#include "TicketSettings.h"
#include "TicketStation.h"
#include "TimerPort.h"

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
    // The user pointer: the ticket's list, or the supplementary ticket's record.
    CPrintList* list = nullptr;
    std::unique_ptr<ProductionRecord> supplementRecord;
};

PrintJob::PrintJob(ProductionState& s, const CSettings& cfg, const InkJetParams& p, CDB_OBJs& db, CTessanoDoc& d,
                   QueueModel& q, OperatorUi& u, TimerPort& t, const ClockPort& c, PrintPort* printPort,
                   const SupplementLibrary& library, Actions a)
    : state(s), settings(cfg), params(p), database(db), doc(d), queue(q), ui(u), timers(t), clock(c),
      port(printPort), supplement(library), actions(std::move(a))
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
        Request(Kind::Supplement, settings.SimaticPort == 0 ? Mode::Preview : Mode::Dialog);
        break;
    case CommandId::SupplementPreview:
        Request(Kind::Supplement, Mode::Preview);
        break;
    case CommandId::AboutSupplement:
        ui.messageBox(supplement.About(), QStringLiteral("ZusatzZettel Info"), msgbox::Information);
        break;
    default:
        break;
    }
}

CommandState PrintJob::Update(CommandId id) const
{
    CommandState s{true, defaultText(id)};
    switch (id) {
    case CommandId::Print:
    case CommandId::PrintDirect:
        s.enabled = state.intakeList->entryCount != 0;
        break;
    case CommandId::SupplementTicket:
        if (settings.AppType == static_cast<int>(AppType::DirectPacking) && supplement.hasPrint()) {
            s.text = QStringLiteral("Zusa&tzZettel\tF6");
            s.enabled = state.lastPrintedList.CountPackages(true) > 0 || settings.SimaticPort == 0;
        } else {
            s.text = QStringLiteral("---------------");
            s.enabled = false;
        }
        break;
    case CommandId::SupplementPreview:
        s.enabled = supplement.hasPrint();
        break;
    case CommandId::AboutSupplement:
        s.enabled = supplement.hasAbout();
        break;
    default:
        break;
    }
    return s;
}

void PrintJob::OnPreviewEndTimer()
{
    timers.stop(formtimer::PreviewEnd);
    state.archiving = false;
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
        state.archiving = true;
    else if (kind == Kind::Supplement)
        state.supplementPrint = true;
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

void PrintJob::Run(Mode mode)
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
        started = port && port->BeginJob(request);
        if (port && !started && !port->error().isEmpty())
            ReportFailure(port->error());
    }
    if (!started) {
        Cancelled(info);
    } else {
        ui.waitCursor(true);
        const bool toPage = Begin(info);
        ui.waitCursor(false);
        const bool havePage = info.supplement ? info.supplementRecord != nullptr : info.list != nullptr;
        PrintOutcome outcome = PrintOutcome::NothingPrinted;
        if (toPage && havePage && info.continuePrinting)
            outcome = port->PrintPages(FileName(info),
                                       [this, &info](TicketSurface& surface, int) { return Page(info, surface); });
        else
            port->AbortJob();
        if (outcome == PrintOutcome::Failed)
            ReportFailure(port->error());
        End(info);
        // The preview's print button prints the same ticket for real, as the print command
        // would; a last-pallet preview has left `archiving` set for it.
        if (outcome == PrintOutcome::PrintRequested)
            pending.emplace_front(info.supplement ? Kind::Supplement : Kind::Ticket, Mode::Dialog);
    }
    running = false;
    if (!pending.empty()) {
        const std::weak_ptr<int> guard = alive;
        timers.after(0, [this, guard] {
            if (!guard.expired())
                RunPending();
        });
    }
}

void PrintJob::Cancelled(const Info& info)
{
    // A job that never began must leave no flag behind: a supplementary flag would turn the
    // next pallet ticket into a supplementary one, and `archiving` would write the last
    // pallet into the state file.
    state.supplementPrint = false;
    if (info.reprint && !timers.isActive(formtimer::PreviewEnd))
        state.archiving = false;
}

bool PrintJob::Prepare(Info& info)
{
    if (state.supplementPrint) {
        info.supplement = true;
        info.direct = true;
        return true;
    }
    if (info.preview) {
        info.fromPage = 1;
        info.toPage = 1;
    }
    CPrintList& list = *state.printList;
    list.SetPlatesPerPackage(state.currentRecord.platesPerPackage);
    toFixed(list.ticketFooter, QString::fromStdString(settings.PZettelFusszeile));
    if (info.preview) {
        info.previewPages = list.entryCount > kEntriesOnOnePreviewPage ? 2 : 1;
        if (state.plcMode)
            state.printList = state.intakeList;
    }
    if (state.archiving) {
        info.reprint = true;
        info.direct = true;
        if (!info.preview)
            timers.stop(formtimer::PreviewEnd);
        doc.Load(state.backupPath, state.lastPrintedList);
        return true;
    }
    CPrintList& printList = *state.printList;
    const bool directPacking = settings.AppType == static_cast<int>(AppType::DirectPacking);
    if (!directPacking || (settings.InputFromScanner && settings.Korrekturdialog)) {
        printList.MergeDuplicates();
        // Cancelled, or an empty list: nothing prints.
        return actions.correctList && actions.correctList(printList);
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
        actions.setErrMsg(QStringLiteral("Wiederhole letzten Ausdruck"));
        info.list = &state.lastPrintedList;
        return true;
    }
    actions.setErrMsg(QStringLiteral("Drucke Palettenzettel"));
    CPrintList& list = *state.printList;
    const TicketStation station = Station();
    if (fixedtext::empty(list.connectionCode))
        toFixed(list.connectionCode, state.connectionCode);
    if (!state.stockReceipt && settings.AppType == static_cast<int>(AppType::DirectPacking)) {
        list.palletCode = -42;
        toFixed(list.ticketTitle, QString::fromStdString(settings.PalZettelTitel));
    } else {
        toFixed(list.ticketTitle, station.TicketTitle());
    }
    // The list goes to the database once per pallet, and only with a ticket on paper.
    if (list.palletCode == 0 && list.entryCount != 0 && !info.preview) {
        station.StampHandOver(list);
        if (lowWord(database.StorePrintList(list)) != 0) {
            info.continuePrinting = false;
            info.direct = false;
            ReportFailure(QStringLiteral("Die Palette konnte nicht an die Datenbank übergeben werden.\n"
                                         "Der Palettenzettel wurde nicht gedruckt."));
            return false;
        }
    }
    info.list = &list;
    return true;
}

void PrintJob::BeginSupplement(Info& info)
{
    auto record = std::make_unique<ProductionRecord>();
    CPrintList& last = state.lastPrintedList;
    if (last.jobNumber == 0)
        last.jobNumber = static_cast<uint32_t>(state.currentRecord.jobNumber);
    record->jobNumber = static_cast<int32_t>(last.jobNumber);
    if (record->jobNumber == 0 && settings.SimaticPort == 0)
        record->jobNumber = kSupplementTrialJob;

    if (database.IsConnected() && lowWord(database.ReadJob(*record)) != 0) {
        if (settings.SimaticPort != 0) {
            // A damaged list may hold any figures; the product must not overflow.
            const long long plates = static_cast<long long>(last.CountPackages(true)) * last.platesPerPackage;
            record->supplementPlates = static_cast<int32_t>(std::clamp<long long>(plates, INT_MIN, INT_MAX));
        } else {
            record->supplementPlates = kSupplementTrialPlates;
        }
        if (!state.batchNumber.isEmpty())
            toFixed(record->barcode.batch, state.batchNumber);
        info.supplementRecord = std::move(record);
    } else if (info.preview) {
        toFixed(record->barcode.batch, state.batchNumber);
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
    if (info.reprint) {
        list = &state.lastPrintedList;
        record = &state.reprintRecord;
        record->jobNumber = static_cast<int32_t>(list->jobNumber);
        database.ReadJob(*record);  // a job the database does not know prints as it is
    } else {
        list = state.printList;
        record = &state.currentRecord;
        list->SetPlatesPerPackage(record->platesPerPackage);
    }
    // The station's stamp goes onto the ticket only: the record of the running job keeps
    // its package's batch.
    ProductionRecord stamped = *record;
    Station().StampRecord(stamped);
    const TicketLayout layout(TicketSettings::FromSettings(settings));
    const bool drawn = layout.Print(&surface, *list, &stamped, clock.now()) == 1;
    if (!info.reprint && !info.preview)
        state.lastPrintedList.CopyFrom(*state.printList);
    return drawn;
}

void PrintJob::End(Info& info)
{
    if (info.supplement) {
        info.supplementRecord.reset();
        state.supplementPrint = false;
    } else if (info.reprint) {
        if (info.preview) {
            timers.start(formtimer::PreviewEnd, kPreviewEndMs);
        } else {
            timers.stop(formtimer::PreviewEnd);
            state.archiving = false;
        }
    } else if (!info.preview) {
        if (state.plcMode)
            ArchivePrintedList();
        else
            actions.changePallet();
    }
    actions.setErrMsg(QStringLiteral("Warte auf Barcode"));
}

void PrintJob::ArchivePrintedList()
{
    CPrintList& printed = *state.printList;
    state.lastPrintedList.Reset();
    state.lastPrintedList.CopyFrom(printed);
    // The backup file holds the pallet just printed, whichever stack it came from.
    doc.Save(state.backupPath, &state.lastPrintedList);
    printed.Reset();
    // The state file must not bring the printed packages back after a restart.
    doc.Save(QString::fromStdString(settings.SavePath), state.intakeList);
    queue.clear();
    state.printedCount = 0;
    actions.showPrintedCount();
}

QString PrintJob::FileName(const Info& info) const
{
    const QDateTime now = clock.now();
    if (info.supplement)
        return QStringLiteral("Zusatzzettel_") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"))
               + QStringLiteral(".pdf");
    return PdfTicketWriter::TicketFileName(info.list ? info.list->palletCode : 0, now);
}

TicketStation PrintJob::Station() const
{
    TicketStation station;
    station.AppNr = settings.AppNr;
    station.stationName = fromFixed(params.machine.name);
    station.connectionCode = state.connectionCode;
    return station;
}

void PrintJob::ReportFailure(const QString& text)
{
    actions.showMessage(text, QStringLiteral("Drucken"), msgbox::Exclamation);
}
